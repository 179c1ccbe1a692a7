#include "platform/core/FormatSettings.h"

#include "platform/core/FloatDecimal.h"

#include <charconv>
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

QString FloatToStr(long double value) {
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
            out += FormatSettings::DecimalSeparator + digits.mid(1);
        out += u'E' + QString::number(d.exponent - 1);
    } else if (d.exponent <= 0) {
        out += u'0';
        out += FormatSettings::DecimalSeparator;
        out += QString(-d.exponent, u'0') + digits;
    } else {
        out += digits.left(d.exponent);
        if (d.count < d.exponent)
            out += QString(d.exponent - d.count, u'0');
        else if (d.count > d.exponent)
            out += FormatSettings::DecimalSeparator + digits.mid(d.exponent);
    }
    return out;
}

bool TryStrToFloat(QStringView text, long double &value) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] {
        while (i < n && text[i] == u' ')
            ++i;
    };
    auto isDigit = [&](qsizetype k) { return k < n && text[k] >= u'0' && text[k] <= u'9'; };

    // Rebuilt in the C form that from_chars reads.
    std::string c;
    skipBlanks();
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        c += char(text[i++].unicode());
    int mantissaDigits = 0;
    for (; isDigit(i); ++i, ++mantissaDigits)
        c += char(text[i].unicode());
    if (i < n && text[i] == FormatSettings::DecimalSeparator) {
        c += '.';
        for (++i; isDigit(i); ++i, ++mantissaDigits)
            c += char(text[i].unicode());
    }
    if (mantissaDigits == 0)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        c += 'e';
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            c += char(text[i++].unicode());
        if (!isDigit(i))
            return false;
        for (; isDigit(i); ++i)
            c += char(text[i].unicode());
    }
    skipBlanks();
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

bool TryStrToInt(QStringView text, int &value) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    if (i == n)
        return false;
    qint64 v = 0;
    for (; i < n; ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return false;
        v = v * 10 + (text[i].unicode() - u'0');
        if (v > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v > std::numeric_limits<int>::max())
        return false;
    value = int(v);
    return true;
}

namespace {

struct DateScanner {
    QStringView text;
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
        if (pos < text.size() && text[pos] == FormatSettings::DateSeparator) {
            ++pos;
            return true;
        }
        return false;
    }
};

} // namespace

bool ScanDate(QStringView text, DateOrder order, YearExpander expandYear, QDate &date) {
    DateScanner s{text};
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
        y = QDate::currentDate().year();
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
    const int base = QDate::currentDate().year() - FormatSettings::TwoDigitYearCenturyWindow;
    year += base / 100 * 100;
    if (year < base)
        year += 100;
    return year;
}

bool TryStrToDate(QStringView text, TDateTime &date) {
    QDate d;
    if (!ScanDate(text, DateOrder::DMY, ExpandYearByWindow, d))
        return false;
    date = TDateTime::fromDate(d);
    return true;
}
