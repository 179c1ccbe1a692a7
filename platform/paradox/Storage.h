#pragma once
// The pages of a table's two files (.DB and .MB) with a cache, and the transaction that
// changes them through the rollback journal (write rules W1-W8 of Table.h).
//
// Page 0 of a file is its header (headerSize bytes); page n >= 1 lies at
// headerSize + (n-1)*pageSize. Pages handed out by read() are shared copies: a later change
// never alters bytes a reader already holds.

#include "platform/paradox/Journal.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>
#include <unordered_map>
#include <vector>

namespace px {

class Storage {
public:
    enum FileId { Db = 0, Mb = 1 };

    // cacheBytes: memory for clean cached pages; a transaction whose changed pages pass half of
    // it writes them early (a spill).
    Storage(vfs::FileSystem &fs, const QString &journalPath, qint64 cacheBytes);
    ~Storage();

    // shortLastPage: a last page cut short counts as a page whose missing tail reads as zeros
    // (other programs leave the last block of a .MB unpadded); otherwise it is ignored.
    void attach(FileId id, std::unique_ptr<vfs::File> file, int headerSize, int pageSize,
                bool shortLastPage = false);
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
    // The first `len` bytes of a page, without keeping the page in the cache.
    QByteArray peek(FileId id, quint32 page, int len);
    // The file's length on disk now.
    qint64 fileSize(FileId id) const;
    // Whether file offset `end` lies past the end of a last page that is cut short on disk
    // (attach with shortLastPage); such bytes read as zeros but hold no data.
    bool pastShortEnd(FileId id, qint64 end) const {
        return m_files[id].shortEnd >= 0 && end > m_files[id].shortEnd;
    }
    // The page's bytes to change in place (inside a transaction only).
    char *modify(FileId id, quint32 page);
    // A new zero-filled page after the last one; returns its number.
    quint32 append(FileId id);

    void begin();
    // Writes changed pages early when too many are held (between two operations only: pointers
    // from modify() are not valid across it).
    void maybeSpill();
    void commit();
    // Restores the state of begin(); throws when the files cannot be restored (the table
    // must then be reopened, which replays the journal).
    void rollback();
    bool active() const { return m_active; }

    // Forgets every cached page and re-reads the files' lengths (outside a transaction), so that
    // changes another process committed are seen.
    void dropCache();

    void setSynchronous(bool on) { m_sync = on; }
    bool synchronous() const { return m_sync; }
    void flush();
    // Whether the journal belongs to this opening (read-write); close() then removes it.
    void setWritable(bool on) { m_writable = on; }
    // Closes the files.
    void close();

private:
    struct Page {
        QByteArray data;
        bool dirty = false;
        quint64 used = 0;
    };
    struct FileState {
        std::unique_ptr<vfs::File> file;
        QString path;
        int headerSize = 0;
        int pageSize = 0;
        quint32 pages = 0;     // pages now
        quint32 shortPage = 0; // the last page when attach found it cut short, else 0
        qint64 shortEnd = -1;  // the file's length while that page is cut short, else -1
        quint32 pagesAtBegin = 0;
        qint64 sizeAtBegin = 0;
    };
    static quint64 key(FileId id, quint32 page) { return (quint64(id) << 32) | page; }
    qint64 offsetOf(FileId id, quint32 page) const;
    int lengthOf(FileId id, quint32 page) const;
    Page &load(FileId id, quint32 page);
    void readPage(FileId id, quint32 page, QByteArray &data) const;
    void writeDirty();
    void trimCache();

    vfs::FileSystem &m_fs;
    Journal m_journal;
    FileState m_files[2];
    std::unordered_map<quint64, Page> m_cache;
    qint64 m_cacheBytes = 0;
    qint64 m_cacheLimit;
    int m_dirtyPages = 0;
    std::vector<quint64> m_dirty; // keys of the changed pages
    quint64 m_clock = 0;
    bool m_active = false;
    bool m_spilled = false;
    bool m_sync = true;
    bool m_writable = false;
};

} // namespace px
