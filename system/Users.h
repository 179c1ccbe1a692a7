#pragma once
// Users: "GUSR.DB" (one row per user), "GUSRFI.DB" (the accounting units a user may open) and
// "GUSRRI.DB" (granted rights), all in the shared global folder. Every row carries a record
// signature; a row whose signature fails is never trusted: it logs nobody on, it does not
// switch the log-on off, and the administrator's log-on without a dialog refuses it.
//
// Passwords are never stored. PwdSign holds a 32-bit trace of a slow salted hash (Argon2id,
// salt from the user's ID), bound to the installation by a mask keyed with the signature seed;
// 0 means "no password". When the seed is renewed, the trusted rows are re-sealed and their
// PwdSign re-masked, so passwords survive it.
//
// Writes of a user (the user row, its units, its rights) run in one transaction of the shared
// global folder: a refused write (a user name another user has, an engine error) leaves every
// stored row as it was.
//
// The catalogue of rights and the tree of secured entities come from the access-rights module,
// which registers its presets in the application object (TSystemApp::RightsPreset); here the
// users keep and store their rights lists.

#include "platform/core/Exceptions.h"
#include "system/BusinessObjects.h"
#include "system/IdList.h"
#include "system/RightsCatalogue.h"

#include <QtCore/QMap>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>
#include <map>
#include <memory>
#include <utility>

class TAccessEntity;
class TDataSet;
class TTable;

// The FirmaID of the common settings (accounting units start at 2).
constexpr qint32 kFirmaSpolecne = 1;

// A change of the users refused by their rules; the message says why.
class EUserRefused : public Exception {
public:
    using Exception::Exception;
};
// The user name is another user's (names differ in more than letter case: the log-on finds a
// user by its name).
class EDuplicateUserName : public EUserRefused {
public:
    EDuplicateUserName() : EUserRefused(QStringLiteral("Jméno uživatele je již použito, zadejte jiné.")) {}
};
// The administrator made with the tables.
const QString &SpravceName();

// The steps over a whole accounting unit. Each asks one refusal (TBoUser::UnitStepRefusal) with
// its kind, before it reads, copies, registers, repairs, removes or replaces anything of the unit.
enum class TKrokJednotky {
    Otevreni,   // open the unit: a switch of the open unit, the units manager's "Použít", the
                // start's last unit, a maintenance run that an import or the data closing started
    Pripojeni,  // register a network unit made elsewhere at this station
    Kopie,      // take the unit's data or lists into a new unit
    Uzaverka,   // the data closing's copy of the unit, the next period
    Zaloha,     // back the unit up (its books are handed over in an archive)
    Udrzba,     // the maintenance run: check and repair its tables, check its records
    Obnova,     // restore an archive over the unit (its books replaced)
    Smazani,    // delete the unit with its data
    Zalozeni,   // make a new unit (no unit yet)
    ObnovaNova, // restore an archive into a new unit (no unit yet)
};

// One user's rights in one accounting unit (or the common settings): key "EntitaID.RightID"
// in decimal, value the state (0 granted, 2 partly granted; a missing key reads as 1).
class TOpravneni {
public:
    explicit TOpravneni(qint32 firmaId = kFirmaSpolecne) : FirmaID(firmaId) {}
    qint32 FirmaID;
    bool Modified = false;

    static QString MakeKey(qint32 entitaId, qint32 rightId);
    // Sets Modified when the state changes or the key is new.
    void SetState(qint32 entitaId, qint32 rightId, int state);
    void Remove(qint32 entitaId, qint32 rightId);
    // Whether the key is stored; state 1 when it is not.
    bool GetState(qint32 entitaId, qint32 rightId, int &state) const;
    std::unique_ptr<TOpravneni> Clone(bool modified) const;
    const QMap<QString, int> &Entries() const { return m_entries; }

private:
    QMap<QString, int> m_entries;
};

// The 32-bit password trace for a user ID under a seed; 0 for the empty password.
qint32 PasswordSignature(const QString &password, qint32 userId, qint32 seed);
qint32 PasswordSignature(const QString &password, qint32 userId);
// The same trace re-masked from one seed to another (0 stays 0).
qint32 ReMaskPwdSign(qint32 pwdSign, qint32 userId, qint32 oldSeed, qint32 newSeed);

