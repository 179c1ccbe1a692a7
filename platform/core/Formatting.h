#pragma once
// Number and date texts by format strings of the original platform, as display and edit
// formats of fields and reports use them:
//   FormatFloat(",0.00", 1234.5)        -> "1 234,50"   ("," anywhere in the digits: thousands)
//   FormatFloat("#0.00;-#0.00;''", 0)   -> ""           (sections: positive;negative;zero)
//   FormatDateTime("d.m.yyyy", date)    -> "5.3.2002"   ("m" after "h" means minutes)
// The separators are the program's fixed Czech ones (decimal comma, non-breaking space between
// thousands, "." in dates, ":" in times), never the machine's locale.

#include "platform/core/TDateTime.h"

#include <QtCore/QString>

namespace fmt {
inline constexpr char16_t DecimalSeparator = u',';
inline constexpr char16_t ThousandSeparator = u'\u00A0';
inline constexpr char16_t DateSeparator = u'.';
inline constexpr char16_t TimeSeparator = u':';
// The platform's default date and time formats of the Czech settings.
inline constexpr const char16_t *ShortDateFormat = u"d.m.yyyy";
inline constexpr const char16_t *LongTimeFormat = u"h:nn:ss";
inline constexpr const char16_t *ShortTimeFormat = u"h:nn";
} // namespace fmt

// Placeholders: 0 (digit), # (optional digit), . (decimal point), , (thousands), "..." and
// '...' (literal text); other characters stand for themselves. An empty format gives the
// general form (FloatToStrGeneral). Values round half away from zero at the shown decimals,
// after reduction to 15 significant digits so that binary noise never decides (2.675 -> 2,68).
QString FormatFloat(const QString &format, double value);

// Up to 15 significant digits, decimal comma, no thousands separator ("12,5", "-0,001").
QString FloatToStrGeneral(double value);

// Specifiers: d dd ddd dddd (day, short/long day name), m mm mmm mmmm (month, names), yy yyyy,
// h hh, n nn (minutes), s ss, z zzz, c (date and time), ddddd (short date), t tt (short/long
// time), / and : (separators), "..." and '...' literal. An empty format means "c".
QString FormatDateTime(const QString &format, TDateTime value);
