#pragma once
// A file system for tests that goes to the real one and fails where a test says: the N-th write
// or sync (a crash, a torn write), or any operation a test's hook throws for (a full disk at a
// chosen file). It logs every change and sync in order.

#include "platform/core/VFile.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

// Counts reads, writes (writeAt, truncate, rename, remove) and syncs; fails the chosen one. A failing
// write stores only half of its bytes (a torn write). After the failure every further change
// fails too, as if the machine had stopped; reads still work.
class FaultyFileSystem : public vfs::FileSystem {
public:
    int failWrite = 0; // 1-based number of the write that fails; 0: none
    int failSync = 0;
    bool stopAfterFailure = true;  // false: only the chosen operation fails
    bool removeAfterCrash = false; // removing files still works after the failure
    // A full disk: while set, a write that lengthens a file fails (ENOSPC, nothing of it written)
    // as on a disk without a free block; a write within a file's length still succeeds.
    bool full = false;
    // Non-zero: the device number of every identity this file system tells, as when the disk is
    // mounted again or the folder is reached through another station's mount.
    quint64 device = 0;
    int writes = 0;
    int syncs = 0;
    bool crashed = false;
    QHash<QString, int> readsOf; // reads by file suffix in upper case ("MB")
    // Every change and sync in order: "write <path>", "truncate <path> <size>", "sync <path>",
    // "remove <path>", "rename <from> <to>", "syncdir <dir>", "mkdir <dir>", and in a folder
    // held by its descriptor (openFolder) also "rmdir <dir>".
    QStringList log;
    // Called before each operation of the log (and each exists() and open() as "exists <path>",
    // "open <path>", a held folder's opening of a folder in it as "opendir <path>" and its check
    // of its own path as "check <path>"): a test lets another station act, or the disk fail, at
    // an exact moment.
    std::function<void(const QString &operation)> before;
    // The process ends with exit status 9, as a station killed there, just before its n-th
    // operation of the log whose line begins with one of `kinds` ("write ", "rename " ...),
    // counted from this call on; n = 0: never. Takes `before`. The operations of those kinds go
    // to `counted` as they come (a whole run's list, to choose where to kill the next ones).
    void exitBefore(int n, const QStringList &kinds);
    QStringList counted;

    void hitWrite(const QString &path);
    void hitSync(const QString &path);
    void checkAlive(const QString &path) const;
    // A change (a rename, a removal) counts as a write and fails where writes fail.
    void countChange(const QString &path);
    // A removal counts as a change but after a crash with removeAfterCrash.
    void countRemoval(const QString &path) {
        if (!crashed || !removeAfterCrash)
            countChange(path);
    }
    void record(const QString &operation);

    std::unique_ptr<vfs::File> open(const QString &path, vfs::OpenMode mode) override;
    bool exists(const QString &path) override;
    vfs::FileIdentity identityOf(const QString &path) override { return seen(real().identityOf(path)); }
    vfs::FileIdentity seen(vfs::FileIdentity id) const {
        if (device != 0 && id.known())
            id.device = device;
        return id;
    }
    void remove(const QString &path) override;
    void rename(const QString &from, const QString &to) override;
    void syncDir(const QString &dir) override;
    void makeDir(const QString &dir) override;
    std::unique_ptr<vfs::Folder> openFolder(const QString &path) override;
    QStringList fileNames(const QString &dir) override { return real().fileNames(dir); }
    bool dirExists(const QString &dir) override { return real().dirExists(dir); }
    QStringList dirNames(const QString &dir) override { return real().dirNames(dir); }

private:
    static vfs::FileSystem &real() { return vfs::defaultFileSystem(); }
};
