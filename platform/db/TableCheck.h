#pragma once
// The check and repair of table files for the data maintenance, over the table engine: the
// verification of a table, its rebuild from what its files still hold (new files beside the old
// ones, renamed over them), packing, and the highest value of its autoincrement field.

#include <QtCore/QString>

#include <optional>
#include <vector>

struct TTableProblem {
    QString Extension; // ".DB" or ".MB": the file the problem lies in
    int Code = 0;      // 0 to 255; none of them unrepairable (a rebuild mends each)
    QString Message;
};

struct TRebuildResult {
    qint64 Kept = 0;
    qint64 LostRecords = 0; // records of blocks that could not be read
    qint64 LostValues = 0;  // values that became blank
    qint64 Duplicates = 0;  // records left out for a primary key another one had
};

// Told how far a verification or a rebuild has come (0 to 100) now and then; true stops the
// work with EAbort.
class TTableCheckProgress {
public:
    virtual ~TTableCheckProgress() = default;
    virtual bool Step(int percent) = 0;
};

namespace tablecheck {

// The problems of the table (a .DB path); empty when every record, value and blob reads.
// EDBEngineError for a table that cannot be read at all, is encrypted or of another version.
std::vector<TTableProblem> VerifyTable(const QString &path, TTableCheckProgress *progress = nullptr);
// Rebuilds the table; workFolder takes the intermediate copy. EDBEngineError HeaderCorrupt
// (8961) when the header cannot describe the records; the table is untouched on any failure.
TRebuildResult RebuildTable(const QString &path, const QString &workFolder,
                            TTableCheckProgress *progress = nullptr);
// Whether a .DB file name is the new table of an interrupted rebuild (not a table of the data).
bool IsRebuildLeftover(const QString &fileName);
// Rewrites the table compactly (exclusive use needed).
void PackTable(const QString &path);
// The highest value of the table's first autoincrement field; nullopt without one or without
// records.
std::optional<qint64> MaxAutoIncValue(const QString &path);

// Protected tables (platform/paradox/Passwords.h): the checksum a protected table keeps for a
// password (0 for an empty one), and what a refused write of such a table says.
quint32 PasswordChecksum(const QString &password);
QString ProtectedTableNotWritten();

} // namespace tablecheck
