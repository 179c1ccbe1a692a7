#pragma once
// Completion of a partly typed date: the user types only the day, or day and month, or the
// last digits of the year, and the rest comes from a default date (today, the processed
// period). Used by the date edits, the grid's date cells and the text handlers of date fields.
//
// The date format is the program's fixed one (FormatSettings), never the machine's locale.

#include "platform/core/FormatSettings.h"
#include "platform/core/TDateTime.h"

#include <QtCore/QString>
#include <QtCore/QStringView>
#include <QtCore/QVariant>

#include <array>

// Up to four groups of at most two digits each, read from a typed date text.
using DateGroups = std::array<QString, 4>;

// True for the date separator and for * + , - . /, which all end a group of digits.
bool IsDatePartSeparator(QChar c);

// Reads the text left to right into the groups: a digit joins the current group while it
// holds fewer than two digits and otherwise starts the next group; a separator ends the
// current group (an empty one stays empty); anything else is skipped. Reading stops when the
// fourth group is full or a separator follows it. "1.2.2002" gives 1, 2, 20, 02; "050302"
// gives 05, 03, 02. Returns the number of non-empty groups.
int SplitDateParts(const QString &text, DateGroups &groups);

// 1 when the first of the letters D, M, Y (either case) in the format is D, 2 when it is Y,
// 0 when it is M or none of them occurs.
int DateOrderOf(QStringView dateFormat);

// A typed year of one or two digits as a four-digit year within the two-digit-year window
// (the 100 years that begin FormatSettings::TwoDigitYearCenturyWindow years ago).
// Throws EConvertError for a text that is not a number.
int ExpandYear(const QString &yearText);

// The typed text completed from the default date: typed groups replace the day and month in
// the format's order; typed year digits replace the last digits of the default year (one or
// two digits alone first go through ExpandYear). A text without digits gives the zero date,
// unless it begins with a separator: then the default date itself. Throws EConvertError when
// the completed date does not exist ("31.2.").
TDateTime CompleteDate(const QString &text, TDateTime defaultDate,
                       QStringView dateFormat = FormatSettings::ShortDateFormat);

// Null for a blank text, else the completed date as a QDate value. Throws EConvertError when
// the text cannot be completed, also for a text without any digit ("abc"), so that a field
// never receives the zero date for something the user did not mean as a date.
QVariant StrToDateVar(const QString &text, TDateTime defaultDate);
