#include "system/Users.h"

#include "PxlibReader.h"
#include "SystemAppFixture.h"
#include "lib/Environment.h"
#include "platform/db/TField.h"
#include "platform/db/TSession.h"
#include "platform/db/TTable.h"
#include "system/AccessRights.h"
#include "system/CreateTables.h"
#include "system/RecordSignature.h"
#include "system/Sessions.h"

#include <QtCore/QDir>
#include <QtCore/QThread>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A shared global folder with its tables made and stamped; the rights presets grant two
// entries (full) or one (new user).
class UsersTest : public SystemAppTest {
protected:
    void SetUp() override {
        SystemAppTest::SetUp();
        MakeGlobalFolder();
        SystemApp().RightsPreset = [](TOpravneni &rights, bool full) {
            rights.SetState(100, 1, 0);
            if (full)
                rights.SetState(110, 666, 0);
        };
    }
    TDbUser &db() { return SystemApp().DbUser(); }
    std::unique_ptr<TBoUser> user(qint32 id) {
        auto u = std::make_unique<TBoUser>(&db());
        u->SetID(id);
        return u;
    }
    // Makes the stored user current and logged on, as the log-on leaves it.
    void logOn(qint32 id) {
        TBoUser &current = SystemApp().BoUser();
        current.SetPrihlasen(false);
        current.SetID(id);
        ASSERT_TRUE(current.Load());
        current.SetPrihlasen(true);
    }
    qint32 saveAdmin() {
        TBoUser admin(&db());
        admin.MakeDefaultAdmin();
        return admin.Save();
    }
    // The refusal of saving the user's new names; empty when saved.
    QString renamed(qint32 id, const QString &name, const QString &display) {
        auto u = user(id);
        EXPECT_TRUE(u->Load());
        u->SetUserName(name);
        u->SetDisplayName(display);
        try {
            u->Save();
            return {};
        } catch (const EUserRefused &e) {
            return e.Message();
        }
    }
    qint32 saveNew(const QString &name, const QList<qint32> &units = {}) {
        TBoUser u(&db());
        u.SetUserName(name);
        u.SetDisplayName(name + QStringLiteral(" Novák"));
        for (qint32 f : units)
            u.Companies().Add(f);
        return u.Save();
    }
    // Changes one row of a user table behind the program's back.
    void editOutside(const QString &table, int row, const std::function<void(TTable &)> &edit) {
        TTable t;
        t.SetTableName(Param().GetGDataSDir() + u'/' + table);
        t.Open();
        t.First();
        for (int i = 0; i < row; ++i)
            t.Next();
        t.Edit();
        edit(t);
        t.Post();
    }
    int rowCount(const QString &table) {
        TTable t;
        t.SetTableName(Param().GetGDataSDir() + u'/' + table);
        t.Open();
        return t.RecordCount();
    }
};

