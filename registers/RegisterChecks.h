#pragma once
// Small steps shared by the record checks of the registers of module L.

#include "system/CheckList.h"

#include <QtCore/QString>

#include <functional>

class TDataModules;
class TField;
class TTable;

// A check line: its code, a blank and the text, pointing at the field.
TCheckLine KontrolniRadek(const char *code, const QString &text, TField *field);
// Whether the table has a row whose field equals the value; the table is opened when needed,
// its position does not move.
bool ExistujeZaznam(TTable *table, const QString &field, const QString &value);
// The shared lists of the checks (errors, warnings, notes), emptied for a new run.
TDataModules &ZacniKontroly();
// The check of a field as it is entered: in edit or insert state and with a value, the field's
// checks run; their errors are shown under the subject and refuse the value (silent abort).
void OverZadanePole(TField *field, const std::function<void(TField *)> &kontroly, const QString &subject);
