#include "platform/db/FolderHold.h"

#include "platform/core/Exceptions.h"
#include "platform/paradox/LockFile.h"
#include "platform/paradox/Table.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <utility>

TFolderHold::TFolderHold() = default;

TFolderHold::~TFolderHold() {
    Release();
}

bool TFolderHold::Take(const QString &lockFilePath, TFolderHoldKind kind) {
    Release();
    auto file = px::lock::LockFile::open(lockFilePath);
    // A copy's mark goes first and last, so that an opening refused by the hold finds it.
    const bool copy = kind == TFolderHoldKind::Copy;
    if (copy && !file->tryLock(px::lock::FolderCopyRes, px::lock::Mode::Exclusive, this))
        return false;
    if (!file->tryLock(px::lock::FolderRes, px::lock::Mode::Exclusive, this)) {
        if (copy)
            file->unlock(px::lock::FolderCopyRes, this);
        return false;
    }
    m_file = std::move(file);
    m_copy = copy;
    return true;
}

void TFolderHold::Release() {
    if (!m_file)
        return;
    m_file->unlock(px::lock::FolderRes, this);
    if (m_copy)
        m_file->unlock(px::lock::FolderCopyRes, this);
    m_file.reset();
    m_copy = false;
}

bool TFolderHold::RecoverTables(QString &table, QString &reason) {
    if (!m_file)
        return true;
    const QDir folder(QFileInfo(m_file->path()).path());
    for (const QString &name : folder.entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name)) {
        try {
            px::Table::recoverInHeldFolder(folder.filePath(name), this);
        } catch (const Exception &e) {
            table = folder.filePath(name);
            reason = e.Message();
            return false;
        }
    }
    return true;
}

TFolderHolder TFolderHold::HolderOf(const QString &lockFilePath) {
    TFolderHolder holder;
    if (!QFileInfo::exists(lockFilePath))
        return holder;
    std::shared_ptr<px::lock::LockFile> file;
    try {
        file = px::lock::LockFile::open(lockFilePath);
    } catch (const Exception &) {
        return holder; // a folder this station cannot write: no hold is taken there
    }
    // A backup holds its copy mark exclusively, which a shared look meets (an opening refused by
    // a hold looks at the mark shared, never refusing this look); a restore holds the folder's
    // own lock alone.
    const char probe = 0;
    for (const auto &[res, kind] : {std::pair{px::lock::FolderCopyRes, TFolderHoldKind::Copy},
                                    std::pair{px::lock::FolderRes, TFolderHoldKind::Replace}}) {
        px::lock::Conflict conflict;
        if (!file->tryLock(res, px::lock::Mode::Shared, &probe, &conflict)) {
            holder.hold = true;
            holder.kind = kind;
            if (!conflict.here)
                holder.user = conflict.user;
            return holder;
        }
        file->unlock(res, &probe);
    }
    return holder;
}
