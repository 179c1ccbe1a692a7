#pragma once
// Field values as the texts of record keys (RecordKeys.h): one fixed form per type, whatever
// the display formats, so that a key stored in an ini file today reads back the same later.
//
//   Null             empty text
//   logical          "1" / "0"
//   date             month.day.year            "03.05.2002"
//   time             hours:minutes:seconds     "09:05:03"
//   date and time    the date, and " " and the time unless it is midnight
//   float, BCD, $    shortest text with a decimal point   "12.5"
//   anything else    the field's AsString

#include <QtCore/QString>

#include <vector>

class TField;

QString FieldValueText(const TField *field);
// Sets the field from a text of the form above; an empty text clears it (Null). A logical
// field also takes its own texts ("True", ...). A text that is not of the field's form raises
// EDatabaseError naming the field, and the field keeps its value.
void SetFieldValueText(TField *field, const QString &text);

// The field names joined by the separator (an empty name adds no separator).
QString FieldNamesToText(const std::vector<TField *> &fields, const QString &sep);
