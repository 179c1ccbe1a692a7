// Pictures of register windows of module L over a sample firm with double entry: the posting
// kinds with the totals of the tracked period, the document series, and the opening balances
// wizard on its page of the bank accounts.

#include "forms/FormsHost.h"
#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "platform/db/TTable.h"
#include "registers/DmL.h"
#include "registers/FormLDoklRady.h"
#include "registers/FormLDruhy.h"
#include "registers/FormLPSPruv.h"
#include "system/CreateTables.h"
#include "system/DataModules.h"
#include "system/DmG.h"
#include "system/DmLsys.h"
#include "system/Firmy.h"
#include "system/PrgParam.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"
#include "system/Users.h"

#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>

#include <cstdio>

namespace {

struct TRegShotUnit : TNullUnitData {
    TBoFirma *firma = nullptr;
    bool IsFirmaOpen() override { return true; }
    QString CurrentFirmaTypOrganizace() override { return firma->TypOrganizace; }
    qint32 CurrentFirmaID() override { return firma->ID(); }
    int CurrentFirmaDruh() override { return firma->GetDruh(); }
    QString FirmaOznaceni() override { return firma->Oznaceni; }
    TBoFirma *CurrentFirma() override { return firma; }
};

// Rows of a table of the folder, text values by field name.
void RegShotRows(const QString &folder, const char *table, std::initializer_list<const char *> fields,
                 std::initializer_list<std::initializer_list<const char *>> rows) {
    TTable t;
    t.SetDatabaseName(folder);
    t.SetTableName(QLatin1String(table));
    t.Open();
    for (const auto &row : rows) {
        t.Append();
        auto value = row.begin();
        for (const char *field : fields)
            t.FieldByName(QLatin1String(field))->SetAsString(QString::fromUtf8(*value++));
        t.Post();
    }
}

bool RegShotSave(QWidget *widget, const QString &path) {
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    const bool ok = widget->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

void PlaceSubWindow(QWidget *form, QSize size) {
    if (QWidget *sub = form->parentWidget(); sub && qobject_cast<QMdiSubWindow *>(sub)) {
        sub->move(8, 8);
        sub->resize(size);
    }
}

} // namespace

bool SaveKindsSeriesWizard(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    QTemporaryDir root;
    std::unique_ptr<TSystemApp> previousApp =
        SetSystemApp(std::make_unique<TSystemApp>(root.path(), root.path() + QStringLiteral("/varnel")));
    makeGlobalFolders(root.path());
    {
        TBoUser admin(&SystemApp().DbUser());
        admin.MakeDefaultAdmin();
        admin.Save();
    }
    TBoUser &user = SystemApp().BoUser();
    user.SetID(1);
    user.Load();
    user.SetPrihlasen(true);

    auto firma = std::make_unique<TBoFirma>(&SystemApp().DbFirma());
    firma->Oznaceni = QStringLiteral("Truhlářství Dub");
    firma->Nazev = QStringLiteral("Truhlářství Dub s.r.o.");
    firma->Adresar = QStringLiteral("dub");
    firma->TypOrganizace = QStringLiteral("P");
    firma->Stanice << SystemApp().PrgParam().IdStanice();
    firma->Save();

    const QString unit = firma->GetDataDir();
    const QString s = unit + QStringLiteral("/LDATA/S");
    QDir().mkpath(unit + QStringLiteral("/LDATA/L"));
    QDir().mkpath(s);
    CreateLLTables(unit + QStringLiteral("/LDATA/L"));
    CreateLSTables(s);
    CreateMissingInstalledTables(TableLevel::LS, s);
    RegShotRows(unit + QStringLiteral("/LDATA/L"), "LAGENDY.DB", {"Agenda", "Nazev"},
                {{"P", "Pokladna"},
                 {"B", "Bankovní výpisy"},
                 {"PZ", "Pohledávky a závazky"},
                 {"PF", "Přijaté faktury"},
                 {"VF", "Vydané faktury"},
                 {"ID", "Interní doklady"}});
    {
        TTable settings;
        settings.SetDatabaseName(s);
        settings.SetTableName(QStringLiteral("LFIRMA.DB"));
        settings.Open();
        if (settings.IsEmpty())
            settings.Append();
        else
            settings.Edit();
        settings.FieldByName(QStringLiteral("Mena"))->SetAsString(QStringLiteral("CZK"));
        settings.FieldByName(QStringLiteral("DruhPS"))->SetAsString(QStringLiteral("PS"));
        settings.FieldByName(QStringLiteral("SledovaneObdobiOd"))
            ->SetAsDateTime(TDateTime::fromDate(QDate(2024, 1, 1)));
        settings.FieldByName(QStringLiteral("SledovaneObdobiDo"))
            ->SetAsDateTime(TDateTime::fromDate(QDate(2024, 12, 31)));
        settings.Post();
    }
    RegShotRows(s, "LMENY.DB", {"Mena", "Nazev"}, {{"CZK", "Koruna česká"}, {"EUR", "Euro"}});
    RegShotRows(
        s, "LDOKLADY.DB",
        {"Rada", "Nazev", "Agenda", "TypDokladu", "PristiCislo", "Mena", "Ucet", "PS", "Prijem", "Vydej"},
        {{"h", "Hlavní pokladna", "P", "", "h0017", "CZK", "211100", "5000", "48250", "39120.5"},
         {"b", "Běžný účet", "B", "", "b0009", "CZK", "221100", "120000", "315400", "288730"},
         {"FP", "Přijaté faktury", "PF", "F", "FP240031", "CZK", "321000", "0", "0", "0"},
         {"FV", "Vydané faktury", "VF", "F", "FV240052", "CZK", "311000", "0", "0", "0"},
         {"ps", "Počáteční stavy", "ID", "", "ps001", "CZK", "701000", "0", "0", "0"}});
    RegShotRows(s, "LDRUHY.DB", {"Druh", "Nazev", "SmerPlatby", "Obrat", "Rozpocet"},
                {{"TRZ", "Tržby za výrobky", "P", "286400", "400000"},
                 {"SLUZ", "Tržby za služby", "P", "48200", "0"},
                 {"MAT", "Nákup materiálu", "V", "152300.5", "180000"},
                 {"ENE", "Energie", "V", "31840", "30000"},
                 {"MZDY", "Mzdy", "V", "96000", "0"},
                 {"PS", "Počáteční stav", "Z", "0", "0"}});

    auto *g =
        static_cast<TdmG *>(SystemApp().DataModules().Install(TDataModuleKind::G, std::make_unique<TdmG>()));
    g->dmGCreate();
    auto unitData = std::make_unique<TRegShotUnit>();
    unitData->firma = firma.get();
    SystemApp().Providers().UnitData.Register(std::move(unitData));
    SystemApp().DataModules().Install(TDataModuleKind::Lsys, std::make_unique<TdmLsys>());
    auto *l =
        static_cast<TdmL *>(SystemApp().DataModules().Install(TDataModuleKind::L, std::make_unique<TdmL>()));
    QString msg;
    bool ok = g->OtevriDataFirmy(unit, unit, false, msg);
    if (!ok)
        std::printf("FAILED to open the unit: %s\n", qPrintable(msg));
    if (ok) {
        l->FirmaChanged();
        QMainWindow frame;
        auto *area = new QMdiArea(&frame);
        area->setBackground(QColor(0x80, 0x80, 0x80));
        frame.setCentralWidget(area);
        frame.resize(760, 520);
        frame.show();
        FormsHost().SetWorkspace(area);

        TfmLDruhy *druhy = CreateForm<TfmLDruhy>();
        PlaceSubWindow(druhy, {740, 400});
        druhy->PrepocetObratu();
        ok = RegShotSave(&frame, out + QStringLiteral("/posting-kinds.png")) && ok;
        druhy->CloseForm();

        TfmLDoklRady *rady = CreateForm<TfmLDoklRady>();
        PlaceSubWindow(rady, {740, 480});
        l->taDoklRady->Locate(QStringLiteral("Rada"), QStringLiteral("FV"));
        ok = RegShotSave(&frame, out + QStringLiteral("/document-series.png")) && ok;
        rady->CloseForm();

        TfmLPSPruv *pruvodce = CreateForm<TfmLPSPruv>();
        PlaceSubWindow(pruvodce, {600, 340});
        pruvodce->WizardNext();
        ok = RegShotSave(&frame, out + QStringLiteral("/opening-balances-wizard.png")) && ok;
        pruvodce->CloseForm();
        QApplication::processEvents();
        FormsHost().SetWorkspace(nullptr);
        g->ZavriDataFirmy();
    }
    SystemApp().Providers().UnitData.Register(nullptr);
    user.SetPrihlasen(false);
    SetSystemApp(std::move(previousApp));
    return ok;
}
