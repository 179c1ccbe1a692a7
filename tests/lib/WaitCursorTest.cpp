/*
 * Checks the nesting of wait cursors through Qt's application-wide override cursor, the one state
 * that all these tests share. Begins and ends must pair up, so each test has to leave no override
 * behind.
 */
#include "lib/WaitCursor.h"
#include "tests/support/WidgetApp.h"

#include "tests/support/QtPrinters.h"
#include <QtGui/QCursor>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace {

// The shape of the cursor in force over the application; none without an override.
std::optional<Qt::CursorShape> cursorShape() {
    const QCursor *c = QGuiApplication::overrideCursor();
    // Qt returns a null pointer when no override is set.
    return c ? std::optional(c->shape()) : std::nullopt;
}

} // namespace

class WaitCursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!widgetApp())
            GTEST_SKIP() << "a non-GUI application object runs";
        // An override left by an earlier test would spoil every later check, so the test stops
        // here.
        ASSERT_EQ(cursorShape(), std::nullopt);
    }
};

TEST_F(WaitCursorTest, NestsAndIgnoresUnmatchedEnds) {
    BeginWaitCursor();
    BeginWaitCursor();
    EXPECT_EQ(cursorShape(), Qt::WaitCursor);
    EndWaitCursor();
    EXPECT_EQ(cursorShape(), Qt::WaitCursor);
    EndWaitCursor();
    EXPECT_EQ(cursorShape(), std::nullopt);
    EndWaitCursor(); // unmatched: must not count below zero
    BeginWaitCursor();
    EXPECT_EQ(cursorShape(), Qt::WaitCursor);
    EndWaitCursor();
    EXPECT_EQ(cursorShape(), std::nullopt);
}

TEST_F(WaitCursorTest, RestoresTheCursorOfTheFirstBeginEvenWhenChangedMeanwhile) {
    QGuiApplication::setOverrideCursor(QCursor(Qt::PointingHandCursor));
    BeginWaitCursor();
    BeginWaitCursor();
    // Changes the wait cursor while two waits are open; the last end must still bring back the
    // hand.
    QGuiApplication::changeOverrideCursor(QCursor(Qt::IBeamCursor));
    EndWaitCursor();
    EndWaitCursor();
    EXPECT_EQ(cursorShape(), Qt::PointingHandCursor);
    // Takes back the test's own override.
    QGuiApplication::restoreOverrideCursor();
}

TEST_F(WaitCursorTest, GuardEndsTheWaitWhenAnExceptionLeaves) {
    try {
        WaitCursor outer;
        { WaitCursor inner; }
        // The inner guard has ended, but the outer one still holds the cursor.
        EXPECT_EQ(cursorShape(), Qt::WaitCursor);
        throw std::runtime_error("přerušeno");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(cursorShape(), std::nullopt);
}
