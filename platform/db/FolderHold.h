#pragma once
// Holding a data folder while its data are replaced or copied whole.

#include <QtCore/QString>

#include <memory>

namespace px::lock {
class LockFile;
}

// What a hold is for: the folder's data replaced whole (a restore) or copied whole (a backup).
// An opening the hold refuses says which.
enum class TFolderHoldKind { Replace, Copy };

// What keeps a folder from being held: another hold of it (what that hold is for, and its
// holder's user name when it is another station's), or else a table of the folder open.
struct TFolderHolder {
    bool hold = false;
    TFolderHoldKind kind = TFolderHoldKind::Replace;
    QString user; // empty: a hold of this program, or a holder whose name is not known
};

// The folder's own lock in its lock file, held exclusively: while it is held no table of the
// folder opens, in this program or at another station (a table open there holds it shared, so
// the hold is refused). Given back by Release or when the object goes.
class TFolderHold {
public:
    TFolderHold();
    ~TFolderHold();
    TFolderHold(const TFolderHold &) = delete;
    TFolderHold &operator=(const TFolderHold &) = delete;

    // Takes the hold through the lock file at the path (made when missing); false while a table
    // of the folder is open or another hold has it. EDBEngineError when the file cannot be made.
    bool Take(const QString &lockFilePath, TFolderHoldKind kind = TFolderHoldKind::Replace);
    void Release();
    bool Holds() const { return bool(m_file); }
    // Finishes or undoes, as each table's opening would, every commit that a writer killed in
    // its middle left in the held folder (px::Table::recoverInHeldFolder), so that each table
    // of the folder is its last committed state on the disk. False at the first table that
    // cannot be brought back so, with its path and the engine's reason.
    bool RecoverTables(QString &table, QString &reason);

    // What keeps the folder of the lock file at the path from being held now, as Take meets it.
    static TFolderHolder HolderOf(const QString &lockFilePath);

private:
    std::shared_ptr<px::lock::LockFile> m_file;
    bool m_copy = false;
};
