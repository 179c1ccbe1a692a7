/*
 * Stores log-on sessions as table rows, lists and orders them, tells which open ones belong to a
 * run that still lives, and collects the computer's facts for a new row. A business object holds
 * its TSessionFields and hands them to the database object, which opens a table of its own for the
 * length of one call. Whether a session lives is decided outside the table, by a mark numbered
 * with the row's ID, so a session needs its ID from a save before its mark can be taken.
 */
#include "system/Sessions.h"

#include "lib/FilePaths.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "system/Logging.h"
#include "system/PrgParam.h"
#include "system/SystemApp.h"
#include "system/Users.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSysInfo>
#include <QtNetwork/QNetworkInterface>

#include <pwd.h>
#include <unistd.h>

namespace {

const QString kID = QStringLiteral("ID");

// The sessions table of the database object, open.
class SessionTable {
public:
    explicit SessionTable(TDb &db) {
        m_table.SetTableName(db.FullTableFileName());
        m_table.Open();
    }
    TTable *operator->() { return &m_table; }
    TTable &table() { return m_table; }
    TField *field(const QString &name) { return m_table.FieldByName(name); }
    // The text cut to the field's size.
    void setText(const QString &name, const QString &text) {
        // A field that reports size 0 takes the text uncut, since cutting to 0 would store
        // nothing. With a size of 38, a text of 50 characters loses its last 12.
        TField *f = field(name);
        f->SetAsString(f->Size() > 0 ? text.left(f->Size()) : text);
    }

private:
    TTable m_table;
};

// The name of the sessions' live marks: one of its own beside the sessions table's lock
// resources, so that a record lock on a session's row never meets a mark.
const QString kLiveMark = QStringLiteral("GSESSION.RUN");

// The lock file of the shared control folder, which every run of the shared data holds.
QString LiveMarkFile() {
    return AddBackslash(SystemApp().PrgParam().GetNetRootDir()) + QStringLiteral("PDOXUSRS.NET");
}

} // namespace

std::unique_ptr<TPresenceMark> TakeSessionLiveMark(qint32 id) {
    return std::make_unique<TPresenceMark>(LiveMarkFile(), kLiveMark, quint32(id));
}

bool IsSessionLive(qint32 id) {
    return TPresenceMark::IsHeld(LiveMarkFile(), kLiveMark, quint32(id));
}

int CountLiveSessions(TdbSeznamSession &list) {
    int count = 0;
    try {
        const std::unique_ptr<TIdList> ids = list.GetSessionIds(true, false);
        for (int i = 0; i < ids->Count(); ++i)
            if (IsSessionLive(ids->GetId(i)))
                ++count;
    } catch (const EDatabaseError &e) {
        qCWarning(lcSystem) << "live sessions not counted:" << e.Message();
    }
    // With three open rows of which two are held this gives 2. A table that cannot be read leaves
    // the count at 0 and gives 1, as does a table in which no mark is held.
    return std::max(count, 1);
}

// Last stands on the highest ID because the table is keyed by ID. After 41 comes 42; a last ID
// below 0 counts as 0 and is followed by 1.
qint32 TDbSession::NewId() {
    SessionTable t(*this);
    t->Last();
    return t->IsEmpty() ? 1 : std::max(t.field(kID)->AsInteger(), 0) + 1;
}

void TDbSession::DeleteId(qint32 id) {
    SessionTable t(*this);
    if (t->FindKey({id}))
        t->Delete();
}

bool TDbSession::LoadSessionRow(qint32 id, TSessionFields &f) {
    // Only the texts are cleared up front. When the row is missing, IDUser and both times keep
    // what the caller had in them, so the result must be checked before they are used.
    f.IDStanice.clear();
    f.MyPCName.clear();
    f.MyPath.clear();
    f.MyWinUser.clear();
    f.MyIPAdresa.clear();
    SessionTable t(*this);
    if (!t->FindKey({id}))
        return false;
    f.IDUser = t.field(QStringLiteral("IDUser"))->AsInteger();
    f.IDStanice = t.field(QStringLiteral("IDStanice"))->AsString().left(38);
    f.MyPCName = t.field(QStringLiteral("MyPCName"))->AsString();
    f.MyPath = t.field(QStringLiteral("MyPath"))->AsString();
    f.MyWinUser = t.field(QStringLiteral("MyWinUser"))->AsString();
    f.MyIPAdresa = t.field(QStringLiteral("MyIPAdresa"))->AsString();
    f.CasPrihlaseni = t.field(QStringLiteral("CasPrihlaseni"))->AsDateTime();
    f.CasOdhlaseni = t.field(QStringLiteral("CasOdhlaseni"))->AsDateTime();
    return true;
}

qint32 TDbSession::SaveSessionRow(qint32 id, const TSessionFields &f) {
    try {
        const qint32 rowId = id > 0 ? id : NewId();
        SessionTable t(*this);
        if (id > 0) {
            if (!t->FindKey({id}))
                return id; // the row was deleted meanwhile: there is nothing to update
            t->Edit();
        } else {
            t->Append();
            t.field(kID)->SetAsInteger(rowId);
        }
        t.field(QStringLiteral("IDUser"))->SetAsInteger(f.IDUser);
        t.setText(QStringLiteral("IDStanice"), f.IDStanice);
        t.setText(QStringLiteral("MyPCName"), f.MyPCName);
        t.setText(QStringLiteral("MyPath"), f.MyPath);
        t.setText(QStringLiteral("MyWinUser"), f.MyWinUser);
        t.setText(QStringLiteral("MyIPAdresa"), f.MyIPAdresa);
        t.field(QStringLiteral("CasPrihlaseni"))->SetAsDateTime(f.CasPrihlaseni);
        t.field(QStringLiteral("CasOdhlaseni"))->SetAsDateTime(f.CasOdhlaseni);
        t->Post();
        return rowId;
    } catch (const EDatabaseError &e) {
        qCWarning(lcSystem) << "session row not written" << id << e.Message();
        return -1;
    }
}

