#include "platform/paradox/TableImpl.h"

#include "platform/core/VFile.h"
#include "platform/paradox/Errors.h"
#include "platform/paradox/FieldCodec.h"
#include "platform/paradox/IndexDefFile.h"
#include "platform/paradox/Journal.h"
#include "platform/paradox/Logging.h"
#include "platform/paradox/Passwords.h"
#include "platform/paradox/TableRewrite.h"
#include "platform/paradox/TransactionGroup.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <cstring>
#include <optional>

namespace px {
namespace {

using codec::le16;
using codec::putLe16;

// Sort keys computed in blocks are kept for this many blocks, or for every block of a longer
// chain (a block's keys cost less than its records: only the slots a search probed are made), so
// that random seeks over a large table do not keep throwing the keys away.
constexpr std::size_t kKeyCacheBlocks = 4096;
constexpr int kReadAhead = 8; // blocks read at once by a walk along the chain

QString sibling(const QString &path, const QString &name) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return path.left(slash + 1) + name;
}

QByteArray ordinalBookmark(qint64 ordinal) {
    QByteArray b(4, '\0');
    const quint32 v = quint32(ordinal + 1);
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * (3 - i))) & 0xFF);
    return b;
}

} // namespace

// ----------------------------------------------------------------------------------------
// Paths

FamilyPaths FamilyPaths::of(const QString &dbPath) {
    const QFileInfo info(dbPath);
    const QString suffix = info.suffix();
    const bool upper = suffix.isEmpty() || suffix == suffix.toUpper();
    const QString base = info.completeBaseName();
    FamilyPaths p;
    p.db = dbPath;
    p.mb = sibling(dbPath, base + (upper ? QStringLiteral(".MB") : QStringLiteral(".mb")));
    p.ixd = sibling(dbPath, base + (upper ? QStringLiteral(".IXD") : QStringLiteral(".ixd")));
    p.journal = dbPath + QStringLiteral("-journal");
    p.marker = dbPath + QStringLiteral("-restructure");
    p.index = dbPath + QStringLiteral("-index");
    p.group = dbPath + QStringLiteral("-group");
    return p;
}

FamilyPaths FamilyPaths::staged() const {
    FamilyPaths p;
    p.db = db + QStringLiteral(".new");
    p.mb = mb + QStringLiteral(".new");
    p.ixd = ixd + QStringLiteral(".new");
    p.journal = p.db + QStringLiteral("-journal");
    p.marker = p.db + QStringLiteral("-restructure");
    p.index = p.db + QStringLiteral("-index");
    p.group = p.db + QStringLiteral("-group");
    return p;
}

QStringList FamilyPaths::members(vfs::FileSystem &fs, const QString &dbPath, bool indexesOnly) {
    const QFileInfo info(dbPath);
    const QString base = info.completeBaseName() + u'.';
    const QString suffix = info.suffix().toLower();
    static const QStringList kinds = {QStringLiteral("mb"), QStringLiteral("val"), QStringLiteral("ixd"),
                                      QStringLiteral("tv"), QStringLiteral("fam")};
    QStringList out;
    for (const QString &name : fs.fileNames(info.path())) {
        if (!name.startsWith(base, Qt::CaseInsensitive) || name == info.fileName())
            continue;
        const QString ext = name.mid(base.size()).toLower();
        const bool index =
            ext == u"px" || ((ext.startsWith(u'x') || ext.startsWith(u'y')) && ext.size() == 3);
        const bool ours = ext == suffix + QStringLiteral("-journal") ||
                          ext == suffix + QStringLiteral("-restructure") ||
                          ext == suffix + QStringLiteral("-index") || ext.endsWith(QLatin1String(".new")) ||
                          ext.endsWith(QLatin1String(".tmp"));
        if (index || (!indexesOnly && (ours || kinds.contains(ext))))
            out << sibling(dbPath, name);
    }
    return out;
}

// ----------------------------------------------------------------------------------------
// Opening

TableImpl::TableImpl(vfs::FileSystem &fileSystem, const FamilyPaths &familyPaths, bool ro, qint64 cache)
    : fs(fileSystem), paths(familyPaths), readOnly(ro), cacheBytes(cache), chain(*this),
      m_sharing(familyPaths.db), m_secondary(*this) {}

TableImpl::~TableImpl() {
    close();
}

namespace {

// The family of an existing table: its .DB found without regard to letter case, and so its .MB
// and .IXD when they are not there under the spelling of the table's own name (one listing of
// the folder for all of them, kept in `listing`).
FamilyPaths existingFamily(vfs::FileSystem &fs, const QString &path, std::optional<QStringList> &listing) {
    const QString resolved = Table::findTableFile(path, &fs);
    if (resolved.isEmpty())
        raise(err::NoSuchTable, QStringLiteral("Tabulka %1 neexistuje.").arg(shownName(path)));
    FamilyPaths paths = FamilyPaths::of(resolved);
    for (QString *p : {&paths.mb, &paths.ixd}) {
        if (fs.exists(*p))
            continue;
        if (!listing)
            listing = fs.fileNames(QFileInfo(resolved).path());
        const QString found = vfs::findNoCase(*listing, *p);
        if (!found.isEmpty())
            *p = found;
    }
    return paths;
}

} // namespace

