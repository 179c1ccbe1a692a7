/*
 * Checks the Paradox tables of one folder and, as the mode allows, repairs them, corrects their
 * auto-increment counters, handles records without a master and packs them. CheckDatabaseTables
 * collects the table files and hands them to a FolderCheck, which takes each through one pass, or
 * a second one after a damaged header was replaced from a template. The steps of a pass talk
 * through shared flags and a set of error codes: a later step runs only while the table counts as
 * verified and good. Reports and progress go to the caller's callbacks, and an answer of true from
 * either raises EAbort, which ends the whole run. TTableCheckMemory outlives the run, so that
 * orphans left in one table can make orphans of their own details.
 */
#include "maintenance/CheckDatabaseTables.h"

#include "lib/DataSetUtils.h"
#include "lib/EngineSettings.h"
#include "lib/IniFiles.h"
#include "maintenance/Logging.h"
#include "maintenance/PxHeader.h"
#include "maintenance/TablePasswords.h"
#include "platform/core/TDateTime.h"
#include "platform/db/TField.h"
#include "platform/db/TSession.h"
#include "platform/db/TTable.h"
#include "platform/db/TableCheck.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

void TCallbackRecord::Clear() {
    *this = TCallbackRecord();
}

// ---- what the check keeps between folders ------------------------------------------------------

void TTableCheckMemory::BeginFolder(const QString &folder) {
    // The path is made absolute and cleaned, so "data" and "./data/" count as the same folder;
    // symbolic links are not resolved.
    const QString canonical = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // Another check of the same folder keeps the remembered orphans and only raises the
    // generation. Entries of an earlier generation can then still mark details as orphans, yet are
    // counted anew.
    if (canonical == m_folder && m_generation > 0) {
        ++m_generation;
        return;
    }
    // Orphans are remembered by table name and key without the folder, so those of another folder
    // must go, or a table of the same name would match them.
    m_pending.clear();
    m_generation = 1;
    m_folder = canonical;
}

// A linear search by exact table name and key values; callers pass the name in upper case. The
// result points into the list itself and is meant to be used before the next Add changes that
// list.
TPendingOrphan *TTableCheckMemory::Find(const QString &table, const QVariantList &key) {
    for (TPendingOrphan &p : m_pending)
        if (p.Table == table && p.KeyValues == key)
            return &p;
    return nullptr;
}

// Keeps one entry per record: a known one is only stamped with the current generation, which tells
// CheckOrphans that this run has counted it already.
void TTableCheckMemory::Add(const QString &table, const QStringList &keyFields, const QVariantList &key) {
    if (TPendingOrphan *p = Find(table, key)) {
        p->Generation = m_generation;
        return;
    }
    m_pending.push_back({table, keyFields, key, m_generation});
}

// ---- the verification rows ----------------------------------------------------------------------

namespace {
// A single one of these codes among a table's rows clears m_repairable, and the repair step then
// refuses the table instead of rebuilding it.
constexpr int kUnrepairableCodes[] = {1, 8, 14, 18, 63, 77, 78, 79, 80, 81, 82, 83, 84, 95};
// These codes have a meaning of their own only on a row for an index file; ClassifyVerifyRow tests
// the extension together with them.
constexpr int kIndexHeaderCodes[] = {2, 4, 5, 6, 9, 11, 12, 19, 21, 29, 45, 57, 58, 64, 68, 69};
} // namespace

bool IsUnrepairableCode(int code) {
    return std::find(std::begin(kUnrepairableCodes), std::end(kUnrepairableCodes), code) !=
           std::end(kUnrepairableCodes);
}

// Damage that packing alone puts right. Pass packs instead of rebuilding only when every code
// found is one of these four.
bool IsPackRepairableCode(int code) {
    return code == 28 || code == 30 || code == 37 || code == 55;
}

bool IsIndexHeaderCode(int code) {
    return std::find(std::begin(kIndexHeaderCodes), std::end(kIndexHeaderCodes), code) !=
           std::end(kIndexHeaderCodes);
}

// Sorts one verification row by its code and the extension of the file it concerns. The two early
// returns matter: a formatted memo or a foreign index file gets no other mark, and Pass then
// leaves the row out of the table's error codes.
TVerifyRowVerdict ClassifyVerifyRow(int code, const QString &extension) {
    TVerifyRowVerdict v;
    if (code == 96) {
        v.FormattedMemo = true;
        return v;
    }
    const bool indexFile = extension.size() >= 2 && extension[1].toUpper() == u'X';
    if (indexFile) {
        // A secondary index is ".X" and two characters, the second of them 0 to F (a composite
        // one "G" and a digit); anything else there is a file the rebuild would overwrite.
        const QString number = extension.mid(2);
        // 48 and 70 are the character codes of "0" and "F". ".XG3" leaves "G3", whose second
        // character is 51, and passes; ".XLS" leaves "LS" with 83 and is marked as a file that is
        // no index.
        if (number.size() < 2 || number[1].unicode() < 48 || number[1].unicode() > 70) {
            v.BadIndexFile = true;
            return v;
        }
    }
    if (code == 15)
        v.DiscardFile = QStringLiteral(".PX");
    else if (code == 16 && extension.size() >= 2) {
        // The companion of a secondary index has the same name with Y for X, so ".XG0" gives
        // ".YG0".
        QString y = extension;
        y[1] = u'Y';
        v.DiscardFile = y;
    }
    v.ReplaceIndexHeader = indexFile && IsIndexHeaderCode(code);
    return v;
}

// ---- the check of a folder ----------------------------------------------------------------------

