/*
 * Carries out the keyboard commands of data controls on the dataset behind their field link. Focus
 * moves and saves first pass through CommitInput, which writes typed input to the field and can
 * stop them; record moves go straight to the dataset. Input that changes a value goes through
 * EnsureEditing, which starts the edit. Mark commands are forwarded to the store found under the
 * data source, and the two functions at the end lead from a plain widget back to its data control
 * and field.
 */
#include "lib/DataControl.h"

#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/FieldsInfo.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/ControlEvents.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

// --- marks ----------------------------------------------------------------------------------

TMarkedRows *TDataControlMarkedRows::ResolveMarkedRows() {
    // Overwrites m_markedRows even with null, so a store found under an earlier data source is not
    // kept. Callers must test the result.
    m_markedRows = MarkedRowsOf(m_link.DataSource());
    return m_markedRows;
}

QColor TDataControlMarkedRows::RowColor(const QColor &defaultColor) {
    TMarkedRows *rows = ResolveMarkedRows();
    return rows && rows->IsCurrentMarked() ? rows->MarkColor() : defaultColor;
}

void TDataControlMarkedRows::ClearIfAny() {
    if (TMarkedRows *rows = ResolveMarkedRows())
        rows->ClearIfAny();
}

void TDataControlMarkedRows::ToggleCurrent() {
    if (TMarkedRows *rows = ResolveMarkedRows())
        rows->ToggleCurrent();
}

void TDataControlMarkedRows::DeleteMarked() {
    if (TMarkedRows *rows = ResolveMarkedRows())
        rows->DeleteMarked();
}

bool TDataControlMarkedRows::Next() {
    TMarkedRows *rows = ResolveMarkedRows();
    return rows && rows->Next();
}

bool TDataControlMarkedRows::Prior() {
    TMarkedRows *rows = ResolveMarkedRows();
    return rows && rows->Prior();
}

bool TDataControlMarkedRows::First() {
    TMarkedRows *rows = ResolveMarkedRows();
    return rows && rows->First();
}

bool TDataControlMarkedRows::Last() {
    TMarkedRows *rows = ResolveMarkedRows();
    return rows && rows->Last();
}

int TDataControlMarkedRows::Count() {
    TMarkedRows *rows = ResolveMarkedRows();
    return rows ? rows->Count() : 0;
}

bool TDataControlMarkedRows::IsCurrentMarked() {
    TMarkedRows *rows = ResolveMarkedRows();
    return rows && rows->IsCurrentMarked();
}

// --- the control ----------------------------------------------------------------------------

TFDataControl::TFDataControl() : m_marks(m_link) {}

TFDataControl::~TFDataControl() = default;

void TFDataControl::SetFieldsInfo(TFFieldsInfo *fieldsInfo) {
    m_fieldsInfo = fieldsInfo;
    Widget()->update();
}

void TFDataControl::DoDefaultDBValue(TField *field) {
    if (!OnDefaultDBValue || !field || !field->DataSet())
        return;
    TDataSet *dataSet = field->DataSet();
    if (dataSet->State() != dsInsert)
        dataSet->Edit();
    OnDefaultDBValue(Widget(), dataSet, field);
}

QWidget *TFDataControl::FocusTo(TFocusDirection direction) {
    QWidget *target = FindNextControl(Widget(), direction);
    // Input is committed only when the focus would really leave this control. On refusal the
    // control itself is returned, so the caller still learns where the focus is.
    if (target != Widget() && !CommitInput())
        return Widget();
    target->setFocus(Qt::OtherFocusReason);
    return target;
}

bool TFDataControl::CommitInput() {
    if (!m_link.IsModified())
        return true;
    try {
        m_link.UpdateRecord();
        return true;
    } catch (const std::exception &error) {
        ShowException(error);
        return false;
    }
}

bool TFDataControl::EnsureEditing() {
    if (m_link.Editing() && m_link.CanModify())
        return true;
    // The caret and selection are saved before Edit, since starting the edit may reload the
    // control. They are restored only after the ChangedMeanwhile test, because they belong to the
    // old text and not to a newly shown value.
    SaveInputState();
    const bool editing = m_link.Edit();
    if (m_link.ChangedMeanwhile()) {
        // The edit's start found the value changed by another station: the control shows the
        // stored value (the user told), and the key that started the edit is not applied.
        ValueChangedMeanwhile();
        return false;
    }
    RestoreInputState();
    if (!editing)
        QApplication::beep();
    return editing;
}

void TFDataControl::BackOne() {
    if (TDataSet *ds = DataSet())
        ds->MoveBy(-1);
}

void TFDataControl::ForwardOne() {
    if (TDataSet *ds = DataSet())
        ds->MoveBy(1);
}

