/*
 * Runs the data set helpers against real table files: extended locates and lookups, next key
 * values, copying of records, filling of nulls, saving, and the reading of engine errors. The
 * linked-table tests narrow a table by a master link and a filter, let a helper look past them,
 * and then compare the table with the state it started from. Other tests create their own tables
 * and check results or stored columns. Where rows change behind a table's back, a second table
 * object or another process makes the change, and it must be finished before the look that is to
 * notice it.
 */
#include "TableFixture.h"

#include "lib/DataSetUtils.h"
#include "lib/DateUtils.h"
#include "lib/FTable.h"
#include "lib/WholeTableView.h"
#include "platform/db/Operation.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TNumericFields.h"
#include "platform/db/TStringField.h"
#include "platform/paradox/LockFile.h"
#include "platform/paradox/Table.h"
#include "platform/sql/TQuery.h"
#include "platform/ui/FieldDataLink.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/LogCapture.h"
#include "tests/support/OtherStationEdit.h"
#include "tests/support/ScriptedResponder.h"

#include <functional>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace {

class DataSetUtilsTest : public TableFixture {};

// A document (HLAV) with its rows (POL); the rows follow the current document and the filter
// hides rows without an amount.
class LinkedTablesTest : public TableFixture {
protected:
    void SetUp() override {
        create("HLAV", {{"Id", ftInteger}}, "Id");
        create("POL",
               {{"Doklad", ftInteger}, {"Rad", ftInteger}, {"Text", ftString, 10}, {"Castka", ftFloat}},
               "Doklad;Rad");
        master = Table("HLAV");
        fill(*master, {{1}, {2}});
        // The object name is set because the refusal messages quote it in parentheses, as
        // "(taPol)", and the tests compare those texts whole.
        detail = Table("POL", false);
        detail->setObjectName("taPol");
        detail->Open();
        // The rows go in before the link and the filter are set, so rows of document 2 and rows
        // with a zero amount are stored while nothing narrows the table.
        fill(*detail,
             {{1, 1, "a", 10.0}, {1, 2, "b", 0.0}, {1, 3, "c", 30.0}, {2, 1, "d", 40.0}, {2, 2, "e", 0.0}});
        source.SetDataSet(master);
        // The detail follows the master's current record, so the master is put on document 1
        // before the link is made.
        master->First();
        detail->SetMasterFields("Id");
        detail->SetMasterSource(&source);
        // Of document 1 the amounts 10.0 and 30.0 pass and "b" with 0.0 is hidden; with "d" and
        // "e" cut off by the link, the view is "a", "c".
        detail->SetFilter("Castka>0");
        detail->SetFiltered(true);
        detail->Last(); // 1/3 "c"
    }

    // Filter, master link, position and controls as SetUp left them.
    void ExpectViewUnchanged() {
        // The position is read first, so that reading the whole column at the end cannot influence
        // it.
        EXPECT_EQ(detail->FieldByName("Text")->AsString(), "c");
        EXPECT_EQ(detail->MasterSource(), &source);
        EXPECT_TRUE(detail->Filtered());
        EXPECT_EQ(detail->DisableCount(), 0);
        // The column shows that the link and the filter work and are not merely set: without the
        // filter "b" would appear, without the link "d".
        EXPECT_EQ(column(*detail, "Text"), QStringList({"a", "c"}));
    }

    TTable *master = nullptr;
    TTable *detail = nullptr;
    TDataSource source;
};

// The same parameter object goes to both calls: its flags tell LocateExStart what to lift and
// LocateExEnd what to put back, so a pair must not be split between two objects.
TEST_F(LinkedTablesTest, LocateExFindsBeyondFilterAndMasterAndPutsAllBack) {
    TLocateExParams p;
    p.DropFilter = p.DropMasterSource = p.RestorePosition = p.DisableControls = true;
    // Key 2/2 is hidden twice, by the link because the master stands on document 1, and by the
    // filter because its amount is 0.0. Both have to be lifted to reach it.
    ASSERT_TRUE(LocateExStart(detail, "Doklad;Rad", QVariantList{2, 2}, p));
    EXPECT_EQ(detail->FieldByName("Text")->AsString(), "e"); // another document, no amount
    // The controls stay disabled between start and end, so the foreign record is not shown; the
    // count must be back at 0 after LocateExEnd.
    EXPECT_EQ(detail->DisableCount(), 1);
    LocateExEnd(detail, p);
    ExpectViewUnchanged();

    // Without the drop flags the search stays inside what the table shows.
    TLocateExParams inside;
    // "b" belongs to document 1, so here the filter alone keeps it from being found.
    inside.RestorePosition = true;
    EXPECT_FALSE(LocateExStart(detail, "Text", "b", inside));
    LocateExEnd(detail, inside);
    ExpectViewUnchanged();
}