std::shared_ptr<TableImpl> TableImpl::open(const QString &path, const OpenOptions &options) {
    vfs::FileSystem &fs = options.fileSystem ? *options.fileSystem : vfs::defaultFileSystem();
    std::optional<QStringList> listing;
    const FamilyPaths paths = existingFamily(fs, path, listing);
    const QString &resolved = paths.db;
    auto impl =
        std::make_shared<TableImpl>(fs, paths, options.access == AccessMode::ReadOnly, options.cacheBytes);
    if (&fs == &vfs::defaultFileSystem())
        impl->m_openedFolder = vfs::canonicalPath(QFileInfo(resolved).path());
    // The locks of the opening follow one another at once: the lock file is looked at for having
    // been replaced before the first of them (W17), as in a transaction.
    const lock::TransactionScope opening;
    // The lock file is the real file system's: a listing of another one does not tell of it.
    impl->m_sharing.attach(options.exclusive, impl->readOnly,
                           listing && &fs == &vfs::defaultFileSystem() ? &*listing : nullptr);
    impl->withConsistentFiles([&] {
        // With locks, an unfinished restructure was refused by the look for a crashed writer's
        // leftovers before the files are read (withConsistentFiles).
        if (impl->readOnly && !impl->m_sharing.hasLockFile() && TableRewrite(fs, paths).unfinished())
            raise(err::TableReadOnly,
                  QStringLiteral("Změna struktury tabulky %1 nebyla dokončena. Otevřete ji pro zápis.")
                      .arg(shownName(resolved)));
        // With locks the journal is read only under the write lock (recoverLeftovers, W15):
        // here it is known to be empty, and another program may remove it at any moment.
        if (!impl->m_sharing.hasLockFile()) {
            impl->recoverGroups(impl->readOnly);
            Journal::recover(fs, paths.journal, paths.db, paths.mb, impl->readOnly);
        }
        impl->load();
    });
    if (!impl->readOnly)
        impl->removeLeftSupers();
    return impl;
}

void TableImpl::recoverInHeldFolder(const QString &path, const void *folderHolder) {
    vfs::FileSystem &fs = vfs::defaultFileSystem();
    std::optional<QStringList> listing;
    auto impl =
        std::make_shared<TableImpl>(fs, existingFamily(fs, path, listing), false, defaultCacheBytes());
    const lock::TransactionScope opening;
    impl->m_sharing.attachInHeldFolder(folderHolder);
    // What an opening for writing finishes or undoes before it reads the files
    // (withConsistentFiles), and the super-journals it removes after.
    if (impl->needsRecovery(true))
        impl->recoverLeftovers();
    impl->removeLeftSupers();
}

std::shared_ptr<TableImpl> TableImpl::openStaged(vfs::FileSystem &fs, const FamilyPaths &paths,
                                                 qint64 cacheBytes) {
    auto impl = std::make_shared<TableImpl>(fs, paths, false, cacheBytes);
    impl->load();
    return impl;
}

namespace {
// Bytes read at once for a table's header: the header of the usual block sizes fits.
constexpr qint64 kHeaderGuess = 4096;
} // namespace

