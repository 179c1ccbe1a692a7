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

class MessageBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        widgetApp();
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Varnel"));
    }
};

TEST_F(MessageBoxes, EachKindAddsItsIconAndUsesTheCaptionRule) {
    using Box = int (*)(const QString &, const QString &, unsigned);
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
        ScriptedResponder responder{IDNO};
        EXPECT_EQ(c.box(c.caption, "Text", c.flags), IDNO);
        ASSERT_EQ(responder.shown().size(), 1u);
        EXPECT_EQ(responder.shown()[0].caption, c.shownCaption);
        EXPECT_EQ(responder.shown()[0].flags, c.shownFlags);
        EXPECT_EQ(responder.shown()[0].text, "Text");
    }
    EXPECT_EQ(MsgCaption(" "), " ");
}

TEST_F(MessageBoxes, ListsShowOneBoxOrNone) {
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
        auto *timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, &c] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                    timer->stop();
                    timer->deleteLater();
                    QTest::keyClick(box, c.key);
                    return;
                }
        });
        timer->start();
        EXPECT_EQ(MessageService::showWidget({"Otázka", "Titulek", c.flags}), c.answer);
    }
}
