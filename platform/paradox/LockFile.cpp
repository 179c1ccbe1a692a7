#include "platform/paradox/LockFile.h"

#include "platform/core/Application.h"
#include "platform/core/ProcessId.h"
#include "platform/core/VFile.h"
#include "platform/paradox/Errors.h"
#include "platform/paradox/Journal.h"
#include "platform/paradox/LockWait.h"
#include "platform/paradox/Logging.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace px::lock {
namespace {

constexpr qint64 kSlotSize = 256;
constexpr int kSlots = 1024;
constexpr qint64 kResourceBase = qint64(1) << 32;
constexpr qint64 kResourceSize = 2048;
constexpr qint64 kTagOffset = 1024;
constexpr char kSlotMagic[] = "VXS1";

// The lock files open in this process and the name they give their holder, kept by the
// application object (used from the main thread only).
struct Globals {
    QString user;
    int waitMs = 10000;
    QHash<QString, std::weak_ptr<LockFile>> files;
};

Globals &globals() {
    return CurrentApplication().State<Globals>();
}

QString loginName() {
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("LOGNAME");
    if (name.isEmpty())
        if (const passwd *pw = ::getpwuid(::getuid()))
            name = QString::fromLocal8Bit(pw->pw_name);
    return name.isEmpty() ? QStringLiteral("?") : name;
}

QString hostName() {
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0)
        return {};
    return QString::fromLocal8Bit(buf);
}

quint64 fnv1a(const QByteArray &bytes) {
    quint64 h = 14695981039346656037ull;
    for (char c : bytes) {
        h ^= quint8(c);
        h *= 1099511628211ull;
    }
    return h;
}

qint64 mutexOffset(quint64 res) {
    return kResourceBase + qint64(res) * kResourceSize;
}

// One fcntl lock call on [start, start+len); false with errno set when refused.
bool ofd(int fd, int cmd, short type, qint64 start, qint64 len) {
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(start);
    fl.l_len = off_t(len);
    for (;;) {
        if (::fcntl(fd, cmd, &fl) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

// The conflicting lock that F_OFD_GETLK reports for [start, start+len); l_type F_UNLCK when none.
struct flock probe(int fd, short type, qint64 start, qint64 len) {
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(start);
    fl.l_len = off_t(len);
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0)
        fl.l_type = F_UNLCK;
    return fl;
}

bool sameFile(int fd, const QByteArray &nativePath) {
    struct stat a, b;
    if (::fstat(fd, &a) != 0 || a.st_nlink == 0)
        return false;
    if (::stat(nativePath.constData(), &b) != 0)
        return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

QByteArray identityBytes() {
    const QByteArray payload =
        (userName() + QChar(0x1F) + hostName() + QChar(0x1F) + QString::number(CurrentProcessId()))
            .toUtf8()
            .left(240);
    QByteArray out(kSlotMagic, 4);
    out.append(char(payload.size() & 0xFF));
    out.append(char((payload.size() >> 8) & 0xFF));
    out.append(payload);
    const quint32 crc = crc32(payload.constData(), payload.size());
    for (int i = 0; i < 4; ++i)
        out.append(char((crc >> (8 * i)) & 0xFF));
    return out;
}

[[noreturn]] void failOpen(const QString &path, int error) {
    raise(err::LockFileError,
          QStringLiteral("Soubor zámků %1 nelze vytvořit ani otevřít: %2")
              .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(strerror(error))));
}

} // namespace

void setUserName(const QString &name) {
    std::vector<std::shared_ptr<LockFile>> live;
    {
        Globals &g = globals();
        g.user = name.trimmed();
        for (const auto &w : std::as_const(g.files))
            if (auto f = w.lock(); f && f->m_pid == CurrentProcessId())
                live.push_back(std::move(f));
    }
    for (const auto &f : live)
        f->writeIdentity();
}

QString userName() {
    Globals &g = globals();
    if (g.user.isEmpty())
        g.user = loginName();
    return g.user;
}

void setWaitMilliseconds(int ms) {
    globals().waitMs = std::max(0, ms);
}

int waitMilliseconds() {
    return globals().waitMs;
}

quint64 tableResource(const QString &tableFileName, quint32 sub) {
    const quint64 h = fnv1a(QFileInfo(tableFileName).fileName().toLower().toUtf8());
    const quint64 table = (h ^ (h >> 24) ^ (h >> 48)) & 0xFFFFFF;
    return (table << 20) | (sub & 0xFFFFF);
}

quint64 recordResource(const QString &tableFileName, const QByteArray &bookmark) {
    const quint64 slotCount = (quint64(1) << 20) - RecordBase;
    return tableResource(tableFileName, quint32(RecordBase + fnv1a(bookmark) % slotCount));
}

// ----------------------------------------------------------------------------------------
// LockFile

LockFile::LockFile(QString path) : m_path(std::move(path)), m_nativePath(QFile::encodeName(m_path)) {}

std::shared_ptr<LockFile> LockFile::open(const QString &requested) {
    Globals &g = globals();
    QString path = vfs::findNoCase(vfs::defaultFileSystem(), requested);
    if (path.isEmpty())
        path = requested;
    const QFileInfo info(path);
    const QString dir = vfs::canonicalPath(info.path());
    if (dir.isEmpty())
        raise(err::InvalidDir,
              QStringLiteral("Složka %1 neexistuje.").arg(QDir::toNativeSeparators(info.path())));
    const QString key = dir + u'/' + info.fileName();
    if (auto existing = g.files.value(key).lock(); existing && existing->m_pid == CurrentProcessId())
        return existing;

    std::shared_ptr<LockFile> file(new LockFile(key));
    file->m_pid = CurrentProcessId();
    file->attachFile(g.waitMs);
    file->writeIdentity();
    g.files.insert(key, file);
    return file;
}

// Opens the file at m_path (created when missing) and claims a station slot in it.
void LockFile::attachFile(int waitMs) {
    const QByteArray &native = m_nativePath;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(waitMs, 1000));
    Wait wait;
    for (int attempt = 0;; ++attempt) {
        bool created = false;
        int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
        m_writable = fd >= 0;
        if (fd < 0 && errno == ENOENT) {
            fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            created = fd >= 0;
            m_writable = fd >= 0;
            if (fd < 0 && errno == EEXIST)
                continue; // another process made it just now
        }
        if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
            fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
            m_writable = false;
        }
        if (fd < 0)
            failOpen(m_path, errno);
        if (created)
            ::fchmod(fd, 0666); // every user of the shared folder must be able to lock it
        int slot = -1;
        for (int i = 0; i < kSlots && slot < 0; ++i)
            if (ofd(fd, F_OFD_SETLK, m_writable ? F_WRLCK : F_RDLCK, i * kSlotSize, 1))
                slot = i;
        struct stat st;
        if (slot >= 0 && sameFile(fd, m_nativePath) && ::fstat(fd, &st) == 0) {
            m_fd = fd;
            m_slot = slot;
            m_dev = st.st_dev;
            m_ino = st.st_ino;
            return;
        }
        // Being deleted as stale by another process, replaced, or full: start again.
        ::close(fd);
        if (std::chrono::steady_clock::now() > deadline)
            raise(err::LockFileError,
                  QStringLiteral("Soubor zámků %1 nelze použít (příliš mnoho současných uživatelů).")
                      .arg(QDir::toNativeSeparators(m_path)));
        wait.pause(std::min(2 + attempt, 20));
    }
}

