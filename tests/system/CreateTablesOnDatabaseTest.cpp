/*
 * Exercises table creation through a session database: what it does to datasets open at that
 * moment, to a run refused at the outset, and to a database not yet connected. The fixture first
 * makes the tables by folder path, then ties m_db and m_table to that folder by a shared database
 * name, so the name and the PATH parameter must be set before Open. The progress callback is the
 * tests' window into the run: it sees the state the tables are made in, and its return value or
 * exception decides how the run ends.
 */
#include "system/CreateTables.h"

#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <stdexcept>

namespace {

// A module K folder with its tables and one route in "Kcesty.DB", a database of the session on
// it and a table of that database open on the route.
class CreateOnDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        CreateKSTables(m_dir.path());
        m_db.SetDatabaseName(QStringLiteral("VarnelKSTest"));
        m_db.SetParams({QStringLiteral("PATH=") + m_dir.path()});
        m_table.SetDatabaseName(QStringLiteral("VarnelKSTest"));
        m_table.SetTableName(QStringLiteral("Kcesty.DB"));
        m_table.Open();
        m_table.Append();
        m_table.FieldByName(QStringLiteral("Cesta"))->SetValue(QStringLiteral("PRAHA"));
        // This row is what later shows that the run kept the data: the table must still count one
        // record after its indexes and structure were worked on.
        m_table.Post();
    }
    void TearDown() override {
        m_table.Close();
        m_db.Close();
    }

    // Members are destroyed in reverse order, so the table and the database are gone before the
    // temporary folder under them is removed.
    QTemporaryDir m_dir;
    TDatabase m_db;
    TTable m_table;
};

TEST_F(CreateOnDatabase, OpenDatasetsOfEveryDatabaseAreClosedForTheRunAndReopenedAfterIt) {
    // A second database of the session, on another folder, with a table open too.
    QTemporaryDir listDir;
    CreateLLTables(listDir.path());
    TDatabase lists;
    lists.SetDatabaseName(QStringLiteral("VarnelLLTest"));
    lists.SetParams({QStringLiteral("PATH=") + listDir.path()});
    TTable listTable;
    listTable.SetDatabaseName(QStringLiteral("VarnelLLTest"));
    listTable.SetTableName(QLatin1String(LevelTables(TableLevel::LL)[0].fileName));
    listTable.Open();

    QStringList opened;
    // Set after both tables were opened by hand, so the list records just the reopening done by
    // the run.
    m_table.AfterOpen = [&](TDataSet *) { opened << QStringLiteral("Kcesty"); };
    listTable.AfterOpen = [&](TDataSet *) { opened << QStringLiteral("list"); };
    bool closedDuring = false;
    bool disabledDuring = false;
    CreateKSTables(&m_db, [&](int step, int, const QString &) {
        // Sampled at step 1 because step 0 is asked before the run touches anything.
        if (step == 1) {
            closedDuring = !m_table.Active() && !listTable.Active();
            disabledDuring = m_table.ControlsDisabled() && listTable.ControlsDisabled();
        }
        return true;
    });
    EXPECT_TRUE(closedDuring);
    EXPECT_TRUE(disabledDuring);
    // Closed from the last database to the first, reopened in the opposite order.
    EXPECT_EQ(opened, QStringList({QStringLiteral("Kcesty"), QStringLiteral("list")}));
    ASSERT_TRUE(m_table.Active());
    EXPECT_TRUE(listTable.Active());
    EXPECT_FALSE(m_table.ControlsDisabled());
    EXPECT_FALSE(listTable.ControlsDisabled());
    m_table.First();
    EXPECT_EQ(m_table.RecordCount(), 1);
    EXPECT_EQ(m_table.FieldByName(QStringLiteral("Cesta"))->AsString(), QStringLiteral("PRAHA"));
    listTable.Close();
    lists.Close();
}

TEST_F(CreateOnDatabase, AnErrorInTheRunStillReopensTheDatasets) {
    EXPECT_THROW(CreateKSTables(&m_db,
                                [](int step, int, const QString &) -> bool {
                                    // Step 2 comes after step 1 was let through, so the exception
                                    // strikes while the datasets are closed and their controls
                                    // disabled.
                                    if (step == 2)
                                        throw std::runtime_error("stop");
                                    return true;
                                }),
                 std::runtime_error);
    ASSERT_TRUE(m_table.Active());
    EXPECT_FALSE(m_table.ControlsDisabled());
    EXPECT_EQ(m_table.RecordCount(), 1);
}

TEST_F(CreateOnDatabase, StopAtStepZeroTouchesNothing) {
    TDatabase other;
    QTemporaryDir otherDir;
    other.SetDatabaseName(QStringLiteral("VarnelKSOther"));
    other.SetParams({QStringLiteral("PATH=") + otherDir.path()});
    int calls = 0;
    CreateKSTables(&other, [&](int, int, const QString &) {
        ++calls;
        return false;
    });
    // One call means the refusal at step 0 ended the run before the database was connected or its
    // folder written to.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(other.Connected());
    EXPECT_TRUE(QDir(otherDir.path()).isEmpty());
    EXPECT_TRUE(m_table.Active());
    EXPECT_FALSE(m_table.ControlsDisabled());
}

TEST_F(CreateOnDatabase, AnUnconnectedDatabaseIsConnectedAndItsFolderFilled) {
    TDatabase other;
    QTemporaryDir otherDir;
    other.SetDatabaseName(QStringLiteral("VarnelLLOther"));
    other.SetParams({QStringLiteral("PATH=") + otherDir.path()});
    CreateLLTables(&other);
    EXPECT_TRUE(other.Connected());
    EXPECT_EQ(QDir(otherDir.path()).entryList({QStringLiteral("*.DB")}, QDir::Files).size(), 2);
    EXPECT_TRUE(m_table.Active());
}

} // namespace
