/*
 * Reads and fills the engine slot of RegistersProviders; registration hands over ownership of the
 * provider to that slot.
 */
#include "registers/StatementEngine.h"

#include "registers/RegistersProviders.h"

TVypocetVykazuProvider &VypocetVykazuProvider() {
    return RegistersProviders().VypocetVykazu();
}

void RegisterVypocetVykazuProvider(std::unique_ptr<TVypocetVykazuProvider> provider) {
    RegistersProviders().VypocetVykazu.Register(std::move(provider));
}
