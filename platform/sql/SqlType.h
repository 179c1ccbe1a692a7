#pragma once
// Types of values in local SQL and how each is held inside SQLite.
//
// Storage inside SQLite (the virtual tables produce it, literals and parameters are turned into
// it, results are read back from it):
//   Text       TEXT in UTF-8; a blank Paradox alpha field is NULL
//   Integer    INTEGER
//   Float      REAL
//   Logical    INTEGER 0 or 1
//   Date       INTEGER: days since 30 Dec 1899 (the day number of TDateTime), so that date
//              minus date gives days and date plus a number gives a date
//   Time       INTEGER: milliseconds since midnight
//   Timestamp  REAL: a TDateTime (days since 30 Dec 1899 with the time as the fraction), so that
//              a timestamp compares with a date
//   Blob       BLOB
// Result columns carry the Paradox field type that a table made from the result gets.

#include "platform/paradox/TableDef.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QTime>
#include <QtCore/QVariant>

#include <cstdint>
#include <optional>

namespace sql {

enum class Kind : std::uint8_t { Unknown, Null, Text, Integer, Float, Logical, Date, Time, Timestamp, Blob };

struct SqlType {
    Kind kind = Kind::Unknown;
    px::FieldType field = px::FieldType::Alpha; // the Paradox type of a result column
    int size = 0;                               // A and Y: length; #: decimals; blobs: leader

    static SqlType of(const px::FieldDef &f);
    static SqlType unknown() { return {}; }
    static SqlType null() { return {Kind::Null, px::FieldType::Alpha, 1}; }
    static SqlType text(int size) { return {Kind::Text, px::FieldType::Alpha, size}; }
    static SqlType memo() { return {Kind::Text, px::FieldType::Memo, 0}; }
    static SqlType integer() { return {Kind::Integer, px::FieldType::Long, 0}; }
    static SqlType smallint() { return {Kind::Integer, px::FieldType::Short, 0}; }
    static SqlType floating() { return {Kind::Float, px::FieldType::Number, 0}; }
    static SqlType money() { return {Kind::Float, px::FieldType::Money, 0}; }
    static SqlType bcd(int decimals) { return {Kind::Float, px::FieldType::BCD, decimals}; }
    static SqlType logical() { return {Kind::Logical, px::FieldType::Logical, 0}; }
    static SqlType date() { return {Kind::Date, px::FieldType::Date, 0}; }
    static SqlType time() { return {Kind::Time, px::FieldType::Time, 0}; }
    static SqlType timestamp() { return {Kind::Timestamp, px::FieldType::Timestamp, 0}; }
    static SqlType bytes(int size) { return {Kind::Blob, px::FieldType::Bytes, size}; }

    bool isText() const { return kind == Kind::Text; }
    bool isNumeric() const { return kind == Kind::Integer || kind == Kind::Float; }
    bool isTemporal() const { return kind == Kind::Date || kind == Kind::Time || kind == Kind::Timestamp; }
    bool isKnown() const { return kind != Kind::Unknown && kind != Kind::Null; }
    // The field definition of a result column of this type (autoincrement becomes integer:
    // a copied value is data, not a counter).
    px::FieldDef fieldDef(const QString &name) const;
};

// The type of a UNION column whose parts have types a and b.
SqlType widen(const SqlType &a, const SqlType &b);

// Day numbers and milliseconds of the storage above.
qint64 dayNumber(const QDate &date);
QDate dateOfDayNumber(qint64 days);
double timestampNumber(const QDateTime &dt); // the wall-clock fields of dt, whatever its time zone
QDateTime dateTimeOfNumber(double value);    // UTC carrier of the wall-clock fields

// Literals of the dialect. Dates: "mm/dd/yyyy" (month first, as the dialect writes them),
// "dd.mm.yyyy" (day first, the Czech form) and "yyyy-mm-dd"; times "hh:mm[:ss[.zzz]]" with an
// optional AM or PM; timestamps a date, a blank and a time. Surrounding blanks are ignored.
std::optional<QDate> parseDateLiteral(QStringView text);
std::optional<QTime> parseTimeLiteral(QStringView text);
std::optional<QDateTime> parseTimestampLiteral(QStringView text); // a date alone is midnight
// Numbers with a point; an optional sign; no thousands separators.
std::optional<double> parseNumberLiteral(QStringView text);
// 'TRUE' / 'FALSE' in any letter case.
std::optional<bool> parseLogicalLiteral(QStringView text);

// The text of a value when a date, time or number must become text (CAST to CHARACTER, string
// joining): dates "mm/dd/yyyy", times "hh:mm:ss", numbers in the shortest exact form with a point.
QString dateText(const QDate &date);
QString timeText(const QTime &time);

} // namespace sql
