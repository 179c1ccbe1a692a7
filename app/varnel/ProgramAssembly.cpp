#include "app/varnel/ProgramAssembly.h"

#include "accounting/AccountingProviders.h"
#include "accounting/AccountingSetup.h"
#include "agendas/AgendasSetup.h"
#include "agendas/BankImportProvider.h"
#include "agendas/FormCBanka.h"
#include "agendas/FormCDenik.h"
#include "agendas/FormCIntDokl.h"
#include "agendas/FormCPZ.h"
#include "agendas/FormCPokladna.h"
#include "agendas/FormCPrevPrik.h"
#include "agendas/FormCUzavOp.h"
#include "agendas/FormLUzavPruv.h"
#include "forms/CurrentFirma.h"
#include "forms/FormAbsMdi.h"
#include "forms/FormFirmy.h"
#include "forms/FormGrMapa.h"
#include "forms/FormLogon.h"
#include "forms/FormMain.h"
#include "forms/FormPohledy.h"
#include "forms/FormUvodni.h"
#include "forms/FormUzivatele.h"
#include "forms/FormsProviders.h"
#include "forms/FormsSetup.h"
#include "forms/GlobalRegisters.h"
#include "forms/LsysMsg.h"
#include "forms/MainWorkspace.h"
#include "forms/Nesrovnalosti.h"
#include "forms/ProgramDialogs.h"
#include "forms/StartUpForms.h"
#include "importexport/ImportExportProviders.h"
#include "lib/LibReportFunctions.h"
#include "lib/PrintersAndScreen.h"
#include "maintenance/TablePasswords.h"
#include "maintenance/UdrzbaDat.h"
#include "platform/report/ReportExport.h"
#include "platform/ui/Logging.h"
#include "registers/AgendaServices.h"
#include "registers/FormFirmaNastaveni.h"
#include "registers/FormLAdresy.h"
#include "registers/FormLAlgoritmy.h"
#include "registers/FormLDoklRady.h"
#include "registers/FormLDruhy.h"
#include "registers/FormLPSPruv.h"
#include "registers/FormLRegistr.h"
#include "registers/FormLRozvrh.h"
#include "registers/LFormulare.h"
#include "registers/RegistersProviders.h"
#include "registers/RegistersSetup.h"
#include "registers/UnitServices.h"
#include "reportdata/OfficeReportData.h"
#include "reportdata/ReportDataSetup.h"
#include "reports/ReportDataProvider.h"
#include "reports/ReportFunctionsSystem.h"
#include "reports/ReportsSetup.h"
#include "system/DmG.h"
#include "system/StartUp.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"
#include "system/WindowNames.h"
// The data closing and the office module.
#include "agendas/KancelarUzaverka.h"
#include "office/OfficeSetup.h"
#include "office/OfficeWindows.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QTranslator>
#include <QtWidgets/QApplication>

#include <memory>

namespace {

// The windows of the start-up: the splash window, the main window, the windows of the last run,
// the conversion of an older installation offered at the first start and the calendar's
// reminders of the day.
class TProgramStartUpWindows : public TStartUpWindowsProvider {
public:
    explicit TProgramStartUpWindows(bool headless) : m_headless(headless) {}

