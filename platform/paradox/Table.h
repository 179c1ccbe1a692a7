#pragma once
// px::Table: a Paradox 7 table (.DB with its .MB) opened by our own engine.
//
// ============================================================================================
// FILE FORMAT (what the engine relies on; integers in headers are little-endian)
// ============================================================================================
// NAME.DB = header (headerSize bytes, 0x800 or a multiple) + data blocks of blockSize bytes.
//   Block n (1-based) starts at headerSize + (n-1)*blockSize. Block header: u16 next, u16 prev,
//   i16 addDataSize = (records-1)*recordSize (-recordSize when empty); records follow, packed.
//   Header fields used: 0x00 recordSize, 0x02 headerSize, 0x04 type (0 keyed, 2 unkeyed),
//   0x05 block size in KB, 0x06 u32 records, 0x0A blocks in the chain, 0x0C blocks in the file,
//   0x0E first and 0x10 last block of the chain, 0x21 fields, 0x23 key fields, 0x25 0xFF00FF00,
//   0x29 sort order (0x53 "anczechw"), 0x39 version (0x0C = level 7), 0x3A = blocks in the file,
//   0x49 u32 last autoincrement value, 0x4D u16 first free block, 0x51 end of the meaningful
//   header, 0x58/0x5A 0x010C, 0x5C password checksum (non-zero: protected; read only, Passwords.h),
//   0x64 highest field number + 1, 0x66/0x6E offsets (from 0x58) of the field numbers and of
//   the sort-order name, 0x6A code page (1250), 0x74 u32 our change counter.
//   From 0x78: field descriptors (type, size), table-name pointer, field-name pointers, the
//   table name (261 bytes; 79 before level 7), field names (NUL-terminated), field numbers,
//   the sort-order name.
// Field values are stored so that bytes compare like values: integers big-endian with the top
//   bit flipped, doubles with the sign bit set (positive) or all bits inverted (negative),
//   all-zero bytes = blank (Null). Alpha = CP1250 text padded with NULs. Date = days since
//   0001-01-00, Time = ms of the day, Timestamp = double ms since 0001-01-00.
// Keyed tables: records sorted by the primary key inside each block, blocks chained in key
//   order. Unkeyed tables: records in insertion order. Free blocks form a list through their
//   "next" field, headed by 0x4D. Block 1 is never freed.
// NAME.MB: 4 KB blocks. Block 0 header; type 2 = one blob (9-byte header, data at +9), type 3
//   = up to 64 small blobs in 16-byte chunks from 0x150, type 4 = free. A blob field in the
//   record = leader (a copy of the first bytes) + u32 (block offset | slot, 0xFF for type 2;
//   0 when the blob lies wholly in the leader) + u32 length (0 = Null) + u16 modification number.
//
// Files of our own beside a table (the .DB header has no room for them):
//   NAME.IXD  secondary index definitions, UTF-8 text, replaced atomically (new file + rename):
//               line 1 "VarnelIndexDefs 1", then one line per index:
//               name TAB field;field;... TAB options   (options letters: U unique, D descending,
//               C case-insensitive, M maintained). Field names, not positions, so a restructure
//               that reorders fields keeps the definitions valid.
//   NAME.DB-journal  rollback journal (below); exists only while a write is in progress or
//               after a crash.
//   NAME.DB-restructure  a restructure in progress (W9): "VarnelRestructure 1", then lines
//               "R<TAB>from<TAB>to" (rename) and "D<TAB>path" (remove), closed by "END <crc32>".
//   NAME.DB-index  a cache of the block chain (the primary index: block, record count and sort
//               key of the first record, in key order), so that opening a large table (256
//               blocks or more) need not read every block. Written when the table closes (new
//               file + rename, not synced), never by a failed or unfinished transaction. Taken
//               only when its checksum holds and it was made for the .DB now there (change
//               counter, counts and chain ends of the header; inode, length, modification and
//               change times of the file) and nine blocks spread over the chain agree with it;
//               every other block is compared with it when first read, and a difference
//               refreshes the view from the data (as a change by another program does). Before
//               any change or restructure the chain is built from the data. Anything else
//               about it is ignored and it is written anew. A chain this program took from the
//               file is kept (by the application object, within a bound of memory) and taken
//               again by later openings without reading the file while the file keeps its stamp
//               (inode, length, modification and change times) and the chain was made for the
//               .DB now there; the nine blocks are compared with it at every opening, every
//               other block when first read, and a difference drops the kept chain.
// .PX/.Xnn/.Ynn/.VAL files are neither written nor read: every index lives in memory, built
// from the data (the primary index at open unless NAME.DB-index serves, secondary ones on first
// use).
//
// ============================================================================================
// WRITE RULES (each numbered rule is relied on by the crash tests)
// ============================================================================================
// W1  Every change of records happens inside a transaction: an explicit one
//     (beginTransaction..commit) or an implicit one around a single insert, update or delete. Changed blocks
//     and the header are kept in memory until commit (or until too many are dirty: a spill).
// W2  Before a block or header that exists on disk is first changed in a transaction, its
//     original image is remembered. Blocks appended in the transaction are not journaled:
//     cutting the file back to its original length removes them.
// W3  At commit (and at a spill) the remembered images not yet in the journal are appended to
//     NAME.DB-journal as one segment (entries + a trailer with count and CRC-32); the first
//     segment starts with the original lengths of .DB and .MB. The journal is synced (in
//     synchronous mode) BEFORE any changed block is written to .DB or .MB.
// W4  Then the changed .MB blocks, the changed .DB blocks and last the .DB header (with the
//     change counter at 0x74 bumped once per commit) are written; in synchronous mode .MB and
//     .DB are then synced.
// W5  Only then the journal is emptied (truncated to zero length) and, in synchronous mode,
//     synced: the empty journal is the mark of the commit (a failed sync of the mark leaves the
//     commit in place, as every program sees it, and is logged). A journal created for a transaction
//     is made durable in its folder (the folder synced) before the files are written. On close
//     the journal is removed, except when a transaction could neither commit nor roll back
//     (then it stays for W6) or when it holds content this opening did not write (W15).
// W6  Opening a table whose journal holds at least one complete segment rolls the table back:
//     every original image is written back, .DB and .MB are cut to their original lengths and
//     synced, the journal is removed. A journal without a complete first segment was never
//     followed by writes to the table and is removed. A read-only open refuses a table with a
//     hot journal.
// W7  A crash therefore leaves the table as it was before the transaction or as after its
//     commit, never in between. Without synchronous mode the same holds for a crash of the
//     process, but not for a power failure; flush() makes committed data durable.
// W8  A failure after a change began (an I/O error) rolls the whole transaction back, in memory
//     and on disk, and the table stays usable. If even that fails, the table refuses further
//     use until it is reopened, which replays the journal (W6). Checks that refuse a change
//     (W10) run before anything changes and leave an explicit transaction open.
// W9  Restructure, pack and empty write complete new files NAME.DB.new (and .MB.new, .IXD.new)
//     beside the table, sync them, record the planned renames in NAME.DB-restructure (synced),
//     rename the files over the old ones, sync the folder and remove the marker. Opening a
//     table finishes the renames of a complete marker, or removes stray .new files when there
//     is none. A failed restructure thus leaves the old files untouched.
// W10 Values are validated and encoded before anything is changed: over-long text, text
//     outside CP1250, NaN, infinities and out-of-range numbers raise EConvertError; a duplicate
//     primary key or unique secondary key raises EDBEngineError dbierr::KeyViol. Nothing is
//     written then.
// W11 Another process detects a committed change by the change counter at 0x74; refresh() then
//     drops the cached blocks and rebuilds the indexes.
// W13 Several processes share a table through advisory locks on the folder's "PDOXUSRS.LCK"
//     (LockFile.h, TableSharing.cpp): one writer at a time, from its first change to the end of
//     its transaction, which first re-reads what others committed; pages reach the files only
//     while no other process reads them; a page read from disk outside a transaction checks the
//     change counter first (when the folder's stamp moved, W21), so a view never mixes two
//     states of the files (a stale view is refreshed and the reading repeated). The journal is
//     replayed only by a process that holds the write lock, so a live writer's journal is never
//     taken for a crashed one.
// W12 Secondary index definitions (NAME.IXD) are replaced whole: written beside, synced and
//     renamed over the old file.
// W14 Before the first write of a transaction (a spill or the commit) the open .DB and .MB
//     must still be the files at their paths (same device and inode) and no shorter than the
//     pages the view knows; a file another program deleted, replaced or cut short refuses the
//     commit (WriteFailure, "... smazán nebo nahrazen ..." / "... zkrácen ..."), and the
//     transaction is rolled back (W8). Nothing is written into the file now at the path, and a
//     rollback puts back only the files the transaction wrote pages to. The same check runs
//     again just before the first page of each file is written (after the journal is written
//     and synced, which takes long enough for another program to act: that first page would
//     lengthen a cut file over the pages lost below it), and after the pages are written,
//     before the commit mark (the emptied journal, the removed super-journal or the emptied
//     group journal), each written file then no shorter than every page the transaction wrote:
//     a file changed while the pages were written refuses the commit too. Each file's pages are
//     written from its end down (the .DB header last), so a later page never lengthens a cut
//     file over the pages lost below it. Unless the change falls between the last check of a
//     file and its first page write (no check sees that moment, as the other program takes no
//     locks), at most the save in flight is reported as done. A .MB header block that
//     another program damaged is refused before a blob write would write it back. Each check
//     costs one system call a file (the path's stat; the open file's identity is known from
//     its opening).
// W15 A transaction over several tables (TransactionGroup; the databases of a session that are
//     in a transaction at the same time share one, so a document in two databases is committed
//     once) of which a table has spilled, or whose group journal is still needed (W20
//     otherwise), writes a super-journal beside its first changed table naming the member
//     journals, each relative to the super-journal's folder; each member journal's 'M' entry
//     names the super-journal relative to the journal's folder. Removing the super-journal (and
//     syncing its folder) is the moment of commit. Recovery resolves both names against the
//     folder the tables are opened in now, so a second mount point, a moved folder or a symbolic
//     link recovers the same way. Each name also carries the file's absolute path as the
//     writing station saw it, the identities of the file and its folder, and the transaction's
//     random commit id, the same in every file of the transaction (Journal.h): a file at the
//     name is the transaction's when it holds that id; a missing one (or another transaction's)
//     is gone only in a folder of the transaction, one that holds the file's table or has the
//     recorded identity. When the relative name leads to no such folder (shares mounted apart),
//     the absolute path is tried; a copy of the folders thus never reaches its original.
//     Recorded identities only confirm: a folder mounted again, reached from another station,
//     copied or restored recovers by its names. A name that leads to no folder of the
//     transaction is never taken for a file that is gone (a committed transaction): the table's
//     journal stays and opening the table is refused with a message naming the missing file
//     (TableReadOnly), until a station that reaches it recovers. A journal is read for recovery
//     only under its table's write lock (W13); the members' journals that a recovery looks at
//     to decide about the super-journal may vanish meanwhile (another station finished that
//     member) and then count as finished. A journal with content is removed only by the
//     recovery, never by a close.
// W16 Every super-journal goes: at commit; at rollback once every member is restored; at
//     recovery with the last member rolled back; and one left by a crashed or failed commit
//     that no member journal names is removed by the next opening of its first table while no
//     program writes that table (or by its recovery). A super-journal whose writing fails is
//     removed at once.
// W17 Before a lock is taken, the lock file this process holds must still be the file at
//     "PDOXUSRS.LCK" (inside a transaction of the process: checked at the first lock taken in
//     it, not before every one); if someone deleted or replaced it, it is opened anew, every
//     held lock is taken again there (logged under varnel.paradox), and new locks are checked
//     against the old file too, for processes that have not moved yet.
// W18 A lock file that cannot be opened is an error (LockFileError naming the file), except in
//     a folder nobody can write from here (a read-only medium or no permission): then the table
//     is opened only for reading, without locks.
// W19 A reading that must see one state of several tables (a SQL SELECT) is run again from the
//     start when it met another program's commit; the last time it holds ReadRes shared on all
//     its tables at once (all or none, waiting while a writer writes), after bringing each view
//     up to date, so no commit can reach the files until it ends (Table::ReadHold).
// W20 A transaction over several tables whose changed pages are all still in memory commits
//     through one group journal NAME.DB-group beside the first of its tables in the folder that
//     holds most of them, unless that one is still needed (W15 then): (1) the original images
//     of every table (with each table's original .DB and .MB lengths, and its .DB named as in
//     W15, commit id included) are written to it as one segment; (2) each table's own journal
//     gets a segment that only names the group journal (with the commit id): a sign for
//     readers of the live files that a write is under way (W13); the signs of the tables in
//     other folders than the group journal's are synced together with it, in one step, the
//     folders synced where a file is new; (3)
//     the tables' pages are written and synced (W4); (4) the group journal is emptied
//     (truncated) and synced: the moment of commit (a failed sync of it is logged, as in W5);
//     (5) the tables' journals are emptied without a sync. Before (4) a failure the process
//     survives rolls every table back (W8) and then empties the group journal; when that cannot
//     be done the tables refuse further use until reopened. Recovery, under the table's write
//     lock and the group journal's own lock (GroupRes of its first table, in that table's lock
//     file): a group journal with a complete segment that lists the table (by name, W15) and
//     holds no done record for it has the table's original images written back, its files cut
//     to their original lengths and synced, then a done record appended (synced), or the group
//     journal emptied (synced) when it was the last table. The group journal is found through
//     the sign in the table's journal (it counts while it holds the sign's commit id) and, at
//     opening, by looking at every NAME.DB-group of the table's folder and at the group journals
//     that the signs of the other tables of the folder name (a power failure may have lost an
//     unsynced sign). With the table's own recovery, every member of another folder than the
//     group journal's whose folder holds no other sign of the commit is marked done untouched:
//     its sign and the group journal reach the disk in one step before any page, so it was
//     never written. A group journal the sign leads to that still holds pages but
//     names no file this station sees as the table refuses the opening (TableReadOnly). One
//     with an incomplete segment was never followed by writes and is emptied by its first
//     table's recovery. An empty group journal goes when its table closes or is deleted; one
//     still needed stays.
// W21 Each data folder has a change stamp in its lock file (LockFile.h), which every writer
//     moves on under the stamp's own lock once it has shut the readers of a table out and
//     before it writes the table's journal or pages (a commit, a spill, a recovery; a commit of
//     several tables moves each folder's stamp once, after shutting out the readers of all).
//     A view of a table remembers the stamp read before it was last checked against the
//     files; while the stamp keeps that value, or has moved only by this process's own commits
//     since (one after the other, with no other station's between), nobody has written the
//     folder's tables and the view is trusted without a look at the table's files: at the
//     start of a change (read under the write lock), at a page read from disk (under the read
//     lock), at a statement's or dataset's look for new rows (inside a transaction of the
//     process, the stamp read in it serves until it takes a record lock: the record is then
//     read under a stamp read anew). A table opened or refreshed is always checked.
//     Programs that do not move the stamp (other Paradox programs, earlier versions of this
//     one) are not seen by it: they must not write a folder that this version shares.
//
// Bookmarks have a stable byte form that survives closing and reopening the table:
//   keyed table:   the raw primary-key bytes of the record (the key fields as stored);
//   unkeyed table: the record's 1-based position in the chain as 4 bytes big-endian. Deleting
//                  a record moves the later records' positions down by one.
//
// Values in memory (QVariant; an invalid QVariant is Null): A, M -> QString; B, F, O, G, Y ->
//   QByteArray (G without its 8-byte prefix; Y always its full size); D -> QDate; T -> QTime;
//   @ -> QDateTime in UTC carrying the wall-clock date and time; S, I, + -> int; N, $ ->
//   double; L -> bool; # -> QString holding the decimal number with '.' and exactly the
//   field's number of decimals ("-12.50"). Empty text and empty blobs read back as Null.
//
// Exceptions: EDBEngineError (codes in platform/core/Exceptions.h and platform/paradox/
// Errors.h; HeaderCorrupt for damaged files, naming the file and block; FileExists; KeyViol;
// NoSuchIndex; 0x2401/0x2402 for a failed read/write with the system's message) and
// EConvertError for values. Messages are Czech.

