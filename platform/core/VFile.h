#pragma once
// The one door through which the storage engine touches files. Everything the table engine
// reads, writes, syncs, renames or deletes goes through a vfs::FileSystem, so that tests can
// put a file system in between that fails the N-th write or sync (a simulated crash) and
// later issues can add locking in one place.
//
// Errors are reported as EInOutError (below) with a Czech message naming the file.

#include "platform/core/Exceptions.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <vector>

namespace vfs {

// A failed operation on a file: open, read, write, sync, rename, delete.
// The file-level form of ::EInOutError: a handler of ::EInOutError catches it too.
class EInOutError : public ::EInOutError {
public:
    EInOutError(QString message, QString path, int errorNumber)
        : ::EInOutError(std::move(message)), m_path(std::move(path)), m_errno(errorNumber) {}
    const QString &path() const { return m_path; }
    int errorNumber() const { return m_errno; }

private:
    QString m_path;
    int m_errno;
};

// Which file a path or an open file is: device and inode. Unknown (all zero) when the file
// system cannot tell, or when no file is at the path.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool known() const { return inode != 0; }
    bool operator==(const FileIdentity &) const = default;
};

// A file's identity, length and times of its last change, as the file system tells them: any
// write by any program changes at least one of them. Unknown (inode 0) when the file system
// cannot tell.
struct FileStamp {
    FileIdentity identity;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool known() const { return identity.known(); }
    bool operator==(const FileStamp &) const = default;
};

enum class OpenMode {
    ReadOnly,  // the file must exist
    ReadWrite, // the file must exist
    CreateNew, // read-write; fails when the file exists
    Truncate,  // read-write; created when missing, emptied when present
    // Read-only, for a file the program keeps as its own in a folder others can write to: a
    // symbolic link at the path is not followed (the open fails with ELOOP), anything but a
    // plain file is refused (EINVAL), and a FIFO there does not block the open.
    ReadOwn,
};

// An open file. Offsets are absolute; reads and writes are positional.
class File {
public:
    virtual ~File() = default;
    virtual QString path() const = 0;
    virtual qint64 size() = 0;
    // Reads up to len bytes at offset; returns the number read (less only at end of file).
    virtual qint64 readAt(qint64 offset, char *buffer, qint64 len) = 0;
    // Writes all len bytes at offset (the file grows as needed).
    virtual void writeAt(qint64 offset, const char *data, qint64 len) = 0;
    virtual void truncate(qint64 size) = 0;
    // After sync() returns, what was written is on the disk.
    virtual void sync() = 0;
    // The file this handle writes, which another program may meanwhile have deleted or
    // replaced at its path.
    virtual FileIdentity identity() { return {}; }
    // The open file's stamp now (unknown when the file system cannot tell).
    virtual FileStamp stamp() { return {}; }
};

// A folder held open by its descriptor: what is made, written, renamed and removed in it stays
// in it while another program puts a symbolic link or another folder at its path. Nothing at a
// name in it is reached through a symbolic link. Failures throw EInOutError with the reason in
// Czech, naming the path.
class Folder {
public:
    enum class Kind { None, File, Folder, Link, Other };
    struct Entry {
        QString name;
        Kind kind;
    };

