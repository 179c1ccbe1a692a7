/*
 * Puts a navigation tree beside the detail panel of a data window and keeps it in step with the
 * window's records and with the register behind it. A change of the current node is held back,
 * asked about, then applied, and after it the register is looked at for new rows. Register changes
 * from elsewhere arrive through NotifyNavigatorForms and wait in m_zmenaNavigatoru while a record
 * is being edited. Subclasses fill the tree in RefreshNavigator, starting with ClearNavig, because
 * that call also records the register version the tree is later compared with.
 */
#include "forms/FormAbsDbNvg.h"

#include "forms/FormsHost.h"
#include "lib/Cleanup.h"
#include "lib/DBControls.h"
#include "lib/FDBGrid.h"
#include "lib/IniFiles.h"
#include "platform/db/RecordHold.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TTable.h"
#include "platform/ui/ControlEvents.h"

#include "ui_FormAbsDbNvg.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QScopedValueRollback>
#include <QtCore/QSignalBlocker>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QTreeWidgetItemIterator>

#include <algorithm>
#include <numeric>

namespace {

const QString kNvgW = QStringLiteral("NvgW");

// A node of the tree with the data object it owns.
class TNavigNode : public QTreeWidgetItem {
public:
    // The type number marks nodes made by AddNavigNode; NodeData and ClearNavig test it before
    // they cast, so a plain QTreeWidgetItem in the same tree is passed over.
    static constexpr int Type = QTreeWidgetItem::UserType + 107;
    explicit TNavigNode(std::unique_ptr<TNavigNodeData> data)
        : QTreeWidgetItem(Type), Data(std::move(data)) {}
    std::unique_ptr<TNavigNodeData> Data;
};

// What a key pressed in the tree does with the grid.
enum class TNavigRoute {
    ToGrid,             // the grid takes the focus and the key; the tree sees no more of it
    ToGridAlsoTree,     // the grid takes the focus and the key; the tree handles it as well
    AltToGridKeepFocus, // the key goes to the grid with Alt; the focus stays in the tree
    FocusGrid,          // the grid takes the focus; the key is consumed
};

struct TNavigKey {
    int key;
    // Compared for exact equality, and ignored when anyMods is set.
    Qt::KeyboardModifiers mods;
    bool anyMods; // the key with any modifiers
    TNavigRoute route;
};

// F2 with Shift still matches because its entry takes any modifiers, while Shift+F8 matches none
// of the three F8 entries and stays with the tree. Return and Enter need an entry each, since Qt
// reports the main key and the keypad key under different codes.
const TNavigKey kNavigKeys[] = {
    {Qt::Key_Insert, Qt::NoModifier, true, TNavigRoute::ToGrid},
    {Qt::Key_F2, Qt::NoModifier, true, TNavigRoute::ToGrid},
    {Qt::Key_F12, Qt::NoModifier, true, TNavigRoute::ToGrid},
    {Qt::Key_F4, Qt::NoModifier, true, TNavigRoute::ToGrid},
    {Qt::Key_Return, Qt::ControlModifier, false, TNavigRoute::ToGrid},
    {Qt::Key_Enter, Qt::ControlModifier, false, TNavigRoute::ToGrid},
    {Qt::Key_F8, Qt::NoModifier, false, TNavigRoute::ToGrid},
    {Qt::Key_F8, Qt::ControlModifier, false, TNavigRoute::ToGrid},
    {Qt::Key_Delete, Qt::ControlModifier, false, TNavigRoute::ToGridAlsoTree},
    {Qt::Key_F8, Qt::AltModifier, false, TNavigRoute::AltToGridKeepFocus},
    {Qt::Key_Escape, Qt::NoModifier, false, TNavigRoute::FocusGrid},
};

const TNavigKey *FindNavigKey(int key, Qt::KeyboardModifiers mods) {
    for (const TNavigKey &entry : kNavigKeys)
        if (entry.key == key && (entry.anyMods || entry.mods == mods))
            return &entry;
    return nullptr;
}

// The event queue takes ownership of the event, so it has to be allocated on the heap. Posting
// lets the key reach the target only after the current key handler has returned.
void PostKey(QWidget *target, int key, Qt::KeyboardModifiers mods) {
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, mods));
}

} // namespace

