/*
 * Checks the table of log-on sessions, from single rows up to the session of the running program.
 * A session is made by NewSession, stored by Save, which inserts or updates depending on its id,
 * and read back by LoadSession, while Fill selects ids by open or closed state. The later tests go
 * through Param(), which keeps the current session's id, and count as users only those open rows
 * whose process still holds its live mark. The table has to exist in the shared data folder before
 * a row can be saved.
 */
#include "system/Sessions.h"

#include "SystemAppFixture.h"
#include "system/TableDefinitions.h"
#include "system/TblInfo.h"

#include <QtCore/QDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {

// All times fall on one day, so only the hour tells them apart.
TDateTime at(int hour) {
    return TDateTime::fromDateTime(QDate(2024, 5, 6), QTime(hour, 0));
}

class SessionsTest : public SystemAppTest {
protected:
    // The base fixture goes first, because the table's folder is asked from Param().
    void SetUp() override {
        SystemAppTest::SetUp();
        makeTable();
    }
    // Kept apart from SetUp so that a test can remove the table and make it anew.
    void makeTable() {
        QDir().mkpath(Param().GetGDataSDir());
        TblInfoOf(*FindTableDefinition(QStringLiteral("GSESSION.DB")))->MakeTable(Param().GetGDataSDir());
    }
    // Returns the selected ids in list order. The flags narrow the choice only when they differ:
    // both set or both clear give every row.
    std::vector<qint32> ids(bool open, bool closed) {
        sessions.Fill(open, closed);
        std::vector<qint32> out;
        for (int i = 0; i < sessions.Count(); ++i)
            out.push_back(sessions.GetID(i));
        return out;
    }

    TDbSession db;
    TdbSeznamSession dbList;
    // Declared last because it takes the addresses of the two members above, which are thus built
    // before it and destroyed after it.
    TBoSeznamSession sessions{&db, &dbList};
};

TEST_F(SessionsTest, LogOnAndLogOffRows) {
    // At 52 characters this is longer than a station id may be; 38 of them are kept, the length of
    // a regular id in braces.
    const QString station = QStringLiteral("{0123456789ABCDEF-0123-4567-89AB-CDEF01234567}-navic");
    std::unique_ptr<TBoSession> session = sessions.NewSession(7, station, at(8));
    EXPECT_EQ(session->ID(), 0);
    EXPECT_EQ(session->Fields.IDStanice, station.left(38));
    EXPECT_EQ(session->Fields.MyPath, m_root.path());
    EXPECT_FALSE(session->Fields.MyPCName.isEmpty());
    EXPECT_FALSE(session->Fields.MyWinUser.isEmpty());
    // The apostrophe has to come through writing and reading unchanged.
    session->Fields.MyPath = QStringLiteral("/opt/O'Brien/varnel");
    EXPECT_EQ(session->Save(), 1); // the first row of an empty table
    EXPECT_EQ(sessions.NewSession(8, station, at(9))->Save(), 2);
    EXPECT_EQ(ids(true, false), (std::vector<qint32>{1, 2}));

    // The object kept the id 1 from its first Save, so this one must update that row and return 1
    // again, not add a row 3.
    session->Fields.CasOdhlaseni = at(12);
    EXPECT_EQ(session->Save(), 1); // the log-off updates the row
    const std::unique_ptr<TBoSession> read = sessions.LoadSession(1);
    EXPECT_EQ(read->Fields.IDUser, 7);
    EXPECT_EQ(read->Fields.IDStanice, station.left(38));
    EXPECT_EQ(read->Fields.MyPath, QStringLiteral("/opt/O'Brien/varnel"));
    EXPECT_EQ(read->Fields.MyIPAdresa, session->Fields.MyIPAdresa);
    EXPECT_EQ(read->Fields.CasPrihlaseni, at(8));
    EXPECT_EQ(read->Fields.CasOdhlaseni, at(12));

    // Row 1 now has a log-off time and counts as closed, while row 2 is still open.
    EXPECT_EQ(ids(true, false), (std::vector<qint32>{2}));
    EXPECT_EQ(ids(false, true), (std::vector<qint32>{1}));
    EXPECT_EQ(ids(false, false), (std::vector<qint32>{1, 2}));
    EXPECT_EQ(ids(true, true), (std::vector<qint32>{1, 2}));

    // A missing row reads as empty fields.
    const std::unique_ptr<TBoSession> missing = sessions.LoadSession(99);
    EXPECT_TRUE(missing->Fields.MyPath.isEmpty());

    db.DeleteId(2);
    EXPECT_EQ(ids(false, false), (std::vector<qint32>{1}));
    dbList.ClearSessions();
    EXPECT_EQ(ids(false, false), std::vector<qint32>{});
    // Numbering starts again at 1 once the table is empty.
    EXPECT_EQ(db.NewId(), 1);
}

// A failed insert returns -1 and leaves -1 as the id, which the next Save treats as not yet
// stored. The log-on time kept in the object then reaches the table together with the log-off
// time.
TEST_F(SessionsTest, FailedInsertAtLogOnIsWrittenAtLogOffAsANewRow) {
    ASSERT_TRUE(QDir(Param().GetGDataSDir()).removeRecursively());
    std::unique_ptr<TBoSession> session = sessions.NewSession(3, QStringLiteral("{S}"), at(8));
    EXPECT_EQ(session->Save(), -1);
    EXPECT_EQ(session->ID(), -1);

    makeTable();
    session->Fields.CasOdhlaseni = at(17);
    EXPECT_EQ(session->Save(), 1);
    const std::unique_ptr<TBoSession> read = sessions.LoadSession(1);
    EXPECT_EQ(read->Fields.CasPrihlaseni, at(8));
    EXPECT_EQ(read->Fields.CasOdhlaseni, at(17));
}

