#pragma once
// The pages of a table's two files (.DB and .MB) with a cache, and the transaction that
// changes them through the rollback journal (write rules W1-W8 of Table.h).
//
// Page 0 of a file is its header (headerSize bytes); page n >= 1 lies at
// headerSize + (n-1)*pageSize. Pages handed out by read() are shared copies: a later change
// never alters bytes a reader already holds.

#include "platform/core/VFile.h"
#include "platform/paradox/Journal.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

namespace px {

// What the table does around the storage's disk work when other processes share the files:
// reads of pages from disk outside a transaction are checked against the table's view of the
// files, and pages are written only while no other process reads them.
class StorageHooks {
public:
    virtual ~StorageHooks() = default;
    virtual void beforeDiskRead() = 0;
    virtual void afterDiskRead() = 0;
    // Before the first journal or page write of a transaction (a spill or the commit) ...
    virtual void beginPhysicalWrite() = 0;
    // ... and after the transaction ended (committed or rolled back).
    virtual void endPhysicalWrite() = 0;
};

class Storage {
public:
    enum FileId { Db = 0, Mb = 1 };

    // cacheBytes: memory for clean cached pages; a transaction whose changed pages pass half of
    // it writes them early (a spill).
    Storage(vfs::FileSystem &fs, const QString &journalPath, qint64 cacheBytes);
    ~Storage();

    // shortLastPage: a last page cut short counts as a page whose missing tail reads as zeros
    // (other programs leave the last block of a .MB unpadded); otherwise it is ignored.
    // `stamp`: the file's stamp when the caller has just taken it (spares looking again).
    void attach(FileId id, std::unique_ptr<vfs::File> file, int headerSize, int pageSize,
                bool shortLastPage = false, const vfs::FileStamp &stamp = {});
    void setHooks(StorageHooks *hooks) { m_hooks = hooks; }
    // A protected table's password checksum (before any page is read): its data blocks and its
    // whole .MB are decrypted as they are read (Passwords.h). 0: plain files.
    void setEncryption(quint32 checksum) { m_encryption = checksum; }
    bool has(FileId id) const { return bool(m_files[id].file); }
    const QString &path(FileId id) const { return m_files[id].path; }
    int pageSize(FileId id) const { return m_files[id].pageSize; }

    // Pages the file holds now (without the header), appended ones included.
    quint32 pageCount(FileId id) const { return m_files[id].pages; }
    // A page's bytes. Throws FileCorrupt when the page lies beyond the end of the file.
    QByteArray read(FileId id, quint32 page);
    // The cached bytes of a page for a short look inside the engine: valid only until the next
    // call on this Storage.
    const char *data(FileId id, quint32 page) { return load(id, page).data.constData(); }
    // Whether a page is in the cache (reading it needs no disk).
    bool cached(FileId id, quint32 page) const { return m_cache.count(key(id, page)) != 0; }
    // Inside a transaction: pages first, first + 1, .. (at most count) that are not cached yet,
    // read into the cache with one read of the file (a walk along a chain whose blocks follow
    // each other); the first cached, missing or cut-short page ends the run. Nothing for an
    // encrypted table, whose pages are read one by one.
    void prefetch(FileId id, quint32 first, int count);
    // The first `len` bytes of a page, without keeping the page in the cache.
    QByteArray peek(FileId id, quint32 page, int len);
    // The file's length on disk now.
    qint64 fileSize(FileId id) const;
    // The file's stamp now (unknown when not attached or the file system cannot tell).
    vfs::FileStamp stamp(FileId id) const {
        return m_files[id].file ? m_files[id].file->stamp() : vfs::FileStamp();
    }
    // Whether file offset `end` lies past the end of a last page that is cut short on disk
    // (attach with shortLastPage); such bytes read as zeros but hold no data.
    bool pastShortEnd(FileId id, qint64 end) const {
        return m_files[id].shortEnd >= 0 && end > m_files[id].shortEnd;
    }
    // Bytes as they are on disk now, past the cache.
    QByteArray readDisk(FileId id, qint64 offset, int len);
    // The page's bytes to change in place (inside a transaction only), valid until the next call
    // on this Storage: a read() in between may share them, and only modify() detaches them from
    // such a reader's copy.
    char *modify(FileId id, quint32 page);
    // A new zero-filled page after the last one; returns its number.
    quint32 append(FileId id);

