// Keys, ranges, indexes, whole-table operations, key violations and two tables on one file.

#include "DbTestSupport.h"

#include "platform/db/Operation.h"
#include "platform/db/TDataSource.h"
#include "platform/paradox/LockFile.h"
#include "platform/paradox/Table.h"
#include "tests/support/ChildProcess.h"

#include <QtCore/QFile>

using namespace dbtest;

namespace {

class TableTest : public DbTest {
protected:
    // Journal rows: series, number, line; a descending index on the amount.
    void SetUp() override {
        create("J.DB",
               {{"Rada", ftString, 5}, {"Cislo", ftInteger}, {"Radek", ftInteger}, {"Castka", ftFloat}},
               "Rada;Cislo;Radek", {{"ixCastkaD", "Castka", ixDescending}, {"ixCislo", "Cislo"}});
        t = table("J.DB");
        t->Open();
        fill(*t, {{"BV", 1, 1, 100.0},
                  {"BV", 1, 2, 250.0},
                  {"BV", 2, 1, 40.0},
                  {"PO", 1, 1, 75.0},
                  {"PO", 3, 1, 10.0},
                  {"PO", 3, 2, 500.0}});
        t->First();
    }
    QString current() {
        return QStringLiteral("%1/%2/%3")
            .arg(t->FieldByName("Rada")->AsString())
            .arg(t->FieldByName("Cislo")->AsInteger())
            .arg(t->FieldByName("Radek")->AsInteger());
    }
    QStringList keys() {
        QStringList out;
        for (t->First(); !t->Eof(); t->Next())
            out << current();
        return out;
    }
    QByteArray fileBytes() {
        QFile f(folder() + "/J.DB");
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    TTable *t = nullptr;
};

TEST_F(TableTest, FindKeyAndGotoKeyOnFullAndPartialKeys) {
    EXPECT_TRUE(t->FindKey({"PO", 3, 2}));
    EXPECT_EQ(current(), "PO/3/2");
    EXPECT_TRUE(t->FindKey({"PO"})); // a partial key: the first record of the series
    EXPECT_EQ(current(), "PO/1/1");
    EXPECT_FALSE(t->FindKey({"PO", 2}));
    EXPECT_EQ(current(), "PO/1/1"); // not found: the current record stays
    t->FindNearest({"PO", 2});
    EXPECT_EQ(current(), "PO/3/1");
    t->FindNearest({"ZZ"});
    EXPECT_EQ(current(), "PO/3/2"); // beyond the end: the last record

    t->SetKey();
    EXPECT_EQ(t->State(), dsSetKey);
    t->FieldByName("Rada")->SetAsString("BV");
    t->FieldByName("Cislo")->SetAsInteger(2);
    t->FieldByName("Radek")->SetAsInteger(1);
    EXPECT_THROW(t->FieldByName("Castka")->SetAsFloat(1), EDatabaseError); // not a key field
    EXPECT_TRUE(t->GotoKey());
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_EQ(current(), "BV/2/1");
    // EditKey keeps the key; KeyFieldCount limits it to leading fields.
    t->EditKey();
    t->FieldByName("Cislo")->SetAsInteger(1);
    t->SetKeyFieldCount(2);
    EXPECT_TRUE(t->GotoKey());
    EXPECT_EQ(current(), "BV/1/1");
    // Cancel in set-key state drops what was typed.
    t->EditKey();
    t->FieldByName("Rada")->SetAsString("PO");
    t->Cancel();
    EXPECT_EQ(t->State(), dsBrowse);
    t->Last();
    EXPECT_TRUE(t->GotoKey());
    EXPECT_EQ(current(), "BV/1/1");
    EXPECT_THROW(t->FindKey({"BV", "x"}), EDatabaseError);
}

TEST_F(TableTest, FindNearestOnADescendingIndex) {
    t->SetIndexName("ixCastkaD");
    EXPECT_EQ(column(*t, "Castka"), QStringList({"500", "250", "100", "75", "40", "10"}));
    EXPECT_TRUE(t->FindKey({75.0}));
    EXPECT_EQ(current(), "PO/1/1");
    t->FindNearest({80.0}); // the first key at or after 80 in descending order: 75
    EXPECT_DOUBLE_EQ(t->FieldByName("Castka")->AsFloat(), 75.0);
    t->FindNearest({1000.0});
    EXPECT_DOUBLE_EQ(t->FieldByName("Castka")->AsFloat(), 500.0);
    t->FindNearest({5.0});
    EXPECT_DOUBLE_EQ(t->FieldByName("Castka")->AsFloat(), 10.0);
    // A range in index order: from the larger amount down to the smaller.
    t->SetRange({250.0}, {40.0});
    EXPECT_EQ(column(*t, "Castka"), QStringList({"250", "100", "75", "40"}));
}

TEST_F(TableTest, RangesOnACompositeKey) {
    t->SetRange({"PO"}, {"PO"});
    EXPECT_EQ(keys(), QStringList({"PO/1/1", "PO/3/1", "PO/3/2"}));
    EXPECT_EQ(t->RecordCount(), 3);
    t->SetRange({"BV", 1}, {"BV", 2});
    EXPECT_EQ(keys(), QStringList({"BV/1/1", "BV/1/2", "BV/2/1"}));
    t->SetRange({"BV", 1, 2}, {"PO", 1});
    EXPECT_EQ(keys(), QStringList({"BV/1/2", "BV/2/1", "PO/1/1"}));
    // Start and end keys assigned field by field; fields left out do not take part.
    t->SetRangeStart();
    t->FieldByName("Rada")->SetAsString("PO");
    t->FieldByName("Cislo")->SetAsInteger(3);
    t->SetRangeEnd();
    t->FieldByName("Rada")->SetAsString("PO");
    t->FieldByName("Cislo")->SetAsInteger(3);
    t->ApplyRange();
    EXPECT_EQ(keys(), QStringList({"PO/3/1", "PO/3/2"}));
    // A record inserted outside the range does not show; CancelRange shows everything.
    t->Append();
    t->FieldByName("Rada")->SetAsString("AA");
    t->FieldByName("Cislo")->SetAsInteger(1);
    t->FieldByName("Radek")->SetAsInteger(1);
    t->Post();
    EXPECT_EQ(t->RecordCount(), 2);
    t->CancelRange();
    EXPECT_EQ(t->RecordCount(), 7);
    EXPECT_FALSE(t->FindKey({"ZZ"}));
}

// A key that already exists: error 9729, the record stays in edit with the typed values and
// nothing on disk changes.
TEST_F(TableTest, KeyViolationKeepsTheEditAndTheFile) {
    const QByteArray before = fileBytes();
    t->FindKey({"PO", 3, 2});
    t->Edit();
    t->FieldByName("Cislo")->SetAsInteger(1);
    t->FieldByName("Radek")->SetAsInteger(1);
    t->FieldByName("Castka")->SetAsFloat(1.5);
    try {
        t->Post();
        FAIL() << "no key violation";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), 9729);
    }
    EXPECT_EQ(t->State(), dsEdit);
    EXPECT_EQ(current(), "PO/1/1");
    EXPECT_DOUBLE_EQ(t->FieldByName("Castka")->AsFloat(), 1.5);
    EXPECT_EQ(fileBytes(), before);
    // The user mends the key and saves.
    t->FieldByName("Cislo")->SetAsInteger(4);
    t->Post();
    EXPECT_EQ(current(), "PO/4/1");
    EXPECT_EQ(t->RecordCount(), 6);
}

