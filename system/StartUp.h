#pragma once
// The life of the program from its first check to its end: the checks that may stop the
// start, the data connection, the data modules, the main window, the log-on, the reopening of
// the last accounting unit and its windows, the main loop and the shutdown.
//
// The core cannot reach the windows: what needs them (the splash window, the main window,
// the opening of a unit, the windows of the last run, the main loop) comes from the providers
// that the program registers in the application object (system/SystemProviders.h); without
// them the null providers start without windows, as the tests and the benchmark run it, and
// log what nobody provided. What the start asks of the machine (screen depth,
// another running copy, free space, outside programs) comes from TStartUpEnvironment, so a test
// drives every branch.
//
// The running marker ("AppStarted" of the parameters file) is written once the checks have
// passed and removed by every orderly end; it stays after a crash, a Cancel or a failed
// repair start at the abnormal-end question, so that the next start asks again.

#include "system/CreateTables.h"
#include "system/DataModules.h"
#include "system/OlderInstallations.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

class TBoFirma;
class TExIniFile;

// ---- the decision table of the checks ------------------------------------------------------

// What the start knows so far; an unset fact is not known yet.
struct TStartFacts {
    qint64 ColorCount = 0;
    bool FirstInstance = true;             // no other copy of this installation runs
    std::optional<QString> Marker;         // the running marker's text, known once the parameters are read
    std::optional<int> AbnormalAnswer;     // IDYES, IDNO or IDCANCEL to the abnormal-end question
    bool RepairProgramExists = false;      // "Sparvek.exe"
    std::optional<QString> DataVersion;    // known once the data are connected
    QString ProgramVersion;                // "major.minor"
    std::optional<bool> FreeSpaceAccepted; // enough space, or the user chose to go on
};

enum class TStartAction {
    EndColors,        // the colour message; the program ends before any file is read
    LoadParameters,   // read the parameters files (the marker with them)
    AskAbnormalEnd,   // the abnormal-end question
    EndCancelled,     // Cancel: the program ends, the marker stays
    StartRepair,      // Yes: the repair program starts, the marker goes, the program ends
    EndRepairMissing, // Yes without the repair program: its message, the marker stays
    ConnectData,      // engine checks, marker, data connection and data version
    EndDataVersion,   // the data belong to another version: its message, the marker goes
    CheckFreeSpace,   // the free-space checks with their question
    EndFreeSpace,     // the user declined to go on: the marker goes
    Go,               // the checks have passed
};

// The next step of the checks for what is known; no side effect.
TStartAction DecideStart(const TStartFacts &facts);
// More than 16 colours.
bool CheckColors(qint64 colorCount);

// ---- environment ------------------------------------------------------------------------

// Facts of the machine; each unset one takes the real answer.
struct TStartUpEnvironment {
    std::function<qint64()> ScreenColorCount;
    // Whether no other copy of this installation runs (the single-instance manager's answer).
    std::function<bool()> IsFirstInstance;
    // Free space of the drive of a path in MB; 0 or less: unknown (counts as enough).
    std::function<qint64(const QString &path)> FreeSpaceMB;
    // The system's temporary folder, where the engine's configuration must not lie.
    std::function<QString()> TempDir;
    TProgramStarter StartProgram;
    std::function<bool()> PrinterInstalled;
    // Opens the display settings after the colour message; nothing when unset.
    std::function<void()> OpenDisplaySettings;
};

// The start-up progress bar of the splash window: 8 steps, more when the images are built.
class TStartUpSplash : public ImageProgressBar {
public:
    void AddMax(int count) override;
    void Step() override;
    void SetProgress(int position, int max);
    void Finish() { SetProgress(m_max, m_max); }
    int Position() const { return m_position; }
    int Max() const { return m_max; }

protected:
    // The window repaints its bar.
    virtual void ProgressChanged() {}

private:
    int m_position = 0;
    int m_max = 0;
};

// How the run ended.
enum class TStartEnd {
    Colors,
    AbnormalEndCancelled,
    RepairStarted,
    RepairMissing,
    EngineConfig,
    DataConnection,
    DataVersion,
    FreeSpace,
    Failed,         // an error of the start after the checks
    LogOnCancelled, // nobody logged on: no windows, the shutdown ran
    Ran,            // the main loop ran and the shutdown followed
};

class TStartUp {
public:
    // The windows, the data modules and the unit come from the providers of the application
    // object (system/SystemProviders.h).
    explicit TStartUp(TStartUpEnvironment environment);

    // The whole run; the exit code (0 after a normal run or a started repair).
    int Run();
    TStartEnd End() const { return m_end; }
    // Whether the run's start was the first on this computer (the count of starts is 1).
    bool FirstStart() const { return m_startCount == 1; }

private:
    bool RunChecks();
    bool ConnectDataStep(TStartFacts &facts);
    bool EngineChecks();
    void EndFailedStart();
    void SplashPhase();
    void Running();
    void Shutdown();

    TStartUpEnvironment m_env;
    TStartEnd m_end = TStartEnd::Failed;
    int m_startCount = 0;
    bool m_terminate = false;
};

// The engine's configuration as the start needs it: an error text when the program cannot
// start (no file name, a file that is missing and cannot be made, a folder that cannot be
// written, a folder inside the temporary folder); empty when it is usable.
QString EngineInstallationError(const QString &configFile, const QString &tempDir);

// The engine settings test: the wrong settings (local share off on network data, shared
// memory below 4096 in the economic edition, table level below 7) are shown; with ask an OK
// and Cancel box (Cancel writes nothing), else OK only; then they are written. True when it
// wrote.
bool CheckBdeSettings(bool ask);

// The count of starts of the program on this computer, kept in the program's registry file.
int ProgramStartCount();
// Counts this start; the new count.
int CountProgramStart();
