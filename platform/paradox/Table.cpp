/*
 * Puts the public table interface over a shared TableImpl: most methods forward to it, with much
 * of the file work run inside guardIo() under a read or write failure code. What is done here in
 * full is the work on whole files. Creating, moving and deleting first resolve the name without
 * regard to case, then take the open lock exclusively where an existing table is replaced or
 * deleted. New or moved files are staged through TableRewrite and put in place together, and only
 * then does create() open the result. The cache size for later openings is kept in the application
 * object's state.
 */
#include "platform/paradox/Table.h"

#include "platform/core/Application.h"
#include "platform/core/VFile.h"
#include "platform/paradox/Errors.h"
#include "platform/paradox/LockFile.h"
#include "platform/paradox/TableImpl.h"
#include "platform/paradox/TableRewrite.h"

#include <QtCore/QFileInfo>

#include <optional>

namespace px {
namespace {

// A null pointer selects the default file system, so the static functions below can be called
// without one.
vfs::FileSystem &fileSystem(vfs::FileSystem *fs) {
    return fs ? *fs : vfs::defaultFileSystem();
}

// The result tells TableRewrite whether the new table comes with a blob file beside its .DB.
bool hasBlobFields(const TableDef &def) {
    return std::any_of(def.fields.begin(), def.fields.end(),
                       [](const FieldDef &f) { return isBlobType(f.type); });
}

// Sole use of a table that is not open here, for replacing or deleting its files: its open
// lock held exclusively while the files change. Nothing when the folder has no lock file to
// take (a read-only medium, where the change fails anyway).
class SoleUse {
public:
    // A lock file that cannot be opened leaves m_file empty, and the object then stands for no
    // lock at all. When another user or an open table here holds the resource, the constructor
    // throws, so an object that exists and has m_file set does hold the lock.
    explicit SoleUse(const QString &dbPath) {
        try {
            m_file = lock::LockFile::open(QFileInfo(dbPath).path() + QStringLiteral("/PDOXUSRS.LCK"));
        } catch (const EDBEngineError &) {
            return;
        }
        m_res = lock::tableResource(dbPath, lock::OpenRes);
        lock::Conflict conflict;
        // The lock is registered under this object's address, and the destructor must pass the
        // same address to release it. That is why the class cannot be copied.
        if (!m_file->tryLock(m_res, lock::Mode::Exclusive, this, &conflict)) {
            const QString name = shownName(QFileInfo(dbPath).fileName());
            // The user is named only when the conflict comes from elsewhere and a name is known.
            // In that case a second entry carries the bare user name as well; otherwise the
            // general message stands alone.
            std::vector<DBErrorEntry> entries{
                {dbierr::TableBusy,
                 conflict.here || conflict.user.isEmpty()
                     ? QStringLiteral("Tabulka %1 je otevřena; nelze ji nahradit ani smazat.").arg(name)
                     : QStringLiteral("Tabulku %1 má otevřenou uživatel %2; nelze ji nahradit ani smazat.")
                           .arg(name, conflict.user)}};
            if (!conflict.here && !conflict.user.isEmpty())
                entries.push_back({dbierr::TableBusy, QStringLiteral("User: %1").arg(conflict.user)});
            m_file.reset();
            throw EDBEngineError(std::move(entries));
        }
    }
    // Runs only after a constructor that finished, so there is nothing to release but a lock that
    // was really taken.
    ~SoleUse() {
        if (m_file)
            m_file->unlock(m_res, this);
    }
    SoleUse(const SoleUse &) = delete;
    SoleUse &operator=(const SoleUse &) = delete;

private:
    std::shared_ptr<lock::LockFile> m_file;
    quint64 m_res = 0;
};

// 32 MiB, or 33554432 bytes. The product is computed as int before it is widened, which this value
// fits.
constexpr qint64 kDefaultCacheBytes = 32 * 1024 * 1024;

// The cache size given to tables opened from now on, kept by the application object.
struct CacheSetting {
    qint64 bytes = kDefaultCacheBytes;
};

} // namespace

qint64 defaultCacheBytes() {
    return CurrentApplication().State<CacheSetting>().bytes;
}

// Zero or a negative size brings back the default, so the stored value is always positive.
void setDefaultCacheBytes(qint64 bytes) {
    CurrentApplication().State<CacheSetting>().bytes = bytes > 0 ? bytes : kDefaultCacheBytes;
}

Table::Table(std::shared_ptr<TableImpl> impl) : m_impl(std::move(impl)) {}

// The table closes with this object even if a cursor or record, which are given m_impl too, still
// refers to the implementation.
Table::~Table() {
    if (m_impl)
        m_impl->close();
}

// The path is tried as given first, and .DB is added only when it has no suffix. "Orders" may thus
// match a file of just that name before "Orders.DB", while "Orders.old" is never extended. The
// result is the name as found, or empty when there is no such file.
QString Table::findTableFile(const QString &path, vfs::FileSystem *fs) {
    vfs::FileSystem &f = fileSystem(fs);
    QString found = vfs::findNoCase(f, path);
    if (found.isEmpty() && QFileInfo(path).suffix().isEmpty())
        found = vfs::findNoCase(f, path + QStringLiteral(".DB"));
    return found;
}

bool Table::exists(const QString &path, vfs::FileSystem *fs) {
    return !findTableFile(path, fs).isEmpty();
}

std::unique_ptr<Table> Table::open(const QString &path, const OpenOptions &options) {
    return guardIo(err::ReadFailure,
                   [&] { return std::unique_ptr<Table>(new Table(TableImpl::open(path, options))); });
}

void Table::recoverInHeldFolder(const QString &path, const void *folderHolder) {
    guardIo(err::WriteFailure, [&] { TableImpl::recoverInHeldFolder(path, folderHolder); });
}

// `created` is cleared before anything can fail, so it stays false when an existing table is
// merely opened or when an error comes before the new files are in place.
std::unique_ptr<Table> Table::create(const QString &path, const TableDef &def, CreateMode mode,
                                     vfs::FileSystem *fs, bool *created) {
    vfs::FileSystem &f = fileSystem(fs);
    OpenOptions options;
    options.fileSystem = &f;
    if (created)
        *created = false;
    return guardIo(err::WriteFailure, [&] {
        const QString existing = findTableFile(path, &f);
        if (!existing.isEmpty()) {
            if (mode == CreateMode::FailIfExists)
                raise(dbierr::FileExists,
                      QStringLiteral("Tabulka %1 již existuje.").arg(shownName(existing)));
            if (mode == CreateMode::IfMissing)
                return open(existing, options);
            // The definition is checked before the lock is taken and before any file is touched,
            // so a bad one leaves the old table as it was.
            validateDef(def, existing);
            // Held to the end of this branch only: the exclusive lock is released before open()
            // below opens the same table.
            const SoleUse sole(existing);
            FamilyPaths live = FamilyPaths::of(existing);
            // The companion files may be spelled in another case on disk. The spelling found is
            // used, so that the old file is the one replaced; when none exists the derived name
            // stays.
            for (QString *p : {&live.mb, &live.ixd}) {
                const QString found = vfs::findNoCase(f, *p);
                if (!found.isEmpty())
                    *p = found;
            }
            TableRewrite rewrite(f, live);
            rewrite.recover();
            QStringList stale = FamilyPaths::members(f, existing, false); // before the new files appear
            // These two are left out of the stale files because swap() deals with them through its
            // own flags.
            stale.removeAll(live.mb);
            stale.removeAll(live.ixd);
            rewrite.writeEmpty(def, QFileInfo(existing).fileName(), 0);
            rewrite.swap(hasBlobFields(def), !def.secondary.empty(), stale);
        } else {
            // "T" becomes "T.DB", while "T.old" keeps its name. The same rule is applied again for
            // open() below, since this variable ends with the branch.
            const QString target = QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".DB") : path;
            validateDef(def, target);
            TableRewrite rewrite(f, FamilyPaths::of(target));
            rewrite.recover();
            rewrite.writeEmpty(def, QFileInfo(target).fileName(), 0);
            rewrite.place(hasBlobFields(def), !def.secondary.empty());
        }
        // Set once the files are in place but before they are opened: if open() throws, the caller
        // still learns that a table was created.
        if (created)
            *created = true;
        return open(existing.isEmpty()
                        ? (QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".DB") : path)
                        : existing,
                    options);
    });
}

