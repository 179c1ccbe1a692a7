// Filter texts, OnFilterRecord, Locate, Lookup and the scan by a condition.

#include "DbTestSupport.h"

#include "platform/db/TDataSource.h"
#include "platform/db/TNumericFields.h"
#include "platform/paradox/Table.h"

using namespace dbtest;

namespace {

class FilterTest : public DbTest {
protected:
    void SetUp() override {
        create("F.DB",
               {{"Id", ftInteger},
                {"Name", ftString, 20},
                {"Castka", ftFloat},
                {"Datum", ftDate},
                {"Hotovo", ftBoolean},
                {"Pozn", ftString, 20}},
               "Id", {{"ixName", "Name", ixCaseInsensitive}});
        t = table("F.DB");
        t->Open();
        fill(*t, {{1, "Novák", 100.0, QDate(2003, 3, 1), true},
                  {2, "novotný", 0.0, QDate(2003, 3, 15), false, "x"},
                  {3, "Dvořák", -5.5, QDate(2003, 4, 1), QVariant(), "y"},
                  {4, "Černý", 250.0, QVariant(), true}});
    }
    QString ids() { return column(*t, "Id").join(u','); }
    struct Case {
        const char *filter;
        TFilterOptions options;
        const char *ids;
    };
    // Each filter text with its options keeps the records of the ids.
    void ExpectIds(std::initializer_list<Case> cases) {
        t->SetFiltered(true);
        for (const Case &c : cases) {
            SCOPED_TRACE(c.filter);
            t->SetFilterOptions(c.options);
            t->SetFilter(QString::fromUtf8(c.filter));
            EXPECT_EQ(ids(), QString::fromLatin1(c.ids));
        }
    }
    TTable *t = nullptr;
};

TEST_F(FilterTest, FilterTexts) {
    ExpectIds({
        {"(Name='Novák')", {}, "1"},
        {"(Castka=0)", {}, "2"},
        {"(Pozn IS NULL)", {}, "1,4"},
        {"(Pozn is not null)", {}, "2,3"},
        {"(Pozn='')", {}, "1,4"},
        {"(Datum='')", {}, "4"},
        {"(Hotovo='TRUE')", {}, "1,4"},
        {"Hotovo=FALSE", {}, "2"},
        {"(Castka>0)and(Hotovo='TRUE')", {}, "1,4"},
        {"(Castka>0) or (Id=3)", {}, "1,3,4"},
        {"Castka>0 and Datum>='01.03.2003'", {}, "1"},
        {"Datum<'1.4.2003'", {}, "1,2"},
        {"Datum>='15/03/2003'", {}, "2,3"},
        {"Datum>='15.3.03'", {}, "2,3"},
        {"(Castka=-5.5)", {}, "3"},
        {"Castka<0 OR Castka>=250", {}, "3,4"},
        {"not (Id=2)", {}, "1,3,4"},
        {"(Name='Nov*')", {}, "1"},
        {"(Name='nov*')", foCaseInsensitive, "1,2"},
        {"(Name='Nov*')", foNoPartialCompare, ""},
        {"(Name='NOVÁK')", foCaseInsensitive, "1"},
        {"(Name>='D')and(Name<'O')", {}, "1,2,3"},
        {"(Name<'D')", {}, "4"}, // Czech order: Č after C, before D
        {"[Name]='Dvořák'", {}, "3"},
        {"100=Castka", {}, "1"},
        {"(Id=1)and(Name='Novák')or(Id=4)", {}, "1,4"},
    });
    t->SetFiltered(false);
    EXPECT_EQ(ids(), "1,2,3,4");
}

TEST_F(FilterTest, LikePatterns) {
    t->First();
    t->Edit();
    t->FieldByName("Pozn")->SetAsString("50%_a");
    t->Post();
    ExpectIds({
        {"(Name LIKE '%ák')", {}, "1,3"},
        {"(Name LIKE 'nov%')", {}, "2"},
        {"(Name like 'nov%')", foCaseInsensitive, "1,2"},
        {"(Name LIKE '%ČERN%')", foCaseInsensitive, "4"},
        {"(Name LIKE '%čern%')", {}, ""},
        {"(Name LIKE 'N_vák')", {}, "1"},
        {"(Name LIKE 'Nov')", {}, ""},                   // the whole text must match
        {"(Name LIKE 'Nov%')", foNoPartialCompare, "1"}, // LIKE is not a partial compare
        {"(Name NOT LIKE '%ák')", {}, "2,4"},
        {"not (Name LIKE '%o%')", {}, "4"},
        {"(Name LIKE '%o%k')", {}, "1,3"},
        {"(Pozn LIKE '%')", {}, "1,2,3,4"}, // a blank field matches as ''
        {"(Pozn LIKE '_')", {}, "2,3"},
        {"(Pozn LIKE '%\\%%' ESCAPE '\\')", {}, "1"},
        {"(Pozn LIKE '50\\%\\_a' ESCAPE '\\')", {}, "1"},
        {"(Pozn LIKE '50%a')", {}, "1"},
        {"(Pozn LIKE '50\\%a' ESCAPE '\\')", {}, ""},
        {"(Name LIKE 'Nov%') or (Id=4)", {}, "1,4"},
    });
    t->SetFilterOptions({});
    for (const char *bad : {"(Castka LIKE '1%')", "(Name LIKE Castka)", "(Name LIKE 'a' ESCAPE 'ab')",
                            "('a' LIKE 'a')", "(Name NOT 'a')"}) {
        SCOPED_TRACE(bad);
        try {
            t->SetFilter(QString::fromUtf8(bad));
            ADD_FAILURE() << "accepted";
        } catch (const EDBEngineError &e) {
            EXPECT_EQ(e.ErrorCode(), 10756);
        }
    }
}

TEST_F(FilterTest, InvalidFilterGivesError10756AndKeepsTheFormerOne) {
    t->SetFilter("Id>2");
    t->SetFiltered(true);
    for (const char *bad : {"(Name='x'", "(Nope=1)", "(Castka='abc')", "(Datum='32.1.2003')",
                            "Name=", "(Id=1) and", "Id 5", "'abc'", "Id==1", "(Id=1))"}) {
        SCOPED_TRACE(bad);
        try {
            t->SetFilter(QString::fromUtf8(bad));
            ADD_FAILURE() << "accepted";
        } catch (const EDBEngineError &e) {
            EXPECT_EQ(e.ErrorCode(), 10756);
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(bad)));
        }
        EXPECT_EQ(t->Filter(), "Id>2");
        EXPECT_EQ(ids(), "3,4");
    }
    // A bad text set while filtering is off shows up when filtering is switched on.
    t->SetFiltered(false);
    t->SetFilter("(Id=");
    EXPECT_THROW(t->SetFiltered(true), EDBEngineError);
    EXPECT_FALSE(t->Filtered());
    t->Close();
    t->SetFiltered(true);
    EXPECT_THROW(t->Open(), EDBEngineError);
    EXPECT_FALSE(t->Active());
}

