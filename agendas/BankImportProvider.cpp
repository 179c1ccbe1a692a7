/*
 * Keeps the bank-import provider in a slot of the current application's provider set, so a
 * registration belongs to that application object; the fallback's two imports do nothing but
 * report that they are unavailable.
 */
#include "agendas/BankImportProvider.h"

#include "agendas/Logging.h"
#include "platform/core/Application.h"

TAgendasProviders &AgendasProviders() {
    return CurrentApplication().State<TAgendasProviders>();
}

TNullBankImport::TNullBankImport() : TNullProvider(lcAgendas()) {}

// The window and the folder stay untouched, so the caller's remembered folder survives.
void TNullBankImport::ImportHomebanking(TfmCDoklad &, QString &) {
    NotAvailable(QStringLiteral("Import z homebankingu"));
}

void TNullBankImport::ImportPostovnichPoukazek(TfmCDoklad &, QString &) {
    NotAvailable(QStringLiteral("Import poštovních poukázek"));
}

TBankImportProvider &BankImportProvider() {
    return AgendasProviders().BankImport();
}

std::unique_ptr<TBankImportProvider>
RegisterBankImportProvider(std::unique_ptr<TBankImportProvider> provider) {
    return AgendasProviders().BankImport.Register(std::move(provider));
}
