#pragma once
// Bank statements of dmC: the headers (taBanka, CBANKA.DB) and their items (taBankaP,
// CBANKAP.DB). The header's table holds the rules and the state of both: the calculated fields,
// the rules of the designation and the rate, the record checks, the series totals, the items'
// sums and move (BankStatement.cpp), the items' fields and checks (BankItemFields.cpp) and the
// items' save with paid amounts and posting (BankItemSave.cpp). The module's members of the same
// names forward to it.
//
// Writes:
//   - a header's write carries its series totals and the pending move of its items (a changed
//     designation of a saved statement leaves them at the former key until then) in one
//     transaction; its delete carries the items, their journal rows and paid amounts;
//   - an item's write or delete carries its paid amounts and journal rows in a transaction that
//     stays open until the item browses again, when its statement's sums are recounted and the
//     transaction commits.

#include "lib/FTable.h"
#include "system/CheckList.h"

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>

#include <functional>
#include <optional>

class TdmC;
class TField;

class TTabulkaBanky final : public TFTable {
public:
    explicit TTabulkaBanky(TdmC *dm);

    // The handlers of both tables (the items' table made by then).
    void InstalujPravidlaBanky();
    // The fields of either table once they are made: formats, calculated fields, field events.
    void PripravPoleBanky(TFTable *table);

    // ---- services of other parts (the module's members of the same names forward here) ----
    void VychoziHodnotaBanky(TField *field, QVariant &value);
    bool ChybyBanky(TCheckList &errors, TField *field);
    bool VarovaniBanky(TCheckList &warnings, TField *field);
    bool KontrolyBanky(TCheckList &errors, TCheckList &warnings, TField *field);
    bool ProvedKontrolyBanky(TField *field);
    bool AktualizujRaduBanky(bool jenOdebrat);
    bool LinkBankaP();
    bool UnlinkBankaP();
    void PrejmenujPolozkyBanky(const QString &rada, const QString &cislo, const QString &noveCislo,
                               const QString &novaRada);
    void PresunPolozekBanky();
    QString PolozkyBankyRada() const { return m_stav.PolozkyRada; }
    QString PolozkyBankyCislo() const { return m_stav.PolozkyCislo; }
    bool PrepocetCastkyVlastni(QString &zprava);
    void PrepoctiPolozkyBanky();
    void SoucetPolozekBanky();
    // The statement's sums (count, credit, debit, opening-balance mark) from the items stored
    // under the designation, into its record.
    void SectiPolozkyBanky(const QString &rada, const QString &cislo);
    void taBankaPCalcFields(TDataSet *dataSet);
    void VychoziHodnotaBankyP(TField *field, QVariant &value);
    bool ChybyBankyP(TCheckList &errors, TField *field, bool kontrola);
    bool VarovaniBankyP(TCheckList &warnings, TField *field, bool kontrola);
    bool KontrolyBankyP(TCheckList &errors, TCheckList &warnings, TField *field);
    bool ProvedKontrolyBankyP(TField *field);
    bool PrepocetUhradPZ(bool jenOdebrat);
    bool ZauctujBankaP(bool vTransakciVolajiciho);
    void taBankaPDokladSChange();
    void taBankaPVarSymChange();
    bool OdlozSoucetPolozekBanky(bool odlozit);
    // An imported item's write (its dataset handlers held back by the import): the item's own
    // write with its paid amounts, its journal rows only when zauctovat; a failure goes up. An
    // item outside the processed period (vObdobi false) is written with its statement's sums
    // alone, as its save writes it. No question: an item posted by hand keeps its journal rows.
    // The sums are those of the item's own statement, also when the header shows another (it is
    // brought to the item's statement for the save and goes back); without its statement, none.
    void UlozImportovanouPolozkuBanky(bool zauctovat, bool vObdobi = true);
    // An imported statement's write (its dataset handlers held back by the import): its sums
    // from the items stored under it and, in the processed period, the series totals moved by
    // them, as its save writes it; a failure goes up.
    void UlozImportovanyVypis();

