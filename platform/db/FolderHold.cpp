#include "platform/db/FolderHold.h"

#include "platform/paradox/LockFile.h"

TFolderHold::TFolderHold() = default;

TFolderHold::~TFolderHold() {
    Release();
}

bool TFolderHold::Take(const QString &lockFilePath) {
    Release();
    auto file = px::lock::LockFile::open(lockFilePath);
    if (!file->tryLock(px::lock::FolderRes, px::lock::Mode::Exclusive, this))
        return false;
    m_file = std::move(file);
    return true;
}

void TFolderHold::Release() {
    if (!m_file)
        return;
    m_file->unlock(px::lock::FolderRes, this);
    m_file.reset();
}
