/*
 * Keeps a control in step with one field and connects a form's controls to their data sources.
 * Activation, layout and name changes look the field up again; these and record changes end in
 * ShowField, which notes the field's text and fires OnDataChange. Edit compares that noted text
 * with the field once the record has been read anew. The functions at the end walk a form's
 * widgets to bind them, release them or report field names that are not found.
 */
#include "platform/ui/FieldDataLink.h"

#include "platform/db/DbConsts.h"
#include "platform/db/TDataSet.h"
#include "platform/ui/Logging.h"
#include "platform/ui/MessageService.h"

#include <QtCore/QScopedValueRollback>

void TFieldDataLink::SetFieldName(const QString &name) {
    // Setting the same name again keeps typed input, because UpdateField would drop the modified
    // mark.
    if (name == m_fieldName)
        return;
    m_fieldName = name;
    UpdateField();
}

bool TFieldDataLink::CanModify() const {
    return !ReadOnly() && m_field && m_field->CanModify();
}

bool TFieldDataLink::Edit() {
    m_changedMeanwhile = false;
    if (CanModify() && !Editing()) {
        if (m_editRefused)
            return false;
        // Copied first, because the record read by the edit's start passes through ShowField,
        // which overwrites m_shown; compared with that, the field would seem unchanged.
        const std::optional<QString> shown = m_shown;
        const bool fromBrowse = DataSet()->State() == dsBrowse;
        try {
            TDataLink::Edit();
        } catch (...) {
            // Set after the attempt has failed, since a notification arriving during it can clear
            // the flag.
            m_editRefused = true;
            throw;
        }
        // The record read anew was shown by the edit's start (RecordChanged).
        if (fromBrowse && shown && DataSet()->State() == dsEdit && m_field &&
            RefuseInputOverChangedText(m_field, *shown)) {
            // The dataset is already in edit here, so the next call skips this block and answers
            // true while the field stays writable.
            m_changedMeanwhile = true;
            return false;
        }
    }
    return Editing() && CanModify();
}

bool RefuseInputOverChangedText(const TField *field, const QString &shown) {
    QString stored;
    try {
        stored = field->Text();
    } catch (const std::exception &e) {
        // The unreadable field leaves stored empty: with "12" shown it counts as changed, with an
        // empty text shown it does not.
        qCWarning(lcUi).noquote() << "the field" << field->FieldName()
                                  << "read anew shows nothing:" << e.what();
    }
    if (stored == shown)
        return false;
    MessageService::show(DbMessage(dbmsg::ChangedMeanwhile, field->DisplayName()), QString(),
                         mb::OK | mb::ICONWARNING);
    return true;
}

void TFieldDataLink::Reset() {
    m_modified = false;
    ShowField();
}

void TFieldDataLink::ActiveChanged() {
    m_editRefused = false;
    UpdateField();
    Fire(OnActiveChange);
}

void TFieldDataLink::EditingChanged() {
    m_editRefused = false;
    Fire(OnEditingChange);
}

void TFieldDataLink::LayoutChanged() {
    UpdateField();
}

void TFieldDataLink::RecordChanged(TField *field) {
    if (field == nullptr)
        m_editRefused = false; // another record, or the records read anew
    // A null field means the whole record. News of another field leaves this control's typed input
    // alone.
    if (field == nullptr || field == m_field) {
        m_modified = false;
        ShowField();
    }
}

void TFieldDataLink::UpdateData() {
    if (m_modified && m_field) {
        Fire(OnUpdateData);
        // Reached only when the handler returns: if it throws, this line does not drop the mark.
        m_modified = false;
    }
}

void TFieldDataLink::FocusControl(TField *field) {
    if (field && field == m_field)
        Fire(OnFocusControl);
}

void TFieldDataLink::UpdateField() {
    TDataSet *dataSet = Active() ? DataSet() : nullptr;
    m_field = dataSet && !m_fieldName.isEmpty() ? dataSet->FindField(m_fieldName) : nullptr;
    m_modified = false;
    ShowField();
}

