// A table with other programs on the same files: the locks of one opening (TableSharing, the
// protocol in TableSharing.h) and TableImpl's side of them: reads checked against the files,
// recovery of what a crashed writer left, the view brought up to date before a change.

#include "platform/paradox/TableSharing.h"

#include "platform/paradox/TableImpl.h"

#include "platform/core/VFile.h"
#include "platform/paradox/Errors.h"
#include "platform/paradox/FieldCodec.h"
#include "platform/paradox/Journal.h"
#include "platform/paradox/LockWait.h"
#include "platform/paradox/Logging.h"
#include "platform/paradox/TableRewrite.h"
#include "platform/paradox/TransactionGroup.h"

#include <QtCore/QDir>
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

TableSharing::TableSharing(const QString &dbPath) : m_db(dbPath), m_readRes(resource(lock::ReadRes)) {}

quint64 TableSharing::resource(quint32 sub) const {
    return lock::tableResource(m_db, sub);
}

void TableSharing::raiseConflict(int code, const QString &here, const QString &elsewhere,
                                 const lock::Conflict &conflict) const {
    raiseConflict(code, conflict.here ? here : elsewhere, conflict);
}

void TableSharing::raiseConflict(int code, const QString &message, const lock::Conflict &conflict) const {
    const QString user = conflict.user.isEmpty() ? QStringLiteral("(neznámý)") : conflict.user;
    const QString name = shownName(QFileInfo(m_db).fileName());
    std::vector<DBErrorEntry> entries{
        {code, message.contains(QLatin1String("%2")) ? message.arg(name, user) : message.arg(name)}};
    if (!conflict.here && !conflict.user.isEmpty())
        entries.push_back({code, QStringLiteral("User: %1").arg(conflict.user)});
    throw EDBEngineError(std::move(entries));
}

// ----------------------------------------------------------------------------------------
// Opening and closing

void TableSharing::raiseFolderHeld(const lock::Conflict &conflict, bool copying) const {
    const QString folder = QDir::toNativeSeparators(QFileInfo(m_db).path());
    const QString name = shownName(QFileInfo(m_db).fileName());
    const bool named = !conflict.here && !conflict.user.isEmpty();
    QString text;
    if (copying)
        text = named ? QStringLiteral(
                           "Data ve složce %1 právě zálohuje uživatel %2; tabulku %3 nyní nelze otevřít. "
                           "Zkuste to prosím znovu po dokončení zálohy.")
                           .arg(folder, conflict.user, name)
                     : QStringLiteral(
                           "Data ve složce %1 se právě zálohují; tabulku %2 nyní nelze otevřít. Zkuste "
                           "to prosím znovu po dokončení zálohy.")
                           .arg(folder, name);
    else
        text = named
                   ? QStringLiteral("Data ve složce %1 právě obnovuje ze zálohy uživatel %2; tabulku %3 nyní "
                                    "nelze otevřít.")
                         .arg(folder, conflict.user, name)
                   : QStringLiteral(
                         "Data ve složce %1 se právě obnovují ze zálohy; tabulku %2 nyní nelze otevřít.")
                         .arg(folder, name);
    std::vector<DBErrorEntry> entries{{dbierr::TableBusy, text}};
    if (named)
        entries.push_back({dbierr::TableBusy, QStringLiteral("User: %1").arg(conflict.user)});
    throw EDBEngineError(std::move(entries));
}