class TBoUser;

class TDbUser : public TDb {
public:
    QString TableName() override { return QStringLiteral("GUSR.DB"); }
    // The highest ID plus one, or above it the next number the global key counters keep: an ID
    // once given, to a user deleted since as well, is never given again. 1 for an empty table.
    qint32 NewId() override;
    // The user's rows in "GUSR.DB", "GUSRRI.DB" and "GUSRFI.DB", in one transaction. The
    // administrator and the user logged on now are refused (EUserRefused), whoever asks.
    void DeleteId(qint32 id) override;
    std::unique_ptr<TTblInfo> GetTblInfo() override;

    // All three tables exist.
    bool TablesExist();
    // Makes those of the three tables that are missing; existing ones stay as they are.
    void CreateTables();
    // Whether "GUSR.DB" holds no row.
    bool IsUserTableEmpty();

    // Whether the user's row is stored.
    bool Exists(qint32 id);
    bool LoadUserById(TBoUser &user);
    bool LoadUserByName(TBoUser &user);
    // Writes the user row, its units and its modified rights lists in one transaction; the
    // row's ID. Refused, with nothing written: a name another user has (EDuplicateUserName), a
    // new name for the administrator, and another user's names changed by a user without the
    // right to change users (EUserRefused); engine errors pass as they are.
    qint32 SaveUser(TBoUser &user);
    // The trusted unit rows of the user; false when a row failed its signature.
    bool LoadCompanies(qint32 userId, TIdList &companies);
    // The trusted rights rows of the user and the list's unit, up to the first that fails its
    // signature; false then.
    bool LoadRights(qint32 userId, TOpravneni &rights);

private:
    // The user row the table stands on into the user; whether it (and its units) hold.
    bool TakeUserRow(TTable &table, TBoUser &user);
};

class TdbUsers : public TDbList {
public:
    QString TableName() override { return QStringLiteral("GUSR.DB"); }
    std::unique_ptr<TIdList> GetIdList();
    // Re-seals the rows of the three tables with the current seed: every row that holds under
    // oldSeed (by the current rule, or by the former joined-text rule) gets its signature (and
    // PwdSign) anew; a row that holds under neither stays as it is and so stays untrusted. Runs
    // in the caller's transaction of the shared global folder, which writes the stamp of the
    // new seed too (TBoPrgParam::ResetDataCreated); engine errors pass to the caller.
    void ReSignAll(qint32 oldSeed);
    // Whether a row is still sealed the former way under the current seed (the connection then
    // re-seals every row once, under a new stamp, after which that rule holds for no row).
    bool HasJoinedTextSeals();
};

class TBoUser : public TBo {
public:
    explicit TBoUser(TDb *db);
    ~TBoUser() override;

    const QString &UserName() const { return m_userName; }
    void SetUserName(const QString &name) { m_userName = name; }
    const QString &DisplayName() const { return m_displayName; }
    void SetDisplayName(const QString &name) { m_displayName = name; }
    qint32 PwdSign() const { return m_pwdSign; }
    void SetPwdSign(qint32 sign) { m_pwdSign = sign; }
    bool Prihlasen() const { return m_prihlasen; }
    TIdList &Companies() { return m_companies; }
    QStringList &Values() { return m_values; }
    // The last load found a row whose signature failed.
    bool Untrusted() const { return m_untrusted; }
    std::function<void()> OnChange;
    void SetOnChange(std::function<void()> f) { OnChange = std::move(f); }

    bool Load() override;
    bool LoadByName();
    // TDbUser::SaveUser: the ID, or its refusal.
    qint32 Save() override;
    // Whether the user may be deleted: neither the administrator nor the user logged on now.
    bool CanDelete() const;

