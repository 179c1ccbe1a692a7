// The field-information and sort hub: the sort-state cycle and the order of sort fields, the
// index chosen or made for a sort (a matching one reused, a temporary one only in this
// process, a defined one never touched), detail tables, marks and the current record through a
// re-ordering, the error box, and the marks with their repaints.

#include "TableFixture.h"

#include "lib/FTable.h"
#include "lib/FieldsInfo.h"
#include "lib/MarkedRows.h"
#include "platform/db/TDataSource.h"
#include "platform/paradox/Table.h"
#include "tests/support/ScriptedResponder.h"

#include <QtCore/QFile>

namespace {

// Logs each repaint request as text in call order, so a test can compare the whole sequence and an
// empty list proves that nothing was repainted.
class FakeGrid : public TFieldsInfoGrid {
public:
    QStringList calls;
    void RepaintTitles() override { calls << "titles"; }
    void RepaintFieldTitles(const QString &fieldName) override { calls << "title " + fieldName; }
    void UpdateTabStops() override { calls << "tabstops"; }
};

// Stands for one field by name and counts image updates, so a test can tell which labels a change
// reached.
class FakeLabel : public TFieldsInfoLabel {
public:
    explicit FakeLabel(const QString &field) : field(field) {}
    QString field;
    int updates = 0;
    QString MarkFieldName() const override { return field; }
    void UpdateMarkImage() override { ++updates; }
};

class FieldsInfoTest : public TableFixture {
protected:
    // Cislo holds 1 to 5 once each, so an order by it has no ties, while Nazev and Mesto repeat
    // and need a second field to settle the order. By Cislo the keys run C, E, A, D, B, which
    // differs from the key order A to E, so a sort that did nothing would show.
    void SetUp() override {
        create("ADR.DB",
               {{"Kod", ftString, 10},
                {"Nazev", ftString, 20},
                {"Mesto", ftString, 20},
                {"Cislo", ftInteger},
                {"Pozn", ftMemo, 10}},
               "Kod", {{"IxMesto", "Mesto;Nazev"}});
        TTable *t = Table("ADR.DB");
        fill(*t, {{"A", "Beta", "Praha", 3},
                  {"B", "Alfa", "Brno", 5},
                  {"C", "Beta", "Brno", 1},
                  {"D", "Alfa", "Praha", 4},
                  {"E", "Gama", "Cheb", 2}});
        // The filling table is closed because the tests work through tables of their own, opened
        // by Bind.
        t->Close();
    }

    // A TFTable on a table of the folder, open, with a hub on its data source.
    struct Bound {
        // Members are destroyed in reverse order: the hub goes first, then the source, then the
        // table, so neither of the raw pointers handed over in Bind outlives its target. Keep this
        // order when adding members.
        std::unique_ptr<TFTable> table = std::make_unique<TFTable>();
        std::unique_ptr<TDataSource> source = std::make_unique<TDataSource>();
        std::unique_ptr<TFFieldsInfo> hub = std::make_unique<TFFieldsInfo>();
    };
    Bound Bind(const QString &name) {
        Bound b;
        b.table->SetDatabaseName(folder());
        b.table->SetTableName(name);
        b.table->Open();
        b.source->SetDataSet(b.table.get());
        b.hub->SetDataSource(b.source.get());
        // Returning the struct moves only the smart pointers. The objects stay where they are on
        // the heap, so the addresses given to the source and the hub remain valid.
        return b;
    }

