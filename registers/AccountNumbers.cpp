/*
 * Converts bank account numbers between the typed, the padded 16-digit and the ABO forms, and
 * reads amounts from text and comma-separated lines. The account functions work by digit positions
 * and padding; PrevodUctuABO uses one permutation table in both directions. CastkaCSV builds on
 * PolozkaCSV and yields 0 for text that is no number, where TextNaCastku throws.
 */
#include "registers/AccountNumbers.h"

#include "lib/NumberUtils.h"
#include "lib/TextUtils.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "registers/DocumentNumbers.h"

#include <cmath>

namespace {

// The positions (0-based) in the plain 16 digits of each ABO position.
constexpr int kPoradiABO[16] = {15, 13, 14, 11, 6, 7, 8, 9, 10, 12, 0, 1, 2, 3, 4, 5};

} // namespace

// A dash among the last four characters is no prefix separator and is removed: 1234567-89 becomes
// 123456789 and then 000000-0123456789. A dash further left splits the number, so 19-123457 gives
// 000019-0000123457.
QString NormalizujBankovniUcet(const QString &ucet) {
    QString text = ucet;
    if (text.size() >= 4) {
        const qsizetype start = text.size() - 4;
        text = text.left(start) + text.mid(start).remove(u'-');
    }
    const qsizetype dash = text.indexOf(u'-');
    if (dash < 0) {
        const QString padded = text.rightJustified(16, u'0');
        return padded.left(6) + u'-' + padded.mid(6, 10);
    }
    return text.left(dash).rightJustified(6, u'0') + u'-' + text.mid(dash + 1).rightJustified(10, u'0');
}

// Takes 16 digits without a dash. With a prefix only its zeros go: 0000190000123457 shows as
// 19-0000123457; without one all leading zeros do.
QString ZobrazBankovniUcet(const QString &ucet16) {
    const auto bezNul = [](QStringView text) {
        qsizetype i = 0;
        while (i < text.size() && text[i] == u'0')
            ++i;
        return text.mid(i).toString();
    };
    const QString predcisli = bezNul(QStringView(ucet16).left(6));
    if (!predcisli.isEmpty())
        return predcisli + u'-' + ucet16.mid(6, 10);
    return bezNul(ucet16);
}

QString PrevodUctuABO(const QString &ucet, bool doPlain) {
    if (doPlain) {
        if (ucet.size() != 16)
            return {};
        QString plain(16, u'0');
        // The inverse of the loop below: ABO digit 0 returns to plain position 15.
        for (int i = 0; i < 16; ++i)
            plain[kPoradiABO[i]] = ucet[i];
        return plain;
    }
    QString plain;
    if (ucet.size() == 17 && ucet[6] == u'-')
        plain = ucet.left(6) + ucet.mid(7);
    else if (ucet.size() == 16)
        plain = ucet;
    if (plain.size() != 16 || !JenCislice(plain))
        return {};
    QString abo(16, u'0');
    for (int i = 0; i < 16; ++i)
        abo[i] = plain[kPoradiABO[i]];
    return abo.left(6) + u'-' + abo.mid(6);
}

QVariant TextNaCastku(const QString &text) {
    // Blank text gives an invalid QVariant, so a missing amount stays distinct from zero.
    if (text.trimmed().isEmpty())
        return {};
    long double value = 0;
    // Read wider than an amount field holds: a number beyond its range is refused, not infinite.
    if (!TryStrToFloat(text, value, TypedNumbers) || !std::isfinite(double(RoundEx(-2, value))))
        throw EConvertError(QStringLiteral("'%1' není platné číslo.").arg(text));
    return double(RoundEx(-2, value));
}

QString PolozkaCSV(const QString &radek, int index) {
    if (index < 1)
        return {};
    const QStringList polozky = radek.split(u',');
    if (index > polozky.size())
        return {};
    QString polozka = polozky[index - 1];
    polozka.remove(u'"');
    polozka.remove(QChar(0x201D));
    return polozka;
}

double CastkaCSV(const QString &radek, int index) {
    QString polozka = PolozkaCSV(radek, index);
    // 12.50 becomes 12,50 before it is parsed; text that fails either test counts as 0.
    polozka.replace(u'.', u',');
    double value = 0;
    if (!IsFloatStr(polozka) || !TryStrToFloat(polozka, value, TypedNumbers))
        return 0;
    return value;
}