void TFDataControl::PriorRecord() {
    if (TDataSet *ds = DataSet())
        ds->Prior();
}

void TFDataControl::NextRecord() {
    if (TDataSet *ds = DataSet())
        ds->Next();
}

void TFDataControl::FirstRecord() {
    if (TDataSet *ds = DataSet())
        ds->First();
}

void TFDataControl::LastRecord() {
    if (TDataSet *ds = DataSet())
        ds->Last();
}

void TFDataControl::NewRecord(bool append) {
    TDataSet *ds = DataSet();
    if (!ds)
        return;
    // The focus moves before the insertion, so pending input is committed to the record being
    // left. The field for the default value is looked up afterwards, from the control that FocusTo
    // returned.
    QWidget *first = FocusTo(fdFirst);
    if (append)
        ds->Append();
    else
        ds->Insert();
    DoDefaultDBValue(GetControlField(first));
}

void TFDataControl::InsertOnly() {
    if (TDataSet *ds = DataSet())
        ds->Insert();
}

void TFDataControl::DeleteRecords() {
    TDataSet *ds = DataSet();
    if (!ds)
        return;
    if (IsReadOnly() || IsTableEmpty(ds) || !ds->CanModify()) {
        QApplication::beep();
        return;
    }
    // Marks take precedence over the current record: with two records marked and the cursor on a
    // third, the marked ones are deleted. A count of 0, also given when there is no store, deletes
    // the current record.
    if (m_marks.Count() >= 1)
        m_marks.DeleteMarked();
    else
        ds->Delete();
}

void TFDataControl::CancelRecord() {
    TDataSet *ds = DataSet();
    if (ds && ds->State() != dsBrowse)
        ds->Cancel();
}

void TFDataControl::CancelAndRefresh() {
    if (TDataSet *ds = DataSet()) {
        CancelRecord();
        ds->Refresh();
    }
}

bool TFDataControl::Save() {
    // The order matters: typed text must reach the field before the table is saved, and a refused
    // text skips the save.
    return CommitInput() && SaveTableChanges(DataSet());
}

void TFDataControl::NextRecordFirstControl() {
    NextRecord();
    FocusTo(fdFirst);
}

bool TFDataControl::CanDuplicate() const {
    return DataSet() && !IsReadOnly() && CanDuplicateField(ControlField());
}

void TFDataControl::Duplicate() {
    if (!CanDuplicate())
        return;
    if (DuplicateFieldValue(DataSet(), ControlField(), OnDuplicateQuery))
        FocusTo(fdNext);
}

void TFDataControl::ContinuousEntry() {
    TDataSet *ds = DataSet();
    if (!ds || !ds->CanModify())
        return;
    auto isEdit = [](QWidget *w) { return w && w->inherits("TFDBEdit"); };
    if (auto *table = qobject_cast<TFTable *>(ds)) {
        if (table->ExMode() & emNoInsert)
            return;
        QWidget *first = FindNextControl(Widget(), fdFirst);
        // On a TFTable the command is a toggle. Switching append mode on moves the focus to the
        // first control beforehand; switching it off leaves the focus alone. The mode is read
        // again after SetAppendMode, so the default value is filled only if the mode is really on
        // and the first control is a TFDBEdit.
        if (!table->AppendMode())
            first = FocusTo(fdFirst);
        table->SetAppendMode(!table->AppendMode());
        if (table->AppendMode() && isEdit(first))
            DoDefaultDBValue(GetControlField(first));
        return;
    }
    QWidget *first = FocusTo(fdFirst);
    ds->Insert();
    if (isEdit(first))
        DoDefaultDBValue(GetControlField(first));
}

void TFDataControl::ToggleMark() {
    // The mark is set before the move, so repeating the command marks consecutive records. The
    // move goes to the next record, not to the next marked one.
    m_marks.ToggleCurrent();
    NextRecord();
}

TFDataControl *DataControlOf(QWidget *control) {
    if (!control)
        return nullptr;
    if (auto *own = dynamic_cast<TFDataControl *>(control))
        return own;
    QWidget *parent = control->parentWidget();
    // A child of a scroll area sits on its viewport, so one more step up is needed: from in-place
    // editor to viewport to grid. Otherwise only the direct parent is tried, and deeper nesting
    // gives nullptr.
    if (parent && parent->objectName() == QLatin1String("qt_scrollarea_viewport"))
        parent = parent->parentWidget();
    return parent ? dynamic_cast<TFDataControl *>(parent) : nullptr;
}

TField *GetControlField(QWidget *control) {
    TFDataControl *data = DataControlOf(control);
    return data ? data->ControlField() : nullptr;
}