    // Joins what BuildSortText returns into one comparable string: field list, description, and a
    // last part only when the index option is descending. Kod sorted descending gives "Kod | Kod
    // DESC | desc".
    static QString SortText(const TFFieldsInfo &hub) {
        QString fields, description;
        TIndexOptions options;
        hub.BuildSortText(fields, options, description);
        return fields + " | " + description + (options.testFlag(ixDescending) ? " | desc" : "");
    }
    // Setting the field changes the sort the hub holds, and ReOrderDataSet then applies it to the
    // table. Tests that look only at the hub's state call SetSortField alone.
    static void Sort(TFFieldsInfo &hub, const QString &field, TSortState state, bool add = false) {
        hub.SetSortField(field, state, add);
        hub.ReOrderDataSet();
    }
    static QString Current(TDataSet &ds) { return ds.FieldByName("Kod")->AsString(); }
    // The indexes the table file defines, as another program opening it sees them.
    QStringList DefinedIndexes(const QString &name) {
        // Opens the file a second time, read-only, instead of asking the table's IndexDefs, so an
        // index known only to the open table cannot slip into the answer.
        QStringList out;
        for (const px::IndexDef &ix : px::Table::open(Path(name), {px::AccessMode::ReadOnly})->indexes())
            out << ix.name;
        return out;
    }
};

TEST_F(FieldsInfoTest, SortStatesCycleAsATitleClickLeadsThem) {
    Bound b = Bind("ADR.DB");
    TFFieldsInfo &hub = *b.hub;
    hub.ClearSort(); // the primary index shows Kod ascending; start from nothing
    struct Case {
        const char *setup; // fields set before, "Field+" ascending, "Field-" descending
        bool wrk;
        bool add;
        TSortState expected;
    };
    const Case cases[] = {
        {"", false, false, ssAscending},              // nothing sorted: ascending
        {"Nazev+", false, false, ssDescending},       // the one sort field: ascending -> descending
        {"Nazev-", false, false, ssNotSorted},        // descending -> none
        {"Mesto+", false, false, ssAscending},        // another field is the one sort field
        {"Nazev+ Mesto+", false, false, ssAscending}, // two sort fields: always ascending
        {"Nazev- Mesto+", false, true, ssNotSorted},  // add on a sorted field removes it
        {"Mesto+", false, true, ssAscending},         // add on an unsorted field
        {"", true, false, ssAscending},               // three-state cycle
        {"Nazev+", true, false, ssDescending},
        {"Nazev- Mesto+", true, true, ssNotSorted},
    };
    // Each row starts from a cleared sort and sets the work-query flag itself, so rows do not
    // influence one another. "Nazev- Mesto+" splits into two parts; chopped(1) takes off the sign,
    // and add is true for both so that Mesto does not replace Nazev. An empty setup gives no
    // parts.
    for (const Case &c : cases) {
        hub.ClearSort();
        for (const QString &part : QString::fromLatin1(c.setup).split(u' ', Qt::SkipEmptyParts))
            hub.SetSortField(part.chopped(1), part.endsWith(u'-') ? ssDescending : ssAscending, true);
        hub.SetUseWrkQuery(c.wrk);
        // NextSortState only answers what a click would lead to; nothing is re-ordered in this
        // test.
        EXPECT_EQ(hub.NextSortState("Nazev", c.add), c.expected)
            << c.setup << " wrk " << c.wrk << " add " << c.add;
    }
}

TEST_F(FieldsInfoTest, SortFieldsKeepTheOrderInWhichTheyWereSet) {
    Bound b = Bind("ADR.DB");
    TFFieldsInfo &hub = *b.hub;
    // Without add this call discards whatever sort the hub took from the index on binding; the two
    // calls after it append.
    hub.SetSortField("Mesto", ssAscending, false);
    hub.SetSortField("Nazev", ssDescending, true);
    hub.SetSortField("Cislo", ssAscending, true);
    EXPECT_EQ(SortText(hub), "Mesto;Nazev;Cislo | Mesto ASC,Nazev DESC,Cislo ASC");
    // A change of direction keeps the place; removing a field closes the gap.
    hub.SetSortField("Nazev", ssAscending, true);
    hub.SetSortField("Mesto", ssNotSorted, true);
    EXPECT_EQ(SortText(hub), "Nazev;Cislo | Nazev ASC,Cislo ASC");
    int pos = 0;
    EXPECT_EQ(hub.FindSortPos("Cislo", pos), ssAscending);
    // Positions count from zero. Cislo was third, at 2, and moved to 1 when Mesto was removed.
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(hub.FindSortPos("Mesto", pos), ssNotSorted);
    // The result must overwrite the 1 left by the call before, so a caller never goes on with a
    // stale position.
    EXPECT_EQ(pos, -1);
    EXPECT_EQ(hub.FindSortPos("cislo", pos), ssNotSorted) << "items are found by the exact name";
    // Without add the sort starts again.
    hub.SetSortField("Kod", ssDescending, false);
    EXPECT_EQ(SortText(hub), "Kod | Kod DESC | desc");
}

TEST_F(FieldsInfoTest, TheFirstSortFieldDecidesTheDirectionOfTheWholeIndex) {
    Bound b = Bind("ADR.DB");
    TFFieldsInfo &hub = *b.hub;
    Sort(hub, "Nazev", ssAscending);
    // Cislo is asked for descending, but the index has one direction, taken from Nazev. Alfa
    // therefore gives D (4) before B (5), and Beta gives C (1) before A (3). Had the request been
    // honoured, the keys would read B, D, A, C, E.
    Sort(hub, "Cislo", ssDescending, true);
    EXPECT_TRUE(TFFieldsInfo::IsWorkIndexName(b.table->IndexName()));
    EXPECT_EQ(column(*b.table, "Kod"), QStringList({"D", "B", "C", "A", "E"}))
        << "Nazev, then Cislo ascending";
    EXPECT_EQ(SortText(hub), "Nazev;Cislo | Nazev ASC,Cislo ASC") << "the marks show the index in force";

    // The call without add starts a new sort from Nazev alone, so the direction is decided afresh.
    // This time Cislo is the one that gives way, and the result is the exact reverse of the first.
    Sort(hub, "Nazev", ssDescending);
    Sort(hub, "Cislo", ssAscending, true);
    EXPECT_EQ(column(*b.table, "Kod"), QStringList({"E", "A", "C", "B", "D"}))
        << "the whole index descending";
    EXPECT_EQ(SortText(hub), "Nazev;Cislo | Nazev DESC,Cislo DESC | desc");
}

TEST_F(FieldsInfoTest, AMatchingIndexIsReusedAndNoTemporaryOneMade) {
    Bound b = Bind("ADR.DB");
    int fired = 0;
    b.hub->OnReOrderDataSet = [&](TFFieldsInfo *sender) {
        EXPECT_EQ(sender, b.hub.get());
        ++fired;
    };
    // Only Mesto is requested, yet IxMesto on Mesto;Nazev serves, because its leading field
    // matches. The marks then show both of its fields, not just the one asked for.
    Sort(*b.hub, "Mesto", ssAscending);
    EXPECT_EQ(b.table->IndexName(), "IxMesto");
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(SortText(*b.hub), "Mesto;Nazev | Mesto ASC,Nazev ASC");
    for (int i = 0; i < b.table->IndexDefs()->Count(); ++i)
        EXPECT_FALSE(TFFieldsInfo::IsWorkIndexName(b.table->IndexDefs()->Items(i).Name));

    Sort(*b.hub, "Mesto", ssAscending);
    EXPECT_EQ(fired, 1) << "the same index again changes nothing";
    // Taking out the only sort field leaves no sort, so the table leaves IxMesto.
    Sort(*b.hub, "Mesto", ssNotSorted);
    EXPECT_EQ(b.table->IndexName(), "");
    EXPECT_EQ(fired, 2) << "back to the primary index is a change of order too";
}

TEST_F(FieldsInfoTest, TheTemporaryIndexLivesOnlyInThisProcess) {
    Bound b = Bind("ADR.DB");
    Sort(*b.hub, "Cislo", ssDescending);
    EXPECT_EQ(b.table->IndexName(), "PracIndex");
    EXPECT_TRUE(b.table->IsTemporaryIndex("PracIndex"));
    // The order is read from the table itself, so the index must really be in use and not merely
    // named.
    EXPECT_EQ(column(*b.table, "Cislo"), QStringList({"5", "4", "3", "2", "1"}));
    EXPECT_EQ(DefinedIndexes("ADR.DB"), QStringList({"", "IxMesto"})) << "the files never carry it";

    // Re-sorting replaces it (the name alternates while the table stands on the old one).
    Sort(*b.hub, "Nazev", ssDescending);
    EXPECT_EQ(b.table->IndexName(), "PracIndex1");
    // The definitions are read again before the check, since the list held so far may predate the
    // drop.
    b.table->UpdateIndexDefs();
    EXPECT_FALSE(b.table->IndexDefs()->Find("PracIndex")) << "the index no table stands on is dropped";
    // Kod was not being sorted, but without add the call empties the whole sort. The table leaves
    // PracIndex1, which can then be dropped too, and the two definitions left are those of the
    // file: the primary index and IxMesto.
    Sort(*b.hub, "Kod", ssNotSorted);
    b.table->UpdateIndexDefs();
    EXPECT_EQ(b.table->IndexDefs()->Count(), 2);
}

TEST_F(FieldsInfoTest, AnIndexTheTableDefinesIsNeverDeletedOrReplaced) {
    // The table defines an index under the very name the hub would pick first for a temporary one.
    // It ignores case, so an index rebuilt in its place with plain options would be noticed at the
    // end.
    create("GZF.DB", {{"Id", ftInteger}, {"Nazev", ftString, 20}, {"Poradi", ftInteger}}, "Id",
           {{"PracIndex", "Nazev", ixCaseInsensitive}});
    TTable *t = Table("GZF.DB");
    fill(*t, {{1, "b", 2}, {2, "a", 3}, {3, "c", 1}});
    t->Close();
    Bound b = Bind("GZF.DB");
    // PracIndex is taken by the file, so the temporary index has to use the next name.
    Sort(*b.hub, "Poradi", ssAscending);
    EXPECT_EQ(b.table->IndexName(), "PracIndex1");
    EXPECT_EQ(column(*b.table, "Id"), QStringList({"3", "1", "2"}));
    Sort(*b.hub, "Nazev", ssAscending);
    EXPECT_EQ(b.table->IndexName(), "PracIndex") << "the defined index serves like any other";
    // The table now stands on the defined PracIndex. Making another temporary index and then
    // leaving it must not drop or overwrite the defined one just because its name looks like a
    // work index.
    Sort(*b.hub, "Poradi", ssDescending);
    Sort(*b.hub, "Id", ssAscending);
    b.table->Close();
    const auto file = px::Table::open(Path("GZF.DB"), {px::AccessMode::ReadOnly});
    const px::IndexDef *defined = file->findIndex("PracIndex");
    ASSERT_TRUE(defined);
    // Fields are column numbers counted from zero, so 1 is Nazev.
    EXPECT_EQ(defined->fields, std::vector<int>({1}));
    EXPECT_TRUE(defined->caseInsensitive);
}

// Temporary names are shared between tables open on the same file: the second table has to avoid
// the name on which the first one stands.
TEST_F(FieldsInfoTest, TablesOnOneFileKeepTheirOwnTemporaryOrders) {
    Bound one = Bind("ADR.DB");
    Bound two = Bind("ADR.DB");
    Sort(*one.hub, "Cislo", ssDescending);
    Sort(*two.hub, "Nazev", ssDescending);
    EXPECT_EQ(one.table->IndexName(), "PracIndex");
    EXPECT_EQ(two.table->IndexName(), "PracIndex1");
    EXPECT_EQ(column(*one.table, "Cislo"), QStringList({"5", "4", "3", "2", "1"}));
    // The first window's hub closed, its table still sorted: the second re-sorts twice.
    one.hub.reset();
    // PracIndex still carries the first table's order, though its hub is gone, and PracIndex1
    // carries the second's. A hub that merely switched between those two names would pull the
    // index from under the first table, and its Cislo order below would break.
    Sort(*two.hub, "Mesto", ssDescending);
    Sort(*two.hub, "Cislo", ssAscending);
    EXPECT_EQ(column(*one.table, "Cislo"), QStringList({"5", "4", "3", "2", "1"}));
    EXPECT_EQ(column(*two.table, "Cislo"), QStringList({"1", "2", "3", "4", "5"}));
}

TEST_F(FieldsInfoTest, DetailTablesKeepTheirLinkFieldsFirst) {
    create("DOK.DB", {{"Cislo", ftInteger}}, "Cislo");
    // Items keyed by their own number, linked through a secondary index.
    create("POL.DB",
           {{"Klic", ftInteger}, {"Doklad", ftInteger}, {"Text", ftString, 10}, {"Castka", ftFloat}}, "Klic",
           {{"IxDoklad", "Doklad"}});
    TTable *docs = Table("DOK.DB");
    fill(*docs, {{1}, {2}});
    TTable *items = Table("POL.DB");
    // Document 1 owns items a, c and d with 10, 30 and 20; document 2 owns b and e with 50 and 40.
    // The items of the two documents are interleaved by Klic, so a lost link would show as foreign
    // rows.
    fill(*items,
         {{1, 1, "a", 10.0}, {2, 2, "b", 50.0}, {3, 1, "c", 30.0}, {4, 1, "d", 20.0}, {5, 2, "e", 40.0}});
    items->Close();
    docs->First();
    // Declared before the bound table, so the detail table is destroyed before the master source
    // it points to.
    TDataSource docSource;
    docSource.SetDataSet(docs);
    // Filled by hand instead of through Bind, which opens the table at once: here the index and
    // the master link have to be set before Open.
    Bound b;
    b.table->SetDatabaseName(folder());
    b.table->SetTableName("POL.DB");
    b.table->SetIndexName("IxDoklad");
    b.table->SetMasterSource(&docSource);
    b.table->SetMasterFields("Cislo");
    b.table->Open();
    b.source->SetDataSet(b.table.get());
    b.hub->SetDataSource(b.source.get());

    // Only Castka is requested, but the hub puts Doklad in front, because the link needs its field
    // to lead the index. Doklad turns descending along with the rest, which does no harm, as the
    // visible rows share one Doklad value.
    Sort(*b.hub, "Castka", ssDescending);
    EXPECT_EQ(SortText(*b.hub), "Doklad;Castka | Doklad DESC,Castka DESC | desc");
    EXPECT_EQ(column(*b.table, "Text"), QStringList({"c", "d", "a"}));
    docs->Next();
    EXPECT_EQ(column(*b.table, "Text"), QStringList({"b", "e"})) << "the master link holds on the new index";

    // Sorting by the link field only re-applies the link; no sort leaves the link in front.
    b.hub->SetSortField("Doklad", ssDescending, false);
    EXPECT_EQ(SortText(*b.hub), "Doklad | Doklad DESC | desc");
    // Dropping the sort must not fall back to the primary index on Klic, which could not carry the
    // link; the table returns to the index on the link field.
    Sort(*b.hub, "Text", ssNotSorted);
    EXPECT_EQ(b.table->IndexName(), "IxDoklad");
    EXPECT_EQ(column(*b.table, "Text"), QStringList({"b", "e"}));
}

TEST_F(FieldsInfoTest, MarksAndTheCurrentRecordSurviveAReordering) {
    Bound b = Bind("ADR.DB");
    TMarkedRows &marks = *b.table->MarkedRows();
    for (const char *kod : {"A", "C", "E"}) {
        ASSERT_TRUE(b.table->Locate("Kod", kod));
        marks.SetCurrentMarked(true);
    }
    ASSERT_TRUE(b.table->Locate("Kod", "D"));
    int markedWhenTold = 0;
    b.hub->OnReOrderDataSet = [&](TFFieldsInfo *) { markedWhenTold = marks.Count(); };
    // The walk moves the table's current record to each marked row, so it has to run after the
    // checks on the current record.
    auto markedInOrder = [&] {
        QStringList out;
        for (bool on = marks.First(); on; on = marks.Next())
            out << Current(*b.table);
        return out;
    };
    // The two passes cover both ways of re-ordering: Cislo descending needs a temporary index,
    // Mesto ascending uses the defined IxMesto.
    for (const auto &[field, state] : {std::pair{"Cislo", ssDescending}, std::pair{"Mesto", ssAscending}}) {
        ASSERT_TRUE(b.table->Locate("Kod", "D"));
        Sort(*b.hub, field, state);
        EXPECT_EQ(Current(*b.table), "D") << field;
        EXPECT_EQ(marks.Count(), 3) << field;
    }
    // IxMesto puts the keys in the order B, C, E, D, A; leaving out the unmarked B and D gives C,
    // E, A.
    EXPECT_EQ(markedInOrder(), QStringList({"C", "E", "A"})) << "the marks follow the new order";
    EXPECT_EQ(markedWhenTold, 3) << "the re-order event comes after the marks are back";
}

TEST_F(FieldsInfoTest, AFailedReorderingShowsWhyAndKeepsTheOrder) {
    // Created without a key field, which makes the sort fail even on an ordinary string field.
    create("VOL.DB", {{"Nazev", ftString, 10}}, "");
    TTable *loose = Table("VOL.DB");
    fill(*loose, {{"x"}});
    loose->Close();
    {
        Bound b = Bind("VOL.DB");
        ScriptedResponder boxes({IDOK});
        Sort(*b.hub, "Nazev", ssAscending);
        EXPECT_EQ(boxes.texts(), QStringList({"Chyba: nepodařilo se setřídit podle \r'Nazev ASC'"}));
        // The requested field must not stay marked after the failure, since the table is not
        // sorted by it.
        EXPECT_EQ(b.hub->SortCount(), 0);
    }
    Bound b = Bind("ADR.DB");
    Sort(*b.hub, "Cislo", ssDescending);
    // Moves off the first row, so that a cursor reset by the failed attempt would be seen.
    ASSERT_TRUE(b.table->Locate("Kod", "B"));
    ScriptedResponder boxes({IDOK});
    Sort(*b.hub, "Pozn", ssAscending); // a memo field cannot be indexed
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith("Chyba: nepodařilo se setřídit podle \r'Pozn ASC'\r"));
    EXPECT_TRUE(boxes.texts()[0].contains("Pozn")) << boxes.texts()[0].toStdString();
    EXPECT_EQ(Current(*b.table), "B");
    EXPECT_EQ(SortText(*b.hub), "Cislo | Cislo DESC | desc");
    EXPECT_EQ(column(*b.table, "Cislo"), QStringList({"5", "4", "3", "2", "1"}));
}