TEST_F(LinkedTablesTest, LocateExFailureIsItsOwnErrorAndStillRestores) {
    TLocateExParams p;
    p.DropFilter = p.DropMasterSource = p.RestorePosition = p.DisableControls = true;
    try {
        LocateExStart(detail, "Neni", 1, p);
        ADD_FAILURE() << "no error";
    } catch (const ELocateEx &e) {
        // Only the first line of the message, with the call and the searched field, is fixed here;
        // the text after the line break is left open.
        EXPECT_TRUE(e.Message().startsWith("LocateExStart on Neni\n")) << e.what();
    }
    // The end call is made after an error too. The view has to be whole once it returns, which is
    // the contract a caller with a catch block relies on.
    LocateExEnd(detail, p);
    ExpectViewUnchanged();
}

TEST_F(LinkedTablesTest, LocateExRefusesClosedAndEditedTables) {
    detail->Edit();
    detail->FieldByName("Text")->SetAsString("změna");
    TLocateExParams p;
    p.DropFilter = p.DisableControls = p.RestorePosition = true;
    try {
        LocateExStart(detail, "Rad", 1, p);
        ADD_FAILURE() << "no error";
    } catch (const ELocateEx &e) {
        EXPECT_EQ(e.Message(), "Nelze provést hledání nad rozeditovanou tabulkou (taPol).");
    }
    // A refused start clears the flags. Otherwise the end call that follows would enable controls
    // that were never disabled and restore a position that was never saved.
    EXPECT_FALSE(p.DropFilter || p.DisableControls || p.RestorePosition);
    LocateExEnd(detail, p); // does nothing now
    EXPECT_EQ(detail->DisableCount(), 0);
    EXPECT_EQ(detail->State(), dsEdit);
    EXPECT_EQ(detail->FieldByName("Text")->AsString(), "změna");
    detail->Cancel();

    detail->Close();
    // The first refusal left the object with its flags cleared, so it can be used again with just
    // this one set; the closed table must clear that one as well.
    p.DropMasterSource = true;
    try {
        LocateExStart(detail, "Rad", 1, p);
        ADD_FAILURE() << "no error";
    } catch (const ELocateEx &e) {
        EXPECT_EQ(e.Message(), "Nelze provést hledání nad zavřenou tabulkou (taPol).");
    }
    EXPECT_FALSE(p.DropMasterSource);
}

TEST_F(LinkedTablesTest, WholeTableViewClosesATableWhoseFilterCannotComeBack) {
    // The view restores the table in its destructor and reports a failure there in a message box.
    // The responder answers that one box with OK and keeps its text.
    ScriptedResponder responder{IDOK};
    LogCapture log;
    {
        // Its own block sets the moment of the restore: the checks after the closing brace see the
        // table as the destructor left it.
        WholeTableView view(detail);
        EXPECT_FALSE(detail->Filtered());
        EXPECT_EQ(detail->MasterSource(), nullptr);
        detail->SetFilter("Neni>0"); // taken while the filter is off, refused when it comes back
    }
    EXPECT_FALSE(detail->Active()); // never left open showing every record
    ASSERT_EQ(responder.texts().size(), 1);
    EXPECT_TRUE(responder.texts()[0].contains("POL")) << responder.texts()[0].toStdString();
    EXPECT_TRUE(log.has("varnel.lib", "filter")) << log.warnings().join('\n').toStdString();
    EXPECT_EQ(detail->MasterSource(), &source); // the steps before the filter still ran
}

