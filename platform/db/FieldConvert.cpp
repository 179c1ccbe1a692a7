/*
 * Turns loosely typed QVariant values and typed text into one normal form for each field type, and
 * compares them in that form. ToFieldType is the centre: it sends number text to ParseInteger or
 * ParseFloat, dates and times through ToDateTime, and answers an invalid QVariant for whatever
 * does not convert. CompareValues converts both sides with it before ordering them, and SameValue
 * adds the rules for Null, trailing blanks and prefixes on top. Failure is reported by return
 * value or flag, and the functions share no state.
 */
#include "platform/db/FieldConvert.h"

#include "platform/core/FormatSettings.h"
#include "platform/core/TDateTime.h"
#include "platform/paradox/Collation.h"

#include <cmath>

namespace fieldconv {

bool ParseInteger(QStringView text, qint64 &value) {
    return TryStrToInt64(text, value, TypedNumbers);
}

bool ParseFloat(QStringView text, double &value) {
    return TryStrToFloat(text, value, TypedNumbers);
}

bool ParseDate(QStringView text, QDate &value, const DateSyntax &syntax) {
    return ScanDate(text, syntax, value);
}

bool ParseTime(QStringView text, QTime &value) {
    return TryStrToTime(text, value);
}

// `value` is written only when the whole text was read, so a caller keeps its old value on
// failure. UTC has no daylight-saving gaps, so every clock time that was typed exists and stays as
// typed.
bool ParseDateTime(QStringView text, QDateTime &value, const DateSyntax &syntax) {
    QDate d;
    QTime tm;
    if (!ScanDateTime(text, syntax, d, tm))
        return false;
    value = QDateTime(d, tm, Qt::UTC);
    return true;
}

// `out` may be assigned even when the answer is false, as with an invalid QDate, so callers must
// look at the result before using it.
bool ToDateTime(const QVariant &value, TDateTime &out, const DateSyntax &syntax) {
    switch (value.typeId()) {
    case QMetaType::QDate:
        out = TDateTime::fromDate(value.toDate());
        return value.toDate().isValid();
    case QMetaType::QTime:
        out = TDateTime::fromTime(value.toTime());
        return value.toTime().isValid();
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        out = TDateTime::fromDateTime(dt.date(), dt.time());
        return dt.isValid();
    }
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        // A plain number is taken directly as the numeric value of a TDateTime, without any check
        // of its range.
        out = TDateTime(value.toDouble());
        return true;
    case QMetaType::QString: {
        const QString s = value.toString();
        QDateTime dt;
        QTime tm;
        // Text is tried as a date with an optional time first, and as a time alone only when that
        // fails.
        if (ParseDateTime(s, dt, syntax)) {
            out = TDateTime::fromDateTime(dt.date(), dt.time());
            return true;
        }
        if (ParseTime(s, tm)) {
            out = TDateTime::fromTime(tm);
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

int CompareText(const QString &a, const QString &b, bool caseInsensitive) {
    // The engine's Czech order, so that filters and indexes sort texts alike.
    QByteArray ka, kb;
    px::collation::appendSortKey(ka, a, caseInsensitive);
    px::collation::appendSortKey(kb, b, caseInsensitive);
    // With case ignored, equal sort keys settle the matter. Otherwise a tie goes on to a plain
    // code-unit comparison, which gives texts with the same key a fixed order.
    const int r = ka.compare(kb);
    if (r != 0 || caseInsensitive)
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    return a < b ? -1 : (b < a ? 1 : 0); // distinct texts never compare equal
}

// Null and unconvertible input both give an invalid QVariant, so a caller that must tell them
// apart has to test for Null first, as SameValue does.
QVariant ToFieldType(const QVariant &value, TFieldType type, const DateSyntax &syntax) {
    if (!value.isValid() || value.isNull())
        return {};
    const bool isText = value.typeId() == QMetaType::QString;
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc: {
        if (isText) {
            qint64 v = 0;
            return ParseInteger(value.toString(), v) ? QVariant(v) : QVariant();
        }
        // QVariant would turn a bool into 0 or 1; it is refused here so that a truth value never
        // passes for a number.
        if (value.typeId() == QMetaType::Bool)
            return {};
        bool ok = false;
        // Going through double lets one test reject fractions: 12.0 becomes 12, while 12.5 gives
        // an invalid result instead of being rounded.
        const double d = value.toDouble(&ok);
        if (!ok || !IsWholeNumber(d))
            return {};
        return QVariant(qint64(d));
    }
    case ftFloat:
    case ftCurrency:
    case ftBCD: {
        if (isText) {
            double v = 0;
            return ParseFloat(value.toString(), v) ? QVariant(v) : QVariant();
        }
        if (value.typeId() == QMetaType::Bool)
            return {};
        bool ok = false;
        const double d = value.toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    case ftBoolean: {
        if (value.typeId() == QMetaType::Bool)
            return value;
        if (isText) {
            const QString s = value.toString().trimmed();
            if (s.compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0)
                return true;
            if (s.compare(QStringLiteral("FALSE"), Qt::CaseInsensitive) == 0)
                return false;
        }
        return {};
    }
    case ftDate:
    case ftTime:
    case ftDateTime: {
        TDateTime dt;
        if (!ToDateTime(value, dt, syntax))
            return {};
        // Only the part the field type holds is kept, so a date with a time loses the time when
        // the type is ftDate.
        if (type == ftDate)
            return dt.toDate();
        if (type == ftTime)
            return dt.toTime();
        return dt.toQDateTime();
    }
    case ftString:
    case ftMemo:
    case ftFmtMemo:
        return value.toString();
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
    case ftBytes:
        return value.toByteArray();
    case ftUnknown:
        break;
    }
    return {};
}

// Only the space character is removed, not tabs or other white space: "311   " shrinks from six
// characters to three. A text made of blanks becomes empty.
QString WithoutTrailingBlanks(const QString &text) {
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == u' ')
        --n;
    return n == text.size() ? text : text.left(n);
}

bool SameValue(const QVariant &have, const QVariant &want, TFieldType type, Qt::CaseSensitivity cs,
               bool prefix) {
    if (type == ftString || type == ftMemo || type == ftFmtMemo) {
        const QString h = have.isValid() ? have.toString() : QString();
        const QString w = want.isValid() ? want.toString() : QString();
        // The prefix comparison keeps trailing blanks on both sides, because a blank at the end of
        // the wanted prefix is part of what must match.
        return prefix ? h.startsWith(w, cs)
                      : WithoutTrailingBlanks(h).compare(WithoutTrailingBlanks(w), cs) == 0;
    }
    const bool haveNull = !have.isValid() || have.isNull();
    const bool wantNull = !want.isValid() || want.isNull();
    if (haveNull || wantNull)
        return haveNull == wantNull;
    // CompareValues also answers 0 when a value cannot be read, so the flag must be checked too,
    // or unreadable values would count as equal.
    bool ok = true;
    return CompareValues(have, want, type, false, &ok) == 0 && ok;
}

int CompareValues(const QVariant &a, const QVariant &b, TFieldType type, bool caseInsensitive, bool *ok) {
    if (ok)
        *ok = true;
    // Text is read here with the default date syntax. A caller whose text follows another syntax
    // must convert it beforehand; a value that is already a QDate no longer depends on the syntax.
    const QVariant x = ToFieldType(a, type);
    const QVariant y = ToFieldType(b, type);
    if (!x.isValid() || !y.isValid()) {
        if (ok)
            *ok = false;
        return 0;
    }
    auto cmp = [](auto l, auto r) { return l < r ? -1 : (r < l ? 1 : 0); };
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return cmp(x.toLongLong(), y.toLongLong());
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return cmp(x.toDouble(), y.toDouble());
    case ftBoolean:
        return cmp(int(x.toBool()), int(y.toBool()));
    case ftDate:
        return cmp(x.toDate(), y.toDate());
    case ftTime:
        return cmp(x.toTime(), y.toTime());
    case ftDateTime:
        return cmp(x.toDateTime(), y.toDateTime());
    case ftString:
    case ftMemo:
    case ftFmtMemo:
        return CompareText(x.toString(), y.toString(), caseInsensitive);
    default:
        return cmp(x.toByteArray(), y.toByteArray());
    }
}

} // namespace fieldconv
