// Varnel: the accounting program. The root folder of the installation is the first
// command-line argument, else the program's own folder, else (an installed program that cannot
// write there) the user's data folder.
//
// main() makes the program-wide objects and hands the run to the program's assembly
// (ProgramAssembly.h), which registers the subsystems' providers and runs the start-up.

#include "app/varnel/ProgramAssembly.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/LockWaitFeedback.h"
#include "platform/ui/MessageService.h"
#include "system/FolderLayout.h"
#include "system/PrgParam.h"
#include "system/SingleInstance.h"
#include "system/SystemApp.h"

#include <QtCore/QDir>
#include <QtCore/QTextStream>
#include <QtWidgets/QApplication>

#include <optional>

namespace {

// Without a display nobody answers a box: its text goes to the error output and the answer is
// the one that changes nothing (OK where it is the only button, else Cancel or No).
int answerHeadless(const MessageRequest &request) {
    QTextStream(stderr) << request.text << "\n";
    switch (request.flags & mb::TYPEMASK) {
    case mb::OK:
        return IDOK;
    case mb::YESNO:
        return IDNO;
    case mb::ABORTRETRYIGNORE:
        return IDABORT;
    default:
        return IDCANCEL;
    }
}

} // namespace

int main(int argc, char *argv[]) {
    // An error that leaves an event handler is shown and logged there; the program goes on.
    TGuardedApplication app(argc, argv);
    // No display name: the window system would append it to the caption of every dialog.
    QApplication::setApplicationName(TBoPrgParam::GetProductName());
    // Qt's own dialogs and standard buttons in Czech.
    InstallQtTranslations();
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
    } catch (const Exception &e) {
        QTextStream(stderr) << e.Message() << "\n";
        return 1;
    }

    // Without a display the run prepares the data root and ends: nobody could close the window.
    const bool headless = QGuiApplication::platformName() == QLatin1String("offscreen");
    if (headless)
        MessageService::setHandler(answerHeadless);
    bool ran = false;
    const int code = RunProgram(headless, &ran);
    if (headless && ran)
        QTextStream(stdout) << "Datová složka připravena: " << QDir(root).absolutePath() << "\n";
    return code;
}