#include "platform/core/CodePage.h"
#include "platform/paradox/Cursor.h"
#include "platform/paradox/Record.h"
#include "platform/paradox/TableDef.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>
#include <vector>

namespace vfs {
class FileSystem;
}

namespace px {

class TableImpl;

enum class AccessMode { ReadOnly, ReadWrite };

enum class CreateMode {
    FailIfExists, // an existing table raises EDBEngineError dbierr::FileExists
    IfMissing,    // an existing table is opened as it is and left untouched
    Replace,      // an existing table family is replaced (new files renamed over the old)
};

// The cache size tables get when their opener does not choose one (32 MB).
qint64 defaultCacheBytes();
void setDefaultCacheBytes(qint64 bytes);

struct OpenOptions {
    AccessMode access = AccessMode::ReadWrite;
    vfs::FileSystem *fileSystem = nullptr; // null: the real file system
    // Memory for cached blocks; a transaction whose changes pass half of it writes them early
    // (journaled first, W3).
    qint64 cacheBytes = defaultCacheBytes();
    // No other opening of the table, in this process or another, while this one is open.
    bool exclusive = false;
};

class Table {
public:
    // --- files -------------------------------------------------------------------------------
    // The existing .DB for a path, found without regard to letter case; empty when none.
    static QString findTableFile(const QString &path, vfs::FileSystem *fs = nullptr);
    static bool exists(const QString &path, vfs::FileSystem *fs = nullptr);

