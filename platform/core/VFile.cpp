#include "platform/core/VFile.h"
#include "platform/core/Application.h"
#include "platform/core/FileSync.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QStorageInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/aio_abi.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vfs {
namespace {

FileIdentity identityOfPath(const QByteArray &native) {
    struct stat st;
    if (::stat(native.constData(), &st) != 0)
        return {};
    return {quint64(st.st_dev), quint64(st.st_ino)};
}

FileStamp stampFrom(const struct stat &st) {
    const auto ns = [](const timespec &t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; };
    return {{quint64(st.st_dev), quint64(st.st_ino)}, qint64(st.st_size), ns(st.st_mtim), ns(st.st_ctim)};
}

// The system's reason in Czech for the failures a user can do something about; others as a
// system error of that number, with the system's own words beside it.
QString systemText(int err) {
    switch (err) {
    case ENOSPC:
        return QStringLiteral("na disku není volné místo");
    case EDQUOT:
        return QStringLiteral("byla překročena disková kvóta");
    case EFBIG:
        return QStringLiteral("soubor by překročil největší povolenou velikost");
    case EACCES:
    case EPERM:
        return QStringLiteral("přístup byl odepřen");
    case EROFS:
        return QStringLiteral("disk je jen pro čtení");
    case ENOENT:
        return QStringLiteral("soubor nebo složka neexistuje");
    case EIO:
        return QStringLiteral("chyba vstupu/výstupu zařízení");
    case ELOOP:
        return QStringLiteral("je to symbolický odkaz");
    case EISDIR:
        return QStringLiteral("na jeho místě je složka");
    case ENOTDIR:
        return QStringLiteral("část cesty není složka");
    case ENAMETOOLONG:
        return QStringLiteral("název je příliš dlouhý");
    default:
        return QStringLiteral("chyba systému %1 (%2)")
            .arg(err)
            .arg(QString::fromLocal8Bit(std::strerror(err)));
    }
}

[[noreturn]] void fail(const QString &what, const QString &path, int err) {
    throw EInOutError(QStringLiteral("%1 %2: %3").arg(what, QDir::toNativeSeparators(path), systemText(err)),
                      path, err);
}

// The syncs of the real file system, and the waits for the disk they cost (a batch of syncs
// handed to the kernel at once is one wait), kept by the current application object (a test's
// fresh object starts from none). The files opened meanwhile share them, so that one outliving
// the object still counts safely; they are counted from any thread.
struct SyncCounters {
    std::atomic<quint64> syncs{0};
    std::atomic<quint64> waits{0};
};

struct PosixSyncCount {
    std::shared_ptr<SyncCounters> counters = std::make_shared<SyncCounters>();
};

SyncCounters &syncCounters() {
    return *CurrentApplication().State<PosixSyncCount>().counters;
}

// Off only in test programs that are not about durability: the syncs are counted as ever, the
// kernel is not asked to wait for the disk. A switch of the whole process, set before any table
// opens.
constinit std::atomic<bool> g_syncsToDisk{true};

class PosixFile : public File {
public:
    PosixFile(QString path, int fd, std::shared_ptr<SyncCounters> counters)
        : m_path(std::move(path)), m_fd(fd), m_counters(std::move(counters)) {}
    ~PosixFile() override { ::close(m_fd); }

    QString path() const override { return m_path; }

    qint64 size() override {
        struct stat st;
        if (::fstat(m_fd, &st) != 0)
            fail(QStringLiteral("Nelze zjistit velikost souboru"), m_path, errno);
        return st.st_size;
    }

    qint64 readAt(qint64 offset, char *buffer, qint64 len) override {
        qint64 done = 0;
        while (done < len) {
            const ssize_t n = ::pread(m_fd, buffer + done, size_t(len - done), off_t(offset + done));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                fail(QStringLiteral("Chyba při čtení souboru"), m_path, errno);
            }
            if (n == 0)
                break;
            done += n;
        }
        return done;
    }

