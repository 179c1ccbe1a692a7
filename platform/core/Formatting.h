#pragma once
// Number and date texts by format strings, as display and edit formats of fields and reports
// use them:
//   FormatFloat(",0.00", 1234.5)        -> "1 234,50"   ("," anywhere in the digits: thousands)
//   FormatFloat("#0.00;-#0.00;''", 0)   -> ""           (sections: positive;negative;zero)
//   FormatDateTime("d.m.yyyy", date)    -> "5.3.2002"   ("m" after "h" means minutes)
// The separators are the program's fixed Czech ones (decimal comma, non-breaking space between
// thousands, "." in dates, ":" in times), never the machine's locale.

#include "platform/core/FormatSettings.h"
#include "platform/core/TDateTime.h"

#include <QtCore/QString>

// Placeholders: 0 (digit), # (optional digit), . (decimal point), , (thousands), "..." and
// '...' (literal text); other characters stand for themselves. An empty format gives the
// general form (FloatToStr). Values round half away from zero at the shown decimals,
// after reduction to 15 significant digits so that binary noise never decides (2.675 -> 2,68).
// Texts for the engine (filter and SQL literals, key texts) pass "." as the decimal separator.
QString FormatFloat(const QString &format, double value,
                    QChar decimalSeparator = FormatSettings::DecimalSeparator);

// An amount as the status lines show it: thousands separated, two decimals, right-aligned in
// the width (the "%9.2n" form for a width of 9). A width of 0 adds no padding.
QString FormatCisloN(double value, int width);

// Specifiers: d dd ddd dddd (day, short/long day name), m mm mmm mmmm (month, names), yy yyyy,
// h hh, n nn (minutes), s ss, z zzz, c (date and time), ddddd (short date), t tt (short/long
// time), / and : (separators), AM/PM (or am/pm: the hours then count 1 .. 12), "..." and '...'
// literal. An empty format means "c".
QString FormatDateTime(const QString &format, TDateTime value);
