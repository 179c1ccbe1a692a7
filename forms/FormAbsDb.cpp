/*
 * Runs a data window made of a detail panel and a grid on either side of a splitter, with a status
 * line, a record menu and a quick search panel. Construction goes through SetupDesign, FormCreate
 * and AfterConstruction: widgets and menu first, then binding and opening the tables, and last the
 * view, the split and the record position, which need open tables and a finished layout. Data
 * events end in InvalidateStatusBar, while menu items and their shortcuts meet in RecordCommand. A
 * close first settles typed records in FormCloseQuery; FormDestroy then saves the state while the
 * tables can still be read.
 */
#include "forms/FormAbsDb.h"

#include "forms/FormAbortEdit.h"
#include "forms/FormColors.h"
#include "forms/FormUzivVlast.h"
#include "forms/FormsHost.h"
#include "forms/FormsProviders.h"
#include "forms/Logging.h"
#include "forms/LsysMsg.h"
#include "forms/Pohledy.h"
#include "forms/StatusPanels.h"
#include "lib/AskValue.h"
#include "lib/Cleanup.h"
#include "lib/ControlHelpers.h"
#include "lib/DBControls.h"
#include "lib/DataSetUtils.h"
#include "lib/FDBGrid.h"
#include "lib/FEdPopMenu.h"
#include "lib/FTable.h"
#include "lib/FieldsInfo.h"
#include "lib/IniFiles.h"
#include "lib/MarkedRows.h"
#include "lib/MessageBoxes.h"
#include "lib/NumberUtils.h"
#include "lib/RecordKeys.h"
#include "lib/StdControls.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDataLink.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TNumericFields.h"
#include "platform/db/TTable.h"
#include "platform/ui/ControlEvents.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/FieldDataLink.h"
#include "system/AccessRights.h"
#include "system/DataModules.h"
#include "system/DmLsys.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"

#include "ui_FormAbsDb.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QScopedValueRollback>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QShowEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTabBar>

#include <algorithm>
#include <cmath>

namespace {

// What the shown scroll boxes of the window lack in one direction for the controls placed on
// their contents, or for the least size the window set for them; 0 when they fit. Downwards a
// panel of a fixed height counts whole: the box scrolls as soon as the panel is higher.
int ScrollBoxesMissing(const QWidget *window, const QList<QScrollArea *> &boxes, Qt::Orientation direction) {
    // Starting at 0 means spare room in a box (a negative need) never reduces the result. Of
    // several boxes the one that lacks most decides.
    int missing = 0;
    for (const QScrollArea *box : boxes) {
        // A box without contents is skipped, and so is one hidden inside the window. isVisibleTo
        // asks about visibility relative to the window, so the answer also holds before the window
        // itself is shown.
        const QWidget *contents = box->widget();
        if (!contents || !box->isVisibleTo(window))
            continue;
        // QRect's right() and bottom() are inclusive, hence the + 1 below. A control at x 10 that
        // is 300 wide has right() 309 and needs 310; in a viewport 280 wide that leaves 30
        // missing.
        const QRect placed = contents->childrenRect();
        const int need =
            direction == Qt::Horizontal
                ? std::max(contents->minimumWidth(), placed.right() + 1) - box->viewport()->width()
                : std::max({contents->minimumHeight(), placed.bottom() + 1,
                            box->widgetResizable() ? 0 : contents->height()}) -
                      box->viewport()->height();
        missing = std::max(missing, need);
    }
    return missing;
}

// A null data set counts as not edited, so callers may pass a source's data set unchecked.
// dsSetKey counts as editing too.
bool IsEditState(TDataSet *ds) {
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert || ds->State() == dsSetKey);
}

// The window's key preview: sees every key pressed in the application before the control
// with the focus (editors that a window makes later included) and may take it, and tells of
// every key released.
class TKeyPreview : public QObject {
public:
    // The owner becomes the QObject parent, so the filter goes with its window at the latest; Qt
    // drops a destroyed object from the application's filters by itself. Being installed on the
    // application, it sees the events of other windows too, and the callbacks must sort out their
    // own.
    TKeyPreview(QObject *owner, std::function<bool(QWidget *, QKeyEvent *)> pressed,
                std::function<void(QObject *)> released)
        : QObject(owner), m_pressed(std::move(pressed)), m_released(std::move(released)) {
        qApp->installEventFilter(this);
    }

protected:
    // Returning true swallows the key before the focused control gets it. Releases are only
    // reported and always travel on.
    bool eventFilter(QObject *watched, QEvent *event) override {
        // The receiver of a release may be a plain QObject such as the native window object, so it
        // is passed on as a QObject and the callback checks its type.
        if (event->type() == QEvent::KeyRelease)
            m_released(watched);
        // A key that the focused control leaves goes on to its parents: only its first
        // receiver counts.
        if (event->type() == QEvent::KeyPress && watched == QApplication::focusWidget())
            return m_pressed(static_cast<QWidget *>(watched), static_cast<QKeyEvent *>(event));
        return false;
    }

private:
    std::function<bool(QWidget *, QKeyEvent *)> m_pressed;
    std::function<void(QObject *)> m_released;
};

} // namespace

// Only empty holders are made here. The widget pointers behind the accessors below are filled by
// SetupDesign, so those accessors are of no use before it has run.
TfmAbsDb::TfmAbsDb(QWidget *parent)
    : TfmAbsMdiData(parent), m_ui(std::make_unique<Ui::fmAbsDb>()),
      m_pohledy(std::make_unique<TFormPohledy>(this)) {}

// Defined here because the unique_ptr to the Ui class needs the complete type to delete it, and
// ui_FormAbsDb.h is included above.
TfmAbsDb::~TfmAbsDb() = default;

QWidget *TfmAbsDb::paTop() const {
    return m_ui->paTop;
}
TFScrollBox *TfmAbsDb::ScrollBox1() const {
    return m_ui->ScrollBox1;
}
QSplitter *TfmAbsDb::Splitter1() const {
    return m_ui->Splitter1;
}
QWidget *TfmAbsDb::paGrid() const {
    return m_ui->paGrid;
}
TFDBGrid *TfmAbsDb::FDBGrid1() const {
    return m_ui->FDBGrid1;
}
TTabSet *TfmAbsDb::TabSet1() const {
    return m_ui->TabSet1;
}
QWidget *TfmAbsDb::paStatusBar() const {
    return m_ui->paStatusBar;
}
QStatusBar *TfmAbsDb::StatusBar1() const {
    return m_ui->StatusBar1;
}

// An index other than 0 and 1, a negative one included, gives the last panel, which carries the
// field hint.
QLabel *TfmAbsDb::StatusPanel(int index) const {
    switch (index) {
    case 0:
        return m_ui->StatusPanel0;
    case 1:
        return m_ui->StatusPanel1;
    default:
        return m_ui->StatusPanel2;
    }
}

void TfmAbsDb::SetupDesign() {
    // The name given by the creator is kept across the loading of the design, because the settings
    // section is cut from it. An unnamed window becomes fmAbsDb and so uses the section AbsDb.
    const QString name = objectName();
    m_ui->setupUi(this);
    setObjectName(name.isEmpty() ? QStringLiteral("fmAbsDb") : name);
    // The panels are moved into the status bar in display order. Only the last one gets a stretch
    // factor, so the hint takes the width the first two leave over.
    m_ui->StatusBar1->addWidget(m_ui->StatusPanel0);
    m_ui->StatusBar1->addWidget(m_ui->StatusPanel1);
    m_ui->StatusBar1->addWidget(m_ui->StatusPanel2, 1);
    // Plain labels have no click signals; the clicks and double clicks on these two panels are
    // picked out in eventFilter.
    m_ui->StatusPanel0->installEventFilter(this);
    m_ui->StatusPanel1->installEventFilter(this);
    m_ui->StatusPanel0->setCursor(Qt::PointingHandCursor);
    m_ui->TabSet1->hide();
    m_ui->TabSet1->ImageIndex = [this](int tab) { return TabImageIndex(tab); };
    m_ui->TabSet1->RefreshImages();
    // A tab bar also reports a change when its first tab is added, so changes during construction
    // and destruction are ignored.
    connect(m_ui->TabSet1, &QTabBar::currentChanged, this, [this] {
        if (!IsCreatingOrDestroying())
            RefreshStatus();
    });
    // The main window's view commands show the current layout.
    connect(m_ui->Splitter1, &QSplitter::splitterMoved, this, [] { FormsHost().RefreshWindowMenu(); });
    // The search panel lies over the status line's last panel while a search runs.
    m_ui->laStatus->removeWidget(m_ui->paFastSearch);
    // Out of the layout, the panel has no automatic geometry any more. LayoutFastSearch places it,
    // and eventFilter calls that again whenever paStatusBar is resized during a search, which is
    // why paStatusBar gets a filter too.
    m_ui->paFastSearch->setParent(m_ui->paStatusBar);
    m_ui->paFastSearch->hide();
    m_ui->laFastSearch->setContentsMargins(2, 1, 0, 0);
    m_ui->laFastSearch->setSpacing(0);
    m_ui->edFastSearch->setFrame(false);
    // The edit's keys and its loss of focus are handled in eventFilter; only the typed text
    // arrives through the signal connected below.
    m_ui->edFastSearch->installEventFilter(this);
    m_ui->paStatusBar->installEventFilter(this);
    connect(m_ui->edFastSearch, &QLineEdit::textChanged, this,
            [this] { RunGuarded([this] { edFastSearchChange(); }); });
    m_ui->ProgressBar1->hide();
    SetupDetail(m_ui->ScrollBox1Contents);

    m_pmEditor = new QMenu(this);
    m_pmEditor->setObjectName(QStringLiteral("pmEditor"));
    // The menu's commands share one handler that receives the item's name. RunMenuShortcut calls
    // RecordCommand with the same names, so a command behaves alike from the menu and from the
    // keyboard.
    BuildRecordCommandMenu(m_pmEditor, [this](const QString &name, bool checked) {
        RunGuarded([&] { RecordCommand(name, checked); });
    });
    // Both submenus are found once by object name and kept. BuildViewsMenu does nothing while
    // m_miPohledy is still null, which lets SetCaption be called before this point.
    m_miVyber = m_pmEditor->findChild<QMenu *>(QStringLiteral("miVyberZaznamu"));
    m_miPohledy = m_pmEditor->findChild<QMenu *>(QStringLiteral("miPohledy"));
    // A QTimer always starts, so there is no "out of resources" case to report.
    m_editTimer.setSingleShot(true);
    // The timer has the window as its context, so it cannot fire into a destroyed window.
    // EditTimerExpired may post a record, and a failure there is caught here instead of leaving
    // through the event loop.
    connect(&m_editTimer, &QTimer::timeout, this, [this] { RunGuarded([this] { EditTimerExpired(); }); });
    // One settings object for the fields of the main data source. WireEditors hands it to the
    // edits, check boxes and grids of that source, so they share their field settings.
    m_fiMaster = std::make_unique<TFFieldsInfo>();
    m_fiMaster->setObjectName(QStringLiteral("fiMaster"));
    // Focus set on a window not yet shown takes effect when it is shown. RestoreActiveControl
    // replaces it if a stored control can be found.
    m_ui->FDBGrid1->setFocus();
}

