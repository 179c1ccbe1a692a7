/*
 * Connects the accounting data to services implemented above it, through slots kept with the
 * current application object. An accessor calls its slot and passes on the provider that the slot
 * serves; a Register function puts another one in and hands back the one it replaced. The null
 * classes defined here answer in the meantime: the choice of a paid document declines with its
 * outputs reset, the open-item selection throws, and the window queries answer as if nothing were
 * open.
 */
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
    // The outputs are reset along with the false result, so a caller that reads the flag or the
    // row later does not act on a choice left from an earlier call.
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
    // Ownership of the replaced provider passes to the caller, who can keep it and register it
    // again later; ignoring the result destroys it.
    return AccountingProviders().VyberPZ.Register(std::move(provider));
}

TNullVyberOtevrenychPolozek::TNullVyberOtevrenychPolozek() : TNullProvider(lcAccounting()) {}

bool TNullVyberOtevrenychPolozek::NevyrovnaneDoTabulky(const QString &, const QString &, bool, TDateTime,
                                                       TDateTime) {
    // Throws where the other null methods return an empty answer, so the calling step ends here
    // instead of going on without its items. The text is logged first, because a caller may catch
    // the exception without showing it.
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

// ---- the agenda windows ----------------------------------------------------------------------

TNullOknaAgend::TNullOknaAgend() : TNullProvider(lcAccounting()) {}

bool TNullOknaAgend::Otevreno(const QString &) {
    Unanswered("TOknaAgendProvider::Otevreno");
    return false;
}

void TNullOknaAgend::Zaostri(const QString &, TField *, bool) {
    Unanswered("TOknaAgendProvider::Zaostri");
}

QString TNullOknaAgend::VybranyKod(const QString &) {
    Unanswered("TOknaAgendProvider::VybranyKod");
    return {};
}

void TNullOknaAgend::PoUlozeniPokladny() {
    Unanswered("TOknaAgendProvider::PoUlozeniPokladny");
}

TDataSet *TNullOknaAgend::RadyDokladuPZ() {
    Unanswered("TOknaAgendProvider::RadyDokladuPZ");
    // A null table is a regular answer, so callers test the pointer before use.
    return nullptr;
}

void TNullOknaAgend::ZavriDatovaOkna() {
    Unanswered("TOknaAgendProvider::ZavriDatovaOkna");
}

TOknaAgendProvider &OknaAgendProvider() {
    return AccountingProviders().OknaAgend();
}

std::unique_ptr<TOknaAgendProvider> RegisterOknaAgendProvider(std::unique_ptr<TOknaAgendProvider> provider) {
    return AccountingProviders().OknaAgend.Register(std::move(provider));
}
