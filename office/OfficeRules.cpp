/*
 * Hands two providers to the application object: one builds a new TdmK when a data module of kind
 * K is asked for and gives null otherwise, the other supplies the Kancelar report data.
 */
#include "office/OfficeRules.h"

#include "office/DmK.h"
#include "office/KancelarSestavy.h"
#include "reportdata/OfficeReportData.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"

namespace {

class TOfficeDataModule : public TDataModuleProvider {
public:
    std::unique_ptr<TdmAbs> CreateDataModule(TDataModuleKind kind) override {
        return kind == TDataModuleKind::K ? std::make_unique<TdmK>() : nullptr;
    }
};

} // namespace

void RegisterOfficeRules() {
    SystemApp().Providers().DataModuleK.Register(std::make_unique<TOfficeDataModule>());
    ReportDataProviders().Kancelar.Register(std::make_unique<TKancelarSestavy>());
}
