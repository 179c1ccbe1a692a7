#pragma once
// CPZ.DB of module C (taPZ): receivables and payables, in household units the planned income
// and expenses. The table holds the record's rules and their state: its calculated fields, the
// rules that run when a field changes, the values proposed for the window, the record checks,
// the validation of typed values, and the new record, save and delete rules with their posting
// (PZSave.cpp): the table's own write runs the work its save or delete rule prepared. TdmC
// offers the operations its callers use under their names and forwards them here.
//
// Three agendas share the table by Agenda: "PZ" (this module's own records), "PF" and "VF"
// (invoices of the invoice agendas, which the checks pass without a test).

#include "accounting/DmC.h"
#include "lib/FTable.h"
#include "system/CheckList.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>
#include <utility>

class TdmC;
class TField;

class TTabulkaPZ final : public TFTable {
public:
    explicit TTabulkaPZ(TdmC *dm);
    // The amount in the unit's currency of an amount in the record's: amount x rate / quantity.
    double Vlastni(double castka);

    // What the save of a record does with its journal rows.
    enum class TUctovaniPZ { Nic, Zauctovat, Zrusit };

    // The handlers of the table and of its fields (once, when the module is made).
    void InstalujPravidla();
    // The calculated fields and the field handlers on the persistent fields (before open).
    void PripravPole();

    // Whether the current record is a receivable (money comes in): "PF" no, "VF" yes, else
    // unless its kind's direction is "V" (a kind not found is no "V").
    bool IsReceivable();
    // The value proposed for a field of the current record; its own value for other fields.
    // In double entry the accounts of the kind for the series are written too.
    void PZFieldDefault(TField *field, QVariant &value);
    // In double entry (a record in edit or insert) the accounts of its kind for its series.
    void UctyPodleDruhu();

    // Record checks; a field limits them to that field's tests (null: the whole record). With
    // full false only the test that always runs. True when a message was added.
    bool CheckPZ(TCheckList &errors, TField *field, bool full);
    bool CheckPZWarnings(TCheckList &warnings, TField *field, bool full);
    bool CheckPZAll(TCheckList &errors, TCheckList &warnings, TField *field, TCheckList &third);
    // Empties the three lists and runs both checks into them under the wait cursor.
    bool RunCheckPZ(TCheckList &errors, TCheckList &warnings, TField *field, TCheckList &third);

    // The designation (series, number) the record had when its edit began; empty until the
    // first edit.
    QString StaraRada() const { return m_staraRada; }
    QString StareCislo() const { return m_stareCislo; }
    // The agenda name of the unit's variant: the caption of the table's messages.
    QString Titulek() const;
    // A value of the record before its edit (Null for a new record).
    QVariant PredEditaci(const char *name) const;

    // The next write (delete) of the row carries the work its save (delete) rule prepared; a
    // write past the rules (a payment's letter, a detached save) carries none.
    void PripravZapis(TUctovaniPZ krok) {
        m_zapis = true;
        m_krok = krok;
    }
    void PripravSmazani(bool odUctovat) {
        m_smazani = true;
        m_odUctovat = odUctovat;
    }
    void ZrusPripravu() { m_zapis = m_smazani = false; }
    // Whether the write that just ended was the one its save rule prepared (once).
    bool ZapsanoPravidly() { return std::exchange(m_zapsano, false); }

