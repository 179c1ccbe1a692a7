#pragma once
// The engine behind px::Table, px::Cursor and px::Record: the open files, the chain of data
// blocks with the primary index over it, the secondary indexes, and every change of the
// table. Not part of the public API.
//
// The primary index is the block chain itself: for each block of the chain (in key order) the
// engine keeps its record count and the sort key of its first record; a key is found by a
// binary search over the blocks, then inside the block. Ordinal positions (record numbers)
// come from the running totals of the counts.

#include "platform/core/Exceptions.h"
#include "platform/paradox/BlobFile.h"
#include "platform/paradox/BlockChain.h"
#include "platform/paradox/Cursor.h"
#include "platform/paradox/DbHeader.h"
#include "platform/paradox/KeyCodec.h"
#include "platform/paradox/Record.h"
#include "platform/paradox/RecordLayout.h"
#include "platform/paradox/SecondaryIndexes.h"
#include "platform/paradox/Storage.h"
#include "platform/paradox/Table.h"
#include "platform/paradox/TableSharing.h"

#include <exception>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace vfs {
class FileSystem;
}

namespace px {

class TransactionGroup;

// A page read from disk found the files changed by another program since this table's view of
// them was made (or a write that a crashed program left unfinished): the view is refreshed and
// the operation repeated. Should it ever reach a caller, it reads as an engine error.
class EStaleView : public EDBEngineError {
public:
    using EDBEngineError::EDBEngineError;
};

// The files of one table.
struct FamilyPaths {
    QString db, mb, ixd, journal, marker, index, group;
    // The family of a .DB path (names of new files follow the case of its extension).
    static FamilyPaths of(const QString &dbPath);
    // The same names with ".new" appended (files written by a restructure).
    FamilyPaths staged() const;
    // Files beside a .DB that belong to its table: with indexesOnly the index files of other
    // programs (.PX, .Xnn, .Ynn, .XGn, .YGn), else also .MB, .VAL, .TV, .FAM and our own files.
    static QStringList members(vfs::FileSystem &fs, const QString &dbPath, bool indexesOnly);
};

class TableImpl : public std::enable_shared_from_this<TableImpl>, private StorageHooks {
public:
    TableImpl(vfs::FileSystem &fs, const FamilyPaths &paths, bool readOnly, qint64 cacheBytes);
    ~TableImpl() override;

    static std::shared_ptr<TableImpl> open(const QString &path, const OpenOptions &options);
    // Table::recoverInHeldFolder.
    static void recoverInHeldFolder(const QString &path, const void *folderHolder);
    // Opens files that no other program sees (the staged files of a rewrite, TableRewrite.h):
    // writable, without locks and without recovery.
    static std::shared_ptr<TableImpl> openStaged(vfs::FileSystem &fs, const FamilyPaths &paths,
                                                 qint64 cacheBytes);

    // Lets the table go: its changes not committed rolled back, its files and locks given back.
    // Throws nothing: what cannot be done (its folder gone, a share dropped) is logged and left.
    void close() noexcept;
    void checkOpen() const;
    // restructuring: a restructure, the one change a table of a foreign sort order takes.
    void checkWritable(bool restructuring = false) const;
    // Read-only opening, a sort order whose key order the engine cannot keep, or a protected
    // table.
    bool writeRefused() const { return readOnly || foreignOrder || header.passwordChecksum != 0; }

    // --- structure
    vfs::FileSystem &fs;
    FamilyPaths paths;
    bool readOnly;
    bool foreignOrder = false; // alpha keys in a sort order the engine does not know
    qint64 cacheBytes;
    bool isOpen = false;
    bool broken = false;
    DbHeader header;
    TableDef def; // persistent secondary indexes only
    RecordLayout layout;
    KeyCodec primary;
    int keySize = 0;
    bool hasBlobs = false;
    IndexDef primaryIndex; // the primary index (no fields for an unkeyed table)
    std::unique_ptr<Storage> storage;
    std::unique_ptr<BlobFile> blobs;
    quint64 version = 0; // bumped by every change; cursors compare it
    // The changes among them that rewrote a keyed table's record under its key (version less
    // these is Table::keysVersion).
    quint64 valueOnlyChanges = 0;
    bool explicitTransaction = false;
    TransactionGroup *group = nullptr; // the transaction over several tables this one belongs to
    // Unkeyed tables: positions of deleted records by the version that deleted them, so that
    // cursors can keep their place (recent deletes only).
    std::vector<std::pair<quint64, qint64>> deletions;
    // The version when the rows were last read anew from the file (another program's commit, a
    // rollback): an unkeyed table's positions may have moved then in ways `deletions` cannot
    // tell, and a cursor that saw an earlier version seeks its record again.
    quint64 reloadedAt = 0;

    bool keyed() const { return header.keyFields > 0; }
    qint64 recordCount() const { return header.numRecords; }

    // --- chain (BlockChain.cpp)
    using Link = ChainLink;
    BlockChain chain;

