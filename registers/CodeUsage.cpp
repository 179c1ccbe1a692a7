#include "registers/CodeUsage.h"

#include "lib/MessageBoxes.h"
#include "platform/core/Application.h"

namespace {

class TNullPouzitiKodu : public TPouzitiKoduProvider {
public:
    QStringList RadaPouzita(const QString &) override { return {}; }
    QStringList DruhPouzit(const QString &) override { return {}; }
    QStringList SloupecPouzit(const QString &) override { return {}; }
    QStringList UcetPouzit(const QString &) override { return {}; }
};

struct PouzitiKoduState {
    std::unique_ptr<TPouzitiKoduProvider> provider;
};

PouzitiKoduState &State() {
    return CurrentApplication().State<PouzitiKoduState>();
}

} // namespace

TPouzitiKoduProvider &PouzitiKoduProvider() {
    PouzitiKoduState &state = State();
    if (!state.provider)
        state.provider = std::make_unique<TNullPouzitiKodu>();
    return *state.provider;
}

void RegisterPouzitiKoduProvider(std::unique_ptr<TPouzitiKoduProvider> provider) {
    State().provider = std::move(provider);
}

QString SpojPouziti(const QStringList &uses) {
    QString joined;
    for (const QString &use : uses)
        joined += QStringLiteral(" ,") + use;
    return joined.mid(2);
}

bool OdmitniPouzityKod(const QString &caption, const QString &message, const QString &kod,
                       const QStringList &uses) {
    if (uses.isEmpty())
        return false;
    MsgError(caption, message.arg(kod, SpojPouziti(uses)));
    return true;
}
