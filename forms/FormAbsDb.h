#pragma once
// TfmAbsDb: the base of every register and agenda window. Its design (FormAbsDb.ui) is the
// detail panel paTop (ScrollBox1 with the data controls of the current record) above the grid
// panel paGrid (FDBGrid1, TabSet1), Splitter1 between them, and the status line paStatusBar
// (StatusBar1 with three panels: the selection state, the access icon, the field hint).
//
// View modes: 1 detail only, 2 grid only, 3 detail maximal, 4 grid maximal, 5 split; F11
// switches 4 and 5. The layout ("SplA", "VM", "%sMLH", "ActCtrl", "ActFld") and the colours
// ("clCalc", "clGrid", "clLkp", "clSel") follow the root keys of the window's section; the main
// table's current record is kept under "PK" in the section <section>[.<unit id>]<table>.
//
// A concrete window lays its detail controls out in a .ui of its own (SetupDetail puts them
// into ScrollBox1), adds its data sources in its FormCreate before calling this one, and names
// the grid's data source by the grid's "dataSource" property (default: the main one).

#include "forms/FormAbsMdi.h"
#include "system/NotifyEvents.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>

#include <memory>

class QLabel;
class QMenu;
class QSplitter;
class QStatusBar;
class TTabSet;
class QProgressBar;
class TFDBGrid;
class TFFieldsInfo;
class TFScrollBox;

namespace Ui {
class fmAbsDb;
}

// The subscription of a window to the events of its data sources (the notification hub of the
// data modules takes this place once it exists; the window's virtual handlers stay the same).

class TfmAbsDb : public TfmAbsMdiData, public TNotifySubscriber {
    Q_OBJECT
public:
    explicit TfmAbsDb(QWidget *parent = nullptr);
    ~TfmAbsDb() override;

    // --- design components ----------------------------------------------------------------------
    QWidget *paTop() const;
    TFScrollBox *ScrollBox1() const;
    QSplitter *Splitter1() const;
    QWidget *paGrid() const;
    TFDBGrid *FDBGrid1() const;
    TTabSet *TabSet1() const;
    QWidget *paStatusBar() const;
    QStatusBar *StatusBar1() const;
    // The three status panels (0 selection state, 1 access icon, 2 field hint).
    QLabel *StatusPanel(int index) const;
    QMenu *pmEditor() const { return m_pmEditor; }
    QMenu *ViewsMenu() const { return m_miPohledy; }
    TFFieldsInfo *fiMaster() const { return m_fiMaster.get(); }

    // --- view modes -------------------------------------------------------------------------------
    virtual void SetViewMode(int mode);
    int ViewMode() const { return m_viewMode; }
    virtual int DefaultViewMode() const { return 5; }
    bool IsDetailMaximized() const;
    bool IsGridMaximized() const;
    bool IsSplitDefault() const;
    // Sets the design split and the saved split position.
    void SetSplitPos(int height);
    int DetailHeight() const;

    // --- protocol -----------------------------------------------------------------------------------
    void ShowColorDialog() override;
    bool CanCloseByEsc() const override;
    void ActiveControlChanged() override;
    void PreviewDefaultReport() override;
    void PrintDefaultReport() override;
    bool CanPrint() const override { return true; }
    void AccessChanged() override;
    bool CalcForActiveField() override;
    void CompanyChanged() override;
    bool TextHelperForActiveField() override;
    void SetCaption(const QString &text) override;
    void BecomeLookupSource(TfmAbsMdiData *target) override;
    void GridDblClick() override;
    void ResetLookup() override;
    void LockEditors() override;
    void RefreshStatus() override;
    void SetSelColor(const QColor &color) override;
    void LoadFromIni(TExIniFile &ini) override;
    void SaveToIni(TExIniFile &ini) override;
    QColor DesignGridColor() const override { return m_designGridColor; }

    // The colours of a grid row: outside the processed period the read-only colours (the
    // current record keeps its own while it is edited), the current record in the selection
    // colours while the highlight is on.
    virtual void CalcCellColor(TFDBGrid *grid, int row, bool highlighted, QColor &color, QColor &fontColor);
    // The processed period changed: every row of the window's grids is tested again.
    void PeriodChanged();
    // What a grid works out for each row while it reads the row's record (its data fields can be
    // read; nothing may move the dataset): element 0 whether the record lies in the processed
    // period; a window appends what its own colours need.
    virtual QVariantList GridRowFacts(TFDBGrid *grid);
    // The facts of a row as the grid worked them out; empty outside the rows.
    static QVariantList RowFacts(TFDBGrid *grid, int row);
    // Writes a calculator result into the field: false when nothing was written.
    virtual bool CalcToField(TField *field);
    virtual QWidget *DetailControlOfField(TField *field) const;
    virtual void FocusGridField(TField *field);
    virtual void SwitchGridDetail();
    virtual void FocusFirst();
    // The first data control of the window in tab order.
    virtual QWidget *FirstTabControl() const;
    virtual void PrintGridList();
    virtual void DataExport();
    virtual void DataImport();
    virtual void DoNastavitPohled(const QString &viewName);
    // A unique name for the window's temporary posting table ("ZauctAgd....DB").
    virtual QString GetPostingTableName() const;
    // The status image of a tab of TabSet1; negative: none.
    virtual int TabImageIndex(int) const { return -1; }
    // Rebuilds the views menu and the caption.
    void BuildViewsMenu();

    // --- data events: a concrete window subscribes to its data modules' notification hubs in
    // its creation handler and unsubscribes when it is destroyed ---------------------------------
    QString SubscriberName() const override;
    void DataChange(TDataSource *source, TField *field) override;
    void StateChange(TDataSource *source) override;
    void AfterScroll(TDataSet *dataSet) override;
    void AfterInsert(TDataSet *) override {}
    void AfterDelete(TDataSet *) override {}
    bool AnyDataSetInState(std::initializer_list<int> states) const;
    virtual void ShowFieldHint();
    virtual void InvalidateStatusBar();

    // The texts of the status panels (the selection state, e.g. "Výběr (2)").
    QString SelectionStateText() const;
    bool SelectionFiltered() const;
    // The record-count hint of a click on panel 0; null when not shown.
    QLabel *HintWindow() const { return m_hintWindow; }
    void StatusPanelClick(const QPoint &globalPos);

    // The record-position section of the main table ("CBanka.5CBANKA").
    QString RecordPositionSection() const;

protected:
    void SetupDesign() override;
    // Lays out the window's own detail controls into ScrollBox1; the base has none.
    virtual void SetupDetail(QWidget *) {}
    void FormCreate() override;
    void FormDestroy() override;
    void FormActivate() override;
    void AfterConstruction() override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    virtual void WireEditors();

private:
    void BindControls();
    void RestoreActiveControl();
    void ApplyViewSizes(int detail);
    void InstallPeriodProbe(TFDBGrid *grid);

    std::unique_ptr<Ui::fmAbsDb> m_ui;
    std::unique_ptr<TFFieldsInfo> m_fiMaster;
    QMenu *m_pmEditor = nullptr;
    QMenu *m_miPohledy = nullptr;
    QMenu *m_miVyber = nullptr;
    int m_viewMode = 0;
    int m_splitPos = -1;
    int m_designSplit = -1;
    QColor m_designGridColor = QColor(Qt::white);
    QPointer<QLabel> m_hintWindow;
    bool m_editTimer = false;
    int m_loadedViewMode = 5;
    QString m_loadedActCtrl;
    QString m_loadedActFld;
};
