#pragma once
// The message-box responder of the tests: answers boxes from a queue in order and records
// them; restores the previous handler when destroyed. A box beyond the queue fails the test
// at once, also when the code under test swallows the exception that ends it (a
// catch (std::exception) around the call); answers still queued at the end fail it too. A hook
// set with beforeAnswer runs for each box between taking its answer and returning it (a box
// shown modal, as on the screen).

#include "platform/ui/MessageService.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <stdexcept>
#include <vector>

class ScriptedResponder {
public:
    explicit ScriptedResponder(std::initializer_list<int> answers = {}) : m_answers(answers) {
        m_previous = MessageService::setHandler(handler());
    }
    // Answers the boxes of the application object now current too (one installed after this
    // responder was made starts without a handler).
    void install() { MessageService::setHandler(handler()); }
    ~ScriptedResponder() {
        MessageService::setHandler(std::move(m_previous));
        if (!m_answers.empty())
            ADD_FAILURE() << m_answers.size() << " scripted answer(s) unused; boxes shown: "
                          << texts().join(QStringLiteral(" | ")).toStdString();
    }
    ScriptedResponder(const ScriptedResponder &) = delete;
    ScriptedResponder &operator=(const ScriptedResponder &) = delete;

    void push(int answer) { m_answers.push_back(answer); }
    void beforeAnswer(std::function<void(const MessageRequest &)> hook) { m_beforeAnswer = std::move(hook); }
    const std::vector<MessageRequest> &shown() const { return m_shown; }
    QStringList texts() const {
        QStringList out;
        for (const auto &r : m_shown)
            out << r.text;
        return out;
    }
    bool exhausted() const { return m_answers.empty(); }

private:
    MessageService::Handler handler() {
        return [this](const MessageRequest &r) {
            m_shown.push_back(r);
            if (m_answers.empty()) {
                ADD_FAILURE() << "unexpected message box: " << r.text.toStdString();
                throw std::logic_error("unexpected message box: " + r.text.toStdString());
            }
            const int a = m_answers.front();
            m_answers.pop_front();
            if (m_beforeAnswer)
                m_beforeAnswer(r);
            return a;
        };
    }

    std::deque<int> m_answers;
    std::vector<MessageRequest> m_shown;
    std::function<void(const MessageRequest &)> m_beforeAnswer;
    MessageService::Handler m_previous;
};