// The record a table stands on is deleted by another station while a lookup looks beyond what
// the table shows, and another reader of the file takes the delete in first: the view's restore
// leaves the table on a record that exists (the document's last shown row gone, its first), tells
// its controls, and throws nothing.
TEST_F(LinkedTablesTest, AViewWhoseRecordAnotherStationDeletedIsRestoredOnARecordThatExists) {
    TDataSource shownBy;
    shownBy.SetDataSet(detail);
    TFieldDataLink link;
    QStringList shown;
    // The handler is set before the source and the field name, so it may be called while the link
    // has no field; such a call is noted as "-" instead of reading through a null pointer.
    link.OnDataChange = [&] { shown << (link.Field() ? link.Field()->AsString() : QStringLiteral("-")); };
    link.SetDataSource(&shownBy);
    link.SetFieldName("Text");
    TTable other;
    other.SetDatabaseName(detail->DatabaseName());
    other.SetTableName(detail->TableName());
    other.Open();
    {
        WholeTableView view(detail, false, false); // the position only: no move puts it back
        ASSERT_EQ(OtherStationDelete("petr", Path("pri-petr"), folder(), "POL", "Text", "c"), 0);
        other.Refresh();
        // Cleared after the delete and the refresh, so that what is collected from here on comes
        // from the end of the view.
        shown.clear();
    }
    QString now;
    EXPECT_NO_THROW(now = detail->FieldByName("Text")->AsString());
    EXPECT_EQ(now, "a");
    // The last notification counts, because a control keeps showing what it was told last. With
    // none at all the index is -1, for which value() gives an empty string, and the comparison
    // fails without a crash.
    EXPECT_EQ(shown.value(shown.size() - 1), "a") << shown.join(u' ').toStdString();
    EXPECT_EQ(detail->DisableCount(), 0);
    EXPECT_EQ(column(*detail, "Text"), QStringList({"a"}));
}

// A look beyond what the table shows (a lookup's view, an extended locate that puts the position
// back) whose search takes in another station's delete of the record the table stands on, and
// then finds another record and moves there: afterwards the table stands on the record that
// followed the deleted one, as a catch-up leaves it, not on the record the look found; also when
// another reader of the file took the delete in first.
TEST_F(DataSetUtilsTest, ALookWhoseRecordAnotherStationDeletedPutsTheTableOnTheRecordThatFollowedIt) {
    create("DRUHY", {{"Druh", ftString, 4}, {"Nazev", ftString, 20}}, "Druh");
    TTable *druhy = Table("DRUHY");
    // In key order PRI follows POTR, which gets deleted, while the looks search for VYD. The
    // record found and the record that followed are therefore different, and the check can tell
    // them apart.
    fill(*druhy, {{"ODJ", "Odejde"}, {"POTR", "Potraviny"}, {"PRI", "Příjem"}, {"VYD", "Výdej"}});
    TTable jiny;
    jiny.SetDatabaseName(folder());
    jiny.SetTableName("DRUHY");
    jiny.Open();
    // Each look finishes its own restore before it returns, the view through its destructor and
    // the locate through LocateExEnd, so the checks after the call are the same for both.
    const std::vector<std::pair<const char *, std::function<void()>>> looks{
        {"a view",
         [&] {
             WholeTableView view(druhy);
             EXPECT_TRUE(druhy->Locate("Druh", "VYD"));
         }},
        {"an extended locate",
         [&] {
             TLocateExParams p;
             p.DropFilter = p.DropMasterSource = p.DisableControls = p.RestorePosition = true;
             EXPECT_TRUE(LocateExStart(druhy, "Druh", "VYD", p));
             LocateExEnd(druhy, p);
         }},
    };
    for (const auto &[name, look] : looks)
        for (bool otherReader : {false, true}) {
            SCOPED_TRACE(std::string(name) + (otherReader ? ", another reader took the delete in" : ""));
            ASSERT_TRUE(druhy->Locate("Druh", "POTR"));
            // The table is brought up to date before the other station acts, so the delete is the
            // change left for the look to take in.
            druhy->CatchUp();
            ASSERT_EQ(OtherStationDelete("petr", Path("pri-petr"), folder(), "DRUHY", "Druh", "POTR"), 0);
            if (otherReader)
                jiny.Refresh();
            // No event loop runs between the delete and the look, so the operation whose first
            // search looks for foreign changes is begun by hand.
            BeginOperation();
            look();
            QString now;
            EXPECT_NO_THROW(now = druhy->FieldByName("Druh")->AsString());
            EXPECT_EQ(now, "PRI");
            EXPECT_EQ(druhy->DisableCount(), 0);
            // The deleted record is stored again, since each of the four rounds (two looks, with
            // and without the other reader) starts by locating POTR.
            druhy->Append();
            druhy->FieldByName("Druh")->SetAsString("POTR");
            druhy->Post();
        }
}

