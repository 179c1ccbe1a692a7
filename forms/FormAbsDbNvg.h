#pragma once
// TfmAbsDbNvg: the data window with a navigation tree at the left of its detail panel (the
// document series of an agenda, the vehicles of the logbook). Its own design (FormAbsDbNvg.ui)
// is Splitter2 with paNavig (laObsah "O&bsah" above the tree twNavig); the window puts it into
// paTop with ScrollBox1 at the splitter's right.
//
// The base keeps the tree panel's width under "NvgW" (read before the data form's keys, written
// after them): a stored width waits for the first view mode; "Základní velikost" gives the
// design width back, the return to the previous size the working width; view mode 4 (grid
// maximal) leaves the width alone.
//
// The tree owns the data objects of its nodes (TNavigNodeData); ClearNavig frees them and the
// nodes. The root (the first node) carries none. A node is never collapsed. Qt announces a
// changed current node only afterwards, so the base asks twNavigChanging with the previous node
// current again and puts the new one back only when it is allowed; twNavigChange follows.
//
// Keys pressed in the tree go by a table (kNavigKeys in the .cpp) to the grid: the record
// commands (Ins, F2, F12, F4, Ctrl+Enter, F8, Ctrl+F8) move the focus to the grid and act there;
// Ctrl+Del acts there too and stays with the tree as well; Alt+F8 acts there while the focus
// stays; Esc moves the focus to the grid. Enter without modifiers goes to the first detail
// control.
//
// The window's private table and its data source (NavigTable, NavigSource) exist from before the
// design to the window's end: agendas open it on the register the tree shows and compare its
// table name in RefreshNavigator, which NotifyNavigatorForms calls on every open navigator
// window when such a register changes.

#include "forms/FormAbsDb.h"

#include <QtCore/QPointer>

#include <memory>

class QLabel;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class TDataSet;
class TDataSource;
class TTable;

namespace Ui {
class fmAbsDbNvg;
}

// The data object of a node of the navigation tree; the tree frees it with the node.
class TNavigNodeData {
public:
    virtual ~TNavigNodeData() = default;
    // The code of the record the node stands for; empty when it stands for none.
    virtual QString NodeKod() const { return QString(); }
};

class TfmAbsDbNvg : public TfmAbsDb {
    Q_OBJECT
public:
    explicit TfmAbsDbNvg(QWidget *parent = nullptr);
    ~TfmAbsDbNvg() override;

    // --- design components ----------------------------------------------------------------------
    QWidget *paNavig() const;
    QLabel *laObsah() const;
    QTreeWidget *twNavig() const;
    QSplitter *Splitter2() const;
    // The panel of the grid part, hidden at first, that a window lends its posting page; the
    // window shows it in place of FDBGrid1 on the page's tab.
    QWidget *paZauctovani() const { return m_paZauctovani; }
    TTable *NavigTable() const;
    TDataSource *NavigSource() const;

    // The agendas' flag: the tree is being rebuilt (its changes then bind nothing).
    bool Updating = false;

    // --- nodes ----------------------------------------------------------------------------------
    // Adds a node under parent (null: a top-level node) owning data (may be null).
    QTreeWidgetItem *AddNavigNode(QTreeWidgetItem *parent, const QString &text,
                                  std::unique_ptr<TNavigNodeData> data = nullptr);
    static TNavigNodeData *NodeData(const QTreeWidgetItem *node);
    // The position of a node in the whole tree, parents before their children (the root is 0);
    // -1 for none. NodeAt is the reverse (null when out of range).
    int AbsoluteIndex(const QTreeWidgetItem *node) const;
    QTreeWidgetItem *NodeAt(int absoluteIndex) const;
    // Frees the data object of every node from index 1 on, then every node. The tree is then
    // filled from the register as it stands now: what other stations committed is taken in and
    // the register's rows are noted, so that a later commit shows as a change (CatchUpNavigator).
    void ClearNavig();
    // A node other than the root is selected.
    bool IsNodeSelected() const;

    // --- hooks of the agendas -------------------------------------------------------------------
    // A register that navigators show changed: the window rebuilds its tree when the table is the
    // one its tree shows. The base does nothing.
    virtual void RefreshNavigator(TDataSet *table);
    // A register changed (NotifyNavigatorForms): RefreshNavigator at once, or, while the window
    // edits a record, once that record is saved or dropped. A rebuilt tree moves the records
    // with its node, and that would save or drop the typed record with no question of its own
    // window (or with one asked while another window closes).
    void NavigatorChanged(TDataSet *table);
    // F12 or the navigator command while the tree has the focus: the register of the tree opens.
    virtual void NavigatorAction() {}
    // Whether the current node may change to node (the previous node is still current).
    virtual bool twNavigChanging(QTreeWidgetItem *) { return true; }
    // The current node changed.
    virtual void twNavigChange(QTreeWidgetItem *) {}

    // --- overrides ------------------------------------------------------------------------------
    void LoadFromIni(TExIniFile &ini) override;
    void SaveToIni(TExIniFile &ini) override;
    void SetViewMode(int mode) override;
    void RestoreDefaultSize() override;
    void RestoreFirstSize() override;
    void LockEditors() override;
    bool OpenListForActiveControl() override;
    void PopupPrepare(QWidget *opener = nullptr) override;
    TDataSource *ActiveDataSource() const override;
    void StateChange(TDataSource *source) override;
    // After a refresh (Ctrl+U) the tree also lists what the register holds now.
    void DataRefreshed() override;

    // The width of paNavig now, as designed and as kept for the return to the previous size.
    int NavigWidth() const;
    void SetNavigWidth(int width);
    // The width the panel takes at the first view mode in place of "NvgW" (a window's own key
    // for it, read after the base's).
    void KeepNavigWidth(int width) { m_storedWidth = width; }
    int DesignNavigWidth() const { return m_designWidth; }
    int WorkingNavigWidth() const { return m_workWidth; }

protected:
    void SetupDesign() override;
    void FormCreate() override;
    void FormDestroy() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The tree's key handling; true when the key is consumed.
    bool twNavigKeyDown(QKeyEvent *event);

private:
    void CurrentNodeChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    // The tree's register changed since the tree was filled (another station's record, or one
    // this program wrote past the register's window): NavigatorChanged rebuilds it. One look at
    // the folder's change stamp when nothing changed.
    void CatchUpNavigator();
    bool TreeHasFocus() const;

    std::unique_ptr<Ui::fmAbsDbNvg> m_nvg;
    QWidget *m_paZauctovani = nullptr;
    QPointer<TTable> m_taNavig;
    QPointer<TDataSource> m_dsNavig;
    int m_designWidth = 0;
    int m_workWidth = 0;
    // "NvgW" as read; -1 once applied.
    int m_storedWidth = -1;
    bool m_treeOpenedMenu = false;
    // A register change met while the window edited a record, for after that edit.
    QPointer<TDataSet> m_zmenaNavigatoru;
    // The register's rows (NavigTable's RowsVersion) the tree was last filled from.
    quint64 m_navigVersion = 0;
    // A node's change runs: the tree is not rebuilt under it until its end.
    bool m_nodeChanging = false;
};

// Tells every open navigator window of the changed table (NavigatorChanged).
void NotifyNavigatorForms(TDataSet *table);
