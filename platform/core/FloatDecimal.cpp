#include "platform/core/FloatDecimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>

FloatDecimal FloatDecimal::of(long double value, int precision) {
    FloatDecimal d;
    if (std::isnan(value)) {
        d.exponent = NanExponent;
        return d;
    }
    d.negative = std::signbit(value);
    if (std::isinf(value)) {
        d.exponent = InfExponent;
        return d;
    }
    if (value == 0)
        return d;

    precision = std::clamp(precision, 1, MaxDigits);
    // "d.ddddde+xx": locale-independent, unlike printf.
    char buf[64];
    // Both forms give the exact value correctly rounded; a value that is a double (nearly every
    // one) takes the double's conversion, several times faster than the long double's.
    const long double magnitude = std::fabs(value);
    const double asDouble = static_cast<double>(magnitude);
    const auto res =
        static_cast<long double>(asDouble) == magnitude
            ? std::to_chars(buf, buf + sizeof buf, asDouble, std::chars_format::scientific, precision - 1)
            : std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, precision - 1);
    const char *p = buf;
    for (; p < res.ptr && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            d.digits[d.count++] = *p;
    int exp10 = 0;
    std::from_chars(p + 1 + (p[1] == '+'), res.ptr, exp10);
    d.exponent = exp10 + 1;
    while (d.count > 0 && d.digits[d.count - 1] == '0')
        --d.count;
    return d;
}
