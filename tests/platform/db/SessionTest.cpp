// The session: engine configuration, aliases and configuration modes, databases with their
// folders and open datasets, temporary databases, table references, the private and control
// folders and their users.

#include "DbTestSupport.h"

#include "platform/core/VFile.h"
#include "platform/db/SharedTable.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TSession.h"
#include "platform/paradox/Errors.h"
#include "platform/paradox/Table.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EngineErrors.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

using namespace dbtest;

namespace {

// Session() outlives a single test, so whatever a test sets on it would reach the next one. SetUp
// and TearDown therefore both bring it back to closed, with no control folder, no private folder
// and all aliases visible.
class SessionTest : public DbTest {
protected:
    void SetUp() override {
        // Closing comes first because an open session refuses a new control folder with
        // EDatabaseError.
        Session().Close();
        Session().SetNetFileDir(QString());
        Session().SetPrivateDir(QString());
        // The configuration gets a folder of its own, so a test can make that folder read-only
        // while the tables in L and S stay writable.
        Session().Config().SetFileName(folder() + QStringLiteral("/cfg/DbEngine.cfg"));
        Session().SetConfigMode(cmAll);
        QDir(folder()).mkpath(QStringLiteral("L"));
        QDir(folder()).mkpath(QStringLiteral("S"));
        // L and S hold different tables, so a table name resolved in the wrong folder finds no
        // file.
        create(sub(QStringLiteral("L/LDOKLADY.DB")), {{"Rada", ftString, 4}, {"Prijem", ftFloat}},
               QStringLiteral("Rada"));
        create(sub(QStringLiteral("S/CPOKL.DB")), {{"Cislo", ftInteger}, {"Text", ftString, 20}},
               QStringLiteral("Cislo"));
    }
    void TearDown() override {
        // Back to cmAll before listing: in session mode GetAliasNames would leave out the
        // persistent aliases, and they would survive into the next test.
        Session().SetConfigMode(cmAll);
        for (const QString &a : Session().GetAliasNames())
            Session().DeleteAlias(a);
        Session().Close();
        Session().SetNetFileDir(QString());
        Session().SetPrivateDir(QString());
        // The work folder is static state of SharedTable, not of the session, so closing the
        // session does not reset it.
        SharedTable::SetWorkFolder(QString());
    }
    // Only joins the path and creates nothing; the tests rely on this to name folders that do not
    // exist, such as "chybi" and "neni".
    QString sub(const QString &name) const { return folder() + u'/' + name; }
};

} // namespace