    // Opens a table. Throws EDBEngineError (missing file, damaged table, a protected one whose
    // password the run does not know). A protected table opens for reading only (Passwords.h).
    static std::unique_ptr<Table> open(const QString &path, const OpenOptions &options = {});

    // Creates a table from a definition and returns it open for writing. A new file takes the
    // spelling of `path`; an existing one is found without regard to letter case. `created`
    // tells whether files were written (false for IfMissing on an existing table).
    static std::unique_ptr<Table> create(const QString &path, const TableDef &def,
                                         CreateMode mode = CreateMode::FailIfExists,
                                         vfs::FileSystem *fs = nullptr, bool *created = nullptr);

    // Deletes the table and its whole family (.MB, .PX, .Xnn/.Ynn/.XGn/.YGn, .VAL, our .IXD
    // and journal files). The table must not be open, in this process or another (replacing
    // one with CreateMode::Replace asks the same).
    static void deleteTable(const QString &path, vfs::FileSystem *fs = nullptr);

    // Moves a closed table family (.DB, .MB, .IXD) over `to` in the same folder, replacing the
    // table there (which must not be open, as for deleteTable) through the staged renames of
    // W9: a crash leaves either the old or the new table whole. A table is thus written under
    // another name and takes the place of the old one only when it is complete. The block chain
    // kept beside the source (NAME.DB-index) goes.
    static void moveTable(const QString &from, const QString &to, vfs::FileSystem *fs = nullptr);

