#pragma once
// Providers that the tests register in the application object in place of the subsystems that
// supply them: an open accounting unit and the company settings of the registers. Each is owned
// by the application object; the reference returned stays valid while it is installed.

#include "system/Firmy.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"

#include <functional>
#include <memory>

// The open unit as the units subsystem answers for it.
struct TFakeUnitData : TUnitDataProvider {
    bool open = true;
    QString typ;
    qint32 id = 0;
    int druh = 0;
    QString vzoryDir;
    TBoFirma *firma = nullptr;
    bool IsFirmaOpen() override { return open; }
    QString CurrentFirmaTypOrganizace() override { return typ; }
    qint32 CurrentFirmaID() override { return id; }
    int CurrentFirmaDruh() override { return druh; }
    QString CurrentFirmaVzoryDir() override { return vzoryDir; }
    QString FirmaOznaceni() override { return {}; }
    void OpenFirma(std::unique_ptr<TBoFirma>) override {}
    // The fake stands for one unit, whose data the test has connected: a switch to it (or to
    // none) succeeds, a switch to any other unit fails as one whose data cannot be connected
    // and leaves no unit open. The unit handed over is dropped.
    bool SwitchFirma(std::unique_ptr<TBoFirma> unit, QString &error, bool) override {
        error.clear();
        if (unit && unit->ID() != CurrentFirmaID()) {
            error = QStringLiteral("Chyba při připojování dat %1\n%2")
                        .arg(unit->Nazev, QStringLiteral("Data účetní jednotky nejsou připojena."));
            open = false;
            return false;
        }
        open = unit != nullptr;
        return true;
    }
    void CloseFirma() override {}
    TBoFirma *CurrentFirma() override { return firma; }
    // The main account the unit took last.
    TBankovniUcet hlavniUcet;
    void NastavHlavniUcetFirmy(const TBankovniUcet &ucet) override { hlavniUcet = ucet; }
};

inline TFakeUnitData &RegisterFakeUnitData() {
    auto fake = std::make_unique<TFakeUnitData>();
    TFakeUnitData &ref = *fake;
    SystemApp().Providers().UnitData.Register(std::move(fake));
    return ref;
}

// The company settings as the registers answer for them.
struct TFakeCompanySettings : TCompanySettingsProvider {
    bool slovensko = false;
    bool nahoru = false;
    std::function<bool(const QString &, TBankovniUcet &)> hlavniUcet;
    bool DPHSlovensko() override { return slovensko; }
    bool ZaokDPHNahoru() override { return nahoru; }
    bool NactiHlavniBaUcet(const QString &folder, TBankovniUcet &ucet) override {
        return hlavniUcet && hlavniUcet(folder, ucet);
    }
};

inline TFakeCompanySettings &RegisterFakeCompanySettings() {
    auto fake = std::make_unique<TFakeCompanySettings>();
    TFakeCompanySettings &ref = *fake;
    SystemApp().Providers().CompanySettings.Register(std::move(fake));
    return ref;
}
