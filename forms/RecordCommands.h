#pragma once
// The record and field menu of every data window (pmEditor) as data: one row per item, in menu
// order, with its component name, the submenu it belongs to, caption, shortcut, hint, the key
// that is only shown after the caption, the rule that decides its visibility, availability,
// check mark and caption, and, for the record and field commands, the data controls' command it
// runs (lib/FEdPopMenu.h). The data window builds its context menu from the table; the main
// window builds its tools menu from the same rows and asks the active data window for the
// states (PopupPrepare, then RecordCommandState per item), so both always agree.
//
// clang-format off
//   rule            visible                         enabled                         other
//   Always          as designed                     always                          -
//   Allowed         as designed                     commands allowed                -
//   Context         commands allowed and context    the same                        -
//   Functions       it has items, allowed           allowed and context             -
//   SortAscending   as designed                     plain field, next ascending     checked: sorts ascending
//   SortDescending  as designed                     plain field, next descending    checked: sorts descending
//   NoSort          as designed                     plain field, next none/current  checked: not sorted
//   TabStop         as designed                     a field                         checked: tab-stop mark
//   Duplication     as designed                     the field may be duplicated     checked: duplication mark
//   Mark            as designed                     marking possible                "Zrušit &označení" when marked
//   MarkAll         as designed                     marking possible                "Zrušit označení &všech" when some are marked
//   Export, Import  allowed, context and the right  the same                        -
//   FilterSwitch    as designed                     filtered or a kept filter       "Zapnout filt&r" for a kept filter
//   DefaultReport   as designed                     always                          "&Základní sestava (opis)" without one
//   ListReport      a default report exists         the same                        -
// clang-format on
//
// "Commands allowed": the window is editable, or the field's dataset is not its main dataset.
// "Context": a field and its field hub.

#include "lib/FEdPopMenu.h"
#include "lib/FieldsInfo.h"

#include <QtCore/QString>
#include <QtGui/QKeySequence>

#include <functional>
#include <optional>
#include <span>

class QAction;
class QMenu;
class QWidget;

enum class TRecordRule {
    Always,
    Allowed,
    Context,
    Functions,
    SortAscending,
    SortDescending,
    NoSort,
    TabStop,
    Duplication,
    Mark,
    MarkAll,
    Export,
    Import,
    FilterSwitch,
    DefaultReport,
    ListReport,
};

// Flags of an item.
namespace rc {
constexpr unsigned Submenu = 0x1;   // the item opens the submenu named by it
constexpr unsigned Checkable = 0x2; // carries a check mark
constexpr unsigned Radio = 0x4;     // one of the sort items (one check mark among them)
constexpr unsigned Hidden = 0x8;    // invisible in the design
constexpr unsigned Checked = 0x10;  // checked in the design
constexpr unsigned Separator = 0x20;
} // namespace rc

struct TRecordCommandItem {
    const char *name;     // component name ("miNovy"); a separator's own name
    const char *parent;   // the submenu it lies in; "" for pmEditor itself
    const char *caption;  // UTF-8
    const char *shortcut; // portable key text ("Ctrl+N"); "" for none
    const char *hint;     // UTF-8
    const char *shownKey; // a key the item does not own, shown after the caption; "" for none
    TRecordRule rule;
    unsigned flags;
    // The record or field command of the data controls that the item runs, if it is one.
    std::optional<TEditorCommand> command = std::nullopt;

    QString Name() const { return QString::fromLatin1(name); }
    QString Caption() const { return QString::fromUtf8(caption); }
    bool IsSeparator() const { return flags & rc::Separator; }
};

// The accelerator of the numbered item at the index in the menus of views and templates: "0" to
// "9", then "K", "L" and so on.
QChar MenuNumberKey(int index);

// The items of pmEditor in menu order (submenus' items follow their submenu item).
std::span<const TRecordCommandItem> RecordCommandItems();
// The item of a component name; null for none.
const TRecordCommandItem *FindRecordCommand(const QString &name);

// What the rules read from the data window and its active control.
struct TRecordCommandContext {
    bool allowed = false;    // commands allowed
    bool hasField = false;   // the active control shows a field
    bool hasContext = false; // a field and its hub
    bool functionsHaveItems = false;
    bool sortable = false; // a plain data field (not calculated, lookup or BLOB)
    TSortState sort = ssNotSorted;
    TSortState nextSort = ssNotSorted;
    bool tabStop = false;
    bool canDuplicate = false;
    bool duplicate = false;
    bool marking = false; // browsing, and the table keeps marks
    bool currentMarked = false;
    int markedCount = 0;
    bool exportRight = true; // no secured entity, or the export (import) right on it
    bool importRight = true;
    bool filtered = false;   // the active dataset is filtered
    bool keptFilter = false; // the views keep a switched-off filter for the active source
    bool defaultReport = false;
};

struct TRecordCommandState {
    bool visible = true;
    bool enabled = true;
    bool checked = false;
    QString caption;
};

// The state of an item under the context (the caption includes the shown key, after a tab).
TRecordCommandState RecordCommandState(const TRecordCommandItem &item, const TRecordCommandContext &context);

// Builds the items into the menu (objectName of every action and submenu is the item's name);
// a triggered item calls onTrigger with its name and its check state after the click.
void BuildRecordCommandMenu(QMenu *menu,
                            const std::function<void(const QString &name, bool checked)> &onTrigger);
// The action of an item in a menu built so; null for none.
QAction *RecordCommandAction(const QMenu *menu, const QString &name);
// Sets the states of every item of the menu; the separators are shown.
void ApplyRecordCommandStates(QMenu *menu, const TRecordCommandContext &context);
// Copies the states (visible, enabled, checked, caption) of every item from one menu built so to
// another: the main window mirrors a prepared pmEditor in its own menu.
void CopyRecordCommandStates(const QMenu *from, QMenu *to);
// Hides the separators of the menu and its submenus that would stand first, last or right after
// another visible separator.
void TidyRecordCommandSeparators(QMenu *menu);
