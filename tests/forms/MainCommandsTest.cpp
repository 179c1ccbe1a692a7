// The commands of the main window under the rights of a user, the kind of the open unit and the
// openers that are registered; the switch of the current unit; the section "StartUp" and the
// backup offered at the end.

#include "forms/MainCommands.h"
#include "forms/CurrentFirma.h"
#include "forms/FormAbsMdi.h"
#include "forms/FormMain.h"
#include "forms/FormsProviders.h"
#include "forms/FormsSetup.h"
#include "forms/MainWorkspace.h"
#include "forms/ProgramDialogs.h"
#include "forms/UserSettings.h"
#include "lib/IniFiles.h"
#include "system/DmAbs.h"
#include "system/Firmy.h"
#include "system/FolderLayout.h"
#include "system/InstallationFiles.h"
#include "system/Users.h"
#include "tests/support/FakeProviders.h"
#include "tests/system/SystemAppFixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>

namespace {

constexpr qint32 kUnit = 5;

// The items whose availability the tests read.
const char *const kItems[] = {"miXObsah",
                              "miSMapaProgramu",
                              "miSFirmy",
                              "miSUzivatele",
                              "miSSestavy",
                              "miSTiskZakladniSestava",
                              "miSPreviewZakladniSestava",
                              "miSImport",
                              "miSKonec",
                              "miUcetnictvi",
                              "miLPokladna",
                              "miLBanka",
                              "miLPrevodniPrikazy",
                              "miLInterniDoklady",
                              "miLPZ",
                              "miHDenik",
                              "miCDenik",
                              "miUDenik",
                              "miCUzaverkoveOperace",
                              "miUUcetniUzaverka",
                              "miLUzaverkaDat",
                              "miLUzaverka",
                              "miDUUzaverka",
                              "miUDruhyUctovani",
                              "miUUctovyRozvrh",
                              "miUUctoveTridy",
                              "miUAlgoritmyVykazu",
                              "miUSeznamy",
                              "miLDruhy",
                              "miLSloupce",
                              "miJMajetek",
                              "miKAdresy",
                              "miKJizdy",
                              "miKSpotreby",
                              "miKKalendar",
                              "miKKalkulacka",
                              "miKAuta",
                              "miKCesty",
                              "miKTypySpotreb",
                              "miKSeznamy",
                              "miYNastPrg",
                              "miYNastaveniFirmy",
                              "miYUdrzbaDat",
                              "miYZalohovaniDat",
                              "miYObnovaDat",
                              "miLRady",
                              "miLMeny",
                              "miLStrediska",
                              "miLVykony",
                              "miLZakazky",
                              "miLTexty",
                              "miYBanky",
                              "miYObce",
                              "miYPravFrm",
                              "miYSeznamy"};

// The windows the menus open, by class name.
const char *const kForms[] = {
    "TfmCPokladna", "TfmCBanka",    "TfmCPrevPrik", "TfmCIntDokl",       "TfmCPZ",       "TfmCDenik",
    "TfmCUzavOp",   "TfmLUzavPruv", "TfmLDruhy",    "TfmLRozvrh",        "TfmLTridy",    "TfmLAlgoritmy",
    "TfmLSloupce",  "TfmLAdresy",   "TfmGKalendar", "TfmFirmaNastaveni", "TfmLDoklRady", "TfmLMeny",
    "TfmLStred",    "TfmLVykony",   "TfmLZakazky",  "TfmGBanky",         "TfmGObce",     "TfmGPravFrm"};

class TfmMainCmd : public TfmMain {
public:
    explicit TfmMainCmd(QString ini) : ini(std::move(ini)) {
        Settings().Printers = [] { return TPrinterList{}; };
    }
    QString UserIniFileName() const override { return ini; }
    bool IsLoggedOn() const override { return true; }
    QString ini;
};

// A window of the workspace that counts the changes of the unit.
class TfmTestOkno : public TfmAbsMdi {
    Q_OBJECT
public:
    TfmTestOkno() { setObjectName(QStringLiteral("fmTestOkno")); }
    void CompanyChanged() override { ++changes; }
    int changes = 0;
};

struct TRecordingMaintenance : TNullMaintenance {
    QStringList calls;
    void Udrzba() override { calls << QStringLiteral("údržba"); }
    void ZalArchivace() override { calls << QStringLiteral("záloha"); }
    bool ZalObnova() override {
        calls << QStringLiteral("obnova");
        return false;
    }
};

struct TRegisteredOffice : TNullOfficeWindows {};
struct TRegisteredReports : TNullReports {};
struct TDosLink : TNullOlderModuleLink {
    bool linked = false;
    bool JeNapojenoNaDos() override { return linked; }
};

// A module whose databases connect when the unit's folder exists.
class TdmZaznam : public TdmAbs {
public:
    explicit TdmZaznam(QStringList &log) : m_log(log) {}
    bool Connect(const QString &, const QString &companyFolder, bool, QString &msg) override {
        m_log << QStringLiteral("connect");
        m_connected = QDir(companyFolder).exists();
        msg = m_connected ? QString() : QStringLiteral("Složka nenalezena");
        return m_connected;
    }
    void Disconnect() override {
        m_log << QStringLiteral("disconnect");
        m_connected = false;
    }
    bool IsConnected() const override { return m_connected; }

private:
    QStringList &m_log;
    bool m_connected = false;
};

class MainCommandsTest : public SystemAppTest {
protected:
    void SetUp() override {
        SystemAppTest::SetUp();
        RegisterForms();
        InstallGlobalData();
        Param().SetIdStanice(QStringLiteral("7"));
        auto user = std::make_unique<TBoUser>(&SystemApp().DbUser());
        user->SetID(7);
        user->AddRights(std::make_unique<TOpravneni>(kFirmaSpolecne));
        user->AddRights(std::make_unique<TOpravneni>(kUnit));
        user->SetFirma(kUnit, true);
        for (qint32 entita : {130, 7040, 7050, 7060})
            user->SetRight(kFirmaSpolecne, entita, true, 101);
        for (qint32 entita : {1180, 7040})
            user->SetRight(kUnit, entita, true, 101);
        SystemApp().SetBoUser(std::move(user));
        maintenance = new TRecordingMaintenance;
        SystemApp().Providers().Maintenance.Register(std::unique_ptr<TMaintenanceProvider>(maintenance));
        FormsProviders().Reports.Register(std::make_unique<TRegisteredReports>());
        main = CreateForm<TfmMainCmd>(Root(QStringLiteral("u.ini")));
        for (const char *form : kForms)
            main->RegisterAgendaForm(QLatin1String(form), [this, form]() -> TfmAbs * {
                opened << QLatin1String(form);
                return nullptr;
            });
        main->show();
    }
    void TearDown() override {
        CloseFirma();
        if (main) {
            for (QMdiSubWindow *sub : main->MainWorkspace()->subWindowList())
                sub->close();
            Settle();
            delete main.data();
        }
        SystemAppTest::TearDown();
    }
    static void Settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    TFakeUnitData &OpenUnit(const QString &typ) {
        TFakeUnitData &unit = RegisterFakeUnitData();
        unit.typ = typ;
        unit.id = kUnit;
        unit.open = !typ.isEmpty();
        return unit;
    }
    QSet<QString> Visible() {
        main->AktualizujMenu();
        QSet<QString> visible;
        for (const char *name : kItems) {
            const QString n = QLatin1String(name);
            const QAction *a = main->Action(n) ? main->Action(n) : main->Menu(n)->menuAction();
            if (a->isVisible() && a->isEnabled())
                visible << n;
        }
        return visible;
    }
    void SetLevel(qint32 firma, qint32 entita, qint32 right, bool granted) {
        SystemApp().BoUser().SetRight(firma, entita, granted, right);
    }
    // A registered unit with its data folder (made unless missing is asked).
    std::unique_ptr<TBoFirma> Unit(const QString &oznaceni, const QString &typ, bool missing = false) {
        auto firma = std::make_unique<TBoFirma>(&SystemApp().DbFirma());
        firma->Oznaceni = oznaceni;
        firma->Nazev = oznaceni + QStringLiteral(" s.r.o.");
        firma->Adresar = oznaceni.toLower();
        firma->TypOrganizace = typ;
        firma->Stanice << Param().IdStanice();
        EXPECT_GT(firma->Save(), 0);
        if (!missing)
            QDir().mkpath(firma->GetDataDir());
        return firma;
    }