namespace {

const QString kUnsupported = QStringLiteral("Nepodporovaná verze Paradoxu (%1)");
const QString kCannotCheck = QStringLiteral("Nemohu zkontrolovat tabulku: ");
const QString kInvalidDatabase = QStringLiteral("Musíte zadat platnou databázi");

// Lets a table be named with or without its extension, in any letter case: "Orders.db" and
// "Orders" both give "Orders".
QString WithoutDbExtension(const QString &name) {
    return name.endsWith(QStringLiteral(".DB"), Qt::CaseInsensitive) ? name.left(name.size() - 3) : name;
}

// The file of another extension beside a table (an existing one in any letter case, else the
// spelling of the table's extension).
QString Beside(const QString &tablePath, const QString &extension) {
    // The folder is listed and compared without regard to case because file names are case
    // sensitive on Linux: ORDERS.DB may have its validity file as orders.val.
    const QFileInfo info(tablePath);
    const QString wanted = info.completeBaseName() + extension;
    const QDir dir = info.dir();
    for (const QString &name : dir.entryList(QDir::Files))
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    // With no such file on disk the whole name follows the case of the table's suffix: for
    // orders.db and ".VAL" it is orders.val.
    return dir.filePath(info.suffix() == info.suffix().toLower() ? wanted.toLower() : wanted);
}

// The engine's message, or 39 with the message of another exception.
struct Failure {
    // Zero stands for success; Pass tests the code, not the message, to learn whether a step
    // failed.
    int code = 0;
    QString message;
};

Failure FailureOf(const std::exception &e) {
    // An engine error that carries code 0 gets NoCode instead, since a 0 would be taken for
    // success by the callers.
    if (const auto *engine = dynamic_cast<const EDBEngineError *>(&e))
        return {engine->ErrorCode() != 0 ? engine->ErrorCode() : checkcode::NoCode, engine->Message()};
    return {checkcode::NoCode, MessageOf(e)};
}

// Splits a list of names at ";", dropping empty pieces.
QStringList SplitNames(const QString &text) {
    // Names are trimmed and blank ones dropped: "KOD; ;ROK " gives KOD and ROK. CheckOrphans
    // compares the counts of two such lists afterwards.
    QStringList out;
    for (const QString &piece : text.split(u';', Qt::SkipEmptyParts))
        if (!piece.trimmed().isEmpty())
            out << piece.trimmed();
    return out;
}

// The progress of a long step of the table engine, told to the caller as the given source.
class StepTo : public TTableCheckProgress {
public:
    StepTo(TCheckTablesCallbacks &owner, int source) : m_owner(owner), m_source(source) {}
    // The owner's answer is handed to the engine unchanged. The catch blocks around the engine
    // calls let an EAbort through, so that a stop is not reported as a failed table.
    bool Step(int percent) override { return m_owner.OnCheckProgress(m_source, percent, QString()); }

private:
    TCheckTablesCallbacks &m_owner;
    int m_source;
};

// The run over one folder. The flags, codes and header are set anew by each pass; the table count,
// the template folder and the kept header bytes last longer, and the members must not be reset
// together.
class FolderCheck {
public:
    FolderCheck(TCheckTablesCallbacks &owner, TTableCheckMemory &memory, QString folder, int mode, bool pack)
        : m_owner(owner), m_memory(memory), m_folder(std::move(folder)), m_mode(mode), m_pack(pack) {}

    void Run(const QStringList &tables);

private:
    void CheckTable(const QString &path);
    // A protected table's password from the run's cache, else asked for; false when the user
    // skips the table (reported). The user's end of the run raises EAbort.
    bool Unlock(const QString &path);
    // Reports a step that would write the protected table in hand: `needed` when the table is
    // damaged and stays so.
    void ReportNotWritten(quint8 phase, quint8 state, bool needed);
    // One pass of the check; true when it must start again (a header was put in).
    bool Pass(const QString &path);
    void Report(quint8 phase, quint8 state, int code = 0, const QString &text = QString());
    void ReportRow(const TTableProblem &row, const QString &path);
    bool ReplaceHeader(const QString &path, const QString &errorText);
    void RestoreHeader();
    void CheckAutoInc(const QString &path);
    void CheckOrphanRules(const QString &path);
    void Pack(const QString &path);
    void FillRecord(TCallbackRecord &record, const QString &path) const;

    TCheckTablesCallbacks &m_owner;
    TTableCheckMemory &m_memory;
    QString m_folder;
    int m_mode;
    bool m_pack;
    // The folder that last supplied a usable header. Later damaged tables of the run try it
    // without asking the user again.
    QString m_templateFolder;
    // Working space for the rebuilds, removed with this object, also when an exception ends the
    // run.
    QTemporaryDir m_work;
    // Set only when the folder has an OCHECK.INI; without it the orphan step is left out for all
    // tables.
    std::optional<TExIniFile> m_rules;

