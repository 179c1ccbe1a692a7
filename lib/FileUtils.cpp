/*
 * Examines drives and creates, copies, deletes, lists, reads and writes files and folders, on top
 * of the path rules of FilePaths. Paths from callers are resolved to their spelling on disk first,
 * so an existing file in another letter case is reused instead of gaining a twin. Tree walks treat
 * a symbolic link as an entry of its own and do not descend through it. Whole-file writes go
 * through QSaveFile, which puts the new contents in place only when complete. Failures come back
 * as false or a negative number from some routines and as EInOutError from others, so callers must
 * know which kind they call.
 */
#include "lib/FileUtils.h"

#include "lib/FilePaths.h"
#include "lib/IniFiles.h"
#include "platform/core/Application.h"
#include "platform/core/Cp1250.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FileSystems.h"
#include "platform/core/VFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QSaveFile>
#include <QtCore/QStorageInfo>
#include <QtCore/QTemporaryFile>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Without NoDotAndDotDot the recursive walks would enter the folder itself and its parent. System
// brings in dangling links, which DeleteTree must remove before the folder can go.
constexpr QDir::Filters AllEntries = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
constexpr QDir::SortFlags ByName = QDir::Name | QDir::IgnoreCase;

// The path as found on disk, without a trailing "/" (the root stays "/").
QString Resolved(const QString &path) {
    QString p = ExpandLongPath(path);
    // With a trailing "/" the system follows a link to its target. DeleteDirTree needs the bare
    // name to recognise the link itself.
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return p;
}

QString Join(const QString &folder, const QString &name) {
    return AddBackslash(folder) + name;
}

// A folder that stands for a removable medium (tests).
struct TRemovableMediumState {
    QString folder;
    // In bytes; DiskFreeBytes subtracts the sizes of the files found in the folder.
    qint64 capacity = 0;
};

TRemovableMediumState &RemovableMedium() {
    return CurrentApplication().State<TRemovableMediumState>();
}

// The stand-in medium's folder when the path lies in it, else empty.
QString StandInMediumOf(const QString &path) {
    const TRemovableMediumState &medium = RemovableMedium();
    if (medium.folder.isEmpty() || path.isEmpty())
        return {};
    const QString clean = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    return IsSamePath(clean, medium.folder) || IsPathInside(clean, medium.folder) ? medium.folder : QString();
}

// The mounted file system holding the path or, when it does not exist yet, its nearest
// existing parent.
QStorageInfo StorageOf(const QString &path) {
    QString p = Resolved(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
    // For "/mnt/x/new/file" with only "/mnt/x" present the storage of "/mnt/x" is returned. A
    // target can thus be checked for space before it is created.
    while (p != u"/" && !QFileInfo::exists(p)) {
        const qsizetype slash = p.lastIndexOf(u'/');
        p = slash > 0 ? p.left(slash) : QStringLiteral("/");
    }
    return QStorageInfo(p);
}

// The kernel's "removable" flag of the block device under the file system (of the whole
// disk when the device is a partition).
bool IsRemovableDevice(const QByteArray &device) {
    // Network and memory file systems have no device path under "/dev/", so they are never
    // reported as removable.
    if (!device.startsWith("/dev/"))
        return false;
    // The device may be given through a link; only the name of the real node appears under
    // /sys/class/block.
    const QString deviceName =
        QFileInfo(QFileInfo(QString::fromLocal8Bit(device)).canonicalFilePath()).fileName();
    if (deviceName.isEmpty())
        return false;
    const QString sysPath = QFileInfo(QStringLiteral("/sys/class/block/") + deviceName).canonicalFilePath();
    if (sysPath.isEmpty())
        return false;
    // Only the whole disk has the flag. A partition's folder lies inside that of its disk, so for
    // sda1 the parent folder, sda, is read.
    const QString disk =
        QFile::exists(sysPath + QStringLiteral("/partition")) ? QFileInfo(sysPath).path() : sysPath;
    QFile flag(disk + QStringLiteral("/removable"));
    return flag.open(QIODevice::ReadOnly) && flag.read(1) == "1";
}

// Entries of a folder by the folded name, to find an existing target regardless of case.
QHash<QString, QString> EntriesByFoldedName(const QString &folder) {
    QHash<QString, QString> names;
    // When names differ only in letter case they share one key, and the one listed last stays.
    for (const QString &name : QDir(folder).entryList(AllEntries))
        names.insert(name.toCaseFolded(), name);
    return names;
}

// Copies one file over the target: the new contents go to a file beside the target, which is
// replaced only once they are complete. Keeps the permissions and the modification time.
bool CopyFileOver(const QFileInfo &from, const QString &to) {
    QFile in(from.absoluteFilePath());
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        // The loop runs only before the end of the file, so an empty chunk is a failed read.
        // Cancelling leaves the old target as it was.
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return false;
        }
    }
    if (!out.flush() || !out.commit()) // flushed first: see SaveBytesToFile
        return false;
    QFile copied(to);
    // ReadWrite is used because WriteOnly would truncate the copy just made. The time is set
    // before the permissions, since a read-only source would otherwise make this open fail. A
    // failure to set either one does not fail the copy.
    if (copied.open(QIODevice::ReadWrite)) {
        copied.setFileTime(from.lastModified(), QFileDevice::FileModificationTime);
        copied.close();
    }
    QFile::setPermissions(to, from.permissions());
    return true;
}

