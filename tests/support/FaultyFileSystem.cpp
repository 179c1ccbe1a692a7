/*
 * Passes operations on to the default file system while one FaultyFileSystem object logs, counts
 * and fails them. Files and folders it opens come back as wrappers that refer to that object, so
 * its counters, log and crash flag cover them together. A change is recorded first, then checked
 * against an earlier crash, then counted or failed, and only after that handed to the real file or
 * folder. Failures leave as vfs::EInOutError, so whatever follows a failing check is not run.
 */
#include "tests/support/FaultyFileSystem.h"

#include <QtCore/QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace {

class FaultyFile : public vfs::File {
public:
    FaultyFile(FaultyFileSystem &fs, std::unique_ptr<vfs::File> inner)
        : m_fs(fs), m_inner(std::move(inner)) {}
    QString path() const override { return m_inner->path(); }
    qint64 size() override { return m_inner->size(); }
    qint64 readAt(qint64 offset, char *buffer, qint64 len) override {
        // Keyed by the last suffix in upper case, so reads of "a.mb" and "B.MB" add to the same
        // count.
        ++m_fs.readsOf[QFileInfo(path()).suffix().toUpper()];
        return m_inner->readAt(offset, buffer, len);
    }
    void writeAt(qint64 offset, const char *data, qint64 len) override {
        m_fs.record(QStringLiteral("write ") + path());
        m_fs.checkAlive(path());
        // With a file of 4096 bytes, 4096 bytes at offset 0 pass, but at offset 4096 they end at
        // 8192 and are refused. The refused write is not counted and does not set the crash flag.
        if (m_fs.full && offset + len > m_inner->size())
            throw vfs::EInOutError(vfs::writeFailureMessage(path(), ENOSPC), path(), ENOSPC);
        // The counter holds the writes already made, so with failWrite 3 the write that finds it
        // at 2 fails. Of 5 bytes 2 are then stored, and hitWrite throws before the full write
        // below.
        if (m_fs.failWrite != 0 && m_fs.writes + 1 == m_fs.failWrite) {
            m_inner->writeAt(offset, data, len / 2); // torn
            m_fs.hitWrite(path());
        }
        ++m_fs.writes;
        m_inner->writeAt(offset, data, len);
    }
    void truncate(qint64 size) override {
        m_fs.record(QStringLiteral("truncate %1 %2").arg(path()).arg(size));
        m_fs.checkAlive(path());
        // Truncation shares the numbering of writes; a failing one leaves the length as it was.
        if (m_fs.failWrite != 0 && m_fs.writes + 1 == m_fs.failWrite)
            m_fs.hitWrite(path());
        ++m_fs.writes;
        m_inner->truncate(size);
    }
    void sync() override {
        m_fs.record(QStringLiteral("sync ") + path());
        m_fs.checkAlive(path());
        // Syncs are numbered apart from writes.
        if (m_fs.failSync != 0 && m_fs.syncs + 1 == m_fs.failSync)
            m_fs.hitSync(path());
        ++m_fs.syncs; // counted only: the test's "disk" is the page cache
    }
    vfs::FileIdentity identity() override { return m_fs.seen(m_inner->identity()); }
    vfs::FileStamp stamp() override {
        vfs::FileStamp s = m_inner->stamp();
        // Must tell the same device as identity(), or a comparison of the two would see different
        // files.
        s.identity = m_fs.seen(s.identity);
        return s;
    }

private:
    // A reference, so the file system object must outlive the files it opened.
    FaultyFileSystem &m_fs;
    std::unique_ptr<vfs::File> m_inner;
};