// A run of inserts leaves the current record where it was until it ends, then shows the last
// record inserted; the rows land in key order, a refused one keeps its insert as a single post
// does, and what the run wrote reads back the same through a second table object.
TEST_F(TableTest, ARunOfInsertsShowsTheLastRecordWhenItEnds) {
    TTable *other = table("J.DB");
    other->Open();
    t->FindKey({"BV", 2, 1});
    {
        TTable::TBulkInsert run(t);
        for (const auto &[rada, cislo] : {std::pair{"AA", 7}, std::pair{"PO", 2}, std::pair{"BV", 1}}) {
            t->Insert();
            t->FieldByName("Rada")->SetAsString(rada);
            t->FieldByName("Cislo")->SetAsInteger(cislo);
            t->FieldByName("Radek")->SetAsInteger(9);
            t->Post();
            EXPECT_EQ(current(), "BV/2/1") << rada;
        }
        t->Insert(); // the key of an existing row
        t->FieldByName("Rada")->SetAsString("PO");
        t->FieldByName("Cislo")->SetAsInteger(3);
        t->FieldByName("Radek")->SetAsInteger(2);
        EXPECT_THROW(t->Post(), EDBEngineError);
        EXPECT_EQ(t->State(), dsInsert);
        t->Cancel();
        EXPECT_EQ(current(), "BV/2/1");
    }
    EXPECT_EQ(current(), "BV/1/9");
    const QStringList expected{"AA/7/9", "BV/1/1", "BV/1/2", "BV/1/9", "BV/2/1",
                               "PO/1/1", "PO/2/9", "PO/3/1", "PO/3/2"};
    EXPECT_EQ(keys(), expected);
    other->Refresh();
    EXPECT_EQ(other->RecordCount(), 9);
    EXPECT_TRUE(other->FindKey({"PO", 2, 9}));
}