void TableSharing::attach(bool exclusive, bool &readOnly, const QStringList *folderListing) {
    try {
        m_lockFile = lock::LockFile::open(lockFileOf(m_db), folderListing);
    } catch (const EDBEngineError &) {
        // W18: in a folder this station cannot write (a read-only medium, no permission) no lock
        // file can be made and the table is only read. Any other failure is reported: a table
        // without locks must never be written beside other stations.
        if (exclusive || !lock::readOnlyFolder(QFileInfo(m_db).path()))
            throw;
        readOnly = true;
        return;
    }
    if (!m_lockFile->writable()) {
        if (exclusive) {
            m_lockFile.reset();
            raise(err::TableReadOnly,
                  QStringLiteral("Tabulku %1 nelze otevřít výhradně: do její složky nelze zapisovat.")
                      .arg(shownName(m_db)));
        }
        readOnly = true;
    }
    lock::Conflict conflict;
    if (!m_lockFile->tryLock(lock::FolderRes, lock::Mode::Shared, this, &conflict)) {
        // A backup holds the copy mark beside: the refusal names the backup and its holder.
        lock::Conflict copy;
        const bool copying = !m_lockFile->tryLock(lock::FolderCopyRes, lock::Mode::Shared, this, &copy);
        if (!copying)
            m_lockFile->unlock(lock::FolderCopyRes, this);
        m_lockFile.reset();
        raiseFolderHeld(copying ? copy : conflict, copying);
    }
    if (!m_lockFile->tryLock(resource(lock::OpenRes), exclusive ? lock::Mode::Exclusive : lock::Mode::Shared,
                             this, &conflict)) {
        m_lockFile->unlock(lock::FolderRes, this);
        m_lockFile.reset();
        if (exclusive)
            raiseConflict(dbierr::NeedExclusive,
                          QStringLiteral("Tabulka %1 je v tomto programu již otevřena; nelze ji otevřít "
                                         "výhradně."),
                          QStringLiteral("Tabulku %1 má otevřenou uživatel %2; nelze ji otevřít výhradně."),
                          conflict);
        raiseConflict(dbierr::TableBusy, QStringLiteral("Tabulka %1 je v tomto programu otevřena výhradně."),
                      QStringLiteral("Tabulka %1 je otevřena výhradně uživatelem %2."), conflict);
    }
    m_exclusiveOpen = exclusive;
}

void TableSharing::attachInHeldFolder(const void *folderHolder) {
    m_lockFile = lock::LockFile::open(lockFileOf(m_db));
    lock::Conflict conflict;
    if (!m_lockFile->holds(lock::FolderRes, folderHolder) ||
        !m_lockFile->tryLock(resource(lock::OpenRes), lock::Mode::Exclusive, this, &conflict)) {
        m_lockFile.reset();
        raise(dbierr::TableBusy, QStringLiteral("Složku tabulky %1 tento program nedrží celou; tabulku nelze "
                                                "obnovit po havárii.")
                                     .arg(shownName(m_db)));
    }
    m_exclusiveOpen = true;
}

void TableSharing::detach() noexcept {
    leaveTransaction();
    m_admitAtEnd = false;
    if (!m_lockFile)
        return;
    // The last user of the lock file in this program closes it, which gives back every lock at
    // once: they need no calls of their own.
    if (m_lockFile.use_count() > 1) {
        for (const auto &[res, owner] : m_recordLocks)
            m_lockFile->unlock(res, owner);
        m_lockFile->unlockAll(this);
        m_lockFile->unlockAll(&m_txnOwner);
        endCover();
    }
    m_covered = false;
    m_transactionRecords = 0;
    m_coverAt = kRecordsBeforeCover;
    m_recordLocks.clear();
    m_borrowedLocks.clear();
    m_readDepth = 0;
    m_readLocked = false;
    m_holdsWrite = false;
    m_soleUser = false;
    m_tableLock = 0;
    m_lockFile.reset();
}

// ----------------------------------------------------------------------------------------
// Reading

ReadSection::ReadSection(TableSharing &sharing) : m_sharing(sharing) {
    m_sharing.enterRead();
}

ReadSection::~ReadSection() {
    m_sharing.leaveRead();
}

bool TableSharing::enterRead() {
    if (m_readDepth++ > 0 || !m_lockFile || m_holdsWrite)
        return false;
    try {
        takeReadLock();
    } catch (...) {
        --m_readDepth;
        throw;
    }
    return true;
}

void TableSharing::leaveRead() noexcept {
    if (--m_readDepth == 0)
        releaseReadLock();
}

void TableSharing::takeReadLock() {
    lock::Conflict conflict;
    if (!m_lockFile->lock(m_readRes, lock::Mode::Shared, this, lock::waitMilliseconds(), &conflict))
        raiseConflict(dbierr::TableBusy,
                      QStringLiteral("Do tabulky %1 právě zapisuje uživatel %2; zkuste to prosím znovu."),
                      conflict);
    m_readLocked = true;
}