    // The block holding a record and the record's offset in it.
    QByteArray blockBytes(int link);
    RecordView viewAt(const Slot &s);

    // --- primary index
    // First position whose key is >= prefix (upper: > prefix); slot may equal the count.
    // startsWith: set to whether the record there starts with prefix.
    Slot primaryBound(const QByteArray &prefix, bool upper, bool *startsWith = nullptr);
    qint64 primaryBoundOrdinal(const QByteArray &prefix, bool upper);
    // The record with exactly this primary sort key; false when absent.
    bool findPrimary(const QByteArray &sortKey, Slot &out);
    QByteArray keyAt(const Slot &s);

    // --- bookmarks
    Bookmark bookmarkAt(const Slot &s);
    bool locate(const Bookmark &bookmark, Slot &out);

    // --- secondary indexes
    SecondaryIndexes &secondary() { return m_secondary; }

    // --- blobs
    QByteArray blobStored(const char *record, int field);
    QVariant blobValue(const char *record, int field);

    // --- changes
    Bookmark insert(Record &record);
    Bookmark update(const Bookmark &bookmark, const Record &record, const void *owner = nullptr);
    void remove(const Bookmark &bookmark, const void *owner = nullptr);
    void beginTransaction();
    void commit();
    void rollback();
    void flush();
    bool refresh();
    // Re-reads the table when another program committed a change since the view was made;
    // cheap when none did. Outside a transaction only.
    bool catchUp();
    // The same for a search: the folder's stamp as the running operation saw it serves.
    bool catchUpInOperation();
    // The steps of a commit over several tables (TransactionGroup).
    bool writing() const { return storage && storage->active(); }
    void commitPrepare(const CommitLink &superJournal);
    void commitPrepareGroup();
    // The pages written; the files to sync go to `toSync`, synced by the caller together with
    // the other tables' before commitCheckWritten().
    void commitWrite(std::vector<vfs::File *> &toSync);
    void commitCheckWritten();
    void commitFinish(bool committed);
    // The transaction's record locks and write lock go; after commitFinish of every table of a
    // commit, so that another program never finds one table of the commit free while another
    // still holds what the same change locked.
    void commitRelease() noexcept;
    void rollbackInternal() noexcept;

    // --- sharing with other programs (TableSharing.cpp) --------------------------------------
    // The locks of this opening (Table calls them for record and table locks).
    TableSharing &sharing() { return m_sharing; }
    bool stale = false; // a read found the files changed: refresh before the next operation
    // Runs `body` (a load of the view) while no other program writes the files, after the
    // recovery of what a crashed writer left.
    void withConsistentFiles(const std::function<void()> &body);
    // Runs a reading operation, refreshing the view and repeating it when it met a stale view.
    template <class F> auto retrying(F &&body) -> decltype(body()) {
        for (int attempt = 0;; ++attempt) {
            if (stale)
                refreshView();
            try {
                return body();
            } catch (const EStaleView &) {
                if (attempt >= 4)
                    throw;
            }
        }
    }
    void refreshView();
    // Removes super-journals a failed or crashed commit left beside the table (W16), when no
    // program writes it now.
    void removeLeftSupers() noexcept;
    // Read holds (W19): while held, no other program writes the table's pages, and the view is
    // brought up to date when the hold begins (Table::ReadHold).
    static void holdReads(const std::vector<std::shared_ptr<TableImpl>> &tables);
    // Before a change and its checks: the write lock, the recovery of a crashed writer's
    // journal, the view brought up to date, the storage transaction begun.
    void prepareWrite();
    // Ends a storage transaction that changed nothing (a change refused by its checks).
    void endUnchanged() noexcept;
    // The same for a member of a transaction over several tables at its end.
    void endUnchangedMember() noexcept;
    // Writing in the transaction, and nothing changed yet.
    bool writingUnchanged() const { return writing() && !storage->changed(); }
    // Table locks for bulk work; a write lock brings the view up to date first.
    void lockTable(bool write);
    // Whole-table operations need that no other program has the table open (given back by
    // sharing().endSoleUser()).
    void requireSoleUser();

    // Before a write by path (a whole-table operation, the index definitions): the paths still
    // name the files this opening has, and its folder is reached as it was at the opening (not
    // through a link put in its place since). Else the engine's WriteFailure, as a commit is
    // refused; nothing is written.
    void checkFilesAtPaths();

    // --- whole table (TableRewrite.cpp)
    // The table rewritten with the structure `newDef` (restructure, pack, empty; W9).
    void restructure(const TableDef &newDef, bool keepRows);

private:
    // The chain reads the files and header of the table, drops its key cache and raises its
    // stale view.
    friend class BlockChain;

    void load();
    [[noreturn]] void raiseStale();
    template <class F> void change(F &&body);
    void commitInternal();
    void endTransaction();
    Slot locateOrRaise(const Bookmark &bookmark);
    void reload();
    // What spares the look at the files: nothing, a folder's stamp that has not moved (W21),
    // or one that has not moved since the running operation looked at it (a search's look).
    enum class Trust { Files, Stamp, OperationStamp };
    bool reread(bool dropCache, Trust trust);
    void bumpHeader();
    void endStorageTransaction() noexcept;
    // A change failed: the transaction's group is doomed, for the cause given (the error's text).
    void failedInTransaction(const QString &cause);
    static QString causeOf(const std::exception_ptr &error);