// A second table object on the same file sees the stored rows while the first has an edit
// pending, and the first one's posted rows after its own Refresh.
TEST_F(TableTest, TwoTablesOnOneFile) {
    TTable *other = table("j.db"); // the file is found whatever the letter case
    other->Open();
    t->FindKey({"BV", 1, 1});
    t->Edit();
    t->FieldByName("Castka")->SetAsFloat(999.0);
    other->FindKey({"BV", 1, 1});
    EXPECT_DOUBLE_EQ(other->FieldByName("Castka")->AsFloat(), 100.0);
    t->Post();
    t->Append();
    t->FieldByName("Rada")->SetAsString("ZZ");
    t->FieldByName("Cislo")->SetAsInteger(1);
    t->FieldByName("Radek")->SetAsInteger(1);
    t->Post();
    other->Refresh();
    EXPECT_DOUBLE_EQ(other->FieldByName("Castka")->AsFloat(), 999.0);
    EXPECT_EQ(other->RecordCount(), 7);
    // The record shown by one was deleted through the other: Refresh shows the next one.
    t->FindKey({"BV", 1, 1});
    t->Delete();
    other->Refresh();
    EXPECT_EQ(other->FieldByName("Radek")->AsInteger(), 2);
    // Exclusive use is refused while another table object holds the file.
    TTable *exclusive = table("J.DB");
    exclusive->SetExclusive(true);
    EXPECT_THROW(exclusive->Open(), EDBEngineError);
    EXPECT_FALSE(exclusive->Active());
    other->Close();
    t->Close();
    exclusive->Open();
    EXPECT_THROW(t->Open(), EDBEngineError);
    exclusive->Close();
    t->Open();
}

// Another program's committed rows show after Refresh (here a separate engine table on the file).
TEST_F(TableTest, RefreshSeesChangesOfAnotherProgram) {
    t->FindKey({"PO", 1, 1});
    {
        auto other = px::Table::open(folder() + "/J.DB");
        px::Record r = other->newRecord();
        r.setValue(0, QStringLiteral("PO"));
        r.setValue(1, 2);
        r.setValue(2, 1);
        other->insert(r);
    }
    t->Refresh();
    EXPECT_EQ(current(), "PO/1/1");
    EXPECT_EQ(t->RecordCount(), 7);
    t->Next();
    EXPECT_EQ(current(), "PO/2/1");
}

// Another station (a second program) inserts and deletes rows of the journal: each key is
// "series/number/line", a leading "-" deletes it.
int OtherStationWrites(const QString &path, const QStringList &changes) {
    ChildProcess station([&](const ChildProcess::Link &) {
        px::lock::setUserName(QStringLiteral("petr"));
        TTable j;
        j.SetTableName(path);
        j.Open();
        for (const QString &change : changes) {
            const QStringList key = change.mid(change.startsWith(u'-') ? 1 : 0).split(u'/');
            const QVariantList values{key[0], key[1].toInt(), key[2].toInt()};
            if (change.startsWith(u'-')) {
                if (!j.FindKey(values))
                    return 1;
                j.Delete();
            } else {
                j.Append();
                for (int i = 0; i < 3; ++i)
                    j.Fields()[i]->SetAsVariant(values[i]);
                j.Post();
            }
        }
        return 0;
    });
    return station.wait();
}

