/*
 * Checks the message functions at two levels. With a ScriptedResponder in place no window opens:
 * the test supplies the answers and inspects the caption, text and flags that reached it. The key
 * tests open a real QMessageBox instead, and because that call blocks until the box is answered,
 * PressOnNextBox has to be armed before it. The fixture sets the application display name, which
 * the tests expect as the caption wherever an empty one is passed.
 */
#include "lib/MessageBoxes.h"
#include "platform/ui/MessageService.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include "tests/support/ScriptedResponder.h"
#include "tests/support/WidgetApp.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Presses the key on the next message box once it is shown (the box is modal: the key goes in
// from its own event loop), and keeps the box's text.
void PressOnNextBox(Qt::Key key, QString *shownText = nullptr) {
    // On the heap because it must outlive this function; it deletes itself once a box has been
    // found, and until then it keeps polling.
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, key, shownText] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                // Stopped before the key goes in, so a further tick cannot press it again. The
                // deletion is deferred because this lambda runs inside the timer's own signal.
                timer->stop();
                timer->deleteLater();
                // Read before the key press, which may close the box.
                if (shownText)
                    *shownText = box->text();
                QTest::keyClick(box, key);
                return;
            }
    });
    timer->start();
}

} // namespace

class MessageBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        widgetApp();
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Varnel"));
    }
};

TEST_F(MessageBoxes, EachKindAddsItsIconAndUsesTheCaptionRule) {
    using Box = int (*)(const QString &, const QString &, unsigned);
    // The icon is ORed into the caller's flags and the other bits stay: 0x101 with the warning
    // icon 0x30 gives 0x131.
    struct Case {
        Box box;
        QString caption;
        unsigned flags;
        QString shownCaption;
        unsigned shownFlags;
    } cases[] = {
        {MsgError, "", 0, "Varnel", 0x10},
        {MsgWarning, "Uložení", 0x101, "Uložení", 0x131},
        {MsgInfo, "", 1, "Varnel", 0x41},
        {MsgQuestion, "Smazání", 0x104, "Smazání", 0x124},
        {MsgQuestion, "", 0x1003, "Varnel", 0x1023},
    };
    for (const Case &c : cases) {
        // A new responder for each case keeps shown() at one entry. IDNO comes back even where the
        // flags offer no such button, so the answer is passed through unchanged.
        ScriptedResponder responder{IDNO};
        EXPECT_EQ(c.box(c.caption, "Text", c.flags), IDNO);
        ASSERT_EQ(responder.shown().size(), 1u);
        EXPECT_EQ(responder.shown()[0].caption, c.shownCaption);
        EXPECT_EQ(responder.shown()[0].flags, c.shownFlags);
        EXPECT_EQ(responder.shown()[0].text, "Text");
    }
    // A single space is not empty, so the application name does not replace it.
    EXPECT_EQ(MsgCaption(" "), " ");
}

TEST_F(MessageBoxes, ListsShowOneBoxOrNone) {
    // Empty lists use up none of these answers: IDOK is left for the error list and IDNO for the
    // question.
    ScriptedResponder responder{IDOK, IDNO};
    MsgErrorList("Chyby", {});
    EXPECT_EQ(MsgWarningsAskSave("Varování", {}), IDYES);
    EXPECT_TRUE(responder.shown().empty());

    MsgErrorList("Chyby", {"A", "B"});
    EXPECT_EQ(MsgWarningsAskSave("", {"A", "B"}), IDNO);
    ASSERT_EQ(responder.shown().size(), 2u);
    EXPECT_EQ(responder.shown()[0].text, "A\r\nB\r\n");
    EXPECT_EQ(responder.shown()[0].flags, 0x10u);
    EXPECT_EQ(responder.shown()[0].caption, "Chyby");
    EXPECT_EQ(responder.shown()[1].text, "A\r\nB\r\n\nChcete záznam  přesto uložit?");
    // Warning icon 0x30 plus the Yes/No buttons 0x04.
    EXPECT_EQ(responder.shown()[1].flags, 0x34u);
    EXPECT_EQ(responder.shown()[1].caption, "Varnel");
}

// A letter answers the box as the button it underlines, pressed on the box without Alt: "n"
// answers "Ne".
TEST(MessageBoxKeys, TheUnderlinedLetterPressesItsButton) {
    if (!widgetApp())
        GTEST_SKIP() << "a non-GUI application object runs";
    const struct {
        unsigned flags;
        Qt::Key key;
        int answer;
    } cases[] = {
        {mb::YESNO | mb::ICONQUESTION, Qt::Key_N, IDNO},
        {mb::YESNO | mb::ICONQUESTION, Qt::Key_A, IDYES},
        {mb::YESNOCANCEL | mb::ICONQUESTION, Qt::Key_S, IDCANCEL},
        {mb::RETRYCANCEL | mb::ICONWARNING, Qt::Key_O, IDRETRY},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        PressOnNextBox(c.key);
        EXPECT_EQ(MessageService::showWidget({"Otázka", "Titulek", c.flags}), c.answer);
    }
}

// The program's application object presents the door's boxes when no handler is installed: a
// question is a real box, answered here by its key.
TEST_F(MessageBoxes, WithoutAHandlerTheProgramsApplicationShowsARealBox) {
    ASSERT_NE(MessageService::presenter(), nullptr) << "the test program runs the program's application";
    // Kept so that it can be put back at the end; the EXPECT checks in between do not leave the
    // test on failure, so the restore is still reached.
    const MessageService::Handler previous = MessageService::setHandler(nullptr);
    QString shownText;
    PressOnNextBox(Qt::Key_N, &shownText);
    EXPECT_EQ(MsgQuestion(QStringLiteral("Smazání"), QStringLiteral("Smazat záznam?"), mb::YESNO), IDNO);
    EXPECT_EQ(shownText, QStringLiteral("Smazat záznam?"));
    MessageService::setHandler(previous);
}
