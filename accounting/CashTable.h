#pragma once
// The cash desk of dmC: the documents (taPokladna, CPOKL.DB) and the items of summary documents
// (taPokladnaSD, CPOKLSD.DB). The documents' table holds the rules and the state of both: the
// calculated fields, the field rules, the values offered, the record checks, the life cycle with
// its totals and posting (CashSave.cpp) and the items' rules (CashItems.cpp). The module's
// members of the same names forward to it.
//
// Writes:
//   - a document's save checks it, then in one transaction over both company databases updates
//     the totals of its series and of the receivable or payable it pays, posts or unposts it and
//     writes the row; a changed designation of a saved document moves its items inside that
//     write;
//   - a document's delete reverses all of it and deletes its items in the same transaction;
//   - an item's save or delete, the header's recount, totals and posting and the header's save
//     are one transaction, which begins and ends within the item's own write.

#include "accounting/SaveFrame.h"
#include "lib/FTable.h"
#include "platform/core/TDateTime.h"
#include "system/CheckList.h"

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>

#include <functional>
#include <memory>
#include <optional>

class TdmC;
class TField;

class TTabulkaPokladny final : public TFTable {
public:
    explicit TTabulkaPokladny(TdmC *dm);

    // The handlers of both tables (the items' table made by then).
    void InstalujPravidlaPokladny();
    void InstalujUkladaniPokladny();
    // The fields of either table once they are made: formats, calculated fields, field events.
    void PripravPolePokladny();
    void PripravPolePolozekPokladny();
    QString TitulekPokladny() const;

    // ---- services of other parts (the module's members of the same names forward here) ----
    void VychoziHodnotaPokladny(TField *field, QVariant &value);
    void PrejmenujPolozkyPokladny(const QString &rada, const QString &cislo, const QString &novaRada,
                                  const QString &noveCislo);
    void PresunPolozkyPokladny();
    QString PolozkyPokladnyRada() const { return m_polozkyRada; }
    QString PolozkyPokladnyCislo() const { return m_polozkyCislo; }
    bool ChybyPokladny(TCheckList &errors, TField *field, bool aktivni);
    bool VarovaniPokladny(TCheckList &warnings, TField *field, bool kontrolaMeny);
    bool KontrolyPokladny(TCheckList &errors, TCheckList &warnings, TField *field);
    bool ProvedKontrolyPokladny(TField *field);
    bool AktualizujSouctyPokladny(bool jenOdebrat, bool dotaz);
    bool PostPokladna(bool znovu);
    // An imported document's save (its BeforePost held back by the import): a summary one (marked
    // so, or with items stored under it) with its amounts and VAT from its items; in the
    // processed period with its totals and the posting its save decides, asking nothing (a
    // document posted by hand keeps its journal rows); a failure goes up.
    void UlozImportovanouPokladnu();
    // Closes the cursor of the stored items that an imported document's save asks, as the
    // journal's working cursors close.
    void ZavriUlozenePolozky();
    // An imported item's save (its BeforePost held back by the import): with its document's
    // recount, totals and posting as a typed item's save, when the document lies in the
    // processed period (the header brought to it for the save, of any series, and back to the
    // document it showed); else, or without its document, the row alone. A failure goes up.
    void UlozImportovanouPolozkuPokladny();
    bool PripojPolozkyPokladny();
    bool OdpojPolozkyPokladny();
    bool VarovaniPolozkyPokladny(TCheckList &warnings, TField *field, bool aktivni);
    bool KontrolyPolozkyPokladny(TCheckList &errors, TCheckList &warnings, TField *field);
    bool ProvedKontrolyPolozkyPokladny(TField *field);
    void SoucetPolozekPokladny();
    void VychoziHodnotaPolozkyPokladny(TField *field, QVariant &value);

    // ---- the item's write (the items' table calls it) ----
    // The item's write (or delete): the row, the header's recount, totals and posting and the
    // header, in one frame, saved whole or refused whole: a record another user holds past the
    // lock wait, a table another station writes or a failed write refuses it, naming the record
    // or the table (the item stays in its edit as typed; EAbort). Only the document's series row
    // held so is left out of the save, told, for the data maintenance.
    void ZapisPolozkuPokladny(bool mazani, const std::function<void()> &zapis);

protected:
    // The save's and the delete's related updates and the row's own write, in one save
    // transaction (the caller's when one runs). The write of a saved document whose designation
    // changed moves its items first, so a failed write leaves them where they stood.
    void InternalPost(TRecordBuffer &record, bool inserting) override;
    void InternalDelete() override;

private:
    enum class TUctovaniPokladny { Nic, Zauctovat, Odebrat };