TEST_F(FilterTest, OnFilterRecordWorksWithTheText) {
    t->SetOnFilterRecord([](TDataSet *ds, bool &accept) {
        EXPECT_EQ(ds->State(), dsFilter);
        accept = ds->FieldByName("Id")->AsInteger() % 2 == 0;
    });
    EXPECT_EQ(ids(), "1,2,3,4"); // not filtered yet
    t->SetFiltered(true);
    EXPECT_EQ(ids(), "2,4");
    t->SetFilter("Castka>0");
    EXPECT_EQ(ids(), "4");
    EXPECT_EQ(t->RecordCount(), 1);
    t->SetOnFilterRecord(nullptr);
    EXPECT_EQ(ids(), "1,4");
    // A record changed so that it fails the filter stays current until the next move.
    t->First();
    t->Edit();
    t->FieldByName("Castka")->SetAsFloat(-1);
    t->Post();
    EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 1);
    t->Refresh();
    EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 4);
}

TEST_F(FilterTest, LocateAndLookup) {
    t->Last();
    EXPECT_TRUE(t->Locate("Name", "novák", loCaseInsensitive));
    EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 1);
    EXPECT_TRUE(t->Locate("Name", "novot", loPartialKey));
    EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 2);
    EXPECT_FALSE(t->Locate("Name", "novák")); // letter case counts without the option
    EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 2);
    EXPECT_TRUE(t->Locate("Name;Hotovo", QVariantList{"Černý", true}));
    EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 4);
    EXPECT_TRUE(t->Locate("Castka", "-5,5"));
    EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 3);
    EXPECT_TRUE(t->Locate("Datum", QDate(2003, 3, 15)));
    EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 2);
    EXPECT_TRUE(t->Locate("Id", 4)); // through the primary index
    EXPECT_TRUE(t->Locate("Pozn", QVariant()));
    EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 1);
    EXPECT_THROW(t->Locate("Castka", "abc"), EDatabaseError);
    EXPECT_THROW(t->Locate("Id;Name", 1), EDatabaseError);

    // Hidden records are not found.
    t->SetFilter("Hotovo='TRUE'");
    t->SetFiltered(true);
    EXPECT_FALSE(t->Locate("Id", 2));
    EXPECT_FALSE(t->Locate("Name", "NOVOTNÝ", loCaseInsensitive));
    EXPECT_TRUE(t->Locate("Name", "ČERNÝ", loCaseInsensitive));
    t->SetFiltered(false);

    t->First();
    EXPECT_EQ(t->Lookup("Id", 3, "Name"), QVariant("Dvořák"));
    EXPECT_EQ(t->Lookup("Name", "Černý", "Id;Castka"), QVariant(QVariantList{4, 250.0}));
    EXPECT_FALSE(t->Lookup("Id", 9, "Name").isValid());
    EXPECT_EQ(t->FieldByName("Id")->AsInteger(), 1); // Lookup does not move
    // Lookup works while the dataset is being edited, without touching the edit.
    t->Edit();
    t->FieldByName("Name")->SetAsString("Zmena");
    EXPECT_EQ(t->Lookup("Id", 1, "Name"), QVariant("Novák"));
    EXPECT_EQ(t->FieldByName("Name")->AsString(), "Zmena");
    EXPECT_EQ(t->State(), dsEdit);
    t->Cancel();
}