    // ---- the item's write (the items' table calls these) ----
    // The item's write (or delete): paid amounts, posting, the row, the statement's sums and the
    // statement, in one frame that begins and ends within the item's own write.
    void ZapisPolozkuBanky(bool mazani, const std::function<void()> &zapis);
    // The header's delete removes its items itself.
    bool MazeSeDoklad() const { return m_stav.MazaniDokladu; }

protected:
    // Where the items stand is part of the edit itself, also when the dataset handlers are held
    // back (an import, a recount from an item's write): a later write moves the items from there.
    void DoBeforeEdit() override;
    void InternalPost(TRecordBuffer &record, bool inserting) override;
    void InternalDelete() override;

private:
    void InstalujPravidlaPolozekBanky();
    void PripravPolePolozekBanky();
    QString TitulekPolozekBanky() const;
    void BankaCalcFields(TDataSet *dataSet);
    void BankaNewRecord();
    void BankaBeforeInsert();
    void BankaBeforeEdit();
    void BankaBeforePost();
    void BankaBeforeCancel();
    void BankaBeforeDelete();
    void BankaDokladChange();
    void BankaKurzChange();
    void NastavOznaceniBanky(const QString &rada, const QString &cislo);
    // The header's write: totals, pending move and the row in one transaction.
    void ZapisHlavickuBanky(const std::function<void()> &zapis);
    // Deletes the items of the statement with their journal rows and paid amounts.
    void SmazPolozkyBanky();
    void BankaPNewRecord();
    void BankaPBeforeInsertEdit(bool vlozeni);
    void BankaPBeforePost();
    void BankaPAfterPost();
    void BankaPBeforeDelete();
    void BankaPDatumDPHChange();
    void BankaPZaklDPHChange(bool zakladni);
    void BankaPCastkaChange();
    void BankaPCastkaVlastniChange();
    void BankaPDruhChange();
    void BankaPDPHValidate();
    // Puts the header into edit; another station's lock: the message and EAbort.
    void ZamkniHlavickuBanky(const QString &caption);
    // The same lock without the message: the user of another station that holds the header, or
    // nothing when the header is in edit.
    std::optional<QString> DrzitelHlavickyBanky();
    // After "No" to saving an item without its header's totals: the header as read under its lock
    // (still locked) and the item, still in its edit, as typed.
    void VratPolozkuBankyDoEditace();
    // Runs prace in the save transaction; a failure in an own one: rollback, the question.
    bool VTransakciBanky(const QString &caption, const QString &tabulka, const std::function<void()> &prace);

    // The state of a statement's and its items' rules and saves.
    struct TStav {
        QVariantList PZapsano; // the item as written, for a save without the related tables
        bool PVlozeni = false;
        QString PolozkyRada, PolozkyCislo; // where the items of the statement in edit stand
        QString StartRada, StartCislo;     // the designation at the start of the edit
        bool OznaceniBezPravidla = false;
        bool VObdobi = false;       // the header being saved lies in the processed period
        bool PVObdobi = false;      // the item being saved lies in the processed period
        bool PBezUctovani = false;  // the item's write leaves its journal rows alone (an import's)
        bool PImport = false;       // the item's write is an import's (inside the import's transaction)
        bool PDphPoUlozeni = false; // the item written paid its document: the VAT step follows
        int POdpovedR = 0;          // the answer given before the save to the "R" question; 0 none
        bool PNulovani = false;
        bool BezSouctu = false;         // the rate's conversion: the items' sums stay
        bool PrepocetPoPresunu = false; // a new rate waits for the header's write to move the items
        bool MazaniDokladu = false;     // the header's delete removes its items itself
    };

    TdmC *m_dm;
    TStav m_stav;
};

// CBANKAP: the write and the delete of an item carry its paid amounts, its journal rows and its
// statement's sums in one transaction.
class TTabulkaPolozekBanky final : public TFTable {
public:
    TTabulkaPolozekBanky(TdmC *dm, TTabulkaBanky *hlavicka);

protected:
    void InternalPost(TRecordBuffer &record, bool inserting) override;
    void InternalDelete() override;

private:
    TTabulkaBanky *m_hlavicka;
};
