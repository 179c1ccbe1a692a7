/*
 * Ties a named database to one folder, to the datasets open on it and to a transaction that
 * several databases can share. The name, alias, driver and parameters change only while
 * disconnected; SetConnected resolves them to m_folder. Closing runs the other way: datasets
 * first, then the transaction, then the folder. Databases in one transaction hold the same
 * SharedTransaction, whose count of parts tells which Commit is the last. Tables enter its group
 * in StartTransaction when already open, or through JoinTransaction when opened later.
 */
#include "platform/db/TDatabase.h"

#include "platform/core/VFile.h"
#include "platform/db/DbConsts.h"
#include "platform/db/Logging.h"
#include "platform/db/SharedTable.h"
#include "platform/db/TSession.h"
#include "platform/paradox/Errors.h"
#include "platform/paradox/TransactionGroup.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <algorithm>

namespace {

// The folder as the registry of open tables names it (canonical), for comparisons.
QString canonicalFolder(const QString &folder) {
    // The canonical path can come back empty; the cleaned absolute path then stands in, so that
    // folders can still be compared.
    const QString c = vfs::canonicalPath(folder);
    return c.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : c;
}

} // namespace

// One transaction over every database of the session that is in a transaction (see the header).
struct TDatabase::SharedTransaction {
    std::vector<std::shared_ptr<SharedTable>> tables; // kept open to the end (the group goes first)
    px::TransactionGroup group;
    // With two databases in the transaction this is 2: the first Commit lowers it to 1 and commits
    // nothing yet, the second lowers it to 0 and commits the group.
    int parts = 0; // databases whose part has not ended
};

TDatabase::TDatabase(QObject *owner) : QObject(owner), m_session(&Session()) {
    m_session->AddDatabase(this);
}

TSession &TDatabase::OwnSession() const {
    return m_session ? *m_session : Session();
}

TDatabase::~TDatabase() {
    // An exception must not leave a destructor, so a failed Close is only logged. EndTransaction
    // follows because Close may have thrown before it ended this database's part; when the part
    // has already ended, it does nothing.
    try {
        Close();
    } catch (const std::exception &e) {
        qCWarning(lcDb) << "closing database" << m_databaseName << ":" << e.what();
    } catch (...) {
        qCWarning(lcDb) << "closing database" << m_databaseName << "failed";
    }
    EndTransaction();
    OwnSession().RemoveDatabase(this);
}

QString TDatabase::SessionName() const {
    return OwnSession().SessionName();
}

void TDatabase::CheckInactive() const {
    if (m_connected)
        DatabaseError(QStringLiteral("Databázi %1 nelze měnit, když je připojena.").arg(m_databaseName));
}

void TDatabase::SetDatabaseName(const QString &name) {
    CheckInactive();
    m_databaseName = name;
}

void TDatabase::SetAliasName(const QString &name) {
    CheckInactive();
    m_aliasName = name;
    // Alias and driver exclude each other: a non-empty one clears the other, while setting an
    // empty one leaves the other as it is.
    if (!name.isEmpty())
        m_driverName.clear();
}

void TDatabase::SetDriverName(const QString &name) {
    CheckInactive();
    m_driverName = name;
    if (!name.isEmpty())
        m_aliasName.clear();
}

void TDatabase::SetParams(const QStringList &params) {
    CheckInactive();
    m_params = params;
}