    // The table in hand.
    int m_number = 0;
    int m_count = 0;
    // m_record carries the reports on the table itself from step to step; m_row is a copy for a
    // single finding, so that another file's name and date do not leak into the later reports.
    TCallbackRecord m_record, m_row;
    // Empty when the header could not be read. Pass takes that as a damaged header, so every use
    // needs a test first.
    std::optional<T_PxHeader> m_header;
    // m_verified says that the check could be carried out, m_good that no damage is outstanding. A
    // table can be verified and not good (damage found), and the steps after the repair need both.
    bool m_verified = false, m_good = false, m_repairable = false, m_errorsFound = false;
    bool m_protected = false; // read only: the engine writes no protected table
    // Reset by Run for each table, not by Pass, so that the second pass knows a template's header
    // is in place and does not ask for another one.
    bool m_tableHeaderReplaced = false;
    QByteArray m_replacedHeader; // the table's own header bytes while a template's stand in
    // The error codes of the current pass, each kept once however many rows carry it; they decide
    // between packing, rebuilding and refusing.
    std::bitset<256> m_codes;
    QString m_errorText;
};

void FolderCheck::FillRecord(TCallbackRecord &record, const QString &path) const {
    const QFileInfo info(path);
    record.Drive.clear();
    record.Folder = info.absolutePath() + u'/';
    record.Table = info.completeBaseName();
    record.Extension = u'.' + info.suffix();
    const QDateTime modified = info.lastModified();
    // The whole part of a TDateTime counts days and the fraction is the time of day: 45000.75
    // gives Date 45000 and Time 0.75, which is 18:00.
    const double stamp = TDateTime::fromQDateTime(modified).value();
    record.Date = std::floor(stamp);
    record.Time = stamp - record.Date;
    // The place of the table in the run, not the progress within it: table 3 of 8 gives 37.5,
    // rounded to 38. The lower bound of 1 avoids a division by zero.
    record.Percent = qint16(std::lround(m_number * 100.0 / std::max(1, m_count)));
}

// Every report of a step goes through here and may throw EAbort, so state that later code relies
// on has to be consistent before the call.
void FolderCheck::Report(quint8 phase, quint8 state, int code, const QString &text) {
    m_record.Phase = phase;
    m_record.State = state;
    m_record.Code = qint16(code);
    m_record.Text = text;
    if (m_owner.OnCheckReport(m_record))
        throw EAbort();
}

// Reports one row of the verification under the file it concerns, which may be an index beside the
// table.
void FolderCheck::ReportRow(const TTableProblem &row, const QString &path) {
    m_row = m_record;
    // Takes date, time and folder from the file found on disk; the extension is then set back to
    // the spelling the engine gave in the row.
    FillRecord(m_row, Beside(path, row.Extension));
    m_row.Extension = row.Extension;
    m_row.Phase = cpVerify;
    m_row.State = csReport;
    m_row.Code = qint16(row.Code);
    m_row.Text = row.Message;
    if (m_owner.OnCheckReport(m_row))
        throw EAbort();
}

void FolderCheck::Run(const QStringList &tables) {
    m_count = int(tables.size());
    // The rules lie in the checked folder itself, with one section per detail table.
    const QString rulesFile = QDir(m_folder).filePath(QStringLiteral("OCHECK.INI"));
    if (QFileInfo::exists(rulesFile))
        m_rules.emplace(rulesFile);
    for (const QString &table : tables) {
        ++m_number;
        m_tableHeaderReplaced = false;
        CheckTable(table);
    }
}

void FolderCheck::CheckTable(const QString &path) {
    // Runs at most twice: a pass returns true only after putting in a template's header, and
    // m_tableHeaderReplaced keeps the second pass from doing so again.
    while (Pass(path)) {
    }
    // A successful repair empties these bytes. If some are left, the template's header did not
    // help, and the table gets its own back.
    if (!m_replacedHeader.isEmpty())
        RestoreHeader();
    m_header.reset();
}

// Needs m_header, whose checksum identifies the password; the table's name is used only to ask the
// user. An entry in the cache is enough, and a newly given password is added before the table is
// opened by the engine.
bool FolderCheck::Unlock(const QString &path) {
    const quint32 checksum = m_header->PasswordChecksum();
    TTablePasswords &passwords = TablePasswords();
    QString keySet;
    if (passwords.Find(checksum, keySet))
        return true;
    QString password;
    if (!passwords.AskTablePassword(QFileInfo(path).completeBaseName(), checksum, keySet, password)) {
        Report(
            cpVerify, csEnd, checkcode::ProtectedNotWritten,
            QStringLiteral("Tabulka je chráněna heslem; heslo nebylo zadáno, tabulka nebyla zkontrolována."));
        return false;
    }
    passwords.AddTablePassword(keySet, password);
    return true;
}

void FolderCheck::ReportNotWritten(quint8 phase, quint8 state, bool needed) {
    Report(phase, state, needed ? checkcode::Protected : checkcode::ProtectedNotWritten,
           tablecheck::ProtectedTableNotWritten());
}

// Takes the table through header, password, validity file, verification, repair, auto-increment
// counter, orphans and packing, in that order, because each step relies on what the former ones
// left. False means the table is finished, whether sound, repaired or given up.
bool FolderCheck::Pass(const QString &path) {
    // The pass starts from a sound table and the steps take that back. When a protected table's
    // validity file is wrong, verification is skipped but m_verified stays true, so that the
    // repair step still runs and reports the table as not written.
    m_verified = true;
    m_protected = false;
    m_good = true;
    m_repairable = true;
    m_errorsFound = false;
    m_codes.reset();
    m_errorText.clear();
    m_record.Clear();
    m_row.Clear();
    FillRecord(m_record, path);
    m_header.reset();
    // An unreadable header does not end the pass: m_header stays empty, and the verification step
    // below turns that into a finding that can be repaired.
    try {
        m_header.emplace(path);
        m_record.RecordCount = m_row.RecordCount = m_header->RecordCount();
    } catch (const EInvalidHeader &) {
    }
    Report(cpVerify, csBegin);
    if (m_header) {
        if (m_header->Version() < 40) {
            Report(cpVerify, csEnd, checkcode::UnsupportedVersion,
                   kCannotCheck + kUnsupported.arg(QDir::toNativeSeparators(path)));
            return false;
        }
        // A protected table is checked with its password and read only: every repair, the
        // orphans' deletion and packing are left out and reported.
        m_protected = m_header->PasswordChecksum() != 0;
        if (m_protected && !Unlock(path))
            return false;
        const QString val = Beside(path, QStringLiteral(".VAL"));
        // Having no validity file is normal. One that cannot be opened is logged, and the check
        // goes on without comparing it.
        QFile valFile(val);
        if (valFile.exists() && !valFile.open(QIODevice::ReadWrite))
            qCWarning(lcMaintenance).noquote()
                << "validity file" << val << "not read:" << valFile.errorString();
        if (valFile.isOpen()) {
            char first = 0;
            // The first byte of the validity file has to equal the one kept in the table's header;
            // a mismatch means that the two files do not belong together.
            if (valFile.getChar(&first) && quint8(first) != m_header->ValByte()) {
                m_good = false;
                Report(cpVerify, csReport, checkcode::ValVersion, QStringLiteral("Chybná verze VAL souboru"));
                // A protected table's validity file stays; the repair step reports it.
                if (m_mode != cmCheckOnly && !m_protected) {
                    Report(cpRepair, csBegin);
                    const char byte = char(m_header->ValByte());
                    // Just the one byte at the start is rewritten. A failure here is not caught in
                    // the run, so it ends the check of the whole folder and not of this table
                    // alone.
                    if (!valFile.seek(0) || valFile.write(&byte, 1) != 1 || !valFile.flush())
                        throw EInOutError(QStringLiteral("Soubor %1 nelze opravit: %2")
                                              .arg(QDir::toNativeSeparators(val), valFile.errorString()));
                    // Mended, so the verification below, which needs m_good, is not skipped.
                    m_good = true;
                    Report(cpRepair, csEnd, 0, QStringLiteral("VAL soubor opraven"));
                }
            }
        }
    }
    Report(cpVerify, csBegin);

    bool formattedMemo = false;
    QString badIndexFile;
    QStringList discard;
    if (m_good) {
        int result = 0;
        QString message;
        std::vector<TTableProblem> rows;
        if (m_owner.OnCheckProgress(cpgVerify, 0, QString()))
            throw EAbort();
        // Without a header the engine is not called and the missing header itself is the error. In
        // cmRebuildWithoutVerify an unprotected table takes neither branch: it has no rows, counts
        // as verified and good, and is rebuilt because of the mode.
        if (!m_header)
            m_errorsFound = true;
        else if (m_mode != cmRebuildWithoutVerify || m_protected) { // a protected one is not rebuilt
            try {
                StepTo verifying(m_owner, cpgVerify);
                rows = tablecheck::VerifyTable(path, &verifying);
                m_errorsFound = !rows.empty();
            } catch (const EAbort &) {
                throw;
            } catch (const std::exception &e) {
                // The check itself failed, which is different from finding damage: the non-zero
                // result clears m_verified, and repair, counter, orphans and packing are all left
                // out.
                const Failure f = FailureOf(e);
                result = f.code;
                message = f.message;
            }
        }
        m_verified = result == 0;
        if (!m_verified)
            Report(cpVerify, csEnd, result, kCannotCheck + message);
        else
            Report(cpVerify, csEnd);
        if (!m_verified)
            m_good = false;
        else if (m_errorsFound) {
            m_good = false;
            if (m_header) {
                for (const TTableProblem &row : rows) {
                    const TVerifyRowVerdict v = ClassifyVerifyRow(row.Code, row.Extension);
                    if (v.FormattedMemo) {
                        // Remembered but neither reported nor added to the codes. It is no damage
                        // in itself and matters only if a rebuild is wanted, which it then
                        // prevents.
                        formattedMemo = true;
                        continue;
                    }
                    if (v.BadIndexFile) {
                        badIndexFile = QFileInfo(path).completeBaseName() + row.Extension;
                        continue;
                    }
                    // std::bitset throws for a position outside its size, so a code that does not
                    // fit is reported below but not kept.
                    if (row.Code >= 0 && row.Code < 256)
                        m_codes.set(std::size_t(row.Code));
                    // Only noted for now; the files are emptied right before a rebuild, so a plain
                    // check or a pack leaves them alone.
                    if (!v.DiscardFile.isEmpty())
                        discard << Beside(path, v.DiscardFile);
                    ReportRow(row, path);
                }
            } else {
                // There is no row from the engine to report, so the finding is made from the
                // table's own record.
                m_row = m_record;
                m_codes.set(checkcode::NoHeader);
                m_row.Phase = cpVerify;
                m_row.State = csReport;
                m_row.Code = checkcode::NoHeader;
                m_row.Text = QStringLiteral("Hlavička tabulky je poškozená");
                m_errorText = m_row.Text;
                if (m_owner.OnCheckReport(m_row))
                    throw EAbort();
            }
            // All rows were set aside, for example a lone formatted memo (code 96): the table is
            // sound after all, and the later steps may run.
            if (m_codes.none())
                m_good = true;
        }
        // A header put in from another copy of the table describes its fields, not its blocks:
        // the table is rebuilt from what the blocks hold.
        if (m_verified && m_tableHeaderReplaced) {
            m_codes.set(checkcode::NoHeader);
            m_good = false;
        }
        for (int code = 0; code < 256; ++code)
            if (m_codes.test(std::size_t(code)) && IsUnrepairableCode(code))
                m_repairable = false;
    }

    if (m_verified) {
        // cmCheckOnly never repairs and cmRepair does so only for a damaged table; any other mode
        // brings even a sound table to the repair.
        const bool repair = !(m_mode == cmCheckOnly || (m_mode == cmRepair && m_good));
        if (repair && m_protected)
            ReportNotWritten(cpRepair, csEnd, !m_good); // a sound table goes on to the next steps
        else if (repair) {
            Report(cpRepair, csBegin);
            // Refused before the engine packs or rebuilds anything, so that the data stay as they
            // were found. The return also skips the remaining steps.
            if (!m_repairable) {
                Report(cpVerify, csReport, checkcode::Unrepairable,
                       QStringLiteral("Vyskytly se neopravitelné chyby. Obnovte data ze zálohy"));
                return false;
            }
            // Starts false without codes, so a sound table in a rebuilding mode is rebuilt, not
            // just packed. Codes 28 and 37 together lead to a pack; 28 with 2 leads to a rebuild.
            bool onlyPack = m_codes.any();
            for (int code = 0; code < 256; ++code)
                if (m_codes.test(std::size_t(code)) && !IsPackRepairableCode(code))
                    onlyPack = false;
            Failure failure;
            TRebuildResult salvage;
            try {
                if (onlyPack)
                    tablecheck::PackTable(path);
                else {
                    // Both obstacles are raised as exceptions so that the handler below reports
                    // them like any failed repair. They stand in the rebuild branch because a pack
                    // is not held up by them.
                    if (formattedMemo)
                        throw EDatabaseError(QStringLiteral("Nemohu rekonstruovat formátované memo"));
                    if (!badIndexFile.isEmpty())
                        throw EDatabaseError(
                            QStringLiteral("Oprava by poškodila soubor %1 - odstraňte prosím %1 a spusťte "
                                           "program znovu.")
                                .arg(badIndexFile));
                    if (m_owner.OnCheckProgress(cpgRebuild, 0, QString()))
                        throw EAbort();
                    // Index files of other programs are derived data: an emptied one is made anew.
                    for (const QString &file : discard)
                        if (QFileInfo::exists(file))
                            QFile(file).resize(0);
                    StepTo rebuilding(m_owner, cpgRebuild);
                    // Returns the counts of lost records, cleared values and duplicates, which the
                    // success report below shows when any of them is not zero.
                    salvage = tablecheck::RebuildTable(path, m_work.path(), &rebuilding);
                    if (m_owner.OnCheckProgress(cpgRebuild, 100, QString()))
                        throw EAbort();
                }
            } catch (const EAbort &) {
                throw;
            } catch (const std::exception &e) {
                failure = FailureOf(e);
            }
            if (failure.code == 0) {
                try {
                    // The repair rewrote the file, so the header is read anew. CheckAutoInc later
                    // writes from this object and would otherwise put old values back into the
                    // table.
                    m_header.emplace(path);
                    m_record.RecordCount = m_row.RecordCount = m_header->RecordCount();
                } catch (const EInvalidHeader &) {
                    // A header still unreadable after the repair counts as a failed one, with the
                    // code that lets a template's header be tried.
                    m_header.reset();
                    failure = {checkcode::HeaderRebuildFailed, QStringLiteral("invalid header")};
                }
            }
            m_good = failure.code == 0;
            if (!m_good) {
                Report(cpRepair, csEnd, failure.code,
                       QStringLiteral("Nemohu opravit tabulku: ") + failure.message);
                // A template is tried for these two failures only, and once per table. On success
                // the pass starts again from the beginning, since verification and rebuild have to
                // work with the new header.
                if ((failure.code == checkcode::HeaderRebuildFailed ||
                     failure.code == checkcode::InvalidFieldName) &&
                    !m_tableHeaderReplaced && ReplaceHeader(path, failure.message)) {
                    Report(cpRepair, csEnd, 0, QStringLiteral("Hlavička tabulky úspěšně nahrazena"));
                    m_tableHeaderReplaced = true;
                    return true;
                }
            } else {
                // The repair is done: the table's own header is not wanted back.
                m_replacedHeader.clear();
                // Without codes the table was rebuilt only because the mode asked for it, and no
                // errors are claimed to be mended.
                if (m_codes.any()) {
                    if (salvage.LostRecords || salvage.LostValues || salvage.Duplicates)
                        Report(cpRepair, csEnd, 0,
                               QStringLiteral("Chyby opraveny; ztracené záznamy: %1, vymazané hodnoty: %2, "
                                              "vynechané záznamy s duplicitním klíčem: %3")
                                   .arg(salvage.LostRecords)
                                   .arg(salvage.LostValues)
                                   .arg(salvage.Duplicates));
                    else
                        Report(cpRepair, csEnd, 0, QStringLiteral("Chyby opraveny"));
                } else
                    Report(cpRepair, csEnd);
            }
        }
    }

    // CheckAutoInc can clear m_good, which is why the orphan and pack steps test it again.
    if (m_verified && m_good)
        CheckAutoInc(path);
    // A table with no first master rule in its section has nothing to be compared with and is not
    // opened for it.
    if (m_verified && m_good && m_rules &&
        !m_rules->ReadString(QFileInfo(path).completeBaseName(), QStringLiteral("MASTER1"), QString())
             .isEmpty())
        CheckOrphanRules(path);
    if (m_verified && m_good && m_pack)
        Pack(path);
    return false;
}

// Puts the header of the same table from another folder over the damaged one. False leaves the
// table file as it was; the caller then gives up on the repair.
bool FolderCheck::ReplaceHeader(const QString &path, const QString &errorText) {
    QString folder = m_templateFolder;
    if (folder.isEmpty())
        folder = m_owner.TemplateFolder(path, errorText);
    // No folder was given, so the table stays unrepaired without a further error message.
    if (folder.isEmpty())
        return false;
    if (!QFileInfo(folder).isDir()) {
        m_owner.ReportError(kInvalidDatabase);
        return false;
    }
    const QString templatePath = QDir(folder).filePath(QFileInfo(path).fileName());
    const QString templateFile = Session().FindTableFile(templatePath);
    // The canonical paths also see through links, so the damaged table cannot serve as its own
    // template.
    if (templateFile.isEmpty() ||
        QFileInfo(templateFile).canonicalFilePath() == QFileInfo(path).canonicalFilePath()) {
        m_owner.ReportError(kInvalidDatabase);
        return false;
    }
    QFile source(templateFile);
    QByteArray bytes;
    // A template that cannot be read leaves the bytes empty and is refused by the length test
    // below.
    if (source.open(QIODevice::ReadOnly))
        bytes = source.read(2048);
    const QString shown = QDir::toNativeSeparators(templateFile);
    if (bytes.size() < 2048 || quint8(bytes[57]) <= 4) {
        m_owner.ReportError(kUnsupported.arg(shown));
        return false;
    }
    // The word is stored low byte first: bytes 00 and 08 give 0x0800, that is 2048. Another size
    // is refused because exactly 2048 bytes are exchanged, and the blocks behind them must not
    // shift.
    if (quint16(quint8(bytes[2]) | (quint8(bytes[3]) << 8)) != 2048) {
        m_owner.ReportError(QStringLiteral("Nesprávná velikost hlavičky (%1)").arg(shown));
        return false;
    }
    const int type = quint8(bytes[4]);
    // Leaves the types 0, 2, 3, 5, 6 and 8 as tables whose header can be used.
    if (type == 1 || type == 4 || type == 7 || type >= 9) {
        m_owner.ReportError(QStringLiteral("Soubor %1 není tabulka Paradoxu").arg(shown));
        return false;
    }
    // The damaged file gets the template's header through a copy renamed over it; its own
    // header is kept to be put back should the table still not be repaired.
    QFile damaged(path);
    if (!damaged.open(QIODevice::ReadOnly)) {
        qCWarning(lcMaintenance).noquote() << "header of" << path << "not replaced:" << damaged.errorString();
        return false;
    }
    QByteArray content = damaged.readAll();
    damaged.close();
    // Taken before any padding, so a file shorter than a header gives back just the bytes it had.
    const QByteArray own = content.left(2048);
    // A file cut off within its header is filled with zeros first: one of 700 bytes grows to 2048,
    // so that the replacement covers a whole header.
    if (content.size() < 2048)
        content.resize(2048, '\0');
    content.replace(0, 2048, bytes);
    // The copy is written beside the table so that the rename stays within one file system; until
    // then the table itself is untouched, and a failed write costs only the copy.
    const QString staged = path + QStringLiteral(".hdr");
    QFile out(staged);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(content) != content.size() ||
        !out.flush()) {
        qCWarning(lcMaintenance).noquote() << "header of" << path << "not replaced:" << out.errorString();
        QFile::remove(staged);
        return false;
    }
    out.close();
    if (std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(path).constData()) != 0) {
        qCWarning(lcMaintenance).noquote() << "header of" << path << "not replaced: the copy was not renamed";
        QFile::remove(staged);
        return false;
    }
    // Bytes already kept are not overwritten, since the file could by then begin with a template's
    // header instead of its own.
    if (m_replacedHeader.isEmpty())
        m_replacedHeader = own;
    // Remembered only after success, so a folder that did not serve is not tried again for the
    // next table; the owner is asked instead.
    m_templateFolder = folder;
    return true;
}