TfmAbsDbNvg::TfmAbsDbNvg(QWidget *parent) : TfmAbsDb(parent), m_nvg(std::make_unique<Ui::fmAbsDbNvg>()) {
    // The private table is there before the design, so that the design may name its source.
    m_taNavig = new TTable(this);
    m_taNavig->setObjectName(QStringLiteral("taNavig"));
    m_dsNavig = new TDataSource(this);
    m_dsNavig->setObjectName(QStringLiteral("dsNavig"));
    m_dsNavig->SetDataSet(m_taNavig);
}

// Defined here because destroying m_nvg needs the complete Ui type, which the header only forward
// declares.
TfmAbsDbNvg::~TfmAbsDbNvg() = default;

QWidget *TfmAbsDbNvg::paNavig() const {
    return m_nvg->paNavig;
}
QLabel *TfmAbsDbNvg::laObsah() const {
    return m_nvg->laObsah;
}
QTreeWidget *TfmAbsDbNvg::twNavig() const {
    return m_nvg->twNavig;
}
QSplitter *TfmAbsDbNvg::Splitter2() const {
    return m_nvg->Splitter2;
}
TTable *TfmAbsDbNvg::NavigTable() const {
    return m_taNavig;
}
TDataSource *TfmAbsDbNvg::NavigSource() const {
    return m_dsNavig;
}

void TfmAbsDbNvg::SetupDesign() {
    TfmAbsDb::SetupDesign();
    auto *host = new QWidget(paTop());
    m_nvg->setupUi(host);
    host->setObjectName(QStringLiteral("paNvgHost"));
    // Taken before the panel enters the splitter, which would resize it. This value is both the
    // default for a missing stored width and the width RestoreDefaultSize returns to.
    m_designWidth = m_nvg->paNavig->width();
    // Splitter2 stands where ScrollBox1 stood; the detail panel is its right part.
    delete paTop()->layout()->replaceWidget(ScrollBox1(), host);
    m_nvg->Splitter2->addWidget(ScrollBox1());
    // Stretch 0 against 1 makes the detail panel take up the change when the window is resized,
    // while the tree panel keeps its width.
    m_nvg->Splitter2->setStretchFactor(0, 0);
    m_nvg->Splitter2->setStretchFactor(1, 1);
    m_nvg->Splitter2->setSizes({m_designWidth, std::max(1, host->width() - m_designWidth)});

    // The posting page's panel stands in the grid part above the tab set.
    m_paZauctovani = new QWidget(paGrid());
    m_paZauctovani->setObjectName(QStringLiteral("paZauctovani"));
    auto *pageLayout = new QVBoxLayout(m_paZauctovani);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto *grid = static_cast<QBoxLayout *>(paGrid()->layout());
    // The panel goes directly below FDBGrid1. The cast above relies on the layout of paGrid being
    // a box layout.
    grid->insertWidget(grid->indexOf(FDBGrid1()) + 1, m_paZauctovani, 1);
    m_paZauctovani->hide();

    QTreeWidget *tree = m_nvg->twNavig;
    tree->installEventFilter(this);
    connect(tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current, QTreeWidgetItem *previous) {
                CurrentNodeChanged(current, previous);
            });
    // No node stays collapsed; the view is not changed inside its own collapse.
    connect(tree, &QTreeWidget::itemCollapsed, tree, &QTreeWidget::expandAll, Qt::QueuedConnection);
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this] { RunGuarded([this] { FocusFirst(); }); });
    connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint &pos) {
        // The menu opens only when RunGuarded returns true for the preparation, which has by then
        // moved the focus from the tree to the grid.
        if (RunGuarded([this, tree] { PopupPrepare(tree); }))
            pmEditor()->popup(tree->viewport()->mapToGlobal(pos));
    });
}

void TfmAbsDbNvg::FormCreate() {
    TfmAbsDb::FormCreate();
    m_workWidth = m_nvg->paNavig->width();
}