TEST_F(FieldsInfoTest, APendingEditIsPostedAndAFailedPostReported) {
    Bound b = Bind("ADR.DB");
    // Without the confirmation the edit is posted silently, and the sort can go ahead with no box.
    b.table->SetConfirmUsrPost(false);
    ASSERT_TRUE(b.table->Locate("Kod", "C"));
    b.table->Edit();
    // C had the lowest Cislo, 1. With 9 it becomes the highest and comes first in descending
    // order, which shows that the value was posted before the index was built.
    b.table->FieldByName("Cislo")->SetAsInteger(9);
    Sort(*b.hub, "Cislo", ssDescending);
    EXPECT_EQ(b.table->State(), dsBrowse);
    EXPECT_EQ(column(*b.table, "Kod").first(), "C");

    // A duplicate key: the box says why, the edit and the order stay.
    ASSERT_TRUE(b.table->Locate("Kod", "E"));
    b.table->Edit();
    b.table->FieldByName("Kod")->SetAsString("A");
    {
        ScriptedResponder boxes({IDOK});
        Sort(*b.hub, "Nazev", ssAscending);
        ASSERT_EQ(boxes.texts().size(), 1);
        EXPECT_TRUE(boxes.texts()[0].startsWith("Chyba: nepodařilo se setřídit podle \r'Nazev ASC'\r"));
    }
    // The typed key is still in the record, so the user can correct it and try again.
    EXPECT_EQ(b.table->State(), dsEdit);
    EXPECT_EQ(b.table->FieldByName("Kod")->AsString(), "A");
    EXPECT_EQ(SortText(*b.hub), "Cislo | Cislo DESC | desc");

    // A refused confirmation is the user's own answer: nothing more is shown.
    b.table->FieldByName("Kod")->SetAsString("E");
    b.table->SetConfirmUsrPost(true);
    ScriptedResponder boxes({IDNO});
    Sort(*b.hub, "Nazev", ssAscending);
    // The single box is the confirmation itself; an error box after it would make two.
    EXPECT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(b.table->State(), dsEdit);
    EXPECT_EQ(b.table->IndexName(), "PracIndex");
}

