// Every method of every provider that the assembled program registers is called once, in a run
// without a unit: none may answer as its null class does. The null classes say so in one of
// three ways, and each is watched: the "... není k dispozici." box or the "no provider is
// registered" line in the log (the null providers of the forms, the system and the registers),
// the lines of a discrepancy list in the log (no list window), and the plain neutral answer of a
// silent null class (not available, no data module), which the rows check themselves. A real
// provider that hands a method on to a null object, or a slot that the assembly leaves empty,
// fails here.

#include "accounting/AccountingProviders.h"
#include "agendas/BankImportProvider.h"
#include "agendas/FormCDoklad.h"
#include "agendas/KancelarUzaverka.h"
#include "app/varnel/ProgramAssembly.h"
#include "forms/FirmyProvider.h"
#include "forms/FormAbs.h"
#include "forms/FormsHost.h"
#include "forms/FormsProviders.h"
#include "forms/OlderModules.h"
#include "lib/AskValue.h"
#include "lib/IniFiles.h"
#include "platform/core/TDateTime.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/MessageService.h"
#include "registers/AgendaServices.h"
#include "registers/CodeUsage.h"
#include "registers/DosFirmy.h"
#include "registers/OlderImport.h"
#include "registers/RecordCheckSteps.h"
#include "registers/RegistersProviders.h"
#include "registers/StatementCatalogue.h"
#include "registers/StatementEngine.h"
#include "reportdata/OfficeReportData.h"
#include "reports/ReportTypes.h"
#include "system/DataModules.h"
#include "system/DmG.h"
#include "system/FirmaServices.h"
#include "system/Firmy.h"
#include "system/StartUp.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"
#include "tests/support/LogCapture.h"
#include "tests/support/WidgetApp.h"
#include "tests/system/SystemAppFixture.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

using ProviderAnswers = SystemAppTest;

// One method: the call, and whether its answer is a real one (true where the answer itself
// cannot tell; the traces of the null classes still can).
struct Call {
    const char *method;
    std::function<bool()> answers;
};

// The methods of one interface, called only when its slot holds a registered provider.
struct Interface {
    const char *name;
    bool registered;
    std::vector<Call> calls;
};

// A prepared report run without datasets, for the output of a run.
class TNoDataRun final : public TPreparedReport {
public:
    TDataSet *FindDataSet(const QString &) override { return nullptr; }
    QStringList DataSetNames() const override { return {}; }
    void AfterReportLoaded(TReportTemplate &) override {}
    void BeforeOpenDataset(TDataSet &) override {}
    void ReleaseDataSets() override {}
};

// The traces a null class leaves: its box, its log line, the lines of a list nobody shows.
bool IsNullTrace(const QString &text) {
    return text.contains(u"není k dispozici") ||
           text.contains(QLatin1String("no provider is registered for")) ||
           text.contains(QLatin1String("Nesrovnalosti -"));
}