// A table this program keeps open takes in another station's commits when it is read again
// from its start (First, Last, a range applied), and CatchUp brings the records it shows up to
// them: the record shown, when another station deleted it, gives way to the one that followed.
// Nothing is read anew when nobody wrote, and a second table object on the file catches up
// with what the first took in.
TEST_F(TableTest, ATableReadAgainSeesAnotherStationsCommits) {
    const QString path = folder() + QStringLiteral("/J.DB");
    TTable *other = table("J.DB");
    other->Open();
    int refreshed = 0;
    QObject::connect(t, &TDataSet::Refreshed, [&refreshed] { ++refreshed; });
    ASSERT_TRUE(t->FindKey({"BV", 2, 1}));
    EXPECT_FALSE(t->CatchUp());

    ASSERT_EQ(OtherStationWrites(path, {"-BV/2/1", "PO/2/1"}), 0);
    EXPECT_TRUE(t->CatchUp());
    EXPECT_EQ(current(), "PO/1/1");
    EXPECT_EQ(refreshed, 1);
    EXPECT_FALSE(t->CatchUp());
    EXPECT_EQ(refreshed, 1);
    EXPECT_TRUE(other->CatchUp()) << "the shared engine table moved on under the second object";
    EXPECT_EQ(column(*other, "Cislo"), (QStringList{"1", "1", "1", "2", "3", "3"}));

    ASSERT_EQ(OtherStationWrites(path, {"AA/1/1"}), 0);
    t->First();
    EXPECT_EQ(current(), "AA/1/1");
    ASSERT_EQ(OtherStationWrites(path, {"ZZ/9/9"}), 0);
    t->Last();
    EXPECT_EQ(current(), "ZZ/9/9");

    ASSERT_EQ(OtherStationWrites(path, {"-AA/1/1", "CC/1/1"}), 0);
    t->SetRange({"CC"}, {"CC"});
    EXPECT_EQ(current(), "CC/1/1");
}