// Recreates a symbolic link with the same target text (relative links stay relative).
bool CopySymLink(const QString &from, const QString &to) {
    QByteArray target(4096, '\0');
    const ssize_t length =
        ::readlink(QFile::encodeName(from).constData(), target.data(), std::size_t(target.size()));
    // readlink cuts a long target without saying so, and a full buffer may therefore hold only
    // part of it. Such a link is refused.
    if (length < 0 || length >= target.size())
        return false;
    target.truncate(length);
    const QFileInfo existing(to);
    // symlink does not replace an existing entry, so a file or link of that name is removed first.
    // A real folder is left alone, and the call below then fails.
    if ((existing.exists() || existing.isSymLink()) && (existing.isSymLink() || !existing.isDir()))
        QFile::remove(to);
    return ::symlink(target.constData(), QFile::encodeName(to).constData()) == 0;
}

// Returns the bytes of the files copied. A file that fails adds nothing and does not stop the
// walk, so the total alone does not show that something was left out. Links are not counted
// either, and names beginning with "." are skipped.
qint64 CopyTree(const QString &source, const QString &target) {
    ForceFolders(target);
    const QHash<QString, QString> existing = EntriesByFoldedName(target);
    qint64 total = 0;
    for (const QFileInfo &entry : QDir(source).entryInfoList(AllEntries, ByName)) {
        const QString name = entry.fileName();
        if (name.startsWith(u'.'))
            continue;
        // An entry already in the target keeps its spelling: "readme.txt" is copied over an
        // existing "Readme.TXT".
        const QString to = Join(target, existing.value(name.toCaseFolded(), name));
        // The link test comes first because isDir and isFile follow links; a link to a folder
        // would otherwise be copied as a whole tree.
        if (entry.isSymLink())
            CopySymLink(entry.absoluteFilePath(), to);
        else if (entry.isDir())
            total += CopyTree(entry.absoluteFilePath(), to);
        else if (entry.isFile() && CopyFileOver(entry, to))
            total += entry.size();
    }
    return total;
}

// Gives the owner full access to a folder whose entries are to be deleted.
void MakeFolderWritable(const QString &folder) {
    // Deleting an entry needs write and search rights on its folder, not on the entry, and listing
    // needs the read right.
    const QFileDevice::Permissions owner =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QFileDevice::Permissions current = QFile::permissions(folder);
    if ((current & owner) != owner)
        QFile::setPermissions(folder, current | owner);
}

// Each removal stands before "&& ok", so it runs even after an earlier failure: as much as
// possible is deleted, and the result still tells that something stayed.
bool DeleteTree(const QString &folder) {
    MakeFolderWritable(folder);
    bool ok = true;
    for (const QFileInfo &entry : QDir(folder).entryInfoList(AllEntries)) {
        const QString path = entry.absoluteFilePath();
        if (entry.isDir() && !entry.isSymLink())
            ok = DeleteTree(path) && ok;
        else
            ok = QFile::remove(path) && ok; // a link goes as a link
    }
    return QDir().rmdir(folder) && ok;
}

