/*
 * Stores the program's users with their units and rights, checks passwords and carries out the
 * log-on. A TBoUser holds one user in memory and hands loading and saving to TDbUser, which works
 * on three tables: the users, their units and their rights. Each row carries a signature over its
 * values, checked when it is read and made anew when it is written. Signatures and password traces
 * depend on a seed from the program parameters, so a change of seed needs ReSignAll. Rights are
 * read per unit on first use and cached; saving writes back just the sets marked Modified. TLogOn
 * replaces the application's current user after a successful check.
 */
#include "system/Users.h"

#include "lib/Environment.h"
#include "lib/FilePaths.h"
#include "lib/WaitCursor.h"
#include "platform/core/Application.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TSession.h"
#include "platform/db/TTable.h"
#include "system/AccessRights.h"
#include "system/CreateTables.h"
#include "system/FolderLayout.h"
#include "system/GlobalTransaction.h"
#include "system/Logging.h"
#include "system/PrgParam.h"
#include "system/RecordSignature.h"
#include "system/Sessions.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"
#include "system/TableDefinitions.h"
#include "system/TblInfo.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QtEndian>

#include <sodium.h>

namespace {

const QString kUsr = QStringLiteral("GUSR.DB");
const QString kUsrFi = QStringLiteral("GUSRFI.DB");
const QString kUsrRi = QStringLiteral("GUSRRI.DB");
// The global key counters; the users' row (named after their table) holds the next user ID.
const QString kKlice = QStringLiteral("GKlice.DB");
const QString kUsersRowID = QStringLiteral("ID");
const QString kUserName = QStringLiteral("UserName");
const QString kDisplayName = QStringLiteral("DisplayName");
const QString kPohledy = QStringLiteral("Pohledy");
const QString kPwdSign = QStringLiteral("PwdSign");
const QString kUserID = QStringLiteral("UserID");
const QString kFirmaID = QStringLiteral("FirmaID");
const QString kEntitaID = QStringLiteral("EntitaID");
const QString kRightID = QStringLiteral("RightID");
const QString kRightState = QStringLiteral("RightState");
const QString kKdyEdit = QStringLiteral("KdyEdit");
const QString kSign = QStringLiteral("Sign");

QString tablePath(const QString &name) {
    return JoinPath(SharedGlobalFolder(), name);
}

// One table of the shared global folder, open.
class UserTable {
public:
    explicit UserTable(const QString &name) {
        m_table.SetTableName(tablePath(name));
        m_table.Open();
    }
    TTable *operator->() { return &m_table; }
    TTable &table() { return m_table; }
    TField *f(const QString &name) { return m_table.FieldByName(name); }
    qint32 i(const QString &name) { return f(name)->AsInteger(); }
    QDateTime dt(const QString &name) { return f(name)->AsDateTime().toQDateTime(); }
    // Cut to the field's size, as the table keeps it.
    void setText(const QString &name, const QString &text) {
        TField *field = f(name);
        field->SetAsString(field->Size() > 0 && field->DataType() == ftString ? text.left(field->Size())
                                                                              : text);
    }
    // The key may be shorter than the table's: {user} covers all rows of that user, {user, unit}
    // those of one unit. The loop never calls Next, because Delete itself moves on to the
    // following row.
    void deleteRange(const QVariantList &key) {
        m_table.SetRange(key, key);
        m_table.First();
        while (!m_table.Eof())
            m_table.Delete();
        m_table.CancelRange();
    }

private:
    TTable m_table;
};

// The writes of one user, or of a re-sealing, in one transaction of the shared global folder.
using UsersTransaction = TGlobalTransaction;

// Now, to the second: the signature sees whole seconds, so the stored time must not round
// across one.
QDateTime editTime() {
    // For example 12:30:15.734 becomes 12:30:15.000.
    QDateTime now = ApplicationNow();
    return now.addMSecs(-now.time().msec());
}

// This list and the two below fix which values are sealed and in what order. Writing, checking and
// re-sealing all go through them; a changed order or an added value would make the stored
// signatures fail.
QVariantList userValues(qint32 id, const QString &name, const QString &display, qint32 pwdSign,
                        const QDateTime &kdy) {
    return {id, name, display, pwdSign, kdy};
}
QVariantList firmaValues(qint32 firmaId, qint32 userId, const QDateTime &kdy) {
    return {firmaId, userId, kdy};
}
QVariantList rightValues(qint32 userId, qint32 firmaId, qint32 entitaId, qint32 rightId, int state,
                         const QDateTime &kdy) {
    // Only the low seven bits count, so 129 is sealed as 1. SaveUser stores the state cut the same
    // way.
    return {userId, firmaId, entitaId, rightId, state & 0x7F, kdy};
}

// Over the joined texts: its input is fixed, and stored password traces are masked with it.
qint32 passwordMask(qint32 userId, qint32 seed) {
    return JoinedTextSignature(QVariantList{kPwdSign, userId}, seed);
}

// The first 32 bits of Argon2id over the password, salted with the user's ID.
qint32 passwordTrace(const QString &password, qint32 userId) {
    // sodium_init gives 1 when the library is already running, so only a negative result is a
    // failure.
    if (sodium_init() < 0)
        throw Exception(QStringLiteral("Knihovnu pro otisky hesel nelze spustit."));
    // The salt is a hash of a fixed text and the ID, so it need not be stored, and two users with
    // the same password get different traces. Changing the text or the ID makes existing traces
    // unusable.
    unsigned char salt[crypto_pwhash_SALTBYTES];
    const QByteArray context = QByteArrayLiteral("Varnel.GUSR.") + QByteArray::number(userId);
    crypto_generichash(salt, sizeof salt, reinterpret_cast<const unsigned char *>(context.constData()),
                       std::size_t(context.size()), nullptr, 0);
    QByteArray utf8 = password.toUtf8();
    unsigned char out[16];
    const int rc = crypto_pwhash(out, sizeof out, utf8.constData(), std::size_t(utf8.size()), salt,
                                 crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                                 crypto_pwhash_ALG_ARGON2ID13);
    // Wiped before the result is looked at, so the plain bytes do not stay in this buffer on
    // failure either.
    sodium_memzero(utf8.data(), std::size_t(utf8.size()));
    if (rc != 0)
        throw Exception(QStringLiteral("Pro výpočet otisku hesla není dost paměti."));
    // A fixed byte order keeps the stored number the same on every machine: the bytes 00 00 01 02
    // always give 258.
    return qFromBigEndian<qint32>(out);
}

// Zero is reserved for "no password", so a computed signature that happens to be 0 is moved to 1.
qint32 nonZero(qint32 sign) {
    return sign == 0 ? 1 : sign;
}

qint32 currentSeed() {
    return SystemApp().PrgParam().DataSecondOfDay();
}

} // namespace

