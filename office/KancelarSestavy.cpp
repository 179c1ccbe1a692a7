/*
 * Answers the reports' questions about the office: tables and the trip check come from dmK, looked
 * up anew at each call, while the chosen code comes from the run's own info and not from the live
 * window.
 */
#include "office/KancelarSestavy.h"

#include "office/DmK.h"
#include "reports/ReportTypes.h"
#include "system/WindowNames.h"

TTable *TKancelarSestavy::Tabulka(TKancelarTabulka tabulka) {
    TdmK *k = dmK();
    if (!k)
        return nullptr;
    switch (tabulka) {
    case TKancelarTabulka::Auta:
        return k->taAuta;
    case TKancelarTabulka::Jizdy:
        return k->taJizdy;
    case TKancelarTabulka::TypySpotreb:
        return k->taTypySP;
    case TKancelarTabulka::Spotreby:
        return k->taSpotreby;
    }
    return nullptr;
}

void TKancelarSestavy::KontrolaJizdy(TCheckList &chyby, TCheckList &varovani) {
    // Both lists are emptied before dmK is asked for, so without it the caller gets empty lists,
    // not lines of an earlier check.
    chyby.clear();
    varovani.clear();
    if (TdmK *k = dmK()) {
        k->CheckJizda(chyby, nullptr);
        k->CheckJizdaUdaje(varovani, nullptr);
    }
}

QString TKancelarSestavy::VybranyKod(const TrppInfo &info, TKancelarOkno okno) {
    const QLatin1String trida(okno == TKancelarOkno::KnihaJizd ? kOknoKJizdy : kOknoKSpotreby);
    const auto uzel = info.NavigNodes.find(trida);
    return uzel == info.NavigNodes.end() ? QString() : uzel->second.Kod;
}
