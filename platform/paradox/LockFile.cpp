#include "platform/paradox/LockFile.h"

#include "platform/core/Application.h"
#include "platform/core/ProcessId.h"
#include "platform/core/VFile.h"
#include "platform/paradox/Errors.h"
#include "platform/paradox/Journal.h"
#include "platform/paradox/LockWait.h"
#include "platform/paradox/Logging.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QRandomGenerator>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

namespace px::lock {
namespace {

constexpr qint64 kSlotSize = 256;
constexpr int kSlots = 1024;
// A station's identity fills at most the first kIdentityMax bytes of its slot.
constexpr int kIdentityMax = 1 + 4 + 2 + 200 + 4;
// The change stamp lies in the tail of slot 0, which no identity reaches: its lock byte, then
// (never locked, W21) the stamp itself.
constexpr qint64 kStampLock = 232;
constexpr qint64 kStampAt = 240;
// What the slot's station waits for: resource, age, CRC-32 of both (20 bytes).
constexpr qint64 kWaitAt = 212;
constexpr qint64 kWaitSize = 20;
static_assert(kIdentityMax <= kWaitAt && kWaitAt + kWaitSize <= kStampLock && kStampAt + 8 <= kSlotSize);
// How far a circle of waits is followed through other stations.
constexpr int kCycleHops = 8;
// A circle this station sees, but whose youngest station does not give up (it cannot see the
// whole circle from its folders), is broken here after this long.
constexpr int kCycleGraceMs = 500;
constexpr qint64 kResourceBase = qint64(1) << 32;
constexpr qint64 kResourceSize = 2048;
constexpr qint64 kTagOffset = 1024;
constexpr char kSlotMagic[] = "VXS1";

// The lock files open in this process and the name they give their holder, kept by the
// application object (used from the main thread only).
struct Globals {
    QString user;
    QString host; // the machine's name, asked for once
    int waitMs = 10000;
    QHash<QString, std::weak_ptr<LockFile>> files;
    int transactionDepth = 0;
    quint64 transaction = 0;     // the number of the latest transaction begun
    qint64 transactionBegan = 0; // ms since 1970 when the running transaction began
    quint64 operation = 1;       // the number of the running operation (beginOperation)
    quint64 fileCalls = 0;       // lock calls on lock files and reads of their stamps
    int batchDepth = 0;
    std::vector<LockFile *> pendingStamps; // lock files whose stamp a batch moves on at its flush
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
    Globals &g = globals();
    if (g.host.isEmpty()) {
        char buf[256] = {};
        if (::gethostname(buf, sizeof buf - 1) != 0)
            return {};
        g.host = QString::fromLocal8Bit(buf);
    }
    return g.host;
}

// The transaction running in this process (its number), 0 outside one.
quint64 runningTransaction(const Globals &g) {
    return g.transactionDepth > 0 ? g.transaction : 0;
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
    ++globals().fileCalls;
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
    ++globals().fileCalls;
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(start);
    fl.l_len = off_t(len);
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0)
        fl.l_type = F_UNLCK;
    return fl;
}

// How a lock file is opened: never through a symbolic link at its path (ELOOP instead), and a
// FIFO or a device there never blocks the open.
constexpr int kOpenFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;

// Whether the open file is the one at the path (the path itself, a link there is not followed);
// `st` gets the open file's stat.
bool sameFile(int fd, const QByteArray &nativePath, struct stat &st) {
    struct stat b;
    if (::fstat(fd, &st) != 0 || st.st_nlink == 0)
        return false;
    if (::lstat(nativePath.constData(), &b) != 0)
        return false;
    return st.st_dev == b.st_dev && st.st_ino == b.st_ino;
}

bool sameFile(int fd, const QByteArray &nativePath) {
    struct stat st;
    return sameFile(fd, nativePath, st);
}

// Whether the path names the file of this identity (an open file's: a path naming it shows that
// it was neither deleted nor replaced).
bool pathNames(const QByteArray &nativePath, quint64 dev, quint64 ino) {
    struct stat st;
    return ::lstat(nativePath.constData(), &st) == 0 && st.st_dev == dev && st.st_ino == ino;
}

quint64 le64(const char *p) {
    quint64 v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | quint8(p[i]);
    return v;
}

void putLe64(char *p, quint64 v) {
    for (int i = 0; i < 8; ++i)
        p[i] = char((v >> (8 * i)) & 0xFF);
}

QByteArray identityPayload() {
    return (userName() + QChar(0x1F) + hostName() + QChar(0x1F) + QString::number(CurrentProcessId()))
        .toUtf8()
        .left(kIdentityMax - 11);
}

QByteArray identityBytes() {
    const QByteArray payload = identityPayload();
    QByteArray out(kSlotMagic, 4);
    out.append(char(payload.size() & 0xFF));
    out.append(char((payload.size() >> 8) & 0xFF));
    out.append(payload);
    const quint32 crc = crc32(payload.constData(), payload.size());
    for (int i = 0; i < 4; ++i)
        out.append(char((crc >> (8 * i)) & 0xFF));
    return out;
}

// createError: why making the file failed, when it did (a folder that cannot be written); the
// file that then could not be opened either was missing, and that is the reason to tell.
[[noreturn]] void failOpen(const QString &path, int error, int createError) {
    // A link where the lock file belongs (O_NOFOLLOW says ELOOP) is refused, never followed: the
    // program writes its lock file's bytes nowhere else.
    if (error == ELOOP)
        raise(err::LockFileError,
              QStringLiteral("Soubor zámků %1 je symbolický odkaz. Program zámky přes odkaz nepoužije; "
                             "odstraňte odkaz a akci opakujte.")
                  .arg(QDir::toNativeSeparators(path)));
    if (error == ENOENT && createError != 0)
        raise(err::LockFileError,
              QStringLiteral("Soubor zámků %1 nelze vytvořit: do složky %2 nelze zapisovat (%3).")
                  .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(QFileInfo(path).path()),
                       vfs::systemErrorText(createError)));
    raise(err::LockFileError, QStringLiteral("Soubor zámků %1 nelze vytvořit ani otevřít: %2.")
                                  .arg(QDir::toNativeSeparators(path), vfs::systemErrorText(error)));
}