TEST_F(LinkedTablesTest, LookupExInBrowseStateLeavesTheViewAlone) {
    int calcRuns = 0;
    detail->OnCalcFields = [&](TDataSet *) { ++calcRuns; };
    // The last two arguments lift the filter and the master link, in this order. Row 2/2 needs
    // both; row 2/1 has the amount 40.0 and passes the filter, so there the kept link alone gives
    // the default "nic".
    EXPECT_EQ(LookupEx(detail, "Doklad;Rad", QVariantList{2, 2}, "Text", "nic", true, true), "e");
    EXPECT_EQ(LookupEx(detail, "Doklad;Rad", QVariantList{2, 2}, "Text", "nic", false, true),
              "nic"); // filtered
    EXPECT_EQ(LookupEx(detail, "Doklad;Rad", QVariantList{2, 1}, "Text", "nic", true, false),
              "nic"); // master
    // Several result fields separated by semicolons come back as one list in the order asked. Rad
    // 1 exists in both documents, and the kept link picks the row of document 1.
    EXPECT_EQ(LookupEx(detail, "Rad", 1, "Text;Castka", QVariant(), false, false),
              QVariant(QVariantList{"a", 10.0}));
    ExpectViewUnchanged();

    try {
        LookupEx(detail, "Neni", 1, "Text", QVariant(), true, true);
        ADD_FAILURE() << "no error";
    } catch (const ELookupEx &e) {
        EXPECT_TRUE(e.Message().startsWith("LookupEx on Neni\n")) << e.what();
    }
    ExpectViewUnchanged();

    // A closed table is an error, not a record that was not found, so the default value is not
    // returned.
    detail->Close();
    EXPECT_THROW(LookupEx(detail, "Rad", 1, "Text", QVariant(), true, true), ELookupEx);
}

TEST_F(LinkedTablesTest, LookupExInEditStateKeepsTheEditedRecord) {
    detail->Edit();
    detail->FieldByName("Text")->SetAsString("změna");
    // Posted values of the record being edited, and of records beyond the filter and master.
    EXPECT_EQ(LookupEx(detail, "Doklad;Rad", QVariantList{1, 3}, "Text", "nic", false, false), "c");
    EXPECT_EQ(LookupEx(detail, "Doklad;Rad", QVariantList{2, 2}, "Text", "nic", true, true), "e");
    EXPECT_EQ(LookupEx(detail, "Doklad;Rad", QVariantList{2, 2}, "Text", "nic", true, false), "nic");
    EXPECT_EQ(LookupEx(detail, "Doklad;Rad", QVariantList{1, 2}, "Text", "nic", false, true), "nic");
    // Lookups that lift the filter and the link must not post or cancel the edit on the way: the
    // state, the modified flag and the typed text all have to survive.
    EXPECT_EQ(detail->State(), dsEdit);
    EXPECT_TRUE(detail->Modified());
    EXPECT_EQ(detail->FieldByName("Text")->AsString(), "změna");
    detail->Post();
    // The same question as before the post, now answered with the new text, because the change has
    // become the stored value.
    EXPECT_EQ(LookupEx(detail, "Doklad;Rad", QVariantList{1, 3}, "Text", "nic", false, false), "změna");
}

// Under a memo LookupEx answers repeated questions from what it found, and asks the table
// again once its rows changed, through this or another table of the file.
TEST_F(LinkedTablesTest, LookupExUnderAMemoFollowsEveryChangeOfTheRows) {
    // A second table on the same file, without link or filter, so it can reach rows that the
    // detail does not show.
    TTable druha;
    druha.SetDatabaseName(detail->DatabaseName());
    druha.SetTableName(detail->TableName());
    druha.Open();
    const auto text = [&](const QVariant &klic) {
        return LookupEx(detail, "Doklad;Rad", klic, "Text", "nic", true, true);
    };
    // The memo is not passed to anything; it takes effect by being alive in this scope, so it has
    // to be created before the questions and outlive them.
    TLookupMemo memo;
    // {step, key, expected}
    const std::vector<std::tuple<std::function<void()>, QVariantList, QVariant>> kroky{
        {[] {}, {2, 2}, "e"},
        {[] {}, {2, 2}, "e"},
        {[] {}, {2, 1}, "d"}, // another key, another answer
        {[] {}, {9, 9}, "nic"},
        {[&] {
             ASSERT_TRUE(druha.Locate("Doklad;Rad", QVariantList{2, 2}));
             druha.Edit();
             druha.FieldByName("Text")->SetAsString("f");
             druha.Post();
         },
         {2, 2},
         "f"},
        {[&] {
             fill(druha, {{9, 9, "z", 1.0}});
         },
         {9, 9},
         "z"},
        {[&] {
             detail->Edit(); // an edit in progress: the posted row counts
             detail->FieldByName("Text")->SetAsString("změna");
         },
         {1, 3},
         "c"},
        {[&] { detail->Post(); }, {1, 3}, "změna"},
        {[&] {
             ASSERT_TRUE(druha.Locate("Doklad;Rad", QVariantList{9, 9}));
             druha.Delete();
         },
         {9, 9},
         "nic"},
    };
    // The step runs before its question, so an answer remembered from an earlier round would show
    // up as a wrong value; the index printed on failure names the step.
    for (std::size_t i = 0; i < kroky.size(); ++i) {
        const auto &[krok, klic, ocekavano] = kroky[i];
        krok();
        EXPECT_EQ(text(klic), ocekavano) << i;
    }
}