    std::unique_ptr<TStartUpSplash> CreateSplash() override {
        std::unique_ptr<TfmUvodniDU> splash(CreateForm<TfmUvodniDU>());
        splash->show();
        splash->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return splash;
    }
    void SuspendMenuRefresh(bool suspended) override {
        if (m_fmMain)
            m_fmMain->SuppressMenuUpdates = suspended;
    }
    void CreateMainWindow() override {
        m_fmMain = CreateForm<TfmMain>();
        RegisterGFormulare(*m_fmMain);
        RegisterFirmaNastaveniForm(*m_fmMain);
        RegisterLDruhyForm(*m_fmMain);
        RegisterLDoklRadyForm(*m_fmMain);
        RegisterLAlgoritmyForm(*m_fmMain);
        RegisterLPSPruvForm(*m_fmMain);
        RegisterLRegistrForms(*m_fmMain);
        RegisterLAdresyForm(*m_fmMain);
        RegisterLRozvrhForm(*m_fmMain);
        RegisterProgramDialogs(*m_fmMain);
        // bank statements
        RegisterCBankaForm(*m_fmMain);
        // Payment orders: the window of the agenda.
        RegisterCPrevPrikForm(*m_fmMain);
        // Module C's journal window.
        RegisterCDenikForm(*m_fmMain);
        // Internal documents and closing operations.
        RegisterCIntDoklForm(*m_fmMain);
        RegisterCUzavOpForm(*m_fmMain);
        // Cash desk.
        RegisterCPokladnaForm(*m_fmMain);
        // The document windows of module C.
        RegisterCPZForm(*m_fmMain);
        // The data-closing wizard, which the menus of the books open.
        RegisterLUzavPruvForm(*m_fmMain);
        // The office module's registers, car logbook and consumption book.
        RegisterOfficeForms(*m_fmMain);
        m_fmMain->show();
    }
    void ShowUser(bool) override {
        if (m_fmMain)
            m_fmMain->NastavTitulek();
    }
    void LoadToolbars(TExIniFile &) override {
        if (m_fmMain)
            m_fmMain->NactiNastaveniPanelu();
    }
    // The program map at the program's first start.
    void ShowProgramMap() override { ZobrazMapu(); }
    // The windows open at the last end: the users and units managers, then those of the data.
    void RestoreProgramWindows(TExIniFile &ini) override {
        // The program map comes first.
        QPointer<TfmAbs> map = fmGrMapa();
        CreateStartUpForm(ini, QLatin1String(kOknoGrMapa), map, false,
                          []() -> TfmAbs * { return ZobrazMapu(); });
        QPointer<TfmAbs> users = fmUzivatele();
        CreateStartUpForm(ini, QLatin1String(kOknoUzivatele), users, false,
                          []() -> TfmAbs * { return OpenUzivatele(); });
        QPointer<TfmAbs> firmy = fmFirmy();
        CreateStartUpForm(ini, QLatin1String(kOknoFirmy), firmy, false,
                          []() -> TfmAbs * { return OpenFirmy(); });
    }
    void RestoreDataWindows(TExIniFile &ini) override {
        ObnovGFormulare(ini);
        FormsProviders().OfficeWindows().ObnovKFormulare(ini);
        ObnovLFormulare(ini);
        AgendyProvider().ObnovCFormulare(ini);
        RestoreLsysMsgForm(ini);
        // The views manager follows the active data window, so it comes after them.
        RestorePohledyForm(ini);
    }
    void ActivateWindow(const QString &className) override {
        if (!m_fmMain)
            return;
        for (TfmAbs *form : m_fmMain->OpenForms())
            if (auto *child = qobject_cast<TfmAbsMdi *>(form);
                child && QLatin1String(form->metaObject()->className()) == className && child->SubWindow() &&
                !child->SubWindow()->isMinimized() && !child->SubWindow()->isMaximized()) {
                m_fmMain->MainWorkspace()->setActiveSubWindow(child->SubWindow());
                return;
            }
    }
    QObject *FindOpenWindow(const QString &className) override {
        const QByteArray name = className.toLatin1();
        for (TfmAbs *form : FormsHost().OpenForms())
            if (form->inherits(name.constData()))
                return form;
        return nullptr;
    }
    bool PrinterInstalled() override { return ::PrinterInstalled(); }
    void FinishStartUp() override {
        if (!m_fmMain)
            return;
        m_fmMain->PrivestDoPopredi();
        m_fmMain->AktualizujMenu();
        m_fmMain->PouzijPotvrzovani();
        m_fmMain->UlozNastaveni();
    }
    // Without a display nobody could close the window: the run prepares the data and ends.
    int RunMainLoop() override { return m_headless ? 0 : QApplication::exec(); }
    // The first start next to an installation of the older program offers its conversion.
    void RunDataConversion() override { FormsProviders().ImportExport().PrevodDat(1); }
    // The calendar opens on today with its row marked.
    void ShowReminders() override { UkazUpozorneni(TDateTime::today()); }
    void FreeMainWindow() override { delete m_fmMain.data(); }
    void Terminate() override { QCoreApplication::quit(); }

private:
    bool m_headless;
    QPointer<TfmMain> m_fmMain;
};

} // namespace

void AssembleProgram(bool headless) {
    TSystemProviders &system = SystemApp().Providers();
    system.StartUpWindows.Register(std::make_unique<TProgramStartUpWindows>(headless));
    // The global data module follows a change of the shared data root; a unit's modules let go
    // of their folders while its tables are made.
    system.DataConnection.Register(std::make_unique<TDataConnection>());
    RegisterForms();
    RegisterLogonDialog();
    RegisterNesrovnalosti();
    RegisterRegisters();
    RegisterAccounting();
    RegisterAgendas();
    RegisterCurrentFirma();
    RegisterUnitServices();
    RegisterImportExportProviders();
    RegisterReports();
    RegisterReportData();
    // The report engine's functions of the library and of the system, and the export filters of
    // the preview.
    RegisterLibReportFunctions();
    RegisterSystemReportFunctions();
    RegisterStandardReportExportFilters();
    // The data maintenance: a unit's run, the maintenance dialog, the backup and the restore.
    RegisterMaintenance();
    // The office module: its data module and its part in the data closing.
    RegisterOffice();
    // The conversion of older installations behind the import commands.
    RegisterPrevodDat();
}

QStringList ProvidersDerivedFromNull() {
    return SystemApp().Providers().RegisteredNull() + FormsProviders().RegisteredNull() +
           RegistersProviders().RegisteredNull() + AccountingProviders().RegisteredNull() +
           // bank statements: the imports
           AgendasProviders().RegisteredNull() +
           // the data closing: the office module
           UzaverkaProviders().RegisteredNull() +
           // the report data: the office module's tables
           ReportDataProviders().RegisteredNull() +
           // the table check: the password dialog
           MaintenanceProviders().RegisteredNull();
}

QStringList UnregisteredProviders() {
    return SystemApp().Providers().Unregistered() + FormsProviders().Unregistered() +
           RegistersProviders().Unregistered() + AccountingProviders().Unregistered() +
           ReportsProviders().Unregistered() +
           // bank statements: the imports
           AgendasProviders().Unregistered() +
           // the data closing: the office module
           UzaverkaProviders().Unregistered() +
           // the report data: the office module's tables
           ReportDataProviders().Unregistered() +
           // the table check: the password dialog
           MaintenanceProviders().Unregistered();
}

int RunProgram(bool headless, bool *ran) {
    AssembleProgram(headless);
    TStartUp startUp({});
    const int code = startUp.Run();
    // The main window goes before the application object.
    SystemApp().Providers().StartUpWindows().FreeMainWindow();
    if (ran)
        *ran = startUp.End() == TStartEnd::Ran;
    return code;
}

QTranslator *InstallQtTranslations(const QString &folder) {
    // The exact file: a translator given a bare name would fall back to other files of the folder.
    const QString file = QDir(folder).filePath(QStringLiteral("qtbase_cs.qm"));
    auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    if (!QFileInfo::exists(file) || !translator->load(file)) {
        qCWarning(lcUi) << "Qt's Czech texts not loaded:" << file;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator.get());
    return translator.release();
}
