// Marked records: marking by click, Ctrl and range, the order of the marks, navigation over
// marks whose records went away, deleting the marked records, and their filter and SQL texts.

#include "lib/MarkedRows.h"
#include "lib/FTable.h"
#include "platform/db/TDataLink.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TDataSource.h"
#include "platform/sql/TQuery.h"
#include "platform/ui/MessageService.h"
#include "tests/platform/db/DbTestSupport.h"
#include "tests/support/ScriptedResponder.h"

#include <functional>

using namespace dbtest;

namespace {

// Counts the repaints the marks ask for.
class LayoutCounter : public TDataLink {
public:
    int layouts = 0;

protected:
    void LayoutChanged() override { ++layouts; }
};

class MarkedRowsTest : public DbTest {
protected:
    void SetUp() override {
        create("ADR.DB", {{"Kod", ftString, 10}, {"Cislo", ftInteger}}, "Kod");
        TTable *plain = table("ADR.DB");
        plain->Open();
        fill(*plain, {{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}, {"E", 5}, {"O'Brien", 6}});
        plain->Close();
        t.SetDatabaseName(folder());
        t.SetTableName("ADR.DB");
        t.SetDisplayLabel("Adresář");
        t.Open();
        source.SetDataSet(&t);
        counter.SetDataSource(&source);
    }
    void Go(const QString &kod) { ASSERT_TRUE(t.Locate("Kod", kod)); }
    TBookmark Bm(const QString &kod) {
        Go(kod);
        return t.GetBookmark();
    }
    void Mark(const QString &kods) {
        for (const QString &k : kods.split(u' ', Qt::SkipEmptyParts)) {
            Go(k);
            m().SetCurrentMarked(true);
        }
    }
    // The marked records' keys in the order of the marks.
    QString Marked() {
        QStringList out;
        for (int i = 0; i < m().Count(); ++i) {
            t.GotoBookmark(m().Bookmarks(i));
            out << t.FieldByName("Kod")->AsString();
        }
        return out.join(u' ');
    }
    QString Current() { return t.FieldByName("Kod")->AsString(); }
    // Deletes a record through another table, as another window would.
    void DeleteElsewhere(const QString &kod) {
        TTable *other = table("ADR.DB");
        other->Open();
        ASSERT_TRUE(other->Locate("Kod", kod));
        other->Delete();
        other->Close();
    }
    TMarkedRows &m() { return *t.MarkedRows(); }