// W17: someone deleted or replaced the lock file while this process held locks in it, so
// other processes now lock a different file and would not see ours. The file at the path is
// opened anew and every lock held is taken again there.
void LockFile::followReplacedFile() {
    // The open file keeps its device and inode, and while it is open its inode number cannot
    // go to another file: one stat of the path tells whether the path still names it.
    struct stat st;
    if (m_fd < 0 || (::stat(m_nativePath.constData(), &st) == 0 && st.st_dev == m_dev && st.st_ino == m_ino))
        return;
    const int old = m_fd;
    const int oldSlot = m_slot;
    const auto oldDev = m_dev;
    const auto oldIno = m_ino;
    m_fd = -1;
    try {
        attachFile(waitMilliseconds());
    } catch (...) {
        m_fd = old;
        m_slot = oldSlot;
        m_dev = oldDev;
        m_ino = oldIno;
        throw;
    }
    qCWarning(lcParadox) << "lock file" << m_path
                         << "was deleted or replaced by another program; opened again";
    writeIdentity();
    for (auto &[res, r] : m_res) {
        if (r.os == 0)
            continue;
        const qint64 at = mutexOffset(res);
        if (m_slot >= 0)
            ofd(m_fd, F_OFD_SETLK, F_RDLCK, at + kTagOffset + m_slot, 1);
        if (!ofd(m_fd, F_OFD_SETLK, r.os == 2 ? F_WRLCK : F_RDLCK, at, 1))
            qCWarning(lcParadox) << "lock" << res << "in" << m_path
                                 << "was taken by another program while the lock file was missing";
    }
    // The old file stays open with our locks in it, and new locks are checked against it too,
    // until every process has moved: one that has not yet still locks only there.
    m_oldFds.push_back(old);
}

