#include "platform/paradox/Storage.h"

#include "platform/core/FileSync.h"
#include "platform/core/VFile.h"
#include "platform/paradox/Errors.h"
#include "platform/paradox/Logging.h"
#include "platform/paradox/Passwords.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace px {

Storage::Storage(vfs::FileSystem &fs, const QString &journalPath, qint64 cacheBytes)
    : m_fs(fs), m_journal(fs, journalPath), m_cacheLimit(std::max<qint64>(cacheBytes, 64 * 1024)) {}

Storage::~Storage() = default;

void Storage::attach(FileId id, std::unique_ptr<vfs::File> file, int headerSize, int pageSize,
                     bool shortLastPage, const vfs::FileStamp &stamp) {
    FileState &f = m_files[id];
    f.path = file->path();
    f.headerSize = headerSize;
    f.pageSize = pageSize;
    const bool known = stamp.known() && stamp.size >= 0;
    const qint64 size = known ? stamp.size : file->size();
    const qint64 rounding = shortLastPage ? pageSize - 1 : 0;
    f.pages = size > headerSize
                  ? quint32(std::min<qint64>((size - headerSize + rounding) / pageSize, 0xFFFFFFF))
                  : 0;
    const bool cutShort = shortLastPage && size > headerSize && (size - headerSize) % pageSize != 0;
    f.shortPage = cutShort ? f.pages : 0;
    f.shortEnd = cutShort ? size : -1;
    f.identity = known ? stamp.identity : file->identity();
    f.file = std::move(file);
}

qint64 Storage::readBytes(FileId id, quint32 page, QByteArray &data) const {
    const FileState &f = m_files[id];
    const qint64 got = f.file->readAt(offsetOf(id, page), data.data(), data.size());
    if (got == data.size())
        return got;
    if (page != f.shortPage || got <= 0)
        raiseCorrupt(err::FileCorrupt, f.path,
                     QStringLiteral("blok %1 je neúplný (soubor je zkrácený).").arg(page));
    std::memset(data.data() + got, 0, size_t(data.size() - got));
    return got;
}

bool Storage::encrypted(FileId id, quint32 page) const {
    // The .DB header is never encrypted; the .MB is, from its first byte.
    return m_encryption != 0 && (id == Mb || page > 0);
}

void Storage::decrypt(FileId id, quint32 page, QByteArray &data, qint64 got) const {
    if (id == Db) {
        decryptDbBlock(data.data(), int(data.size()), m_encryption, page);
        return;
    }
    // A last page cut short: only what the file holds is decrypted, the rest stays zeros.
    const int units = int((got + 255) / 256);
    decryptMbBytes(data.data(), std::min(int(data.size()), units * 256), m_encryption);
    if (got < data.size())
        std::memset(data.data() + got, 0, size_t(data.size() - got));
}

qint64 Storage::offsetOf(FileId id, quint32 page) const {
    const FileState &f = m_files[id];
    return page == 0 ? 0 : f.headerSize + qint64(page - 1) * f.pageSize;
}

int Storage::lengthOf(FileId id, quint32 page) const {
    return page == 0 ? m_files[id].headerSize : m_files[id].pageSize;
}

QByteArray Storage::readPage(FileId id, quint32 page, int len) {
    FileState &f = m_files[id];
    // Outside a transaction another program may be writing the files: the table checks first
    // that what is on disk is still what its view was made of.
    const bool guarded = m_hooks && !m_active;
    if (guarded)
        m_hooks->beforeDiskRead();
    struct After {
        StorageHooks *h;
        ~After() {
            if (h)
                h->afterDiskRead();
        }
    } after{guarded ? m_hooks : nullptr};
    if (page > f.pages)
        raiseCorrupt(err::FileCorrupt, f.path, QStringLiteral("blok %1 leží za koncem souboru.").arg(page));
    QByteArray data;
    if (!m_spare.empty()) { // a buffer of an evicted page: no allocation for each page read
        data = std::move(m_spare.back());
        m_spare.pop_back();
        m_spareBytes -= data.size();
    }
    // An encrypted page decrypts only whole: it is read whole and then cut to `len`.
    const bool decrypting = encrypted(id, page);
    data.resize(decrypting ? lengthOf(id, page) : len);
    const qint64 got = readBytes(id, page, data);
    if (decrypting) {
        decrypt(id, page, data, got);
        data.truncate(len);
    }
    return data;
}

