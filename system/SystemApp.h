#pragma once
// The program's application object (platform/core/Application.h), which main() makes and a test
// replaces as a whole: besides the state of every layer below it holds the program-wide objects
// of the system core: the installation's root folder and executable, the program parameters,
// the single-instance manager, and the providers of higher subsystems that the core calls
// (registered by them at start-up; the core never includes them).
//
// Threads: as every application object, it is used from the main thread only; the instance
// manager's listener thread is the one exception (system/SingleInstance.h).

#include "platform/core/Application.h"


#include <QtCore/QString>

#include <functional>
#include <memory>

class TBoPrgParam;
class TBoUser;
class TDbSession;
class TDbUser;
class TOpravneni;
struct TAccessModel;
class TdbUsers;
class TInstanceManager;
class TDataModules;
class TdbSeznamSession;
class TDbFirma;
class TdbFirmy;
struct TSystemProviders;

// Fills a rights list with a preset of the access rights: full (the administrator's) or that
// of a new user. The application object registers the presets of the entity tree; unset, the
// presets grant nothing.
using TRightsPreset = std::function<void(TOpravneni &rights, bool full)>;

class TSystemApp : public TApplication {
public:
    // rootDir: the installation's root folder (the first command-line parameter, else the
    // executable's folder); programFile: the executable's full path.
    TSystemApp(const QString &rootDir, const QString &programFile);
    ~TSystemApp() override;
    TSystemApp(const TSystemApp &) = delete;
    TSystemApp &operator=(const TSystemApp &) = delete;

    const QString &RootDir() const { return m_rootDir; }
    const QString &ProgramFile() const { return m_programFile; }
    // The database objects of the log-on sessions, made before the parameters that use them.
    TDbSession &DbSession() { return *m_dbSession; }
    TdbSeznamSession &DbSeznamSession() { return *m_dbSeznamSession; }
    TDbUser &DbUser() { return *m_dbUser; }
    TdbUsers &DbUsers() { return *m_dbUsers; }
    TDbFirma &DbFirma() { return *m_dbFirma; }
    TdbFirmy &DbFirmy() { return *m_dbFirmy; }
    TBoPrgParam &PrgParam() { return *m_prgParam; }
    // The current user: empty (ID 0, not logged on) until the log-on.
    TBoUser &BoUser() { return *m_boUser; }
    // Replaces the current user (the log-on of another user); returns the previous one.
    std::unique_ptr<TBoUser> SetBoUser(std::unique_ptr<TBoUser> user);

    // Null until the start-up made it.
    TInstanceManager *InstanceManager() const { return m_instanceManager.get(); }
    void SetInstanceManager(std::unique_ptr<TInstanceManager> manager);

    // The catalogue of rights and the tree of secured entities.
    const TAccessModel &AccessModel() const { return *m_accessModel; }

    // The program-wide data modules (dmG, dmLsys, dmL, dmC, dmK) and their services.
    TDataModules &DataModules() { return *m_dataModules; }

    // The providers of higher subsystems that the core calls (system/SystemProviders.h).
    TSystemProviders &Providers() { return *m_providers; }
    TRightsPreset RightsPreset;
    // The text log's file; empty while the log is off.
    QString LogFile;

private:
    QString m_rootDir;
    QString m_programFile;
    std::unique_ptr<TDbSession> m_dbSession;
    std::unique_ptr<TdbSeznamSession> m_dbSeznamSession;
    std::unique_ptr<TDbUser> m_dbUser;
    std::unique_ptr<TdbUsers> m_dbUsers;
    std::unique_ptr<TDbFirma> m_dbFirma;
    std::unique_ptr<TdbFirmy> m_dbFirmy;
    std::unique_ptr<TBoPrgParam> m_prgParam;
    std::unique_ptr<TBoUser> m_boUser;
    std::unique_ptr<TInstanceManager> m_instanceManager;
    std::unique_ptr<TAccessModel> m_accessModel;
    std::unique_ptr<TSystemProviders> m_providers;
    // Last, so that the modules go first: their tables use the objects above.
    std::unique_ptr<TDataModules> m_dataModules;
};

// The application object; EAssertionFailed when none is installed.
TSystemApp &SystemApp();
bool HasSystemApp();
// Installs the application object and makes it the current one of every layer (null removes
// it: the layers go back to their fallback state); returns the previous one.
std::unique_ptr<TSystemApp> SetSystemApp(std::unique_ptr<TSystemApp> app);

// Whether an accounting unit is open: the unit-data provider's answer (false without an
// application object).
bool IsFirmaOpen();
