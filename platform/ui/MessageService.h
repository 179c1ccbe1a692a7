#pragma once
// The one door through which the program shows message boxes and asks modal questions.
//
// In the program the handler shows a QMessageBox. Tests install a ScriptedResponder that
// answers in order and records every box; a box nobody expected throws, which fails the
// test. Logic never needs a display.
//
// Flags and answers use the Windows message-box numbers, which callers test for.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <deque>
#include <functional>
#include <vector>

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
constexpr unsigned ICONWARNING = 0x30; // also MB_ICONEXCLAMATION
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

class MessageService {
public:
    using Handler = std::function<int(const MessageRequest &)>;

    // Shows a box and returns the identifier of the button pressed.
    static int show(const MessageRequest &request);
    static int show(const QString &text, const QString &caption, unsigned flags);

    // Replaces the handler; returns the previous one. An empty handler restores the
    // default (a QMessageBox when a QApplication runs, otherwise an error).
    static Handler setHandler(Handler handler);

    // The QMessageBox handler used by the program.
    static int showWidget(const MessageRequest &request);
};

// Test responder: answers boxes from a queue and records them; restores the previous
// handler when destroyed. A box beyond the queue throws std::logic_error.
class ScriptedResponder {
public:
    explicit ScriptedResponder(std::initializer_list<int> answers = {});
    ~ScriptedResponder();
    ScriptedResponder(const ScriptedResponder &) = delete;
    ScriptedResponder &operator=(const ScriptedResponder &) = delete;

    void push(int answer) { m_answers.push_back(answer); }
    const std::vector<MessageRequest> &shown() const { return m_shown; }
    QStringList texts() const;
    bool exhausted() const { return m_answers.empty(); }

private:
    std::deque<int> m_answers;
    std::vector<MessageRequest> m_shown;
    MessageService::Handler m_previous;
};