    void writeAt(qint64 offset, const char *data, qint64 len) override {
        qint64 done = 0;
        while (done < len) {
            const ssize_t n = ::pwrite(m_fd, data + done, size_t(len - done), off_t(offset + done));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                fail(QStringLiteral("Chyba při zápisu souboru"), m_path, errno);
            }
            done += n;
        }
    }

    void truncate(qint64 size) override {
        if (::ftruncate(m_fd, off_t(size)) != 0)
            fail(QStringLiteral("Nelze změnit délku souboru"), m_path, errno);
    }

    void sync() override {
        countSyncs(1);
        countWait();
        if (g_syncsToDisk && ::fdatasync(m_fd) != 0)
            failSync(errno);
    }
    [[noreturn]] void failSync(int err) const {
        fail(QStringLiteral("Nelze uložit soubor na disk"), m_path, err);
    }
    int descriptor() const { return m_fd; }
    void countSyncs(quint64 n) { m_counters->syncs += n; }
    void countWait() { ++m_counters->waits; }

    FileIdentity identity() override {
        struct stat st;
        if (::fstat(m_fd, &st) != 0)
            return {};
        return {quint64(st.st_dev), quint64(st.st_ino)};
    }

    FileStamp stamp() override {
        struct stat st;
        return ::fstat(m_fd, &st) == 0 ? stampFrom(st) : FileStamp{};
    }

private:
    QString m_path;
    int m_fd;
    std::shared_ptr<SyncCounters> m_counters;
};

// The flags of open(2) for a mode.
int openFlags(OpenMode mode) {
    switch (mode) {
    case OpenMode::ReadOnly:
        return O_CLOEXEC | O_RDONLY;
    case OpenMode::ReadWrite:
        return O_CLOEXEC | O_RDWR;
    case OpenMode::CreateNew:
        return O_CLOEXEC | O_RDWR | O_CREAT | O_EXCL;
    case OpenMode::Truncate:
        return O_CLOEXEC | O_RDWR | O_CREAT | O_TRUNC;
    case OpenMode::ReadOwn:
        break;
    }
    return O_CLOEXEC | O_RDONLY | O_NOFOLLOW | O_NONBLOCK;
}

// Closes the descriptor and throws unless it is of a plain file.
void refuseUnlessPlain(int fd, const QString &path) {
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        return;
    ::close(fd);
    throw EInOutError(QStringLiteral("Nelze otevřít soubor %1: není to obyčejný soubor")
                          .arg(QDir::toNativeSeparators(path)),
                      path, EINVAL);
}

class PosixFileSystem : public FileSystem {
public:
    std::unique_ptr<File> open(const QString &path, OpenMode mode) override {
        const int fd = ::open(QFile::encodeName(path).constData(), openFlags(mode), 0666);
        if (fd < 0)
            fail(QStringLiteral("Nelze otevřít soubor"), path, errno);
        if (mode == OpenMode::ReadOwn)
            refuseUnlessPlain(fd, path);
        return std::make_unique<PosixFile>(path, fd, CurrentApplication().State<PosixSyncCount>().counters);
    }

    bool exists(const QString &path) override {
        struct stat st;
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
    }

    qint64 sizeOf(const QString &path) override {
        struct stat st;
        if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            return -1;
        return st.st_size;
    }

    FileIdentity identityOf(const QString &path) override { return identityOfPath(QFile::encodeName(path)); }

    FileStamp stampAt(const QString &path) override { return vfs::stampOf(path); }

    void remove(const QString &path) override {
        if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
            fail(QStringLiteral("Nelze smazat soubor"), path, errno);
    }

    void rename(const QString &from, const QString &to) override {
        if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
            fail(QStringLiteral("Nelze přejmenovat soubor"), from, errno);
    }

