#include "platform/ui/GuardedApplication.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Operation.h"
#include "platform/ui/ControlEvents.h"
#include "platform/ui/Logging.h"
#include "platform/ui/MessageService.h"

#include <QtCore/QThread>
#include <QtWidgets/QWidget>

#include <utility>

namespace {

QString ReceiverName(QObject *receiver) {
    if (!receiver)
        return QStringLiteral("?");
    const QString name = receiver->objectName();
    const QString cls = QString::fromLatin1(receiver->metaObject()->className());
    return name.isEmpty() ? cls : cls + u' ' + name;
}

} // namespace

TGuardedApplication::TGuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TGuardedApplication::notify(QObject *receiver, QEvent *event) {
    const int type = event ? int(event->type()) : 0;
    // Each event the main loop hands out, and each input (a modal window's too), is a new thing
    // the program does: its searches take in what other stations stored before it. Events that a
    // handler sends on its way belong to that handler's operation. The data live on the main
    // thread; another thread's events (the instance manager's listener) touch none of them.
    int *const depth = QThread::currentThread() == thread() ? &m_notifyDepth : nullptr;
    if (depth && (*depth == 0 || (event && event->spontaneous())))
        BeginOperation();
    const struct Nesting {
        int *depth;
        explicit Nesting(int *d) : depth(d) {
            if (depth)
                ++*depth;
        }
        ~Nesting() {
            if (depth)
                --*depth;
        }
    } nesting(depth);
    try {
        return QApplication::notify(receiver, event);
    } catch (const EAbort &) {
        // The silent abort ends the action and says nothing.
    } catch (const std::exception &error) {
        const auto *own = dynamic_cast<const Exception *>(&error);
        qCWarning(lcUi).noquote() << "Chyba v obsluze události" << type << "pro" << ReceiverName(receiver)
                                  << ":" << (own ? own->Message() : QString::fromUtf8(error.what()));
        ShowException(error);
    } catch (...) {
        qCWarning(lcUi).noquote() << "Neznámá chyba v obsluze události" << type << "pro"
                                  << ReceiverName(receiver);
        MessageService::show(QStringLiteral("Nastala neznámá chyba."), QString(), mb::ICONERROR);
    }
    return false;
}

int TGuardedApplication::PresentMessage(const MessageRequest &request) {
    return MessageService::showWidget(request);
}

void TGuardedApplication::BringToFront() {
    QWidget *window = activeWindow();
    if (!window) {
        for (QWidget *w : topLevelWidgets())
            if (w->isVisible() && !w->isMinimized() && w->windowType() == Qt::Window) {
                window = w;
                break;
            }
    }
    if (window) {
        window->raise();
        window->activateWindow();
    }
}

void TGuardedApplication::Beep() {
    beep();
}

TErrorJournalProvider &TGuardedApplication::ErrorJournalProvider() {
    return m_errorJournal ? *m_errorJournal : m_nullErrorJournal;
}

TErrorJournalProvider *TGuardedApplication::RegisterErrorJournal(TErrorJournalProvider *journal) {
    return std::exchange(m_errorJournal, journal);
}