void TableSharing::releaseReadLock() noexcept {
    if (!m_readLocked)
        return;
    m_readLocked = false;
    m_lockFile->unlock(m_readRes, this);
}

quint64 TableSharing::currentStamp(bool inOperation) {
    if (!m_lockFile)
        return 0;
    if (const std::optional<quint64> known =
            inOperation ? m_lockFile->stampInOperation() : m_lockFile->stampInTransaction())
        return *known;
    if (m_readDepth > 0 || m_holdsWrite)
        return m_lockFile->readStamp(); // no other program writes the pages now
    ReadSection section(*this);
    return m_lockFile->readStamp();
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
    if (fs.sizeOf(paths.journal) > 0 || TableRewrite(fs, paths).unfinished())
        return true;
    // At opening also a group journal that still holds this table's pages: after a power
    // failure the table's own journal may have lost the sign naming it (W20). Looked for once
    // per opening: before the recovery of a writable one, in the check of a read-only one.
    if (!isOpen && (staged || readOnly) && !Journal::hotGroupsListing(fs, paths.db).isEmpty())
        return true;
    if (!staged)
        return false;
    return TableRewrite(fs, paths).strays();
}

void TableImpl::beforeDiskRead() {
    if (!m_sharing.enterRead())
        return; // inside a load, or this table is the writer
    try {
        // W21: while the folder's stamp has not moved, nobody has written since the view was
        // checked; else the table's own header and journal tell whether it was this table.
        const quint64 now = m_sharing.readStamp();
        if (!m_sharing.unchangedSince(m_seenStamp, now)) {
            quint32 counter = 0, records = 0;
            if (!readDiskHeader(counter, records) || counter != header.changeCounter ||
                fs.sizeOf(paths.journal) > 0) {
                stale = true;
                raiseStale();
            }
            m_seenStamp = now;
        }
    } catch (...) {
        m_sharing.leaveRead();
        throw;
    }
}

void TableImpl::afterDiskRead() {
    m_sharing.leaveRead();
}

