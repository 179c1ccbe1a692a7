/*
 * Builds the whole text of a payment-order file in one of three bank formats from an order, its
 * items and, for two of them, the own account's parameters. Each Export function turns the amounts
 * into whole hundredths before it composes any line, then puts the lines together from fixed-width
 * or quoted fields and passes each one through HBPridej, which checks its characters and ends it.
 * A helper that meets an unusable value throws THBChybaZapisu, and the Export function catches it
 * and answers through HBChyba. A caller therefore gets either the complete text or a reason, not a
 * partial file. Nothing is kept between calls: the current date and the sequence numbers come in
 * as arguments.
 */
#include "agendas/HomebankingPrikazy.h"

#include "agendas/Homebanking.h"
#include "lib/NumberUtils.h"
#include "lib/TextUtils.h"
#include "registers/AccountNumbers.h"

#include <cmath>

// HBPridej checks outgoing lines against this code page and RadkyHomebankingu decodes statements
// with it, so a change here alters both what an order may contain and how statements are read.
CodePage KodovaniHomebankingu() {
    return CodePage();
}

namespace {

const QString kHBKonecRadku = QStringLiteral("\r\n");

// A failure of the writer; its text goes into "Chyba při exportu: %s. Export nebyl proveden.".
struct THBChybaZapisu {
    QString Duvod;
};

// `cislo` counts from one, so the writers pass their loop index plus one; the text tells the user
// which item stopped the export.
QString HBPolozka(int cislo) {
    return QStringLiteral("položka %1").arg(cislo);
}

// The value in a field of the given width: right-aligned (filled with `vypln`) or left-aligned
// with blanks. A value wider than its field fails the writer: cutting it would send the bank
// another account, symbol or amount than the order holds.
QString HBPole(const QString &hodnota, int sirka, bool vlevo, const QString &nazev, const QString &kde,
               QChar vypln = u' ') {
    // A value exactly as wide as its field passes. An empty value passes too and becomes a field
    // of nothing but filling, so a missing parameter does not fail here.
    if (hodnota.size() > sirka)
        throw THBChybaZapisu{
            QStringLiteral("%1: údaj %2 \"%3\" je delší než %4 znaků").arg(kde, nazev, hodnota).arg(sirka)};
    // `vypln` counts only for right alignment: "558" in a field of 10 becomes "0000000558" through
    // HBNuly, while a left-aligned value gets blanks whatever `vypln` holds.
    return vlevo ? hodnota.leftJustified(sirka, u' ') : hodnota.rightJustified(sirka, vypln);
}

QString HBNuly(const QString &hodnota, int sirka, const QString &nazev, const QString &kde) {
    return HBPole(hodnota, sirka, false, nazev, kde, u'0');
}

// The normal form keeps the dash between prefix and number, which makes 17 characters;
// ExportCITIBANK relies on the dash standing at index 6.
QString HBUcet17(const QString &ucet) {
    return NormalizujBankovniUcet(ucet);
}

// The same account without the dash, 16 digits, for the MBEST records, where one character more or
// less would shift every field behind it.
QString HBUcet16(const QString &ucet) {
    return NormalizujBankovniUcet(ucet).remove(u'-');
}

// The format is Qt's, where "MM" is the month and "mm" would be minutes: 5 March 2024 in "ddMMyy"
// gives "050324".
QString HBDatum(const char *format, TDateTime datum) {
    return datum.toDate().toString(QString::fromLatin1(format));
}

// The amounts of the items in whole hundredths; an amount not above zero fails the writer.
std::vector<qint64> HBHalere(const std::vector<THBPolozka> &polozky) {
    std::vector<qint64> halere;
    halere.reserve(polozky.size());
    for (size_t i = 0; i < polozky.size(); ++i) {
        const qint64 h = CastkaVHalerich(polozky[i].Castka);
        // The test is made on the rounded amount, so a positive 0.004 also fails: it rounds to 0
        // hundredths.
        if (h <= 0)
            throw THBChybaZapisu{QStringLiteral("%1: částka %2 není kladná")
                                     .arg(HBPolozka(int(i) + 1))
                                     .arg(polozky[i].Castka, 0, 'f', 2)};
        halere.push_back(h);
    }
    return halere;
}

// Adding the rounded items keeps the total equal to the lines: two items of 0.285 are written as
// 29 each and total 58, while rounding their sum of 0.57 would give 57.
qint64 HBSoucet(const std::vector<qint64> &halere) {
    qint64 soucet = 0;
    for (qint64 h : halere)
        soucet += h;
    return soucet;
}

// The line into the file text; a character the homebanking code page cannot hold fails the
// writer naming where it stands.
void HBPridej(QString &text, const QString &radek, const QString &kde) {
    QByteArray bajty;
    qsizetype spatny = -1;
    // The encoding is only a trial and `bajty` is dropped; the text stays a QString. The CR LF is
    // added after the check, so `spatny` is a position within the line itself.
    if (!KodovaniHomebankingu().tryEncode(radek, bajty, &spatny))
        throw THBChybaZapisu{kde + QStringLiteral(": ") + KodovaniHomebankingu().unwritable(radek, spatny)};
    text += radek + kHBKonecRadku;
}

// The remainder is padded to two digits, since 12305 must give "123.05" and would otherwise read
// "123.5".
QString HBDveDesetinna(qint64 halere) {
    return QStringLiteral("%1.%2").arg(halere / 100).arg(halere % 100, 2, 10, QChar(u'0'));
}

// A value made only of zeros becomes empty, so an account without a prefix gives an empty prefix
// field in CITIBANK.
QString HBBezUvodnichNul(const QString &cislice) {
    qsizetype i = 0;
    while (i < cislice.size() && cislice[i] == u'0')
        ++i;
    return cislice.mid(i);
}

THBVysledek HBChyba(const QString &duvod) {
    return {false, QString(), QStringLiteral("Chyba při exportu: %1. Export nebyl proveden.").arg(duvod)};
}

THBVysledek HBHotovo(const QString &text) {
    return {true, text, QString()};
}

} // namespace