// Ties the data controls to the window's sources and keeps what could not be matched. The list is
// assigned here and only appended to in FormCreate, so this must run before CheckDataFields adds
// its own findings.
void TfmAbsDb::BindControls() {
    std::vector<TDataSource *> sources;
    for (const auto &source : m_dataSources)
        sources.push_back(source);
    m_unresolvedControls = BindDataControls(this, sources).Unmatched;
    // The window's own grid shows the main data source unless its design names another.
    if (!m_ui->FDBGrid1->DataSource())
        m_ui->FDBGrid1->SetDataSource(MainDataSource());
}

// The order carries the method: the controls are bound before the inherited handler loads the
// settings, the tables are opened after it, and the editors are wired last, when binding has
// settled which source each control shows.
void TfmAbsDb::FormCreate() {
    m_fiMaster->OnReOrderDataSet = [this](TFFieldsInfo *) {
        qCDebug(lcForms) << "main table of" << objectName() << "re-ordered";
    };
    m_fiMaster->SetDataSource(MainDataSource());
    // Read before the inherited handler loads the user's colours, so it is still the grid colour
    // of the design.
    m_designGridColor = m_ui->FDBGrid1->palette().color(QPalette::Base);
    BindControls();
    TfmAbsMdiData::FormCreate();
    // A data set that is already open, for example one of a data module in use by another window,
    // is left as it stands; only closed ones are opened.
    for (const auto &source : m_dataSources)
        if (source && source->DataSet() && !source->DataSet()->Active())
            source->DataSet()->Open();
    // A table of a data module that stayed open since another window or the unit's opening
    // shows what other stations stored meanwhile.
    RunGuarded([this] { CatchUpSources(); });
    // Connected after the catching up above, so refreshes caused by that step do not come back
    // here as news.
    for (const auto &source : m_dataSources)
        if (source && source->DataSet())
            connect(source->DataSet(), &TDataSet::Refreshed, this, [this] { SourceRefreshed(); });
    // Appended to the controls left unmatched by BindControls, so the list ends up holding both
    // kinds of findings.
    m_unresolvedControls << CheckDataFields(this);
    StopEditTimer();
    WireEditors();
    // Turns the title from the design into the base caption. BuildViewsMenu composes the visible
    // title from that caption, so without this step it would have nothing to build on.
    SetCaption(windowTitle());
}

void TfmAbsDb::AfterConstruction() {
    TfmAbsMdiData::AfterConstruction();
    // A window starts in browse state: a table found in edit, insert or key search state is
    // cancelled. A silent abort from Cancel is swallowed so that the next source still gets its
    // turn; other exceptions end the construction.
    for (const auto &source : m_dataSources) {
        if (!source || !IsEditState(source->DataSet()))
            continue;
        try {
            source->DataSet()->Cancel();
        } catch (const EAbort &) {
        }
    }
    // The view comes before the record position restored below, because that position is sought in
    // the table as the view has left it.
    m_pohledy->Load();
    m_pohledy->LoadAndApplyAktualniPohled();
    // The pane sizes in SetViewMode are worked out from real heights, so the layout is carried out
    // now instead of at the first show.
    if (layout())
        layout()->activate();
    // Only 1 to 5 are view modes. A stored 0 or 9 falls back to DefaultViewMode.
    SetViewMode(m_loadedViewMode >= 1 && m_loadedViewMode <= 5 ? m_loadedViewMode : DefaultViewMode());
    RestoreActiveControl();
    BuildViewsMenu();
    BuildTemplateMenus();
    // The position is restored only for a main data set that is an open TTable and only when a
    // user settings file exists. Other data sets keep the record they opened on.
    if (auto *table = qobject_cast<TTable *>(MainDataSet()); table && table->Active()) {
        const QString file = GetUserIniFileName();
        if (!file.isEmpty()) {
            TExIniFile ini(file);
            // A stored key that no longer exists leaves the table where the view put it.
            RestoreRecordPosition(table, ini, RecordPositionSection());
        }
    }
    RefreshStatus();
}

// Connects the controls to the menu, the shared field settings, the cell painting and the key
// watch. The order inside matters for the labels, which copy the settings that their edits receive
// a few lines earlier.
void TfmAbsDb::WireEditors() {
    // Every data control, label and grid opens the record menu; a value of the previous record
    // overwrites a field only as the duplication question allows.
    auto duplicateQuery = [this](TField *field, const QVariant &value, bool &canRewrite) {
        GridDuplicateQuery(field, value, canRewrite);
    };
    for (QWidget *w : findChildren<QWidget *>()) {
        // TFDataControl is reached by dynamic_cast because it is looked up across the widget
        // hierarchy. Labels get the record menu as well, but no duplication question, since they
        // hold no value to overwrite.
        auto *data = dynamic_cast<TFDataControl *>(w);
        if (!data && !qobject_cast<TFLabel *>(w))
            continue;
        if (data)
            data->OnDuplicateQuery = duplicateQuery;
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        // A scroll area reports the menu position in the coordinates of its viewport. Mapping it
        // from the grid itself would shift the menu by the headers and the frame.
        QWidget *area = qobject_cast<TCustomDBGrid *>(w) ? static_cast<TCustomDBGrid *>(w)->viewport() : w;
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w, area](const QPoint &p) { PopupEditor(w, area->mapToGlobal(p)); });
    }
    for (auto *edit : findChildren<TFDBEdit *>())
        if (edit->DataSource() == MainDataSource())
            edit->SetFieldsInfo(m_fiMaster.get());
    for (auto *box : findChildren<TFDBCheckBox *>())
        if (box->DataSource() == MainDataSource())
            box->SetFieldsInfo(m_fiMaster.get());
    // A label whose focus control is not a TFDBEdit gets null, which also clears settings it might
    // have had.
    for (auto *label : findChildren<TFLabel *>()) {
        auto *edit = qobject_cast<TFDBEdit *>(label->FocusControl());
        label->SetFieldsInfo(edit ? edit->FieldsInfo() : nullptr);
    }
    for (auto *grid : findChildren<TFDBGrid *>()) {
        if (grid->DataSource() == MainDataSource())
            grid->SetFieldsInfo(m_fiMaster.get());
        // The painting callback passes on only the grid, the row and the colours; column, style
        // state and the last flag play no part in the choice of colours.
        grid->OnCalcCellColor = [this](TFDBGrid *g, int, int row, QStyle::State, bool &highlighted,
                                       QColor &color, QColor &fontColor,
                                       bool) { CalcCellColor(g, row, highlighted, color, fontColor); };
        InstallPeriodProbe(grid);
        connect(grid, &QAbstractItemView::doubleClicked, this,
                [this] { RunGuarded([this] { GridDblClick(); }); });
        // Another column of the active grid is another active field: its hint follows.
        connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this, grid](const QModelIndex &current, const QModelIndex &previous) {
                    // The hint belongs to the active field, so a column change counts only when
                    // this grid or something inside it, such as its viewport or in-place editor,
                    // is active. A mere change of row leaves the column and therefore the hint
                    // alone.
                    QWidget *active = GetActiveControl();
                    if (current.column() != previous.column() && active &&
                        (active == grid || grid->isAncestorOf(active)))
                        ShowFieldHint();
                });
    }
    // The window sees the keys of its controls first; a key released anywhere in the window
    // while a record is edited restarts the passive-edit timer.
    if (!m_keyWatch)
        m_keyWatch = new TKeyPreview(
            this,
            [this](QWidget *control, QKeyEvent *event) {
                // The filter hears the keys of the whole application. Without the ancestor test,
                // every open data window would answer a key pressed in one of them.
                return (control == this || isAncestorOf(control)) && PreviewKey(event);
            },
            [this](QObject *watched) {
                // The cast gives null for receivers that are not widgets, and those are ignored.
                auto *widget = qobject_cast<QWidget *>(watched);
                // Only dsEdit counts. Typing into a new record (dsInsert) does not start the
                // timer.
                if (widget && (widget == this || isAncestorOf(widget)) && AnyDataSetInState({dsEdit}))
                    StartEditTimer();
            });
}

void TfmAbsDb::FormDestroy() {
    // A cleaning close: each step that fails is logged and the rest still runs (a record gone
    // under the cursor, a settings file that cannot be written).
    const QString name = objectName();
    StopEditTimer();
    RunGuarded([this] { EndFastSearch(false); });
    // Removes the application-wide filter before the window is taken apart, so that no key reaches
    // a window half gone.
    delete m_keyWatch;
    RunLogged(
        [this] {
            // The position is written while the table is still open, ahead of the inherited close.
            // Without a logged-on user or a settings file there is nowhere to keep it, and nothing
            // is written.
            auto *table = qobject_cast<TTable *>(MainDataSet());
            if (!table || !table->Active() || !FormsHost().IsLoggedOn())
                return;
            if (const QString file = GetUserIniFileName(); !file.isEmpty()) {
                TExIniFile ini(file);
                SaveRecordPosition(table, ini, RecordPositionSection());
            }
        },
        name + QStringLiteral(": record position"));
    RunLogged([this] { DeleteOwnMessages(); }, name + QStringLiteral(": messages"));
    TfmAbsMdiData::FormDestroy();
    TFormsHost &host = FormsHost();
    // Only the window registered as the active data window has to name a successor. Both host
    // pointers are cleared first, so they cannot stay on this window when no successor exists or
    // the search fails.
    if (host.ActiveDataForm == this) {
        // The messages window follows another open data window, or none.
        host.ActiveDataForm = nullptr;
        host.ActiveMainTable = nullptr;
        RunLogged(
            [this, &host] {
                for (TfmAbs *form : host.OpenForms()) {
                    auto *other = qobject_cast<TfmAbsDb *>(form);
                    // The first fitting window in the order of OpenForms wins. The messages window
                    // is never a candidate, since it reports on the active data window, and
                    // neither is a window already closing.
                    if (other && other != this && other != host.LsysMsgForm.data() &&
                        !other->IsDestroying()) {
                        host.ActiveDataForm = other;
                        host.ActiveMainTable = other->MainDataSet();
                        break;
                    }
                }
                // The messages window is told even when no successor was found, so that it does
                // not go on showing the closed window's data.
                if (host.LsysMsgForm && host.LsysMsgForm.data() != this)
                    host.LsysMsgForm->ActiveFormChanged();
            },
            name + QStringLiteral(": messages window"));
    }
}

