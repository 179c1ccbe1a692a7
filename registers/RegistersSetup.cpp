#include "registers/RegistersSetup.h"

#include "forms/FormAbsDbNvg.h"
#include "forms/RecordList.h"
#include "platform/db/TTable.h"
#include "registers/DmL.h"
#include "registers/FormFirmaNastaveni.h"
#include "registers/OlderModuleLinkL.h"
#include "registers/RecordCheckSteps.h"
#include "registers/RegisterServices.h"
#include "registers/RegistersProviders.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"

namespace {

class TRegistersDataModule : public TDataModuleProvider {
public:
    std::unique_ptr<TdmAbs> CreateDataModule(TDataModuleKind kind) override {
        return CreateRegistersDataModule(kind);
    }
};

// The record list the choice of a series shows.
class TRegistersSeznamZaznamu : public TSeznamZaznamuProvider {
public:
    bool ShowRecordList(const QString &caption, const QString &sql, const QVariantList &params,
                        const std::vector<TTable *> &tables, QVariantList &values) override {
        const QList<TDataSet *> labels(tables.begin(), tables.end());
        return ::ShowRecordList(caption, sql, params, labels, false, values);
    }
};

// The series trees of the agenda windows follow the document series.
class TRegistersOkna : public TOknaRegistruProvider {
public:
    void RegistrZmenen(TDataSet *table) override { NotifyNavigatorForms(table); }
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
    RegisterSeznamZaznamuProvider(std::make_unique<TRegistersSeznamZaznamu>());
    RegistersProviders().OknaRegistru.Register(std::make_unique<TRegistersOkna>());
    RegisterFirmaNastaveni();
}