TEST_F(SessionTest, ConfigurationEntriesAreKeptInTheProgramsOwnFile) {
    TEngineConfig &cfg = Session().Config();
    const QString init = QStringLiteral("\\SYSTEM\\INIT\\");
    // This test has set and saved nothing yet, so these are the values the configuration gives by
    // default.
    EXPECT_EQ(cfg.Value(init, QStringLiteral("LOCAL SHARE")), QStringLiteral("TRUE"));
    EXPECT_EQ(cfg.Value(init, QStringLiteral("SHAREDMEMSIZE")), QStringLiteral("4096"));
    EXPECT_EQ(cfg.Value(QStringLiteral("\\DRIVERS\\PARADOX\\TABLE CREATE\\"), QStringLiteral("LEVEL")),
              QStringLiteral("7"));
    // Starts as true so that the check proves Value() cleared it; a Value() that ignored the
    // pointer would fail here.
    bool found = true;
    cfg.Value(init, QStringLiteral("NEEXISTUJE"), &found);
    EXPECT_FALSE(found);
    EXPECT_TRUE(cfg.Names(init).contains(QStringLiteral("LOCAL SHARE")));

    cfg.SetValue(init, QStringLiteral("LOCAL SHARE"), QStringLiteral("FALSE"));
    // The node is written here without its closing backslash and read back below with one and in
    // lower case: all the spellings must lead to the same entry.
    cfg.SetValue(QStringLiteral("\\DRIVERS\\PARADOX\\TABLE CREATE"), QStringLiteral("LEVEL"),
                 QStringLiteral("4"));
    cfg.Save();
    // An unreadable file gives an empty array, so the check below fails with a message instead of
    // the test breaking off.
    const QByteArray file = [&] {
        QFile f(cfg.FileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // Compares raw bytes, because the layout matters too: the section header keeps its closing
    // backslash, lines end in CR LF and LOCAL SHARE comes directly under the header.
    EXPECT_TRUE(file.contains("[\\SYSTEM\\INIT\\]\r\nLOCAL SHARE=FALSE\r\n")) << file.toStdString();
    // A second object shares no memory with cfg, so what it returns was read from the file.
    // SetFileName alone loads it; no Load() is needed.
    TEngineConfig again;
    again.SetFileName(cfg.FileName());
    EXPECT_EQ(again.Value(init, QStringLiteral("LOCAL SHARE")), QStringLiteral("FALSE"));
    EXPECT_EQ(again.Value(QStringLiteral("\\drivers\\paradox\\table create\\"), QStringLiteral("LEVEL")),
              QStringLiteral("4"));
    // The session's view follows a value set in memory; the same check after the reread shows that
    // it follows the file as well.
    EXPECT_FALSE(Session().GetSysConfig().LocalShare);
    cfg.SetFileName(cfg.FileName()); // reread: what the file says
    EXPECT_FALSE(Session().GetSysConfig().LocalShare);

    // A file that cannot be written: the engine's system error, the old file stays.
    QFile::setPermissions(folder() + QStringLiteral("/cfg"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The QFileInfo is built after the permissions changed, since QFileInfo caches what it has
    // read about a file.
    if (!QFileInfo(folder() + QStringLiteral("/cfg")).isWritable()) { // (root writes anyway)
        try {
            cfg.Save();
            ADD_FAILURE() << "saved into a read-only folder";
        } catch (const EDBEngineError &e) {
            EXPECT_EQ(e.Errors(0).Category(), dbierr::SystemCategory);
        }
    }
    // Write permission comes back before anything else, otherwise the files in the folder could be
    // neither saved again nor removed after the test.
    QFile::setPermissions(folder() + QStringLiteral("/cfg"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // A configuration that cannot be read: the session does not start, with the system error
    // category the start-up looks for.
    QDir(folder()).mkpath(QStringLiteral("slozka.cfg"));
    // A folder stands where the file should be. It cannot be read as a file even by root, so this
    // part needs no permission check like the one above.
    cfg.SetFileName(folder() + QStringLiteral("/slozka.cfg"));
    // Closed first, so that Open() really starts the session and has to read the configuration.
    Session().Close();
    try {
        Session().Open();
        ADD_FAILURE() << "started without a readable configuration";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.Errors(0).Category(), dbierr::SystemCategory);
    }
    // With a readable file the same session starts again: a failed start leaves nothing behind
    // that blocks the next one.
    cfg.SetFileName(folder() + QStringLiteral("/cfg/DbEngine.cfg"));
    Session().Open();
}

// A text the file cannot hold is refused with the reason, instead of being saved as "????" or
// breaking into entries nobody wrote; memory and file stay as they were.
TEST_F(SessionTest, ConfigurationRefusesTextsItsFileCannotHold) {
    TEngineConfig &cfg = Session().Config();
    const QString init = QStringLiteral("\\SYSTEM\\INIT\\");
    // Saved before any refused text, so there is a file whose bytes can be compared afterwards.
    cfg.Save();
    const auto fileBytes = [&] {
        QFile f(cfg.FileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = fileBytes();
    const QStringList nodes = cfg.Nodes();
    struct Case {
        QString node, name, value, reason;
    };
    // Each reason is a piece of the message that SetValue must give. In the first case Ú and č
    // stand before Д, yet the message must name Д, so Czech letters are accepted. The second
    // value, written as it is, would add a section [\X\] with an entry Y=1. The others show that
    // names and nodes are checked as well as values.
    const std::vector<Case> cases = {
        {init, QStringLiteral("LOCAL SHARE"), QStringLiteral("/data/Účetnictví/Данные"),
         QStringLiteral("'Д'")},
        {init, QStringLiteral("LOCAL SHARE"), QStringLiteral("TRUE\r\n[\\X\\]\r\nY=1"),
         QStringLiteral("konec řádku")},
        {init, QStringLiteral("LOCAL\nSHARE"), QStringLiteral("TRUE"), QStringLiteral("konec řádku")},
        {init, QStringLiteral("LOCAL=SHARE"), QStringLiteral("TRUE"), QStringLiteral("„=“")},
        {QStringLiteral("\\DATABASES\\Ω\\"), QStringLiteral("PATH"), QStringLiteral("/x"),
         QStringLiteral("'Ω'")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.node + c.name + u'=' + c.value).toStdString());
        try {
            cfg.SetValue(c.node, c.name, c.value);
            ADD_FAILURE() << "accepted";
        } catch (const EConvertError &e) {
            EXPECT_TRUE(e.Message().contains(c.reason)) << e.Message().toStdString();
        }
    }
    EXPECT_EQ(cfg.Value(init, QStringLiteral("LOCAL SHARE")), QStringLiteral("TRUE"));
    EXPECT_EQ(cfg.Nodes(), nodes);
    // Saving again writes out what memory holds, so equal bytes mean that no refused text stayed
    // there.
    cfg.Save();
    EXPECT_EQ(fileBytes(), before);

    // A persistent alias on such a folder: the save fails and the alias saved before stays,
    // in the file and in memory.
    TSession &s = Session();
    s.AddStandardAlias(QStringLiteral("VarnelLL"), sub(QStringLiteral("L")), QStringLiteral("PARADOX"));
    s.SaveConfigFile();
    const QByteArray saved = fileBytes();
    // Deleted before it is added again, because adding a name that already exists is refused with
    // InvalidParam.
    s.DeleteAlias(QStringLiteral("VarnelLL"));
    // The alias itself is accepted, as the session takes the text without checking it against the
    // file; the refusal comes only from SaveConfigFile.
    s.AddStandardAlias(QStringLiteral("VarnelLL"), sub(QStringLiteral("Данные")), QStringLiteral("PARADOX"));
    EXPECT_THROW(s.SaveConfigFile(), EConvertError);
    EXPECT_EQ(fileBytes(), saved);
    // The configuration still gives the path saved first, although the session's alias was deleted
    // and added anew in between.
    EXPECT_EQ(cfg.Value(QStringLiteral("\\DATABASES\\VarnelLL\\DB INFO\\"), QStringLiteral("PATH")),
              sub(QStringLiteral("L")));
}

// The mode in force when an alias is added decides its kind: added under cmAll it is persistent,
// under cfmSession it belongs to the session only. The mode also filters what IsAlias and
// GetAliasNames show.
TEST_F(SessionTest, AliasesByConfigurationModeAndTheirPersistence) {
    TSession &s = Session();
    s.SetConfigMode(cmAll);
    s.AddStandardAlias(QStringLiteral("VarnelLL"), sub(QStringLiteral("L")), QStringLiteral("PARADOX"));
    s.SetConfigMode(cfmSession);
    s.AddStandardAlias(QStringLiteral("Docasny"), sub(QStringLiteral("S")), QStringLiteral("PARADOX"));
    // Aliases are found in any letter case; DatabaseFolder below is asked for "varnelll" in the
    // same way.
    EXPECT_TRUE(s.IsAlias(QStringLiteral("docasny")));
    EXPECT_FALSE(s.IsAlias(QStringLiteral("VarnelLL"))); // persistent aliases are not shown in session mode
    s.SetConfigMode(cfmPersistent);
    EXPECT_EQ(s.GetAliasNames(), QStringList{QStringLiteral("VarnelLL")});
    s.SetConfigMode(cmAll);
    // Docasny comes first although it was added second, so the list does not follow the order of
    // adding.
    EXPECT_EQ(s.GetAliasNames(), QStringList({QStringLiteral("Docasny"), QStringLiteral("VarnelLL")}));
    EXPECT_EQ(s.GetAliasParams(QStringLiteral("VarnelLL")),
              QStringList({QStringLiteral("PATH=") + sub(QStringLiteral("L")),
                           QStringLiteral("DEFAULT DRIVER=PARADOX")}));
    // The PARADOX given when adding does not become the driver name: it is kept as the DEFAULT
    // DRIVER parameter and the driver is STANDARD.
    EXPECT_EQ(s.GetAliasDriverName(QStringLiteral("VarnelLL")), QStringLiteral("STANDARD"));
    EXPECT_EQ(s.DatabaseFolder(QStringLiteral("varnelll")), sub(QStringLiteral("L")));
    EXPECT_EQ(engineErrorCode([&] { s.AddStandardAlias(QStringLiteral("VarnelLL"), folder(), QString()); }),
              px::err::InvalidParam);
    // Asking for the parameters of an unknown alias is an error, whereas deleting one, further
    // down, is not.
    EXPECT_EQ(engineErrorCode([&] { s.GetAliasParams(QStringLiteral("Nic")); }), px::err::UnknownDatabase);

    // Saved: the persistent alias is in the file, the session's is not.
    s.SaveConfigFile();
    // A separate configuration object on the same file shows what was really saved, not what the
    // session holds in memory.
    TEngineConfig file;
    file.SetFileName(s.Config().FileName());
    EXPECT_EQ(file.Value(QStringLiteral("\\DATABASES\\VarnelLL\\DB INFO\\"), QStringLiteral("PATH")),
              sub(QStringLiteral("L")));
    EXPECT_TRUE(file.Names(QStringLiteral("\\DATABASES\\Docasny\\DB INFO\\")).isEmpty());

    // The way the base data modules re-register their aliases: delete, save, add, save.
    s.DeleteAlias(QStringLiteral("VarnelLL"));
    s.DeleteAlias(QStringLiteral("VarnelLL")); // an alias that is not there: nothing happens
    s.SaveConfigFile();
    // The object keeps what it read last, so it must load again after each save to see the change.
    file.Load();
    EXPECT_TRUE(file.Names(QStringLiteral("\\DATABASES\\VarnelLL\\DB INFO\\")).isEmpty());
    // Added with folder S instead of L, so an old entry left in the file would show in the path.
    s.AddStandardAlias(QStringLiteral("VarnelLL"), sub(QStringLiteral("S")), QStringLiteral("PARADOX"));
    s.SaveConfigFile();
    file.Load();
    EXPECT_EQ(file.Value(QStringLiteral("\\DATABASES\\VarnelLL\\DB INFO\\"), QStringLiteral("PATH")),
              sub(QStringLiteral("S")));
}

TEST_F(SessionTest, DatabasesTheirFoldersAndOpenDatasets) {
    TDatabase dbL, dbS;
    // No alias is configured in this test: the datasets find their folders through the names and
    // PATH parameters of these two objects.
    dbL.SetDatabaseName(QStringLiteral("VarnelLL"));
    dbL.SetDriverName(QStringLiteral("STANDARD"));
    dbL.SetParams({QStringLiteral("PATH=") + sub(QStringLiteral("L")),
                   QStringLiteral("DEFAULT DRIVER=PARADOX"), QStringLiteral("ENABLE BCD=FALSE")});
    dbS.SetDatabaseName(QStringLiteral("VarnelCS"));
    dbS.SetParams({QStringLiteral("PATH=") + sub(QStringLiteral("chybi"))});
    QString message;
    EXPECT_EQ(engineErrorCode([&] { dbS.Open(); }, &message), px::err::InvalidDir);
    EXPECT_TRUE(message.contains(QStringLiteral("chybi"))) << message.toStdString();
    EXPECT_FALSE(dbS.Connected());
    // The failed Open left the database unconnected, so its parameters may still be changed; once
    // it is connected, the same call throws.
    dbS.SetParams({QStringLiteral("PATH=") + sub(QStringLiteral("S"))});
    dbS.Open();
    EXPECT_EQ(dbS.Directory(), sub(QStringLiteral("S")));
    EXPECT_THROW(dbS.SetParams({}), EDatabaseError); // not while connected

    // Datasets name the database; a table opened by its file name lies in its folder.
    TTable *doklady = table(QStringLiteral("LDOKLADY.DB"));
    doklady->SetDatabaseName(QStringLiteral("VarnelLL"));
    // Lower case and no extension, yet it must open the same CPOKL.DB that pokl2 names in full.
    TTable *pokl = table(QStringLiteral("cpokl"));
    pokl->SetDatabaseName(QStringLiteral("VarnelCS"));
    TTable *pokl2 = table(QStringLiteral("CPOKL.DB"));
    pokl2->SetDatabaseName(QStringLiteral("VarnelCS"));
    // pokl2 is opened first although it was created second, so the order of DataSets below can
    // only be that of opening.
    pokl2->Open();
    pokl->Open();
    doklady->Open(); // connects its database on the way
    EXPECT_TRUE(dbL.Connected());
    // Stops the test when the count is wrong, because the next lines index the list.
    ASSERT_EQ(dbS.DataSetCount(), 2);
    EXPECT_EQ(dbS.DataSets(0), pokl2);
    EXPECT_EQ(dbS.DataSets(1), pokl);
    EXPECT_EQ(pokl->Database(), &dbS);
    pokl2->Close();
    ASSERT_EQ(dbS.DataSetCount(), 1);
    EXPECT_EQ(dbS.DataSets(0), pokl);
    dbS.Close(); // closes its datasets
    EXPECT_FALSE(pokl->Active());
    EXPECT_EQ(dbS.DataSetCount(), 0);
    EXPECT_TRUE(doklady->Active());

    // A second database of the same name cannot connect.
    TDatabase twin;
    // Differs from dbL's name only in letter case, and dbL is still connected, so the names
    // collide.
    twin.SetDatabaseName(QStringLiteral("varnelll"));
    twin.SetParams({QStringLiteral("PATH=") + sub(QStringLiteral("S"))});
    EXPECT_THROW(twin.Open(), EDatabaseError);
    // Closing the session reaches down through dbL to its dataset; doklady had survived the
    // closing of dbS because it belongs to the other database.
    Session().Close();
    EXPECT_FALSE(doklady->Active());
    EXPECT_FALSE(dbL.Connected());
}

TEST_F(SessionTest, TableReferencesAndTemporaryDatabases) {
    Session().SetConfigMode(cfmSession);
    Session().AddStandardAlias(QStringLiteral("VarnelCS"), sub(QStringLiteral("S")),
                               QStringLiteral("PARADOX"));
    struct Case {
        const char *database;
        QString table;
    };
    const std::vector<Case> cases = {
        {"VarnelCS", QStringLiteral("CPOKL.DB")},   // an alias
        {"", QStringLiteral(":VarnelCS:CPOKL.DB")}, // alias in the name
        {"", sub(QStringLiteral("S/CPOKL.DB"))},    // a full path
        {"", QStringLiteral(":varnelcs:cpokl")},    // any letter case, no extension
    };
    for (const Case &c : cases) {
        TTable *t = table(c.table);
        t->SetDatabaseName(QString::fromUtf8(c.database));
        t->Open();
        // Both sides are reduced to the canonical path of the file on disk, since the references
        // differ in letter case and extension and the paths as text would not match.
        EXPECT_EQ(QFileInfo(px::Table::findTableFile(t->TableFilePath())).canonicalFilePath(),
                  QFileInfo(sub(QStringLiteral("S/CPOKL.DB"))).canonicalFilePath())
            << c.table.toStdString();
        t->Close();
    }
    // The alias got a temporary database, connected while the session keeps connections.
    TDatabase *temp = Session().FindDatabase(QStringLiteral("VarnelCS"));
    ASSERT_TRUE(temp);
    EXPECT_TRUE(temp->Temporary());
    EXPECT_TRUE(temp->Connected());
    // The session gives up its temporary database here, so temp is not to be used after this line.
    Session().DropConnections();
    EXPECT_EQ(Session().FindDatabase(QStringLiteral("VarnelCS")), nullptr);

    TTable *unknown = table(QStringLiteral("CPOKL.DB"));
    // Neither an alias nor a database has this name; the message must repeat it so that the user
    // can see which one is missing.
    unknown->SetDatabaseName(QStringLiteral("NeznamyAlias"));
    QString message;
    EXPECT_EQ(engineErrorCode([&] { unknown->Open(); }, &message), px::err::UnknownDatabase);
    EXPECT_TRUE(message.contains(QStringLiteral("NeznamyAlias")));
}

TEST_F(SessionTest, PrivateFolderAndTheUsersOfTheControlFolder) {
    QDir(folder()).mkpath(QStringLiteral("net"));
    QDir(folder()).mkpath(QStringLiteral("Pri1"));
    TSession &s = Session();
    // User name, control folder and private folder are all set before Open, which creates the lock
    // files in the two folders.
    s.SetNetUserName(QStringLiteral("alice"));
    s.SetNetFileDir(sub(QStringLiteral("net")));
    s.SetPrivateDir(sub(QStringLiteral("Pri1")));
    s.Open();
    EXPECT_THROW(s.SetNetFileDir(folder()), EDatabaseError); // only while closed
    EXPECT_TRUE(QFile::exists(sub(QStringLiteral("net/PDOXUSRS.NET"))));
    EXPECT_TRUE(QFile::exists(sub(QStringLiteral("Pri1/PARADOX.LCK"))));

    // Bob needs a process of his own, as Session() gives one session per program. The two sides
    // take turns through tell and await, and the function's return value becomes the exit code
    // that wait() gives the parent.
    ChildProcess bob([&](const ChildProcess::Link &link) {
        TSession &other = Session();
        other.Close();
        other.SetNetUserName(QStringLiteral("bob"));
        other.SetPrivateDir(sub(QStringLiteral("Pri1")));
        const int refused = engineErrorCode([&] { other.Open(); }); // another session's private folder
        QDir(folder()).mkpath(QStringLiteral("Pri2"));
        // Bob changes only his private folder. The control folder stays "net", which is why
        // alice's list shows him.
        other.SetPrivateDir(sub(QStringLiteral("Pri2")));
        other.Open();
        link.tell('o');
        // Keeps bob's session open until the parent has read the user list; without it bob could
        // be gone before the list is asked for.
        link.await();
        return refused == dbierr::DirLocked ? 0 : 1;
    });
    ASSERT_EQ(bob.await(), 'o');
    QStringList users = s.GetNetUserList();
    // Sorted because the order of the users is not part of what is tested.
    users.sort();
    EXPECT_EQ(users, QStringList({QStringLiteral("alice"), QStringLiteral("bob")}));
    bob.tell('x');
    // Waits until bob's process has ended before the list is read again. Bob does not close his
    // session himself, yet he must no longer be listed.
    EXPECT_EQ(bob.wait(), 0);
    EXPECT_EQ(s.GetNetUserList(), QStringList{QStringLiteral("alice")});

    const TEngineSysConfig cfg = s.GetSysConfig();
    EXPECT_EQ(cfg.UserName, QStringLiteral("alice"));
    EXPECT_EQ(cfg.LangDriver, QStringLiteral("anczechw"));
    EXPECT_FALSE(cfg.NetType.isEmpty());
    EXPECT_GT(s.GetEngineVersion().Version, 0);

    // Closed, the session leaves no lock file behind that nobody holds.
    s.Close();
    EXPECT_FALSE(QFile::exists(sub(QStringLiteral("Pri1/PARADOX.LCK"))));
    EXPECT_FALSE(QFile::exists(sub(QStringLiteral("net/PDOXUSRS.NET"))));

    // This folder was not created, so no lock file can be made in it and the start fails, leaving
    // the session inactive.
    s.SetNetFileDir(sub(QStringLiteral("neni")));
    EXPECT_EQ(engineErrorCode([&] { s.Open(); }), px::err::LockFileError);
    EXPECT_FALSE(s.Active());
}

// A commit of a run's work table (in the session's private folder, or at any depth of the work
// folder) waits for no disk, alone or in its database's transaction; every other table's commit
// syncs, also one in a folder whose name merely starts like the work folder's. A work table still
// keeps its journal: a row posted in a transaction that is rolled back is gone.
TEST_F(SessionTest, OnlyTheRunsWorkTablesCommitWithoutSyncs) {
    QDir(folder()).mkpath(QStringLiteral("Pri"));
    Session().SetPrivateDir(sub(QStringLiteral("Pri")));
    SharedTable::SetWorkFolder(sub(QStringLiteral("WORK")));
    // WORKDATA and Pri2 begin with the names of the work and private folders without lying inside
    // them, so comparing paths by prefix alone would wrongly take them for work tables.
    const struct {
        const char *folder;
        bool syncs;
    } cases[] = {{"Pri", false},     {"WORK", false}, {"WORK/Wrk1", false}, {"WORK/Wrk1/Sestava", false},
                 {"WORKDATA", true}, {"S", true},     {"Pri2", true}};
    for (const auto &c : cases) {
        const QString where = sub(QString::fromUtf8(c.folder));
        QDir().mkpath(where);
        TTable t;
        // The folder itself serves as the database name, so each round gets the table's database
        // from the session without an alias.
        t.SetDatabaseName(where);
        t.SetTableName(QStringLiteral("PRACE.DB"));
        t.FieldDefs()->Add(QStringLiteral("Cislo"), ftInteger);
        t.IndexDefs()->Add(QString(), QStringLiteral("Cislo"), ixPrimary);
        t.CreateTable();
        t.Open();
        // The counter keeps running, so only the difference counts. It is read after the table was
        // created and opened, which leaves out any syncs of those steps.
        quint64 before = vfs::syncCount();
        fill(t, {{1}});
        EXPECT_EQ(vfs::syncCount() > before, c.syncs) << c.folder << " alone";
        TDatabase *db = t.Database();
        ASSERT_NE(db, nullptr);
        // Read again, so the syncs of the single post above are not counted towards the
        // transaction.
        before = vfs::syncCount();
        db->StartTransaction();
        fill(t, {{2}, {3}});
        db->Commit();
        EXPECT_EQ(vfs::syncCount() > before, c.syncs) << c.folder << " in a transaction";
        db->StartTransaction();
        // Row 4 is posted and then rolled back: the column must read 1, 2, 3 in every folder,
        // whether its commits sync or not.
        fill(t, {{4}});
        db->Rollback();
        EXPECT_EQ(column(t, QStringLiteral("Cislo")), QStringList({"1", "2", "3"})) << c.folder;
        t.Close();
    }
}
