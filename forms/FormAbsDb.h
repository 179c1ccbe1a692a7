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
// Record commands: the context menu pmEditor of every data control, label and grid is built from
// the table of forms/RecordCommands.h; its commands act on the record and field of the control
// that opened it (by default the active control), so that a window with several tables works on
// whichever has the focus. Closing with unsaved changes asks whether to save them.
//
// Passive-edit timer: a key released while a data source edits starts (or restarts) a timer of
// the host's TiToEd seconds, when TiEdEn is on and TiToEd is not 0; any state change away from
// edit stops it. When it expires with a record still in edit and other programs working on the
// shared data, the countdown dialog (TfmAbortEdit, TiToAb seconds) offers to go on, to save or
// to cancel; running out cancels the changes and tells the user so.
//
// A concrete window lays its detail controls out in a .ui of its own (SetupDetail puts them
// into ScrollBox1), adds its data sources in its FormCreate before calling this one, and names
// the grid's data source by the grid's "dataSource" property (default: the main one).

#include "forms/FormAbsMdi.h"
#include "forms/Hledani.h"
#include "forms/RecordCommands.h"
#include "lib/FFilter.h"
#include "platform/db/DbTypes.h"
#include "system/NotifyEvents.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>

#include <memory>
#include <optional>

class QLabel;
class QShowEvent;
class QLineEdit;
class QMenu;
class QSplitter;
class QStatusBar;
class TTabSet;
class QProgressBar;
class TDataPohled;
class TFDBGrid;
class TFFieldsInfo;
class TFormPohledy;
class TFScrollBox;
struct TVolbaCSV;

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
    // The detail's height in the split view (mode 5) when no split position was saved; -1: half
    // the window. SetDesignSplit leaves a saved position alone.
    int DesignSplit() const { return m_designSplit; }
    void SetDesignSplit(int height) { m_designSplit = height; }
    // The split at which the whole detail (its least size) shows, frame and margins included.
    void SetSplitToDetail();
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
    // The design size, widened (within the workspace) as far as the shown detail scroll boxes
    // need to show their controls without scrolling sideways.
    void RestoreDefaultSize() override;
    // The width the window lacks for the controls of its shown detail scroll boxes; 0 when they
    // fit.
    int DetailWidthMissing() const;
    // Widens the window by what DetailWidthMissing says, within the workspace.
    void WidenToDetail();
    // The height the detail's shown scroll boxes lack for their controls; 0 when they fit.
    int DetailHeightMissing() const;
    // The rows of the grid a window shows at least when it opens at a size of its own.
    static constexpr int OpeningGridRows = 5;
    // The size a window opens at when the user stored none: wide enough for its detail
    // (WidenToDetail) and, in the split view, high enough for the whole detail and
    // OpeningGridRows rows of its grid, within the workspace; the detail comes first. A stored
    // size (sizeStored) is widened for the detail likewise, and where its split hides part of
    // the detail, the split moves to show it whole, or the window is grown as one without a
    // stored size when the grid would keep no row.
    void FitToDetail(bool sizeStored = false);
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
    virtual QWidget *DetailControlOfField(TField *field) const;
    virtual void FocusGridField(TField *field);
    virtual void SwitchGridDetail();
    virtual void FocusFirst();
    // The first data control of the window in tab order.
    virtual QWidget *FirstTabControl() const;
    virtual void PrintGridList();
    virtual void DataExport();
    virtual void DataImport();
    // An import into the data source's table has ended (done, refused or cancelled): the window
    // shows what is stored now; the base refreshes the status line.
    virtual void DataImported(TDataSource *source);
    // A data module's tables stay open between windows: every open data source's records (in
    // browse state) are brought up to what is stored now, other stations' commits included
    // (TDataSet::CatchUp), and when any were read anew DataRefreshed follows. The window
    // catches up when it opens and when a node of its navigator is chosen.
    void CatchUpData();
    // What the window shows computed from stored data besides its data controls (a balance, the
    // sums of the status line) is computed anew: after a refresh of any of its data sources
    // (Ctrl+U, F9), once the others caught up too, and after CatchUpData read records anew.
    // Not while a data source edits (its save computes them) nor while the window is made or
    // goes. The base refreshes the status line.
    virtual void DataRefreshed();
    // The option of the CSV export (import false) or import wizard for the data source; none
    // by default.
    virtual TVolbaCSV VolbaCSV(TDataSource *source, bool import) const;
    virtual void DoNastavitPohled(const QString &viewName);
    // A unique name for the window's temporary posting table ("ZauctAgd....DB").
    virtual QString GetPostingTableName() const;
    // The journal rows of the window's document changed (a posting page wrote them); the base
    // does nothing.
    virtual void PostingChanged() {}
    // The grid that the window's commands and the tree hand the focus to: FDBGrid1 when it can
    // take the focus, else none.
    virtual QWidget *GridToFocus() const;
    // Shows the grid of the window that holds the table's records, moves it to the record and
    // gives it the focus; false when no grid of the window shows the table or the record is
    // gone.
    virtual bool FocusRecordInGrid(TDataSet *table, const TBookmark &record);
    // The status image of a tab of TabSet1; negative: none.
    virtual int TabImageIndex(int) const { return -1; }
    // Rebuilds the views menu and the caption.
    void BuildViewsMenu();
    // The views of the window (Pohledy.h): loaded and the current state applied when the window
    // is made, the current state saved with the window's settings (not while the program ends).
    TFormPohledy *Pohledy() const { return m_pohledy.get(); }
    // The fields-information hub of a data source: fiMaster for the main one, else its grid's.
    virtual TFFieldsInfo *FindFieldsInfoOfSource(TDataSource *source) const;
    // Called after the columns of a view's part were completed from the field dictionary.
    virtual void PohledColumnsCompleted(TDataPohled &) {}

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

    // --- record commands ---------------------------------------------------------------------
    // What the rules of the menu read, for the control (null: the active control).
    TRecordCommandContext RecordCommandContext(QWidget *control = nullptr) const;
    // Sets the states of pmEditor's items for the active control (concrete windows call it
    // after they change their own items).
    virtual void UpdateMenus();
    // Prepares pmEditor before it opens: the opener (null: the active control), UpdateMenus,
    // the filter item and the separators. The main window runs it before it mirrors the items.
    virtual void PopupPrepare(QWidget *opener = nullptr);
    // Runs an item of pmEditor by its component name on the control that opened the menu;
    // checked is the item's check mark after the click. Nothing without a field.
    virtual void RecordCommand(const QString &name, bool checked = false);
    // Runs the item whose shortcut the keys are, when it is available now; whether one ran. The
    // window calls it for every key that no data control took (the controls' own keys, such as
    // Ctrl+N or F8, stay theirs).
    bool RunMenuShortcut(const QKeySequence &keys);
    // The submenu "&Funkce" that concrete windows fill.
    QMenu *FunctionsMenu() const;
    // A submenu of pmEditor as a pop-up at the global point (nothing when the item is disabled
    // or offers nothing to click); ShowEditorMenuAtRight pops pmEditor up at the window's
    // top-right corner, aligned to the right, with its first item selected.
    void ShowSubmenuAsPopup(const QString &itemName, const QPoint &globalPos);
    void ShowSubmenuAtRight(const QString &itemName);
    void ShowEditorMenuAtRight();
    // The view editor on a page for the active source and field.
    void ShowViewEditor(int page);
    // The question before a value of the previous record overwrites the field's value.
    void GridDuplicateQuery(TField *field, const QVariant &newValue, bool &canRewrite);
    // The close question of a window with unsaved changes; whether the window may close.
    bool FormCloseQuery();
    // The close question, its failure shown and taken as a refusal.
    bool MayClose() override;

    // --- record templates (forms/RecordTemplates.cpp) ------------------------------------------
    // The record text of the main dataset's current record; a new record filled from a text
    // (the fields TemplateKeepsField names and those that cannot be modified keep the new
    // record's own values, a field the text lacks gets an empty text; a damaged text raises
    // ETemplateError before the record is made); "Nazev", else "Text", as the proposed name.
    QString GetRecordAsText() override;
    void ApplyTemplateText(const QString &text) override;
    QString ProposeTemplateName() override;
    // Whether a template leaves the field of a new record alone: by default the primary key.
    virtual bool TemplateKeepsField(TField *field) const;
    // Both rebuild the template menus.
    void SaveTemplate(const QString &name, const QString &text) override;
    void DeleteTemplate(const QString &name) override;
    // "&Vytvořit nový vzor" (named through the save-as dialog), a template's item, "&Smazat".
    void NewTemplate();
    // A damaged template: "Vzor <name> nelze použít: <the line and what is wrong>", nothing made.
    void UseTemplate(const QString &name);
    void DeleteTemplateDialog();
    // The items of the "V&zory" submenu of pmEditor: "&<n>. <name>" per template before its
    // fixed items; FillTemplateMenu makes the same items (and the fixed ones) in another menu
    // (the main window's templates button), acting on this window.
    void BuildTemplateMenus();
    void FillTemplateMenu(QMenu *menu);

    // --- search and fast search (forms/FormAbsDbSearch.cpp) ------------------------------------
    // "&Hledání" (F3): posts the active dataset's edit; a running fast search ends accepted and
    // the search dialog opens (through the views provider), else the fast search starts on the
    // active field: an edit over the status line, each change of its text moving the active
    // table to the first match at or after its current record (FastSearch.h). Enter with a
    // changed text, Up, Down, Page Up, Page Down or leaving the edit keep the record and store
    // the search in the history; Esc, or Enter with the text unchanged, return to the record of
    // the start. A field that cannot be searched, or a window too narrow for the edit, opens
    // the search dialog instead.
    void StartSearch();
    void StartFastSearch(bool on);
    void EndFastSearch(bool accept);
    bool FastSearchRunning() const { return m_fastSearch.active; }
    QWidget *paFastSearch() const;
    QLineEdit *edFastSearch() const;
    QLabel *laSearchFieldName() const;
    // The condition of the last fast search stays after it ended: the next (forward) or previous
    // record that matches it becomes current (the main window's Ctrl+L, Ctrl+Shift+L); false
    // when there is none or no condition.
    bool HasSearchCondition() const;
    bool SearchNext(bool forward);

    // --- passive-edit timer --------------------------------------------------------------------
    void StartEditTimer();
    void StopEditTimer();
    const QTimer &EditTimer() const { return m_editTimer; }
    // The timer's expiry (see the header comment).
    void EditTimerExpired();

