#pragma once
// The maintenance work item of one accounting unit: it opens the unit and lets the maintenance
// entries of the data modules (dmLsys, dmL, dmC, dmK, in this order) run their sections
// through the section interface of TUdrzbaItem. The item draws nothing: it fires its events to
// whoever shows the run (a progress window and the protocol) and counts what the sections
// reported.

#include "maintenance/CheckDatabaseTables.h"
#include "system/UdrzbaItem.h"
#include "system/Users.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <array>
#include <memory>

// The options of a maintenance run, in their stored order.
struct TUdrzbaOptions {
    bool RepairTables = false;
    bool RemoveOrphans = false;
    bool PackTables = false;
    bool RebuildAll = false;
    bool RebuildWithoutVerify = false;
    bool Calculations = false;
    bool CheckRecords = false;
    bool Repost = false;
    bool LogOnlyErrors = false;

    static TUdrzbaOptions FromArray(const std::array<bool, 9> &flags);
};

class TUdrzbaFirmaItem;

// What the item tells the window that shows the run. The answers of OnSectionTotal and
// OnSectionStep are the user's stop request.
class TUdrzbaItemEvents {
public:
    virtual ~TUdrzbaItemEvents() = default;
    virtual void OnItemStart(TUdrzbaFirmaItem &item) = 0;
    // The check phase: each folder, each table, the steps of the table check and their progress
    // (answers: the user's stop request). A window that shows only the calculations leaves them.
    virtual void OnCheckPhaseStart(TUdrzbaFirmaItem &) {}
    virtual void OnFolderStart(TUdrzbaFirmaItem &, const QString & /*folder*/) {}
    virtual void OnTableStart(TUdrzbaFirmaItem &, const QString & /*tableFile*/) {}
    virtual bool OnOperation(TUdrzbaFirmaItem &, const QString & /*text*/) { return false; }
    virtual bool OnProgress(TUdrzbaFirmaItem &, int /*percent*/, const QString & /*text*/) { return false; }
    virtual void OnFolderEnd(TUdrzbaFirmaItem &) {}
    virtual void OnCheckPhaseEnd(TUdrzbaFirmaItem &) {}
    virtual void OnCalcPhaseStart(TUdrzbaFirmaItem &item) = 0;
    virtual void OnSectionBegin(TUdrzbaFirmaItem &item, const QString &caption) = 0;
    virtual bool OnSectionTotal(TUdrzbaFirmaItem &item, const QString &text1, int total,
                                const QString &text2) = 0;
    virtual bool OnSectionStep(TUdrzbaFirmaItem &item, const QString &text1, int step,
                               const QString &text2) = 0;
    virtual void OnSectionEnd(TUdrzbaFirmaItem &item, const QStringList &warnings, qint64 elapsedMs,
                              const QStringList &critical, const QStringList &errors) = 0;
    // A problem of the run itself (context: the table it concerns, or empty).
    virtual void OnMessage(TUdrzbaFirmaItem &item, const QString &context, const QString &text) = 0;
    virtual void OnCalcPhaseEnd(TUdrzbaFirmaItem &item) = 0;
    virtual void OnItemEnd(TUdrzbaFirmaItem &item) = 0;
};

// States of a phase and results of the calculation phase.
enum TUdrzbaState : quint8 { usNotStarted = 0, usRunning = 1, usFinished = 2, usStopped = 3 };
enum TUdrzbaCalcResult : quint8 {
    ucrNothing = 0,
    ucrWarnings = 1,
    ucrErrors = 2,
    ucrCritical = 3,
    ucrSystemError = 4,
    ucrNotAvailable = 5
};

// The verdict on a finished (or not finished) item or list of items: whether it is a problem,
// the short text of a list line, the long status and the hint (both end with one ".", or are
// empty).
struct TUdrzbaVerdikt {
    bool Problem = false;
    QString Kratky;
    QString Stav;
    QString Rada;
};
TUdrzbaVerdikt UdrzbaVerdikt(int overallState, int checkResult, int calcResult, int criticalCount,
                             int errorCount, int warningCount);

// Results of the check phase.
enum TUdrzbaCheckResult : quint8 {
    uchOk = 0,
    uchRepaired = 1,
    uchUnrepairable = 2,
    uchSystemError = 3,
    uchNotAccessible = 4
};