// The sole use lasts until the folder is synced, so no one can open the table halfway through the
// deletion as long as the lock file could be opened.
void Table::deleteTable(const QString &path, vfs::FileSystem *fs) {
    vfs::FileSystem &f = fileSystem(fs);
    guardIo(err::WriteFailure, [&] {
        const QString existing = findTableFile(path, &f);
        if (existing.isEmpty())
            raise(err::NoSuchTable, QStringLiteral("Tabulka %1 neexistuje.").arg(shownName(path)));
        const SoleUse sole(existing);
        const QStringList files = FamilyPaths::members(f, existing, false);
        for (const QString &file : files)
            f.remove(file);
        // A group journal goes with the table unless other tables still need it (W20).
        const QString group = existing + QStringLiteral("-group");
        // An empty group journal is the sign that no table needs it; one with any bytes in it is
        // left in the folder.
        if (f.exists(group) && f.sizeOf(group) == 0)
            f.remove(group);
        // The .DB has its own call after the companions. While it stands, findTableFile() still
        // finds the table, so a deletion that broke off can be run again.
        f.remove(existing);
        f.syncDir(QFileInfo(existing).path());
    });
}

// The source files are renamed to the staged names of the target, and from there the move goes on
// like a rewrite: swap() puts them in place of whatever the target had.
void Table::moveTable(const QString &from, const QString &to, vfs::FileSystem *fs) {
    vfs::FileSystem &f = fileSystem(fs);
    guardIo(err::WriteFailure, [&] {
        const QString source = findTableFile(from, &f);
        if (source.isEmpty())
            raise(err::NoSuchTable, QStringLiteral("Tabulka %1 neexistuje.").arg(shownName(from)));
        FamilyPaths moved = FamilyPaths::of(source);
        // Unlike the target's paths below, a companion that does not exist becomes an empty path
        // here. That emptiness later decides both whether it is renamed and what swap() is told.
        for (QString *p : {&moved.mb, &moved.ixd})
            *p = vfs::findNoCase(f, *p);
        const QString existing = findTableFile(to, &f);
        const QString target = !existing.isEmpty()
                                   ? existing
                                   : (QFileInfo(to).suffix().isEmpty() ? to + QStringLiteral(".DB") : to);
        FamilyPaths live = FamilyPaths::of(target);
        for (QString *p : {&live.mb, &live.ixd}) {
            const QString found = vfs::findNoCase(f, *p);
            if (!found.isEmpty())
                *p = found;
        }
        // Only a target that exists needs locking. The optional is declared at this level so that
        // the lock, once taken, lasts through the swap.
        std::optional<SoleUse> sole;
        if (!existing.isEmpty())
            sole.emplace(existing);
        TableRewrite rewrite(f, live);
        rewrite.recover();
        // Listed before the renames below bring staged files into the folder, so that none of
        // those can be taken for a leftover of the old table.
        const QStringList stale = existing.isEmpty() ? QStringList() : [&] {
            QStringList m = FamilyPaths::members(f, existing, false);
            m.removeAll(live.mb);
            m.removeAll(live.ixd);
            return m;
        }();
        const FamilyPaths &staged = rewrite.staged();
        if (!moved.mb.isEmpty())
            f.rename(moved.mb, staged.mb);
        if (!moved.ixd.isEmpty())
            f.rename(moved.ixd, staged.ixd);
        // The .DB is renamed after its companions, so until this step the source is still found
        // under its own name.
        f.rename(moved.db, staged.db);
        rewrite.swap(!moved.mb.isEmpty(), !moved.ixd.isEmpty(), stale);
        // The block chain kept beside the source was of its file under its name: derived data
        // that nothing reads any more.
        f.remove(moved.index);
    });
}

