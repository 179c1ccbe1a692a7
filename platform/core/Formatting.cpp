#include "platform/core/Formatting.h"

#include <QtCore/QDate>
#include <QtCore/QStringList>
#include <QtCore/QTime>

#include <cmath>

namespace {

// Whether the text shows a digit other than zero (a number that does not print as zero).
bool hasNonZeroDigit(QStringView text) {
    for (const QChar c : text)
        if (c >= u'1' && c <= u'9')
            return true;
    return false;
}

// The value as decimal digits: integer digits and fraction digits (no sign), rounded half away
// from zero to `decimals` after reduction to 15 significant digits.
struct Digits {
    QString integer;  // without leading zeros ("" for values below one)
    QString fraction; // exactly `decimals` digits
};

Digits decimalDigits(double value, int decimals) {
    Digits d;
    // 15 significant digits in scientific form: "d.dddddddddddddde±x"
    QString sci = QString::number(std::fabs(value), 'e', 14);
    const qsizetype ePos = sci.indexOf(u'e');
    const int exponent = sci.mid(ePos + 1).toInt();
    QString mantissa = sci.left(ePos);
    mantissa.remove(u'.');
    // Digits with the decimal point after position exponent + 1.
    QString all = mantissa;
    int pointPos = exponent + 1;
    if (pointPos < 0) {
        all.prepend(QString(-pointPos, u'0'));
        pointPos = 0;
    }
    if (pointPos > all.size())
        all.append(QString(pointPos - all.size(), u'0'));
    QString intPart = all.left(pointPos);
    QString fracPart = all.mid(pointPos);
    if (fracPart.size() < decimals)
        fracPart.append(QString(decimals - fracPart.size(), u'0'));
    const bool roundUp = fracPart.size() > decimals && fracPart[decimals] >= u'5';
    fracPart.truncate(decimals);
    QString number = intPart + fracPart;
    if (roundUp) {
        qsizetype i = number.size() - 1;
        while (i >= 0) {
            if (number[i] == u'9') {
                number[i] = u'0';
                --i;
            } else {
                number[i] = QChar(number[i].unicode() + 1);
                break;
            }
        }
        if (i < 0)
            number.prepend(u'1');
    }
    d.integer = number.left(number.size() - decimals);
    d.fraction = number.right(decimals);
    while (!d.integer.isEmpty() && d.integer[0] == u'0')
        d.integer.remove(0, 1);
    return d;
}

// Splits a format into its ';' sections, respecting quoted literals.
QStringList sections(const QString &format) {
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur;
    return out;
}

struct Token {
    enum Kind { Zero, Hash, Point, Comma, Literal } kind;
    QString text;
};

QVector<Token> tokenize(const QString &section) {
    QVector<Token> tokens;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype end = section.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? section.size() : end;
            tokens.push_back({Token::Literal, section.mid(i + 1, stop - i - 1)});
            i = stop;
        } else if (c == u'0') {
            tokens.push_back({Token::Zero, {}});
        } else if (c == u'#') {
            tokens.push_back({Token::Hash, {}});
        } else if (c == u'.') {
            tokens.push_back({Token::Point, {}});
        } else if (c == u',') {
            tokens.push_back({Token::Comma, {}});
        } else {
            tokens.push_back({Token::Literal, QString(c)});
        }
    }
    return tokens;
}