// Makes one AddSysMsg call for every data set of the window, under the window's class name. The
// messages window is left out, as is a run without the system application or its message module.
void TfmAbsDb::DeleteOwnMessages() {
    if (!HasSystemApp())
        return;
    auto *lsys = qobject_cast<TdmLsys *>(SystemApp().DataModules().dmLsys());
    if (!lsys || this == FormsHost().LsysMsgForm.data())
        return;
    // The class name comes from the meta object and is therefore that of the actual descendant,
    // not of this base class.
    const QString formClass = QString::fromLatin1(metaObject()->className());
    for (const auto &source : m_dataSources) {
        if (!source || !source->DataSet())
            continue;
        // Each data set has its own try block, so a failure is logged and the remaining data sets
        // are still handled.
        try {
            lsys->AddSysMsg(formClass, source->DataSet(), nullptr, false);
        } catch (const std::exception &e) {
            qCWarning(lcForms) << "messages of" << formClass << "not deleted:" << MessageOf(e);
        }
    }
}

void TfmAbsDb::FormActivate() {
    TfmAbsMdiData::FormActivate();
    // Rebuilt on every activation, so the list and the title follow views changed while another
    // window was in front.
    BuildViewsMenu();
    TFormsHost &host = FormsHost();
    if (this != host.LsysMsgForm.data()) {
        // Compared before the assignments below overwrite the old values. The messages window is
        // then notified only when the window or its main data set really differs.
        const bool changed = host.ActiveDataForm != this || host.ActiveMainTable != MainDataSet();
        host.ActiveDataForm = this;
        host.ActiveMainTable = MainDataSet();
        if (changed && host.LsysMsgForm)
            host.LsysMsgForm->ActiveFormChanged();
    }
    SelectReportGroup();
}

// Names the section of the record position, separately for each company: section AbsDb with
// company 3 gives AbsDb.3, while company 0 uses AbsDb alone. Saving and restoring both go through
// here and so agree on the name.
QString TfmAbsDb::RecordPositionSection() const {
    QString section = GetIniSection();
    const qint32 firma = FormsHost().CurrentFirmaId();
    if (firma != 0)
        section += u'.' + QString::number(firma);
    return section;
}

// ---- settings ------------------------------------------------------------------------------------

void TfmAbsDb::LoadFromIni(TExIniFile &ini) {
    TfmAbsMdiData::LoadFromIni(ini);
    const QString section = GetIniSection();
    // -1 stands for no stored split. SetViewMode then falls back to the split of the design or to
    // the half.
    m_splitPos = ini.ReadInteger(section, QStringLiteral("SplA"), -1);
    // The header setting is kept as a dynamic property on the grid and comes back in SaveToIni.
    // The key is built from the grid's name, such as FDBGrid1MLH, so renaming a grid loses its
    // stored value.
    for (auto *grid : findChildren<TFDBGrid *>())
        grid->setProperty("multiLineHeader",
                          ini.ReadBool(section, QStringLiteral("%1MLH").arg(grid->objectName()), true));
    // The view mode and the active control take effect once the window is laid out and its
    // tables are open (AfterConstruction).
    m_loadedViewMode = ini.ReadInteger(section, QStringLiteral("VM"), DefaultViewMode());
    m_loadedActCtrl = ini.ReadString(section, QStringLiteral("ActCtrl"), QString());
    m_loadedActFld = ini.ReadString(section, QStringLiteral("ActFld"), QString());
    // A stored width tells a window whose size the user has left behind from one opened for the
    // first time. FitToDetail respects the first and may enlarge the second freely.
    m_fitOnShow = ini.ValueExists(section, QStringLiteral("W")) ? TFitOnShow::StoredSize : TFitOnShow::Whole;
}

// The fitting happens once, at the first show after the settings were loaded. The flag is cleared
// before the timer is set, so hiding and showing the window again leaves its size alone.
void TfmAbsDb::showEvent(QShowEvent *event) {
    TfmAbsMdiData::showEvent(event);
    if (m_fitOnShow == TFitOnShow::None)
        return;
    const bool sizeStored = m_fitOnShow == TFitOnShow::StoredSize;
    m_fitOnShow = TFitOnShow::None;
    // Once the showing window has laid out its controls for the open unit.
    QTimer::singleShot(0, this, [this, sizeStored] { FitToDetail(sizeStored); });
}

// Returns the focus to the stored control if it still exists, is enabled and accepts focus;
// otherwise the focus set in SetupDesign stays.
void TfmAbsDb::RestoreActiveControl() {
    if (m_loadedActCtrl.isEmpty())
        return;
    auto *control = findChild<QWidget *>(m_loadedActCtrl);
    if (!control || !control->isEnabled() || control->focusPolicy() == Qt::NoFocus)
        return;
    control->setFocus();
    // For a grid, the stored field selects the column. If no column shows that field any more, the
    // current column stays.
    if (auto *grid = qobject_cast<TCustomDBGrid *>(control)) {
        for (int c = 0; c < grid->GridModel()->ColumnCount(); ++c)
            if (TField *f = grid->GridModel()->ColumnField(c); f && f->FieldName() == m_loadedActFld)
                grid->SetSelectedIndex(c);
    }
}

void TfmAbsDb::SaveToIni(TExIniFile &ini) {
    TfmAbsMdiData::SaveToIni(ini);
    const QString section = GetIniSection();
    ini.WriteInteger(section, QStringLiteral("clCalc"), ColorToInt(m_calcColor));
    ini.WriteInteger(section, QStringLiteral("clGrid"), ColorToInt(m_gridColor));
    ini.WriteInteger(section, QStringLiteral("clLkp"), ColorToInt(m_lookupColor));
    ini.WriteInteger(section, QStringLiteral("clSel"), ColorToInt(m_markColor));
    // A grid whose property was never set is written as true, the same default that LoadFromIni
    // reads.
    for (auto *grid : findChildren<TFDBGrid *>())
        ini.WriteBool(section, QStringLiteral("%1MLH").arg(grid->objectName()),
                      grid->property("multiLineHeader").isValid() ? grid->property("multiLineHeader").toBool()
                                                                  : true);
    ini.WriteInteger(section, QStringLiteral("SplA"), DetailHeight());
    ini.WriteInteger(section, QStringLiteral("VM"), m_viewMode);
    // Typing in a grid makes its in-place editor the active control. The walk up the parents turns
    // editor, viewport and grid into the grid, whose name can be found again at the next start,
    // unlike that of a temporary editor.
    QWidget *active = GetActiveControl();
    // The grid's viewport or in-place editor counts as the grid.
    for (QWidget *w = active; w && w != this; w = w->parentWidget())
        if (qobject_cast<TCustomDBGrid *>(w))
            active = w;
    // A control without a name could not be found again, so the previously stored key is left as
    // it is.
    if (active && !active->objectName().isEmpty())
        ini.WriteString(section, QStringLiteral("ActCtrl"), active->objectName());
    if (TField *field = ActiveField())
        ini.WriteString(section, QStringLiteral("ActFld"), field->FieldName());
    // A window still open when the program ends keeps the state saved when it was last closed.
    if (!FormsHost().Destroying && !QCoreApplication::closingDown())
        m_pohledy->SaveCurrentState();
}

// The main source has its settings object even without a grid. For other sources the settings
// belong to the grid that shows them, and without such a grid the result is null.
TFFieldsInfo *TfmAbsDb::FindFieldsInfoOfSource(TDataSource *source) const {
    if (!source)
        return nullptr;
    if (source == MainDataSource())
        return m_fiMaster.get();
    TFDBGrid *grid = FindGridOfSource(source);
    return grid ? grid->FieldsInfo() : nullptr;
}

// ---- view modes ------------------------------------------------------------------------------------

int TfmAbsDb::DetailHeight() const {
    // The detail is the first pane of the splitter. value(0) gives 0 when the splitter reports no
    // sizes.
    const QList<int> sizes = m_ui->Splitter1->sizes();
    return m_ui->paTop->isVisible() || !sizes.isEmpty() ? sizes.value(0) : 0;
}

// Gives the detail its height and the grid the rest: with a splitter 500 high, a handle of 3 and a
// detail of 200 the panes get 200 and 297. In a splitter lower than the detail the grid still gets
// 1, so that setSizes never receives a zero or negative size for it.
void TfmAbsDb::ApplyViewSizes(int detail) {
    QSplitter *s = m_ui->Splitter1;
    const int total = std::max(s->height(), detail + 1);
    s->setSizes({detail, std::max(1, total - detail - s->handleWidth())});
}

// Mode 1 shows only the detail and 2 only the grid. Modes 3 to 5 keep both panes: 3 gives the
// detail nearly everything, 4 the grid, and 5 splits the height. Other numbers leave the layout
// unchanged. Repeating 3, 4 or 5 applies the sizes again, because the user may have dragged the
// splitter meanwhile.
void TfmAbsDb::SetViewMode(int mode) {
    const int previous = m_viewMode;
    if (mode == previous && (mode < 3 || mode > 5)) {
        FormsHost().RefreshWindowMenu();
        return;
    }
    QSplitter *splitter = m_ui->Splitter1;
    const int splitterMin = 1;
    // A status bar in a window not yet shown is not visible and counts as 0, so a mode set during
    // construction works with the full height.
    const int statusHeight = m_ui->paStatusBar->isVisible() ? m_ui->paStatusBar->height() : 0;
    const int clientHeight = height();
    // The single-pane modes hide the other pane and take away the handle; the two-pane modes below
    // undo both when they follow one of these.
    if (mode == 1 || mode == 2) {
        m_ui->paTop->setVisible(mode == 1);
        m_ui->paGrid->setVisible(mode == 2);
        splitter->setHandleWidth(0);
        m_viewMode = mode;
        FormsHost().RefreshWindowMenu();
        return;
    }
    if (mode < 3 || mode > 5)
        return;
    int size = 0;
    bool gridActive = false;
    if (QWidget *active = GetActiveControl())
        gridActive = active == m_ui->FDBGrid1 || m_ui->FDBGrid1->isAncestorOf(active);
    if (mode == 3) {
        // With a window 600 high and a status line of 20 the detail gets 600 - 20 - 1 - 3 = 576:
        // one pixel stays for the grid and 3 for the handle. IsDetailMaximized tests against the
        // same sum, so both must change together.
        size = clientHeight - statusHeight - splitterMin - 3;
        // The grid is about to shrink to almost nothing, so the focus moves over to the detail.
        // Mode 4 below does the reverse for a focused detail control.
        if (previous == 4 || (previous == 5 && gridActive))
            SwitchGridDetail();
    } else if (mode == 4) {
        size = splitterMin;
        if (previous == 3 || (previous == 5 && !gridActive))
            SwitchGridDetail();
    } else {
        // The split has three sources in this order: a pending stored one, the one of the design,
        // and the half. With a height of 600 and a status line of 20 the half is (600 - 20 - 3) /
        // 2 = 288.
        if (m_splitPos >= 0) {
            size = m_splitPos;
            // The stored split is used up by its first use. Later returns to mode 5 go to the
            // design split or the half.
            m_splitPos = -1;
        } else if (m_designSplit >= 0) {
            size = m_designSplit;
        } else {
            size = (clientHeight - statusHeight - 3) / 2;
        }
    }
    size = std::max(splitterMin, size);
    // Only modes 1 and 2 hide a pane and remove the handle, so only after them is there something
    // to bring back.
    if (previous == 1 || previous == 2) {
        m_ui->paTop->setVisible(true);
        m_ui->paGrid->setVisible(true);
        splitter->setHandleWidth(3);
    }
    ApplyViewSizes(size);
    // A grid made smaller keeps its current row in sight.
    if (m_ui->FDBGrid1->currentIndex().isValid())
        m_ui->FDBGrid1->scrollTo(m_ui->FDBGrid1->currentIndex());
    m_viewMode = mode;
    FormsHost().RefreshWindowMenu();
}