// Counts of a walk combined so that a failure (negative part) stays visible.
int CombineCounts(int running, int part) {
    // A negative count never turns positive again: 3 combined with -1 gives -4, and one more file
    // gives -5. Only the sign of such a result has a meaning.
    if (running < 0)
        return running - std::abs(part);
    if (part < 0)
        return part - running;
    return running + part;
}

QString ReadErrorText(const QString &fileName, const QFile &file) {
    return QStringLiteral("Chyba při přístupu k souboru %1\n%2").arg(fileName, file.errorString());
}

QString WriteErrorText(const QString &fileName, const QFileDevice &file) {
    // A write into an open file fails as a resource error only when the disk is full: said as
    // every writer says it.
    if (file.isOpen() && file.error() == QFileDevice::ResourceError)
        return vfs::writeFailureMessage(fileName, ENOSPC);
    return QStringLiteral("Chyba při zápisu do souboru %1\n%2").arg(fileName, file.errorString());
}

} // namespace

// ---- drives and folders ------------------------------------------------------------------

bool IsRemovableDrive(const QString &path) {
    if (!StandInMediumOf(path).isEmpty())
        return true;
    const QStorageInfo storage = StorageOf(path);
    return storage.isValid() && IsRemovableDevice(storage.device());
}

bool IsNetworkDrive(const QString &path) {
    const QStorageInfo storage = StorageOf(path);
    return storage.isValid() && IsNetworkFileSystem(storage.fileSystemType());
}

bool IsFixedOrNetworkDrive(const QString &path) {
    const QStorageInfo storage = StorageOf(path);
    return storage.isValid() && storage.isReady() && !IsRemovableDevice(storage.device());
}

qint64 DiskFreeMB(const QString &path) {
    const QStorageInfo storage = StorageOf(path);
    if (!storage.isValid() || !storage.isReady() || storage.bytesAvailable() < 0)
        return -1;
    // Rounds to the nearest megabyte, not down: 1572864 bytes, which is 1.5 MB, give 2. A caller
    // that needs an exact limit should use DiskFreeBytes.
    return qRound64(double(storage.bytesAvailable()) / 1048576.0);
}

qint64 DiskFreeBytes(const QString &path) {
    if (const QString medium = StandInMediumOf(path); !medium.isEmpty()) {
        qint64 used = 0;
        QStringList files;
        FindFilesByMask(medium, QStringLiteral("*"), true, files);
        // With a capacity of 1000 and files of 300 and 500 bytes, 200 remain. FileSizeOf gives -1
        // for what is not a file, hence the lower limit of 0; files over the capacity leave 0
        // free, not a negative number that would read as unknown.
        for (const QString &file : std::as_const(files))
            used += std::max<qint64>(0, FileSizeOf(file));
        return std::max<qint64>(0, RemovableMedium().capacity - used);
    }
    const QStorageInfo storage = StorageOf(path);
    if (!storage.isValid() || !storage.isReady() || storage.bytesAvailable() < 0)
        return -1;
    return storage.bytesAvailable();
}

QString DriveRootOf(const QString &path) {
    if (const QString medium = StandInMediumOf(path); !medium.isEmpty())
        return medium;
    const QStorageInfo storage = StorageOf(path);
    return storage.isValid() ? storage.rootPath() : QString();
}

void SetRemovableMediumForTests(const QString &folder, qint64 capacity) {
    TRemovableMediumState &medium = RemovableMedium();
    // Stored as an absolute path, so a later change of the working folder does not move the
    // medium. An empty folder switches it off.
    medium.folder = folder.isEmpty() ? QString() : QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    medium.capacity = capacity;
}

bool DirectoryExistsEx(const QString &path) {
    return !path.isEmpty() && QFileInfo(ExpandLongPath(path)).isDir();
}