// The order matters: the nodes go first, then the grid lets go of its source, then the source is
// deleted before the table it points to. Both members are QPointers, so they read as null after
// the deletes and the later null checks hold.
void TfmAbsDbNvg::FormDestroy() {
    TfmAbsDb::FormDestroy();
    RunLogged([this] { ClearNavig(); }, objectName() + QStringLiteral(": tree"));
    FDBGrid1()->SetDataSource(nullptr);
    delete m_dsNavig.data();
    RunLogged(
        [this] {
            if (m_taNavig && m_taNavig->Active())
                m_taNavig->Close();
        },
        objectName() + QStringLiteral(": navigator table"));
    delete m_taNavig.data();
}

// ---- nodes -----------------------------------------------------------------------------------

QTreeWidgetItem *TfmAbsDbNvg::AddNavigNode(QTreeWidgetItem *parent, const QString &text,
                                           std::unique_ptr<TNavigNodeData> data) {
    auto *node = new TNavigNode(std::move(data));
    node->setText(0, text);
    if (parent)
        parent->addChild(node);
    else
        m_nvg->twNavig->addTopLevelItem(node);
    return node;
}

TNavigNodeData *TfmAbsDbNvg::NodeData(const QTreeWidgetItem *node) {
    if (!node || node->type() != TNavigNode::Type)
        return nullptr;
    // Null also for a node that was added without data or whose data ClearNavig has already freed.
    return static_cast<const TNavigNode *>(node)->Data.get();
}

// Walks the tree from the top, so the cost grows with the number of nodes. With a root whose
// children are A and B, and A1 under A, the indexes are root 0, A 1, A1 2 and B 3.
int TfmAbsDbNvg::AbsoluteIndex(const QTreeWidgetItem *node) const {
    if (!node)
        return -1;
    int index = 0;
    for (QTreeWidgetItemIterator it(m_nvg->twNavig); *it; ++it, ++index)
        if (*it == node)
            return index;
    return -1;
}

QTreeWidgetItem *TfmAbsDbNvg::NodeAt(int absoluteIndex) const {
    if (absoluteIndex < 0)
        return nullptr;
    QTreeWidgetItemIterator it(m_nvg->twNavig);
    for (int i = 0; *it && i < absoluteIndex; ++it, ++i) {
    }
    // When the index lies past the last node, the loop stops at the end of the tree and the
    // iterator yields null.
    return *it;
}

// Data objects are freed in a pass of their own while all nodes still exist, and the nodes are
// deleted afterwards. Pointers to nodes or to their data are invalid after this call.
void TfmAbsDbNvg::ClearNavig() {
    QTreeWidget *tree = m_nvg->twNavig;
    int index = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it, ++index)
        if (index > 0 && (*it)->type() == TNavigNode::Type)
            static_cast<TNavigNode *>(*it)->Data.reset();
    // The nodes go without a change notice: the window rebuilds the tree and selects anew.
    {
        const QSignalBlocker block(tree);
        tree->clear();
    }
    if (m_taNavig && m_taNavig->Active() && !IsDestroying()) {
        // The table must be caught up before its version is read; otherwise rows committed earlier
        // by others would later look like a new change and cause a needless rebuild.
        CatchUpTable(*m_taNavig);
        m_navigVersion = m_taNavig->RowsVersion();
    }
}

bool TfmAbsDbNvg::IsNodeSelected() const {
    QTreeWidgetItem *current = m_nvg->twNavig->currentItem();
    // Index 0 is the root, so it counts as no selection, as does a tree without a current node.
    return current && AbsoluteIndex(current) > 0;
}

// Runs after Qt has already moved the current node, so it steps back to previous, asks, and then
// either stays there or steps forward again. A refused change therefore leaves the tree on the
// previous node and twNavigChange is not called.
void TfmAbsDbNvg::CurrentNodeChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous) {
    QTreeWidget *tree = m_nvg->twNavig;
    // The question is asked with the previous node still current, as the rules expect.
    {
        // Without the blocker, setting the current item would emit currentItemChanged and enter
        // this handler again.
        const QSignalBlocker block(tree);
        tree->setCurrentItem(previous);
    }
    // Starts as false, so a question that fails under RunGuarded before giving an answer counts as
    // a refusal.
    bool allowed = false;
    RunGuarded([&] { allowed = twNavigChanging(current); });
    if (!allowed)
        return;
    {
        const QSignalBlocker block(tree);
        tree->setCurrentItem(current);
    }
    {
        // While this is set CatchUpNavigator returns at once, so the tree is not rebuilt while
        // current is still in use. The scope has to end before the call below, or that call would
        // do nothing.
        const QScopedValueRollback changing(m_nodeChanging, true);
        // The node shows what is stored now, also of tables the window has kept open.
        RunGuarded([&] { CatchUpData(); });
        RunGuarded([&] { twNavigChange(current); });
    }
    // The tree lists what is stored now too; its rebuild keeps the node just chosen.
    RunGuarded([this] { CatchUpNavigator(); });
}

