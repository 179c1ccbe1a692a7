/*
 * Tests the sorted ID list, the list that makes business objects from IDs, and the database object
 * that creates a table from its descriptor. The business-object tests need no tables: one class
 * counts loads and another records deletes and load brackets, so they check when the list calls
 * them. Objects are made on first access, and the static load counter, reset before each list
 * test, shows which accesses led to a load. The last test creates a real table below the fixture's
 * root.
 */
#include "system/BusinessObjects.h"
#include "system/IdList.h"

#include "SystemAppFixture.h"
#include "tests/support/EngineErrors.h"

#include <gtest/gtest.h>

#include <typeinfo>
#include <vector>

namespace {

std::vector<qint32> ids(const TIdList &list) {
    std::vector<qint32> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list.GetId(i));
    return out;
}

TEST(IdList, KeepsIdsInSignedOrderAndIgnoresDuplicates) {
    TIdList list;
    for (qint32 id : {5, 3, 9, -2})
        list.Add(id);
    // An unsigned comparison would put -2 last.
    EXPECT_EQ(ids(list), (std::vector<qint32>{-2, 3, 5, 9}));
    // Adding an ID that is already there returns its present position, 2 in {-2, 3, 5, 9}, and the
    // count stays 4.
    EXPECT_EQ(list.Add(5), 2);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.IndexOf(9), 3);
    EXPECT_EQ(list.IndexOf(7), -1);

    int pos = -1;
    EXPECT_TRUE(list.Find(3, pos));
    EXPECT_EQ(pos, 1);
    EXPECT_FALSE(list.Find(4, pos));
    EXPECT_EQ(pos, 2); // where it belongs

    TIdList empty;
    // pos still holds 2 from the search above, so the 0 shows that a miss in an empty list writes
    // it too.
    EXPECT_FALSE(empty.Find(1, pos));
    EXPECT_EQ(pos, 0);
}

TEST(IdList, DuplicatePolicies) {
    TIdList refusing;
    refusing.Duplicates = dupError;
    refusing.Add(1);
    refusing.Add(2);
    try {
        refusing.Add(2);
        FAIL() << "duplicate accepted";
    } catch (const EListError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Duplicitní ID v seznamu není povoleno"));
    }
    // The refused ID leaves the list as it was before the call.
    EXPECT_EQ(ids(refusing), (std::vector<qint32>{1, 2}));

    TIdList accepting;
    accepting.Duplicates = dupAccept;
    for (qint32 id : {4, 4, 1, 4})
        accepting.Add(id);
    EXPECT_EQ(ids(accepting), (std::vector<qint32>{1, 4, 4, 4}));
    int pos = -1;
    EXPECT_TRUE(accepting.Find(4, pos));
    EXPECT_EQ(pos, 1); // the first of the equal IDs
}

TEST(IdList, UnsortedListAppendsAndSortsWhenSwitchedBack) {
    TIdList list;
    // While unsorted, the list appends even a repeated ID, though the default policy ignores
    // duplicates when sorted.
    list.SetSorted(false);
    for (qint32 id : {7, 2, 7}) {
        const int pos = list.Add(id);
        EXPECT_EQ(pos, list.Count() - 1);
    }
    EXPECT_EQ(list.IndexOf(7), 0);
    list.SetSorted(true);
    // Sorting again orders the IDs but does not remove the second 7.
    EXPECT_EQ(ids(list), (std::vector<qint32>{2, 7, 7}));
    EXPECT_EQ(list.IndexOf(2), 0);
}

// A database object that records what the framework asks of it.
class RecordingDb : public TDb {
public:
    std::vector<qint32> deleted;
    int beginLoads = 0, endLoads = 0;
    void DeleteId(qint32 id) override { deleted.push_back(id); }
    void BeginLoad() override { ++beginLoads; }
    void EndLoad() override { ++endLoads; }
};

// A business object that counts its loads and fails for the ID 13.
class CountingBo : public TBo {
public:
    using TBo::TBo;
    // Static, because the list's factory makes the objects and a test cannot reach one before it
    // is loaded.
    static inline int loads = 0;
    bool Load() override {
        ++loads;
        // Two ways to fail: 13 throws, while 99 returns false and so stands for a row that was not
        // found.
        if (ID() == 13)
            throw EDatabaseError(QStringLiteral("nelze načíst"));
        return ID() != 99;
    }
};

class BoListTest : public ::testing::Test {
protected:
    void SetUp() override {
        CountingBo::loads = 0;
        list.OnChange = [this](TBoList *sender) {
            EXPECT_EQ(sender, &list);
            ++changes;
        };
    }
    // Declared before the list, which is given its address, so it is destroyed after the list.
    RecordingDb db;
    TBoList list{BoFactory<CountingBo>(), nullptr, &db};
    int changes = 0;
};

TEST_F(BoListTest, ObjectsAreMadeAndLoadedOnFirstAccessOnly) {
    for (qint32 id : {10, 20, 99})
        list.Add(id);
    EXPECT_EQ(CountingBo::loads, 0);
    TBo *bo = list.GetBo(1);
    EXPECT_EQ(bo->ID(), 20);
    EXPECT_EQ(bo->Db(), &db);
    EXPECT_NE(dynamic_cast<CountingBo *>(bo), nullptr);
    EXPECT_EQ(list.GetBo(1), bo);
    EXPECT_EQ(CountingBo::loads, 1);
    // A load that finds nothing still keeps its object.
    EXPECT_EQ(list.GetBo(2)->ID(), 99);
    EXPECT_EQ(CountingBo::loads, 2);
}

