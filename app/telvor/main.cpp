// Telvor: the telephone-number conversion tool of the accounting program. It lives in the UTILS
// folder of an installation, beside its area-code table "Kordan.dat"; it finds the installation
// from there (or from the folder chosen in its menu) and converts the numbers of the units'
// address books.

#include "platform/ui/GuardedApplication.h"
#include "platform/ui/LockWaitFeedback.h"
#include "telvor/FormTelvor.h"

#include <QtWidgets/QApplication>

int main(int argc, char *argv[]) {
    // An error that leaves an event handler (the engine's, say) is shown in the default error
    // box; the window goes on.
    TGuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Telvor"));
    // Another station's lock is waited for with the wait cursor.
    const TLockWaitFeedback lockWaitFeedback;
    telvor::TfmMain window(QCoreApplication::applicationDirPath());
    window.show();
    return app.exec();
}
