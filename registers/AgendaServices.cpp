#include "registers/AgendaServices.h"

#include "platform/core/Application.h"

namespace {

class TNullAgendy : public TAgendyProvider {
public:
    bool Dostupny() const override { return false; }
    bool ShowCPokladna() override { return false; }
    bool ShowCBanka() override { return false; }
    bool ShowCPrevPrik() override { return false; }
    bool ShowCPZ() override { return false; }
    bool ShowCDenik() override { return false; }
    bool ShowCIntDokl() override { return false; }
    bool ShowCUzavOp() override { return false; }
    bool ZobrazLUzavPruv() override { return false; }
    void ObnovCFormulare(TExIniFile &) override {}
    bool ShowSledovaneObdobi() override { return false; }
};

struct AgendyProviderState {
    std::unique_ptr<TAgendyProvider> provider;
};

AgendyProviderState &State() {
    return CurrentApplication().State<AgendyProviderState>();
}

} // namespace

TAgendyProvider &AgendyProvider() {
    AgendyProviderState &state = State();
    if (!state.provider)
        state.provider = std::make_unique<TNullAgendy>();
    return *state.provider;
}

void RegisterAgendyProvider(std::unique_ptr<TAgendyProvider> provider) {
    State().provider = std::move(provider);
}