const QString &SpravceName() {
    static const QString name = QStringLiteral("Správce");
    return name;
}

// ---- passwords -------------------------------------------------------------------------------

qint32 PasswordSignature(const QString &password, qint32 userId, qint32 seed) {
    // An empty password is stored as plain 0, without trace or mask. That is why HasHeslo can
    // compare with 0, and why CheckPassword accepts an empty text for such a user.
    if (password.isEmpty())
        return 0;
    return nonZero(passwordTrace(password, userId) ^ passwordMask(userId, seed));
}

qint32 PasswordSignature(const QString &password, qint32 userId) {
    return PasswordSignature(password, userId, currentSeed());
}

qint32 ReMaskPwdSign(qint32 pwdSign, qint32 userId, qint32 oldSeed, qint32 newSeed) {
    if (pwdSign == 0)
        return 0;
    // XOR with the old mask takes it off, XOR with the new one puts that on, all without the
    // password. In bits: trace 1100 under old mask 1010 is stored as 0110; with new mask 0001 the
    // result is 1101, which is 1100 XOR 0001.
    return nonZero(pwdSign ^ passwordMask(userId, oldSeed) ^ passwordMask(userId, newSeed));
}

// ---- TOpravneni ------------------------------------------------------------------------------

QString TOpravneni::MakeKey(qint32 entitaId, qint32 rightId) {
    // The dot keeps the pairs apart: 1 and 23 give "1.23", 12 and 3 give "12.3". SaveUser splits
    // the key at the dot again, so the two must change together.
    return QString::number(entitaId) + u'.' + QString::number(rightId);
}

// Modified is set only by a real change. SaveUser skips unmodified sets, so setting a state to
// what it already is causes no writing.
void TOpravneni::SetState(qint32 entitaId, qint32 rightId, int state) {
    const QString key = MakeKey(entitaId, rightId);
    const auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        m_entries.insert(key, state);
        Modified = true;
    } else if (it.value() != state) {
        it.value() = state;
        Modified = true;
    }
}

void TOpravneni::Remove(qint32 entitaId, qint32 rightId) {
    if (m_entries.remove(MakeKey(entitaId, rightId)) > 0)
        Modified = true;
}

// Without an entry the state is 1 and the result false, so a caller can tell a default from a
// stored 1.
bool TOpravneni::GetState(qint32 entitaId, qint32 rightId, int &state) const {
    const auto it = m_entries.constFind(MakeKey(entitaId, rightId));
    state = it == m_entries.cend() ? 1 : it.value();
    return it != m_entries.cend();
}

// Passing true makes SaveUser write the copy even though nobody changed it, as is needed when
// rights go to another user.
std::unique_ptr<TOpravneni> TOpravneni::Clone(bool modified) const {
    auto copy = std::make_unique<TOpravneni>(FirmaID);
    copy->m_entries = m_entries;
    copy->Modified = modified;
    return copy;
}

// ---- TDbUser ---------------------------------------------------------------------------------