TEST_F(DataSetUtilsTest, LookupExOfACalculatedFieldIsRefusedWhileEditing) {
    create("ADR", {{"Id", ftInteger}, {"Nazev", ftString, 20}}, "Id");
    TTable t;
    t.setObjectName("taAdr");
    t.SetDatabaseName(folder());
    t.SetTableName("ADR");
    // A calculated field is not in the file, so it has to be created by hand, and the stored
    // fields along with it, before the table is opened.
    auto *id = new TIntegerField(&t);
    id->SetFieldName("Id");
    id->SetDataSet(&t);
    auto *name = new TStringField(&t);
    name->SetFieldName("Nazev");
    name->SetDataSet(&t);
    auto *calc = new TStringField(&t);
    calc->SetFieldName("CaNazev");
    calc->SetFieldKind(fkCalculated);
    calc->SetDataSet(&t);
    t.OnCalcFields = [&](TDataSet *) { calc->SetAsString(name->AsString().toUpper()); };
    t.Open();
    fill(t, {{1, "Adam"}});
    EXPECT_EQ(LookupEx(&t, "Id", 1, "CaNazev", QVariant(), false, false), "ADAM");
    // No value is changed after this; being in edit state is already enough for the refusal,
    // although the message speaks of a changed record.
    t.Edit();
    try {
        LookupEx(&t, "Id", 1, "CaNazev", QVariant(), false, false);
        ADD_FAILURE() << "no error";
    } catch (const ELookupEx &e) {
        EXPECT_EQ(e.Message(), "Nelze provést hledání CaNazev nad tabulkou (taAdr) se změněným záznamem.");
    }
    // A stored field can still be looked up during the edit, and the edit goes on afterwards.
    EXPECT_EQ(LookupEx(&t, "Id", 1, "Nazev", QVariant(), false, false), "Adam");
    EXPECT_EQ(t.State(), dsEdit);
}

// A lookup in the handler of an event sees what another station stored before the event: each
// event the program's loop hands out begins an operation, whose first search looks at the
// folder's change stamp; the lookups after it in the same handler make no lock call.
TEST_F(DataSetUtilsTest, AnEventsLookupsSeeWhatAnotherStationStoredBeforeTheEvent) {
    create("ADR", {{"Id", ftInteger}, {"Nazev", ftString, 20}}, "Id");
    TTable *adr = Table("ADR");
    fill(*adr, {{1, "Adam"}});
    const auto name = [&](int id) { return LookupEx(adr, "Id", id, "Nazev", QVariant(), false, false); };
    // The first lookup comes before the other station writes, so the table has already been read
    // when the new row arrives.
    ASSERT_EQ(name(1), "Adam");
    // The row is stored by a separate process working on the table file directly, so nothing in
    // this process is told about it. Values are set by field position: 0 is Id, 1 is Nazev.
    ChildProcess station([&](const ChildProcess::Link &) {
        auto other = px::Table::open(Path("ADR.DB"));
        px::Record row = other->newRecord();
        row.setValue(0, 2);
        row.setValue(1, QStringLiteral("Petr"));
        other->insert(row);
        return 0;
    });
    ASSERT_EQ(station.wait(), 0);
    QVariant seen, again;
    quint64 looked = 0, after = 0;
    // The lookups are queued instead of called directly, because it is the delivery of an event
    // that begins a new operation.
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            seen = name(2);
            // The counter is read after the first lookup, which may look at the change stamp. The
            // two lookups that follow, one of them for the new row again, must leave it as it is.
            looked = px::lock::fileCalls();
            again = name(1);
            name(2);
            after = px::lock::fileCalls();
        },
        Qt::QueuedConnection);
    // Delivers the queued call now, in this thread, so the variables captured by reference are
    // filled before they are checked.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(seen.toString(), "Petr");
    EXPECT_EQ(again.toString(), "Adam");
    EXPECT_EQ(after, looked);
}