    // Finishes or undoes what a writer killed in the middle of a commit left of the table (its
    // journal, a group journal or super-journal naming it, an unfinished restructure), as an
    // opening for writing does, while this process holds the table's folder whole:
    // `folderHolder` holds the folder's lock exclusively (FolderRes, LockFile.h), so no table of
    // the folder is open anywhere and whatever is left is a dead writer's. Nothing else of the
    // table is read. Raises the engine's error, naming the table, when it cannot be done.
    static void recoverInHeldFolder(const QString &path, const void *folderHolder);

    ~Table(); // an open transaction is rolled back
    Table(const Table &) = delete;
    Table &operator=(const Table &) = delete;

    // Rolls back an open transaction and closes the files. Cursors and records of the table
    // then raise an error when used. Throws nothing: a folder or lock file it cannot reach (the
    // folder renamed or moved by another station, a share dropped) is logged, and the table's
    // files and locks are let go all the same.
    void close();
    bool isOpen() const;
    bool exclusive() const;

    // --- structure ---------------------------------------------------------------------------
    QString path() const;
    bool readOnly() const;
    // Fields, key field count, persistent secondary indexes, block size, sort order, code page.
    const TableDef &def() const;
    // The converter of the table's text (its code page).
    const CodePage &codePage() const;
    int fieldCount() const;
    const FieldDef &field(int i) const;
    int fieldIndex(const QString &name) const; // case-insensitive; -1 when absent
    bool keyed() const;
    int keyFieldCount() const;
    qint64 recordCount() const;
    int fileVersion() const;       // header byte 0x39 (0x0C for level 7)
    quint32 changeCounter() const; // header 0x74, bumped by every commit
    // A number that changes with every change of the rows this opening shows (its own writes,
    // one step for each record inserted, changed or deleted, and rollbacks, other programs'
    // commits taken in): what was read under one number holds while it stays.
    quint64 version() const;
    // As version(), but left as it is by a change that rewrites a keyed table's record under its
    // own key: which keys the table holds, as read under one number, holds while it stays.
    quint64 keysVersion() const;
    quint32 lastAutoInc() const; // header 0x49

