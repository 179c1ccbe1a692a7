#include "platform/ui/ControlEvents.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/MessageService.h"

#include <QtCore/QCoreApplication>

void SendEnterNotify(QWidget *control) {
    if (!control)
        return;
    TEnterNotifyEvent event(control);
    QCoreApplication::sendEvent(control->window(), &event);
}

void PostEnterNotify(QWidget *control) {
    if (control)
        QCoreApplication::postEvent(control->window(), new TEnterNotifyEvent(control));
}

void ShowException(const std::exception &error) {
    if (dynamic_cast<const EAbort *>(&error))
        return;
    const auto *own = dynamic_cast<const Exception *>(&error);
    const QString text = own ? own->Message() : QString::fromUtf8(error.what());
    MessageService::show(text, QString(), mb::ICONERROR);
}

bool RunGuarded(const std::function<void()> &action) {
    try {
        action();
        return true;
    } catch (const std::exception &error) {
        ShowException(error);
        return false;
    }
}
