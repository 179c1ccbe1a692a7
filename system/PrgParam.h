#pragma once
// TBoPrgParam: the program parameters, the one object (in the application object) that holds
// what the program must know before any database is opened and what outlives a run: the
// station identifier and the shared data root, the last logged-on user, the backup interval
// and the use and backup stamps of the program-level data groups, the running marker, the
// program and data versions, and the texts chosen by them.
//
// Parameters files: "DATAPRG/Varnel.cfg" below the root (local) and below the shared data
// root (shared); with the shared data root at the root both halves live in one file. Both are
// Windows-1250 ini files written beside the old file and renamed over it.
//
// A parameters file that cannot be read or is not Windows-1250 text is renamed to its first
// free backup name ("Varnel 3.bak"), so nothing of it is lost, and the program goes on with
// the defaults; the user is told once. When it cannot even be renamed it stays untouched and
// this run does not write it.

#include "platform/core/TDateTime.h"

#include <QtCore/QString>

#include <array>
#include <functional>
#include <memory>

class TBoSeznamSession;
class TBoSession;
class TSystemApp;

// The program-level data groups whose use and backup the backup window follows.
enum TDataGroup {
    dgSestavy,              // report definitions (local file)
    dgSeznamyProgramu,      // program lists (shared file)
    dgSystemoveTabulky,     // system tables (shared file)
    dgPohledyAFiltry,       // views and filters (shared file)
    dgUzivatelskaNastaveni, // user settings (shared file)
    dgCount
};

class TBoPrgParam {
public:
    explicit TBoPrgParam(TSystemApp &app);
    ~TBoPrgParam();
    TBoPrgParam(const TBoPrgParam &) = delete;
    TBoPrgParam &operator=(const TBoPrgParam &) = delete;

    // ---- parameters files ----------------------------------------------------------------
    QString GetCfgFileName() const;
    QString GetNetCfgFileName() const;
    // Reads both files; without a local file the defaults are written at once and the file is
    // copied to its first free backup. A missing station identifier is made and written at
    // once. Unusable files: see above.
    void Load();
    // Writes both files; other keys of the files (the running marker) stay. EInOutError when
    // a file cannot be written.
    void Save();
    // Copies the local file to "<name> N.bak" in its folder, N the first free number from 1.
    // Returns the backup's path; empty when there is no local file.
    QString BackupCfgFile() const;

    const QString &IdStanice() const { return m_idStanice; }
    void SetIdStanice(const QString &id) { m_idStanice = id; }
    const QString &GetNetFileDir() const { return m_netFileDir; }
    void SetNetFileDir(const QString &folder) { m_netFileDir = folder; }
    const QString &LastIni() const { return m_lastIni; }
    void SetLastIni(const QString &fileName) { m_lastIni = fileName; }
    const QString &LastUser() const { return m_lastUser; }
    void SetLastUser(const QString &name) { m_lastUser = name; }
    int IntervalProZalohy() const { return m_intervalProZalohy; }
    void SetIntervalProZalohy(int interval) { m_intervalProZalohy = interval; }
    // Stamps of use and of backup of a data group; 0 means never.
    TDateTime KdyPouziti(TDataGroup group) const { return m_kdyPouziti.at(group); }
    void SetKdyPouziti(TDataGroup group, TDateTime stamp) { m_kdyPouziti.at(group) = stamp; }
    TDateTime KdyZaloha(TDataGroup group) const { return m_kdyZaloha.at(group); }
    void SetKdyZaloha(TDataGroup group, TDateTime stamp) { m_kdyZaloha.at(group) = stamp; }

    // ---- running marker ------------------------------------------------------------------
    // "AppStarted"/"Kdy" of the local file, written to disk at once.
    void SetAppStarted();
    void ClearAppStarted();
    QString GetAppStarted() const;
    bool IsAppStarted() const { return !GetAppStarted().isEmpty(); }

    // ---- session of this run and callbacks of the main window ----------------------------
    // The log-on step of the current user: records the last user and settings file, then
    // opens the session of this run (a new row in the shared sessions table).
    void OpenSession(qint32 userId, const QString &userName, const QString &iniFileName);
    // The log-off step: the session gets its end time, is saved and freed; OnSessionClosed
    // fires. Nothing without a session.
    void CloseSession();
    // The log-on session of this run; -1 while there is none (or its row could not be written).
    int GetSessionId() const;
    TBoSession *Session() const { return m_session.get(); }
    TBoSeznamSession &Sessions() { return *m_sessions; }
    std::function<void()> OnSessionClosed;
    std::function<void(const QString &folder)> OnDataDirChanged;
    std::function<void(const QString &oldFolder, const QString &newFolder)> OnBeforeDataDirChange;
    void SetOnSessionClosed(std::function<void()> f) { OnSessionClosed = std::move(f); }
    void SetOnDataDirChanged(std::function<void(const QString &)> f) { OnDataDirChanged = std::move(f); }
    void SetOnBeforeDataDirChange(std::function<void(const QString &, const QString &)> f) {
        OnBeforeDataDirChange = std::move(f);
    }

    // ---- folders -------------------------------------------------------------------------
    // (FolderLayout.h has the rest of the layout.)
    QString GetRootDir() const;
    // The shared data root: NetFileDir, the root folder while that is empty.
    QString GetNetRootDir() const;
    QString GetProgramDir() const;
    QString GetDataPrgDir() const;    // root/DATAPRG
    QString GetNetDataPrgDir() const; // shared data root/DATAPRG
    QString GetGDataLDir() const;     // root/DATAPRG/GDATA/L
    QString GetGDataSDir() const;     // shared data root/DATAPRG/GDATA/S
    QString GetFiltryDir() const;     // shared data root/DATAPRG/GDATA/S/Filtry
    QString GetLocalDataDir() const;  // root/DATA: the local accounting units
    QString GetNetDataDir() const;    // shared data root/DATA: the network accounting units
    QString GetExportyDir() const;    // root/Exporty
    QString GetWorkDir() const;       // root/DATAPRG/WORK: every run's private and work folders
    QString GetPriDir() const;        // root/DATAPRG/WORK/Pri<ConnectTick>
    QString GetWrkDir() const;        // root/DATAPRG/WORK/Wrk<ConnectTick>
    QString GetHelpDir() const;       // root/HELP
    qint64 ConnectTick() const { return m_connectTick; }