    // A user not stored yet keeps the password until the save gives it its ID.
    void SetPassword(const QString &password);
    // False for an untrusted user whatever the password.
    bool CheckPassword(const QString &password) const;
    void SetPrihlasen(bool value);
    void DoChange();
    bool IsSpravce() const { return m_userName == SpravceName(); }
    // Whether log-on is switched on: the administrator has a password, or its row cannot be
    // trusted.
    bool HasHeslo();
    // Logs on as user 1 when its row is there and trusted; whether it did.
    bool LogOnAsAdmin();
    void MakeDefaultAdmin();
    QString GetIniFileName() const;
    QString GetValue(const QString &name) const;
    void SetValue(const QString &name, const QString &value);
    void ClearValues() { m_values.clear(); }
    void Assign(TBoUser &other);
    using TBo::Assign;
    void TakeRightsFrom(TBoUser &other);
    // This new user as a copy of the source: "Kopie " before its names, its units and rights. The
    // copy gives rights, so the user logged on needs the right to change users (102 on the users
    // manager), as setting them by hand does: else EUserRefused in the guard's words, and nothing
    // is taken.
    void MakeCopyOf(TBoUser &source);
    // Sets the dataset's field "UID" to the user's ID; nothing without that field.
    void StampUID(TDataSet *dataSet) const;

    // Rights lists by FirmaID, read on first use.
    TOpravneni &RightsFor(qint32 firmaId);
    // Caches the list under its FirmaID, in place of a cached one.
    void AddRights(std::unique_ptr<TOpravneni> rights);
    void GrantFullRights(qint32 firmaId);
    void GrantDefaultRights(qint32 firmaId);
    // A unit this user just made (by the units manager or by a restore into a new unit) becomes
    // his: one of his units with full rights, saved at once. Nothing for a user not stored yet or
    // one who may open every unit anyway.
    void GrantMadeUnit(qint32 firmaId);

    // ---- Checks on the rights (AccessRights.cpp) ----
    // 0 granted, 1 not granted, 2 partly granted.
    int GetRightState(qint32 firmaId, qint32 entitaId, qint32 rightId);
    // Granted stores state 0; not granted removes the entry.
    void SetRight(qint32 firmaId, qint32 entitaId, bool granted, qint32 rightId);
    // States 0 and 2 are stored; any other removes the entry.
    void SetRightState(qint32 firmaId, qint32 entitaId, int state, qint32 rightId);
    bool HasFirma(qint32 firmaId) const { return m_companies.IndexOf(firmaId) >= 0; }
    // Adds the unit (caching a copy of the list, when given, for that unit, marked modified) or
    // takes it out with its cached list (its stored rows stay).
    void SetFirma(qint32 firmaId, bool add, const TOpravneni *rights = nullptr);
    // The FirmaID of the unit open in the main window, 0 when none is open.
    qint32 GetCurrentFirma() const;
    bool IsAccessForAll();
    // Whether the user may open the unit: it is one of his units, or he has access to all.
    bool HasAccessToFirma(qint32 firmaId);
    // Why the user may not open the unit, in words naming it; empty when he may.
    QString FirmaAccessRefusal(qint32 firmaId, const QString &oznaceni);
    // Why the user may not take the step over the unit (its FirmaID, its kind of book-keeping and
    // its designation; none for Zalozeni and ObnovaNova), in words naming the missing right and
    // its entity or the unit; empty when he may. Every step asks the unit open to him (access);
    // beside it:
    // - Pripojeni "založit" on the units manager; Zalozeni that alone;
    // - Kopie and Zaloha reading of every record agenda of the unit (none at "žádná práva"), Zaloha
    //   first "Zálohování dat";
    // - Uzaverka "Uzávěrka dat" in the unit; Udrzba "Údržba dat" in the unit;
    // - Obnova "Obnova dat", Smazani "smazat" on the units manager, and both, as deleting the
    //   unit's records by typing does, "bez omezení" on every record agenda of the unit;
    // - ObnovaNova "Obnova dat" and "založit" on the units manager.
    QString UnitStepRefusal(TKrokJednotky krok, qint32 firmaId = 0, int druh = 0,
                            const QString &oznaceni = {});
    // False for an entity the tree lacks.
    bool HasRight(qint32 entitaId, qint32 rightId);
    bool HasRightFor(qint32 firmaId, qint32 entitaId, qint32 rightId);
    // Why the user may not insert a record of the entity, or change a record of the given author
    // (the dataset's current record: its "UID"), in words naming the missing right and the
    // entity; empty when he may. A record without an author (a dataset without the field "UID")
    // counts as another user's.
    QString InsertRefusal(qint32 entitaId);
    QString EditRefusal(qint32 entitaId, const QVariant &autor);
    QString EditRefusal(qint32 entitaId, const TDataSet *dataSet);
    // Why the user may not delete a record of the entity; empty when he may.
    QString DeleteRefusal(qint32 entitaId);
    // Guards: return when allowed; else an error box with the refusal, then EAbort.
    void CheckInsert(qint32 entitaId);
    void CheckEdit(qint32 entitaId, TDataSet *dataSet);
    void CheckDelete(qint32 entitaId);
    // A function right of the entity (102 "změnit", ...).
    void CheckFunction(qint32 entitaId, qint32 rightId);
    // Why the user may not use it, in the guard's words; empty when he may.
    QString FunctionRefusal(qint32 entitaId, qint32 rightId);
    // Level (index of the level image) and text of an entity's rights in a unit; the common
    // settings are (1, 0).
    std::pair<int, QString> GetRightsSummary(qint32 firmaId, int druh, const TAccessEntity &entity);
    int GetRightsLevel(qint32 firmaId, int druh, const TAccessEntity &entity);
    QString GetRightsText(qint32 firmaId, int druh, const TAccessEntity &entity);
    int GetRightsLevelForCurrent(const TAccessEntity &entity);
    QString GetRightsTextForCurrent(const TAccessEntity &entity);
    bool HasAllRights(qint32 firmaId, const TAccessEntity &entity);
    bool HasAnyRight(qint32 firmaId, const TAccessEntity &entity);
    const std::map<qint32, std::unique_ptr<TOpravneni>> &RightsCache() const { return m_rightsCache; }
    void ClearRightsCache() { m_rightsCache.clear(); }

private:
    friend class TDbUser;
    TDbUser *DbUser() const;
    void GrantPreset(qint32 firmaId, bool full);