bool ForceFolders(const QString &path) {
    if (path.isEmpty())
        throw EInOutError(QStringLiteral("Nelze vytvořit adresář"));
    // Resolving first puts new folders under the existing parent: "/Data/New" becomes "/data/New"
    // when the disk has "/data". mkpath also succeeds when the folder already exists. Only an
    // empty path throws; other failures return false.
    return QDir().mkpath(ExpandLongPath(path));
}

bool IsDirWritable(const QString &folder) {
    // A name of its own made anew until one is free: stations that start together in one
    // folder must not take each other's probe for a refusal to write.
    QTemporaryFile probe(AddBackslash(Resolved(folder)) + QStringLiteral("_XXXXXX.tmp"));
    // Creating a real file also detects a read-only mount, which permission bits do not show.
    return probe.open(); // removed when it goes
}

bool IsDirEmpty(const QString &folder) {
    QStringList files;
    // A missing folder counts as empty. So does one that holds only empty subfolders or names
    // beginning with ".", because the recursive search reports neither.
    return !DirectoryExistsEx(folder) || FindFilesByMask(folder, QStringLiteral("*.*"), true, files) <= 0;
}

QString CreateNumberedDir(const QString &parent, const QString &name) {
    // Dropping the forbidden characters also drops "/", so the name cannot lead into another
    // folder.
    const QString clean = RemoveBadFileChars(name).trimmed();
    const QString folder = AddBackslash(parent);
    QString candidate = folder + (clean.isEmpty() ? QStringLiteral("_Dir0") : clean);
    // For the name "a:b" the candidates are "ab", "_Dir1ab", "_Dir2ab" and so on; a name with
    // nothing left starts at "_Dir0" and goes on with "_Dir1". An existing file blocks a candidate
    // just as a folder does.
    for (int n = 1; EntryExists(candidate); ++n)
        candidate = folder + QStringLiteral("_Dir%1%2").arg(QString::number(n), clean);
    if (!ForceFolders(candidate))
        throw EInOutError(QStringLiteral("Nelze vytvořit adresář %1").arg(candidate));
    return ExpandLongPath(candidate);
}

bool DeleteDirTree(const QString &folder) {
    // QDir takes an empty path for the current folder, so an empty name is refused before anything
    // is opened.
    if (folder.isEmpty())
        return false;
    const QString path = Resolved(folder);
    const QFileInfo info(path);
    if (info.isSymLink())
        return QFile::remove(path); // the link, never what it points to
    if (!info.isDir())
        return false;
    return DeleteTree(path);
}

qint64 CopyDirTree(const QString &source, const QString &target) {
    // A target inside the source would make the walk copy its own output. An empty target passes
    // these tests, since it names no folder, and reaches the exception below.
    if (!DirectoryExistsEx(source) || IsSamePath(source, target) || IsPathInside(target, source))
        return -1;
    if (target.isEmpty())
        throw EInOutError(QStringLiteral("Nelze vytvořit adresář"));
    return CopyTree(Resolved(source), Resolved(target));
}

int CopyFilesByMask(const QString &source, const QString &target, const QString &mask) {
    if (!DirectoryExistsEx(source) || target.isEmpty())
        return -1;
    if (!DirectoryExistsEx(target) && !ForceFolders(target))
        return -1;
    const QString to = Resolved(target);
    const QHash<QString, QString> existing = EntriesByFoldedName(to);
    int count = 0;
    for (const QFileInfo &entry :
         QDir(Resolved(source)).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, ByName)) {
        const QString name = entry.fileName();
        if (!MatchesMask(name, mask))
            continue;
        // The first failure ends the copying with -1, and the files copied before it stay. Unlike
        // in CopyTree, a link to a file is copied as the contents it points to.
        if (!CopyFileOver(entry, Join(to, existing.value(name.toCaseFolded(), name))))
            return -1;
        ++count;
    }
    return count;
}

