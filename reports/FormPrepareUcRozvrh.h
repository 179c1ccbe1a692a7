#pragma once
// TfmPrepareUcRozvrh ("Aktualizace stavu účtů"): asks for a period and builds for it the working
// chart of accounts with the opening states, turnovers and closing states of every account (or
// takes the chart's stored figures when "Použít aktuální hodnoty účtového rozvrhu bez přepočtu"
// is ticked). The month and quarter buttons set the period and follow the typed dates. OK starts
// the build through a queued call; the dialog shows its progress and closes by itself when it
// ends. Closing meanwhile asks whether to interrupt it; an interrupted build gives no table.
//
// Automatic mode (the report data routines): only the period is shown, the build starts as soon
// as the dialog is shown, and the stored figures are taken when the period is the chart's tracked
// period and no journal filter is given.
//
// Settings (the dialog's section): "feDatumOd", "feDatumDo" (dd.mm.yyyy) and
// "ckUseCurrentUcRozvrh" in interactive mode; in automatic mode only "H", the height of the full
// dialog.

#include "accounting/WorkingChart.h"
#include "forms/FormAbs.h"
#include "platform/core/TDateTime.h"

#include <QtCore/QString>

#include <array>
#include <memory>

class QRadioButton;
namespace Ui {
class fmPrepareUcRozvrh;
}

// The default period: for a quarterly VAT payer the calendar quarter before today's (in the first
// quarter the fourth of the year before), otherwise the month before today's.
void VychoziObdobiUcRozvrhu(TDateTime dnes, bool ctvrtletni, TDateTime &od, TDateTime &doDne);

class TfmPrepareUcRozvrh : public TfmAbs {
    Q_OBJECT
public:
    explicit TfmPrepareUcRozvrh(QWidget *parent = nullptr);
    ~TfmPrepareUcRozvrh() override;

    Ui::fmPrepareUcRozvrh *ui() const { return m_ui.get(); }

    // Before Prepare: the mode and the journal filter handed to the build.
    void SetAutomatic(bool automatic) { m_automatic = automatic; }
    void SetJournalFilter(const QString &filter) { m_journalFilter = filter; }
    // Both non-zero: they replace the dates in the edits.
    void SetDates(TDateTime od, TDateTime doDne);
    // Shapes the dialog for its mode.
    void Prepare();

    // The dates in the edits; 0 for a text that is not a date.
    TDateTime DatumOd() const;
    TDateTime DatumDo() const;
    bool Computing() const { return m_computing; }
    bool Interrupted() const { return m_interrupted; }
    // The built table, handed over once.
    std::unique_ptr<TPracovniRozvrh> TakeTable() { return std::move(m_table); }

    void btOKClick();
    void MesicClick(QRadioButton *button);
    void CtvrtletiClick(QRadioButton *button);
    void FeDatumChange();
    void ckUseCurrentUcRozvrhClick();
    void RefreshControls();

    bool CloseQuery() override;

protected:
    void SetupDesign() override;
    void FormCreate() override;
    void LoadFromIni(TExIniFile &ini) override;
    void SaveToIni(TExIniFile &ini) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The dates and the check box from the settings (null: none stored).
    void LoadPeriod(TExIniFile *ini);
    // The handler of the queued start: runs the build and closes the dialog.
    void StartBuild();
    void RunBuild();
    void Progress(int position, int total, bool &cancel);
    void SyncButtons();
    void SetPeriod(TDateTime od, TDateTime doDne);
    // The tracked period of the unit; false when a bound is empty.
    static bool TrackedPeriod(TDateTime &od, TDateTime &doDne);

    std::unique_ptr<Ui::fmPrepareUcRozvrh> m_ui;
    std::array<QRadioButton *, 12> m_mesice{};
    std::array<QRadioButton *, 4> m_ctvrtleti{};
    bool m_automatic = false;
    QString m_journalFilter;
    bool m_computing = false;
    bool m_interrupted = false;
    bool m_synchronising = false;
    bool m_periodLoaded = false;
    bool m_started = false;
    int m_middleHeight = 0;
    std::unique_ptr<TPracovniRozvrh> m_table;
};

// Shows the dialog (automatic: the build starts at once) and returns the working chart of the
// period, which the caller owns; null when it was cancelled, closed or interrupted. od and doDne,
// both non-zero, propose the period; on success they return the period built.
std::unique_ptr<TPracovniRozvrh> PrepareUcRozvrh(TDateTime &od, TDateTime &doDne, bool automatic,
                                                 const QString &journalFilter);
