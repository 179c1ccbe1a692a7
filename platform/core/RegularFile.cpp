#include "platform/core/RegularFile.h"

#include <QtCore/QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString ErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

class TDescriptor {
public:
    explicit TDescriptor(int fd) : m_fd(fd) {}
    ~TDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TDescriptor(const TDescriptor &) = delete;
    TDescriptor &operator=(const TDescriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

QString LimitText(qint64 limit) {
    return limit >= 1024 * 1024 ? QStringLiteral("%1 MB").arg(limit / (1024 * 1024))
                                : QStringLiteral("%1 B").arg(limit);
}

// Whether the entry is a regular file; else the reason.
bool Regular(const struct stat &info, QString &reason) {
    if (S_ISDIR(info.st_mode)) {
        reason = QStringLiteral("Není to soubor, ale složka.");
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        reason = QStringLiteral("Není to obyčejný soubor (zařízení, roura nebo soket).");
        return false;
    }
    return true;
}

} // namespace

bool ReadRegularFile(const QString &fileName, qint64 limit, QByteArray &bytes, QString &reason) {
    bytes.clear();
    const QByteArray path = QFile::encodeName(fileName);
    // Looked at before it is opened: a device is not even opened (opening some has effects).
    struct stat info {};
    if (::stat(path.constData(), &info) != 0) {
        reason = ErrorText(errno);
        return false;
    }
    if (!Regular(info, reason))
        return false;
    // Opened without waiting (a FIFO put in its place meanwhile, without a writer, would block the
    // open), then checked on the open file itself, so that the file checked is the file read.
    const TDescriptor fd(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        reason = ErrorText(errno);
        return false;
    }
    if (::fstat(fd.get(), &info) != 0) {
        reason = ErrorText(errno);
        return false;
    }
    if (!Regular(info, reason))
        return false;
    if (info.st_size > limit) {
        reason = QStringLiteral("Soubor je větší než %1.").arg(LimitText(limit));
        return false;
    }
    // What the file held when it was opened, no more: what is written to it meanwhile is not read.
    bytes.resize(qsizetype(info.st_size));
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + done, std::size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            reason = ErrorText(errno);
            bytes.clear();
            return false;
        }
        if (n == 0)
            break;
        done += n;
    }
    bytes.resize(qsizetype(done));
    return true;
}
