#include "registers/RegisterChecks.h"

#include "forms/Nesrovnalosti.h"
#include "platform/db/TTable.h"
#include "system/DataModules.h"
#include "system/GenUtils.h"
#include "system/SystemApp.h"

bool Kontrolovat(const TField *field, const char *name) {
    return !field || field->FieldName() == QLatin1String(name);
}

bool ExistujeZaznam(TTable *table, const QString &field, const QString &value) {
    if (!table->Active())
        table->Open();
    return RecExists(table, field, value);
}

TDataModules &ZacniKontroly() {
    TDataModules &modules = SystemApp().DataModules();
    modules.Errors.clear();
    modules.Warnings.clear();
    modules.Tips.clear();
    return modules;
}

void OverZadanePole(TField *field, const std::function<void(TField *)> &kontroly, const QString &subject) {
    const TDataSetState state = field->DataSet() ? field->DataSet()->State() : dsInactive;
    if ((state != dsEdit && state != dsInsert) || field->AsString().isEmpty())
        return;
    kontroly(field);
    const TCheckList &errors = SystemApp().DataModules().Errors;
    if (errors.empty())
        return;
    ShowNesrovnalostiList(subject, errors);
    throw EAbort();
}
