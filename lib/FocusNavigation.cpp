/*
 * Chooses which widget of a window gets the focus next and fills a field from the record before
 * it. A focus request first settles whether field marks govern the choice, then walks either the
 * deduplicated focus chain or the screen positions; both searches put candidates through the same
 * filter, and a failed search hands back the starting control. The duplicating routine is
 * separate: it cancels the open record, reads the neighbouring one and reopens the record with its
 * saved contents, so its steps depend strictly on their order.
 */
#include "lib/FocusNavigation.h"

#include "lib/DataControl.h"
#include "lib/DataSetUtils.h"
#include "lib/FieldsInfo.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTreeView>

#include <climits>
#include <optional>

namespace {

// Matches by meta-object class name, so subclasses count too; renaming one of these classes would
// change the answer without a compile error.
bool IsTabMarkClass(const QWidget *w) {
    return w->inherits("TFDBEdit") || w->inherits("TFDBCheckBox") || w->inherits("TFDBRadioGroup");
}

QString DataFieldOf(QWidget *w) {
    TFDataControl *control = DataControlOf(w);
    return control ? control->DataLink().FieldName() : QString();
}

// Every focusable widget of the window in focus-chain order; the radio buttons of a radio
// group (and editors inside a data control) stand for the group, once.
std::vector<QWidget *> TabOrderList(QWidget *window) {
    std::vector<QWidget *> list;
    // The focus chain is a ring, so the walk ends on coming back to the window, which is itself
    // never listed.
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (!window->isAncestorOf(w))
            continue;
        QWidget *entry = w;
        if (TFDataControl *control = DataControlOf(w))
            entry = control->Widget();
        else if (w->focusPolicy() == Qt::NoFocus)
            continue;
        // Several inner widgets can map to one data control; keeping the first occurrence
        // preserves the chain order.
        if (std::find(list.begin(), list.end(), entry) == list.end())
            list.push_back(entry);
    }
    return list;
}

// The hub that decides the tab-mark mode, or nullptr when the mode is off.
TFFieldsInfo *TabMarkHub(QWidget *control) {
    if (!control || !control->inherits("TFDBEdit"))
        return nullptr;
    TFFieldsInfo *hub = DataControlOf(control)->FieldsInfo();
    if (!hub || hub->TabStopCount() <= 0)
        return nullptr;
    // One shown field with a mark is enough. Without this test, marks on fields absent from the
    // form would make the filter refuse every edit, check box and radio group.
    for (QWidget *w : control->window()->findChildren<QWidget *>()) {
        if (IsTabMarkClass(w) && !DataFieldOf(w).isEmpty() && hub->GetTabStop(DataFieldOf(w)))
            return hub;
    }
    return nullptr;
}

