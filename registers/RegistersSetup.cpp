#include "registers/RegistersSetup.h"

#include "registers/DmL.h"
#include "registers/RegisterServices.h"
#include "system/SystemApp.h"

std::unique_ptr<TdmAbs> CreateRegistersDataModule(TDataModuleKind kind) {
    if (kind == TDataModuleKind::L)
        return std::make_unique<TdmL>();
    return nullptr;
}

void RegisterRegisters(TStartUpHooks &hooks) {
    hooks.CreateDataModule = CreateRegistersDataModule;
}

void RegisterRegistersServices(TSystemApp &app) {
    app.Company.DPHSlovensko = [] {
        TdmL *l = dmL();
        return l && l->DPHSlovensko();
    };
    app.Company.ZaokDPHNahoru = [] {
        TdmL *l = dmL();
        return l && l->ZaokDPHNahoru();
    };
    app.Firmy.NactiHlavniBaUcet = [](const QString &folder, TBankovniUcet &ucet) {
        return HlavniUcetVeSlozce(folder, ucet);
    };
}
