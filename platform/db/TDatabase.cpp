#include "platform/db/TDatabase.h"

#include "platform/db/DbConsts.h"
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
    const QString c = QFileInfo(folder).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : c;
}

QString paramValue(const QStringList &params, const QString &name) {
    for (const QString &p : params) {
        const qsizetype eq = p.indexOf(u'=');
        if (eq > 0 && p.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return p.mid(eq + 1).trimmed();
    }
    return {};
}

} // namespace

TDatabase::TDatabase(QObject *owner) : QObject(owner) {
    Session().AddDatabase(this);
}

TDatabase::~TDatabase() {
    try {
        Close();
    } catch (...) {
    }
    EndTransaction();
    Session().RemoveDatabase(this);
}

QString TDatabase::SessionName() const {
    return Session().SessionName();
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
    if (m_connected)
        return m_folder;
    QString folder;
    if (!m_aliasName.isEmpty())
        folder = paramValue(Session().GetAliasParams(m_aliasName), QStringLiteral("PATH"));
    else
        folder = paramValue(m_params, QStringLiteral("PATH"));
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

void TDatabase::SetConnected(bool connected) {
    if (connected == m_connected)
        return;
    if (!connected) {
        m_closing = true;
        struct Closing {
            bool &flag;
            ~Closing() { flag = false; }
        } closing{m_closing};
        CloseDataSets();
        if (m_transaction) {
            // A transaction left open goes back: nothing half-done is kept.
            try {
                m_transaction->rollback();
            } catch (...) {
            }
            EndTransaction();
        }
        m_connected = false;
        m_folder.clear();
        return;
    }
    Session().Open();
    if (m_databaseName.isEmpty())
        DatabaseError(QStringLiteral("Databáze nemá název."));
    for (int i = 0; i < Session().DatabaseCount(); ++i) {
        const TDatabase *other = Session().Databases(i);
        if (other != this && other->Connected() &&
            other->DatabaseName().compare(m_databaseName, Qt::CaseInsensitive) == 0)
            DatabaseError(QStringLiteral("Databáze %1 je již připojena.").arg(m_databaseName));
    }
    if (!m_driverName.isEmpty() && m_driverName.compare(QStringLiteral("STANDARD"), Qt::CaseInsensitive) != 0)
        EngineError(px::err::InvalidParam, QStringLiteral("Ovladač databáze %1 (%2) není podporován.")
                                               .arg(m_databaseName, m_driverName));
    const QString folder = Directory();
    if (folder.isEmpty())
        EngineError(px::err::InvalidDir, QStringLiteral("Databáze %1 nemá zadanou složku dat.").arg(m_databaseName));
    if (!QFileInfo(folder).isDir())
        EngineError(px::err::InvalidDir, QStringLiteral("Složka %1 databáze %2 neexistuje.")
                                             .arg(QDir::toNativeSeparators(folder), m_databaseName));
    m_folder = folder;
    m_connected = true;
}

void TDatabase::CloseDataSets() {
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
    if (m_temporary && m_dataSets.empty() && !m_closing && !Session().KeepConnections())
        Session().CloseDatabase(this);
}

// --- transactions --------------------------------------------------------------------------

void TDatabase::StartTransaction() {
    Open();
    if (m_transaction)
        EngineError(px::err::TransactionActive,
                    QStringLiteral("Transakce databáze %1 již probíhá.").arg(m_databaseName));
    const QString folder = canonicalFolder(m_folder);
    for (int i = 0; i < Session().DatabaseCount(); ++i) {
        const TDatabase *other = Session().Databases(i);
        if (other != this && other->m_transaction && canonicalFolder(other->m_folder) == folder)
            EngineError(px::err::TransactionActive,
                        QStringLiteral("Nad složkou databáze %1 již probíhá transakce databáze %2.")
                            .arg(m_databaseName, other->m_databaseName));
    }
    m_transaction = std::make_unique<px::TransactionGroup>();
    try {
        for (const auto &shared : SharedTable::openTables())
            if (shared->folder() == folder)
                Join(shared);
    } catch (...) {
        m_transaction->rollback();
        EndTransaction();
        throw;
    }
}

void TDatabase::Join(const std::shared_ptr<SharedTable> &shared) {
    px::Table &t = shared->table();
    if (t.readOnly() || m_transaction->contains(t) || t.inTransaction())
        return;
    m_transaction->add(t);
    m_transactionTables.push_back(shared);
}

void TDatabase::JoinTransaction(const std::shared_ptr<SharedTable> &shared) {
    for (int i = 0; i < Session().DatabaseCount(); ++i) {
        TDatabase *db = Session().Databases(i);
        if (db->m_transaction && canonicalFolder(db->m_folder) == shared->folder())
            db->Join(shared);
    }
}

void TDatabase::Commit() {
    if (!m_transaction)
        EngineError(px::err::NoTransaction, QStringLiteral("Nad databází %1 neprobíhá transakce.").arg(m_databaseName));
    try {
        m_transaction->commit();
    } catch (...) {
        EndTransaction();
        throw;
    }
    EndTransaction();
}

void TDatabase::Rollback() {
    if (!m_transaction)
        EngineError(px::err::NoTransaction, QStringLiteral("Nad databází %1 neprobíhá transakce.").arg(m_databaseName));
    try {
        m_transaction->rollback();
    } catch (...) {
        EndTransaction();
        throw;
    }
    EndTransaction();
}

void TDatabase::EndTransaction() noexcept {
    m_transaction.reset();
    m_transactionTables.clear(); // tables nobody else holds close now
}