    // Connects the engine session for this run: the shared data root is its control folder,
    // new private and work folders (a new tick), stale lock files of the global folders gone,
    // and a restore that ended halfway finished or undone (the maintenance's service). The
    // shared global tables that are missing are made (existing ones are never replaced);
    // the creation stamp is written when fresh or missing, and then the trusted user rows are
    // re-sealed under the new seed; an empty user table gets the administrator "Správce"
    // (ID 1, no password). Errors propagate.
    void ConnectData(bool fresh);
    // Renews the creation stamp and re-seals the user rows that held under the old one, in one
    // commit (RenewStampAndSeals).
    void ResetDataCreated();
    // Switches the running program to another shared data root: the current user is logged
    // off, the folder checked (and filled), the data connected and the log-on run. When that
    // fails the old root is connected again and the previous user logged back on (or the
    // log-on window asked); with nobody logged on at the end the program is told to end.
    bool ChangeSharedFolder(const QString &folder);

    // Closes the engine session and removes this run's private and work folders: their files,
    // then the folders (a subfolder, or a file that cannot go, keeps its folder). EInOutError
    // when a file cannot be deleted.
    void RemovePrivateDirs();
    // The shared data root lies on a network file system.
    bool IsNetworkData() const;
    bool IsLocalData() const { return !IsNetworkData(); }
    // Whether a shared data folder is set: one other than the installation's own root. A
    // purely local installation keeps its shared data in its root and has none.
    bool IsSharedFolderSet() const;
    // Whether the folder can serve as the shared data root: data of this program version, or
    // an empty or missing folder that the user lets fill (filled := true). Every refusal and
    // error is reported in a box.
    bool CheckSharedFolder(const QString &folder, bool &filled);
    // Fills a new shared data root with the global tables of the installation
    // (root/DATAPRG/GDATA/S into folder/DataPrg/GDATA/S), without users, accounting units and
    // lock files. Files the folder has already are kept as they are. EInOutError on failure.
    void FillSharedFolder(const QString &folder);
    void SetConnectTick(qint64 tick) { m_connectTick = tick; }

    // ---- versions and texts --------------------------------------------------------------
    static int GetVersionMajor();
    static int GetVersionMinor();
    static int GetVersionRelease();
    static int GetVersionBuild();
    static QString GetVersion2();
    static QString GetVersion3();
    static QString GetVersion4();
    static QString GetBuildText();
    static QString GetVersionText();
    static QString GetShortVersionText();
    static QString GetVersionKindText();
    static QString GetProductName();
    static QString GetEditionText();
    static QString GetCompanyName();
    QString GetTitleWithVersion() const;
    // Modification time of the executable; 0 when it cannot be read.
    TDateTime GetExeDate() const;
    QString GetHelpFile() const;
    QString GetUmisteniDatText() const;
    // "major.minor" of the version table of a shared data root, read from a copy in this run's
    // work folder (the candidate folder is not touched); empty when the table is missing,
    // does not have its structure, holds no row or cannot be read.
    QString GetDataVersion(const QString &folder) const;

    // ---- creation stamp of the data and the signature seed -------------------------------
    // Stamps the shared data as created now when forced or not stamped yet (a row the table
    // lacks is inserted with this program's version); true when it wrote. The seed is derived
    // anew from the stamp either way. Engine errors pass to the caller.
    bool StampDataCreated(bool force);
    // The seed of the record signatures; changes exactly when the creation stamp changes.
    qint32 DataSecondOfDay() const { return m_dataSecondOfDay; }
    static qint32 SeedOfStamp(TDateTime stamp);

private:
    // Whether the file can be used; an unusable one is moved aside (its name added to the
    // message list) or, when that fails, marked as not to be written.
    bool CheckCfgFile(const QString &fileName, QStringList &messages, bool &keep);
    void LoadLocal();
    void LoadShared();
    // The signature seed of the creation stamp the shared data hold now (0 without one).
    qint32 StoredSeed() const;
    // StampDataCreated(force) and, when it wrote, the trusted user rows re-sealed under the new
    // seed, in one transaction of the shared global folder: a run killed between the two would
    // leave every row failing its signature under a stamp no row was sealed under. True when it
    // wrote.
    bool RenewStampAndSeals(bool force);
    void ReconnectSharedFolder(const QString &old, qint32 previousUser);

    TSystemApp &m_app;
    qint32 m_dataSecondOfDay = 0;
    std::unique_ptr<TBoSession> m_session;
    // Held while the session is open: other stations count this run as a user of the data.
    std::unique_ptr<class TPresenceMark> m_liveMark;
    std::unique_ptr<TBoSeznamSession> m_sessions;
    qint64 m_connectTick = 0;
    QString m_netFileDir;
    QString m_idStanice;
    QString m_lastIni;
    QString m_lastUser;
    int m_intervalProZalohy = 0;
    std::array<TDateTime, dgCount> m_kdyPouziti{};
    std::array<TDateTime, dgCount> m_kdyZaloha{};
    // Files that were unusable and could not be moved aside: never written in this run.
    bool m_keepLocal = false;
    bool m_keepShared = false;
};