// Goes on after a failed removal, but then returns -1 in place of the number deleted. Folders are
// left alone, while a link to a folder is removed as a link. A missing folder gives 0.
int DeleteFilesByMask(const QString &folder, const QString &mask) {
    if (!DirectoryExistsEx(folder))
        return 0;
    int count = 0;
    bool failed = false;
    for (const QFileInfo &entry : QDir(Resolved(folder)).entryInfoList(AllEntries, ByName)) {
        if ((entry.isDir() && !entry.isSymLink()) || !MatchesMask(entry.fileName(), mask))
            continue;
        if (QFile::remove(entry.absoluteFilePath()))
            ++count;
        else
            failed = true;
    }
    return failed ? -1 : count;
}

// Appends to the list without clearing it, so one list can collect several searches. With
// recursive, real folders are entered whatever their name and are not listed; without it, a folder
// matching the mask is listed like a file.
int FindFilesByMask(const QString &folder, const QString &mask, bool recursive, QStringList &list) {
    if (!DirectoryExistsEx(folder))
        return -1;
    const QString dir = Resolved(folder);
    int count = 0;
    for (const QFileInfo &entry : QDir(dir).entryInfoList(AllEntries, ByName)) {
        const QString name = entry.fileName();
        if (name.startsWith(u'.'))
            continue;
        if (recursive && entry.isDir() && !entry.isSymLink()) {
            count = CombineCounts(count, FindFilesByMask(entry.absoluteFilePath(), mask, true, list));
        } else if (MatchesMask(name, mask)) {
            list << Join(dir, name);
            count = CombineCounts(count, 1);
        }
    }
    return count;
}

void ListSubdirs(const QString &folder, QStringList &list, bool recursive) {
    if (!DirectoryExistsEx(folder))
        return;
    const QString dir = Resolved(folder);
    for (const QFileInfo &entry :
         QDir(dir).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, ByName)) {
        const QString name = entry.fileName();
        if (name.startsWith(u'.'))
            continue;
        // A folder comes before its own subfolders in the list. A link to a folder is listed but
        // not entered, so links forming a circle cannot make the recursion endless.
        list << Join(dir, name);
        if (recursive && !entry.isSymLink())
            ListSubdirs(Join(dir, name), list, true);
    }
}

// ---- files -------------------------------------------------------------------------------

TDateTime FileDateTimeOf(const QString &fileName) {
    const QFileInfo info(ExpandLongPath(fileName));
    if (fileName.isEmpty() || !info.exists())
        throw EInOutError(QStringLiteral("Soubor %1 nenalezen.").arg(fileName));
    return TDateTime::fromQDateTime(info.lastModified());
}

qint64 FileSizeOf(const QString &fileName) {
    const QFileInfo info(ExpandLongPath(fileName));
    // An existing empty file gives 0, which keeps it apart from -1 for a folder, a missing file or
    // an empty name.
    return !fileName.isEmpty() && info.isFile() ? info.size() : -1;
}

bool FileSizeAndTime(const QString &fileName, qint64 &size, TDateTime &time) {
    const QFileInfo info(ExpandLongPath(fileName));
    if (fileName.isEmpty() || !info.exists())
        return false;
    // For a folder only the size is set; time keeps the value the caller had in it. When the
    // result is false neither is touched.
    if (info.isDir()) {
        size = 0;
        return true;
    }
    size = info.size();
    time = TDateTime::fromQDateTime(info.lastModified());
    return true;
}

bool SameFileContents(const QString &a, const QString &b) {
    QFile fa(ExpandLongPath(a));
    QFile fb(ExpandLongPath(b));
    if (!fa.open(QIODevice::ReadOnly))
        throw EInOutError(ReadErrorText(a, fa));
    if (!fb.open(QIODevice::ReadOnly))
        throw EInOutError(ReadErrorText(b, fb));
    if (fa.size() != fb.size())
        return false;
    while (!fa.atEnd()) {
        const QByteArray chunkA = fa.read(1 << 16);
        const QByteArray chunkB = fb.read(chunkA.size());
        // Errors are checked before the chunks are compared, so a failed read throws instead of
        // passing for a difference.
        if (fa.error() != QFileDevice::NoError)
            throw EInOutError(ReadErrorText(a, fa));
        if (fb.error() != QFileDevice::NoError)
            throw EInOutError(ReadErrorText(b, fb));
        if (chunkA != chunkB)
            return false;
        // Two empty chunks without an error mean that the file ended earlier than atEnd said;
        // without this exit the loop would not finish.
        if (chunkA.isEmpty())
            break;
    }
    return true;
}