// The sum mirrors the size that SetViewMode gives mode 3. Greater or equal also accepts a splitter
// dragged beyond it.
bool TfmAbsDb::IsDetailMaximized() const {
    const int statusHeight = m_ui->paStatusBar->height();
    return DetailHeight() >= height() - statusHeight - 1 - 3;
}

bool TfmAbsDb::IsGridMaximized() const {
    return DetailHeight() <= 1;
}

// Compares with the value SetViewMode would choose for mode 5 once no stored split is pending. The
// rounding of the integer division has to match the one there, as the test is for equality.
bool TfmAbsDb::IsSplitDefault() const {
    if (m_designSplit >= 0)
        return DetailHeight() == m_designSplit;
    return DetailHeight() == (height() - m_ui->paStatusBar->height() - 3) / 2;
}

void TfmAbsDb::RestoreDefaultSize() {
    TfmAbsMdiData::RestoreDefaultSize();
    WidenToDetail();
}

// Works from the outside in: the placed window hands its new size to the form, and only then can
// the form hand it to its contents. For a window placed by itself both entries are the same
// widget, and the second round changes nothing.
void TfmAbsDb::ActivateLayouts() {
    for (QWidget *w : {PlacementWidget(), static_cast<QWidget *>(this)})
        if (QLayout *l = w->layout())
            l->activate();
}

void TfmAbsDb::WidenToDetail() {
    // The size reaches the scroll boxes through the layouts of the placed window.
    ActivateLayouts();
    const int missing = DetailWidthMissing();
    // Nothing lacking leaves the placement untouched, including a width the user chose.
    if (missing <= 0)
        return;
    QRect r = PlacementRect();
    // The width ends at the workspace: 700 wide with 30 missing in an area of 720 gives 720, and
    // the scroll box keeps scrolling for the rest. KeepOnScreen then moves the window back in if
    // its right edge went out.
    r.setWidth(std::min(r.width() + missing, PlacementArea().width()));
    SetPlacementRect(r);
    KeepOnScreen();
}

// Looks only at the boxes in the upper pane, since their height depends on the split. The width
// check takes the boxes of the whole window.
int TfmAbsDb::DetailHeightMissing() const {
    return ScrollBoxesMissing(this, m_ui->paTop->findChildren<QScrollArea *>(), Qt::Vertical);
}

// Enlarges the window and moves the split so that the detail fits and the grid keeps its opening
// rows. The width comes first, because a wider detail may lose a horizontal scroll bar and so need
// less height.
void TfmAbsDb::FitToDetail(bool sizeStored) {
    WidenToDetail();
    QSplitter *splitter = m_ui->Splitter1;
    TFDBGrid *grid = m_ui->FDBGrid1;
    // Heights are shared out only in mode 5 with both panes visible; in the other modes the mode
    // itself fixes them.
    if (m_viewMode != 5 || !m_ui->paTop->isVisible() || !m_ui->paGrid->isVisible() || !grid->isVisible())
        return;
    ActivateLayouts();
    const int detailMissing = std::max(0, DetailHeightMissing());
    const int rowHeight = std::max(1, grid->verticalHeader()->defaultSectionSize());
    const int rows = OpeningGridRows * rowHeight;
    const int detail = DetailHeight();
    // Whatever the splitter spends on neither the detail nor the rows: handle, grid header, frame
    // and any scroll bar. A splitter of 500 with a detail of 200 and a grid viewport of 250 gives
    // 50, which stays the same when the split moves.
    const int gridBeside = splitter->height() - detail - grid->viewport()->height();
    if (sizeStored) {
        if (detailMissing == 0)
            return;
        // The size the user left stays where the split can give the detail its whole height and
        // leave the grid a row (the split was stored by a smaller detail); a size too low for
        // that is grown as a window without a stored size is.
        if (splitter->height() - gridBeside - rowHeight >= detail + detailMissing) {
            // Example: splitter 500, 50 beside the rows, row height 20, detail 200 with 40
            // missing. 500 - 50 - 20 = 430 is at least 240, so only the split moves, to 240, and
            // the window keeps the user's size.
            ApplyViewSizes(detail + detailMissing);
            return;
        }
    }
    const int gridMissing = std::max(0, rows - grid->viewport()->height());
    if (detailMissing + gridMissing == 0)
        return;
    QRect r = PlacementRect();
    // Grows up to the height of the workspace and never shrinks: 600 high with 70 missing in an
    // area of 650 becomes 650, while a window already higher than the area keeps its height.
    r.setHeight(
        std::max(r.height(), std::min(r.height() + detailMissing + gridMissing, PlacementArea().height())));
    SetPlacementRect(r);
    KeepOnScreen();
    // The splitter has its new height only after the layouts have run, and the room below is
    // computed from it.
    ActivateLayouts();
    // The detail whole where the room allows it with the grid's rows, else as much as leaves them.
    const int room = splitter->height() - gridBeside - rows;
    // The outer max keeps the detail from getting smaller than it was. With a detail of 200 and 40
    // missing, a room of 220 gives 220, while a room of 150 leaves it at 200.
    ApplyViewSizes(std::max(detail, std::min(detail + detailMissing, room)));
}

int TfmAbsDb::DetailWidthMissing() const {
    return ScrollBoxesMissing(this, findChildren<QScrollArea *>(), Qt::Horizontal);
}

// Sets the value twice on purpose: m_splitPos is spent by the next switch to mode 5, and
// m_designSplit remains as the default for later switches and for IsSplitDefault.
void TfmAbsDb::SetSplitPos(int height) {
    m_designSplit = height;
    m_splitPos = height;
}

void TfmAbsDb::SetSplitToDetail() {
    // The split is the least height of the contents plus everything around them. A minimum of 180,
    // a frame of 1 and margins of 2 and 2 give 180 + 2 + 4 + 2 = 188. A box without contents
    // counts as 0.
    const QWidget *detail = m_ui->ScrollBox1->widget();
    const QMargins margins = m_ui->laTop->contentsMargins();
    SetSplitPos((detail ? detail->minimumHeight() : 0) + 2 * m_ui->ScrollBox1->frameWidth() + margins.top() +
                margins.bottom() + 2);
}

// ---- protocol ---------------------------------------------------------------------------------------

void TfmAbsDb::ShowColorDialog() {
    FormsProviders().Dialogs().ShowDataColorDialog(*this);
}

// Esc closes the window only when nothing nearer has a use for it: a running search, a record
// being edited or an in-place editor in a grid. Without an active source or control nothing else
// claims the key, so closing is allowed.
bool TfmAbsDb::CanCloseByEsc() const {
    if (m_ui->paFastSearch->isVisible())
        return false;
    TDataSource *source = ActiveDataSource();
    QWidget *active = GetActiveControl();
    if (!source || !active)
        return true;
    // An in-place editor is a child of the grid's viewport, so the grid is two levels up. It is
    // tested separately because an editor can be open while the data set is still in browse state.
    const bool inPlaceEditor =
        qobject_cast<TCustomDBGrid *>(active->parentWidget() ? active->parentWidget()->parentWidget()
                                                             : nullptr) &&
        !qobject_cast<TCustomDBGrid *>(active);
    return source->DataSet() && source->DataSet()->State() == dsBrowse && !inPlaceEditor;
}

void TfmAbsDb::ActiveControlChanged() {
    TfmAbsMdiData::ActiveControlChanged();
    ShowFieldHint();
}

void TfmAbsDb::PreviewDefaultReport() {
    const QString group = GetReportGroup();
    TReportsProvider &reports = FormsProviders().Reports();
    // A report group without a basic report still gives a preview: the plain list of the grid.
    if (reports.JeZakladniSestava(group))
        reports.TiskZakladniSestavy(group, true);
    else
        PrintGridList();
}

void TfmAbsDb::PrintDefaultReport() {
    FormsProviders().Reports().TiskZakladniSestavy(GetReportGroup(), false);
}

void TfmAbsDb::AccessChanged() {
    if (m_entity && FormsHost().HasNoAccess(*m_entity)) {
        // During construction a refusal is the business of CheckEntityAccess, which raises the
        // abort; a message and a close from here would double it.
        if (!IsCreatingOrDestroying()) {
            MsgError(QString(),
                     QStringLiteral("Nemáte přístupové oprávnění pro %1.").arg(m_entity->GetCaption()));
            // Closing is put off to the event loop, so the window is not destroyed inside the call
            // that announced the change of rights.
            QTimer::singleShot(0, this, [this] { CloseForm(); });
        }
        return;
    }
    RefreshStatus();
}

void TfmAbsDb::CompanyChanged() {
    FormsProviders().Views().ReapplyCurrentLayout(*this);
}

// The title shown is the base caption plus the current view and is written by BuildViewsMenu. A
// title set directly with setWindowTitle would last only until the next rebuild.
void TfmAbsDb::SetCaption(const QString &text) {
    SetBaseCaption(text);
    BuildViewsMenu();
}