// Puts the table's own bytes back over the start of the file and leaves the rest alone. The path
// is joined from the record of the last pass: "/data/", "ORDERS" and ".DB".
void FolderCheck::RestoreHeader() {
    const QString path = m_record.Folder + m_record.Table + m_record.Extension;
    QFile file(path);
    // Opened for reading and writing because Qt empties a file that is opened for writing alone.
    if (!file.open(QIODevice::ReadWrite) || file.write(m_replacedHeader) != m_replacedHeader.size())
        qCWarning(lcMaintenance).noquote()
            << "the header of" << path << "could not be put back:" << file.errorString();
    // Cleared even when writing failed; otherwise the bytes would be written into the next table
    // of the run.
    m_replacedHeader.clear();
}

// Compares the counter in the header with the greatest value present in the table. A counter that
// lags behind would hand out values that already exist.
void FolderCheck::CheckAutoInc(const QString &path) {
    Report(cpVerify, csBegin);
    std::optional<qint64> maximum;
    try {
        if (m_owner.OnCheckProgress(cpgScan, 0, QString()))
            throw EAbort();
        maximum = tablecheck::MaxAutoIncValue(path);
        Report(cpVerify, csEnd);
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        const Failure f = FailureOf(e);
        Report(cpVerify, csEnd, f.code, QStringLiteral("Nemohu otevřít tabulku: ") + f.message);
        // The table could not be read through, so the orphan check and packing are skipped as
        // well.
        m_good = false;
        return;
    }
    const bool found = maximum.has_value();
    // A counter ahead of the records is normal, as deleted records leave gaps: 120 with a greatest
    // value of 118 passes, while 100 with 118 is reported and set to 118.
    if (!found || !m_header || qint64(m_header->AutoIncValue()) >= *maximum)
        return;
    Report(cpVerify, csReport, checkcode::AutoInc, QStringLiteral("Porušený generátor autoinkrementů"));
    m_good = false;
    if (m_mode == cmCheckOnly)
        return;
    if (m_protected) {
        ReportNotWritten(cpRepair, csEnd, true);
        return;
    }
    Report(cpRepair, csBegin);
    // The counter takes the greatest value in use, not the one after it, which is the same state
    // the comparison above accepts as sound.
    m_header->SetAutoIncValue(quint32(*maximum));
    m_header->Write(path, T_PxHeader::phBase);
    m_good = true;
    Report(cpRepair, csEnd, 0, QStringLiteral("Generátor autoinkrementů opraven"));
}

