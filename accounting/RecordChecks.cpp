/*
 * Tests single fields of an accounting record and gathers the findings as lines in lists the
 * caller passes in. Each check first sorts out the cases that need no line, such as another field
 * being entered, a missing register module or an acceptable value, and returns false for them.
 * What is left goes through PridejKontrolu, which ties the message to the field. KontrolyZaznamu
 * joins a document's error and warning passes, and ProvedKontrolyZaznamu supplies the shared lists
 * they fill.
 */
#include "accounting/RecordChecks.h"

#include "accounting/CashRecordValues.h"
#include "lib/FTable.h"
#include "lib/TextUtils.h"
#include "lib/WaitCursor.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "registers/DmL.h"
#include "registers/RegisterChecks.h"
#include "system/DataModules.h"

namespace {

QString TextPole(TDataSet *d, const char *name) {
    return d->FieldByName(QLatin1String(name))->AsString();
}

// Answers true in every case, so a check can return this call directly as its "line added" result.
// The line gets the field named by name, which need not be the one being entered.
bool PridejKontrolu(TCheckList &chyby, TDataSet *d, const char *kod, const QString &zprava,
                    const char *name) {
    chyby.push_back(CheckLine(kod, zprava, d->FieldByName(QLatin1String(name))));
    return true;
}

} // namespace

bool KontrolyZaznamu(TCheckList &errors, TCheckList &warnings, TField *field, const TKontrolaZaznamu &chyby,
                     const TKontrolaZaznamu &varovani) {
    // Both results are stored before they are joined: calling the two inside one || would skip the
    // warnings as soon as an error was found.
    const bool nalezeneChyby = chyby(errors, field);
    const bool nalezenaVarovani = varovani(warnings, field);
    return nalezeneChyby || nalezenaVarovani;
}

bool ProvedKontrolyZaznamu(const std::function<bool(TCheckList &errors, TCheckList &warnings)> &kontroly) {
    // Lives until the return, so the busy cursor covers the whole run of kontroly.
    const WaitCursor wait;
    TDataModules &seznamy = ZacniKontroly();
    return kontroly(seznamy.Errors, seznamy.Warnings);
}

bool KontrolaOznaceni(TDataSet *d, TField *field, const char *kod, TCheckList &chyby) {
    // The test is for any field, not for Doklad alone, so entering Doklad itself and leaving it
    // empty adds no line until the whole record is checked.
    if (field || !TextPole(d, "Doklad").isEmpty())
        return false;
    return PridejKontrolu(
        chyby, d, kod,
        QStringLiteral("Nezadané označení dokladu. Zadejte jej, nebo vyberte ze seznamu dokladových řad. "
                       "Pro nové záznamy vyberte dokladovou řadu v obsahu, doklad se bude plnit "
                       "automaticky."),
        "Doklad");
}

bool KontrolaCislic(TDataSet *d, TField *field, const char *name, const char *kod, TCheckList &chyby) {
    if (!Kontrolovat(field, name) || IsDigitsOnly(TextPole(d, name)))
        return false;
    return PridejKontrolu(chyby, d, kod,
                          QStringLiteral("Chybný nenumerický znak. Zadejte pouze číslice (0..9)."), name);
}

bool KontrolaDruhu(TDataSet *d, TField *field, const char *kod, TCheckList &chyby) {
    TdmL *l = dmL();
    const QString druh = TextPole(d, "Druh");
    // The order matters: l is tested before its table is used, and the register is searched only
    // for a kind that is given and due for checking.
    if (!l || !Kontrolovat(field, "Druh") || druh.isEmpty() ||
        ExistujeZaznam(l->taDruhy, QStringLiteral("Druh"), druh))
        return false;
    return PridejKontrolu(
        chyby, d, kod,
        QStringLiteral("Chybný druh účtování %1. Opravte druh nebo jej doplňte do seznamu druhů.").arg(druh),
        "Druh");
}

bool KontrolaZpusobuUctovani(TDataSet *d, TField *field, const char *kod, bool prazdnyChybou,
                             TCheckList &chyby) {
    const QString zpusob = TextPole(d, "ZpusobUctovani");
    // contains() is true for an empty string, so emptiness is tested apart from it. With
    // prazdnyChybou an empty mode is reported, without it the mode passes; "N" passes either way
    // and "X" is reported either way.
    if (!Kontrolovat(field, "ZpusobUctovani") || (zpusob.isEmpty() && !prazdnyChybou) ||
        (!zpusob.isEmpty() && QStringLiteral("ANP?").contains(zpusob)))
        return false;
    return PridejKontrolu(
        chyby, d, kod,
        QStringLiteral("Chybný způsob účtování %1 (seznam možných hodnot zobrazíte klávesou F12).")
            .arg(zpusob),
        "ZpusobUctovani");
}

