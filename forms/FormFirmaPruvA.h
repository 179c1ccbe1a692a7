#pragma once
// TfmFirmaPruvA: the wizard that brings a new accounting unit into the program. Page 0 chooses
// where the data live (this computer, new shared data, or joining units that already live in
// the shared data folder); page 1 asks for the designation, the kind of book-keeping and the
// folder name; page 2 for the start (an empty unit, the lists of another unit, or the example
// data); page 3 for the lists to take and their source. The work is done by the accounting-unit
// services (TBoFirmy), with progress shown in the button row; Storno while they work only asks
// them to stop. When a unit was made or joined, it is opened and the wizard closes with OK.
//
// Every unit the wizard makes is a household ("H"), with its books opened on 1 January of the
// current year. A typed folder name must be a plain folder name; the designation must differ
// from every unit of this station in any letter case.

#include "forms/FormAbsPruv.h"

#include <QtCore/QStringList>

#include <memory>

class QListWidget;
class TBoMetaData;
namespace Ui {
class fmFirmaPruvA;
}

class TfmFirmaPruvA : public TfmAbsPruv {
    Q_OBJECT
public:
    // The pages; pgDone has no page of its own.
    enum TPage { pgUmisteni = 0, pgNazev = 1, pgPrevzit = 2, pgSeznamy = 3, pgDone = 4 };

    explicit TfmFirmaPruvA(QWidget *parent = nullptr);
    ~TfmFirmaPruvA() override;

    // The manager calls it before showing the wizard.
    void Initialise();
    void RestartWizard() override { Initialise(); }
    void NextStep() override;
    void PrevStep() override;
    void CancelWizard() override;
    void ShowPage() override;
    void UpdateControls() override;
    bool CanCloseByEsc() const override { return !m_busy; }
    bool CloseQuery() override { return !m_busy; }

    bool Busy() const { return m_busy; }
    // The ID of the unit made or joined last; -1 when none.
    qint32 LastId() const { return m_lastId; }
    // The book-opening date handed to the services.
    static QDate OpeningDate();

protected:
    void SetupDesign() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class TMade { None, Empty, Example, Lists, Joined };
    void SetTexts();
    void FillKinds();
    QString Kind() const;
    void LoadUnregistered();
    void FillListsToTake();
    bool SharingAvailable() const;
    bool DesignationTaken(const QString &designation) const;
    QString FolderName() const;
    // The progress panel over the buttons with its line of text (the panel's own when empty).
    void ShowProgress(bool on, bool tables, const QString &text = QString());
    void SetLocationEnabled(bool on);
    bool Progress(int step, int subStep, int maximum);
    // A failed service: the cancel text or the service's own, in an error box.
    void ShowFailure(const QString &msg);
    // Making a unit's tables disconnects the modules' databases: the open unit is closed first
    // (its windows with it), and opened again when no unit comes of the step.
    void CloseOpenUnit();
    void ReopenClosedUnit();
    void Join();
    void Create(TMade kind);
    void CreateFromLists();
    void Done();
    void btOznacitVseClick();
    void btNastavitSdileniDatClick();

    std::unique_ptr<Ui::fmFirmaPruvA> m_ui;
    std::unique_ptr<TBoMetaData> m_metaData;
    qint32 m_lastId = -1;
    TMade m_made = TMade::None;
    qint32 m_closedId = 0; // the unit CloseOpenUnit closed
    bool m_busy = false;
    bool m_cancel = false;
};
