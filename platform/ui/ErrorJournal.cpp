#include "platform/ui/ErrorJournal.h"

#include "platform/ui/GuardedApplication.h"

TErrorJournalProvider &ErrorJournal() {
    static TNullErrorJournal none; // stateless: the answer when no application object serves one
    if (auto *app = qobject_cast<TGuardedApplication *>(QCoreApplication::instance()))
        return app->ErrorJournalProvider();
    return none;
}
