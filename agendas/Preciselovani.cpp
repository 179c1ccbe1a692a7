#include "agendas/Preciselovani.h"

#include "accounting/DmC.h"
#include "agendas/PrecislovaniDokladu.h"
#include "forms/FormShowRTF.h"
#include "lib/MessageBoxes.h"
#include "platform/core/Formatting.h"
#include "registers/DmL.h"

namespace {

// Two confirmations, the run of the rule, its refusal or its protocol shown.
QStringList Precisluj(TPrecislovaniVstup v, const QString &rada, const QString &cislo, TDateTime datum) {
    TdmC *c = dmC();
    if (!c)
        return {};
    v.Rada = rada;
    v.Cislo = cislo;
    v.Datum = datum;
    v.Dnes = TDateTime::today();
    const QString titulek = v.Titulek();
    const QString den = FormatDateTime(QStringLiteral("d.m.yyyy"), datum);
    if (MsgWarning(
            titulek,
            QStringLiteral(
                "Funkce přečíslování změní čísla dokladů v chronologicném pořadí počínaje okamžikem "
                "uskutečnění %1 a číslem aktuálního záznamu %2. Přečíslování proběhne pouze v aktuální "
                "dokladové řadě %3, ale  nezávisle na nastavení zpracovávaného období. Funkci použijte, "
                "pokud "
                "potřebujete zajistit souvislost číslování dokladů narušenou např. dodatečným vložením "
                "dokladu.\r\n\r\nUpozornění: Přečíslování dokladů je nevratná akce. Před provedením "
                "přečíslování proveďte zálohu dat! Po přečíslování opravte označení dokladů na již "
                "vytištěných dokladech nebo je vytiskněte znovu.\r\n\r\nChcete nyní spustit přečíslování "
                "dokladů?")
                .arg(den, cislo, rada),
            mb::YESNO | mb::DEFBUTTON2) != IDYES)
        return {};
    if (MsgQuestion(
            titulek,
            QStringLiteral("Máte provedenou zálohu dat a opravdu chcete spustit přečíslování dokladů od %1 a "
                           "čísla %2?")
                .arg(den, cislo),
            mb::YESNO) != IDYES)
        return {};
    const TProtokolPrecislovani protokol = TPrecislovaniDokladu(*c).Proved(v);
    if (!protokol.Provedeno) {
        if (protokol.Varovani)
            MsgWarning(titulek, protokol.Zprava);
        else
            MsgError(titulek, protokol.Zprava);
        return {};
    }
    if (MsgQuestion(
            titulek,
            QStringLiteral("Přečíslování dokladů dokončeno. Vytiskněte protokol o přečíslování a opravte "
                           "označení dokladů na prvotních dokladech, případně doklady znovu "
                           "vytiskněte.\r\n\r\nZobrazit protokol o přečíslování?"),
            mb::YESNO) == IDYES)
        ShowRtfText(titulek, protokol.Radky.join(u'\n'));
    return protokol.Radky;
}

} // namespace

QStringList RenumberCPokladna(const QString &rada, const QString &cislo, TDateTime datum) {
    TdmC *c = dmC();
    TdmL *l = dmL();
    if (!c || !l)
        return {};
    return Precisluj(TPrecislovaniDokladu::Pokladna(*c, l->Texty().Pokladna), rada, cislo, datum);
}

QStringList RenumberCIntDokl(const QString &rada, const QString &cislo, TDateTime datum) {
    TdmC *c = dmC();
    if (!c)
        return {};
    return Precisluj(TPrecislovaniDokladu::IntDokl(*c), rada, cislo, datum);
}