void TableImpl::withConsistentFiles(const std::function<void()> &body) {
    if (!m_sharing.hasLockFile()) {
        body();
        return;
    }
    for (int attempt = 0;; ++attempt) {
        if (!readOnly && needsRecovery(!isOpen))
            recoverLeftovers();
        {
            ReadSection section(m_sharing);
            // Read before the files are looked at: a commit that follows moves it on (W21).
            const quint64 stamp = m_sharing.readStamp();
            if (!needsRecovery()) {
                body();
                m_seenStamp = stamp;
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
    const bool had = m_sharing.holdsWrite();
    m_sharing.acquireWrite();
    try {
        m_sharing.excludeReaders(QStringLiteral("Tabulku %1 právě čte uživatel %2; zkuste to prosím znovu."));
        try {
            TableRewrite(fs, paths).recover();
            recoverGroups(false);
            Journal::recover(fs, paths.journal, paths.db, paths.mb, false);
            Journal::removeLeftSupers(fs, paths.db);
        } catch (...) {
            m_sharing.admitReaders();
            throw;
        }
        m_sharing.admitReaders();
    } catch (...) {
        if (!had)
            m_sharing.releaseWrite();
        throw;
    }
    if (!had)
        m_sharing.releaseWrite();
}

void TableImpl::recoverGroups(bool readOnlyOpen) {
    QStringList groups = Journal::hotGroupsListing(fs, paths.db);
    const CommitLink named = Journal::groupNamed(fs, paths.journal);
    if (!named.path.isEmpty() && !groups.contains(named.path))
        groups << named.path;
    for (const QString &group : groups)
        m_sharing.withGroupLock(group.chopped(int(QStringLiteral("-group").size())), [&] {
            Journal::recoverGroupMember(fs, group, paths.db, paths.mb, readOnlyOpen,
                                        group == named.path ? &named : nullptr);
        });
}

void TableImpl::removeLeftSupers() noexcept {
    // A super-journal named after this table belongs to a commit whose first table is this one,
    // and such a commit holds the table's write lock to its end: with the lock free, any such
    // file is a leftover.
    m_sharing.ifNoWriter([&] {
        try {
            Journal::removeLeftSupers(fs, paths.db);
        } catch (const Exception &e) {
            qCWarning(lcParadox) << "leftover super-journal of" << paths.db << "not removed:" << e.Message();
        } catch (...) {
            qCWarning(lcParadox) << "leftover super-journal of" << paths.db << "not removed";
        }
    });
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
        t->sharing().releaseHeldRead();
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
                t->m_sharing.releaseHeldRead();
            held.clear();
        };
        TableImpl *refused = nullptr;
        lock::Conflict conflict;
        for (const auto &t : tables) {
            if (!t->m_sharing.tryHoldRead(conflict)) {
                refused = t.get();
                break;
            }
            held.push_back(t.get());
        }
        if (!refused) {
            // Views whose folder's stamp has not moved since they were checked are the files'
            // state (W21); the others are looked at.
            std::vector<TableImpl *> looked;
            for (const auto &t : tables)
                if (t->stale || !t->m_sharing.unchangedSince(t->m_seenStamp, t->m_sharing.readStamp()))
                    looked.push_back(t.get());
            // A journal a crashed writer left needs a recovery, which cannot run under the hold.
            TableImpl *crashed = nullptr;
            for (TableImpl *t : looked)
                if (t->m_sharing.hasLockFile() && !t->m_sharing.holdsWrite() && t->needsRecovery())
                    crashed = t;
            if (!crashed) {
                try {
                    for (TableImpl *t : looked)
                        t->reread(false,
                                  Trust::Files); // nobody writes now: the view becomes the files' one state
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
            refused->m_sharing.raiseConflict(
                dbierr::TableBusy,
                QStringLiteral("Do tabulky %1 právě zapisuje uživatel %2; zkuste to prosím znovu."),
                conflict);
        wait.pause(std::min(1 + attempt, 10));
    }
}

bool TableSharing::tryHoldRead(lock::Conflict &conflict) {
    if (m_lockFile && !m_holdsWrite && m_readDepth == 0 &&
        !m_lockFile->tryLock(resource(lock::ReadRes), lock::Mode::Shared, this, &conflict))
        return false;
    if (m_lockFile && !m_holdsWrite && m_readDepth == 0)
        m_readLocked = true;
    ++m_readDepth;
    return true;
}

void TableSharing::releaseHeldRead() noexcept {
    if (m_readDepth > 0 && --m_readDepth == 0)
        releaseReadLock();
}

// ----------------------------------------------------------------------------------------
// Writing

void TableSharing::beginTransaction(bool inGroup) {
    if (m_inTransaction || inGroup)
        return;
    lock::beginTransaction();
    m_inTransaction = true;
}

void TableSharing::acquireWrite() {
    if (m_holdsWrite || !m_lockFile)
        return;
    lock::Conflict conflict;
    if (!m_lockFile->lock(resource(lock::WriteRes), lock::Mode::Exclusive, this, lock::waitMilliseconds(),
                          &conflict))
        raiseConflict(
            dbierr::TableBusy, QStringLiteral("Do tabulky %1 právě zapisuje jiná tabulka tohoto programu."),
            QStringLiteral("Do tabulky %1 právě zapisuje uživatel %2; zkuste to prosím znovu."), conflict);
    m_holdsWrite = true;
    // Whoever wrote before this lock may have committed since the stamp was read: the reads that
    // follow look at it anew (W21), as after a record lock.
    m_lockFile->forgetStamp();
}

void TableSharing::releaseWrite() noexcept {
    if (!m_holdsWrite || m_tableLock == 2)
        return;
    m_holdsWrite = false;
    m_lockFile->unlock(resource(lock::WriteRes), this);
}

void TableImpl::prepareWrite() {
    checkWritable();
    if (group && group->doomed())
        raise(err::TransactionAborted,
              group->doomedMessage(
                  QStringLiteral("Transakce byla po chybě zápisu do tabulky zrušena; je třeba ji odvolat.")));
    if (storage->active())
        return;
    m_sharing.beginTransaction(group != nullptr);
    const bool had = m_sharing.holdsWrite();
    try {
        if (!m_sharing.hasLockFile()) {
            chain.trust();
        } else {
            m_sharing.acquireWrite();
            // Another program may have committed since the view was made: the checks and the
            // change must see its rows. Nobody has while the folder's stamp, read under the
            // write lock, has not moved since the view was checked (W21).
            const quint64 now = m_sharing.readStamp();
            if (stale || !m_sharing.unchangedSince(m_seenStamp, now)) {
                if (needsRecovery())
                    recoverLeftovers();
                quint32 counter = 0, records = 0;
                if (stale || !readDiskHeader(counter, records) || counter != header.changeCounter ||
                    records != header.numRecords) {
                    storage->dropCache();
                    m_blockKeys.clear();
                    reload();
                    ++version;
                    stale = false;
                }
                m_seenStamp = now;
            }
            chain.trust();
        }
        storage->begin();
    } catch (...) {
        if (!had)
            m_sharing.releaseWrite();
        m_sharing.leaveTransaction();
        throw;
    }
}

void TableImpl::endUnchanged() noexcept {
    if (!explicitTransaction)
        endUnchangedMember();
}

void TableImpl::endUnchangedMember() noexcept {
    if (!storage || !storage->active())
        return;
    try {
        storage->endUnchanged();
    } catch (const std::exception &e) {
        broken = true;
        qCWarning(lcParadox) << "ending an unchanged write of" << paths.db << ":" << e.what();
    } catch (...) {
        broken = true;
        qCWarning(lcParadox) << "ending an unchanged write of" << paths.db << "failed";
    }
    endStorageTransaction();
}

void TableImpl::endStorageTransaction() noexcept {
    m_sharing.endTransaction();
}

void TableSharing::leaveTransaction() noexcept {
    if (m_inTransaction) {
        m_inTransaction = false;
        lock::endTransaction();
    }
}

void TableSharing::endTransaction() noexcept {
    leaveTransaction();
    if (!m_lockFile)
        return;
    // The transaction's record locks, the shutting out of readers and the write lock go
    // together: mostly one call.
    std::vector<std::pair<quint64, const void *>> going;
    for (const quint64 res : m_lockFile->heldBy(&m_txnOwner))
        going.emplace_back(res, &m_txnOwner);
    if (m_admitAtEnd)
        going.emplace_back(m_readRes, this);
    m_admitAtEnd = false;
    if (m_holdsWrite && m_tableLock != 2) { // a table write lock keeps it
        m_holdsWrite = false;
        going.emplace_back(resource(lock::WriteRes), this);
    }
    m_lockFile->unlock(going);
    endCover();
    std::erase_if(m_recordLocks, [&](const auto &l) { return l.second == &m_txnOwner; });
    m_borrowedLocks.clear(); // a dataset still editing such a record keeps its lock as its own
}

void TableSharing::countTransactionRecord() {
    if (m_covered || m_exclusiveOpen || ++m_transactionRecords < m_coverAt)
        return;
    try {
        m_covered = m_lockFile->cover(resource(lock::RecordBase), resource(0xFFFFF), &m_txnOwner);
    } catch (const std::exception &e) {
        // The record locks taken so far stay in force: the transaction goes on with them.
        qCWarning(lcParadox) << "records of" << m_db << "not covered:" << e.what();
    }
    if (!m_covered)
        m_coverAt = m_transactionRecords * 2; // another program holds a record: later again
}

void TableSharing::endCover() noexcept {
    if (m_covered)
        m_lockFile->uncover(&m_txnOwner);
    m_covered = false;
    m_transactionRecords = 0;
    m_coverAt = kRecordsBeforeCover;
}

void TableSharing::withGroupLock(const QString &leadDb, const std::function<void()> &body) {
    if (!m_lockFile) {
        body();
        return;
    }
    // One recovery at a time works on a group journal: each marks its table done in it. The lock
    // lies in the lock file of the group journal's folder.
    const std::shared_ptr<lock::LockFile> file = QFileInfo(leadDb).path() == QFileInfo(m_db).path()
                                                     ? m_lockFile
                                                     : lock::LockFile::open(lockFileOf(leadDb));
    const quint64 res = lock::tableResource(leadDb, lock::GroupRes);
    lock::Conflict conflict;
    if (!file->lock(res, lock::Mode::Exclusive, this, lock::waitMilliseconds(), &conflict))
        raiseConflict(
            dbierr::TableBusy,
            QStringLiteral("Tabulku %1 právě obnovuje po havárii uživatel %2; zkuste to prosím znovu."),
            conflict);
    try {
        body();
    } catch (...) {
        file->unlock(res, this);
        throw;
    }
    file->unlock(res, this);
}

bool TableSharing::holdOffWriters() {
    lock::Conflict conflict;
    return !m_lockFile ||
           (m_lockFile->writable() &&
            m_lockFile->tryLock(resource(lock::WriteRes), lock::Mode::Exclusive, this, &conflict));
}

void TableImpl::beginPhysicalWrite() {
    m_sharing.excludeReaders(
        QStringLiteral("Tabulku %1 právě čte uživatel %2; zápis se nepodařilo dokončit."));
}

void TableImpl::endPhysicalWrite() {
    m_sharing.admitReadersAtEnd(); // the storage transaction ends next (endStorageTransaction)
}

void TableSharing::excludeReaders(const QString &message) {
    if (!m_lockFile)
        return;
    lock::Conflict conflict;
    if (!m_lockFile->lock(resource(lock::ReadRes), lock::Mode::Exclusive, this, lock::waitMilliseconds(),
                          &conflict))
        raiseConflict(dbierr::TableBusy, message, conflict);
    try {
        m_lockFile->moveStamp(); // W21: before anything is written, with no reader of the pages left
    } catch (...) {
        m_lockFile->unlock(resource(lock::ReadRes), this);
        throw;
    }
}

void TableSharing::admitReaders() noexcept {
    m_admitAtEnd = false;
    if (m_lockFile)
        m_lockFile->unlock(m_readRes, this);
}

// ----------------------------------------------------------------------------------------
// Record and table locks

void TableSharing::lockRecord(const Bookmark &bookmark, const void *owner) {
    if (!m_lockFile)
        return;
    const quint64 res = lock::recordResource(m_db, bookmark);
    // A record changed earlier in this program's transaction stays locked by the transaction;
    // a dataset that edits it again borrows that lock.
    if (owner != &m_txnOwner && m_lockFile->holds(res, &m_txnOwner)) {
        m_lockFile->transfer(res, &m_txnOwner, owner);
        passRecordLock(res, &m_txnOwner, owner);
        m_borrowedLocks.push_back(res);
        return;
    }
    // A table held exclusively cannot be opened by another program, so its records are locked
    // among the owners of this program only.
    lock::Conflict conflict;
    const bool locked = m_exclusiveOpen
                            ? m_lockFile->tryLockHere(res, lock::Mode::Exclusive, owner, &conflict)
                            : m_lockFile->tryLock(res, lock::Mode::Exclusive, owner, &conflict);
    if (!locked) {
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
    m_recordLocks.emplace(res, owner);
    if (owner == &m_txnOwner)
        countTransactionRecord();
    // Whoever held the record before may have committed since this transaction read the
    // folder's stamp: the reading that follows the lock looks at the stamp anew (W21).
    m_lockFile->forgetStamp();
}

void TableSharing::unlockRecord(const Bookmark &bookmark, const void *owner) {
    if (!m_lockFile)
        return;
    const quint64 res = lock::recordResource(m_db, bookmark);
    if (giveBackBorrowed(res, owner))
        return;
    m_lockFile->unlock(res, owner);
    const auto [from, to] = m_recordLocks.equal_range(res);
    const auto it = std::find_if(from, to, [owner](const auto &l) { return l.second == owner; });
    if (it != to)
        m_recordLocks.erase(it);
}

void TableSharing::passRecordLock(quint64 res, const void *from, const void *to) {
    const auto [first, last] = m_recordLocks.equal_range(res);
    for (auto it = first; it != last; ++it)
        if (it->second == from)
            it->second = to;
}

void TableSharing::unlockAll(const void *owner) {
    if (!m_lockFile)
        return;
    std::vector<quint64> owned;
    for (const auto &[res, o] : m_recordLocks)
        if (o == owner)
            owned.push_back(res);
    for (const quint64 res : owned)
        if (!giveBackBorrowed(res, owner))
            m_lockFile->unlock(res, owner);
    std::erase_if(m_recordLocks, [&](const auto &l) { return l.second == owner; });
}

bool TableSharing::giveBackBorrowed(quint64 res, const void *owner) {
    const auto it = std::find(m_borrowedLocks.begin(), m_borrowedLocks.end(), res);
    if (it == m_borrowedLocks.end() || !m_lockFile->holds(res, owner))
        return false;
    m_borrowedLocks.erase(it);
    m_lockFile->transfer(res, owner, &m_txnOwner);
    passRecordLock(res, owner, &m_txnOwner);
    return true;
}

void TableSharing::claimRecord(const Bookmark &bookmark, const void *owner, bool explicitTransaction) {
    if (!m_lockFile)
        return;
    const quint64 res = lock::recordResource(m_db, bookmark);
    if (owner && m_lockFile->holds(res, owner)) {
        std::erase(m_borrowedLocks, res); // written: the transaction keeps it
        if (explicitTransaction) {        // a changed record stays locked until the transaction ends
            m_lockFile->transfer(res, owner, &m_txnOwner);
            passRecordLock(res, owner, &m_txnOwner);
            countTransactionRecord();
        }
        return;
    }
    if (m_lockFile->holds(res, &m_txnOwner))
        return;
    lockRecord(bookmark, &m_txnOwner);
}

void TableImpl::lockTable(bool write) {
    checkOpen();
    if (write)
        checkWritable();
    m_sharing.lockTable(write, [&] {
        // The view must show what the others wrote before the lock.
        quint32 counter = 0, records = 0;
        if (!storage->active() && readDiskHeader(counter, records) &&
            (counter != header.changeCounter || records != header.numRecords))
            stale = true;
    });
}

void TableSharing::lockTable(bool write, const std::function<void()> &afterWriteLock) {
    if (!m_lockFile)
        return;
    const int wanted = std::max(m_tableLock, write ? 2 : 1);
    lock::Conflict conflict;
    if (!m_lockFile->tryLock(resource(lock::TableRes),
                             wanted == 2 ? lock::Mode::Exclusive : lock::Mode::Shared, this, &conflict))
        raiseConflict(dbierr::FileLocked,
                      QStringLiteral("Tabulka %1 je uzamčena jinou tabulkou tohoto programu."),
                      QStringLiteral("Tabulka %1 je uzamčena uživatelem %2."), conflict);
    if (wanted == 2 && !m_holdsWrite) {
        try {
            acquireWrite();
            afterWriteLock();
        } catch (...) {
            if (m_tableLock == 1)
                m_lockFile->tryLock(resource(lock::TableRes), lock::Mode::Shared, this);
            else
                m_lockFile->unlock(resource(lock::TableRes), this);
            throw;
        }
    }
    m_tableLock = wanted;
}

void TableSharing::unlockTable(bool write, bool writing) {
    if (!m_lockFile || m_tableLock == 0)
        return;
    if (write && m_tableLock == 2) {
        m_tableLock = 0;
        m_lockFile->unlock(resource(lock::TableRes), this);
        if (!writing)
            releaseWrite();
    } else if (!write && m_tableLock == 1) {
        m_tableLock = 0;
        m_lockFile->unlock(resource(lock::TableRes), this);
    }
}

void TableImpl::requireSoleUser() {
    checkWritable(true); // only a restructure asks
    if (!m_sharing.beginSoleUser())
        return;
    try {
        catchUp();
    } catch (...) {
        m_sharing.endSoleUser();
        throw;
    }
}

bool TableSharing::beginSoleUser() {
    if (!m_lockFile || m_exclusiveOpen || m_soleUser)
        return false;
    lock::Conflict conflict;
    if (!m_lockFile->tryLock(resource(lock::OpenRes), lock::Mode::Exclusive, this, &conflict))
        raiseConflict(dbierr::NeedExclusive,
                      QStringLiteral("Tabulka %1 je otevřena ještě jinou tabulkou tohoto programu; "
                                     "operaci lze provést jen s výhradním přístupem."),
                      QStringLiteral("Tabulku %1 má otevřenou uživatel %2; operaci lze provést jen s "
                                     "výhradním přístupem."),
                      conflict);
    m_soleUser = true;
    return true;
}

void TableSharing::endSoleUser() noexcept {
    if (!m_soleUser)
        return;
    m_soleUser = false;
    if (m_lockFile)
        m_lockFile->tryLock(resource(lock::OpenRes), lock::Mode::Shared, this);
}

} // namespace px
