#pragma once
// How one opening of a table shares its files with other programs (and with other openings in
// this program): the folder's lock file and every lock the opening holds on it. The protocol
// (lock resources in LockFile.h):
//   open      every opening holds OpenRes shared; an exclusive opening, a restructure, pack or
//             emptying hold it exclusively.
//   write     a change takes WriteRes exclusively (waiting while another program writes, and
//             refused at once when that program waits for a lock of this one, LockFile::lock),
//             recovers a journal a crashed writer left, re-reads the view when another program
//             committed since, and keeps the lock until its transaction ends.
//   physical  from the first journal or page write of a transaction (a spill or the commit) to
//             its end the writer holds ReadRes exclusively; once it holds it, and before it
//             writes anything, it moves the folder's change stamp on (W21).
//   read      a page read from disk outside a transaction holds ReadRes shared and first checks
//             the folder's change stamp; when it moved since the view was checked, the header's
//             change counter and that no journal is left: a difference means the view is stale
//             (EStaleView), and the reading operation refreshes and repeats.
//   records   a record lock is the record's resource held exclusively by its owner (a dataset);
//             a write of a record inside a transaction keeps its lock until the end. A
//             transaction that comes to hold many records of the table covers all the table's
//             record resources with one lock (LockFile::cover) when no other program holds any
//             of them, and keeps it to its end: other programs are refused every record of the
//             table as they are refused a locked one, and the system keeps one lock instead of
//             one per record (its list of locks is walked at every lock). While another
//             program holds a record lock the transaction goes on locking record by record and
//             tries again after as many records more.
// The table's view of the files (what a lock means for the rows it shows) is TableImpl's; this
// class knows only the locks.

#include "platform/paradox/LockFile.h"
#include "platform/paradox/Record.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace px {

class TableSharing {
public:
    // The records a transaction holds in the table before it covers them all.
    static constexpr int kRecordsBeforeCover = 64;

    explicit TableSharing(const QString &dbPath);
    TableSharing(const TableSharing &) = delete;
    TableSharing &operator=(const TableSharing &) = delete;

    // Takes the lock file and the open lock (shared or exclusive); raises when refused. In a
    // folder where no lock file can be made the table is opened without locks and `readOnly`
    // is set, as it is when the lock file can only be read. folderListing: the names in the
    // table's folder when the caller has just listed it.
    void attach(bool exclusive, bool &readOnly, const QStringList *folderListing = nullptr);
    // Takes the lock file and the open lock exclusively while `folderHolder`, an owner of this
    // process, holds the table's folder whole (its FolderRes exclusively: no table of the folder
    // is open anywhere); the folder's own lock stays that hold's. Raises when the folder is not
    // so held.
    void attachInHeldFolder(const void *folderHolder);
    // Gives back every lock and the lock file.
    void detach() noexcept;
    // The folder's lock file is held; it is not for files the engine writes for itself and in a
    // folder where no lock file can be made (the table is then read-only).
    bool hasLockFile() const { return bool(m_lockFile); }
    bool exclusive() const { return m_exclusiveOpen; }
    // This opening is the table's writer (a transaction, or a table write lock).
    bool holdsWrite() const { return m_holdsWrite; }

    // --- reading
    // A reading of the files begins (readings nest): the first one takes ReadRes shared, unless
    // this opening is the writer. True when this call took the lock.
    bool enterRead();
    void leaveRead() noexcept;
    // A read hold (W19) taken without waiting; false (with the holder in `conflict`) when
    // another program writes now.
    bool tryHoldRead(lock::Conflict &conflict);
    void releaseHeldRead() noexcept;

    // --- the folder's change stamp (W21; 0 without a lock file)
    // The stamp in the file now.
    quint64 readStamp() { return m_lockFile ? m_lockFile->readStamp() : 0; }
    // The stamp for a look whether a view is still current: inside a transaction of this
    // process the one read or set in it already, else the one in the file now, read while no
    // other program writes the table's pages. inOperation (a search): outside a transaction
    // also the one read or set in the running operation (lock::beginOperation).
    quint64 currentStamp(bool inOperation = false);
    // Whether a view checked at stamp `seen` still shows the files (see LockFile).
    bool unchangedSince(quint64 seen, quint64 now) const {
        return m_lockFile && m_lockFile->unchangedSince(seen, now);
    }

