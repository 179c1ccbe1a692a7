// Varnel: the accounting program. The root folder of the installation is the first
// command-line argument, else the program's own folder, else (an installed program that cannot
// write there) the user's data folder.

#include "forms/FormLogon.h"
#include "forms/FormMain.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/LockWaitFeedback.h"
#include "system/CreateTables.h"
#include "system/DataModules.h"
#include "system/DmG.h"
#include "system/FolderLayout.h"
#include "system/PrgParam.h"
#include "system/SingleInstance.h"
#include "system/SystemApp.h"
#include "system/Users.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QTextStream>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>

#include <optional>

namespace {
// Until the splash window exists, the image builder reports to the console.
class ConsoleProgress : public ImageProgressBar {
public:
    void AddMax(int count) override { m_max += count; }
    void Step() override { QTextStream(stdout) << "  " << ++m_pos << "/" << m_max << "\n"; }

private:
    int m_max = 0;
    int m_pos = 0;
};

bool HasDisplay() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// The main window, with the steps of the start-up that exist so far, until the user closes it.
void RunMainWindow() {
    QPointer<TfmMain> fmMain = CreateForm<TfmMain>();
    fmMain->NastavTitulek();
    fmMain->NactiNastaveniPanelu();
    fmMain->PrivestDoPopredi();
    fmMain->AktualizujMenu();
    fmMain->PouzijPotvrzovani();
    QApplication::exec();
    delete fmMain.data();
}
} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(TBoPrgParam::GetProductName());
    QApplication::setApplicationDisplayName(TBoPrgParam::GetProductName());
    // The program-wide objects go before the application object does.
    const struct AppObjectsRelease {
        ~AppObjectsRelease() { SetSystemApp(nullptr); }
    } releaseAppObjects;
    // Waits for other stations' locks keep the window painting and show the wait cursor; set
    // into the application object once it is installed.
    std::optional<TLockWaitFeedback> lockWaitFeedback;

    const QStringList args = QCoreApplication::arguments();
    const QString root = ResolveRootDir(args.mid(1), QCoreApplication::applicationFilePath());
    if (!QDir().mkpath(root)) {
        QTextStream(stderr) << "Nelze vytvořit kořenovou složku " << root << "\n";
        return 1;
    }
    try {
        // The program-wide objects: the single-instance manager first, then the parameters.
        SetSystemApp(std::make_unique<TSystemApp>(root, QCoreApplication::applicationFilePath()));
        lockWaitFeedback.emplace();
        SystemApp().SetInstanceManager(
            std::make_unique<TInstanceManager>(QCoreApplication::applicationFilePath()));
        SystemApp().PrgParam().Load();
        // The empty database images are built once, when the installation has none yet.
        if (!QDir(root).exists(QStringLiteral("DATAPRG/OBRAZY/GDATA"))) {
            QTextStream(stdout) << "Vytvářím prázdné databáze...\n";
            ConsoleProgress progress;
            BuildDatabaseImages(root, progress);
        }
        // The data connection of this run and the log-on; at the end the user is logged off and
        // the run's folders (and those of crashed runs) go.
        TBoPrgParam &param = SystemApp().PrgParam();
        param.ConnectData(false);
        // The global data module comes first: every later module binds its tables to it.
        auto *dmG = static_cast<TdmG *>(
            SystemApp().DataModules().Install(TDataModuleKind::G, std::make_unique<TdmG>()));
        dmG->dmGCreate();
        dmG->RegisterServices();
        RegisterLogonDialog();
        // With a display the program runs in its main window until the user closes it.
        if (!PrihlaseniUzivatele(true))
            QTextStream(stderr) << "Uživatel nebyl přihlášen.\n";
        else if (HasDisplay())
            RunMainWindow();
        SystemApp().BoUser().SetPrihlasen(false);
        param.RemovePrivateDirs();
        RemoveStaleRunFolders();
        param.Save();
    } catch (const Exception &e) {
        QTextStream(stderr) << e.Message() << "\n";
        return 1;
    }
    QTextStream(stdout) << "Datová složka připravena: " << QDir(root).absolutePath() << "\n";
    return 0;
}
