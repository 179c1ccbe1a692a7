#include "lib/DateCompletion.h"

#include "lib/DateUtils.h"
#include "lib/TextUtils.h"
#include "platform/core/Exceptions.h"

#include <QtCore/QDate>

namespace {

[[noreturn]] void notADate(const QString &text) {
    throw EConvertError(QStringLiteral("'%1' není platné datum.").arg(text));
}

// Typed digits replace the last digits of the year: "2002" with "5" gives "2005".
void replaceYearTail(QString &year, const QString &typed) {
    year = year.left(4 - typed.size()) + typed;
}

// The year from two adjacent groups: a lone first group of one or two digits is a short
// year and is expanded first; then the digits of both replace the tail of the year.
void completeYear(QString &year, const QString &first, const QString &second) {
    if (!first.isEmpty() && second.isEmpty())
        year = QString::number(ExpandYear(first));
    replaceYearTail(year, first + second);
}

// A text with no digit that does not begin with a separator holds no date at all.
bool holdsNoDate(const QString &text, DateGroups &groups) {
    return SplitDateParts(text, groups) == 0 && (text.isEmpty() || !IsDatePartSeparator(text.front()));
}

void replaceIfTyped(QString &part, const QString &typed) {
    if (!typed.isEmpty())
        part = typed;
}

} // namespace

bool IsDatePartSeparator(QChar c) {
    return c == FormatSettings::DateSeparator || QStringView(u"*+,-./").contains(c);
}

int SplitDateParts(const QString &text, DateGroups &groups) {
    groups = {};
    std::size_t current = 0;
    for (QChar c : text) {
        if (IsDigitChar(c)) {
            if (groups[current].size() == 2)
                ++current; // never past the fourth: reading stops once it is full
            groups[current] += c;
            if (current == 3 && groups[3].size() == 2)
                break;
        } else if (IsDatePartSeparator(c)) {
            if (current == 3)
                break;
            ++current;
        }
    }
    int count = 0;
    for (const QString &g : groups)
        count += !g.isEmpty();
    return count;
}

int DateOrderOf(QStringView dateFormat) {
    switch (DateOrderOfFormat(dateFormat)) {
    case DateOrder::DMY:
        return 1;
    case DateOrder::YMD:
        return 2;
    case DateOrder::MDY:
        break;
    }
    return 0;
}

int ExpandYear(const QString &yearText) {
    int year = 0;
    if (!TryStrToInt(yearText, year))
        notADate(yearText);
    return ExpandYearByWindow(year);
}

TDateTime CompleteDate(const QString &text, TDateTime defaultDate, QStringView dateFormat) {
    const QDate def = defaultDate.toDate();
    QString day = QString::number(def.day());
    QString month = QString::number(def.month());
    QString year = QString::number(def.year());

    DateGroups g;
    if (holdsNoDate(text, g))
        return TDateTime(0);

    const DateOrder order = DateOrderOfFormat(dateFormat);
    switch (order) {
    case DateOrder::DMY:
    case DateOrder::MDY:
        replaceIfTyped(order == DateOrder::DMY ? day : month, g[0]);
        replaceIfTyped(order == DateOrder::DMY ? month : day, g[1]);
        completeYear(year, g[2], g[3]);
        break;
    case DateOrder::YMD:
        if (!g[3].isEmpty()) {
            // All four groups: a year of up to four digits, then month and day.
            completeYear(year, g[0], g[1]);
            replaceIfTyped(month, g[2]);
            replaceIfTyped(day, g[3]);
        } else {
            completeYear(year, g[0], QString());
            replaceIfTyped(month, g[1]);
            replaceIfTyped(day, g[2]);
        }
        break;
    }

    const QChar sep = FormatSettings::DateSeparator;
    QString joined;
    switch (order) {
    case DateOrder::DMY:
        joined = day + sep + month + sep + year;
        break;
    case DateOrder::MDY:
        joined = month + sep + day + sep + year;
        break;
    case DateOrder::YMD:
        joined = year + sep + month + sep + day;
        break;
    }
    QDate date;
    if (!ScanDate(joined, order, ExpandYearByWindow, date))
        notADate(joined);
    return TDateTime::fromDate(date);
}

QVariant StrToDateVar(const QString &text, TDateTime defaultDate) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QVariant();
    DateGroups g;
    if (holdsNoDate(trimmed, g))
        notADate(trimmed);
    return QVariant(CompleteDate(trimmed, defaultDate).toDate());
}