// A folder held by its descriptor whose operations the file system logs and fails as its own.
class FaultyFolder : public vfs::Folder {
public:
    FaultyFolder(FaultyFileSystem &fs, std::unique_ptr<vfs::Folder> inner)
        : m_fs(fs), m_inner(std::move(inner)) {}
    QString path() const override { return m_inner->path(); }
    vfs::FileIdentity identity() override { return m_fs.seen(m_inner->identity()); }
    Kind kindOf(const QString &name) override { return m_inner->kindOf(name); }
    vfs::FileIdentity identityOf(const QString &name) override {
        return m_fs.seen(m_inner->identityOf(name));
    }
    std::vector<Entry> entries() override { return m_inner->entries(); }
    std::unique_ptr<vfs::Folder> makeFolder(const QString &name, bool *made) override {
        m_fs.record(QStringLiteral("mkdir ") + below(name));
        // Checked but not counted: making a folder does not shift the numbers that failWrite
        // refers to.
        m_fs.checkAlive(below(name));
        return wrap(m_inner->makeFolder(name, made));
    }
    std::unique_ptr<vfs::Folder> openFolder(const QString &name) override {
        if (m_fs.before)
            m_fs.before(QStringLiteral("opendir ") + below(name));
        return wrap(m_inner->openFolder(name));
    }
    std::unique_ptr<vfs::File> open(const QString &name, vfs::OpenMode mode) override {
        if (m_fs.before)
            m_fs.before(QStringLiteral("open ") + below(name));
        // ReadWrite still opens after a crash; the writes through that file are what fail.
        if (mode != vfs::OpenMode::ReadOnly && mode != vfs::OpenMode::ReadWrite)
            m_fs.checkAlive(below(name));
        return std::make_unique<FaultyFile>(m_fs, m_inner->open(name, mode));
    }
    void rename(const QString &from, const QString &to) override {
        m_fs.record(QStringLiteral("rename %1 %2").arg(below(from), below(to)));
        m_fs.countChange(below(from));
        m_inner->rename(from, to);
    }
    bool removeFile(const QString &name) override {
        m_fs.record(QStringLiteral("remove ") + below(name));
        m_fs.countRemoval(below(name));
        return m_inner->removeFile(name);
    }
    bool removeFolder(const QString &name, const vfs::FileIdentity &which) override {
        m_fs.record(QStringLiteral("rmdir ") + below(name));
        m_fs.countRemoval(below(name));
        // The identity as the real file system tells it, where this one tells another device.
        const vfs::FileIdentity real = m_inner->identityOf(name);
        // If the real device is 3 and this one tells 7, the caller holds 7 and the real folder
        // must get 3. An identity that does not match goes on unchanged, for the real folder to
        // judge.
        return m_inner->removeFolder(name, m_fs.seen(real) == which ? real : which);
    }
    bool stillAt(QString *why) override {
        if (m_fs.before)
            m_fs.before(QStringLiteral("check ") + path());
        return m_inner->stillAt(why);
    }

private:
    QString below(const QString &name) const { return path() + u'/' + name; }
    std::unique_ptr<vfs::Folder> wrap(std::unique_ptr<vfs::Folder> folder) {
        // Null stays null, because a wrapper around it would dereference it.
        return folder ? std::make_unique<FaultyFolder>(m_fs, std::move(folder)) : nullptr;
    }

    FaultyFileSystem &m_fs;
    std::unique_ptr<vfs::Folder> m_inner;
};

} // namespace

std::unique_ptr<vfs::Folder> FaultyFileSystem::openFolder(const QString &path) {
    if (before)
        before(QStringLiteral("opendir ") + path);
    return std::make_unique<FaultyFolder>(*this, real().openFolder(path));
}

// The hook runs before the entry is added, so an operation it throws for is missing from the log,
// while one that fails in a later check is in it.
void FaultyFileSystem::record(const QString &operation) {
    if (before)
        before(operation);
    log << operation;
}

void FaultyFileSystem::exitBefore(int n, const QStringList &kinds) {
    counted.clear();
    before = [this, n, kinds](const QString &operation) {
        for (const QString &kind : kinds)
            if (operation.startsWith(kind)) {
                counted << operation;
                // The current operation is already in the list, so n = 2 ends the process at the
                // second match, and 0 never equals a size of at least 1. _exit skips destructors
                // and exit handlers.
                if (counted.size() == n)
                    ::_exit(9);
                // An operation that begins with two of the kinds is counted once.
                return;
            }
    };
}

bool FaultyFileSystem::exists(const QString &path) {
    if (before)
        before(QStringLiteral("exists ") + path);
    return real().exists(path);
}

void FaultyFileSystem::checkAlive(const QString &path) const {
    if (crashed)
        throw vfs::EInOutError(QStringLiteral("simulated crash: %1").arg(path), path, 5);
}

void FaultyFileSystem::hitWrite(const QString &path) {
    crashed = stopAfterFailure;
    // The failed write uses up its number; otherwise, with stopAfterFailure false, the next write
    // would fail too.
    ++writes;
    throw vfs::EInOutError(QStringLiteral("simulated write failure: %1").arg(path), path, 5);
}

void FaultyFileSystem::hitSync(const QString &path) {
    // The flag is shared, so a failed sync stops later writes as well.
    crashed = stopAfterFailure;
    ++syncs;
    throw vfs::EInOutError(QStringLiteral("simulated sync failure: %1").arg(path), path, 5);
}

std::unique_ptr<vfs::File> FaultyFileSystem::open(const QString &path, vfs::OpenMode mode) {
    if (before)
        before(QStringLiteral("open ") + path);
    if (mode != vfs::OpenMode::ReadOnly && mode != vfs::OpenMode::ReadWrite)
        checkAlive(path);
    return std::make_unique<FaultyFile>(*this, real().open(path, mode));
}

void FaultyFileSystem::countChange(const QString &path) {
    checkAlive(path);
    if (failWrite != 0 && writes + 1 == failWrite)
        hitWrite(path);
    ++writes;
}

void FaultyFileSystem::remove(const QString &path) {
    record(QStringLiteral("remove ") + path);
    countRemoval(path);
    real().remove(path);
}

void FaultyFileSystem::rename(const QString &from, const QString &to) {
    record(QStringLiteral("rename %1 %2").arg(from, to));
    countChange(from);
    real().rename(from, to);
}

void FaultyFileSystem::makeDir(const QString &dir) {
    record(QStringLiteral("mkdir ") + dir);
    checkAlive(dir);
    real().makeDir(dir);
}

// Logged and refused after a crash, but it leaves the sync counter alone, so failSync never picks
// it.
void FaultyFileSystem::syncDir(const QString &dir) {
    record(QStringLiteral("syncdir ") + dir);
    checkAlive(dir);
}