void TfmAbsDbNvg::CatchUpNavigator() {
    if (Updating || m_nodeChanging || IsCreatingOrDestroying() || !m_taNavig || !m_taNavig->Active())
        return;
    CatchUpTable(*m_taNavig);
    // m_navigVersion moves on only in ClearNavig. If the rebuild is put off because of an edit,
    // the versions still differ and the next call asks for it again.
    if (m_taNavig->RowsVersion() != m_navigVersion)
        NavigatorChanged(m_taNavig);
}

void TfmAbsDbNvg::DataRefreshed() {
    TfmAbsDb::DataRefreshed();
    CatchUpNavigator();
}

void TfmAbsDbNvg::RefreshNavigator(TDataSet *) {}

void TfmAbsDbNvg::NavigatorChanged(TDataSet *table) {
    if (IsEditing()) {
        m_zmenaNavigatoru = table;
        return;
    }
    // Cleared before the rebuild, so that a state change during it finds nothing waiting. The
    // table was passed by value and stays usable.
    m_zmenaNavigatoru = nullptr;
    RefreshNavigator(table);
}

void TfmAbsDbNvg::StateChange(TDataSource *source) {
    TfmAbsDb::StateChange(source);
    if (!m_zmenaNavigatoru || IsEditing())
        return;
    // After the write or the cancel that ended the edit has run through.
    QTimer::singleShot(0, this, [this] {
        if (m_zmenaNavigatoru && !IsDestroying() && !IsEditing())
            RunGuarded([this] { NavigatorChanged(m_zmenaNavigatoru); });
    });
}

// ---- width of the tree panel -----------------------------------------------------------------

int TfmAbsDbNvg::NavigWidth() const {
    return m_nvg->Splitter2->sizes().value(0, m_nvg->paNavig->width());
}

// The total is the larger of the panes' sum and the splitter's own width. With panes of 200 and
// 600 in a splitter 805 wide, asking for 250 sets 250 and 555. Neither pane goes below 1, because
// QSplitter hides a pane given size 0.
void TfmAbsDbNvg::SetNavigWidth(int width) {
    QSplitter *splitter = m_nvg->Splitter2;
    const QList<int> sizes = splitter->sizes();
    const int total = std::max(std::accumulate(sizes.begin(), sizes.end(), 0), splitter->width());
    width = std::max(1, width);
    splitter->setSizes({width, std::max(1, total - width)});
}

void TfmAbsDbNvg::LoadFromIni(TExIniFile &ini) {
    // Before the window is laid out the splitter has no width to share: without a stored width
    // the panel takes its design width.
    m_storedWidth = ini.ReadInteger(GetIniSection(), kNvgW, m_designWidth);
    TfmAbsDb::LoadFromIni(ini);
}

void TfmAbsDbNvg::SaveToIni(TExIniFile &ini) {
    TfmAbsDb::SaveToIni(ini);
    ini.WriteInteger(GetIniSection(), kNvgW, NavigWidth());
}

void TfmAbsDbNvg::SetViewMode(int mode) {
    TfmAbsDb::SetViewMode(mode);
    // A width is applied once; later mode changes find -1 and keep what the user has dragged. A
    // negative stored value is ignored, and a stored 0 becomes 1 in SetNavigWidth.
    if (m_storedWidth >= 0) {
        SetNavigWidth(m_storedWidth);
        m_storedWidth = -1;
    }
}