    // --- indexes -----------------------------------------------------------------------------
    // The primary index first (keyed tables; empty name), then the persistent secondary
    // indexes, then those added for this process only.
    std::vector<IndexDef> indexes() const;
    // Index by name (case-insensitive); an empty name is the primary index (or the physical
    // order of an unkeyed table). Null when absent.
    const IndexDef *findIndex(const QString &name) const;
    // Adds a secondary index (keyed tables only). persistent = false: lives only in this
    // process's memory (a temporary sort index). A unique index over duplicate values raises
    // KeyViol and adds nothing. An existing name raises an error.
    void addIndex(const IndexDef &def, bool persistent = true);
    // Removes a secondary index; NoSuchIndex when absent.
    void deleteIndex(const QString &name);

    // --- reading -----------------------------------------------------------------------------
    // A cursor over an index (see findIndex for the name). NoSuchIndex when absent.
    Cursor cursor(const QString &indexName = QString());
    // A blank record of this table, to fill and insert.
    Record newRecord() const;
    // The record of a bookmark; false when there is none.
    bool fetch(const Bookmark &bookmark, Record &out) const;

    // --- writing -----------------------------------------------------------------------------
    // Inserts a record; a blank autoincrement field gets the next value (written back into
    // `record`). Returns the new record's bookmark. KeyViol for a duplicate key.
    Bookmark insert(Record &record);
    // Replaces the record of `bookmark` (a changed key moves it). Returns its new bookmark.
    // The record's lock is taken for the write (kept to the end of an explicit transaction);
    // a lock held by another owner raises 10247 (this process) or 10241 (another). `owner`: the
    // holder of the record's lock that writes it (see lockRecord).
    Bookmark update(const Bookmark &bookmark, const Record &record, const void *owner = nullptr);
    // Deletes the record of `bookmark`; an error when there is none. Locks as update().
    void remove(const Bookmark &bookmark, const void *owner = nullptr);