TEST_F(UsersTest, SaveAndLoadKeepEverythingUnderSignatures) {
    EXPECT_EQ(db().NewId(), 1);
    TBoUser admin(&db());
    admin.MakeDefaultAdmin();
    admin.SetValue(QStringLiteral("Pohled"), QStringLiteral("Deník"));
    EXPECT_EQ(admin.Save(), 1);
    EXPECT_EQ(saveNew(QStringLiteral("Eva"), {3, 5}), 2);
    EXPECT_EQ(rowCount(QStringLiteral("GUSRFI.DB")), 2);
    if (HavePxlib()) { // an independent reader sees the rows the transaction committed
        for (const auto &[table, rows] : {std::pair{"GUSR.DB", 2}, std::pair{"GUSRFI.DB", 2}}) {
            const auto read = ReadWithPxlib(Param().GetGDataSDir() + u'/' + QLatin1String(table));
            ASSERT_TRUE(read.has_value()) << table;
            EXPECT_EQ(read->records, rows) << table;
        }
    }

    const auto eva = user(2);
    EXPECT_TRUE(eva->Load());
    EXPECT_EQ(eva->UserName(), QStringLiteral("Eva"));
    EXPECT_EQ(eva->DisplayName(), QStringLiteral("Eva Novák"));
    ASSERT_EQ(eva->Companies().Count(), 2);
    EXPECT_EQ(eva->Companies().GetId(0), 3);
    EXPECT_EQ(eva->Companies().GetId(1), 5);

    auto byName = std::make_unique<TBoUser>(&db());
    byName->SetUserName(SpravceName());
    EXPECT_TRUE(byName->LoadByName());
    EXPECT_EQ(byName->ID(), 1);
    EXPECT_TRUE(byName->IsSpravce());
    EXPECT_EQ(byName->GetValue(QStringLiteral("Pohled")), QStringLiteral("Deník"));
    // The administrator's full preset is stored, signed, and read back per unit.
    int state = 1;
    EXPECT_TRUE(byName->RightsFor(kFirmaSpolecne).GetState(110, 666, state));
    EXPECT_EQ(state, 0);

    byName->SetUserName(QStringLiteral("správce"));
    EXPECT_FALSE(byName->LoadByName());
    EXPECT_EQ(byName->ID(), 0);

    TBoUsers users(&db(), &SystemApp().DbUsers());
    users.Reload();
    QStringList names;
    QList<qint32> ids;
    users.FillNames(names, ids);
    EXPECT_EQ(names, (QStringList{SpravceName(), QStringLiteral("Eva")}));
    EXPECT_EQ(ids, (QList<qint32>{1, 2}));
    EXPECT_EQ(users.FindByName(QStringLiteral("Eva"))->ID(), 2);

    // Only a missing user table is made; the others keep their rows.
    QFile::remove(Param().GetGDataSDir() + QStringLiteral("/GUSRRI.DB"));
    EXPECT_FALSE(db().TablesExist());
    db().CreateTables();
    EXPECT_TRUE(db().TablesExist());
    EXPECT_EQ(rowCount(QStringLiteral("GUSR.DB")), 2);

    eva->Delete();
    EXPECT_EQ(rowCount(QStringLiteral("GUSRFI.DB")), 0);
    EXPECT_FALSE(user(2)->Load());
}

TEST_F(UsersTest, DuplicateNameIsRefusedAndNothingChanges) {
    saveNew(QStringLiteral("Eva"), {3});
    saveNew(QStringLiteral("Petr"), {4});
    const auto petr = user(2);
    ASSERT_TRUE(petr->Load());
    petr->SetUserName(QStringLiteral("Eva"));
    petr->Companies().Clear();
    petr->Companies().Add(9);
    petr->GrantDefaultRights(kFirmaSpolecne);
    EXPECT_THROW(petr->Save(), EDuplicateUserName);
    petr->SetUserName(QStringLiteral(" EVA "));
    EXPECT_THROW(petr->Save(), EDuplicateUserName) << "names differ in more than letter case and blanks";
    EXPECT_EQ(petr->ID(), 2);

    const auto stored = user(2);
    EXPECT_TRUE(stored->Load());
    EXPECT_EQ(stored->UserName(), QStringLiteral("Petr"));
    ASSERT_EQ(stored->Companies().Count(), 1); // the units went back with the refused row
    EXPECT_EQ(stored->Companies().GetId(0), 4);
    EXPECT_EQ(rowCount(QStringLiteral("GUSRRI.DB")), 0);
}

// The rules of the users hold for every caller, with no window involved.
TEST_F(UsersTest, DeletingRefusesTheAdministratorAndTheLoggedOnUserWhoeverAsks) {
    ASSERT_EQ(saveAdmin(), 1);
    const qint32 eva = saveNew(QStringLiteral("Eva"));
    const qint32 petr = saveNew(QStringLiteral("Petr"));
    logOn(eva);
    struct Case {
        qint32 id;
        QString message;
    };
    for (const Case &c : {Case{1, QStringLiteral("Systémového uživatele Správce nelze smazat.")},
                          Case{eva, QStringLiteral("Přihlášeného uživatele nelze smazat.")}}) {
        SCOPED_TRACE(c.id);
        auto u = user(c.id);
        ASSERT_TRUE(u->Load());
        EXPECT_FALSE(u->CanDelete());
        for (const std::function<void()> &remove : {std::function<void()>([&] { u->Delete(); }),
                                                    std::function<void()>([&] { db().DeleteId(c.id); })}) {
            try {
                remove();
                ADD_FAILURE() << "deleted";
            } catch (const EUserRefused &e) {
                EXPECT_EQ(e.Message(), c.message);
            }
        }
        EXPECT_TRUE(db().Exists(c.id));
    }
    auto other = user(petr);
    ASSERT_TRUE(other->Load());
    EXPECT_TRUE(other->CanDelete());
    other->Delete();
    EXPECT_FALSE(db().Exists(petr));
}

