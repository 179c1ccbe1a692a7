#pragma once
// The one door through which the program shows message boxes and asks modal questions.
//
// In the program the handler shows a QMessageBox. Tests install their own handler (the
// scripted responder of the test support answers in order and records every box; a box nobody
// expected fails the test). Logic never needs a display: the door itself uses no widgets, and
// the real boxes come from the program's application object (TGuardedApplication), which is
// the MessagePresenter the door finds when no handler is installed.
//
// Flags and answers use the Windows message-box numbers, which callers test for.

#include <QtCore/QString>

#include <functional>

namespace mb {
// Button sets
constexpr unsigned OK = 0x0;
constexpr unsigned OKCANCEL = 0x1;
constexpr unsigned ABORTRETRYIGNORE = 0x2;
constexpr unsigned YESNOCANCEL = 0x3;
constexpr unsigned YESNO = 0x4;
constexpr unsigned RETRYCANCEL = 0x5;
constexpr unsigned TYPEMASK = 0xF;
// Icons
constexpr unsigned ICONERROR = 0x10; // also MB_ICONHAND, MB_ICONSTOP
constexpr unsigned ICONQUESTION = 0x20;
constexpr unsigned ICONWARNING = 0x30;     // also MB_ICONEXCLAMATION
constexpr unsigned ICONINFORMATION = 0x40; // also MB_ICONASTERISK
constexpr unsigned ICONMASK = 0xF0;
// Default button
constexpr unsigned DEFBUTTON1 = 0x000;
constexpr unsigned DEFBUTTON2 = 0x100;
constexpr unsigned DEFBUTTON3 = 0x200;
constexpr unsigned DEFMASK = 0xF00;
// Modality
constexpr unsigned SYSTEMMODAL = 0x1000;
} // namespace mb

// Answers (button identifiers)
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct MessageRequest {
    QString text;
    QString caption; // empty: the application title
    unsigned flags = mb::OK;
};

// Shows the real boxes. The program's QApplication is one; the door finds it as the running
// application object, so that code without widgets can show boxes with no registration.
class MessagePresenter {
public:
    virtual int PresentMessage(const MessageRequest &request) = 0;
    // Brings the program's window to the front (after a question answered in a box).
    virtual void BringToFront() = 0;
    // The system's warning sound.
    virtual void Beep() = 0;

protected:
    ~MessagePresenter() = default;
};

class MessageService {
public:
    using Handler = std::function<int(const MessageRequest &)>;

    // Shows a box and returns the identifier of the button pressed. From a worker thread the
    // application's thread shows it while the worker waits.
    static int show(const MessageRequest &request);
    static int show(const QString &text, const QString &caption, unsigned flags);

    // Replaces the handler; returns the previous one. An empty handler restores the
    // default (the running presenter's box, otherwise an error).
    static Handler setHandler(Handler handler);

    // The running application object when it presents boxes, else null.
    static MessagePresenter *presenter();
    // What the presenter does, and nothing without one (no window to raise, no sound).
    static void bringToFront();
    static void beep();

    // The QMessageBox handler used by the program (with the widgets of platform/ui).
    static int showWidget(const MessageRequest &request);
};
