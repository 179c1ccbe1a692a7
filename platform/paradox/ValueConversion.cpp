/*
 * Turns a value of one field type into the type of another. Field types are first reduced to
 * kinds, so the rules deal only with pairs of kinds: possible() judges the two fields alone,
 * convert() a single value, choosing its path by the target's kind and then by the source's. Text
 * that cannot be read ends in refuse(), which raises EConvertError with the target field's name.
 * convert() does not ask possible() itself, so a caller has to: a refused pair such as Time to
 * Timestamp would come back unchanged.
 */
#include "platform/paradox/ValueConversion.h"

#include "platform/core/Cp1250.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

namespace px::conversion {
namespace {

enum class Kind { Text, Integer, Float, Decimal, Logical, Date, Time, Timestamp, Binary };

// Types without a case of their own count as Binary, so a new FieldType is treated as raw bytes
// until it is listed here.
Kind kindOf(FieldType t) {
    switch (t) {
    case FieldType::Alpha:
    case FieldType::Memo:
        return Kind::Text;
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::AutoInc:
        return Kind::Integer;
    case FieldType::Number:
    case FieldType::Money:
        return Kind::Float;
    case FieldType::BCD:
        return Kind::Decimal;
    case FieldType::Logical:
        return Kind::Logical;
    case FieldType::Date:
        return Kind::Date;
    case FieldType::Time:
        return Kind::Time;
    case FieldType::Timestamp:
        return Kind::Timestamp;
    default:
        return Kind::Binary;
    }
}

// Logical counts as a number: it converts to 1 or 0, and a number converts to true when it is not
// zero.
bool numeric(Kind k) {
    return k == Kind::Integer || k == Kind::Float || k == Kind::Decimal || k == Kind::Logical;
}

[[noreturn]] void refuse(const FieldDef &to, const QString &why) {
    throw EConvertError(QStringLiteral("Pole %1: %2").arg(to.name, why));
}

// Goes by the type the value holds, not by the field's type. "Ano" and "Ne" are among the words
// convert() accepts for a logical field, so logical values survive the way to text and back.
QString asText(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("Ano") : QStringLiteral("Ne");
    case QMetaType::Double:
        return FloatToStr(v.toDouble(), u'.');
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    case QMetaType::QByteArray:
        return cp1250::decode(v.toByteArray());
    default:
        return v.toString();
    }
}

double parseNumber(const FieldDef &to, const QString &text) {
    double d = 0;
    if (!TryStrToFloat(text.trimmed(), d, TypedNumbers))
        refuse(to, QStringLiteral("'%1' není číslo.").arg(text));
    return d;
}

// The program's own form of a date is tried first, then the ISO form, such as 2024-03-05.
QDate parseDate(const FieldDef &to, const QString &text) {
    const QString t = text.trimmed();
    QDate d;
    if (ScanDate(t, ProgramDates, d))
        return d;
    d = QDate::fromString(t, Qt::ISODate);
    if (d.isValid())
        return d;
    refuse(to, QStringLiteral("'%1' není datum.").arg(text));
}

QTime parseTime(const FieldDef &to, const QString &text) {
    const QString t = text.trimmed();
    // A format has to match the whole text: 7:05 fails the first and is taken by the second,
    // 7:05:09.250 is taken only by the third.
    for (const QString &format :
         {QStringLiteral("H:mm:ss"), QStringLiteral("H:mm"), QStringLiteral("H:mm:ss.zzz")}) {
        const QTime time = QTime::fromString(t, format);
        if (time.isValid())
            return time;
    }
    refuse(to, QStringLiteral("'%1' není čas.").arg(text));
}

} // namespace

bool possible(const FieldDef &from, const FieldDef &to) {
    const Kind a = kindOf(from.type), b = kindOf(to.type);
    if (a == b)
        return true;
    // Bytes become text only in a memo, never in an Alpha field; the next test holds the same rule
    // for the other direction.
    if (b == Kind::Text)
        return a != Kind::Binary || to.type == FieldType::Memo;
    if (a == Kind::Text)
        return b != Kind::Binary || from.type == FieldType::Memo;
    if (numeric(a) && numeric(b))
        return true;
    return (a == Kind::Date && b == Kind::Timestamp) || (a == Kind::Timestamp && b == Kind::Date);
}

QVariant convert(const FieldDef &from, const FieldDef &to, const QVariant &value) {
    // An empty field stays empty whatever the target; without this test an empty logical field
    // would turn into 0.
    if (!value.isValid() || value.isNull())
        return {};
    const Kind a = kindOf(from.type), b = kindOf(to.type);
    switch (b) {
    case Kind::Text:
        return asText(value);
    case Kind::Integer:
    case Kind::Float:
        // A BCD value is read through its text, just like typed text. The result is a double even
        // for an integer target, so a fraction is still there when the field's own checks run.
        if (a == Kind::Text || a == Kind::Decimal)
            return parseNumber(to, value.toString());
        if (a == Kind::Logical)
            return value.toBool() ? 1 : 0;
        return value;
    case Kind::Decimal:
        if (a == Kind::Logical)
            return value.toBool() ? 1 : 0;
        // Text is handed on unparsed: a detour through a double would round a long decimal number.
        return value;
    case Kind::Logical:
        if (a == Kind::Text) {
            const QString t = value.toString().trimmed().toLower();
            if (t == u"ano" || t == u"a" || t == u"true" || t == u"1")
                return true;
            if (t == u"ne" || t == u"n" || t == u"false" || t == u"0")
                return false;
            refuse(to, QStringLiteral("'%1' není logická hodnota.").arg(value.toString()));
        }
        if (a == Kind::Decimal)
            return parseNumber(to, value.toString()) != 0.0;
        return value.toDouble() != 0.0;
    case Kind::Date:
        if (a == Kind::Text)
            return parseDate(to, value.toString());
        if (a == Kind::Timestamp) {
            const QDateTime dt = value.toDateTime();
            // Midnight counts as no time: 05.03.2024 00:00:00 becomes the date, 05.03.2024
            // 00:00:01 is refused.
            if (dt.time() != QTime(0, 0))
                refuse(to, QStringLiteral("hodnota %1 obsahuje čas, který by se ztratil.")
                               .arg(dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))));
            return dt.date();
        }
        return value;
    case Kind::Time:
        if (a == Kind::Text)
            return parseTime(to, value.toString());
        return value;
    case Kind::Timestamp:
        if (a == Kind::Text) {
            const QString t = value.toString().trimmed();
            // The first space parts the date from the time: 2024-03-05 14:30 is read as 2024-03-05
            // and 14:30, and a text without a space means midnight.
            const qsizetype space = t.indexOf(u' ');
            const QDate d = parseDate(to, space < 0 ? t : t.left(space));
            const QTime time = space < 0 ? QTime(0, 0) : parseTime(to, t.mid(space + 1));
            // In UTC every date and time of day exists, so no change to summer time can shift the
            // value.
            return QDateTime(d, time, Qt::UTC);
        }
        if (a == Kind::Date)
            return QDateTime(value.toDate(), QTime(0, 0), Qt::UTC);
        return value;
    case Kind::Binary:
        if (value.typeId() == QMetaType::QString)
            return cp1250::encode(value.toString());
        return value.toByteArray();
    }
    return value;
}

} // namespace px::conversion