[[noreturn]] void failNotFile(const QString &path) {
    raise(err::LockFileError, QStringLiteral("Soubor zámků %1 není obyčejný soubor (je to složka nebo "
                                             "zařízení). Program jej nepoužije; odstraňte jej a akci "
                                             "opakujte.")
                                  .arg(QDir::toNativeSeparators(path)));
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

void beginTransaction() {
    Globals &g = globals();
    if (g.transactionDepth++ == 0) {
        ++g.transaction;
        g.transactionBegan = QDateTime::currentMSecsSinceEpoch();
    }
}

quint64 currentTransaction() {
    return runningTransaction(globals());
}

void beginOperation() {
    ++globals().operation;
}

quint64 fileCalls() {
    return globals().fileCalls;
}

void endTransaction() noexcept {
    Globals &g = globals();
    if (g.transactionDepth > 0)
        --g.transactionDepth;
}

StampBatch::StampBatch() {
    ++globals().batchDepth;
}

StampBatch::~StampBatch() {
    Globals &g = globals();
    if (--g.batchDepth > 0)
        return;
    // Readers were shut out for a write that did not come: moving the stamp on only makes them
    // look at the files once more.
    try {
        flush();
    } catch (const std::exception &e) {
        qCWarning(lcParadox) << "change stamp not moved on:" << e.what();
    }
}

void StampBatch::flush() {
    Globals &g = globals();
    const std::vector<LockFile *> pending = std::move(g.pendingStamps);
    g.pendingStamps.clear();
    for (LockFile *file : pending)
        file->bumpStamp();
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

std::shared_ptr<LockFile> LockFile::open(const QString &requested, const QStringList *folderListing) {
    Globals &g = globals();
    QString path = folderListing ? vfs::findNoCase(*folderListing, requested)
                                 : vfs::findNoCase(vfs::defaultFileSystem(), requested);
    const bool missing = path.isEmpty() && folderListing; // none in the listing just taken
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
    file->attachFile(g.waitMs, missing);
    file->writeIdentity();
    g.files.insert(key, file);
    return file;
}

// Opens the file at m_path (created when missing) and claims a station slot in it. likelyMissing:
// it was not there a moment ago, so making it is tried first. A link at the path is refused, and
// every retry ends at the deadline.
void LockFile::attachFile(int waitMs, bool likelyMissing) {
    const QByteArray &native = m_nativePath;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(waitMs, 1000));
    Wait wait;
    for (int attempt = 0;; ++attempt) {
        bool created = false;
        int createError = 0;
        int fd = -1;
        if (likelyMissing && attempt == 0) {
            fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0666);
            created = fd >= 0;
            if (fd < 0 && errno != EEXIST)
                createError = errno;
        }
        if (fd < 0)
            fd = ::open(native.constData(), O_RDWR | kOpenFlags);
        m_writable = fd >= 0;
        // Another process made it just now: the next round opens it.
        bool madeElsewhere = false;
        if (fd < 0 && errno == ENOENT) {
            fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0666);
            created = fd >= 0;
            m_writable = fd >= 0;
            madeElsewhere = fd < 0 && errno == EEXIST;
            if (fd < 0 && !madeElsewhere)
                createError = errno;
        }
        if (!madeElsewhere) {
            if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
                fd = ::open(native.constData(), O_RDONLY | kOpenFlags);
                m_writable = false;
            }
            if (fd < 0)
                failOpen(m_path, errno, createError);
            struct stat st;
            if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
                ::close(fd);
                failNotFile(m_path);
            }
            if (created)
                ::fchmod(fd, 0666); // every user of the shared folder must be able to lock it
            int slot = -1;
            for (int i = 0; i < kSlots && slot < 0; ++i)
                if (ofd(fd, F_OFD_SETLK, m_writable ? F_WRLCK : F_RDLCK, i * kSlotSize, 1))
                    slot = i;
            if (slot >= 0 && sameFile(fd, m_nativePath, st)) {
                m_fd = fd;
                m_slot = slot;
                m_dev = st.st_dev;
                m_ino = st.st_ino;
                m_attachedAt = std::chrono::steady_clock::now();
                m_justAttached = true;
                m_made = created;
                return;
            }
            // Being deleted as stale by another process, replaced, or full: start again.
            ::close(fd);
        }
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
    if (m_fd < 0 || (::lstat(m_nativePath.constData(), &st) == 0 && st.st_dev == m_dev && st.st_ino == m_ino))
        return;
    const int old = m_fd;
    const int oldSlot = m_slot;
    const auto oldDev = m_dev;
    const auto oldIno = m_ino;
    const bool oldWritable = m_writable;
    m_fd = -1;
    try {
        attachFile(waitMilliseconds());
    } catch (...) {
        // No file at the path (its folder gone): the old one stays as it was, writable as it
        // was, for the tables that still use it.
        m_fd = old;
        m_slot = oldSlot;
        m_dev = oldDev;
        m_ino = oldIno;
        m_writable = oldWritable;
        throw;
    }
    qCWarning(lcParadox) << "lock file" << m_path
                         << "was deleted or replaced by another program; opened again";
    writeIdentity();
    // The stamps of the old file say nothing about the new one.
    m_stamp = m_stampIn = 0;
    m_runFirst = m_runLast = 0;
    for (auto &[res, r] : m_res) {
        if (r.os == 0)
            continue;
        const qint64 at = mutexOffset(res);
        if (!ofd(m_fd, F_OFD_SETLK, r.os == 2 ? F_WRLCK : F_RDLCK, at, heldLength()))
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
        std::erase(g.pendingStamps, this);
        const auto it = g.files.find(m_path);
        if (it != g.files.end() && it->expired())
            g.files.erase(it);
        if (m_pid != CurrentProcessId())
            return; // a copy in a child made by fork(): the description is the parent's
    }
    if (m_fd < 0)
        return;
    // Nobody else holds anything: the file goes, so that a folder nobody uses has none. (The
    // lock of the whole file takes the place of every lock this process still holds in it.)
    if (m_writable && ofd(m_fd, F_OFD_SETLK, F_WRLCK, 0, 0) && pathNames(m_nativePath, m_dev, m_ino))
        ::unlink(m_nativePath.constData());
    ::close(m_fd); // releases every lock of the description
    for (const int old : m_oldFds)
        ::close(old);
}

