#include "registers/RegisterChecks.h"

#include "forms/Nesrovnalosti.h"
#include "platform/db/TTable.h"
#include "system/DataModules.h"
#include "system/GenUtils.h"
#include "system/SystemApp.h"

TCheckLine KontrolniRadek(const char *code, const QString &text, TField *field) {
    return {QLatin1String(code) + u' ' + text, field};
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
