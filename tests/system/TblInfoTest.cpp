/*
 * Makes real table files from descriptors in a temporary folder and checks what a descriptor
 * accepts as its own table. The small descriptor from userInfo is the base: tests change a copy,
 * make a table from it and let the unchanged one judge the result. Further tests show that making
 * a table leaves an existing file untouched, and that descriptors derived from the static
 * definitions recognise the tables created from those definitions.
 */
#include "system/TblInfo.h"

#include "PxlibReader.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "system/CreateTables.h"
#include "tests/support/EngineErrors.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The descriptor of a small user table: ID key, a name of 20 characters, a note memo and a
// secondary index on the name.
TTblInfo userInfo() {
    // The file name given here is the one MakeTable uses when it is called with a folder only.
    TTblInfo info(QString(), QStringLiteral("GTEST.DB"));
    info.AddField(QStringLiteral("ID"), ftInteger, 0);
    info.AddField(QStringLiteral("Jmeno"), ftString, 20);
    info.AddField(QStringLiteral("Poznamka"), ftMemo, 1);
    info.AddField(QStringLiteral("Zmeneno"), ftDateTime, 0);
    // The primary key is an index with an empty name; secondary indexes bear one.
    info.AddIndex(QString(), QStringLiteral("ID"), ixPrimary | ixUnique);
    info.AddIndex(QStringLiteral("ixJmeno"), QStringLiteral("Jmeno"), ixCaseInsensitive);
    return info;
}

// Hashes the whole content, so any changed byte shows. A file that cannot be opened fails the test
// here, though a hash still comes back.
QByteArray fileHash(const QString &path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

class TblInfoTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Makes the table from `made` and checks it against `wanted`.
    bool matches(const TTblInfo &made, const TTblInfo &wanted) {
        // A new name for each call, T1.DB, T2.DB and so on, because MakeTable refuses a name that
        // is already taken.
        const QString name = QStringLiteral("T%1.DB").arg(++m_count);
        made.MakeTable(m_dir.path(), name);
        TTable table;
        table.SetDatabaseName(m_dir.path());
        table.SetTableName(name);
        // The roles are not interchangeable: the table may have less than the descriptor, but
        // nothing the descriptor lacks.
        return wanted.Matches(table);
    }

    QTemporaryDir m_dir;
    int m_count = 0;
};

TEST_F(TblInfoTest, MatchesTestsOnlyWhatTheTableHas) {
    const TTblInfo wanted = userInfo();
    EXPECT_TRUE(matches(wanted, wanted));

    // A table with fewer fields (and no secondary index) passes.
    TTblInfo fewer;
    // Two of the four fields are enough, and JMENO passes for Jmeno, so field names are compared
    // without regard to case.
    fewer.AddField(QStringLiteral("ID"), ftInteger, 0);
    fewer.AddField(QStringLiteral("JMENO"), ftString, 20);
    fewer.AddIndex(QString(), QStringLiteral("ID"), ixPrimary | ixUnique);
    EXPECT_TRUE(matches(fewer, wanted));

    // One way to spoil the base descriptor, with the text shown when the spoiled table passes
    // after all.
    struct Case {
        const char *what;
        std::function<void(TTblInfo &)> change;
    };
    // The table made as `made` after the change fails the check against `wanted`.
    const auto keyAndName = [](int nameSize, TFieldType nameType) {
        // Starts from the two leading fields without any index; the cases add the indexes they
        // need. The size case makes 25 characters against 20, the type case keeps 20 but turns the
        // text into a memo.
        TTblInfo t;
        t.AddField(QStringLiteral("ID"), ftInteger, 0);
        t.AddField(QStringLiteral("Jmeno"), nameType, nameSize);
        return t;
    };
    const Case failing[] = {
        {"size differs", [&](TTblInfo &t) { t = keyAndName(25, ftString); }},
        {"type differs", [&](TTblInfo &t) { t = keyAndName(20, ftMemo); }},
        {"extra field", [](TTblInfo &t) { t.AddField(QStringLiteral("Navic"), ftInteger, 0); }},
        {"index options differ",
         [&](TTblInfo &t) {
             // Same fields and key as wanted, so the added ixUnique on ixJmeno is the only thing
             // that can fail.
             t = keyAndName(20, ftString);
             t.AddIndex(QString(), QStringLiteral("ID"), ixPrimary | ixUnique);
             t.AddIndex(QStringLiteral("ixJmeno"), QStringLiteral("Jmeno"), ixCaseInsensitive | ixUnique);
         }},
        {"index on other fields",
         [&](TTblInfo &t) {
             // The index keeps its name and options; only its field list grows from Jmeno to
             // Jmeno;ID.
             t = keyAndName(20, ftString);
             t.AddIndex(QString(), QStringLiteral("ID"), ixPrimary | ixUnique);
             t.AddIndex(QStringLiteral("ixJmeno"), QStringLiteral("Jmeno;ID"), ixCaseInsensitive);
         }},
        {"index the descriptor lacks",
         [](TTblInfo &t) { t.AddIndex(QStringLiteral("ixJinak"), QStringLiteral("Jmeno"), {}); }},
        {"other primary key",
         [&](TTblInfo &t) {
             // The key covers ID and Jmeno where the descriptor has ID alone.
             t = keyAndName(20, ftString);
             t.AddIndex(QString(), QStringLiteral("ID;Jmeno"), ixPrimary | ixUnique);
         }},
    };
    for (const Case &c : failing) {
        // A fresh copy for each case, so that changes do not add up.
        TTblInfo made = userInfo();
        c.change(made);
        EXPECT_FALSE(matches(made, wanted)) << c.what;
    }
}

