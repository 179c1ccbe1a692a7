#pragma once
// Calendar periods (years, quarters, months, periods with open bounds), month arithmetic,
// Easter Monday, and the reader of dates by an explicit format ("DD.MM.YYYY", "DDMMYY",
// "YYYYMMDD", "DD.MMM.YYYY" …) used for dates in bank statement files.
//
// Dates are TDateTime values; 0 is the empty date. Month names are the Czech ones.

#include "platform/core/FormatSettings.h"
#include "platform/core/TDateTime.h"

#include <QtCore/QString>

// --- Calendar helpers

int CurrentYear();
TDateTime StartOfThisYear();
TDateTime EndOfThisYear();
int QuarterOfDate(TDateTime date);
// First (last) day of a quarter; quarters above 4 roll into the following years.
TDateTime StartOfQuarter(int year, int quarter);
TDateTime EndOfQuarter(int year, int quarter);
// Whether the date lies in the period; a bound of 0 leaves that side open.
bool IsDateInPeriod(TDateTime date, TDateTime from, TDateTime to);
bool IsWholeYear(TDateTime from, TDateTime to);
bool IsWholeMonth(int month, TDateTime from, TDateTime to);
bool IsWholeQuarter(int quarter, TDateTime from, TDateTime to);
TDateTime StartOfMonth(TDateTime date);
TDateTime EndOfMonth(TDateTime date);
int DaysInMonthOf(TDateTime date);
// 28 .. 31; 0 for a month outside 1 .. 12.
int MonthDayCount(int year, int month);
int MonthOfDate(TDateTime date);
int YearOfDate(TDateTime date);
// The date moved by months and years with the day clamped to the month's length, then by
// days; the time of day stays (31 January + 1 month = 28 or 29 February).
TDateTime IncDateParts(int days, int months, int years, TDateTime date);
TDateTime AddMonths(int months, TDateTime date);
TDateTime EasterMonday(int year);
// Good Friday, three days before Easter Monday.
TDateTime GoodFriday(int year);
// The month (1 .. 12) whose Czech name begins, ignoring case, with the first `count`
// characters of text; 0 when the text is empty or no month matches.
int MonthByName(const QString &text, int count);

// --- Date reader

// The order of the parts in a date format: the first of the letters D, M and Y (either case)
// decides; a format with none of them reads month-day-year.
DateOrder DateOrderOfFormat(QStringView format);
//
// In the format D, M and Y (either case) mark where day, month and year stand; "MMM" marks a
// month written by name; any other character is a separator. Parts missing from the format
// default to day 1 and the current year; a two-digit year falls in the current century
// (from the year xx70 on, small years move into the next one). A text whose parts do not
// stand at the format's positions ("5.3.2003" for "DD.MM.YYYY") is read freely in the
// format's order of parts.

// An empty text gives the empty date 0 and true.
bool TryStrToDateFmt(const QString &format, const QString &text, TDateTime &date);
// Throws EConvertError "Chybný formát datumu".
TDateTime StrToDateFmt(const QString &format, const QString &text);
// The date, or the date part of def when the text is not a date by the format.
TDateTime StrToDateFmtDef(const QString &format, const QString &text, TDateTime def);
