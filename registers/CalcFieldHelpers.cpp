/*
 * Joins names, designations and places into display texts, turns codes into words and picks the
 * sign of an account's balance.
 */
#include "registers/CalcFieldHelpers.h"

#include "registers/CodeNames.h"

QString SlozOznaceni(const QString &rada, const QString &cislo) {
    return rada + cislo;
}

QString SlozJmeno(const QString &titul, const QString &jmeno, const QString &prijmeni,
                  const QString &zaPrijmenim) {
    QString result = titul.trimmed();
    // Trimming after each part keeps an empty one from leaving a double blank.
    for (const QString *part : {&jmeno, &prijmeni, &zaPrijmenim})
        result = (result + u' ' + *part).trimmed();
    return result;
}

QString SpojText(const QString &prvni, const QString &druhy, const QString &treti) {
    QString result = prvni.isEmpty() ? druhy : prvni;
    if (!treti.isEmpty())
        result += QStringLiteral("/ ") + treti;
    return result;
}

QString SlozNazev(const QString &nazev, const QString &nazev2, const QString &misto) {
    return SpojText(nazev, nazev2, misto);
}

QString NazevPlneni(const QString &plneni) {
    if (plneni == u"P")
        return QStringLiteral("přijaté plnění");
    if (plneni == u"U")
        return QStringLiteral("uskutečněné plnění");
    if (plneni == u"V")
        return QStringLiteral("vrácená daň");
    return {};
}

int StranaAKlicUctu(const QString &typUctu, double obratD, double psD, double obratMD, double psMD) {
    const bool maDati = psMD + obratMD >= psD + obratD;
    QString typ = typUctu;
    // Type R takes the prevailing side: a credit opening state of 100 with all else zero makes it
    // P and gives -1. Equal sides count as debit, so an account of zeros gives 1.
    if (typ == u"R")
        typ = maDati ? QStringLiteral("A") : QStringLiteral("P");
    return typ == u"P" || typ == u"V" ? -1 : 1;
}

QString NazevTypuSloupce(const QString &typ) {
    return NazevKodu(kTypySloupcu, typ);
}
