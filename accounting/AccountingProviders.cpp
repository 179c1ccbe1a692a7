#include "accounting/AccountingProviders.h"

#include "accounting/Logging.h"
#include "platform/core/Application.h"

TAccountingProviders &AccountingProviders() {
    return CurrentApplication().State<TAccountingProviders>();
}

TNullVyberPZ::TNullVyberPZ() : TNullProvider(lcAccounting()) {}

bool TNullVyberPZ::NajdiPZDleVarSym(const QString &, bool, bool &prevzitUdaje, QVariantList &radek) {
    NotAvailable(QStringLiteral("Výběr uhrazovaného dokladu"));
    prevzitUdaje = false;
    radek.clear();
    return false;
}

bool TNullVyberPZ::NajdiPZDleDokladu(const QString &, bool, bool, bool &prevzitUdaje, QVariantList &radek) {
    NotAvailable(QStringLiteral("Výběr uhrazovaného dokladu"));
    prevzitUdaje = false;
    radek.clear();
    return false;
}

TVyberPZProvider &VyberPZProvider() {
    return AccountingProviders().VyberPZ();
}

std::unique_ptr<TVyberPZProvider> RegisterVyberPZProvider(std::unique_ptr<TVyberPZProvider> provider) {
    return AccountingProviders().VyberPZ.Register(std::move(provider));
}