void TfmAbsDb::SetSelColor(const QColor &color) {
    // Compared before the inherited setter replaces m_selColor; afterwards the two would always be
    // equal and the grid would not be repainted.
    const bool changed = color != m_selColor;
    TfmAbsMdiData::SetSelColor(color);
    if (changed)
        m_ui->FDBGrid1->viewport()->update();
}

// ---- grid colours --------------------------------------------------------------------------------------

void TfmAbsDb::InstallPeriodProbe(TFDBGrid *grid) {
    // Every row is tested while the grid reads it, so the period test sees that row's fields
    // and the current record never moves for painting.
    grid->GridModel()->SetRowProbe([this, grid]() -> QVariant { return GridRowFacts(grid); });
}

// Answers for the record the table is on while the grid reads the row. Without an open TFTable the
// entry is an invalid value, which CalcCellColor reads as no statement and not as outside the
// period.
QVariantList TfmAbsDb::GridRowFacts(TFDBGrid *grid) {
    auto *table = qobject_cast<TFTable *>(grid->DataSet());
    if (!table || !table->Active())
        return {QVariant()};
    return {table->DoIsInDTInterval()};
}

// A row without a stored answer gives an empty list, whose value(0) is invalid again, so it keeps
// its normal colours.
QVariantList TfmAbsDb::RowFacts(TFDBGrid *grid, int row) {
    return grid->GridModel()->RowProbeValue(row).toList();
}

// The answers are taken while rows are read, so after a change of the period the probes are set
// anew on all grids of the window.
void TfmAbsDb::PeriodChanged() {
    for (auto *grid : findChildren<TFDBGrid *>())
        InstallPeriodProbe(grid);
}

// Chooses the colours in two layers: rows outside the period get the read-only colours, then the
// highlight of the current row overrides them. A cell that is already highlighted skips the first
// layer but not the second. When neither applies, the colours passed in remain.
void TfmAbsDb::CalcCellColor(TFDBGrid *grid, int row, bool highlighted, QColor &color, QColor &fontColor) {
    const bool current = row == grid->GridModel()->CurrentRow();
    auto paint = [&color, &fontColor](const QColor &background, const QColor &text) {
        color = background;
        fontColor = text;
    };
    if (!highlighted) {
        const QVariant inPeriod = RowFacts(grid, row).value(0);
        // While a record is edited its own row keeps its colours; the others still show theirs.
        if (inPeriod.isValid() && !inPeriod.toBool() && !(current && IsEditState(grid->DataSet())))
            paint(m_readOnlyColor, m_readOnlyFontColor);
    }
    if (m_highlightCurrent && current)
        paint(m_selColor, m_selFontColor);
}

// ---- calculator and pick lists --------------------------------------------------------------------------

bool TfmAbsDb::CalcForActiveField() {
    TField *field = ActiveField();
    if (!field)
        return false;
    // The cell is noted before the calculator opens, since the dialog takes the focus. The focus
    // goes to the next cell only when a value was accepted.
    auto [control, next] = GetActiveCell();
    if (CalcToField(field))
        FocusCell(control, next);
    // True tells that there was a field to calculate for, even if the user cancelled the
    // calculator.
    return true;
}

bool TfmAbsDb::TextHelperForActiveField() {
    TField *field = ActiveField();
    // The checks run from left to right, so the pick list is offered only for a text field, and
    // the result is whether something was chosen.
    return field && field->DataType() == ftString && ChooseFromPickList(field);
}

// ---- focus helpers ------------------------------------------------------------------------------------

QWidget *TfmAbsDb::DetailControlOfField(TField *field) const {
    // Two candidates are gathered in one pass: the first control that can take the focus and the
    // first one bound to the field. The bound one is preferred; with a null field or one not shown
    // in the detail, the first control is returned.
    QWidget *best = nullptr;
    QWidget *bound = nullptr;
    // Tab order: the order of the focus chain inside the scroll box.
    QWidget *start = m_ui->ScrollBox1;
    // Qt's focus chain is a ring through the whole window, so the walk ends when it is back at its
    // start, and widgets outside the scroll box are passed over.
    for (QWidget *w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
        if (!m_ui->ScrollBox1->isAncestorOf(w))
            continue;
        auto *data = dynamic_cast<TFDataControl *>(w);
        if (!data || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus)
            continue;
        if (!best)
            best = w;
        if (!bound && field && data->DataLink().Field() == field)
            bound = w;
    }
    return bound ? bound : best;
}

// A hidden or disabled grid is left alone. A field without a column still gives the grid the focus
// and keeps its current column.
void TfmAbsDb::FocusGridField(TField *field) {
    TFDBGrid *grid = m_ui->FDBGrid1;
    if (!grid->isVisible() || !grid->isEnabled())
        return;
    grid->setFocus();
    for (int c = 0; c < grid->GridModel()->ColumnCount(); ++c)
        if (grid->GridModel()->ColumnField(c) == field)
            grid->SetSelectedIndex(c);
}

// Carries the focus to the other pane on the same field where possible. The field is determined
// before the focus moves, because afterwards the active field would already be that of the other
// pane.
void TfmAbsDb::SwitchGridDetail() {
    QWidget *active = GetActiveControl();
    TFDBGrid *grid = m_ui->FDBGrid1;
    if (active && (active == grid || grid->isAncestorOf(active))) {
        if (QWidget *control = DetailControlOfField(grid->SelectedField()))
            control->setFocus();
    } else {
        FocusGridField(ActiveField());
    }
}

// Walks the ring of the focus chain from the window and takes the first data control or grid that
// Tab can reach. Null means there is none.
QWidget *TfmAbsDb::FirstTabControl() const {
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (isAncestorOf(w) && (dynamic_cast<TFDataControl *>(w) || qobject_cast<TCustomDBGrid *>(w)) &&
            w->focusPolicy() & Qt::TabFocus)
            return w;
    return nullptr;
}

// First means the first column when a grid is active, and otherwise the first usable control of
// the detail.
void TfmAbsDb::FocusFirst() {
    QWidget *active = GetActiveControl();
    if (auto *grid = active ? qobject_cast<TCustomDBGrid *>(active) : nullptr)
        grid->SetSelectedIndex(0);
    else if (QWidget *control = DetailControlOfField(nullptr))
        control->setFocus();
}

// ---- lookup additions ------------------------------------------------------------------------------------

void TfmAbsDb::BecomeLookupSource(TfmAbsMdiData *target) {
    TfmAbsMdiData::BecomeLookupSource(target);
    // The row about to be picked has to be recognisable, so the current record is highlighted for
    // the time of the lookup; ResetLookup switches this off again.
    SetHighlightCurrent(true);
    TFDBGrid *grid = m_ui->FDBGrid1;
    grid->SetSelectedIndex(0);
    if (grid->isVisible() && grid->isEnabled())
        grid->setFocus();
}

void TfmAbsDb::GridDblClick() {
    // A double click is ignored while any table of the window is edited, not just that of the
    // clicked grid.
    for (const auto &source : m_dataSources)
        if (source && IsEditState(source->DataSet()))
            return;
    TfmAbsMdiData::GridDblClick();
}

// After the inherited reset the field lists and the target data set are emptied as well, so that a
// later lookup does not meet the mapping of the previous one.
void TfmAbsDb::ResetLookup() {
    TfmAbsMdiData::ResetLookup();
    m_lookup.sourceFields.clear();
    m_lookup.targetFields.clear();
    m_lookup.targetDataSet = nullptr;
    SetHighlightCurrent(false);
}

void TfmAbsDb::LockEditors() {
    LockControls(m_ui->paTop);
}

// ---- reports, export, import, views
// ------------------------------------------------------------------------

void TfmAbsDb::PrintGridList() {
    // The main source steps in when no field or grid is active. If no grid shows the chosen source
    // there is nothing to list, and the method ends silently.
    TDataSource *source = ActiveDataSource() ? ActiveDataSource() : MainDataSource();
    TFDBGrid *grid = FindGridOfSource(source);
    if (!grid)
        return;
    QString title = GetDataSetCaption(source->DataSet());
    if (title.isEmpty())
        title = windowTitle();
    FormsProviders().Reports().TiskSeznamuMrizky(grid, title, QStringLiteral("sestava je prázdná"));
}

void TfmAbsDb::DataExport() {
    TDataSource *source = ActiveDataSource();
    if (source && source->DataSet())
        FormsProviders().ImportExport().SpustExportCSV(this, source, FindGridOfSource(source),
                                                       VolbaCSV(source, false));
}

// The default options. A descendant can vary them by source and direction: the flag is false when
// DataExport asks and true when DataImport asks.
TVolbaCSV TfmAbsDb::VolbaCSV(TDataSource *, bool) const {
    return {};
}

void TfmAbsDb::DataImport() {
    TDataSource *source = ActiveDataSource();
    TFormsHost &host = FormsHost();
    if (!source || !qobject_cast<TTable *>(source->DataSet()))
        return;
    TImportExportProvider &importExport = FormsProviders().ImportExport();
    const QString file = importExport.GetOpenFileName(
        QStringLiteral(
            "Textové CSV soubory (*.csv)|*.csv|Textové soubory (*.txt)|*.txt|Všechny soubory (*.*)|*.*"),
        host.Settings().DirIE());
    if (file.isEmpty())
        return;
    // The folder is remembered as soon as a file is chosen, so it is offered next time even if the
    // import then fails.
    host.Settings().SetDirIE(QFileInfo(file).absolutePath());
    // The maintenance the import offers may close the window.
    const QPointer<TfmAbsDb> okno(this);
    importExport.SpustImportCSV(file, this, source, FindGridOfSource(source), VolbaCSV(source, true));
    // The pointer is tested first: if the import has closed and destroyed the window, it is null
    // and no member, IsDestroying included, may be touched any more.
    if (okno && !IsDestroying())
        DataImported(source);
}

void TfmAbsDb::DataImported(TDataSource *) {
    RefreshStatus();
}

bool TfmAbsDb::CatchUpSources() {
    // While this flag is set, SourceRefreshed ignores the refresh signals that the catching up
    // itself causes. The guard restores the old value even when CatchUp throws.
    const QScopedValueRollback guard(m_catchingUp, true);
    bool changed = false;
    // CatchUp stands on the left of the || so that it is called for every open source. The other
    // way round, the first change would short-circuit the expression and leave the later sources
    // behind.
    for (const auto &source : m_dataSources)
        if (source && source->DataSet() && source->DataSet()->Active())
            changed = source->DataSet()->CatchUp() || changed;
    return changed;
}

void TfmAbsDb::CatchUpData() {
    // The tables are brought up to date in any case; the display is refreshed only when something
    // changed and nobody is typing.
    if (CatchUpSources() && !IsCreatingOrDestroying() && !IsEditing())
        DataRefreshed();
}

