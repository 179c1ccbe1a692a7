/*
 * Takes the program from its first checks to the end of its run. Run goes through RunChecks and
 * SplashPhase, which calls Running, and ends in Shutdown once the checks have passed. RunChecks
 * gathers facts step by step and lets DecideStart choose what comes next. SplashPhase installs the
 * data modules, creates the main window and asks for the log-on; Running restores the windows and
 * holds the main loop. A marker in the parameters, set before the data is connected and cleared at
 * an orderly end, is how the next start learns of a crash.
 */
#include "system/StartUp.h"

#include "lib/EngineSettings.h"
#include "lib/FileUtils.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "lib/PrintersAndScreen.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TDateTime.h"
#include "platform/db/TSession.h"
#include "platform/ui/MessageService.h"
#include "system/DmG.h"
#include "system/DmLsys.h"
#include "system/Firmy.h"
#include "system/FolderLayout.h"
#include "system/GenUtils.h"
#include "system/InstallationFiles.h"
#include "system/KeyViolation.h"
#include "system/Logging.h"
#include "system/PrgParam.h"
#include "system/ProgramVariant.h"
#include "system/RightsCatalogue.h"
#include "system/SingleInstance.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"
#include "system/Users.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QStorageInfo>

namespace {

// The windows of the start-up: the main window's provider, the null one in a start without
// windows.
TStartUpWindowsProvider &startUpWindows() {
    return SystemApp().Providers().StartUpWindows();
}

const QString kNelzeSpustit = QStringLiteral("Program nelze spustit.");

QString colorsText() {
    return QStringLiteral(
        "Program nelze spustit.\n\nProgram vyžaduje minimálně 256 barev. Nastavte vyšší barevné "
        "rozlišení (v nastavení obrazovky) a spusťte program znovu.");
}

QString abnormalEndText(const QString &marker) {
    return QStringLiteral(
               "Program byl nestandardně ukončen.\nDatum posledního spuštění: %1\nDoporučujeme provést "
               "kontrolu dat.\nChcete spustit program na kontrolu a opravu dat?\n\nAno - spustí program "
               "na kontrolu a opravu dat\nNe - spustí program bez kontroly dat\nStorno - ukončí se")
        .arg(marker);
}

QString settingsFileText(const QString &message) {
    return QStringLiteral("Program nelze spustit.\nNastavení programu je uloženo v %1\n\n%2")
        .arg(QDir::toNativeSeparators(SystemApp().PrgParam().GetCfgFileName()), message);
}

QString versionText(const QString &folder, const QString &dataVersion, const QString &programVersion) {
    return QStringLiteral(
               "Složka %1 již obsahuje data\npro verzi programu %2,\nale vaše verze programu je %3.")
        .arg(QDir::toNativeSeparators(folder), dataVersion, programVersion);
}

// The engine reports a failure of its own system (its configuration or its files) in this
// category.
constexpr int kSystemErrorCategory = 0x21;

// An unusable path counts as 0 MB free. The division drops the remainder, so anything under one
// whole megabyte is also 0.
qint64 defaultFreeSpaceMB(const QString &path) {
    const QStorageInfo storage(path);
    return storage.isValid() ? storage.bytesAvailable() / (1024 * 1024) : 0;
}

bool isInside(const QString &folder, const QString &parent) {
    const QString f = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString p = QDir::cleanPath(QFileInfo(parent).absoluteFilePath());
    // The added slash keeps a mere common beginning from matching: /tmp/x lies inside /tmp,
    // /tmpdata does not. Links are not resolved here.
    return f == p || f.startsWith(p + u'/');
}

bool samePath(const QString &a, const QString &b) {
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    // A canonical path exists only for an existing file. When either is missing, as the
    // configuration file is on a new machine, the paths are compared as cleaned text.
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

// Runs one step of the shutdown; a failure is logged and the next step still runs.
template <typename F> void shutdownStep(const char *name, F &&step) {
    try {
        step();
    } catch (const std::exception &e) {
        qCWarning(lcSystem) << "shutdown step" << name << "failed:" << e.what();
    }
}

// The copies of a data closing registered at this station that are marked unfinished (the
// closing failed or was cut short by a kill or a power loss) are told at every start until they
// are deleted. A register that cannot be read is only logged: the start goes on.
void tellUnfinishedCopies() {
    QStringList kopie;
    try {
        TSystemApp &app = SystemApp();
        TBoFirmy firmy(&app.DbFirma(), &app.DbFirmy());
        firmy.SetDefaultFilter();
        firmy.Reload(true);
        for (int i = 0; i < firmy.Count(); ++i)
            if (const TBoFirma *firma = firmy.GetFirma(i))
                if (const QString znacka = firma->ZnackaNeuzavreneKopie(); !znacka.isEmpty())
                    kopie << firma->Oznaceni + QStringLiteral(": ") + znacka;
    } catch (const Exception &e) {
        qCWarning(lcSystem).noquote()
            << "the units' register was not read for unfinished copies:" << e.Message();
        return;
    }
    if (kopie.isEmpty())
        return;
    MsgWarning({}, QStringLiteral("Datová uzávěrka nebyla dokončena, data těchto účetních jednotek nejsou "
                                  "uzavřena:\n%1\n\nNeuzavřenou kopii smažte a uzávěrku dat proveďte znovu "
                                  "z původní účetní jednotky.")
                       .arg(kopie.join(u'\n')));
}

} // namespace

// ---- decision table ---------------------------------------------------------------------------

bool CheckColors(qint64 colorCount) {
    return colorCount > 16;
}

// The result depends on the facts alone. An optional fact that is still empty means not yet asked,
// and the answer is then the action that obtains it. With enough colours and nothing else known it
// returns LoadParameters; an empty marker then leads to ConnectData, a data version equal to the
// program's to CheckFreeSpace, and accepted space to Go. The marker comes before the data version
// so that the data is not connected until the user has answered about the last run.
TStartAction DecideStart(const TStartFacts &f) {
    if (!CheckColors(f.ColorCount))
        return TStartAction::EndColors;
    if (!f.Marker)
        return TStartAction::LoadParameters;
    // While another copy runs, the marker is that copy's.
    if (f.FirstInstance && !f.Marker->isEmpty()) {
        if (!f.AbnormalAnswer)
            return TStartAction::AskAbnormalEnd;
        // Yes ends this start either way, No falls through to the data steps, and any other
        // answer, such as Cancel, ends the program.
        if (*f.AbnormalAnswer == IDYES)
            return f.RepairProgramExists ? TStartAction::StartRepair : TStartAction::EndRepairMissing;
        if (*f.AbnormalAnswer != IDNO)
            return TStartAction::EndCancelled;
    }
    if (!f.DataVersion)
        return TStartAction::ConnectData;
    // Any difference ends the start, whether the data is older or newer.
    if (*f.DataVersion != f.ProgramVersion)
        return TStartAction::EndDataVersion;
    if (!f.FreeSpaceAccepted)
        return TStartAction::CheckFreeSpace;
    if (!*f.FreeSpaceAccepted)
        return TStartAction::EndFreeSpace;
    return TStartAction::Go;
}

// ---- splash progress --------------------------------------------------------------------------

void TStartUpSplash::AddMax(int count) {
    m_max += count;
    ProgressChanged();
}

void TStartUpSplash::Step() {
    // Surplus steps are ignored at the top, so a miscounted maximum cannot push the position past
    // its end.
    m_position = std::min(m_position + 1, m_max);
    ProgressChanged();
}

void TStartUpSplash::SetProgress(int position, int max) {
    m_max = max;
    m_position = std::clamp(position, 0, max);
    ProgressChanged();
}

// ---- engine configuration ---------------------------------------------------------------------

QString EngineInstallationError(const QString &configFile, const QString &tempDir) {
    // Returns the text of the first obstacle, or an empty text when there is none. Each test
    // relies on the one before: a known path, then an existing file, then a writable folder, then
    // a folder outside the temporary one.
    if (configFile.isEmpty())
        return QStringLiteral(
                   "Program nelze spustit.\n\nBDE není dostupné.\nNastavte oprávnění k zápisu do složky "
                   "nastavení programu:\n%1")
            .arg(QDir::toNativeSeparators(
                QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)));
    const QString folder = QFileInfo(configFile).absolutePath();
    if (!QFileInfo(configFile).isFile()) {
        // Our engine makes its configuration with the defaults on a machine that has none.
        try {
            QDir().mkpath(folder);
            // Save writes the session's own configuration file, so it is called only when that is
            // the file looked for. A failed or skipped save shows up in the second existence test
            // below.
            if (samePath(Session().Config().FileName(), configFile))
                Session().Config().Save();
        } catch (const Exception &e) {
            qCWarning(lcSystem) << "engine configuration not written:" << e.Message();
        }
        if (!QFileInfo(configFile).isFile())
            return QStringLiteral("Program nelze spustit.\n\nKonfigurační soubor BDE nebyl nalezen.\n%1")
                .arg(QDir::toNativeSeparators(configFile));
    }
    if (!IsDirWritable(folder))
        return QStringLiteral("Program nelze spustit.\n\nNelze zapisovat do složky s BDE.\n%1")
            .arg(QDir::toNativeSeparators(folder));
    if (!tempDir.isEmpty() && isInside(folder, tempDir))
        return QStringLiteral(
                   "Program nelze spustit.\n\nBDE je nainstalováno do dočasného složky.\nSložka s BDE: "
                   "%1\nDočasná složka: %2\n\nNainstalujte znovu program. Zajistěte, aby BDE bylo "
                   "nainstalováno do složky:\n%3")
            .arg(QDir::toNativeSeparators(QFileInfo(folder).canonicalFilePath()),
                 QDir::toNativeSeparators(QFileInfo(tempDir).canonicalFilePath()),
                 QDir::toNativeSeparators(
                     QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)));
    return {};
}

