#pragma once
// The choice of the paid receivable or payable, a dialog of the accounting agendas (a higher
// layer) that the paying documents' rules of dmC open: the receivables and payables of a
// variable symbol, or the one of a designation. The agendas register their provider in the
// application object; until then the null provider says that the choice is not available and
// nothing is chosen.

#include "lib/Providers.h"

#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <memory>

class TVyberPZProvider {
public:
    virtual ~TVyberPZProvider() = default;
    // The receivables and payables with the variable symbol (nulovaCastka: the paying amount is
    // 0). True when the user confirmed a row: its values come out in radek, the first being
    // DokladS; prevzitUdaje is true for "&Převzít údaje", false for "&Převzít jen &označení
    // dokladu".
    virtual bool NajdiPZDleVarSym(const QString &varSym, bool nulovaCastka, bool &prevzitUdaje,
                                  QVariantList &radek) = 0;
    // The same for the one document of the designation ("převzít údaje z dokladu %s?").
    virtual bool NajdiPZDleDokladu(const QString &dokladS, bool nulovaCastka, bool priznak,
                                   bool &prevzitUdaje, QVariantList &radek) = 0;
};

// The null provider: "Výběr uhrazovaného dokladu není k dispozici." and nothing chosen.
class TNullVyberPZ : public TVyberPZProvider, private TNullProvider {
public:
    TNullVyberPZ();
    bool NajdiPZDleVarSym(const QString &, bool, bool &prevzitUdaje, QVariantList &radek) override;
    bool NajdiPZDleDokladu(const QString &, bool, bool, bool &prevzitUdaje, QVariantList &radek) override;
};

TVyberPZProvider &VyberPZProvider();
// Registers the provider (null: the null one again); returns the one registered before.
std::unique_ptr<TVyberPZProvider> RegisterVyberPZProvider(std::unique_ptr<TVyberPZProvider> provider);
