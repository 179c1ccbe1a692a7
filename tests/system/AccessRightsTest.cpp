#include "system/AccessRights.h"

#include "SystemAppFixture.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TSession.h"
#include "platform/db/TTable.h"
#include "system/CreateTables.h"
#include "system/ProgramVariant.h"
#include "system/Users.h"
#include "tests/support/FakeProviders.h"

#include <QtCore/QDir>
#include <gtest/gtest.h>

namespace {

// A shared global folder with the user tables; the presets of the application object's tree.
// openUnit() makes the main window's unit (FirmaID, kind) current.
class AccessRightsTest : public SystemAppTest {
protected:
    void SetUp() override {
        SystemAppTest::SetUp();
        MakeGlobalFolder();
    }
    void openUnit(qint32 firmaId, int druh = 1) {
        TFakeUnitData &unit = RegisterFakeUnitData();
        unit.open = firmaId != 0;
        unit.id = firmaId;
        unit.druh = druh;
    }
    // A user with exactly the given rights in the common settings.
    std::unique_ptr<TBoUser> userWith(const QList<std::pair<qint32, qint32>> &granted, qint32 id = 7) {
        auto u = std::make_unique<TBoUser>(&SystemApp().DbUser());
        u->SetID(id);
        u->AddRights(std::make_unique<TOpravneni>(kFirmaSpolecne));
        for (const auto &[entita, right] : granted)
            u->SetRight(kFirmaSpolecne, entita, true, right);
        return u;
    }
    // A table with an author's field (or without one), standing on one record by the given author.
    std::unique_ptr<TTable> record(bool withUid, qint32 author) {
        auto t = std::make_unique<TTable>();
        t->SetTableName(Root(QStringLiteral("S%1.DB").arg(author)));
        t->FieldDefs()->Add(QStringLiteral("Nazev"), ftString, 20);
        if (withUid)
            t->FieldDefs()->Add(QStringLiteral("UID"), ftInteger);
        t->CreateTable();
        t->Open();
        t->Append();
        t->FieldByName(QStringLiteral("Nazev"))->SetAsString(QStringLiteral("x"));
        if (withUid)
            t->FieldByName(QStringLiteral("UID"))->SetAsInteger(author);
        t->Post();
        return t;
    }
};

TEST_F(AccessRightsTest, CatalogueAndTreeAnswerLookupsAndAvailability) {
    const TAccessRights &catalogue = RightsCatalogue();
    ASSERT_EQ(catalogue.Count(), 20);
    EXPECT_EQ(catalogue.GetItem(19).Code, RightMixed);
    EXPECT_EQ(catalogue.FindByCode(12)->GetPlainCaption(), QStringLiteral("zápis nových"));
    EXPECT_EQ(catalogue.FindByCode(666)->GetPlainCaption(), QStringLiteral("povolit přístup ke všem"));
    EXPECT_EQ(catalogue.FindByCode(15)->Level, 5);
    EXPECT_EQ(catalogue.FindByCode(42), nullptr);

    const TAccessEntity &tree = EntityTree();
    EXPECT_EQ(tree.FindById(4242), nullptr);
    EXPECT_TRUE(tree.IsGroup());
    EXPECT_TRUE(tree.FindById(7000)->IsGroup());
    EXPECT_FALSE(tree.FindById(1000)->IsGroup());
    EXPECT_EQ(tree.FindById(6020)->GetCaption(), QStringLiteral("Adresář"));
    EXPECT_EQ(tree.FindById(1040)->GetCaption(), QStringLiteral("Interní doklady"));
    EXPECT_EQ(tree.FindById(1160)->GetCaption(), QStringLiteral("Uzávěrkové operace"));
    EXPECT_EQ(tree.FindById(110)->GetCaption(),
              TextPodleVarianty(QStringLiteral("Správce firem"), QStringLiteral("Správce domácností"),
                                QStringLiteral("Správce poplatníků")));
    // Depth first, in order of creation: "Seznamy" under "Kancelář" comes before that under "Ostatní".
    EXPECT_EQ(tree.FindById(7100)->Children.size(), 6u);

    struct Case {
        qint32 id, firma;
        int kind;
        bool available;
    };
    const Case cases[] = {
        {1110, 1, 0, false}, {1110, 1, 1, false}, {6040, 1, 0, true},  {1110, 5, 1, true},
        {1110, 5, 0, false}, {1170, 5, 2, true},  {110, 5, 1, false},  {110, 1, 0, true},
        {6040, 5, 2, true},  {6040, 5, 8, false}, {6010, 5, 2, false}, {1010, 5, -1, false},
        {1, 1, 0, false},    {1140, 5, 1, true},  {1140, 5, 0, false}, {1150, 5, 0, true},
        {1150, 5, 1, true},  {1150, 5, 2, false}, {1040, 5, 0, true},  {1040, 5, 1, true},
        {1040, 5, 2, false}, {1160, 5, 0, true},  {1160, 5, 1, false}, {1160, 5, 2, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tree.FindById(c.id)->IsAvailable(c.firma, c.kind), c.available)
            << c.id << " firma " << c.firma << " kind " << c.kind;
}

TEST_F(AccessRightsTest, PresetsGrantWhatTheTreeNames) {
    TBoUser admin(&SystemApp().DbUser());
    admin.GrantFullRights(kFirmaSpolecne);
    TOpravneni &full = admin.RightsFor(kFirmaSpolecne);
    EXPECT_TRUE(full.Modified);
    const auto granted = [](TOpravneni &r, qint32 e, qint32 c) {
        int state = 1;
        return r.GetState(e, c, state) && state == 0;
    };
    for (const auto &[e, c] : QList<std::pair<qint32, qint32>>{
             {1, 1}, {100, 1}, {7000, 1}, {110, 100}, {110, 103}, {110, 666}, {1020, 270}, {6010, 300}})
        EXPECT_TRUE(granted(full, e, c)) << e << "." << c;
    // Every records entity: level 15 with export and import, nothing lower.
    int records = 0;
    std::function<void(const TAccessEntity &)> walk = [&](const TAccessEntity &e) {
        if (e.Rights.size() == 6) {
            ++records;
            EXPECT_TRUE(granted(full, e.Id, 15) && granted(full, e.Id, 251) && granted(full, e.Id, 250))
                << e.Id;
            EXPECT_FALSE(granted(full, e.Id, 14)) << e.Id;
        }
        for (const auto &child : e.Children)
            walk(*child);
    };
    walk(EntityTree());
    EXPECT_EQ(records, 34);

    TBoUser novy(&SystemApp().DbUser());
    novy.GrantDefaultRights(5);
    EXPECT_TRUE(novy.HasFirma(5));
    TOpravneni &def = novy.RightsFor(5);
    EXPECT_TRUE(granted(def, 110, 100) && granted(def, 110, 103) && granted(def, 1000, 200));
    EXPECT_TRUE(granted(def, 6020, 15));
    for (const auto &[e, c] :
         QList<std::pair<qint32, qint32>>{{110, 666}, {1, 1}, {100, 1}, {6020, 251}, {7020, 100}})
        EXPECT_FALSE(granted(def, e, c)) << e << "." << c;
}

// The one answer of the program: the current user decides; the empty user of the start (even
// one holding rights in its cache) and a missing application object hold no right and see every
// secured entity closed.
TEST_F(AccessRightsTest, TheCurrentUsersAnswerDeniesByDefault) {
    const TAccessEntity &entity = *EntityTree().FindById(1010);
    const TAccessEntity unknown(4242, false, QStringLiteral("?"), 0xFF, {});
    struct Case {
        const char *what;
        qint32 id;
        bool right, noAccess, unknownRight;
    };
    for (const Case &c : {Case{"empty user of the start", 0, false, true, false},
                          Case{"a user read in", 7, true, false, false}}) {
        SCOPED_TRACE(c.what);
        SystemApp().SetBoUser(userWith({{1010, 15}}, c.id));
        EXPECT_EQ(CurrentUserHasRight(entity, 15), c.right);
        EXPECT_FALSE(CurrentUserHasRight(entity, 14));
        EXPECT_EQ(CurrentUserHasNoAccess(entity), c.noAccess);
        EXPECT_EQ(CurrentUserHasRight(unknown, 15), c.unknownRight);
    }
    SystemApp().SetBoUser(userWith({{1010, RightLevelNone}}));
    EXPECT_TRUE(CurrentUserHasNoAccess(entity));
    auto app = SetSystemApp(nullptr);
    EXPECT_FALSE(CurrentUserHasRight(entity, 15));
    EXPECT_TRUE(CurrentUserHasNoAccess(entity));
    SetSystemApp(std::move(app));
}

TEST_F(AccessRightsTest, HasRightReadsTheOpenUnitOrTheCommonSettings) {
    auto u = userWith({{1010, 15}, {6050, 11}});
    // No unit open: the common settings.
    EXPECT_TRUE(u->HasRight(1010, 15));
    EXPECT_FALSE(u->HasRight(1010, 14));
    EXPECT_FALSE(u->HasRight(4242, 15));

    // Unit 5 is not the user's and the common settings do not open every unit.
    openUnit(5);
    EXPECT_FALSE(u->HasRight(1010, 15));
    // A program-level entity is read from the common settings whatever unit is open.
    EXPECT_TRUE(u->HasRight(6050, 11));
    u->SetRight(kFirmaSpolecne, EntitaSpravceFirem, true, RightAccessForAll);
    EXPECT_TRUE(u->IsAccessForAll());
    EXPECT_TRUE(u->HasRight(1010, 15));

    // The user's own unit reads its own list.
    u->SetFirma(5, true);
    EXPECT_FALSE(u->HasRight(1010, 15));
    u->SetRight(5, 1010, true, 11);
    EXPECT_TRUE(u->HasRight(1010, 11));
    EXPECT_TRUE(u->HasRightFor(kFirmaSpolecne, 1010, 15));
    // Taken out of the user's units, the unit falls back to the common settings.
    u->SetFirma(5, false);
    EXPECT_FALSE(u->HasRight(1010, 11));
    EXPECT_TRUE(u->HasRight(1010, 15));
}

TEST_F(AccessRightsTest, PartlyGrantedIsStoredButGrantsNothing) {
    TBoUser u(&SystemApp().DbUser());
    u.SetUserName(QStringLiteral("Eva"));
    u.SetRightState(kFirmaSpolecne, 6020, 2, 15);
    u.SetRightState(kFirmaSpolecne, 6020, 0, 11);
    ASSERT_EQ(u.Save(), 1);
    // A state equal to the stored one keeps the earlier change marked for writing.
    u.SetRightState(kFirmaSpolecne, 6030, 0, 11);
    u.SetRightState(kFirmaSpolecne, 6020, 0, 11);
    EXPECT_TRUE(u.RightsFor(kFirmaSpolecne).Modified);
    u.SetRight(kFirmaSpolecne, 6020, false, 11);
    ASSERT_EQ(u.Save(), 1);

    TBoUser stored(&SystemApp().DbUser());
    stored.SetID(1);
    ASSERT_TRUE(stored.Load());
    EXPECT_EQ(stored.GetRightState(kFirmaSpolecne, 6020, 15), 2);
    EXPECT_EQ(stored.GetRightState(kFirmaSpolecne, 6020, 11), 1);
    EXPECT_EQ(stored.GetRightState(kFirmaSpolecne, 6030, 11), 0);
    EXPECT_FALSE(stored.HasRight(6020, 15));
    EXPECT_TRUE(stored.HasRight(6030, 11));
}

TEST_F(AccessRightsTest, GuardsRefuseWithTheMissingRightAndAbort) {
    const QString adresar = QStringLiteral("Nemáte přístupové oprávnění\n'%1' pro Adresář.");
    // Rights held on "Adresář"; the expected refusal of insert, edit of an own record, edit of
    // another's record, delete (empty: allowed).
    struct Case {
        QList<qint32> rights;
        QString insert, editOwn, editOther, remove;
    };
    const QString nove = adresar.arg(QStringLiteral("zápis nových"));
    const QString vlastni = adresar.arg(QStringLiteral("zápis a změna vlastních"));
    const QString vsech = adresar.arg(QStringLiteral("zápis a změna všech"));
    const QString bez = adresar.arg(QStringLiteral("bez omezení"));
    const Case cases[] = {
        {{}, nove, vlastni, vsech, bez}, {{11}, nove, vlastni, vsech, bez}, {{12}, {}, vlastni, vsech, bez},
        {{13}, {}, {}, vsech, bez},      {{14}, {}, {}, {}, bez},           {{15}, {}, {}, {}, {}},
    };
    const auto own = record(true, 7);
    const auto other = record(true, 8);
    const auto noUid = record(false, 9);
    for (const Case &c : cases) {
        QList<std::pair<qint32, qint32>> granted;
        for (qint32 r : c.rights)
            granted << std::pair{6020, r};
        auto u = userWith(granted);
        const auto expect = [&](const std::function<void()> &guard, const QString &message,
                                const char *what) {
            if (message.isEmpty()) {
                EXPECT_NO_THROW(guard()) << what << " with " << c.rights.value(0, -1);
                return;
            }
            m_boxes.push(IDOK);
            EXPECT_THROW(guard(), EAbort) << what << " with " << c.rights.value(0, -1);
            ASSERT_FALSE(m_boxes.shown().empty());
            EXPECT_EQ(m_boxes.shown().back().text, message) << what;
        };
        expect([&] { u->CheckInsert(6020); }, c.insert, "insert");
        expect([&] { u->CheckEdit(6020, own.get()); }, c.editOwn, "edit own");
        expect([&] { u->CheckEdit(6020, other.get()); }, c.editOther, "edit other");
        // A record without the author's field is never the user's own.
        expect([&] { u->CheckEdit(6020, noUid.get()); }, c.editOther, "edit without UID");
        expect([&] { u->CheckDelete(6020); }, c.remove, "delete");
    }
}

TEST_F(AccessRightsTest, SummaryGivesLevelAndHints) {
    auto u = userWith({{6020, 15}, {6020, 251}, {6020, 250}, {6030, 11}, {7110, 14}, {110, 100}});
    const TAccessEntity &tree = EntityTree();
    const auto [level, text] = u->GetRightsSummary(kFirmaSpolecne, 0, *tree.FindById(6020));
    EXPECT_EQ(level, 5);
    EXPECT_EQ(text, RightsCatalogue().FindByCode(15)->Hint + u'\r' + RightsCatalogue().FindByCode(251)->Hint +
                        u'\r' + RightsCatalogue().FindByCode(250)->Hint);
    // Level 11 without the functions: its own level.
    EXPECT_EQ(u->GetRightsLevel(kFirmaSpolecne, 0, *tree.FindById(6030)), 1);
    // Full level without the functions: a combination.
    u->SetRight(kFirmaSpolecne, 6020, false, 250);
    EXPECT_EQ(u->GetRightsLevel(kFirmaSpolecne, 0, *tree.FindById(6020)), 6);
    // Functions only, some granted.
    EXPECT_EQ(u->GetRightsLevel(kFirmaSpolecne, 0, *tree.FindById(110)), 6);
    EXPECT_EQ(u->GetRightsLevel(kFirmaSpolecne, 0, *tree.FindById(7030)), 0);
    // Children that differ make their parent a combination.
    EXPECT_EQ(u->GetRightsLevel(kFirmaSpolecne, 0, *tree.FindById(7100)), 6);
    // No unit open: a unit-level entity shows nothing, a program-level one the common settings.
    EXPECT_EQ(u->GetRightsLevelForCurrent(*tree.FindById(6030)), 0);
    EXPECT_EQ(u->GetRightsLevelForCurrent(*tree.FindById(110)), 6);

    EXPECT_FALSE(u->HasAllRights(kFirmaSpolecne, *tree.FindById(6020)));
    u->SetRight(kFirmaSpolecne, 6020, true, 250);
    EXPECT_TRUE(u->HasAllRights(kFirmaSpolecne, *tree.FindById(6020)));
    EXPECT_TRUE(u->HasAnyRight(kFirmaSpolecne, *tree.FindById(6030)));
    EXPECT_FALSE(u->HasAnyRight(kFirmaSpolecne, *tree.FindById(7030)));
    u->SetRight(kFirmaSpolecne, 7030, true, 102);
    EXPECT_TRUE(u->HasAllRights(kFirmaSpolecne, *tree.FindById(7030)));
}

} // namespace
