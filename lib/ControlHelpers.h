#pragma once
// Small helpers for controls, menus and components of the forms.

#include <QtCore/QEvent>
#include <QtCore/QString>

class QAction;
class QMenu;
class QObject;
class QWidget;
class TDataSet;

// The name of a dataset for messages: a TFTable's DisplayLabel whenever it differs from its
// table name (so an empty label gives an empty text), else a table's name, else the
// dataset's object name.
QString GetDataSetCaption(const TDataSet *dataSet);
// Enables or disables every child widget, recursively.
void EnableChildControls(QWidget *control, bool enabled);
// Focuses the control when it exists and can take the focus; whether it did.
bool ZaostriPrvek(QWidget *control);
// Names the object `base`; when a sibling already has that name, base + "2", base + "3", ...
void SetUniqueComponentName(QObject *component, const QString &base);
// Whether any action of the item's submenu is visible (false for an item without one).
bool MenuItemHasVisibleItems(const QAction *item);
// Shows or hides separators so that no menu begins or ends with one and no two follow each
// other, whatever items were hidden; submenus of visible items are tidied too.
void TidyPopupMenuSeparators(QMenu *menu);
void TidyMenuItemSeparators(QAction *item);
// Removes the pending posted events of a kind for an object.
void DiscardPendingMessage(QObject *receiver, QEvent::Type type);