// A new user never gets the number of a user deleted before, the newest included: his records
// would become the new user's own. Data whose newest user was never deleted go on with MAX + 1.
TEST_F(UsersTest, ANumberOnceGivenIsNeverGivenAgain) {
    ASSERT_EQ(saveAdmin(), 1);
    ASSERT_EQ(saveNew(QStringLiteral("Eva")), 2);
    ASSERT_EQ(saveNew(QStringLiteral("Petr")), 3);
    struct Case {
        const char *deleted; // the user deleted before the next is made
        qint32 next;
    };
    const Case cases[] = {{"Petr", 4}, {"Jan0", 5}, {"Eva", 6}};
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.deleted);
        auto gone = std::make_unique<TBoUser>(&db());
        gone->SetUserName(QString::fromUtf8(c.deleted));
        ASSERT_TRUE(gone->LoadByName());
        gone->Delete();
        EXPECT_EQ(saveNew(QStringLiteral("Jan%1").arg(i)), c.next);
    }
    // Data of an installation that kept no counter: the highest number stored, plus one.
    {
        TTable counters;
        counters.SetTableName(Param().GetGDataSDir() + QStringLiteral("/GKlice.DB"));
        counters.Open();
        counters.EmptyTable();
    }
    EXPECT_EQ(saveNew(QStringLiteral("Ota")), 7);
    EXPECT_EQ(db().NewId(), 8);
}

TEST_F(UsersTest, AnotherUsersNamesChangeOnlyWithTheRightToChangeUsers) {
    ASSERT_EQ(saveAdmin(), 1);
    const qint32 eva = saveNew(QStringLiteral("Eva"));
    const qint32 petr = saveNew(QStringLiteral("Petr"));
    const QString noRight = NoRightMessage(RightZmenit, EntityTree().FindById(EntitaUzivatele)->GetCaption());
    // Nobody logged on: nobody's names change.
    EXPECT_EQ(renamed(petr, QStringLiteral("Pavel"), QStringLiteral("Petr Novák")), noRight);
    logOn(eva);
    EXPECT_EQ(renamed(petr, QStringLiteral("Pavel"), QStringLiteral("Petr Novák")), noRight);
    EXPECT_EQ(renamed(petr, QStringLiteral("Petr"), QStringLiteral("Petr Malý")), noRight);
    EXPECT_EQ(renamed(eva, QStringLiteral("Evička"), QStringLiteral("Eva Malá")), QString())
        << "one's own names";
    EXPECT_EQ(renamed(petr, QStringLiteral("Petr"), QStringLiteral("Petr Novák")), QString())
        << "unchanged names";
    SystemApp().BoUser().SetRight(kFirmaSpolecne, EntitaUzivatele, true, RightZmenit);
    EXPECT_EQ(renamed(petr, QStringLiteral("Pavel"), QStringLiteral("Pavel Novák")), QString());
    EXPECT_EQ(renamed(1, QStringLiteral("Admin"), QStringLiteral("Admin")),
              QStringLiteral("Systémového uživatele Správce nelze přejmenovat."));
    auto stored = user(petr);
    ASSERT_TRUE(stored->Load());
    EXPECT_EQ(stored->UserName(), QStringLiteral("Pavel"));
    auto admin = user(1);
    ASSERT_TRUE(admin->Load());
    EXPECT_EQ(admin->UserName(), SpravceName());
}

TEST_F(UsersTest, LogOnTakesThreeAttemptsAndReplacesTheCurrentUserOnlyOnSuccess) {
    TBoUser eva(&db());
    eva.SetUserName(QStringLiteral("Eva"));
    eva.SetDisplayName(QStringLiteral("Eva Nová"));
    eva.SetPassword(QStringLiteral("Tajné1"));
    const qint32 evaId = eva.Save();
    TLogOn logOn;
    int changes = 0;
    logOn.OnChange = [&] { ++changes; };
    EXPECT_EQ(logOn.Try(QStringLiteral("Eva"), QStringLiteral("tajné1")), TLogOn::TryAgain);
    EXPECT_EQ(logOn.Try(QStringLiteral("eva"), QStringLiteral("Tajné1")), TLogOn::TryAgain)
        << "the name as typed";
    EXPECT_EQ(logOn.AttemptsLeft(), 1);
    EXPECT_FALSE(SystemApp().BoUser().Prihlasen());
    EXPECT_EQ(logOn.Try(QStringLiteral("Eva"), QStringLiteral("Tajné1")), TLogOn::Success);
    EXPECT_EQ(SystemApp().BoUser().ID(), evaId);
    EXPECT_TRUE(SystemApp().BoUser().Prihlasen());
    EXPECT_EQ(Param().GetSessionId(), 1);
    EXPECT_EQ(changes, 1) << "the user read in carries the change callback";
    logOn.Cancel();
    EXPECT_FALSE(SystemApp().BoUser().Prihlasen());
    EXPECT_EQ(Param().GetSessionId(), -1);

    TLogOn last(1);
    EXPECT_EQ(last.Try(QStringLiteral("Nikdo"), QString()), TLogOn::Failed);
    EXPECT_EQ(SystemApp().BoUser().ID(), evaId) << "a failure keeps the previous user, logged off";
    EXPECT_FALSE(SystemApp().BoUser().Prihlasen());
}