    void syncDir(const QString &dir) override {
        const int fd = ::open(QFile::encodeName(dir.isEmpty() ? QStringLiteral(".") : dir).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            fail(QStringLiteral("Nelze otevřít složku"), dir, errno);
        SyncCounters &counters = syncCounters();
        ++counters.syncs;
        ++counters.waits;
        const int rc = g_syncsToDisk ? ::fsync(fd) : 0;
        const int err = errno;
        ::close(fd);
        // Some file systems cannot sync a folder; that is not a failure of the caller.
        if (rc != 0 && err != EINVAL && err != ENOTSUP)
            fail(QStringLiteral("Nelze uložit složku na disk"), dir, err);
    }

    // Straight from the folder's entries: every table opening looks for the files of its family,
    // and a listing through QDir costs many times more. Sorted as QDir sorts (by name, letter
    // case ignored first), so that a name found without regard to case is always the same one.
    QStringList fileNames(const QString &dir) override {
        QStringList names;
        const QByteArray native = QFile::encodeName(dir.isEmpty() ? QStringLiteral(".") : dir);
        DIR *d = ::opendir(native.constData());
        if (!d)
            return names;
        const int fd = ::dirfd(d);
        while (const dirent *e = ::readdir(d)) {
            if (e->d_name[0] == '.' && (e->d_name[1] == 0 || (e->d_name[1] == '.' && e->d_name[2] == 0)))
                continue;
            bool folder = e->d_type == DT_DIR;
            if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
                struct stat st;
                folder = ::fstatat(fd, e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
            }
            if (!folder)
                names << QFile::decodeName(e->d_name);
        }
        ::closedir(d);
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
            const int c = a.compare(b, Qt::CaseInsensitive);
            return c != 0 ? c < 0 : a < b;
        });
        return names;
    }

    bool dirExists(const QString &dir) override { return QFileInfo(dir).isDir(); }

    QStringList dirNames(const QString &dir) override {
        return QDir(dir).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // The syncs as asynchronous requests of the kernel (each one the fdatasync of its file, run
    // by the kernel's own workers), submitted together and waited for together. Where the kernel
    // takes no such requests, one after another.
    void syncTogether(const std::vector<PosixFile *> &own) {
        if (own.empty())
            return;
        if (!g_syncsToDisk) {
            for (PosixFile *f : own)
                f->countSyncs(1);
            own.front()->countWait();
            return;
        }
        const std::lock_guard<std::mutex> guard(m_aioMutex);
        if (!m_aioTried) {
            m_aioTried = true;
            if (::syscall(SYS_io_setup, kAioSlots, &m_aio) != 0)
                m_aio = 0;
        }
        std::vector<int> errors(own.size(), 0);
        std::size_t done = 0;
        while (done < own.size()) {
            const std::size_t n = std::min<std::size_t>(own.size() - done, kAioSlots);
            const std::size_t submitted = m_aio ? submitSyncs(own.data() + done, n, errors.data() + done) : 0;
            if (submitted > 0)
                own[done]->countWait();
            for (std::size_t i = submitted; i < n; ++i) { // not taken by the kernel: one by one
                own[done + i]->countSyncs(1);
                own[done + i]->countWait();
                if (::fdatasync(own[done + i]->descriptor()) != 0)
                    errors[done + i] = errno;
            }
            done += n;
        }
        for (std::size_t i = 0; i < own.size(); ++i)
            if (errors[i] != 0)
                own[i]->failSync(errors[i]);
    }

private:
    static constexpr int kAioSlots = 64;

    // Submits the syncs of `n` files and waits until every submitted one has ended; returns how
    // many the kernel took (those after them were not started).
    std::size_t submitSyncs(PosixFile *const *files, std::size_t n, int *errors) {
        std::vector<iocb> requests(n);
        std::vector<iocb *> pointers(n);
        for (std::size_t i = 0; i < n; ++i) {
            std::memset(&requests[i], 0, sizeof(iocb));
            requests[i].aio_fildes = quint32(files[i]->descriptor());
            requests[i].aio_lio_opcode = IOCB_CMD_FDSYNC;
            requests[i].aio_data = quint64(i);
            pointers[i] = &requests[i];
        }
        long taken = ::syscall(SYS_io_submit, m_aio, long(n), pointers.data());
        if (taken <= 0)
            return 0; // e.g. a kernel or file system without asynchronous syncs
        for (long i = 0; i < taken; ++i)
            files[i]->countSyncs(1);
        std::vector<io_event> events(static_cast<std::size_t>(taken));
        long ended = 0;
        while (ended < taken) {
            const long got =
                ::syscall(SYS_io_getevents, m_aio, taken - ended, taken - ended, events.data(), nullptr);
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                // The requests still refer to `requests`: the context goes, which waits for them,
                // and they count as failed.
                const int err = errno;
                ::syscall(SYS_io_destroy, m_aio);
                m_aio = 0;
                for (std::size_t i = 0; i < std::size_t(taken); ++i)
                    if (errors[i] == 0)
                        errors[i] = err;
                return std::size_t(taken);
            }
            for (long k = 0; k < got; ++k) {
                const io_event &e = events[static_cast<std::size_t>(k)];
                if (e.res < 0)
                    errors[e.data] = int(-e.res);
            }
            ended += got;
        }
        return std::size_t(taken);
    }

    // The kernel's context of asynchronous syncs, made on first use and used under its lock. It
    // belongs to the process, not to an application object: taking one down waits for the
    // kernel some tens of milliseconds, which every test's application object would pay. The
    // process's end frees it.
    std::mutex m_aioMutex;
    aio_context_t m_aio = 0;
    bool m_aioTried = false;
};