void LockFile::writeIdentity() {
    std::lock_guard guard(m_mutex);
    if (!m_writable || m_slot < 0)
        return;
    if (std::exchange(m_made, false) && m_slot == 0) {
        // A file this process made gets its first change stamp from its maker: a view checked at
        // it stays current until a commit moves it, where a stamp of 0 proves nothing and every
        // first read of a table would look at its files. A commit of another station that moved
        // the stamp in the moment between is overwritten by another new random start, which
        // only makes that station's views look at the files once more. (Without it the first
        // commit picks the start.)
        char start[8];
        const quint64 value = (QRandomGenerator::global()->generate64() >> 2) + 1;
        for (int i = 0; i < 8; ++i)
            start[i] = char((value >> (8 * i)) & 0xFF);
        if (::pwrite(m_fd, start, sizeof start, off_t(kStampAt)) != ssize_t(sizeof start))
            qCWarning(lcParadox).noquote() << "no first change stamp in" << QDir::toNativeSeparators(m_path);
    }
    // Zeros after it up to the end of the wait's bytes: a slot taken over from an ended process
    // keeps nothing of what that one waited for.
    QByteArray bytes = identityBytes();
    bytes.append(QByteArray(int(kWaitAt + kWaitSize - 1 - bytes.size()), '\0'));
    // Without it another station's refusal names no holder; the lock itself still works.
    const ssize_t n = ::pwrite(m_fd, bytes.constData(), size_t(bytes.size()), off_t(m_slot * kSlotSize + 1));
    if (n != ssize_t(bytes.size()))
        qCWarning(lcParadox).noquote()
            << "the lock holder's name cannot be written to" << QDir::toNativeSeparators(m_path) << ":"
            << (n < 0 ? QString::fromLocal8Bit(strerror(errno)) : QStringLiteral("short write"));
}