TEST_F(FieldsInfoTest, MarksSurviveARebuildAndRepaintOnlyOnChange) {
    Bound b = Bind("ADR.DB");
    TFFieldsInfo &hub = *b.hub;
    FakeGrid grid;
    // The label's name differs in case from the field Nazev and is still updated below, unlike
    // FindSortPos, which wants the exact name.
    FakeLabel nazev("nazev"), mesto("Mesto");
    hub.RegisterGrid(&grid);
    hub.RegisterLabel(&nazev);
    hub.RegisterLabel(&mesto);

    hub.SetTabStop("Nazev", true);
    EXPECT_EQ(grid.calls, QStringList({"tabstops", "title Nazev"}));
    EXPECT_EQ(nazev.updates, 1);
    EXPECT_EQ(mesto.updates, 0);
    grid.calls.clear();
    // Four calls that must stay silent: a mark already set, one already clear, a field the table
    // lacks, and the quiet setter.
    hub.SetTabStop("Nazev", true);
    hub.SetDuplicate("Nazev", false);
    hub.SetTabStop("Neni", true);
    hub.SetDuplicateQuiet("Mesto", true);
    EXPECT_TRUE(grid.calls.isEmpty()) << "an unchanged or quiet mark repaints nothing";
    // Still one: the unknown field added no mark, while the quiet duplicate mark was stored, as
    // the next check shows.
    EXPECT_EQ(hub.TabStopCount(), 1);
    EXPECT_TRUE(hub.HasDuplicateMarks());

    // An order set from outside rebuilds the items at once: the marks stay, the sort state
    // comes from the index.
    b.table->SetIndexName("IxMesto");
    EXPECT_EQ(SortText(hub), "Mesto;Nazev | Mesto ASC,Nazev ASC");
    EXPECT_TRUE(grid.calls.contains("titles"));
    bool dup = false, tab = false;
    hub.GetFieldMarks("Nazev", dup, tab);
    EXPECT_TRUE(tab);
    EXPECT_TRUE(hub.GetDuplicate("Mesto"));

    b.table->Close();
    // Both flags are written even without an active link; tab is still true from the call before
    // and has to be cleared.
    hub.GetFieldMarks("Nazev", dup, tab);
    EXPECT_FALSE(dup || tab) << "an inactive link has no marks";
}