LockFile::~LockFile() {
    {
        Globals &g = globals();
        const auto it = g.files.find(m_path);
        if (it != g.files.end() && it->expired())
            g.files.erase(it);
        if (m_pid != CurrentProcessId())
            return; // a copy in a child made by fork(): the description is the parent's
    }
    if (m_fd < 0)
        return;
    // Nobody else holds anything: the file goes, so that a folder nobody uses has none.
    if (m_writable && ofd(m_fd, F_OFD_SETLK, F_WRLCK, 0, 0) && sameFile(m_fd, m_nativePath))
        ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd); // releases every lock of the description
    for (const int old : m_oldFds)
        ::close(old);
}

void LockFile::writeIdentity() {
    std::lock_guard guard(m_mutex);
    if (!m_writable || m_slot < 0)
        return;
    const QByteArray bytes = identityBytes();
    // Without it another station's refusal names no holder; the lock itself still works.
    const ssize_t n = ::pwrite(m_fd, bytes.constData(), size_t(bytes.size()), off_t(m_slot * kSlotSize + 1));
    if (n != ssize_t(bytes.size()))
        qCWarning(lcParadox).noquote()
            << "the lock holder's name cannot be written to" << QDir::toNativeSeparators(m_path) << ":"
            << (n < 0 ? QString::fromLocal8Bit(strerror(errno)) : QStringLiteral("short write"));
}

QString LockFile::slotUser(int slot) {
    if (slot == m_slot)
        return userName();
    char buf[kSlotSize];
    const ssize_t n = ::pread(m_fd, buf, kSlotSize, off_t(slot * kSlotSize));
    if (n < 7 || std::memcmp(buf + 1, kSlotMagic, 4) != 0)
        return {};
    const int len = quint8(buf[5]) | (quint8(buf[6]) << 8);
    if (7 + len + 4 > n)
        return {};
    quint32 crc = 0;
    for (int i = 3; i >= 0; --i)
        crc = (crc << 8) | quint8(buf[7 + len + i]);
    if (crc != crc32(buf + 7, len))
        return {};
    return QString::fromUtf8(buf + 7, len).section(QChar(0x1F), 0, 0);
}

QString LockFile::holderOf(quint64 res) {
    const qint64 tags = mutexOffset(res) + kTagOffset;
    const struct flock fl = probe(m_fd, F_WRLCK, tags, 1024);
    if (fl.l_type == F_UNLCK)
        return {};
    return slotUser(int(fl.l_start - tags));
}

bool LockFile::setOs(quint64 res, Res &r, int wanted, Conflict *conflict) {
    if (wanted == r.os)
        return true;
    if (wanted > r.os)
        followReplacedFile();
    const qint64 at = mutexOffset(res);
    const qint64 tag = at + kTagOffset + m_slot;
    if (r.os == 0 && m_slot >= 0)
        ofd(m_fd, F_OFD_SETLK, F_RDLCK, tag, 1); // the tag first: a refused caller finds it
    const short type = wanted == 2 ? F_WRLCK : wanted == 1 ? F_RDLCK : F_UNLCK;
    if (wanted == 2 && !m_writable) {
        if (conflict)
            *conflict = Conflict{false, {}};
        if (r.os == 0 && m_slot >= 0)
            ofd(m_fd, F_OFD_SETLK, F_UNLCK, tag, 1);
        return false;
    }
    if (!ofd(m_fd, F_OFD_SETLK, type, at, 1)) {
        if (conflict)
            *conflict = Conflict{false, holderOf(res)};
        if (r.os == 0 && m_slot >= 0)
            ofd(m_fd, F_OFD_SETLK, F_UNLCK, tag, 1);
        return false;
    }
    if (wanted > r.os)
        for (const int old : m_oldFds)
            if (probe(old, type, at, 1).l_type != F_UNLCK) {
                ofd(m_fd, F_OFD_SETLK, r.os == 2 ? F_WRLCK : r.os == 1 ? F_RDLCK : F_UNLCK, at, 1);
                if (conflict)
                    *conflict = Conflict{false, {}};
                if (r.os == 0 && m_slot >= 0)
                    ofd(m_fd, F_OFD_SETLK, F_UNLCK, tag, 1);
                return false;
            }
    if (wanted == 0 && m_slot >= 0)
        ofd(m_fd, F_OFD_SETLK, F_UNLCK, tag, 1);
    r.os = wanted;
    return true;
}

