/*
 * Checks how a click on one right of one entity spreads through the tree of entities: down to
 * everything below it and up to its ancestors. The first test is driven by a table, where each
 * case may grant some rights beforehand, passes one click to ClickRight and then compares its
 * return value and the stored states of selected entities. The second clicks several times for the
 * same user, so its later checks build on the earlier clicks, and also reads the levels used for
 * the pictures and the path to an entity. Rights are written and read under a single unit, and the
 * kind in the scope decides which entities belong to the tree.
 */
#include "forms/RightsPropagation.h"

#include "system/AccessRights.h"
#include "system/Users.h"
#include "tests/system/SystemAppFixture.h"

#include <functional>
#include <vector>

namespace {

// The scope and the later GetRightState calls must use the same unit, or the checks would look at
// rights nobody clicked.
constexpr qint32 kRightsUnit = 5;
// The kind changes the result for the same click: entity 6130 counts as a child of 6100 for a
// household but not here.
constexpr int kDouble = 1;
constexpr int kHousehold = 2;

// One state to check after the click; {6100, 250, 2} reads as right 250 being partly granted on
// entity 6100.
struct Expect {
    qint32 entity;
    qint32 right;
    int state; // 0 granted, 1 not granted, 2 partly
};

struct Case {
    const char *name;
    int druh;
    // Prepares the rights before the click; null leaves the new user as created.
    std::function<void(const TRightsScope &)> before;
    qint32 entity;
    qint32 right;
    // The state the box gets by the click: true grants the right, false takes it away.
    bool checked;
    // The value ClickRight has to return. It is false only in the case that sets no access on a
    // single agenda.
    bool functionsOpen;
    std::vector<Expect> expect;
};

class RightsPropagationTest : public SystemAppTest {};

// Writes the states directly, 0 being granted, without passing anything to parents or children. A
// case can therefore start with a parent that does not match its children.
void grant(const TRightsScope &s, qint32 entity, std::initializer_list<qint32> rights) {
    for (qint32 r : rights)
        s.User.SetRightState(s.FirmaId, entity, 0, r);
}

// The id must exist in the tree, because the result of the search is dereferenced unchecked.
const TAccessEntity &entity(qint32 id) {
    return *EntityTree().FindById(id);
}

TEST_F(RightsPropagationTest, ClickChangesTheBranchAndItsAncestors) {
    const std::vector<Case> cases = {
        {"all on a group grants full levels and every function below it",
         kDouble,
         nullptr,
         7000,
         RightAll,
         true,
         true,
         {{7000, 1, 0},
          {7000, 0, 1},
          {7010, 102, 0},
          {7100, 15, 0},
          {7100, 10, 1},
          {7100, 11, 1},
          {7100, 250, 0},
          {7100, 251, 0},
          {7110, 15, 0},
          {7170, 251, 0},
          // program-level entities are no part of a unit's tree
          {7030, 102, 1},
          {7050, 101, 1},
          // the root: not everything below it is granted, and something is
          {1, 1, 1},
          {1, 0, 1}}},
        {"none on a group grants no access and removes the functions below it",
         kDouble,
         [](const TRightsScope &s) { ApplyRightToBranch(s, entity(7000), RightAll, true); },
         7000,
         RightNone,
         true,
         true,
         {{7000, 0, 0},
          {7000, 1, 1},
          {7100, 10, 0},
          {7100, 15, 1},
          {7100, 250, 1},
          {7110, 10, 0},
          {7110, 251, 1},
          {7010, 102, 1}}},
        {"no access on an agenda closes and removes its function rights",
         kDouble,
         [](const TRightsScope &s) {
             // Gives the agenda a level and both functions, so that the click has something of
             // each sort to remove.
             grant(s, 7110, {15, 250, 251});
             // The group starts at level 15 and has to lose it once one child has no access; it
             // does not take over level 10 either, as the expected rows show.
             grant(s, 7100, {15});
         },
         7110,
         RightLevelNone,
         true,
         false,
         {{7110, 10, 0},
          {7110, 15, 1},
          {7110, 250, 1},
          {7110, 251, 1},
          {7100, 15, 1},
          {7100, 10, 1},
          {7100, 250, 1}}},
        {"without limit on a branch replaces the levels and keeps the function rights",
         kDouble,
         [](const TRightsScope &s) {
             // Level 11 has to give way to 15 while function 250 stays, which shows that levels
             // exclude each other and functions do not.
             grant(s, 6020, {11, 250});
             grant(s, 6110, {12});
         },
         6000,
         RightFull,
         true,
         true,
         {{6000, 15, 0},
          {6020, 15, 0},
          {6020, 11, 1},
          {6020, 250, 0},
          {6110, 15, 0},
          {6110, 12, 1},
          {6100, 15, 0},
          {6010, 102, 1}}},
        {"a function right on one of two children is partly granted on the parent",
         kDouble,
         nullptr,
         6110,
         250,
         true,
         true,
         {{6110, 250, 0}, {6100, 250, 2}, {6100, 251, 1}, {6000, 250, 1}}},
        {"a function right on every child of the unit's tree is granted on the parent",
         kDouble,
         [](const TRightsScope &s) { grant(s, 6120, {250}); },
         6110,
         250,
         true,
         true,
         {{6110, 250, 0}, {6100, 250, 0}}},
        {"in a household the third child counts and the parent is partly granted",
         kHousehold,
         [](const TRightsScope &s) { grant(s, 6120, {250}); },
         6110,
         250,
         true,
         true,
         {{6110, 250, 0}, {6130, 250, 1}, {6100, 250, 2}}},
        {"unchecking a function right removes it from the whole branch",
         kDouble,
         [](const TRightsScope &s) {
             // The parent and both children hold the right, so the click has to clear the children
             // as well.
             grant(s, 6100, {250});
             grant(s, 6110, {250});
             grant(s, 6120, {250});
         },
         6100,
         250,
         false,
         true,
         {{6100, 250, 1}, {6110, 250, 1}, {6120, 250, 1}}},
        {"a level granted on every child is granted on the parent, the others removed",
         kDouble,
         [](const TRightsScope &s) {
             // With 6110 already at 13, the click on 6120 makes the children agree; the parent
             // then takes 13 and drops its own 10.
             grant(s, 6110, {13});
             grant(s, 6100, {10});
         },
         6120,
         13,
         true,
         true,
         {{6120, 13, 0}, {6100, 13, 0}, {6100, 10, 1}, {6100, 15, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new user for each case keeps the grants of one out of the next.
        TBoUser user(&SystemApp().DbUser());
        const TRightsScope scope{user, kRightsUnit, c.druh};
        if (c.before)
            c.before(scope);
        EXPECT_EQ(ClickRight(scope, EntityTree(), entity(c.entity), c.right, c.checked), c.functionsOpen);
        for (const Expect &e : c.expect)
            EXPECT_EQ(user.GetRightState(kRightsUnit, e.entity, e.right), e.state)
                << e.entity << "." << e.right;
    }
}

TEST_F(RightsPropagationTest, GroupsFollowTheirChildrenAndPicturesShowMixtures) {
    TBoUser user(&SystemApp().DbUser());
    const TRightsScope scope{user, kRightsUnit, kDouble};
    // Everything below the root granted: the root becomes "all".
    for (const qint32 group : {1000, 6000, 7000})
        ClickRight(scope, EntityTree(), entity(group), RightAll, true);
    // "All" on the root comes only from its groups, as the root itself was never clicked.
    EXPECT_EQ(user.GetRightState(kRightsUnit, 1, RightAll), 0);
    EXPECT_EQ(user.GetRightState(kRightsUnit, 1, RightNone), 1);
    // GetRightsLevel answers with a level, not with the code of a right, so the expected value is
    // looked up in the catalogue.
    EXPECT_EQ(user.GetRightsLevel(kRightsUnit, kDouble, entity(7000)),
              RightsCatalogue().FindByCode(RightFull)->Level);

    // One function right less on one agenda: no group above it is "all" any more, and the
    // pictures of the branch show a mixture.
    ClickRight(scope, EntityTree(), entity(7110), 250, false);
    // 7110 has lost the function while others below 7100 still hold it, hence partly granted.
    EXPECT_EQ(user.GetRightState(kRightsUnit, 7100, 250), 2);
    // Unlike a function right, "all" has no partial state here: one missing function turns it to
    // not granted, up to the root.
    EXPECT_EQ(user.GetRightState(kRightsUnit, 7000, RightAll), 1);
    EXPECT_EQ(user.GetRightState(kRightsUnit, 1, RightAll), 1);
    const int mixed = RightsCatalogue().FindByCode(RightMixed)->Level;
    EXPECT_EQ(user.GetRightsLevel(kRightsUnit, kDouble, entity(7100)), mixed);
    EXPECT_EQ(user.GetRightsLevel(kRightsUnit, kDouble, entity(7000)), mixed);

    // The path runs from the root down; an unknown entity has none.
    const QList<const TAccessEntity *> path = EntityPath(EntityTree(), 7110);
    // Root, 7000, 7100 and 7110 itself.
    ASSERT_EQ(path.size(), 4);
    EXPECT_EQ(path[1]->Id, 7000);
    EXPECT_EQ(path[2]->Id, 7100);
    EXPECT_TRUE(EntityPath(EntityTree(), 4242).isEmpty());
}

} // namespace
