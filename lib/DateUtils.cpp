/*
 * Works out calendar boundaries, moves dates by whole months and reads dates from text laid out by
 * a format. The period functions build their results from year, month and day, and the IsWhole
 * tests rebuild the expected bounds and compare. The reader first cuts the text at the positions
 * of the format's letters; if those parts make no valid date, the whole text goes to ScanDate. No
 * state is kept between calls, but the current year is read from the system's date each time.
 */
#include "lib/DateUtils.h"

#include "platform/core/Application.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"

#include <QtCore/QDate>

#include <algorithm>

namespace {

// Rounds down where C++ division rounds towards zero: floorDiv(-1, 4) is 0 - 1 = -1.
// StartOfQuarter and EndOfQuarter need this so that quarters below 1 land in earlier years.
int floorDiv(int a, int b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

TDateTime dateOf(int year, int month, int day) {
    return TDateTime::encodeDate(year, month, day);
}

} // namespace

// --- Calendar helpers

int CurrentYear() {
    return SystemToday().year();
}

TDateTime StartOfThisYear() {
    return dateOf(CurrentYear(), 1, 1);
}

TDateTime EndOfThisYear() {
    return dateOf(CurrentYear(), 12, 31);
}

int QuarterOfDate(TDateTime date) {
    return (MonthOfDate(date) - 1) / 3 + 1;
}

// The quarter is counted from 0 so that the remainder stays within 0 .. 3. Quarter 0 of 2003 gives
// q = -1, year 2002 and month (-1 + 4) * 3 + 1 = 10: 1 October 2002.
TDateTime StartOfQuarter(int year, int quarter) {
    const int q = quarter - 1;
    return dateOf(year + floorDiv(q, 4), (q - floorDiv(q, 4) * 4) * 3 + 1, 1);
}

TDateTime EndOfQuarter(int year, int quarter) {
    const int q = quarter - 1;
    const int y = year + floorDiv(q, 4);
    const int lastMonth = (q - floorDiv(q, 4) * 4) * 3 + 3;
    return dateOf(y, lastMonth, MonthDayCount(y, lastMonth));
}

bool IsDateInPeriod(TDateTime date, TDateTime from, TDateTime to) {
    if (from <= 0 && to <= 0)
        return true;
    // An open end needs its own test, since comparing with 0 would put every later date outside
    // the period.
    return from <= date && (to == 0 || date <= to);
}

bool IsWholeYear(TDateTime from, TDateTime to) {
    const int y = YearOfDate(from);
    return from == dateOf(y, 1, 1) && to == dateOf(y, 12, 31);
}

bool IsWholeMonth(int month, TDateTime from, TDateTime to) {
    if (month < 1 || month > 12)
        return false;
    const int y = YearOfDate(from);
    return from == dateOf(y, month, 1) && to == dateOf(y, month, MonthDayCount(y, month));
}

bool IsWholeQuarter(int quarter, TDateTime from, TDateTime to) {
    const int y = YearOfDate(from);
    return from == StartOfQuarter(y, quarter) && to == EndOfQuarter(y, quarter);
}

TDateTime StartOfMonth(TDateTime date) {
    const QDate d = date.toDate();
    return dateOf(d.year(), d.month(), 1);
}

TDateTime EndOfMonth(TDateTime date) {
    const QDate d = date.toDate();
    return dateOf(d.year(), d.month(), d.daysInMonth());
}

int DaysInMonthOf(TDateTime date) {
    return date.toDate().daysInMonth();
}

int MonthDayCount(int year, int month) {
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && QDate::isLeapYear(year) ? 29 : days[month - 1];
}

int MonthOfDate(TDateTime date) {
    return date.toDate().month();
}

int YearOfDate(TDateTime date) {
    return date.toDate().year();
}

TDateTime IncDateParts(int days, int months, int years, TDateTime date) {
    const QDate d = date.toDate();
    // The remainder keeps the sign of months and lies within -11 .. 11, so m lies within -10 .. 23
    // and one correction by a year is enough. 31 January 2003 moved by -2 months gives m = -1,
    // then November 2002, where the day is clamped to 30.
    int m = d.month() + months % 12;
    int y = d.year() + years + months / 12;
    if (m <= 0) {
        --y;
        m += 12;
    } else if (m > 12) {
        ++y;
        m -= 12;
    }
    const QDate moved = dateOf(y, m, std::min(d.day(), MonthDayCount(y, m))).toDate().addDays(days);
    return TDateTime::fromDateTime(moved, date.toTime());
}

TDateTime AddMonths(int months, TDateTime date) {
    return IncDateParts(0, months, 0, date);
}

TDateTime EasterMonday(int year) {
    // Easter Sunday by the Gregorian computus (anonymous algorithm), valid for every year
    // of the Gregorian calendar, including those where Gauss's shortcut needs its
    // exceptions (1954, 1981, 2049, 2076: Easter falls on 18 or 19 April).
    const int a = year % 19, b = year / 100, c = year % 100;
    const int d = b / 4, e = b % 4, f = (b + 8) / 25, g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31;
    const int day = (h + l - 7 * m + 114) % 31 + 1;
    // For 1981 h = 29, l = 6 and m = 1, so the sum is 142: month 142 / 31 = 4, day 142 % 31 + 1 =
    // 19. Adding 1 to that Sunday gives 20 April; it also carries 31 March into April.
    return TDateTime(dateOf(year, month, day).value() + 1);
}

TDateTime GoodFriday(int year) {
    return TDateTime::fromDate(EasterMonday(year).toDate().addDays(-3));
}

int MonthByName(const QString &text, int count) {
    if (text.isEmpty() || count <= 0)
        return 0;
    const QString head = text.left(count);
    // Calendar order decides when several names share the beginning: "červen" also begins
    // "červenec" and gives 6.
    for (int month = 1; month <= 12; ++month)
        if (head.compare(FormatSettings::LongMonthName(month).left(count), Qt::CaseInsensitive) == 0)
            return month;
    return 0;
}

// --- Date reader

namespace {

bool IsValidYMD(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= MonthDayCount(year, month);
}

QChar upper(QChar c) {
    return c.toUpper();
}

// One part of the date read at the positions the format gives to `count` copies of
// `letter`: defaultValue when the format has none of them (or the text is longer than the
// format), emptyValue when those positions hold only blanks, -1 when they hold no number
// (no month name for count > 1).
int ExtractDatePart(const QString &format, const QString &text, QChar letter, int count, int emptyValue,
                    int defaultValue) {
    qsizetype limit = format.size();
    if (text.size() > limit)
        return defaultValue;
    limit = std::min(limit, text.size());

    QString fmt = format;
    for (QChar &c : fmt)
        c = upper(c);
    // Finds the first run of at least count letters; the loop below then reads that whole run, so
    // a count of 1 also takes both digits of "DD".
    const qsizetype start = fmt.indexOf(QString(count, letter));
    if (start < 0)
        return defaultValue;

    QString taken;
    for (qsizetype i = start; i < limit && fmt[i] == letter && taken.size() < 20; ++i)
        if (text[i] != u' ')
            taken += text[i];
    if (taken.isEmpty())
        return emptyValue;
    if (count > 1) {
        const int month = MonthByName(taken, int(taken.size()));
        return month == 0 ? -1 : month;
    }
    int value = 0;
    return TryStrToInt(taken, value) ? value : -1;
}

bool ParseDateByFormat(const QString &format, const QString &text, QDate &date) {
    // An unknown month name gives -1, so 0 means that the format has no "MMM" or the text is too
    // long; only then is a numeric month tried. If that is 0 too, the check below fails and
    // ScanDate decides.
    int month = ExtractDatePart(format, text, u'M', 3, -1, 0);
    if (month == 0)
        month = ExtractDatePart(format, text, u'M', 1, -1, 0);
    const int day = ExtractDatePart(format, text, u'D', 1, -1, 1);
    const int year = ExpandTwoDigitYear(ExtractDatePart(format, text, u'Y', 1, -1, CurrentYear()));
    if (IsValidYMD(year, month, day)) {
        date = QDate(year, month, day);
        return true;
    }
    // Parts not at the format's positions ("5.3.2003" for "DD.MM.YYYY"): read freely.
    return ScanDate(text, DateOrderOfFormat(format), ExpandTwoDigitYear, date);
}

} // namespace

DateOrder DateOrderOfFormat(QStringView format) {
    for (QChar c : format) {
        switch (upper(c).unicode()) {
        case u'D':
            return DateOrder::DMY;
        case u'Y':
            return DateOrder::YMD;
        case u'M':
            return DateOrder::MDY;
        default:
            break;
        }
    }
    return DateOrder::MDY;
}

// On failure the caller's date keeps its value. Only a text of no characters counts as empty; one
// of blanks goes to the parser.
bool TryStrToDateFmt(const QString &format, const QString &text, TDateTime &date) {
    if (text.isEmpty()) {
        date = TDateTime(0);
        return true;
    }
    QDate d;
    if (!ParseDateByFormat(format, text, d))
        return false;
    date = TDateTime::fromDate(d);
    return true;
}

TDateTime StrToDateFmt(const QString &format, const QString &text) {
    TDateTime date;
    if (!TryStrToDateFmt(format, text, date))
        throw EConvertError(QStringLiteral("Chybný formát datumu"));
    return date;
}

TDateTime StrToDateFmtDef(const QString &format, const QString &text, TDateTime def) {
    TDateTime date;
    // The empty text is a success for TryStrToDateFmt, so it gives 0 here and not def.
    return TryStrToDateFmt(format, text, date) ? date : def.datePart();
}
