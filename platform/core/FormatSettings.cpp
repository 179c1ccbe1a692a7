#include "platform/core/FormatSettings.h"

#include "platform/core/Application.h"
#include "platform/core/FloatDecimal.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace FormatSettings {

QString LongMonthName(int month) {
    static const char16_t *const names[12] = {u"leden",  u"únor",   u"březen",   u"duben",
                                              u"květen", u"červen", u"červenec", u"srpen",
                                              u"září",   u"říjen",  u"listopad", u"prosinec"};
    if (month < 1 || month > 12)
        return QString();
    return QString::fromUtf16(names[month - 1]);
}

} // namespace FormatSettings

QString FloatToStr(long double value, QChar decimalSeparator) {
    constexpr int Precision = 15;
    const FloatDecimal d = FloatDecimal::of(value, Precision);
    if (d.exponent == FloatDecimal::NanExponent)
        return QStringLiteral("NAN");
    if (d.exponent == FloatDecimal::InfExponent)
        return d.negative ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (d.count == 0)
        return QStringLiteral("0");

    QString out;
    if (d.negative)
        out += u'-';
    const QString digits = QString::fromLatin1(d.digits.data(), d.count);
    if (d.exponent > Precision || d.exponent < -3) {
        out += digits.front();
        if (d.count > 1)
            out += decimalSeparator + digits.mid(1);
        out += u'E' + QString::number(d.exponent - 1);
    } else if (d.exponent <= 0) {
        out += u'0';
        out += decimalSeparator;
        out += QString(-d.exponent, u'0') + digits;
    } else {
        out += digits.left(d.exponent);
        if (d.count < d.exponent)
            out += QString(d.exponent - d.count, u'0');
        else if (d.count > d.exponent)
            out += decimalSeparator + digits.mid(d.exponent);
    }
    return out;
}

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == FormatSettings::ThousandSeparator;
}

bool isDigit(QStringView text, qsizetype k) {
    return k >= 0 && k < text.size() && text[k] >= u'0' && text[k] <= u'9';
}

// The text without what the syntax allows around and between the digits: blanks around
// (leading ones always; trailing ones when `trailing`), with digit groups also the blanks
// that stand between two digits. Empty when a blank stands anywhere else.
QString withoutBlanks(QStringView text, NumberSyntax syntax, bool trailing) {
    qsizetype first = 0, last = text.size();
    const auto blank = [&](qsizetype k) { return syntax.digitGroups ? isBlank(text[k]) : text[k] == u' '; };
    while (first < last && blank(first))
        ++first;
    if (trailing || syntax.digitGroups)
        while (last > first && blank(last - 1))
            --last;
    QString s;
    s.reserve(last - first);
    for (qsizetype i = first; i < last; ++i) {
        if (isBlank(text[i])) {
            if (!syntax.digitGroups || !isDigit(text, i - 1) || !isDigit(text, i + 1))
                return QString();
            continue;
        }
        s += text[i];
    }
    return s;
}

} // namespace

bool TryStrToFloat(QStringView text, long double &value, NumberSyntax syntax) {
    const QString t = withoutBlanks(text, syntax, true);
    qsizetype i = 0;
    const qsizetype n = t.size();

    // Rebuilt in the C form that from_chars reads.
    std::string c;
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        c += char(t[i++].unicode());
    int mantissaDigits = 0;
    for (; isDigit(t, i); ++i, ++mantissaDigits)
        c += char(t[i].unicode());
    if (i < n && syntax.decimalSeparators.contains(t[i])) {
        c += '.';
        for (++i; isDigit(t, i); ++i, ++mantissaDigits)
            c += char(t[i].unicode());
    }
    if (mantissaDigits == 0)
        return false;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        c += 'e';
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            c += char(t[i++].unicode());
        if (!isDigit(t, i))
            return false;
        for (; isDigit(t, i); ++i)
            c += char(t[i].unicode());
    }
    if (i != n)
        return false;
    // from_chars takes no leading '+'.
    const char *first = c.data() + (c.front() == '+');
    long double v = 0;
    const auto res = std::from_chars(first, c.data() + c.size(), v);
    if (res.ec != std::errc() || res.ptr != c.data() + c.size())
        return false;
    value = v;
    return true;
}

bool TryStrToFloat(QStringView text, double &value, NumberSyntax syntax) {
    long double v = 0;
    if (!TryStrToFloat(text, v, syntax) || !std::isfinite(double(v)))
        return false;
    value = double(v);
    return true;
}

bool TryStrToInt64(QStringView text, qint64 &value, NumberSyntax syntax) {
    const QString t = withoutBlanks(text, syntax, false);
    qsizetype i = 0;
    const qsizetype n = t.size();
    bool negative = false;
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        negative = t[i++] == u'-';
    if (i == n)
        return false;
    // Counted as a negative number, whose range reaches one further.
    constexpr qint64 Min = std::numeric_limits<qint64>::min();
    qint64 v = 0;
    for (; i < n; ++i) {
        if (!isDigit(t, i))
            return false;
        const int digit = t[i].unicode() - u'0';
        if (v < (Min + digit) / 10)
            return false;
        v = v * 10 - digit;
    }
    if (!negative) {
        if (v == Min)
            return false;
        v = -v;
    }
    value = v;
    return true;
}

