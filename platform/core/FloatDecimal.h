#pragma once
// The decimal decomposition of a floating-point value: sign, decimal exponent and the
// significant digits. Rounding and number texts work on it so that they see the value as
// the decimal number the user meant, not as its binary approximation.

#include <array>

struct FloatDecimal {
    // Exponent values that mark a value with no digits.
    static constexpr int NanExponent = -32768;
    static constexpr int InfExponent = 32767;
    static constexpr int MaxDigits = 18;

    bool negative = false;
    // Number of digits before the decimal point: 1 for 1.5, 0 for 0.5, -1 for 0.05.
    int exponent = 0;
    // Significant digits as characters, no leading or trailing zeros; none for zero.
    std::array<char, MaxDigits> digits{};
    int count = 0;

    bool isSpecial() const { return exponent == NanExponent || exponent == InfExponent; }

    // Decomposes value rounded to `precision` significant digits (1 .. MaxDigits).
    static FloatDecimal of(long double value, int precision = MaxDigits);
};