QByteArray LockFile::slotIdentity(int slot) {
    char buf[kIdentityMax + 1];
    const ssize_t n = ::pread(m_fd, buf, sizeof buf, off_t(slot * kSlotSize));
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
    return QByteArray(buf + 7, len);
}

QString LockFile::slotUser(int slot) {
    if (slot == m_slot)
        return userName();
    return QString::fromUtf8(slotIdentity(slot)).section(QChar(0x1F), 0, 0);
}

int LockFile::holderSlot(quint64 res) {
    const qint64 tags = mutexOffset(res) + kTagOffset;
    const struct flock fl = probe(m_fd, F_WRLCK, tags, 1024);
    if (fl.l_type == F_UNLCK)
        return -1;
    // The holder's lock ends at its tag byte: a lock of the mutex byte through the tag, the tag
    // byte alone (earlier versions), or a cover of many resources, which ends at its tag byte of
    // the last one. Neighbouring locks of one holder merge into one, which ends at the tag byte
    // of the last of them. Whichever resource that is, the byte's place in its tag area is the
    // holder's slot.
    if (fl.l_len <= 0)
        return int(kTagOffset) - 1;
    const qint64 end = fl.l_start + fl.l_len - 1;
    const qint64 inResource = (end - kResourceBase) % kResourceSize;
    if (end < kResourceBase || inResource < kTagOffset)
        return -1;
    return int(inResource - kTagOffset);
}

QString LockFile::holderOf(quint64 res) {
    const int slot = holderSlot(res);
    return slot < 0 ? QString() : slotUser(slot);
}

qint64 LockFile::heldLength() const {
    return m_slot >= 0 ? kTagOffset + m_slot + 1 : 1;
}

// W17 before a lock is taken: once in each transaction of this process, and every time outside
// one.
void LockFile::checkReplaced() {
    Globals &g = globals();
    const quint64 running = runningTransaction(g);
    // The file was opened and found at its path a moment ago (its opener's first lock, taken at
    // once): that lock needs no second look.
    const bool fresh = std::exchange(m_justAttached, false) &&
                       std::chrono::steady_clock::now() - m_attachedAt < std::chrono::milliseconds(20);
    if (fresh || (running != 0 && m_checkedIn == running)) {
        m_checkedIn = running;
        return;
    }
    followReplacedFile();
    m_checkedIn = running;
}

bool LockFile::setOs(quint64 res, Res &r, int wanted, Conflict *conflict) {
    if (wanted == r.os || r.here)
        return true;
    if (wanted > r.os)
        checkReplaced();
    if (wanted == 2 && !m_writable) {
        if (conflict)
            *conflict = Conflict{false, {}};
        return false;
    }
    // The mutex byte and the holder's tag byte in one call: a refused call changes nothing, and
    // a refused caller finds the tag.
    const qint64 at = mutexOffset(res);
    const short type = wanted == 2 ? F_WRLCK : wanted == 1 ? F_RDLCK : F_UNLCK;
    if (!ofd(m_fd, F_OFD_SETLK, type, at, heldLength())) {
        if (conflict)
            *conflict = Conflict{false, holderOf(res)};
        return false;
    }
    if (wanted > r.os)
        for (const int old : m_oldFds)
            if (probe(old, type, at, 1).l_type != F_UNLCK) {
                ofd(m_fd, F_OFD_SETLK, r.os == 2 ? F_WRLCK : r.os == 1 ? F_RDLCK : F_UNLCK, at, heldLength());
                if (conflict)
                    *conflict = Conflict{false, {}};
                return false;
            }
    r.os = wanted;
    return true;
}

void LockFile::releaseRun(quint64 first, quint64 last) {
    const qint64 from = mutexOffset(first);
    ofd(m_fd, F_OFD_SETLK, F_UNLCK, from, mutexOffset(last) + heldLength() - from);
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
    if (r.os == 0 && !r.here && !m_covers.empty() && covered(res))
        r.here = true; // no other process can hold it while the cover lives
    if (!setOs(res, r, wanted, conflict)) {
        if (r.owners.empty())
            m_res.erase(res);
        return false;
    }
    r.owners[owner] = mode;
    return true;
}