// Makes the registered unit of the ID the open one (nothing to do when it is open already),
// stamping its time of use when asked; false with the reason ("Chyba při připojování dat ...",
// the unit's designation in it) when it does not open, and then no unit is open.
bool OtevriJednotkuUdrzby(qint32 firmaId, const QString &oznaceni, bool stamp, QString &error);

class TUdrzbaFirmaItem : public TUdrzbaItem, private TCheckTablesCallbacks {
public:
    // The unit's ID and designation, its local data folder and its data folder.
    TUdrzbaFirmaItem(qint32 firmaId, const QString &oznaceni, const QString &localDataDir,
                     const QString &dataDir);
    ~TUdrzbaFirmaItem() override;

    // Runs the item with the options, telling the events; true when the user stopped it.
    bool Run(const TUdrzbaOptions &options, TUdrzbaItemEvents *events);

    // The section interface of the data modules.
    void BeginDataCheck(const QString &caption, QStringList *&warnings, QStringList *&errors,
                        QStringList *&critical) override;
    bool SetProgressTotal(const QString &text1, const QString &text2, int count) override;
    bool StepProgress(const QString &text1, const QString &text2) override;
    void EndDataCheck() override;
    bool CanContinue() const override;

    // CalcState when the calculation phase started, else CheckState.
    int OverallState() const { return CalcState != usNotStarted ? CalcState : CheckState; }
    // Elapsed as "hh:mm:ss" once the item started, else empty.
    QString ElapsedText() const;
    TUdrzbaVerdikt Verdikt() const;

    // The engine's mode for the options: 0 check only, 1 repair damaged tables, 2 verify and
    // rebuild every table, 3 rebuild every table without verifying.
    static int CheckMode(const TUdrzbaOptions &options);

    QString Name;
    qint32 FirmaID = 0;
    // The step the run takes over the unit, asked of the user before anything
    // (TBoUser::UnitStepRefusal): the maintenance's own (access and "Údržba dat" in the unit), or,
    // for a run that an import or the data closing starts on the strength of its own right, the
    // unit's opening. A refused unit is not accessible (its reason told), nothing of it checked.
    TKrokJednotky Krok = TKrokJednotky::Udrzba;
    QString LocalDataDir;
    QString DataDir;
    // The unit's data folders that exist, in check order: LDATA/L of the local folder, LDATA/S,
    // CDATA/S and KDATA/S of the data folder.
    QStringList Folders;
    // Where an intact table of the same name is looked for when a header must be replaced.
    QString TemplateRoot;
    TUdrzbaOptions Options;
    quint8 CheckState = usNotStarted;
    quint8 CheckResult = 0;
    quint8 CalcState = usNotStarted;
    quint8 CalcResult = ucrNothing;
    int WarningCount = 0;
    int ErrorCount = 0;
    int CriticalCount = 0;
    qint64 Elapsed = 0;

protected:
    // Fills Folders and lets the data modules write the folders' "OCHECK.INI" afresh.
    virtual void SetDataFolders();
    virtual void CheckTables();
    virtual void Execute();
    virtual void RunCalculations();
    // Opens the item's unit for the calculation phase (the open unit when it is this one);
    // false with the reason when it does not open.
    virtual bool OpenUnit(QString &error);
    // Why the user may not take the item's step (Krok) over its unit; empty when he may.
    virtual QString KrokRefusal() const;
    // Tells the events of a problem of the run (context: the table it concerns, or empty).
    void Message(const QString &context, const QString &text);

private:
    void CheckPhase();
    void CalcPhase();
    // The table check's reports.
    bool OnCheckReport(const TCallbackRecord &record) override;
    bool OnCheckProgress(int source, int percent, const QString &text) override;
    QString TemplateFolder(const QString &tableFile, const QString &errorText) override;
    void ReportError(const QString &text) override;
    bool SectionOpen() const { return bool(m_warnings); }

    TUdrzbaItemEvents *m_events = nullptr;
    QElapsedTimer m_itemTimer;
    QElapsedTimer m_sectionTimer;
    QString m_sectionCaption;
    int m_total = 0;
    int m_steps = 0;
    std::unique_ptr<QStringList> m_warnings, m_errors, m_critical;
    // The table in hand in the check phase: its name in upper case, its file and what was
    // reported of it (0 nothing, 1 a problem, 2 an unrepairable error).
    QString m_currentTable;
    QString m_currentFile;
    quint8 m_tableResult = 0;
    TTableCheckMemory m_checkMemory;
};