// One path component of `dir` matched without regard to case; empty when none.
QString matchName(const QStringList &names, const QString &name) {
    if (names.contains(name))
        return name;
    for (const QString &n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return n;
    return {};
}

} // namespace

qint64 FileSystem::sizeOf(const QString &path) {
    if (!exists(path))
        return -1;
    return open(path, OpenMode::ReadOnly)->size();
}

FileIdentity FileSystem::identityOf(const QString &) {
    return {};
}

FileStamp FileSystem::stampAt(const QString &path) {
    FileStamp stamp;
    stamp.identity = identityOf(path);
    return stamp;
}

namespace {

// One real file system serves every application object (the count of its syncs is the
// application object's). It is made before any code runs and never destroyed: tables keep a
// reference to their file system, and one closing at the very end of the process still reaches
// it.
union PosixFileSystemHolder {
    PosixFileSystem fs;
    constexpr PosixFileSystemHolder() : fs() {}
    ~PosixFileSystemHolder() {}
};
constinit PosixFileSystemHolder g_posixFileSystem;

PosixFileSystem &posixFileSystem() {
    return g_posixFileSystem.fs;
}

} // namespace

FileSystem &defaultFileSystem() {
    return posixFileSystem();
}

namespace {

// The disk a path lies on, as its mount point; a folder not made yet lies on the disk of its
// nearest parent.
QString diskOf(const QString &path) {
    QString folder = QFileInfo(path).absolutePath();
    while (!QFileInfo(folder).isDir() && QFileInfo(folder).path() != folder)
        folder = QFileInfo(folder).path();
    const QStorageInfo disk(folder);
    return QDir::toNativeSeparators(disk.isValid() ? disk.rootPath() : folder);
}

} // namespace

namespace {

// Why the folder `dir` could not be made, the system's error `err`; `link` tells what is at its
// name when that is the reason (EEXIST).
[[noreturn]] void failMakeDir(const QString &dir, int err, bool link) {
    const QString shown = QDir::toNativeSeparators(dir);
    if (err == EEXIST)
        throw EInOutError(
            QStringLiteral("Složku %1 nelze vytvořit: na jejím místě je %2.")
                .arg(shown, link ? QStringLiteral("symbolický odkaz") : QStringLiteral("soubor")),
            dir, err);
    if (err == ENOSPC || err == EDQUOT)
        throw EInOutError(
            QStringLiteral("Složku %1 nelze vytvořit: disk %2 je plný.").arg(shown, diskOf(dir)), dir, err);
    throw EInOutError(QStringLiteral("Složku %1 nelze vytvořit: %2.").arg(shown, systemText(err)), dir, err);
}

Folder::Kind kindOfMode(mode_t mode) {
    if (S_ISREG(mode))
        return Folder::Kind::File;
    if (S_ISDIR(mode))
        return Folder::Kind::Folder;
    if (S_ISLNK(mode))
        return Folder::Kind::Link;
    return Folder::Kind::Other;
}

class PosixFolder : public Folder {
public:
    PosixFolder(QString path, int fd) : m_path(std::move(path)), m_fd(fd) {}
    ~PosixFolder() override { ::close(m_fd); }

    QString path() const override { return m_path; }

    FileIdentity identity() override {
        struct stat st;
        if (::fstat(m_fd, &st) != 0)
            return {};
        return {quint64(st.st_dev), quint64(st.st_ino)};
    }

