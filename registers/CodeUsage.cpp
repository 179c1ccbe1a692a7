/*
 * Passes where-used questions to the provider held by the application's registers and builds the
 * refusal from the names found.
 */
#include "registers/CodeUsage.h"

#include "lib/MessageBoxes.h"
#include "registers/RegistersProviders.h"

TPouzitiKoduProvider &PouzitiKoduProvider() {
    return RegistersProviders().PouzitiKodu();
}

void RegisterPouzitiKoduProvider(std::unique_ptr<TPouzitiKoduProvider> provider) {
    RegistersProviders().PouzitiKodu.Register(std::move(provider));
}

QString SpojPouziti(const QStringList &uses) {
    QString joined;
    // For "A" and "B" the loop builds " ,A ,B" and mid(2) leaves "A ,B"; an empty list stays
    // empty.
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