// Writes the file's changed pages to disk and then asks the kernel to drop its cached ones; length
// 0 means up to the end of the file. Nothing is reported when the file cannot be opened.
void ForgetCachedPages(const QString &fileName) {
    const int fd = ::open(QFile::encodeName(ExpandLongPath(fileName)).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    // Only clean pages can be dropped.
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

void SaveBytesToFile(const QString &fileName, const QByteArray &bytes) {
    // When a step below fails, QSaveFile discards its temporary file and the previous contents
    // stay in place.
    QSaveFile file(ExpandLongPath(fileName));
    // flush() before commit(): a write that fails while the buffer is flushed inside commit()
    // would not stop the rename, and a cut-off file would replace the old one.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() ||
        !file.commit())
        throw EInOutError(WriteErrorText(fileName, file));
}

void SaveTextToFile(const QString &fileName, const QString &text) {
    SaveBytesToFile(fileName, cp1250::encode(text));
}

QString LoadTextFromFile(const QString &fileName) {
    QFile file(ExpandLongPath(fileName));
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Nelze otevřít soubor %1\n%2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll returns what it got even after an error, so a partly read file is recognised only by
    // this check.
    if (file.error() != QFileDevice::NoError)
        throw EInOutError(QStringLiteral("Chyba při čtení souboru %1\n%2").arg(fileName, file.errorString()));
    return cp1250::decode(bytes);
}

// Adds to the file in place and creates it when missing. The flush brings a write error out here,
// where it can still be thrown; on closing in the destructor it would be lost.
void AppendTextToFile(const QString &fileName, const QString &text) {
    const QByteArray bytes = cp1250::encode(text);
    QFile file(ExpandLongPath(fileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(bytes) != bytes.size() ||
        !file.flush())
        throw EInOutError(WriteErrorText(fileName, file));
}

// ---- copying between ini files -----------------------------------------------------------

void CopyIniFile(const TExIniFile &source, TExIniFile &target) {
    // Keys of the target that the source lacks stay, and those in both take the source's value.
    for (const QString &section : source.ReadSections()) {
        for (const QString &key : source.ReadSection(section)) {
            // A line without a name is no key; writing an empty key would erase the section.
            if (!key.isEmpty())
                target.WriteString(section, key, source.ReadString(section, key, QString()));
        }
    }
}

void MergeIniFile(const QString &fileName, TExIniFile &target) {
    const TExIniFile source(fileName);
    CopyIniFile(source, target);
}

// Each line reads "section;key;new section;new key", and missing or empty new names keep the old
// ones. "A;x;B;y" copies x of A to y of B, "A;;B" copies the whole section A into B, and ";x"
// copies x in each section that has it. A line with neither a section nor a key does nothing.
void CopyIniByMap(const TExIniFile &source, TExIniFile &target, const QStringList &map) {
    for (const QString &line : map) {
        const QStringList fields = line.split(u';');
        const QString section = fields.value(0);
        const QString key = fields.value(1);
        const QString newSection = fields.value(2).isEmpty() ? section : fields.value(2);
        const QString newKey = fields.value(3).isEmpty() ? key : fields.value(3);

        if (!section.isEmpty() && !key.isEmpty()) {
            // The test keeps a key missing in the source from overwriting the target's value with
            // an empty text.
            if (source.ValueExists(section, key))
                target.WriteString(newSection, newKey, source.ReadString(section, key, QString()));
        } else if (!section.isEmpty()) {
            for (const QString &name : source.ReadSection(section)) {
                if (!name.isEmpty())
                    target.WriteString(newSection, name, source.ReadString(section, name, QString()));
            }
        } else if (!key.isEmpty()) {
            // Here the key stays in its own section under its own name; the third and fourth
            // fields are not used.
            for (const QString &from : source.ReadSections()) {
                if (source.ValueExists(from, key))
                    target.WriteString(from, key, source.ReadString(from, key, QString()));
            }
        }
    }
}
