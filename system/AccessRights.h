#pragma once
// Access rights: the catalogue of rights (record-access levels and function rights) and the
// fixed tree of secured entities that offer them. Both are data built once with the application
// object and never changed. A user's rights per accounting unit and the checks on them are
// operations of TBoUser (Users.h), implemented beside the tree in AccessRights.cpp.
//
// An accounting unit is named to the checks by its FirmaID and its kind of book-keeping
// (0 single-entry, 1 double-entry, 2 household); "no unit" is the common settings, FirmaID 1
// with kind 0.

#include "system/RightsCatalogue.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <vector>

class TOpravneni;

struct TAccessRight {
    qint32 Code = 0;
    QString Caption;   // "&" before the accelerator
    qint32 Level = -1; // index of the level's image; -1 for a function right
    QString Hint;
    QString GetPlainCaption() const;
};

// The catalogue owns its rights; the lists of an entity refer to them.
class TAccessRights {
public:
    const TAccessRight *Add(qint32 code, const QString &caption, qint32 level, const QString &hint);
    // The first right with the code, in list order; null when none.
    const TAccessRight *FindByCode(qint32 code) const;
    const TAccessRight &GetItem(int i) const { return *m_items[size_t(i)]; }
    int Count() const { return int(m_items.size()); }

private:
    std::vector<std::unique_ptr<TAccessRight>> m_items;
};

using TRightRefs = QList<const TAccessRight *>;
class TAccessEntity;
// The child entities of an entity, owned, in the order of creation.
using TAccessEntities = std::vector<std::unique_ptr<TAccessEntity>>;

class TAccessEntity {
public:
    using Predicate = std::function<bool(const TAccessEntity &, qint32 firmaId, int kind)>;
    // Kinds of book-keeping as a bit set (bit k: kind k).
    TAccessEntity(qint32 id, bool programLevel, const QString &caption, quint8 kinds, Predicate onAvailable);

    // Appends a child; every code is looked up in the catalogue (a missing code raises).
    TAccessEntity &AddChild(const TAccessRights &catalogue, qint32 id, bool programLevel,
                            const QString &caption, quint8 kinds, Predicate onAvailable,
                            const QList<qint32> &rights, const QList<qint32> &defaultRights,
                            const QList<qint32> &adminRights, const QList<qint32> &functions,
                            const QList<qint32> &defaultFunctions, const QList<qint32> &adminFunctions);
    // The entity itself or the first match in its children's subtrees, depth first.
    const TAccessEntity *FindById(qint32 id) const;
    const QString &GetCaption() const { return Caption; }
    bool IsGroup() const;
    bool IsAvailable(qint32 firmaId, int kind) const;
    // A unit by its FirmaID and kind of book-keeping; the common settings are (1, 0).
    bool IsForFirma(qint32 firmaId, int druh) const { return IsAvailable(firmaId, druh); }
    bool OffersRight(qint32 code) const;
    bool OffersFunction(qint32 code) const;

    qint32 Id;
    QString Caption;
    bool ProgramLevel;
    quint8 Kinds;
    TAccessEntities Children;
    TRightRefs Rights, Functions, AdminRights, AdminFunctions, DefaultRights, DefaultFunctions;
    Predicate OnAvailable;
};

// The catalogue and the tree, made together (the tree refers into the catalogue).
struct TAccessModel {
    TAccessModel();
    TAccessRights Catalogue;
    std::unique_ptr<TAccessEntity> Tree;
};

// Those of the application object.
const TAccessRights &RightsCatalogue();
const TAccessEntity &EntityTree();
// The resource names of the level images, in level order (index = TAccessRight::Level).
const QStringList &RightImageNames();

// Fills the list with the full (administrator's) or the new user's preset, walking the tree
// depth first. Registered as TSystemApp::RightsPreset.
void FillRightsPreset(const TAccessEntity &tree, TOpravneni &rights, bool full);

// The one answer to "may the current user ... on the entity": the current user of the
// application object decides (TBoUser::HasRight). Denied by default: without an application
// object, or while the user is the empty one of the start (ID 0, nobody read in yet), no right
// is held and every secured entity counts as closed.
bool CurrentUserHasRight(const TAccessEntity &entity, qint32 rightId);
// Whether the current user has the no-access level on the entity; true without a user.
bool CurrentUserHasNoAccess(const TAccessEntity &entity);

// The text of the guards' refusal.
QString NoRightMessage(qint32 rightCode, const QString &entityCaption);
