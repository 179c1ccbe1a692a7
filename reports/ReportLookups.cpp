/*
 * Answers single questions for reports with a short text. The lookups by key pass a table member
 * of TdmL, a key field and a result field to Hledej, which does the search. AdresaFirmyText
 * instead joins fields of the open unit's record, GetNazevSyntUctu asks TdmL, and GetTypUctuRVZ
 * and PocetDnuText work from their argument alone. Nothing is kept between calls: module and table
 * are checked anew each time.
 */
#include "reports/ReportLookups.h"

#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "registers/DmL.h"
#include "system/Firmy.h"
#include "system/FolderLayout.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"

namespace {

// The text of the field of the first row whose key is the value; empty without module L.
QString Hledej(TFTable *TdmL::*table, const QString &key, const QVariant &value, const QString &field) {
    // The table comes as a pointer to member and is resolved only after the null check, so callers
    // can name a table while no module exists.
    TdmL *l = dmL();
    if (!l || !(l->*table)->Active())
        return {};
    return LookupEx(l->*table, key, value, field, QString(), true, true).toString();
}

} // namespace

QString AdresaFirmyText() {
    if (!IsFirmaOpen())
        return {};
    const TBoFirma *firma = SystemApp().Providers().UnitData().CurrentFirma();
    if (!firma)
        return {};
    // The parts the unit has, each once: a household without an address prints its name alone.
    QString ulice = (firma->Ulice + u' ' + firma->CisloPopisne).trimmed();
    if (!firma->POBox.isEmpty())
        ulice += QStringLiteral(" , P.O.Box ") + firma->POBox;
    // Parts are trimmed before the test, so the lone space left by two empty fields counts as
    // empty: "Novák", no street and "11000 Praha" give "Novák, 11000 Praha".
    QStringList casti;
    for (const QString &cast :
         {firma->Nazev.trimmed(), ulice.trimmed(), (firma->PSC + u' ' + firma->Misto).trimmed()})
        if (!cast.isEmpty())
            casti << cast;
    return casti.join(QStringLiteral(", "));
}

QString NazevAdresy(const QString &firma) {
    return Hledej(&TdmL::taAdresy, QStringLiteral("Firma"), firma, QStringLiteral("Nazev"));
}

QString FaxAdresy(const QString &firma) {
    return Hledej(&TdmL::taAdresy, QStringLiteral("Firma"), firma, QStringLiteral("Fax"));
}

QString NazevSloupce(const QString &sloupec) {
    return Hledej(&TdmL::taSloupce, QStringLiteral("Sloupec"), sloupec, QStringLiteral("Nazev"));
}

QString NazevTridy(const QString &trida) {
    return Hledej(&TdmL::taTridy, QStringLiteral("Trida"), trida, QStringLiteral("Nazev"));
}

QString MistoBanky(const QString &ucet, const QString &kodBanky) {
    // The values in the list must stand in the order of the key fields: account first, then bank
    // code.
    return Hledej(&TdmL::taFirmaUct, QStringLiteral("BaUcet;KodBanky"), QVariantList{ucet, kodBanky},
                  QStringLiteral("Misto"));
}

QString GetTypUctuRVZ(const QString &typ) {
    // An empty text has no first character to read; the space stands in and falls through to "Z".
    const QChar c = typ.isEmpty() ? QChar(u' ') : typ[0];
    if (c == u'A' || c == u'P')
        return QStringLiteral("R");
    if (c == u'N' || c == u'V')
        return QStringLiteral("V");
    return QStringLiteral("Z");
}

QString GetSloupecTyp(const QString &sloupec) {
    return Hledej(&TdmL::taSloupce, QStringLiteral("Sloupec"), sloupec, QStringLiteral("Typ"));
}

QString GetNazevSloupce18() {
    return IsFirmaOpen() && TdmL::TypOrganizace() == u"J" ? NazevSloupce(QStringLiteral("18")) : QString();
}

QString GetNazevSloupce25() {
    return IsFirmaOpen() && IsJednoducheUcetnictvi(TdmL::TypOrganizace()) ? NazevSloupce(QStringLiteral("25"))
                                                                          : QString();
}

QString TypPrijmuDruhu(const QString &druh) {
    return Hledej(&TdmL::taDruhy, QStringLiteral("Druh"), druh, QStringLiteral("TypPrijmu"));
}

QString GetNazevSyntUctu(const QString &ucet) {
    TdmL *l = dmL();
    QString nazev;
    // The name arrives through the second argument and counts only when the call reports success.
    if (!l || !l->taRozvrh->Active() || !l->NazevSyntetiky(ucet, nazev))
        return {};
    return nazev;
}

QString PocetDnuText(int n) {
    // Czech has three forms: 1 takes "den", 2 to 4 "dny", all else "dnů", so 0 gives "0 dnů" and
    // 22 gives "22 dnů".
    const char *dny = n == 1 ? "den" : n >= 2 && n <= 4 ? "dny" : "dnů";
    return QString::number(n) + u' ' + QString::fromUtf8(dny);
}