// The destructor calls the same m_impl->close() again later, so that function has to accept a
// second call.
void Table::close() {
    if (m_impl)
        m_impl->close();
}

bool Table::isOpen() const {
    return m_impl && m_impl->isOpen;
}

bool Table::exclusive() const {
    return m_impl->sharing().exclusive();
}

QString Table::path() const {
    return m_impl->paths.db;
}
const CodePage &Table::codePage() const {
    return m_impl->layout.codePage;
}

bool Table::readOnly() const {
    return m_impl->writeRefused();
}

// The check here also covers fieldCount(), field() and fieldIndex(), which go through def(). The
// getters that read the header directly, such as fileVersion(), make no such check.
const TableDef &Table::def() const {
    m_impl->checkOpen();
    return m_impl->def;
}

int Table::fieldCount() const {
    return def().fields.size();
}
// Valid numbers run from 0 to fieldCount() - 1. The cast turns a negative number into a huge one,
// so -1 is out of range just as fieldCount() is.
const FieldDef &Table::field(int i) const {
    return def().fields.at(std::size_t(i));
}
int Table::fieldIndex(const QString &name) const {
    return def().fieldIndex(name);
}
bool Table::keyed() const {
    return m_impl->keyed();
}
int Table::keyFieldCount() const {
    return m_impl->header.keyFields;
}

