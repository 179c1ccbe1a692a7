#include "forms/FirmyProvider.h"

#include "forms/Logging.h"
#include "platform/core/Application.h"

namespace {

// Nothing above the forms has registered: each service says so in the log and does nothing.
class TNullFirmyProvider : public TFirmyProvider {
public:
    bool SwitchFirmaByIdMsg(qint32 id, bool) override {
        qCWarning(lcForms) << "opening an accounting unit is not available; unit" << id << "stays closed";
        return false;
    }
    void CloseFirma() override { NotAvailable("closing the accounting unit"); }
    void PrepniTabulkuSkZazPv() override { NotAvailable("the VAT record groups of module L"); }
    void InicializujNastaveni() override { NotAvailable("the defaults of the company settings"); }
    void ZobrazNastaveniFirmy() override { NotAvailable("the company settings window"); }
    bool CanNastavitSdileni() const override { return false; }
    void NastavitSdileni() override { NotAvailable("the program settings dialog"); }

private:
    static void NotAvailable(const char *service) {
        qCWarning(lcForms) << service << "is not available";
    }
};

struct TProviderSlot {
    std::unique_ptr<TFirmyProvider> provider;
};

TProviderSlot &slot() {
    return CurrentApplication().State<TProviderSlot>();
}

} // namespace

TFirmyProvider &FirmyProvider() {
    TProviderSlot &s = slot();
    if (!s.provider)
        s.provider = std::make_unique<TNullFirmyProvider>();
    return *s.provider;
}

void SetFirmyProvider(std::unique_ptr<TFirmyProvider> provider) {
    slot().provider = std::move(provider);
}
