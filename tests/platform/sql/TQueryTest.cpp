// TQuery as a dataset: typed fields, parameters, ExecSQL, Prepare, a master data source.

#include "SqlFixture.h"

#include "platform/core/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TSession.h"
#include "platform/db/TTable.h"
#include "platform/sql/QueryRows.h"
#include "platform/sql/TQuery.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

using namespace sqltest;

namespace {

// The dataset q shares the engine and the folder with query() and exec() of the base class, so a
// test can change or read the tables beside an open q. As a member of the derived class, q is
// destroyed before the engine and the folder.
class Query : public SqlTest {
protected:
    void SetUp() override {
        // Must come first: it creates the tables in the folder that q is pointed at below.
        SqlTest::SetUp();
        q.SetEngine(&engine);
        q.SetDatabaseName(dir.path());
    }
    // Walks the dataset from its first row and leaves it at the end, so a test that then needs a
    // certain row has to move there itself. An empty dataset gives an empty list.
    QStringList values(TDataSet &ds, const QString &field) {
        QStringList out;
        ds.First();
        while (!ds.Eof()) {
            out << ds.FieldByName(field)->AsString();
            ds.Next();
        }
        return out;
    }
    TQuery q;
};

TEST_F(Query, OpenGivesAReadOnlyDatasetWithFieldsTypedLikeATables) {
    // The statement is added as two lines of the SQL list and is read as one text.
    q.SQL().Add(QStringLiteral("SELECT DoklRada, MAX(KdyUcPripad), SUM(Celkem), COUNT(*), MAX(Stornovano),"));
    q.SQL().Add(QStringLiteral("CAST(MIN(Text) AS CHAR(3)) AS Zkr FROM CDENIK GROUP BY DoklRada"));
    q.Open();
    ASSERT_EQ(q.FieldCount(), 6);
    EXPECT_EQ(q.Fields()[0]->DataType(), ftString);
    EXPECT_EQ(q.Fields()[0]->Size(), 4);
    // An aggregate without an alias is named after its function and column, as in MAX OF
    // KdyUcPripad; COUNT(*) becomes COUNT OF *.
    EXPECT_EQ(q.FieldByName(QStringLiteral("MAX OF KdyUcPripad"))->DataType(), ftDate);
    EXPECT_EQ(q.FieldByName(QStringLiteral("SUM OF Celkem"))->DataType(), ftFloat);
    EXPECT_EQ(q.FieldByName(QStringLiteral("COUNT OF *"))->DataType(), ftInteger);
    EXPECT_EQ(q.FieldByName(QStringLiteral("MAX OF Stornovano"))->DataType(), ftBoolean);
    // The size comes from the CAST to CHAR(3), not from the 30 characters of Text.
    EXPECT_EQ(q.FieldByName(QStringLiteral("Zkr"))->Size(), 3);
    EXPECT_EQ(q.RecordCount(), 3);
    EXPECT_EQ(values(q, QStringLiteral("DoklRada")), (QStringList{"BA", "ID", "PP"}));
    // values() left the query at its end, so the PP group is looked up again. It is the third of
    // BA, ID, PP, hence RecNo 3 below.
    ASSERT_TRUE(q.Locate(QStringLiteral("DoklRada"), QStringLiteral("PP")));
    EXPECT_EQ(q.RecNo(), 3);
    EXPECT_EQ(q.FieldByName(QStringLiteral("MAX OF KdyUcPripad"))->AsVariant().toDate(), QDate(2002, 4, 10));
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("SUM OF Celkem"))->AsFloat(), 1150.5);
    EXPECT_EQ(q.FieldByName(QStringLiteral("COUNT OF *"))->AsInteger(), 3);
    // The result is read-only. The refused Edit and Insert must also leave the dataset usable,
    // since the moves below go on from here.
    EXPECT_THROW(q.Edit(), EDatabaseError);
    EXPECT_THROW(q.Insert(), EDatabaseError);
    q.Last();
    q.Prior();
    EXPECT_EQ(q.FieldByName(QStringLiteral("DoklRada"))->AsString(), QStringLiteral("ID"));
}

