/*
 * Spreads one click in the rights tree through a user's rights: down the clicked branch first,
 * then up through its ancestors. ClickRight sets that order, since an ancestor's state is worked
 * out from children that must already be up to date. The scope carries the user and the unit, and
 * single rights are read and written through its State and Set. Child entities that do not exist
 * for the unit are skipped on the way down and in the sums.
 */
#include "forms/RightsPropagation.h"

#include "system/AccessRights.h"
#include "system/Users.h"

namespace {

// States run opposite to a boolean: 0 means granted, so compare with these constants instead of
// testing for true.
constexpr int kGranted = 0;
constexpr int kNotGranted = 1;
constexpr int kPartly = 2;

// Writes every level right of the entity, not just the two named ones, so an earlier level cannot
// stay granted beside the new one.
void grantOnlyLevels(const TRightsScope &scope, const TAccessEntity &entity, qint32 first, qint32 second) {
    for (const TAccessRight *r : entity.Rights)
        scope.Set(entity, r->Code, (r->Code == first || r->Code == second) ? kGranted : kNotGranted);
}

void setAllFunctions(const TRightsScope &scope, const TAccessEntity &entity, bool granted) {
    for (const TAccessRight *r : entity.Functions)
        scope.Set(entity, r->Code, granted ? kGranted : kNotGranted);
}

// Removes the function right from the entity and every entity below it that offers it.
void removeFunctionInBranch(const TRightsScope &scope, const TAccessEntity &entity, qint32 right) {
    // An entity that does not offer the right is still passed through, since one deeper down may
    // offer it.
    for (const auto &child : entity.Children)
        if (scope.Exists(*child))
            removeFunctionInBranch(scope, *child, right);
    if (entity.OffersFunction(right))
        scope.Set(entity, right, kNotGranted);
}

} // namespace

bool TRightsScope::Exists(const TAccessEntity &entity) const {
    return entity.IsForFirma(FirmaId, Druh);
}

int TRightsScope::State(const TAccessEntity &entity, qint32 right) const {
    return User.GetRightState(FirmaId, entity.Id, right);
}

void TRightsScope::Set(const TAccessEntity &entity, qint32 right, int state) const {
    User.SetRightState(FirmaId, entity.Id, state, right);
}

void ApplyRightToBranch(const TRightsScope &scope, const TAccessEntity &entity, qint32 right, bool checked) {
    for (const auto &child : entity.Children)
        if (scope.Exists(*child))
            ApplyRightToBranch(scope, *child, right, checked);
    // The two overall rights act the same whether checked or cleared. Clearing a plain level right
    // changes nothing; a level is left by granting another one.
    if (right == RightAll) {
        grantOnlyLevels(scope, entity, RightAll, RightFull);
        setAllFunctions(scope, entity, true);
    } else if (right == RightNone) {
        grantOnlyLevels(scope, entity, RightNone, RightLevelNone);
        setAllFunctions(scope, entity, false);
    } else if (entity.OffersFunction(right)) {
        scope.Set(entity, right, checked ? kGranted : kNotGranted);
    } else if (entity.OffersRight(right) && checked) {
        grantOnlyLevels(scope, entity, right, right);
    }
}

bool FunctionRightsOpen(const TRightsScope &scope, const TAccessEntity &entity) {
    if (!entity.OffersRight(RightLevelNone) || scope.State(entity, RightLevelNone) != kGranted)
        return true;
    for (const TAccessRight *r : entity.Functions)
        removeFunctionInBranch(scope, entity, r->Code);
    return false;
}

void RecomputeFromChildren(const TRightsScope &scope, const TAccessEntity &entity) {
    if (entity.Children.empty())
        return;
    // Only the entities of this unit's tree count: those that do not exist for the unit keep
    // rights nobody sees or sets here, and the pictures are summed over the same children.
    QList<const TAccessEntity *> children;
    for (const auto &child : entity.Children)
        if (scope.Exists(*child))
            children << child.get();

    if (entity.IsGroup()) {
        bool all = true;
        bool none = true;
        // One child with all its rights and one with none make both flags false, so the group then
        // holds neither "all" nor "none".
        for (const TAccessEntity *child : children) {
            const bool hasAll = scope.User.HasAllRights(scope.FirmaId, *child);
            const bool hasAny = scope.User.HasAnyRight(scope.FirmaId, *child);
            all = all && hasAll && hasAny;
            none = none && !hasAll && !hasAny;
        }
        scope.Set(entity, RightAll, all ? kGranted : kNotGranted);
        scope.Set(entity, RightNone, none ? kGranted : kNotGranted);
        return;
    }

    for (const TAccessRight *r : entity.Functions) {
        scope.Set(entity, r->Code, kNotGranted);
        bool noneNotGranted = true; // no child lacks it
        bool noneGranted = true;    // no child holds it
        for (const TAccessEntity *child : children) {
            if (!child->OffersFunction(r->Code))
                continue;
            const int state = scope.State(*child, r->Code);
            if (state == kNotGranted)
                noneNotGranted = false;
            else if (state == kGranted)
                noneGranted = false;
        }
        // A granted (0) and a not granted (1) child make both flags false, which gives partly (2);
        // children that are all partly leave both true, which gives 2 as well. With a 1 present
        // and no 0, the state written above stays.
        if (noneNotGranted && !noneGranted)
            scope.Set(entity, r->Code, kGranted);
        else if (noneNotGranted == noneGranted)
            scope.Set(entity, r->Code, kPartly);
    }
    // A level has no partly state here: one child with 1 makes it 1, and a child that does not
    // offer the level has no say.
    for (const TAccessRight *r : entity.Rights) {
        bool lacking = false;
        for (const TAccessEntity *child : children)
            if (child->OffersRight(r->Code) && scope.State(*child, r->Code) == kNotGranted)
                lacking = true;
        scope.Set(entity, r->Code, lacking ? kNotGranted : kGranted);
    }
}

QList<const TAccessEntity *> EntityPath(const TAccessEntity &root, qint32 entityId) {
    if (root.Id == entityId)
        return {&root};
    for (const auto &child : root.Children) {
        QList<const TAccessEntity *> below = EntityPath(*child, entityId);
        // An empty list means the ID is not below this child, so the search goes on. On the way
        // back each entity puts itself in front, which gives the order root first.
        if (!below.isEmpty()) {
            below.prepend(&root);
            return below;
        }
    }
    return {};
}

bool ClickRight(const TRightsScope &scope, const TAccessEntity &root, const TAccessEntity &entity,
                qint32 right, bool checked) {
    ApplyRightToBranch(scope, entity, right, checked);
    const bool open = FunctionRightsOpen(scope, entity);
    // The clicked entity leaves the path because its rights come from the click, not from its
    // children. The path is then walked backwards, so the nearest parent is recomputed before the
    // one above it reads its state.
    QList<const TAccessEntity *> path = EntityPath(root, entity.Id);
    if (!path.isEmpty())
        path.removeLast();
    for (auto it = path.crbegin(); it != path.crend(); ++it)
        RecomputeFromChildren(scope, **it);
    return open;
}
