#pragma once
// The rules by which one click on a right in the rights tree changes the rights of a whole
// branch of a user's rights in one accounting unit (or in the common settings): the right is
// applied to the clicked entity and everything below it, the function rights are closed while
// the entity's "no access" level is granted, and every entity above is recomputed from its
// children. The tree of one unit holds only the entities that exist for the unit's kind of
// book-keeping (TAccessEntity::IsForFirma); the widgets only show what these functions leave
// in the user's rights lists.

#include <QtCore/QList>

class TAccessEntity;
class TBoUser;

// One unit's view of the entity tree: the user, the unit's FirmaID (1 the common settings) and
// its kind of book-keeping (0 for the common settings).
struct TRightsScope {
    TBoUser &User;
    qint32 FirmaId;
    int Druh;
    bool Exists(const TAccessEntity &entity) const;
    int State(const TAccessEntity &entity, qint32 right) const;
    void Set(const TAccessEntity &entity, qint32 right, int state) const;
};

// Applies the right with the checked state to the entity's subtree, children first: a specific
// right is granted or removed where it is a function right, or (checked) becomes the only level
// right where it is a level right; "all" (1) grants the levels 1 and 15 and every function
// right, "none" (0) grants the levels 0 and 10 and removes every function right.
void ApplyRightToBranch(const TRightsScope &scope, const TAccessEntity &entity, qint32 right, bool checked);

// While the entity offers the level 10 ("no access") and holds it, its function rights are
// removed from it and its subtree and their check boxes are closed: false then, else true.
bool FunctionRightsOpen(const TRightsScope &scope, const TAccessEntity &entity);

// Recomputes the entity's own rights from its children's (a group: "all" and "none"; another
// entity: each function right granted, removed or partly granted (2), each level right granted
// unless a child has it not granted).
void RecomputeFromChildren(const TRightsScope &scope, const TAccessEntity &entity);

// The entities from the root down to the one with the ID (both included); empty when absent.
QList<const TAccessEntity *> EntityPath(const TAccessEntity &root, qint32 entityId);

// A click on a right control of the entity: applies the right to the branch, closes the
// function rights when the entity has no access, then recomputes every ancestor up to the root.
// Whether the entity's check boxes stay open.
bool ClickRight(const TRightsScope &scope, const TAccessEntity &root, const TAccessEntity &entity,
                qint32 right, bool checked);
