#pragma once
// Verification and rebuild of a damaged table, for the data maintenance.
//
// verifyTable reads a table the way every program reads it (the header, the block chain,
// every value of every record and every blob) and lists what it cannot read. salvageTable
// takes every record it still can from a table the engine refuses to open (counts of the
// header that disagree with the blocks, a broken chain, damaged values or blobs) and writes
// them into a new table beside the old one, which then takes the old one's place (Table::
// moveTable): a rebuild that fails leaves the table as it was.

#include <QtCore/QString>

#include <vector>

namespace px {

// Codes of the findings of a verification (0 to 255, none of them unrepairable: each is
// mended by a rebuild).
namespace verifycode {
constexpr int Header = 3; // the header or its counts disagree with the file
constexpr int Chain = 7;  // the block chain is broken, or a block holds an impossible count
constexpr int Value = 10; // a stored value that no write can have made
constexpr int Blob = 13;  // a memo or blob that cannot be read from the .MB
} // namespace verifycode

// Told how far a verification or a rebuild has come (0 to 100), now and then; true stops the
// work with EAbort (a rebuild stopped leaves the table as it was).
class SalvageProgress {
public:
    virtual ~SalvageProgress() = default;
    virtual bool step(int percent) = 0;
};

struct VerifyProblem {
    QString extension; // ".DB" or ".MB": the file the problem lies in
    int code = 0;
    QString message;
};

// The problems of the table at `path` (a .DB); empty when the whole table reads. Raises only
// when the file cannot be read at all (missing, no permission), and for an encrypted table or
// one of a format version the engine does not read.
std::vector<VerifyProblem> verifyTable(const QString &path, SalvageProgress *progress = nullptr);

struct SalvageResult {
    qint64 kept = 0;        // records written into the new table
    qint64 lostRecords = 0; // records of blocks that could not be read
    qint64 lostValues = 0;  // values (blobs included) that became blank
    qint64 duplicates = 0;  // records left out because another one had their primary key
};

// Rebuilds the table at `path` from what its files still hold; `workFolder` takes the
// intermediate copy and must be a folder of the program's own. The secondary index definitions
// stay. Raises EDBEngineError HeaderCorrupt when the header itself cannot describe the records
// (a new header is needed first); any failure leaves the table's files untouched.
SalvageResult salvageTable(const QString &path, const QString &workFolder,
                           SalvageProgress *progress = nullptr);

// Whether a .DB file name is the new table of a rebuild that was interrupted before it took the
// old table's place (the old table is whole then; the next rebuild replaces the leftover).
bool isRebuildLeftover(const QString &fileName);

} // namespace px