// A search of a table this program keeps open finds what another station committed after the
// table was last read, whatever the search: a key's seek (exact or nearest), a locate by the key
// or by another field, a lookup. It does so from the next thing the program does (an event it
// handles), whose first search looks at the folder's change stamp: the searches after it in the
// same operation make no lock call. The records shown are left for CatchUp, which still re-reads
// them; a search when nobody wrote takes nothing in.
TEST_F(TableTest, ASearchSeesAnotherStationsCommits) {
    const QString path = folder() + QStringLiteral("/J.DB");
    struct Case {
        const char *name;
        std::function<QString(TTable &)> search; // the key of the record found, or "none"
        const char *inserted, *deleted;          // what it finds after the inserts, the deletes
    };
    const auto at = [this](bool found) { return found ? current() : QStringLiteral("none"); };
    const std::vector<Case> cases{
        {"FindKey",
         [&](TTable &j) {
             return at(j.FindKey({"KA", 1, 1}));
         },
         "KA/1/1", "none"},
        {"GotoKey",
         [&](TTable &j) {
             j.SetKey();
             j.FieldByName("Rada")->SetAsString(QStringLiteral("KA"));
             j.FieldByName("Cislo")->SetAsInteger(77);
             j.FieldByName("Radek")->SetAsInteger(1);
             return at(j.GotoKey());
         },
         "KA/77/1", "none"},
        {"FindNearest",
         [&](TTable &j) {
             j.FindNearest({"KA"});
             return at(true);
         },
         "KA/1/1", "PO/1/1"},
        {"Locate by the key",
         [&](TTable &j) {
             return at(j.Locate("Rada;Cislo", QVariantList{"KA", 1}));
         },
         "KA/1/1", "none"},
        {"Locate by another field", [&](TTable &j) { return at(j.Locate("Cislo", 77)); }, "KA/77/1", "none"},
        {"Lookup",
         [&](TTable &j) {
             const QVariant v = j.Lookup("Rada;Cislo;Radek", QVariantList{"KA", 77, 1}, "Rada");
             return v.isValid() ? QStringLiteral("KA/77/1") : QStringLiteral("none");
         },
         "KA/77/1", "none"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(t->FindKey({"BV", 1, 1}));
        t->CatchUp();
        ASSERT_EQ(OtherStationWrites(path, {"KA/1/1", "KA/77/1"}), 0);
        BeginOperation();
        EXPECT_EQ(c.search(*t), QString::fromLatin1(c.inserted));
        const quint64 calls = px::lock::fileCalls();
        EXPECT_EQ(c.search(*t), QString::fromLatin1(c.inserted));
        ASSERT_TRUE(t->FindKey({"BV", 1, 1}));
        EXPECT_EQ(px::lock::fileCalls(), calls) << "searches of an operation that has looked";
        EXPECT_TRUE(t->CatchUp()) << "the records shown are re-read after the search took the commit in";
        EXPECT_FALSE(t->CatchUp());
        ASSERT_EQ(OtherStationWrites(path, {"-KA/1/1", "-KA/77/1"}), 0);
        BeginOperation();
        EXPECT_EQ(c.search(*t), QString::fromLatin1(c.deleted)) << "the other station's deletes";
        t->CatchUp();
    }
}

// Another station deletes the record the table stands on, and a search takes the delete in:
// whatever the search (one that moves the table and finds nothing, one that does not move it),
// the table then stands on the record that followed the gone one (the last record when none
// followed), as CatchUp leaves it, and its controls are told of it last. A table that
// another reader of the file caught up meanwhile steps off its gone record at its next search
// too.
TEST_F(TableTest, ASearchThatTakesInTheDeleteOfTheCurrentRecordStandsOnARecordThatExists) {
    const QString path = folder() + QStringLiteral("/J.DB");
    TDataSource source;
    source.SetDataSet(t);
    QStringList told;
    source.OnDataChange = [&](TDataSource *, TField *field) {
        if (!field && t->State() == dsBrowse)
            told << current();
    };
    const std::vector<std::pair<const char *, std::function<void()>>> searches{
        {"FindKey not found",
         [&] {
             EXPECT_FALSE(t->FindKey({"KA", 1, 1}));
         }},
        {"GotoKey not found",
         [&] {
             t->SetKey();
             t->FieldByName("Rada")->SetAsString(QStringLiteral("KA"));
             EXPECT_FALSE(t->GotoKey());
         }},
        {"Locate not found", [&] { EXPECT_FALSE(t->Locate("Cislo", 77)); }},
        {"Lookup", [&] { EXPECT_EQ(t->Lookup("Cislo", 3, "Radek").toInt(), 1); }},
        {"StoredVersion", [&] { t->StoredVersion(); }},
        {"StoredTexts", [&] { t->StoredTexts({QStringLiteral("Rada")}); }},
    };
    const struct {
        const char *gone, *then;
        bool otherReader; // another table object of the file took the delete in first
    } deletes[] = {{"BV/2/1", "PO/1/1", false}, {"PO/3/2", "PO/3/1", false}, {"BV/2/1", "PO/1/1", true}};
    TTable *other = table("J.DB");
    other->Open();
    for (const auto &d : deletes) {
        for (const auto &[name, search] : searches) {
            SCOPED_TRACE(std::string(name) + " after " + d.gone + (d.otherReader ? " (another reader)" : ""));
            const QStringList key = QString::fromLatin1(d.gone).split(u'/');
            const QVariantList values{key[0], key[1].toInt(), key[2].toInt()};
            BeginOperation(); // the record the other station wrote back last round
            ASSERT_TRUE(t->FindKey(values));
            t->CatchUp();
            ASSERT_EQ(OtherStationWrites(path, {QStringLiteral("-") + QLatin1String(d.gone)}), 0);
            if (d.otherReader)
                other->Refresh();
            BeginOperation(); // the search is the next thing the program does
            told.clear();
            search();
            QString now;
            EXPECT_NO_THROW(now = current());
            EXPECT_EQ(now, QLatin1String(d.then));
            EXPECT_EQ(told.value(told.size() - 1), QLatin1String(d.then)) << told.join(u' ').toStdString();
            ASSERT_EQ(OtherStationWrites(path, {QLatin1String(d.gone)}), 0);
        }
    }
}

// A table without a key names its records by position. Another station deletes the first row
// and appends one while a row is in edit here, and a search takes that in before the post: the
// post is refused in words and nothing changes (never written over the row that moved up into
// the edited row's place). Once the table is read again, the edit of that row goes through. A
// table that browses follows its record when the rows move, and a delete takes that record.
TEST_F(TableTest, AWriteInATableWithoutAKeyNeverLandsOnTheRowThatMovedIntoItsRecordsPlace) {
    create("NK.DB", {{"Pismeno", ftString, 5}, {"Text", ftString, 20}}, QString());
    TTable *k = table("NK.DB");
    k->Open();
    fill(*k, {{"A", "a"}, {"B", "b"}, {"C", "c"}, {"D", "d"}});
    const QString path = folder() + QStringLiteral("/NK.DB");
    ASSERT_TRUE(k->Locate("Pismeno", "C"));
    k->Edit();
    k->FieldByName("Text")->SetAsString(QStringLiteral("změna"));
    ChildProcess station([&](const ChildProcess::Link &) {
        px::lock::setUserName(QStringLiteral("petr"));
        TTable o;
        o.SetTableName(path);
        o.Open();
        if (!o.Locate("Pismeno", "A"))
            return 1;
        o.Delete();
        o.Append();
        o.FieldByName("Pismeno")->SetAsString(QStringLiteral("E"));
        o.Post();
        return 0;
    });
    ASSERT_EQ(station.wait(), 0);
    BeginOperation();
    EXPECT_EQ(k->Lookup("Pismeno", "E", "Pismeno"), QVariant("E")); // the commit taken in
    try {
        k->Post();
        ADD_FAILURE() << "posted";
    } catch (const EDBEngineError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("byla mezitím změněna"))) << e.what();
    }
    k->Cancel();
    EXPECT_EQ(column(*k, "Text"), (QStringList{"b", "c", "d", ""}));
    ASSERT_TRUE(k->Locate("Pismeno", "C"));
    k->Edit();
    k->FieldByName("Text")->SetAsString(QStringLiteral("změna"));
    k->Post();
    EXPECT_EQ(column(*k, "Text"), (QStringList{"b", "změna", "d", ""}));

    // Browsing, the table stays on its record when another station's delete moves the rows up,
    // and a delete takes that record, whether a search took the commit in or the delete does.
    fill(*k, {{"F", "f"}, {"G", "g"}});
    const struct {
        const char *on, *gone;
        bool search;
        QStringList left;
    } deletes[] = {{"D", "B", true, {"C", "E", "F", "G"}}, {"F", "C", false, {"E", "G"}}};
    for (const auto &d : deletes) {
        SCOPED_TRACE(d.on);
        ASSERT_TRUE(k->Locate("Pismeno", d.on));
        ChildProcess deleting([&](const ChildProcess::Link &) {
            px::lock::setUserName(QStringLiteral("petr"));
            TTable o;
            o.SetTableName(path);
            o.Open();
            if (!o.Locate("Pismeno", d.gone))
                return 1;
            o.Delete();
            return 0;
        });
        ASSERT_EQ(deleting.wait(), 0);
        BeginOperation();
        if (d.search) {
            EXPECT_EQ(k->Lookup("Pismeno", "G", "Pismeno"), QVariant("G"));
            EXPECT_EQ(k->FieldByName("Pismeno")->AsString(), QLatin1String(d.on));
        }
        k->Delete();
        EXPECT_EQ(column(*k, "Pismeno"), d.left);
    }
    // Its record rewritten in place through another table object, the table stays on it when
    // another station's commit is taken in, and edits it.
    ASSERT_TRUE(k->Locate("Pismeno", "G"));
    TTable *k2 = table("NK.DB");
    k2->Open();
    ASSERT_TRUE(k2->Locate("Pismeno", "G"));
    k2->Edit();
    k2->FieldByName("Text")->SetAsString(QStringLiteral("jinak"));
    k2->Post();
    ChildProcess appending([&](const ChildProcess::Link &) {
        TTable o;
        o.SetTableName(path);
        o.Open();
        o.Append();
        o.FieldByName("Pismeno")->SetAsString(QStringLiteral("H"));
        o.Post();
        return 0;
    });
    ASSERT_EQ(appending.wait(), 0);
    BeginOperation();
    EXPECT_EQ(k2->Lookup("Pismeno", "H", "Pismeno"), QVariant("H"));
    k->Edit();
    EXPECT_EQ(k->FieldByName("Pismeno")->AsString(), QStringLiteral("G"));
    EXPECT_EQ(k->FieldByName("Text")->AsString(), QStringLiteral("jinak"));
    k->Cancel();
}