// The scan by a condition from a position: each start and direction, the filter respected, one
// scroll when found, none of the records tried shown to a data source, and an invalid condition
// refused before anything moves.
TEST_F(FilterTest, FindByConditionScansFromThePositionInBothDirections) {
    using From = TDataSet::TScanFrom;
    TDataSource source;
    source.SetDataSet(t);
    int changes = 0;
    source.OnDataChange = [&changes](TDataSource *, TField *) { ++changes; };
    auto id = [this] { return t->FieldByName("Id")->AsInteger(); };
    struct Case {
        int current;
        const char *condition;
        From from;
        bool found;
        int after;
    };
    const Case cases[] = {
        {3, "(Name LIKE 'nov%')", From::First, true, 1},
        {2, "(Name LIKE 'nov%')", From::Current, true, 2}, // the current record itself
        {1, "(Name LIKE 'nov%')", From::Next, true, 2},
        {2, "(Name LIKE 'nov%')", From::Next, false, 2}, // nothing after: the record stays
        {4, "(Name LIKE 'nov%')", From::Prior, true, 2},
        {1, "(Name LIKE 'nov%')", From::Prior, false, 1},
        {3, "(Id LIKE '4%') or (Id LIKE '%1')", From::Current, true, 4}, // whole numbers by digits
        {4, "(Hotovo='TRUE')", From::Prior, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.condition);
        ASSERT_TRUE(t->Locate("Id", c.current));
        changes = 0;
        EXPECT_EQ(t->FindByCondition(QString::fromUtf8(c.condition), foCaseInsensitive, c.from), c.found);
        EXPECT_EQ(id(), c.after);
        EXPECT_EQ(changes, c.found ? 1 : 0) << "one notice for the move, none for the records tried";
    }
    // Letter case counts without the option; a record the filter hides is never found.
    t->First();
    EXPECT_FALSE(t->FindByCondition("(Name LIKE 'NOV%')", {}, From::First));
    t->SetFilter("Id<>1");
    t->SetFiltered(true);
    EXPECT_TRUE(t->FindByCondition("(Name LIKE 'nov%')", foCaseInsensitive, From::First));
    EXPECT_EQ(id(), 2);
    t->SetFiltered(false);
    // An invalid condition raises before the table moves.
    ASSERT_TRUE(t->Locate("Id", 3));
    EXPECT_THROW(t->FindByCondition("(Castka LIKE '1%')", {}, From::First), EDBEngineError);
    EXPECT_THROW(t->FindByCondition("(Nic=1)", {}, From::First), EDBEngineError);
    EXPECT_EQ(id(), 3);
}

