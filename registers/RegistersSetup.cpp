#include "registers/RegistersSetup.h"

#include "registers/DmL.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"

namespace {

class TRegistersDataModule : public TDataModuleProvider {
public:
    std::unique_ptr<TdmAbs> CreateDataModule(TDataModuleKind kind) override {
        return CreateRegistersDataModule(kind);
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
}