    void begin();
    // Writes changed pages early when too many are held (between two operations only: pointers
    // from modify() are not valid across it).
    void maybeSpill();
    void commit();
    // The commit in three steps, for a transaction over several tables: the journal segment
    // (naming the super-journal when one is given) written and synced; the changed pages
    // written and synced; the journal emptied and the transaction ended.
    void prepareCommit(const CommitLink &superJournal);
    // The first step for a member of a group commit (W20): the files checked and the write
    // begun; its original pages go to the group journal (journal()), then groupSign() marks
    // its own journal.
    void prepareGroupCommit();
    // durable: the sign leads to the group journal from the table's folder after a power
    // failure; its file goes to that step (in synchronous mode).
    void groupSign(const CommitLink &groupJournal, DurableStep *durable, ReferenceNames *names = nullptr);
    const Journal &journal() const { return m_journal; }
    // Whether this transaction wrote its journal already (a spill).
    bool journalWritten() const { return m_journal.written(); }
    // The changed pages written (W4); the files this transaction wrote, spills included, go to
    // `toSync` (in synchronous mode), to be synced together with those of the other tables of
    // the commit, after which checkWritten() looks at them once more.
    void writeCommit(std::vector<vfs::File *> &toSync);
    void checkWritten();
    // committed: the transaction is committed already (its super-journal is gone), so a journal
    // that cannot be emptied is only left behind (it is discarded when the table next opens).
    void finishCommit(bool committed = false);
    // Restores the state of begin(); throws when the files cannot be restored (the table
    // must then be reopened, which replays the journal).
    void rollback();
    bool active() const { return m_active; }
    // Whether the transaction changed anything; endUnchanged() ends one that did not.
    bool changed() const { return m_dirtyPages > 0 || m_spilled; }
    void endUnchanged();
    // Every open file is still the one at its path, not cut short (W14); else the engine's
    // WriteFailure naming it. A commit checks so, and so does whatever writes the table's files
    // by their paths.
    void checkFilesIntact();
    // Gives up the physical write phase of a transaction that could not be rolled back.
    void releaseWriting() noexcept { stopWriting(); }

    // Forgets every cached page and re-reads the files' lengths (outside a transaction), so that
    // changes another process committed are seen.
    void dropCache();

    void setSynchronous(bool on) { m_sync = on; }
    bool synchronous() const { return m_sync; }
    void flush();
    // Whether the journal belongs to this opening (read-write); close() then removes it.
    void setWritable(bool on) { m_writable = on; }
    const QString &journalPath() const { return m_journal.path(); }
    // Closes the files; removeJournal: the journal file goes too (only when no other program
    // can be writing the table).
    void close(bool removeJournal = true);

private:
    struct Page {
        QByteArray data;
        bool dirty = false;
        quint64 used = 0;
    };
    struct FileState {
        std::unique_ptr<vfs::File> file;
        vfs::FileIdentity identity; // of the file opened (unknown when the file system cannot tell)
        QString path;
        int headerSize = 0;
        int pageSize = 0;
        quint32 pages = 0;     // pages now
        quint32 shortPage = 0; // the last page when attach found it cut short, else 0
        qint64 shortEnd = -1;  // the file's length while that page is cut short, else -1
        quint32 pagesAtBegin = 0;
        qint64 sizeAtBegin = 0;
        qint64 knownEnd = 0;   // where the pages this view knows end, at begin()
        qint64 writtenEnd = 0; // where the furthest page this transaction wrote ends
    };
    static quint64 key(FileId id, quint32 page) { return (quint64(id) << 32) | page; }
    qint64 offsetOf(FileId id, quint32 page) const;
    int lengthOf(FileId id, quint32 page) const;
    Page &load(FileId id, quint32 page);
    void writeDirty();
    void trimCache();
    void startWriting();
    void stopWriting() noexcept;
    // W14: the file is still the one opened and holds at least the pages this view knows and
    // the pages this transaction wrote.
    void checkFileIntact(const FileState &f);
    QByteArray readPage(FileId id, quint32 page, int len);
    // The bytes read from the file (a last page cut short is filled up with zeros).
    qint64 readBytes(FileId id, quint32 page, QByteArray &data) const;
    bool encrypted(FileId id, quint32 page) const;
    void decrypt(FileId id, quint32 page, QByteArray &data, qint64 got) const;

    vfs::FileSystem &m_fs;
    Journal m_journal;
    FileState m_files[2];
    std::unordered_map<quint64, Page> m_cache;
    // The cached pages from the least recently queued, each with its `used` when queued: a trim
    // evicts from the front those used no more since, and queues the others again. Entries of
    // pages dropped meanwhile are skipped.
    std::deque<std::pair<quint64, quint64>> m_order; // key, used
    void queue(quint64 key, quint64 used);
    void rebuildOrder();
    // Buffers of evicted pages, reused by the next reads.
    std::vector<QByteArray> m_spare;
    qint64 m_spareBytes = 0; // kept only while they and the cached pages fit the limit
    qint64 m_cacheBytes = 0;
    qint64 m_cacheLimit;
    int m_dirtyPages = 0;
    std::vector<quint64> m_dirty; // keys of the changed pages
    quint64 m_clock = 0;
    bool m_active = false;
    bool m_spilled = false;
    bool m_sync = true;
    bool m_writable = false;
    bool m_writing = false;             // between beginPhysicalWrite and endPhysicalWrite
    bool m_written[2] = {false, false}; // files this transaction has written pages to
    StorageHooks *m_hooks = nullptr;
    quint32 m_encryption = 0;
};

} // namespace px