TEST_F(TblInfoTest, MakeTableNeverReplacesAnExistingTable) {
    const TTblInfo info = userInfo();
    info.MakeTable(m_dir.path());
    {
        TTable table;
        table.SetDatabaseName(m_dir.path());
        table.SetTableName(QStringLiteral("GTEST.DB"));
        table.Open();
        // A stored record makes the check meaningful: a table made anew would be empty and its
        // file different.
        table.Append();
        table.FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
        table.FieldByName(QStringLiteral("Jmeno"))->SetAsString(QStringLiteral("Žofie"));
        table.Post();
    }
    const QString path = m_dir.path() + QStringLiteral("/GTEST.DB");
    const QByteArray before = fileHash(path);
    // Also under another letter case of the name.
    EXPECT_EQ(engineErrorCode([&] { info.MakeTable(m_dir.path(), QStringLiteral("gtest.db")); }),
              dbierr::FileExists);
    // The error code alone would not show that the file was left alone; it could have been
    // truncated before the failure.
    EXPECT_EQ(fileHash(path), before);

    // A second reader, independent of the engine, confirms the file, but only where pxlib is
    // available; without it the test ends here.
    if (HavePxlib()) {
        const std::optional<PxlibTable> read = ReadWithPxlib(path);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->records, 1);
        // 1250 is the Windows code page for Central European text, which holds the Ž of the name
        // stored above.
        EXPECT_EQ(read->codePage, 1250);
        EXPECT_EQ(read->keyFields, 1);
        EXPECT_EQ(read->fields.size(), 4u);
    }
}

TEST_F(TblInfoTest, DescriptorsOfTheDefinitionsMatchTheTablesMadeFromThem) {
    CreateGSTables(m_dir.path());
    // Only the tables that CreateGSTables makes are visited; the installed ones of the level come
    // from a separate call.
    for (const TableDefinition &def : LevelTables(TableLevel::GS)) {
        TTable table;
        table.SetDatabaseName(m_dir.path());
        table.SetTableName(QLatin1String(def.fileName));
        EXPECT_TRUE(TblInfoOf(def)->Matches(table)) << def.fileName;
    }
    // And a descriptor is no rubber stamp: another table's fails.
    TTable users;
    // The two tables differ in their very key: GUSR.DB has a primary key, GVERSION.DB none.
    users.SetDatabaseName(m_dir.path());
    users.SetTableName(QStringLiteral("GUSR.DB"));
    EXPECT_FALSE(TblInfoOf(*FindTableDefinition(QStringLiteral("GVERSION.DB")))->Matches(users));
}

} // namespace
