#include "lib/NumberUtils.h"

#include "platform/core/Cp1250.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FloatDecimal.h"
#include "platform/core/FormatSettings.h"

#include <QtCore/QMetaType>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

constexpr int MinOrder = -20;
constexpr int MaxOrder = 20;

// 10^i for i in -20 .. 20, as the nearest long double.
constexpr std::array<long double, 41> kPowers = {
    1e-20L, 1e-19L, 1e-18L, 1e-17L, 1e-16L, 1e-15L, 1e-14L, 1e-13L, 1e-12L, 1e-11L, 1e-10L,
    1e-9L,  1e-8L,  1e-7L,  1e-6L,  1e-5L,  1e-4L,  1e-3L,  1e-2L,  1e-1L,  1e0L,   1e1L,
    1e2L,   1e3L,   1e4L,   1e5L,   1e6L,   1e7L,   1e8L,   1e9L,   1e10L,  1e11L,  1e12L,
    1e13L,  1e14L,  1e15L,  1e16L,  1e17L,  1e18L,  1e19L,  1e20L};

constexpr long double power(int i) {
    return kPowers[std::size_t(i - MinOrder)];
}

// 1 - 10^-i for i in 1 .. 19: a fraction at least this close to 1 is noise below a unit.
constexpr std::array<long double, 20> kTolerance = [] {
    std::array<long double, 20> t{};
    for (int i = 1; i < 20; ++i)
        t[std::size_t(i)] = 1.0L - kPowers[std::size_t(-i - MinOrder)];
    return t;
}();

// Count of whole digits of a whole number (0 for 0), as its decimal decomposition gives it.
int wholeDigits(long double t) {
    const long double a = std::fabs(t);
    int e = 0;
    while (e <= MaxOrder && a >= power(e))
        ++e;
    return e;
}

void checkOrder(int order, const char *routine) {
    if (order < MinOrder || order > MaxOrder)
        throw ERangeError(QStringLiteral("%1, chybná hodnota Order").arg(QLatin1String(routine)));
}

// The value cut at 10^order, with noise below the tolerance counting as a whole unit.
long double truncAtOrder(int order, long double a) {
    return TruncEx(a * power(-order)) / power(-order);
}

} // namespace

// --- Rounding family

long double TruncEx(long double x) {
    long double t = std::trunc(x);
    const int e = wholeDigits(t);
    const int b = std::max(1, std::min(19 - e, 19) - 4);
    if (std::fabs(x - t) >= kTolerance[std::size_t(b)])
        t += x >= 0 ? 1 : -1;
    return t + 0.0L; // no negative zero
}

long double RoundHalfAway(long double x) {
    return x > 0 ? TruncEx(x + 0.5L) : TruncEx(x - 0.5L);
}

long double RoundEx(int order, long double x) {
    if (order < MinOrder || order > MaxOrder)
        throw ERangeError(QStringLiteral("RoundEx, chybná hodnota Order"));
    return RoundExNoCheck(order, x);
}

long double RoundExNoCheck(int order, long double x) {
    Q_ASSERT(order >= MinOrder && order <= MaxOrder);
    const long double p = power(-order);
    return RoundHalfAway(x * p) / p;
}

long double RoundUpEx(int order, long double x) {
    checkOrder(order, "RoundUpEx");
    if (x == 0)
        return 0;
    const long double sign = x >= 0 ? 1 : -1;
    const long double a = std::fabs(x);
    const long double t = truncAtOrder(order, a);
    const FloatDecimal d = FloatDecimal::of(t);
    const int m = std::max(MinOrder, std::min(19 - d.exponent, MaxOrder) - 4);
    const long double tolerance = power(-m);
    if (std::fabs(t - a) < tolerance)
        return sign * t;
    return sign * (t + power(order));
}

long double RoundDownEx(int order, long double x) {
    checkOrder(order, "RoundDownEx");
    return x >= 0 ? truncAtOrder(order, x) : -truncAtOrder(order, -x);
}

