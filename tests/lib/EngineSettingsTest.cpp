/*
 * Checks the engine settings against real files in temporary folders: configuration entries are
 * saved and read anew, lock files are told apart as left over or held, and a table's language
 * driver is changed and then read from its header. The tests share the object returned by
 * Session(), so those that change its configuration file, aliases or control folder undo that at
 * the end. Locks of another user come from a real child process. It sends 'r' once it holds them
 * and then waits, so the parent looks at the files only after that byte.
 */
#include "lib/EngineSettings.h"

#include "lib/BdeInfo.h"
#include "platform/core/VFile.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TSession.h"
#include "platform/db/TTable.h"
#include "platform/paradox/LockFile.h"
#include "platform/paradox/Table.h"
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

namespace {

// Gives the message of the exception raised by the call. A call that raises nothing gives a fixed
// text, so comparing it with an expected message fails instead of passing unnoticed.
QString messageOf(const std::function<void()> &f) {
    try {
        f();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("(no exception)");
}

// The session's configuration in a file of the test's own, put back afterwards.
class EngineConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_old = Session().Config().FileName();
        Session().Config().SetFileName(m_dir.filePath(QStringLiteral("DbEngine.cfg")));
    }
    // Runs before m_dir is destroyed, so the session leaves the file while its folder still
    // exists.
    void TearDown() override { Session().Config().SetFileName(m_old); }
    QTemporaryDir m_dir;
    QString m_old;
};

TEST_F(EngineConfigTest, SettingsAreReadAndWrittenThroughThePersistentConfiguration) {
    // The folder is new and holds no configuration yet, so these are the default values.
    EXPECT_TRUE(GetBdeLocalShare());
    EXPECT_EQ(GetBdeParadoxLevel(), 7);
    EXPECT_EQ(GetBdeSharedMemSize(), 4096);

    SetBdeLocalShare(false);
    SetBdeParadoxLevel(5);
    SetBdeSharedMemSize(8192);
    // Saved at once: a configuration read anew from the file has them.
    TEngineConfig reread;
    // A separate object reading the same file proves that the setters reached the disk; the
    // getters alone could be answering from memory.
    reread.SetFileName(GetBdeConfigFile());
    EXPECT_EQ(reread.Value(QStringLiteral("\\SYSTEM\\INIT\\"), QStringLiteral("LOCAL SHARE")),
              QStringLiteral("FALSE"));
    EXPECT_EQ(reread.Value(QStringLiteral("\\DRIVERS\\PARADOX\\TABLE CREATE\\"), QStringLiteral("LEVEL")),
              QStringLiteral("5"));
    EXPECT_FALSE(GetBdeLocalShare());
    EXPECT_EQ(GetBdeParadoxLevel(), 5);
    EXPECT_EQ(GetBdeSharedMemSize(), 8192);

    // The name is the path, a semicolon and the entry. The setter for local share writes upper
    // case, but lower case is read as true as well.
    SetBdeConfigValue(QStringLiteral("\\SYSTEM\\INIT\\;LOCAL SHARE"), QStringLiteral("true"));
    EXPECT_TRUE(GetBdeLocalShare());
    // Text that is not wholly a number reads as 0; it is not cut to the leading 7.
    SetBdeConfigValue(QStringLiteral("\\DRIVERS\\PARADOX\\TABLE CREATE\\;LEVEL"), QStringLiteral("7x"));
    EXPECT_EQ(GetBdeParadoxLevel(), 0);
    EXPECT_EQ(GetBdeConfigDir(), QFileInfo(m_dir.path()).absoluteFilePath());
}

