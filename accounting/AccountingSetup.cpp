/*
 * Plugs the accounting data into the running program at start-up. Registration stores a factory,
 * not a data module: module C is built when the factory is asked for it.
 */
#include "accounting/AccountingSetup.h"

#include "accounting/AgendaWindowsProvider.h"
#include "accounting/CodeUsageC.h"
#include "accounting/DmC.h"
#include "system/DataModules.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"

namespace {

class TAccountingDataModule : public TDataModuleProvider {
public:
    std::unique_ptr<TdmAbs> CreateDataModule(TDataModuleKind kind) override {
        if (kind == TDataModuleKind::C) {
            auto dm = std::make_unique<TdmC>();
            // The posting engine is made from a reference to the module, so the module has to
            // exist first; it is attached before the module is handed out.
            dm->NastavUctovaciStroj(TdmC::NovyUctovaciStroj(*dm));
            return dm;
        }
        // A request for another kind gets null, which the caller has to expect.
        return nullptr;
    }
};

} // namespace

void RegisterAccounting() {
    SystemApp().Providers().DataModuleC.Register(std::make_unique<TAccountingDataModule>());
    RegisterPouzitiKoduProvider(std::make_unique<TPouzitiKoduC>());
    // The agenda windows that the rules ask about.
    RegisterAgendaWindows();
}
