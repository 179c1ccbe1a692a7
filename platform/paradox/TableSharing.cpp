// TableImpl with other programs on the same files: the open lock, the write lock of a
// transaction, reads checked against the files, recovery of what a crashed writer left, record
// and table locks. The protocol (lock resources in LockFile.h):
//   open      every opening holds OpenRes shared; an exclusive opening, a restructure, pack or
//             emptying hold it exclusively.
//   write     a change takes WriteRes exclusively (waiting while another program writes),
//             recovers a journal a crashed writer left, re-reads the view when another program
//             committed since, and keeps the lock until its transaction ends.
//   physical  from the first journal or page write of a transaction (a spill or the commit) to
//             its end the writer holds ReadRes exclusively.
//   read      a page read from disk outside a transaction holds ReadRes shared and first checks
//             the header's change counter and that no journal is left: a difference means the
//             view is stale (EStaleView), and the reading operation refreshes and repeats.
//   records   a record lock is the record's resource held exclusively by its owner (a dataset);
//             a write of a record inside a transaction keeps its lock until the end.

#include "platform/paradox/TableImpl.h"

#include "platform/core/VFile.h"
#include "platform/paradox/Errors.h"
#include "platform/paradox/FieldCodec.h"
#include "platform/paradox/Journal.h"
#include "platform/paradox/LockWait.h"
#include "platform/paradox/Logging.h"
#include "platform/paradox/TransactionGroup.h"

#include <QtCore/QFileInfo>

#include <algorithm>
#include <chrono>

