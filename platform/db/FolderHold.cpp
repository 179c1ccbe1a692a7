#include "platform/db/FolderHold.h"

#include "platform/core/Exceptions.h"
#include "platform/paradox/LockFile.h"
#include "platform/paradox/Table.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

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
