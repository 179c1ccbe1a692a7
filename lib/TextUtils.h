#pragma once
// Text routines used everywhere: tests and comparisons, padding and cutting, joining of
// conditions and name=value pairs, words, the plain-letter table of Czech and Slovak
// letters, the alphanumeric code counter, printable bookmarks and escaped key texts.
//
// Positions are counted from 1, as the callers' formats do; 0 means "not found".
// Letter case follows Unicode rules, which are the Czech ones for Czech letters.

#include <QtCore/QByteArray>
#include <QtCore/QLatin1StringView>
#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <array>

class QTextEdit;

// Operators and connectives of the filter-condition builder, in this order.
inline constexpr std::array<QLatin1StringView, 6> FilterCompareOperators = {
    QLatin1StringView("="), QLatin1StringView(">= "), QLatin1StringView("<="),
    QLatin1StringView(">"), QLatin1StringView("<"),   QLatin1StringView("<>")};
inline constexpr std::array<QLatin1StringView, 5> FilterConnectives = {
    QLatin1StringView("."), QLatin1StringView("&"), QLatin1StringView("|"), QLatin1StringView(".^"),
    QLatin1StringView(" ")};

// --- Comparison and tests

bool SameTextCI(const QString &a, const QString &b);
// False for an empty prefix.
bool BeginsWith(const QString &text, const QString &prefix);
// True for an empty suffix.
bool EndsWith(const QString &text, const QString &suffix);
bool IsDigitChar(QChar c);
// True for an empty text.
bool IsDigitsOnly(QStringView text);
bool IsIdentStartChar(QChar c);
bool IsIdentChar(QChar c);
bool IsIntegerStr(const QString &text);
// Whether the text is a date in the short date format (day.month[.year]).
bool IsDateStr(const QString &text);
// Whether the text is a number once thousand separators and blanks are taken out.
bool IsFloatStr(const QString &text);
// The integer, or 0 for a text that is not one.
int StrToIntZero(const QString &text);
// Character 0 for an empty text.
QChar FirstCharOf(const QString &text);
QChar LastCharOf(const QString &text);

// --- Building and changing texts

// The text as a literal between single quotes, inner quotes doubled.
QString QuoteText(const QString &text);
QString PadBlanks(const QString &text);
QString CharString(QChar c, int count);
QString PadLeft(const QString &text, QChar c, int length);
QString PadZeroLeft(const QString &text, int length);
QString PadSpaceRight(const QString &text, int length);
QString LeftChars(const QString &text, int count);
QString RightChars(const QString &text, int count);
QString CutLastCharIf(const QString &text, QChar c);
// Appends suffix unless the text's last character alone equals it.
QString AppendIfMissing(const QString &text, const QString &suffix);
QString AddTrailingDot(const QString &text);
QString UpperFirst(const QString &text);
inline QString CapitalizeFirst(const QString &text) {
    return UpperFirst(text);
}
inline QString CapitalizeFirstAlt(const QString &text) {
    return UpperFirst(text);
}
QString LowerFirst(const QString &text);
inline QString DecapitalizeFirst(const QString &text) {
    return LowerFirst(text);
}
QString RemoveChar(const QString &text, QChar c);
// Replaces every occurrence left to right; replaced text is not searched again.
// Note the order: what to search, where, and by what.
QString ReplaceAll(const QString &search, const QString &text, const QString &replacement);
QString CrLfToBlank(const QString &text);
// CR and LF to blanks, then runs of blanks to one.
QString FlattenText(const QString &text);
QString RemovePrefix(const QString &prefix, const QString &text);
// The leading (trailing) run of c replaced by as many r, e.g. leading zeros by blanks.
QString ReplaceLeadingChars(QChar c, const QString &text, QChar r);
QString ReplaceTrailingChars(QChar c, const QString &text, QChar r);
// A text that begins with "<b>" loses it and a closing "</b>".
QString StripBoldTags(const QString &text);
// a + sep + b when both are non-empty, else the non-empty one.
QString JoinWithSep(const QString &a, const QString &b, const QString &sep);
QString &AppendWithSep(QString &a, const QString &sep, const QString &b);
// "(a)op(b)" when both are non-empty, else the non-empty one.
QString JoinConditions(const QString &a, const QString &op, const QString &b);
// Splits at the first "=" into trimmed name and value; without "=" the name is empty.
void SplitNameValue(const QString &text, QString &name, QString &value);
QString ValueOfPair(const QString &text);
QString BoolToAnoNe(bool value);
// The values' texts joined by JoinWithSep: numbers in decimal, Booleans as "ano"/"ne",
// floats as FloatToStr, objects by their class name, anything else by its text form.
QString ConstsToText(const QVariantList &values, const QString &sep);
qsizetype NthCharPos(QChar c, const QString &text, int n);
// Appends the text and a line break at the end of the edit; returns the line count before.
int AppendRichEditLine(QTextEdit *edit, const QString &text);

// --- Words: maximal runs of characters not among the delimiters

int CountWords(const QString &text, const QString &delimiters);
qsizetype NthWordStart(int n, const QString &text, const QString &delimiters);
QString GetNthWord(int n, const QString &text, const QString &delimiters);

// --- Formats other data depend on

// The plain letter of an accented Czech or Slovak letter ("ž" -> "z"); character 0 for a
// character without one.
QChar PlainLetterOf(QChar c);
// Accented Czech and Slovak letters replaced by their plain letters; all else kept.
QString RemoveDiacritics(const QString &text);

// The next document or code number: "FA0099" -> "FA0100", "AZ" -> "BA", "zz" -> "1aa".
QString IncAlphaNumCode(const QString &code);

// A binary bookmark as printable text for ini files, and back. A text that is not such a
// form (a control character, a broken code, "NullBookmark") gives an empty bookmark.
QString BookmarkToText(const QByteArray &data);
QByteArray TextToBookmark(const QString &text);

// One value of a record's key text: "\" doubled and ";" escaped as "\;".
QString EscapeKeyText(const QString &text);