TEST_F(UsersTest, RowsEditedOutsideAreNeverTrusted) {
    TBoUser admin(&db());
    admin.MakeDefaultAdmin();
    admin.SetPassword(QStringLiteral("heslo"));
    ASSERT_EQ(admin.Save(), 1);
    ASSERT_EQ(saveNew(QStringLiteral("Eva"), {3, 5}), 2);
    ASSERT_EQ(saveNew(QStringLiteral("Petr"), {6}), 3);
    // Unit rows in key order: (2,3), (2,5), (3,6).
    editOutside(QStringLiteral("GUSR.DB"), 0, [](TTable &t) { t.FieldByName("PwdSign")->SetAsInteger(0); });
    editOutside(QStringLiteral("GUSR.DB"), 1,
                [](TTable &t) { t.FieldByName("DisplayName")->SetAsString("Jiná"); });
    editOutside(QStringLiteral("GUSRFI.DB"), 2, [](TTable &t) { t.FieldByName("FirmaID")->SetAsInteger(7); });

    const auto eva = user(2);
    EXPECT_FALSE(eva->Load());
    EXPECT_TRUE(eva->Untrusted());
    eva->SetUserName(QStringLiteral("Eva"));
    EXPECT_FALSE(eva->LoadByName());
    EXPECT_FALSE(eva->CheckPassword(QString()));

    const auto petr = user(3);
    EXPECT_FALSE(petr->Load()); // its unit row was changed: left out
    EXPECT_FALSE(petr->Untrusted());
    EXPECT_EQ(petr->Companies().Count(), 0);

    // A removed password does not switch the log-on off, for anybody, and lets nobody in.
    const auto spravce = user(1);
    EXPECT_FALSE(spravce->Load());
    EXPECT_TRUE(spravce->HasHeslo());
    EXPECT_TRUE(petr->HasHeslo());
    EXPECT_FALSE(spravce->CheckPassword(QString()));
    EXPECT_FALSE(spravce->CheckPassword(QStringLiteral("heslo")));
    EXPECT_FALSE(SystemApp().BoUser().LogOnAsAdmin());
    // Without a log-on window nobody logs on, and the user is told why.
    m_boxes.push(IDOK);
    EXPECT_FALSE(PrihlaseniUzivatele(true));
    EXPECT_EQ(m_boxes.texts().back(), QStringLiteral("Přihlášení uživatele není k dispozici."));
    EXPECT_FALSE(SystemApp().BoUser().Prihlasen());
    EXPECT_EQ(Param().GetSessionId(), -1);
}