TEST_F(FilterTest, TrailingBlanksDoNotCountInFiltersAndLocate) {
    create("U.DB", {{"Ucet", ftString, 6}, {"Rada", ftString, 4}, {"N", ftInteger}}, "Ucet;Rada");
    TTable *u = table("U.DB");
    u->Open();
    fill(*u, {{"311", "PP", 1}, {"321  ", "PP ", 2}, {"321", "BA", 3}, {"3211", "PP", 4}});
    u->SetFiltered(true);
    const std::pair<const char *, const char *> cases[] = {
        {"Ucet='311   '", "1"}, {"Ucet='321'", "3,2"}, {"(Ucet='321 ')and(Rada='PP')", "2"},
        {"Ucet<>'321'", "1,4"}, {"Ucet>'321 '", "4"},
    };
    for (const auto &[filter, expected] : cases) {
        SCOPED_TRACE(filter);
        u->SetFilter(QString::fromUtf8(filter));
        EXPECT_EQ(column(*u, "N").join(u','), QString::fromLatin1(expected));
    }
    u->SetFiltered(false);
    // Through the primary index (stored blanks, wanted blanks) and by a scan.
    EXPECT_TRUE(u->Locate("Ucet;Rada", QVariantList{"321", "PP"}));
    EXPECT_EQ(u->FieldByName("N")->AsInteger(), 2);
    EXPECT_TRUE(u->Locate("Ucet;Rada", QVariantList{"311   ", "PP  "}));
    EXPECT_EQ(u->FieldByName("N")->AsInteger(), 1);
    EXPECT_TRUE(u->Locate("Rada;N", QVariantList{"PP", 2}));
    EXPECT_EQ(u->FieldByName("Ucet")->AsString(), "321  "); // stored as it was
    EXPECT_FALSE(u->Locate("Ucet;Rada", QVariantList{"32", "PP"}));
}

TEST_F(FilterTest, LongChainsWorkAndDeepNestingIsRefused) {
    QStringList ors;
    for (int i = 0; i < 5000; ++i)
        ors << QStringLiteral("(Id=%1)").arg(i % 2 ? i : 1000 + i);
    t->SetFilter(ors.join(QStringLiteral("or")));
    t->SetFiltered(true);
    EXPECT_EQ(ids(), "1,3");
    t->SetFilter("Id>2");
    for (const QString &deep : {QString(10000, u'(') + "Id=1" + QString(10000, u')'),
                                QStringList(10000, "not").join(u' ') + " Id=1"}) {
        try {
            t->SetFilter(deep);
            ADD_FAILURE() << "accepted";
        } catch (const EDBEngineError &e) {
            EXPECT_EQ(e.ErrorCode(), 10756);
            EXPECT_TRUE(e.Message().contains(QStringLiteral("příliš hluboko")));
        }
        EXPECT_EQ(ids(), "3,4");
    }
}

// A grid counts the filtered records, then reads its screen: what the count found serves the
// screen only while the rows, the order and the filter are the ones it was made under.
TEST_F(FilterTest, AGridReadsTheFilteredRowsAnewAfterEveryChange) {
    TField *id = t->FieldByName("Id");
    auto screen = [&] {
        QStringList seen;
        t->ReadRecords(1, 10, [&](int, const TBookmark &) { seen << id->AsString(); });
        return seen.join(u',');
    };
    t->SetFilter("Castka>0");
    t->SetFiltered(true);
    EXPECT_EQ(t->RecordCount(), 2);
    EXPECT_EQ(screen(), "1,4");
    // Another dataset of the process changes a record so that it passes.
    TTable *other = table("F.DB");
    other->Open();
    ASSERT_TRUE(other->Locate("Id", 2));
    other->Edit();
    other->FieldByName("Castka")->SetAsFloat(5);
    other->Post();
    EXPECT_EQ(screen(), "1,2,4");
    EXPECT_EQ(t->RecordCount(), 3);
    EXPECT_EQ(screen(), "1,2,4");
    // Another order of the same records.
    t->SetIndexName("ixName");
    EXPECT_EQ(screen(), "4,1,2");
    EXPECT_EQ(t->RecordCount(), 3);
    EXPECT_EQ(screen(), "4,1,2");
    // A range, then another filter.
    t->SetRange({"N"}, {"O"});
    EXPECT_EQ(screen(), "1,2");
    t->CancelRange();
    t->SetFilter("Castka<0");
    EXPECT_EQ(t->RecordCount(), 1);
    EXPECT_EQ(screen(), "3");
    // A record deleted by the other dataset.
    ASSERT_TRUE(other->Locate("Id", 3));
    other->Delete();
    EXPECT_EQ(screen(), "");
    EXPECT_EQ(t->RecordCount(), 0);
}