long double NormalizeFloat(long double x) {
    const FloatDecimal d = FloatDecimal::of(x, FloatDecimal::MaxDigits);
    if (d.isSpecial())
        return x;
    const int fractionDigits = std::max(0, FloatDecimal::MaxDigits - std::max(0, d.exponent));
    // With many fractional digits only the first 13 significant ones are trusted.
    const int n = fractionDigits > 7 ? std::min(d.count, 13) : d.count;
    const int s = std::max(0, d.exponent); // digits before the decimal point

    // Walk back over a run of trailing 9s, never into the whole-number digits.
    int p = n;
    while (p > s && d.digits[std::size_t(p - 1)] == '9')
        --p;
    if (p <= s)
        return std::round(x); // every kept fractional digit was a 9 (or there were none)

    // "0.<digits>e<E>", read in one step so that no new noise is added.
    char buf[48] = "0.";
    int k = 2;
    for (int i = 0; i < p; ++i)
        buf[k++] = d.digits[std::size_t(i)];
    if (p < n)
        ++buf[k - 1]; // the dropped run of 9s rounds this digit up
    buf[k++] = 'e';
    const auto res = std::to_chars(buf + k, buf + sizeof buf, d.exponent);
    long double v = 0;
    std::from_chars(buf, res.ptr, v);
    return d.negative ? -v : v;
}

// --- Helpers

int SignOfFloat(double x) {
    return x >= 0 ? 1 : -1;
}

double IntPart(double x) {
    return std::trunc(x);
}

int MinInt(int a, int b) {
    return a < b ? a : b;
}

int MaxInteger(int a, int b) {
    return a > b ? a : b;
}

long double MinFloat(long double a, long double b) {
    return a < b ? a : b;
}

long double MaxFloat(long double a, long double b) {
    return a > b ? a : b;
}

double MaxDouble(double a, double b) {
    return a > b ? a : b;
}

QString MaxStr(const QString &a, const QString &b) {
    const QByteArray ba = cp1250::encodeLossy(a);
    const QByteArray bb = cp1250::encodeLossy(b);
    if (ba != bb)
        return ba > bb ? a : b;
    return a > b ? a : b; // texts that differ only outside the code page
}

QString IfThenStr(bool condition, const QString &ifTrue, const QString &ifFalse) {
    return condition ? ifTrue : ifFalse;
}

int IfThenInt(bool condition, int ifTrue, int ifFalse) {
    return condition ? ifTrue : ifFalse;
}

bool BoolImplies(bool a, bool b) {
    return !a || b;
}

bool SameBool(bool a, bool b) {
    return a == b;
}

bool VarIsNullOrEmpty(const QVariant &v) {
    return !v.isValid() || v.isNull();
}

namespace {

bool isText(const QVariant &v) {
    return v.metaType().id() == QMetaType::QString || v.metaType().id() == QMetaType::QChar;
}

[[noreturn]] void cannotConvert(const QVariant &v, const char *what) {
    throw EConvertError(
        QStringLiteral("Hodnotu „%1“ nelze převést na %2.").arg(v.toString(), QString::fromUtf8(what)));
}

} // namespace

double VarAsFloat(const QVariant &v) {
    if (VarIsNullOrEmpty(v))
        return 0;
    if (isText(v)) {
        long double x = 0;
        if (TryStrToFloat(v.toString(), x))
            return double(x);
        cannotConvert(v, "číslo");
    }
    bool ok = false;
    const double x = v.toDouble(&ok);
    if (!ok)
        cannotConvert(v, "číslo");
    return x;
}

int VarAsInteger(const QVariant &v) {
    if (VarIsNullOrEmpty(v))
        return 0;
    if (isText(v)) {
        int i = 0;
        if (TryStrToInt(v.toString(), i))
            return i;
        long double x = 0;
        if (TryStrToFloat(v.toString(), x) && std::fabs(x) <= std::numeric_limits<int>::max())
            return int(std::llround(x));
        cannotConvert(v, "celé číslo");
    }
    bool ok = false;
    const int i = v.toInt(&ok);
    if (!ok)
        cannotConvert(v, "celé číslo");
    return i;
}