TEST_F(Query, ParametersByNameAndPositionAndTheirValuesSurviveATextChange) {
    q.SQL().SetText(
        QStringLiteral("SELECT Doklad FROM CDENIK WHERE KdyUcPripad BETWEEN :Od AND :Do AND Klic = ?\n"
                       "ORDER BY Doklad"));
    // Named parameters and '?' share one list in text order: 0 is Od, 1 is Do and 2 is the '?',
    // which has an empty name and is reached by its index.
    ASSERT_EQ(q.ParamCount(), 3);
    EXPECT_EQ(q.Params()[0].Name(), QStringLiteral("Od"));
    EXPECT_TRUE(q.Params()[2].Name().isEmpty());
    // Written in lower case on purpose: the parameter is Od in the statement, and names are found
    // without regard to case.
    q.ParamByName(QStringLiteral("od")).SetAsDate(QDate(2002, 3, 1));
    q.ParamByName(QStringLiteral("Do")).SetAsDate(QDate(2002, 4, 30));
    q.Params()[2].SetAsInteger(1);
    q.Open();
    // The dates leave out ID0001 of 2001-12-31, and Klic = 1 leaves out the second row of PP0001,
    // so that document appears once.
    EXPECT_EQ(values(q, QStringLiteral("Doklad")), (QStringList{"BA0001", "PP0001", "PP0002"}));
    q.Close();
    q.SQL().SetText(QStringLiteral("SELECT COUNT(*) FROM CDENIK WHERE KdyUcPripad >= :Od"));
    ASSERT_EQ(q.ParamCount(), 1);
    // Od is read before anything sets it again, so its value was carried over by name from the old
    // text. Four of the five journal rows are on or after that date.
    EXPECT_EQ(q.ParamByName(QStringLiteral("Od")).AsDate(), QDate(2002, 3, 1));
    q.Open();
    EXPECT_EQ(q.Fields()[0]->AsInteger(), 4);
    // The new text has no Do, so that parameter is gone and asking for it raises an error.
    EXPECT_THROW(q.ParamByName(QStringLiteral("Do")), EDatabaseError);
    // A reference :ALIAS:FILE is not a parameter.
    q.Close();
    // This query is not opened; the test looks just at the parameter list made from the text.
    q.SQL().SetText(QStringLiteral("SELECT * FROM :VarnelLS:LADRESY.DB WHERE Firma = :Firma"));
    ASSERT_EQ(q.ParamCount(), 1);
    EXPECT_EQ(q.Params()[0].Name(), QStringLiteral("Firma"));
}

TEST_F(Query, ExecSqlTellsRowsAffectedAndPrepareChecksOnce) {
    q.SQL().SetText(QStringLiteral("UPDATE CDENIK SET Druh = :Druh WHERE DoklRada = :Rada"));
    // Prepared before any parameter has a value, so the check of the statement must not need one.
    q.Prepare();
    EXPECT_TRUE(q.Prepared());
    q.ParamByName(QStringLiteral("Druh")).SetAsString(QStringLiteral("XX"));
    q.ParamByName(QStringLiteral("Rada")).SetAsString(QStringLiteral("PP"));
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 3);
    // Druh keeps its value from the first run. No row has the series NIC, so the count must fall
    // from 3 to 0 and not keep the earlier result.
    q.ParamByName(QStringLiteral("Rada")).SetAsString(QStringLiteral("NIC"));
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 0);
    // Read through a separate statement: the three PP rows were changed and the second run added
    // none.
    EXPECT_EQ(query("SELECT COUNT(*) FROM CDENIK WHERE Druh = 'XX'"), QStringList{"3"});

    q.SQL().SetText(QStringLiteral("SELECT Nic FROM CDENIK"));
    // A new text drops the prepared state. CDENIK has no field Nic, so preparing the new text
    // fails.
    EXPECT_FALSE(q.Prepared());
    EXPECT_THROW(q.Prepare(), EDatabaseError);
    q.SQL().SetText(QStringLiteral("DELETE FROM CDENIK WHERE Klic = 2"));
    EXPECT_THROW(q.Open(), EDatabaseError); // no rows to show
    EXPECT_FALSE(q.Active());
}