TEST_F(EngineConfigTest, MissingEntriesAndBadNamesGiveTheirMessages) {
    const QString missing = QStringLiteral("\\SYSTEM\\INIT\\;NO SUCH ENTRY");
    EXPECT_EQ(messageOf([&] { GetBdeConfigValue(missing); }),
              QStringLiteral("Položka %1 nebyla v konfiguraci nalezena.").arg(missing));
    // Writing an unknown entry fails with the same message as reading it.
    EXPECT_EQ(messageOf([&] { SetBdeConfigValue(missing, QStringLiteral("1")); }),
              QStringLiteral("Položka %1 nebyla v konfiguraci nalezena.").arg(missing));
    // Names are compared exactly, and a write never adds an entry.
    EXPECT_THROW(GetBdeConfigValue(QStringLiteral("\\SYSTEM\\INIT\\;local share")), EDatabaseError);
    EXPECT_TRUE(Session()
                    .Config()
                    .Names(QStringLiteral("\\SYSTEM\\INIT\\"))
                    .indexOf(QStringLiteral("NO SUCH ENTRY")) < 0);
    // Without the semicolon the path cannot be told from the entry name, which gives a message of
    // its own.
    EXPECT_EQ(messageOf([] { GetBdeConfigValue(QStringLiteral("\\SYSTEM\\INIT\\LOCAL SHARE")); }),
              QStringLiteral("Chybný název položky konfigurace \\SYSTEM\\INIT\\LOCAL SHARE: cesta a název "
                             "musí oddělovat středník."));
}

TEST(EngineSettings, DirectoryNamesAndAliasPaths) {
    // In these cases a slash, a backslash or a colon makes the name a folder, and so does an empty
    // name. A plain word, accented or not, is left to be an alias.
    const struct {
        const char *name;
        bool folder;
    } cases[] = {{"", true},         {"VarnelCS", false},  {"C:", true},         {"DATA\\CS", true},
                 {"/data/cs", true}, {":VarnelCS:", true}, {"Účetnictví", false}};
    for (const auto &c : cases)
        EXPECT_EQ(IsDirectoryName(QString::fromUtf8(c.name)), c.folder) << c.name;

    TSession &session = Session();
    session.AddStandardAlias(QStringLiteral("SettingsTestStd"), QStringLiteral("/data/ucto"), QString());
    // Carries both entries to show which one counts: for this driver the path comes from SERVER
    // NAME and PATH is passed over. The standard alias gives its folder, and is found in another
    // letter case.
    session.AddAlias(QStringLiteral("SettingsTestSrv"), QStringLiteral("INTRBASE"),
                     {QStringLiteral("SERVER NAME=server:/db/ucto.gdb"), QStringLiteral("PATH=/ignored")});
    EXPECT_EQ(GetAliasPath(QStringLiteral("settingsteststd")), QStringLiteral("/data/ucto"));
    EXPECT_EQ(GetAliasPath(QStringLiteral("SettingsTestSrv")), QStringLiteral("server:/db/ucto.gdb"));
    EXPECT_THROW(GetAliasPath(QStringLiteral("SettingsTestNone")), EDBEngineError);
    // The session outlives this test, so the aliases must not stay in it.
    session.DeleteAlias(QStringLiteral("SettingsTestStd"));
    session.DeleteAlias(QStringLiteral("SettingsTestSrv"));
}

// Leaves a closed file that nobody has locked, which is what a crashed program leaves behind. A
// failed assertion ends this helper but not the calling test.
void writeFile(const QString &path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("left over");
}

TEST(LockFiles, StaleLockFilesAreRemovedWhateverTheirCase) {
    QTemporaryDir dir;
    const QDir d(dir.path());
    ASSERT_TRUE(d.mkpath(QStringLiteral("a/b")));
    writeFile(d.filePath(QStringLiteral("Pdoxusrs.Lck")));
    writeFile(d.filePath(QStringLiteral("a/b/paradox.lck")));
    writeFile(d.filePath(QStringLiteral("a/PDOXUSRS.NET")));
    // Asking has a side effect: lock files found without a holder are deleted on the way, in
    // subfolders too, as the next checks show.
    EXPECT_FALSE(IsDirTreeInUse(dir.path()));
    EXPECT_FALSE(QFile::exists(d.filePath(QStringLiteral("Pdoxusrs.Lck"))));
    EXPECT_FALSE(QFile::exists(d.filePath(QStringLiteral("a/b/paradox.lck"))));
    EXPECT_FALSE(QFile::exists(d.filePath(QStringLiteral("a/PDOXUSRS.NET"))));
    EXPECT_NO_THROW(CheckDatabaseNotInUse(dir.path()));
    // A file that does not exist is simply not held; no error is raised.
    EXPECT_FALSE(IsLockFileHeld(d.filePath(QStringLiteral("none.lck"))));
}

