#pragma once
// TFieldDataLink: the link between one control and one field of a data source. It finds the
// field by name whenever the dataset opens or its layout changes, follows the dataset's state
// and current record, and tells the control through its callbacks:
//   OnDataChange     the field's value (or the whole record) changed: show it again
//   OnEditingChange  the dataset entered or left edit/insert state
//   OnActiveChange   the dataset opened or closed
//   OnUpdateData     the dataset is about to post: write the typed text into the field
//   OnFocusControl   the field asked its control to take the focus
// A control marks typed input with Modified(); the mark is dropped whenever the field shows a
// new value, so OnUpdateData runs only for input the user actually typed.

#include "platform/db/TDataLink.h"
#include "platform/db/TField.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>
#include <vector>

class TFieldDataLink : public TDataLink {
public:
    const QString &FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);
    // The field of the open dataset; nullptr when closed or when no field has the name.
    TField *Field() const { return m_field; }
    // Whether typed input can reach the field now or after an automatic Edit.
    bool CanModify() const;
    // Puts the dataset into edit state (AutoEdit of the data source) when input begins;
    // true when the field can then take the value. A refused edit (the record another user
    // holds, or gone) raises its error once per attempt: until the record, the dataset's state
    // or the attempt changes (NewAttempt), the keys that follow are refused without it (false).
    // The edit's start reads the record anew: when the field then holds another text than the
    // control showed (another station changed the record meanwhile), the control shows the
    // stored value, the user is told once, and the answer is false with ChangedMeanwhile(): the
    // key must not land on a text the user did not see. The record stays in edit, so the key
    // typed next applies to the value shown.
    bool Edit();
    // Whether the last Edit found the field changed meanwhile.
    bool ChangedMeanwhile() const { return m_changedMeanwhile; }
    // The user starts another attempt to edit (the control took the focus).
    void NewAttempt() { m_editRefused = false; }
    bool IsModified() const { return m_modified; }
    // The control's input differs from the field.
    void Modified() { m_modified = true; }
    // Shows the field again and forgets typed input.
    void Reset();

    std::function<void()> OnDataChange;
    std::function<void()> OnEditingChange;
    std::function<void()> OnActiveChange;
    std::function<void()> OnUpdateData;
    std::function<void()> OnFocusControl;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField *field) override;
    void UpdateData() override;
    void FocusControl(TField *field) override;

private:
    void UpdateField();
    // OnDataChange; when the field cannot be read, OnDataChange again with no field.
    void ShowField();
    static void Fire(const std::function<void()> &handler) {
        if (handler)
            handler();
    }

    QString m_fieldName;
    QPointer<TField> m_field;
    // The field's text when the control was last told to show it; none when it had no value to
    // show (no field, or a record that cannot be read).
    std::optional<QString> m_shown;
    bool m_modified = false;
    bool m_editRefused = false;
    bool m_changedMeanwhile = false;
};

// After the start of an edit that read the field's record anew (the dataset's Edit from browse
// state): whether the field no longer holds `shown`, the text the user saw and typed over,
// because another station changed the record and committed it meanwhile. If so the user is told
// (by this call, so once): what he typed is not written over a value he never saw, and he types
// his change again over the value stored.
bool RefuseInputOverChangedText(const TField *field, const QString &shown);

// A widget that shows a field: the form's binding (BindDataControls) reaches its link through
// this interface. The widget's "dataSource" property names the data source, "dataField" the
// field.
class TDataAwareControl {
public:
    virtual ~TDataAwareControl() = default;
    virtual TFieldDataLink &DataLink() = 0;
    // The binding's one step; a control that keeps more than its link (a grid's model) adds it.
    virtual void BindDataSource(TDataSource *source) { DataLink().SetDataSource(source); }
};

// A control that follows a whole data source rather than one field (a navigator); bound by
// the name in its "dataSource" property like the data-aware controls.
class TDataSourceControl {
public:
    virtual ~TDataSourceControl() = default;
    virtual void BindDataSource(TDataSource *source) = 0;
};

class QObject;
class QWidget;

// The one binding of a form's data controls: every data-aware control and every data-source
// control under the form is bound to the source its "dataSource" property names (by object
// name, without regard to case). A name that matches none of the sources leaves the control
// unbound and is a warning of the log ("varnel.ui"), listed in the answer as
// "control: dataSource name".
struct TDataBinding {
    int Bound = 0;
    QStringList Unmatched;
};
TDataBinding BindDataControls(QWidget *form, const std::vector<TDataSource *> &sources);
// The same over the TDataSource children of a data module; the number of controls bound.
int BindDataControls(QWidget *form, const QObject *dataModule);
// Every data-aware control, data-source control and data grid under the form follows no data
// source any more (a form that closes lets its controls go before it is destroyed).
void UnbindDataControls(QWidget *form);
// The data-aware controls under the form whose "dataField" names a field that their open
// dataset lacks, as "control: dataField name"; each is a warning of the log. Controls whose
// dataset is closed are not judged.
QStringList CheckDataFields(QWidget *form);