namespace {

// The next user ID the key counters keep; 0 without their table or the users' row (data of
// an installation that never deleted its newest user: MAX + 1 holds there).
qint32 counterNextId() {
    if (!Session().TableFileExists(tablePath(kKlice)))
        return 0;
    UserTable t(kKlice);
    return t->FindKey({kUsr}) ? std::max(t.i(QStringLiteral("DalsiHodnota")), 0) : 0;
}

// Keeps the number given to a user (or held by one deleted now) from being given again: the
// counter never goes down. Written in the caller's transaction of the shared global folder.
void keepIdGiven(qint32 id) {
    // The counter holds the next free number: for ID 7 it must be at least 8, and a higher one is
    // left alone. Without the counter table nothing is recorded.
    if (!Session().TableFileExists(tablePath(kKlice)) || id + 1 <= counterNextId())
        return;
    UserTable t(kKlice);
    if (t->FindKey({kUsr})) {
        t->Edit();
    } else {
        t->Append();
        t.f(QStringLiteral("Nazev"))->SetAsString(kUsr);
    }
    t.f(QStringLiteral("DalsiHodnota"))->SetAsInteger(id + 1);
    t->Post();
}

} // namespace

qint32 TDbUser::NewId() {
    UserTable t(kUsr);
    t->Last();
    if (t->IsEmpty())
        return 1;
    // The larger of two candidates wins: with 7 as the highest stored ID and a counter of 10 the
    // new user gets 10, so the numbers of deleted users are not reused. The table is open on its
    // primary index, so the last row has the highest ID.
    return std::max(std::max(t.i(kUsersRowID), 0) + 1, counterNextId());
}

namespace {

// The user logged on now; 0 while nobody is.
qint32 loggedOnId() {
    const TBoUser &current = SystemApp().BoUser();
    return current.Prihlasen() ? current.ID() : 0;
}

// What the right to change users (102 on the users manager) guards: another user's names and
// any rights given.
void checkMayChangeUsers() {
    const TAccessEntity *users = EntityTree().FindById(EntitaUzivatele);
    // An entity that is not in the tree refuses as well, so the check never passes for lack of a
    // definition.
    if (!users || !CurrentUserHasRight(*users, RightZmenit))
        throw EUserRefused(NoRightMessage(RightZmenit, users ? users->GetCaption() : QString()));
}

// The rules of a change of a stored user's names: the administrator keeps its user name, and
// another user's names are changed only by a user who may change users.
void checkRename(qint32 id, const QString &storedName, const QString &storedDisplay, const QString &name,
                 const QString &display) {
    if (name == storedName && display == storedDisplay)
        return;
    if (storedName == SpravceName() && name != storedName)
        throw EUserRefused(QStringLiteral("Systémového uživatele %1 nelze přejmenovat.").arg(SpravceName()));
    // Users may change their own names without the right to change users. The administrator's user
    // name was already dealt with above, so this does not open it.
    if (id == loggedOnId())
        return;
    checkMayChangeUsers();
}

} // namespace

void TDbUser::DeleteId(qint32 id) {
    // The whole deletion is one transaction. A refusal throws before Commit is reached, and the
    // inner block ends the life of the users table object before the commit.
    UsersTransaction tx;
    {
        UserTable users(kUsr);
        const bool found = users->FindKey({id});
        if (found && users.f(kUserName)->AsString() == SpravceName())
            throw EUserRefused(QStringLiteral("Systémového uživatele %1 nelze smazat.").arg(SpravceName()));
        if (id != 0 && id == loggedOnId())
            throw EUserRefused(QStringLiteral("Přihlášeného uživatele nelze smazat."));
        if (found) {
            // Recorded before the row goes, in the same transaction, since afterwards MAX + 1
            // could give this number out again.
            keepIdGiven(id);
            users->Delete();
        }
        // Rights and units are removed even when the user row was not found, which clears rows
        // left without a user.
        UserTable(kUsrRi).deleteRange({id});
        UserTable(kUsrFi).deleteRange({id});
    }
    tx.Commit();
}

std::unique_ptr<TTblInfo> TDbUser::GetTblInfo() {
    // The definition is dereferenced unchecked, so the users table must stay among the system's
    // table definitions.
    return TblInfoOf(*FindTableDefinition(kUsr));
}

bool TDbUser::TablesExist() {
    for (const QString &name : {kUsr, kUsrRi, kUsrFi})
        if (!Session().TableFileExists(tablePath(name)))
            return false;
    return true;
}

void TDbUser::CreateTables() {
    CreateMissingTables(DatabasePath(), {kUsrRi, kUsrFi, kUsr});
}

bool TDbUser::IsUserTableEmpty() {
    UserTable t(kUsr);
    return t->IsEmpty();
}

