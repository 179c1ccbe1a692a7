#pragma once
// Events and error handling shared by the data controls and their forms.
//
// The enter notification: after the Enter key a data control tells its form that the user
// confirmed the control (the form may react, e.g. look a code up). The edit sends it (the form
// handles it before the key handling ends); the check box and the radio group post it.

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <exception>
#include <functional>

class TEnterNotifyEvent : public QEvent {
public:
    static constexpr QEvent::Type EventType = QEvent::Type(QEvent::User + 1);
    explicit TEnterNotifyEvent(QWidget *control) : QEvent(EventType), m_control(control) {}
    QWidget *Control() const { return m_control; }

private:
    QPointer<QWidget> m_control;
};

// The form that receives the notification: the window inside the control's MDI sub-window, else
// the control's top-level window.
void SendEnterNotify(QWidget *control);
void PostEnterNotify(QWidget *control);

// Shows an error that ended a user's action: the silent abort shows nothing, every other
// error its message in an error box. Qt event handlers must not let exceptions through, so
// every handler that runs dataset operations ends in this.
void ShowException(const std::exception &error);
// Runs an action; an error is shown (above) and false returned.
bool RunGuarded(const std::function<void()> &action);
