#pragma once
// TfmZalObnova: the restore wizard "Obnova". It reads a backup archive (refusing one of another
// program version, a damaged one and a foreign zip), lists the units and program items it
// holds and restores the ticked ones: program items first, then each unit over the unit of
// the same designation (asking when it is not told to overwrite) or as a new unit. The open
// unit is closed for the run and opened again after it.
//
// TfmAskObnova asks how a unit whose existing data lie elsewhere is restored: 0 overwrite as
// local data, 1 overwrite as shared data, 2 new unit with local data, 3 new unit with shared
// data, 4 cancelled.

#include "maintenance/FormAbsZalohy.h"
#include "maintenance/ZalohaObnova.h"

#include <memory>

class QTemporaryDir;
class TBoFirmy;
class TBoFirma;
namespace Ui {
class fmZalObnova;
class fmAskObnova;
} // namespace Ui

class TfmAskObnova : public TfmAbs {
    Q_OBJECT
public:
    explicit TfmAskObnova(QWidget *parent = nullptr);
    ~TfmAskObnova() override;
    void Prepare(const QString &oznaceni, bool sdilena);
    int Result() const;
    Ui::fmAskObnova &Controls() { return *m_ui; }
    bool RememberAtStartUp() const override { return false; }

protected:
    void SetupDesign() override;

private:
    std::unique_ptr<Ui::fmAskObnova> m_ui;
};

int AskObnova(const QString &oznaceni, bool sdilena, int left = -1, int top = -1);

class TfmZalObnova : public TfmAbsZalohy, private TZalohaEvents {
    Q_OBJECT
public:
    explicit TfmZalObnova(QWidget *parent = nullptr);
    ~TfmZalObnova() override;

    Ui::fmZalObnova &Controls() { return *m_ui; }
    void Initialise();
    // Reads the archive named by the location (unless it is loaded already and not forced).
    void LoadArchive(bool forced);
    TZalohaArchiv *Archiv() const { return m_archiv.get(); }
    bool RunRestore();
    // The end message of a run: what was restored and what of the chosen was not; "Nic nebylo
    // obnoveno." when nothing was. The run's own list of what it restored whole counts, not the
    // ticks: a unit whose restore failed stays ticked.
    static QString ZaverecnaZprava(const QStringList &vybrane, const QStringList &obnovene);
    // The OK button; true when the restore was run (the wizard then closes).
    bool btOKClick();
    // Whether a user is logged on after the run (the program ends otherwise).
    bool LoggedOnAfterRun() const { return m_loggedOn; }

    void NextStep() override { btOKClick(); }
    void CancelWizard() override;
    bool CloseQuery() override;
    bool CanCloseByEsc() const override { return !m_running; }
    void UpdateControls() override;
    void LoadFromIni(TExIniFile &ini) override;
    void SaveToIni(TExIniFile &ini) override;
    bool RememberAtStartUp() const override { return false; }

protected:
    // The captions of the ticked lines.
    QStringList TickedCaptions() const;
    // Unticks each ticked program item that the user may not restore, saying why; before any
    // question of the run.
    void UntickRefusedProgramItems();
    void SetupDesign() override;
    void TickChanged(int line) override;

private:
    // TZalohaEvents
    void Label(const QString &text, const QString &hint) override;
    void SetProgress(int position, int maximum) override;
    bool Step() override;
    bool StopRequested() override;

    QString TempFolder() const;
    void LocationChanged(bool forced);
    void DecideUnits(TBoFirmy &firmy, bool asShared, bool userListRestored, bool overwriteAll);
    void RestoreUnits(TBoFirmy &firmy);
    void AddStep(const QString &caption);
    void MarkStep(int step, int state); // 0 working, 1 finished, 2 failed
    QString StepCaption(const TObnovaItem &item) const;

    std::unique_ptr<Ui::fmZalObnova> m_ui;
    std::unique_ptr<TZalohaArchiv> m_archiv;
    QString m_loadedName;
    QStringList m_stepCaptions;
    int m_counter = 0;
    bool m_running = false;
    bool m_stop = false;
    bool m_recommendationAsked = false;
    bool m_loggedOn = true;
    // The captions of the items the last run restored whole.
    QStringList m_obnovene;
    // The parts of a backup in parts, joined in the private work folder while it is loaded.
    std::unique_ptr<QTemporaryDir> m_dily;
};

// Shows the wizard modally; true when the restore ran to its end.
bool ZalObnova();