    // --- writing
    // A storage transaction of the table begins and ends (lock::beginTransaction): the lock
    // file is checked for replacement once in it. inGroup: a transaction over several tables
    // runs already and counts for it.
    void beginTransaction(bool inGroup);
    void leaveTransaction() noexcept;
    void acquireWrite();
    void releaseWrite() noexcept;
    // No other program reads the pages while they are written: ReadRes exclusively (`message`
    // names the refusal: %1 the table, %2 the reader), until admitReaders(). The folder's
    // change stamp is moved on then (in a lock::StampBatch, at its flush).
    void excludeReaders(const QString &message);
    void admitReaders() noexcept;
    // The same at the end of the storage transaction, with its other locks (endTransaction).
    void admitReadersAtEnd() noexcept { m_admitAtEnd = m_lockFile != nullptr; }
    // The end of a storage transaction: the record locks it kept go, and the write lock unless a
    // table write lock keeps it.
    void endTransaction() noexcept;
    // Runs `body` while no other program writes the table, or not at all when one does now (no
    // waiting). Without a lock file nobody else writes.
    template <class F> void ifNoWriter(F &&body) {
        const bool take = m_lockFile && !m_holdsWrite;
        if (take && !m_lockFile->tryLock(resource(lock::WriteRes), lock::Mode::Exclusive, this))
            return;
        try {
            body();
        } catch (...) {
            if (take)
                m_lockFile->unlock(resource(lock::WriteRes), this);
            throw;
        }
        if (take)
            m_lockFile->unlock(resource(lock::WriteRes), this);
    }
    // Runs `body` (a recovery's work on the group journal of the table `leadDb`, W20) while no
    // other program's recovery works on it (GroupRes of that table, waited for); without a lock
    // file at once.
    void withGroupLock(const QString &leadDb, const std::function<void()> &body);
    // At close: true when no other program can be in the middle of a write (the write lock is
    // taken without waiting and kept until detach()); always true without a lock file.
    bool holdOffWriters();

    // --- record locks: `owner` is the holder within this process (a dataset).
    void lockRecord(const Bookmark &bookmark, const void *owner);
    void unlockRecord(const Bookmark &bookmark, const void *owner);
    void unlockAll(const void *owner);
    // Before a write of an existing record: its lock, kept until the transaction ends
    // (explicitTransaction: a dataset's own lock passes to the transaction).
    void claimRecord(const Bookmark &bookmark, const void *owner, bool explicitTransaction);

    // --- table locks for bulk work
    // afterWriteLock runs when a write lock made this opening the writer; when it raises, the
    // table lock is given back.
    void lockTable(bool write, const std::function<void()> &afterWriteLock);
    // writing: a storage transaction is open (it keeps the write lock).
    void unlockTable(bool write, bool writing);

    // --- whole-table operations need that no other program has the table open
    // True when this call took the open lock exclusively (not held so already).
    bool beginSoleUser();
    void endSoleUser() noexcept;

    // Raises the engine error of a refused lock (entries: the message, then "User: name").
    [[noreturn]] void raiseConflict(int code, const QString &message, const lock::Conflict &conflict) const;
    // An opening refused while the folder's data are being replaced whole (a restore) or copied
    // whole (a backup, `copying`).
    [[noreturn]] void raiseFolderHeld(const lock::Conflict &conflict, bool copying) const;
    // The same with one message for a holder in this process and one for another program.
    [[noreturn]] void raiseConflict(int code, const QString &here, const QString &elsewhere,
                                    const lock::Conflict &conflict) const;

private:
    quint64 resource(quint32 sub) const;
    void takeReadLock();
    void releaseReadLock() noexcept;
    bool giveBackBorrowed(quint64 res, const void *owner);

    QString m_db; // the .DB path: the table's name in the lock file and in messages
    // The resource of reads, taken for every page read from disk: its number hashes the file
    // name, so it is worked out once.
    const quint64 m_readRes;
    std::shared_ptr<lock::LockFile> m_lockFile;
    bool m_exclusiveOpen = false;
    int m_readDepth = 0;
    bool m_readLocked = false;
    bool m_holdsWrite = false;
    bool m_inTransaction = false; // this table began a transaction of the process (lock::)
    bool m_admitAtEnd = false;    // ReadRes held exclusively goes at the transaction's end
    bool m_soleUser = false;
    int m_tableLock = 0; // 0 none, 1 read lock, 2 write lock
    char m_txnOwner = 0; // its address owns the record locks of the current transaction
    // Taken through this table, by resource: a transaction that writes many records holds a
    // lock of each until it ends, and each write looks its own one up.
    std::unordered_multimap<quint64, const void *> m_recordLocks;
    // The lock (res, from) becomes to's.
    void passRecordLock(quint64 res, const void *from, const void *to);
    // A record lock became the transaction's: once it holds enough, its records are covered.
    void countTransactionRecord();
    void endCover() noexcept;
    int m_transactionRecords = 0;
    int m_coverAt = kRecordsBeforeCover;
    bool m_covered = false;
    // Locks of the transaction that a dataset borrowed to edit such a record once more; they go
    // back to the transaction when that dataset posts or cancels.
    std::vector<quint64> m_borrowedLocks;
};

// A consistent view of the files for the time of a load: no other program writes them.
class ReadSection {
public:
    explicit ReadSection(TableSharing &sharing);
    ~ReadSection();
    ReadSection(const ReadSection &) = delete;
    ReadSection &operator=(const ReadSection &) = delete;

private:
    TableSharing &m_sharing;
};

} // namespace px
