#pragma once
// TGuardedApplication: the QApplication of the program and of the window tests. An exception
// that leaves an event handler (a click, a key, a timer, a queued call) stops at the event loop:
// it is logged, shown through ShowException, and the program goes on with its windows and data
// as the handler left them (a dataset in edit stays in edit; nothing is cancelled for it).
// Nested loops (modal windows) are guarded the same way, since every event passes notify.
// Each event from the loop and each input begins an operation (platform/db/Operation.h).
// It is also what shows the message door's real boxes (MessagePresenter).

#include "platform/ui/ErrorJournal.h"
#include "platform/ui/MessageService.h"

#include <QtWidgets/QApplication>

class TGuardedApplication : public QApplication, public MessagePresenter {
    Q_OBJECT
public:
    TGuardedApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    int PresentMessage(const MessageRequest &request) override;
    void BringToFront() override;
    void Beep() override;

    // The journal of shown errors (ErrorJournal.h): the registered one, else the null one.
    TErrorJournalProvider &ErrorJournalProvider();
    // Registers the journal, which stays alive while registered (nullptr: the null one again);
    // returns the one registered before.
    TErrorJournalProvider *RegisterErrorJournal(TErrorJournalProvider *journal);

private:
    TNullErrorJournal m_nullErrorJournal;
    TErrorJournalProvider *m_errorJournal = nullptr;
    int m_notifyDepth = 0; // events of the main thread being handled, each inside the one before
};