    QString m_userName;
    QString m_displayName;
    qint32 m_pwdSign = 0;
    bool m_prihlasen = false;
    bool m_untrusted = false;
    QString m_pendingPassword;
    TIdList m_companies;
    std::map<qint32, std::unique_ptr<TOpravneni>> m_rightsCache;
    QStringList m_values;
};

class TBoUsers : public TBoList {
public:
    TBoUsers(TDbUser *db, TdbUsers *dbList);
    void Reload();
    TBoUser *GetUser(int index) { return static_cast<TBoUser *>(GetBo(index)); }
    // User names with the IDs, in list order.
    void FillNames(QStringList &names, QList<qint32> &ids);
    std::unique_ptr<TBoUser> FindByName(const QString &name);

private:
    TdbUsers *m_dbUsers;
};

// One log-on through the dialog: a name and a password, three attempts. A success replaces the
// current user of the application object by the user read in and logs it on; every failure
// and a cancel leave the current user logged off.
class TLogOn {
public:
    enum TResult { Success, TryAgain, Failed };
    explicit TLogOn(int attempts = 3) : m_attempts(attempts) {}
    // The name is compared as typed (the index may find it in another letter case); an unknown
    // name and a wrong password are not told apart and each takes one attempt.
    TResult Try(const QString &userName, const QString &password);
    void Cancel();
    int AttemptsLeft() const { return m_attempts; }
    // Given to the user read in (its later changes of rights).
    std::function<void()> OnChange;

private:
    int m_attempts;
};

// The log-on of the program: the administrator without a dialog while log-on is off, else the
// log-on window when the forms framework registered one. endOnFailure: the caller ends the
// program when nobody is logged on afterwards (the start of a run); userName: the name to offer.
// Whether a user is logged on.
bool PrihlaseniUzivatele(bool endOnFailure, const QString &userName = QString());