void TFieldDataLink::ShowField() {
    // Cleared first, so a failed read leaves no text and Edit then skips its comparison.
    m_shown.reset();
    if (m_field) {
        try {
            m_shown = m_field->Text();
        } catch (const std::exception &) {
            // No value to show (below).
        }
    }
    try {
        Fire(OnDataChange);
    } catch (const std::exception &e) {
        // The record cannot be read (another station deleted it under the cursor): the control
        // shows no value, as for no field, and the refresh that told it ends nothing.
        qCWarning(lcUi).noquote() << "a control of" << m_fieldName << "shows no value:" << e.what();
        // Field() answers null during the second call, so the control draws itself as without a
        // field; the pointer comes back when the scope ends.
        const QScopedValueRollback<QPointer<TField>> noField(m_field, nullptr);
        try {
            Fire(OnDataChange);
        } catch (const std::exception &again) {
            qCWarning(lcUi).noquote() << "a control of" << m_fieldName << "shows nothing:" << again.what();
        }
    }
}

#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/DBGridModel.h"
#include "platform/ui/Logging.h"

#include <QtWidgets/QWidget>

TDataBinding BindDataControls(QWidget *form, const std::vector<TDataSource *> &sources) {
    TDataBinding binding;
    if (!form)
        return binding;
    for (QWidget *widget : form->findChildren<QWidget *>()) {
        auto *control = dynamic_cast<TDataAwareControl *>(widget);
        auto *sourceControl = dynamic_cast<TDataSourceControl *>(widget);
        const QString name = widget->property("dataSource").toString();
        if ((!control && !sourceControl) || name.isEmpty())
            continue;
        TDataSource *found = nullptr;
        // The first source with the name wins, so the order of the list decides between
        // duplicates.
        for (TDataSource *source : sources)
            if (source && source->objectName().compare(name, Qt::CaseInsensitive) == 0) {
                found = source;
                break;
            }
        if (!found) {
            const QString text = widget->objectName() + QStringLiteral(": dataSource ") + name;
            qCWarning(lcUi).noquote()
                << "data control of" << form->objectName() << "bound to nothing:" << text;
            binding.Unmatched << text;
            continue;
        }
        // A widget with both interfaces is bound once, through the field one, and counts once.
        if (control)
            control->BindDataSource(found);
        else
            sourceControl->BindDataSource(found);
        ++binding.Bound;
    }
    return binding;
}

void UnbindDataControls(QWidget *form) {
    if (!form)
        return;
    for (QWidget *widget : form->findChildren<QWidget *>()) {
        if (auto *control = dynamic_cast<TDataAwareControl *>(widget))
            control->BindDataSource(nullptr);
        else if (auto *sourceControl = dynamic_cast<TDataSourceControl *>(widget))
            sourceControl->BindDataSource(nullptr);
        // Tested apart from the interfaces above, so a grid that implements neither still lets go
        // of its model's source.
        if (auto *grid = qobject_cast<TCustomDBGrid *>(widget))
            grid->SetDataSource(nullptr);
    }
}

int BindDataControls(QWidget *form, const QObject *dataModule) {
    if (!form || !dataModule)
        return 0;
    const auto children = dataModule->findChildren<TDataSource *>();
    // Only the count is passed on; names that matched nothing are left to the log.
    return BindDataControls(form, std::vector<TDataSource *>(children.begin(), children.end())).Bound;
}

QStringList CheckDataFields(QWidget *form) {
    QStringList unmatched;
    if (!form)
        return unmatched;
    for (QWidget *widget : form->findChildren<QWidget *>()) {
        auto *control = dynamic_cast<TDataAwareControl *>(widget);
        if (!control)
            continue;
        const TFieldDataLink &link = control->DataLink();
        TDataSet *dataSet = link.DataSet();
        const QString field = link.FieldName();
        // Controls without a field name or an open dataset are passed over, as are those whose
        // field is found.
        if (field.isEmpty() || !dataSet || !dataSet->Active() || dataSet->FindField(field))
            continue;
        const QString text = widget->objectName() + QStringLiteral(": dataField ") + field;
        qCWarning(lcUi).noquote() << "data control of" << form->objectName() << "shows no field:" << text;
        unmatched << text;
    }
    return unmatched;
}
