#pragma once
// The keys of a grid's open cell editor that save or move on, driven in a document's items grid
// as a user does it: a value typed into the cell, then the key, the save question answered Ano
// or Ne in a box that takes the focus from the editor. Saved with the typed value, or kept in
// edit with it; either way the window goes on working.

#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "platform/ui/DBGridModel.h"
#include "tests/support/AnsweredKeys.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <functional>

// Types text into the cell of the field in the grid's current record and presses each saving
// key; stored() reads the field's value of that record from the file.
inline void ZkusUkladaciKlavesy(TFDBGrid *grid, TFTable *table, const char *field, const QString &text,
                                const std::function<QString()> &stored) {
    const bool confirm = table->ConfirmUsrPost();
    table->SetConfirmUsrPost(true);
    int column = -1;
    for (int i = 0; i < grid->GridModel()->ColumnCount(); ++i)
        if (grid->GridModel()->ColumnField(i)->FieldName() == QLatin1String(field))
            column = i;
    ASSERT_GE(column, 0) << field;
    const TBookmark record = table->GetBookmark();
    int n = 0;
    for (const SavingKey &c : kSavingKeys) {
        const QString typed = text + QString::number(++n);
        SCOPED_TRACE(SavingKeyName(c));
        table->GotoBookmark(record);
        const QString before = stored();
        QApplication::setActiveWindow(grid->window());
        grid->setFocus();
        grid->SetSelectedIndex(column);
        QTest::keyClick(grid, Qt::Key_Insert); // the cell's editor, caret at the start
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, typed);
        PressAnswered(editor, c.key, c.mods, c.answer);
        if (c.answer == IDYES) {
            EXPECT_EQ(table->State(), c.key == Qt::Key_Insert ? dsInsert : dsBrowse);
            if (table->State() == dsInsert)
                table->Cancel();
            table->GotoBookmark(record);
            EXPECT_EQ(stored(), typed);
        } else if (c.answer == IDNO) {
            EXPECT_EQ(table->State(), dsEdit);
            EXPECT_EQ(table->FieldByName(QLatin1String(field))->AsString(), typed) << "kept as typed";
            EXPECT_EQ(stored(), before);
            if (auto *open = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
                QTest::keyClick(open, Qt::Key_Escape);
            table->Cancel();
        } else {
            EXPECT_EQ(table->State(), dsBrowse);
            EXPECT_EQ(stored(), before);
        }
        // The window goes on: the grid takes keys again.
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(table->State(), dsBrowse);
    }
    table->SetConfirmUsrPost(confirm);
}
