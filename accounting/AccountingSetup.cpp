#include "accounting/AccountingSetup.h"

#include "accounting/CodeUsageC.h"
#include "accounting/DmC.h"
#include "system/DataModules.h"

void RegisterAccounting(TStartUpHooks &hooks) {
    hooks.CreateDataModule =
        [earlier = std::move(hooks.CreateDataModule)](TDataModuleKind kind) -> std::unique_ptr<TdmAbs> {
        if (kind == TDataModuleKind::C)
            return std::make_unique<TdmC>();
        return earlier ? earlier(kind) : nullptr;
    };
    RegisterPouzitiKoduProvider(std::make_unique<TPouzitiKoduC>());
}