void TfmAbsDb::SourceRefreshed() {
    // Refreshes caused by CatchUpSources, during construction or destruction, or while a record is
    // edited are dropped. The first condition also prevents endless recursion, since the body
    // catches up again.
    if (m_catchingUp || IsCreatingOrDestroying() || IsEditing())
        return;
    RunGuarded([this] {
        CatchUpSources();
        DataRefreshed();
    });
}

void TfmAbsDb::DataRefreshed() {
    RefreshStatus();
}

void TfmAbsDb::DoNastavitPohled(const QString &viewName) {
    if (viewName.isEmpty())
        return;
    FormsProviders().Views().ApplyView(*this, viewName);
    RefreshStatus();
}

// Gives the first free name in the private folder, without the path: when ZauctAgd.DB and
// ZauctAgd1.DB exist, the result is ZauctAgd2.DB. The table is not created, so asking twice before
// creating it gives the same name.
QString TfmAbsDb::GetPostingTableName() const {
    // The run's private folder: the process's current folder says nothing on Linux.
    const QString folder = FormsHost().PrivateDir();
    const QDir dir(folder);
    // The name filter of QDir ignores case unless told otherwise, so a file written in lower case
    // also counts as taken on Linux.
    auto exists = [&dir](const QString &name) { return !dir.entryList({name}, QDir::Files).isEmpty(); };
    QString name = QStringLiteral("ZauctAgd");
    for (int n = 1; exists(name + QStringLiteral(".DB")); ++n)
        name = QStringLiteral("ZauctAgd") + QString::number(n);
    return name + QStringLiteral(".DB");
}

QWidget *TfmAbsDb::GridToFocus() const {
    TFDBGrid *grid = m_ui->FDBGrid1;
    if (grid->isVisible() && grid->isEnabled() && grid->focusPolicy() != Qt::NoFocus)
        return grid;
    return nullptr;
}

bool TfmAbsDb::FocusRecordInGrid(TDataSet *table, const TBookmark &record) {
    for (const auto &source : m_dataSources) {
        if (!source || source->DataSet() != table)
            continue;
        TFDBGrid *grid = FindGridOfSource(source);
        // One table may stand behind several sources, so the search goes on when this one has no
        // grid. The bookmark is checked before the jump, as its record may be gone by now.
        if (!grid || !table->BookmarkValid(record))
            continue;
        table->GotoBookmark(record);
        grid->setFocus();
        return true;
    }
    return false;
}

// Rebuilds the view items and, from the same list, the window title. The views are recognised by
// the data set on their actions; the fixed items carry none and survive. actions() returns a copy,
// so deleting inside the loop does not disturb it.
void TfmAbsDb::BuildViewsMenu() {
    if (!m_miPohledy)
        return;
    // The view items stand before the separator of the submenu's fixed items.
    for (QAction *a : m_miPohledy->actions())
        if (a->data().isValid())
            delete a;
    // The new items go in front of this separator. If it is not found, insertAction with null
    // appends them at the end.
    QAction *separator = RecordCommandAction(m_pmEditor, QStringLiteral("miPohledySep1"));
    TViewsProvider &views = FormsProviders().Views();
    const QStringList names = views.ViewNames(*this);
    const QString current = views.CurrentViewName(*this);
    QString previous;
    bool checkedCurrent = false;
    for (int i = 0; i < names.size(); ++i) {
        const QString &name = names[i];
        if (i > 0 && name == previous)
            break;
        previous = name;
        // Both values go into one arg call, so a %1 inside a view's name stays text and is not
        // replaced.
        auto *item = new QAction(QStringLiteral("&%1. %2").arg(MenuNumberKey(i), name), m_miPohledy);
        m_miPohledy->insertAction(separator, item);
        item->setData(name);
        // The view "Základní" is the plain state of the window: it gets no tick and no addition to
        // the title, however its letters are cased.
        const bool isCurrent =
            name == current && current.compare(QStringLiteral("Základní"), Qt::CaseInsensitive) != 0;
        if (isCurrent) {
            item->setCheckable(true);
            item->setChecked(true);
            checkedCurrent = true;
        }
        connect(item, &QAction::triggered, this, [this, name] {
            // The view is applied before the menu is rebuilt, because the rebuild deletes the very
            // item that was clicked.
            RunGuarded([&] {
                DoNastavitPohled(name);
                BuildViewsMenu();
            });
        });
    }
    if (separator)
        separator->setVisible(!names.isEmpty());
    // A window with the caption Faktury and the current view Dluhy is titled "Faktury - Dluhy";
    // without a ticked view the caption stands alone.
    setWindowTitle(checkedCurrent ? QStringLiteral("%1 - %2").arg(m_baseCaption, current) : m_baseCaption);
}

// ---- data events
// --------------------------------------------------------------------------------------------

QString TfmAbsDb::SubscriberName() const {
    return objectName();
}

void TfmAbsDb::DataChange(TDataSource *, TField *) {
    InvalidateStatusBar();
}

// The passive-edit timer runs only for a record in dsEdit, so posting, cancelling or losing the
// data set stops it. It starts again with the next key released during an edit.
void TfmAbsDb::StateChange(TDataSource *source) {
    if (!source || !source->DataSet() || source->DataSet()->State() != dsEdit)
        StopEditTimer();
    InvalidateStatusBar();
}

void TfmAbsDb::AfterScroll(TDataSet *dataSet) {
    // The highlight covers both the row left and the row entered, so the whole viewport is
    // repainted instead of one row.
    if (m_highlightCurrent)
        m_ui->FDBGrid1->viewport()->update();
    InvalidateStatusBar();
    TfmLsysMsg *messages = FormsHost().LsysMsgForm;
    // Scrolling in the messages window itself is not reported to it; otherwise moving through the
    // messages would count as a change of the record they belong to.
    if (messages && dataSet != messages->MainDataSet())
        messages->ActiveRecordChanged();
}

// Sources without a data set are passed over, so a window with nothing bound is in none of the
// states asked for.
bool TfmAbsDb::AnyDataSetInState(std::initializer_list<int> states) const {
    for (const auto &source : m_dataSources) {
        TDataSet *ds = source ? source->DataSet() : nullptr;
        if (ds && std::find(states.begin(), states.end(), int(ds->State())) != states.end())
            return true;
    }
    return false;
}

void TfmAbsDb::ShowFieldHint() {
    if (IsDestroying())
        return;
    // Without an active field the panel is emptied, so the hint of the previous field does not
    // linger.
    TField *field = ActiveField();
    QString hint;
    if (field)
        hint = FormsHost().NapovedaPole(field);
    m_ui->StatusPanel2->setText(hint);
}

// ---- status line
// ----------------------------------------------------------------------------------------------

bool TfmAbsDb::SelectionFiltered() const {
    // The status line describes the active data set, and the main one while no other is active.
    // InvalidateStatusBar and StatusPanelClick choose in the same way, so text, tooltip and count
    // speak of the same table.
    TDataSet *ds = ActiveDataSet() ? ActiveDataSet() : MainDataSet();
    return ds && ds->Active() && DataSetHasFilter(ds);
}

QString TfmAbsDb::SelectionStateText() const {
    TDataSet *ds = ActiveDataSet() ? ActiveDataSet() : MainDataSet();
    if (!ds || !ds->Active())
        return QString();
    // A filtered table with 3 marked rows reads "Výběr (3)", an unfiltered one without marks just
    // "Vše". A closed data set gives an empty text.
    QString text = DataSetHasFilter(ds) ? QStringLiteral("Výběr") : QStringLiteral("Vše");
    if (auto *table = qobject_cast<TFTable *>(ds);
        table && table->MarkedRows() && table->MarkedRows()->Count() > 0)
        text += QStringLiteral(" (%1)").arg(table->MarkedRows()->Count());
    return text;
}

// Called after every scroll and field change, so it does not count records; the count is made only
// on request in StatusPanelClick.
void TfmAbsDb::InvalidateStatusBar() {
    const bool filtered = SelectionFiltered();
    m_ui->StatusPanel0->SetState(SelectionStateText(), filtered);
    TDataSet *ds = ActiveDataSet() ? ActiveDataSet() : MainDataSet();
    QString tip = QStringLiteral("Všechny záznamy.");
    if (filtered)
        tip = QStringLiteral("Podmínka: %1.").arg(FormsProviders().Views().FilterInWords(ds));
    if (ds)
        tip += QStringLiteral("\nKlepnutím zjistíte počet záznamů v tabulce %1.").arg(GetDataSetCaption(ds));
    m_ui->StatusPanel0->setToolTip(tip);
    if (m_entity)
        m_ui->StatusPanel1->setToolTip(FormsHost().RightsText(*m_entity));
    else
        m_ui->StatusPanel1->setToolTip(QStringLiteral("Entita nemá definována přístupová práva"));
    // Without an entity, or for a level without an image, the label is cleared so that an earlier
    // image does not remain.
    const QPixmap access = m_entity ? AccessLevelImage(FormsHost().RightsLevel(*m_entity)) : QPixmap();
    if (access.isNull())
        m_ui->StatusPanel1->clear();
    else
        m_ui->StatusPanel1->setPixmap(access);
}

void TfmAbsDb::RefreshStatus() {
    InvalidateStatusBar();
    ShowFieldHint();
}

void TfmAbsDb::StatusPanelClick(const QPoint &globalPos) {
    // A second click while the hint is open only closes it, which makes the click a toggle.
    if (m_hintWindow) {
        m_hintWindow->close();
        return;
    }
    auto *table = qobject_cast<TFTable *>(ActiveDataSet() ? ActiveDataSet() : MainDataSet());
    if (!table || !table->Active())
        return;
    QString text;
    {
        // Counting the records of a large table may take a while, hence the wait cursor. The block
        // ends it before the hint appears.
        WaitCursor wait;
        const int count = table->RecordCount();
        text = GetDataSetCaption(table) + u'\n' +
               (DataSetHasFilter(table) ? QStringLiteral("vybraných: %1") : QStringLiteral("všech: %1"))
                   .arg(count) +
               u'\n' +
               QStringLiteral("označených: %1").arg(table->MarkedRows() ? table->MarkedRows()->Count() : 0);
    }
    auto *hint = new QLabel(text, this, Qt::ToolTip | Qt::FramelessWindowHint);
    hint->setObjectName(QStringLiteral("HintWindow"));
    hint->setAttribute(Qt::WA_DeleteOnClose);
    hint->setAttribute(Qt::WA_ShowWithoutActivating);
    hint->setWordWrap(true);
    hint->setMaximumWidth(100);
    hint->setAutoFillBackground(true);
    // Sized first, because the position is computed from the final size: a hint of 100 by 60 for a
    // click at 500, 700 goes to 398, 642.
    hint->adjustSize();
    // Its lower right corner 2 pixels left of and 2 pixels below the click.
    hint->move(globalPos.x() - 2 - hint->width(), globalPos.y() + 2 - hint->height());
    hint->show();
    hint->installEventFilter(this);
    m_hintWindow = hint;
    // The hint is the receiver of its own timer, so if the user closes it earlier the pending call
    // vanishes with it.
    QTimer::singleShot(3000, hint, &QWidget::close);
}

