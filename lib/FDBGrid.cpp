#include "lib/FDBGrid.h"

#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MarkedRows.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/ui/MessageService.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QStyledItemDelegate>

namespace {

// Paints marked rows in the mark colour of the table, then lets the form colour the cell.
class MarkedRowDelegate : public QStyledItemDelegate {
public:
    explicit MarkedRowDelegate(TFDBGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (m_grid->IsRowMarked(index.row()))
            option->backgroundBrush = m_grid->MarkedRows()->MarkColor();
        if (m_grid->OnCellColor)
            m_grid->OnCellColor(index.row(), option->state.testFlag(QStyle::State_Selected), *option);
    }

private:
    TFDBGrid *m_grid;
};

} // namespace

TFDBGrid::TFDBGrid(QWidget *parent) : TCustomDBGrid(parent) {
    setItemDelegate(new MarkedRowDelegate(this));
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { TitleClicked(column, QApplication::keyboardModifiers()); });
    // The indicator marks instead of selecting rows: its presses are taken before the header
    // sees them (it would turn Shift and Ctrl into row selection).
    verticalHeader()->viewport()->installEventFilter(this);
}

TFDBGrid::~TFDBGrid() {
    if (m_fieldsInfo)
        m_fieldsInfo->UnregisterGrid(this);
}

void TFDBGrid::SetFieldsInfo(TFFieldsInfo *hub) {
    if (hub == m_fieldsInfo)
        return;
    if (m_fieldsInfo)
        m_fieldsInfo->UnregisterGrid(this);
    m_fieldsInfo = hub;
    if (hub)
        hub->RegisterGrid(this);
    RepaintTitles();
}

TMarkedRows *TFDBGrid::MarkedRows() const {
    auto *table = qobject_cast<TFTable *>(DataSet());
    return table ? table->MarkedRows() : nullptr;
}

bool TFDBGrid::IsRowMarked(int row) const {
    TMarkedRows *marks = MarkedRows();
    int position = 0;
    return marks && marks->Count() > 0 && marks->FindBookmark(GridModel()->RowBookmark(row), position);
}

bool TFDBGrid::IsTabStop(int column) const {
    TField *field = GridModel()->ColumnField(column);
    if (!field || !m_fieldsInfo || !m_fieldsInfo->IsLinkActive() || m_fieldsInfo->TabStopCount() == 0)
        return true;
    return m_fieldsInfo->GetTabStop(field->FieldName());
}

int TFDBGrid::NextTabStopColumn(int dataCol) const {
    for (int c = dataCol + 1; c < GridModel()->ColumnCount(); ++c)
        if (IsTabStop(c))
            return c;
    return dataCol;
}

void TFDBGrid::SelectColumnFrom(int dataCol) {
    SetSelectedIndex(NextTabStopColumn(dataCol - 1));
}

void TFDBGrid::RepaintTitles() {
    horizontalHeader()->viewport()->update();
}

void TFDBGrid::RepaintFieldTitles(const QString &) {
    RepaintTitles();
}

void TFDBGrid::UpdateTabStops() {
    RepaintTitles();
}

void TFDBGrid::TitleClicked(int column, Qt::KeyboardModifiers shift) {
    TField *field = GridModel()->ColumnField(column);
    if (!CanSortOnTitleClick() || !field || !IsDataNonBlobField(field))
        return;
    const bool add = shift.testFlag(Qt::ShiftModifier);
    const QString name = field->FieldName();
    int position = 0;
    const TSortState now = m_fieldsInfo->FindSortPos(name, position);
    TSortState next = m_fieldsInfo->NextSortState(name, add);
    if (next == now && position == 0)
        next = ssNotSorted;
    m_fieldsInfo->SetSortField(name, next, add);
    m_fieldsInfo->ReOrderDataSet();
    RepaintTitles();
}

void TFDBGrid::IndicatorPressed(int row, Qt::KeyboardModifiers shift) {
    TMarkedRows *marks = MarkedRows();
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    const TBookmark before = ds->GetBookmark();
    setCurrentIndex(GridModel()->index(row, SelectedIndex()));
    if (!marks)
        return;
    if (shift.testFlag(Qt::ShiftModifier))
        marks->MarkRange(before, ds->GetBookmark());
    else
        marks->SelectOnClick(shift);
    viewport()->update();
}