void TableImpl::load() {
    auto file = fs.open(paths.db, readOnly ? vfs::OpenMode::ReadOnly : vfs::OpenMode::ReadWrite);
    // One look at the file gives its length and the stamp of the view (taken before the header
    // is read: a change after it shows as a moved stamp at the next look).
    const vfs::FileStamp stamp = file->stamp();
    const qint64 size = stamp.known() && stamp.size >= 0 ? stamp.size : file->size();
    // The usual header in one read; a longer one declared in it is read whole after.
    QByteArray bytes(int(std::min<qint64>(size, kHeaderGuess)), Qt::Uninitialized);
    bytes.resize(qsizetype(file->readAt(0, bytes.data(), bytes.size())));
    const int declared = std::max(DbHeader::declaredHeaderSize(bytes), DbHeader::FixedSize);
    if (declared > bytes.size() && size > bytes.size()) {
        bytes = QByteArray(int(std::min<qint64>(size, declared)), Qt::Uninitialized);
        bytes.resize(qsizetype(file->readAt(0, bytes.data(), bytes.size())));
    } else if (declared < bytes.size()) {
        bytes.truncate(declared);
    }
    header = DbHeader::parse(bytes, size, paths.db, true);

    def = TableDef();
    def.fields = header.fields;
    def.keyFieldCount = header.keyFields;
    def.blockSizeKB = header.blockSizeKB;
    def.sortOrder = header.sortOrderName;
    def.codePage = header.codePage;
    layout = RecordLayout(def.fields);
    layout.codePage = header.charset;
    const QString order = header.sortOrderName.toLower();
    foreignOrder = false;
    KeyOrder keyOrder = KeyOrder::Czech;
    if (order == QLatin1String("ascii") || order == QLatin1String("dbwinus0"))
        keyOrder = KeyOrder::Bytes;
    std::vector<int> keyFields;
    keySize = 0;
    for (int i = 0; i < header.keyFields; ++i) {
        keyFields.push_back(i);
        keySize += layout.fields[std::size_t(i)].bytes;
    }
    // Another order of alpha keys is read as Czech; a write could misplace its keys. (Secondary
    // indexes live in memory only, so their order is the engine's own.)
    foreignOrder = keyOrder == KeyOrder::Czech && order != QLatin1String("anczechw") &&
                   std::any_of(keyFields.begin(), keyFields.end(),
                               [&](int f) { return def.fields[std::size_t(f)].type == FieldType::Alpha; });
    primary = KeyCodec(layout, keyFields, false, keyOrder);
    primaryIndex = IndexDef();
    primaryIndex.fields = keyFields;
    primaryIndex.primary = primaryIndex.unique = keyed();
    hasBlobs = std::any_of(def.fields.begin(), def.fields.end(),
                           [](const FieldDef &f) { return isBlobType(f.type); });

    storage = std::make_unique<Storage>(fs, paths.journal, cacheBytes);
    storage->setEncryption(header.passwordChecksum);
    storage->setWritable(!readOnly);
    if (m_sharing.hasLockFile())
        storage->setHooks(this);
    storage->attach(Storage::Db, std::move(file), header.headerSize, header.blockSize(), false, stamp);
    if (hasBlobs) {
        if (!fs.exists(paths.mb))
            raise(err::BlobFileMissing, QStringLiteral("K tabulce %1 chybí soubor blobů %2.")
                                            .arg(shownName(paths.db), shownName(paths.mb)));
        auto mb = fs.open(paths.mb, readOnly ? vfs::OpenMode::ReadOnly : vfs::OpenMode::ReadWrite);
        const qint64 mbSize = mb->size();
        QByteArray head(BlobFile::BlockSize, '\0');
        head.resize(qsizetype(mb->readAt(0, head.data(), head.size())));
        if (header.passwordChecksum != 0)
            decryptMbBytes(head.data(), int(head.size()), header.passwordChecksum);
        BlobFile::checkHeader(head, mbSize, paths.mb);
        storage->attach(Storage::Mb, std::move(mb), BlobFile::BlockSize, BlobFile::BlockSize, true);
        blobs = std::make_unique<BlobFile>(*storage, paths.mb);
    }
    if (!chain.loadCached(stamp))
        chain.load();
    m_viewStamp = stamp;
    if (blobs && !writeRefused())
        blobs->scan();

    def.secondary = indexfile::read(fs, paths.ixd, def.fields, keyed());
    m_secondary.load(def.secondary);
    isOpen = true;
}

void TableImpl::raiseStale() {
    throw EStaleView(err::RecordChanged,
                     QStringLiteral("Tabulka %1 byla mezitím změněna jiným uživatelem; obnovte zobrazení.")
                         .arg(shownName(paths.db)));
}

void TableImpl::close() noexcept {
    if (!storage) {
        m_sharing.detach();
        return;
    }
    const bool hadChanges = storage->active();
    if (!hadChanges)
        chain.saveCache();
    if (hadChanges) {
        try {
            storage->rollback();
        } catch (const std::exception &e) {
            // The journal stays and the next open replays it.
            qCWarning(lcParadox) << "rollback on closing" << paths.db << "left to the journal:" << e.what();
        } catch (...) {
            qCWarning(lcParadox) << "rollback on closing" << paths.db << "left to the journal";
        }
    }
    endStorageTransaction();
    if (group)
        group->memberClosed(this, hadChanges);
    group = nullptr;
    explicitTransaction = false;
    // The journal file is shared by every program that writes the table: it goes only when
    // none of them can be in the middle of a write. A read-only opening removes nothing, nor
    // does one whose lock file cannot be reached (its folder gone): the journal stays.
    bool removeJournal = false;
    try {
        removeJournal = !readOnly && m_sharing.holdOffWriters();
    } catch (const std::exception &e) {
        qCWarning(lcParadox) << "closing" << paths.db << "without its lock file:" << e.what();
    }
    try {
        storage->close(removeJournal);
        // An emptied group journal of this table (W20); one still needed by other tables stays.
        if (removeJournal && !readOnly && fs.sizeOf(paths.group) == 0 && fs.exists(paths.group))
            fs.remove(paths.group);
    } catch (const std::exception &e) {
        qCWarning(lcParadox) << "closing" << paths.db << ":" << e.what();
    } catch (...) {
        qCWarning(lcParadox) << "closing" << paths.db << "failed";
    }
    storage.reset();
    blobs.reset();
    m_secondary.clear();
    chain.clear();
    isOpen = false;
    ++version;
    m_sharing.detach();
}