    virtual ~Folder() = default;
    // The path the folder was opened or made at.
    virtual QString path() const = 0;
    virtual FileIdentity identity() = 0;
    // What is at `name` in the folder, a link not followed.
    virtual Kind kindOf(const QString &name) = 0;
    // The identity of what is at `name`, a link not followed (unknown when nothing is there).
    virtual FileIdentity identityOf(const QString &name) = 0;
    // The entries of the folder but "." and "..", each with what it is (a link not followed).
    virtual std::vector<Entry> entries() = 0;
    // The folder `name` in this one, made when missing (`made` tells whether it was); a folder
    // there already is taken, a file or a symbolic link refused as FileSystem::makeDir refuses.
    virtual std::unique_ptr<Folder> makeFolder(const QString &name, bool *made) = 0;
    // The folder `name` in this one, never through a symbolic link: null when nothing is there,
    // refused when something else is.
    virtual std::unique_ptr<Folder> openFolder(const QString &name) = 0;
    // The file `name` in this one, a symbolic link there never followed.
    virtual std::unique_ptr<File> open(const QString &name, OpenMode mode) = 0;
    // Atomically replaces `to` with `from`, both in this folder.
    virtual void rename(const QString &from, const QString &to) = 0;
    // Removes the plain file `name`; anything else there (a link, a folder) stays. Whether the
    // file is gone (true also when nothing was there).
    virtual bool removeFile(const QString &name) = 0;
    // Removes the empty folder `name` when it is still `which` (a link or another folder put
    // there stays); whether it is gone.
    virtual bool removeFolder(const QString &name, const FileIdentity &which) = 0;
    // Whether the path the folder was opened at still names this folder, its last level not
    // followed through a link; else the Czech reason why not, in `why`.
    virtual bool stillAt(QString *why) = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    virtual std::unique_ptr<File> open(const QString &path, OpenMode mode) = 0;
    virtual bool exists(const QString &path) = 0;
    // The length of a file; -1 when there is none. (Cheaper than opening it.)
    virtual qint64 sizeOf(const QString &path);
    // The file now at `path` (unknown when there is none).
    virtual FileIdentity identityOf(const QString &path);
    // The identity of the file now at `path` (unknown when there is none), with its length and
    // times where the file system tells them at once (else the length is -1).
    virtual FileStamp stampAt(const QString &path);
    // Removing a file that does not exist is not an error.
    virtual void remove(const QString &path) = 0;
    // Atomically replaces `to` with `from`.
    virtual void rename(const QString &from, const QString &to) = 0;
    // Makes creations, renames and removals in the folder durable.
    virtual void syncDir(const QString &dir) = 0;
    // Makes the folder `dir` in its existing parent (not durable until its parent is synced). A
    // folder there already is no error; a file or a symbolic link there is, and nothing is made
    // through a link. EInOutError with the reason in Czech.
    virtual void makeDir(const QString &dir);
    // The folder at `path` held by its descriptor (links in the path followed: it is taken as
    // it is); throws when there is no folder.
    virtual std::unique_ptr<Folder> openFolder(const QString &path);
    // Names of the files (not folders) in a folder; empty when the folder cannot be read.
    virtual QStringList fileNames(const QString &dir) = 0;
    virtual bool dirExists(const QString &dir) = 0;
    // Names of the subfolders of a folder.
    virtual QStringList dirNames(const QString &dir) = 0;
};

// The real file system (POSIX calls).
FileSystem &defaultFileSystem();

// The system's reason for a failure of that error number, in Czech ("přístup byl odepřen",
// "soubor nebo složka neexistuje", ...), for a message that names the file itself.
QString systemErrorText(int errorNumber);

// Why the file could not be written, in Czech, by the system's error number: a full disk (or
// quota) as "Soubor <file> nelze zapsat: disk <its mount point> je plný.", anything else as
// "Soubor <file> nelze zapsat: <the reason>."
QString writeFailureMessage(const QString &file, int errorNumber);

// The syncs of files and folders the real file system has made for the current application
// object (a file counts for the object current when it was opened): the figure a test of a
// commit pins, so that no change adds a wait for the disk unseen.
quint64 syncCount();

// Whether the syncs of the real file system wait until the data are on the disk (they do unless
// switched off). Only a test program whose tests are not about durability switches them off, to
// spare the waits: every sync is still counted and everything else done, and no test can tell a
// sync from its absence short of cutting the power.
void setSyncsToDisk(bool on);

// The path of an existing file whose folders and name match `path` without regard to
// letter case ("GBANKY.DB" finds "Gbanky.DB"); an exact match wins. Empty when there is none.
QString findNoCase(FileSystem &fs, const QString &path);
// The same in a listing of the file's folder taken already (FileSystem::fileNames).
QString findNoCase(const QStringList &listing, const QString &path);

// The stamp of the file now at `path` on the real file system (unknown when there is none).
FileStamp stampOf(const QString &path);

// The path with every symbolic link, "." and ".." resolved (QFileInfo::canonicalFilePath); empty
// when nothing is at the path. A result is remembered and reused while the path and the result
// still name one and the same file, so that the folders named again and again by every table,
// lock and transaction are not walked link by link each time.
QString canonicalPath(const QString &path);

// Why the folder cannot be listed and entered on the real file system: the system's error
// number (ENOENT or ENOTDIR when no folder is there, EACCES when one is there, or above it, that
// this program may not read), 0 when it can.
int folderError(const QString &dir);
// Whether the error is a refusal of access rather than a missing file or folder.
bool isAccessDenied(int errorNumber);

} // namespace vfs