// The fields are filled before the signature is tested, so after false the user may still carry
// the row's contents. Untrusted tells the two causes apart: it is set when the user row itself
// fails, and stays false when only a unit row does.
bool TDbUser::TakeUserRow(TTable &table, TBoUser &user) {
    user.SetID(table.FieldByName(kUsersRowID)->AsInteger());
    user.m_userName = table.FieldByName(kUserName)->AsString();
    user.m_displayName = table.FieldByName(kDisplayName)->AsString();
    user.m_values = table.FieldByName(kPohledy)->AsString().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    user.m_pwdSign = table.FieldByName(kPwdSign)->AsInteger();
    const QDateTime kdy = table.FieldByName(kKdyEdit)->AsDateTime().toQDateTime();
    if (RecordSignature(userValues(user.ID(), user.m_userName, user.m_displayName, user.m_pwdSign, kdy)) !=
        table.FieldByName(kSign)->AsInteger()) {
        qCWarning(lcSystem) << "user row fails its signature" << user.ID();
        user.m_untrusted = true;
        return false;
    }
    return LoadCompanies(user.ID(), user.m_companies);
}

bool TDbUser::Exists(qint32 id) {
    UserTable t(kUsr);
    return t->FindKey({id});
}

bool TDbUser::LoadUserById(TBoUser &user) {
    // Cached rights belong to the state before the load; without this RightsFor would go on
    // handing them out.
    user.m_rightsCache.clear();
    user.m_userName.clear();
    user.m_displayName.clear();
    user.m_untrusted = false;
    UserTable t(kUsr);
    return t->FindKey({user.ID()}) && TakeUserRow(t.table(), user);
}

bool TDbUser::LoadUserByName(TBoUser &user) {
    user.m_rightsCache.clear();
    user.m_displayName.clear();
    user.m_untrusted = false;
    // The ID stays 0 when the name is not found, which tells callers of FindByName that there is
    // no such user. The user name is kept, being the search key.
    user.SetID(0);
    UserTable t(kUsr);
    t->SetIndexName(QStringLiteral("ixUserName"));
    return t->FindKey({user.m_userName}) && TakeUserRow(t.table(), user);
}

bool TDbUser::LoadCompanies(qint32 userId, TIdList &companies) {
    companies.Clear();
    bool ok = true;
    UserTable t(kUsrFi);
    t->SetRange({userId}, {userId});
    for (t->First(); !t->Eof(); t->Next()) {
        const qint32 firmaId = t.i(kFirmaID);
        if (RecordSignature(firmaValues(firmaId, userId, t.dt(kKdyEdit))) == t.i(kSign)) {
            companies.Add(firmaId);
        } else {
            qCWarning(lcSystem) << "unit row of a user fails its signature" << userId << firmaId;
            // A bad row is left out and the reading goes on, so the list holds the units whose
            // signature fits while the result reports the failure. LoadRights, by contrast, stops
            // at the first bad row.
            ok = false;
        }
    }
    return ok;
}

bool TDbUser::LoadRights(qint32 userId, TOpravneni &rights) {
    UserTable t(kUsrRi);
    t->SetRange({userId, rights.FirmaID}, {userId, rights.FirmaID});
    for (t->First(); !t->Eof(); t->Next()) {
        const qint32 entita = t.i(kEntitaID);
        const qint32 right = t.i(kRightID);
        const int state = t.i(kRightState);
        if (RecordSignature(rightValues(userId, rights.FirmaID, entita, right, state, t.dt(kKdyEdit))) !=
            t.i(kSign)) {
            // Fewer rights, never more: this row and the rest are left out.
            qCWarning(lcSystem) << "rights row fails its signature" << userId << rights.FirmaID << entita
                                << right;
            return false;
        }
        rights.SetState(entita, right, state & 0x7F);
    }
    return true;
}