// Firma is never set at first, so its value comes from the master's field of the same name. The
// master runs in key order F1, F2, F4, which gives the detail two rows, one row and none.
TEST_F(Query, DetailQueryFollowsItsMasterThroughUnboundParameters) {
    TTable master;
    master.SetDatabaseName(dir.path());
    master.SetTableName(QStringLiteral("LADRESY"));
    TDataSource ds;
    ds.SetDataSet(&master);
    master.Open();
    q.SQL().SetText(
        QStringLiteral("SELECT Doklad FROM CDENIK tP WHERE (Firma=:Firma) AND (tP.Stornovano=FALSE) "
                       "ORDER BY Doklad"));
    q.SetDataSource(&ds);
    q.Open();
    EXPECT_EQ(values(q, QStringLiteral("Doklad")), (QStringList{"PP0001", "PP0001"}));
    // The detail's fields outlive the move of its master: a holder of one reads the new rows.
    TField *doklad = q.FieldByName(QStringLiteral("Doklad"));
    // Moving the master is enough to read the detail again; the test neither closes nor opens q.
    // The detail then stands on its first row, although values() had left it at the end.
    master.Next();
    EXPECT_EQ(q.FieldByName(QStringLiteral("Doklad")), doklad);
    EXPECT_EQ(doklad->AsString(), QStringLiteral("PP0002"));
    EXPECT_EQ(values(q, QStringLiteral("Doklad")), QStringList{"PP0002"});
    // F4 has no journal rows: the detail stays open with a count of 0.
    master.Next();
    EXPECT_EQ(q.RecordCount(), 0);
    // A bound parameter is the caller's.
    q.ParamByName(QStringLiteral("Firma")).SetAsString(QStringLiteral("F1"));
    // The master still stands on F4, which would give no rows, so the two rows after reopening can
    // come just from the bound F1.
    q.Close();
    q.Open();
    EXPECT_EQ(q.RecordCount(), 2);
}

// Table t stays open through the whole test, so both directions are checked between two users of
// the same file: first a posted record read by SQL, then an SQL update read by the table.
TEST_F(Query, QuerySeesWhatATablePosted) {
    TTable t;
    t.SetDatabaseName(dir.path());
    t.SetTableName(QStringLiteral("LADRESY"));
    t.Open();
    t.Append();
    t.FieldByName(QStringLiteral("Firma"))->SetAsString(QStringLiteral("F5"));
    t.FieldByName(QStringLiteral("Nazev"))->SetAsString(QStringLiteral("Pátá"));
    t.Post();
    q.SQL().SetText(QStringLiteral("SELECT Nazev FROM LADRESY WHERE Firma = 'F5'"));
    q.Open();
    EXPECT_EQ(q.Fields()[0]->AsString(), QStringLiteral("Pátá"));
    q.Close();
    // And the table sees what SQL wrote.
    q.SQL().SetText(QStringLiteral("UPDATE LADRESY SET Nazev = 'Změněná' WHERE Firma = 'F5'"));
    q.ExecSQL();
    // The table was opened before the update, so it is refreshed before the new name is looked up.
    t.Refresh();
    ASSERT_TRUE(t.Locate(QStringLiteral("Firma"), QStringLiteral("F5")));
    EXPECT_EQ(t.FieldByName(QStringLiteral("Nazev"))->AsString(), QStringLiteral("Změněná"));
}

// --- results larger than the window of rows held ----------------------------------------------

// A table of more rows than a query keeps in memory, with a value of every kind a result has
// (and blanks) so that rows read back from the temporary file can be compared with the engine's.
class BigQuery : public Query {
protected:
    // Three full blocks and 17 rows more than the window can hold, so a walk through the result
    // has to drop blocks and read them back. The tests also need more than 1000 rows, as one of
    // them deletes that many.
    static constexpr int kRows = sql::SpooledRows::BlockRows * (sql::SpooledRows::MaxBlocks + 3) + 17;
    void SetUp() override {
        Query::SetUp();
        std::vector<std::vector<QVariant>> data;
        for (int i = 0; i < kRows; ++i) {
            // Rows 3, 10, 17 and so on are blank in five columns; Id and the date and time columns
            // are always filled.
            const bool blank = i % 7 == 3;
            // Id counts from 0, so the row with Id i is record i + 1. Row 2, for example, holds
            // 0.5, 2024-01-03, true, 00:00:14, 2023-05-01 08:32:02 and the exact number 2.5.
            data.push_back({i, blank ? QVariant() : QVariant(QStringLiteral("Řádek č. %1").arg(i)),
                            blank ? QVariant() : QVariant(i * 0.25), QDate(2024, 1, 1).addDays(i % 400),
                            blank ? QVariant() : QVariant(i % 2 == 0), QTime(0, 0).addSecs(i * 7),
                            QDateTime(QDate(2023, 5, 1), QTime(8, 30)).addSecs(i * 61),
                            blank ? QVariant() : QVariant(QStringLiteral("poznámka %1").arg(i)),
                            blank ? QVariant() : QVariant(QStringLiteral("%1.5").arg(i))});
        }
        sqltest::createTable(path(QStringLiteral("VELKA.DB")),
                             makeDef({{"Id", px::FieldType::Long},
                                      {"Text", px::FieldType::Alpha, 30},
                                      {"Castka", px::FieldType::Number},
                                      {"Datum", px::FieldType::Date},
                                      {"Priznak", px::FieldType::Logical},
                                      {"Cas", px::FieldType::Time},
                                      {"Kdy", px::FieldType::Timestamp},
                                      {"Pozn", px::FieldType::Memo, 10},
                                      {"Presne", px::FieldType::BCD, 2}},
                                     1),
                             data);
        q.SQL().SetText(QStringLiteral("SELECT * FROM VELKA ORDER BY Id"));
        // The expected rows come from the engine's cursor and not through q, which is still closed
        // here. ORDER BY Id makes expected[i] the row with Id i.
        expected = query(q.SQL().Text());
        // The BCD column comes as text with its decimals; its field gives the number.
        for (QString &row : expected) {
            // Splitting works because no generated text contains '|', and last() is right because
            // Presne is the last column.
            QStringList values = row.split(u'|');
            if (values.last() != QStringLiteral("∅"))
                values.last() = show(values.last().toDouble());
            row = values.join(u'|');
        }
    }
    // The current row as the engine's own reading shows it.
    QString current() {
        // Uses the same show() and the same separator as rows(), so the result can be compared
        // with an entry of expected as it stands.
        QStringList values;
        for (int i = 0; i < q.FieldCount(); ++i)
            values << show(q.Fields()[i]->AsVariant());
        return values.join(u'|');
    }
    // The most rows the window may hold: its block size times its number of blocks.
    static constexpr int kMaxHeld = sql::SpooledRows::BlockRows * sql::SpooledRows::MaxBlocks;
    QStringList expected;
};

