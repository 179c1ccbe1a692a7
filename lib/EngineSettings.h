#pragma once
// The database engine's settings, lock files and aliases as the program uses them.
//
// Settings: entries of the engine's persistent configuration (TEngineConfig of the session),
// named "path;name" ("\SYSTEM\INIT\;LOCAL SHARE"). Reading or writing an entry the
// configuration does not hold raises EDatabaseError "<entry> entry was not found in
// configuration file"; a name without ";" raises EDatabaseError too. A write is saved at once.
//
// Lock files: "PDOXUSRS.LCK" (tables of a data folder), "PDOXUSRS.NET" (the shared control
// folder) and "PARADOX.LCK" (a private folder), found whatever their letter case. A lock file
// is in use while a live process holds a lock on it; such a file is never deleted. One that
// nobody holds is stale: the tests delete it and report the folder free.

#include "platform/core/Exceptions.h"
#include "platform/db/FolderHold.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <vector>

class TTable;

// A database folder that another program is using.
class EDatabaseInUse : public Exception {
public:
    using Exception::Exception;
};

QString GetBdeConfigValue(const QString &entry);
void SetBdeConfigValue(const QString &entry, const QString &value);

// "\SYSTEM\INIT\;LOCAL SHARE": true when the value is "TRUE" in any letter case.
bool GetBdeLocalShare();
void SetBdeLocalShare(bool on);
// "\DRIVERS\PARADOX\TABLE CREATE\;LEVEL": 0 when the value is not a whole number.
int GetBdeParadoxLevel();
void SetBdeParadoxLevel(int level);
// "\SYSTEM\INIT\;SHAREDMEMSIZE": 0 when the value is not a whole number.
int GetBdeSharedMemSize();
void SetBdeSharedMemSize(int size);

// The engine's configuration file, and its folder (no trailing separator).
QString GetBdeConfigFile();
QString GetBdeConfigDir();

// Gives an open, exclusively opened table another language driver by a restructure of the
// engine; the table is open again afterwards, also when the restructure fails (its error then
// propagates). EDatabaseError "Table must be opened Exclusive" for a closed or shared table.
void SetTableLanguageDriver(TTable *table, const QString &driver);
void SetCzechLanguageDriver(TTable *table);

// The folder of a "STANDARD" alias, or the "SERVER NAME" parameter of another one.
// EDBEngineError for an unknown alias.
QString GetAliasPath(const QString &alias);

// True for an empty name or one with ":", "\" or "/" (a folder); false for an alias name.
bool IsDirectoryName(const QString &databaseName);

// True while a process holds the lock file; a stale one is deleted and gives false.
bool IsLockFileHeld(const QString &path);
// Whether the folder's "PDOXUSRS.LCK", "PDOXUSRS.NET" or "PARADOX.LCK" is held.
bool IsDirInUse(const QString &dir);
// IsDirInUse of the folder and of every subfolder at any depth (names beginning with "."
// skipped; a linked folder is tested, not entered).
bool IsDirTreeInUse(const QString &dir);
// Raises EDatabaseInUse "Databáze <dir> je právě používána" while the folder's "PDOXUSRS.LCK"
// is held.
void CheckDatabaseNotInUse(const QString &dir);

// Keeps every table of a folder tree from being opened, by this program and by other stations,
// while the tree's data are replaced or copied whole (the folder lock of each folder's
// "PDOXUSRS.LCK" held exclusively; an opening it refuses names the holder and what the hold is
// for). Given back by Release or when the object goes.
class TDirTreeHold {
public:
    TDirTreeHold();
    ~TDirTreeHold();
    TDirTreeHold(const TDirTreeHold &) = delete;
    TDirTreeHold &operator=(const TDirTreeHold &) = delete;

    // Holds the folder and each of its subfolders (nothing for a folder that does not exist, or
    // one that lies in a tree this object holds already). False, with `busy` the folder in use
    // (and in `holder`, when given, what keeps it: another hold or an open table) and nothing of
    // this call held, while a table of the tree is open or its lock files are held
    // (IsDirTreeInUse). EDBEngineError when a lock file cannot be made.
    bool Take(const QString &dir, QString &busy, TFolderHoldKind kind = TFolderHoldKind::Replace,
              TFolderHolder *holder = nullptr);
    void Release();
    bool Holds() const { return !m_files.empty(); }
    // Finishes or undoes every commit that a writer killed in its middle left in the held folders
    // (TFolderHold::RecoverTables), so that each of their tables is its last committed state on
    // the disk. False at the first table that cannot be brought back so, with its path and the
    // engine's reason; the folders stay held.
    bool RecoverTables(QString &table, QString &reason);

private:
    std::vector<std::unique_ptr<TFolderHold>> m_files;
    QStringList m_roots;
};

// Fills the list with the user names (at most 15 characters each) of the sessions that use the shared control
// folder now; more than one means that others work with the data.
void GetBdeList(QStringList &list);
int GetBdeListCount();