// Writes the user row first, then replaces the unit rows, then the changed sets of rights, all in
// one transaction and with one edit time. Returns the ID of the row, which is new for a user that
// had none. TBoUser::Save takes over that ID.
qint32 TDbUser::SaveUser(TBoUser &user) {
    const WaitCursor wait;
    try {
        UsersTransaction tx;
        qint32 rowId = 0;
        {
            rowId = user.HasID() ? user.ID() : NewId();
            qint32 pwdSign = user.m_pwdSign;
            // A new user's password could not be salted with its final ID before now, so its
            // signature is computed here from the kept text.
            if (!user.m_pendingPassword.isEmpty())
                pwdSign = PasswordSignature(user.m_pendingPassword, rowId);
            const QDateTime kdy = editTime();
            UserTable t(kUsr);
            const QString name = user.m_userName.trimmed();
            // All rows are walked because the comparison ignores case: "jana " is refused when
            // another user is stored as "Jana". The user's own row is passed over, so saving
            // without a rename is no duplicate.
            for (t->First(); !t->Eof(); t->Next())
                if (t.i(kUsersRowID) != rowId &&
                    t.f(kUserName)->AsString().compare(name, Qt::CaseInsensitive) == 0)
                    throw EDuplicateUserName();
            // Whether the row exists decides, not whether the user had an ID: a user whose row is
            // gone is added again under the same ID.
            if (t->FindKey({rowId})) {
                checkRename(rowId, t.f(kUserName)->AsString(), t.f(kDisplayName)->AsString(), user.m_userName,
                            user.m_displayName);
                t->Edit();
            } else {
                t->Append();
                t.f(kUsersRowID)->SetAsInteger(rowId);
                keepIdGiven(rowId);
            }
            t.setText(kUserName, user.m_userName);
            t.setText(kDisplayName, user.m_displayName);
            t.f(kPohledy)->SetAsString(user.m_values.join(QStringLiteral("\r\n")));
            t.f(kPwdSign)->SetAsInteger(pwdSign);
            t.f(kKdyEdit)->SetAsDateTime(TDateTime::fromQDateTime(kdy));
            // Signed over what the row holds (texts cut to their fields).
            t.f(kSign)->SetAsInteger(RecordSignature(
                userValues(rowId, t.f(kUserName)->AsString(), t.f(kDisplayName)->AsString(), pwdSign, kdy)));
            t->Post();
            user.m_pwdSign = pwdSign;

            UserTable fi(kUsrFi);
            // The units are replaced as a whole, which also removes those taken from the user
            // since the last save.
            fi.deleteRange({rowId});
            for (int i = 0; i < user.m_companies.Count(); ++i) {
                const qint32 firmaId = user.m_companies.GetId(i);
                fi->Append();
                fi.f(kUserID)->SetAsInteger(rowId);
                fi.f(kFirmaID)->SetAsInteger(firmaId);
                fi.f(kKdyEdit)->SetAsDateTime(TDateTime::fromQDateTime(kdy));
                fi.f(kSign)->SetAsInteger(RecordSignature(firmaValues(firmaId, rowId, kdy)));
                fi->Post();
            }

            UserTable ri(kUsrRi);
            for (const auto &[firmaId, rights] : user.m_rightsCache) {
                // Sets that were only read match their rows already. Those rows keep their earlier
                // edit time and signature.
                if (!rights->Modified)
                    continue;
                // Deleting first makes removed entries disappear; a modified set without entries
                // leaves the user no rights rows for that unit.
                ri.deleteRange({rowId, rights->FirmaID});
                for (auto it = rights->Entries().cbegin(); it != rights->Entries().cend(); ++it) {
                    // The key "12.102" has its dot at 2 and gives entity 12 and right 102.
                    const qsizetype dot = it.key().indexOf(u'.');
                    const qint32 entita = it.key().left(dot).trimmed().toInt();
                    const qint32 right = it.key().mid(dot + 1).trimmed().toInt();
                    const int state = it.value() & 0x7F;
                    ri->Append();
                    ri.f(kUserID)->SetAsInteger(rowId);
                    ri.f(kFirmaID)->SetAsInteger(rights->FirmaID);
                    ri.f(kEntitaID)->SetAsInteger(entita);
                    ri.f(kRightID)->SetAsInteger(right);
                    ri.f(kRightState)->SetAsInteger(state);
                    ri.f(kKdyEdit)->SetAsDateTime(TDateTime::fromQDateTime(kdy));
                    ri.f(kSign)->SetAsInteger(
                        RecordSignature(rightValues(rowId, rights->FirmaID, entita, right, state, kdy)));
                    ri->Post();
                }
            }
        }
        tx.Commit();
        return rowId;
    } catch (const Exception &e) {
        // Logged and passed on unchanged, so callers still see the exact type, such as
        // EDuplicateUserName.
        qCWarning(lcSystem) << "user not saved" << user.m_userName << e.Message();
        throw;
    }
}

// ---- TdbUsers --------------------------------------------------------------------------------

std::unique_ptr<TIdList> TdbUsers::GetIdList() {
    auto ids = std::make_unique<TIdList>();
    UserTable t(kUsr);
    for (t->First(); !t->Eof(); t->Next())
        ids->Add(t.i(kUsersRowID));
    return ids;
}

namespace {

// The sealed values of the current row of GUSR, GUSRFI or GUSRRI.
QVariantList sealedValues(const QString &table, UserTable &t) {
    // Must give the same values as SaveUser sealed, read back from the row; a difference would
    // make good rows look false.
    if (table == kUsr)
        return userValues(t.i(kUsersRowID), t.f(kUserName)->AsString(), t.f(kDisplayName)->AsString(),
                          t.i(kPwdSign), t.dt(kKdyEdit));
    if (table == kUsrFi)
        return firmaValues(t.i(kFirmaID), t.i(kUserID), t.dt(kKdyEdit));
    return rightValues(t.i(kUserID), t.i(kFirmaID), t.i(kEntitaID), t.i(kRightID), t.i(kRightState),
                       t.dt(kKdyEdit));
}

// Walks the rows of the three tables that exist; `visit(table, rows)` sees each row current.
template <class Visit> void forEachUserRow(Visit visit) {
    // A visitor that returns false ends the whole walk, not just the current table.
    for (const QString &name : {kUsr, kUsrFi, kUsrRi}) {
        if (!Session().TableFileExists(tablePath(name)))
            continue;
        UserTable t(name);
        for (t->First(); !t->Eof(); t->Next())
            if (!visit(name, t))
                return;
    }
}

} // namespace