TEST_F(DataSetUtilsTest, NextFieldValueByType) {
    // No records are needed: the next value depends on the type and size of the field and on the
    // value handed in.
    create("NEXT",
           {{"S", ftString, 3},
            {"I", ftInteger},
            {"L", ftBoolean},
            {"N", ftFloat},
            {"D", ftDate},
            {"DT", ftDateTime},
            {"M", ftMemo, 10}},
           "");
    TTable *t = Table("NEXT");
    const QDate thisYear(CurrentYear(), 1, 1);
    // In "A9Z" the Z wraps to A and carries, the 9 wraps to 0 and carries, and the A becomes B,
    // which gives "B0A". Null or empty text starts with zeros to the field's size, here three.
    // Null numbers start at 0, not 1, and null dates at the first of January of the current year.
    // Adding a day to a date with time keeps the time.
    const struct {
        const char *field;
        QVariant value;
        QVariant expected;
    } cases[] = {
        {"S", "A9Z", "B0A"},
        {"S", "ZZZ", "AAA"}, // the carry is cut off at the field's size
        {"S", QVariant(), "000"},
        {"S", "", "000"},
        {"I", 41, 42},
        {"I", QVariant(), 0},
        {"L", true, false},
        {"L", QVariant(), false},
        {"N", 1.5, 2.5},
        {"N", QVariant(), 0.0},
        {"D", QDate(2002, 12, 31), QDate(2003, 1, 1)},
        {"D", QVariant(), thisYear},
        {"DT", QDateTime(QDate(2002, 2, 28), QTime(10, 0), Qt::UTC),
         QDateTime(QDate(2002, 3, 1), QTime(10, 0), Qt::UTC)},
        {"DT", QVariant(), QDateTime(thisYear, QTime(0, 0), Qt::UTC)},
    };
    for (const auto &c : cases) {
        QVariant result;
        EXPECT_TRUE(NextFieldValue(t->FieldByName(c.field), c.value, result)) << c.field;
        EXPECT_EQ(result, c.expected) << c.field << " " << c.value.toString().toStdString();
    }
    // A memo has no next value: the function returns false and must not touch the result, which is
    // why it is filled beforehand.
    QVariant untouched = "beze změny";
    EXPECT_FALSE(NextFieldValue(t->FieldByName("M"), "text", untouched));
    EXPECT_EQ(untouched, "beze změny");
}

TEST_F(DataSetUtilsTest, RecordValuesCopyBetweenTables) {
    // The two tables hold their common fields in a different order, so copying by position instead
    // of by name would put values into the wrong fields.
    create("ZDROJ", {{"Id", ftInteger}, {"Nazev", ftString, 20}, {"Castka", ftFloat}, {"Jen", ftString, 5}},
           "Id");
    create("CIL", {{"Id", ftInteger}, {"Castka", ftFloat}, {"Nazev", ftString, 20}}, "Id");
    TTable *source = Table("ZDROJ");
    fill(*source, {{1, "Adam", 12.5, "x"}, {2, QVariant(), 3.0}});
    TTable *target = Table("CIL");

    source->First();
    const QVariantList values = RecordToVariant(source);
    EXPECT_EQ(values, QVariantList({1, "Adam", 12.5, "x"}));

    source->Next();
    target->Append();
    target->FieldByName("Nazev")->SetAsString("ponechat");
    CopyFieldValues(source, target); // Null does not overwrite; "Jen" has no field here
    // The list follows the target's own field order. Id 2 and Castka 3.0 came from the source,
    // while the name stayed because the source's is null.
    EXPECT_EQ(RecordToVariant(target), QVariantList({2, 3.0, "ponechat"}));
    target->Post();

    source->Edit();
    // Unlike the copy by name, this goes by position and writes nulls too, so the Id is emptied. A
    // shorter list is allowed.
    VariantToRecord(source, {QVariant(), QVariant(), 7.0});
    EXPECT_TRUE(source->FieldByName("Id")->IsNull());
    EXPECT_EQ(source->FieldByName("Castka")->AsFloat(), 7.0);
    EXPECT_EQ(source->FieldByName("Jen")->AsVariant(), QVariant()); // beyond the values: untouched
    // The record now has a null key and is not meant to be stored.
    source->Cancel();
}

