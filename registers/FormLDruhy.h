#pragma once
// TfmLDruhy: the window of the posting kinds (LDRUHY.DB) of the open unit, a grid over dmL's
// kinds whose caption is the unit's name for the list ("Druhy příjmů a výdajů" of a household).
// Its status line adds three panels after the access icon: the income and the expense of the
// tracked period (the turnovers of the kinds) and the tracked period itself; their tooltips give
// what is left of the kinds' budgets and how far they are fulfilled, and a double click on the
// period opens the dialog of the tracked period.
//
// The totals are worked out over a table of the window's own (the grid's record never moves);
// a kind whose money-journal column has the type "X" counts nowhere, nor a kind of any other
// direction than "P" (income) and "V" (expense).

#include "forms/GlobalRegisters.h"
#include "platform/core/TDateTime.h"

#include <memory>

class QAction;
class TFormsHost;
class QLabel;

namespace Ui {
class fmLDruhy;
}

// The totals of the kinds' turnovers and budgets.
struct TSouctyDruhu {
    double Prijmy = 0, Vydaje = 0;
    // Budgets minus turnovers over the kinds that have a budget.
    double ZbyvaPrijmu = 0, ZbyvaVydaju = 0;
    // The turnover of the budgeted kinds against their budgets, in percent; 0 without a budget.
    double PlneniPrijmu = 0, CerpaniVydaju = 0;
};

class TfmLDruhy : public TfmGRegistr {
    Q_OBJECT
public:
    TfmLDruhy();
    ~TfmLDruhy() override;
    int DefaultViewMode() const override { return 2; }
    QString GetReportGroup() const override { return QStringLiteral("Druhy"); }

    QLabel *PanelPrijmy() const { return m_paPrijmy; }
    QLabel *PanelVydaje() const { return m_paVydaje; }
    QLabel *PanelObdobi() const { return m_paObdobi; }
    QAction *miSledovaneObdobi() const { return m_miSledovaneObdobi; }
    const TSouctyDruhu &Soucty() const { return m_soucty; }

    // Works the totals out again and shows them; the tracked-period dialog and the posting call
    // it on the open window after they changed the turnovers.
    void PrepocetObratu();
    // "za neomezené období", "od <date>", "do <date>" or "za <from> - <to>" (dates not positive
    // count as not set).
    static QString TextSledovanehoObdobi(TDateTime od, TDateTime doDne);

    void CompanyChanged() override;
    TfmAbs *FindAgendaForm(const QString &className, bool open, bool *alreadyOpen,
                           bool *known) const override;
    void SettingsChanged() override;
    void StateChange(TDataSource *source) override;
    void AfterDelete(TDataSet *dataSet) override;
    void DataRefreshed() override;

protected:
    void SetupDetail(QWidget *contents) override;
    QSize DesignFormSize() const override { return {560, 440}; }
    void FormCreate() override;
    void FormDestroy() override;
    void FormActivate() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void UpdatePanelHints();

    std::unique_ptr<Ui::fmLDruhy> m_detail;
    QLabel *m_paPrijmy = nullptr;
    QLabel *m_paVydaje = nullptr;
    QLabel *m_paObdobi = nullptr;
    QAction *m_miSledovaneObdobi = nullptr;
    TSouctyDruhu m_soucty;
};

// The open window; null when closed.
TfmLDruhy *fmLDruhy();
// Registers the window's creator with the forms host.
void RegisterLDruhyForm(TFormsHost &host);
