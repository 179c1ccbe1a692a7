#pragma once
// TSession: the database session of the program ("Default", Session(), kept by the application
// object of platform/core/Application.h): its folders, the aliases, the databases, the engine's
// configuration and information, and the users of the shared control folder.
//
// Folders: NetFileDir is the control folder shared by every station of the data (its
// "PDOXUSRS.NET" lists the sessions that use it); PrivateDir the run's own folder for temporary
// tables ("PARADOX.LCK" there keeps other sessions out). Both are set while the session is
// closed; Open checks them: a missing or unusable folder raises EDBEngineError (the control
// folder px::err::LockFileError, the private folder dbierr::DirLocked when another session uses
// it). Datasets open the session on demand.
//
// Aliases: a name for a folder (driver "STANDARD", parameter "PATH=..."), persistent (kept in
// the engine's configuration file by SaveConfigFile) or of this session only, as ConfigMode
// decides when one is added (cfmPersistent, cfmSession; cfmVirtual shows both). A database name
// is resolved to a folder in this order: a TDatabase of that name, an alias, a folder path
// ("/", "\" or ":" in it, or an existing folder); anything else raises EDBEngineError
// (px::err::UnknownDatabase). Table names may also be ":ALIAS:FILE.DB" or a full path.
//
// Multi-user: NetUserName is this station's name in other stations' lock messages and user
// lists (default: the login name).

#include "platform/db/TEngineConfig.h"

#include <QtCore/QDate>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QTime>

#include <memory>
#include <vector>

class TDatabase;
struct TTableStructure;
namespace px::lock {
class LockFile;
class Wait;
} // namespace px::lock

enum TConfigModeFlag { cfmVirtual = 0x1, cfmPersistent = 0x2, cfmSession = 0x4 };
using TConfigMode = int;
constexpr TConfigMode cmAll = cfmVirtual | cfmPersistent | cfmSession;

// The engine's version record.
struct TEngineVersion {
    int Version = 0;        // 100 = 1.00
    int InterfaceLevel = 0; // of the programming interface
    QDate Date;
    QTime Time;
};

// The engine's system configuration.
struct TEngineSysConfig {
    bool LocalShare = false;
    int NetProtocol = 0;
    bool NetShare = false; // the control folder lies on a network file system
    QString NetType;       // its file system ("nfs", "cifs", "ext4", ...)
    QString UserName;      // NetUserName
    QString IniFile;       // the configuration file
    QString LangDriver;    // default language driver
};

// The engine's system information.
struct TEngineSysInfo {
    int BufSpace = 0;  // KB of table cache per table
    int HeapSpace = 0; // KB
    int Drivers = 0;
    int Clients = 0;
    int Sessions = 0;
    int Databases = 0; // connected
    int Cursors = 0;   // open tables
};

// One wait for a lock that another station holds, in pauses between tries; meanwhile the
// window keeps painting and shows the wait cursor (when the program installed that).
class TLockWait {
public:
    TLockWait();
    ~TLockWait();
    TLockWait(const TLockWait &) = delete;
    TLockWait &operator=(const TLockWait &) = delete;
    void Pause(int ms);

private:
    std::unique_ptr<px::lock::Wait> m_wait;
};

class TSession : public QObject {
    Q_OBJECT
public:
    ~TSession() override;
    static TSession &Default();
    QString SessionName() const { return QStringLiteral("Default"); }

    bool Active() const { return m_active; }
    void SetActive(bool active);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    bool KeepConnections() const { return m_keepConnections; }
    void SetKeepConnections(bool keep);

    const QString &NetFileDir() const { return m_netFileDir; }
    void SetNetFileDir(const QString &folder);
    const QString &PrivateDir() const { return m_privateDir; }
    void SetPrivateDir(const QString &folder);
    QString NetUserName() const;
    void SetNetUserName(const QString &name);
    // How long the engine waits for a lock that another station holds.
    int LockWaitMilliseconds() const;
    void SetLockWaitMilliseconds(int ms);

    // --- aliases -----------------------------------------------------------------------------
    TConfigMode ConfigMode() const { return m_configMode; }
    void SetConfigMode(TConfigMode mode) { m_configMode = mode; }
    void AddAlias(const QString &name, const QString &driver, const QStringList &params);
    void AddStandardAlias(const QString &name, const QString &path, const QString &defaultDriver);
    void ModifyAlias(const QString &name, const QStringList &params);
    // Removes the alias (a persistent one from the configuration at SaveConfigFile).
    void DeleteAlias(const QString &name);
    bool IsAlias(const QString &name) const;
    QStringList GetAliasNames() const;
    QString GetAliasDriverName(const QString &name) const;
    // "NAME=value" lines; EDBEngineError for an unknown alias.
    QStringList GetAliasParams(const QString &name) const;
    // Writes the persistent aliases into the engine's configuration file.
    void SaveConfigFile();