void TableImpl::checkOpen() const {
    if (!isOpen)
        raise(err::TableClosed, QStringLiteral("Tabulka %1 není otevřena.").arg(shownName(paths.db)));
    if (broken)
        raise(err::WriteFailure,
              QStringLiteral("Zápis do tabulky %1 se nezdařil a tabulku nelze dál používat. "
                             "Otevřete ji znovu.")
                  .arg(shownName(paths.db)));
}

void TableImpl::checkWritable(bool restructuring) const {
    checkOpen();
    // The engine reads protected tables but writes no encrypted block.
    if (header.passwordChecksum != 0)
        raise(err::TableReadOnly, QStringLiteral("Tabulka %1 je chráněna heslem. %2")
                                      .arg(shownName(paths.db), protectedTableNotWritten()));
    if (readOnly)
        raise(err::TableReadOnly,
              QStringLiteral("Tabulka %1 je otevřena jen pro čtení.").arg(shownName(paths.db)));
    if (foreignOrder && !restructuring)
        raise(err::TableReadOnly,
              QStringLiteral("Tabulka %1 má řazení \"%2\", které program nezná, a lze ji jen číst. Změňte "
                             "její strukturu na řazení \"anczechw\".")
                  .arg(shownName(paths.db), header.sortOrderName));
}

void TableImpl::checkFilesAtPaths() {
    checkOpen();
    storage->checkFilesIntact();
    if (m_openedFolder.isEmpty())
        return;
    // Resolved afresh: a folder moved and a link to it put at its name still holds the files
    // opened, but what is written by path would then go wherever the link leads.
    const QString folder = QFileInfo(paths.db).path();
    if (QFileInfo(folder).canonicalFilePath() != m_openedFolder)
        raise(err::WriteFailure,
              QStringLiteral("Složka %1 byla mezitím přesunuta nebo nahrazena odkazem; změny nebyly uloženy. "
                             "Zavřete tabulku a otevřete ji znovu.")
                  .arg(QDir::toNativeSeparators(folder)));
}

// ----------------------------------------------------------------------------------------
// Chain and positions

QByteArray TableImpl::blockBytes(int link) {
    const quint16 block = chain[std::size_t(link)].block;
    if (m_sharing.hasLockFile() && !storage->active() && !storage->cached(Storage::Db, block)) {
        // Reading the chain in order (a scan): this block and the ones that follow are read under
        // one check of the files instead of one for each block. A single read (a seek) stays
        // single.
        const bool inOrder = link == m_lastDiskLink + 1;
        m_lastDiskLink = link;
        if (inOrder) {
            beforeDiskRead();
            struct After {
                TableImpl *t;
                ~After() { t->afterDiskRead(); }
            } after{this};
            const int end = std::min(int(chain.size()), link + kReadAhead);
            for (int l = link; l < end; ++l)
                storage->read(Storage::Db, chain[std::size_t(l)].block);
            m_lastDiskLink = end - 1;
        }
    }
    if (storage->active() && !storage->cached(Storage::Db, block)) {
        // A walk inside a transaction (the data maintenance reads whole tables in one): the
        // blocks that follow this one in the file as in the chain come with one read.
        if (link == m_lastTxnDiskLink + 1) {
            const int end = std::min(int(chain.size()), link + kReadAhead);
            int n = 1;
            while (link + n < end && chain[std::size_t(link + n)].block == block + n)
                ++n;
            storage->prefetch(Storage::Db, block, n);
            m_lastTxnDiskLink = link + n - 1;
        } else {
            m_lastTxnDiskLink = link;
        }
    }
    QByteArray page = storage->read(Storage::Db, block);
    chain.checkCachedLink(link, page.constData());
    return page;
}

RecordView TableImpl::viewAt(const Slot &s) {
    return RecordView(shared_from_this(), blockBytes(s.link), kBlockHeader + s.slot * header.recordSize);
}

std::vector<QByteArray> &TableImpl::keysOf(int link) {
    const Link &l = chain[std::size_t(link)];
    auto it = m_blockKeys.find(l.block);
    if (it == m_blockKeys.end()) {
        if (m_blockKeys.size() >= std::max(kKeyCacheBlocks, chain.size()))
            m_blockKeys.clear();
        it = m_blockKeys.emplace(l.block, std::vector<QByteArray>()).first;
    }
    std::vector<QByteArray> &keys = it->second;
    if (keys.size() != std::size_t(l.count))
        keys.assign(std::size_t(l.count), QByteArray());
    return keys;
}