Storage::Page &Storage::load(FileId id, quint32 page) {
    const auto it = m_cache.find(key(id, page));
    if (it != m_cache.end()) {
        it->second.used = ++m_clock;
        return it->second;
    }
    trimCache();
    const int len = lengthOf(id, page);
    QByteArray data = readPage(id, page, len);
    m_cacheBytes += len;
    Page &p = m_cache[key(id, page)];
    p.data = std::move(data);
    p.used = ++m_clock;
    queue(key(id, page), p.used);
    return p;
}

void Storage::prefetch(FileId id, quint32 first, int count) {
    const FileState &f = m_files[id];
    if (!m_active || first == 0 || m_encryption != 0 || !f.file)
        return;
    int n = 0;
    while (n < count && first + quint32(n) <= f.pages && first + quint32(n) != f.shortPage &&
           !cached(id, first + quint32(n)))
        ++n;
    if (n < 2)
        return;
    trimCache();
    const int len = f.pageSize;
    QByteArray run(qsizetype(n) * len, Qt::Uninitialized);
    const qint64 got = f.file->readAt(offsetOf(id, first), run.data(), run.size());
    // Only whole pages are kept: the read of a page cut short says what is wrong with it.
    for (int i = 0; i < n && qint64(i + 1) * len <= got; ++i) {
        QByteArray data;
        if (!m_spare.empty()) {
            data = std::move(m_spare.back());
            m_spare.pop_back();
            m_spareBytes -= data.size();
        }
        data.resize(len);
        std::memcpy(data.data(), run.constData() + qsizetype(i) * len, std::size_t(len));
        const quint64 k = key(id, first + quint32(i));
        m_cacheBytes += len;
        Page &p = m_cache[k];
        p.data = std::move(data);
        p.used = ++m_clock;
        queue(k, p.used);
    }
}

QByteArray Storage::read(FileId id, quint32 page) {
    // Shared with the cache, a changed page too: the next modify() of the page detaches the
    // cache's bytes from it, so the reader keeps what it read. (Copying each read of a changed
    // page made a transaction that rewrites a table allocate a page for every record it read.)
    return load(id, page).data;
}

QByteArray Storage::peek(FileId id, quint32 page, int len) {
    const auto it = m_cache.find(key(id, page));
    if (it != m_cache.end())
        return it->second.data.left(len);
    return readPage(id, page, std::min(len, lengthOf(id, page)));
}

qint64 Storage::fileSize(FileId id) const {
    return m_files[id].file ? m_files[id].file->size() : 0;
}

QByteArray Storage::readDisk(FileId id, qint64 offset, int len) {
    QByteArray data(len, '\0');
    data.resize(qsizetype(m_files[id].file->readAt(offset, data.data(), len)));
    return data;
}

void Storage::startWriting() {
    if (m_writing)
        return;
    if (m_hooks)
        m_hooks->beginPhysicalWrite();
    m_writing = true;
}

// W14: the open files must still be the table's files. A file deleted or replaced by another
// program would take the commit into a file nobody reads again, and one cut short has lost pages
// this view relies on or this transaction wrote: the commit is refused (and the transaction
// rolled back) instead. One system call a file: the path's identity and length (an open file is
// the same file for its whole life, so its identity is known from the opening).
void Storage::checkFileIntact(const FileState &f) {
    const vfs::FileStamp atPath = f.identity.known() ? m_fs.stampAt(f.path) : vfs::FileStamp();
    if (f.identity.known() && atPath.identity != f.identity)
        raise(err::WriteFailure,
              QStringLiteral("Soubor %1 byl mezitím smazán nebo nahrazen jiným programem; změny nebyly "
                             "uloženy. Zavřete tabulku a otevřete ji znovu.")
                  .arg(shownName(f.path)));
    if ((atPath.size >= 0 ? atPath.size : f.file->size()) < std::max(f.knownEnd, f.writtenEnd))
        raise(err::WriteFailure,
              QStringLiteral("Soubor %1 byl mezitím zkrácen jiným programem; změny nebyly uloženy. "
                             "Zavřete tabulku a otevřete ji znovu.")
                  .arg(shownName(f.path)));
}

