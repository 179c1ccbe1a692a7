// Pictures of the register windows of a sample firm with double entry: the address book on the
// persons of a partner, the chart of accounts with the figures of the tracked period, and the
// re-posting dialog over it.

#include "forms/FormsHost.h"
#include "forms/GlobalRegisters.h"
#include "forms/StatusPanels.h"
#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "registers/DmL.h"
#include "registers/FormLAdresy.h"
#include "registers/FormLRegistr.h"
#include "registers/FormLRozvrh.h"
#include "registers/LFormulare.h"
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
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>

#include <cstdio>

namespace {

struct TRegistrShotUnit : TNullUnitData {
    TBoFirma *firma = nullptr;
    bool IsFirmaOpen() override { return true; }
    QString CurrentFirmaTypOrganizace() override { return firma->TypOrganizace; }
    qint32 CurrentFirmaID() override { return firma->ID(); }
    int CurrentFirmaDruh() override { return firma->GetDruh(); }
    QString FirmaOznaceni() override { return firma->Oznaceni; }
    TBoFirma *CurrentFirma() override { return firma; }
};

// Rows of a table of the unit, text values by field name (numbers with a dot).
void RegistrShotRows(const QString &folder, const char *file, std::initializer_list<const char *> fields,
                     std::initializer_list<std::initializer_list<const char *>> rows) {
    TTable t;
    t.SetDatabaseName(folder);
    t.SetTableName(QLatin1String(file));
    t.Open();
    for (const auto &row : rows) {
        t.Append();
        auto value = row.begin();
        for (const char *field : fields) {
            TField *f = t.FieldByName(QString::fromUtf8(field));
            const QString text = QString::fromUtf8(*value++);
            if (f->DataType() == ftFloat || f->DataType() == ftBCD || f->DataType() == ftCurrency)
                f->SetAsFloat(text.toDouble());
            else if (f->DataType() == ftBoolean)
                f->SetAsBoolean(text == u"T");
            else if (!text.isEmpty())
                f->SetAsString(text);
        }
        t.Post();
    }
}

bool RegistrShot(QWidget *widget, const QString &path) {
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    const bool ok = widget->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

void FillSampleUnit(const QString &s) {
    {
        TTable settings;
        settings.SetDatabaseName(s);
        settings.SetTableName(QStringLiteral("LFIRMA.DB"));
        settings.Open();
        if (settings.IsEmpty())
            settings.Append();
        else
            settings.Edit();
        settings.FieldByName(QStringLiteral("SledovaneObdobiOd"))
            ->SetAsDateTime(TDateTime::fromDate({2024, 1, 1}));
        settings.FieldByName(QStringLiteral("SledovaneObdobiDo"))
            ->SetAsDateTime(TDateTime::fromDate({2024, 12, 31}));
        settings.Post();
    }
    RegistrShotRows(
        s, "LADRESY.DB",
        {"Firma", "Nazev", "Ulice", "PSC", "Misto", "Stat", "ICO", "DIC", "Telefon", "Mobil", "Email", "WWW",
         "PlatDPH", "Odberatel", "Splatnost"},
        {{"ALFA", "Alfa stavby s.r.o.", "Dlouhá 12", "77900", "Olomouc", "CZ", "25596641", "CZ25596641",
          "585 123 456", "603 111 222", "info@alfastavby.cz", "www.alfastavby.cz", "T", "T", "14"},
         {"BETA", "Beta servis a.s.", "Nádražní 5", "70200", "Ostrava", "CZ", "47675845", "CZ47675845",
          "596 222 333", "", "servis@beta.cz", "www.beta.cz", "T", "T", "30"},
         {"CEDR", "Cedr - dřevo a nábytek", "Lesní 128", "73801", "Frýdek-Místek", "CZ", "12345679", "",
          "558 654 321", "", "cedr@seznam.cz", "", "F", "F", "10"}});
    RegistrShotRows(
        s, "LADROS.DB", {"Firma", "Osloveni", "Titul", "KrestniJmeno", "Prijmeni", "Funkce", "Email"},
        {{"ALFA", "Vážený pane", "Ing.", "Jan", "Novák", "jednatel", "novak@alfastavby.cz"},
         {"ALFA", "Vážená paní", "", "Petra", "Svobodová", "účetní", ""},
         {"ALFA", "Vážený pane", "", "Tomáš", "Dvořák", "stavbyvedoucí", "dvorak@alfastavby.cz"}});
    RegistrShotRows(s, "LADRUCT.DB", {"Firma", "BaUcet", "KodBanky", "Nazev"},
                    {{"ALFA", "19-2000145399", "0800", "Provozní účet"}});
    RegistrShotRows(
        s, "LROZVRH.DB",
        {"Ucet", "Nazev", "TypUctu", "PSMD", "PSD", "ObratMD", "ObratD", "PocetAU", "Saldokontni"},
        {{"211", "Pokladna", "A", "12500", "0", "184300", "171950", "0", "F"},
         {"221", "Bankovní účty", "A", "245000", "0", "1250400", "1108230.5", "0", "F"},
         {"311", "Odběratelé", "A", "86400", "0", "942000", "901300", "2", "T"},
         {"311001", "Odběratelé - tuzemsko", "A", "86400", "0", "802000", "781300", "0", "T"},
         {"311002", "Odběratelé - zahraničí", "A", "0", "0", "140000", "120000", "0", "T"},
         {"321", "Dodavatelé", "P", "0", "54200", "610300", "655800", "0", "T"},
         {"501", "Spotřeba materiálu", "N", "0", "0", "312450", "0", "0", "F"},
         {"602", "Tržby z prodeje služeb", "V", "0", "0", "0", "942000", "0", "F"}});
}

} // namespace

bool SaveRegisterWindows(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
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
    QDir().mkpath(unit + QStringLiteral("/LDATA/L"));
    QDir().mkpath(unit + QStringLiteral("/LDATA/S"));
    CreateLLTables(unit + QStringLiteral("/LDATA/L"));
    CreateLSTables(unit + QStringLiteral("/LDATA/S"));
    CreateMissingInstalledTables(TableLevel::LS, unit + QStringLiteral("/LDATA/S"));
    FillSampleUnit(unit + QStringLiteral("/LDATA/S"));

    auto *g =
        static_cast<TdmG *>(SystemApp().DataModules().Install(TDataModuleKind::G, std::make_unique<TdmG>()));
    g->dmGCreate();
    auto unitData = std::make_unique<TRegistrShotUnit>();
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
        frame.setWindowTitle(QStringLiteral("Varnel"));
        auto *area = new QMdiArea(&frame);
        area->setBackground(QColor(0x80, 0x80, 0x80));
        frame.setCentralWidget(area);
        frame.resize(800, 620);
        frame.show();
        TFormsHost host;
        host.SetWorkspace(area);
        TFormsHost *previousHost = SetFormsHost(&host);
        RegisterLRegistrForms(host);
        RegisterLAdresyForm(host);
        RegisterLRozvrhForm(host);

        ZobrazLAdresy();
        auto *adresy =
            qobject_cast<TfmLAdresy *>(host.OpenForms().empty() ? nullptr : host.OpenForms().back());
        if (adresy) {
            adresy->SubWindow()->move(0, 0);
            adresy->SubWindow()->resize(760, std::max(580, adresy->SubWindow()->height()));
            l->taAdresy->First();
            adresy->TabSet1()->setCurrentIndex(TfmLAdresy::kZalozkaOsoby);
            ok = RegistrShot(&frame, out + QStringLiteral("/address-book.png"));
            adresy->CloseForm();
        } else {
            ok = false;
        }
        ZobrazLRozvrh();
        auto *rozvrh =
            qobject_cast<TfmLRozvrh *>(host.OpenForms().empty() ? nullptr : host.OpenForms().back());
        if (rozvrh) {
            rozvrh->SubWindow()->move(0, 0);
            rozvrh->SubWindow()->resize(780, std::max(520, rozvrh->SubWindow()->height()));
            l->taRozvrh->Locate(QStringLiteral("Ucet"), QStringLiteral("311001"));
            rozvrh->FDBGrid1()->resizeColumnsToContents();
            ok = RegistrShot(&frame, out + QStringLiteral("/chart-of-accounts.png")) && ok;
            TfmLPreuctovani *dialog = CreateForm<TfmLPreuctovani>();
            dialog->edZUctu()->setText(QStringLiteral("311"));
            dialog->edNaUcet()->setText(QStringLiteral("311001"));
            dialog->UpdateOK();
            dialog->show();
            ok = RegistrShot(dialog, out + QStringLiteral("/reposting-dialog.png")) && ok;
            delete dialog;
            rozvrh->CloseForm();
        } else {
            ok = false;
        }
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        SetFormsHost(previousHost);
        g->ZavriDataFirmy();
    }
    SystemApp().Providers().UnitData.Register(nullptr);
    user.SetPrihlasen(false);
    SetSystemApp(std::move(previousApp));
    return ok;
}
