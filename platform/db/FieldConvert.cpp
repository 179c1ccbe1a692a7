#include "platform/db/FieldConvert.h"

#include "platform/core/TDateTime.h"
#include "platform/paradox/Collation.h"

#include <cmath>

namespace fieldconv {

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\u00A0' || c == u'\t';
}

// The text without surrounding blanks and without blanks between digits.
QString compact(QStringView text) {
    QString s;
    s.reserve(text.size());
    const QStringView t = text.trimmed();
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (isBlank(t[i])) {
            const bool between = i > 0 && t[i - 1].isDigit() && i + 1 < t.size() && t[i + 1].isDigit();
            if (!between)
                return QStringLiteral("\x01"); // a blank elsewhere: not a number
            continue;
        }
        s += t[i];
    }
    return s;
}

int expandYear(int year, int digits) {
    if (digits > 2)
        return year;
    const int current = QDate::currentDate().year();
    const int start = current - 30;
    int y = (start / 100) * 100 + year;
    if (y < start)
        y += 100;
    return y;
}

} // namespace

bool ParseInteger(QStringView text, qint64 &value) {
    const QString s = compact(text);
    if (s.isEmpty())
        return false;
    bool ok = false;
    value = s.toLongLong(&ok, 10);
    return ok;
}

bool ParseFloat(QStringView text, double &value) {
    QString s = compact(text);
    if (s.isEmpty() || s.count(u',') + s.count(u'.') > 1)
        return false;
    s.replace(u',', u'.');
    for (QChar c : s)
        if (!(c.isDigit() || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E'))
            return false;
    bool ok = false;
    value = s.toDouble(&ok);
    return ok && std::isfinite(value);
}

bool ParseDate(QStringView text, QDate &value) {
    const QStringView t = text.trimmed();
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int n = 0;
    QChar sep;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit()) {
            if (digits[n] >= 4)
                return false;
            parts[n] = parts[n] * 10 + c.digitValue();
            ++digits[n];
        } else if (c == u'.' || c == u'/' || c == u'-') {
            if (digits[n] == 0 || (!sep.isNull() && c != sep))
                return false;
            sep = c;
            if (++n > 2) {
                // a trailing separator after the year ("5.3.2002.") is tolerated
                if (i == t.size() - 1)
                    break;
                return false;
            }
        } else {
            return false;
        }
    }
    if (n < 2 || n > 3 || digits[2] == 0)
        return false;
    const QDate d(expandYear(parts[2], digits[2]), parts[1], parts[0]);
    if (!d.isValid())
        return false;
    value = d;
    return true;
}

bool ParseTime(QStringView text, QTime &value) {
    const QString s = text.trimmed().toString();
    QTime t = QTime::fromString(s, QStringLiteral("H:mm:ss.zzz"));
    if (!t.isValid())
        t = QTime::fromString(s, QStringLiteral("H:mm:ss"));
    if (!t.isValid())
        t = QTime::fromString(s, QStringLiteral("H:mm"));
    if (!t.isValid())
        return false;
    value = t;
    return true;
}

bool ParseDateTime(QStringView text, QDateTime &value) {
    const QStringView t = text.trimmed();
    const qsizetype blank = t.indexOf(u' ');
    QDate d;
    QTime tm(0, 0);
    if (blank < 0) {
        if (!ParseDate(t, d))
            return false;
    } else if (!ParseDate(t.left(blank), d) || !ParseTime(t.mid(blank + 1), tm)) {
        return false;
    }
    value = QDateTime(d, tm, Qt::UTC);
    return true;
}

bool ToDateTime(const QVariant &value, TDateTime &out) {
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
        out = TDateTime(value.toDouble());
        return true;
    case QMetaType::QString: {
        const QString s = value.toString();
        QDateTime dt;
        QTime tm;
        if (ParseDateTime(s, dt)) {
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
    const int r = ka.compare(kb);
    if (r != 0 || caseInsensitive)
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    return a < b ? -1 : (b < a ? 1 : 0); // distinct texts never compare equal
}

QVariant ToFieldType(const QVariant &value, TFieldType type) {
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
        if (value.typeId() == QMetaType::Bool)
            return {};
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok || d != std::floor(d))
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
        if (!ToDateTime(value, dt))
            return {};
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
        return prefix ? h.startsWith(w, cs)
                      : WithoutTrailingBlanks(h).compare(WithoutTrailingBlanks(w), cs) == 0;
    }
    const bool haveNull = !have.isValid() || have.isNull();
    const bool wantNull = !want.isValid() || want.isNull();
    if (haveNull || wantNull)
        return haveNull == wantNull;
    bool ok = true;
    return CompareValues(have, want, type, false, &ok) == 0 && ok;
}

int CompareValues(const QVariant &a, const QVariant &b, TFieldType type, bool caseInsensitive, bool *ok) {
    if (ok)
        *ok = true;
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