// Runs the rules for one table and words the outcome. It leaves m_good alone, so packing still
// follows when orphans remain or the search failed.
void FolderCheck::CheckOrphanRules(const QString &path) {
    Report(cpOrphans, csBegin);
    int removed = 0, found = 0;
    // Only engine errors are turned into a report. An invalid rule is raised as a plain
    // EDatabaseError and ends the run of the folder.
    try {
        // In a protected table the orphans are only counted.
        CheckOrphans(m_owner, m_memory, m_folder, QFileInfo(path).completeBaseName(), m_rules->FileName(),
                     m_protected ? int(cmCheckOnly) : m_mode, removed, found);
    } catch (const EDBEngineError &e) {
        Report(cpOrphans, csEnd, e.ErrorCode(),
               QStringLiteral("Nemohu zjistit nepřiřazené záznamy:") + e.Message());
        return;
    }
    if (found > 0) {
        Report(cpOrphans, csReport, checkcode::Orphans,
               QStringLiteral("Tabulka obsahuje nepřiřazené záznamy (celkem %1)").arg(found));
        // With 5 found and 3 removed the partial text appears. With none removed, the reason
        // depends on whether the table is protected or the deletions failed; a check without
        // repair adds nothing.
        if (removed > 0)
            Report(cpOrphans, csReport, checkcode::Orphans,
                   removed == found
                       ? QStringLiteral("Všechny nepřiřazené záznamy odstraněny")
                       : QStringLiteral("Odstraněno %1 nepřiřazených záznamů. Některé nepřiřazené "
                                        "záznamy nebyly vymazány.")
                             .arg(removed));
        else if (m_mode != cmCheckOnly && m_protected)
            ReportNotWritten(cpOrphans, csReport, false);
        else if (m_mode != cmCheckOnly)
            Report(cpOrphans, csReport, checkcode::Orphans,
                   QStringLiteral("Nepřiřazené záznamy nelze vymazat"));
    }
    Report(cpOrphans, csEnd);
}

