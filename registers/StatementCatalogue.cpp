#include "registers/StatementCatalogue.h"

#include "platform/core/Application.h"

namespace {

class TNullKatalogVykazu : public TKatalogVykazuProvider {
public:
    bool Dostupny() const override { return false; }
    QString NazevVykazu(const QString &) const override { return {}; }
};

struct KatalogVykazuState {
    std::unique_ptr<TKatalogVykazuProvider> provider;
};

KatalogVykazuState &State() {
    return CurrentApplication().State<KatalogVykazuState>();
}

} // namespace

TKatalogVykazuProvider &KatalogVykazuProvider() {
    KatalogVykazuState &state = State();
    if (!state.provider)
        state.provider = std::make_unique<TNullKatalogVykazu>();
    return *state.provider;
}

void RegisterKatalogVykazuProvider(std::unique_ptr<TKatalogVykazuProvider> provider) {
    State().provider = std::move(provider);
}