void TfmAbsDbNvg::RestoreDefaultSize() {
    // Read once before the base call, so that saving the working width and setting the design
    // width depend on the same mode. With a design width of 200 and the panel dragged to 300, 300
    // is remembered and 200 set, and RestoreFirstSize brings 300 back.
    const bool gridMaximal = ViewMode() == 4;
    if (!gridMaximal)
        m_workWidth = NavigWidth();
    TfmAbsDb::RestoreDefaultSize();
    if (!gridMaximal)
        SetNavigWidth(m_designWidth);
}

void TfmAbsDbNvg::RestoreFirstSize() {
    TfmAbsDb::RestoreFirstSize();
    if (ViewMode() != 4)
        SetNavigWidth(m_workWidth);
}

// ---- the protocol ------------------------------------------------------------------------------

void TfmAbsDbNvg::LockEditors() {
    TfmAbsDb::LockEditors();
    QTreeWidget *tree = m_nvg->twNavig;
    // A tree that is already disabled is not added to m_locked, so the list names it only when
    // this method disabled it, and repeated calls do not enter it twice.
    if (!tree->isEnabled())
        return;
    tree->setEnabled(false);
    if (!m_locked)
        m_locked.emplace();
    m_locked->emplace_back(tree);
}

bool TfmAbsDbNvg::TreeHasFocus() const {
    QWidget *active = GetActiveControl();
    QTreeWidget *tree = m_nvg->twNavig;
    // The focus may also sit in a child widget of the tree, which counts as the tree here.
    return active && (active == tree || tree->isAncestorOf(active));
}

bool TfmAbsDbNvg::OpenListForActiveControl() {
    if (TreeHasFocus()) {
        NavigatorAction();
        return false;
    }
    return TfmAbsDb::OpenListForActiveControl();
}

void TfmAbsDbNvg::PopupPrepare(QWidget *opener) {
    QTreeWidget *tree = m_nvg->twNavig;
    if (TreeHasFocus() || opener == tree) {
        // The record commands then act on the grid.
        opener = GridToFocus();
        if (opener)
            opener->setFocus();
    }
    TfmAbsDb::PopupPrepare(opener);
}

TDataSource *TfmAbsDbNvg::ActiveDataSource() const {
    if (TDataSource *source = TfmAbsDb::ActiveDataSource())
        return source;
    return MainDataSource();
}

// ---- keys --------------------------------------------------------------------------------------

bool TfmAbsDbNvg::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_nvg->twNavig && event->type() == QEvent::KeyPress) {
        bool consumed = false;
        // If the handler fails, consumed stays false and the key continues to the base filter.
        RunGuarded([&] { consumed = twNavigKeyDown(static_cast<QKeyEvent *>(event)); });
        if (consumed)
            return true;
    }
    return TfmAbsDb::eventFilter(watched, event);
}

bool TfmAbsDbNvg::twNavigKeyDown(QKeyEvent *event) {
    const int key = event->key();
    // The keypad flag is dropped so that the keypad's Enter equals plain Enter and Ctrl with it
    // matches its table entry.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Handled before the grid is looked up, so plain Enter works even when there is no grid; all
    // other keys then go to the tree.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::NoModifier) {
        // The Enter character goes no further.
        FocusFirst();
        return true;
    }
    QWidget *grid = GridToFocus();
    if (!grid)
        return false;
    const TNavigKey *entry = FindNavigKey(key, mods);
    if (!entry)
        return false;
    switch (entry->route) {
    case TNavigRoute::ToGrid:
        grid->setFocus();
        PostKey(grid, key, mods);
        return true;
    case TNavigRoute::ToGridAlsoTree:
        grid->setFocus();
        PostKey(grid, key, mods);
        // Not consumed, so the tree handles the key now and the grid gets its posted copy
        // afterwards.
        return false;
    case TNavigRoute::AltToGridKeepFocus:
        PostKey(grid, key, mods | Qt::AltModifier);
        return false;
    case TNavigRoute::FocusGrid:
        grid->setFocus();
        return true;
    }
    return false;
}

void NotifyNavigatorForms(TDataSet *table) {
    for (TfmAbs *form : FormsHost().OpenForms())
        if (auto *navigator = qobject_cast<TfmAbsDbNvg *>(form); navigator && !navigator->IsDestroying())
            RunGuarded([&] { navigator->NavigatorChanged(table); });
}
