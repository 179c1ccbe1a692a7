#pragma once
// Payment orders of dmC: the headers (taPrevPrik, CPREPR.DB) and their items (taPrevPrikP,
// CPREPRP.DB). The header's table holds the rules and the state of both; the module's members
// of the same names forward to it.
//
// Writes:
//   - a header's save writes the pending move of its items (a changed designation of a saved
//     order leaves them at the former key until then) and the row in one transaction;
//   - a header's delete removes its items and the row in one transaction (an item held by
//     another station: nothing is deleted);
//   - an item's save or delete and the header's recount are one transaction; the header is
//     locked by putting it into edit before the item's insert, edit or delete.
// Renumbering and reading the paid document bind their values as parameters.

#include "accounting/AgendaWindows.h"
#include "lib/FTable.h"
#include "system/CheckList.h"

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>

#include <functional>
#include <optional>

class TdmC;
class TField;

// The open payment-orders window as the rules see it, asked through the agenda windows'
// provider: whether it exists (the discrepancy list is shown only then, and led into it) and
// the focus moves of the rules, each only while the window's active control is a data edit.
class TOknoPrevPrik {
public:
    // The class of the window.
    static QString Trida() { return QLatin1String(kOknoCPrevPrik); }
    bool Existuje() const { return OknaAgendProvider().Otevreno(Trida()); }
    // The control of the field takes the focus, staying on it or moving on to the next control.
    void Zaostri(TField *field, bool dalsi) const { OknaAgendProvider().Zaostri(Trida(), field, dalsi); }
};

class TTabulkaPrevPrik final : public TFTable {
public:
    explicit TTabulkaPrevPrik(TdmC *dm);
    ~TTabulkaPrevPrik() override;
    // The handlers of both tables and their fields (the items' table made by then).
    void Instaluj();
    // The fields of either table once they are made: formats, calculated fields, field events.
    void PripravPole(TFTable *table);
    static QString Titulek();

    // ---- services of other parts ----
    QVariant PrevPrikFieldDefault(TField *field);
    bool CheckPrevPrik(TCheckList &errors, TField *field);
    bool CheckPrevPrikWarnings(TCheckList &warnings, TField *field);
    bool CheckPrevPrikItem(TCheckList &errors, TField *field);
    bool CheckPrevPrikItemWarnings(TCheckList &warnings, TField *field);
    bool RunPrevPrikChecks(TCheckList &errors, TCheckList &warnings, TCheckList &tips, TField *field);
    bool RunPrevPrikItemChecks(TCheckList &errors, TCheckList &warnings, TCheckList &tips, TField *field);
    bool LinkPrevPrikItems();
    bool UnlinkPrevPrikItems();
    void RecalcPrevPrikTotals();
    void RenumberPrevPrikItems(const QString &oldRada, const QString &oldCislo, const QString &newCislo,
                               const QString &newRada);

    // An imported order's write (its dataset handlers held back by the import): its count and
    // total from the items stored under it; a failure goes up.
    void UlozImportovanyPrikaz();
    // An imported item's write (its dataset handlers held back by the import): with its own
    // order's recount, also when the header shows another order (it is brought to the item's
    // order for the save and goes back); without its order, the row alone. A failure goes up.
    void UlozImportovanouPolozku();

    // ---- header handlers ----
    void taPrevPrikNewRecord();
    void taPrevPrikBeforeInsert();
    void taPrevPrikBeforeEdit();
    void taPrevPrikBeforePost();
    void taPrevPrikAfterPost();
    void taPrevPrikBeforeCancel();
    void taPrevPrikBeforeDelete();
    void taPrevPrikValidate(TField *field);
    void taPrevPrikDokladChange();
    void taPrevPrikNazevUctuChange();

    // ---- item handlers ----
    void taPrevPrikPCalcFields(TDataSet *d);
    void taPrevPrikPNewRecord();
    void taPrevPrikPBeforeInsert();
    void taPrevPrikPBeforeEdit();
    void taPrevPrikPBeforePost();
    void taPrevPrikPAfterCancel();
    void taPrevPrikPBeforeDelete();
    void taPrevPrikPValidate(TField *field);
    void taPrevPrikPDokladSChange();
    void taPrevPrikPFirmaChange();

    // ---- the item's write (the items' table calls it) ----
    // The item's row written or deleted by zapis, then the header's recount and the header, in one
    // frame. A failure of the recount leaves neither changed, tells why and ends in EAbort; a
    // saved item stays in its edit as typed.
    void ZapisPolozky(bool mazani, const std::function<void()> &zapis);
    bool MazeSeDoklad() const { return m_mazaniDokladu; }

    // Where the items of the header in edit stand in the table (its key at the last write).
    QString PolozkyRada() const { return m_polozkyRada; }
    QString PolozkyCislo() const { return m_polozkyCislo; }

protected:
    void InternalPost(TRecordBuffer &record, bool inserting) override;
    void InternalDelete() override;

private:
    TField *H(const char *name) const;
    TField *P(const char *name) const;
    TFTable *Polozky() const;
    // The header into edit for an item's change; held by another station: the message naming
    // the holder and EAbort.
    void ZamkniHlavicku();
    // The same lock without the message: the user of another station that holds the header, or
    // nothing when the header is in edit.
    std::optional<QString> DrzitelHlavicky();
    // The refusals before an item's insert, edit or delete, then the header's lock.
    void PredZmenouPolozky(const char *mimoObdobi);
    // The pending move of the items to the header's current key, in the caller's transaction.
    void PresunPolozky();
    // The count, total and common constant symbol (empty when they differ) of the items stored
    // under the designation.
    struct TSouctyPolozek {
        int Pocet = 0;
        double Celkem = 0;
        QString KonSym;
    };
    TSouctyPolozek SouctyPolozek(const QString &rada, const QString &cislo);
    // The header's count, total and common constant symbol from its items as stored, and the
    // header saved, in the caller's transaction.
    void SectiPolozky();
    // Saves the header without its save rules when its edit was taken for the items.
    void UlozHlavickuPolozek();
    void SmazPolozky();
    void NastavOznaceni(const QString &rada, const QString &cislo);
    // The error lines of an account number and bank code pair (whole record only).
    void KontrolaUctu(TDataSet *d, TCheckList &errors);
    void VarovaniUctu(TDataSet *d, TField *field, TCheckList &warnings);
    void PrevezmiPZ(const QVariantList &pz, const QString &typ);
    QString PrikazUhrazujici(const QString &dokladS);

    TdmC *m_dm;
    QString m_startRada, m_startCislo;     // the designation at the start of the edit
    QString m_polozkyRada, m_polozkyCislo; // where the items stand while the header is edited
    bool m_hlavickaProPolozky = false;     // the header's edit was taken for an item's change
    bool m_mazaniDokladu = false;
    // The item's write is the row alone (an imported item without its order).
    bool m_polozkaBezPrikazu = false;
};

// CPREPRP: its writes go through the order's rules.
class TTabulkaPolozekPrevPrik final : public TFTable {
public:
    TTabulkaPolozekPrevPrik(TdmC *dm, TTabulkaPrevPrik *hlavicka);

protected:
    void InternalPost(TRecordBuffer &record, bool inserting) override;
    void InternalDelete() override;

private:
    TTabulkaPrevPrik *m_hlavicka;
};
