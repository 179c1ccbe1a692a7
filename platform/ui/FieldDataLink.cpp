#include "platform/ui/FieldDataLink.h"

#include "platform/db/TDataSet.h"

void TFieldDataLink::SetFieldName(const QString &name) {
    if (name == m_fieldName)
        return;
    m_fieldName = name;
    UpdateField();
}

bool TFieldDataLink::CanModify() const {
    return !ReadOnly() && m_field && m_field->CanModify();
}

bool TFieldDataLink::Edit() {
    if (CanModify())
        TDataLink::Edit();
    return Editing() && CanModify();
}

void TFieldDataLink::Reset() {
    m_modified = false;
    Fire(OnDataChange);
}

void TFieldDataLink::ActiveChanged() {
    UpdateField();
    Fire(OnActiveChange);
}

void TFieldDataLink::EditingChanged() {
    Fire(OnEditingChange);
}

void TFieldDataLink::LayoutChanged() {
    UpdateField();
}

void TFieldDataLink::RecordChanged(TField *field) {
    if (field == nullptr || field == m_field) {
        m_modified = false;
        Fire(OnDataChange);
    }
}

void TFieldDataLink::UpdateData() {
    if (m_modified && m_field) {
        Fire(OnUpdateData);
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
    Fire(OnDataChange);
}

#include "platform/db/TDataSource.h"

#include <QtWidgets/QWidget>

int BindDataControls(QWidget *form, const QObject *dataModule) {
    int bound = 0;
    if (!form || !dataModule)
        return bound;
    const auto sources = dataModule->findChildren<TDataSource *>();
    for (QWidget *widget : form->findChildren<QWidget *>()) {
        auto *control = dynamic_cast<TDataAwareControl *>(widget);
        auto *sourceControl = dynamic_cast<TDataSourceControl *>(widget);
        const QString name = widget->property("dataSource").toString();
        if ((!control && !sourceControl) || name.isEmpty())
            continue;
        for (TDataSource *source : sources) {
            if (source->objectName().compare(name, Qt::CaseInsensitive) == 0) {
                if (control)
                    control->DataLink().SetDataSource(source);
                else
                    sourceControl->BindDataSource(source);
                ++bound;
                break;
            }
        }
    }
    return bound;
}