    TFTable t;
    TDataSource source;
    LayoutCounter counter;
};

TEST_F(MarkedRowsTest, MarksStayInTableOrderWithoutDuplicates) {
    Mark("E A C A");
    EXPECT_EQ(Marked(), "A C E");
    Go("A");
    EXPECT_TRUE(m().IsCurrentMarked());
    Go("B");
    EXPECT_FALSE(m().IsCurrentMarked());

    counter.layouts = 0;
    m().SetCurrentMarked(false); // B was not marked: nothing changes, nothing repaints
    Go("A");
    m().SetCurrentMarked(true);
    EXPECT_EQ(counter.layouts, 0);
    m().ToggleCurrent();
    EXPECT_EQ(counter.layouts, 1);
    EXPECT_EQ(Marked(), "C E");
    m().Clear();
    m().Clear();
    EXPECT_EQ(counter.layouts, 2);
    EXPECT_EQ(m().Count(), 0);
    EXPECT_TRUE(m().Eof());
}

TEST_F(MarkedRowsTest, ClickCtrlClickAndRange) {
    struct Click {
        const char *marked;
        const char *current;
        bool ctrl;
        const char *expected;
    } clicks[] = {
        {"", "B", false, "B"},    {"B", "B", false, ""},   {"B", "D", false, "D"},
        {"B D", "D", false, "D"}, {"B", "D", true, "B D"}, {"B D", "D", true, "B"},
    };
    for (const Click &c : clicks) {
        SCOPED_TRACE(std::string(c.marked) + " / " + c.current);
        m().Clear();
        Mark(c.marked);
        Go(c.current);
        m().SelectOnClick(c.ctrl ? Qt::ControlModifier : Qt::NoModifier);
        EXPECT_EQ(Marked(), c.expected);
    }

    struct Range {
        const char *marked;
        const char *a;
        const char *b;
        const char *expected;
    } ranges[] = {
        {"B", "B", "D", "B C D"},                   // downwards from a marked record
        {"D", "D", "B", "B C D"},                   // upwards
        {"A C D E", "B", "D", "A E"},               // from an unmarked record: the range is unmarked
        {"A B C E", "D", "B", "A E"},               // the same upwards
        {"A", "A", "O'Brien", "A B C D E O'Brien"}, // to the last record
    };
    for (const Range &r : ranges) {
        SCOPED_TRACE(std::string(r.a) + " .. " + r.b);
        m().Clear();
        Mark(r.marked);
        m().MarkRange(Bm(r.a), Bm(r.b));
        EXPECT_EQ(Current(), r.b);
        EXPECT_EQ(Marked(), r.expected);
    }
    m().Clear();
    Go("C");
    m().MarkRange(Bm("C"), Bm("C")); // one record: it toggles
    EXPECT_EQ(Marked(), "C");
    EXPECT_FALSE(t.ControlsDisabled());
}

TEST_F(MarkedRowsTest, NavigationSkipsMarksWhoseRecordsWereDeletedElsewhere) {
    Mark("A C E");
    DeleteElsewhere("A");
    DeleteElsewhere("C");

    ASSERT_TRUE(m().First());
    EXPECT_EQ(Current(), "E");
    EXPECT_TRUE(m().Bof());
    EXPECT_FALSE(m().Next());
    EXPECT_TRUE(m().Eof());
    EXPECT_EQ(Current(), "E");
    EXPECT_FALSE(m().Prior());
    EXPECT_TRUE(m().Bof());
    EXPECT_EQ(m().Count(), 3); // unreachable marks stay until cleared

    QStringList visited;
    for (t.WorkFirst(); !t.WorkEof(); t.WorkNext())
        visited << Current();
    EXPECT_EQ(visited, QStringList({"E"}));

    m().Clear(); // without marks the work records are all records
    visited.clear();
    for (t.WorkFirst(); !t.WorkEof(); t.WorkNext())
        visited << Current();
    EXPECT_EQ(visited, QStringList({"B", "D", "E", "O'Brien"}));
    EXPECT_EQ(t.WorkRecordCount(), 4);
}

TEST_F(MarkedRowsTest, NavigationInBothDirections) {
    Mark("B D O'Brien");
    EXPECT_EQ(t.WorkRecordCount(), 3);
    ASSERT_TRUE(m().Last());
    EXPECT_EQ(Current(), "O'Brien");
    EXPECT_TRUE(m().Eof());
    ASSERT_TRUE(m().Prior());
    EXPECT_EQ(Current(), "D");
    Go("C"); // from an unmarked record the neighbours are found by order
    ASSERT_TRUE(m().Prior());
    EXPECT_EQ(Current(), "B");
    EXPECT_FALSE(m().Prior());
    EXPECT_TRUE(m().Bof());
    Go("C");
    ASSERT_TRUE(m().Next());
    EXPECT_EQ(Current(), "D");
}

TEST_F(MarkedRowsTest, DeleteMarkedAsksOnceAndDeletesAllOrNothing) {
    Mark("A C E");
    {
        ScriptedResponder responder{IDNO};
        m().DeleteMarked();
        ASSERT_EQ(responder.shown().size(), 1u);
        EXPECT_EQ(responder.shown()[0].text, "Smazat označené záznamy?");
        EXPECT_EQ(responder.shown()[0].caption, "Adresář");
        EXPECT_EQ(responder.shown()[0].flags, mb::YESNO | mb::ICONQUESTION);
    }
    EXPECT_EQ(t.RecordCount(), 6);

    QStringList sysDeletes;
    t.OnSysBeforeDelete = [&](TDataSet *) { sysDeletes << Current(); };
    t.BeforeDelete = [&](TDataSet *) {
        if (Current() == "C")
            throw EDatabaseError("Záznam je použit v dokladech.");
    };
    {
        ScriptedResponder responder{IDYES}; // one question for all, none per record
        EXPECT_THROW(m().DeleteMarked(), EDatabaseError);
    }
    EXPECT_EQ(sysDeletes, QStringList({"E", "C"})); // from the last mark, each by the table's rules
    // All or nothing: E, deleted before C refused, is back, and every mark stays.
    EXPECT_EQ(column(t, "Kod"), QStringList({"A", "B", "C", "D", "E", "O'Brien"}));
    EXPECT_EQ(Marked(), "A C E");
    EXPECT_TRUE(t.ConfirmUsrDelete());

    t.BeforeDelete = nullptr;
    t.SetConfirmUsrDelete(false);
    {
        ScriptedResponder responder; // no question at all
        m().DeleteMarked();
    }
    EXPECT_EQ(column(t, "Kod"), QStringList({"B", "D", "O'Brien"}));
    EXPECT_EQ(m().Count(), 0);
    EXPECT_FALSE(t.ConfirmUsrDelete());
}

TEST_F(MarkedRowsTest, FilterAndSqlTextsQuoteTheKeys) {
    Mark("A O'Brien");
    EXPECT_EQ(m().GetFilterText(), "(Kod='A')or(Kod='O''Brien')");
    EXPECT_EQ(m().GetSQLCondition(""), "(Kod IN ('A',\r\n'O''Brien'))");
    EXPECT_EQ(m().GetSQLCondition("a"), "(a.'Kod' IN ('A',\r\n'O''Brien'))");
    EXPECT_EQ(Current(), "O'Brien"); // left on the last mark

    // The filter selects exactly the marked records, the apostrophe included.
    t.SetFilter(m().GetFilterText());
    t.SetFiltered(true);
    EXPECT_EQ(column(t, "Kod"), QStringList({"A", "O'Brien"}));
}

TEST_F(MarkedRowsTest, TextsOfACompositeKeyAndOfAnUnkeyedTable) {
    create("RADY.DB", {{"Rada", ftString, 4}, {"Cislo", ftInteger}, {"Text", ftString, 10}}, "Rada;Cislo");
    create("LOG.DB", {{"Text", ftString, 10}}, "");
    TTable *plain = table("RADY.DB"); // a blank key value as another program may leave it
    plain->Open();
    fill(*plain, {{"PO", 1, "x"}, {"PO", 2, "y"}, {"VY", 1, "z"}, {"O'K", 3, "q"}, {"VY", QVariant(), "n"}});
    plain->Close();
    TFTable rady;
    rady.SetDatabaseName(folder());
    rady.SetTableName("RADY.DB");
    rady.Open();
    for (rady.First(); !rady.Eof(); rady.Next())
        if (rady.FieldByName("Rada")->AsString() != "VY" || rady.FieldByName("Cislo")->IsNull())
            rady.MarkedRows()->SetCurrentMarked(true);
    EXPECT_EQ(rady.MarkedRows()->GetFilterText().toStdString(),
              "((Rada='O''K')and(Cislo=3))or((Rada='PO')and(Cislo=1))or((Rada='PO')and(Cislo=2))or"
              "((Rada='VY')and(Cislo IS NULL))");
    // In SQL the marks are one row-value list; a mark with a Null key value cannot match in a
    // list and keeps a test of its own.
    const QString sql = rady.MarkedRows()->GetSQLCondition("r");
    EXPECT_EQ(sql.toStdString(), "((r.'Rada',r.'Cislo') IN (('O''K',3),\r\n('PO',1),\r\n('PO',2)))or\r\n"
                                 "((r.'Rada'='VY')and(r.'Cislo' IS NULL))");
    TQuery q;
    q.SetDatabaseName(folder());
    q.SQL().SetText("SELECT Text FROM RADY r WHERE " + sql + " ORDER BY Text");
    q.Open();
    EXPECT_EQ(column(q, "Text"), QStringList({"n", "q", "x", "y"}));
    q.Close();

    TFTable log;
    log.SetDatabaseName(folder());
    log.SetTableName("LOG.DB");
    log.SetConfirmUsrPost(false);
    log.Open();
    fill(log, {{"a"}});
    log.MarkedRows()->SetCurrentMarked(true);
    EXPECT_EQ(log.MarkedRows()->GetFilterText(), "");
    EXPECT_EQ(log.MarkedRows()->GetSQLCondition(""), "");
}

TEST_F(MarkedRowsTest, ConditionsOfManyMarksRunAsSql) {
    create("RADY.DB", {{"Rada", ftString, 4}, {"Cislo", ftInteger}}, "Rada;Cislo");
    TFTable rady;
    rady.SetDatabaseName(folder());
    rady.SetTableName("RADY.DB");
    rady.SetConfirmUsrPost(false);
    rady.Open();
    // More marks than SQLite's tree depth of 1000 (were each mark one term of an OR chain).
    // Unmarked records share a field of the key with marked ones (VY 0..29 beside PO 0..29)
    // or follow them (PO 5000..5029).
    rady.Database()->StartTransaction();
    for (int i = 0; i < 5030; ++i)
        fill(rady, {{"PO", i}});
    for (int i = 0; i < 30; ++i)
        fill(rady, {{"VY", i}});
    rady.Database()->Commit();
    t.SetConfirmUsrPost(false);
    for (int i = 0; i < 120; ++i)
        fill(t, {{QStringLiteral("K%1").arg(i, 3, 10, QChar(u'0')), i}});
    for (TFTable *table : {&t, &rady})
        for (table->First(); !table->Eof(); table->Next())
            if (table == &t ? table->FieldByName("Cislo")->AsInteger() < 120
                            : table->FieldByName("Rada")->AsString() == "PO" &&
                                  table->FieldByName("Cislo")->AsInteger() < 5000)
                table->MarkedRows()->SetCurrentMarked(true);
    ASSERT_EQ(m().Count(), 126);
    ASSERT_EQ(rady.MarkedRows()->Count(), 5000);
    TQuery q;
    q.SetDatabaseName(folder());
    q.SQL().SetText("SELECT COUNT(*) FROM ADR a WHERE " + m().GetSQLCondition("a"));
    q.Open();
    EXPECT_EQ(q.Fields()[0]->AsInteger(), 126);
    q.Close();

    // One row-value list, no chain of OR terms.
    const QString condition = rady.MarkedRows()->GetSQLCondition("");
    EXPECT_TRUE(condition.startsWith("((Rada,Cislo) IN (('PO',0),\r\n('PO',1),\r\n"))
        << condition.left(80).toStdString();
    EXPECT_TRUE(condition.endsWith("('PO',4999)))")) << condition.right(80).toStdString();
    EXPECT_FALSE(condition.contains(QStringLiteral("or"), Qt::CaseInsensitive));
    // Exactly the marked records: 5000 distinct keys within PO 0..4999, and the other 60 are
    // what the negated condition leaves.
    q.SQL().SetText("SELECT COUNT(*), MIN(Cislo), MAX(Cislo), MIN(Rada), MAX(Rada) FROM RADY WHERE " +
                    condition);
    q.Open();
    EXPECT_EQ(q.Fields()[0]->AsInteger(), 5000);
    EXPECT_EQ(q.Fields()[1]->AsInteger(), 0);
    EXPECT_EQ(q.Fields()[2]->AsInteger(), 4999);
    EXPECT_EQ(q.Fields()[3]->AsString(), "PO");
    EXPECT_EQ(q.Fields()[4]->AsString(), "PO");
    q.Close();
    q.SQL().SetText("SELECT COUNT(*), SUM(Cislo) FROM RADY WHERE NOT " + condition);
    q.Open();
    EXPECT_EQ(q.Fields()[0]->AsInteger(), 60);
    EXPECT_EQ(q.Fields()[1]->AsFloat(), (5000 + 5029) * 30 / 2 + 29 * 30 / 2);
}

TEST_F(MarkedRowsTest, AdapterFindsTheMarksOfATableUnderItsDataSource) {
    struct Adapter : TInterfaceToMarkedRows {
        explicit Adapter(TDataSource *s) : source(s) { ResolveMarkedRows(); }
        TMarkedRows *ResolveMarkedRows() override { return m_markedRows = MarkedRowsOf(source); }
        TDataSource *source;
    };
    Adapter onMarks(&source);
    EXPECT_TRUE(onMarks.HasMarkedRows());
    EXPECT_EQ(onMarks.ResolveMarkedRows(), t.MarkedRows());

    TTable *plain = table("ADR.DB");
    TDataSource plainSource;
    plainSource.SetDataSet(plain);
    Adapter onPlain(&plainSource);
    EXPECT_FALSE(onPlain.HasMarkedRows());
    EXPECT_TRUE(onPlain.Eof()); // the base answers "no marks"

    QObject notATable;
    EXPECT_THROW(TMarkedRows{&notATable}, EAssertionFailed);
}

} // namespace