bool LockFile::tryLockHere(quint64 res, Mode mode, const void *owner, Conflict *conflict) {
    std::lock_guard guard(m_mutex);
    Res &r = m_res[res];
    for (const auto &[o, m] : r.owners) {
        if (o != owner && (mode == Mode::Exclusive || m == Mode::Exclusive)) {
            if (conflict)
                *conflict = Conflict{true, userName()};
            return false;
        }
    }
    if (r.owners.empty() && r.os == 0)
        r.here = true;
    r.owners[owner] = mode;
    return true;
}

bool LockFile::lock(quint64 res, Mode mode, const void *owner, int ms, Conflict *conflict) {
    const auto start = std::chrono::steady_clock::now();
    Wait wait;
    // Other stations learn from the slot what this one waits for, until the wait ends.
    struct Published {
        LockFile *file = nullptr;
        ~Published() {
            if (file)
                file->publishWait(0, 0);
        }
    } published;
    const qint64 age =
        runningTransaction(globals()) != 0 ? globals().transactionBegan : QDateTime::currentMSecsSinceEpoch();
    // Since when a circle is seen (the epoch: none).
    std::chrono::steady_clock::time_point circleSeen{};
    for (int attempt = 0;; ++attempt) {
        Conflict c;
        if (tryLock(res, mode, owner, &c))
            return true;
        const auto now = std::chrono::steady_clock::now();
        bool giveUp = c.here || now - start >= std::chrono::milliseconds(ms);
        if (!giveUp && !published.file) {
            publishWait(res, age);
            published.file = this;
        } else if (!giveUp) {
            // Published before the last pause: a station that waits for this one has had the
            // time to see it.
            bool youngest = false;
            if (!waitCycle(res, age, youngest)) {
                circleSeen = {};
            } else {
                if (circleSeen == std::chrono::steady_clock::time_point{})
                    circleSeen = now;
                c.cycle = youngest || now - circleSeen >= std::chrono::milliseconds(kCycleGraceMs);
                giveUp = c.cycle;
            }
        }
        if (giveUp) {
            if (c.cycle)
                qCInfo(lcParadox).noquote() << "wait for a lock in" << QDir::toNativeSeparators(m_path)
                                            << "given up: its holder" << c.user << "waits for this station";
            if (conflict)
                *conflict = c;
            return false;
        }
        wait.pause(std::min(1 + attempt, 10));
    }
}

void LockFile::publishWait(quint64 res, qint64 age) {
    std::lock_guard guard(m_mutex);
    if (!m_writable || m_slot < 0)
        return;
    char bytes[kWaitSize] = {};
    if (res != 0) {
        putLe64(bytes, res);
        putLe64(bytes + 8, quint64(age));
        const quint32 crc = crc32(bytes, 16);
        for (int i = 0; i < 4; ++i)
            bytes[16 + i] = char((crc >> (8 * i)) & 0xFF);
    }
    // Unwritten, another station only takes longer to see a circle (its wait's limit ends it).
    if (::pwrite(m_fd, bytes, sizeof bytes, off_t(m_slot * kSlotSize + kWaitAt)) != ssize_t(sizeof bytes))
        qCWarning(lcParadox).noquote() << "the wait cannot be written to" << QDir::toNativeSeparators(m_path);
}

bool LockFile::slotWait(int slot, quint64 &res, qint64 &age) {
    char bytes[kWaitSize];
    if (::pread(m_fd, bytes, sizeof bytes, off_t(slot * kSlotSize + kWaitAt)) != ssize_t(sizeof bytes))
        return false;
    quint32 crc = 0;
    for (int i = 3; i >= 0; --i)
        crc = (crc << 8) | quint8(bytes[16 + i]);
    if (crc != crc32(bytes, 16))
        return false;
    res = le64(bytes);
    age = qint64(le64(bytes + 8));
    return res != 0;
}

int LockFile::slotOf(const QByteArray &identity) {
    // The slots in use lie at the start of the file: one read, then a look at the lock of the
    // one whose identity matches (a slot of an ended process is free, whatever it holds).
    struct stat st;
    const qint64 used = ::fstat(m_fd, &st) == 0 ? std::min<qint64>(st.st_size, kSlots * kSlotSize) : 0;
    QByteArray area(int(used), '\0');
    const ssize_t n = ::pread(m_fd, area.data(), size_t(area.size()), 0);
    // The file may end inside the last slot, after its identity.
    for (qint64 at = 0; at + 7 + identity.size() <= n; at += kSlotSize) {
        if (std::memcmp(area.constData() + at + 1, kSlotMagic, 4) != 0)
            continue;
        const int len = quint8(area[at + 5]) | (quint8(area[at + 6]) << 8);
        if (len != identity.size() ||
            std::memcmp(area.constData() + at + 7, identity.constData(), size_t(len)) != 0)
            continue;
        const int slot = int(at / kSlotSize);
        if (slot != m_slot && probe(m_fd, F_WRLCK, at, 1).l_type != F_UNLCK)
            return slot;
    }
    return -1;
}

