/*
 * Stands in for the office module while none is registered, and routes reports to the provider
 * held in the application's state. KancelarTabulka turns a null table into an exception, so its
 * callers get a reference they need not test.
 */
#include "reportdata/OfficeReportData.h"

#include "platform/core/Application.h"
#include "platform/core/Exceptions.h"
#include "reportdata/Logging.h"

TNullKancelarSestavy::TNullKancelarSestavy() : TNullProvider(lcReportData()) {}

TTable *TNullKancelarSestavy::Tabulka(TKancelarTabulka) {
    Unanswered("Tabulka");
    return nullptr;
}

void TNullKancelarSestavy::KontrolaJizdy(TCheckList &chyby, TCheckList &varovani) {
    Unanswered("KontrolaJizdy");
    // Both lists are emptied, so a caller reusing them from an earlier trip sees no leftover
    // messages.
    chyby.clear();
    varovani.clear();
}

QString TNullKancelarSestavy::VybranyKod(const TrppInfo &, TKancelarOkno) {
    Unanswered("VybranyKod");
    return {};
}

TReportDataProviders &ReportDataProviders() {
    return CurrentApplication().State<TReportDataProviders>();
}

TKancelarSestavyProvider &KancelarSestavyProvider() {
    return ReportDataProviders().Kancelar();
}

TTable &KancelarTabulka(TKancelarTabulka tabulka) {
    TTable *table = KancelarSestavyProvider().Tabulka(tabulka);
    if (!table)
        throw Exception(QStringLiteral("Modul kancelář není k dispozici."));
    return *table;
}
