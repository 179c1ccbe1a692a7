/*
 * Keeps the office module's provider slot in the current application object and implements the
 * null provider for it. The null provider answers Dostupny with a message and false, while
 * starting, committing and both carry-overs raise through BezModulu. A closing that did not ask
 * Dostupny is therefore still stopped at ZacniUzaverku.
 */
#include "agendas/KancelarUzaverka.h"

#include "agendas/Logging.h"
#include "platform/core/Application.h"
#include "platform/core/Exceptions.h"

namespace {

[[noreturn]] void BezModulu() {
    throw Exception(QStringLiteral("Modul kancelář není k dispozici."));
}

} // namespace

TUzaverkaProviders &UzaverkaProviders() {
    return CurrentApplication().State<TUzaverkaProviders>();
}

TNullUzaverkaKancelare::TNullUzaverkaKancelare() : TNullProvider(lcAgendas()) {}

bool TNullUzaverkaKancelare::Dostupny() {
    NotAvailable(QStringLiteral("Modul kancelář"));
    return false;
}

void TNullUzaverkaKancelare::ZacniUzaverku() {
    BezModulu();
}

void TNullUzaverkaKancelare::UkonciUzaverku() {
    // Not BezModulu: the interface promises that this release never raises, so it can run while
    // another failure is being handled.
    Unanswered("UkonciUzaverku");
}

void TNullUzaverkaKancelare::StartTransaction() {
    BezModulu();
}

void TNullUzaverkaKancelare::Commit() {
    BezModulu();
}

void TNullUzaverkaKancelare::Rollback() {
    Unanswered("Rollback");
}

void TNullUzaverkaKancelare::UzaverkaKnihyJizd(TDateTime) {
    BezModulu();
}

void TNullUzaverkaKancelare::UzaverkaSpotreb(TDateTime) {
    BezModulu();
}

TUzaverkaKancelareProvider &UzaverkaKancelareProvider() {
    return UzaverkaProviders().Kancelar();
}

std::unique_ptr<TUzaverkaKancelareProvider>
RegisterUzaverkaKancelareProvider(std::unique_ptr<TUzaverkaKancelareProvider> provider) {
    return UzaverkaProviders().Kancelar.Register(std::move(provider));
}