TEST_F(BoListTest, FindByIdOfAMissingIdLoadsEveryObject) {
    for (qint32 id : {1, 2, 3})
        list.Add(id);
    EXPECT_EQ(list.FindByID(2)->ID(), 2);
    // The search loads from the front until an ID matches, so finding 2 loads the objects 1 and 2.
    // The search for 7 then adds just the load of 3, since the first two are kept.
    EXPECT_EQ(CountingBo::loads, 2);
    EXPECT_EQ(list.FindByID(7), nullptr);
    EXPECT_EQ(CountingBo::loads, 3);
    list.DeleteByID(7); // nothing matches: nothing happens
    EXPECT_EQ(list.Count(), 3);
}

TEST_F(BoListTest, ChangesAreNotifiedOncePerItem) {
    for (qint32 id : {1, 2, 3, 4})
        list.Add(id);
    EXPECT_EQ(changes, 4);
    list.Delete(0);
    EXPECT_EQ(changes, 5);
    list.Clear();
    // Clear notifies for each of the three items left: 5 + 3 = 8.
    EXPECT_EQ(changes, 8);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(BoListTest, DeleteBoDeletesTheRowsAndTheItem) {
    for (qint32 id : {5, 6})
        list.Add(id);
    list.DeleteBo(list.GetBo(0));
    EXPECT_EQ(db.deleted, (std::vector<qint32>{5}));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetID(0), 6);
}

TEST_F(BoListTest, LoadAllBracketsTheLoadsAlsoWhenOneFails) {
    for (qint32 id : {1, 13, 2})
        list.Add(id);
    // Object 1 loads and 13 throws. EndLoad must still be called on the way out, or the database
    // object would be left inside an open load.
    EXPECT_THROW(list.LoadAll(), EDatabaseError);
    EXPECT_EQ(db.beginLoads, 1);
    EXPECT_EQ(db.endLoads, 1);
    // Items shows the stored pointer as it is, whereas GetBo would try the load again.
    EXPECT_EQ(list.Items(1).Bo, nullptr); // the failed load leaves no object
    EXPECT_NE(list.Items(0).Bo, nullptr);

    // The walk of a later search meets the failing load again.
    EXPECT_THROW(list.DeleteByID(13), EDatabaseError);
    EXPECT_EQ(list.Count(), 3);
}

TEST(Bo, CloneOfADescendantIsAPlainBoWithTheSameIdAndDatabase) {
    RecordingDb db;
    CountingBo bo(&db);
    bo.SetID(42);
    const std::unique_ptr<TBo> clone = bo.Clone();
    // typeid compares the exact type; a dynamic_cast to TBo would accept a CountingBo as well.
    EXPECT_EQ(typeid(*clone), typeid(TBo));
    EXPECT_EQ(clone->ID(), 42);
    EXPECT_EQ(clone->Db(), &db);
    EXPECT_TRUE(clone->IsEqual(bo));
    EXPECT_TRUE(clone->HasID());
    TBo unsaved(&db);
    EXPECT_FALSE(unsaved.HasID());
    EXPECT_EQ(unsaved.Save(), -1);
    bo.Delete();
    EXPECT_EQ(db.deleted, (std::vector<qint32>{42}));
}

// A database object of one table of its own in the shared global folder.
class TestDb : public TDb {
public:
    std::unique_ptr<TTblInfo> GetTblInfo() override {
        auto info = std::make_unique<TTblInfo>(QString(), QString());
        // The size counts for the string field, 30 characters; the integer field is given 0.
        info->AddField(QStringLiteral("ID"), ftInteger, 0);
        info->AddField(QStringLiteral("Nazev"), ftString, 30);
        info->AddIndex(QString(), QStringLiteral("ID"), ixPrimary | ixUnique);
        return info;
    }
    QString TableName() override { return QStringLiteral("GTEST.DB"); }
};

using DbTest = SystemAppTest;

TEST_F(DbTest, TableIsMadeInTheSharedGlobalFolderOnlyWhenMissing) {
    TestDb db;
    EXPECT_EQ(db.FullTableFileName(), Root(QStringLiteral("DATAPRG/GDATA/S/GTEST.DB")));
    EXPECT_FALSE(db.TableExists());
    QDir().mkpath(Root(QStringLiteral("DATAPRG/GDATA/S")));
    db.CreateTable();
    EXPECT_TRUE(db.TableExists());
    EXPECT_TRUE(db.CheckTable());
    // Creating the table a second time fails with the engine's code and does not replace the file.
    EXPECT_EQ(engineErrorCode([&] { db.CreateTable(); }), dbierr::FileExists);
    // Without a descriptor nothing is made and every table passes.
    TDb plain;
    EXPECT_TRUE(plain.CheckTable());
    EXPECT_NO_THROW(plain.CreateTable());
}

} // namespace
