#pragma once
// TFEdPopMenu: the ready-made context menu of the data controls: record commands, marking, the
// sort order and the marks of the field under the cursor, and entries the owning form handles
// (views, reports, functions, navigator, find next, export and import) through OnItemClick.
// A control refreshes it (UpdateItems) before it opens it; the commands act on the data
// control that had the focus then.

#include "lib/FieldsInfo.h"
#include "lib/FocusNavigation.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMenu>

#include <functional>

class QAction;
class TField;
class TInterfaceToMarkedRows;

// What the context menus of the data controls read from the data control (or a widget inside
// it) that a command works on: its marks adapter, its field hub and its field, and what they say.
struct TEditorContext {
    TInterfaceToMarkedRows *adapter = nullptr;
    TFFieldsInfo *hub = nullptr;
    TField *field = nullptr;
    bool known = false;    // a field and a hub
    bool sortable = false; // known, and a plain data field (not calculated, lookup or BLOB)
    TSortState sort = ssNotSorted;
    TSortState nextSort = ssNotSorted; // what the hub offers next for the field
    bool tabStop = false;
    bool canDuplicate = false;
    bool duplicate = false;
    bool marking = false; // known, the source browses and the table keeps marks
    bool currentMarked = false;
    int markedCount = 0;
};
TEditorContext ReadEditorContext(QWidget *control);

// The record and field commands of those menus. Each does nothing without what it works on.
enum class TEditorCommand {
    New,    // inserts a record
    Delete, // deletes the marked records, or the current one when none is marked
    Edit,
    Cancel,
    SaveAndRefresh, // posts a pending change, flushes and re-reads the record
    ToggleMark,     // toggles the current record's mark and moves to the next record
    SortAscending,
    SortDescending,
    NoSort,
    DefaultValue, // the control fills the field with its default value
    Duplicate,    // the previous record's value, then the focus moves on
};
void RunEditorCommand(TEditorCommand command, QWidget *control, const TDuplicateQuery &query = {});

class TFEdPopMenu : public QMenu {
    Q_OBJECT
public:
    explicit TFEdPopMenu(QWidget *parent = nullptr);

    // Enabled, checked and caption states from the focused data control.
    void UpdateItems();
    // The common click handler of the items.
    void MenuItemClick(QAction *item);
    // The item of a component name ("miNovy", "miAZorder", ...); nullptr for none.
    QAction *Item(const QString &name) const;

    // The items the menu does not handle itself.
    std::function<void(QAction *item)> OnItemClick;

private:
    QAction *Add(QMenu *menu, const QString &caption, const char *name, const QKeySequence &shortcut = {});

    QPointer<QWidget> m_control;
};