// Call it after the program parameters hold the new seed, because that one is read from them; the
// old seed comes from the caller. The edit times stay as they are.
void TdbUsers::ReSignAll(qint32 oldSeed) {
    const qint32 seed = currentSeed();
    forEachUserRow([&](const QString &table, UserTable &t) {
        const QVariantList values = sealedValues(table, t);
        const qint32 seal = t.i(kSign);
        // A row sealed the former way is taken once more here, by the rule it was sealed under.
        if (RecordSignature(values, oldSeed) != seal && JoinedTextSignature(values, oldSeed) != seal)
            return true; // untrusted before, untrusted after
        t->Edit();
        QVariantList sealed = values;
        if (table == kUsr) {
            // The password signature is masked with the seed too and is itself one of the sealed
            // values. It has to be changed first and the values read again, or the new seal would
            // cover the old number.
            const qint32 newPwd = ReMaskPwdSign(t.i(kPwdSign), t.i(kUsersRowID), oldSeed, seed);
            t.f(kPwdSign)->SetAsInteger(newPwd);
            sealed = sealedValues(table, t);
        }
        t.f(kSign)->SetAsInteger(RecordSignature(sealed, seed));
        t->Post();
        return true;
    });
}

bool TdbUsers::HasJoinedTextSeals() {
    const qint32 seed = currentSeed();
    bool found = false;
    forEachUserRow([&](const QString &table, UserTable &t) {
        const QVariantList values = sealedValues(table, t);
        const qint32 seal = t.i(kSign);
        // Counts a row only if the present rule fails and the former one fits. A row that fits
        // neither is simply untrusted and does not give true. The first hit stops the walk.
        found = RecordSignature(values, seed) != seal && JoinedTextSignature(values, seed) == seal;
        return !found;
    });
    return found;
}

// ---- TBoUser ---------------------------------------------------------------------------------

TBoUser::TBoUser(TDb *db) : TBo(db) {}

TBoUser::~TBoUser() = default;

TDbUser *TBoUser::DbUser() const {
    // The cast gives null both for a missing database object and for one of another type, so
    // either ends in the exception.
    auto *db = dynamic_cast<TDbUser *>(Db());
    if (!db)
        throw EAssertionFailed(QStringLiteral("Uzivatel nema databazovy objekt uzivatelu"));
    return db;
}

bool TBoUser::Load() {
    return DbUser()->LoadUserById(*this);
}

bool TBoUser::LoadByName() {
    return DbUser()->LoadUserByName(*this);
}

qint32 TBoUser::Save() {
    const qint32 id = DbUser()->SaveUser(*this);
    // Reached only after a successful save. The row has just been sealed, so the user counts as
    // trusted again; after an exception the pending password is still there for another try.
    SetID(id);
    m_untrusted = false;
    m_pendingPassword.clear();
    return id;
}

bool TBoUser::CanDelete() const {
    // Tells beforehand what DeleteId would refuse: the administrator and the user logged on. A
    // user not yet saved has ID 0 and may go.
    return !IsSpravce() && (ID() == 0 || ID() != loggedOnId());
}

void TBoUser::SetPassword(const QString &password) {
    // For a new user this is salted with ID 0, which is enough for CheckPassword until the save;
    // SaveUser then computes it again with the real ID.
    m_pwdSign = PasswordSignature(password, ID());
    // The salt needs the ID, which a new user gets only when it is saved.
    m_pendingPassword = HasID() ? QString() : password;
}

bool TBoUser::CheckPassword(const QString &password) const {
    // When the user row fails its signature, its password number proves nothing, so even a
    // matching password is refused.
    if (m_untrusted)
        return false;
    return PasswordSignature(password, ID()) == m_pwdSign;
}

void TBoUser::SetPrihlasen(bool value) {
    if (m_prihlasen == value)
        return;
    // Set before the session is opened, because GetIniFileName depends on it: otherwise the
    // session would get the file of the logged-off state.
    m_prihlasen = value;
    // Only the application's current user opens and closes the session. Other objects, such as a
    // copy filled by Assign, just change their flag and report it.
    if (HasSystemApp() && &SystemApp().BoUser() == this) {
        if (value)
            SystemApp().PrgParam().OpenSession(ID(), m_userName, GetIniFileName());
        else
            SystemApp().PrgParam().CloseSession();
    }
    DoChange();
}

void TBoUser::DoChange() {
    if (OnChange)
        OnChange();
}