// More accepted records than the count keeps: the screens past them are walked from the last
// one it kept, and give the same records as a walk from the first.
TEST_F(FilterTest, ScreensPastTheKeptRowsAreWalkedOn) {
    create("G.DB", {{"Id", ftInteger}}, "Id");
    constexpr int rows = 9000;
    {
        // Written by the engine in one transaction: a post per record would take minutes.
        std::unique_ptr<px::Table> engine = px::Table::open(folder() + "/G.DB");
        engine->beginTransaction();
        for (int i = 1; i <= rows; ++i) {
            px::Record r = engine->newRecord();
            r.setValue(0, i);
            engine->insert(r);
        }
        engine->commit();
    }
    TTable *g = table("G.DB");
    g->Open();
    g->SetFilter("Id>3"); // 8997 of them
    g->SetFiltered(true);
    TField *id = g->FieldByName("Id");
    auto read = [&](int first, int count) {
        QStringList seen;
        g->ReadRecords(first, count, [&](int, const TBookmark &) { seen << id->AsString(); });
        return seen.join(u',');
    };
    EXPECT_EQ(read(5000, 3), "5003,5004,5005"); // nothing counted yet
    EXPECT_EQ(g->RecordCount(), rows - 3);
    EXPECT_EQ(read(1, 2), "4,5");
    EXPECT_EQ(read(5000, 3), "5003,5004,5005");
    EXPECT_EQ(read(rows - 5, 5), "8998,8999,9000");
    EXPECT_EQ(read(rows - 2, 5), "");
}

// Every walk keeps the first accepted records: a screen read before any count, record numbers
// asked and set, and the count going on from what was kept agree with a walk from the first
// record; rows read by their kept bookmarks get their calculated fields.
TEST_F(FilterTest, WalksGoOnFromTheAcceptedRecordsKeptBefore) {
    create("H.DB", {{"Id", ftInteger}}, "Id");
    constexpr int rows = 6000;
    {
        std::unique_ptr<px::Table> engine = px::Table::open(folder() + "/H.DB");
        engine->beginTransaction();
        for (int i = 1; i <= rows; ++i) {
            px::Record r = engine->newRecord();
            r.setValue(0, i);
            engine->insert(r);
        }
        engine->commit();
    }
    QObject module;
    TTable *h = table("H.DB");
    auto *id = new TIntegerField(&module);
    id->SetFieldName("Id");
    id->SetDataSet(h);
    auto *twice = new TIntegerField(&module);
    twice->SetFieldName("Twice");
    twice->SetFieldKind(fkCalculated);
    twice->SetDataSet(h);
    h->OnCalcFields = [&](TDataSet *ds) { twice->SetAsInteger(ds->FieldByName("Id")->AsInteger() * 2); };
    h->SetFilter("Id>3"); // 5997 of them, more than are kept
    h->SetFiltered(true);
    h->Open();
    auto read = [&](int first, int count) {
        QStringList seen;
        h->ReadRecords(first, count, [&](int n, const TBookmark &) {
            seen << QStringLiteral("%1:%2/%3").arg(n).arg(id->AsInteger()).arg(twice->AsInteger());
        });
        return seen.join(u',');
    };
    EXPECT_EQ(h->KnownRecordCount(), -1);
    EXPECT_EQ(read(1, 3), "1:4/8,2:5/10,3:6/12");
    EXPECT_EQ(read(2, 2), "2:5/10,3:6/12"); // by the kept bookmarks
    EXPECT_EQ(h->KnownRecordCount(), -1);
    for (int recNo : {2, 40, 5000, 20}) {
        SCOPED_TRACE(recNo);
        h->SetRecNo(recNo);
        EXPECT_EQ(id->AsInteger(), recNo + 3);
        EXPECT_EQ(h->RecNo(), recNo);
    }
    EXPECT_EQ(read(4999, 3), "4999:5002/10004,5000:5003/10006,5001:5004/10008");
    EXPECT_EQ(h->RecordCount(), rows - 3);
    EXPECT_EQ(h->KnownRecordCount(), rows - 3);
    EXPECT_EQ(read(rows - 4, 5), "5996:5999/11998,5997:6000/12000");
    h->Last();
    EXPECT_EQ(h->RecNo(), rows - 3);
    // The rows changed: nothing kept holds any more.
    h->First();
    h->Edit();
    id->SetAsInteger(-1);
    h->Post();
    EXPECT_EQ(h->KnownRecordCount(), -1);
    EXPECT_EQ(read(1, 2), "1:5/10,2:6/12");
    EXPECT_EQ(h->RecordCount(), rows - 4);
}

} // namespace
