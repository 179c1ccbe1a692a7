#pragma once
// TFEdPopMenu: the ready-made context menu of the data controls: record commands, marking, the
// sort order and the marks of the field under the cursor, and entries the owning form handles
// (views, reports, functions, navigator, find next, export and import) through OnItemClick.
// A control refreshes it (UpdateItems) before it opens it; the commands act on the data
// control that had the focus then.

#include <QtCore/QPointer>
#include <QtWidgets/QMenu>

#include <functional>

class QAction;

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