TEST_F(DataSetUtilsTest, ZeroNullFieldsWritesOnlyRecordsThatChange) {
    create("NULY",
           {{"Id", ftInteger}, {"L", ftBoolean}, {"N", ftFloat}, {"I", ftSmallint}, {"S", ftString, 5}},
           "Id");
    TTable *t = Table("NULY");
    fill(*t, {{1}, {2, true, 1.5, 3, "x"}, {3, QVariant(), 2.0}});
    int posts = 0;
    t->AfterPost = [&](TDataSet *) { ++posts; };

    // Only record 1 has a null N, so there is a single post; the name "Neni" matches no field and
    // is passed over. The nulls in L stay, as that field was not listed.
    ZeroNullFields(t, {"N", "Neni"});
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(column(*t, "N"), QStringList({"0", "1,5", "2"}));
    EXPECT_EQ(column(*t, "L"), QStringList({"", "True", ""}));

    // Without a list the boolean and number fields are filled and text is left null. Records 1 and
    // 3 still have nulls and record 2 has none, so two more posts make three.
    ZeroNullFields(t);
    EXPECT_EQ(posts, 3);
    EXPECT_EQ(column(*t, "L"), QStringList({"False", "True", "False"}));
    EXPECT_EQ(column(*t, "I"), QStringList({"0", "3", "0"}));
    EXPECT_EQ(column(*t, "S"), QStringList({"", "x", ""}));

    {
        LogCapture log;
        ZeroNullFieldsOfTable(folder(), "NENI"); // nothing to open, nothing raised
        EXPECT_EQ(OpenTempTable(folder(), "NENI"), nullptr);
        EXPECT_TRUE(log.has("varnel.lib", "OpenTempTable")) << log.warnings().join('\n').toStdString();
    }
    std::unique_ptr<TTable> opened = OpenTempTable(folder(), "NULY");
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->Active());

    // The new table points at the same file but is left closed; a second argument replaces the
    // folder. The caller owns the result.
    std::unique_ptr<TTable> like = CreateTableLike(t);
    EXPECT_FALSE(like->Active());
    EXPECT_EQ(like->TableFilePath(), t->TableFilePath());
    EXPECT_EQ(CreateTableLike(t, "/jinde")->DatabaseName(), "/jinde");
}

TEST_F(DataSetUtilsTest, SaveTableChangesPostsAndLogsARefusalForItsCallerToShow) {
    create("ULOZ", {{"Id", ftInteger}, {"Text", ftString, 10}}, "Id");
    TTable *t = Table("ULOZ");
    fill(*t, {{1, "a"}});
    t->Edit();
    t->FieldByName("Text")->SetAsString("b");
    EXPECT_TRUE(SaveTableChanges(t));
    EXPECT_EQ(t->State(), dsBrowse);
    // The column is read through another table object, which shows that the change was stored and
    // not just kept in the edited table.
    EXPECT_EQ(column(*Table("ULOZ"), "Text"), QStringList({"b"}));

    t->Append();
    t->FieldByName("Id")->SetAsInteger(1); // a key that exists
    {
        LogCapture log;
        bool refused = false;
        try {
            SaveTableChanges(t);
        } catch (const std::exception &e) {
            refused = IsKeyViolation(e);
        }
        EXPECT_TRUE(refused) << "the refusal goes on to the caller, who shows it";
        EXPECT_TRUE(log.has("varnel.lib", "SaveTableChanges ULOZ"))
            << log.warnings().join('\n').toStdString();
    }
    // The refused record is still pending in the table and has to be dropped.
    t->Cancel();

    TQuery query;
    // A data set that is not a table, or none at all, gives false and no exception, so callers can
    // pass on whatever they have.
    EXPECT_FALSE(SaveTableChanges(&query));
    EXPECT_FALSE(SaveTableChanges(nullptr));
}

TEST_F(DataSetUtilsTest, EngineErrorsTellKeyViolationsAndLockHolders) {
    create("KLIC", {{"Id", ftInteger}}, "Id");
    TTable *t = Table("KLIC");
    fill(*t, {{1}});
    try {
        fill(*t, {{1}});
        ADD_FAILURE() << "no key violation";
    } catch (const std::exception &e) {
        EXPECT_TRUE(IsKeyViolation(e));
    }
    t->Cancel();
    // The key violation is the second entry, so the whole list of errors has to be searched. The
    // next two lines show that a matching text or number in some other exception is not enough.
    EXPECT_TRUE(IsKeyViolation(EDBEngineError({{dbierr::Locked, "x"}, {dbierr::KeyViol, "y"}})));
    EXPECT_FALSE(IsKeyViolation(EDatabaseError("Key violation")));
    EXPECT_FALSE(IsKeyViolation(std::runtime_error("9729")));

    // The holder's name is what follows "user:" in any letter case, trimmed and cut at the end of
    // the line, and it is read from a Locked entry only. AlreadyLocked still counts as a lock but
    // gives no name, and a key violation that mentions a user is ignored.
    const struct {
        std::vector<DBErrorEntry> entries;
        bool locked;
        const char *user;
    } cases[] = {
        {{{dbierr::Locked, "Záznam je zamčen. User: Jan Novák "}}, true, "Jan Novák"},
        {{{dbierr::Locked, "Záznam je zamčen."}}, true, ""},
        {{{dbierr::AlreadyLocked, "user: ignored"}}, true, ""},
        {{{dbierr::KeyViol, "user: x"}, {dbierr::Locked, "zamkl user:Eva"}}, true, "Eva"},
        {{{dbierr::KeyViol, "user: x"}}, false, ""},
        {{{dbierr::Locked, "User: petr\nPříkaz: UPDATE T SET A = 1"}}, true, "petr"}, // from local SQL
    };
    for (const auto &c : cases) {
        // Filled beforehand to show that the name is overwritten even when none is found, so a
        // caller never shows the holder of an earlier lock.
        QString user = "předchozí";
        EXPECT_EQ(GetLockUser(EDBEngineError(c.entries), user), c.locked)
            << c.entries.front().Message.toStdString();
        EXPECT_EQ(user, QString::fromUtf8(c.user));
    }
    QString user;
    EXPECT_FALSE(GetLockUser(EDatabaseError("user: x"), user));
}