void Storage::checkFilesIntact() {
    for (const FileState &f : m_files)
        if (f.file)
            checkFileIntact(f);
}

void Storage::stopWriting() noexcept {
    if (!m_writing)
        return;
    m_writing = false;
    if (m_hooks)
        m_hooks->endPhysicalWrite();
}

char *Storage::modify(FileId id, quint32 page) {
    if (!m_active)
        throw EAssertionFailed(QStringLiteral("Zapis mimo transakci"));
    Page &p = load(id, page);
    const qint64 offset = offsetOf(id, page);
    if (page == m_files[id].shortPage)
        m_files[id].shortEnd = -1; // written back whole
    if (!p.dirty) {
        if (offset < m_files[id].sizeAtBegin && !m_journal.contains(id, page))
            m_journal.remember(id, page, offset, p.data);
        p.dirty = true;
        ++m_dirtyPages;
        m_dirty.push_back(key(id, page));
    }
    return p.data.data(); // detaches from readers' copies
}

quint32 Storage::append(FileId id) {
    if (!m_active)
        throw EAssertionFailed(QStringLiteral("Zapis mimo transakci"));
    FileState &f = m_files[id];
    f.shortEnd = -1; // the page before is written back whole or lies in the file
    const quint32 page = ++f.pages;
    Page &p = m_cache[key(id, page)];
    p.data = QByteArray(f.pageSize, '\0');
    p.dirty = true;
    p.used = ++m_clock;
    queue(key(id, page), p.used);
    m_cacheBytes += f.pageSize;
    ++m_dirtyPages;
    m_dirty.push_back(key(id, page));
    return page;
}

void Storage::begin() {
    if (m_active)
        throw EAssertionFailed(QStringLiteral("Vnorena transakce"));
    // Pages are held decrypted: written back they would destroy an encrypted table. The table
    // refuses every change before it gets here (TableImpl::checkWritable).
    if (m_encryption != 0)
        throw EAssertionFailed(QStringLiteral("Zápis do chráněné tabulky"));
    for (FileState &f : m_files) {
        if (!f.file)
            continue;
        f.sizeAtBegin = f.file->size();
        f.pagesAtBegin = f.pages;
        f.knownEnd = f.shortEnd >= 0 ? f.shortEnd : f.headerSize + qint64(f.pages) * f.pageSize;
        f.writtenEnd = 0;
    }
    m_journal.begin(m_files[Db].sizeAtBegin, m_files[Mb].file ? m_files[Mb].sizeAtBegin : -1);
    m_active = true;
    m_written[Db] = m_written[Mb] = false;
    m_spilled = false;
}

void Storage::writeDirty() {
    std::vector<std::pair<quint64, Page *>> dirty;
    for (quint64 k : m_dirty)
        dirty.emplace_back(k, &m_cache.at(k));
    // .MB first, then the .DB blocks, the .DB header last; within a file from the end down. A
    // page write never lengthens a file past a page written before it, so a file that another
    // program cuts short between two writes stays shorter than the pages written, which
    // checkFilesIntact sees (written upwards, a later page would lengthen the cut file again
    // and hide the lost pages below it). The first write of a file lengthens it over whatever
    // was cut before it: the file is checked just before that write (W14), not only before the
    // journal is written and synced, which takes long enough for another program to act.
    std::sort(dirty.begin(), dirty.end(), [](const auto &a, const auto &b) {
        const auto rank = [](quint64 k) {
            const quint64 file = k >> 32, page = k & 0xFFFFFFFF;
            if (file == Mb)
                return 0xFFFFFFFF - page;
            return page == 0 ? ~quint64(0) : (quint64(1) << 40) + (0xFFFFFFFF - page);
        };
        return rank(a.first) < rank(b.first);
    });
    bool checked[2] = {false, false};
    for (auto &[k, p] : dirty) {
        const auto id = FileId(k >> 32);
        if (!checked[id]) {
            checkFileIntact(m_files[id]);
            checked[id] = true;
        }
        m_written[id] = true;
        const auto page = quint32(k & 0xFFFFFFFF);
        const qint64 offset = offsetOf(id, page);
        m_files[id].file->writeAt(offset, p->data.constData(), p->data.size());
        m_files[id].writtenEnd = std::max(m_files[id].writtenEnd, offset + p->data.size());
        p->dirty = false;
        --m_dirtyPages;
    }
    m_dirty.clear();
}