// Within computer A the log-on at 10 comes before the one at 8. The lower-case a sorts after B, so
// names are compared with regard to letter case.
TEST_F(SessionsTest, SortedByComputerThenLaterLogOnFirst) {
    const struct {
        const char *pc;
        int hour;
    } rows[] = {{"B", 9}, {"A", 8}, {"A", 10}, {"a", 7}};
    for (const auto &r : rows) {
        std::unique_ptr<TBoSession> s = sessions.NewSession(1, QStringLiteral("{S}"), at(r.hour));
        s->Fields.MyPCName = QLatin1String(r.pc);
        ASSERT_GT(s->Save(), 0);
    }
    // FillOpen selects the rows, and LoadAllSorted then loads and orders them; the loop below
    // reads the loaded objects.
    sessions.FillOpen();
    sessions.LoadAllSorted();
    QStringList order;
    for (int i = 0; i < sessions.Count(); ++i) {
        const auto *s = static_cast<const TBoSession *>(sessions.GetBo(i));
        order << s->Fields.MyPCName + QString::number(s->Fields.CasPrihlaseni.timePart().toTime().hour());
    }
    EXPECT_EQ(order, (QStringList{QStringLiteral("A10"), QStringLiteral("A8"), QStringLiteral("B9"),
                                  QStringLiteral("a7")}));
}

} // namespace

namespace {

using RunSessionTest = SessionsTest;

// A session id of -1 means that no session is open, and a zero log-off time marks the row as open.
// Opening also remembers the user and the ini file for the next start.
TEST_F(RunSessionTest, LogOnOpensAndLogOffClosesTheRunsSession) {
    Param().Load();
    EXPECT_EQ(Param().GetSessionId(), -1);
    int closed = 0;
    // Counts the calls, so that a second CloseSession without a session is seen to notify nobody.
    Param().SetOnSessionClosed([&] { ++closed; });
    Param().OpenSession(1, QStringLiteral("Správce"), QStringLiteral("Varnel.ini"));
    EXPECT_EQ(Param().GetSessionId(), 1);
    EXPECT_EQ(Param().LastUser(), QStringLiteral("Správce"));
    EXPECT_EQ(Param().LastIni(), QStringLiteral("Varnel.ini"));
    const std::unique_ptr<TBoSession> row = Param().Sessions().LoadSession(1);
    EXPECT_EQ(row->Fields.IDStanice, Param().IdStanice());
    EXPECT_EQ(row->Fields.CasOdhlaseni, TDateTime(0));

    Param().CloseSession();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(Param().GetSessionId(), -1);
    EXPECT_NE(Param().Sessions().LoadSession(1)->Fields.CasOdhlaseni, TDateTime(0));
    Param().CloseSession(); // no session: nothing
    EXPECT_EQ(closed, 1);
}

TEST_F(RunSessionTest, OnlyOpenSessionsWhoseRunIsAliveCountAsUsers) {
    Param().Load();
    // A station that crashed left its row open; nobody holds its mark.
    const std::unique_ptr<TBoSession> crashed = sessions.NewSession(2, QStringLiteral("9"), at(8));
    const qint32 crashedId = crashed->Save();
    ASSERT_GT(crashedId, 0);
    // The only open row has no live run behind it, yet the count does not fall to 0.
    EXPECT_EQ(CountLiveSessions(dbList), 1) << "never below this run";
    Param().OpenSession(1, QStringLiteral("Správce"), QStringLiteral("Varnel.ini"));
    const qint32 ownId = Param().GetSessionId();
    EXPECT_TRUE(IsSessionLive(ownId));
    EXPECT_FALSE(IsSessionLive(crashedId));
    EXPECT_EQ(CountLiveSessions(dbList), 1);

    // Another run of that station takes its mark in a process of its own; when that process is
    // killed, the kernel drops the mark.
    int ready[2];
    // The pipe carries the child's answer and also makes the parent wait until the child has tried
    // to take the mark.
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        // The mark lives in this variable, so the child keeps it while it waits in pause.
        const auto mark = TakeSessionLiveMark(crashedId);
        const char held = mark->Held() ? '1' : '0';
        [[maybe_unused]] const auto written = write(ready[1], &held, 1);
        pause();
        // Leaves without the cleanup of the test program, which belongs to the parent.
        _exit(0);
    }
    char held = 0;
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    EXPECT_EQ(held, '1');
    // Two now: this run's session and the row of the crashed station, whose mark the child holds.
    EXPECT_EQ(CountLiveSessions(dbList), 2);
    kill(child, SIGKILL);
    // Waits for the child to be gone; counting right after the signal could still find the mark
    // held.
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(CountLiveSessions(dbList), 1);

    // A closed session does not count, even while its run lives on.
    Param().CloseSession();
    EXPECT_FALSE(IsSessionLive(ownId));
}

} // namespace
