/*
 * Routes a message request to whoever can answer it: first onto the application's thread, then to
 * the installed handler, then to the application object as presenter, and failing those to an
 * exception. The handler lives in the current application's state, so setHandler and show reach
 * the same slot through currentMessageHandler.
 */
#include "platform/ui/MessageService.h"

#include "platform/core/Application.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <stdexcept>

namespace {

// The handler installed in the application object (empty: real message boxes).
struct MessageHandlerSlot {
    MessageService::Handler handler;
};

MessageService::Handler &currentMessageHandler() {
    return CurrentApplication().State<MessageHandlerSlot>().handler;
}

} // namespace

int MessageService::show(const MessageRequest &request) {
    // A box asked for by a worker thread is shown by the application's thread, which the
    // worker waits for.
    QCoreApplication *app = QCoreApplication::instance();
    // The thread test also keeps the nested show from queuing again: it runs on the application's
    // thread, where a blocking queued call to itself would deadlock. The answer may be captured by
    // reference because the worker stays in invokeMethod until the lambda is done.
    if (app && QThread::currentThread() != app->thread()) {
        int answer = 0;
        QMetaObject::invokeMethod(
            app, [&] { answer = show(request); }, Qt::BlockingQueuedConnection);
        return answer;
    }
    if (currentMessageHandler())
        return currentMessageHandler()(request);
    if (MessagePresenter *shown = presenter())
        return shown->PresentMessage(request);
    throw std::logic_error("message box without a window: " + request.text.toStdString());
}

int MessageService::show(const QString &text, const QString &caption, unsigned flags) {
    return show(MessageRequest{text, caption, flags});
}

MessageService::Handler MessageService::setHandler(Handler handler) {
    Handler previous = std::move(currentMessageHandler());
    currentMessageHandler() = std::move(handler);
    return previous;
}

MessagePresenter *MessageService::presenter() {
    return dynamic_cast<MessagePresenter *>(QCoreApplication::instance());
}

void MessageService::bringToFront() {
    if (MessagePresenter *shown = presenter())
        shown->BringToFront();
}

void MessageService::beep() {
    if (MessagePresenter *shown = presenter())
        shown->Beep();
}