// The last step of a pass, so a failure is reported and has no effect on any flag.
void FolderCheck::Pack(const QString &path) {
    if (m_protected) {
        ReportNotWritten(cpPack, csEnd, false);
        return;
    }
    Report(cpPack, csBegin);
    try {
        if (m_owner.OnCheckProgress(cpgPack, 0, QString()))
            throw EAbort();
        tablecheck::PackTable(path);
        if (m_owner.OnCheckProgress(cpgPack, 100, QString()))
            throw EAbort();
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        const Failure f = FailureOf(e);
        Report(cpPack, csEnd, f.code, QStringLiteral("Nemohu zkomprimovat tabulku: ") + f.message);
        return;
    }
    Report(cpPack, csEnd);
}

} // namespace

void CheckDatabaseTables(TCheckTablesCallbacks &owner, TTableCheckMemory &memory, const QString &database,
                         bool isAlias, int mode, bool pack, const QString &tableName) {
    const QString folder = isAlias ? GetAliasPath(database) : database;
    // Stands before the memory is touched and before any table is opened, because the check opens
    // and rewrites the files directly.
    CheckDatabaseNotInUse(folder);
    memory.BeginFolder(folder);
    QStringList tables;
    const QDir dir(folder);
    // A single table may be named with or without ".DB". One that is not found leaves the list
    // empty and ends in the same error as a folder without tables.
    if (!tableName.isEmpty()) {
        const QString file =
            Session().FindTableFile(dir.filePath(WithoutDbExtension(tableName) + QStringLiteral(".DB")));
        if (!file.isEmpty())
            tables << file;
    } else {
        // The order by name also decides when orphans become known: a detail that sorts before its
        // master is checked before the master's own orphans are remembered. Another run on the
        // same folder with the same memory catches those.
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase))
            if (name.endsWith(QStringLiteral(".DB"), Qt::CaseInsensitive) &&
                !tablecheck::IsRebuildLeftover(name))
                tables << dir.filePath(name);
    }
    if (tables.isEmpty())
        throw EDatabaseError(QStringLiteral("Databáze neobsahuje tabulky Paradoxu"));
    FolderCheck(owner, memory, folder, mode, pack).Run(tables);
}