std::unique_ptr<TIdList> TdbSeznamSession::GetSessionIds(bool open, bool closed) {
    auto ids = std::make_unique<TIdList>();
    TTable t;
    t.SetTableName(AddBackslash(DatabasePath()) + TableName());
    t.Open();
    TField *id = t.FieldByName(kID);
    TField *off = t.FieldByName(QStringLiteral("CasOdhlaseni"));
    for (t.First(); !t.Eof(); t.Next()) {
        // A null log-off time counts as closed; only a stored zero means open. Equal arguments
        // switch the filter off, otherwise a row stays when its state matches open: (true, false)
        // keeps the open rows, (false, true) the rest.
        const bool isOpen = !off->IsNull() && off->AsDateTime() == TDateTime(0);
        if (open == closed || isOpen == open)
            ids->Add(id->AsInteger());
    }
    return ids;
}

void TdbSeznamSession::ClearSessions() {
    TTable t;
    t.SetTableName(AddBackslash(DatabasePath()) + TableName());
    t.EmptyTable();
}

bool TBoSession::Load() {
    return static_cast<TDbSession *>(Db())->LoadSessionRow(ID(), Fields);
}

qint32 TBoSession::Save() {
    const qint32 id = static_cast<TDbSession *>(Db())->SaveSessionRow(ID(), Fields);
    // The ID is taken over on success too: a new object learns its row's number here, so its next
    // save updates that row instead of adding a second one.
    SetID(id);
    return id;
}

TBoSeznamSession::TBoSeznamSession(TDbSession *db, TdbSeznamSession *dbList)
    : TBoList(BoFactory<TBoSession>(), dbList, db), m_dbSession(db), m_dbSeznam(dbList) {}

std::unique_ptr<TBoSession> TBoSeznamSession::LoadSession(qint32 id) const {
    auto session = std::make_unique<TBoSession>(m_dbSession);
    session->SetID(id);
    // The result is dropped: an unknown ID gives an object with that ID and empty texts, not a
    // null pointer.
    session->Load();
    return session;
}

std::unique_ptr<TBoSession> TBoSeznamSession::NewSession(qint32 userId, const QString &idStanice,
                                                         TDateTime time) const {
    auto session = std::make_unique<TBoSession>(m_dbSession);
    TSessionFields &f = session->Fields;
    f.IDUser = userId;
    f.IDStanice = idStanice.left(38);
    f.CasPrihlaseni = time;
    // This zero is what GetSessionIds looks for; a row whose log-off time is null would be listed
    // as closed.
    f.CasOdhlaseni = TDateTime(0);
    f.MyPCName = ComputerName();
    f.MyWinUser = OsUserName();
    f.MyIPAdresa = LocalIPv4Address();
    f.MyPath = QFileInfo(SystemApp().ProgramFile()).absolutePath();
    return session;
}

void TBoSeznamSession::Fill(bool open, bool closed) {
    Clear();
    const std::unique_ptr<TIdList> ids = m_dbSeznam->GetSessionIds(open, closed);
    for (int i = 0; i < ids->Count(); ++i)
        Add(ids->GetId(i));
}

void TBoSeznamSession::LoadAllSorted() {
    LoadAll();
    SortItems([](const TBoListItem &a, const TBoListItem &b) {
        const TSessionFields &x = static_cast<const TBoSession &>(*a.Bo).Fields;
        const TSessionFields &y = static_cast<const TBoSession &>(*b.Bo).Fields;
        if (x.MyPCName != y.MyPCName)
            return x.MyPCName < y.MyPCName;
        // Equal times must give false both ways, as sorting needs a strict order. The result runs
        // for example PC1 at 9:00, PC1 at 8:00, PC2 at 7:00.
        return x.CasPrihlaseni.value() > y.CasPrihlaseni.value();
    });
}

QString ComputerName() {
    return QSysInfo::machineHostName();
}

QString OsUserName() {
    if (const passwd *pw = ::getpwuid(::geteuid())) {
        // Only the part before the first comma is the display name: "Accounting Desk,Room 2" gives
        // "Accounting Desk". An empty part falls back to the login name.
        const QString gecos =
            QString::fromLocal8Bit(pw->pw_gecos ? pw->pw_gecos : "").section(u',', 0, 0).trimmed();
        return gecos.isEmpty() ? QString::fromLocal8Bit(pw->pw_name) : gecos;
    }
    // Reached only when the user database gives no entry for the effective user; an unset variable
    // gives an empty text.
    return qEnvironmentVariable("USER");
}

QString LocalIPv4Address() {
    for (const QNetworkInterface &nic : QNetworkInterface::allInterfaces()) {
        const auto flags = nic.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : nic.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return entry.ip().toString();
    }
    return {};
}

QString TBoSeznamSession::GetSessionUserName(const TBoSession &session) {
    TBoUser user(&SystemApp().DbUser());
    user.SetID(session.Fields.IDUser);
    user.Load();
    return user.UserName();
}