bool PassesFilter(QWidget *candidate, QWidget *window, TFFieldsInfo *tabMarks) {
    // Visibility is judged relative to the window, so the answer does not depend on the window
    // itself being shown yet.
    if (!candidate->isVisibleTo(window) || !candidate->isEnabled())
        return false;
    if (qobject_cast<QPushButton *>(candidate) || qobject_cast<QTableView *>(candidate) ||
        qobject_cast<QTreeView *>(candidate))
        return false;
    // The mark replaces the focus policy test: an unmarked field is refused even if Tab could
    // reach it.
    if (tabMarks && IsTabMarkClass(candidate))
        return tabMarks->GetTabStop(DataFieldOf(candidate));
    return (candidate->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

QWidget *SearchTabOrder(QWidget *control, QWidget *window, bool forward, bool fromControl,
                        TFFieldsInfo *tabMarks) {
    const std::vector<QWidget *> list = TabOrderList(window);
    if (list.empty())
        return nullptr;
    const int last = int(list.size()) - 1;
    int start = -1;
    if (fromControl) {
        // The list holds the data control's widget, not its inner editor, so the editor is mapped
        // first or the lookup would miss it.
        QWidget *own = DataControlOf(control) ? DataControlOf(control)->Widget() : control;
        const auto it = std::find(list.begin(), list.end(), own);
        if (it != list.end())
            start = int(it - list.begin());
    }
    const bool given = start >= 0;
    // With no starting entry the search begins one step outside the list and wraps once. For three
    // entries going forward, start is 2 and the loop tests 0, 1, 2. A control not found in the
    // list is treated the same way.
    if (!given)
        start = forward ? last : 0;
    int i = start;
    do {
        if (forward) {
            if (++i > last) {
                if (given)
                    return nullptr;
                i = 0;
            }
        } else {
            if (i == 0) {
                if (given)
                    return nullptr;
                i = last;
            } else {
                --i;
            }
        }
        if (PassesFilter(list[std::size_t(i)], window, tabMarks))
            return list[std::size_t(i)];
    } while (i != start);
    return nullptr;
}

QWidget *SearchByPosition(QWidget *control, QWidget *window, bool above, TFFieldsInfo *tabMarks) {
    QWidget *own = DataControlOf(control) ? DataControlOf(control)->Widget() : control;
    const QPoint origin = own->mapToGlobal(QPoint(0, 0));
    const qint32 top = origin.y(), left = origin.x(), right = left + own->width();
    const qint32 height = own->height();
    qint32 bestGap = 1073741823, bestLeft = INT_MAX;
    QWidget *best = nullptr;
    for (QWidget *c : TabOrderList(window)) {
        if (c == own)
            continue;
        const QPoint o = c->mapToGlobal(QPoint(0, 0));
        // The 4 pixels let neighbours touch or overlap slightly. With top 100, a candidate at y 78
        // and 24 high ends at 102, giving a gap of 100 - 98 = 2, so it still counts as above.
        const qint32 gap = above ? top - (o.y() + c->height() - 4) : o.y() - (top + height - 4);
        // Candidates must share at least 2 pixels of width with the control; equal gaps go to the
        // leftmost.
        const qint32 overlap = std::min(right, o.x() + c->width()) - std::max(left, o.x());
        if (overlap < 2 || gap <= 0 || !PassesFilter(c, window, tabMarks))
            continue;
        if (gap < bestGap || (gap == bestGap && o.x() < bestLeft)) {
            bestGap = gap;
            bestLeft = o.x();
            best = c;
        }
    }
    return best;
}

} // namespace

QWidget *FindNextControl(QWidget *control, int direction) {
    if (!control || direction < fdFirst || direction > fdBelow)
        return control;
    QWidget *window = control->window();
    // The mark test looks at the widget's class, so an inner editor is first replaced by its data
    // control.
    TFFieldsInfo *tabMarks = TabMarkHub(DataControlOf(control) ? DataControlOf(control)->Widget() : control);
    QWidget *found = nullptr;
    switch (direction) {
    case fdFirst:
    case fdLast:
        found = SearchTabOrder(control, window, direction == fdFirst, false, tabMarks);
        break;
    case fdNext:
    case fdPrior:
        found = SearchTabOrder(control, window, direction == fdNext, true, tabMarks);
        break;
    default:
        found = SearchByPosition(control, window, direction == fdAbove, tabMarks);
        break;
    }
    return found ? found : control;
}

void GetDataControlInfo(QWidget *control, TInterfaceToMarkedRows *&adapter, TFFieldsInfo *&fieldsInfo,
                        TField *&field) {
    adapter = nullptr;
    fieldsInfo = nullptr;
    field = nullptr;
    if (TFDataControl *data = DataControlOf(control)) {
        adapter = data->MarkedRowsAdapter();
        fieldsInfo = data->FieldsInfo();
        field = data->ControlField();
    }
}

void GetActiveDataControlInfo(TInterfaceToMarkedRows *&adapter, TFFieldsInfo *&fieldsInfo, TField *&field) {
    GetDataControlInfo(QApplication::focusWidget(), adapter, fieldsInfo, field);
}

bool DuplicateFieldValue(TDataSet *dataSet, TField *field, const TDuplicateQuery &query) {
    if (!dataSet || !CanDuplicateField(field))
        return false;
    // Stays unset when there is no previous record, which differs from a previous record holding a
    // null value.
    std::optional<QVariant> value;
    dataSet->DisableControls();
    dataSet->SetTag(100);
    try {
        // Contents and state are captured before Cancel, which discards both.
        const QVariantList typed = RecordToVariant(dataSet);
        bool wasEdit = dataSet->State() == dsEdit;
        const bool wasInsert = dataSet->State() == dsInsert;
        const bool atEnd = wasInsert && (dataSet->Eof() || dataSet->Appending());
        dataSet->Cancel();
        if (atEnd) {
            // The cancel leaves the dataset where the record was started.
            dataSet->Last();
            if (!dataSet->IsEmpty())
                value = field->Value();
        } else if (dataSet->MoveBy(-1) == -1) {
            value = field->Value();
            dataSet->MoveBy(1);
            // A record that was only being browsed must enter edit mode to receive the value.
            if (!wasInsert)
                wasEdit = true;
        }
        if (wasEdit)
            dataSet->Edit();
        else if (atEnd)
            dataSet->Append();
        else if (wasInsert)
            dataSet->Insert();
        if (wasEdit || atEnd || wasInsert)
            VariantToRecord(dataSet, typed);
    } catch (...) {
        dataSet->SetTag(0);
        dataSet->EnableControls();
        throw;
    }
    dataSet->SetTag(0);
    dataSet->EnableControls();
    if (!value)
        return false;
    bool accept = true;
    // The record is already reopened here, so a refusal only skips the write. An empty query
    // counts as consent.
    if (query)
        query(field, *value, accept);
    if (!accept)
        return false;
    field->SetValue(*value);
    return true;
}