bool LockFile::heldHere(quint64 res) const {
    const auto it = m_res.find(res);
    return (it != m_res.end() && (it->second.os > 0 || it->second.here)) || covered(res);
}

bool LockFile::waitCycle(quint64 res, qint64 age, bool &youngest) {
    // The lock files of this process: a station that waits for one of its locks waits in one
    // of them.
    std::vector<std::shared_ptr<LockFile>> files;
    for (const auto &w : std::as_const(globals().files))
        if (auto f = w.lock(); f && f->m_pid == CurrentProcessId() && f->m_fd >= 0)
            files.push_back(std::move(f));
    const QByteArray me = identityPayload();
    youngest = true;
    LockFile *file = this;
    quint64 waitedFor = res;
    for (int hop = 0; hop < kCycleHops; ++hop) {
        std::lock_guard guard(file->m_mutex);
        const int holder = file->holderSlot(waitedFor);
        if (holder < 0)
            return false; // free now, or its holder unknown: the wait goes on
        const QByteArray who = file->slotIdentity(holder);
        if (who.isEmpty() || who == me)
            return false;
        // Where the holder waits, and for what.
        LockFile *next = nullptr;
        quint64 nextRes = 0;
        qint64 nextAge = 0;
        for (const auto &f : files) {
            std::lock_guard fileGuard(f->m_mutex);
            const int slot = f->slotOf(who);
            if (slot >= 0 && f->slotWait(slot, nextRes, nextAge)) {
                next = f.get();
                break;
            }
        }
        if (!next)
            return false; // it waits for nothing this station can see
        if (nextAge > age || (nextAge == age && who > me))
            youngest = false;
        {
            std::lock_guard nextGuard(next->m_mutex);
            if (next->heldHere(nextRes))
                return true;
        }
        file = next;
        waitedFor = nextRes;
    }
    return false;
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
    std::vector<std::pair<quint64, const void *>> locks;
    for (const quint64 res : heldBy(owner))
        locks.emplace_back(res, owner);
    unlock(locks);
}

std::vector<quint64> LockFile::heldBy(const void *owner) const {
    std::lock_guard guard(m_mutex);
    std::vector<quint64> out;
    for (const auto &[res, r] : m_res)
        if (r.owners.count(owner))
            out.push_back(res);
    return out;
}

void LockFile::unlock(const std::vector<std::pair<quint64, const void *>> &locks) {
    std::lock_guard guard(m_mutex);
    // Resources another owner of this process still holds keep that owner's mode; the others go
    // back to the system in runs of neighbours in m_res, one call each (the bytes between two
    // neighbours are nobody's here).
    bool any = false;
    for (const auto &[res, owner] : locks) {
        const auto it = m_res.find(res);
        if (it == m_res.end() || !it->second.owners.erase(owner))
            continue;
        if (it->second.owners.empty()) {
            any = true;
            continue;
        }
        int wanted = 0;
        for (const auto &[o, m] : it->second.owners)
            wanted = std::max(wanted, m == Mode::Exclusive ? 2 : 1);
        setOs(res, it->second, wanted, nullptr);
    }
    if (!any)
        return;
    // Resources never locked in the system (inside a cover, or of a table held exclusively)
    // need no call, and a run must not free the bytes of a cover between two neighbours.
    const auto going = [](const std::pair<const quint64, Res> &e) {
        return e.second.owners.empty() && !e.second.here;
    };
    const auto coverBetween = [this](quint64 a, quint64 b) {
        return std::any_of(m_covers.begin(), m_covers.end(),
                           [&](const Cover &c) { return c.first > a && c.first < b; });
    };
    for (auto it = m_res.begin(); it != m_res.end();) {
        if (it->second.owners.empty() && it->second.here) {
            it = m_res.erase(it);
            continue;
        }
        if (!going(*it)) {
            ++it;
            continue;
        }
        auto last = it;
        auto end = std::next(it);
        for (; end != m_res.end() && going(*end) && !coverBetween(last->first, end->first); ++end)
            last = end;
        releaseRun(it->first, last->first);
        it = m_res.erase(it, end);
    }
}