// What an answer read from the rows may be kept for: the stored version moves with every change
// of this program's and with another station's commit; the keys' version stays while records are
// only rewritten under their own keys.
TEST_F(TableTest, TheStoredVersionsTellWhatAnAnswerReadFromTheRowsStillHoldsFor) {
    const QString path = folder() + QStringLiteral("/J.DB");
    struct Step {
        const char *name;
        std::function<void()> change;
        bool rowsMove, keysMove;
    };
    const auto edit = [&](const char *field, const QVariant &value) {
        ASSERT_TRUE(t->FindKey({"BV", 1, 1}));
        t->Edit();
        t->FieldByName(QLatin1String(field))->SetAsVariant(value);
        t->Post();
    };
    const std::vector<Step> steps{
        {"nothing", [] {}, false, false},
        {"a value rewritten", [&] { edit("Castka", 123.0); }, true, false},
        {"a key changed", [&] { edit("Radek", 9); }, true, true},
        {"a record inserted",
         [&] {
             t->Append();
             t->FieldByName("Rada")->SetAsString(QStringLiteral("ZZ"));
             t->FieldByName("Cislo")->SetAsInteger(1);
             t->FieldByName("Radek")->SetAsInteger(1);
             t->Post();
         },
         true, true},
        {"a record deleted",
         [&] {
             ASSERT_TRUE(t->FindKey({"ZZ", 1, 1}));
             t->Delete();
         },
         true, true},
        {"another station's commit",
         [&] {
             ASSERT_EQ(OtherStationWrites(path, {"KA/5/1"}), 0);
             BeginOperation(); // the answer is asked for by the next thing the program does
         },
         true, true},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        const quint64 rows = t->StoredVersion(), keys = t->StoredKeysVersion();
        s.change();
        EXPECT_EQ(t->StoredVersion() != rows, s.rowsMove);
        EXPECT_EQ(t->StoredKeysVersion() != keys, s.keysMove);
    }
}

