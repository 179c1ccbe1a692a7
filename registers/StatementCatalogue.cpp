/*
 * Reads and fills the catalogue slot of RegistersProviders, so both functions work on the same
 * application object's provider.
 */
#include "registers/StatementCatalogue.h"

#include "registers/RegistersProviders.h"

TKatalogVykazuProvider &KatalogVykazuProvider() {
    return RegistersProviders().KatalogVykazu();
}

void RegisterKatalogVykazuProvider(std::unique_ptr<TKatalogVykazuProvider> provider) {
    RegistersProviders().KatalogVykazu.Register(std::move(provider));
}