// Characters moved from one sealed value to its neighbour, the seal left as it was: a row
// that a table editor can make without the key. Each genuine row is sealed by the program
// first (with values chosen so that the moved text reads as valid values), then tampered.
TEST_F(UsersTest, CharactersMovedBetweenSealedValuesBreakTheSeal) {
    TBoUser admin(&db());
    admin.MakeDefaultAdmin();
    admin.SetPassword(QStringLiteral("heslo"));
    admin.GrantFullRights(kFirmaSpolecne); // rights rows (1,1,100,1) and (1,1,110,666)
    ASSERT_EQ(admin.Save(), 1);
    ASSERT_EQ(saveNew(QStringLiteral("Eva"), {11}), 2); // unit row (2,11)
    const auto reseal = [](TTable &t, const QVariantList &values) {
        t.FieldByName("Sign")->SetAsInteger(RecordSignature(values));
    };
    const auto kdy = [](TTable &t) { return t.FieldByName("KdyEdit")->AsDateTime().toQDateTime(); };
    struct Case {
        const char *what;
        QString table;
        int row;
        std::function<void(TTable &)> genuine, tamper;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"the administrator's password trace ending in 0 moved into DisplayName", "GUSR.DB", 0,
         [&](TTable &t) {
             t.FieldByName("DisplayName")->SetAsString(SpravceName());
             t.FieldByName("PwdSign")->SetAsInteger(1234560);
             reseal(t, {1, SpravceName(), SpravceName(), 1234560, kdy(t)});
         },
         [](TTable &t) {
             t.FieldByName("DisplayName")->SetAsString(SpravceName() + QStringLiteral("123456"));
             t.FieldByName("PwdSign")->SetAsInteger(0);
         },
         [&] {
             const auto spravce = user(1);
             EXPECT_FALSE(spravce->Load());
             EXPECT_TRUE(spravce->Untrusted());
             EXPECT_TRUE(spravce->HasHeslo());
             EXPECT_FALSE(SystemApp().BoUser().LogOnAsAdmin());
         }},
        {"unit 11 of user 2 read as unit 1 of user 12", "GUSRFI.DB", 0, nullptr,
         [](TTable &t) {
             t.FieldByName("UserID")->SetAsInteger(12);
             t.FieldByName("FirmaID")->SetAsInteger(1);
         },
         [&] {
             TIdList units;
             EXPECT_FALSE(db().LoadCompanies(12, units));
             EXPECT_EQ(units.Count(), 0);
         }},
        {"right 110.666 of unit 1 read as right 10.666 of unit 11", "GUSRRI.DB", 1, nullptr,
         [](TTable &t) {
             t.FieldByName("FirmaID")->SetAsInteger(11);
             t.FieldByName("EntitaID")->SetAsInteger(10);
         },
         [&] {
             TOpravneni rights(11);
             EXPECT_FALSE(db().LoadRights(1, rights));
             int state = 1;
             EXPECT_FALSE(rights.GetState(10, 666, state));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.genuine)
            editOutside(c.table, c.row, c.genuine);
        editOutside(c.table, c.row, c.tamper);
        c.check();
    }
}

TEST_F(UsersTest, PasswordsAreSlowSaltedHashesThatOnlyTheirTextOpens) {
    TBoUser admin(&db());
    admin.MakeDefaultAdmin();
    EXPECT_FALSE(admin.HasHeslo());
    // The administrator's full name is a person's name from the system, never the login name.
    EXPECT_EQ(admin.DisplayName(), GetRegisteredOwner());
    EXPECT_NE(admin.DisplayName(), GetUserNameStr());
    ASSERT_EQ(admin.Save(), 1);
    TBoUser eva(&db());
    eva.SetUserName(QStringLiteral("Eva"));
    eva.SetPassword(QStringLiteral("tajné heslo")); // before the user has an ID
    ASSERT_EQ(eva.Save(), 2);
    admin.SetPassword(QStringLiteral("tajné heslo"));
    ASSERT_EQ(admin.Save(), 1);
    EXPECT_NE(admin.PwdSign(), eva.PwdSign()); // salted by the ID
    EXPECT_TRUE(admin.HasHeslo());

    const auto stored = user(2);
    ASSERT_TRUE(stored->Load());
    EXPECT_NE(stored->PwdSign(), 0);
    EXPECT_TRUE(stored->CheckPassword(QStringLiteral("tajné heslo")));
    EXPECT_FALSE(stored->CheckPassword(QStringLiteral("tajne heslo")));
    EXPECT_FALSE(stored->CheckPassword(QString()));
    EXPECT_TRUE(stored->HasHeslo()); // the administrator's password switches the log-on on

    admin.SetPassword(QString());
    EXPECT_EQ(admin.PwdSign(), 0);
    EXPECT_FALSE(admin.HasHeslo());
    ASSERT_EQ(admin.Save(), 1);
    EXPECT_FALSE(stored->HasHeslo());
    EXPECT_TRUE(PrihlaseniUzivatele(true)); // no dialog: the administrator
    EXPECT_EQ(SystemApp().BoUser().ID(), 1);
}

