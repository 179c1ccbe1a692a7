/*
 * Connects to shared data in real folders and tables below the fixture's root, then checks what is
 * on disk and who is logged on. Connecting makes missing folders and tables and keeps filled ones;
 * with true it also renews the creation stamp, which seeds the signatures of the user and unit
 * rows. The tests share the application's parameters and current user, so a simulated new start
 * removes the private folders, restarts, loads the parameters and connects, in that order. Answers
 * to message boxes are queued before the call that shows them.
 */
#include "system/PrgParam.h"

#include "SystemAppFixture.h"
#include "lib/FileUtils.h"
#include "platform/db/SharedTable.h"
#include "platform/db/TField.h"
#include "platform/db/TSession.h"
#include "platform/db/TTable.h"
#include "platform/paradox/LockFile.h"
#include "platform/paradox/Table.h"
#include "system/RecordSignature.h"
#include "system/Sessions.h"
#include "system/SystemProviders.h"
#include "system/Users.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FaultyFileSystem.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <gtest/gtest.h>

namespace {

class ConnectDataTest : public SystemAppTest {
protected:
    void SetUp() override {
        SystemAppTest::SetUp();
        // The main window's end of the program, counted.
        struct Windows : TNullStartUpWindows {
            int &count;
            explicit Windows(int &count) : count(count) {}
            void Terminate() override { ++count; }
        };
        // The provider holds a reference to the fixture's counter, so a test can tell whether a
        // change of folder ended the program.
        SystemApp().Providers().StartUpWindows.Register(std::make_unique<Windows>(terminated));
    }
    QStringList userNames() {
        // Uses a user list of its own and reloads it, so the names come from the tables and not
        // from the current user object.
        TBoUsers users(&SystemApp().DbUser(), &SystemApp().DbUsers());
        users.Reload();
        QStringList names;
        QList<qint32> ids;
        users.FillNames(names, ids);
        return names;
    }
    // The shared data of another root: made, with an administrator who has a password.
    void prepareProtectedData(const QString &folder) {
        // The parameters are shared with the test itself, so the folder is switched just for the
        // preparation and put back at the end.
        const QString current = Param().GetNetFileDir();
        Param().SetNetFileDir(folder);
        Param().ConnectData(true);
        TBoUser admin(&SystemApp().DbUser());
        admin.SetID(1);
        ASSERT_TRUE(admin.Load());
        // The password is what matters here: an administrator without one can be logged on with
        // nothing entered, and the change to this folder would then succeed.
        admin.SetPassword(QStringLiteral("jiné"));
        ASSERT_EQ(admin.Save(), 1);
        Param().RemovePrivateDirs();
        Param().SetNetFileDir(current);
    }
    // Eva with a password, logged on as the current user of the connected data.
    void logOnEva() {
        TBoUser eva(&SystemApp().DbUser());
        eva.SetUserName(QStringLiteral("Eva"));
        eva.SetPassword(QStringLiteral("heslo"));
        // Save returns the row's ID; the administrator made by the connection has 1, so Eva gets
        // 2.
        ASSERT_EQ(eva.Save(), 2);
        TBoUser &current = SystemApp().BoUser();
        current.SetID(2);
        ASSERT_TRUE(current.Load());
        // The flag is set directly on the loaded user, without going through PrihlaseniUzivatele.
        current.SetPrihlasen(true);
    }

