/*
 * Lets a starting copy ask over a local socket whether a copy from the same folder is running, and
 * makes it the answering side when nobody is there. The manager's constructor does the whole
 * exchange under the start lock: it connects, sends its path and reads a one-line reply, or else
 * clears the old socket and starts a Responder thread. That thread runs its own event loop and
 * shares only the last received message with the callers, under a mutex. It ends when the manager
 * is destroyed.
 */
#include "system/SingleInstance.h"

#include "lib/VersionInfo.h"
#include "system/Logging.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <fcntl.h>
#include <unistd.h>

#include <future>

namespace {

// An exclusive advisory lock on a file, held until destruction (the kernel drops it with the
// process however it ends).
class StartLock {
public:
    StartLock(const QString &path, int waitMs) {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            qCWarning(lcSystem) << "single-instance lock file cannot be opened" << path;
            return;
        }
        const QDeadlineTimer deadline(waitMs);
        // Start and length stay 0, which covers the whole file even while it is empty.
        struct flock fl = {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        // The lock belongs to this open file description, not to the process, so two managers in
        // one process exclude each other as well. Trying without blocking every 10 ms keeps the
        // wait bounded.
        while (::fcntl(m_fd, F_OFD_SETLK, &fl) != 0) {
            if (deadline.hasExpired()) {
                ::close(m_fd);
                m_fd = -1;
                return;
            }
            QThread::msleep(10);
        }
        m_locked = true;
    }
    ~StartLock() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool locked() const { return m_locked; }

private:
    int m_fd = -1;
    bool m_locked = false;
};

// One message line of the protocol: "<data word>\t<path>\n" asks, "<reply>\n" answers.
QByteArray readLine(QLocalSocket &socket, int waitMs) {
    // One deadline covers all passes, so a reply arriving in pieces cannot stretch the wait. A
    // timeout and a closed connection both give an empty result.
    const QDeadlineTimer deadline(waitMs);
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return {};
    }
    return socket.readLine().trimmed();
}

} // namespace

QString DefaultInstanceName() {
    return QStringLiteral("VARNELv") + ProgramFileVersionText();
}

QString InstallationFolder(const QString &programFile) {
    const QString folder = QFileInfo(programFile).absolutePath();
    // Empty for a folder that does not exist; then only the text of the path is tidied and links
    // stay unresolved.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(folder) : canonical;
}

// The listening side, on a thread of its own.
class TInstanceManager::Responder : public QThread {
public:
    Responder(const QString &serverName, const QString &ownFolder)
        : m_serverName(serverName), m_ownFolder(ownFolder) {}
    ~Responder() override {
        // The members must outlive run, which uses them from the other thread, so the destructor
        // waits until it has returned.
        quit();
        wait();
    }

    // Starts the thread and waits until it listens; false when it cannot.
    bool startListening() {
        std::future<bool> ready = m_ready.get_future();
        start();
        if (ready.get())
            return true;
        wait();
        return false;
    }

    QString lastPath() const {
        QMutexLocker lock(&m_mutex);
        return m_lastPath;
    }
    int lastData() const {
        QMutexLocker lock(&m_mutex);
        return m_lastData;
    }

protected:
    void run() override {
        // Created inside run so that the server and its sockets belong to this thread and its
        // event loop.
        QLocalServer server;
        server.setSocketOptions(QLocalServer::UserAccessOption);
        if (!server.listen(m_serverName)) {
            qCWarning(lcSystem) << "single-instance server cannot listen" << m_serverName
                                << server.errorString();
            m_ready.set_value(false);
            return;
        }
        QObject::connect(&server, &QLocalServer::newConnection, &server, [&] {
            while (QLocalSocket *socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QLocalSocket::readyRead, socket,
                                 [this, socket] { answer(*socket); });
            }
        });
        m_ready.set_value(true);
        exec();
    }

private:
    void answer(QLocalSocket &socket) {
        if (!socket.canReadLine())
            return;
        // For "0\t/opt/v/varnel\n" the data word is 0 and the path /opt/v/varnel. Without a tab
        // the whole line is the path.
        const QString line = QString::fromUtf8(socket.readLine()).chopped(1);
        const qsizetype tab = line.indexOf(u'\t');
        const QString path = tab < 0 ? line : line.mid(tab + 1);
        {
            QMutexLocker lock(&m_mutex);
            m_lastPath = path;
            m_lastData = tab < 0 ? 0 : line.left(tab).toInt();
        }
        // 0: the same installation (same folder), 1: another one.
        const bool same = InstallationFolder(path) == m_ownFolder;
        socket.write(same ? "0\n" : "1\n");
        socket.flush();
        socket.disconnectFromServer();
    }

    QString m_serverName;
    QString m_ownFolder;
    std::promise<bool> m_ready;
    mutable QMutex m_mutex;
    QString m_lastPath;
    int m_lastData = 0;
};

TInstanceManager::TInstanceManager(const QString &programFile, const QString &instanceName,
                                   const QString &socketFolder)
    : m_instanceName(instanceName.isEmpty() ? DefaultInstanceName() : instanceName) {
    QString folder = socketFolder.isEmpty()
                         ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                         : socketFolder;
    if (folder.isEmpty())
        folder = QDir::tempPath();
    m_serverName = QDir(folder).filePath(m_instanceName);

    // Held to the end of the constructor. Released earlier, a second copy could find nobody
    // listening and remove the socket this one is about to open.
    const StartLock lock(m_serverName + QStringLiteral(".lock"), WaitMilliseconds);
    if (!lock.locked()) {
        qCWarning(lcSystem) << "single-instance lock not obtained in time" << m_serverName;
        return;
    }
    {
        QLocalSocket socket;
        socket.connectToServer(m_serverName);
        if (socket.waitForConnected(WaitMilliseconds)) {
            socket.write(QByteArray("0\t") + QFileInfo(programFile).absoluteFilePath().toUtf8() + '\n');
            socket.flush();
            const QByteArray reply = readLine(socket, WaitMilliseconds);
            // Only "0" makes this copy a later one; no reply in time leaves it first, though it
            // still does not listen.
            if (!reply.isEmpty())
                m_isFirst = reply != "0";
            // A running copy answers later copies; this one listens on nothing.
            return;
        }
    }
    // Nobody listens: a socket file left by a killed copy goes.
    QLocalServer::removeServer(m_serverName);
    auto responder = std::make_unique<Responder>(m_serverName, InstallationFolder(programFile));
    // A failure to listen leaves no responder; the copy counts as first but answers nobody.
    if (responder->startListening())
        m_responder = std::move(responder);
}

// Must stay in this file, where Responder is a complete type; the header only declares it.
TInstanceManager::~TInstanceManager() = default;

bool TInstanceManager::IsResponder() const {
    return m_responder != nullptr;
}

QString TInstanceManager::LastReceivedPath() const {
    return m_responder ? m_responder->lastPath() : QString();
}

int TInstanceManager::LastReceivedData() const {
    return m_responder ? m_responder->lastData() : 0;
}
