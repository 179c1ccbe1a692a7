#pragma once
// Log-on sessions: every log-on is a row of "GSESSION.DB" in the shared global folder (user,
// station, computer, program folder, operating-system user, address, log-on and log-off time).
// A session is open while its log-off time is the zero date-time.
//
// Rows are read and written through the table itself (keyed by ID), never through SQL text, so
// a folder or user name with an apostrophe is stored as it is. Texts longer than their fields
// are cut to them. IDs are the highest plus one, without a lock: when two stations take one
// ID, the primary key refuses the second insert and its save answers -1.

#include "platform/core/TDateTime.h"
#include "platform/db/TPresenceMark.h"
#include "system/BusinessObjects.h"
#include "system/IdList.h"

#include <QtCore/QString>

#include <memory>

struct TSessionFields {
    qint32 IDUser = 0;
    QString IDStanice; // at most 38 characters
    QString MyPCName;
    QString MyPath; // the running program's folder, without a trailing separator
    QString MyWinUser;
    QString MyIPAdresa; // dotted IPv4, empty when none was found
    TDateTime CasPrihlaseni;
    TDateTime CasOdhlaseni; // zero while the session is open
};

class TDbSession : public TDb {
public:
    // The highest ID plus one; 1 for an empty table.
    qint32 NewId() override;
    // Deletes the row of the ID (nothing when there is none).
    void DeleteId(qint32 id) override;
    QString TableName() override { return QStringLiteral("GSESSION.DB"); }
    // Fills the fields from the row of the ID; false (the texts cleared) when there is none.
    bool LoadSessionRow(qint32 id, TSessionFields &fields);
    // Writes the row: the row of the ID when the ID is above 0 (nothing when that row is gone),
    // else a new row under NewId. The row's ID, or -1 when the engine refused the write.
    qint32 SaveSessionRow(qint32 id, const TSessionFields &fields);
};

class TdbSeznamSession : public TDbList {
public:
    QString TableName() override { return QStringLiteral("GSESSION.DB"); }
    // IDs of the open sessions, the closed ones, or (both or neither) all, ascending.
    std::unique_ptr<TIdList> GetSessionIds(bool open, bool closed);
    // Removes every row; the table stays.
    void ClearSessions();
};

class TBoSession : public TBo {
public:
    using TBo::TBo;
    TSessionFields Fields;

    bool Load() override;
    // The row's ID; -1 when refused, and the object's ID becomes -1 so that the next save
    // inserts a new row.
    qint32 Save() override;
};

class TBoSeznamSession : public TBoList {
public:
    TBoSeznamSession(TDbSession *db, TdbSeznamSession *dbList);

    std::unique_ptr<TBoSession> LoadSession(qint32 id) const;
    // A new, unsaved open session of this computer, user and program.
    std::unique_ptr<TBoSession> NewSession(qint32 userId, const QString &idStanice, TDateTime time) const;
    void Fill(bool open, bool closed);
    void FillOpen() { Fill(true, false); }
    // Loads every session, then orders them by computer name (by character code) and, for one
    // computer, the later log-on first.
    void LoadAllSorted();
    // The user name of the session's user (as its row holds it); empty when there is no such user.
    static QString GetSessionUserName(const TBoSession &session);

private:
    TDbSession *m_dbSession;
    TdbSeznamSession *m_dbSeznam;
};

// The live mark of an open session: while its run lasts, the process holds a presence mark
// named after the session's ID in the shared data root's "PDOXUSRS.NET". An open row whose mark
// nobody holds belongs to a run that is gone (a crash, a lost station) and is no user any more.
std::unique_ptr<TPresenceMark> TakeSessionLiveMark(qint32 id);
// Whether some run (this one included) holds the live mark of the session.
bool IsSessionLive(qint32 id);
// The open sessions of the list's shared data whose runs still hold their live marks; at least
// 1 (this run), also when the table cannot be read.
int CountLiveSessions(TdbSeznamSession &list);

// Facts of this computer for a session row.
QString ComputerName();
// The display name of the operating-system user (from the user database), else the login name.
QString OsUserName();
// The first IPv4 address of a network interface that is up and not a loopback; empty when none.
QString LocalIPv4Address();
