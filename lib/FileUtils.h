#pragma once
// Files and folders: drive tests and free space, folder trees (copy, delete, numbered new
// folders), file lists by mask, file facts, text files, and copying between ini files.
//
// Names are found without regard to letter case (every path goes through ExpandLongPath).
// A "drive" is the mounted file system that holds the path (or its nearest existing
// parent). All routines are synchronous and run on the calling (main) thread. Routines that
// answer -1 or false do not raise for missing files or folders.

#include "platform/core/TDateTime.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

class TExIniFile;

// ---- drives and folders ------------------------------------------------------------------

// The file system of the path is on a removable device (USB stick, card, floppy).
bool IsRemovableDrive(const QString &path);
// The file system of the path is a network one (NFS, SMB/CIFS, SSHFS, ...).
bool IsNetworkDrive(const QString &path);
// The file system of the path is a mounted fixed or network one (not removable).
bool IsFixedOrNetworkDrive(const QString &path);
// Free space available to the user on the path's file system in MB (rounded), -1 when unknown.
qint64 DiskFreeMB(const QString &path);
// The same in bytes.
qint64 DiskFreeBytes(const QString &path);
// The folder the path's file system is mounted on (its "drive root"); empty when unknown.
QString DriveRootOf(const QString &path);
// Tests: the folder stands for a removable medium of that capacity in bytes: IsRemovableDrive
// answers true for it and for what lies in it, DriveRootOf gives the folder, and the free space
// is the capacity less the sizes of the files it holds. An empty folder ends the stand-in.
void SetRemovableMediumForTests(const QString &folder, qint64 capacity);

bool DirectoryExistsEx(const QString &path);
// Creates the folder with all missing parents (an existing folder in another letter case is
// used as it is). Throws Exception "Nelze vytvořit adresář" for an empty path; false when
// the folder could not be created.
bool ForceFolders(const QString &path);
// Creates a temporary file in the folder and deletes it again; true when that worked.
bool IsDirWritable(const QString &folder);
// True when the folder does not exist or holds no file in any of its subfolders.
bool IsDirEmpty(const QString &folder);
// Creates a new subfolder of `parent` named after `name` without forbidden characters and
// trimmed ("_Dir0" when that is empty); when it exists, "_Dir1<name>", "_Dir2<name>", ...
// Returns its path. Throws Exception when the folder cannot be created.
QString CreateNumberedDir(const QString &parent, const QString &name);
// Deletes the folder with everything in it; true only when everything went. Symbolic links
// are removed as links and never followed (a link given as the folder is removed itself);
// folders without write permission get it first. The current folder is never changed.
bool DeleteDirTree(const QString &folder);
// Copies the tree of `source` into `target` (created with its parents), overwriting files;
// names beginning with "." are skipped, symbolic links are copied as links. The number of
// bytes of the files copied; -1 when source is not a folder, is the same folder as target
// or target lies inside it. Throws Exception "Nelze vytvořit adresář" for an empty target.
qint64 CopyDirTree(const QString &source, const QString &target);
// Copies the files of `source` matching the mask (no subfolders) into `target` (created when
// missing), overwriting. The count; -1 when a folder is missing or at the first failed copy.
int CopyFilesByMask(const QString &source, const QString &target, const QString &mask);
// Deletes the files of the folder matching the mask (subfolders stay). The count, 0 when
// none matched, -1 when any of them could not be deleted.
int DeleteFilesByMask(const QString &folder, const QString &mask);
// Appends the full paths of the entries of the folder matching the mask to the list: with
// `recursive` the files of all subfolders, else the files and folders of the folder itself.
// Names beginning with "." are skipped. The count, -1 when the folder does not exist.
int FindFilesByMask(const QString &folder, const QString &mask, bool recursive, QStringList &list);
// Appends the full path of every subfolder (names not beginning with ".") to the list,
// depth first through all levels with `recursive`. Symbolic links are listed, not entered.
void ListSubdirs(const QString &folder, QStringList &list, bool recursive);

// ---- files -------------------------------------------------------------------------------

// The file's modification time (local). Throws EInOutError when the file does not exist.
TDateTime FileDateTimeOf(const QString &fileName);
// The size in bytes, -1 when there is no such file.
qint64 FileSizeOf(const QString &fileName);
// False when nothing of that name exists; else its size (0 for a folder) and, for a file,
// its local modification time (left unchanged for a folder).
bool FileSizeAndTime(const QString &fileName, qint64 &size, TDateTime &time);
// Whether both files have the same size and bytes. Throws EInOutError when one cannot be read.
bool SameFileContents(const QString &a, const QString &b);
// The pages the system keeps of the file are written out and dropped, so that the next read
// comes from the medium itself (a check of what was written there). Nothing for a missing file.
void ForgetCachedPages(const QString &fileName);
// Writes the bytes as the whole file: into a new file beside it, which replaces the old one
// only once complete, so a failed write leaves the old file whole. Throws EInOutError.
void SaveBytesToFile(const QString &fileName, const QByteArray &bytes);
// Writes the text (Windows-1250) as the whole file, replacing it only once written.
// Throws EInOutError, or EConvertError for a character the code page cannot hold.
void SaveTextToFile(const QString &fileName, const QString &text);
// The whole file read as text (Windows-1250). Throws EInOutError naming the file when it is
// missing or cannot be read.
QString LoadTextFromFile(const QString &fileName);
// Appends the text (Windows-1250), creating the file when missing. Throws as SaveTextToFile.
void AppendTextToFile(const QString &fileName, const QString &text);

// ---- copying between ini files -----------------------------------------------------------

// Writes every key of every section of `source` to `target` with its value. Lines without a
// name (no "=") are not keys and are not copied.
void CopyIniFile(const TExIniFile &source, TExIniFile &target);
// Opens the file as an ini file and copies it into `target`.
void MergeIniFile(const QString &fileName, TExIniFile &target);
// Copies values by map lines "section;key;new section;new key" (empty new names keep the old
// ones): a section and a key copy that value; a section alone every key of it; a key alone
// that key from every section (to the same section and key). Missing values are skipped.
void CopyIniByMap(const TExIniFile &source, TExIniFile &target, const QStringList &map);
