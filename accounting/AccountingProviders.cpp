#include "accounting/AccountingProviders.h"

#include "accounting/Logging.h"
#include "platform/core/Application.h"
#include "platform/core/Exceptions.h"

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

TNullVyberOtevrenychPolozek::TNullVyberOtevrenychPolozek() : TNullProvider(lcAccounting()) {}

bool TNullVyberOtevrenychPolozek::NevyrovnaneDoTabulky(const QString &, const QString &, bool, TDateTime,
                                                       TDateTime) {
    const QString text = QStringLiteral("Výběr otevřených položek saldokonta není k dispozici.");
    qCWarning(lcAccounting).noquote() << text;
    throw Exception(text);
}

TVyberOtevrenychPolozekProvider &VyberOtevrenychPolozekProvider() {
    return AccountingProviders().VyberOtevrenychPolozek();
}

std::unique_ptr<TVyberOtevrenychPolozekProvider>
RegisterVyberOtevrenychPolozekProvider(std::unique_ptr<TVyberOtevrenychPolozekProvider> provider) {
    return AccountingProviders().VyberOtevrenychPolozek.Register(std::move(provider));
}