    Kind kindOf(const QString &name) override {
        struct stat st;
        if (::fstatat(m_fd, native(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return Kind::None;
        return kindOfMode(st.st_mode);
    }

    FileIdentity identityOf(const QString &name) override {
        struct stat st;
        if (::fstatat(m_fd, native(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return {};
        return {quint64(st.st_dev), quint64(st.st_ino)};
    }

    std::vector<Entry> entries() override {
        std::vector<Entry> list;
        const int fd = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR *d = fd < 0 ? nullptr : ::fdopendir(fd);
        if (!d) {
            if (fd >= 0)
                ::close(fd);
            return list;
        }
        while (const dirent *e = ::readdir(d)) {
            if (e->d_name[0] == '.' && (e->d_name[1] == 0 || (e->d_name[1] == '.' && e->d_name[2] == 0)))
                continue;
            struct stat st;
            const Kind kind = ::fstatat(m_fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0
                                  ? kindOfMode(st.st_mode)
                                  : Kind::None;
            if (kind != Kind::None)
                list.push_back({QFile::decodeName(e->d_name), kind});
        }
        ::closedir(d);
        return list;
    }

    std::unique_ptr<Folder> makeFolder(const QString &name, bool *made) override {
        const QByteArray n = native(name);
        const bool created = ::mkdirat(m_fd, n.constData(), 0777) == 0;
        if (!created && errno != EEXIST)
            failMakeDir(below(name), errno, false);
        if (made)
            *made = created;
        const int fd = ::openat(m_fd, n.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            const int err = errno;
            if (err == ENOTDIR || err == ELOOP)
                failMakeDir(below(name), EEXIST, kindOf(name) == Kind::Link);
            failMakeDir(below(name), err, false);
        }
        return std::make_unique<PosixFolder>(below(name), fd);
    }

    std::unique_ptr<Folder> openFolder(const QString &name) override {
        const int fd =
            ::openat(m_fd, native(name).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0)
            return std::make_unique<PosixFolder>(below(name), fd);
        const int err = errno;
        if (err == ENOENT)
            return nullptr;
        if (err == ENOTDIR || err == ELOOP)
            throw EInOutError(QStringLiteral("Složku %1 nelze otevřít: na jejím místě je %2.")
                                  .arg(QDir::toNativeSeparators(below(name)),
                                       kindOf(name) == Kind::Link ? QStringLiteral("symbolický odkaz")
                                                                  : QStringLiteral("soubor")),
                              below(name), err);
        fail(QStringLiteral("Nelze otevřít složku"), below(name), err);
    }

    std::unique_ptr<File> open(const QString &name, OpenMode mode) override {
        const int fd = ::openat(m_fd, native(name).constData(), openFlags(mode) | O_NOFOLLOW, 0666);
        if (fd < 0)
            fail(QStringLiteral("Nelze otevřít soubor"), below(name), errno);
        refuseUnlessPlain(fd, below(name));
        return std::make_unique<PosixFile>(below(name), fd,
                                           CurrentApplication().State<PosixSyncCount>().counters);
    }

    void rename(const QString &from, const QString &to) override {
        if (::renameat(m_fd, native(from).constData(), m_fd, native(to).constData()) != 0)
            fail(QStringLiteral("Nelze přejmenovat soubor"), below(from), errno);
    }

    bool removeFile(const QString &name) override {
        const QByteArray n = native(name);
        struct stat st;
        if (::fstatat(m_fd, n.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT;
        if (!S_ISREG(st.st_mode))
            return false;
        return ::unlinkat(m_fd, n.constData(), 0) == 0 || errno == ENOENT;
    }

    bool removeFolder(const QString &name, const FileIdentity &which) override {
        const QByteArray n = native(name);
        struct stat st;
        if (::fstatat(m_fd, n.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT;
        if (!S_ISDIR(st.st_mode) || FileIdentity{quint64(st.st_dev), quint64(st.st_ino)} != which)
            return false;
        return ::unlinkat(m_fd, n.constData(), AT_REMOVEDIR) == 0;
    }

    bool stillAt(QString *why) override {
        struct stat st;
        const QString shown = QDir::toNativeSeparators(m_path);
        QString reason;
        if (::lstat(QFile::encodeName(m_path).constData(), &st) != 0)
            reason = QStringLiteral("Složka %1 byla mezitím odstraněna nebo přesunuta.").arg(shown);
        else if (S_ISLNK(st.st_mode))
            reason = QStringLiteral("Složka %1 byla mezitím nahrazena symbolickým odkazem.").arg(shown);
        else if (!S_ISDIR(st.st_mode))
            reason = QStringLiteral("Složka %1 byla mezitím nahrazena souborem.").arg(shown);
        else if (FileIdentity{quint64(st.st_dev), quint64(st.st_ino)} != identity())
            reason = QStringLiteral("Složka %1 byla mezitím nahrazena jinou složkou.").arg(shown);
        if (why)
            *why = reason;
        return reason.isEmpty();
    }

private:
    static QByteArray native(const QString &name) { return QFile::encodeName(name); }
    QString below(const QString &name) const { return m_path + u'/' + name; }

    QString m_path;
    int m_fd;
};

} // namespace

void FileSystem::makeDir(const QString &dir) {
    const QByteArray name = QFile::encodeName(dir);
    if (::mkdir(name.constData(), 0777) == 0)
        return;
    const int err = errno;
    struct stat st;
    if (err == EEXIST && ::lstat(name.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        return;
    failMakeDir(dir, err, err == EEXIST && ::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode));
}

std::unique_ptr<Folder> FileSystem::openFolder(const QString &path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        fail(QStringLiteral("Nelze otevřít složku"), path, errno);
    return std::make_unique<PosixFolder>(QDir::cleanPath(path), fd);
}

QString systemErrorText(int errorNumber) {
    return systemText(errorNumber);
}

QString writeFailureMessage(const QString &file, int errorNumber) {
    const QString shown = QDir::toNativeSeparators(file);
    if (errorNumber == ENOSPC || errorNumber == EDQUOT)
        return QStringLiteral("Soubor %1 nelze zapsat: disk %2 je plný.").arg(shown, diskOf(file));
    return QStringLiteral("Soubor %1 nelze zapsat: %2.").arg(shown, systemText(errorNumber));
}

quint64 syncCount() {
    return syncCounters().syncs;
}

quint64 syncWaitCount() {
    return syncCounters().waits;
}

void setSyncsToDisk(bool on) {
    g_syncsToDisk = on;
}

void syncTogether(const std::vector<File *> &files) {
    std::vector<PosixFile *> own;
    for (File *f : files)
        if (auto *p = dynamic_cast<PosixFile *>(f))
            own.push_back(p);
    if (files.size() < 2 || own.size() != files.size()) {
        for (File *f : files)
            f->sync();
        return;
    }
    posixFileSystem().syncTogether(own);
}

namespace {

// Paths found by findNoCase under another spelling, so that a table opened or named in a query
// again and again (its name is stored in capitals, its file is not) is not looked for in a listing
// of its folder each time. An entry counts only while the file it names exists.
class NoCaseCache {
public:
    QString find(FileSystem &fs, const QString &path) {
        std::lock_guard lock(m_mutex);
        const auto it = m_found.constFind(Key{&fs, path});
        return it == m_found.cend() ? QString() : *it;
    }
    void remember(FileSystem &fs, const QString &path, const QString &found) {
        std::lock_guard lock(m_mutex);
        if (m_found.size() >= 4096)
            m_found.clear();
        m_found.insert(Key{&fs, path}, found);
    }

private:
    using Key = std::pair<const FileSystem *, QString>;
    std::mutex m_mutex;
    QHash<Key, QString> m_found;
};

// findNoCase without the cache: the folders and the file looked for in listings.
QString findNoCaseInListings(FileSystem &fs, const QString &path) {
    const QFileInfo info(path);
    QString dir = info.path();
    if (!fs.dirExists(dir)) {
        // Resolve the folders one by one from the deepest existing one.
        const QString clean = QDir::cleanPath(dir);
        const QStringList parts = clean.split(u'/', Qt::KeepEmptyParts);
        QString current = clean.startsWith(u'/') ? QStringLiteral("/") : QStringLiteral(".");
        int first = clean.startsWith(u'/') ? 1 : 0;
        for (int i = first; i < parts.size(); ++i) {
            const QString &part = parts[i];
            if (part.isEmpty() || part == u'.')
                continue;
            const QString next = current == u'/' ? current + part : current + u'/' + part;
            if (part == QLatin1String("..") || fs.dirExists(next)) {
                current = next;
                continue;
            }
            const QString found = matchName(fs.dirNames(current), part);
            if (found.isEmpty())
                return {};
            current = current == u'/' ? current + found : current + u'/' + found;
        }
        dir = clean.startsWith(u'/') || clean.startsWith(u'.') ? current : current.mid(2);
    }
    const QString name = matchName(fs.fileNames(dir), info.fileName());
    if (name.isEmpty())
        return {};
    return dir == u'.' && !path.startsWith(QLatin1String("./")) ? name : dir + u'/' + name;
}

// Canonical paths already resolved. An entry is taken only when its path and its result are the
// same file still: a link pointed elsewhere, or a folder moved, renamed or deleted, makes one of
// the two differ (a folder has one name, so its identity fixes where it is).
class CanonicalCache {
public:
    QString find(const QString &path) {
        Entry entry;
        {
            std::lock_guard lock(m_mutex);
            const auto it = m_entries.constFind(path);
            if (it == m_entries.cend())
                return {};
            entry = *it;
        }
        // A path that is its own canonical form needs one look.
        const bool self = entry.canonical == path;
        const FileIdentity now = identityOfPath(self ? entry.nativeCanonical : QFile::encodeName(path));
        if (!now.known() || now != entry.identity || (!self && identityOfPath(entry.nativeCanonical) != now))
            return {};
        return entry.canonical;
    }
    void remember(const QString &path, const QString &canonical) {
        Entry entry{canonical, QFile::encodeName(canonical), identityOfPath(QFile::encodeName(canonical))};
        if (!entry.identity.known())
            return;
        std::lock_guard lock(m_mutex);
        if (m_entries.size() >= 4096)
            m_entries.clear();
        m_entries.insert(path, std::move(entry));
    }

private:
    struct Entry {
        QString canonical;
        QByteArray nativeCanonical;
        FileIdentity identity;
    };
    std::mutex m_mutex;
    QHash<QString, Entry> m_entries;
};

// The caches of the current application object: a test's fresh object starts with empty ones.
// Each cache locks itself.
struct TFileCaches {
    NoCaseCache noCase;
    CanonicalCache canonical;
};

TFileCaches &fileCaches() {
    return CurrentApplication().State<TFileCaches>();
}

} // namespace

FileStamp stampOf(const QString &path) {
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? stampFrom(st) : FileStamp{};
}

QString canonicalPath(const QString &path) {
    if (path.isEmpty())
        return {};
    CanonicalCache &cache = fileCaches().canonical;
    if (QString known = cache.find(path); !known.isEmpty())
        return known;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!canonical.isEmpty())
        cache.remember(path, canonical);
    return canonical;
}

int folderError(const QString &dir) {
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // Entering it: a name looked up in the folder needs the right to search it.
    const int inside = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int err = inside < 0 ? errno : 0;
    if (inside >= 0)
        ::close(inside);
    ::close(fd);
    return err;
}

bool isAccessDenied(int errorNumber) {
    return errorNumber == EACCES || errorNumber == EPERM;
}

QString findNoCase(const QStringList &listing, const QString &path) {
    const QFileInfo info(path);
    const QString name = matchName(listing, info.fileName());
    if (name.isEmpty())
        return {};
    return info.path() == u'.' && !path.startsWith(QLatin1String("./")) ? name : info.path() + u'/' + name;
}

QString findNoCase(FileSystem &fs, const QString &path) {
    if (path.isEmpty())
        return {};
    if (fs.exists(path))
        return path;
    NoCaseCache &cache = fileCaches().noCase;
    if (const QString known = cache.find(fs, path); !known.isEmpty() && fs.exists(known))
        return known;
    const QString found = findNoCaseInListings(fs, path);
    if (!found.isEmpty())
        cache.remember(fs, path, found);
    return found;
}

} // namespace vfs