qint64 CastkaVHalerich(double castka) {
    // The product of a rounded amount and 100 may lie a hair beside the whole number, because most
    // decimal fractions have no exact binary form. Taking the nearest whole number, not cutting
    // the fraction, keeps 0.29 at 29.
    return std::llround(double(RoundEx(-2, castka) * 100.0L));
}

QString OcistenaZprava(const QString &zprava) {
    QString out = zprava;
    out.remove(u'|').remove(u'#').remove(u'~');
    return out;
}

QString ZpravaCITIBANK(const QString &zprava) {
    // Diacritics have to go before the filter below: "Č" first becomes "C" and is kept, whereas an
    // accented letter left as it is falls outside A to Z and would vanish. "Úhrada č. 5" gives
    // "UHRADA C. 5".
    const QString velka = RemoveDiacritics(zprava).toUpper();
    QString out;
    for (QChar ch : velka)
        if ((ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9') ||
            QStringView(u" ()+-./:?").contains(ch))
            out += ch;
    return out;
}

THBVysledek ExportABO(const THBPrikaz &prikaz, const std::vector<THBPolozka> &polozky,
                      const THBParametry &ucet, TDateTime dnes, std::optional<int> cisloSouboru) {
    try {
        // `halere[i]` belongs to `polozky[i]`; the group line needs the sum before the first item
        // is written, so all amounts are converted up front.
        const std::vector<qint64> halere = HBHalere(polozky);
        const QString banka = prikaz.KodBanky;
        const QString hlavicka = QStringLiteral("hlavička");
        QString text;
        // Both forms of the header are 58 characters long. For "3400" the 28 zeros take the place
        // of the client number, interval, key part and blanks (10 + 3 + 3 + 6 + 6), so those
        // parameters are not checked for width there.
        if (banka == QLatin1String("3400"))
            HBPridej(text,
                     QStringLiteral("UHL1") + HBDatum("ddMMyy", dnes) +
                         HBPole(ucet.ZkrNazev, 20, true, "ZkrNazev", hlavicka) + QString(28, u'0'),
                     hlavicka);
        else
            HBPridej(text,
                     QStringLiteral("UHL1") + HBDatum("ddMMyy", dnes) +
                         HBPole(ucet.ZkrNazev, 20, true, "ZkrNazev", hlavicka) +
                         HBPole(ucet.CisloKlienta, 10, true, "CisloKlienta", hlavicka) +
                         HBPole(ucet.IntervalOd, 3, true, "IntervalOd", hlavicka) +
                         HBPole(ucet.IntervalDo, 3, true, "IntervalDo", hlavicka) +
                         HBPole(ucet.PevnaCastKlice, 6, true, "PevnaCastKlice", hlavicka) + QString(6, u' '),
                     hlavicka);

        const QString druh = prikaz.Inkaso ? QStringLiteral("1502") : QStringLiteral("1501");
        const QString kodBanky = HBPole(banka, 4, true, "KodBanky", hlavicka);
        if (banka == QLatin1String("3400"))
            HBPridej(text, QStringLiteral("1 ") + druh + QStringLiteral(" 000000 ") + kodBanky, hlavicka);
        else if (banka == QLatin1String("2400"))
            HBPridej(text, QStringLiteral("1 ") + druh + QStringLiteral(" 111111 ") + kodBanky, hlavicka);
        else {
            // The file number and the branch number together fill the six places where the
            // branches above write "000000" or "111111". For "0100" a given number 7 becomes
            // "007", and one above 999 fails the writer; other banks take IntervalOd instead.
            const QString cislo = banka == QLatin1String("0100")
                                      ? (cisloSouboru ? HBNuly(QString::number(*cisloSouboru), 3,
                                                               "číslo účetního souboru", hlavicka)
                                                      : QStringLiteral("001"))
                                      : HBPole(ucet.IntervalOd, 3, true, "IntervalOd", hlavicka);
            HBPridej(text,
                     QStringLiteral("1 ") + druh + u' ' + cislo +
                         HBPole(ucet.CisloPobocky, 3, true, "CisloPobocky", hlavicka) + u' ' + kodBanky,
                     hlavicka);
        }
        HBPridej(text,
                 QStringLiteral("2 ") + HBUcet17(prikaz.BaUcet) + u' ' + QString::number(HBSoucet(halere)) +
                     u' ' + HBDatum("ddMMyy", prikaz.DatumSpl),
                 hlavicka);

        for (size_t i = 0; i < polozky.size(); ++i) {
            const THBPolozka &p = polozky[i];
            const QString kde = HBPolozka(int(i) + 1);
            QString radek = HBUcet17(p.BaUcet) + u' ' + QString::number(halere[i]) + u' ' + p.VarSym + u' ' +
                            HBPole(p.KodBanky, 4, true, "KodBanky", kde) +
                            HBPole(p.KonSym, 4, true, "KonSym", kde) + u' ';
            if (banka == QLatin1String("3400")) {
                radek += MaxStr(QStringLiteral("0"), p.SpecSym);
            } else {
                // The "AV: " mark depends on the cleaned message, so a message of nothing but
                // removed characters leaves the line without it. Orders of bank "3400" carry no
                // message at all.
                const QString zprava = OcistenaZprava(p.Zprava);
                radek += p.SpecSym + u' ' + (zprava.isEmpty() ? QString() : QStringLiteral("AV: ") + zprava);
            }
            HBPridej(text, radek, kde);
        }
        HBPridej(text, QStringLiteral("3 +"), hlavicka);
        HBPridej(text, QStringLiteral("5 +"), hlavicka);
        return HBHotovo(text);
    } catch (const THBChybaZapisu &e) {
        return HBChyba(e.Duvod);
    }
}

THBVysledek ExportMBEST(const THBPrikaz &prikaz, const std::vector<THBPolozka> &polozky,
                        const THBParametry &ucet, TDateTime dnes, int poradi) {
    try {
        // The records below carry a fixed "CZK", so an order in another currency has to stop here
        // or its amounts would be sent as crowns. The comparison is exact: only an empty value,
        // "CZK" and "Kč" pass.
        if (!prikaz.Mena.isEmpty() && prikaz.Mena != QLatin1String("CZK") &&
            prikaz.Mena != QStringLiteral("Kč"))
            throw THBChybaZapisu{QStringLiteral("formát MBEST přijímá jen příkazy v Kč, příkaz je v měně %1")
                                     .arg(prikaz.Mena)};
        const std::vector<qint64> halere = HBHalere(polozky);
        // The bound comes before the record numbers are made, as each order takes its own block of
        // a thousand: order 3, item 12 gives (3 - 1) * 1000 + 12 = 2012, written "02012".
        poradi = qBound(1, poradi, 99);
        const QString hlavicka = QStringLiteral("hlavička");
        const QString stanice = HBNuly(ucet.CisloStanice, 6, "CisloStanice", hlavicka);
        QString text;
        // The header, item and trailer records are each 351 characters long, given 16-digit
        // accounts. The runs of blanks make up that length, so widening one field means shortening
        // another in the same record.
        HBPridej(text,
                 QStringLiteral("HI000") + stanice + HBDatum("yyMMdd", dnes) + QString(30, u' ') +
                     HBPole(ucet.CisloKlienta, 10, true, "CisloKlienta", hlavicka) +
                     HBPole(ucet.IdentPorizovatele, 20, true, "IdentPorizovatele", hlavicka) +
                     QString(274, u' '),
                 hlavicka);
        const QString ucet16 = HBUcet16(prikaz.BaUcet);
        const QString vlastniBanka = HBPole(prikaz.KodBanky, 4, false, "KodBanky", hlavicka);
        for (size_t i = 0; i < polozky.size(); ++i) {
            const THBPolozka &p = polozky[i];
            const QString kde = HBPolozka(int(i) + 1);
            // These two symbols are written twice in the record, once after the own account and
            // once after the counter-account.
            const QString varSym = HBNuly(p.VarSym, 10, "VarSym", kde);
            const QString specSym = HBNuly(p.SpecSym, 10, "SpecSym", kde);
            // The message is cleaned before its width is checked, so removed characters do not
            // count towards the 140.
            const QString radek =
                QStringLiteral("01") +
                HBNuly(QString::number((poradi - 1) * 1000 + int(i) + 1), 5, "číslo záznamu", kde) +
                HBDatum("yyyyMMdd", dnes) + HBDatum("yyyyMMdd", prikaz.DatumSpl) + QStringLiteral("CZK") +
                HBNuly(QString::number(halere[i]), 15, "Castka", kde) +
                (prikaz.Inkaso ? QStringLiteral("1") : QStringLiteral("0")) + QStringLiteral("0000") +
                HBNuly(p.KonSym, 10, "KonSym", kde) +
                HBPole(OcistenaZprava(p.Zprava), 140, true, "Zprava", kde) + QStringLiteral("000") +
                vlastniBanka + ucet16 + varSym + specSym + HBPole(p.Poznamka, 30, false, "Poznamka", kde) +
                QStringLiteral("000") + HBPole(p.KodBanky, 4, false, "KodBanky", kde) + HBUcet16(p.BaUcet) +
                varSym + specSym + QString(30, u' ') + QString(9, u' ');
            HBPridej(text, radek, kde);
        }
        HBPridej(text,
                 QStringLiteral("TI000") + stanice + HBDatum("yyMMdd", dnes) +
                     HBNuly(QString::number(polozky.size()), 6, "počet položek", hlavicka) +
                     HBNuly(QString::number(HBSoucet(halere)), 18, "součet", hlavicka) + QString(177, u' ') +
                     QString(5, u' ') + QString(128, u' '),
                 hlavicka);
        return HBHotovo(text);
    } catch (const THBChybaZapisu &e) {
        return HBChyba(e.Duvod);
    }
}

THBVysledek ExportCITIBANK(const THBPrikaz &prikaz, const std::vector<THBPolozka> &polozky) {
    try {
        const std::vector<qint64> halere = HBHalere(polozky);
        const auto uvozovky = [](const QString &s) { return u'"' + s + u'"'; };
        // Only the last ten digits of the own account are written; the prefix is left out.
        const QString cisloUctu = HBUcet16(prikaz.BaUcet).right(10);
        const QString splatnost = HBDatum("ddMMyyyy", prikaz.DatumSpl);
        QString text;
        for (size_t i = 0; i < polozky.size(); ++i) {
            const THBPolozka &p = polozky[i];
            const QString kde = HBPolozka(int(i) + 1);
            const QString protiucet = HBUcet17(p.BaUcet);
            // The order of the parts is the order of the fields in the line. From the
            // counter-account "000019-0012345678", left(6) and mid(7, 10) step over the dash and
            // give "19" and "12345678" once the leading zeros are gone.
            const QStringList casti{
                prikaz.Inkaso ? QStringLiteral("2") : QStringLiteral("1"),
                uvozovky(HBNuly(QString::number(i + 1), 3, "pořadí", kde)),
                uvozovky(cisloUctu.rightJustified(10, u' ')),
                uvozovky(QString()),
                uvozovky(splatnost),
                HBDveDesetinna(halere[i]),
                uvozovky(HBBezUvodnichNul(protiucet.left(6))),
                uvozovky(HBBezUvodnichNul(protiucet.mid(7, 10))),
                uvozovky(p.KodBanky),
                uvozovky(p.KonSym),
                uvozovky(p.VarSym),
                uvozovky(p.SpecSym),
                uvozovky(ZpravaCITIBANK(p.Zprava)),
            };
            HBPridej(text, casti.join(u','), kde);
        }
        // The trailer takes the number after the last item and has the same three places, so 998
        // items are the most that fit: with 999 the trailer would need "1000" and the writer
        // fails.
        HBPridej(
            text,
            QStringLiteral("9,") +
                uvozovky(HBNuly(QString::number(polozky.size() + 1), 3, "pořadí", QStringLiteral("závěr"))) +
                u',' + HBDveDesetinna(HBSoucet(halere)),
            QStringLiteral("závěr"));
        return HBHotovo(text);
    } catch (const THBChybaZapisu &e) {
        return HBChyba(e.Duvod);
    }
}