bool VarAsBoolean(const QVariant &v) {
    if (VarIsNullOrEmpty(v))
        return false;
    if (isText(v)) {
        const QString t = v.toString().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
            t.compare(QLatin1String("ano"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
            t.compare(QLatin1String("ne"), Qt::CaseInsensitive) == 0)
            return false;
        long double x = 0;
        if (TryStrToFloat(t, x))
            return x != 0;
        cannotConvert(v, "logickou hodnotu");
    }
    if (!v.canConvert<bool>())
        cannotConvert(v, "logickou hodnotu");
    return v.toBool();
}

QString FormatMilliseconds(quint32 ms) {
    return QStringLiteral("%1:%2:%3")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'));
}

QString CzechPluralForm(int count, const QString &one, const QString &few, const QString &many) {
    if (count < 0)
        return QString();
    if (count == 1)
        return one;
    if (count >= 2 && count <= 4)
        return few;
    if (count <= 20)
        return many;
    // Above 20 the last digit decides, except that 11 .. 14 at the end take "many".
    const int lastTwo = count % 100;
    if (lastTwo >= 11 && lastTwo <= 14)
        return many;
    const int last = count % 10;
    if (last == 1)
        return one;
    if (last >= 2 && last <= 4)
        return few;
    return many;
}

bool CheckMod11(const QString &digits) {
    int sum = 0;
    int weight = 1; // 2^k mod 11, so that long texts cannot overflow
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        const QChar c = digits[i];
        if (c < u'0' || c > u'9')
            return false;
        sum = (sum + (c.unicode() - u'0') * weight) % 11;
        weight = weight * 2 % 11;
    }
    return sum == 0;
}

// --- Amounts in words

namespace {

enum class Gender { Masculine, Feminine, Neuter };

struct WordStep {
    int amount;
    const char16_t *word;
};

constexpr WordStep kTens[] = {
    {900, u"devětset"}, {800, u"osmset"},   {700, u"sedmset"},   {600, u"šestset"}, {500, u"pětset"},
    {400, u"čtyřista"}, {300, u"třista"},   {200, u"dvěstě"},    {100, u"sto"},     {90, u"devadesát"},
    {80, u"osmdesát"},  {70, u"sedmdesát"}, {60, u"šedesát"},    {50, u"padesát"},  {40, u"čtyřicet"},
    {30, u"třicet"},    {20, u"dvacet"},    {19, u"devatenáct"}, {18, u"osmnáct"},  {17, u"sedmnáct"},
    {16, u"šestnáct"},  {15, u"patnáct"},   {14, u"čtrnáct"},    {13, u"třináct"},  {12, u"dvanáct"},
    {11, u"jedenáct"},  {10, u"deset"},     {9, u"devět"},       {8, u"osm"},       {7, u"sedm"},
    {6, u"šest"},       {5, u"pět"},        {4, u"čtyři"},       {3, u"tři"},
};

// A count below 1000 as one run of words: "dvěstětřicetčtyři".
QString groupInWords(int count, Gender gender) {
    QString out;
    for (const WordStep &step : kTens) {
        if (count >= step.amount) {
            out += QString::fromUtf16(step.word);
            count -= step.amount;
        }
    }
    if (count == 2)
        out += gender == Gender::Masculine ? QStringLiteral("dva") : QStringLiteral("dvě");
    else if (count == 1)
        out += gender == Gender::Masculine  ? QStringLiteral("jeden")
               : gender == Gender::Feminine ? QStringLiteral("jedna")
                                            : QStringLiteral("jedno");
    return out;
}

// The form of the noun after a count: 1, 21, 31 … one; 2-4, 22-24 … few; else many.
// 11-14 at the end of the count take the many form.
enum class Form { One, Few, Many };
Form formOf(int count) {
    const int last = count % 10, lastTwo = count % 100;
    if (last == 1 && lastTwo != 11)
        return Form::One;
    if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        return Form::Few;
    return Form::Many;
}

QString group(int count, Gender gender, const QString &one, const QString &few, const QString &many) {
    if (count == 0)
        return QString();
    const Form f = formOf(count);
    return groupInWords(count, gender) + (f == Form::One ? one : f == Form::Few ? few : many);
}

} // namespace

QString AmountInWords(long double x) {
    constexpr long double Limit = 2147483647.0L;
    if (x > Limit || x < -Limit)
        return FloatToStr(x);
    const int n = int(std::trunc(std::fabs(x)));
    if (n == 0)
        return QStringLiteral("nula");

    QString out = x < 0 ? QStringLiteral("minus") : QString();
    const QString groups[] = {
        group(n / 1000000000, Gender::Feminine, QStringLiteral("miliarda"), QStringLiteral("miliardy"),
              QStringLiteral("miliard")),
        group(n % 1000000000 / 1000000, Gender::Masculine, QStringLiteral("milión"),
              QStringLiteral("milióny"), QStringLiteral("miliónů")),
        group(n % 1000000 / 1000, Gender::Masculine, QStringLiteral("tisíc"), QStringLiteral("tisíce"),
              QStringLiteral("tisíc")),
        group(n % 1000, Gender::Feminine, QString(), QString(), QString()),
    };
    for (const QString &g : groups)
        out = (out + u' ' + g).trimmed();
    return out;
}
