#pragma once
// Rounding of amounts, small numeric and variant helpers, and amounts in Czech words.
//
// Amounts are binary floating point, so the rounding family works in long double (the
// 80-bit extended format) and never lets binary noise decide: 2.675 stored as 2.67499999…
// still rounds to 2.68, and a value one binary step short of a whole number truncates to
// that whole number. Every amount that is stored, compared or printed goes through RoundEx.

#include <QtCore/QString>
#include <QtCore/QVariant>

// --- Rounding family

// Whole part toward zero, except that a fraction within the float-noise tolerance of the
// value's size counts as a whole unit (TruncEx(2.9999999999999999L) == 3).
long double TruncEx(long double x);
// Nearest whole number, halves away from zero.
long double RoundHalfAway(long double x);
// x rounded half away from zero to a multiple of 10^order (-2 hundredths, 0 units, 3
// thousands). Throws ERangeError for an order outside -20 .. 20.
long double RoundEx(int order, long double x);
// RoundEx for an order the caller guarantees to lie in -20 .. 20.
long double RoundExNoCheck(int order, long double x);
// The magnitude rounded up to the next multiple of 10^order unless it already is one
// (within float noise); the sign is kept. Throws ERangeError for an order outside -20 .. 20.
long double RoundUpEx(int order, long double x);
// x cut toward zero at 10^order (within float noise). Throws ERangeError as RoundUpEx.
long double RoundDownEx(int order, long double x);
// x without binary noise: 0.1 + 0.2 gives 0.3, 1.9999999999999 gives 2.
long double NormalizeFloat(long double x);

// --- Helpers

int SignOfFloat(double x);
double IntPart(double x);
int MinInt(int a, int b);
int MaxInteger(int a, int b);
long double MinFloat(long double a, long double b);
long double MaxFloat(long double a, long double b);
double MaxDouble(double a, double b);
// The larger text by the order of their Windows-1250 bytes.
QString MaxStr(const QString &a, const QString &b);
QString IfThenStr(bool condition, const QString &ifTrue, const QString &ifFalse);
int IfThenInt(bool condition, int ifTrue, int ifFalse);
bool BoolImplies(bool a, bool b);
bool SameBool(bool a, bool b);

// Null (an invalid QVariant) or a null value.
bool VarIsNullOrEmpty(const QVariant &v);
// The value converted; Null gives 0 / false. A value that cannot be converted throws
// EConvertError.
double VarAsFloat(const QVariant &v);
int VarAsInteger(const QVariant &v);
bool VarAsBoolean(const QVariant &v);

// "hh:mm:ss" of a duration; hours are not wrapped at 24.
QString FormatMilliseconds(quint32 ms);

// The word form that agrees with a count in Czech: one (1, 21, 101), few (2-4, 22-24, ...)
// or many (0, 5-20, 25-30, 111-114, ...). Empty for a negative count.
QString CzechPluralForm(int count, const QString &one, const QString &few, const QString &many);

// Modulo-11 check of a bank account number: digit weights 1, 2, 4, 8, … from the right.
// Any non-digit fails; an empty text passes.
bool CheckMod11(const QString &digits);

// The whole part of an amount in Czech words ("dvacetjedna", "jedentisíc
// dvěstětřicetčtyři", "minus patnáct"); beyond ±2147483647 the amount in digits.
QString AmountInWords(long double x);
