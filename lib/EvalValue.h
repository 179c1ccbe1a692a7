#pragma once
// The values of the expression language and their arithmetic.
//
//   empty    what an unknown name, an unknown function or a shown error gives; 0 in
//            arithmetic and comparisons with numbers, "" beside a string, False as a Boolean
//   integer  32 bits; integer with integer stays integer (+ - * DIV MOD and negation) unless
//            the result leaves 32 bits: then it is a double, never a wrapped integer
//   double   one double operand makes the result a double; "/" always gives a double
//   date     a date or time (days since 30 Dec 1899); date + number and date - number stay
//            dates, anything else with a date computes with its day count
//   string   "+" of two strings (or a string and empty) joins them; otherwise a string is a
//            number only when it reads as one with "." as the decimal point, else the error
//            "Hodnotu „x“ nelze převést na číslo."
//   Boolean  True is 1 and False 0 in arithmetic; as a Boolean a number is True when not 0,
//            a string when it is "TRUE" (any case) or a number not 0 ("FALSE" is False)
// DIV and MOD round double operands half away from zero to whole numbers first; DIV, MOD and
// "/" raise "Dělení nulou." for a zero divisor. Comparison: two strings by their text, two
// Booleans with False below True, anything else as numbers.

#include "platform/core/TDateTime.h"

#include <QtCore/QString>

#include <variant>

struct TEvalDate {
    double Days = 0;
    friend bool operator==(const TEvalDate &, const TEvalDate &) = default;
};

using TEvalValue = std::variant<std::monostate, qint32, double, TEvalDate, QString, bool>;

enum class TEvalOp { Add, Subtract, Multiply, Divide, Div, Mod };
enum class TEvalCompare { Equal, NotEqual, Greater, GreaterEqual, Less, LessEqual };

bool IsEmptyValue(const TEvalValue &v);
TEvalValue EvalArithmetic(TEvalOp op, const TEvalValue &a, const TEvalValue &b);
TEvalValue EvalNegate(const TEvalValue &v);
bool EvalCompare(TEvalCompare op, const TEvalValue &a, const TEvalValue &b);
// Conversions; a value that cannot be converted raises EConvertError.
bool EvalAsBoolean(const TEvalValue &v);
double EvalAsDouble(const TEvalValue &v);
// Doubles round half away from zero; beyond 32 bits EConvertError.
qint32 EvalAsInteger(const TEvalValue &v);
// The text of a value: numbers in the program's general form (decimal comma), dates
// day.month.year, Booleans "True" / "False", empty "".
QString EvalAsString(const TEvalValue &v);