TEST_F(ProviderAnswers, EveryMethodOfEveryRegisteredProviderGivesARealAnswer) {
    widgetApp();
    InstallGlobalData(true);
    UserWithRights({});
    AssembleProgram(true);

    // Boxes are answered with Cancel and recorded, modal windows cancelled at once.
    QStringList boxes;
    MessageService::Handler previousBoxes = MessageService::setHandler([&](const MessageRequest &r) {
        boxes << r.text;
        return IDCANCEL;
    });
    DialogService::Handler previousDialogs = DialogService::setHandler([](QWidget &) { return mrCancel; });
    LogCapture log;

    TSystemProviders &system = SystemApp().Providers();
    TFormsProviders &forms = FormsProviders();
    TRegistersProviders &registers = RegistersProviders();
    TExIniFile ini(Root(QStringLiteral("okna.ini")));
    std::unique_ptr<TfmAbs> form(CreateForm<TfmAbs>());
    QWidget widget;
    const TCheckList lines{TCheckLine{QStringLiteral("Chybí kód."), {}}};
    TBankovniUcet ucet;
    TDateTime od, doDne;
    QString text, zprava;
    QVariantList values;
    QList<TDosFirma> dosFirmy;
    double value = 0;
    TNoDataRun noData;
    const TReportOutput output{Root(QStringLiteral("zadna.qr2"))};

    const std::vector<Interface> interfaces{
        // First: closing a unit or the main window asks the previews too, and a null class warns
        // once per method.
        {"TReportsProvider",
         forms.Reports.Registered(),
         {{"FillReportGroups", [&] { return forms.Reports().FillReportGroups(), true; }},
          {"RefreshReportGroups", [&] { return forms.Reports().RefreshReportGroups(), true; }},
          {"JeZakladniSestava",
           [&] { return forms.Reports().JeZakladniSestava(QStringLiteral("LAdresy")), true; }},
          {"TiskZakladniSestavy",
           [&] { return forms.Reports().TiskZakladniSestavy(QStringLiteral("LAdresy"), true), true; }},
          {"TiskSeznamuMrizky",
           [&] {
               return forms.Reports().TiskSeznamuMrizky(nullptr, QStringLiteral("Seznam"), QString()), true;
           }},
          {"SelectReportGroup",
           [&] { return forms.Reports().SelectReportGroup(QStringLiteral("LAdresy")), true; }},
          {"OpenReportManager",
           [&] { return forms.Reports().OpenReportManager(QStringLiteral("LAdresy")), true; }},
          {"ZobrazSestavy", [&] { return forms.Reports().ZobrazSestavy(), true; }},
          {"PreviewClosingAllowed", [&] { return forms.Reports().PreviewClosingAllowed(), true; }},
          {"CloseAllPreviews", [&] { return forms.Reports().CloseAllPreviews(), true; }}}},
        // Before the main window: the unit's opening and closing, here without a unit. (With the
        // main window made, a closed unit leaves Qt a post routine that fails when a test
        // program's application ends.)
        {"TUnitDataProvider",
         system.UnitData.Registered(),
         {{"IsFirmaOpen", [&] { return system.UnitData().IsFirmaOpen(), true; }},
          {"CurrentFirmaTypOrganizace", [&] { return system.UnitData().CurrentFirmaTypOrganizace(), true; }},
          {"CurrentFirmaID", [&] { return system.UnitData().CurrentFirmaID(), true; }},
          {"CurrentFirmaDruh", [&] { return system.UnitData().CurrentFirmaDruh(), true; }},
          {"CurrentFirmaVzoryDir", [&] { return system.UnitData().CurrentFirmaVzoryDir(), true; }},
          {"FirmaOznaceni", [&] { return system.UnitData().FirmaOznaceni(), true; }},
          {"CurrentFirma", [&] { return system.UnitData().CurrentFirma(), true; }},
          {"NastavHlavniUcetFirmy", [&] { return system.UnitData().NastavHlavniUcetFirmy(ucet), true; }},
          {"OpenFirma", [&] { return system.UnitData().OpenFirma(nullptr), true; }},
          {"SwitchFirma",
           [&] {
               QString error;
               return system.UnitData().SwitchFirma(nullptr, error, false) && error.isEmpty();
           }},
          {"CloseFirma", [&] { return system.UnitData().CloseFirma(), true; }}}},
        {"TFirmyProvider",
         forms.Firmy.Registered(),
         {{"SwitchFirmaByIdMsg", [&] { return FirmyProvider().SwitchFirmaByIdMsg(0, false), true; }},
          {"CloseFirma", [&] { return FirmyProvider().CloseFirma(), true; }}}},
        {"TStartUpWindowsProvider",
         system.StartUpWindows.Registered(),
         {{"CreateSplash", [&] { return system.StartUpWindows().CreateSplash() != nullptr; }},
          {"CreateMainWindow", [&] { return system.StartUpWindows().CreateMainWindow(), true; }},
          {"SuspendMenuRefresh", [&] { return system.StartUpWindows().SuspendMenuRefresh(false), true; }},
          {"ShowUser", [&] { return system.StartUpWindows().ShowUser(false), true; }},
          {"LoadToolbars", [&] { return system.StartUpWindows().LoadToolbars(ini), true; }},
          {"ShowProgramMap", [&] { return system.StartUpWindows().ShowProgramMap(), true; }},
          {"RestoreProgramWindows", [&] { return system.StartUpWindows().RestoreProgramWindows(ini), true; }},
          {"RestoreDataWindows", [&] { return system.StartUpWindows().RestoreDataWindows(ini), true; }},
          {"ActivateWindow",
           [&] { return system.StartUpWindows().ActivateWindow(QStringLiteral("TfmGrMapa")), true; }},
          {"FindOpenWindow",
           [&] { return system.StartUpWindows().FindOpenWindow(QStringLiteral("TfmGObce")), true; }},
          {"PrinterInstalled", [&] { return system.StartUpWindows().PrinterInstalled(), true; }},
          {"FinishStartUp", [&] { return system.StartUpWindows().FinishStartUp(), true; }},
          {"RunMainLoop", [&] { return system.StartUpWindows().RunMainLoop() == 0; }},
          {"RunDataConversion", [&] { return system.StartUpWindows().RunDataConversion(), true; }},
          {"ShowReminders", [&] { return system.StartUpWindows().ShowReminders(), true; }},
          {"Terminate", [&] { return system.StartUpWindows().Terminate(), true; }}}},
        {"TDataModuleProvider(L)",
         system.DataModuleL.Registered(),
         {{"CreateDataModule",
           [&] { return system.DataModuleL().CreateDataModule(TDataModuleKind::L) != nullptr; }}}},
        {"TDataModuleProvider(C)",
         system.DataModuleC.Registered(),
         {{"CreateDataModule",
           [&] { return system.DataModuleC().CreateDataModule(TDataModuleKind::C) != nullptr; }}}},
        // The office module's data module.
        {"TDataModuleProvider(K)",
         system.DataModuleK.Registered(),
         {{"CreateDataModule",
           [&] { return system.DataModuleK().CreateDataModule(TDataModuleKind::K) != nullptr; }}}},
        {"TLogonProvider",
         system.Logon.Registered(),
         {{"PrihlaseniUzivatele",
           [&] { return system.Logon().PrihlaseniUzivatele(false, QStringLiteral("Admin")), true; }}}},
        {"TDataConnectionProvider",
         system.DataConnection.Registered(),
         {{"ConnectGlobalData",
           [&] { return system.DataConnection().ConnectGlobalData(), GlobalDataModule()->IsConnected(); }},
          {"DisconnectUnitDatabases",
           [&] { return system.DataConnection().DisconnectUnitDatabases(), true; }}}},
        {"TCompanySettingsProvider",
         system.CompanySettings.Registered(),
         {{"DPHSlovensko", [&] { return system.CompanySettings().DPHSlovensko(), true; }},
          {"ZaokDPHNahoru", [&] { return system.CompanySettings().ZaokDPHNahoru(), true; }},
          {"NactiHlavniBaUcet",
           [&] {
               return system.CompanySettings().NactiHlavniBaUcet(Root(QStringLiteral("data")), ucet), true;
           }}}},
        {"TNesrovnalostiProvider",
         system.Nesrovnalosti.Registered(),
         {{"ShowList",
           [&] { return system.Nesrovnalosti().ShowList(QStringLiteral("Adresář"), lines), true; }},
          {"Show",
           [&] { return system.Nesrovnalosti().Show(QStringLiteral("Adresář"), {}, lines, {}), true; }}}},
        {"TReportWindowsProvider",
         system.ReportWindows.Registered(),
         {{"UserPrinterName", [&] { return system.ReportWindows().UserPrinterName(), true; }},
          {"FindWindowTable",
           [&] { return system.ReportWindows().FindWindowTable(QStringLiteral("taPokladna")), true; }},
          // The progress window and the number dialog are cancelled by the test: no step runs and
          // no number is taken, where the null class runs the steps and keeps the number.
          {"RunSteps",
           [&] {
               int kroky = 0;
               const bool cele =
                   system.ReportWindows().RunSteps(QStringLiteral("Příprava dat"), QString(), 100, 3,
                                                   [&](TStepLoop &) { return ++kroky, true; });
               return !cele && kroky == 0;
           }},
          {"ChooseFromList",
           [&] {
               return system.ReportWindows().ChooseFromList(QStringLiteral("Výběr"), {"a", "b"}) == -1;
           }},
          {"AskNumber",
           [&] {
               int pocet = 0;
               return !system.ReportWindows().AskNumber(pocet, 0, 24, QStringLiteral("Počet"), QString(), 0);
           }},
          {"ChosenNavigNodes", [&] { return system.ReportWindows().ChosenNavigNodes().empty(); }},
          {"RunQueryOwner", [&] { return system.ReportWindows().RunQueryOwner(), true; }},
          {"PreviewRun", [&] { return system.ReportWindows().PreviewRun(noData, output), true; }},
          {"PrintRun", [&] { return system.ReportWindows().PrintRun(noData, output), true; }},
          {"DesignRun", [&] { return system.ReportWindows().DesignRun(noData, output), true; }}}},
        {"TViewsProvider",
         forms.Views.Registered(),
         {{"ViewNames", [&] { return forms.Views().ViewNames(*form), true; }},
          {"CurrentViewName", [&] { return forms.Views().CurrentViewName(*form), true; }},
          {"ApplyView", [&] { return forms.Views().ApplyView(*form, QStringLiteral("Vše")), true; }},
          {"ToggleViewFilter", [&] { return forms.Views().ToggleViewFilter(*form), true; }},
          {"FilterInWords", [&] { return forms.Views().FilterInWords(nullptr), true; }},
          {"HasKeptFilter", [&] { return forms.Views().HasKeptFilter(*form, nullptr), true; }},
          {"ReapplyCurrentLayout", [&] { return forms.Views().ReapplyCurrentLayout(*form), true; }},
          {"ShowViewEditor", [&] { return forms.Views().ShowViewEditor(*form, nullptr, nullptr, 0), true; }},
          {"ShowViewsManager", [&] { return forms.Views().ShowViewsManager(*form), true; }},
          {"SearchActiveField", [&] { return forms.Views().SearchActiveField(*form), true; }}}},
        {"TFormsDialogsProvider",
         forms.Dialogs.Registered(),
         {{"Calculator", [&] { return forms.Dialogs().Calculator(value), true; }},
          {"Kalkulacka", [&] { return forms.Dialogs().Kalkulacka(), true; }},
          {"ShowMsgListChoice",
           [&] {
               return forms.Dialogs().ShowMsgListChoice(QStringLiteral("Výběr"), {"a", "b"}, 0), true;
           }},
          {"ShowColorDialog", [&] { return forms.Dialogs().ShowColorDialog(*form), true; }},
          {"ShowDataColorDialog", [&] { return forms.Dialogs().ShowDataColorDialog(*form), true; }},
          {"ShowMsgColorDialog", [&] { return forms.Dialogs().ShowMsgColorDialog(*form), true; }}}},
        {"TProgramWindowsProvider",
         forms.ProgramWindows.Registered(),
         {{"ZobrazNastaveniProgramu",
           [&] { return forms.ProgramWindows().ZobrazNastaveniProgramu(0), true; }},
          {"ZobrazFirmy", [&] { return forms.ProgramWindows().ZobrazFirmy(), true; }},
          {"ZobrazMapu", [&] { return forms.ProgramWindows().ZobrazMapu(), true; }},
          {"ZobrazUzivatele", [&] { return forms.ProgramWindows().ZobrazUzivatele(), true; }},
          {"ZobrazNapovedu", [&] { return forms.ProgramWindows().ZobrazNapovedu(), true; }},
          {"RefreshManagers", [&] { return forms.ProgramWindows().RefreshManagers(), true; }}}},
        {"TCompanyWindowProvider",
         forms.CompanyWindow.Registered(),
         {{"IsCompanySettings", [&] { return forms.CompanyWindow().IsCompanySettings(&widget), true; }},
          {"CompanySettingsSource",
           [&] { return forms.CompanyWindow().CompanySettingsSource(&widget), true; }},
          {"CloseCompanySettings", [&] { return forms.CompanyWindow().CloseCompanySettings(), true; }}}},
        {"TMenuCommandsProvider",
         forms.MenuCommands.Registered(),
         {{"MenuGroups", [&] { return forms.MenuCommands().MenuGroups(), true; }}}},
        {"TFirmyProvider",
         forms.Firmy.Registered(),
         {{"CanNastavitSdileni", [&] { return FirmyProvider().CanNastavitSdileni(); }},
          {"NastavitSdileni", [&] { return FirmyProvider().NastavitSdileni(), true; }},
          {"PrepniTabulkuSkZazPv", [&] { return FirmyProvider().PrepniTabulkuSkZazPv(), true; }},
          {"InicializujNastaveni", [&] { return FirmyProvider().InicializujNastaveni(), true; }},
          {"ZobrazNastaveniFirmy", [&] { return FirmyProvider().ZobrazNastaveniFirmy(), true; }}}},
        {"IOlderModuleLink",
         forms.OlderModuleLink.Registered(),
         {{"DosProgramFolder", [&] { return OlderModuleLink().DosProgramFolder(), true; }},
          {"JeNapojenoNaDos", [&] { return OlderModuleLink().JeNapojenoNaDos(), true; }},
          {"UnitName", [&] { return OlderModuleLink().UnitName(), true; }},
          {"ImportBatches", [&] { return OlderModuleLink().ImportBatches(), true; }}}},
        {"TAgendyProvider",
         registers.Agendy.Registered(),
         {{"Dostupny", [&] { return AgendyProvider().Dostupny(); }},
          {"ShowCPokladna", [&] { return AgendyProvider().ShowCPokladna(), true; }},
          {"ShowCBanka", [&] { return AgendyProvider().ShowCBanka(), true; }},
          {"ShowCPrevPrik", [&] { return AgendyProvider().ShowCPrevPrik(), true; }},
          {"ShowCPZ", [&] { return AgendyProvider().ShowCPZ(), true; }},
          {"ShowCDenik", [&] { return AgendyProvider().ShowCDenik(), true; }},
          {"ShowCIntDokl", [&] { return AgendyProvider().ShowCIntDokl(), true; }},
          {"ShowCUzavOp", [&] { return AgendyProvider().ShowCUzavOp(), true; }},
          {"ZobrazLUzavPruv", [&] { return AgendyProvider().ZobrazLUzavPruv(), true; }},
          {"ObnovCFormulare", [&] { return AgendyProvider().ObnovCFormulare(ini), true; }},
          {"ShowSledovaneObdobi", [&] { return AgendyProvider().ShowSledovaneObdobi(), true; }}}},
        {"TKatalogVykazuProvider",
         registers.KatalogVykazu.Registered(),
         {{"Dostupny", [&] { return KatalogVykazuProvider().Dostupny(); }},
          {"NazevVykazu", [&] { return KatalogVykazuProvider().NazevVykazu(QStringLiteral("R")), true; }},
          {"KodyRoku", [&] { return KatalogVykazuProvider().KodyRoku(2026), true; }}}},
        {"TPouzitiKoduProvider",
         registers.PouzitiKodu.Registered(),
         {{"RadaPouzita", [&] { return PouzitiKoduProvider().RadaPouzita(QStringLiteral("P1")), true; }},
          {"DruhPouzit", [&] { return PouzitiKoduProvider().DruhPouzit(QStringLiteral("BP")), true; }},
          {"SloupecPouzit", [&] { return PouzitiKoduProvider().SloupecPouzit(QStringLiteral("1")), true; }},
          {"UcetPouzit", [&] { return PouzitiKoduProvider().UcetPouzit(QStringLiteral("211")), true; }}}},
        {"TSeznamZaznamuProvider",
         registers.SeznamZaznamu.Registered(),
         {{"ShowRecordList",
           [&] {
               return registers.SeznamZaznamu().ShowRecordList(QStringLiteral("Seznam"), QString(), {}, {},
                                                               values),
                      true;
           }}}},
        {"TDosFirmyProvider",
         registers.DosFirmy.Registered(),
         {{"NactiDosFirmy",
           [&] {
               return registers.DosFirmy().NactiDosFirmy(Root(QStringLiteral("dos")), 1, dosFirmy, text),
                      true;
           }}}},
        {"TVypocetVykazuProvider",
         registers.VypocetVykazu.Registered(),
         {{"Dostupny", [&] { return VypocetVykazuProvider().Dostupny(); }},
          {"SpustAlgoritmus",
           [&] {
               return VypocetVykazuProvider().SpustAlgoritmus(od, doDne, QStringLiteral("R"), text, zprava,
                                                              false),
                      true;
           }},
          {"CheckAlgoritmus",
           [&] { return VypocetVykazuProvider().CheckAlgoritmus(QStringLiteral("R"), zprava), true; }},
          {"KopirujAlgoritmy",
           [&] {
               return VypocetVykazuProvider().KopirujAlgoritmy(Root(QStringLiteral("vzory")), {}, false,
                                                               Root(QStringLiteral("data"))),
                      true;
           }}}},
        {"TOknaRegistruProvider",
         registers.OknaRegistru.Registered(),
         {{"RegistrZmenen", [&] { return registers.OknaRegistru().RegistrZmenen(nullptr), true; }}}},
        // The agenda windows that module C's rules ask about (none is open here).
        {"TOknaAgendProvider",
         AccountingProviders().OknaAgend.Registered(),
         {{"Otevreno", [&] { return OknaAgendProvider().Otevreno(QLatin1String(kOknoCPokladna)), true; }},
          {"Zaostri",
           [&] { return OknaAgendProvider().Zaostri(QLatin1String(kOknoCPokladna), nullptr, false), true; }},
          {"VybranyKod",
           [&] { return OknaAgendProvider().VybranyKod(QLatin1String(kOknoKJizdy)).isEmpty(); }},
          {"PoUlozeniPokladny", [&] { return OknaAgendProvider().PoUlozeniPokladny(), true; }},
          {"RadyDokladuPZ", [&] { return OknaAgendProvider().RadyDokladuPZ(), true; }},
          {"ZavriDatovaOkna", [&] { return OknaAgendProvider().ZavriDatovaOkna(), true; }}}},
        // The paid document's choice of the paying documents' rules, the open items of the
        // year-end, the office module's part in the data closing and the unit's maintenance run:
        // without a unit each refuses or answers that nothing is there.
        {"TVyberPZProvider",
         AccountingProviders().VyberPZ.Registered(),
         {{"NajdiPZDleVarSym",
           [&] {
               bool prevzit = false;
               return VyberPZProvider().NajdiPZDleVarSym(QStringLiteral("123"), false, prevzit, values), true;
           }},
          {"NajdiPZDleDokladu",
           [&] {
               bool prevzit = false;
               return VyberPZProvider().NajdiPZDleDokladu(QStringLiteral("F0001"), false, false, prevzit,
                                                          values),
                      true;
           }}}},
        {"TVyberOtevrenychPolozekProvider",
         AccountingProviders().VyberOtevrenychPolozek.Registered(),
         {{"NevyrovnaneDoTabulky",
           [&] {
               return VyberOtevrenychPolozekProvider().NevyrovnaneDoTabulky(
                          QStringLiteral("SALDO.DB"), Root(QStringLiteral("saldo")), false, od, doDne),
                      true;
           }}}},
        {"TUzaverkaKancelareProvider",
         UzaverkaProviders().Kancelar.Registered(),
         {{"Dostupny", [&] { return UzaverkaKancelareProvider().Dostupny(), true; }},
          {"ZacniUzaverku", [&] { return UzaverkaKancelareProvider().ZacniUzaverku(), true; }},
          {"UkonciUzaverku", [&] { return UzaverkaKancelareProvider().UkonciUzaverku(), true; }},
          {"StartTransaction", [&] { return UzaverkaKancelareProvider().StartTransaction(), true; }},
          {"Commit", [&] { return UzaverkaKancelareProvider().Commit(), true; }},
          {"Rollback", [&] { return UzaverkaKancelareProvider().Rollback(), true; }},
          {"UzaverkaKnihyJizd", [&] { return UzaverkaKancelareProvider().UzaverkaKnihyJizd(od), true; }},
          {"UzaverkaSpotreb", [&] { return UzaverkaKancelareProvider().UzaverkaSpotreb(od), true; }}}},
        {"TUdrzbaDatProvider",
         system.UdrzbaDat.Registered(),
         {{"UdrzbaDat",
           [&] {
               TUdrzbaFirmy udrzba;
               udrzba.ID = 999;
               udrzba.Oznaceni = QStringLiteral("Chybí");
               return system.UdrzbaDat().UdrzbaDat(udrzba), true;
           }}}},
        // The bank statements window's imports, called on a document window that is not created
        // for a unit: without one the statements are not there, and the import ends before it
        // asks for a file.
        {"TBankImportProvider",
         AgendasProviders().BankImport.Registered(),
         {{"ImportHomebanking",
           [&] {
               TfmCDoklad okno{TDokladoveOkno{}};
               return BankImportProvider().ImportHomebanking(okno, text), true;
           }},
          {"ImportPostovnichPoukazek",
           [&] {
               TfmCDoklad okno{TDokladoveOkno{}};
               return BankImportProvider().ImportPostovnichPoukazek(okno, text), true;
           }}}},
        // The office module's part in its reports: without a unit it has no tables and no
        // window, and the trip check finds nothing.
        {"TKancelarSestavyProvider",
         ReportDataProviders().Kancelar.Registered(),
         {{"Tabulka", [&] { return KancelarSestavyProvider().Tabulka(TKancelarTabulka::Jizdy), true; }},
          {"KontrolaJizdy",
           [&] {
               TCheckList chyby, varovani;
               return KancelarSestavyProvider().KontrolaJizdy(chyby, varovani), true;
           }},
          {"VybranyKod",
           [&] {
               return KancelarSestavyProvider().VybranyKod(TrppInfo{}, TKancelarOkno::KnihaJizd), true;
           }}}},
        // The import of a DOS installation's tables: without an installation the catalog has no
        // entry, which the global module says in its conversion error box.
        {"TImportTabulekProvider",
         registers.ImportTabulek.Registered(),
         {{"Dostupny", [&] { return ImportTabulekProvider().Dostupny(); }},
          {"ImportTabulky",
           [&] {
               return ImportTabulekProvider().ImportTabulky(Root(QStringLiteral("dos")), 6, {},
                                                            QStringLiteral("GROZVRH"), TImportRutina::Zadna,
                                                            {}),
                      true;
           }}}},
        // The CSV wizards of a data window, called with a data source without a dataset (they
        // open nothing), and the import's file dialog, which the test cancels.
        {"TImportExportProvider",
         forms.ImportExport.Registered(),
         {{"SpustExportCSV",
           [&] {
               TDataSource source;
               return forms.ImportExport().SpustExportCSV(&widget, &source, nullptr, {}), true;
           }},
          {"SpustImportCSV",
           [&] {
               TDataSource source;
               return forms.ImportExport().SpustImportCSV(text, &widget, &source, nullptr, {}), true;
           }},
          {"GetOpenFileName",
           [&] {
               return forms.ImportExport()
                   .GetOpenFileName(QStringLiteral("Textové soubory (*.txt)|*.txt"), QString())
                   .isEmpty();
           }},
          {"PrevodDat", [&] { return !forms.ImportExport().PrevodDat(1); }}}},
    };

    // The methods of subsystems not built yet, which their provider hands to the null class or
    // answers as not available on purpose: each still answers so (the test says when one is
    // built and must leave the list).
    const QStringList notBuiltYet;
    // What the real windows ask of the methods above.
    auto excused = [&](const QString &trace) {
        for (const QString &name : notBuiltYet)
            if (trace.endsWith(QStringLiteral("no provider is registered for ") + name.section(u':', -1)))
                return true;
        return false;
    };

    for (const Interface &i : interfaces) {
        EXPECT_TRUE(i.registered) << i.name << " is not registered by the assembly";
        if (!i.registered)
            continue;
        for (const Call &call : i.calls) {
            const QString name = QLatin1String(i.name) + QStringLiteral("::") + QLatin1String(call.method);
            SCOPED_TRACE(name.toStdString());
            const qsizetype shownBefore = boxes.size();
            const qsizetype loggedBefore = log.warnings().size();
            bool real = false;
            try {
                real = call.answers();
            } catch (const std::exception &) {
                // A refusal raised is an answer of the real provider.
                real = true;
            }
            const QStringList shown = boxes.mid(shownBefore) + log.warnings().mid(loggedBefore);
            QStringList traces;
            for (const QString &trace : shown)
                if (IsNullTrace(trace) && !excused(trace))
                    traces << trace;
            if (notBuiltYet.contains(name)) {
                EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), IsNullTrace))
                    << "answers now: take it off the list of those not built";
                continue;
            }
            EXPECT_TRUE(real) << "the null answer";
            EXPECT_TRUE(traces.isEmpty()) << traces.join(QStringLiteral(" | ")).toStdString();
        }
    }
    // The menus open these windows by their class: the main window knows every one of them.
    for (const char *trida : {"TfmCPokladna", "TfmCBanka", "TfmCPrevPrik", "TfmCDenik", "TfmCIntDokl",
                              "TfmCUzavOp", "TfmCPZ", "TfmLUzavPruv"}) {
        bool znamo = false;
        FormsHost().FindAgendaForm(QLatin1String(trida), false, nullptr, &znamo);
        EXPECT_TRUE(znamo) << trida;
    }
    system.StartUpWindows().FreeMainWindow();
    form.reset();
    // The windows closed on the way go now, while the application is whole.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    DialogService::setHandler(std::move(previousDialogs));
    MessageService::setHandler(std::move(previousBoxes));
}

} // namespace
