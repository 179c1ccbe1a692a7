#pragma once
// The single-instance manager: tells a starting copy of the program whether another copy of
// the same installation already runs for this user. It does not prevent the second start;
// the start-up uses the answer only to tell a running marker left by a crashed run from one
// of the copy that runs now.
//
// The first copy of a program version listens on a local socket named after the instance
// name in the user's runtime folder; a later copy sends it the full path of its executable
// and learns whether both executables lie in the same folder (compared as canonical paths:
// the same installation). Copies of other versions use other names and never meet. A copy
// that found a running copy listens on nothing; when no copy answers (none runs, or the
// socket was left by a killed copy and is removed), the starting copy becomes the one that
// answers.
//
// Simultaneous starts are serialised by an advisory lock on "<socket>.lock", held while a
// copy asks or starts listening; a copy waits at most 5 s for it and then counts as first.
// The answers come from a thread of the manager's own, so a first copy answers at once even
// while its main thread is busy; it reads nothing but its own executable's folder.

#include <QtCore/QString>

#include <memory>

class TInstanceManager {
public:
    // instanceName empty: DefaultInstanceName(); socketFolder empty: the user's runtime folder.
    explicit TInstanceManager(const QString &programFile, const QString &instanceName = {},
                              const QString &socketFolder = {});
    ~TInstanceManager();
    TInstanceManager(const TInstanceManager &) = delete;
    TInstanceManager &operator=(const TInstanceManager &) = delete;

    // False only when a running copy of the same installation answered.
    bool IsFirstInstance() const { return m_isFirst; }
    // Whether this copy answers later copies.
    bool IsResponder() const;
    const QString &InstanceName() const { return m_instanceName; }
    // The socket's full path.
    const QString &ServerName() const { return m_serverName; }
    // The executable path and data word a later copy sent last (empty, 0 before any).
    QString LastReceivedPath() const;
    int LastReceivedData() const;

    // Longest wait for the start lock and for an answer.
    static constexpr int WaitMilliseconds = 5000;

private:
    class Responder;

    QString m_instanceName;
    QString m_serverName;
    bool m_isFirst = true;
    std::unique_ptr<Responder> m_responder;
};

// "VARNELv" followed by the program's file version text ("VARNELv3.2.1.1881").
QString DefaultInstanceName();

// The folder of an executable path, canonical when it exists ("/opt/v/../v/varnel" and
// "/opt/v/varnel" give one folder).
QString InstallationFolder(const QString &programFile);