qint64 Table::recordCount() const {
    m_impl->checkOpen();
    return m_impl->recordCount();
}

int Table::fileVersion() const {
    return m_impl->header.version;
}
quint32 Table::changeCounter() const {
    return m_impl->header.changeCounter;
}
quint32 Table::lastAutoInc() const {
    return m_impl->header.autoInc;
}

// Returns copies, with the primary index first when the table is keyed and absent otherwise.
std::vector<IndexDef> Table::indexes() const {
    m_impl->checkOpen();
    std::vector<IndexDef> out;
    if (keyed())
        out.push_back(m_impl->primaryIndex);
    for (const IndexDef &ix : m_impl->secondary().defs())
        out.push_back(ix);
    return out;
}

// An empty name means the primary index and returns it without asking whether the table is keyed;
// an unknown name gives null. The pointer leads into the table's own state, unlike the copies from
// indexes().
const IndexDef *Table::findIndex(const QString &name) const {
    m_impl->checkOpen();
    if (name.isEmpty())
        return &m_impl->primaryIndex;
    SecondaryIndex *ix = m_impl->secondary().find(name);
    return ix ? &ix->def() : nullptr;
}

void Table::addIndex(const IndexDef &def, bool persistent) {
    guardIo(err::WriteFailure, [&] { m_impl->retrying([&] { m_impl->secondary().add(def, persistent); }); });
}

void Table::deleteIndex(const QString &name) {
    guardIo(err::WriteFailure, [&] { m_impl->secondary().remove(name); });
}

Cursor Table::cursor(const QString &indexName) {
    return guardIo(err::ReadFailure, [&] { return Cursor(m_impl, indexName); });
}

Record Table::newRecord() const {
    m_impl->checkOpen();
    return Record(m_impl);
}

bool Table::fetch(const Bookmark &bookmark, Record &out) const {
    return guardIo(err::ReadFailure, [&] {
        m_impl->checkOpen();
        // The lambda may run again, so the slot is local to each attempt. `out` is assigned only
        // after the bookmark was located, and a false result leaves it untouched.
        return m_impl->retrying([&] {
            Slot s;
            if (!m_impl->locate(bookmark, s))
                return false;
            out = Record(m_impl->viewAt(s));
            return true;
        });
    });
}

Bookmark Table::insert(Record &record) {
    return guardIo(err::WriteFailure, [&] { return m_impl->insert(record); });
}

Bookmark Table::update(const Bookmark &bookmark, const Record &record, const void *owner) {
    return guardIo(err::WriteFailure, [&] { return m_impl->update(bookmark, record, owner); });
}

void Table::remove(const Bookmark &bookmark, const void *owner) {
    guardIo(err::WriteFailure, [&] { m_impl->remove(bookmark, owner); });
}

void Table::lockRecord(const Bookmark &bookmark, const void *owner) {
    m_impl->checkOpen();
    m_impl->sharing().lockRecord(bookmark, owner);
}

// Releasing makes no checkOpen() call, unlike lockRecord(). The owner has to be the one the lock
// was taken with.
void Table::unlockRecord(const Bookmark &bookmark, const void *owner) {
    m_impl->sharing().unlockRecord(bookmark, owner);
}

void Table::unlockAll(const void *owner) {
    m_impl->sharing().unlockAll(owner);
}