bool LockFile::tryLock(quint64 res, Mode mode, const void *owner, Conflict *conflict) {
    std::lock_guard guard(m_mutex);
    Res &r = m_res[res];
    int wanted = mode == Mode::Exclusive ? 2 : 1;
    for (const auto &[o, m] : r.owners) {
        if (o == owner)
            continue;
        if (mode == Mode::Exclusive || m == Mode::Exclusive) {
            if (conflict)
                *conflict = Conflict{true, userName()};
            return false;
        }
        wanted = std::max(wanted, m == Mode::Exclusive ? 2 : 1);
    }
    if (!setOs(res, r, wanted, conflict)) {
        if (r.owners.empty())
            m_res.erase(res);
        return false;
    }
    r.owners[owner] = mode;
    return true;
}

bool LockFile::lock(quint64 res, Mode mode, const void *owner, int ms, Conflict *conflict) {
    const auto start = std::chrono::steady_clock::now();
    Wait wait;
    for (int attempt = 0;; ++attempt) {
        Conflict c;
        if (tryLock(res, mode, owner, &c))
            return true;
        const auto waited = std::chrono::steady_clock::now() - start;
        if (c.here || waited >= std::chrono::milliseconds(ms)) {
            if (conflict)
                *conflict = c;
            return false;
        }
        wait.pause(std::min(1 + attempt, 10));
    }
}

void LockFile::unlock(quint64 res, const void *owner) {
    std::lock_guard guard(m_mutex);
    const auto it = m_res.find(res);
    if (it == m_res.end() || !it->second.owners.erase(owner))
        return;
    int wanted = 0;
    for (const auto &[o, m] : it->second.owners)
        wanted = std::max(wanted, m == Mode::Exclusive ? 2 : 1);
    setOs(res, it->second, wanted, nullptr);
    if (it->second.owners.empty())
        m_res.erase(it);
}

void LockFile::transfer(quint64 res, const void *from, const void *to) {
    std::lock_guard guard(m_mutex);
    const auto it = m_res.find(res);
    if (it == m_res.end())
        return;
    auto &owners = it->second.owners;
    const auto f = owners.find(from);
    if (f == owners.end())
        return;
    const Mode mode = f->second;
    owners.erase(f);
    Mode &target = owners.try_emplace(to, mode).first->second;
    if (mode == Mode::Exclusive)
        target = Mode::Exclusive;
}

void LockFile::unlockAll(const void *owner) {
    std::lock_guard guard(m_mutex);
    std::vector<quint64> held;
    for (const auto &[res, r] : m_res)
        if (r.owners.count(owner))
            held.push_back(res);
    for (quint64 res : held)
        unlock(res, owner);
}

bool LockFile::holds(quint64 res, const void *owner) const {
    std::lock_guard guard(m_mutex);
    const auto it = m_res.find(res);
    return it != m_res.end() && it->second.owners.count(owner) != 0;
}

bool LockFile::heldElsewhere(quint64 res, Mode mode, Conflict *conflict) {
    std::lock_guard guard(m_mutex);
    const struct flock fl = probe(m_fd, mode == Mode::Exclusive ? F_WRLCK : F_RDLCK, mutexOffset(res), 1);
    if (fl.l_type == F_UNLCK)
        return false;
    if (conflict)
        *conflict = Conflict{false, holderOf(res)};
    return true;
}

QStringList LockFile::users() {
    std::lock_guard guard(m_mutex);
    struct stat st;
    const qint64 size = ::fstat(m_fd, &st) == 0 ? st.st_size : 0;
    const int slotCount = int(std::min<qint64>(kSlots, (size + kSlotSize - 1) / kSlotSize));
    QStringList out;
    for (int i = 0; i < std::max(slotCount, m_slot + 1); ++i) {
        if (i != m_slot && probe(m_fd, F_WRLCK, i * kSlotSize, 1).l_type == F_UNLCK)
            continue;
        const QString user = slotUser(i);
        if (!user.isEmpty())
            out << user;
    }
    return out;
}

// ----------------------------------------------------------------------------------------
// Stale files

bool readOnlyFolder(const QString &dir) {
    const QByteArray native = QFile::encodeName(dir);
    struct statvfs st;
    if (::statvfs(native.constData(), &st) == 0 && (st.f_flag & ST_RDONLY))
        return true;
    return ::access(native.constData(), W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM);
}

bool isHeld(const QString &path) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno != ENOENT; // a file we cannot even read counts as in use
    const bool held = probe(fd, F_WRLCK, 0, 0).l_type != F_UNLCK;
    ::close(fd);
    return held;
}

bool removeIfStale(const QString &path) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    bool removed = false;
    // The whole file locked: no process holds any of its locks, and none gets one before the
    // file is gone (a process that opened it meanwhile finds it deleted and makes a new one).
    if (ofd(fd, F_OFD_SETLK, F_WRLCK, 0, 0) && sameFile(fd, native))
        removed = ::unlink(native.constData()) == 0 || errno == ENOENT;
    ::close(fd);
    return removed;
}

} // namespace px::lock