    // Sharing.
    void beforeDiskRead() override;
    void afterDiskRead() override;
    void beginPhysicalWrite() override;
    void endPhysicalWrite() override;
    // Whether a crashed writer left a journal or a restructure (staged: also its stray files).
    bool needsRecovery(bool staged = false);
    void recoverLeftovers();
    // Rolls this table back from group journals that still hold its pages (W20).
    void recoverGroups(bool readOnlyOpen);
    bool readDiskHeader(quint32 &counter, quint32 &records);
    TableSharing m_sharing;
    SecondaryIndexes m_secondary;

    void storeBlobs(QByteArray &record, const Record &source, const QByteArray *old);
    void releaseBlobs(const char *record);
    void assignAutoInc(QByteArray &record, quint32 &newAutoInc) const;
    void invalidateKeys(quint16 block);
    // The cached sort keys of a block's records (empty until first asked for), and one of them.
    std::vector<QByteArray> &keysOf(int link);
    const QByteArray &keyIn(std::vector<QByteArray> &keys, const Slot &s);

    // The table's folder with its links resolved, at the opening (empty for files no other
    // program sees, or another file system than the real one).
    QString m_openedFolder;
    vfs::FileStamp m_viewStamp; // the .DB when the view was made or this table last wrote it
    // The folder's change stamp read before the view was last checked against the files (W21):
    // while the stamp keeps it (or only this process moved it), the view is the files' state.
    quint64 m_seenStamp = 0;
    int m_lastDiskLink = -2;    // the last link read from disk outside a transaction
    int m_lastTxnDiskLink = -2; // the same inside one
    std::unordered_map<quint16, std::vector<QByteArray>> m_blockKeys;
};

// Cursor state (the pimpl of px::Cursor).
class CursorState {
public:
    CursorState(std::shared_ptr<TableImpl> table, const QString &indexName);

    std::shared_ptr<TableImpl> t;
    QString indexName;
    IndexDef indexDef;
    bool secondary = false;
    bool descending = false;
    const KeyCodec *codec = nullptr; // null for the physical order of an unkeyed table

    enum class At { Bof, On, Eof };
    At at = At::Bof;
    qint64 pos = 0;        // ordinal in index order while On
    bool ghost = false;    // the current record is gone; pos is the record that followed it
    RecordView current;    // the current record, read once
    RecordView shown;      // unkeyed: the current record as last read, to find it after a reload
    QByteArray key;        // sort key of the current entry (keyed) for finding it again;
                           // primary index: made from `current` when first needed
    QByteArray primaryKey; // secondary index: the current record's primary sort key
    quint64 version = 0;
    // Where the current record lies, valid while slotPos == pos and the table's version is
    // `version`: the next record of the same block is then reached without a search.
    Slot slot;
    qint64 slotPos = -1;

    bool ranged = false;
    KeyValues low, high;
    bool lowExclusive = false, highExclusive = false;
    QByteArray lowKey, highKey;
    qint64 lo = 0, hi = 0; // range in index order: [lo, hi)

    // The place of the cursor, kept across an operation that has to be repeated. The keys and
    // the current record need no copy: they are assigned only after everything is read.
    struct Position {
        At at;
        qint64 pos;
        bool ghost;
        quint64 version;
        qint64 lo, hi;
    };
    Position position() const;
    void restore(const Position &p);

    SecondaryIndex *index(); // null for the primary/physical order
    qint64 total();
    // Re-reads positions after a change of the table.
    void sync();
    // Unkeyed, after the rows were read anew: the current record sought as it was read from its
    // place back to the first (rows only move up: deletes before it; inserts go to the end);
    // not found (rewritten, or gone), the cursor stays at its place.
    void followMovedRecord();
    // sync() in two steps, for a move that puts the cursor on a new place when it succeeds:
    // the version, view and range brought up to date (false: the table had not changed), then
    // the old position found again from the version seen before (needed only when the cursor
    // stays where it was).
    bool syncRange(quint64 &seen);
    void reposition(quint64 seen);
    void computeRange();
    // Ascending bound in the index's own order space (before direction).
    qint64 ascBound(const QByteArray &prefix, bool upper);
    qint64 toIndexOrder(qint64 asc) { return descending ? total() - 1 - asc : asc; }
    // known: where record p lies, when the caller found it already.
    void setOn(qint64 p, const Slot *known = nullptr);
    // Moves to the next record when it lies in the current record's block (primary index in
    // ascending order or physical order, nothing changed since); false: take the long way.
    bool stepInBlock();
    QByteArray keyAt(qint64 p);
    Slot slotAt(qint64 p);
    RecordView view();
};

} // namespace px