// The texts of fields of every stored record come in the order of the primary key, another
// station's commit taken in, whatever the table shows (another index, a range, a filter), and
// the table stays on its record.
TEST_F(TableTest, StoredTextsReadEveryStoredRecordInKeyOrderWithoutMovingTheTable) {
    t->SetIndexName(QStringLiteral("ixCislo"));
    t->SetRange({3}, {3});
    t->SetOnFilterRecord(
        [](TDataSet *d, bool &accept) { accept = d->FieldByName("Radek")->AsInteger() == 2; });
    t->SetFiltered(true);
    t->First();
    ASSERT_EQ(current(), "PO/3/2");
    ASSERT_EQ(OtherStationWrites(folder() + QStringLiteral("/J.DB"), {"KA/5/1"}), 0);
    BeginOperation();
    EXPECT_EQ(
        t->StoredTexts({QStringLiteral("Rada"), QStringLiteral("cislo")}),
        (std::vector<QString>{"BV", "1", "BV", "1", "BV", "2", "KA", "5", "PO", "1", "PO", "3", "PO", "3"}));
    EXPECT_EQ(current(), "PO/3/2");
    EXPECT_THROW(t->StoredTexts({QStringLiteral("Nic")}), EDatabaseError);
}

TEST_F(TableTest, IndexSelectionAndDefinitions) {
    t->UpdateIndexDefs();
    ASSERT_EQ(t->IndexDefs()->Count(), 3);
    EXPECT_EQ(t->IndexDefs()->Items(0).Name, "");
    EXPECT_TRUE(t->IndexDefs()->Items(0).Options.testFlag(ixPrimary));
    EXPECT_EQ(t->IndexDefs()->Items(0).Fields, "Rada;Cislo;Radek");
    const TIndexDef *desc = t->IndexDefs()->Find("IXCASTKAD");
    ASSERT_NE(desc, nullptr);
    EXPECT_TRUE(desc->Options.testFlag(ixDescending));
    EXPECT_EQ(t->IndexDefs()->GetIndexForFields("rada;cislo"), &t->IndexDefs()->Items(0));

    t->FindKey({"PO", 1, 1});
    t->SetIndexFieldNames("Cislo");
    EXPECT_EQ(current(), "PO/1/1"); // the current record stays
    EXPECT_EQ(column(*t, "Cislo"), QStringList({"1", "1", "1", "2", "3", "3"}));
    t->SetIndexFieldNames("Rada;Cislo"); // the leading fields of the primary key
    EXPECT_EQ(t->IndexName(), "");
    EXPECT_THROW(t->SetIndexFieldNames("Castka"), EDatabaseError); // only a descending one
    EXPECT_EQ(t->IndexFieldNames(), "Rada;Cislo");
    EXPECT_THROW(t->SetIndexName("ixNone"), EDBEngineError);
    EXPECT_THROW(t->AddIndex("ixUnique", "Cislo", ixUnique), EDBEngineError); // duplicate values
    EXPECT_EQ(t->IndexDefs()->Find("ixUnique"), nullptr);

    // A working index added and removed; the one in force cannot be removed.
    t->AddIndex("PracIndex", "Castka;Rada", ixCaseInsensitive);
    t->SetIndexName("PracIndex");
    EXPECT_EQ(column(*t, "Castka"), QStringList({"10", "40", "75", "100", "250", "500"}));
    EXPECT_THROW(t->DeleteIndex("PracIndex"), EDBEngineError);
    t->SetIndexName("");
    t->DeleteIndex("PracIndex");
    EXPECT_EQ(t->IndexDefs()->Find("PracIndex"), nullptr);
    t->Close();
    t->AddIndex("ixTmp", "Radek", {});
    t->SetIndexName("ixTmp");
    t->Open();
    EXPECT_EQ(t->FieldByName("Radek")->AsInteger(), 1);
}

