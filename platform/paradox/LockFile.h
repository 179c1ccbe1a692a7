#pragma once
// Locks between the programs (and stations) that use one folder: advisory file locks on a lock
// file of the folder, which a stale file never fakes and a live holder never loses.
//
// A lock file ("PDOXUSRS.LCK" of a data folder, "PDOXUSRS.NET" of the control folder,
// "PARADOX.LCK" of a private folder) is opened once per process and path. Every lock is an
// fcntl open-file-description lock (F_OFD_SETLK), which the kernel drops when the process
// ends, however it ends: a lock file whose locks nobody holds is stale and may be deleted.
//
// File layout (our own; nothing else reads it):
//   station slots   [0, 256 KiB): slot i is bytes [256*i, 256*i + 256). A process claims a slot
//                   by an exclusive lock on its first byte and writes its identity after it:
//                   "VXS1", u16 length, UTF-8 "user\x1Fhost\x1Fpid" (at most 200 bytes), u32
//                   CRC-32. A slot whose first byte nobody locks is free, whatever it still
//                   contains. Bytes 212-231 of the slot say what the station waits for while
//                   it waits for a lock of the file: u64 resource, u64 the age of its wait (ms
//                   since 1970 at the start of its transaction), u32 CRC-32 of the two; any
//                   other content means it waits for nothing here.
//   change stamp    in the tail of slot 0, whoever holds it: byte 232 is locked while the stamp
//                   is moved on, bytes 240-247 are the stamp, u64: a number that every commit
//                   into a table of the folder moves on by one before its first journal or page
//                   write (the file's maker, or else the first commit, picks a random start). A view of
//                   a table checked while the stamp had a value still shows the files while the
//                   stamp keeps it (W21).
//   resources       from 4 GiB: resource r has a mutex byte at 2^32 + 2048*r (the lock itself,
//                   shared or exclusive) and a tag area of 1024 bytes after it, where each holder
//                   also locks the byte of its slot, so that a refused caller can name a holder.
//                   A holder locks the mutex byte through its own tag byte with one call (the
//                   range's end names its slot); earlier versions lock the two bytes apart.
//                   Locks beyond the end of the file take no disk space.
//
// Bytes that another station reads (identities, the stamp) are never locked themselves: file
// systems with mandatory byte-range locks (SMB) refuse a read of locked bytes.
//
// Within one process all locks on one file go through one file description, so the kernel sees
// one holder: the class keeps the holders of this process (owners, opaque pointers) itself and
// refuses a conflict between two owners here ("held here") as the kernel refuses one between
// processes ("held elsewhere").

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace px::lock {

enum class Mode { Shared, Exclusive };

// The name under which this process appears to others (lock messages, user lists). Default:
// the login name. Changing it rewrites the identity in every lock file the process holds.
void setUserName(const QString &name);
QString userName();

// How long a lock worth waiting for (a table another program is writing) is waited for.
void setWaitMilliseconds(int ms);
int waitMilliseconds();

// A transaction of this process begins (a transaction over several tables, or one table's)
// and ends; they nest. While one runs, each lock file is checked for having been replaced
// (W17) at the first lock taken in it within the transaction, not before every lock, and the
// change stamps read in it serve the rest of it where no lock must be taken anew (W21).
void beginTransaction();
void endTransaction() noexcept;
// The number of the transaction running in this process (a new one for each outermost
// beginTransaction), 0 outside one.
quint64 currentTransaction();
// The things this program does one after another (an event it handles, a report's data, an
// import run) are numbered: a search looks at a folder's change stamp once per such
// operation, not once per search, since on a network folder every lock is a round trip
// (LockFile::stampInOperation). This begins the next operation: what other stations stored
// until now is seen from here on.
void beginOperation();
// How many lock calls (locks, unlocks, probes) and stamp reads this process has made on lock
// files: a test tells by it that a step makes none.
quint64 fileCalls();
// The same for the time of a scope.
class TransactionScope {
public:
    TransactionScope() { beginTransaction(); }
    ~TransactionScope() { endTransaction(); }
    TransactionScope(const TransactionScope &) = delete;
    TransactionScope &operator=(const TransactionScope &) = delete;
};

// While a batch lives, the change stamps that the start of a write phase would move on are
// moved on together by flush(), once for each lock file (a commit of several tables, whose
// readers are all shut out first). Nothing may be written in between.
class StampBatch {
public:
    StampBatch();
    ~StampBatch(); // flushes what is left (errors only logged)
    StampBatch(const StampBatch &) = delete;
    StampBatch &operator=(const StampBatch &) = delete;
    void flush();
};

// Who holds what a request was refused for.
struct Conflict {
    bool here = false; // another owner of this process
    QString user;      // a holder's user name, when it could be found
    // The holder waits, directly or through other stations, for a lock this process holds: the
    // wait could only end by its limit.
    bool cycle = false;
};

// Resources of a table: its mutex bytes are derived from the table's file name.
enum TableResource : quint32 {
    OpenRes = 0,  // shared while open, exclusive for an exclusive open
    WriteRes = 1, // exclusive while a transaction writes the table
    ReadRes = 2,  // shared while a page is read from disk, exclusive while pages are written
    TableRes = 3, // table locks for bulk work (read lock shared, write lock exclusive)
    GroupRes = 4, // exclusive while a recovery works on the table's group journal (W20)
    RecordBase = 16,
};
quint64 tableResource(const QString &tableFileName, quint32 sub);
// The folder's own resource, beyond every table's: shared while a table of the folder is open,
// exclusive while the folder's data are replaced whole (a restore from a backup) or copied whole
// (a backup), so that no table opens in data about to be swapped out or being copied.
constexpr quint64 FolderRes = quint64(1) << 44;
// Held exclusively beside FolderRes while the folder's data are copied whole (a backup): an
// opening refused by FolderRes tells a backup from a restore by it.
constexpr quint64 FolderCopyRes = FolderRes + 1;
// The resource of one record lock (by the record's bookmark bytes).
quint64 recordResource(const QString &tableFileName, const QByteArray &bookmark);

class LockFile {
public:
    // The lock file at `path` for this process: opened (created when missing) and given a
    // station slot. Read-write when the folder allows it, else read-only (shared locks only).
    // Throws EDBEngineError when the file can be neither created nor opened. folderListing: the
    // names in the file's folder, when the caller has just listed it (spares another look).
    static std::shared_ptr<LockFile> open(const QString &path, const QStringList *folderListing = nullptr);
    ~LockFile(); // unlocks everything; deletes the file when no other process uses it

    LockFile(const LockFile &) = delete;
    LockFile &operator=(const LockFile &) = delete;

    const QString &path() const { return m_path; }
    bool writable() const { return m_writable; }

    // Takes a lock on `res` for `owner`; false (and `conflict` filled) when an incompatible
    // lock is held by another owner of this process or by another process. A second lock of
    // one owner on one resource changes its mode (no counting).
    bool tryLock(quint64 res, Mode mode, const void *owner, Conflict *conflict = nullptr);
    // The same for a resource no other process can reach (a record of a table this process holds
    // exclusively): only the owners of this process are weighed, and no lock of the system is
    // taken, so a run over such a table pays no system call per record.
    bool tryLockHere(quint64 res, Mode mode, const void *owner, Conflict *conflict = nullptr);
    // The same, waiting up to `ms` while another process holds the conflicting lock. While it
    // waits, its slot says what for, and it gives up at once (conflict->cycle) when the holder
    // waits, directly or through other stations, for a lock this process holds: of the stations
    // in such a circle the one whose transaction began last gives up, so the others go on.
    bool lock(quint64 res, Mode mode, const void *owner, int ms, Conflict *conflict = nullptr);
    void unlock(quint64 res, const void *owner);
    // Hands a lock from one owner of this process to another (the new owner keeps the stronger
    // mode when it held the resource already).
    void transfer(quint64 res, const void *from, const void *to);
    void unlockAll(const void *owner);
    // Gives back these locks (resource, owner) together: the bytes of neighbouring resources
    // that no owner of this process holds any more with one call.
    void unlock(const std::vector<std::pair<quint64, const void *>> &locks);
    // The resources `owner` holds.
    std::vector<quint64> heldBy(const void *owner) const;
    bool holds(quint64 res, const void *owner) const;
    // Whether a lock of `mode` on `res` would conflict with one of another process.
    bool heldElsewhere(quint64 res, Mode mode, Conflict *conflict = nullptr);

    // --- covering a run of resources (a transaction that holds many records of one table)
    // Takes every resource in [first, last] exclusively for other processes with one lock
    // (the kernel keeps it as one entry, however many of them this process then holds); false
    // when another process holds any of them, and then nothing changes. While the cover lives,
    // a lock of a resource inside it is weighed among the owners of this process only, as
    // tryLockHere does. A refused process names the cover's holder as it names a holder of one
    // resource.
    bool cover(quint64 first, quint64 last, const void *owner);
    // Gives the covers of `owner` back. A resource inside that an owner of this process still
    // holds keeps its own lock in the system: the bytes around it are freed, its own never are.
    void uncover(const void *owner);

    // --- the folder's change stamp (W21)
    // The stamp in the file now (one read); 0 while no commit has set it.
    quint64 readStamp();
    // The stamp this process last read or set within the running transaction of this process,
    // when it did.
    std::optional<quint64> stampInTransaction() const;
    // The same, or outside a transaction the stamp last read or set in the running operation
    // (beginOperation), when it was: what a search of the operation takes for the stamp now.
    std::optional<quint64> stampInOperation() const;
    // The stamp read so far serves neither the running transaction nor the running operation:
    // the next look reads it anew. After a record lock is taken, the record must be read as the
    // station that held it last left it, which may have committed after the stamp was read.
    void forgetStamp();
    // Moves the stamp on under the folder's stamp lock (inside a StampBatch: at its flush).
    // Called with the readers of the table to be written shut out, before its first journal or
    // page write.
    void moveStamp();
    // Whether the folder's files show what a view checked at stamp `seen` knows, the stamp
    // being `now`: the stamp has not moved, or only this process moved it since (its own
    // commits, which its views know). A seen stamp of 0 proves nothing.
    bool unchangedSince(quint64 seen, quint64 now) const;

    // The user names of the live stations of this file, this process included.
    QStringList users();
    // Rewrites this process's identity in its slot.
    void writeIdentity();

private:
    friend void setUserName(const QString &name);
    explicit LockFile(QString path);
    struct Res {
        std::map<const void *, Mode> owners;
        int os = 0;        // 0 none, 1 shared, 2 exclusive
        bool here = false; // taken by tryLockHere or inside a cover: not locked in the system
    };
    friend class StampBatch;
    bool setOs(quint64 res, Res &r, int wanted, Conflict *conflict);
    // The length of a holder's lock of a resource (mutex byte through its tag byte).
    qint64 heldLength() const;
    // Gives back the OS locks of the resources in [first, last] of m_res in one call.
    void releaseRun(quint64 first, quint64 last);
    struct Cover {
        quint64 first, last;
        const void *owner;
    };
    bool covered(quint64 res) const;
    // Frees the bytes of a cover except those of the resources in it that this process still
    // holds (each then keeps its own lock in the system, in its mode).
    void releaseCover(const Cover &c);
    void bumpStamp();
    // The stamp just read or set belongs to the running transaction and operation (m_mutex held).
    void noteStampRead();
    void attachFile(int waitMs, bool likelyMissing = false);
    void checkReplaced();
    void followReplacedFile();
    QString holderOf(quint64 res);
    // The slot of a process (another one) holding `res`; -1 when none is found.
    int holderSlot(quint64 res);
    QString slotUser(int slot);
    // The identity a slot holds (user, host, pid), empty when it holds none.
    QByteArray slotIdentity(int slot);
    // The live slot of the process with this identity, -1 when it has none in this file.
    int slotOf(const QByteArray &identity);
    // What the station of a slot waits for in this file (resource, age), when it waits.
    bool slotWait(int slot, quint64 &res, qint64 &age);
    // Publishes (res != 0) or clears what this process waits for in the file.
    void publishWait(quint64 res, qint64 age);
    // Whether this process holds `res` in the system (itself, or inside one of its covers).
    bool heldHere(quint64 res) const;
    // Whether waiting for `res` can only end by the limit: its holder waits, directly or
    // through others, for a lock of this process. `youngest`: no other station of the circle
    // began its transaction after this one's `age`.
    bool waitCycle(quint64 res, qint64 age, bool &youngest);

    QString m_path;
    QByteArray m_nativePath; // m_path in the form system calls take
    qint64 m_pid = 0;        // a child made by fork() does not use its parent's descriptions
    int m_fd = -1;
    bool m_writable = false;
    int m_slot = -1;
    quint64 m_dev = 0, m_ino = 0; // identity of the file m_fd has open
    std::vector<int> m_oldFds;    // files that were at the path before it was replaced (W17)
    quint64 m_checkedIn = 0;      // the transaction in which the file was last checked (W17)
    bool m_justAttached = false;  // found at its path by attachFile, no lock taken since
    std::chrono::steady_clock::time_point m_attachedAt;
    bool m_made = false; // attachFile made the file (its identity not written yet)
    // The stamp as this process last read or set it, and in which transaction and operation.
    quint64 m_stamp = 0;
    quint64 m_stampIn = 0;
    quint64 m_stampOp = 0;
    // The latest run of stamps set by this process's own moves, one after the other with no
    // other station's move between them: [m_runFirst, m_runLast]; empty while both are 0.
    quint64 m_runFirst = 0, m_runLast = 0;
    std::map<quint64, Res> m_res;
    std::vector<Cover> m_covers;
    mutable std::recursive_mutex m_mutex;
};

// Whether nobody can write in the folder from here: it lies on a medium mounted read-only, or
// this user may not write in it.
bool readOnlyFolder(const QString &dir);

// Whether a process holds any lock on the file (false when it does not exist).
bool isHeld(const QString &path);
// Deletes the file when no process holds a lock on it; true when it is gone (or was not there).
// A file held by a live process, or one the folder does not let us delete, stays (false).
bool removeIfStale(const QString &path);

} // namespace px::lock