// ---- keys and events
// --------------------------------------------------------------------------------------------

bool TfmAbsDb::PreviewKey(QKeyEvent *event) {
    // Ctrl+Tab and Ctrl+Up (before the workspace's window switch and the scroll box take them)
    // and Shift+F7 (the hidden navigator item) open the list of the active control.
    const int key = event->key();
    // The keypad flag is taken out of the comparison, so the arrow key of the numeric block works
    // like the other one.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool listKey = (mods == Qt::ControlModifier && (key == Qt::Key_Tab || key == Qt::Key_Up)) ||
                         (mods == Qt::ShiftModifier && key == Qt::Key_F7);
    if (!listKey || IsDestroying())
        return false;
    // If opening the list fails, this stays false and the key continues to the focused control as
    // if it had not been seen.
    bool handled = false;
    RunGuarded([&] { handled = OpenListForActiveControl(); });
    if (handled)
        event->accept();
    return handled;
}

void TfmAbsDb::keyPressEvent(QKeyEvent *event) {
    const int key = event->key();
    const auto mods = event->modifiers();
    if (key == Qt::Key_F11 && mods == Qt::NoModifier) {
        // F11 switches between the maximised grid and the split. In the other modes it only
        // refreshes the window menu, yet it still counts as used.
        if (m_viewMode == 4)
            SetViewMode(5);
        else if (m_viewMode == 5)
            SetViewMode(4);
        FormsHost().RefreshWindowMenu();
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape && mods == Qt::NoModifier) {
        // Accepted before the decision, so an Esc that may not close this window does not travel
        // on to a parent either.
        event->accept();
        if (!CanCloseByEsc())
            return;
        // In lookup mode the window stands in for another one's choice, so Esc ends the lookup
        // through LookupReturn instead of a plain close.
        if (m_lookupTarget && FormsHost().LookupMode())
            RunGuarded([this] { LookupReturn(false); });
        else
            CloseForm();
        return;
    }
    // Keys that no data control took: the record menu's shortcuts.
    bool handled = false;
    RunGuarded([&] { handled = RunMenuShortcut(QKeySequence(event->keyCombination())); });
    if (handled) {
        event->accept();
        return;
    }
    TfmAbsMdiData::keyPressEvent(event);
}

bool TfmAbsDb::RunMenuShortcut(const QKeySequence &keys) {
    for (const TRecordCommandItem &item : RecordCommandItems()) {
        // An empty shortcut text marks a command without a key. The texts are read as portable, so
        // they do not depend on the language of the user's system.
        if (!*item.shortcut ||
            QKeySequence(QString::fromLatin1(item.shortcut), QKeySequence::PortableText) != keys)
            continue;
        // The states of the items are otherwise computed only when the menu opens, so they could
        // be stale or not set at all. This call also notes the active control, on which
        // RecordCommand then acts.
        PopupPrepare();
        QAction *action = RecordCommandAction(m_pmEditor, item.Name());
        QAction *parent =
            *item.parent ? RecordCommandAction(m_pmEditor, QString::fromLatin1(item.parent)) : nullptr;
        // A disabled command, or one in a disabled submenu, reports false, and the key goes on to
        // the inherited handler.
        if (!action || !action->isEnabled() || (parent && !parent->isEnabled()))
            return false;
        // Clicking a checkable item toggles it before its handler runs. Here nothing is clicked,
        // so the new state is passed by hand: a ticked item sends false.
        RecordCommand(item.Name(), action->isCheckable() ? !action->isChecked() : false);
        return true;
    }
    return false;
}

bool TfmAbsDb::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_ui->edFastSearch) {
        // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary press instead of
        // running a shortcut. The press then arrives in the branch below, where it is taken.
        if (event->type() == QEvent::ShortcutOverride && IsFastSearchKey(static_cast<QKeyEvent *>(event))) {
            // The search edit's keys are its own, before any shortcut of the windows.
            event->accept();
            return false;
        }
        if (event->type() == QEvent::KeyPress && IsFastSearchKey(static_cast<QKeyEvent *>(event))) {
            RunGuarded([&] { edFastSearchKeyDown(static_cast<QKeyEvent *>(event)); });
            return true;
        } else if (event->type() == QEvent::FocusOut) {
            // Another window or a pop-up taking the focus leaves the edit where it is.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                RunGuarded([this] { edFastSearchExit(); });
        }
    }
    if (watched == m_ui->paStatusBar && event->type() == QEvent::Resize && m_fastSearch.active)
        LayoutFastSearch();
    // The left button shows the record count, the right one the selection submenu. Both are taken
    // here, so the label does not see them.
    if (watched == m_ui->StatusPanel0) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton)
                StatusPanelClick(mouse->globalPosition().toPoint());
            else if (mouse->button() == Qt::RightButton)
                RunGuarded([&] {
                    // ShowSubmenuAsPopup relies on the enabled and visible states of the items, so
                    // they are computed first.
                    PopupPrepare();
                    ShowSubmenuAsPopup(QStringLiteral("miVyberZaznamu"), mouse->globalPosition().toPoint());
                });
            return true;
        }
        // The first press of a double click has already arrived as a single click, so the count
        // hint appears before the filter is switched.
        if (event->type() == QEvent::MouseButtonDblClick) {
            FormsProviders().Views().ToggleViewFilter(*this);
            InvalidateStatusBar();
            return true;
        }
    }
    if (watched == m_ui->StatusPanel1 && event->type() == QEvent::MouseButtonDblClick) {
        // The user's rights, on this window's entity.
        RunGuarded([this] { ShowCurrentUserProperties(m_entity ? m_entity->Id : 0); });
        return true;
    }
    if (watched == m_hintWindow && event->type() == QEvent::MouseButtonPress) {
        m_hintWindow->close();
        return true;
    }
    return TfmAbsMdiData::eventFilter(watched, event);
}

// ---- record commands ----------------------------------------------------------------------------

TRecordCommandContext TfmAbsDb::RecordCommandContext(QWidget *control) const {
    // The menu passes the control it was opened on; without one the active control counts.
    const TEditorContext e = ReadEditorContext(control ? control : GetActiveControl());
    TFormsHost &host = FormsHost();
    TRecordCommandContext c;
    TDataSet *ds = e.field ? e.field->DataSet() : nullptr;
    // A window whose main table is not editable can still allow commands on a field of another
    // data set, such as a detail table.
    c.allowed = IsEditable() || (ds && ds != MainDataSet());
    c.hasField = e.field != nullptr;
    c.hasContext = e.known;
    c.functionsHaveItems = !FunctionsMenu()->actions().isEmpty();
    c.sortable = e.sortable;
    c.sort = e.sort;
    c.nextSort = e.nextSort;
    c.tabStop = e.tabStop;
    // The duplication flag means something only for a known field context, so it is masked for the
    // others.
    c.canDuplicate = e.known && e.canDuplicate;
    c.duplicate = e.duplicate;
    c.marking = e.marking;
    c.currentMarked = e.currentMarked;
    c.markedCount = e.markedCount;
    // Without an entity there are no rights to ask about, and both keep the defaults of the
    // context structure.
    if (m_entity) {
        c.exportRight = host.HasRight(*m_entity, RightExport);
        c.importRight = host.HasRight(*m_entity, RightImport);
    }
    TDataSet *active = ActiveDataSet();
    // Only the active data set counts here. Unlike the status line, this does not fall back to the
    // main one.
    c.filtered = active && active->Active() && DataSetHasFilter(active);
    c.keptFilter = FormsProviders().Views().HasKeptFilter(const_cast<TfmAbsDb &>(*this), ActiveDataSource());
    c.defaultReport = FormsProviders().Reports().JeZakladniSestava(GetReportGroup());
    return c;
}

QMenu *TfmAbsDb::FunctionsMenu() const {
    return m_pmEditor->findChild<QMenu *>(QStringLiteral("miFunkce"));
}

void TfmAbsDb::UpdateMenus() {
    ApplyRecordCommandStates(m_pmEditor, RecordCommandContext(m_menuOpener));
}

// Brings the record menu up to date before it is shown or a shortcut uses it. The states come
// first, then the separators and the submenu of functions, and the tidying of separators last,
// because it depends on which items are visible by then.
void TfmAbsDb::PopupPrepare(QWidget *opener) {
    // The opener is remembered because a menu takes the focus, and RecordCommand runs later and
    // has to act on the control the menu was opened for.
    m_menuOpener = opener ? opener : GetActiveControl();
    UpdateMenus();
    if (QMenu *functions = FunctionsMenu())
        functions->menuAction()->setEnabled(!functions->actions().isEmpty());
    // The descendants' own selection items stand before the separator.
    if (QAction *sep = RecordCommandAction(m_pmEditor, QStringLiteral("miVyberZaznamuSep1")))
        sep->setVisible(m_miVyber->actions().size() > 4);
    // The views stand before the separator, so a separator in first place means there are none and
    // it is hidden.
    if (QAction *sep = RecordCommandAction(m_pmEditor, QStringLiteral("miPohledySep1")))
        sep->setVisible(m_miPohledy->actions().first() != sep);
    for (const char *item : {"miVzorySep1", "miVzorySmazat"})
        if (QAction *a = RecordCommandAction(m_pmEditor, QLatin1String(item)))
            a->setVisible(!Vzory().isEmpty());
    TidyRecordCommandSeparators(m_pmEditor);
}

void TfmAbsDb::PopupEditor(QWidget *opener, const QPoint &globalPos) {
    // When the preparation fails, the menu stays closed instead of offering items with outdated
    // states.
    if (RunGuarded([&] { PopupPrepare(opener); }))
        m_pmEditor->popup(globalPos);
}