// Usable only inside an explicit transaction; without one it raises NoTransaction before any lock
// is taken.
void Table::holdRecord(const Bookmark &bookmark) {
    m_impl->checkOpen();
    if (!m_impl->explicitTransaction)
        raise(err::NoTransaction,
              QStringLiteral("Nad tabulkou %1 neprobíhá transakce.").arg(shownName(m_impl->paths.db)));
    guardIo(err::WriteFailure, [&] {
        // As a write would: the table's write lock first, then the record's.
        m_impl->prepareWrite();
        m_impl->sharing().claimRecord(bookmark, nullptr, true);
    });
}

void Table::lockTable(bool write) {
    guardIo(err::ReadFailure, [&] { m_impl->lockTable(write); });
}

void Table::unlockTable(bool write) {
    m_impl->sharing().unlockTable(write, m_impl->writing());
}

void Table::beginTransaction() {
    guardIo(err::WriteFailure, [&] { m_impl->beginTransaction(); });
}

// Tests for a group where holdRecord() tests for the table's own explicit transaction. The lock is
// then taken by prepareWrite(), the same step holdRecord() uses.
void Table::takeWriteLock() {
    if (!m_impl->group)
        raise(err::NoTransaction, QStringLiteral("Neprobíhá žádná transakce."));
    guardIo(err::WriteFailure, [&] { m_impl->prepareWrite(); });
}

void Table::commit() {
    guardIo(err::WriteFailure, [&] { m_impl->commit(); });
}

void Table::rollback() {
    guardIo(err::WriteFailure, [&] { m_impl->rollback(); });
}

bool Table::inTransaction() const {
    return m_impl->explicitTransaction;
}

void Table::setSynchronous(bool on) {
    m_impl->checkOpen();
    m_impl->storage->setSynchronous(on);
}

// With no storage the answer is false, whereas setSynchronous() requires an open table.
bool Table::synchronous() const {
    return m_impl->storage && m_impl->storage->synchronous();
}

void Table::flush() {
    guardIo(err::WriteFailure, [&] { m_impl->flush(); });
}

quint64 Table::version() const {
    return m_impl->version;
}

// Leaves out the changes that touched values only. With version 12 and 5 such changes the result
// is 7; one more of them makes 13 - 6, still 7, so a caller comparing this number sees no change
// in the keys.
quint64 Table::keysVersion() const {
    return m_impl->version - m_impl->valueOnlyChanges;
}

bool Table::refresh() {
    return guardIo(err::ReadFailure, [&] { return m_impl->refresh(); });
}

bool Table::catchUp() {
    return guardIo(err::ReadFailure, [&] { return m_impl->catchUp(); });
}

bool Table::catchUpInOperation() {
    return guardIo(err::ReadFailure, [&] { return m_impl->catchUpInOperation(); });
}

void Table::restructure(const TableDef &newDef) {
    guardIo(err::WriteFailure, [&] { m_impl->restructure(newDef, true); });
}

// A copy of the table's definition with a fixed sort order and code page, used when the table is
// rewritten in its own structure. A block size outside the listed ones becomes 4 KB: 5 turns into
// 4, while 16 stays.
static TableDef normalisedDef(const TableImpl &t) {
    TableDef d = t.def;
    d.sortOrder = QStringLiteral("anczechw");
    d.codePage = 1250;
    if (d.blockSizeKB != 1 && d.blockSizeKB != 2 && d.blockSizeKB != 3 && d.blockSizeKB != 4 &&
        d.blockSizeKB != 8 && d.blockSizeKB != 16 && d.blockSizeKB != 32)
        d.blockSizeKB = 4;
    return d;
}

// Rewrites the table in its own structure. The true passed to restructure() is the one difference
// from emptyTable(), which passes false and so does not carry the records over.
void Table::pack() {
    guardIo(err::WriteFailure, [&] {
        m_impl->checkWritable();
        m_impl->restructure(normalisedDef(*m_impl), true);
    });
}

void Table::emptyTable() {
    guardIo(err::WriteFailure, [&] {
        m_impl->checkWritable();
        m_impl->restructure(normalisedDef(*m_impl), false);
    });
}

} // namespace px