TEST_F(DataSetUtilsTest, DuplicationAsksTheTableOnlyForFieldsThatCanChange) {
    create("DUP", {{"Id", ftInteger}, {"Text", ftString, 10}, {"Pozn", ftString, 10}}, "Id");
    TFTable t;
    t.SetDatabaseName(folder());
    t.SetTableName("DUP");
    t.Open();
    QStringList asked;
    t.OnAskCanDuplicate = [&](TFTable *, TField *field, bool &can) {
        asked << field->FieldName();
        can = field->FieldName() != "Pozn";
    };
    // A read-only field is refused before the table is asked, which is why Id is missing from the
    // list of questions.
    t.FieldByName("Id")->SetReadOnly(true);
    EXPECT_FALSE(CanDuplicateField(t.FieldByName("Id")));
    EXPECT_TRUE(CanDuplicateField(t.FieldByName("Text")));
    EXPECT_FALSE(CanDuplicateField(t.FieldByName("Pozn")));
    EXPECT_EQ(asked, QStringList({"Text", "Pozn"}));

    // A plain table has no such question to ask, so the field that was refused above is allowed
    // here.
    TTable plain;
    plain.SetDatabaseName(folder());
    plain.SetTableName("DUP");
    plain.Open();
    EXPECT_TRUE(CanDuplicateField(plain.FieldByName("Pozn")));
}

TEST_F(DataSetUtilsTest, FieldTests) {
    create("POLE",
           {{"I", ftInteger},
            {"N", ftFloat},
            {"S", ftString, 10},
            {"D", ftDate},
            {"M", ftMemo, 10},
            {"L", ftBoolean}},
           "");
    TTable *t = Table("POLE");
    EXPECT_TRUE(IsTableEmpty(t));
    // The text "12,5" is read with a decimal comma as 12.5. In the second record null and "abc"
    // both give 0.0 instead of an error.
    fill(*t, {{5, 2.5, "12,5"}, {QVariant(), QVariant(), "abc"}});
    EXPECT_FALSE(IsTableEmpty(t));
    t->First();
    EXPECT_EQ(FieldAsFloat(t->FieldByName("I")), 5.0);
    EXPECT_EQ(FieldAsFloat(t->FieldByName("N")), 2.5);
    EXPECT_EQ(FieldAsFloat(t->FieldByName("S")), 12.5);
    t->Next();
    EXPECT_EQ(FieldAsFloat(t->FieldByName("I")), 0.0);
    EXPECT_EQ(FieldAsFloat(t->FieldByName("S")), 0.0);

    // Text, date and memo values need quotes; whole numbers, floats and booleans do not.
    const QStringList quoted = {"S", "D", "M"};
    for (const TField *f : t->Fields())
        EXPECT_EQ(IsQuotedFieldType(f), quoted.contains(f->FieldName())) << f->FieldName().toStdString();
    EXPECT_TRUE(IsDataNonBlobField(t->FieldByName("S")));
    EXPECT_FALSE(IsDataNonBlobField(t->FieldByName("M")));
    EXPECT_FALSE(IsDataNonBlobField(nullptr));

    EXPECT_FALSE(CanDuplicateField(nullptr));
    EXPECT_TRUE(IsAssigned(t));
    EXPECT_FALSE(IsAssigned(nullptr));

    // The file still holds two records, but a closed table counts as empty.
    t->Close();
    EXPECT_TRUE(IsTableEmpty(t));
}

} // namespace
