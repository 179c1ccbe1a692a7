/*
 * Delivers the enter notification from a control to its form and turns exceptions into message
 * boxes. Both notify functions find the receiver through FormOf; the form reacts inside the call
 * when sent, later from the event loop when posted. RunGuarded hands what it catches to
 * ShowException.
 */
#include "platform/ui/ControlEvents.h"

#include "platform/core/Exceptions.h"
#include "platform/ui/ErrorJournal.h"
#include "platform/ui/MessageService.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QMdiSubWindow>

namespace {

// The control's form: the widget inside an MDI sub-window, else the top-level window.
QWidget *FormOf(QWidget *control) {
    // Starts at the control itself, so one placed directly in a sub-window is its own form.
    for (QWidget *w = control; w; w = w->parentWidget())
        if (qobject_cast<QMdiSubWindow *>(w->parentWidget()))
            return w;
    return control->window();
}

} // namespace

void SendEnterNotify(QWidget *control) {
    if (!control)
        return;
    TEnterNotifyEvent event(control);
    QCoreApplication::sendEvent(FormOf(control), &event);
}

void PostEnterNotify(QWidget *control) {
    // Qt deletes a posted event, hence the heap; Control() turns null if the control dies before
    // delivery.
    if (control)
        QCoreApplication::postEvent(FormOf(control), new TEnterNotifyEvent(control));
}

void ShowException(const std::exception &error) {
    if (dynamic_cast<const EAbort *>(&error))
        return;
    // The journal records the error before the box waits for the user.
    ErrorJournal().ErrorShown(error);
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
        // A silent abort also returns false.
        return false;
    }
}