TEST_F(BigQuery, EveryMoveReadsTheRightRowWhileTheWindowStaysBounded) {
    for (const bool uniDirectional : {false, true}) {
        SCOPED_TRACE(uniDirectional ? "unidirectional" : "windowed");
        // The mode is changed on a closed query; the second pass finds q still open from the
        // first.
        q.Close();
        q.SetUniDirectional(uniDirectional);
        q.Open();
        // Stops the test at once if the sizes differ, because the indexes below rely on expected
        // having kRows entries.
        ASSERT_EQ(expected.size(), kRows);
        EXPECT_EQ(q.RecordCount(), kRows);
        int n = 0;
        for (q.First(); !q.Eof(); q.Next(), ++n) {
            ASSERT_EQ(current(), expected[n]) << "row " << n;
            // Checked at each step and not just at the end, so a window that grows for a while and
            // shrinks again is caught too.
            ASSERT_LE(q.HeldRows(), uniDirectional ? 1 : kMaxHeld);
        }
        EXPECT_EQ(n, kRows);
        // Backwards, and jumps across the window in both directions.
        q.Last();
        EXPECT_EQ(q.RecNo(), kRows);
        // Starts on the last row, where Last() has put the query, and compares before each step
        // back.
        for (int i = kRows - 1; i >= kRows - 300; --i, q.Prior())
            ASSERT_EQ(current(), expected[i]) << "row " << i;
        // Record numbers count from 1 and expected from 0, so record 5 is expected[4]. The last
        // jump, to kRows / 2, is where the bookmark below is taken.
        for (const int recNo : {5, kRows - 3, 700, 1, kRows / 2}) {
            q.SetRecNo(recNo);
            EXPECT_EQ(q.RecNo(), recNo);
            EXPECT_EQ(current(), expected[recNo - 1]);
        }
        const TBookmark mark = q.GetBookmark();
        q.First();
        q.GotoBookmark(mark);
        EXPECT_EQ(current(), expected[kRows / 2 - 1]);
        EXPECT_EQ(q.CompareBookmarks(mark, q.GetBookmark()), 0);
        ASSERT_TRUE(q.Locate(QStringLiteral("Id"), kRows - 10));
        // Id kRows - 10 is record kRows - 9, because Id starts at 0.
        EXPECT_EQ(q.RecNo(), kRows - 9);
        // Row 42 is a filled one, as 42 % 7 is 0 and not 3.
        EXPECT_EQ(q.Lookup(QStringLiteral("Id"), 42, QStringLiteral("Text")).toString(),
                  QStringLiteral("Řádek č. 42"));
        EXPECT_LE(q.HeldRows(), uniDirectional ? 1 : kMaxHeld);
        // A filter counts and numbers what passes.
        q.SetFilter(QStringLiteral("Priznak = TRUE"));
        q.SetFiltered(true);
        // Section 4, counted from 0, is Priznak. Blank flags do not pass: row 10 is even but
        // blank, so it is not counted. With the filter on, RecordCount and RecNo must both use
        // this smaller number.
        const int passing = int(std::count_if(expected.begin(), expected.end(), [](const QString &row) {
            return row.section(u'|', 4, 4) == "T";
        }));
        EXPECT_EQ(q.RecordCount(), passing);
        q.Last();
        EXPECT_EQ(q.RecNo(), passing);
        // The same q serves the second pass, which expects the full row count again.
        q.SetFiltered(false);
    }
}

