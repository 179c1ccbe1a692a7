#pragma once
// The check and repair of the Paradox tables of one data folder: the validity file's version
// byte, the verification of every table (header, blocks, values, blobs) and its rebuild when it
// is damaged, a header put in from an intact copy of the table when even the rebuild cannot read
// it, the autoincrement generator, records without their master record by the folder's
// "OCHECK.INI" and, on request, packing. Every step is told to the caller through one report
// record; the caller's answer can stop the run (EAbort).
//
// Repairs never leave a table half done: a rebuild writes the new table beside the old one and
// renames it over (a failure leaves the old files as they were), a header put in from a template
// is taken back when the table still cannot be repaired.

#include "platform/core/Exceptions.h"

#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <bitset>
#include <vector>

// One report of the check.
struct TCallbackRecord {
    qint16 Percent = 0;      // progress over the folder
    quint8 Phase = 0;        // 0 verification, 1 repair, 2 packing, 3 orphan records
    quint8 State = 0;        // 0 a step begins, 1 a problem or result, 2 a step ends
    qint32 RecordCount = -1; // records by the table's header; -1 when it could not be read
    QString Drive;           // the mount point's part of the path; empty on Linux
    QString Folder;          // folder of the file, with a trailing "/"
    QString Table;           // name without extension
    QString Extension;       // ".DB", or the file a verification row names
    qint16 Code = 0;
    QString Text;
    double Date = 0; // modification date (whole days)
    double Time = 0; // modification time (fraction of a day)

    void Clear();
};

enum TCheckPhase : quint8 { cpVerify = 0, cpRepair = 1, cpPack = 2, cpOrphans = 3 };
enum TCheckState : quint8 { csBegin = 0, csReport = 1, csEnd = 2 };

// Modes of the check.
enum TCheckMode : int { cmCheckOnly = 0, cmRepair = 1, cmRebuildAll = 2, cmRebuildWithoutVerify = 3 };

// Progress sources (the client data of the report callbacks).
enum TCheckProgress : int { cpgVerify = 0, cpgRebuild = 1, cpgScan = 2, cpgPack = 3 };

// Result codes of the check itself (the rest are the engine's error codes, or 39 for an error
// without one).
namespace checkcode {
constexpr int Unrepairable = 200;
constexpr int ValVersion = 201;
constexpr int AutoInc = 202;
constexpr int Orphans = 203;
constexpr int UnsupportedVersion = 204;
// A protected table (read only): a repair it needs is not made (205); a step that would write
// a sound one (a rebuild of every table, orphans' deletion, packing) is left out, or the table
// is skipped for want of its password (206).
constexpr int Protected = 205;
constexpr int ProtectedNotWritten = 206;
constexpr int NoHeader = 21;
constexpr int NoCode = 39;
constexpr int HeaderRebuildFailed = 8961; // the engine's "corrupt header"
constexpr int InvalidFieldName = 10038;
} // namespace checkcode

// What the check asks of its caller (the maintenance item).
class TCheckTablesCallbacks {
public:
    virtual ~TCheckTablesCallbacks() = default;
    // A report; true stops the run.
    virtual bool OnCheckReport(const TCallbackRecord &record) = 0;
    // Progress of a long step (source: TCheckProgress); true stops the run.
    virtual bool OnCheckProgress(int source, int percent, const QString &text) = 0;
    // A folder holding an intact table of the same name as `tableFile` (with a trailing "/"),
    // or empty.
    virtual QString TemplateFolder(const QString &tableFile, const QString &errorText) = 0;
    // A fault of the run that the check cannot report through a table (an unusable template).
    virtual void ReportError(const QString &text) = 0;
};

// An orphan record found and not deleted: a detail whose master is one is an orphan too.
struct TPendingOrphan {
    QString Table; // upper case
    QStringList KeyFields;
    QVariantList KeyValues;
    int Generation = 0;
};

// What the check keeps from one folder's check to the next: the orphans left, and the folder.
class TTableCheckMemory {
public:
    // Same folder as last time: a new generation; another one starts afresh.
    void BeginFolder(const QString &folder);
    int Generation() const { return m_generation; }
    // The entry of an orphan, or null.
    TPendingOrphan *Find(const QString &table, const QVariantList &key);
    void Add(const QString &table, const QStringList &keyFields, const QVariantList &key);
    int PendingCount() const { return int(m_pending.size()); }

private:
    QString m_folder;
    int m_generation = 0;
    std::vector<TPendingOrphan> m_pending;
};

// Error-code sets of the verification rows.
bool IsUnrepairableCode(int code);
bool IsPackRepairableCode(int code);
bool IsIndexHeaderCode(int code);

// What one row of the verification means for the repair.
struct TVerifyRowVerdict {
    bool FormattedMemo = false; // code 96: the row is skipped, the table cannot be rebuilt
    bool BadIndexFile = false;  // an index file name the rebuild would damage
    QString DiscardFile;        // a file to empty before the rebuild (relative to the table)
    bool ReplaceIndexHeader = false;
};
TVerifyRowVerdict ClassifyVerifyRow(int code, const QString &extension);

// Checks the tables of a folder (or of an alias's folder). tableName: only that table (a file
// name with or without ".DB"), empty for all. Raises EDatabaseInUse for a folder in use,
// EDatabaseError "Databáze neobsahuje tabulky Paradoxu" for a folder without tables, EAbort
// when the caller stops the run, and passes a wrong orphan rule on.
void CheckDatabaseTables(TCheckTablesCallbacks &owner, TTableCheckMemory &memory, const QString &database,
                         bool isAlias, int mode, bool pack, const QString &tableName = QString());

// Records of `tableName` in `folder` without their master record by the rules of `rulesFile`
// ("OCHECK.INI"); deleted unless the mode is cmCheckOnly. Wrong rules raise EDatabaseError.
void CheckOrphans(TCheckTablesCallbacks &owner, TTableCheckMemory &memory, const QString &folder,
                  const QString &tableName, const QString &rulesFile, int mode, int &removed, int &found);