const QByteArray &TableImpl::keyIn(std::vector<QByteArray> &keys, const Slot &s) {
    QByteArray &key = keys[std::size_t(s.slot)];
    if (key.isEmpty()) { // computed on first use only: a search touches a few slots of a block
        const char *page = storage->data(Storage::Db, chain[std::size_t(s.link)].block);
        chain.checkCachedLink(s.link, page);
        key = primary.fromRecord(page + kBlockHeader + s.slot * header.recordSize);
    }
    return key;
}

QByteArray TableImpl::keyAt(const Slot &s) {
    return keyIn(keysOf(s.link), s);
}

void TableImpl::invalidateKeys(quint16 block) {
    m_blockKeys.erase(block);
}

Slot TableImpl::primaryBound(const QByteArray &prefix, bool upper, bool *startsWith) {
    if (startsWith)
        *startsWith = false;
    if (chain.empty())
        return {0, 0};
    const auto before = [&](int c) { return upper ? c <= 0 : c < 0; };
    const auto it = std::partition_point(chain.begin(), chain.end(), [&](const Link &l) {
        return before(KeyCodec::comparePrefix(l.firstKey, prefix));
    });
    const int next = int(it - chain.begin());
    // The first record of a link: its key is the link's. A link taken from the cache is
    // believed only once its block was read: an answer at a block boundary must not come from
    // a cached first key alone (a wrong one would hide existing rows).
    const auto firstStarts = [&](int l) {
        if (chain.linkUnchecked(l))
            chain.checkCachedLink(l, storage->data(Storage::Db, chain[std::size_t(l)].block));
        return chain[std::size_t(l)].count > 0 &&
               KeyCodec::comparePrefix(chain[std::size_t(l)].firstKey, prefix) == 0;
    };
    if (next == 0) {
        const bool starts = firstStarts(0);
        if (startsWith)
            *startsWith = starts;
        return {0, 0};
    }
    const int link = next - 1;
    const int count = chain[std::size_t(link)].count;
    // Inside the block the records are compared with the prefix taken apart, field by field,
    // without making their keys (a collation lookup each); when it cannot be taken apart, the
    // block's cached keys are made and compared.
    KeyCodec::Prefix parts;
    const char *page = nullptr;
    std::vector<QByteArray> *keys = nullptr;
    if (primary.split(prefix, parts)) {
        page = storage->data(Storage::Db, chain[std::size_t(link)].block);
        chain.checkCachedLink(link, page);
    } else {
        keys = &keysOf(link); // looked up once; nothing below changes the key cache's map
    }
    const auto compareAt = [&](int slot) {
        if (keys)
            return KeyCodec::comparePrefix(keyIn(*keys, {link, slot}), prefix);
        return primary.compareRecord(page + kBlockHeader + slot * header.recordSize, parts);
    };
    int lo = 0, hi = count;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (before(compareAt(mid)))
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == count) {
        if (next == int(chain.size()))
            return {link, lo};
        const bool starts = firstStarts(next);
        if (startsWith)
            *startsWith = starts;
        return {next, 0};
    }
    if (startsWith)
        *startsWith = compareAt(lo) == 0;
    return {link, lo};
}

qint64 TableImpl::primaryBoundOrdinal(const QByteArray &prefix, bool upper) {
    return chain.ordinalOf(primaryBound(prefix, upper));
}

bool TableImpl::findPrimary(const QByteArray &sortKey, Slot &out) {
    const Slot s = primaryBound(sortKey, false);
    if (chain.empty() || s.slot >= chain[std::size_t(s.link)].count || keyAt(s) != sortKey)
        return false;
    out = s;
    return true;
}

Bookmark TableImpl::bookmarkAt(const Slot &s) {
    if (keyed())
        return viewAt(s).rawRecord().left(keySize);
    return ordinalBookmark(chain.ordinalOf(s));
}

bool TableImpl::locate(const Bookmark &bookmark, Slot &out) {
    if (keyed()) {
        if (bookmark.size() != keySize)
            return false;
        const Slot s = primaryBound(primary.fromRecord(bookmark.constData()), false);
        if (chain.empty() || s.slot >= chain[std::size_t(s.link)].count)
            return false;
        if (std::memcmp(viewAt(s).data(), bookmark.constData(), std::size_t(keySize)) != 0)
            return false;
        out = s;
        return true;
    }
    if (bookmark.size() != 4)
        return false;
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | quint8(bookmark[i]);
    const qint64 ordinal = qint64(v) - 1;
    if (ordinal < 0 || ordinal >= recordCount())
        return false;
    out = chain.slotOf(ordinal);
    return true;
}

// ----------------------------------------------------------------------------------------
// Transactions

template <class F> void TableImpl::change(F &&body) {
    // prepareWrite() has run: the storage transaction is open and the write lock held.
    try {
        body();
        ++version;
        if (!explicitTransaction)
            commitInternal();
        else
            storage->maybeSpill();
    } catch (...) {
        // W8: the whole transaction goes back, in memory and on disk.
        const QString cause = group ? causeOf(std::current_exception()) : QString();
        rollbackInternal();
        failedInTransaction(cause);
        throw;
    }
}