// ---- records without their master --------------------------------------------------------------

namespace {

// The separator follows every value so that "AB", "C" and "A", "BC" give different texts.
// Comparing text also lets a number match across field types, as 5 reads "5" in both.
QString KeyText(const QVariantList &values) {
    QString text;
    for (const QVariant &v : values)
        text += v.toString() + QChar(0x1F);
    return text;
}

[[noreturn]] void InvalidRule(const QString &rulesFile, const QString &table, const QString &master,
                              const QString &masterFields, const QString &detailFields) {
    throw EDatabaseError(
        QStringLiteral("Invalid file %1 for detail %2: \rMaster=%3\rMaster fields=%4\rDetail fields=%5")
            .arg(QFileInfo(rulesFile).fileName(), table, master, masterFields, detailFields));
}

} // namespace

// Takes the rules of the table one by one: the linking values of the master are loaded into a
// hash, then the detail is walked once against it. Orphans are deleted unless the mode only
// checks, and those that stay are remembered. Both counts cover all rules together.
void CheckOrphans(TCheckTablesCallbacks &owner, TTableCheckMemory &memory, const QString &folder,
                  const QString &tableName, const QString &rulesFile, int mode, int &removed, int &found) {
    removed = found = 0;
    const TExIniFile rules(rulesFile);
    const QDir dir(folder);
    TTable detail;
    detail.SetDatabaseName(folder);
    detail.SetTableName(
        QFileInfo(Session().FindTableFile(dir.filePath(tableName + QStringLiteral(".DB")))).fileName());
    // Exclusive access keeps other users from changing records during the walk; it is set, like
    // the read-only state, before the table is opened.
    detail.SetExclusive(true);
    detail.SetReadOnly(mode == cmCheckOnly);
    QStringList keyFields;
    // The memory compares names exactly, so upper case is used for details and masters alike,
    // whatever the spelling in the rules or on disk.
    const QString upper = tableName.toUpper();
    // Rules are numbered from 1 and the first incomplete one ends the list: with MASTER1 and
    // MASTER3 but no MASTER2, only the first is applied.
    for (int n = 1;; ++n) {
        const QString master = rules.ReadString(tableName, QStringLiteral("MASTER%1").arg(n), QString());
        const QString masterFieldText =
            rules.ReadString(tableName, QStringLiteral("MFIELDS%1").arg(n), QString());
        const QString detailFieldText =
            rules.ReadString(tableName, QStringLiteral("DFIELDS%1").arg(n), QString());
        if (master.isEmpty() || masterFieldText.isEmpty() || detailFieldText.isEmpty())
            break;
        // Opened with the first complete rule and kept open for the following ones, so the key
        // fields are collected once.
        if (!detail.Active()) {
            detail.Open();
            if (detail.RecordCount() == 0)
                break;
            for (int i = 0; i < detail.IndexFieldCount(); ++i)
                keyFields << detail.IndexFields(i)->FieldName();
            // Without a primary key a record could not be recognised again in the memory, neither
            // to count it once nor to find the details that hang on it.
            if (keyFields.isEmpty())
                throw EDatabaseError(
                    QStringLiteral("Orphans detection/removal requires primary index (table %1)")
                        .arg(tableName));
        }
        const QStringList masterFields = SplitNames(masterFieldText);
        const QStringList detailFields = SplitNames(detailFieldText);
        // The two lists are paired by position, so "KOD;ROK" with "CISLO;ROK" links KOD to CISLO
        // and ROK to ROK; lists of different length have no such pairing.
        if (masterFields.isEmpty() || masterFields.size() != detailFields.size())
            InvalidRule(rulesFile, tableName, master, masterFieldText, detailFieldText);
        // A path in the rule is dropped: the master is looked for in the checked folder, with or
        // without its extension in the rule.
        const QString masterName = WithoutDbExtension(QFileInfo(master).completeBaseName());
        const QString masterFile = Session().FindTableFile(dir.filePath(masterName + QStringLiteral(".DB")));
        TTable masterTable;
        masterTable.SetDatabaseName(folder);
        masterTable.SetTableName(QFileInfo(masterFile).fileName());
        masterTable.SetReadOnly(true);
        // Why the master does not open goes to the log only; the test below then rejects the rule
        // for a missing and an unopenable master alike.
        try {
            if (!masterFile.isEmpty())
                masterTable.Open();
        } catch (const std::exception &e) {
            qCWarning(lcMaintenance).noquote() << "master" << masterFile << "does not open:" << MessageOf(e);
        }
        if (!masterTable.Active())
            InvalidRule(rulesFile, tableName, master, masterFieldText, detailFieldText);
        std::vector<TField *> masterColumns, detailColumns, masterKey, detailKey;
        for (int i = 0; i < masterFields.size(); ++i) {
            TField *m = masterTable.FindField(masterFields[i]);
            TField *d = detail.FindField(detailFields[i]);
            if (!m || !d)
                InvalidRule(rulesFile, tableName, master, masterFieldText, detailFieldText);
            masterColumns.push_back(m);
            detailColumns.push_back(d);
        }
        for (int i = 0; i < masterTable.IndexFieldCount(); ++i)
            masterKey.push_back(masterTable.IndexFields(i));
        for (const QString &name : keyFields)
            detailKey.push_back(detail.FieldByName(name));
        // The masters by their linking values, each with its primary key (the first of equal ones
        // in key order, as a key search finds it).
        const QString masterUpper = masterName.toUpper();
        QHash<QString, QVariantList> masters;
        for (masterTable.First(); !masterTable.Eof(); masterTable.Next()) {
            QVariantList linking, key;
            for (TField *f : masterColumns)
                linking << f->Value();
            for (TField *f : masterKey)
                key << f->Value();
            const QString text = KeyText(linking);
            if (!masters.contains(text))
                masters.insert(text, key);
        }
        // The hash holds all that is needed, so the master can be closed before the walk. After
        // this only the number of its key fields is used, not the field pointers.
        masterTable.Close();
        // Taken before anything is deleted, so the percentage rises evenly: record 50 of 200 is
        // 25, even if some of the 50 are gone by then. It starts over with every rule.
        const qint64 total = detail.RecordCount();
        qint64 done = 0;
        for (detail.First(); !detail.Eof();) {
            ++done;
            if (owner.OnCheckProgress(cpgScan, total < 1 ? 100 : int(std::lround(done * 100.0 / total)),
                                      QString()))
                throw EAbort();
            QVariantList linking, key;
            for (TField *f : detailColumns)
                linking << f->Value();
            for (TField *f : detailKey)
                key << f->Value();
            const auto hit = masters.constFind(KeyText(linking));
            // A record is an orphan without a master, and also when its master is itself a
            // remembered orphan that was not deleted. An order line thus follows its order when
            // the order's customer is missing. A master without a key cannot be looked up and
            // counts as present.
            const bool orphan =
                hit == masters.constEnd() || (!masterKey.empty() && memory.Find(masterUpper, *hit));
            bool deleted = false;
            if (orphan) {
                TPendingOrphan *known = memory.Find(upper, key);
                // A record that fails two rules is counted once, as the first one stamped it with
                // the current generation. An entry from an earlier run is counted and tried again.
                if (!known || known->Generation != memory.Generation()) {
                    ++found;
                    if (mode != cmCheckOnly) {
                        try {
                            detail.Delete();
                            // Set only after Delete returned, so a record that could not be
                            // deleted is remembered below and stepped over, and the walk cannot
                            // stay on it forever.
                            deleted = true;
                            ++removed;
                        } catch (const std::exception &e) {
                            qCWarning(lcMaintenance).noquote()
                                << "orphan of" << tableName << "stays:" << MessageOf(e);
                        }
                    }
                    if (!deleted)
                        memory.Add(upper, keyFields, key);
                }
            }
            // A deleted record's place is taken by the next one.
            if (!deleted)
                detail.Next();
        }
    }
    detail.Close();
    if (owner.OnCheckProgress(cpgScan, 0, QString()))
        throw EAbort();
}