bool LockFile::covered(quint64 res) const {
    return std::any_of(m_covers.begin(), m_covers.end(),
                       [res](const Cover &c) { return c.first <= res && res <= c.last; });
}

bool LockFile::cover(quint64 first, quint64 last, const void *owner) {
    std::lock_guard guard(m_mutex);
    if (!m_writable || first > last)
        return false;
    checkReplaced();
    const qint64 from = mutexOffset(first);
    const qint64 length = mutexOffset(last) + heldLength() - from;
    if (!ofd(m_fd, F_OFD_SETLK, F_WRLCK, from, length))
        return false;
    const Cover c{first, last, owner};
    // A file that was at the path before (W17) may still carry another process's lock inside.
    for (const int old : m_oldFds)
        if (probe(old, F_WRLCK, from, length).l_type != F_UNLCK) {
            releaseCover(c);
            return false;
        }
    // The locks this process held inside merged into the cover: they are the cover's now.
    for (auto it = m_res.lower_bound(first); it != m_res.end() && it->first <= last; ++it)
        it->second.here = true;
    m_covers.push_back(c);
    return true;
}

void LockFile::releaseCover(const Cover &c) {
    const auto begin = m_res.lower_bound(c.first);
    qint64 from = mutexOffset(c.first);
    for (auto it = begin; it != m_res.end() && it->first <= c.last; ++it) {
        const qint64 at = mutexOffset(it->first);
        if (at > from)
            ofd(m_fd, F_OFD_SETLK, F_UNLCK, from, at - from);
        from = at + heldLength();
    }
    const qint64 end = mutexOffset(c.last) + heldLength();
    if (end > from)
        ofd(m_fd, F_OFD_SETLK, F_UNLCK, from, end - from);
    // What stays is locked exclusively; a resource held shared only goes back to that.
    for (auto it = begin; it != m_res.end() && it->first <= c.last; ++it) {
        Res &r = it->second;
        int wanted = 0;
        for (const auto &[o, m] : r.owners)
            wanted = std::max(wanted, m == Mode::Exclusive ? 2 : 1);
        r.here = false;
        r.os = 2;
        if (wanted == 1)
            ofd(m_fd, F_OFD_SETLK, F_RDLCK, mutexOffset(it->first), heldLength());
        r.os = wanted;
    }
}

void LockFile::uncover(const void *owner) {
    std::lock_guard guard(m_mutex);
    std::vector<Cover> going;
    std::erase_if(m_covers, [&](const Cover &c) {
        if (c.owner != owner)
            return false;
        going.push_back(c);
        return true;
    });
    for (const Cover &c : going) {
        // Another owner's cover of the same bytes keeps them.
        if (std::any_of(m_covers.begin(), m_covers.end(),
                        [&](const Cover &o) { return o.first <= c.last && c.first <= o.last; }))
            continue;
        // Resources nobody holds any more need no bytes of their own.
        for (auto it = m_res.lower_bound(c.first); it != m_res.end() && it->first <= c.last;)
            it = it->second.owners.empty() ? m_res.erase(it) : std::next(it);
        releaseCover(c);
    }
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
    // Only area that hold an identity can name a user: the others are not looked at.
    QByteArray area(int(kSlots * kSlotSize), '\0');
    const ssize_t n = ::pread(m_fd, area.data(), size_t(area.size()), 0);
    area.resize(n > 0 ? qsizetype(n) : 0);
    QStringList out;
    for (int i = 0; i < kSlots; ++i) {
        const qint64 at = i * kSlotSize;
        const bool named =
            at + 5 <= area.size() && std::memcmp(area.constData() + at + 1, kSlotMagic, 4) == 0;
        if (i != m_slot && (!named || probe(m_fd, F_WRLCK, at, 1).l_type == F_UNLCK))
            continue;
        const QString user = slotUser(i);
        if (!user.isEmpty())
            out << user;
    }
    return out;
}

// ----------------------------------------------------------------------------------------
// The folder's change stamp (W21)

quint64 LockFile::readStamp() {
    std::lock_guard guard(m_mutex);
    ++globals().fileCalls;
    char bytes[8];
    m_stamp = ::pread(m_fd, bytes, sizeof bytes, off_t(kStampAt)) == ssize_t(sizeof bytes) ? le64(bytes) : 0;
    noteStampRead();
    return m_stamp;
}

void LockFile::noteStampRead() {
    const Globals &g = globals();
    m_stampIn = runningTransaction(g);
    m_stampOp = g.operation;
}

std::optional<quint64> LockFile::stampInTransaction() const {
    std::lock_guard guard(m_mutex);
    if (m_stampIn != 0 && m_stampIn == runningTransaction(globals()))
        return m_stamp;
    return std::nullopt;
}