    int terminated = 0;
};

TEST_F(ConnectDataTest, EmptyRootGetsFoldersTablesAndOneAdministrator) {
    Param().ConnectData(false);
    EXPECT_TRUE(QFileInfo(Param().GetPriDir()).isDir());
    EXPECT_TRUE(QFileInfo(Param().GetWrkDir()).isDir());
    EXPECT_EQ(TSession::Default().PrivateDir(), Param().GetPriDir());
    for (const char *table : {"GUSR.DB", "GUSRFI.DB", "GUSRRI.DB", "GFIRMY.DB", "GFIRMAST.DB", "GVERSION.DB"})
        EXPECT_TRUE(QFileInfo::exists(Param().GetGDataSDir() + u'/' + QLatin1String(table))) << table;
    EXPECT_EQ(userNames(), QStringList{SpravceName()});
    // The VAT-rate table made now starts with the public rates since 1993.
    EXPECT_EQ(px::Table::open(Param().GetGDataSDir() + QStringLiteral("/Gdph.DB"))->recordCount(), 8);
    TBoUser &current = SystemApp().BoUser();
    EXPECT_FALSE(current.HasHeslo());
    // The administrator of an empty root has no password, so this log-on succeeds with nothing
    // entered.
    EXPECT_TRUE(PrihlaseniUzivatele(true));
    EXPECT_EQ(current.ID(), 1);
    EXPECT_EQ(Param().GetSessionId(), 1);
}

TEST_F(ConnectDataTest, FilledRootKeepsItsUsersAndTables) {
    Param().ConnectData(false);
    logOnEva();
    SystemApp().BoUser().SetPrihlasen(false);
    const QString users = Param().GetGDataSDir() + QStringLiteral("/GUSR.DB");
    // One missing table among filled ones: the next connection has to make it again and leave the
    // others as they are.
    QFile::remove(Param().GetGDataSDir() + QStringLiteral("/GFIRMAST.DB"));
    Write(QStringLiteral("DATAPRG/GDATA/S/stale.lck"), "left by a crashed run");
    const QString held = Param().GetGDataSDir() + QStringLiteral("/held.lck");
    // Stays open until the end of the test, so held.lck is in use during the next connection and
    // must survive it, while stale.lck, held by nobody, must go.
    const auto lock = px::lock::LockFile::open(held);
    // The whole file is compared, so a row that was merely sealed again would show, not just a
    // lost one.
    const QByteArray before = Bytes(QStringLiteral("DATAPRG/GDATA/S/GUSR.DB"));
    Param().RemovePrivateDirs();

    Restart();
    Param().Load();
    Param().ConnectData(false);
    EXPECT_EQ(Bytes(QStringLiteral("DATAPRG/GDATA/S/GUSR.DB")), before);
    EXPECT_TRUE(QFileInfo::exists(Param().GetGDataSDir() + QStringLiteral("/GFIRMAST.DB")));
    EXPECT_FALSE(QFileInfo::exists(Root(QStringLiteral("DATAPRG/GDATA/S/stale.lck"))));
    EXPECT_TRUE(QFileInfo::exists(held));
    EXPECT_EQ(userNames(), (QStringList{SpravceName(), QStringLiteral("Eva")}));
    EXPECT_EQ(px::Table::open(Param().GetGDataSDir() + QStringLiteral("/Gdph.DB"))->recordCount(), 8)
        << "an existing VAT-rate table is not filled again";

    // A new creation stamp re-seals the rows instead of replacing the tables.
    Param().RemovePrivateDirs();
    // The seals depend on the stamp, so Eva's row loads below only if it was sealed again under
    // the new one.
    Param().ConnectData(true);
    EXPECT_EQ(userNames(), (QStringList{SpravceName(), QStringLiteral("Eva")}));
    TBoUser eva(&SystemApp().DbUser());
    eva.SetID(2);
    ASSERT_TRUE(eva.Load());
    EXPECT_TRUE(eva.CheckPassword(QStringLiteral("heslo")));
}

// A connection that renews the creation stamp, killed before each write, sync, rename or removal
// of the tables (the stamp's, the seals', their journal's): the next start reads a stamp that the
// rows were sealed under, old or new, and the passwords still open them.
TEST_F(ConnectDataTest, AConnectionKilledAtAnyWriteOfItsNewStampOrSealsKeepsThePasswords) {
    Param().ConnectData(false);
    logOnEva();
    SystemApp().BoUser().SetPrihlasen(false);
    int points = 0;
    // Each round kills the child one operation later, and the loop ends with the first child that
    // finishes before its kill point is reached.
    for (int kill = 1;; ++kill) {
        ChildProcess start([&](const ChildProcess::Link &) {
            FaultyFileSystem disk;
            disk.exitBefore(kill,
                            {QStringLiteral("write "), QStringLiteral("truncate "), QStringLiteral("sync "),
                             QStringLiteral("rename "), QStringLiteral("remove ")});
            // Set in the child process alone, so the connection made afterwards by the parent
            // works on the ordinary file system.
            SharedTable::SetFileSystem(&disk);
            Param().ConnectData(true);
            return 0;
        });
        const int status = start.wait();
        // 0 means the child finished and 9 that it was killed at the chosen point; any other
        // status is a failure of its own kind.
        ASSERT_TRUE(status == 0 || status == 9) << status;
        // Plays the next start, without asking for a new stamp. It has to cope with whatever the
        // killed child left, and the following round begins from its result.
        Param().ConnectData(false);
        TBoUser eva(&SystemApp().DbUser());
        eva.SetID(2);
        EXPECT_TRUE(eva.Load() && eva.CheckPassword(QStringLiteral("heslo"))) << "killed at " << kill;
        // Checked after the password, so the run that was not interrupted is verified too.
        if (status == 0)
            break;
        ++points;
    }
    // Guards against an empty success: if no operation were ever intercepted, the first child
    // would return 0 and the loop would end with points at 0.
    EXPECT_GE(points, 3);
}

TEST_F(ConnectDataTest, RowsSealedTheFormerWayAreReSealedOnceAtTheNextConnection) {
    Param().ConnectData(false);
    {
        TBoUser eva(&SystemApp().DbUser());
        eva.SetUserName(QStringLiteral("Eva"));
        eva.SetPassword(QStringLiteral("heslo"));
        // Gives Eva a unit row for company 3, so that both tables have a row of hers to seal
        // again.
        eva.Companies().Add(3);
        ASSERT_EQ(eva.Save(), 2);
    }
    const QString folder = Param().GetGDataSDir();
    // Every user and unit row sealed over its joined texts, as the program once did; one more
    // unit row holds under no rule.
    const auto sealJoined = [&](qint32 seed) {
        // The rows are changed as plain table records, because saving through TBoUser would seal
        // them by the present rule.
        TTable users;
        users.SetTableName(folder + QStringLiteral("/GUSR.DB"));
        users.Open();
        for (users.First(); !users.Eof(); users.Next()) {
            users.Edit();
            users.FieldByName("Sign")->SetAsInteger(JoinedTextSignature(
                {users.FieldByName("ID")->AsInteger(), users.FieldByName("UserName")->AsString(),
                 users.FieldByName("DisplayName")->AsString(), users.FieldByName("PwdSign")->AsInteger(),
                 users.FieldByName("KdyEdit")->AsDateTime().toQDateTime()},
                seed));
            users.Post();
        }
        TTable units;
        units.SetTableName(folder + QStringLiteral("/GUSRFI.DB"));
        units.Open();
        for (units.First(); !units.Eof(); units.Next()) {
            units.Edit();
            // The values are joined in this order, company before user, so the order is part of
            // the signature.
            units.FieldByName("Sign")->SetAsInteger(JoinedTextSignature(
                {units.FieldByName("FirmaID")->AsInteger(), units.FieldByName("UserID")->AsInteger(),
                 units.FieldByName("KdyEdit")->AsDateTime().toQDateTime()},
                seed));
            units.Post();
        }
    };
    // The seed of the current stamp, so these rows differ from valid ones by the rule alone and
    // not by the seed.
    const qint32 firstSeed = Param().DataSecondOfDay();
    sealJoined(firstSeed);
    {
        TTable units;
        units.SetTableName(folder + QStringLiteral("/GUSRFI.DB"));
        units.Open();
        units.Append();
        units.FieldByName("UserID")->SetAsInteger(2);
        units.FieldByName("FirmaID")->SetAsInteger(9);
        // Added after sealJoined, which would otherwise have given this row a valid seal of the
        // former kind.
        units.FieldByName("Sign")->SetAsInteger(12345);
        units.Post();
    }
    const auto reload = [&] {
        // Done before the restart, while the parameters still describe the folders of the old run.
        Param().RemovePrivateDirs();
        Restart();
        Param().Load();
        Param().ConnectData(false);
    };
    reload();
    EXPECT_NE(Param().DataSecondOfDay(), firstSeed) << "re-sealed under a new stamp";
    EXPECT_FALSE(SystemApp().DbUsers().HasJoinedTextSeals());
    {
        TBoUser again(&SystemApp().DbUser());
        again.SetID(2);
        // One bad unit row makes Load return false, but the user row itself holds, so Untrusted
        // stays false. Company 9 is left out and company 3 remains, alone at index 0.
        EXPECT_FALSE(again.Load()) << "the row that held under no rule still fails";
        EXPECT_FALSE(again.Untrusted());
        EXPECT_EQ(again.Companies().Count(), 1);
        EXPECT_EQ(again.Companies().IndexOf(3), 0);
        EXPECT_TRUE(again.CheckPassword(QStringLiteral("heslo")));
        TBoUser admin(&SystemApp().DbUser());
        admin.SetID(1);
        EXPECT_TRUE(admin.Load());
    }

    // Only once: rows sealed the former way from before the re-sealing (a copy of the old
    // tables) hold under no rule now.
    sealJoined(firstSeed);
    const qint32 secondSeed = Param().DataSecondOfDay();
    reload();
    // An unchanged stamp shows that this connection did not seal the rows again.
    EXPECT_EQ(Param().DataSecondOfDay(), secondSeed);
    TBoUser admin(&SystemApp().DbUser());
    admin.SetID(1);
    EXPECT_FALSE(admin.Load());
    // Here the user row itself fails, unlike Eva's above, where just a unit row did, so the flag
    // is set.
    EXPECT_TRUE(admin.Untrusted());
}

TEST_F(ConnectDataTest, ChangeToANewFolderMakesItsDataAndLogsOn) {
    Param().ConnectData(false);
    ASSERT_TRUE(PrihlaseniUzivatele(true));
    QString changedTo;
    Param().SetOnDataDirChanged([&](const QString &folder) { changedTo = folder; });
    const QString folder = Root(QStringLiteral("sdilena"));
    // A single answer is queued, for the question about the missing folder; the log-on to the new
    // data needs none, as its administrator has no password.
    m_boxes.push(IDYES); // make the folder
    EXPECT_TRUE(Param().ChangeSharedFolder(folder));
    EXPECT_EQ(Param().GetNetFileDir(), folder);
    EXPECT_EQ(changedTo, folder);
    // The new folder is spelled DataPrg, not DATAPRG as in the fixture's root; a case-sensitive
    // file system tells them apart.
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/DataPrg/GDATA/S/GUSR.DB")));
    EXPECT_TRUE(SystemApp().BoUser().Prihlasen());
    // The session is looked up after the change and must name user 1, the administrator of the new
    // data.
    EXPECT_EQ(Param().Sessions().LoadSession(Param().GetSessionId())->Fields.IDUser, 1);
    EXPECT_EQ(terminated, 0);
}

TEST_F(ConnectDataTest, FailedChangeLogsThePreviousUserBackOn) {
    const QString folder = Root(QStringLiteral("cizi"));
    prepareProtectedData(folder);
    Param().ConnectData(false);
    logOnEva();
    const QString old = Param().GetNetFileDir();
    // The log-on window of the other data: the user cancels it.
    struct Cancelled : TLogonProvider {
        // Returning without logging anyone on is how the window reports a cancel.
        void PrihlaseniUzivatele(bool, const QString &) override {}
    };
    SystemApp().Providers().Logon.Register(std::make_unique<Cancelled>());

    m_boxes.push(IDOK); // the connection error
    EXPECT_FALSE(Param().ChangeSharedFolder(folder));
    EXPECT_EQ(m_boxes.texts().back(),
              QStringLiteral("Chyba při připojování dat %1\r\rUživatel nebyl přihlášen.").arg(folder));
    EXPECT_EQ(Param().GetNetFileDir(), old);
    TBoUser &current = SystemApp().BoUser();
    // Eva has a password and the registered window still cancels, so she must be put back without
    // being asked for it again.
    EXPECT_TRUE(current.Prihlasen());
    EXPECT_EQ(current.UserName(), QStringLiteral("Eva")); // not the administrator
    EXPECT_EQ(Param().LastUser(), QStringLiteral("Eva"));
    EXPECT_EQ(terminated, 0);

    // Refused at the check: the same user stays.
    m_boxes.push(IDNO);
    EXPECT_FALSE(Param().ChangeSharedFolder(Root(QStringLiteral("nikde"))));
    EXPECT_TRUE(current.Prihlasen());
    EXPECT_EQ(current.UserName(), QStringLiteral("Eva"));
}

TEST_F(ConnectDataTest, ReadOnlyFolderIsRefusedBeforeAnythingChanges) {
    Param().ConnectData(false);
    logOnEva();
    const QString folder = Root(QStringLiteral("jen-cteni"));
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    // An administrator account such as root can write in spite of the permissions, and then there
    // would be no refusal to test.
    if (IsDirWritable(folder))
        GTEST_SKIP() << "running with rights that ignore file permissions";
    m_boxes.push(IDOK);
    EXPECT_FALSE(Param().ChangeSharedFolder(folder));
    // Write permission is given back straight after the call, so the fixture's clean-up does not
    // meet a read-only folder.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(
        m_boxes.texts().back(),
        QStringLiteral("Nemáte právo zápisu do adresáře %1.\n\nAdresář s daty programu musíte mít přístupný "
                       "pro zápis.")
            .arg(folder));
    EXPECT_TRUE(SystemApp().BoUser().Prihlasen());
    // The refusal must leave nothing behind in the folder.
    EXPECT_TRUE(QDir(folder).isEmpty());
}

} // namespace