bool TBoUser::HasHeslo() {
    // The administrator's password decides for everybody whether a log-on is asked for. An
    // administrator row that fails its signature counts as having one, so spoiling the row does
    // not remove the question.
    if (IsSpravce())
        return m_untrusted || m_pwdSign != 0;
    TBoUser admin(Db());
    admin.SetID(1);
    admin.Load();
    return admin.Untrusted() || admin.PwdSign() != 0;
}

bool TBoUser::LogOnAsAdmin() {
    SetID(1);
    // Loading leaves the password number alone when no row is found, so an earlier one must not
    // remain.
    m_pwdSign = 0;
    const bool loaded = Load();
    // The unit rows do not matter here; the user row must be there and hold.
    if (m_untrusted || m_userName.isEmpty()) {
        if (!loaded)
            qCWarning(lcSystem) << "administrator cannot be logged on without a dialog";
        return false;
    }
    SetPrihlasen(true);
    return true;
}

// Only fills the object; the caller has to save it. In an empty users table NewId gives it ID 1,
// the one LogOnAsAdmin and HasHeslo look for.
void TBoUser::MakeDefaultAdmin() {
    m_userName = SpravceName();
    // The person's full name from the system's user entry; none rather than the login name.
    m_displayName = GetRegisteredOwner();
    m_values.clear();
    m_rightsCache.clear();
    m_companies.Clear();
    m_pwdSign = 0;
    GrantFullRights(kFirmaSpolecne);
}

QString TBoUser::GetIniFileName() const {
    // The user "Jana" gets "VarnelJana.ini" while logged on; logged off, everybody shares
    // "Varnel.ini". Characters of the name are escaped because it becomes part of a file name.
    const QString name = QStringLiteral("Varnel") +
                         (m_prihlasen ? EscapeFileNameChars(m_userName) : QString()) + QStringLiteral(".ini");
    return JoinPath(SystemApp().PrgParam().GetNetRootDir(), name);
}

QString TBoUser::GetValue(const QString &name) const {
    // The "=" belongs to the prefix, so asking for "Size" does not find "SizeMax=3". The first
    // fitting line wins, and a missing name gives an empty text.
    const QString prefix = name + u'=';
    for (const QString &line : m_values)
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return line.mid(prefix.size());
    return {};
}

// Neither name nor value may contain a CR LF pair: SaveUser joins the lines with it and loading
// splits them there.
void TBoUser::SetValue(const QString &name, const QString &value) {
    const QString prefix = name + u'=';
    for (QString &line : m_values)
        if (line.startsWith(prefix, Qt::CaseInsensitive)) {
            line = prefix + value;
            return;
        }
    m_values << prefix + value;
}

// Takes the rights of the listed units and of the shared unit, each marked modified so that a save
// writes them for this user. The other user must be a different object, since this one's lists are
// emptied before the copying starts.
void TBoUser::TakeRightsFrom(TBoUser &other) {
    m_rightsCache.clear();
    m_companies.Clear();
    for (int i = 0; i < other.m_companies.Count(); ++i) {
        const qint32 firmaId = other.m_companies.GetId(i);
        m_companies.Add(firmaId);
        AddRights(other.RightsFor(firmaId).Clone(true));
    }
    AddRights(other.RightsFor(kFirmaSpolecne).Clone(true));
}

void TBoUser::MakeCopyOf(TBoUser &source) {
    // Checked before anything changes, so a refusal leaves this user as it was. ID and password
    // are not taken from the source.
    checkMayChangeUsers();
    m_userName = QStringLiteral("Kopie ") + source.UserName();
    m_displayName = QStringLiteral("Kopie ") + source.DisplayName();
    TakeRightsFrom(source);
}

void TBoUser::Assign(TBoUser &other) {
    TakeRightsFrom(other);
    SetID(other.ID());
    m_userName = other.m_userName;
    m_displayName = other.m_displayName;
    m_pwdSign = other.m_pwdSign;
    // A new user's password waits for the ID that salts it: the copy that is saved needs it.
    m_pendingPassword = other.m_pendingPassword;
    m_untrusted = other.m_untrusted;
    // Comes after ID and name, since it may open a session with them. The handler is copied last,
    // so this change is still reported to the previous one.
    SetPrihlasen(other.m_prihlasen);
    OnChange = other.OnChange;
}

void TBoUser::StampUID(TDataSet *dataSet) const {
    if (TField *uid = dataSet->FindField(QStringLiteral("UID")))
        uid->SetAsInteger(ID());
}

// The reference points into the cache. It ends when the cache is cleared by a load or when
// AddRights puts another set in for the same unit. A user without an ID starts with an empty set.
TOpravneni &TBoUser::RightsFor(qint32 firmaId) {
    const auto it = m_rightsCache.find(firmaId);
    if (it != m_rightsCache.end())
        return *it->second;
    auto rights = std::make_unique<TOpravneni>(firmaId);
    if (HasID())
        DbUser()->LoadRights(ID(), *rights);
    // Loading fills the set through SetState, which marks it modified; without the reset each look
    // at the rights would make the next save rewrite them.
    rights->Modified = false;
    TOpravneni &ref = *rights;
    m_rightsCache[firmaId] = std::move(rights);
    return ref;
}

