/*
 * Runs the maintenance of one accounting unit in two phases and condenses the outcome into a
 * verdict. Run calls Execute, which checks the table files of the unit's folders, opens the unit
 * and lets the data modules do their calculations; a phase that ends badly keeps the next from
 * starting. The table checker and the modules call back into the item, which passes their reports
 * on to the events object given to Run and hands its wish to stop back to them. Each phase keeps a
 * state, telling how far it got, apart from a result, telling what it found.
 */
#include "maintenance/UdrzbaFirmaItem.h"

#include "lib/DataSetUtils.h"
#include "lib/EngineSettings.h"
#include "lib/FileUtils.h"
#include "lib/NumberUtils.h"
#include "maintenance/Logging.h"
#include "system/DataModules.h"
#include "system/DmAbs.h"
#include "system/Firmy.h"
#include "system/FolderLayout.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <algorithm>

// The values are matched by position alone and all are bool, so a changed order of the fields or
// of the array compiles and silently switches other options.
TUdrzbaOptions TUdrzbaOptions::FromArray(const std::array<bool, 9> &f) {
    return {f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]};
}

// ---- the verdict -----------------------------------------------------------------------------

namespace {

// An empty text stays empty, so the protocol can leave its line out, and a text that ends with a
// full stop, such as " ...", gets no second one.
QString WithFullStop(const QString &text) {
    return text.isEmpty() || text.endsWith(u'.') ? text : text + u'.';
}

// The counts are worded in lower case to stand inside a sentence; where they open the text,
// "chyby: 2" becomes "Chyby: 2".
QString UpperFirstLetter(QString text) {
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace

// The state decides first: the results are read only in the default branch, so a stopped run says
// that it was stopped whatever it had found. There the order of the tests is the order of weight:
// damaged or unreachable tables come before the result of the calculations, and record findings
// come last.
TUdrzbaVerdikt UdrzbaVerdikt(int stav, int checkResult, int calcResult, int kriticke, int chyby,
                             int varovani) {
    // Zero counts are left out: 0 critical, 2 errors and 1 warning give "chyby: 2, varování: 1".
    QStringList pocty;
    if (kriticke > 0)
        pocty << QStringLiteral("kritické chyby: %1").arg(kriticke);
    if (chyby > 0)
        pocty << QStringLiteral("chyby: %1").arg(chyby);
    if (varovani > 0)
        pocty << QStringLiteral("varování: %1").arg(varovani);
    const QString textPoctu = pocty.join(QStringLiteral(", "));
    const QString opravte = QStringLiteral("Opravte záznamy s chybou, zkontrolujte záznamy s varováním");
    const QString sChybou = QStringLiteral("Údržba skončila s chybou");
    const TUdrzbaVerdikt systemova{true, QStringLiteral("Systémová chyba"), sChybou,
                                   QStringLiteral("Nastala systémová chyba v provádění programu")};
    const TUdrzbaVerdikt nedostupna{
        true, QStringLiteral("Data nejsou dostupná"), sChybou,
        QStringLiteral("Data nejsou dostupná nebo jsou používána jiným programem")};
    TUdrzbaVerdikt v;
    switch (stav) {
    case usNotStarted:
        v = {true, QString(), QStringLiteral("Údržba nebyla zahájena"), QString()};
        break;
    case usRunning:
        v = {true, QStringLiteral(" ..."), QStringLiteral("Údržba nebyla dokončena"), QString()};
        break;
    case usStopped:
        v = {true, QStringLiteral("Údržba byla přerušena"), QStringLiteral("Údržba byla přerušena"),
             QString()};
        break;
    default:
        // With repaired tables (1) and those counts under ucrErrors the state reads "Tabulky byly
        // opraveny, chyby: 2, varování: 1." and is a problem. Under ucrWarnings the same branch is
        // no problem, so warnings alone do not mark the run as bad.
        if (checkResult == 2)
            v = {true, QStringLiteral("Neopravitelné chyby"), sChybou,
                 QStringLiteral("Tabulky obsahují neopravitelné chyby, použijte program Sparvek nebo obnovte "
                                "data ze zálohy")};
        else if (checkResult == 3)
            v = systemova;
        else if (checkResult == 4)
            v = nedostupna;
        else if (calcResult == ucrSystemError)
            v = systemova;
        else if (calcResult == ucrNotAvailable)
            v = nedostupna;
        else if (calcResult == ucrNothing)
            v = checkResult == 1
                    ? TUdrzbaVerdikt{false, QStringLiteral("Tabulky byly opraveny"),
                                     QStringLiteral("Údržba byla dokončena"),
                                     QStringLiteral("Tabulky byly opraveny")}
                    : TUdrzbaVerdikt{false, QStringLiteral("OK"),
                                     QStringLiteral("Údržba byla dokončena bez chyb"), QString()};
        else if (checkResult == 1)
            v = {calcResult != ucrWarnings, QStringLiteral("Tabulky byly opraveny, ") + textPoctu,
                 QStringLiteral("Údržba opravila tabulky, ale záznamy obsahují ") + textPoctu, opravte};
        else
            v = {calcResult != ucrWarnings, UpperFirstLetter(textPoctu),
                 QStringLiteral("Údržba byla dokončena, ale záznamy obsahují ") + textPoctu, opravte};
    }
    v.Stav = WithFullStop(v.Stav);
    v.Rada = WithFullStop(v.Rada);
    return v;
}

// ---- the item --------------------------------------------------------------------------------

TUdrzbaFirmaItem::TUdrzbaFirmaItem(qint32 firmaId, const QString &oznaceni, const QString &localDataDir,
                                   const QString &dataDir)
    : Name(oznaceni), FirmaID(firmaId), LocalDataDir(localDataDir), DataDir(dataDir) {
    TemplateRoot = GetNovaSpolecneDir();
    // Needs LocalDataDir and DataDir, set in the initialiser list. It works on the disk at once:
    // making an item already looks for the folders and writes the check rules into them.
    SetDataFolders();
}

TUdrzbaFirmaItem::~TUdrzbaFirmaItem() = default;

// Each option counts only under the one before it: without RepairTables the tables are only
// checked even when RebuildAll is on, and RebuildWithoutVerify means something only together with
// RebuildAll.
int TUdrzbaFirmaItem::CheckMode(const TUdrzbaOptions &o) {
    if (!o.RepairTables)
        return cmCheckOnly;
    if (!o.RebuildAll)
        return cmRepair;
    return o.RebuildWithoutVerify ? cmRebuildWithoutVerify : cmRebuildAll;
}

// Builds the list of folders in the order in which they are checked. A folder that does not exist
// is passed over without a message, so the list may end up short or empty.
void TUdrzbaFirmaItem::SetDataFolders() {
    Folders.clear();
    const struct {
        const QString *root;
        const char *sub;
        TDataModuleKind module;
    } slozky[] = {{&LocalDataDir, "LDATA/L", TDataModuleKind::L},
                  {&DataDir, "LDATA/S", TDataModuleKind::L},
                  {&DataDir, "CDATA/S", TDataModuleKind::C},
                  {&DataDir, "KDATA/S", TDataModuleKind::K}};
    for (const auto &slozka : slozky) {
        // An empty root has to be skipped: QDir takes an empty path as the current directory, and
        // the check would go to folders below it.
        if (slozka.root->isEmpty())
            continue;
        const QString path = QDir::cleanPath(QDir(*slozka.root).filePath(QLatin1String(slozka.sub)));
        if (!QFileInfo(path).isDir())
            continue;
        Folders << path;
        // A program without this module still checks the folder, only without writing rules for
        // it. Both LDATA folders get their rules from the module L.
        if (TdmAbs *modul = SystemApp().DataModules().Module(slozka.module)) {
            try {
                modul->WriteOCHECK(path);
            } catch (const std::exception &e) {
                // Without fresh rules the check goes by the file as it is.
                qCWarning(lcMaintenance).noquote()
                    << "OCHECK.INI of" << path << "not written:" << MessageOf(e);
            }
        }
    }
}

// True means only that the user stopped the run; a run that failed returns false too, so success
// has to be read from the results. The events object may be null and is used only until the
// return.
bool TUdrzbaFirmaItem::Run(const TUdrzbaOptions &options, TUdrzbaItemEvents *events) {
    m_events = events;
    m_itemTimer.start();
    if (m_events)
        m_events->OnItemStart(*this);
    Options = options;
    CheckRecords = options.CheckRecords;
    Repost = options.Repost;
    try {
        Execute();
    } catch (const std::exception &e) {
        // What escaped the modules' own handling is a fault of the run, not of the data.
        CalcResult = ucrSystemError;
        if (m_events)
            m_events->OnMessage(*this, QString(), MessageOf(e));
    }
    // Has to be stored before OnItemEnd, whose handler prints the time through ElapsedText.
    Elapsed = m_itemTimer.elapsed();
    if (m_events)
        m_events->OnItemEnd(*this);
    // The events object belongs to the caller and may be gone after the run, so the pointer is not
    // kept.
    m_events = nullptr;
    return OverallState() == usStopped;
}

QString TUdrzbaFirmaItem::KrokRefusal() const {
    // The item's steps (the maintenance's own, the opening) ask nothing by the unit's kind of
    // book-keeping.
    return SystemApp().BoUser().UnitStepRefusal(Krok, FirmaID, 0, Name);
}

// A refused step counts as a finished check with uchNotAccessible, and the reason goes out as a
// message; no folder is touched and no unit is opened or closed.
void TUdrzbaFirmaItem::Execute() {
    if (const QString refusal = KrokRefusal(); !refusal.isEmpty()) {
        CheckState = usFinished;
        CheckResult = uchNotAccessible;
        Message(QString(), refusal);
        return;
    }
    CheckPhase();
    // A stopped check or a result worse than repaired ends the run here: calculations would read
    // tables that are damaged or out of reach.
    if (CheckState != usFinished || CheckResult > uchRepaired)
        return;
    QString error;
    if (!OpenUnit(error)) {
        CalcResult = ucrNotAvailable;
        if (m_events)
            m_events->OnMessage(*this, QString(), error);
        return;
    }
    CalcPhase();
}

// Makes the given unit the open one. When it is open already, nothing happens, not even the stamp,
// which is only passed on to SwitchFirma. When the unit is missing from the list, any open unit is
// closed, so that the caller does not go on working in a wrong one, and error gets the reason.
bool OtevriJednotkuUdrzby(qint32 firmaId, const QString &oznaceni, bool stamp, QString &error) {
    TUnitDataProvider &unit = SystemApp().Providers().UnitData();
    if (unit.IsFirmaOpen() && unit.CurrentFirmaID() == firmaId)
        return true;
    TBoFirmy list(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
    std::unique_ptr<TBoFirma> firma = list.CreateFirma(firmaId);
    if (!firma) {
        // Whatever the run left open is not the unit asked for.
        if (unit.IsFirmaOpen())
            unit.CloseFirma();
        error = QStringLiteral("Chyba při připojování dat %1\n%2")
                    .arg(oznaceni, QStringLiteral("Účetní jednotka není v seznamu účetních jednotek."));
        return false;
    }
    return unit.SwitchFirma(std::move(firma), error, stamp);
}

bool TUdrzbaFirmaItem::OpenUnit(QString &error) {
    return OtevriJednotkuUdrzby(FirmaID, Name, true, error);
}

// Only a stop is told by the state; a check that failed is also usFinished, with the failure in
// CheckResult. The check runs on the thread of the window, so processEvents, here and in the
// callbacks, is what lets the window repaint and take a click on its stop button.
void TUdrzbaFirmaItem::CheckPhase() {
    CheckState = usRunning;
    if (m_events)
        m_events->OnCheckPhaseStart(*this);
    QCoreApplication::processEvents();
    CheckTables();
    if (CheckState == usRunning)
        CheckState = usFinished;
    if (m_events)
        m_events->OnCheckPhaseEnd(*this);
    QCoreApplication::processEvents();
}

void TUdrzbaFirmaItem::CheckTables() {
    // Without folders the open unit is not closed and the result is left as it is, so the run goes
    // on to the calculations.
    if (Folders.isEmpty())
        return;
    // No database of a unit stays connected while its tables are checked and rebuilt.
    TUnitDataProvider &unit = SystemApp().Providers().UnitData();
    if (unit.IsFirmaOpen())
        unit.CloseFirma();
    // All folders are tested before the first is worked on: otherwise the tables of one folder
    // might be rebuilt before another is found to be in use.
    for (const QString &folder : std::as_const(Folders)) {
        if (IsDirInUse(folder)) {
            CheckResult = uchNotAccessible;
            Message(
                QString(),
                QStringLiteral("K datům %1 přistupuje jiný program.").arg(QDir::toNativeSeparators(folder)));
            return;
        }
    }
    const int mode = CheckMode(Options);
    for (const QString &folder : std::as_const(Folders)) {
        // The same table name may occur in two folders and has to be announced again in the
        // second. The emptied m_currentFile also keeps a failure before the first table from being
        // reported under a table of the folder before.
        m_currentTable.clear();
        m_currentFile.clear();
        m_tableResult = 0;
        if (m_events)
            m_events->OnFolderStart(*this, folder);
        QCoreApplication::processEvents();
        bool stopped = false;
        try {
            // The checker reports back through OnCheckReport and OnCheckProgress of this item. A
            // stop arrives here as EAbort and ends the loop; after the other failures the next
            // folder is still checked. m_checkMemory is the same object for all folders of the
            // item.
            CheckDatabaseTables(*this, m_checkMemory, folder, false, mode, Options.PackTables);
        } catch (const EAbort &) {
            CheckState = usStopped;
            Message(QString(), QStringLiteral("Proces byl přerušen uživatelem"));
            stopped = true;
        } catch (const EDatabaseInUse &) {
            // Another program came to the folder after the test above (a station that opened a
            // table meanwhile): the data are not accessible, the run itself did not fail.
            CheckResult = uchNotAccessible;
            Message(
                QString(),
                QStringLiteral("K datům %1 přistupuje jiný program.").arg(QDir::toNativeSeparators(folder)));
        } catch (const std::exception &e) {
            qCWarning(lcMaintenance).noquote() << "table check of" << folder << "failed:" << MessageOf(e);
            CheckResult = uchSystemError;
            // The table in hand, when the failure came with one, and the engine's message.
            Message(m_currentFile, MessageOf(e));
        }
        // OnCheckReport adds a table's result only when the next table comes, so the last table of
        // the folder has to be added here. The maximum keeps a worse result of an earlier table.
        CheckResult = std::max(CheckResult, m_tableResult);
        if (m_events)
            m_events->OnFolderEnd(*this);
        QCoreApplication::processEvents();
        if (stopped)
            return;
    }
}

void TUdrzbaFirmaItem::Message(const QString &context, const QString &text) {
    if (m_events)
        m_events->OnMessage(*this, context, text);
}

// Receives each report of the checker and returns true to ask for a stop. A table is recognised by
// its name without extension and regardless of case, a file by the name with its extension, so a
// second file of one table changes m_currentFile but does not start a new table.
bool TUdrzbaFirmaItem::OnCheckReport(const TCallbackRecord &r) {
    const QString key = r.Table + r.Extension;
    if (r.Table.toUpper() != m_currentTable) {
        // The result of the table just left is added before it is zeroed; otherwise an intact
        // table after a damaged one would hide the damage.
        CheckResult = std::max(CheckResult, m_tableResult);
        m_currentTable = r.Table.toUpper();
        m_currentFile.clear();
        m_tableResult = 0;
        if (m_events)
            m_events->OnTableStart(*this, key);
    }
    bool stop = false;
    // Sets stop but never clears it, so a later call in the same report cannot cancel a stop
    // already asked for.
    const auto operation = [&](const QString &text) {
        if (m_events && m_events->OnOperation(*this, text))
            stop = true;
    };
    if (key != m_currentFile) {
        m_currentFile = key;
        operation(QString());
    }
    const auto report = [&](const QString &text) {
        // A damaged table left so (unrepairable, or protected) keeps the unit's calculations
        // from running on it.
        const bool damaged =
            (r.Phase == cpVerify && r.State == csReport && r.Code == checkcode::Unrepairable) ||
            r.Code == checkcode::Protected;
        // Any reported line lifts the table to at least 1, and 2 marks it as damaged. The maximum
        // keeps the 2 when further reports of the same table follow, while a table that only had
        // errors repaired stays at 1 and does not block the calculations.
        m_tableResult = std::max<quint8>(m_tableResult, damaged ? 2 : 1);
        Message(m_currentFile, text);
    };
    const QString zaznamu = QStringLiteral("záznamů");
    switch (r.Phase) {
    case cpVerify:
        if (r.State == csBegin)
            operation(QStringLiteral("Zjišťuji chyby ..."));
        else if (r.State == csReport && !r.Text.isEmpty()) {
            // The record count goes before the first report of the table only: report() lifts
            // m_tableResult from 0, so the condition does not hold again for this table. A
            // negative count is not shown.
            if (m_tableResult == 0 && r.RecordCount >= 0)
                report(QStringLiteral("%1: %2").arg(zaznamu).arg(r.RecordCount));
            report(r.Text);
        } else if (r.State == csEnd && r.Code != 0)
            report(r.Text);
        break;
    case cpRepair:
        if (r.State == csBegin)
            operation(QStringLiteral("Rekonstruuji ..."));
        else if (r.State == csEnd && !r.Text.isEmpty()) {
            // The count is added only when the text matches the checker's wording exactly, giving
            // for example "Chyby opraveny (záznamů: 120)"; if that wording changes, the text goes
            // out without the count.
            if (r.Text == QStringLiteral("Chyby opraveny") && r.RecordCount >= 0)
                report(QStringLiteral("%1 (%2: %3)").arg(r.Text, zaznamu).arg(r.RecordCount));
            else
                report(r.Text);
        }
        break;
    case cpPack:
        if (r.State == csBegin) {
            // The start of packing is not stopped: the stop takes effect at the next step.
            if (m_events) {
                m_events->OnOperation(*this, QStringLiteral("Komprimuji ..."));
                m_events->OnProgress(*this, 0, QStringLiteral("připojuji záznamy"));
            }
        } else if (r.State == csEnd && r.Code != 0)
            report(r.Text);
        break;
    case cpOrphans:
        if (r.State == csBegin)
            operation(QStringLiteral("Hledám nepřiřazené záznamy ..."));
        else if ((r.State == csReport && !r.Text.isEmpty()) || (r.State == csEnd && r.Code != 0))
            report(r.Text);
        break;
    default:
        break;
    }
    QCoreApplication::processEvents();
    return stop;
}

// A negative percentage is shown as 0. During verification a fixed text replaces the checker's
// own, and without an events object the check is not stopped from here.
bool TUdrzbaFirmaItem::OnCheckProgress(int source, int percent, const QString &text) {
    const QString shown = source == cpgVerify ? QStringLiteral("data tabulky") : text;
    const bool stop = m_events && m_events->OnProgress(*this, std::max(0, percent), shown);
    QCoreApplication::processEvents();
    return stop;
}

// Looks below the template root for the .DB file with the base name of the given table and returns
// its folder with a closing slash. The first file found wins; the result is empty when there is no
// template root or no such file.
QString TUdrzbaFirmaItem::TemplateFolder(const QString &tableFile, const QString &) {
    if (TemplateRoot.isEmpty())
        return {};
    QStringList found;
    FindFilesByMask(TemplateRoot, QFileInfo(tableFile).completeBaseName() + QStringLiteral(".DB"), true,
                    found);
    return found.isEmpty() ? QString() : QFileInfo(found.first()).absolutePath() + u'/';
}

void TUdrzbaFirmaItem::ReportError(const QString &text) {
    CheckResult = uchSystemError;
    Message(QString(), text);
}

// The counts start from zero here because EndDataCheck adds each section to them. As in the check,
// a stop stays usStopped and everything else ends as usFinished.
void TUdrzbaFirmaItem::CalcPhase() {
    CalcState = usRunning;
    WarningCount = ErrorCount = CriticalCount = 0;
    if (m_events)
        m_events->OnCalcPhaseStart(*this);
    QCoreApplication::processEvents();
    RunCalculations();
    if (CalcState == usRunning)
        CalcState = usFinished;
    if (m_events)
        m_events->OnCalcPhaseEnd(*this);
}

void TUdrzbaFirmaItem::RunCalculations() {
    CalcState = usRunning;
    const TDataModules &moduly = SystemApp().DataModules();
    // The modules run one after another in this order, and a failure in one does not keep the next
    // from running. Only a stop ends the loop, before the next module is started.
    for (TDataModuleKind kind :
         {TDataModuleKind::Lsys, TDataModuleKind::L, TDataModuleKind::C, TDataModuleKind::K}) {
        if (CalcState != usNotStarted && CalcState != usRunning)
            break;
        TdmAbs *modul = moduly.Module(kind);
        if (!modul)
            continue; // a module this program does not have
        try {
            // The module gets this item and reports its work in sections: BeginDataCheck, then
            // SetProgressTotal and StepProgress, then EndDataCheck.
            modul->RunMaintenance(this);
        } catch (const std::exception &e) {
            // A module's failure outside its sections: its open section still ends, so the next
            // module's sections are not refused.
            qCWarning(lcMaintenance).noquote() << "maintenance entry failed:" << MessageOf(e);
            // Inside an open section the failure joins the critical findings and is counted and
            // written with them; outside a section there is no list to take it, so it becomes a
            // system error with a message of its own.
            if (SectionOpen()) {
                m_critical->append(MessageOf(e));
                EndDataCheck();
            } else {
                CalcResult = ucrSystemError;
                if (m_events)
                    m_events->OnMessage(*this, QString(), MessageOf(e));
            }
        }
        if (SectionOpen()) { // a module that forgot to end its section
            CalcResult = ucrSystemError;
            EndDataCheck();
        }
    }
}

// Opens a section and lends the caller three empty lists to fill. The item keeps owning them and
// frees them in EndDataCheck, so the pointers must not be used after that. Sections do not nest:
// while one is open, the caller gets three null pointers and has to test them before adding a
// finding, and the open section goes on unchanged.
void TUdrzbaFirmaItem::BeginDataCheck(const QString &caption, QStringList *&warnings, QStringList *&errors,
                                      QStringList *&critical) {
    if (SectionOpen()) {
        warnings = errors = critical = nullptr;
        CalcResult = ucrSystemError;
        if (m_events)
            m_events->OnMessage(*this, QString(), QStringLiteral("Nebyla dokončena předchozí část údržby"));
        QCoreApplication::processEvents();
        return;
    }
    m_steps = 0;
    m_total = 0;
    m_sectionTimer.start();
    m_sectionCaption = caption;
    m_warnings = std::make_unique<QStringList>();
    m_errors = std::make_unique<QStringList>();
    m_critical = std::make_unique<QStringList>();
    warnings = m_warnings.get();
    errors = m_errors.get();
    critical = m_critical.get();
    if (m_events)
        m_events->OnSectionBegin(*this, caption);
    QCoreApplication::processEvents();
}

// Has to come after BeginDataCheck, which sets the total back to 0. True tells the module to leave
// its work; it should still end its section.
bool TUdrzbaFirmaItem::SetProgressTotal(const QString &text1, const QString &text2, int count) {
    m_total = count;
    if (m_events && m_events->OnSectionTotal(*this, text1, m_total, text2))
        CalcState = usStopped;
    QCoreApplication::processEvents();
    return CalcState == usFinished || CalcState == usStopped;
}

// Counts the steps itself and returns true when the module should leave off. A total of 2500 lets
// the window through at every 25th step, a total of 150 at every step; the lower bound of 1 also
// keeps a total of 0 from causing a division by zero.
bool TUdrzbaFirmaItem::StepProgress(const QString &text1, const QString &text2) {
    ++m_steps;
    if (m_events && m_events->OnSectionStep(*this, text1, m_steps, text2))
        CalcState = usStopped;
    // A section of many steps lets the window through about a hundred times.
    if (m_steps % std::max(1, m_total / 100) == 0)
        QCoreApplication::processEvents();
    return CalcState == usFinished || CalcState == usStopped;
}

// Closes the section and adds its findings to the totals of the run; without an open section it
// does nothing.
void TUdrzbaFirmaItem::EndDataCheck() {
    if (!SectionOpen())
        return;
    WarningCount += int(m_warnings->size());
    ErrorCount += int(m_errors->size());
    CriticalCount += int(m_critical->size());
    // A result already past the record verdicts (system error, data not available) stays.
    if (CalcResult < ucrSystemError) {
        // The maximum keeps the worst section: one with an error sets ucrErrors, and a later one
        // with warnings only does not lower it.
        if (!m_warnings->isEmpty())
            CalcResult = std::max<quint8>(CalcResult, ucrWarnings);
        if (!m_errors->isEmpty())
            CalcResult = std::max<quint8>(CalcResult, ucrErrors);
        if (!m_critical->isEmpty())
            CalcResult = std::max<quint8>(CalcResult, ucrCritical);
    }
    // The lists are taken out of the members before the event, so the section already counts as
    // closed while the handler and processEvents run. The local pointers keep them alive for the
    // handler and free them on return.
    const std::unique_ptr<QStringList> warnings = std::move(m_warnings), errors = std::move(m_errors),
                                       critical = std::move(m_critical);
    // The critical list goes before the errors, and all three lists have the same type, so swapped
    // arguments would compile.
    if (m_events)
        m_events->OnSectionEnd(*this, *warnings, m_sectionTimer.elapsed(), *critical, *errors);
    QCoreApplication::processEvents();
}

// True before the start, and during the run as long as no table is damaged or out of reach and no
// system error came. Critical record findings do not end it.
bool TUdrzbaFirmaItem::CanContinue() const {
    const int stav = OverallState();
    return stav == usNotStarted || (stav == usRunning && CheckResult < 2 && CalcResult < ucrSystemError);
}

// Shows the time stored at the end of Run, not a running clock, and is empty for an item that has
// not started.
QString TUdrzbaFirmaItem::ElapsedText() const {
    return OverallState() != usNotStarted ? FormatMilliseconds(quint32(Elapsed)) : QString();
}

TUdrzbaVerdikt TUdrzbaFirmaItem::Verdikt() const {
    return UdrzbaVerdikt(OverallState(), CheckResult, CalcResult, CriticalCount, ErrorCount, WarningCount);
}
