#include "lib/EvalValue.h"

#include "lib/NumberUtils.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Formatting.h"

#include <cmath>
#include <limits>

namespace {

// A number in one of its two forms.
struct Number {
    bool isInt = true;
    qint64 i = 0;
    double d = 0;
    double asDouble() const { return isInt ? double(i) : d; }
};

[[noreturn]] void cannotConvert(const QString &text, const char *what) {
    throw EConvertError(QStringLiteral("Hodnotu „%1“ nelze převést na %2.").arg(text, QString::fromUtf8(what)));
}

Number stringToNumber(const QString &s) {
    qint64 i = 0;
    if (TryStrToInt64(s.trimmed(), i, EngineNumbers))
        return {true, i, 0};
    double d = 0;
    if (TryStrToFloat(s, d, EngineNumbers))
        return {false, 0, d};
    cannotConvert(s, "číslo");
}

Number toNumber(const TEvalValue &v) {
    struct Visitor {
        Number operator()(std::monostate) const { return {true, 0, 0}; }
        Number operator()(qint32 i) const { return {true, i, 0}; }
        Number operator()(double d) const { return {false, 0, d}; }
        Number operator()(const TEvalDate &t) const { return {false, 0, t.Days}; }
        Number operator()(const QString &s) const { return stringToNumber(s); }
        Number operator()(bool b) const { return {true, b ? 1 : 0, 0}; }
    };
    return std::visit(Visitor{}, v);
}

// An integer result: within 32 bits an integer, else the double.
TEvalValue fromInt64(qint64 x) {
    if (x < std::numeric_limits<qint32>::min() || x > std::numeric_limits<qint32>::max())
        return double(x);
    return qint32(x);
}

// A whole number for DIV and MOD: doubles rounded half away from zero.
qint64 wholeOf(const Number &n) {
    if (n.isInt)
        return n.i;
    const long double r = RoundHalfAway(n.d);
    if (!std::isfinite(double(r)) || std::fabs(double(r)) > 9.2e18)
        cannotConvert(FloatToStr(n.d), "celé číslo");
    return qint64(r);
}

[[noreturn]] void divisionByZero() {
    throw EConvertError(QStringLiteral("Dělení nulou."));
}

bool isString(const TEvalValue &v) {
    return std::holds_alternative<QString>(v);
}
bool isDate(const TEvalValue &v) {
    return std::holds_alternative<TEvalDate>(v);
}

} // namespace

bool IsEmptyValue(const TEvalValue &v) {
    return std::holds_alternative<std::monostate>(v);
}

TEvalValue EvalArithmetic(TEvalOp op, const TEvalValue &a, const TEvalValue &b) {
    if (op == TEvalOp::Add && (isString(a) || isString(b)) &&
        (isString(a) || IsEmptyValue(a)) && (isString(b) || IsEmptyValue(b)))
        return EvalAsString(a) + EvalAsString(b);
    const Number x = toNumber(a);
    const Number y = toNumber(b);
    switch (op) {
    case TEvalOp::Divide:
        if (y.asDouble() == 0)
            divisionByZero();
        return x.asDouble() / y.asDouble();
    case TEvalOp::Div:
    case TEvalOp::Mod: {
        const qint64 p = wholeOf(x);
        const qint64 q = wholeOf(y);
        if (q == 0)
            divisionByZero();
        return fromInt64(op == TEvalOp::Div ? p / q : p % q);
    }
    default:
        break;
    }
    // Dates shifted by a number stay dates.
    const bool dateResult = (op == TEvalOp::Add && isDate(a) != isDate(b)) ||
                            (op == TEvalOp::Subtract && isDate(a) && !isDate(b));
    if (x.isInt && y.isInt && !dateResult) {
        // Both within 32 bits, so the 64-bit result is exact.
        const qint64 r = op == TEvalOp::Add ? x.i + y.i : op == TEvalOp::Subtract ? x.i - y.i : x.i * y.i;
        return fromInt64(r);
    }
    const double p = x.asDouble();
    const double q = y.asDouble();
    const double r = op == TEvalOp::Add ? p + q : op == TEvalOp::Subtract ? p - q : p * q;
    if (dateResult)
        return TEvalDate{r};
    return r;
}