QString formatSection(const QString &section, double value, bool withSign, QChar decimalSeparator) {
    const QVector<Token> tokens = tokenize(section);
    qsizetype point = -1, firstDigit = -1, lastDigit = -1;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const auto k = tokens[i].kind;
        if (k == Token::Point && point < 0)
            point = i;
        if (k == Token::Zero || k == Token::Hash) {
            if (firstDigit < 0)
                firstDigit = i;
            lastDigit = i;
        }
    }
    if (firstDigit < 0) { // no placeholder at all: the literal text alone
        QString s;
        for (const Token &t : tokens)
            s += t.kind == Token::Literal ? t.text : QString();
        return s;
    }
    const qsizetype intEnd = point >= 0 ? point : lastDigit + 1;
    bool thousands = false;
    int minInt = 0, intSlots = 0, minDec = 0, maxDec = 0;
    bool seenZero = false;
    for (qsizetype i = 0; i < intEnd; ++i)
        if (tokens[i].kind == Token::Comma)
            thousands = true; // a comma anywhere before the decimal point
    for (qsizetype i = firstDigit; i < intEnd; ++i) {
        const auto k = tokens[i].kind;
        if (k == Token::Zero)
            seenZero = true;
        if (k == Token::Zero || k == Token::Hash) {
            ++intSlots;
            if (seenZero)
                ++minInt;
        }
    }
    if (point >= 0) {
        for (qsizetype i = point + 1; i <= lastDigit; ++i) {
            if (tokens[i].kind == Token::Zero) {
                ++maxDec;
                minDec = maxDec;
            } else if (tokens[i].kind == Token::Hash) {
                ++maxDec;
            }
        }
    }
    Digits d = decimalDigits(value, maxDec);
    QString intDigits = d.integer;
    if (intDigits.size() < minInt)
        intDigits.prepend(QString(minInt - intDigits.size(), u'0'));
    QString frac = d.fraction;
    while (frac.size() > minDec && frac.endsWith(u'0'))
        frac.chop(1);
    const bool isZero = d.integer.isEmpty() && !hasNonZeroDigit(d.fraction);

    // Integer digits with thousands separators.
    QString intText;
    for (qsizetype i = 0; i < intDigits.size(); ++i) {
        if (thousands && i > 0 && (intDigits.size() - i) % 3 == 0)
            intText += FormatSettings::ThousandSeparator;
        intText += intDigits[i];
    }
    Q_UNUSED(intSlots);

    QString out;
    for (qsizetype i = 0; i < firstDigit; ++i)
        if (tokens[i].kind == Token::Literal)
            out += tokens[i].text;
    if (withSign && value < 0 && !isZero)
        out += u'-';
    out += intText;
    // Literals standing inside the integer placeholders follow the integer digits.
    for (qsizetype i = firstDigit; i < intEnd; ++i)
        if (tokens[i].kind == Token::Literal)
            out += tokens[i].text;
    if (!frac.isEmpty())
        out += decimalSeparator + frac;
    for (qsizetype i = intEnd; i < tokens.size(); ++i)
        if (tokens[i].kind == Token::Literal)
            out += tokens[i].text;
    return out;
}

} // namespace

QString FormatFloat(const QString &format, double value, QChar decimalSeparator) {
    if (format.isEmpty() || std::isnan(value) || std::isinf(value))
        return FloatToStr(value, decimalSeparator);
    const QStringList secs = sections(format);
    if (value < 0 && secs.size() >= 2 && !secs[1].isEmpty())
        return formatSection(secs[1], -value, false, decimalSeparator);
    if (secs.size() >= 3) {
        // The zero section applies to values that show as zero in the positive section.
        const QString positive = formatSection(secs[0], std::fabs(value), false, decimalSeparator);
        if (!hasNonZeroDigit(positive))
            return formatSection(secs[2], 0.0, false, decimalSeparator);
    }
    return formatSection(secs[0], value, true, decimalSeparator);
}

namespace {

const char16_t *const kShortDays[] = {u"ne", u"po", u"út", u"st", u"čt", u"pá", u"so"};
const char16_t *const kLongDays[] = {u"neděle",  u"pondělí", u"úterý", u"středa",
                                     u"čtvrtek", u"pátek",   u"sobota"};
const char16_t *const kShortMonths[] = {u"led", u"úno", u"bře", u"dub", u"kvě", u"čvn",
                                        u"čvc", u"srp", u"zář", u"říj", u"lis", u"pro"};
const char16_t *const kLongMonths[] = {u"leden",    u"únor",  u"březen", u"duben", u"květen",   u"červen",
                                       u"červenec", u"srpen", u"září",   u"říjen", u"listopad", u"prosinec"};

qsizetype runLength(const QString &f, qsizetype i, QChar c) {
    qsizetype n = 0;
    while (i + n < f.size() && f[i + n].toLower() == c)
        ++n;
    return n;
}

bool isAmPmAt(const QString &format, qsizetype i) {
    return QStringView(format).mid(i, 5).compare(u"am/pm", Qt::CaseInsensitive) == 0;
}

// Whether the format shows AM/PM outside its quoted literals (the hours then count 1 .. 12).
bool hasAmPm(const QString &format) {
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype end = format.indexOf(c, i + 1);
            if (end < 0)
                return false;
            i = end;
        } else if ((c == u'a' || c == u'A') && isAmPmAt(format, i)) {
            return true;
        }
    }
    return false;
}