    // ---- document: field rules (CashFieldRules.cpp) ----
    void PokladnaCalcFields(TDataSet *dataSet);
    void PokladnaDokladChange();
    void PokladnaDokladSChange();
    void PokladnaVarSymChange();
    void PokladnaDruhChange();
    void PokladnaFirmaChange();
    void PokladnaForCastkaVlastniChange();
    void PokladnaCastkaVlastniChange();
    void PokladnaZaklDPHChange(bool zakladni);
    void PokladnaDatumChange();
    void PokladnaDPHValidate(TField *field);
    void NastavOznaceniPokladny(const QString &rada, const QString &cislo);

    // ---- document: life cycle (CashSave.cpp) ----
    // dotaz false: a document posted by hand keeps its rows without the question.
    TUctovaniPokladny RozhodniUctovaniPokladny(bool dotaz = true);
    bool ProvedUctovaniPokladny(TUctovaniPokladny co, bool znovu);
    // A journal row or a list being edited refuses a change of a cash document (EAbort).
    void OdmitniPriRozpracovanem();
    void PokladnaNewRecord();
    void PokladnaBeforeInsert();
    void PokladnaBeforeEdit();
    void PokladnaBeforeCancel();
    void PokladnaBeforePost();
    void PokladnaAfterPost();
    void PokladnaBeforeDelete();
    void SmazPolozkyPokladny();
    // The save of the header (zapis: the row's own write): the totals and the posting its
    // BeforePost decided, the items' move, the row. No to the question: back to the edit
    // (EAbort); Yes: the document alone, its posting state as it was. The row's own failure goes
    // on to its error handler, after the rollback.
    void UlozPokladnu(bool vlozeni, const std::function<void()> &zapis);
    // The delete of the header: totals, journal rows, items and the row.
    void SmazPokladnu(const std::function<void()> &smazani);

    // ---- items (CashItems.cpp) ----
    void InstalujPolozkyPokladny();
    void PolozkaPokladnyCastkaChange();
    void PolozkaPokladnyDatumChange();
    // The refusals before an item's insert, edit or delete, then the header's lock.
    void PolozkaPokladnyZamkniHlavicku(const QString &mimoObdobi);
    // Puts the header into edit; held by another user: the error naming the holder, false.
    bool ZamkniHlavickuPokladny();
    // The same lock without the message: the user of another station that holds the header, or
    // nothing when the header is in edit.
    std::optional<QString> DrzitelHlavickyPokladny();
    // Saves the header in edit without its save rules (the recount did their work).
    void UlozHlavickuPolozek();
    void PolozkaPokladnyBeforePost();
    // The header's amounts and VAT from its items (the header in edit, its rules held off).
    void SectiPolozkyPokladny();
    // Whether items are stored under the header's designation.
    bool MaPolozkyPokladny();
    // A summary document of a foreign series: its items' own-currency amounts at the header's
    // rate, written in the header's save (a rate change converts them with the header's total).
    void PrepoctiPolozkyPokladny();
    // The item's save or delete with its header's totals failed: nothing was written; the
    // message (none when a step told its own) gives the reason, a saved item stays in its edit as
    // typed (EAbort).
    [[noreturn]] void OdmitniPolozku(bool mazani, const QString &duvod);

    TdmC *m_dm;
    QString m_polozkyRada, m_polozkyCislo; // where the items of the document in edit stand
    bool m_nulovaniCastek = false;         // the VAT date turns empty amounts into 0
    QString m_dokladS;                     // the paid document of the save, for the VAT step after it
    TDateTime m_datum;
    bool m_prepocetPolozek = false; // the header is saved by its items' recount
    // Decided by the checks before a save or delete, taken by its write: the posting of the save
    // (none: the row alone), and whether the delete takes its related updates.
    std::optional<TUctovaniPokladny> m_ukladani;
    bool m_mazaniSVazbami = false;
    // Set by an item's BeforePost or BeforeDelete: its write takes the related updates.
    bool m_polozkaSVazbami = false;
    // The stored items, asked whether a document has any (MaPolozkyPokladny).
    std::unique_ptr<TTable> m_ulozenePolozky;
};

// CPOKLSD: the write and the delete of an item carry its header's recount, totals and posting in
// one transaction.
class TTabulkaPolozekPokladny final : public TFTable {
public:
    TTabulkaPolozekPokladny(TdmC *dm, TTabulkaPokladny *hlavicka);

protected:
    void InternalPost(TRecordBuffer &record, bool inserting) override;
    void InternalDelete() override;

private:
    TTabulkaPokladny *m_hlavicka;
};