    // --- locks of other users ----------------------------------------------------------------
    // Record locks (pessimistic, as an edit takes them): `owner` is the holder in this process
    // (a dataset). Another owner's or another process's lock raises EDBEngineError 10247
    // (dbierr::AlreadyLocked) or 10241 (dbierr::Locked); the latter's last entry is
    // "User: <name>" of a holder. A record lock does not count (a second lock is a no-op).
    void lockRecord(const Bookmark &bookmark, const void *owner);
    void unlockRecord(const Bookmark &bookmark, const void *owner);
    void unlockAll(const void *owner);
    // Locks the record for the explicit transaction as writing it would, without a write: the
    // table's write lock and the record's lock are kept until the transaction ends, and an
    // owner that edits the record in the transaction borrows its lock. Conflicts raise as
    // lockRecord's; NoTransaction outside an explicit transaction.
    void holdRecord(const Bookmark &bookmark);
    // Table locks for bulk work: a write lock lets no other process write the table (their
    // writes wait, then raise TableBusy); a read lock lets no other process take a write lock.
    // Refused locks raise dbierr::FileLocked naming a holder.
    void lockTable(bool write);
    void unlockTable(bool write);
    // Inside a transaction over several tables (TransactionGroup): takes the table's write lock
    // now, waiting as a first change would (TableBusy when it stays held), and keeps it to the
    // end of the transaction, so that a transaction takes the tables it will write in one order
    // before it writes any. A table so taken and left unchanged writes nothing at the commit.
    void takeWriteLock();

