#include "platform/sql/SqlType.h"

#include "platform/core/FormatSettings.h"
#include "platform/core/TDateTime.h"

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cmath>

namespace sql {

SqlType SqlType::of(const px::FieldDef &f) {
    using px::FieldType;
    switch (f.type) {
    case FieldType::Alpha:
        return {Kind::Text, f.type, f.size};
    case FieldType::Memo:
    case FieldType::FmtMemo:
        return {Kind::Text, f.type, f.size};
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::AutoInc:
        return {Kind::Integer, f.type, 0};
    case FieldType::Number:
    case FieldType::Money:
        return {Kind::Float, f.type, 0};
    case FieldType::BCD:
        return {Kind::Float, f.type, f.size};
    case FieldType::Logical:
        return logical();
    case FieldType::Date:
        return date();
    case FieldType::Time:
        return time();
    case FieldType::Timestamp:
        return timestamp();
    case FieldType::Binary:
    case FieldType::Ole:
    case FieldType::Graphic:
    case FieldType::Bytes:
        return {Kind::Blob, f.type, f.size};
    }
    return {};
}

px::FieldDef SqlType::fieldDef(const QString &name) const {
    using px::FieldType;
    px::FieldDef f;
    f.name = name;
    f.type = field;
    f.size = 0;
    switch (kind) {
    case Kind::Unknown:
    case Kind::Null:
        f.type = FieldType::Alpha;
        f.size = 1;
        break;
    case Kind::Text:
        if (field == FieldType::Alpha)
            f.size = std::clamp(size, 1, 255);
        else
            f.size = size > 0 ? size : 10;
        break;
    case Kind::Integer:
        if (field == FieldType::AutoInc)
            f.type = FieldType::Long;
        break;
    case Kind::Float:
        if (field == FieldType::BCD)
            f.size = std::clamp(size, 0, 32);
        break;
    case Kind::Blob:
        f.size = field == FieldType::Bytes ? std::clamp(size, 1, 255) : (size > 0 ? size : 10);
        break;
    default:
        break;
    }
    return f;
}

SqlType widen(const SqlType &a, const SqlType &b) {
    if (!a.isKnown())
        return b.isKnown() ? b : a;
    if (!b.isKnown())
        return a;
    if (a.kind == b.kind) {
        SqlType r = a;
        switch (a.kind) {
        case Kind::Text:
            r.field = (a.field == px::FieldType::Alpha && b.field == px::FieldType::Alpha)
                          ? px::FieldType::Alpha
                          : px::FieldType::Memo;
            r.size = std::max(a.size, b.size);
            break;
        case Kind::Integer:
            if (a.field != b.field)
                r.field = px::FieldType::Long;
            break;
        case Kind::Float:
            if (a.field != b.field) {
                r.field = px::FieldType::Number;
                r.size = 0;
            }
            break;
        case Kind::Blob:
            if (a.field != b.field)
                r.field = px::FieldType::Binary;
            r.size = std::max(a.size, b.size);
            break;
        default:
            break;
        }
        return r;
    }
    auto has = [&](Kind k) { return a.kind == k || b.kind == k; };
    if (has(Kind::Blob))
        return a.kind == Kind::Blob ? a : b;
    if (has(Kind::Text)) {
        const SqlType &t = a.isText() ? a : b;
        SqlType r = t;
        if (r.field == px::FieldType::Alpha)
            r.size = std::max(r.size, 30);
        return r;
    }
    if (has(Kind::Date) && has(Kind::Timestamp))
        return SqlType::timestamp();
    if (a.isNumeric() || b.isNumeric() || has(Kind::Logical)) {
        if (has(Kind::Float))
            return SqlType::floating();
        return SqlType::integer();
    }
    return SqlType::floating();
}

qint64 dayNumber(const QDate &date) {
    return date.toJulianDay() - TDateTime::JulianDayOfZero;
}

QDate dateOfDayNumber(qint64 days) {
    return QDate::fromJulianDay(days + TDateTime::JulianDayOfZero);
}

double timestampNumber(const QDateTime &dt) {
    return TDateTime::fromDateTime(dt.date(), dt.time()).value();
}

QDateTime dateTimeOfNumber(double value) {
    return TDateTime(value).toQDateTime();
}

namespace {

std::optional<QTime> timeFromParts(int h, int m, int s, int ms, QStringView ampm) {
    if (!ampm.isEmpty()) {
        if (h < 1 || h > 12)
            return std::nullopt;
        const bool pm = ampm.compare(u"PM", Qt::CaseInsensitive) == 0;
        h = h % 12 + (pm ? 12 : 0);
    }
    QTime t(h, m, s, ms);
    if (!t.isValid())
        return std::nullopt;
    return t;
}

const QRegularExpression &dateRe() {
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(?:(\d{1,2})/(\d{1,2})/(\d{4})|(\d{1,2})\.\s*(\d{1,2})\.\s*(\d{4})|(\d{4})-(\d{1,2})-(\d{1,2}))(.*)$)"));
    return re;
}

const QRegularExpression &timeRe() {
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(\d{1,2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,3}))?)?\s*(AM|PM|am|pm|Am|Pm)?\s*$)"));
    return re;
}

// The date at the start of text and what follows it.
std::optional<QDate> leadingDate(QStringView text, QString *rest) {
    const auto m = dateRe().match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int y, mo, d;
    if (m.capturedLength(1)) {
        mo = m.captured(1).toInt();
        d = m.captured(2).toInt();
        y = m.captured(3).toInt();
    } else if (m.capturedLength(4)) {
        d = m.captured(4).toInt();
        mo = m.captured(5).toInt();
        y = m.captured(6).toInt();
    } else {
        y = m.captured(7).toInt();
        mo = m.captured(8).toInt();
        d = m.captured(9).toInt();
    }
    QDate date(y, mo, d);
    if (!date.isValid())
        return std::nullopt;
    if (rest)
        *rest = m.captured(10);
    return date;
}

} // namespace

std::optional<QDate> parseDateLiteral(QStringView text) {
    QString rest;
    auto d = leadingDate(text, &rest);
    if (!d || !rest.trimmed().isEmpty())
        return std::nullopt;
    return d;
}

std::optional<QTime> parseTimeLiteral(QStringView text) {
    const auto m = timeRe().match(text);
    if (!m.hasMatch())
        return std::nullopt;
    QString frac = m.captured(4);
    int ms = 0;
    if (!frac.isEmpty())
        ms = frac.leftJustified(3, u'0').toInt();
    return timeFromParts(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), ms,
                         m.capturedView(5));
}

std::optional<QDateTime> parseTimestampLiteral(QStringView text) {
    QString rest;
    auto d = leadingDate(text, &rest);
    if (!d)
        return std::nullopt;
    QTime t(0, 0);
    if (!rest.trimmed().isEmpty()) {
        auto pt = parseTimeLiteral(rest);
        if (!pt)
            return std::nullopt;
        t = *pt;
    }
    return QDateTime(*d, t, Qt::UTC);
}

std::optional<double> parseNumberLiteral(QStringView text) {
    double v = 0;
    if (!TryStrToFloat(text.trimmed(), v, EngineNumbers))
        return std::nullopt;
    return v;
}

std::optional<bool> parseLogicalLiteral(QStringView text) {
    const QStringView t = text.trimmed();
    if (t.compare(u"TRUE", Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(u"FALSE", Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

QString dateText(const QDate &date) {
    return date.toString(QStringLiteral("MM/dd/yyyy"));
}

QString timeText(const QTime &time) {
    return time.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace sql
