// Waiting for another process's lock with the window's feedback: the event loop runs between
// the tries (timers fire, the window paints) and the wait cursor shows until the wait ends.

#include "platform/ui/LockWaitFeedback.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TTable.h"
#include "platform/paradox/LockFile.h"
#include "platform/paradox/Table.h"
#include "platform/ui/DBGridModel.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/WidgetApp.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>

#include <gtest/gtest.h>

namespace {

namespace lock = px::lock;

// With no override cursor set Qt returns a null pointer; that case reads as the arrow, so
// comparing with WaitCursor gives false instead of following a null.
Qt::CursorShape overrideShape() {
    const QCursor *c = QGuiApplication::overrideCursor();
    return c ? c->shape() : Qt::ArrowCursor;
}

TEST(LockWaitFeedback, TimersRunAndTheWaitCursorShowsWhileAnotherProcessHoldsTheLock) {
    if (!widgetApp())
        GTEST_SKIP() << "no GUI application in this process";
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/PDOXUSRS.LCK");
    const quint64 res = lock::tableResource(QStringLiteral("ZAZNAMY.DB"), lock::WriteRes);
    // Only the address matters: it identifies this side as the lock's owner in lock and unlockAll,
    // as the child's link does over there.
    const int owner = 0;

    for (const bool released : {true, false}) {
        SCOPED_TRACE(released ? "released during the wait" : "held past the wait");
        ChildProcess holder([&](const ChildProcess::Link &link) {
            auto file = lock::LockFile::open(path);
            if (!file->tryLock(res, lock::Mode::Exclusive, &link))
                return 1;
            link.tell('L');
            link.await(); // until the test says so (or ends)
            file->unlock(res, &link);
            link.tell('U');
            link.await();
            return 0;
        });
        // The child reports 'L' once it has the lock; starting earlier could let this process take
        // it first, with nothing to wait for.
        ASSERT_EQ(holder.await(), 'L');

        TLockWaitFeedback feedback;
        auto file = lock::LockFile::open(path);
        int ticks = 0;
        bool cursorDuringWait = false, waitingSeen = false;
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            // The handler can run only from inside file->lock below, so a third tick, about 60 ms
            // in, proves that events are served. Testing for exactly 3 sends the release once.
            if (++ticks == 3) {
                cursorDuringWait = overrideShape() == Qt::WaitCursor;
                waitingSeen = lock::waiting();
                if (released) {
                    holder.tell('R');
                    // Waits until the child has really unlocked, so that a later try of the lock
                    // finds it free.
                    EXPECT_EQ(holder.await(), 'U');
                }
            }
        });
        timer.start();
        // The held round gives up after 400 ms, which leaves ample room for three ticks of 20 ms;
        // the released round should end long before its 10 seconds.
        const bool got = file->lock(res, lock::Mode::Exclusive, &owner, released ? 10000 : 400);
        timer.stop();

        EXPECT_EQ(got, released);
        EXPECT_GE(ticks, 3);
        EXPECT_TRUE(cursorDuringWait);
        EXPECT_TRUE(waitingSeen);
        EXPECT_FALSE(lock::waiting());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        file->unlockAll(&owner);
        // In the released round this ends the child's second await. In the held round it answers
        // the first one: only then does the child unlock.
        holder.tell('E');
    }
}

// Code that events run during a wait must keep out of the engine: the grid paints rows it has
// not read yet as blank and reads them once the wait is over.
TEST(LockWaitFeedback, TheGridDoesNotReadRowsDuringAWaitAndReadsThemAfterIt) {
    if (!widgetApp())
        GTEST_SKIP() << "no GUI application in this process";
    QTemporaryDir dir;
    px::TableDef def;
    def.fields = {{"Id", px::FieldType::Long, 0}};
    def.keyFieldCount = 1;
    {
        auto t = px::Table::create(dir.path() + QStringLiteral("/RADKY.DB"), def);
        t->beginTransaction();
        px::Record r = t->newRecord();
        for (int i = 1; i <= 300; ++i) {
            r.setValue(0, i);
            t->insert(r);
        }
        t->commit();
    }
    TTable table;
    table.SetDatabaseName(dir.path());
    table.SetTableName(QStringLiteral("RADKY"));
    table.Open();
    TDataSource source;
    source.SetDataSet(&table);
    TDBGridModel model;
    model.SetDataSource(&source);
    ASSERT_EQ(model.rowCount(), 300);
    // Rows count from 0 and ids from 1, so row 250 holds Id 251.
    const QModelIndex far = model.index(250, 0);
    {
        lock::Wait wait;
        wait.pause(0);
        ASSERT_TRUE(lock::waiting());
        EXPECT_EQ(model.data(far).toString(), QString());
        // Neither the row count nor the blank answer may have filled the cache.
        EXPECT_EQ(model.CachedRows(), 0);
    }
    // The block above has destroyed the Wait, so rows may be read again. The model announces that
    // with dataChanged, which ends this loop; the single shot ends it after five seconds if no
    // signal comes.
    QEventLoop loop;
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(model.data(far).toString(), QStringLiteral("251"));
    EXPECT_GT(model.CachedRows(), 0);
}

} // namespace
