#pragma once
// The conversion of telephone numbers from the old Czech numbering (an area code plus a local
// subscriber number of varying length, often written with the leading 0 or an international
// prefix) to the nine-digit numbering, driven by the area-code table (Kordan.h).
//
// A field may hold several numbers separated by "," or ";", each with text around it
// ("tel. 0466 123456 (byt)"); the text around a number is kept, the number is replaced by the
// new one, grouped in threes on request, with its extension ("-12") after it.
//
// Result codes of one number: 0 converted; -1 wrong length; -2 unknown area code; -4 the
// subscriber number does not fit any mask of its area code (or the area code is missing); -8
// the field is empty or holds no number.

#include "telvor/Kordan.h"

#include <QtCore/QString>

namespace phone {
constexpr int Ok = 0;
constexpr int WrongLength = -1;
constexpr int UnknownPrefix = -2;
constexpr int WrongSubscriber = -4;
constexpr int NoNumber = -8;
} // namespace phone

// The message of a result code; empty for a code that has none.
QString PhoneResultMessage(int code);

// Whether a subscriber number matches a mask of the table: "*" any run, "?" one character,
// "[...]" one character of a set or range ("[0-4]", "[13579]"); letters without regard to case.
bool SubscriberMaskMatches(const QString &number, const QString &mask);

// The old area code a normalised number begins with: the table's UTO that equals the number's
// first 4 characters, its first 3, its first 3 and "x", its first 2, its first 2 and "xx" (the
// first that any row has); "-2" when none does.
QString FindOldPrefix(const TKordanTable &table, const QString &number);

// Converts a field's text: the codes of its numbers separated by ",", then "$", then the new
// text; or "-8$" when it holds no number at all. `uto` is the address's area code, put in front
// of a number that does not begin with it unless the field is the mobile number.
QString ConvertPhoneField(const TKordanTable &table, const QString &text, const QString &uto, bool mobile,
                          bool grouping);

// The conversion as the grid shows it.
struct TConvertedField {
    QString value; // the new text
    QString error; // the messages of the failed numbers joined by " / "; empty when none failed
};

// An empty text stays empty. A text with a number that failed keeps its whole text, trimmed and
// in braces, with the messages as the error; a text already in braces (a number that failed
// before) stays as it is, without an error. Otherwise the new text, at most 50 characters.
TConvertedField ConvertField(const TKordanTable &table, const QString &uto, const QString &text, bool mobile,
                             bool grouping);
