#include "platform/ui/MessageService.h"

#include "platform/core/Application.h"

#include <QtCore/QCoreApplication>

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
