/*
 * Joins code, blank and text: "E001" and "Chyba" give "E001 Chyba".
 */
#include "system/CheckList.h"

#include "platform/db/TField.h"

TCheckLine CheckLine(const char *code, const QString &text, TField *field) {
    return {QLatin1String(code) + u' ' + text, field};
}
