#pragma once
// The fixture of the log-on dialog and the users manager: an application object of its own
// with the shared global tables (the administrator "Správce" with full rights), a main window
// with a workspace as the forms host, and scripted answers to modal windows: each queued
// answer drives one window (fills its edits, clicks its buttons) and returns its result; a
// window beyond the queue fails the test.

#include "forms/FormAbs.h"
#include "forms/FormsHost.h"
#include "forms/FormsSetup.h"
#include "lib/AskValue.h"
#include "platform/ui/DialogService.h"
#include "system/PrgParam.h"
#include "system/SystemApp.h"
#include "system/Users.h"
#include "tests/system/SystemAppFixture.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>

#include <deque>
#include <functional>

class ModalAnswers {
public:
    using Answer = std::function<int(TfmAbs &)>;
    ModalAnswers() {
        m_previous = DialogService::setHandler([this](QWidget &window) {
            m_shown << window.objectName();
            auto *form = qobject_cast<TfmAbs *>(&window);
            if (m_answers.empty() || !form) {
                ADD_FAILURE() << "unexpected modal window " << window.objectName().toStdString();
                if (!form)
                    return 0;
                form->SetModalResult(mrCancel);
                return form->ModalResult();
            }
            Answer answer = std::move(m_answers.front());
            m_answers.pop_front();
            return answer(*form);
        });
    }
    ~ModalAnswers() {
        DialogService::setHandler(std::move(m_previous));
        if (!m_answers.empty())
            ADD_FAILURE() << m_answers.size() << " modal answer(s) unused";
    }
    ModalAnswers(const ModalAnswers &) = delete;
    ModalAnswers &operator=(const ModalAnswers &) = delete;
    void push(Answer answer) { m_answers.push_back(std::move(answer)); }
    const QStringList &shown() const { return m_shown; }

    // Helpers of the answers.
    static void SetText(TfmAbs &form, const char *name, const QString &text) {
        auto *edit = form.findChild<QLineEdit *>(QLatin1String(name));
        ASSERT_NE(edit, nullptr) << name;
        // As typed: the dialog follows its edits' user changes.
        edit->selectAll();
        edit->insert(text);
    }
    static QString Text(TfmAbs &form, const char *name) {
        auto *edit = form.findChild<QLineEdit *>(QLatin1String(name));
        return edit ? edit->text() : QStringLiteral("<none>");
    }
    static void Click(TfmAbs &form, const char *name) {
        auto *button = form.findChild<QAbstractButton *>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }

private:
    std::deque<Answer> m_answers;
    QStringList m_shown;
    DialogService::Handler m_previous;
};

// A double click on the list's current line (none without one).
inline void DoubleClick(QListWidget *list) {
    if (QListWidgetItem *item = list->currentItem())
        emit list->itemDoubleClicked(item);
}

// The main window's workspace; the user and station of the application object.
class UsersTestHost : public TFormsHost {
public:
    UsersTestHost() {
        frame.resize(840, 640);
        area = new QMdiArea(&frame);
        frame.setCentralWidget(area);
        frame.show();
        SetWorkspace(area);
    }
    QMainWindow frame;
    QMdiArea *area = nullptr;
};

class UsersFormsTest : public SystemAppTest {
protected:
    void SetUp() override {
        SystemAppTest::SetUp();
        RegisterForms();
        MakeGlobalFolder();
        TBoUser admin(&SystemApp().DbUser());
        admin.MakeDefaultAdmin();
        ASSERT_EQ(admin.Save(), 1);
        host = std::make_unique<UsersTestHost>();
        previousHost = SetFormsHost(host.get());
    }
    void TearDown() override {
        for (QMdiSubWindow *sub : host->area->subWindowList())
            sub->close();
        Settle();
        SystemApp().BoUser().SetPrihlasen(false);
        SetFormsHost(previousHost);
        host.reset();
        SystemAppTest::TearDown();
    }
    static void Settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // A stored user with a password (empty: none) and the rights of a new user, or none.
    qint32 AddUser(const QString &name, const QString &password = QString(), bool defaultRights = true) {
        TBoUser user(&SystemApp().DbUser());
        user.SetUserName(name);
        user.SetDisplayName(name + QStringLiteral(" Nováková"));
        if (defaultRights)
            user.GrantDefaultRights(kFirmaSpolecne);
        if (!password.isEmpty())
            user.SetPassword(password);
        return user.Save();
    }
    void SetAdminPassword(const QString &password) {
        TBoUser admin(&SystemApp().DbUser());
        admin.SetID(1);
        ASSERT_TRUE(admin.Load());
        admin.SetPassword(password);
        ASSERT_EQ(admin.Save(), 1);
    }
    // Makes the user current and logged on, as a successful log-on leaves it.
    void LogOnAs(qint32 id) {
        SystemApp().BoUser().SetPrihlasen(false);
        auto user = std::make_unique<TBoUser>(&SystemApp().DbUser());
        user->SetID(id);
        ASSERT_TRUE(user->Load());
        SystemApp().SetBoUser(std::move(user));
        SystemApp().BoUser().SetPrihlasen(true);
    }

    std::unique_ptr<UsersTestHost> host;
    TFormsHost *previousHost = nullptr;
};
