#include "registers/RegisterChecks.h"

#include "platform/db/TTable.h"
#include "system/GenUtils.h"

TCheckLine KontrolniRadek(const char *code, const QString &text, TField *field) {
    return {QLatin1String(code) + u' ' + text, field};
}

bool ExistujeZaznam(TTable *table, const QString &field, const QString &value) {
    if (!table->Active())
        table->Open();
    return RecExists(table, field, value);
}
