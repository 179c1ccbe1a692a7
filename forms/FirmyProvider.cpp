/*
 * Gives the forms one access point to accounting-unit services, with a null provider that logs
 * each requested action and does nothing. Calls go through FirmyProvider(), which asks the current
 * registry every time.
 */
#include "forms/FirmyProvider.h"

#include "forms/FormsProviders.h"
#include "forms/Logging.h"

namespace {

void NotAvailable(const char *service) {
    qCWarning(lcForms) << service << "is not available";
}

} // namespace

bool TNullFirmyProvider::SwitchFirmaByIdMsg(qint32 id, bool) {
    qCWarning(lcForms) << "opening an accounting unit is not available; unit" << id << "stays closed";
    return false;
}
void TNullFirmyProvider::CloseFirma() {
    NotAvailable("closing the accounting unit");
}
void TNullFirmyProvider::PrepniTabulkuSkZazPv() {
    NotAvailable("the VAT record groups of module L");
}
void TNullFirmyProvider::InicializujNastaveni() {
    NotAvailable("the defaults of the company settings");
}
void TNullFirmyProvider::ZobrazNastaveniFirmy() {
    NotAvailable("the company settings window");
}
bool TNullFirmyProvider::CanNastavitSdileni() const {
    // Answers without logging, since asking whether the dialog can be opened is not a failed
    // request.
    return false;
}
void TNullFirmyProvider::NastavitSdileni() {
    NotAvailable("the program settings dialog");
}

TFirmyProvider &FirmyProvider() {
    return FormsProviders().Firmy();
}

void SetFirmyProvider(std::unique_ptr<TFirmyProvider> provider) {
    // Ownership of the provider passes to the registry.
    FormsProviders().Firmy.Register(std::move(provider));
}
