#include "registers/RegistersSetup.h"

#include "registers/DmL.h"
#include "registers/OlderModuleLinkL.h"
#include "registers/RegisterServices.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"

namespace {

class TRegistersDataModule : public TDataModuleProvider {
public:
    std::unique_ptr<TdmAbs> CreateDataModule(TDataModuleKind kind) override {
        return CreateRegistersDataModule(kind);
    }
};

// What the lower layers read of a unit's settings: the VAT rounding of the open unit (false
// without module L) and the main bank account of a unit's folder.
class TRegistersCompanySettings : public TCompanySettingsProvider {
public:
    bool DPHSlovensko() override {
        TdmL *l = dmL();
        return l && l->DPHSlovensko();
    }
    bool ZaokDPHNahoru() override {
        TdmL *l = dmL();
        return l && l->ZaokDPHNahoru();
    }
    bool NactiHlavniBaUcet(const QString &folder, TBankovniUcet &ucet) override {
        return HlavniUcetVeSlozce(folder, ucet);
    }
};

} // namespace

std::unique_ptr<TdmAbs> CreateRegistersDataModule(TDataModuleKind kind) {
    if (kind == TDataModuleKind::L)
        return std::make_unique<TdmL>();
    return nullptr;
}

void RegisterRegisters() {
    SystemApp().Providers().DataModuleL.Register(std::make_unique<TRegistersDataModule>());
    SystemApp().Providers().CompanySettings.Register(std::make_unique<TRegistersCompanySettings>());
    SetOlderModuleLink(std::make_unique<TOlderModuleLinkL>());
}