TEvalValue EvalNegate(const TEvalValue &v) {
    if (isDate(v))
        return -std::get<TEvalDate>(v).Days;
    const Number n = toNumber(v);
    if (n.isInt)
        return fromInt64(-n.i);
    return -n.d;
}

bool EvalCompare(TEvalCompare op, const TEvalValue &a, const TEvalValue &b) {
    int c = 0;
    const bool textual = (isString(a) || IsEmptyValue(a)) && (isString(b) || IsEmptyValue(b)) &&
                         (isString(a) || isString(b));
    if (textual) {
        c = QString::compare(EvalAsString(a), EvalAsString(b));
    } else if (std::holds_alternative<bool>(a) && std::holds_alternative<bool>(b)) {
        c = int(std::get<bool>(a)) - int(std::get<bool>(b));
    } else {
        const Number x = toNumber(a);
        const Number y = toNumber(b);
        if (x.isInt && y.isInt)
            c = x.i < y.i ? -1 : x.i > y.i ? 1 : 0;
        else
            c = x.asDouble() < y.asDouble() ? -1 : x.asDouble() > y.asDouble() ? 1 : 0;
    }
    switch (op) {
    case TEvalCompare::Equal:
        return c == 0;
    case TEvalCompare::NotEqual:
        return c != 0;
    case TEvalCompare::Greater:
        return c > 0;
    case TEvalCompare::GreaterEqual:
        return c >= 0;
    case TEvalCompare::Less:
        return c < 0;
    case TEvalCompare::LessEqual:
        return c <= 0;
    }
    return false;
}

bool EvalAsBoolean(const TEvalValue &v) {
    if (const bool *b = std::get_if<bool>(&v))
        return *b;
    if (const QString *s = std::get_if<QString>(&v)) {
        const QString t = s->trimmed();
        if (t.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0 || t.isEmpty())
            return false;
        qint64 i = 0;
        double d = 0;
        if (TryStrToInt64(t, i, EngineNumbers))
            return i != 0;
        if (TryStrToFloat(t, d, EngineNumbers))
            return d != 0;
        cannotConvert(*s, "logickou hodnotu");
    }
    return toNumber(v).asDouble() != 0;
}

double EvalAsDouble(const TEvalValue &v) {
    return toNumber(v).asDouble();
}

qint32 EvalAsInteger(const TEvalValue &v) {
    const Number n = toNumber(v);
    const qint64 i = wholeOf(n);
    if (i < std::numeric_limits<qint32>::min() || i > std::numeric_limits<qint32>::max())
        cannotConvert(n.isInt ? QString::number(n.i) : FloatToStr(n.d), "celé číslo");
    return qint32(i);
}

QString EvalAsString(const TEvalValue &v) {
    struct Visitor {
        QString operator()(std::monostate) const { return QString(); }
        QString operator()(qint32 i) const { return QString::number(i); }
        QString operator()(double d) const { return FloatToStr(d); }
        QString operator()(const TEvalDate &t) const {
            const double whole = std::floor(t.Days);
            if (t.Days == whole)
                return FormatDateTime(QStringLiteral("d.m.yyyy"), TDateTime(t.Days));
            if (whole == 0)
                return FormatDateTime(QStringLiteral("h:nn:ss"), TDateTime(t.Days));
            return FormatDateTime(QStringLiteral("d.m.yyyy h:nn:ss"), TDateTime(t.Days));
        }
        QString operator()(const QString &s) const { return s; }
        QString operator()(bool b) const { return b ? QStringLiteral("True") : QStringLiteral("False"); }
    };
    return std::visit(Visitor{}, v);
}