protected:
    void SetupDesign() override;
    // Lays out the window's own detail controls into ScrollBox1; the base has none.
    virtual void SetupDetail(QWidget *) {}
    void FormCreate() override;
    void FormDestroy() override;
    void FormActivate() override;
    void AfterConstruction() override;
    void keyPressEvent(QKeyEvent *event) override;
    // The keys the window takes before its controls (key preview); true when it took it.
    virtual bool PreviewKey(QKeyEvent *event);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // At its first showing without a stored size the window widens for its detail controls.
    void showEvent(QShowEvent *event) override;
    virtual void WireEditors();
    // Deletes the stored record-check messages of this window class and its tables.
    void DeleteOwnMessages();
    // The countdown dialog, modal: its modal result (mrIgnore, mrYes, mrCancel) and whether it
    // ran out.
    virtual int ShowAbortEdit(bool &timedOut);

public:
    // The data controls of the design that name a data source or a field the window does not
    // have ("control: dataSource name", "control: dataField name"); empty for a sound design.
    const QStringList &UnresolvedControls() const { return m_unresolvedControls; }

private:
    // The layouts of the placed window and of the form applied now, so that a new size reaches
    // the scroll boxes before they are measured.
    void ActivateLayouts();
    void AddTemplateItems(QMenu *menu, QAction *before);
    void edFastSearchChange();
    void edFastSearchExit();
    // The keys the search edit takes (Enter, Esc, Up, Down, Page Up, Page Down, F3) and what
    // they do.
    static bool IsFastSearchKey(const QKeyEvent *event);
    void edFastSearchKeyDown(QKeyEvent *event);
    void LayoutFastSearch();
    void BindControls();
    void RestoreActiveControl();
    void ApplyViewSizes(int detail);
    void InstallPeriodProbe(TFDBGrid *grid);
    void PopupEditor(QWidget *opener, const QPoint &globalPos);
    // Every data source in an edit state posted (save) or cancelled, from the last to the first.
    void FinishEdits(bool save);
    // Each open data source in browse state caught up; whether any read its records anew.
    bool CatchUpSources();
    // A data source's dataset was refreshed (or caught up by itself).
    void SourceRefreshed();

    std::unique_ptr<Ui::fmAbsDb> m_ui;
    std::unique_ptr<TFFieldsInfo> m_fiMaster;
    std::unique_ptr<TFormPohledy> m_pohledy;
    QMenu *m_pmEditor = nullptr;
    QMenu *m_miPohledy = nullptr;
    QMenu *m_miVyber = nullptr;
    QPointer<QWidget> m_menuOpener;
    QPointer<QObject> m_keyWatch;
    int m_viewMode = 0;
    int m_splitPos = -1;
    int m_designSplit = -1;
    QColor m_designGridColor = QColor(Qt::white);
    QPointer<QLabel> m_hintWindow;
    QTimer m_editTimer;
    // The "VM" read from the settings; 0 without a settings file (the window's default then).
    int m_loadedViewMode = 0;
    QString m_loadedActCtrl;
    QString m_loadedActFld;
    // How the first showing fits the window to its detail (FitToDetail): not at all (no
    // settings were read), as a window without a stored size, or as one with a stored size (it
    // may have been stored by the window of another kind of unit, whose detail is lower).
    enum class TFitOnShow { None, Whole, StoredSize };
    TFitOnShow m_fitOnShow = TFitOnShow::None;
    QStringList m_unresolvedControls;
    // The sources catch up: their own refreshes are not answered one by one.
    bool m_catchingUp = false;
    struct TFastSearch {
        bool active = false;
        std::unique_ptr<THledani> search;
        QString fieldName;
        TBookmark start;
        QString startText;
        int suppress = 0;
        QPointer<QWidget> previous;
    } m_fastSearch;
    // The condition of the last fast search and the data source it tests.
    std::optional<TFFilter> m_searchCondition;
    QPointer<TDataSource> m_searchSource;
};
