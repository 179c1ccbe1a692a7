/*
 * Gives the data grid the drawing, sorting and keys for a table of converted numbers. The delegate
 * colours a cell by its text alone. A click on a title leads to SortByColumn, whose mark stays
 * until ClearSortMark, so whoever restores the table's own order must call that too. Keys not used
 * here go on to the base class.
 */
#include "telvor/TelGrid.h"

#include "platform/db/TField.h"
#include "platform/db/TTable.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QStyledItemDelegate>

namespace {

// Draws the text of a failed number in red.
class FailedNumberDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base call comes first because it fills in the text tested here. Both palette roles are
    // set so that the number stays red in a selected cell.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->text.startsWith(u'{')) {
            option->palette.setColor(QPalette::Text, Qt::red);
            option->palette.setColor(QPalette::HighlightedText, Qt::red);
        }
    }
};

} // namespace

TTelGrid::TTelGrid(QWidget *parent) : TCustomDBGrid(parent) {
    setItemDelegate(new FailedNumberDelegate(this));
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TTelGrid::SortByColumn);
}

void TTelGrid::SortByColumn(int column) {
    auto *table = qobject_cast<TTable *>(DataSet());
    TField *field = GridModel()->ColumnField(column);
    if (!table || !field || !table->Active())
        return;
    const QString index = QStringLiteral("ix") + field->FieldName();
    table->CheckBrowseMode();
    table->UpdateIndexDefs();
    // The first click on a title makes the index, such as "ixNazev" for Nazev; later clicks reuse
    // it.
    if (!table->IndexDefs()->Find(index) && !table->IsTemporaryIndex(index))
        table->AddTemporaryIndex(index, field->FieldName(), ixCaseInsensitive);
    table->SetIndexName(index);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(column, Qt::AscendingOrder);
}

void TTelGrid::ClearSortMark() {
    horizontalHeader()->setSortIndicatorShown(false);
}

void TTelGrid::keyPressEvent(QKeyEvent *event) {
    if (event->modifiers() == Qt::NoModifier) {
        // Used up even without a current cell, so the base class does not see the key.
        if (event->key() == Qt::Key_Insert) {
            if (currentIndex().isValid())
                edit(currentIndex());
            return;
        }
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState) {
            if (currentIndex().isValid())
                edit(currentIndex());
            return;
        }
        if (event->key() == Qt::Key_F9) {
            if (TDataSet *data = DataSet(); data && (data->State() == dsEdit || data->State() == dsInsert))
                data->Post();
            return;
        }
    }
    TCustomDBGrid::keyPressEvent(event);
}

void TTelGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) {
    TCustomDBGrid::closeEditor(editor, hint);
    // A refused value sends no Edited and does not move on.
    if (LastEditRefused())
        return;
    emit Edited();
    // Enter in the cell editor moves on to the next cell of the row.
    const QModelIndex here = currentIndex();
    // SubmitModelCache is the delegate's hint for Enter; Tab and Escape bring others. In the last
    // column the current cell stays.
    if (hint == QAbstractItemDelegate::SubmitModelCache && here.isValid() &&
        here.column() + 1 < model()->columnCount())
        setCurrentIndex(here.siblingAtColumn(here.column() + 1));
}