void Storage::maybeSpill() {
    if (!m_active || m_dirtyPages == 0)
        return;
    if (qint64(m_dirtyPages) * m_files[Db].pageSize < m_cacheLimit / 2)
        return;
    checkFilesIntact();
    startWriting(); // held until the transaction ends: the files now hold unfinished work
    m_journal.writePending(m_sync);
    m_spilled = true;
    writeDirty();
}

void Storage::commit() {
    prepareCommit({});
    std::vector<vfs::File *> toSync;
    writeCommit(toSync);
    vfs::syncTogether(toSync);
    checkWritten();
    finishCommit();
}

void Storage::prepareCommit(const CommitLink &superJournal) {
    if (!m_active)
        throw EAssertionFailed(QStringLiteral("Commit mimo transakci"));
    if (m_dirtyPages > 0 || m_spilled || !superJournal.path.isEmpty()) {
        checkFilesIntact();
        startWriting();
        m_journal.writePending(m_sync, superJournal); // W3: originals first
        m_spilled = true;
    }
}

void Storage::prepareGroupCommit() {
    if (!m_active)
        throw EAssertionFailed(QStringLiteral("Commit mimo transakci"));
    checkFilesIntact();
    startWriting();
}

void Storage::groupSign(const CommitLink &groupJournal, DurableStep *durable, ReferenceNames *names) {
    m_journal.writeGroupSign(groupJournal, m_sync ? durable : nullptr, names);
    m_spilled = true; // a rollback now writes the original pages back
}

void Storage::writeCommit(std::vector<vfs::File *> &toSync) {
    if (m_dirtyPages > 0)
        writeDirty(); // W4
    if (m_sync)
        for (int id : {Mb, Db})
            if (m_written[id] && m_files[id].file)
                toSync.push_back(m_files[id].file.get());
}

void Storage::checkWritten() {
    // W14 once more before the commit mark: a file deleted, replaced or cut short while the
    // pages were written must not end in a commit reported as done.
    for (int id : {Mb, Db})
        if (m_written[id])
            checkFileIntact(m_files[id]);
}

void Storage::finishCommit(bool committed) {
    if (committed) {
        try {
            m_journal.finish();
        } catch (const std::exception &e) {
            // Committed: a journal left behind finds nothing to undo.
            qCWarning(lcParadox) << "journal after a commit:" << e.what();
        } catch (...) {
            qCWarning(lcParadox) << "journal after a commit not finished";
        }
    } else {
        m_journal.finish(m_sync); // W5
    }
    m_active = false;
    m_spilled = false;
    stopWriting();
}

void Storage::endUnchanged() {
    if (changed()) {
        rollback();
        return;
    }
    m_journal.finish();
    m_active = false;
    stopWriting();
}

void Storage::rollback() {
    if (!m_active)
        return;
    m_active = false;
    // Whatever happens below, the cache no longer describes the files.
    m_cache.clear();
    m_cacheBytes = 0;
    m_dirtyPages = 0;
    m_dirty.clear();
    for (FileState &f : m_files)
        if (f.file)
            f.pages = f.pagesAtBegin;
    // Only the files this transaction wrote pages to are put back: one it never wrote is as it
    // was, or as another program left it. A written file another program cut short would be
    // lengthened with zeros below: the rollback then cannot give the old state back, and says
    // so (the table refuses further use, W8).
    QString cutShort;
    if (m_spilled)
        for (int id : {Db, Mb}) {
            const FileState &f = m_files[id];
            if (m_written[id] && cutShort.isEmpty() && f.file->size() < std::min(f.knownEnd, f.sizeAtBegin))
                cutShort = f.path;
        }
    if (m_spilled) {
        m_spilled = false;
        for (const auto &[k, image] : m_journal.images())
            if (image.inFile && m_written[k.first])
                m_files[k.first].file->writeAt(image.offset, image.bytes.constData(), image.bytes.size());
        for (int id : {Db, Mb}) {
            FileState &f = m_files[id];
            if (!m_written[id])
                continue;
            f.file->truncate(f.sizeAtBegin);
            if (m_sync)
                f.file->sync();
        }
    }
    m_journal.finish();
    stopWriting();
    if (!cutShort.isEmpty())
        raise(err::WriteFailure,
              QStringLiteral("Soubor %1 byl mezitím zkrácen jiným programem; změny nebyly uloženy a jeho "
                             "původní obsah nelze obnovit.")
                  .arg(shownName(cutShort)));
}