TEST_F(UsersTest, RenewedSeedReSealsTrustedRowsOnly) {
    TBoUser eva(&db());
    eva.SetUserName(QStringLiteral("Eva"));
    eva.Companies().Add(3);
    eva.GrantFullRights(kFirmaSpolecne);
    eva.SetPassword(QStringLiteral("heslo"));
    ASSERT_EQ(eva.Save(), 1);
    ASSERT_EQ(saveNew(QStringLiteral("Petr")), 2);
    editOutside(QStringLiteral("GUSR.DB"), 1, [](TTable &t) { t.FieldByName("PwdSign")->SetAsInteger(5); });

    const qint32 before = Param().DataSecondOfDay();
    QThread::msleep(5);
    Param().ResetDataCreated();
    EXPECT_NE(Param().DataSecondOfDay(), before);

    const auto stored = user(1);
    ASSERT_TRUE(stored->Load());
    EXPECT_TRUE(stored->CheckPassword(QStringLiteral("heslo")));
    EXPECT_EQ(stored->Companies().Count(), 1);
    int state = 1;
    EXPECT_TRUE(stored->RightsFor(kFirmaSpolecne).GetState(110, 666, state));
    EXPECT_FALSE(user(2)->Load()); // edited outside: not made genuine by the re-sealing
}

TEST_F(UsersTest, RightsRowsStopAtTheFirstThatFailsItsSignature) {
    TBoUser eva(&db());
    eva.SetUserName(QStringLiteral("Eva"));
    eva.GrantFullRights(kFirmaSpolecne);
    eva.GrantDefaultRights(4);
    ASSERT_EQ(eva.Save(), 1);
    EXPECT_EQ(rowCount(QStringLiteral("GUSRRI.DB")), 3);
    // Rows in key order: (1,1,100,1), (1,1,110,666), (1,4,100,1).
    editOutside(QStringLiteral("GUSRRI.DB"), 0,
                [](TTable &t) { t.FieldByName("RightState")->SetAsInteger(2); });

    const auto stored = user(1);
    ASSERT_TRUE(stored->Load());
    EXPECT_EQ(stored->Companies().IndexOf(4), 0);
    int state = 0;
    EXPECT_FALSE(stored->RightsFor(kFirmaSpolecne).GetState(100, 1, state));
    EXPECT_FALSE(stored->RightsFor(kFirmaSpolecne).GetState(110, 666, state));
    EXPECT_EQ(state, 1);
    EXPECT_TRUE(stored->RightsFor(4).GetState(100, 1, state));

    // A copy takes the units and the rights that were read, all marked to be written.
    TBoUser copy(&db());
    copy.TakeRightsFrom(*stored);
    EXPECT_EQ(copy.Companies().IndexOf(4), 0);
    ASSERT_EQ(copy.RightsCache().size(), 2u);
    for (const auto &[firmaId, rights] : copy.RightsCache())
        EXPECT_TRUE(rights->Modified) << firmaId;
    EXPECT_TRUE(copy.RightsFor(4).GetState(100, 1, state));
}

TEST_F(UsersTest, LogOnOfTheCurrentUserOpensOneSession) {
    ASSERT_EQ(saveNew(QStringLiteral("O'Brien")), 1);
    TBoUser &current = SystemApp().BoUser();
    int changes = 0;
    current.SetOnChange([&] { ++changes; });
    current.SetID(1);
    ASSERT_TRUE(current.Load());
    current.SetPrihlasen(true);
    current.SetPrihlasen(true);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Param().GetSessionId(), 1);
    EXPECT_EQ(Param().LastUser(), QStringLiteral("O'Brien"));
    EXPECT_EQ(Param().LastIni(), Root(QStringLiteral("VarnelO%cBrien.ini")));
    const std::unique_ptr<TBoSession> session = Param().Sessions().LoadSession(1);
    EXPECT_EQ(TBoSeznamSession::GetSessionUserName(*session), QStringLiteral("O'Brien"));
    session->Fields.IDUser = 9;
    EXPECT_EQ(TBoSeznamSession::GetSessionUserName(*session), QString());
    current.SetPrihlasen(false);
    EXPECT_EQ(Param().GetSessionId(), -1);
    EXPECT_EQ(changes, 2);
}

TEST_F(UsersTest, SettingsFileNameEscapesTheUserName) {
    TBoUser u(&db());
    u.SetUserName(QStringLiteral("a/b%c"));
    EXPECT_EQ(u.GetIniFileName(), Root(QStringLiteral("Varnel.ini")));
    u.SetPrihlasen(true); // not the current user: no session
    EXPECT_EQ(u.GetIniFileName(), Root(QStringLiteral("Varnela%1b%%c.ini")));
    EXPECT_EQ(Param().GetSessionId(), -1);
}

} // namespace