bool TryStrToInt(QStringView text, int &value, NumberSyntax syntax) {
    qint64 v = 0;
    if (!TryStrToInt64(text, v, syntax) || v < std::numeric_limits<int>::min() ||
        v > std::numeric_limits<int>::max())
        return false;
    value = int(v);
    return true;
}

bool IsWholeNumber(double value) {
    constexpr double Exact = 9007199254740992.0; // 2^53
    return std::isfinite(value) && std::floor(value) == value && std::fabs(value) < Exact;
}

bool HoldsWholeNumber(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

namespace {

struct DateScanner {
    QStringView text;
    QStringView separators;
    qsizetype pos = 0;

    void skipBlanks() {
        while (pos < text.size() && text[pos] == u' ')
            ++pos;
    }
    // Digits stop being taken once the value reaches 1000, so an overlong number is
    // left unread and the scan fails on it.
    bool number(int &value, int &digits) {
        skipBlanks();
        value = 0;
        digits = 0;
        while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9' && value < 1000) {
            value = value * 10 + (text[pos].unicode() - u'0');
            ++digits;
            ++pos;
        }
        return digits > 0;
    }
    bool separator() {
        skipBlanks();
        if (pos < text.size() && separators.contains(text[pos])) {
            ++pos;
            return true;
        }
        return false;
    }
};

} // namespace

bool ScanDate(QStringView text, const DateSyntax &syntax, QDate &date) {
    const DateOrder order = syntax.order;
    const YearExpander expandYear = syntax.expandYear;
    DateScanner s{text, syntax.separators};
    int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
    if (!s.number(n1, l1) || !s.separator() || !s.number(n2, l2))
        return false;

    int y = 0, m = 0, d = 0;
    const qsizetype afterTwo = s.pos;
    if (s.separator() && s.number(n3, l3)) {
        int yearDigits = 0;
        switch (order) {
        case DateOrder::DMY:
            d = n1, m = n2, y = n3, yearDigits = l3;
            break;
        case DateOrder::MDY:
            m = n1, d = n2, y = n3, yearDigits = l3;
            break;
        case DateOrder::YMD:
            y = n1, m = n2, d = n3, yearDigits = l1;
            break;
        }
        if (yearDigits <= 2 && expandYear)
            y = expandYear(y);
    } else {
        s.pos = afterTwo;
        y = SystemToday().year();
        if (order == DateOrder::DMY)
            d = n1, m = n2;
        else
            m = n1, d = n2;
    }
    s.separator();
    s.skipBlanks();
    if (s.pos != text.size())
        return false;
    if (y < 1 || y > 9999 || !QDate::isValid(y, m, d))
        return false;
    date = QDate(y, m, d);
    return true;
}

int ExpandYearByWindow(int year) {
    const int base = SystemToday().year() - FormatSettings::TwoDigitYearCenturyWindow;
    year += base / 100 * 100;
    if (year < base)
        year += 100;
    return year;
}

int ExpandTwoDigitYear(int year) {
    if (year >= 100 || year < 0)
        return year;
    const int current = SystemToday().year();
    const int century = current / 100 * 100;
    const int threshold = (current - century) + FormatSettings::TwoDigitYearCenturyWindow - 100;
    return threshold < year ? century + year : century + 100 + year;
}

bool TryStrToDate(QStringView text, TDateTime &date) {
    QDate d;
    if (!ScanDate(text, ProgramDates, d))
        return false;
    date = TDateTime::fromDate(d);
    return true;
}

bool TryStrToTime(QStringView text, QTime &time) {
    const QStringView t = text.trimmed();
    int parts[4] = {0, 0, 0, 0};
    int digits[4] = {0, 0, 0, 0};
    int n = 0;
    for (const QChar c : t) {
        if (c >= u'0' && c <= u'9') {
            if (++digits[n] > (n == 3 ? 3 : 2))
                return false;
            parts[n] = parts[n] * 10 + (c.unicode() - u'0');
        } else if ((c == FormatSettings::TimeSeparator && n < 2) || (c == u'.' && n == 2)) {
            if (digits[n] == 0)
                return false;
            ++n;
        } else {
            return false;
        }
    }
    if (n < 1 || digits[n] == 0)
        return false;
    int msec = parts[3];
    for (int k = digits[3]; k > 0 && k < 3; ++k)
        msec *= 10; // ".5" is half a second
    const QTime result(parts[0], parts[1], parts[2], msec);
    if (!result.isValid())
        return false;
    time = result;
    return true;
}

bool ScanDateTime(QStringView text, const DateSyntax &syntax, QDate &date, QTime &time) {
    const QStringView t = text.trimmed();
    // The time follows the date after a blank; blanks inside the date are the date's own.
    const qsizetype colon = t.indexOf(FormatSettings::TimeSeparator);
    const qsizetype blank = colon < 0 ? -1 : t.left(colon).lastIndexOf(u' ');
    QDate d;
    QTime tm(0, 0);
    if (!ScanDate(blank < 0 ? t : t.left(blank), syntax, d) ||
        (blank >= 0 && !TryStrToTime(t.mid(blank + 1), tm)))
        return false;
    date = d;
    time = tm;
    return true;
}
