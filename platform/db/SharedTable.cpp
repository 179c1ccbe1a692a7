#include "platform/db/SharedTable.h"

#include "platform/core/Application.h"
#include "platform/core/ProcessId.h"
#include "platform/core/VFile.h"
#include "platform/db/DbConsts.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TSession.h"
#include "platform/paradox/LockFile.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>

#include <unistd.h>

namespace {

// The tables open in this process, one per file, and the file system new ones use, kept by the
// application object.
struct Registry {
    QHash<QString, std::weak_ptr<SharedTable>> tables;
    // Keys of the paths asked for in the running transaction of the process (px::lock), with
    // its number: within it a path names the file it named at first.
    QHash<QString, QString> keys;
    quint64 keysOf = 0;
    vfs::FileSystem *fileSystem = nullptr;
    QString workFolder;
};

Registry &state() {
    return CurrentApplication().State<Registry>();
}

QHash<QString, std::weak_ptr<SharedTable>> &registry() {
    return state().tables;
}

// One key per file: the existing file found without regard to letter case, made absolute.
QString keyOf(const QString &path) {
    Registry &r = state();
    const quint64 transaction = px::lock::currentTransaction();
    if (transaction != 0 && r.keysOf == transaction) {
        const auto it = r.keys.constFind(path);
        if (it != r.keys.cend())
            return *it;
    } else {
        r.keys.clear();
        r.keysOf = transaction;
    }
    const QString found = px::Table::findTableFile(path);
    const QFileInfo fi(found.isEmpty() ? path : found);
    const QString canonical = vfs::canonicalPath(fi.filePath());
    const QString key = canonical.isEmpty() ? QDir::cleanPath(fi.absoluteFilePath()) : canonical;
    if (transaction != 0 && !found.isEmpty())
        r.keys.insert(path, key);
    return key;
}

} // namespace

SharedTable::~SharedTable() {
    // A child made by fork() holds a copy of its parent's table, whose files and lock file
    // description are still the parent's: closing the copy would take the table's write lock in
    // that description (where the parent never gives it back, and this child's own opening waits
    // for it), drop locks the parent holds and remove a journal the parent may be writing. The
    // copy is left as it is; its descriptors go when the child ends.
    if (m_pid != CurrentProcessId())
        (void)m_table.release();
    auto it = registry().find(m_key);
    if (it != registry().end() && it->expired())
        registry().erase(it);
}

std::shared_ptr<SharedTable> SharedTable::acquire(const QString &path, bool exclusive) {
    const QString key = keyOf(path);
    auto it = registry().find(key);
    if (it != registry().end()) {
        if (std::shared_ptr<SharedTable> existing = it->lock();
            existing && existing->m_pid == CurrentProcessId()) {
            if (existing->m_exclusive)
                EngineError(dbierr::TableBusy,
                            DbMessage(dbmsg::TableLockedExclusive, QDir::toNativeSeparators(path)));
            if (exclusive)
                EngineError(dbierr::NeedExclusive,
                            DbMessage(dbmsg::TableExclusive, QDir::toNativeSeparators(path)));
            // A new user of the table (a dataset opening, a statement) starts from what other
            // programs have committed.
            existing->m_table->catchUp();
            TDatabase::JoinTransaction(existing);
            return existing;
        }
    }
    std::shared_ptr<SharedTable> shared(new SharedTable());
    shared->m_key = key;
    shared->m_folder = QFileInfo(key).path();
    shared->m_pid = CurrentProcessId();
    shared->m_exclusive = exclusive;
    // A file the process may not write, or one marked read-only (no write permission for
    // anybody), is opened for reading; the datasets on it then refuse changes.
    px::OpenOptions options;
    options.exclusive = exclusive;
    options.fileSystem = CurrentApplication().State<Registry>().fileSystem;
    const QString found = px::Table::findTableFile(path);
    if (!found.isEmpty()) {
        const QFileInfo fi(found);
        const bool noWriteBits = !(
            fi.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
        if (!fi.isWritable() || noWriteBits)
            options.access = px::AccessMode::ReadOnly;
    }
    shared->m_table = px::Table::open(path, options);
    if (isWorkFolder(shared->folder()))
        shared->m_table->setSynchronous(false);
    registry().insert(key, shared);
    TDatabase::JoinTransaction(shared);
    return shared;
}

std::vector<std::shared_ptr<SharedTable>> SharedTable::openTables() {
    std::vector<std::shared_ptr<SharedTable>> out;
    for (const auto &w : std::as_const(registry()))
        if (auto t = w.lock(); t && t->m_pid == CurrentProcessId())
            out.push_back(std::move(t));
    return out;
}

void SharedTable::withFilesStill(const QStringList &paths, const std::function<void()> &body) {
    std::vector<std::shared_ptr<SharedTable>> tables;
    std::vector<px::Table *> engine;
    for (const QString &path : paths) {
        tables.push_back(acquire(path, false));
        engine.push_back(&tables.back()->table());
    }
    const px::Table::ReadHold hold(engine);
    body();
}

void SharedTable::SetFileSystem(vfs::FileSystem *fileSystem) {
    CurrentApplication().State<Registry>().fileSystem = fileSystem;
}

vfs::FileSystem &SharedTable::FileSystemInUse() {
    vfs::FileSystem *fileSystem = CurrentApplication().State<Registry>().fileSystem;
    return fileSystem ? *fileSystem : vfs::defaultFileSystem();
}

void SharedTable::SetWorkFolder(const QString &folder) {
    state().workFolder = folder;
}

bool SharedTable::isWorkFolder(const QString &folder) {
    // Compared as the tables' keys are, with every link resolved; a folder that does not exist
    // holds no table.
    const QString canonical = vfs::canonicalPath(folder);
    const auto within = [&](const QString &root) {
        const QString r = vfs::canonicalPath(root);
        return !canonical.isEmpty() && !r.isEmpty() && (canonical == r || canonical.startsWith(r + u'/'));
    };
    return within(Session().PrivateDir()) || within(state().workFolder);
}

bool SharedTable::inThisProcess() const {
    return m_pid == CurrentProcessId();
}

bool SharedTable::isOpen(const QString &path) {
    auto it = registry().find(keyOf(path));
    if (it == registry().end())
        return false;
    const auto t = it->lock();
    return t && t->m_pid == CurrentProcessId();
}
