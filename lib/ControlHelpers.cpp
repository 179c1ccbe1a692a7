/*
 * Independent helpers for widgets, menus and datasets, most of which accept a null pointer and
 * then do nothing or answer with an empty or false result. The menu functions work on the
 * visibility of actions and can be run again after items were shown or hidden.
 */
#include "lib/ControlHelpers.h"

#include "lib/FTable.h"
#include "lib/TextUtils.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QWidget>

QString GetDataSetCaption(const TDataSet *dataSet) {
    if (!dataSet)
        return {};
    if (const auto *ftable = qobject_cast<const TFTable *>(dataSet)) {
        if (ftable->DisplayLabel() != ftable->TableName())
            return ftable->DisplayLabel();
    }
    if (const auto *table = qobject_cast<const TTable *>(dataSet))
        return table->TableName();
    return dataSet->objectName();
}

// The control itself keeps its state; the descendants are set one by one, so each holds its own
// explicit setting afterwards.
void EnableChildControls(QWidget *control, bool enabled) {
    if (!control)
        return;
    for (QWidget *child : control->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        child->setEnabled(enabled);
        EnableChildControls(child, enabled);
    }
}

void SetUniqueComponentName(QObject *component, const QString &base) {
    if (!component)
        return;
    const QObject *parent = component->parent();
    // The component itself is left out of the search, so giving it the name it already has adds no
    // number. With "Edit" and "Edit2" taken by siblings the result is "Edit3".
    auto taken = [&](const QString &name) {
        if (!parent)
            return false;
        for (const QObject *sibling : parent->children())
            if (sibling != component && sibling->objectName() == name)
                return true;
        return false;
    };
    QString name = base;
    for (int n = 2; taken(name); ++n)
        name = base + QString::number(n);
    component->setObjectName(name);
}

bool MenuItemHasVisibleItems(const QAction *item) {
    if (!item || !item->menu())
        return false;
    for (const QAction *child : item->menu()->actions())
        if (child->isVisible())
            return true;
    return false;
}

void TidyPopupMenuSeparators(QMenu *menu) {
    if (!menu)
        return;
    const QList<QAction *> items = menu->actions();
    for (QAction *a : items) {
        // Separators hidden by an earlier run are shown first, since the items around them may
        // have changed.
        if (a->isSeparator())
            a->setVisible(true);
        else if (a->isVisible() && a->menu())
            TidyPopupMenuSeparators(a->menu());
    }
    // A separator stays only between two visible items that are not separators.
    auto pass = [](auto begin, auto end) {
        const QAction *previous = nullptr;
        for (auto it = begin; it != end; ++it) {
            QAction *a = *it;
            if (!a->isVisible())
                continue;
            if (a->isSeparator() && (!previous || previous->isSeparator()))
                a->setVisible(false);
            else
                previous = a;
        }
    };
    // The forward pass hides leading and doubled separators, the backward pass the trailing ones.
    // From separator, A, separator, separator, B, separator the first leaves A, separator, B,
    // separator and the second hides the last.
    pass(items.begin(), items.end());
    pass(items.rbegin(), items.rend());
}

void TidyMenuItemSeparators(QAction *item) {
    if (item)
        TidyPopupMenuSeparators(item->menu());
}

// Qt takes a null receiver to mean the events of this type for all objects.
void DiscardPendingMessage(QObject *receiver, QEvent::Type type) {
    QCoreApplication::removePostedEvents(receiver, type);
}

bool ZaostriPrvek(QWidget *control) {
    if (!control || !control->isVisible() || !control->isEnabled() || control->focusPolicy() == Qt::NoFocus)
        return false;
    control->setFocus();
    return true;
}

// Declared with the texts (TextUtils.h); it needs the edit, so it lives with the controls.
int AppendRichEditLine(QTextEdit *edit, const QString &text) {
    QTextDocument *doc = edit->document();
    // The result is the zero-based number of the new line: an empty document has one empty block
    // and gives 0, and after one appended line there are two blocks and the next call gives 1.
    int lines = doc->blockCount();
    // An empty last block after a final line break is not a line of its own.
    if (doc->lastBlock().text().isEmpty())
        --lines;
    QTextCursor cursor = edit->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text + u'\n');
    edit->setTextCursor(cursor);
    return lines;
}