// Returns true when settings were changed, which means that the program has to end and be started
// again. Right settings and a Cancel in the asking form both return false and write nothing.
bool CheckBdeSettings(bool ask) {
    const bool localShare = GetBdeLocalShare();
    const int sharedMem = GetBdeSharedMemSize();
    const int level = GetBdeParadoxLevel();
    // The three tests are independent. A local installation with enough shared memory but level 5,
    // for example, gets only the level text, and only the level is written.
    const bool wrongShare = SystemApp().PrgParam().IsNetworkData() && !localShare;
    const bool wrongMem = IsEkonomickySoftware() && sharedMem < 4096;
    const bool wrongLevel = level < 7;
    QStringList texts;
    if (wrongShare)
        texts << QStringLiteral(
                     "LOCALSHARE=%1\npro sdílení dat v počítačové síti je potřeba nastavit parametr "
                     "LOCALSHARE=TRUE")
                     .arg(localShare ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    if (wrongMem)
        texts << QStringLiteral("SHAREDMEMSIZE=%1\npro správnou funkci programu je potřeba nastavit parametr "
                                "SHAREDMEMSIZE>=4096")
                     .arg(sharedMem);
    if (wrongLevel)
        texts << QStringLiteral(
                     "PARADOX\\LEVEL=%1\npro správnou funkci programu je potřeba nastavit parametr "
                     "PARADOX\\LEVEL=7")
                     .arg(level);
    if (texts.isEmpty())
        return false;
    const QString text =
        QStringLiteral("Nastavení prostředí BDE\r\n\r\n") + texts.join(QStringLiteral("\r\n\r\n")) +
        QStringLiteral("\r\n\r\n") +
        (ask ? QStringLiteral("Program provede toto nastavení za vás a ukončí se.")
             : QStringLiteral("Program provede toto nastavení za vás. Ukončete program.")) +
        QStringLiteral(
            " Aby se změna projevila, ukončete také všechny ostatní BDE - databázové programy. Poté můžete "
            "program spustit znovu.");
    if (ask) {
        if (MsgInfo({}, text, mb::OKCANCEL) != IDOK)
            return false;
    } else {
        MsgInfo({}, text);
    }
    if (wrongShare)
        SetBdeLocalShare(true);
    if (wrongMem)
        SetBdeSharedMemSize(4096);
    if (wrongLevel)
        SetBdeParadoxLevel(7);
    return true;
}

// ---- count of starts --------------------------------------------------------------------------

int ProgramStartCount() {
    return TExIniFile(ProgramRegistryFile())
        .ReadInteger(QStringLiteral("StartUp"), QStringLiteral("PocetSpusteni"), 0);
}

int CountProgramStart() {
    // The count is read, raised and written back at once, so a run that crashes later has still
    // been counted. A missing key starts at 0 and gives 1.
    TExIniFile ini(ProgramRegistryFile());
    const int count = ini.ReadInteger(QStringLiteral("StartUp"), QStringLiteral("PocetSpusteni"), 0) + 1;
    ini.WriteInteger(QStringLiteral("StartUp"), QStringLiteral("PocetSpusteni"), count);
    ini.UpdateFile();
    return count;
}

// ---- the run ----------------------------------------------------------------------------------

TStartUp::TStartUp(TStartUpEnvironment environment) : m_env(std::move(environment)) {
    // The entries handled here get a real implementation when the caller left them empty, so the
    // later code calls them without a test. OpenDisplaySettings gets no default and is tested
    // where it is used.
    if (!m_env.ScreenColorCount)
        m_env.ScreenColorCount = [] { return ScreenColorCount(); };
    if (!m_env.IsFirstInstance)
        m_env.IsFirstInstance = [] {
            // Without a manager the copy counts as first, so a marker found is taken for one left
            // by a crash.
            const TInstanceManager *manager = SystemApp().InstanceManager();
            return !manager || manager->IsFirstInstance();
        };
    if (!m_env.FreeSpaceMB)
        m_env.FreeSpaceMB = defaultFreeSpaceMB;
    if (!m_env.TempDir)
        m_env.TempDir = [] { return QDir::tempPath(); };
    if (!m_env.StartProgram)
        m_env.StartProgram = StartDetachedProgram;
    if (!m_env.PrinterInstalled)
        m_env.PrinterInstalled = [] { return startUpWindows().PrinterInstalled(); };
}

int TStartUp::Run() {
    startUpWindows().SuspendMenuRefresh(true);
    // No Shutdown here: the endings of RunChecks that follow a try to connect the data clean up
    // after themselves through EndFailedStart. Only a started repair program counts as success for
    // the exit code.
    if (!RunChecks())
        return m_end == TStartEnd::RepairStarted ? 0 : 1;
    try {
        SplashPhase();
    } catch (const std::exception &e) {
        // The splash and the settings file are gone with their guards; the run ends in order.
        const auto *ex = dynamic_cast<const Exception *>(&e);
        // EAbort is the silent exception: the run ends the same way but without a message.
        if (!dynamic_cast<const EAbort *>(&e))
            MsgError({}, QStringLiteral("Program nelze spustit.\nNastala chyba:\n%1")
                             .arg(ex ? ex->Message() : QString::fromLocal8Bit(e.what())));
        m_end = TStartEnd::Failed;
        startUpWindows().FreeMainWindow();
        Shutdown();
        return 1;
    }
    Shutdown();
    return 0;
}

// Returns true when the run may go on; on false m_end holds the reason and any message has already
// been shown.
bool TStartUp::RunChecks() {
    TBoPrgParam &param = SystemApp().PrgParam();
    TStartFacts facts;
    facts.ColorCount = m_env.ScreenColorCount();
    facts.ProgramVersion = TBoPrgParam::GetVersion2();
    for (;;) {
        // Every collecting case must fill the fact DecideStart asked for before it leaves the
        // switch; left empty, the same action would be chosen again without end.
        switch (DecideStart(facts)) {
        case TStartAction::EndColors:
            MsgError({}, colorsText());
            if (m_env.OpenDisplaySettings)
                m_env.OpenDisplaySettings();
            m_end = TStartEnd::Colors;
            return false;
        case TStartAction::LoadParameters:
            try {
                param.Load();
            } catch (const Exception &e) {
                MsgError({}, QStringLiteral("Program nelze spustit.\nNastala chyba:\n%1").arg(e.Message()));
                m_end = TStartEnd::EngineConfig;
                return false;
            }
            // This is the marker of an earlier run or of another running copy. It has to be read
            // before SetAppStarted below writes this run's own.
            facts.Marker = param.GetAppStarted();
            facts.FirstInstance = m_env.IsFirstInstance();
            facts.RepairProgramExists = QFileInfo(GetSparvekFile()).isFile();
            break;
        case TStartAction::AskAbnormalEnd:
            facts.AbnormalAnswer = MessageService::show(abnormalEndText(*facts.Marker), {},
                                                        mb::YESNOCANCEL | mb::ICONWARNING | mb::SYSTEMMODAL);
            break;
        case TStartAction::EndCancelled:
            m_end = TStartEnd::AbnormalEndCancelled;
            return false;
        case TStartAction::StartRepair:
            // The marker goes only when the repair program runs; otherwise the next start asks again.
            if (m_env.StartProgram(GetSparvekFile(), {})) {
                param.ClearAppStarted();
                m_end = TStartEnd::RepairStarted;
            } else {
                MsgError({}, ProgramNotFoundText(GetSparvekFile()));
                m_end = TStartEnd::RepairMissing;
            }
            return false;
        case TStartAction::EndRepairMissing:
            MsgError({}, ProgramNotFoundText(GetSparvekFile()));
            m_end = TStartEnd::RepairMissing;
            return false;
        case TStartAction::ConnectData:
            if (!EngineChecks()) {
                m_end = TStartEnd::EngineConfig;
                return false;
            }
            try {
                // Set before the data is touched, so that a crash while connecting is asked about
                // at the next start.
                param.SetAppStarted();
            } catch (const Exception &e) {
                MsgError({}, settingsFileText(e.Message()));
                m_end = TStartEnd::EngineConfig;
                return false;
            }
            if (!ConnectDataStep(facts)) {
                // An orderly refusal is no crash, so the marker goes again and the next start does
                // not ask.
                EndFailedStart();
                m_end = TStartEnd::DataConnection;
                return false;
            }
            break;
        case TStartAction::EndDataVersion:
            MsgError({}, settingsFileText(
                             versionText(param.GetNetRootDir(), *facts.DataVersion, facts.ProgramVersion)));
            EndFailedStart();
            m_end = TStartEnd::DataVersion;
            return false;
        case TStartAction::CheckFreeSpace: {
            const QString pri = param.GetPriDir();
            const QString net = param.GetNetRootDir();
            // The private folder is tested first, and its refusal ends the start without a
            // question about the shared one.
            facts.FreeSpaceAccepted = CheckDiskSpaceFree(pri, m_env.FreeSpaceMB(pri), 30, true, true) &&
                                      CheckDiskSpaceFree(net, m_env.FreeSpaceMB(net), 5, true, true);
            break;
        }
        case TStartAction::EndFreeSpace:
            EndFailedStart();
            m_end = TStartEnd::FreeSpace;
            return false;
        case TStartAction::Go:
            return true;
        }
    }
}

void TStartUp::EndFailedStart() {
    // The marker goes, and so do the folders this run made for its connection.
    TBoPrgParam &param = SystemApp().PrgParam();
    // Separate steps, so that a marker that cannot be cleared does not keep the folders from
    // going. Unlike Shutdown, this method does not call Save on the parameters.
    shutdownStep("marker", [&] { param.ClearAppStarted(); });
    shutdownStep("private folders", [&] { param.RemovePrivateDirs(); });
}

bool TStartUp::EngineChecks() {
    QString error;
    try {
        error = EngineInstallationError(GetBdeConfigFile(), m_env.TempDir());
    } catch (const Exception &e) {
        error = QStringLiteral("Program nelze spustit.\nNastala chyba:\n%1").arg(e.Message());
    }
    if (error.isEmpty())
        return true;
    MsgError({}, error);
    return false;
}

// On true facts.DataVersion is filled; on false the user has been told. When a shared folder is
// set but cannot be reached, the user may go on with local data, and the connection is tried once
// more without that folder.
bool TStartUp::ConnectDataStep(TStartFacts &facts) {
    TBoPrgParam &param = SystemApp().PrgParam();
    try {
        param.ConnectData(false);
        facts.DataVersion = param.GetDataVersion(param.GetNetRootDir());
        return true;
    } catch (const Exception &e) {
        // Our engine reports an unreachable folder as a file error: it counts as the engine's.
        const auto *engineError = dynamic_cast<const EDBEngineError *>(&e);
        // The count is tested before the first error is read, since an engine error may carry
        // none.
        if (engineError && engineError->ErrorCount() > 0 &&
            engineError->Errors(0).Category() == kSystemErrorCategory) {
            MsgError({}, QStringLiteral(
                             "Program nelze spustit.\n\nNastala chyba při zavádění knihoven BDE pro práci "
                             "s daty. Doporučujeme znovu\nnainstalovat BDE. Instalační program BDE "
                             "naleznete na distribučním CD\nnebo na internetových stránkách výrobce "
                             "programu.\n\n%1")
                             .arg(e.Message()));
            return false;
        }
        // Without a shared folder there is nothing to fall back from, so the error is only shown.
        if (!param.IsSharedFolderSet()) {
            MsgError({}, settingsFileText(e.Message()));
            return false;
        }
        const QString text =
            QStringLiteral(
                "Nebyla nalezena data programu %1.\n\nDoporučujeme nejprve zajistit dostupnost dat a poté "
                "program spustit znovu.\nPokud program přesto spustíte, budou použita lokální data "
                "programu \na nebude dostupný původní seznam firem.\n\nChcete program ukončit a zajistit "
                "nejprve dostupnost složky s daty?")
                .arg(QDir::toNativeSeparators(param.GetNetRootDir()));
        // Only an explicit No continues with local data; Yes and any other answer end the start.
        if (MsgError({}, text, mb::YESNO) != IDNO)
            return false;
        // This run (and, through the parameters written at shutdown, the next) uses the root.
        param.SetNetFileDir(QString());
        try {
            param.ConnectData(false);
        } catch (const Exception &again) {
            MsgError({}, settingsFileText(again.Message()));
            return false;
        }
        // The version is not read here but set equal to the program's, which makes DecideStart go
        // on to the free space.
        facts.DataVersion = facts.ProgramVersion;
        return true;
    }
}

void TStartUp::SplashPhase() {
    TSystemApp &app = SystemApp();
    TBoPrgParam &param = app.PrgParam();
    m_startCount = CountProgramStart();

    std::unique_ptr<TStartUpSplash> splash = startUpWindows().CreateSplash();
    // The plain base object takes the place of a missing window, so the steps below need no null
    // test.
    if (!splash)
        splash = std::make_unique<TStartUpSplash>();
    const WaitCursor wait;
    // Eight steps follow: the global and the Lsys module, three modules in the loop, the table
    // labels, the main window and the log-on. A cancelled log-on leaves out the last. A step added
    // below must be counted here.
    splash->SetProgress(0, 8);

    QDir().mkpath(param.GetFiltryDir());
    QDir().mkpath(param.GetExportyDir());
    EnsureDatabaseImages(app.RootDir(), *splash);
    CopyMissingImageTables(JoinPath(GetObrazyGDataDir(), QStringLiteral("L")), param.GetGDataLDir());
    InstallMissingFiles(param);

    // A duplicate key on save gets the program's own message in every module.
    app.DataModules().Services.HandleKeyViolation = HandleKeyViolation;
    // The global module first: every other module binds its tables to it.
    auto *dmG = static_cast<TdmG *>(app.DataModules().Install(TDataModuleKind::G, std::make_unique<TdmG>()));
    dmG->dmGCreate();
    dmG->RegisterServices();
    splash->Step();
    app.DataModules().Install(TDataModuleKind::Lsys, std::make_unique<TdmLsys>());
    splash->Step();
    for (const TDataModuleKind kind : {TDataModuleKind::L, TDataModuleKind::C, TDataModuleKind::K}) {
        // A provider may return no module for a kind; the kind is then left out but its step still
        // counts, so the total of eight holds.
        if (std::unique_ptr<TdmAbs> module = (*app.Providers().DataModule(kind))().CreateDataModule(kind))
            app.DataModules().Install(kind, std::move(module));
        splash->Step();
    }
    dmG->NastavPopiskyTabulek(dmG);
    splash->Step();
    startUpWindows().CreateMainWindow();
    splash->Step();

    if (PrihlaseniUzivatele(true)) {
        // The file is chosen by the logged-on user, so it can be opened only after the log-on.
        TExIniFile ini(app.BoUser().GetIniFileName());
        startUpWindows().ShowUser(FirstStart());
        // The unit of the last run, when it is still registered at this station and open to the user.
        std::unique_ptr<TBoFirma> firma;
        const int firmaId = ini.ReadInteger(QStringLiteral("StartUp"), QStringLiteral("FirmaId"), -1);
        if (firmaId > 0) {
            firma = std::make_unique<TBoFirma>(&app.DbFirma());
            firma->SetID(firmaId);
            // Load must come first, as the other two tests ask about the loaded unit. A failed
            // test clears the pointer, and OpenFirma is then called with no unit.
            if (!firma->Load() || !firma->IsRegisteredHere() ||
                !firma->KrokRefusal(TKrokJednotky::Otevreni).isEmpty())
                firma.reset();
        }
        app.Providers().UnitData().OpenFirma(std::move(firma));
        // Restores the suspension on leaving the block, also when loading the toolbars or DoChange
        // throws. Menu refreshing then stays off until Running lifts it.
        struct Resuspend {
            ~Resuspend() { startUpWindows().SuspendMenuRefresh(true); }
        };
        {
            startUpWindows().SuspendMenuRefresh(false);
            const Resuspend resuspend;
            startUpWindows().LoadToolbars(ini);
            app.BoUser().DoChange();
        }
        splash->Step();
    }
    splash->Finish();
    splash.reset();

    // Checked even after a cancelled log-on. True does not end the run at once: it only makes
    // Running skip the main loop.
    m_terminate = CheckBdeSettings(true);
    if (app.BoUser().Prihlasen()) {
        Running();
    } else {
        m_end = TStartEnd::LogOnCancelled;
        startUpWindows().FreeMainWindow();
    }
}

void TStartUp::Running() {
    TSystemApp &app = SystemApp();
    TStartUpWindowsProvider &windows = startUpWindows();
    // Refreshing has been suspended since the beginning of Run, apart from the short spell around
    // the toolbars; here the suspension ends for the main loop.
    windows.SuspendMenuRefresh(false);
    if (FirstStart()) {
        if (!m_env.PrinterInstalled())
            MsgWarning({},
                       QStringLiteral("Není definována žádná tiskárna.\r\nFunkce tisku nebude v programu "
                                      "dostupná, náhled ano.\r\n\r\nDoporučení: v nastavení systému vytvořte "
                                      "libovolnou\r\ntiskárnu (např. s tiskem do souboru). Restartujte "
                                      "program.\r\nFunkce tisku bude poté již dostupná."));
        windows.ShowProgramMap();
        // Right 101 (use) on the entity 130 (the import of older data).
        if (app.BoUser().HasRight(EntitaImport, RightPouzit) && IsVarnelDosFolder(GetVarnel58Dir()))
            windows.RunDataConversion();
    }
    {
        TExIniFile ini(app.BoUser().GetIniFileName());
        windows.RestoreProgramWindows(ini);
        if (auto *dmG = static_cast<TdmG *>(app.DataModules().dmG()))
            dmG->NactiNastaveniModulu(ini);
        windows.RestoreDataWindows(ini);
        const QString active = ini.ReadString(QStringLiteral("StartUp"), QStringLiteral("Active"), {});
        // Last of the restored windows, so that no window restored after it takes its place in
        // front.
        if (!active.isEmpty())
            windows.ActivateWindow(active);
        auto *dmG = static_cast<TdmG *>(app.DataModules().dmG());
        if (dmG && dmG->MaUpozorneni(TDateTime::today()))
            windows.ShowReminders();
    }
    tellUnfinishedCopies();
    windows.FinishStartUp();
    // After changed engine settings only the loop is left out; the unit is still closed and
    // Shutdown still runs.
    if (!m_terminate)
        windows.RunMainLoop();
    // The unit is closed while its user is still logged on, as Shutdown logs off afterwards.
    app.Providers().UnitData().CloseFirma();
    m_end = TStartEnd::Ran;
}

void TStartUp::Shutdown() {
    TSystemApp &app = SystemApp();
    TBoPrgParam &param = app.PrgParam();
    // Temporary report files live in the run's work folder, which goes below; the shared
    // temporary folder is left alone, since other running copies keep their files there.
    shutdownStep("log-off", [&] { app.BoUser().SetPrihlasen(false); });
    // Once this step succeeds the next start does not ask about an abnormal end, even if a later
    // step of the shutdown fails.
    shutdownStep("marker", [&] { param.ClearAppStarted(); });
    shutdownStep("private folders", [&] { param.RemovePrivateDirs(); });
    // Here a shared folder given up in ConnectDataStep reaches the settings file.
    shutdownStep("parameters", [&] { param.Save(); });
    // Only this run's folders and those of runs that provably ended: another copy of the
    // installation may be running on the same work folder.
    shutdownStep("work folders", [&] {
        RemoveStaleRunFolders();
        // rmdir removes only an empty folder, so run folders of other copies keep the work folder
        // in place.
        QDir().rmdir(GetWorkDir());
    });
}
