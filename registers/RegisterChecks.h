#pragma once
// Small steps shared by the record checks of the registers of module L.

#include "system/CheckList.h"

#include <QtCore/QString>

class TField;
class TTable;

// A check line: its code, a blank and the text, pointing at the field.
TCheckLine KontrolniRadek(const char *code, const QString &text, TField *field);
// Whether the table has a row whose field equals the value; the table is opened when needed,
// its position does not move.
bool ExistujeZaznam(TTable *table, const QString &field, const QString &value);
