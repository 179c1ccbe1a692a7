#pragma once
// What every data control of the forms (edit, check box, radio group, grid) shares: the field
// link, the marked records of the table under it, the field-information hub of its form, the
// keyboard variant, and the commands its key tables call (focus moves, record moves, new,
// delete, save, cancel, duplication, default values, continuous entry, marks).
//
// A command that needs a dataset does nothing without one. Errors of the dataset operations
// propagate; the key handlers of the controls show them (ShowException) and stay where they
// are.

#include "lib/FieldsInfo.h"
#include "lib/FocusNavigation.h"
#include "lib/MarkedRows.h"
#include "platform/ui/FieldDataLink.h"

#include <QtCore/QPointer>
#include <QtCore/QVariant>

#include <functional>

class QWidget;
class TDataSet;
class TFFieldsInfo;
class TField;

// The keyboard variant: imNew changes F2 and F5 of the edit.
enum TInterfaceMode { imOld, imNew };

// Veto of a duplication: the field (still holding its present value), the new value, and a
// flag that starts true; clearing it keeps the present value.
using TDuplicateQueryEvent = std::function<void(TField *field, const QVariant &newValue, bool &canRewrite)>;
// Fills a default value: of a plain control (TFEdit, TFCheckBox), and of a data control's field.
using TDefaultValueEvent = std::function<void(QObject *sender)>;
using TDefaultDBValueEvent = std::function<void(QObject *sender, TDataSet *dataSet, TField *field)>;
// May redirect the focus move of the Enter key.
using TKeyEnterPressEvent = std::function<void(QWidget *sender, QWidget *&nextControl)>;

// The marks of the TFTable under a control's data source; no store (and no marks) for any
// other dataset. The store is looked up again on every use, so a data source assigned after
// the control was made is found.
class TDataControlMarkedRows : public TInterfaceToMarkedRows {
public:
    explicit TDataControlMarkedRows(const TFieldDataLink &link) : m_link(link) {}
    TMarkedRows *ResolveMarkedRows() override;
    QColor RowColor(const QColor &defaultColor) override;
    void ClearIfAny() override;
    void ToggleCurrent() override;
    void DeleteMarked() override;
    bool Next() override;
    bool Prior() override;
    bool First() override;
    bool Last() override;
    int Count() override;
    bool IsCurrentMarked() override;

private:
    const TFieldDataLink &m_link;
};
using TEditMarkedRows = TDataControlMarkedRows;
using TCbMarkedRows = TDataControlMarkedRows;
using TRgMarkedRows = TDataControlMarkedRows;
using TGridMarkedRows = TDataControlMarkedRows;

class TFDataControl : public TDataAwareControl {
public:
    TFDataControl();
    ~TFDataControl() override;

    virtual QWidget *Widget() = 0;
    TFieldDataLink &DataLink() override { return m_link; }
    const TFieldDataLink &DataLink() const { return m_link; }
    TDataSource *DataSource() const { return m_link.DataSource(); }
    void SetDataSource(TDataSource *source) { m_link.SetDataSource(source); }
    TDataSet *DataSet() const { return m_link.DataSet(); }
    // The field the control shows (a grid: its selected column's field).
    virtual TField *ControlField() const { return m_link.Field(); }
    TInterfaceToMarkedRows *MarkedRowsAdapter() { return &m_marks; }
    TFFieldsInfo *FieldsInfo() const { return m_fieldsInfo; }
    virtual void SetFieldsInfo(TFFieldsInfo *fieldsInfo);
    TInterfaceMode InterfaceMode() const { return m_interfaceMode; }
    void SetInterfaceMode(TInterfaceMode mode) { m_interfaceMode = mode; }

    // The Designer properties ("dataSource" names the data source for BindDataControls).
    QString dataSourceName() const { return m_dataSourceName; }
    void setDataSourceName(const QString &name) { m_dataSourceName = name; }
    QString dataField() const { return m_link.FieldName(); }
    void setDataField(const QString &name) { m_link.SetFieldName(name); }
    int interfaceModeValue() const { return int(m_interfaceMode); }
    void setInterfaceModeValue(int mode) { m_interfaceMode = mode == imNew ? imNew : imOld; }

    TDuplicateQueryEvent OnDuplicateQuery;
    TDefaultDBValueEvent OnDefaultDBValue;

    // Nothing without OnDefaultDBValue or field; else the dataset enters edit state (unless it
    // is inserting) and OnDefaultDBValue(control, dataset, field) fills the value.
    virtual void DoDefaultDBValue(TField *field);

    // --- commands of the key tables ---------------------------------------------------------
    // Writes what the user put into the control into the field before the focus or the record
    // moves; false (after the field's error was shown) when the field refuses it. The input
    // then stays in the control and the record stays in edit.
    bool CommitInput();
    // FindNextControl in the direction, focused; the control found.
    QWidget *FocusTo(TFocusDirection direction);
    void BackOne();
    void ForwardOne();
    void PriorRecord();
    void NextRecord();
    void FirstRecord();
    void LastRecord();
    void NewRecord(bool append);
    void InsertOnly();
    void DeleteRecords();
    void CancelRecord();
    void CancelAndRefresh();
    // SaveTableChanges after the typed text; false when the text was refused (a refused save
    // goes on to the caller).
    bool Save();
    void NextRecordFirstControl();
    void DefaultValue() { DoDefaultDBValue(ControlField()); }
    // The dataset exists, the control is not read-only and the field may be duplicated.
    bool CanDuplicate() const;
    // Copies the previous record's value; on success the focus moves on.
    void Duplicate();
    void ContinuousEntry();
    void ToggleMark();
    void ClearMarks() { m_marks.ClearIfAny(); }
    void FirstMark() { m_marks.First(); }
    void LastMark() { m_marks.Last(); }
    void NextMark() { m_marks.Next(); }
    void PriorMark() { m_marks.Prior(); }
    // Whether the control's own input refuses changes (its ReadOnly).
    virtual bool IsReadOnly() const { return m_link.ReadOnly(); }

protected:
    // The key-table helpers shared by the controls.
    // Puts the dataset into edit state for input that changes the value, keeping the caret and
    // selection of an edit; beeps and answers false when the field or dataset is read-only.
    // False too when the edit's start found the field changed by another station (the link's
    // Edit): the input is not applied to a value the user did not see.
    bool EnsureEditing();
    virtual void SaveInputState() {}
    virtual void RestoreInputState() {}
    // The edit's start showed a value another station stored meanwhile, in place of the one the
    // user typed at.
    virtual void ValueChangedMeanwhile() {}

    TFieldDataLink m_link;
    TDataControlMarkedRows m_marks;
    QPointer<TFFieldsInfo> m_fieldsInfo;
    TInterfaceMode m_interfaceMode = imOld;
    QString m_dataSourceName;
};

// The field of a data control (a grid: its selected field); nullptr for nil or any other
// widget. A radio button or in-place editor counts as its data control parent.
TField *GetControlField(QWidget *control);
// The data control a widget belongs to (itself, or the data control parent of a radio button
// or in-place editor); nullptr for other widgets.
TFDataControl *DataControlOf(QWidget *control);