void TBoUser::AddRights(std::unique_ptr<TOpravneni> rights) {
    const qint32 firmaId = rights->FirmaID;
    m_rightsCache[firmaId] = std::move(rights);
}

void TBoUser::GrantPreset(qint32 firmaId, bool full) {
    // The shared unit is never listed among the user's units; TakeRightsFrom therefore copies its
    // rights separately.
    if (firmaId != kFirmaSpolecne)
        m_companies.Add(firmaId);
    auto rights = std::make_unique<TOpravneni>(firmaId);
    if (HasSystemApp() && SystemApp().RightsPreset)
        SystemApp().RightsPreset(*rights, full);
    // Forced so that a save replaces the stored rights even when the preset added nothing. The set
    // starts empty, so earlier rights for the unit are replaced, not merged.
    rights->Modified = true;
    AddRights(std::move(rights));
}

void TBoUser::GrantFullRights(qint32 firmaId) {
    GrantPreset(firmaId, true);
}

void TBoUser::GrantDefaultRights(qint32 firmaId) {
    GrantPreset(firmaId, false);
}

void TBoUser::GrantMadeUnit(qint32 firmaId) {
    // Nothing to do for a user without an ID, or for one whose right covers all units anyway.
    if (!HasID() || HasRight(EntitaSpravceFirem, RightAccessForAll))
        return;
    GrantFullRights(firmaId);
    if (Save() <= 0)
        qCWarning(lcSystem) << "rights on a new unit not saved for" << UserName();
}

// ---- TBoUsers --------------------------------------------------------------------------------

TBoUsers::TBoUsers(TDbUser *db, TdbUsers *dbList)
    : TBoList(BoFactory<TBoUser>(), dbList, db), m_dbUsers(dbList) {}

void TBoUsers::Reload() {
    Clear();
    const std::unique_ptr<TIdList> ids = m_dbUsers->GetIdList();
    for (int i = 0; i < ids->Count(); ++i)
        Add(ids->GetId(i));
}

// The two lists run in parallel: names[i] belongs to ids[i].
void TBoUsers::FillNames(QStringList &names, QList<qint32> &ids) {
    names.clear();
    ids.clear();
    for (int i = 0; i < Count(); ++i) {
        TBoUser *user = GetUser(i);
        names << user->UserName();
        ids << user->ID();
    }
}

// Never returns null. An unknown name is recognised by the ID 0 of the returned user, which the
// caller owns.
std::unique_ptr<TBoUser> TBoUsers::FindByName(const QString &name) {
    auto user = std::make_unique<TBoUser>(Db());
    user->SetUserName(name);
    user->LoadByName();
    return user;
}

// ---- log-on ----------------------------------------------------------------------------------

TLogOn::TResult TLogOn::Try(const QString &userName, const QString &password) {
    TSystemApp &app = SystemApp();
    auto user = std::make_unique<TBoUser>(&app.DbUser());
    user->SetUserName(userName);
    // The name must also agree in letter case, whatever the index search accepted. A unit row with
    // a bad signature makes LoadByName false and so refuses the log-on too.
    const bool found = user->LoadByName() && user->UserName() == userName;
    if (found && user->CheckPassword(password)) {
        const WaitCursor wait;
        user->SetOnChange(OnChange);
        // The order matters: SetPrihlasen handles the session only for the application's current
        // user. The old one must log off before it is replaced, and the new one can log on only
        // once it is in place.
        app.BoUser().SetPrihlasen(false);
        app.SetBoUser(std::move(user));
        app.BoUser().SetPrihlasen(true);
        return Success;
    }
    // A failed try logs off whoever was logged on before. Starting with 3 attempts, the results
    // are TryAgain, TryAgain, Failed; the count never goes below 0.
    app.BoUser().SetPrihlasen(false);
    m_attempts = std::max(m_attempts - 1, 0);
    return m_attempts > 0 ? TryAgain : Failed;
}

void TLogOn::Cancel() {
    SystemApp().BoUser().SetPrihlasen(false);
}

bool PrihlaseniUzivatele(bool endOnFailure, const QString &userName) {
    TSystemApp &app = SystemApp();
    // Without an administrator password the log-on happens with no dialog; otherwise the
    // registered provider asks for it.
    if (!app.BoUser().HasHeslo())
        app.BoUser().LogOnAsAdmin();
    else
        app.Providers().Logon().PrihlaseniUzivatele(endOnFailure, userName);
    // Asked from the application again, because a successful log-on puts another user object in
    // place.
    return app.BoUser().Prihlasen();
}