    // --- databases ---------------------------------------------------------------------------
    int DatabaseCount() const { return int(m_databases.size()); }
    TDatabase *Databases(int index) const { return m_databases.at(std::size_t(index)); }
    TDatabase *FindDatabase(const QString &name) const;
    // Whether a transaction of one of its databases runs (a save writing its rows).
    bool InTransaction() const;
    // The database of a name, connected: a TDatabase of the session, else a temporary one made
    // for an alias or a folder.
    TDatabase *OpenDatabase(const QString &name);
    // Closes a database; a temporary one without open datasets is freed.
    void CloseDatabase(TDatabase *database);
    // Frees the temporary databases that have no open dataset.
    void DropConnections();
    // Aliases and the names of the session's databases.
    QStringList GetDatabaseNames() const;
    // The folder behind a database name, an alias or a folder path (see above).
    QString DatabaseFolder(const QString &name) const;

    // --- the engine --------------------------------------------------------------------------
    TEngineConfig &Config() { return m_config; }
    TEngineVersion GetEngineVersion() const;
    TEngineSysConfig GetSysConfig() const;
    TEngineSysInfo GetSysInfo() const;
    // The user names of the sessions that use the control folder now, this one included.
    QStringList GetNetUserList() const;

    // --- table files and lock files, for code above the engine ---------------------------------
    // The existing file of a table path, found without regard to letter case; empty when none.
    QString FindTableFile(const QString &path) const;
    bool TableFileExists(const QString &path) const;
    // Deletes the table with its index, memo and other companion files.
    void DeleteTableFiles(const QString &path);
    // Makes a table of the structure; an existing one is never replaced (EDBEngineError
    // dbierr::FileExists).
    void CreateTable(const QString &path, const TTableStructure &structure);
    // Makes the table when none of its name exists (in any letter case). Returns the path of
    // the existing table, or an empty string when it was made now (also when another program
    // made it meanwhile: then its path). Any other failure of the engine propagates.
    QString CreateTableIfMissing(const QString &path, const TTableStructure &structure);
    // Repairs an existing table from the structure: its own fields (and block size) stay, the
    // key, the indexes and the language driver come from the structure; index fields are found
    // by name in the table (EDBEngineError dbierr::InvalidFieldName when one is missing). The
    // records are rewritten beside the old file, which stays as it was on a failure.
    void RepairTable(const QString &path, const TTableStructure &structure);
    // Whether a running program holds the lock file.
    bool IsLockFileHeld(const QString &path) const;
    // Removes the lock file when no running program holds it; false when it stays.
    bool RemoveStaleLockFile(const QString &path);

    // --- passwords of protected tables ----------------------------------------------------------
    // A table protected by a password given here opens for the rest of the run, for reading
    // only. The engine's key ring keeps only the password's checksum, in memory (it is all the
    // engine needs to decrypt the table; platform/paradox/Passwords.h). An empty password is
    // no password.
    void AddPassword(const QString &password);
    void RemovePassword(const QString &password);
    void RemoveAllPasswords();

    // The dataset family's side.
    void AddDatabase(TDatabase *database);
    void RemoveDatabase(TDatabase *database);

private:
    TSession();
    struct Alias {
        QString name;
        QString driver;
        QStringList params;
        bool persistent = false;
    };
    const Alias *FindAlias(const QString &name) const;
    Alias *FindAlias(const QString &name);
    void CheckInactive() const;
    void LoadAliases();

    bool m_active = false;
    bool m_keepConnections = true;
    QString m_netFileDir;
    QString m_privateDir;
    QString m_userName;
    TConfigMode m_configMode = cmAll;
    std::vector<Alias> m_aliases;
    QStringList m_deletedPersistent; // removed from the configuration at SaveConfigFile
    std::vector<TDatabase *> m_databases;
    TEngineConfig m_config;
    std::shared_ptr<px::lock::LockFile> m_netFile;
    std::shared_ptr<px::lock::LockFile> m_privateLock;
};

// The default session.
TSession &Session();

// The value of "NAME=value" in a parameter list of a database or an alias (names compared
// without regard to letter case); empty when absent.
QString ParamValue(const QStringList &params, const QString &name);