QString TableImpl::causeOf(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const Exception &e) {
        return e.Message();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return {};
    }
}

void TableImpl::failedInTransaction(const QString &cause) {
    if (group)
        group->doom(cause); // the other tables of the transaction must not commit without this one
    else
        explicitTransaction = false;
}

void TableImpl::bumpHeader() {
    ++header.changeCounter;
    header.storeCounts();
    std::memcpy(storage->modify(Storage::Db, 0), header.raw.constData(), std::size_t(header.headerSize));
}

void TableImpl::commitInternal() {
    bumpHeader();
    storage->commit();
    m_viewStamp = storage->stamp(Storage::Db);
    endStorageTransaction();
}

void TableImpl::commitPrepare(const CommitLink &superJournal) {
    bumpHeader();
    storage->prepareCommit(superJournal);
}

void TableImpl::commitPrepareGroup() {
    bumpHeader();
    storage->prepareGroupCommit();
}

void TableImpl::commitWrite(std::vector<vfs::File *> &toSync) {
    storage->writeCommit(toSync);
}

void TableImpl::commitCheckWritten() {
    storage->checkWritten();
}

void TableImpl::commitFinish(bool committed) {
    storage->finishCommit(committed);
    m_viewStamp = storage->stamp(Storage::Db);
}

void TableImpl::commitRelease() noexcept {
    endStorageTransaction();
}

void TableImpl::rollbackInternal() noexcept {
    ++version;
    try {
        storage->rollback();
        reload();
    } catch (const std::exception &e) {
        broken = true;
        storage->releaseWriting(); // the journal stays for whoever opens the table next
        qCWarning(lcParadox) << "rollback of" << paths.db << "left to the journal:" << e.what();
    } catch (...) {
        broken = true;
        storage->releaseWriting();
        qCWarning(lcParadox) << "rollback of" << paths.db << "left to the journal";
    }
    endStorageTransaction();
}

void TableImpl::reload() {
    const QByteArray bytes = storage->read(Storage::Db, 0);
    header = DbHeader::parse(bytes, storage->fileSize(Storage::Db), paths.db, true);
    chain.load();
    m_viewStamp = storage->stamp(Storage::Db);
    if (blobs)
        blobs->reset();
    m_secondary.clearEntries();
    reloadedAt = version;
}

void TableImpl::beginTransaction() {
    checkWritable();
    if (explicitTransaction || storage->active())
        raise(err::TransactionActive,
              QStringLiteral("Transakce nad tabulkou %1 již probíhá.").arg(shownName(paths.db)));
    // The storage transaction (and the write lock) begins with the first change.
    explicitTransaction = true;
}

void TableImpl::endTransaction() {
    if (!explicitTransaction)
        raise(err::NoTransaction,
              QStringLiteral("Nad tabulkou %1 neprobíhá transakce.").arg(shownName(paths.db)));
    explicitTransaction = false;
}

static void checkOwnTransaction(const TableImpl &t) {
    if (t.group)
        raise(err::InvalidParam,
              QStringLiteral("Tabulka %1 patří do transakce databáze; ukončuje ji databáze.")
                  .arg(shownName(t.paths.db)));
}

void TableImpl::commit() {
    checkOpen();
    checkOwnTransaction(*this);
    endTransaction();
    if (!storage->active())
        return; // nothing was written
    try {
        commitInternal();
    } catch (...) {
        rollbackInternal();
        throw;
    }
}

void TableImpl::rollback() {
    checkOpen();
    checkOwnTransaction(*this);
    endTransaction();
    if (storage->active())
        rollbackInternal();
    if (broken)
        checkOpen();
}

bool TableImpl::refresh() {
    return reread(true, Trust::Files);
}

bool TableImpl::catchUp() {
    return reread(false, Trust::Stamp);
}

bool TableImpl::catchUpInOperation() {
    return reread(false, Trust::OperationStamp);
}

bool TableImpl::reread(bool dropCache, Trust trust) {
    checkOpen();
    if (storage->active())
        return false;
    if (trust != Trust::Files && !stale && !chain.distrusted() &&
        m_sharing.unchangedSince(m_seenStamp, m_sharing.currentStamp(trust == Trust::OperationStamp)))
        return false;
    bool changed = false;
    withConsistentFiles([&] {
        quint32 counter = 0, records = 0;
        const bool same = !chain.distrusted() && readDiskHeader(counter, records) &&
                          counter == header.changeCounter && records == header.numRecords;
        if (same && !dropCache)
            return;
        storage->dropCache();
        m_blockKeys.clear();
        if (same)
            return;
        reload();
        ++version;
        changed = true;
    });
    stale = false;
    return changed;
}

void TableImpl::refreshView() {
    stale = false;
    refresh();
}