// A second program holds lock files; they are in use and stay until it ends, however it ends.
TEST(LockFiles, ALockHeldByAnotherProcessIsInUseAndNeverDeleted) {
    QTemporaryDir dir;
    const QDir d(dir.path());
    ASSERT_TRUE(d.mkpath(QStringLiteral("unit/CDATA/S")));
    ASSERT_TRUE(d.mkpath(QStringLiteral(".hidden")));
    const QString dataLock = d.filePath(QStringLiteral("unit/CDATA/S/PDOXUSRS.LCK"));
    const QString hiddenLock = d.filePath(QStringLiteral(".hidden/PARADOX.LCK"));
    ChildProcess other([&](const ChildProcess::Link &link) {
        // The locks last as long as these two variables, so they need names and must stay in scope
        // until the wait below is over.
        const auto data = px::lock::LockFile::open(dataLock);
        const auto hidden = px::lock::LockFile::open(hiddenLock);
        link.tell('r');
        link.await();
        return 0;
    });
    ASSERT_TRUE(other.started());
    // Looking at the files before this byte arrives could find them not yet locked.
    ASSERT_EQ(other.await(), 'r');

    const QString unit = d.filePath(QStringLiteral("unit/CDATA/S"));
    EXPECT_TRUE(IsLockFileHeld(dataLock));
    EXPECT_TRUE(IsDirInUse(unit));
    EXPECT_TRUE(IsDirTreeInUse(dir.path()));
    EXPECT_EQ(messageOf([&] { CheckDatabaseNotInUse(unit); }),
              QStringLiteral("Databáze %1 je právě používána").arg(unit));
    // The checks above also clear away stale files, so this makes sure that a held one was spared.
    EXPECT_TRUE(QFile::exists(dataLock));
    // A folder whose only held lock lies below a "." folder is free.
    EXPECT_FALSE(IsDirInUse(dir.path()));

    other.kill();
    // The kill alone does not mean the process is gone; its locks are sure to be released only
    // once it has ended.
    other.wait();
    // The file outlived its owner and is now like any left over one: the folder is free and the
    // query removes the file.
    EXPECT_FALSE(IsDirTreeInUse(dir.path()));
    EXPECT_FALSE(QFile::exists(dataLock));
    EXPECT_NO_THROW(CheckDatabaseNotInUse(unit));
}

