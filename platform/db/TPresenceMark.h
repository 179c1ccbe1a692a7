#pragma once
// TPresenceMark: a sign that a run of the program is alive, seen by every process that uses the
// same lock file (the shared control folder's "PDOXUSRS.NET", which every run holds anyway). It
// is an advisory lock named by (name, key), held from construction to destruction; the kernel
// drops it when the process ends, however it ends, so a mark nobody holds means that its run is
// gone. A mark's name must not be a table file name, so that it never meets a table's locks.

#include <QtCore/QString>

#include <memory>

namespace px::lock {
class LockFile;
}

class TPresenceMark {
public:
    // Takes the mark; Held() tells whether it was free to take.
    TPresenceMark(const QString &lockFile, const QString &name, quint32 key);
    ~TPresenceMark();
    TPresenceMark(const TPresenceMark &) = delete;
    TPresenceMark &operator=(const TPresenceMark &) = delete;
    bool Held() const { return m_held; }

    // Whether some run (this process included) holds the mark. The lock file cannot be opened:
    // false.
    static bool IsHeld(const QString &lockFile, const QString &name, quint32 key);

private:
    std::shared_ptr<px::lock::LockFile> m_file;
    quint64 m_resource = 0;
    bool m_held = false;
};
