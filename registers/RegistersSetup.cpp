#include "registers/RegistersSetup.h"

#include "registers/DmL.h"

std::unique_ptr<TdmAbs> CreateRegistersDataModule(TDataModuleKind kind) {
    if (kind == TDataModuleKind::L)
        return std::make_unique<TdmL>();
    return nullptr;
}

void RegisterRegisters(TStartUpHooks &hooks) {
    hooks.CreateDataModule = CreateRegistersDataModule;
}