TEST_F(FieldsInfoTest, ClientsAndHubsForgetEachOtherWhenDestroyed) {
    Bound b = Bind("ADR.DB");
    auto grid = std::make_unique<FakeGrid>();
    FakeLabel label("Nazev");
    b.hub->RegisterGrid(grid.get());
    b.hub->RegisterLabel(&label);
    // FakeGrid has no destructor of its own, so the base class has to take it off the hub's list.
    grid.reset();
    b.hub->RefreshControls(); // would touch the freed grid
    EXPECT_EQ(label.updates, 1);
    // Locals are destroyed in reverse order, so without this explicit reset the label would go
    // before its hub and this direction would remain untested.
    b.hub.reset(); // the label outlives its hub
    b.source.reset();
    SUCCEED();
}

TEST_F(FieldsInfoTest, AFreedDataSourceLeavesTheHubEmpty) {
    Bound b = Bind("ADR.DB");
    b.hub->SetTabStop("Nazev", true);
    // This reverses the usual order of destruction: the source goes while the hub still points to
    // it. The hub has to drop the pointer together with its items, or the calls below would reach
    // freed memory.
    b.source.reset();
    EXPECT_EQ(b.hub->DataSource(), nullptr);
    EXPECT_FALSE(b.hub->IsLinkActive());
    EXPECT_EQ(b.hub->TabStopCount(), 0);
    EXPECT_EQ(b.hub->SortCount(), 0);
}

} // namespace
