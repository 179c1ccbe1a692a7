#pragma once
// Conversions between field values and text as the program reads them (Czech: decimal comma,
// day.month.year), and the comparison of values that filters and Locate use. One place for
// these rules in the dataset family.

#include "platform/core/FormatSettings.h"
#include "platform/core/TDateTime.h"
#include "platform/db/DbTypes.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QTime>
#include <QtCore/QVariant>

namespace fieldconv {

// The readers of platform/core in the syntax of typed input (TypedNumbers: decimal comma or
// point, blanks between digit groups: "12,5", "12.5", "-1 234,50", "1E3").
bool ParseInteger(QStringView text, qint64 &value);
bool ParseFloat(QStringView text, double &value);
// Whether a number read from text fits a number field: a field holds 15 significant digits, and
// a number of more whole digits ("1e308", "99999999999999999999") would be stored as another
// number and break every sum it enters, so it is refused rather than stored rounded.
inline constexpr int FloatFieldWholeDigits = 15;
inline constexpr double FloatFieldLimit = 1e15; // 10 to the power of FloatFieldWholeDigits
inline bool FloatFitsField(double value) {
    return value > -FloatFieldLimit && value < FloatFieldLimit;
}
// Date day.month.year, or day.month of the current year, a two-digit year by the window
// (ProgramDates); filter literals pass FilterDates.
bool ParseDate(QStringView text, QDate &value, const DateSyntax &syntax = ProgramDates);
// Time h:mm, h:mm:ss or h:mm:ss.zzz.
bool ParseTime(QStringView text, QTime &value);
// Date, optionally followed by a blank and a time.
bool ParseDateTime(QStringView text, QDateTime &value, const DateSyntax &syntax = ProgramDates);

// A stored value (any of the forms QVariant carries) as a TDateTime; false when it is none.
bool ToDateTime(const QVariant &value, TDateTime &out, const DateSyntax &syntax = ProgramDates);

// Czech alphabetical comparison of texts (negative, zero, positive), optionally ignoring case.
int CompareText(const QString &a, const QString &b, bool caseInsensitive);

// Compares two non-null values of one field type (numbers by value, dates by time, texts as
// above); the values may come in any form ParseXxx understands when they are text.
// `ok` is false when a value cannot be read as the type.
int CompareValues(const QVariant &a, const QVariant &b, TFieldType type, bool caseInsensitive, bool *ok);

// A text without its trailing blanks: fixed-length text is padded with blanks, so "311" and
// "311   " are the same value in comparisons (filters, Locate, SQL).
QString WithoutTrailingBlanks(const QString &text);

// Whether a stored value equals a wanted one: Null only equals Null, except that a blank text
// is Null; texts compare with the given case sensitivity, wholly (trailing blanks ignored) or
// (prefix) at their start; other values by CompareValues.
bool SameValue(const QVariant &have, const QVariant &want, TFieldType type, Qt::CaseSensitivity cs,
               bool prefix = false);

// The value converted to the natural type of a field type (int, double, bool, QDate, QTime,
// QDateTime, QString, QByteArray); an invalid QVariant when it cannot be converted.
QVariant ToFieldType(const QVariant &value, TFieldType type, const DateSyntax &syntax = ProgramDates);

} // namespace fieldconv