void TfmAbsDb::RecordCommand(const QString &name, bool checked) {
    // If the opener has been destroyed in the meantime, the pointer is null and the active control
    // takes its place.
    QWidget *control = m_menuOpener ? m_menuOpener.data() : GetActiveControl();
    // Commands with an entry in the shared table act on the field or grid and are run by
    // RunEditorCommand. The rest belong to the window and are told apart by name below; an unknown
    // name does nothing.
    if (const TRecordCommandItem *item = FindRecordCommand(name); item && item->command)
        return RunEditorCommand(*item->command, control, [this](TField *f, const QVariant &v, bool &ok) {
            GridDuplicateQuery(f, v, ok);
        });
    const TEditorContext e = ReadEditorContext(control);
    if (name == QLatin1String("miOznacitVse")) {
        if (!e.field || !e.adapter)
            return;
        // Works as a toggle: with even one row marked the marks are cleared, and only with none
        // are all rows marked.
        if (e.adapter->Count() > 0)
            e.adapter->ClearIfAny();
        else if (TMarkedRows *rows = e.adapter->ResolveMarkedRows())
            rows->MarkAll();
    } else if (name == QLatin1String("miTabelator")) {
        // The hub and the field may be used only when the context is known. Otherwise the command
        // passes without effect.
        if (e.known)
            e.hub->SetTabStop(e.field->FieldName(), checked);
    } else if (name == QLatin1String("miDuplikace")) {
        if (e.known)
            e.hub->SetDuplicate(e.field->FieldName(), checked);
    } else if (name == QLatin1String("miNavigator") || name == QLatin1String("mixNavigator")) {
        OpenListForActiveControl();
    } else if (name == QLatin1String("miHledani")) {
        StartSearch();
    } else if (name == QLatin1String("miVzoryNovy")) {
        NewTemplate();
    } else if (name == QLatin1String("miVzorySmazat")) {
        DeleteTemplateDialog();
    } else if (name == QLatin1String("miFiltr")) {
        ShowViewEditor(1);
    } else if (name == QLatin1String("miVypnoutFiltr")) {
        FormsProviders().Views().ToggleViewFilter(*this);
        RefreshStatus();
    } else if (name == QLatin1String("miUpravaPohledu")) {
        ShowViewEditor(0);
    } else if (name == QLatin1String("miSpravcePohledu")) {
        FormsProviders().Views().ShowViewsManager(*this);
    } else if (name == QLatin1String("miVychoziSestava")) {
        PreviewDefaultReport();
    } else if (name == QLatin1String("miOpis")) {
        PrintGridList();
    } else if (name == QLatin1String("miSpravceSestav")) {
        FormsProviders().Reports().OpenReportManager(GetReportGroup());
    } else if (name == QLatin1String("miDataImport")) {
        DataImport();
    } else if (name == QLatin1String("miDataExport")) {
        DataExport();
    }
}

void TfmAbsDb::ShowViewEditor(int page) {
    FormsProviders().Views().ShowViewEditor(*this, ActiveDataSource(), ActiveField(), page);
    // The editor may have changed the filter, which the first panel and its tooltip describe.
    InvalidateStatusBar();
}

void TfmAbsDb::ShowSubmenuAsPopup(const QString &itemName, const QPoint &globalPos) {
    QAction *item = RecordCommandAction(m_pmEditor, itemName);
    QMenu *sub = item ? item->menu() : nullptr;
    if (!sub || !item->isEnabled())
        return;
    // Looks for the first item that can really be chosen, so that the pop-up can be worked from
    // the keyboard at once. If there is none, no pop-up opens.
    QAction *first = nullptr;
    for (QAction *a : sub->actions())
        if (!first && a->isVisible() && a->isEnabled() && !a->isSeparator())
            first = a;
    if (!first)
        return;
    QCoreApplication::processEvents();
    sub->popup(globalPos);
    sub->setActiveAction(first);
}

void TfmAbsDb::ShowSubmenuAtRight(const QString &itemName) {
    QAction *item = RecordCommandAction(m_pmEditor, itemName);
    if (!item || !item->menu())
        return;
    // The right edges of menu and window meet: in a window 800 wide a submenu of 150 starts at
    // 650.
    const QPoint corner = mapToGlobal(QPoint(width(), 0));
    ShowSubmenuAsPopup(itemName, corner - QPoint(item->menu()->sizeHint().width(), 0));
}

void TfmAbsDb::ShowEditorMenuAtRight() {
    // Must precede the size hint, as hiding and showing items changes the width of the menu.
    PopupPrepare();
    const QPoint corner = mapToGlobal(QPoint(width(), 0));
    m_pmEditor->popup(corner - QPoint(m_pmEditor->sizeHint().width(), 0));
    for (QAction *a : m_pmEditor->actions())
        if (a->isVisible() && a->isEnabled() && !a->isSeparator()) {
            m_pmEditor->setActiveAction(a);
            break;
        }
}

void TfmAbsDb::GridDuplicateQuery(TField *field, const QVariant &newValue, bool &canRewrite) {
    // Returning early leaves canRewrite as the caller set it, so without the question the caller's
    // default decides.
    if (!FormsHost().Settings().AskDupl() || !field)
        return;
    const QString text = QStringLiteral("Chcete přepsat údaj %1?\nNový: %2\nPůvodní: %3")
                             .arg(field->DisplayLabel(), newValue.toString(), field->AsString());
    // Only Yes allows the overwriting; closing the question keeps the original value.
    canRewrite = MsgQuestion(windowTitle(), text, mb::YESNO) == IDYES;
}

// ---- closing ------------------------------------------------------------------------------------------

void TfmAbsDb::FinishEdits(bool save) {
    // Runs backwards, so sources later in the list are settled before earlier ones. An exception
    // from Post ends the loop and leaves that record and the remaining ones in edit, which
    // FormCloseQuery recognises by asking for the states again.
    for (auto it = m_dataSources.rbegin(); it != m_dataSources.rend(); ++it) {
        TDataSet *ds = *it ? (*it)->DataSet() : nullptr;
        if (!IsEditState(ds))
            continue;
        if (save)
            ds->Post();
        else
            ds->Cancel();
    }
}

// Returns true when the window may close. The answer is not taken from the buttons alone: after
// saving or cancelling, the states of the data sets decide, so a refused save keeps the window
// open with the typed record.
bool TfmAbsDb::FormCloseQuery() {
    if (!AnyDataSetInState({dsEdit, dsInsert, dsSetKey}))
        return true;
    const int answer = MsgQuestion(
        windowTitle(),
        QStringLiteral("Chcete uložit provedené změny?\n\nAno - uložit změny\nNe - zrušit změny\nStorno - "
                       "pokračovat v editaci"),
        mb::YESNOCANCEL);
    // Storno and closing the question both mean staying in the edit; nothing has been changed up
    // to here.
    if (answer != IDYES && answer != IDNO)
        return false;
    // Saving here is the user's answer already: the tables do not ask again, and ask again
    // afterwards as the program's setting says, also when the save fails.
    std::vector<QPointer<TFTable>> tables;
    if (answer == IDYES)
        for (const auto &source : m_dataSources)
            if (auto *table = source ? qobject_cast<TFTable *>(source->DataSet()) : nullptr) {
                // Only tables touched here are noted, and through guarded pointers, because a
                // table may disappear while records are being posted.
                table->SetConfirmUsrPost(false);
                tables.emplace_back(table);
            }
    // A silent abort shows no message, as its cause has already dealt with the user; other errors
    // are shown. In both cases the code continues, so the confirmation setting below is restored.
    try {
        FinishEdits(answer == IDYES);
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        const auto *own = dynamic_cast<const Exception *>(&e);
        MsgError(
            windowTitle(),
            QStringLiteral("Nastala chyba: \n%1").arg(own ? own->Message() : QString::fromUtf8(e.what())));
    }
    for (const auto &table : tables)
        if (table)
            table->SetConfirmUsrPost(FormsHost().Settings().ConfPost());
    return !AnyDataSetInState({dsEdit, dsInsert, dsSetKey});
}

bool TfmAbsDb::MayClose() {
    // Starts as false, so a question that fails with an exception counts as a refusal and the
    // window stays open.
    bool mayClose = false;
    RunGuarded([&] { mayClose = FormCloseQuery(); });
    return mayClose;
}

void TfmAbsDb::closeEvent(QCloseEvent *event) {
    // A window already released, or still being constructed or destroyed, is not asked about its
    // records: the question either has been answered or cannot be put to it.
    if (!m_released && !IsCreatingOrDestroying() && !MayClose()) {
        event->ignore();
        return;
    }
    TfmAbsMdiData::closeEvent(event);
}

// ---- passive-edit timer ----------------------------------------------------------------------------------

void TfmAbsDb::StartEditTimer() {
    // Each call starts the full time anew, so the timer expires only after an uninterrupted pause.
    // The setting is in seconds, 60 becoming 60000 ms; 0 or a disabled setting leaves the timer
    // stopped.
    m_editTimer.stop();
    const TFormsHost &host = FormsHost();
    if (host.Settings().TiEdEn() && host.Settings().TiToEd() != 0)
        m_editTimer.start(host.Settings().TiToEd() * 1000);
}

void TfmAbsDb::StopEditTimer() {
    m_editTimer.stop();
}

int TfmAbsDb::ShowAbortEdit(bool &timedOut) {
    // The dialog is given both times, the length of the pause and its own limit. TimedOut is read
    // after it ends and tells an answer of the user from one given by the clock.
    TfmAbortEdit dialog(this, windowTitle(), FormsHost().Settings().TiToEd(),
                        FormsHost().Settings().TiToAb());
    const int result = DialogService::exec(dialog);
    timedOut = dialog.TimedOut();
    return result;
}

void TfmAbsDb::EditTimerExpired() {
    StopEditTimer();
    // The edit may have ended between the start of the timer and now. A record being inserted does
    // not count here either.
    if (!AnyDataSetInState({dsEdit}))
        return;
    const int users = FormsHost().SharedDataUsers();
    // With nobody else on the shared data the unfinished record holds no one up, so no question is
    // asked. The next key released during the edit starts the timer again.
    if (users <= 1)
        return;
    bool timedOut = false;
    const int result = ShowAbortEdit(timedOut);
    // Yes saves, Cancel discards, and every other result lets the user go on with a fresh time
    // limit. A failed save passes its exception to the guard around the timer's handler.
    if (result == mrYes) {
        FinishEdits(true);
    } else if (result != mrCancel) {
        StartEditTimer(); // "Pokračovat", Esc or the window's close button
    } else {
        // The message follows only a cancellation by the clock, when the user may not have been at
        // the screen; someone who chose to cancel needs no explanation.
        FinishEdits(false);
        if (timedOut)
            MsgInfo(windowTitle(),
                    QStringLiteral("Program automaticky zrušil změny v rozpracovaném záznamu.\nTím umožnil "
                                   "změnit záznam i ostatním uživatelů.\n\nFunkci Časová omezení při změně "
                                   "záznamu může vypnout v Nastavení programu."));
    }
}
