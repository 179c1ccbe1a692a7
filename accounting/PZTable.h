#pragma once
// CPZ.DB of module C (taPZ): receivables and payables, in household units the planned income
// and expenses. The table holds the record's rules and their state: its calculated fields, the
// rules that run when a field changes, the values proposed for the window, the record checks
// and the validation of typed values. TdmC offers the operations under their names and forwards
// them here; the new record, save and delete rules are TdmC's (PZSave.cpp), and the table's own
// write runs the work its save or delete rule prepared.
//
// Three agendas share the table by Agenda: "PZ" (this module's own records), "PF" and "VF"
// (invoices of the invoice agendas, which the checks pass without a test).

#include "accounting/DmC.h"
#include "lib/FTable.h"
#include "system/CheckList.h"

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <utility>

class TdmC;
class TField;

class TTabulkaPZ final : public TFTable {
public:
    explicit TTabulkaPZ(TdmC *dm);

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
    void PripravZapis(TdmC::TUctovaniPZ krok) {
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

protected:
    void InternalPost(TRecordBuffer &record, bool inserting) override;
    void InternalDelete() override;

private:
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

    // The designation written back with its parts, past its own rule.
    void NastavOznaceni(const QString &rada, const QString &cislo);
    void FocusPZDesignationEdit() const;
    // Whether money goes to the partner: income of a credit note or an expense of any other type.
    bool PlatbaPartnerovi();
    // The rate and quantity of the record's currency (through the euro for an EMU currency
    // unless the unit converts by ratio).
    void KurzMenyZaznamu(double &kurz, int &mnozstvi);
    // The amount in the unit's currency of an amount in the record's: amount x rate / quantity.
    double Vlastni(double castka);

    TdmC *m_dm;
    QString m_staraRada, m_stareCislo;
    bool m_oznaceniBezPravidla = false; // the designation is written by its own rule
    bool m_agendaBezPravidla = false;   // the agenda is being put back
    bool m_uhrazenoBezPravidla = false; // the paid amount is reset without its conversion
    bool m_nulovaniCastek = false;      // the VAT date turns empty amounts into 0
    bool m_zapis = false, m_smazani = false, m_odUctovat = false, m_zapsano = false;
    TdmC::TUctovaniPZ m_krok = TdmC::TUctovaniPZ::Nic;
};

// The rules of the module's taPZ.
inline TTabulkaPZ &PZ(TFTable *taPZ) {
    return *static_cast<TTabulkaPZ *>(taPZ);
}

// The table of a module's data module, named and set on CPZ.DB of its database.
TFTable *NovaTabulkaPZ(TdmC *dm);
