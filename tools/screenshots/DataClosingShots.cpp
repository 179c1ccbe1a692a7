// The data-closing wizard over a household: its input page with the closing date and the new
// unit's designation, and its checklist ticked once the household was closed into a new unit.

#include "ShotUnit.h"

#include "accounting/DmC.h"
#include "agendas/FormLUzavPruv.h"
#include "forms/CurrentFirma.h"
#include "forms/FormsHost.h"
#include "office/DmK.h"
#include "office/OfficeSetup.h"
#include "platform/db/TTable.h"
#include "registers/UnitServices.h"
#include "system/CreateTables.h"
#include "system/DataModules.h"
#include "system/DmG.h"
#include "system/Firmy.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QPushButton>

#include <cstdio>

namespace {

// The maintenance of a unit in the picture: module C's rebuild of its totals.
class TShotUdrzba : public TUdrzbaDatProvider {
public:
    // The unit passed in is ignored: the rebuild works on the module C installed at that moment.
    // Without one the answer is false.
    bool UdrzbaDat(const TUdrzbaFirmy &) override {
        auto *c = qobject_cast<TdmC *>(SystemApp().DataModules().dmC());
        if (!c)
            return false;
        c->RunMaintenance(nullptr);
        return true;
    }
};

} // namespace

// Prepares the household and its rows, opens it through the application's own switching of firms,
// then clicks through the wizard to a real closing. Failures before the wizard end the function at
// once; after that the two pictures are judged separately and the result needs both.
bool SaveDataClosing(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    TShotFirm sample(makeGlobalFolders);
    sample.Firma().TypOrganizace = QStringLiteral("H");
    sample.Firma().Oznaceni = QStringLiteral("Novákovi 2024");
    sample.Firma().Nazev = QStringLiteral("Domácnost Novákových");
    sample.Firma().Adresar = QStringLiteral("novakovi");
    sample.Firma().DatumOtevUcetKnih = TDateTime::encodeDate(2024, 1, 1);
    const QString unit = sample.MakeUnit();
    const QString s = sample.S(), cs = ShotPrepareModuleC(unit);
    // The K tables get their folder and are created here, since the meter reading below goes into
    // them.
    QDir().mkpath(unit + QStringLiteral("/KDATA/S"));
    CreateKSTables(unit + QStringLiteral("/KDATA/S"));
    {
        TTable settings;
        ShotEditSettings(settings, s);
        // The code names the opening-balance kind and has to match the PS row written to LDRUHY.
        settings.FieldByName(QStringLiteral("DruhPS"))->SetAsString(QStringLiteral("PS"));
        settings.Post();
    }
    ShotRows(unit + QStringLiteral("/LDATA/L"), "LAGENDY.DB", {"Agenda", "Nazev"},
             {{"B", "Bankovní výpisy"}, {"PZ", "Pohledávky a závazky"}});
    ShotRows(s, "LDOKLADY.DB", {"Rada", "Nazev", "Agenda", "PristiCislo", "Mena"},
             {{"HOT", "Hotovost", "P", "0003", "CZK"}, {"BU", "Bankovní účet", "B", "0002", "CZK"}});
    ShotRows(s, "LDRUHY.DB", {"Druh", "Nazev", "SmerPlatby"},
             {{"PS", "Počáteční stav", "P"}, {"MZDA", "Výplata", "P"}, {"JIDLO", "Potraviny", "V"}});
    // The documents lie on both sides of the year's end, 20.12.2024 and 3.1.2025, while the meter
    // reading below is dated 31.12.2024.
    ShotRows(
        cs, "CPOKL.DB",
        {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "SmerPlatby", "Druh", "Text",
         "Castka", "CastkaVlastni"},
        {{"HOT", "0001", "HOT0001", "20.12.2024", "20.12.2024", "P", "MZDA", "Výplata", "18000", "18000"},
         {"HOT", "0002", "HOT0002", "3.1.2025", "3.1.2025", "V", "JIDLO", "Nákup", "845", "845"}});
    ShotRows(unit + QStringLiteral("/KDATA/S"), "KSPOTREB.DB", {"Spotreba", "Datum", "Klic", "KonStav"},
             {{"EL", "31.12.2024", "1", "5432.1"}});
    if (!sample.Open())
        return false;
    if (!ShotConnectModuleC(unit, "data-closing-wizard.png"))
        return false;
    SystemApp().DataModules().Install(TDataModuleKind::K, std::make_unique<TdmK>());
    RegisterOffice();
    RegisterCurrentFirma();
    RegisterUnitServices();
    SystemApp().Providers().UdrzbaDat.Register(std::make_unique<TShotUdrzba>());
    // The unit opened by the sample is closed and opened again by its ID, this time with module K
    // and the services registered above in place.
    sample.G()->ZavriDataFirmy();
    if (!SwitchFirmaByIdMsg(sample.Firma().ID(), false)) {
        std::printf("FAILED data-closing-wizard.png: the household does not open\n");
        return false;
    }

    QMainWindow frame;
    ShotWorkspace(frame, QSize(700, 440));
    bool ok = false;
    {
        auto *wizard = CreateForm<TfmLUzavPruv>();
        if (QWidget *sub = wizard->parentWidget(); sub && qobject_cast<QMdiSubWindow *>(sub)) {
            sub->move(8, 8);
            sub->resize(670, 400);
        }
        // The maintenance before the closing is switched off, so the first click leads on to the
        // input page without it.
        wizard->findChild<QCheckBox *>(QStringLiteral("fcbProvestUdrzbuPredUzaverkou"))->setChecked(false);
        wizard->bibDalsi()->click();
        // The page is photographed only if the wizard really reached the input and lets the user
        // go on with the values it has.
        ok = wizard->PageIndex() == TfmLUzavPruv::pgZadani && wizard->bibDalsi()->isEnabled() &&
             ShotSave(&frame, out + QStringLiteral("/data-closing-wizard.png"));
        // This click performs the closing and returns when its handlers have ended. An enabled
        // button and a new firm's ID above 0 are taken together as success.
        wizard->bibDalsi()->click();
        const bool done = wizard->bibDalsi()->isEnabled() && wizard->NovaFirmaId() > 0;
        if (!done)
            std::printf("FAILED data-closing-done.png: the closing did not end\n");
        // Without a finished closing there is no second picture. A failed first picture does not
        // prevent this one, but still makes the result false.
        ok = done && ShotSave(&frame, out + QStringLiteral("/data-closing-done.png")) && ok;
        wizard->CloseForm();
        QApplication::processEvents();
    }
    FormsHost().SetWorkspace(nullptr);
    // Closes the firm that SwitchFirmaByIdMsg opened, after the wizard is gone and the host has
    // let go of the workspace.
    CloseFirma();
    return ok;
}
