#pragma once
// The fixture of the accounting-units manager and the new-unit wizard: the users fixture with
// both global folders and the global data module, this station "stationA", the administrator
// logged on, and a provider of the services above the forms that records what it is asked and
// keeps the open unit itself (opening sets the application object's current unit).

#include "tests/support/FakeProviders.h"
#include "UsersFormsFixture.h"

#include "forms/FirmyProvider.h"
#include "system/CreateTables.h"
#include "system/DataModules.h"
#include "system/DictionaryRows.h"
#include "system/DmG.h"
#include "system/Firmy.h"
#include "system/FolderLayout.h"

class TRecordingFirmyProvider : public TFirmyProvider {
public:
    bool SwitchFirmaByIdMsg(qint32 id, bool stamp) override {
        calls << QStringLiteral("open %1%2").arg(id).arg(stamp ? QStringLiteral(" stamp") : QString());
        open = id;
        if (onOpen)
            onOpen();
        return true;
    }
    void CloseFirma() override {
        calls << QStringLiteral("close %1").arg(open);
        open = 0;
    }
    void PrepniTabulkuSkZazPv() override { calls << QStringLiteral("SkZazPv"); }
    void InicializujNastaveni() override { calls << QStringLiteral("defaults %1").arg(open); }
    void ZobrazNastaveniFirmy() override { calls << QStringLiteral("settings window"); }
    bool CanNastavitSdileni() const override { return bool(nastavitSdileni); }
    void NastavitSdileni() override {
        calls << QStringLiteral("sharing");
        if (nastavitSdileni)
            nastavitSdileni();
    }

    QStringList calls;
    qint32 open = 0;
    std::function<void()> nastavitSdileni;
    std::function<void()> onOpen;
};

class UnitsFormsTest : public UsersFormsTest {
protected:
    void SetUp() override {
        UsersFormsTest::SetUp();
        Param().SetIdStanice(stationA);
        QDir().mkpath(Param().GetGDataLDir());
        CreateGLTables(Param().GetGDataLDir());
        FillDictionaryRows(Param().GetGDataLDir());
        auto *g = static_cast<TdmG *>(
            SystemApp().DataModules().Install(TDataModuleKind::G, std::make_unique<TdmG>()));
        g->dmGCreate();
        LogOnAs(1);
        auto recording = std::make_unique<TRecordingFirmyProvider>();
        provider = recording.get();
        SetFirmyProvider(std::move(recording));
        // The open unit is the one the recording provider opened last.
        struct Unit : TFakeUnitData {
            TRecordingFirmyProvider *p;
            explicit Unit(TRecordingFirmyProvider *p) : p(p) {}
            bool IsFirmaOpen() override { return p->open != 0; }
            qint32 CurrentFirmaID() override { return p->open; }
        };
        SystemApp().Providers().UnitData.Register(std::make_unique<Unit>(provider));
    }

    // A registered unit (of this station, or of another one only).
    qint32 Unit(const QString &oznaceni, const QString &adresar, bool sitova = false,
                const QString &station = QString()) {
        TBoFirma firma(&SystemApp().DbFirma());
        firma.Oznaceni = oznaceni;
        firma.Nazev = oznaceni;
        firma.Adresar = adresar;
        firma.SitovaData = sitova;
        firma.TypOrganizace = QStringLiteral("H");
        firma.Stanice << (station.isEmpty() ? Param().IdStanice() : station);
        const qint32 id = firma.Save();
        EXPECT_GT(id, 0);
        return id;
    }
    std::unique_ptr<TBoFirma> Stored(qint32 id) {
        auto firma = std::make_unique<TBoFirma>(&SystemApp().DbFirma());
        firma->SetID(id);
        return firma->Load() ? std::move(firma) : nullptr;
    }

    TRecordingFirmyProvider *provider = nullptr;
    const QString stationA = QStringLiteral("{00000000-0000-0000-0000-00000000000A}");
    const QString stationB = QStringLiteral("{00000000-0000-0000-0000-00000000000B}");
};
