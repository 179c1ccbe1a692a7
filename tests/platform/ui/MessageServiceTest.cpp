#include "platform/ui/MessageService.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/WidgetApp.h"

#include <QtCore/QTimer>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Runs `act` on the next message box once it is shown (the box is modal, so the check has
// to run inside its event loop).
void onNextBox(std::function<void(QMessageBox *)> act) {
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (box && box->isVisible()) {
                timer->stop();
                timer->deleteLater();
                act(box);
                return;
            }
        }
    });
    timer->start();
}

QStringList buttonTexts(const QMessageBox *box) {
    QStringList texts;
    for (const QAbstractButton *b : box->buttons())
        texts << b->text();
    std::sort(texts.begin(), texts.end());
    return texts;
}

QAbstractButton *buttonNamed(const QMessageBox *box, const QString &text) {
    for (QAbstractButton *b : box->buttons())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

TEST(MessageService, WindowsFlagsMapToButtonsIconAndAnswer) {
    if (!widgetApp())
        GTEST_SKIP() << "a non-GUI application object runs";
    struct Case {
        unsigned flags;
        QStringList buttons; // sorted
        QString defaultButton;
        QString escapeButton; // empty: none
        QMessageBox::Icon icon;
        QString press; // empty: close the box
        int answer;
    } cases[] = {
        {mb::OK | mb::ICONERROR, {"OK"}, "OK", "OK", QMessageBox::Critical, "OK", IDOK},
        {mb::OKCANCEL | mb::DEFBUTTON2 | mb::ICONWARNING,
         {"&Storno", "OK"},
         "&Storno",
         "&Storno",
         QMessageBox::Warning,
         "OK",
         IDOK},
        {mb::YESNO | mb::ICONQUESTION, {"&Ano", "&Ne"}, "&Ano", "", QMessageBox::Question, "&Ne", IDNO},
        {mb::YESNO | mb::DEFBUTTON2 | mb::ICONQUESTION,
         {"&Ano", "&Ne"},
         "&Ne",
         "",
         QMessageBox::Question,
         "&Ano",
         IDYES},
        {mb::YESNOCANCEL | mb::SYSTEMMODAL | mb::ICONINFORMATION,
         {"&Ano", "&Ne", "&Storno"},
         "&Ano",
         "&Storno",
         QMessageBox::Information,
         "",
         IDCANCEL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        bool seen = false;
        onNextBox([&](QMessageBox *box) {
            seen = true;
            EXPECT_EQ(box->windowTitle(), "Titulek");
            EXPECT_EQ(box->text(), "Řádek 1\nŘádek 2\n");
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            EXPECT_EQ(buttonTexts(box), c.buttons);
            ASSERT_NE(box->defaultButton(), nullptr);
            EXPECT_EQ(box->defaultButton()->text(), c.defaultButton);
            EXPECT_EQ(box->escapeButton() ? box->escapeButton()->text() : QString(), c.escapeButton);
            EXPECT_EQ(box->icon(), c.icon);
            EXPECT_EQ(bool(box->windowFlags() & Qt::WindowStaysOnTopHint), bool(c.flags & mb::SYSTEMMODAL));
            if (c.press.isEmpty())
                box->reject();
            else
                buttonNamed(box, c.press)->click();
        });
        EXPECT_EQ(MessageService::showWidget({"Řádek 1\r\nŘádek 2\r\n", "Titulek", c.flags}), c.answer);
        EXPECT_TRUE(seen);
    }
}

// The responder is what every other test relies on to notice a box: it must fail the test
// even when the code under test swallows the exception that ends the box.
TEST(ScriptedResponder, FailsOnAnUnexpectedBoxEvenInsideACatchBlock) {
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedResponder responder{IDYES};
            EXPECT_EQ(MessageService::show("První otázka", QString(), mb::YESNO), IDYES);
            try {
                MessageService::show("Nečekaná chyba", QString(), mb::OK);
            } catch (const std::exception &) {
                // code that reports nothing further
            }
        },
        "unexpected message box: Nečekaná chyba");
}

TEST(ScriptedResponder, FailsWhenScriptedAnswersAreLeftUnused) {
    EXPECT_NONFATAL_FAILURE({ ScriptedResponder responder({IDOK, IDNO}); }, "2 scripted answer(s) unused");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedResponder responder({IDOK, IDNO});
            MessageService::show("Jediná", QString(), mb::OK);
        },
        "1 scripted answer(s) unused; boxes shown: Jediná");
}

// The door itself has no widgets: without a handler it needs the program's application object
// to show a box. Any other application object (a plain QApplication, or none) refuses the box
// at once rather than waiting for a click nobody makes, and the door's window calls do nothing.
TEST(MessageService, WithoutAHandlerOnlyTheProgramsApplicationPresentsBoxes) {
    widgetApp();
    ASSERT_EQ(MessageService::presenter(), nullptr) << "the test program runs a plain QApplication";
    const MessageService::Handler previous = MessageService::setHandler(nullptr);
    EXPECT_THROW(MessageService::show("Otázka bez okna", QString(), mb::YESNO), std::logic_error);
    EXPECT_NO_THROW(MessageService::bringToFront());
    EXPECT_NO_THROW(MessageService::beep());
    MessageService::setHandler(previous);
}
