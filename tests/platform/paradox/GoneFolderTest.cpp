// A table whose folder another station renamed (or a dropped share took away) while it was open:
// closing it throws nothing, leaves a warning and lets the table go, so that the folder, once
// back, opens with its committed rows and without a lock of this program left in it. A whole-table
// operation of such a table writes nothing into what stands at its path meanwhile.

#include "TestSupport.h"

#include "platform/paradox/Cursor.h"
#include "platform/paradox/LockFile.h"
#include "platform/paradox/TransactionGroup.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/LogCapture.h"

#include <QtCore/QDir>

#include <functional>
#include <optional>

using namespace px;
using namespace pxtest;

namespace {

TableDef goneDef() {
    return makeDef({{"Id", FieldType::Long}, {"Text", FieldType::Alpha, 20}, {"Memo", FieldType::Memo, 10}},
                   1);
}

void insertGoneRow(Table &t, int id) {
    Record r = t.newRecord();
    r.setValue(0, id);
    r.setValue(1, QStringLiteral("řádek %1").arg(id));
    r.setValue(2, QString(300, QChar(u'a' + id % 26)));
    t.insert(r);
}

class GoneFolderTest : public TempDirTest {
protected:
    QString unit() const { return path(QStringLiteral("Jednotka")); }
    QString table(const char *name) const { return unit() + u'/' + QLatin1String(name); }
};

// Each case leaves the tables open in a state of its own, the folder is renamed, then every
// table, cursor and group goes as their owners drop them.
TEST_F(GoneFolderTest, TablesOfAFolderThatIsGoneCloseWithAWarningAndTheFolderOpensAgainWhenBack) {
    struct Open {
        std::unique_ptr<Table> a, b;
        std::optional<Cursor> cursor;
        std::unique_ptr<Table::ReadHold> hold;
        std::unique_ptr<TransactionGroup> group;
    };
    const struct {
        const char *what;
        std::function<void(Open &)> leave;
    } cases[] = {
        {"rows committed", [](Open &) {}},
        {"a transaction of its own under way",
         [](Open &o) {
             o.a->beginTransaction();
             insertGoneRow(*o.a, 100);
         }},
        {"a record locked, a cursor on it, a read hold on both",
         [](Open &o) {
             o.cursor.emplace(o.a->cursor());
             ASSERT_TRUE(o.cursor->seek({2}));
             o.a->lockRecord(o.cursor->bookmark(), &o);
             o.hold = std::make_unique<Table::ReadHold>(std::vector<Table *>{o.a.get(), o.b.get()});
         }},
        {"a transaction over both tables under way",
         [](Open &o) {
             o.group = std::make_unique<TransactionGroup>();
             o.group->add(*o.a);
             o.group->add(*o.b);
             insertGoneRow(*o.a, 100);
             insertGoneRow(*o.b, 100);
         }},
        {"a table write lock held", [](Open &o) { o.a->lockTable(true); }},
    };
    const QString aside = path(QStringLiteral("Jinde"));
    ASSERT_TRUE(QDir().mkpath(unit()));
    {
        auto a = Table::create(table("A.DB"), goneDef());
        auto b = Table::create(table("B.DB"), goneDef());
        for (int id = 1; id <= 3; ++id) {
            insertGoneRow(*a, id);
            insertGoneRow(*b, id);
        }
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        {
            Open o;
            o.a = Table::open(table("A.DB"));
            o.b = Table::open(table("B.DB"));
            c.leave(o);
            ASSERT_FALSE(testing::Test::HasFatalFailure());
            ASSERT_TRUE(QDir().rename(unit(), aside));
            LogCapture log;
            // The group first, as a database ends its transaction before it closes its tables.
            o.group.reset();
            o.hold.reset();
            o.a.reset();
            o.cursor.reset();
            o.b.reset();
            EXPECT_TRUE(log.has(QStringLiteral("varnel.paradox"), QStringLiteral("PDOXUSRS.LCK")))
                << log.warnings().join(u'\n').toStdString();
        }
        // Another folder's tables work meanwhile.
        {
            auto other = Table::create(path(QStringLiteral("Jina.DB")), goneDef(), CreateMode::Replace);
            insertGoneRow(*other, 1);
            EXPECT_EQ(dump(*other).size(), 1);
        }
        ASSERT_TRUE(QDir().rename(aside, unit()));
        // Back: opened alone (no lock of this program is left in the folder), rows as committed.
        OpenOptions sole;
        sole.exclusive = true;
        for (const char *name : {"A.DB", "B.DB"}) {
            auto t = Table::open(table(name), sole);
            EXPECT_EQ(dump(*t).size(), 3) << name << "\n" << dump(*t).join(u'\n').toStdString();
            insertGoneRow(*t, 50);
            Cursor cursor = t->cursor();
            ASSERT_TRUE(cursor.seek({50}));
            t->remove(cursor.bookmark());
        }
        EXPECT_FALSE(lock::isHeld(table("PDOXUSRS.LCK")));
    }
}

// A table closed while its folder was away leaves the folder's lock file as it found it: another
// table of the folder still open writes once the folder is back.
TEST_F(GoneFolderTest, ATableStillOpenWritesOnceItsFolderIsBack) {
    ASSERT_TRUE(QDir().mkpath(unit()));
    auto a = Table::create(table("A.DB"), goneDef());
    auto b = Table::create(table("B.DB"), goneDef());
    insertGoneRow(*a, 1);
    insertGoneRow(*b, 1);
    const QString aside = path(QStringLiteral("Jinde"));
    ASSERT_TRUE(QDir().rename(unit(), aside));
    a.reset();
    ASSERT_TRUE(QDir().rename(aside, unit()));
    insertGoneRow(*b, 2);
    EXPECT_EQ(dump(*b).size(), 2);
    b.reset();
    OpenOptions sole;
    sole.exclusive = true;
    EXPECT_EQ(dump(*Table::open(table("B.DB"), sole)).size(), 2);
    EXPECT_EQ(dump(*Table::open(table("A.DB"), sole)).size(), 1);
}

// A whole-table operation writes the table's files by their paths: once something else stands at
// the table's path (another unit's copy, a link to a folder elsewhere, the empty mount point of a
// dropped share) or the table's own folder is reached through a link put in its place, it is
// refused as a commit would be, and every file there is left as it was.
TEST_F(GoneFolderTest, WholeTableOperationsRefuseWhatNowStandsAtTheTablesPathAndLeaveItAsItWas) {
    const struct {
        const char *what;
        std::function<void(Table &)> run;
    } operations[] = {
        {"a persistent index added",
         [](Table &t) {
             t.addIndex(makeIndex(QStringLiteral("PoId"), {0, 1}));
         }},
        {"a persistent index deleted", [](Table &t) { t.deleteIndex(QStringLiteral("PoTextu")); }},
        {"pack", [](Table &t) { t.pack(); }},
        {"empty", [](Table &t) { t.emptyTable(); }},
        {"restructure",
         [](Table &t) {
             TableDef def = t.def();
             def.fields.push_back(makeDef({{"Nove", FieldType::Alpha, 10}}, 0).fields.front());
             t.restructure(def);
         }},
    };
    // Each puts something at the unit's path once the unit is moved aside; the folder whose files
    // must stay as they are.
    const struct {
        const char *what;
        std::function<QString(const QString &unit, const QString &aside, const QString &other)> put;
    } states[] = {
        {"another unit's copy",
         [](const QString &unit, const QString &, const QString &other) {
             EXPECT_TRUE(QDir().mkpath(unit));
             for (const QString &name : QDir(other).entryList(QDir::Files))
                 EXPECT_TRUE(QFile::copy(QDir(other).filePath(name), QDir(unit).filePath(name)));
             return unit;
         }},
        {"a link to a folder elsewhere",
         [](const QString &unit, const QString &, const QString &other) {
             EXPECT_TRUE(QFile::link(other, unit));
             return other;
         }},
        {"a dropped share's mount point",
         [](const QString &unit, const QString &, const QString &) {
             EXPECT_TRUE(QDir().mkpath(unit));
             return unit;
         }},
        {"a link to the unit moved aside",
         [](const QString &unit, const QString &aside, const QString &) {
             EXPECT_TRUE(QFile::link(aside, unit));
             return aside;
         }},
    };
    const auto make = [](const QString &folder, int rows) {
        EXPECT_TRUE(QDir().mkpath(folder));
        auto t = Table::create(folder + QStringLiteral("/A.DB"), goneDef());
        t->addIndex(makeIndex(QStringLiteral("PoTextu"), {1}));
        for (int id = 1; id <= rows; ++id)
            insertGoneRow(*t, id);
        // A deleted row leaves what a pack would move.
        Cursor cursor = t->cursor();
        EXPECT_TRUE(cursor.seek({1}));
        t->remove(cursor.bookmark());
    };
    int n = 0;
    for (const auto &op : operations)
        for (const auto &state : states) {
            SCOPED_TRACE(std::string(op.what) + ", " + state.what);
            const QString root = path(QStringLiteral("p%1").arg(++n));
            const QString unit = root + QStringLiteral("/Jednotka");
            const QString aside = root + QStringLiteral("/Jinde");
            const QString other = root + QStringLiteral("/Cizi");
            make(unit, 3);
            make(other, 5);
            auto t = Table::open(unit + QStringLiteral("/A.DB"));
            ASSERT_TRUE(QDir().rename(unit, aside));
            const QString watched = state.put(unit, aside, other);
            const TSnapshot before = Snapshot(watched);
            ASSERT_FALSE(before.empty() && watched != unit);
            try {
                op.run(*t);
                ADD_FAILURE() << "not refused";
            } catch (const EDBEngineError &e) {
                EXPECT_TRUE(e.Message().contains(QStringLiteral("nahrazen"))) << e.what();
            }
            EXPECT_EQ(FirstDifference(before, Snapshot(watched)), QString());
            t.reset();
        }
}

} // namespace