TEST_F(TableTest, WholeTableOperations) {
    EXPECT_THROW(t->DeleteTable(), EDatabaseError); // open
    t->EmptyTable();
    EXPECT_TRUE(t->IsEmpty());
    EXPECT_EQ(t->RecordCount(), 0);
    t->FlushBuffers();
    t->Close();
    t->DeleteTable();
    EXPECT_FALSE(t->Exists());
    EXPECT_THROW(t->Open(), EDBEngineError);

    // A file the process may not write opens read-only.
    create("RF.DB", {{"Id", ftInteger}}, "Id");
    QFile::setPermissions(folder() + "/RF.DB", QFileDevice::ReadOwner);
    TTable *rf = table("RF.DB");
    rf->Open();
    EXPECT_FALSE(rf->CanModify());
    EXPECT_THROW(rf->Append(), EDatabaseError);
    rf->Close();

    // Read-only datasets refuse every change.
    create("RO.DB", {{"Id", ftInteger}}, "Id");
    TTable *w = table("RO.DB");
    w->Open();
    fill(*w, {{1}});
    w->Close();
    TTable *ro = table("RO.DB");
    ro->SetReadOnly(true);
    ro->Open();
    EXPECT_FALSE(ro->CanModify());
    EXPECT_THROW(ro->Edit(), EDatabaseError);
    EXPECT_THROW(ro->Append(), EDatabaseError);
    EXPECT_THROW(ro->Delete(), EDatabaseError);
    EXPECT_THROW(ro->SetReadOnly(false), EDatabaseError); // only while closed
    EXPECT_EQ(ro->RecordCount(), 1);

    // A primary key must be the leading fields.
    TTable bad;
    bad.SetDatabaseName(folder());
    bad.SetTableName("BAD");
    bad.FieldDefs()->Add("A", ftInteger);
    bad.FieldDefs()->Add("B", ftInteger);
    bad.IndexDefs()->Add("", "B", ixPrimary);
    EXPECT_THROW(bad.CreateTable(), EDatabaseError);
    EXPECT_FALSE(bad.Exists());
}

} // namespace
// Another station deletes the record the table stands on, and an edit's start takes the delete
// in: the edit is refused, and until the table moves, whatever reads or changes its record is
// refused in the same words, never in the engine's text naming the file. A refresh stands the
// table on the record that followed.
TEST_F(TableTest, TheRecordOfAnEditRefusedForItsDeleteIsGoneInTheRefusalsWords) {
    const QString path = folder() + QStringLiteral("/J.DB");
    ASSERT_TRUE(t->FindKey({"BV", 2, 1}));
    ASSERT_EQ(OtherStationWrites(path, {"-BV/2/1"}), 0);
    BeginOperation();
    const QString refusal = QStringLiteral("Záznam nebyl nalezen (mohl být mezitím smazán).");
    const std::vector<std::pair<const char *, std::function<void()>>> steps{
        {"Edit", [&] { t->Edit(); }},
        {"a field read", [&] { t->FieldByName("Rada")->AsString(); }},
        {"Edit again", [&] { t->Edit(); }},
        {"Delete", [&] { t->Delete(); }},
    };
    for (const auto &[name, step] : steps) {
        SCOPED_TRACE(name);
        try {
            step();
            ADD_FAILURE() << "not refused";
        } catch (const EDatabaseError &e) {
            EXPECT_EQ(e.Message(), refusal);
        }
        EXPECT_EQ(t->State(), dsBrowse);
    }
    t->Refresh();
    EXPECT_EQ(current(), "PO/1/1");
}