void TableImpl::flush() {
    checkOpen();
    if (readOnly)
        return;
    // In the middle of a transaction in synchronous mode there is nothing to sync: the earlier
    // commits were synced when they ended, and this one's pages are synced by its own commit
    // (W3, W4). A record posted inside a save transaction asks for a flush after every post.
    if (writing() && storage->synchronous())
        return;
    storage->flush();
}

// ----------------------------------------------------------------------------------------
// Blobs

QByteArray TableImpl::blobStored(const char *record, int field) {
    const FieldSlot &f = layout.fields[std::size_t(field)];
    if (!blobs)
        raise(err::BlobFileMissing,
              QStringLiteral("K tabulce %1 chybí soubor blobů.").arg(shownName(paths.db)));
    return blobs->read(record + f.offset, f.def.size);
}

QVariant TableImpl::blobValue(const char *record, int field) {
    const FieldDef &def = layout.fields[std::size_t(field)].def;
    QByteArray stored = blobStored(record, field);
    if (stored.isEmpty())
        return {};
    if (def.type == FieldType::Memo)
        return layout.codePage.decode(stored);
    if (def.type == FieldType::Graphic)
        return stored.mid(8);
    return stored;
}

void TableImpl::storeBlobs(QByteArray &record, const Record &source, const QByteArray *old) {
    std::vector<BlobRef> released;
    for (int i = 0; i < layout.fieldCount(); ++i) {
        const FieldSlot &f = layout.fields[std::size_t(i)];
        if (!isBlobType(f.def.type))
            continue;
        char *field = record.data() + f.offset;
        const int leader = f.def.size;
        const BlobRef oldRef = old ? BlobRef::parse(old->constData() + f.offset, leader) : BlobRef();
        QByteArray stored;
        const auto pending = source.pendingBlobs().find(i);
        if (pending != source.pendingBlobs().end()) {
            stored = pending->second;
            if (f.def.type == FieldType::Graphic && !stored.isEmpty())
                stored.prepend(QByteArray(8, '\0'));
        } else {
            if (old && std::memcmp(field, old->constData() + f.offset, std::size_t(f.bytes)) == 0)
                continue; // unchanged
            const BlobRef ref = BlobRef::parse(field, leader);
            if (!ref.inMbFile()) {
                if (oldRef.inMbFile())
                    released.push_back(oldRef);
                continue; // Null or held in the leader
            }
            stored = blobStored(field - f.offset, i); // a blob of another record: copied
        }
        std::memset(field, 0, std::size_t(f.bytes));
        BlobRef ref;
        ref.length = quint32(stored.size());
        std::memcpy(field, stored.constData(), std::size_t(std::min<qsizetype>(stored.size(), leader)));
        if (stored.size() > leader) {
            if (!blobs)
                raise(err::BlobFileMissing,
                      QStringLiteral("K tabulce %1 chybí soubor blobů.").arg(shownName(paths.db)));
            ref = blobs->write(stored);
        }
        ref.store(field, leader);
        if (oldRef.inMbFile())
            released.push_back(oldRef);
    }
    for (const BlobRef &r : released)
        blobs->release(r);
}

void TableImpl::releaseBlobs(const char *record) {
    if (!blobs)
        return;
    for (const FieldSlot &f : layout.fields)
        if (isBlobType(f.def.type))
            blobs->release(BlobRef::parse(record + f.offset, f.def.size));
}

// ----------------------------------------------------------------------------------------
// Changes

void TableImpl::assignAutoInc(QByteArray &record, quint32 &newAutoInc) const {
    for (const FieldSlot &f : layout.fields) {
        if (f.def.type != FieldType::AutoInc)
            continue;
        char *p = record.data() + f.offset;
        if (codec::allZero(p, 4)) {
            if (newAutoInc >= 2147483647u)
                raise(err::OutOfRange,
                      QStringLiteral("Autoinkrement tabulky %1 je vyčerpán.").arg(shownName(paths.db)));
            codec::putFlipped(p, 4, ++newAutoInc);
        } else {
            const qint64 v = codec::getFlipped(p, 4);
            if (v > qint64(newAutoInc))
                newAutoInc = quint32(v);
        }
    }
}

static void checkRecord(const TableImpl &t, const Record &record) {
    if (!record.isValid() || record.bytes().size() != t.layout.recordSize)
        raise(err::InvalidParam,
              QStringLiteral("Záznam neodpovídá struktuře tabulky %1.").arg(shownName(t.paths.db)));
}

static void keyViolation(const TableImpl &t) {
    raise(dbierr::KeyViol,
          QStringLiteral("Porušení klíče: záznam se stejným klíčem v tabulce %1 již existuje.")
              .arg(shownName(t.paths.db)));
}

Slot TableImpl::locateOrRaise(const Bookmark &bookmark) {
    Slot at;
    if (!locate(bookmark, at))
        raise(dbierr::RecNotFound,
              QStringLiteral("Záznam tabulky %1 nebyl nalezen (byl mezitím smazán nebo změněn).")
                  .arg(shownName(paths.db)));
    return at;
}