bool KontrolaSmeru(TDataSet *d, TField *field, const char *kod, bool prazdnyChybou, TCheckList &chyby) {
    const QString smer = TextPole(d, "SmerPlatby");
    // An empty direction equals neither letter, so with prazdnyChybou it falls through to the
    // error. The comparison is case-sensitive: "p" is reported.
    if (!Kontrolovat(field, "SmerPlatby") || (smer.isEmpty() && !prazdnyChybou) || smer == u"P" ||
        smer == u"V")
        return false;
    return PridejKontrolu(
        chyby, d, kod,
        QStringLiteral("Chybný směr platby %1 (seznam možných hodnot zobrazíte klávesou F12).").arg(smer),
        "SmerPlatby");
}

bool KontrolaSmeruDleDruhu(TDataSet *d, TField *field, const char *kod, TCheckList &chyby) {
    TdmL *l = dmL();
    const QString druh = TextPole(d, "Druh");
    // The two directions are compared as text: a kind listed with "V" on a record holding "P"
    // gives a line, unless TypDokladuS is "D".
    if (!l || !Kontrolovat(field, "SmerPlatby") || druh.isEmpty() || TextPole(d, "TypDokladuS") == u"D" ||
        HodnotaRegistru(l->taDruhy, "Druh", druh, "SmerPlatby").toString() == TextPole(d, "SmerPlatby"))
        return false;
    return PridejKontrolu(
        chyby, d, kod,
        QStringLiteral("Směr platby neodpovídá zadanému druhu. Opravte směr platby nebo zkontrolujte směr "
                       "platby v seznamu druhů."),
        "SmerPlatby");
}

bool KontrolaUctu(TDataSet *d, TField *field, const char *name, const char *kodChybi,
                  const char *kodSynteticky, TCheckList &chyby) {
    TdmL *l = dmL();
    const QString ucet = TextPole(d, name);
    if (!l || !Kontrolovat(field, name) || ucet.isEmpty())
        return false;
    // Existence comes first, because the count read below means something only for an account
    // found in the chart. At most one of the two codes is reported per call.
    if (!ExistujeZaznam(l->taRozvrh, QStringLiteral("Ucet"), ucet))
        return PridejKontrolu(
            chyby, d, kodChybi,
            QStringLiteral("Účet %1 není v účtovém rozvrhu. Opravte účet nebo jej doplňte do účtového "
                           "rozvrhu.")
                .arg(ucet),
            name);
    // An account whose PocetAU is 0 passes as it stands; one with 3 is reported, since one of
    // those three should be used.
    if (HodnotaRegistru(l->taRozvrh, "Ucet", ucet, "PocetAU").toInt() == 0)
        return false;
    return PridejKontrolu(
        chyby, d, kodSynteticky,
        QStringLiteral("Použitý syntetický účet %1 bez analytiky. U účtů, které mají v účtovém rozvrhu "
                       "analytické účty, použijte analytický účet.")
            .arg(ucet),
        name);
}

bool KontrolaSloupceDleDruhu(TDataSet *d, TField *field, const char *kod, TCheckList &chyby) {
    TdmL *l = dmL();
    const QString druh = TextPole(d, "Druh");
    if (!l || !Kontrolovat(field, "Sloupec") || druh.isEmpty() ||
        HodnotaRegistru(l->taDruhy, "Druh", druh, "Sloupec").toString() == TextPole(d, "Sloupec"))
        return false;
    return PridejKontrolu(
        chyby, d, kod,
        TdmL::JeDomacnost()
            ? QStringLiteral("Skupina příjmů a výdajů neodpovídá zadanému druhu. Zadejte znovu druh "
                             "příjmů a výdajů, skupina se nastaví automaticky.")
            : QStringLiteral("Sloupec deníku neodpovídá zadanému druhu. Zkontrolujte sloupec v seznamu "
                             "druhů, zadejte znovu druh účtování. Sloupec se nastaví automaticky."),
        "Sloupec");
}

bool KontrolaSloupce(TDataSet *d, TField *field, const char *kod, bool vzdy, bool prazdnyChybou,
                     TCheckList &chyby) {
    TdmL *l = dmL();
    const QString sloupec = TextPole(d, "Sloupec");
    // Even with prazdnyChybou an empty column is not an error by itself: it is looked up like any
    // other value and reported when no such row exists. vzdy lifts only the test of the entered
    // field, not the need for l.
    if (!l || (!vzdy && !Kontrolovat(field, "Sloupec")) || (sloupec.isEmpty() && !prazdnyChybou) ||
        ExistujeZaznam(l->taSloupce, QStringLiteral("Sloupec"), sloupec))
        return false;
    // Only the wording depends on JeDomacnost. The arg() call belongs to the second text alone, as
    // the first has no %1 to fill.
    return PridejKontrolu(
        chyby, d, kod,
        TdmL::JeDomacnost()
            ? QStringLiteral("Skupina není v seznamu skupin příjmů a výdajů. Opravte skupinu nebo ji "
                             "doplňte do seznamu skupin.")
            : QStringLiteral("Chybný sloupec peněžního deníku deníku %1. Opravte sloupec nebo jej vyberte "
                             "ze seznamu.")
                  .arg(sloupec),
        "Sloupec");
}