    QPointer<TfmMainCmd> main;
    TRecordingMaintenance *maintenance = nullptr;
    QStringList opened;
    // What the module of the unit's data was asked.
    QStringList log;
};

const QSet<QString> kWithoutUnit{"miSMapaProgramu", "miSFirmy", "miSUzivatele", "miSSestavy", "miSKonec",
                                 "miKKalendar", "miKKalkulacka", "miYNastPrg", "miYUdrzbaDat",
                                 "miYZalohovaniDat", "miYObnovaDat", "miYBanky", "miYObce", "miYPravFrm",
                                 "miYSeznamy",
                                 // The help is there always (F1).
                                 "miXObsah"};
// What any open unit adds.
const QSet<QString> kAnyUnit{"miUcetnictvi", "miLPokladna",  "miLBanka",          "miLPrevodniPrikazy",
                             "miLPZ",        "miKAdresy",    "miKJizdy",          "miKAuta",
                             "miKCesty",     "miKSeznamy",   "miYNastaveniFirmy", "miLRady",
                             "miLMeny",      "miLStrediska", "miLVykony",         "miLZakazky"};

TEST_F(MainCommandsTest, ItemsFollowTheUnitItsKindTheRightsAndTheRegisteredOpeners) {
    FormsProviders().OfficeWindows.Register(std::make_unique<TRegisteredOffice>());
    struct Case {
        const char *name;
        QString typ;
        QSet<QString> adds;
    };
    const Case cases[] = {
        {"no unit", "", {}},
        {"household", "H",
         kAnyUnit + QSet<QString>{"miHDenik", "miDUUzaverka", "miLDruhy", "miLSloupce", "miKSpotreby",
                                  "miKTypySpotreb"}},
        {"single-entry", "J",
         kAnyUnit + QSet<QString>{"miLInterniDoklady", "miCDenik", "miCUzaverkoveOperace",
                                  "miUUcetniUzaverka", "miLUzaverkaDat", "miLUzaverka", "miLDruhy",
                                  "miLSloupce"}},
        {"double-entry", "P",
         kAnyUnit + QSet<QString>{"miLInterniDoklady", "miUDenik", "miUUcetniUzaverka", "miLUzaverkaDat",
                                  "miLUzaverka", "miUDruhyUctovani", "miUUctovyRozvrh", "miUUctoveTridy",
                                  "miUAlgoritmyVykazu", "miUSeznamy"}},
        // A letter of no known kind keeps only what needs no kind.
        {"unknown kind", "X", QSet<QString>{"miKAdresy", "miKJizdy", "miYNastaveniFirmy", "miLMeny"}},
    };
    for (const Case &c : cases) {
        OpenUnit(c.typ);
        EXPECT_EQ(Visible(), kWithoutUnit + c.adds) << c.name;
    }
    // The journal of the kind takes Ctrl+D; the others have no shortcut.
    OpenUnit("P");
    Visible();
    EXPECT_EQ(main->Action("miUDenik")->shortcut(), QKeySequence("Ctrl+D"));
    EXPECT_TRUE(main->Action("miHDenik")->shortcut().isEmpty());
    OpenUnit("H");
    Visible();
    EXPECT_EQ(main->Action("miHDenik")->shortcut(), QKeySequence("Ctrl+D"));
    EXPECT_EQ(main->Action("miLPokladna")->text(), QStringLiteral("&Hotovost"));
    EXPECT_EQ(main->Action("miLPZ")->text(), QStringLiteral("Plán&ované příjmy a výdaje"));
    EXPECT_EQ(main->Action("tbbLBankaVypisy")->toolTip(), QStringLiteral("Otevřít bankovní výpisy (Ctrl+B)"));
    EXPECT_EQ(main->Action("tbbUCDenik")->toolTip(), QStringLiteral("Otevřít peněžní deník (Ctrl+D)"));
    EXPECT_FALSE(main->Menu("miYNastroje")->menuAction()->isVisible());
}

TEST_F(MainCommandsTest, RightsOpenersAndTheOlderProgramTakeItemsAway) {
    OpenUnit("H");
    const QSet<QString> household = Visible();
    // Without the office module its items go.
    for (const char *office :
         {"miKJizdy", "miKAuta", "miKCesty", "miKSpotreby", "miKTypySpotreb", "miKSeznamy"})
        EXPECT_FALSE(household.contains(QLatin1String(office))) << office;

    // No access to the cash desk: the planned incomes and expenses follow it out.
    SetLevel(kUnit, 1010, 10, true);
    QSet<QString> visible = Visible();
    EXPECT_FALSE(visible.contains("miLPokladna"));
    EXPECT_FALSE(visible.contains("miLPZ"));
    EXPECT_TRUE(visible.contains("miLBanka"));
    SetLevel(kUnit, 1010, 10, false);

    // Internal documents by the right on their own entity.
    OpenUnit("J");
    SetLevel(kUnit, 1040, 10, true);
    EXPECT_FALSE(Visible().contains("miLInterniDoklady"));
    SetLevel(kUnit, 1040, 10, false);
    EXPECT_TRUE(Visible().contains("miLInterniDoklady"));
    // Closing operations likewise.
    SetLevel(kUnit, 1160, 10, true);
    EXPECT_FALSE(Visible().contains("miCUzaverkoveOperace"));
    SetLevel(kUnit, 1160, 10, false);
    EXPECT_TRUE(Visible().contains("miCUzaverkoveOperace"));
    // An entity the catalogue does not register grants nothing.
    EXPECT_FALSE(CommandAccess(4242));
    EXPECT_TRUE(CommandAccess(1040));

    // A window nobody registered leaves its item out, until its opener is registered.
    EXPECT_FALSE(Visible().contains("miLTexty"));
    main->RegisterAgendaForm(QStringLiteral("TfmLTexty"), [] { return nullptr; });
    EXPECT_TRUE(Visible().contains("miLTexty"));

    // The older program's menu only for a unit linked to it.
    auto link = std::make_unique<TDosLink>();
    TDosLink &dos = *link;
    FormsProviders().OlderModuleLink.Register(std::move(link));
    EXPECT_FALSE(Visible().contains("miJMajetek"));
    dos.linked = true;
    EXPECT_TRUE(Visible().contains("miJMajetek"));
    // Without the right to use the maintenance, its item goes.
    SetLevel(kUnit, 7040, 101, false);
    EXPECT_FALSE(Visible().contains("miYUdrzbaDat"));

    // The menu runs the window's opener.
    main->Action("miLDruhy")->trigger();
    EXPECT_EQ(opened, QStringList{"TfmLDruhy"});
}

TEST_F(MainCommandsTest, SwitchingConnectsTellsTheWindowsAndStampsTheUnit) {
    SystemApp().DataModules().Install(TDataModuleKind::L, std::make_unique<TdmZaznam>(log));
    RegisterCurrentFirma();
    QString error = QStringLiteral("stará");

    // None to none still disconnects.
    EXPECT_TRUE(SwitchFirma(nullptr, error, false));
    EXPECT_EQ(error, QString());
    EXPECT_EQ(log, QStringList{"disconnect"});

    auto *okno = CreateForm<TfmTestOkno>();
    Settle();
    // The units are the user's: only a unit open to him opens.
    const auto his = [](std::unique_ptr<TBoFirma> firma) {
        SystemApp().BoUser().SetFirma(firma->ID(), true);
        return firma;
    };
    std::unique_ptr<TBoFirma> alfa = his(Unit(QStringLiteral("Alfa"), QStringLiteral("H")));
    const qint32 alfaId = alfa->ID();
    EXPECT_TRUE(SwitchFirma(std::move(alfa), error, true));
    EXPECT_TRUE(Visible().contains("miHDenik"));
    TBoFirma *current = CurrentFirma();
    // The same object handed over again stays open: neither freed nor connected again.
    log.clear();
    EXPECT_TRUE(SwitchFirma(std::unique_ptr<TBoFirma>(current), error, true));
    EXPECT_EQ(CurrentFirma(), current);
    EXPECT_TRUE(log.isEmpty());

    // A unit not his is refused in words, the open one staying open and nothing told.
    log.clear();
    EXPECT_FALSE(SwitchFirmaById(Unit(QStringLiteral("Cizí"), QStringLiteral("H"))->ID(), error, false));
    EXPECT_EQ(error, QStringLiteral("Nemáte přístup k domácnosti Cizí."));
    EXPECT_EQ(CurrentFirma(), current);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(okno->changes, 1);

    EXPECT_TRUE(SwitchFirmaById(his(Unit(QStringLiteral("Beta"), QStringLiteral("P")))->ID(), error, false));
    EXPECT_EQ(CurrentFirma()->Oznaceni, QStringLiteral("Beta"));
    // The window stays and heard both changes; the menus are those of a double-entry unit.
    EXPECT_EQ(main->MainWorkspace()->subWindowList().size(), 1);
    EXPECT_EQ(okno->changes, 2);
    const QSet<QString> visible = Visible();
    EXPECT_TRUE(visible.contains("miUDenik"));
    EXPECT_FALSE(visible.contains("miHDenik"));
    EXPECT_TRUE(main->windowTitle().endsWith(QStringLiteral(", Beta")));
    // Only the switch that asked for it stamped its unit.
    TBoFirma stored(&SystemApp().DbFirma());
    stored.SetID(alfaId);
    ASSERT_TRUE(stored.Load());
    EXPECT_GT(stored.KdyPouziti.value(), 0.0);

    // A unit whose folder is gone: its name in the error, none open.
    EXPECT_FALSE(SwitchFirma(his(Unit(QStringLiteral("Gama"), QStringLiteral("H"), true)), error, false));
    EXPECT_EQ(error, QStringLiteral("Chyba při připojování dat Gama s.r.o.\nSložka nenalezena"));
    EXPECT_EQ(CurrentFirma(), nullptr);
    EXPECT_FALSE(IsFirmaOpen());
    // An ID the register does not hold opens none.
    EXPECT_FALSE(SwitchFirmaById(999, error, false));
    EXPECT_EQ(CurrentFirma(), nullptr);
}

TEST_F(MainCommandsTest, StartUpSectionAndTheBackupQuestionAtTheEnd) {
    auto *okno = CreateForm<TfmTestOkno>();
    Settle();
    main->MainWorkspace()->setActiveSubWindow(okno->SubWindow());
    {
        TExIniFile ini(Root(QStringLiteral("u.ini")));
        ini.WriteInteger("StartUp", "FirmaId", 3);
        main->ZapisStartUp(ini);
        EXPECT_TRUE(ini.ReadBool("StartUp", "TfmTestOkno", false));
        EXPECT_EQ(ini.ReadString("StartUp", "Active", {}), QStringLiteral("TfmTestOkno"));
        // No unit open: no FirmaId.
        EXPECT_EQ(ini.ReadString("StartUp", "FirmaId", "<none>"), QStringLiteral("<none>"));
        OpenUnit("H");
        main->ZapisStartUp(ini);
        EXPECT_EQ(ini.ReadInteger("StartUp", "FirmaId", -1), kUnit);
    }

    // A unit used after its last backup, with an interval that has run out.
    std::unique_ptr<TBoFirma> alfa = Unit(QStringLiteral("Alfa"), QStringLiteral("H"));
    alfa->SetKdyPouziti(TDateTime::now());
    alfa->SetKdyZaloha(TDateTime(TDateTime::now() - 30));
    alfa->Save();
    // Its data written since the backup (a unit only opened since is not due: FirmyTest).
    const QString tabulka = alfa->GetDataDir() + QStringLiteral("/CDATA/S/CPOKL.DB");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(tabulka).path()));
    {
        QFile file(tabulka);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    const QString question = QStringLiteral("Uplynul nastavený interval pro zálohování.\nDoporučujeme "
                                            "zálohovat data pravidelně jak na pevný disk "
                                            "tak i na výměnná média.\n\nChcete zálohovat data?");
    // A unit not open to the user is none of his to back up: nothing is asked.
    EXPECT_TRUE(main->MuzeSkoncit());
    EXPECT_TRUE(m_boxes.texts().isEmpty());
    SystemApp().BoUser().SetFirma(alfa->ID(), true);
    // Without a backup in the program nothing is asked: the end goes on as ever.
    std::unique_ptr<TMaintenanceProvider> kept = SystemApp().Providers().Maintenance.Register(nullptr);
    EXPECT_TRUE(main->MuzeSkoncit());
    EXPECT_TRUE(m_boxes.texts().isEmpty());
    SystemApp().Providers().Maintenance.Register(std::move(kept));
    // Cancel stays, No closes without a backup.
    m_boxes.push(IDCANCEL);
    main->close();
    Settle();
    ASSERT_FALSE(main.isNull());
    EXPECT_TRUE(main->isVisible());
    m_boxes.push(IDNO);
    EXPECT_TRUE(main->MuzeSkoncit());
    EXPECT_TRUE(maintenance->calls.isEmpty());
    // Yes backs up and then closes, not asking again.
    m_boxes.push(IDYES);
    main->close();
    Settle();
    EXPECT_EQ(maintenance->calls, QStringList{"záloha"});
    EXPECT_EQ(m_boxes.texts(), (QStringList{question, question, question}));
    EXPECT_TRUE(main.isNull() || !main->isVisible());
}

// The tables name their items by id: a name the window lacks fails here, not by a menu item that
// silently does nothing.
TEST_F(MainCommandsTest, EveryItemTheTablesNameIsAnItemOfTheWindow) {
    EXPECT_EQ(MissingMainCommandItems(*main), QStringList());
    EXPECT_EQ(MissingProgramDialogItems(*main), QStringList());
}

// A fresh installation: the start lays the installation's background picture into the resource
// folder, and the next main window of a user who chose no picture shows it tiled.
TEST_F(MainCommandsTest, FreshInstallationShowsItsBackgroundPicture) {
    EXPECT_TRUE(main->MainWorkspace()->Picture().isNull());
    delete main.data();
    InstallMissingFiles(Param());
    main = CreateForm<TfmMainCmd>(Root(QStringLiteral("u.ini")));
    main->show();
    EXPECT_EQ(main->BkgFileResolved(), QDir(GetResourceDir()).filePath(QStringLiteral("Pozadi.bmp")));
    EXPECT_EQ(main->MainWorkspace()->Picture().size(), QSize(64, 64));
    EXPECT_EQ(main->MainWorkspace()->Mode(), TUserSettings::bkgTiled);
}

} // namespace

#include "MainCommandsTest.moc"