namespace px {
namespace {

constexpr int kChangeCounterOffset = 0x74;
constexpr int kRecordCountOffset = 0x06;

QString lockFileOf(const QString &dbPath) {
    return QFileInfo(dbPath).path() + QStringLiteral("/PDOXUSRS.LCK");
}

} // namespace

const QString &TableImpl::tableName() const {
    return paths.db;
}

quint64 TableImpl::resource(quint32 sub) const {
    return lock::tableResource(paths.db, sub);
}

void TableImpl::raiseConflict(int code, const QString &here, const QString &elsewhere,
                              const lock::Conflict &conflict) const {
    raiseConflict(code, conflict.here ? here : elsewhere, conflict);
}

void TableImpl::raiseConflict(int code, const QString &message, const lock::Conflict &conflict) const {
    const QString user = conflict.user.isEmpty() ? QStringLiteral("(neznámý)") : conflict.user;
    const QString name = shownName(QFileInfo(paths.db).fileName());
    std::vector<DBErrorEntry> entries{
        {code, message.contains(QLatin1String("%2")) ? message.arg(name, user) : message.arg(name)}};
    if (!conflict.here && !conflict.user.isEmpty())
        entries.push_back({code, QStringLiteral("User: %1").arg(conflict.user)});
    throw EDBEngineError(std::move(entries));
}

// ----------------------------------------------------------------------------------------
// Opening and closing

void TableImpl::attachLocks(bool exclusive) {
    try {
        lockFile = lock::LockFile::open(lockFileOf(paths.db));
    } catch (const EDBEngineError &) {
        // W18: in a folder this station cannot write (a read-only medium, no permission) no lock
        // file can be made and the table is only read. Any other failure is reported: a table
        // without locks must never be written beside other stations.
        if (exclusive || !lock::readOnlyFolder(QFileInfo(paths.db).path()))
            throw;
        readOnly = true;
        return;
    }
    if (!lockFile->writable()) {
        if (exclusive) {
            lockFile.reset();
            raise(err::TableReadOnly,
                  QStringLiteral("Tabulku %1 nelze otevřít výhradně: do její složky nelze zapisovat.")
                      .arg(shownName(paths.db)));
        }
        readOnly = true;
    }
    lock::Conflict conflict;
    if (!lockFile->tryLock(resource(lock::OpenRes), exclusive ? lock::Mode::Exclusive : lock::Mode::Shared,
                           this, &conflict)) {
        lockFile.reset();
        if (exclusive)
            raiseConflict(dbierr::NeedExclusive,
                          QStringLiteral("Tabulka %1 je v tomto programu již otevřena; nelze ji otevřít "
                                         "výhradně."),
                          QStringLiteral("Tabulku %1 má otevřenou uživatel %2; nelze ji otevřít výhradně."),
                          conflict);
        raiseConflict(dbierr::TableBusy, QStringLiteral("Tabulka %1 je v tomto programu otevřena výhradně."),
                      QStringLiteral("Tabulka %1 je otevřena výhradně uživatelem %2."), conflict);
    }
    exclusiveOpen = exclusive;
}

void TableImpl::detachLocks() noexcept {
    if (!lockFile)
        return;
    for (const auto &[res, owner] : m_recordLocks)
        lockFile->unlock(res, owner);
    m_recordLocks.clear();
    lockFile->unlockAll(this);
    lockFile->unlockAll(&m_txnOwner);
    m_borrowedLocks.clear();
    m_readDepth = 0;
    m_readLocked = false;
    m_holdsWrite = false;
    m_soleUser = false;
    m_tableLock = 0;
    lockFile.reset();
}

// ----------------------------------------------------------------------------------------
// Reading

ReadSection::ReadSection(TableImpl &t) : m_t(t) {
    if (t.m_readDepth++ == 0 && t.lockFile && !t.m_holdsWrite) {
        try {
            t.takeReadLock();
        } catch (...) {
            --t.m_readDepth;
            throw;
        }
    }
}

ReadSection::~ReadSection() {
    if (--m_t.m_readDepth == 0)
        m_t.releaseReadLock();
}

void TableImpl::takeReadLock() {
    lock::Conflict conflict;
    if (!lockFile->lock(m_readRes, lock::Mode::Shared, this, lock::waitMilliseconds(), &conflict))
        raiseConflict(dbierr::TableBusy,
                      QStringLiteral("Do tabulky %1 právě zapisuje uživatel %2; zkuste to prosím znovu."),
                      conflict);
    m_readLocked = true;
}

void TableImpl::releaseReadLock() noexcept {
    if (!m_readLocked)
        return;
    m_readLocked = false;
    lockFile->unlock(m_readRes, this);
}

bool TableImpl::readDiskHeader(quint32 &counter, quint32 &records) {
    const QByteArray h = storage->readDisk(Storage::Db, 0, kChangeCounterOffset + 4);
    if (h.size() < kChangeCounterOffset + 4)
        return false;
    counter = codec::le32(h.constData() + kChangeCounterOffset);
    records = codec::le32(h.constData() + kRecordCountOffset);
    return true;
}

bool TableImpl::needsRecovery(bool staged) {
    if (fs.sizeOf(paths.journal) > 0 || fs.exists(paths.marker))
        return true;
    if (!staged)
        return false;
    const FamilyPaths s = paths.staged();
    for (const QString &p :
         {s.db, s.mb, s.ixd, s.journal, s.ixd + QStringLiteral(".tmp"), paths.ixd + QStringLiteral(".tmp")})
        if (fs.exists(p))
            return true;
    return false;
}

void TableImpl::beforeDiskRead() {
    if (m_readDepth++ > 0 || m_holdsWrite)
        return; // inside a load, or this table is the writer
    try {
        takeReadLock();
        quint32 counter = 0, records = 0;
        if (!readDiskHeader(counter, records) || counter != header.changeCounter ||
            fs.sizeOf(paths.journal) > 0) {
            stale = true;
            raiseStale();
        }
    } catch (...) {
        --m_readDepth;
        releaseReadLock();
        throw;
    }
}

void TableImpl::afterDiskRead() {
    if (--m_readDepth == 0)
        releaseReadLock();
}

void TableImpl::withConsistentFiles(const std::function<void()> &body) {
    if (!lockFile) {
        body();
        return;
    }
    for (int attempt = 0;; ++attempt) {
        if (!readOnly && needsRecovery(!isOpen))
            recoverLeftovers();
        {
            ReadSection section(*this);
            if (!needsRecovery()) {
                body();
                return;
            }
            if (readOnly)
                raise(err::TableReadOnly,
                      QStringLiteral(
                          "Tabulka %1 má nedokončený zápis. Otevřete ji pro zápis, aby se vrátila do "
                          "původního stavu.")
                          .arg(shownName(paths.db)));
        }
        if (attempt >= 50)
            raise(err::ReadFailure,
                  QStringLiteral("Tabulku %1 se nepodařilo přečíst: jiný program do ní stále "
                                 "nedokončí zápis.")
                      .arg(shownName(paths.db)));
    }
}

void TableImpl::recoverLeftovers() {
    const bool had = m_holdsWrite;
    acquireWrite();
    try {
        lock::Conflict conflict;
        if (!lockFile->lock(resource(lock::ReadRes), lock::Mode::Exclusive, this, lock::waitMilliseconds(),
                            &conflict))
            raiseConflict(dbierr::TableBusy,
                          QStringLiteral("Tabulku %1 právě čte uživatel %2; zkuste to prosím znovu."),
                          conflict);
        try {
            recoverStaged(fs, paths);
            Journal::recover(fs, paths.journal, paths.db, paths.mb, false);
            Journal::removeLeftSupers(fs, paths.db);
        } catch (...) {
            lockFile->unlock(resource(lock::ReadRes), this);
            throw;
        }
        lockFile->unlock(resource(lock::ReadRes), this);
    } catch (...) {
        if (!had)
            releaseWrite();
        throw;
    }
    if (!had)
        releaseWrite();
}

void TableImpl::removeLeftSupers() noexcept {
    // A super-journal named after this table belongs to a commit whose first table is this one,
    // and such a commit holds the table's write lock to its end: with the lock free, any such
    // file is a leftover.
    const bool take = lockFile && !m_holdsWrite;
    if (take && !lockFile->tryLock(resource(lock::WriteRes), lock::Mode::Exclusive, this))
        return;
    try {
        Journal::removeLeftSupers(fs, paths.db);
    } catch (const Exception &e) {
        qCWarning(lcParadox) << "leftover super-journal of" << paths.db << "not removed:" << e.Message();
    } catch (...) {
        qCWarning(lcParadox) << "leftover super-journal of" << paths.db << "not removed";
    }
    if (take)
        lockFile->unlock(resource(lock::WriteRes), this);
}

// ----------------------------------------------------------------------------------------
// Read holds

Table::ReadHold::ReadHold(const std::vector<Table *> &tables) {
    for (Table *t : tables)
        if (t && t->isOpen() && std::find(m_tables.begin(), m_tables.end(), t->impl()) == m_tables.end())
            m_tables.push_back(t->impl());
    guardIo(err::ReadFailure, [&] { TableImpl::holdReads(m_tables); });
}

Table::ReadHold::~ReadHold() {
    for (const auto &t : m_tables)
        t->releaseHeldReads();
}

void TableImpl::holdReads(const std::vector<std::shared_ptr<TableImpl>> &tables) {
    // All or nothing: holding some while waiting for another could stall a writer that holds
    // that one and waits for ours.
    for (const auto &t : tables)
        t->checkOpen();
    const auto start = std::chrono::steady_clock::now();
    lock::Wait wait;
    for (int attempt = 0;; ++attempt) {
        std::vector<TableImpl *> held;
        const auto releaseAll = [&] {
            for (TableImpl *t : held)
                t->releaseHeldReads();
            held.clear();
        };
        TableImpl *refused = nullptr;
        lock::Conflict conflict;
        for (const auto &t : tables) {
            if (t->lockFile && !t->m_holdsWrite && t->m_readDepth == 0 &&
                !t->lockFile->tryLock(t->resource(lock::ReadRes), lock::Mode::Shared, t.get(), &conflict)) {
                refused = t.get();
                break;
            }
            if (t->lockFile && !t->m_holdsWrite && t->m_readDepth == 0)
                t->m_readLocked = true;
            ++t->m_readDepth;
            held.push_back(t.get());
        }
        if (!refused) {
            // A journal a crashed writer left needs a recovery, which cannot run under the hold.
            TableImpl *crashed = nullptr;
            for (const auto &t : tables)
                if (t->lockFile && !t->m_holdsWrite && t->needsRecovery())
                    crashed = t.get();
            if (!crashed) {
                try {
                    for (const auto &t : tables)
                        t->catchUp(); // nobody writes now: the view becomes the files' one state
                } catch (...) {
                    releaseAll();
                    throw;
                }
                return;
            }
            releaseAll();
            crashed->refresh();
            continue;
        }
        releaseAll();
        if (conflict.here ||
            std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(lock::waitMilliseconds()))
            refused->raiseConflict(
                dbierr::TableBusy,
                QStringLiteral("Do tabulky %1 právě zapisuje uživatel %2; zkuste to prosím znovu."),
                conflict);
        wait.pause(std::min(1 + attempt, 10));
    }
}

void TableImpl::releaseHeldReads() noexcept {
    if (m_readDepth > 0 && --m_readDepth == 0)
        releaseReadLock();
}

// ----------------------------------------------------------------------------------------
// Writing

void TableImpl::acquireWrite() {
    if (m_holdsWrite || !lockFile)
        return;
    lock::Conflict conflict;
    if (!lockFile->lock(resource(lock::WriteRes), lock::Mode::Exclusive, this, lock::waitMilliseconds(),
                        &conflict))
        raiseConflict(
            dbierr::TableBusy, QStringLiteral("Do tabulky %1 právě zapisuje jiná tabulka tohoto programu."),
            QStringLiteral("Do tabulky %1 právě zapisuje uživatel %2; zkuste to prosím znovu."), conflict);
    m_holdsWrite = true;
}

void TableImpl::releaseWrite() noexcept {
    if (!m_holdsWrite || m_tableLock == 2)
        return;
    m_holdsWrite = false;
    lockFile->unlock(resource(lock::WriteRes), this);
}

void TableImpl::prepareWrite() {
    checkWritable();
    if (group && group->doomed())
        raise(err::TransactionAborted,
              QStringLiteral("Transakce byla po chybě zápisu do tabulky zrušena; je třeba ji odvolat."));
    if (storage->active())
        return;
    if (lockFile) {
        const bool had = m_holdsWrite;
        acquireWrite();
        try {
            if (needsRecovery())
                recoverLeftovers();
            // Another program may have committed since the view was made: the checks and the
            // change must see its rows.
            quint32 counter = 0, records = 0;
            if (stale || !readDiskHeader(counter, records) || counter != header.changeCounter ||
                records != header.numRecords) {
                storage->dropCache();
                m_blockKeys.clear();
                reload();
                ++version;
                stale = false;
            }
            trustChain();
        } catch (...) {
            if (!had)
                releaseWrite();
            throw;
        }
    } else {
        trustChain();
    }
    storage->begin();
}

void TableImpl::endUnchanged() noexcept {
    if (!storage || !storage->active() || explicitTransaction)
        return;
    try {
        storage->endUnchanged();
    } catch (...) {
        broken = true;
    }
    endStorageTransaction();
}

void TableImpl::endStorageTransaction() noexcept {
    if (!lockFile)
        return;
    lockFile->unlockAll(&m_txnOwner);
    std::erase_if(m_recordLocks, [&](const auto &l) { return l.second == &m_txnOwner; });
    m_borrowedLocks.clear(); // a dataset still editing such a record keeps its lock as its own
    releaseWrite();
}

void TableImpl::beginPhysicalWrite() {
    if (!lockFile)
        return;
    lock::Conflict conflict;
    if (!lockFile->lock(resource(lock::ReadRes), lock::Mode::Exclusive, this, lock::waitMilliseconds(),
                        &conflict))
        raiseConflict(dbierr::TableBusy,
                      QStringLiteral("Tabulku %1 právě čte uživatel %2; zápis se nepodařilo dokončit."),
                      conflict);
}

void TableImpl::endPhysicalWrite() {
    if (lockFile)
        lockFile->unlock(resource(lock::ReadRes), this);
}

// ----------------------------------------------------------------------------------------
// Record and table locks

void TableImpl::lockRecord(const Bookmark &bookmark, const void *owner) {
    checkOpen();
    if (!lockFile)
        return;
    const quint64 res = lock::recordResource(paths.db, bookmark);
    // A record changed earlier in this program's transaction stays locked by the transaction;
    // a dataset that edits it again borrows that lock.
    if (owner != &m_txnOwner && lockFile->holds(res, &m_txnOwner)) {
        lockFile->transfer(res, &m_txnOwner, owner);
        for (auto &l : m_recordLocks)
            if (l == std::make_pair(res, static_cast<const void *>(&m_txnOwner)))
                l.second = owner;
        m_borrowedLocks.push_back(res);
        return;
    }
    lock::Conflict conflict;
    if (!lockFile->tryLock(res, lock::Mode::Exclusive, owner, &conflict)) {
        if (conflict.here)
            raiseConflict(
                dbierr::AlreadyLocked,
                QStringLiteral("Záznam tabulky %1 je již uzamčen v tomto programu (upravuje ho jiné okno "
                               "nebo tabulka)."),
                conflict);
        raiseConflict(dbierr::Locked,
                      conflict.user.isEmpty()
                          ? QStringLiteral("Záznam tabulky %1 je uzamčen jiným uživatelem.")
                          : QStringLiteral("Záznam tabulky %1 je uzamčen uživatelem %2."),
                      conflict);
    }
    m_recordLocks.emplace_back(res, owner);
}

void TableImpl::unlockRecord(const Bookmark &bookmark, const void *owner) {
    if (!lockFile)
        return;
    const quint64 res = lock::recordResource(paths.db, bookmark);
    if (giveBackBorrowed(res, owner))
        return;
    lockFile->unlock(res, owner);
    const auto it = std::find(m_recordLocks.begin(), m_recordLocks.end(), std::make_pair(res, owner));
    if (it != m_recordLocks.end())
        m_recordLocks.erase(it);
}

void TableImpl::unlockAll(const void *owner) {
    if (!lockFile)
        return;
    std::vector<quint64> owned;
    for (const auto &[res, o] : m_recordLocks)
        if (o == owner)
            owned.push_back(res);
    for (const quint64 res : owned)
        if (!giveBackBorrowed(res, owner))
            lockFile->unlock(res, owner);
    std::erase_if(m_recordLocks, [&](const auto &l) { return l.second == owner; });
}

bool TableImpl::giveBackBorrowed(quint64 res, const void *owner) {
    const auto it = std::find(m_borrowedLocks.begin(), m_borrowedLocks.end(), res);
    if (it == m_borrowedLocks.end() || !lockFile->holds(res, owner))
        return false;
    m_borrowedLocks.erase(it);
    lockFile->transfer(res, owner, &m_txnOwner);
    for (auto &l : m_recordLocks)
        if (l == std::make_pair(res, owner))
            l.second = &m_txnOwner;
    return true;
}

void TableImpl::claimRecord(const Bookmark &bookmark, const void *owner) {
    if (!lockFile)
        return;
    const quint64 res = lock::recordResource(paths.db, bookmark);
    if (owner && lockFile->holds(res, owner)) {
        std::erase(m_borrowedLocks, res); // written: the transaction keeps it
        if (explicitTransaction) {        // a changed record stays locked until the transaction ends
            lockFile->transfer(res, owner, &m_txnOwner);
            for (auto &l : m_recordLocks)
                if (l == std::make_pair(res, owner))
                    l.second = &m_txnOwner;
        }
        return;
    }
    if (lockFile->holds(res, &m_txnOwner))
        return;
    lockRecord(bookmark, &m_txnOwner);
}

void TableImpl::lockTable(bool write) {
    checkOpen();
    if (write)
        checkWritable();
    if (!lockFile)
        return;
    const int wanted = std::max(m_tableLock, write ? 2 : 1);
    lock::Conflict conflict;
    if (!lockFile->tryLock(resource(lock::TableRes), wanted == 2 ? lock::Mode::Exclusive : lock::Mode::Shared,
                           this, &conflict))
        raiseConflict(dbierr::FileLocked,
                      QStringLiteral("Tabulka %1 je uzamčena jinou tabulkou tohoto programu."),
                      QStringLiteral("Tabulka %1 je uzamčena uživatelem %2."), conflict);
    if (wanted == 2 && !m_holdsWrite) {
        try {
            acquireWrite();
            // The view must show what the others wrote before the lock.
            quint32 counter = 0, records = 0;
            if (!storage->active() && readDiskHeader(counter, records) &&
                (counter != header.changeCounter || records != header.numRecords))
                stale = true;
        } catch (...) {
            if (m_tableLock == 1)
                lockFile->tryLock(resource(lock::TableRes), lock::Mode::Shared, this);
            else
                lockFile->unlock(resource(lock::TableRes), this);
            throw;
        }
    }
    m_tableLock = wanted;
}

void TableImpl::unlockTable(bool write) {
    if (!lockFile || m_tableLock == 0)
        return;
    if (write && m_tableLock == 2) {
        m_tableLock = 0;
        lockFile->unlock(resource(lock::TableRes), this);
        if (!storage || !storage->active())
            releaseWrite();
    } else if (!write && m_tableLock == 1) {
        m_tableLock = 0;
        lockFile->unlock(resource(lock::TableRes), this);
    }
}

void TableImpl::requireSoleUser() {
    checkWritable(true); // only a restructure asks
    if (!lockFile || exclusiveOpen || m_soleUser)
        return;
    lock::Conflict conflict;
    if (!lockFile->tryLock(resource(lock::OpenRes), lock::Mode::Exclusive, this, &conflict))
        raiseConflict(dbierr::NeedExclusive,
                      QStringLiteral("Tabulka %1 je otevřena ještě jinou tabulkou tohoto programu; "
                                     "operaci lze provést jen s výhradním přístupem."),
                      QStringLiteral("Tabulku %1 má otevřenou uživatel %2; operaci lze provést jen s "
                                     "výhradním přístupem."),
                      conflict);
    m_soleUser = true;
    try {
        catchUp();
    } catch (...) {
        endSoleUser();
        throw;
    }
}

void TableImpl::endSoleUser() noexcept {
    if (!m_soleUser)
        return;
    m_soleUser = false;
    if (lockFile)
        lockFile->tryLock(resource(lock::OpenRes), lock::Mode::Shared, this);
}

} // namespace px