void Storage::dropCache() {
    if (m_active)
        throw EAssertionFailed(QStringLiteral("Zahozeni vyrovnavaci pameti behem transakce"));
    // The pages' buffers serve the reads that follow (a refresh after every save reads the
    // pages anew): freeing them all at once and allocating them again, one by one, cost more
    // than the reads. They stay within the cache's limit.
    for (auto &[k, p] : m_cache) {
        if (!p.data.isDetached() || m_spareBytes + p.data.size() > m_cacheLimit)
            continue;
        m_spareBytes += p.data.size();
        m_spare.push_back(std::move(p.data));
    }
    m_cache.clear();
    m_cacheBytes = 0;
    for (FileState &f : m_files) {
        if (!f.file)
            continue;
        const qint64 size = f.file->size();
        f.pages = size > f.headerSize
                      ? quint32(std::min<qint64>((size - f.headerSize) / f.pageSize, 0xFFFFFFF))
                      : 0;
    }
}

void Storage::flush() {
    for (FileState &f : m_files)
        if (f.file)
            f.file->sync();
}

void Storage::close(bool removeJournal) {
    m_cache.clear();
    m_cacheBytes = 0;
    m_dirtyPages = 0;
    m_dirty.clear();
    const bool hadFiles = bool(m_files[Db].file);
    for (FileState &f : m_files)
        f.file.reset();
    if (hadFiles && m_writable && removeJournal)
        m_journal.remove();
    stopWriting();
}

void Storage::queue(quint64 k, quint64 used) {
    m_order.emplace_back(k, used);
    if (m_order.size() > 2 * m_cache.size() + 64)
        rebuildOrder(); // mostly entries of pages a dropped cache forgot
}

void Storage::rebuildOrder() {
    std::vector<std::pair<quint64, quint64>> pages; // used, key
    pages.reserve(m_cache.size());
    for (const auto &[k, p] : m_cache)
        pages.emplace_back(p.used, k);
    std::sort(pages.begin(), pages.end());
    m_order.clear();
    for (const auto &[used, k] : pages)
        m_order.emplace_back(k, used);
}

void Storage::trimCache() {
    if (m_cacheBytes <= m_cacheLimit)
        return;
    // The least recently used pages go until an eighth of the limit is free: the cache stays
    // nearly full (random reads hit it in proportion to what it holds), and a trim comes only
    // every so many reads. Each entry is looked at once at most: changed pages only go round.
    const qint64 target = m_cacheLimit - m_cacheLimit / 8;
    for (std::size_t left = m_order.size(); left > 0 && m_cacheBytes > target; --left) {
        const auto [k, used] = m_order.front();
        m_order.pop_front();
        const auto it = m_cache.find(k);
        if (it == m_cache.end())
            continue;
        if (it->second.dirty || it->second.used != used) {
            m_order.emplace_back(k, it->second.used);
            continue;
        }
        m_cacheBytes -= it->second.data.size();
        // A page no reader still shares keeps its buffer for the next reads, which fill what
        // the trim frees: together they stay within the limit.
        QByteArray &data = it->second.data;
        if (data.isDetached() && m_spareBytes + data.size() <= m_cacheLimit - m_cacheBytes) {
            m_spareBytes += data.size();
            m_spare.push_back(std::move(data));
        }
        m_cache.erase(it);
    }
}

} // namespace px