    // ---- save with posting and delete (PZSave.cpp) ----
    // A save of a record in the processed period posts it (double entry), sets its payment
    // letter, moves its work-list row and writes the row in one transaction; the questions on a
    // record posted by hand come before it. A failure rolls all of it back and asks once whether
    // to save the record alone (with its work-list row, its posting state and the journal as they
    // were). A delete unposts it, removes its work-list row and the row in one transaction. A
    // lock on the work list never stops either: its box comes after the commit.
    //
    // The posting rule of the current record: the questions, then the posting or unposting;
    // false (after its error box) means the save must be refused. Units without double entry
    // post nothing and give true. Batch: repeated records and the maintenance run.
    bool PostPZ(bool batch);
    // Its two halves: what the posting mode asks for (the questions on "R" and "M" asked; dotaz
    // false: a record posted by hand or before keeps its rows without a box), and the work
    // without a box (false: refused or no unit).
    TUctovaniPZ RozhodniUctovaniPZ(bool dotaz = true);
    bool ProvedUctovaniPZ(TUctovaniPZ krok, bool batch);
    // An imported record's save (its BeforePost held back by the import): the work its save
    // prepares, the posting decided without a box; a failure goes up.
    void UlozImportovanyPZ();
    // The work list's row (CPZZ) written or deleted with the lock's box left to the caller: false
    // and its text in hlaseni (DeletePZZ: empty when there was no row). For work inside a
    // transaction; TdmC::UpdatePZZ and DeletePZZ show the box.
    bool UpdatePZZ(const QString &doklSRada, const QString &doklSCislo, const QString &mena,
                   const QString &smerPlatby, QString &hlaseni);
    bool DeletePZZ(const QString &doklSRada, const QString &doklSCislo, QString &hlaseni);

protected:
    void InternalPost(TRecordBuffer &record, bool inserting) override;
    void InternalDelete() override;

private:
    // The handlers of the record's life.
    void taPZNewRecord();
    void taPZBeforeInsert();
    void taPZBeforeEdit();
    void taPZBeforePost();
    void taPZAfterPost();
    void taPZBeforeDelete();
    bool taPZIsInDTInterval();
    // The write (delete) of the row that the save (delete) rule prepared, with the work around it.
    void UlozPZ(TUctovaniPZ krok, const std::function<void()> &zapis);
    void SmazPZ(bool odUctovat, const std::function<void()> &smazani);

    void taPZCalcFields(TDataSet *d);
    QString StavUhradText(TDataSet *d) const;
    // Field rules.
    void taPZDokladSChange();
    void taPZAgendaChange();
    void taPZDruhChange();
    void taPZFirmaChange();
    void taPZKdyVystavenoChange();
    void taPZCelkemVlastniChange();
    void taPZForCastkaVlastniChange();
    void taPZZalohyChange();
    void taPZUhrazenoChange();
    void taPZMenaChange();
    void taPZDatumDPHChange();
    void taPZZaklDPHChange(bool zakladni);
    // Validation of typed values.
    void taPZValidate(TField *field);
    void taPZDPHValidate(TField *field);

    // The paid amounts and payment dates of the record from the payments naming it under its
    // designation, currency and direction now (TdmC::UhradyZaznamu); no dates when nothing is
    // paid.
    void UhradyZPlateb();
    // The designation written back with its parts, past its own rule.
    void NastavOznaceni(const QString &rada, const QString &cislo);
    void FocusPZDesignationEdit() const;
    // Whether money goes to the partner: income of a credit note or an expense of any other type.
    bool PlatbaPartnerovi();
    // The rate and quantity of the record's currency (through the euro for an EMU currency
    // unless the unit converts by ratio).
    void KurzMenyZaznamu(double &kurz, int &mnozstvi);

    TdmC *m_dm;
    QString m_staraRada, m_stareCislo;
    bool m_agendaBezPravidla = false;   // the agenda is being put back
    bool m_uhrazenoBezPravidla = false; // the paid amount is reset without its conversion
    bool m_nulovaniCastek = false;      // the VAT date turns empty amounts into 0
    bool m_zapis = false, m_smazani = false, m_odUctovat = false, m_zapsano = false;
    TUctovaniPZ m_krok = TUctovaniPZ::Nic;
};

// The rules of the module's taPZ.
inline TTabulkaPZ &PZ(TFTable *taPZ) {
    return *static_cast<TTabulkaPZ *>(taPZ);
}

// The table of a module's data module, named and set on CPZ.DB of its database.
TFTable *NovaTabulkaPZ(TdmC *dm);