std::optional<quint64> LockFile::stampInOperation() const {
    std::lock_guard guard(m_mutex);
    const Globals &g = globals();
    // A transaction's first look is its own: one read before it began does not serve it.
    if (m_stampIn == runningTransaction(g) && (m_stampIn != 0 || m_stampOp == g.operation))
        return m_stamp;
    return std::nullopt;
}

void LockFile::forgetStamp() {
    std::lock_guard guard(m_mutex);
    m_stampIn = 0;
    m_stampOp = 0;
}

void LockFile::moveStamp() {
    Globals &g = globals();
    if (g.batchDepth > 0) {
        if (std::find(g.pendingStamps.begin(), g.pendingStamps.end(), this) == g.pendingStamps.end())
            g.pendingStamps.push_back(this);
        return;
    }
    bumpStamp();
}

void LockFile::bumpStamp() {
    std::lock_guard guard(m_mutex);
    if (!m_writable)
        return; // nothing is written from here
    // Held for a read and a write of the stamp: no station's move is lost. Another station holds
    // it for as long as those two take; the wait ends at the lock wait's deadline all the same.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(globals().waitMs, 1000));
    Wait wait;
    for (int attempt = 0; !ofd(m_fd, F_OFD_SETLK, F_WRLCK, kStampLock, 1); ++attempt) {
        if (errno != EAGAIN && errno != EACCES)
            raise(err::LockFileError,
                  QStringLiteral("Soubor zámků %1 nelze zamknout: %2.")
                      .arg(QDir::toNativeSeparators(m_path), vfs::systemErrorText(errno)));
        if (std::chrono::steady_clock::now() > deadline)
            raise(
                err::LockFileError,
                QStringLiteral("Soubor zámků %1 nelze zamknout: jiná stanice drží zámek změn příliš dlouho.")
                    .arg(QDir::toNativeSeparators(m_path)));
        wait.pause(std::min(1 + attempt, 10));
    }
    char bytes[8];
    const quint64 was =
        ::pread(m_fd, bytes, sizeof bytes, off_t(kStampAt)) == ssize_t(sizeof bytes) ? le64(bytes) : 0;
    // A new file starts anywhere: stamps of a file that was replaced never match its successor's.
    const quint64 now = was != 0 ? was + 1 : (QRandomGenerator::global()->generate64() >> 2) + 1;
    for (int i = 0; i < 8; ++i)
        bytes[i] = char((now >> (8 * i)) & 0xFF);
    const bool written = ::pwrite(m_fd, bytes, sizeof bytes, off_t(kStampAt)) == ssize_t(sizeof bytes);
    const int error = errno;
    ofd(m_fd, F_OFD_SETLK, F_UNLCK, kStampLock, 1);
    if (!written)
        raise(err::LockFileError, QStringLiteral("Do souboru zámků %1 nelze zapisovat: %2.")
                                      .arg(QDir::toNativeSeparators(m_path), vfs::systemErrorText(error)));
    if (was != 0 && was == m_runLast) {
        m_runLast = now;
    } else {
        m_runFirst = was != 0 ? was : now;
        m_runLast = now;
    }
    m_stamp = now;
    noteStampRead();
}

bool LockFile::unchangedSince(quint64 seen, quint64 now) const {
    std::lock_guard guard(m_mutex);
    if (seen == 0)
        return false;
    return seen == now || (now == m_runLast && m_runFirst <= seen && seen <= m_runLast);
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
    const int fd = ::open(native.constData(), O_RDONLY | kOpenFlags);
    if (fd < 0)
        return errno != ENOENT; // a file we cannot even read (or a link) counts as in use
    const bool held = probe(fd, F_WRLCK, 0, 0).l_type != F_UNLCK;
    ::close(fd);
    return held;
}

bool removeIfStale(const QString &path) {
    const QByteArray native = QFile::encodeName(path);
    // A link at the path is neither followed nor removed (ELOOP): it is not a lock file of ours.
    const int fd = ::open(native.constData(), O_RDWR | kOpenFlags);
    if (fd < 0)
        return errno == ENOENT;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    bool removed = false;
    // The whole file locked: no process holds any of its locks, and none gets one before the
    // file is gone (a process that opened it meanwhile finds it deleted and makes a new one).
    if (ofd(fd, F_OFD_SETLK, F_WRLCK, 0, 0) && sameFile(fd, native))
        removed = ::unlink(native.constData()) == 0 || errno == ENOENT;
    ::close(fd);
    return removed;
}

} // namespace px::lock
