#pragma once
// TfmZalArchivace: the backup wizard "Zálohování". The user ticks the accounting units of this
// station and the program items (ticked at first when they need a backup), chooses the
// archive and the compression, and OK builds one archive of everything or, with separate
// files, one archive of the program items and one per unit. The open unit is closed for the
// run and opened again after it. While the build runs, Storno and closing only ask it to stop.
//
// Options of the page "&Nastavení": the compression, blocks of a first and a further size in kB,
// the write check on removable media (which forces blocks), one archive per medium, index files.

#include "maintenance/FormAbsZalohy.h"
#include "maintenance/Zaloha.h"

#include <memory>

class TBoFirmy;
namespace Ui {
class fmZalArchivace;
}

class TfmZalArchivace : public TfmAbsZalohy, private TZalohaEvents {
    Q_OBJECT
public:
    explicit TfmZalArchivace(QWidget *parent = nullptr);
    ~TfmZalArchivace() override;

    Ui::fmZalArchivace &Controls() { return *m_ui; }
    // Builds the list and the proposal; called before the wizard is shown.
    void Initialise();
    QString ProposeName() const;
    // Separate files are in effect: the option is on and two archives would be made.
    bool SeparateInEffect() const;
    // All planned archives were made.
    bool RunBackup(int &planned, int &made);
    // The OK button; true when the backup was made (the wizard then closes).
    bool btOKClick();

    void NextStep() override { btOKClick(); }
    void CancelWizard() override;
    bool CloseQuery() override;
    bool CanCloseByEsc() const override { return !m_running; }
    void UpdateControls() override;
    void LoadFromIni(TExIniFile &ini) override;
    void SaveToIni(TExIniFile &ini) override;
    bool RememberAtStartUp() const override { return false; }

protected:
    void SetupDesign() override;
    void TickChanged(int line) override;

private:
    // TZalohaEvents
    void Label(const QString &text, const QString &hint) override;
    void SetProgress(int position, int maximum) override;
    bool Step() override;
    bool StopRequested() override;

    // Asks the recommendation for the list of units; true when the user took it.
    bool AskRecommendation();
    void RefreshName(bool force);
    void SetRunMode(bool on);
    void ApplyWriteCheck(bool on);
    TZalohaOptions Options() const;
    bool BuildOne(const QString &archive, const TZalohaList &items);
    QString Label() const;
    QString ProgramLabel() const;

    std::unique_ptr<Ui::fmZalArchivace> m_ui;
    std::unique_ptr<TBoFirmy> m_firmy;
    bool m_proposal = true;
    bool m_running = false;
    bool m_stop = false;
    bool m_recommendationAsked = false;
    bool m_savedVsechny = false;
    QMap<int, bool> m_savedCodes;
};

// Shows the wizard modally (the main window's command).
void ZalArchivace();
