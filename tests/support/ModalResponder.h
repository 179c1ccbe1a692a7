#pragma once
// A message-box responder that behaves as a box on the screen does: each box is shown modal,
// takes the focus from the widget that had it and runs its own event loop (where the widgets
// closed meanwhile are deleted) before it is answered from the queue. It restores the previous
// handler when destroyed; a box beyond the queue fails the test, as do answers left unused.

#include "platform/ui/MessageService.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

class ModalResponder {
public:
    explicit ModalResponder(std::initializer_list<int> answers = {}) : m_answers(answers) {
        m_previous = MessageService::setHandler([this](const MessageRequest &r) {
            m_texts << r.text;
            if (m_answers.empty()) {
                ADD_FAILURE() << "unexpected message box: " << r.text.toStdString();
                throw std::logic_error("unexpected message box: " + r.text.toStdString());
            }
            const int answer = m_answers.front();
            m_answers.pop_front();
            // Over the active window, which has the focus back when the box goes.
            QWidget *owner = QApplication::activeWindow();
            QMessageBox box(QMessageBox::Question, r.caption, r.text, QMessageBox::Yes | QMessageBox::No,
                            owner);
            // Answered once the box is up and active: the focus has left the caller's widget.
            QTimer::singleShot(30, &box, [&box] { box.done(QMessageBox::Yes); });
            box.exec();
            if (owner) {
                box.hide();
                QApplication::setActiveWindow(owner);
            }
            return answer;
        });
    }
    ~ModalResponder() {
        MessageService::setHandler(std::move(m_previous));
        if (!m_answers.empty())
            ADD_FAILURE() << m_answers.size() << " answer(s) unused; boxes shown: "
                          << m_texts.join(QStringLiteral(" | ")).toStdString();
    }
    ModalResponder(const ModalResponder &) = delete;
    ModalResponder &operator=(const ModalResponder &) = delete;

    void push(int answer) { m_answers.push_back(answer); }
    const QStringList &texts() const { return m_texts; }

private:
    std::deque<int> m_answers;
    QStringList m_texts;
    MessageService::Handler m_previous;
};

// Presses the key in the widget (only the press: its release goes to whatever has the focus
// then) with the box it brings answered (0: none expected), and lets the widgets closed
// meanwhile go.
inline void PressAnswered(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers mods, int answer) {
    ModalResponder boxes;
    if (answer)
        boxes.push(answer);
    QTest::keyPress(widget, key, mods);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