QString TDatabase::Directory() const {
    // Once connected, the folder resolved at opening is returned, so a later change of the
    // session's alias does not move an open database.
    if (m_connected)
        return m_folder;
    QString folder;
    if (!m_aliasName.isEmpty())
        folder = ParamValue(OwnSession().GetAliasParams(m_aliasName), QStringLiteral("PATH"));
    else
        folder = ParamValue(m_params, QStringLiteral("PATH"));
    // The size test keeps the root folder: "/" stays "/", while "/data/S//" becomes "/data/S".
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

void TDatabase::SetConnected(bool connected) {
    if (connected == m_connected)
        return;
    if (!connected) {
        // While m_closing is set, the last dataset to leave a temporary database does not make
        // UnregisterDataSet ask the session to close it again. The guard object resets the flag on
        // an exception too.
        m_closing = true;
        struct Closing {
            bool &flag;
            ~Closing() { flag = false; }
        } closing{m_closing};
        CloseDataSets();
        if (m_transaction) {
            // A transaction left open goes back: nothing half-done is kept.
            try {
                // This undoes the changes of every database sharing the group, not just this
                // one's. A failure is logged and the closing goes on.
                m_transaction->group.rollback();
            } catch (const std::exception &e) {
                qCWarning(lcDb) << "rollback on closing" << m_databaseName << ":" << e.what();
            } catch (...) {
                qCWarning(lcDb) << "rollback on closing" << m_databaseName << "failed";
            }
            EndTransaction();
        }
        m_connected = false;
        m_folder.clear();
        return;
    }
    OwnSession().Open();
    if (m_databaseName.isEmpty())
        DatabaseError(QStringLiteral("Databáze nemá název."));
    // Only connected databases count, so two closed ones may share a name until the second of them
    // is opened.
    for (int i = 0; i < OwnSession().DatabaseCount(); ++i) {
        const TDatabase *other = OwnSession().Databases(i);
        if (other != this && other->Connected() &&
            other->DatabaseName().compare(m_databaseName, Qt::CaseInsensitive) == 0)
            DatabaseError(QStringLiteral("Databáze %1 je již připojena.").arg(m_databaseName));
    }
    if (!m_driverName.isEmpty() && m_driverName.compare(QStringLiteral("STANDARD"), Qt::CaseInsensitive) != 0)
        EngineError(
            px::err::InvalidParam,
            QStringLiteral("Ovladač databáze %1 (%2) není podporován.").arg(m_databaseName, m_driverName));
    const QString folder = Directory();
    if (folder.isEmpty())
        EngineError(px::err::InvalidDir,
                    QStringLiteral("Databáze %1 nemá zadanou složku dat.").arg(m_databaseName));
    if (!QFileInfo(folder).isDir())
        EngineError(px::err::InvalidDir,
                    (vfs::isAccessDenied(vfs::folderError(folder))
                         ? QStringLiteral("Složku %1 databáze %2 nelze přečíst: přístup byl odepřen.")
                         : QStringLiteral("Složka %1 databáze %2 neexistuje."))
                        .arg(QDir::toNativeSeparators(folder), m_databaseName));
    // Set last, so that an error raised by the checks above leaves the database closed and without
    // a folder.
    m_folder = folder;
    m_connected = true;
}

void TDatabase::CloseDataSets() {
    // Closing a dataset normally takes it off this list through UnregisterDataSet, so the front is
    // read afresh each time instead of iterating. Taking off one that is still in front keeps the
    // loop from repeating for ever.
    while (!m_dataSets.empty()) {
        TDataSet *first = m_dataSets.front();
        first->Close();
        if (!m_dataSets.empty() && m_dataSets.front() == first)
            UnregisterDataSet(first); // closing it failed half-way; it is not open on us any more
    }
}

void TDatabase::RegisterDataSet(TDataSet *dataSet) {
    if (std::find(m_dataSets.begin(), m_dataSets.end(), dataSet) == m_dataSets.end())
        m_dataSets.push_back(dataSet);
}

void TDatabase::UnregisterDataSet(TDataSet *dataSet) {
    std::erase(m_dataSets, dataSet);
    if (m_temporary && m_dataSets.empty() && !m_closing && !OwnSession().KeepConnections())
        OwnSession().CloseDatabase(this);
}

// --- transactions --------------------------------------------------------------------------

void TDatabase::StartTransaction() {
    Open();
    if (m_transaction)
        EngineError(px::err::TransactionActive,
                    QStringLiteral("Transakce databáze %1 již probíhá.").arg(m_databaseName));
    const QString folder = canonicalFolder(m_folder);
    std::shared_ptr<SharedTransaction> running;
    // A folder has one transaction at a time: a match raises even when the other database's group
    // was rolled back and only its part is left to end. A group that is no longer active is not
    // joined; a new one is made instead.
    for (int i = 0; i < OwnSession().DatabaseCount(); ++i) {
        const TDatabase *other = OwnSession().Databases(i);
        if (other == this || !other->m_transaction)
            continue;
        if (other->m_transactionFolder == folder)
            EngineError(px::err::TransactionActive,
                        QStringLiteral("Nad složkou databáze %1 již probíhá transakce databáze %2.")
                            .arg(m_databaseName, other->m_databaseName));
        if (other->m_transaction->group.active())
            running = other->m_transaction;
    }
    m_transaction = running ? running : std::make_shared<SharedTransaction>();
    m_transactionFolder = folder;
    // Counted before any table joins, so that EndTransaction in the handler below takes off
    // exactly what was added here.
    ++m_transaction->parts;
    try {
        for (const auto &shared : SharedTable::openTables())
            if (shared->folder() == folder)
                Join(shared);
    } catch (...) {
        // One table that cannot join undoes the whole group, including the changes of databases
        // that were in it before.
        m_transaction->group.rollback();
        EndTransaction();
        throw;
    }
}

void TDatabase::Join(const std::shared_ptr<SharedTable> &shared) {
    px::Table &t = shared->table();
    px::TransactionGroup &group = m_transaction->group;
    // These cases are passed over without an error. After a rollback the group is inactive, so
    // tables opened before the part ends are not added to it.
    if (!group.active() || t.readOnly() || group.contains(t) || t.inTransaction())
        return;
    group.add(t);
    m_transaction->tables.push_back(shared);
}

void TDatabase::JoinTransaction(const std::shared_ptr<SharedTable> &shared) {
    // The table is matched by its folder alone. Join passes over a table already in the group, so
    // a call for a reused table changes nothing.
    for (int i = 0; i < Session().DatabaseCount(); ++i) {
        TDatabase *db = Session().Databases(i);
        if (db->m_transaction && db->m_transactionFolder == shared->folder())
            db->Join(shared);
    }
}

void TDatabase::Commit() {
    EndWith(true);
}

void TDatabase::Rollback() {
    EndWith(false);
}

void TDatabase::EndWith(bool commit) {
    if (!m_transaction)
        EngineError(px::err::NoTransaction,
                    QStringLiteral("Nad databází %1 neprobíhá transakce.").arg(m_databaseName));
    // The local pointer keeps the group and its tables alive when EndTransaction lets go of
    // m_transaction. The part ends first, so InTransaction() is already false if the commit below
    // raises.
    const std::shared_ptr<SharedTransaction> tx = m_transaction;
    EndTransaction();
    px::TransactionGroup &group = tx->group;
    if (!group.active()) { // rolled back already by another database's Rollback or commit
        if (commit)
            EngineError(px::err::TransactionAborted,
                        QStringLiteral("Transakce databáze %1 byla odvolána; její změny nebyly uloženy.")
                            .arg(m_databaseName));
        return;
    }
    // A rollback does not wait for the other parts; they find the group inactive when they end.
    if (!commit) {
        group.rollback();
        return;
    }
    if (tx->parts > 0)
        return;     // the last database's Commit commits every part at once
    group.commit(); // a failed commit has rolled everything back
}

// Ends this database's part; the tables close with the last part (when nobody else holds them).
void TDatabase::EndTransaction() noexcept {
    if (!m_transaction)
        return;
    --m_transaction->parts;
    m_transaction.reset();
    m_transactionFolder.clear();
}