TEST(EngineSettings, LanguageDriverIsSetByARestructureOfAnExclusiveTable) {
    QTemporaryDir dir;
    px::TableDef def;
    def.fields = {{QStringLiteral("Kod"), px::FieldType::Alpha, 10},
                  {QStringLiteral("Nazev"), px::FieldType::Alpha, 30}};
    def.keyFieldCount = 1;
    const QString path = dir.filePath(QStringLiteral("Ltest.DB"));
    {
        // The block ends before the bytes are read, so the table is closed and its file complete.
        auto table = px::Table::create(path, def);
        px::Record r = table->newRecord();
        r.setValue(0, QStringLiteral("A1"));
        r.setValue(1, QStringLiteral("Žluťoučký kůň"));
        table->insert(r);
    }
    // As an older program left it: another sort order named in the header.
    QByteArray bytes;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        bytes = f.readAll();
    }
    // The search includes the closing zero. Both names take nine bytes with it, so the swap shifts
    // nothing else in the file.
    const qsizetype at = bytes.indexOf(QByteArrayLiteral("anczechw\0"));
    ASSERT_GT(at, 0);
    bytes.replace(at, 9, QByteArrayLiteral("nordan40\0"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    TTable table;
    table.SetDatabaseName(dir.path());
    table.SetTableName(QStringLiteral("Ltest.DB"));
    table.Open();
    // The table was opened shared, so the change is refused before anything happens and the table
    // stays open.
    EXPECT_EQ(messageOf([&] { SetCzechLanguageDriver(&table); }),
              QStringLiteral("Table must be opened Exclusive"));
    EXPECT_TRUE(table.Active());
    table.Close();

    table.SetExclusive(true);
    table.Open();
    // The table comes back open with its row, and the accented text reads the same under the new
    // driver.
    SetCzechLanguageDriver(&table);
    ASSERT_TRUE(table.Active());
    EXPECT_EQ(table.RecordCount(), 1);
    EXPECT_EQ(table.FieldByName(QStringLiteral("Nazev"))->AsString(), QStringLiteral("Žluťoučký kůň"));
    // A driver the engine cannot write: its error, and the table is open again and whole.
    EXPECT_THROW(SetTableLanguageDriver(&table, QStringLiteral("ascii")), EDBEngineError);
    ASSERT_TRUE(table.Active());
    EXPECT_EQ(table.RecordCount(), 1);
    table.Close();
    // Reads the header through the lower layer, after closing, to see what is really stored. It is
    // still the Czech order, so the failed attempt above changed nothing.
    EXPECT_EQ(px::Table::open(path)->def().sortOrder, QStringLiteral("anczechw"));
    // A closed table is refused with an exception, not opened for the purpose.
    EXPECT_THROW(SetCzechLanguageDriver(&table), EDatabaseError);
}

// A table made by the program already sorts Czech: setting that again leaves its files alone
// (no copy, no sync) and its rows as they were.
TEST(EngineSettings, ATableThatAlreadySortsSoIsNotRestructured) {
    QTemporaryDir dir;
    TTable table;
    table.SetDatabaseName(dir.path());
    table.SetTableName(QStringLiteral("Lprace.DB"));
    table.FieldDefs()->Add(QStringLiteral("Nazev"), ftString, 30);
    table.CreateTable();
    // The driver call demands exclusive use, so the table is opened that way even though no
    // restructure is expected.
    table.SetExclusive(true);
    table.Open();
    table.Append();
    table.FieldByName(QStringLiteral("Nazev"))->SetAsString(QStringLiteral("Žluťoučký kůň"));
    table.Post();
    // Taken after the record is posted, so that its own writes are not counted; an equal number
    // afterwards means nothing was synced.
    const quint64 before = vfs::syncCount();
    SetCzechLanguageDriver(&table);
    EXPECT_EQ(vfs::syncCount(), before);
    ASSERT_TRUE(table.Active());
    EXPECT_EQ(table.RecordCount(), 1);
    table.Close();
    EXPECT_EQ(px::Table::open(dir.filePath(QStringLiteral("Lprace.DB")))->def().sortOrder,
              QStringLiteral("anczechw"));
}

TEST(EngineSettings, UsersOfTheControlFolderAndEngineInformation) {
    QTemporaryDir dir;
    TSession &session = Session();
    // The control folder is changed while the session is closed, so that opening it registers this
    // program in the new folder.
    session.Close();
    const QString oldNet = session.NetFileDir();
    session.SetNetFileDir(dir.path());
    session.Open();
    ChildProcess other([&](const ChildProcess::Link &link) {
        // Set inside the child, so the name applies to that process and the parent keeps its own.
        px::lock::setUserName(QStringLiteral("ucetni-s-dlouhym-jmenem"));
        const auto net = px::lock::LockFile::open(dir.filePath(QStringLiteral("PDOXUSRS.NET")));
        link.tell('r');
        link.await();
        return 0;
    });
    ASSERT_EQ(other.await(), 'r');
    // The old entry must be gone afterwards: the list is filled anew with two users, this session
    // and the child.
    QStringList users{QStringLiteral("old entry")};
    GetBdeList(users);
    EXPECT_EQ(users.size(), 2);
    EXPECT_EQ(GetBdeListCount(), 2);
    // The name comes back cut to its first 15 characters.
    EXPECT_TRUE(users.contains(QStringLiteral("ucetni-s-dlouhy"))) << users.join(u',').toStdString();
    EXPECT_TRUE(IsDirInUse(dir.path()));
    other.tell('x');
    // Once the child has ended, its entry no longer counts and this session is the one user left.
    other.wait();
    EXPECT_EQ(GetBdeListCount(), 1);

    TBdeInfo info;
    EXPECT_EQ(info.ConfigFile, GetBdeConfigFile());
    EXPECT_EQ(info.GetNetUserName(), session.NetUserName());
    EXPECT_EQ(info.GetLanguageDriver(), QStringLiteral("anczechw"));
    EXPECT_EQ(info.GetVersionDateTime().datePart(), TDateTime::fromDate(info.Version.Date));

    // Closed before the old folder is put back, in the same order as at the start, while the
    // temporary folder still exists.
    session.Close();
    session.SetNetFileDir(oldNet);
}

} // namespace
