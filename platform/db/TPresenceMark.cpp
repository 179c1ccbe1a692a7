/*
 * Holds an exclusive lock on a resource derived from a name and a key until destruction, while the
 * static test probes the same resource with a shared lock.
 */
#include "platform/db/TPresenceMark.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Logging.h"
#include "platform/paradox/LockFile.h"

TPresenceMark::TPresenceMark(const QString &lockFile, const QString &name, quint32 key)
    : m_resource(px::lock::tableResource(name, key)) {
    try {
        m_file = px::lock::LockFile::open(lockFile);
        // An engine error before this assignment leaves m_held false, so the destructor skips
        // m_file, which may be null.
        m_held = m_file->tryLock(m_resource, px::lock::Mode::Exclusive, this);
    } catch (const EDatabaseError &e) {
        qCWarning(lcDb) << "presence mark" << name << key << "not taken:" << e.Message();
    }
}

TPresenceMark::~TPresenceMark() {
    if (m_held)
        m_file->unlock(m_resource, this);
}

bool TPresenceMark::IsHeld(const QString &lockFile, const QString &name, quint32 key) {
    try {
        const auto file = px::lock::LockFile::open(lockFile);
        const quint64 resource = px::lock::tableResource(name, key);
        // A probe that gets the lock proves that nobody holds the mark, here or elsewhere.
        const int probe = 0;
        // The probe's address is the lock owner, distinct from any mark's this, so a mark held
        // within this process refuses it too.
        if (!file->tryLock(resource, px::lock::Mode::Shared, &probe))
            return true;
        file->unlock(resource, &probe);
    } catch (const EDatabaseError &e) {
        qCWarning(lcDb) << "presence mark" << name << key << "not tested:" << e.Message();
    }
    return false;
}