TEST_F(BigQuery, TheSpilledRowsLiveInTheRunsPrivateFolder) {
    // The private folder is cleared of dead runs at start-up, so even a named spill file that a
    // killed run leaves there does not stay; the system's temporary folder is never cleared.
    const QString privateDir = path(QStringLiteral("Pri1"));
    ASSERT_TRUE(QDir().mkpath(privateDir));
    // Kept so that the session can get its former folder back at the end.
    const QString before = Session().PrivateDir();
    Session().Close(); // the private folder is set on a closed session
    Session().SetPrivateDir(privateDir);
    // Opened after the folder is set, so that the spill file is created there. The result is
    // larger than the window, so there must be one.
    q.Open();
    ASSERT_EQ(q.RecordCount(), kRows);
    // The file's place as the system sees it (an unnamed file shows its folder too).
    bool inPrivate = false;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // Looks through the open files of this very process, which Linux lists as links. QDir::System
    // is needed because the link of an unnamed file points to no existing path and would be left
    // out otherwise. The folder is compared in its canonical form, as the system gives resolved
    // paths, and with a slash so that Pri1 does not match Pri10.
    for (const QFileInfo &fd : fds.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        if (fd.symLinkTarget().startsWith(QFileInfo(privateDir).canonicalFilePath() + u'/'))
            inPrivate = true;
    EXPECT_TRUE(inPrivate);
    // The query lets go of its rows before the session is closed and its folder set back.
    q.Close();
    Session().Close();
    Session().SetPrivateDir(before);
}

TEST_F(BigQuery, TheGridReadsWindowsAnywhereWithoutMovingTheQuery) {
    q.Open();
    q.SetRecNo(300);
    // The starts jump from near the end to the front, to the middle and back, so the blocks needed
    // are seldom those just held.
    for (const int first : {kRows - 50, 1, kRows / 2, 2}) {
        QStringList seen;
        // During the callback the fields show the record being read, which is why current() works
        // there; the test's own position, 300, must be back afterwards. From kRows - 50 there are
        // 51 rows left, so 40 are read.
        const int read = q.ReadRecords(first, 40, [&](int recNo, const TBookmark &) {
            EXPECT_EQ(current(), expected[recNo - 1]);
            seen << current();
        });
        EXPECT_EQ(read, std::min(40, kRows - first + 1));
        EXPECT_EQ(seen, expected.mid(first - 1, read));
    }
    EXPECT_EQ(q.RecNo(), 300);
    EXPECT_EQ(current(), expected[299]);
}

TEST_F(BigQuery, AnOpenResultKeepsItsRowsWhileTheTableChangesUntilRefresh) {
    q.Open();
    q.SetRecNo(kRows - 1);
    // Ids 0 to 999 are deleted and the others changed while q is open, so from here on no row of
    // the table matches the result that q holds.
    EXPECT_EQ(exec(QStringLiteral("DELETE FROM VELKA WHERE Id < 1000")), 1000);
    EXPECT_EQ(exec(QStringLiteral("UPDATE VELKA SET Text = 'nový' WHERE Id >= 1000")), kRows - 1000);
    EXPECT_EQ(q.RecordCount(), kRows);
    // This row no longer exists in the table, so it can come just from the rows kept by the query.
    q.First();
    EXPECT_EQ(current(), expected[0]);
    // Placed near the old end on purpose, to see where Refresh goes when that number no longer
    // exists.
    q.SetRecNo(kRows - 1);
    EXPECT_EQ(current(), expected[kRows - 2]);
    // Refresh reads the new rows and stays on the same row number.
    q.Refresh();
    EXPECT_EQ(q.RecordCount(), kRows - 1000);
    // The old number, kRows - 1, lies beyond the new count, so the query ends on the last row,
    // kRows - 1000.
    EXPECT_EQ(q.RecNo(), kRows - 1000);
    EXPECT_EQ(q.FieldByName(QStringLiteral("Text"))->AsString(), QStringLiteral("nový"));
}

} // namespace