namespace {
// Ends the storage transaction of a single change that its checks refused before anything
// changed (an explicit transaction stays open, W10).
struct WriteScope {
    explicit WriteScope(TableImpl &t) : t(t) { t.prepareWrite(); }
    ~WriteScope() { t.endUnchanged(); }
    TableImpl &t;
};
} // namespace

Bookmark TableImpl::insert(Record &record) {
    checkWritable();
    checkRecord(*this, record);
    WriteScope scope(*this);
    QByteArray bytes = record.bytes();
    quint32 autoInc = header.autoInc;
    assignAutoInc(bytes, autoInc);
    QByteArray key;
    if (keyed()) {
        key = primary.fromRecord(bytes.constData());
        Slot existing;
        if (findPrimary(key, existing))
            keyViolation(*this);
        m_secondary.checkUnique(bytes, key);
    }
    change([&] {
        header.autoInc = autoInc;
        storeBlobs(bytes, record, nullptr);
        if (keyed())
            chain.placeKeyed(bytes, key);
        else
            chain.append(bytes);
        ++header.numRecords;
        m_secondary.insert(bytes.constData());
    });
    record.setWritten(bytes);
    return keyed() ? bytes.left(keySize) : QByteArray(ordinalBookmark(recordCount() - 1));
}

// An unkeyed table's bookmark is a position: after rows another program wrote were read anew,
// it may name another record.
static void raisePositionsMoved(const TableImpl &t) {
    raise(err::RecordChanged,
          QStringLiteral("Tabulka %1 byla mezitím změněna jiným uživatelem; obnovte zobrazení "
                         "a změnu opakujte.")
              .arg(shownName(t.paths.db)));
}

static void checkPositionsKept(const TableImpl &t, quint64 versionBefore) {
    if (!t.keyed() && t.version != versionBefore)
        raisePositionsMoved(t);
}

Bookmark TableImpl::update(const Bookmark &bookmark, const Record &record, const void *owner) {
    checkWritable();
    checkRecord(*this, record);
    const quint64 before = version;
    WriteScope scope(*this);
    checkPositionsKept(*this, before);
    const Slot at = locateOrRaise(bookmark);
    const QByteArray old = viewAt(at).rawRecord();
    // Read anew earlier (a search took another program's delete in), the position may name
    // the record that followed the edited one.
    if (!keyed() && !record.editOf(old))
        raisePositionsMoved(*this);
    m_sharing.claimRecord(bookmark, owner, explicitTransaction);
    QByteArray bytes = record.bytes();
    for (const FieldSlot &f : layout.fields) // a blank autoincrement keeps its value
        if (f.def.type == FieldType::AutoInc && codec::allZero(bytes.constData() + f.offset, 4))
            std::memcpy(bytes.data() + f.offset, old.constData() + f.offset, 4);
    quint32 autoInc = header.autoInc;
    assignAutoInc(bytes, autoInc);
    const bool keyChanged =
        keyed() && std::memcmp(old.constData(), bytes.constData(), std::size_t(keySize)) != 0;
    // The sort keys (a collation lookup per text field) only where they are used: the new one
    // to place a record whose key changed, the old one to tell the record itself from another
    // in a unique secondary index.
    QByteArray key;
    if (keyChanged) {
        key = primary.fromRecord(bytes.constData());
        Slot existing;
        if (findPrimary(key, existing))
            keyViolation(*this);
    }
    if (keyed() && m_secondary.anyUnique())
        m_secondary.checkUnique(bytes, primary.fromRecord(old.constData()));
    change([&] {
        header.autoInc = autoInc;
        storeBlobs(bytes, record, &old);
        m_secondary.erase(old.constData());
        if (!keyChanged) {
            chain.replaceAt(at, bytes);
        } else {
            chain.removeAt(at);
            chain.placeKeyed(bytes, key);
        }
        m_secondary.insert(bytes.constData());
    });
    if (keyed() && !keyChanged)
        ++valueOnlyChanges;
    return keyed() ? bytes.left(keySize) : bookmark;
}

void TableImpl::remove(const Bookmark &bookmark, const void *owner) {
    checkWritable();
    const quint64 before = version;
    WriteScope scope(*this);
    checkPositionsKept(*this, before);
    const Slot at = locateOrRaise(bookmark);
    m_sharing.claimRecord(bookmark, owner, explicitTransaction);
    const QByteArray old = viewAt(at).rawRecord();
    const qint64 ordinal = chain.ordinalOf(at);
    change([&] {
        releaseBlobs(old.constData());
        m_secondary.erase(old.constData());
        chain.removeAt(at);
        --header.numRecords;
    });
    if (!keyed()) {
        if (deletions.size() >= 1024)
            deletions.erase(deletions.begin(), deletions.begin() + 512);
        deletions.emplace_back(version, ordinal);
    }
}

} // namespace px