bool TFDBGrid::eventFilter(QObject *watched, QEvent *event) {
    if (watched == verticalHeader()->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const int row = verticalHeader()->logicalIndexAt(mouse->position().toPoint());
        if (row >= 0)
            IndicatorPressed(row, mouse->modifiers());
        return true;
    }
    return TCustomDBGrid::eventFilter(watched, event);
}

bool TFDBGrid::focusNextPrevChild(bool next) {
    // The physical Tab leaves the grid; Enter walks the columns (keyPressEvent).
    return QWidget::focusNextPrevChild(next);
}

void TFDBGrid::keyPressEvent(QKeyEvent *event) {
    if (state() == QAbstractItemView::EditingState) {
        TCustomDBGrid::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    bool consumed = false;
    try {
        consumed = HandleKey(key, event->modifiers());
    } catch (const EAbort &) {
        consumed = true;
    } catch (const Exception &e) {
        MessageService::show(e.Message(), QString(), mb::OK | mb::ICONERROR);
        consumed = true;
    }
    if (consumed) {
        event->accept();
        viewport()->update();
        return;
    }
    TCustomDBGrid::keyPressEvent(event);
}

bool TFDBGrid::HandleKey(int key, Qt::KeyboardModifiers shift) {
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return false;
    const bool ctrl = shift.testFlag(Qt::ControlModifier);
    const bool alt = shift.testFlag(Qt::AltModifier);
    const bool shifted = shift.testFlag(Qt::ShiftModifier);
    TMarkedRows *marks = MarkedRows();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (ctrl) {
            if (ds->State() == dsEdit || ds->State() == dsInsert)
                ds->Post();
            return true;
        }
        if (NextTabStopColumn(SelectedIndex()) == SelectedIndex()) {
            if (ds->State() == dsEdit || ds->State() == dsInsert || ds->State() == dsSetKey)
                ds->Post();
            else
                ds->Next();
            SelectColumnFrom(0);
        } else {
            SetSelectedIndex(NextTabStopColumn(SelectedIndex()));
        }
        return true;
    case Qt::Key_Up:
        if (ctrl)
            return false;
        if (alt) {
            if (marks)
                marks->Prior();
        } else {
            ds->Prior();
            if (shifted && marks)
                marks->ToggleCurrent();
        }
        return true;
    case Qt::Key_Down:
        if (ctrl)
            return false;
        if (alt) {
            if (marks)
                marks->Next();
        } else {
            if (shifted && marks)
                marks->ToggleCurrent();
            ds->Next(); // never appends at the last record
        }
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (ctrl) {
            key == Qt::Key_PageUp ? ds->First() : ds->Last();
            return true;
        }
        if (alt && marks) {
            key == Qt::Key_PageUp ? marks->First() : marks->Last();
            return true;
        }
        return false;
    case Qt::Key_End:
    case Qt::Key_Home:
        if (!ctrl)
            return false;
        key == Qt::Key_End ? ds->Next() : ds->Prior();
        return true;
    case Qt::Key_Insert:
        if (ctrl) {
            ds->Append();
            SelectColumnFrom(0);
        } else if (currentIndex().isValid()) {
            edit(currentIndex());
        }
        return true;
    case Qt::Key_Delete:
    case Qt::Key_Y:
        if (!ctrl)
            return false;
        if (!GridModel()->DataLink().ReadOnly() && !ds->IsEmpty() && ds->CanModify()) {
            if (marks && marks->Count() > 0)
                marks->DeleteMarked();
            else
                ds->Delete();
        }
        return true;
    case Qt::Key_N:
        if (!ctrl)
            return false;
        SelectColumnFrom(0);
        ds->Insert();
        return true;
    case Qt::Key_U:
        if (!ctrl)
            return false;
        ds->Cancel();
        ds->Refresh();
        return true;
    case Qt::Key_F8:
        if (shift == Qt::NoModifier) {
            if (marks)
                marks->ToggleCurrent();
            ds->Next();
            return true;
        }
        if (shift == Qt::ShiftModifier) {
            if (marks)
                marks->ClearIfAny();
            return true;
        }
        return false;
    default:
        return false;
    }
}
