// The pop-up menu helpers of GenUtils.h: they work on menus, so they are built with the widgets.

#include "system/GenUtils.h"

#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

// ---- Pop-up menus ------------------------------------------------------------------------

namespace {

// The owner of an item: a sub-menu's own action counts as owned by whoever owns the sub-menu.
QObject *ItemOwner(const QAction *action) {
    QMenu *sub = action->menu();
    return sub && action->parent() == sub ? sub->parent() : action->parent();
}

// A copy that triggers the original, so the original's connections do the work.
QAction *CopyOfItem(QAction *item, QMenu *target) {
    auto *copy = new QAction(target);
    copy->setSeparator(item->isSeparator());
    copy->setText(item->text());
    copy->setIcon(item->icon());
    copy->setShortcut(item->shortcut());
    copy->setEnabled(item->isEnabled());
    copy->setCheckable(item->isCheckable());
    copy->setChecked(item->isChecked());
    copy->setVisible(item->isVisible());
    copy->setData(item->data());
    QObject::connect(copy, &QAction::triggered, item, [item] { item->trigger(); });
    target->addAction(copy);
    if (QMenu *sub = item->menu()) {
        auto *subCopy = new QMenu(item->text(), target);
        copy->setMenu(subCopy);
        CopyMenuSubItems(sub, subCopy);
    }
    return copy;
}

} // namespace

void RemoveDynamicSubItems(QMenu *menu) {
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        QObject *owner = ItemOwner(action);
        if (owner && owner != menu)
            continue;
        QMenu *sub = action->menu();
        if (sub)
            RemoveDynamicSubItems(sub);
        menu->removeAction(action);
        if (sub && action->parent() == sub) {
            delete sub; // takes its own action with it
        } else {
            delete action;
            if (sub && sub->parent() == menu)
                delete sub;
        }
    }
}

void RemoveDynamicMenuItems(QMenu *popupMenu) {
    RemoveDynamicSubItems(popupMenu);
}

void CopyPopupMenuItems(QMenu *popupMenu, QMenu *target, QWidget *popupComponent) {
    popupMenu->setProperty("PopupComponent", QVariant::fromValue<QObject *>(popupComponent));
    emit popupMenu->aboutToShow();
    for (QAction *item : popupMenu->actions()) {
        QAction *copy = CopyOfItem(item, target);
        copy->setToolTip(item->toolTip());
        copy->setStatusTip(item->statusTip());
        if (popupMenu->defaultAction() == item)
            target->setDefaultAction(copy);
    }
}

void CopyMenuSubItems(QMenu *source, QMenu *target) {
    for (QAction *item : source->actions())
        CopyOfItem(item, target);
}
