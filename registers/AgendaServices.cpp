/*
 * Hands out the agendas' provider held by RegistersProviders and passes on ownership of a new one.
 */
#include "registers/AgendaServices.h"

#include "registers/RegistersProviders.h"

TAgendyProvider &AgendyProvider() {
    return RegistersProviders().Agendy();
}

void RegisterAgendyProvider(std::unique_ptr<TAgendyProvider> provider) {
    RegistersProviders().Agendy.Register(std::move(provider));
}
