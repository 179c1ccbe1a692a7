#pragma once
// TDatabase: a named connection to one folder of Paradox tables, in the session (TSession.h).
//
// Name: DatabaseName is the name datasets use in their DatabaseName ("VarnelCS"). The folder
// comes from Params ("PATH=/data/CDATA/S", with DriverName "STANDARD"; also "DEFAULT
// DRIVER=PARADOX" and "ENABLE BCD=FALSE", accepted as they are) or from AliasName (an alias of
// the session). Connected/Open/Close; opening a database whose folder does not exist raises
// EDBEngineError (px::err::InvalidDir) naming the folder; Close closes its datasets first.
// A dataset whose DatabaseName names no database makes the session create a temporary one
// (Temporary(), kept while the session keeps connections).
//
// DataSets: the datasets open on the database, in the order they were opened; a closed dataset
// leaves the list.
//
// Transactions: StartTransaction .. Commit / Rollback cover every table of the database's folder
// that this program uses meanwhile (datasets, queries, tables opened later in the transaction).
// Changes are written at once and seen at once by this program, by other programs only after
// the commit; a record written in the transaction stays locked until it ends. Commit is atomic
// over the tables (a crash in the middle rolls all of them back when they are next opened);
// Rollback restores every table, rows, blobs and indexes, also after a failed write in the
// middle (which dooms the transaction: further changes and Commit are refused, Commit then
// rolls back). Transactions do not nest; a second StartTransaction raises.
//
// Several databases: while one database of the session is in a transaction, StartTransaction
// of another joins the same transaction, so that a document posted into two databases is saved
// in both or in neither, also after a crash. Each database's Commit then only ends its part: the
// changes of all of them are committed at once by the Commit of the last one. A Rollback, or a
// failed commit, rolls back the changes of every database of the transaction (the others then
// still end their part with Commit, which raises, or Rollback). A table of a database whose part
// has ended stays in the transaction until the last part ends.

#include "platform/db/TDataSet.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <memory>
#include <vector>

class SharedTable;
class TSession;
namespace px {
class TransactionGroup;
}

class TDatabase : public QObject {
    Q_OBJECT
public:
    explicit TDatabase(QObject *owner = nullptr);
    ~TDatabase() override;

    const QString &DatabaseName() const { return m_databaseName; }
    void SetDatabaseName(const QString &name);
    const QString &AliasName() const { return m_aliasName; }
    void SetAliasName(const QString &name);
    const QString &DriverName() const { return m_driverName; }
    void SetDriverName(const QString &name);
    const QStringList &Params() const { return m_params; }
    void SetParams(const QStringList &params);
    QString SessionName() const;
    bool KeepConnection() const { return m_keepConnection; }
    void SetKeepConnection(bool keep) { m_keepConnection = keep; }
    bool Temporary() const { return m_temporary; }

    bool Connected() const { return m_connected; }
    void SetConnected(bool connected);
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }

    // The folder of the database's tables (from its parameters or alias; connected or not),
    // without a trailing "/".
    QString Directory() const;

    int DataSetCount() const { return int(m_dataSets.size()); }
    TDataSet *DataSets(int index) const { return m_dataSets.at(std::size_t(index)); }
    void CloseDataSets();

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return bool(m_transaction); }

    // --- the dataset family's side -----------------------------------------------------------
    void RegisterDataSet(TDataSet *dataSet);
    void UnregisterDataSet(TDataSet *dataSet);
    // A table of this process has just been opened (or reused): it joins the transaction of
    // the database whose folder holds it, when one is running.
    static void JoinTransaction(const std::shared_ptr<SharedTable> &table);

private:
    friend class TSession;
    void CheckInactive() const;
    void EndTransaction() noexcept;
    void EndWith(bool commit);
    void Join(const std::shared_ptr<SharedTable> &table);
    // The session it was made in (that of the application object then current); the current
    // one after that session is gone.
    TSession &OwnSession() const;

    QPointer<TSession> m_session;
    QString m_databaseName;
    QString m_aliasName;
    QString m_driverName = QStringLiteral("STANDARD");
    QStringList m_params;
    bool m_keepConnection = true;
    bool m_temporary = false;
    bool m_connected = false;
    bool m_closing = false;
    QString m_folder; // resolved at Open
    std::vector<TDataSet *> m_dataSets;
    struct SharedTransaction;
    std::shared_ptr<SharedTransaction> m_transaction; // shared by the databases in it
    QString m_transactionFolder; // m_folder resolved (canonical) when the transaction began
};