// A number of at least `width` digits, with leading zeros.
void appendPadded(QString &out, int value, int width) {
    if (value < 0) {
        const QString digits = QString::number(value);
        for (qsizetype n = digits.size(); n < width; ++n)
            out += u'0';
        out += digits;
        return;
    }
    char16_t digits[12];
    int n = 0;
    for (unsigned v = unsigned(value); n == 0 || v != 0; v /= 10)
        digits[n++] = char16_t(u'0' + v % 10);
    for (int i = n; i < width; ++i)
        out += u'0';
    while (n > 0)
        out += QChar(digits[--n]);
}

void appendFormatted(QString &out, const QString &format, const QDate &date, const QTime &time, int depth) {
    bool lastWasHour = false;
    const bool twelveHours = hasAmPm(format);
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        const QChar lc = c.toLower();
        if (c == u'"' || c == u'\'') {
            const qsizetype end = format.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? format.size() : end;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (lc == u'a' && isAmPmAt(format, i)) {
            const bool pm = time.hour() >= 12;
            const QString text = pm ? QStringLiteral("PM") : QStringLiteral("AM");
            out += c.isUpper() ? text : text.toLower();
            i += 5;
            lastWasHour = false;
            continue;
        }
        if (c == u'/') {
            out += FormatSettings::DateSeparator;
            ++i;
            continue;
        }
        if (c == u':') {
            out += FormatSettings::TimeSeparator;
            ++i;
            continue;
        }
        const qsizetype n = lc.isLetter() ? runLength(format, i, lc) : 1;
        if (lc == u'd') {
            const int dow = date.dayOfWeek() % 7; // Sunday first
            if (n == 1)
                appendPadded(out, date.day(), 1);
            else if (n == 2)
                appendPadded(out, date.day(), 2);
            else if (n == 3)
                out += QString::fromUtf16(kShortDays[dow]);
            else if (n == 4)
                out += QString::fromUtf16(kLongDays[dow]);
            else if (depth == 0)
                appendFormatted(out, FormatSettings::ShortDateFormat.toString(), date, time, depth + 1);
            i += n;
        } else if (lc == u'm') {
            if (lastWasHour && n <= 2) {
                appendPadded(out, time.minute(), n == 1 ? 1 : 2);
            } else if (n == 1) {
                appendPadded(out, date.month(), 1);
            } else if (n == 2) {
                appendPadded(out, date.month(), 2);
            } else if (n == 3) {
                out += QString::fromUtf16(kShortMonths[date.month() - 1]);
            } else {
                out += QString::fromUtf16(kLongMonths[date.month() - 1]);
            }
            i += n;
            lastWasHour = false;
            continue;
        } else if (lc == u'y') {
            appendPadded(out, n <= 2 ? date.year() % 100 : date.year(), n <= 2 ? 2 : 1);
            i += n;
        } else if (lc == u'h') {
            const int hour = twelveHours ? (time.hour() + 11) % 12 + 1 : time.hour();
            appendPadded(out, hour, n == 1 ? 1 : 2);
            i += n;
            lastWasHour = true;
            continue;
        } else if (lc == u'n') {
            appendPadded(out, time.minute(), n == 1 ? 1 : 2);
            i += n;
        } else if (lc == u's') {
            appendPadded(out, time.second(), n == 1 ? 1 : 2);
            i += n;
        } else if (lc == u'z') {
            appendPadded(out, time.msec(), n >= 3 ? 3 : 1);
            i += n;
        } else if (lc == u't' && depth == 0) {
            appendFormatted(
                out, (n >= 2 ? FormatSettings::LongTimeFormat : FormatSettings::ShortTimeFormat).toString(),
                date, time, depth + 1);
            i += n;
        } else if (lc == u'c' && depth == 0) {
            appendFormatted(out, FormatSettings::ShortDateFormat.toString(), date, time, depth + 1);
            if (time.msecsSinceStartOfDay() != 0) {
                out += u' ';
                appendFormatted(out, FormatSettings::LongTimeFormat.toString(), date, time, depth + 1);
            }
            i += n;
        } else {
            out += c;
            ++i;
            continue;
        }
        // A specifier other than an hour ends the "m means minutes" context.
        if (lc != u' ')
            lastWasHour = false;
    }
}

} // namespace

QString FormatDateTime(const QString &format, TDateTime value) {
    QString out;
    out.reserve(format.size() + 16);
    appendFormatted(out, format.isEmpty() ? QStringLiteral("c") : format, value.toDate(), value.toTime(), 0);
    return out;
}

QString FormatCisloN(double value, int width) {
    return FormatFloat(QStringLiteral(",0.00"), value).rightJustified(width);
}
