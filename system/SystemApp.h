#pragma once
// The program-wide objects of the system core, held by one application object that main()
// makes and a test replaces as a whole: the installation's root folder and executable, the
// program parameters, the single-instance manager, and the services of higher subsystems that
// the core calls (registered by them at start-up; the core never includes them).

#include <QtCore/QString>

#include <functional>
#include <memory>

class TBoPrgParam;
class TDbSession;
class TInstanceManager;
class TdbSeznamSession;

// Services of the forms framework and main window. Unset: no accounting unit is open.
struct TFormsServices {
    // Whether an accounting unit is open (the current unit is set).
    std::function<bool()> IsFirmaOpen;
    // The open unit's organisation type letter ("H" a household, ...).
    std::function<QString()> CurrentFirmaTypOrganizace;
    // The open unit's folder of record templates.
    std::function<QString()> CurrentFirmaVzoryDir;
};

class TSystemApp {
public:
    // rootDir: the installation's root folder (the first command-line parameter, else the
    // executable's folder); programFile: the executable's full path.
    TSystemApp(const QString &rootDir, const QString &programFile);
    ~TSystemApp();
    TSystemApp(const TSystemApp &) = delete;
    TSystemApp &operator=(const TSystemApp &) = delete;

    const QString &RootDir() const { return m_rootDir; }
    const QString &ProgramFile() const { return m_programFile; }
    // The database objects of the log-on sessions, made before the parameters that use them.
    TDbSession &DbSession() { return *m_dbSession; }
    TdbSeznamSession &DbSeznamSession() { return *m_dbSeznamSession; }
    TBoPrgParam &PrgParam() { return *m_prgParam; }

    // Null until the start-up made it.
    TInstanceManager *InstanceManager() const { return m_instanceManager.get(); }
    void SetInstanceManager(std::unique_ptr<TInstanceManager> manager);

    TFormsServices Forms;
    // The text log's file; empty while the log is off.
    QString LogFile;

private:
    QString m_rootDir;
    QString m_programFile;
    std::unique_ptr<TDbSession> m_dbSession;
    std::unique_ptr<TdbSeznamSession> m_dbSeznamSession;
    std::unique_ptr<TBoPrgParam> m_prgParam;
    std::unique_ptr<TInstanceManager> m_instanceManager;
};

// The application object; EAssertionFailed when none is installed.
TSystemApp &SystemApp();
bool HasSystemApp();
// Installs the application object (null removes it) and returns the previous one.
std::unique_ptr<TSystemApp> SetSystemApp(std::unique_ptr<TSystemApp> app);

// The forms framework's answer; false while it has registered none.
bool IsFirmaOpen();