    // Groups many writes: each block is journaled once, the disk is synced once at commit.
    // Transactions do not nest. rollback() restores the table as it was at beginTransaction.
    // The write lock (W13) is taken at the first change and held to the end. A transaction over
    // several tables: TransactionGroup.
    void beginTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;

    // Synchronous mode (default on): every commit syncs the journal and the files (W3, W4).
    // Off: commits reach the operating system only; flush() syncs.
    void setSynchronous(bool on);
    bool synchronous() const;
    // After flush() returns, every committed change is on the disk (.DB and .MB synced).
    void flush();
    // Drops every cached block and re-reads the header (outside a transaction). When another
    // process committed a change since (change counter or record count differ), the in-memory
    // indexes are rebuilt and true is returned; cursors then find their records again as after
    // any change (W11).
    bool refresh();
    // As refresh(), but the cache stays when nothing changed (a look at the header on disk).
    bool catchUp();
    // As catchUp() for a search: outside a transaction, the folder's change stamp as the running
    // operation last read it serves (lock::beginOperation), so a search takes no lock when the
    // operation has looked already; another program's commit is taken in by the next operation.
    bool catchUpInOperation();

    // --- whole table -------------------------------------------------------------------------
    // Restructure, pack and emptyTable need that no other opening of the table exists (in this
    // process or another): else EDBEngineError dbierr::NeedExclusive naming a user.
    // Gives the table a new structure keeping its rows (W9): fields are matched by name
    // (case-insensitive), added fields are blank, removed ones dropped, changed types
    // converted where sensible; new key, indexes, block size and language driver. A value that
    // cannot be converted or a key violation under the new key raises an error before
    // anything is replaced. The blobs are rewritten compactly.
    void restructure(const TableDef &newDef);
    // Rewrites the table and its .MB compactly (W9).
    void pack();
    // Deletes every record (W9); the structure, indexes and autoincrement counter stay.
    void emptyTable();

    // A consistent view of several tables for the time of one reading (a query): while it lives
    // no other program writes their pages (their commits wait for its end), and each table's
    // view is first brought up to date (W19). Taking it waits while another program writes;
    // after the wait time of the lock file, EDBEngineError TableBusy naming a writer.
    class ReadHold {
    public:
        explicit ReadHold(const std::vector<Table *> &tables);
        ~ReadHold();
        ReadHold(const ReadHold &) = delete;
        ReadHold &operator=(const ReadHold &) = delete;

    private:
        std::vector<std::shared_ptr<TableImpl>> m_tables;
    };

    // Engine internals (cursors and records reach the table through it).
    const std::shared_ptr<TableImpl> &impl() const { return m_impl; }

private:
    explicit Table(std::shared_ptr<TableImpl> impl);
    std::shared_ptr<TableImpl> m_impl;
};

} // namespace px
