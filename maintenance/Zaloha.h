#pragma once
// Backup archives: the items the backup and restore wizards list (accounting units and the
// program's data groups), the files each item brings, the contents file "obsah.ini", the
// per-unit files "firma<ID>.ini", the zip comment, and the building of one archive.
//
// Stored paths: a file under the program's root is stored relative to it, anything else with
// its whole path; in both the folder is lower-cased and the file name keeps its case, with "/"
// between folders ("data/<unit>/ldata/s/LFirmaUc.db"). "obsah.ini" and the per-unit files lie
// at the root of the archive. Lock files, temporary files and "~" copies are never stored.
//
// An archive is written beside its target and renamed over it only when complete, so a
// failed or stopped build leaves no half archive.

#include "platform/core/Exceptions.h"
#include "platform/core/TDateTime.h"
#include "system/PrgParam.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class TBoFirma;
class TDirTreeHold;
struct TZipEntry;
struct TFolderHolder;
namespace vfs {
class FileSystem;
}

// The program items' codes, in the order in which the wizards list them.
enum TZalohaCode {
    zcSestavy = 10,
    zcSeznamyProgramu = 20,
    zcSystemoveTabulky = 40,
    zcPohledyAFiltry = 50,
    zcUzivatelskaNastaveni = 60
};
inline constexpr std::array<int, 5> kZalohaProgramCodes = {60, 10, 50, 20, 40};
inline constexpr int kMaxZipFiles = 32767;
// The tables of the common lists (item 20) in the local global folder; in the shared one the
// calendar, and the VAT rates, which a backup leaves out but a restore brings back when an
// archive holds them.
inline const QStringList kZalohaSeznamyL = {QStringLiteral("GOBCE"), QStringLiteral("GBANKY"),
                                            QStringLiteral("GPRAVFRM"), QStringLiteral("GSVATKY")};
inline const QStringList kZalohaSeznamyS = {QStringLiteral("GKALEND")};
inline const QStringList kObnovaSeznamyS = {QStringLiteral("GKALEND"), QStringLiteral("GDPH")};

// The caption of a program item ("změněné sestavy", ...); empty for an unknown code.
QString ZalohaProgramCaption(int code);
// The data group whose stamps of use and backup the item has.
TDataGroup ZalohaDataGroup(int code);

// One line of the item list of both wizards.
class TZalohaItem {
public:
    explicit TZalohaItem(QString caption);
    virtual ~TZalohaItem();

    qint32 FirmaID = -1;
    int Code = -1;
    QString Caption;

    virtual QString LDir() const { return {}; }
    virtual QString SDir() const { return {}; }
    virtual bool IsFirma() const { return FirmaID >= 0; }
    bool IsFirmaID(qint32 id) const { return IsFirma() && id == FirmaID; }
    bool IsProgramCode(int code) const { return IsProgram() && code == Code; }
    virtual bool IsProgram() const { return Code >= 0; }
};

// The items of the archive being built (not owned).
using TZalohaList = std::vector<TZalohaItem *>;

// An item of the backup wizard: a unit (with its business object, not owned) or a program item.
class TArchivaceItem : public TZalohaItem {
public:
    // A unit's item: its designation, ID and stamps.
    explicit TArchivaceItem(TBoFirma *firma);
    // A program item of the code, with the stamps of its data group.
    explicit TArchivaceItem(int code);

    TBoFirma *Firma() const { return m_firma; }
    TDateTime KdyPouziti;
    TDateTime KdyZaloha;
    // A unit's folders held against every table opening from the check before its backup to the
    // end of its archive (HoldUnitFolders), and its main bank account for the per-unit file, read
    // before they were held.
    std::shared_ptr<TDirTreeHold> Drzeni;
    std::optional<QString> HlavniBaUcet;

    QString LDir() const override;
    QString SDir() const override;
    bool IsFirma() const override;

private:
    TBoFirma *m_firma = nullptr;
};

// Never backed up, or (a unit) used later than the backup interval after its last backup.
bool NeedsBackup(const TArchivaceItem &item);
// Appends the item's files; with index files every file of its tables, else ".db" and ".mb".
void ItemFiles(const TArchivaceItem &item, bool withIndexes, QStringList &files);
// Stamps the item's last backup: a unit in its register row, a program item in the program
// parameters.
void StampBackup(TArchivaceItem &item, TDateTime when);
QString ContentsSection(const TZalohaItem &item);
QString FirmaIniName(const TZalohaItem &item);
// The path a file is stored under in an archive.
QString ZalohaStoredPath(const QString &file);
// Whether the file is never stored (lock, temporary and "~" files).
bool ZalohaExcluded(const QString &fileName);
// Whether the file is a table's data file (".db"): what a unit's backup must hold.
bool ZalohaTableFile(const QString &fileName);

// What a build reports and asks on its way; the wizard shows it.
class TZalohaEvents {
public:
    virtual ~TZalohaEvents() = default;
    virtual void Label(const QString &text, const QString &hint) = 0;
    virtual void SetProgress(int position, int maximum) = 0;
    // One step further; the window processes its messages. True when the user asked to stop.
    virtual bool Step() = 0;
    // True when the user asked to stop (asked while the archive is written).
    virtual bool StopRequested() = 0;
    // Before each rename or removal that swaps restored data in: where a crash may fall.
    virtual void PredZmenou() {}
    // The bytes free on the disk of the folder (of its nearest existing parent).
    virtual qint64 VolneMisto(const QString &folder);
    // The file system the parts of a backup are written, synced, renamed and deleted through:
    // the real one (a test puts one in between that fails or stops at a chosen call).
    virtual vfs::FileSystem &Disk();
};

struct TZalohaOptions {
    bool VcetneIndexu = false;
    // The compression slider, 1 to 9: level 10 minus it.
    int Komprese = 1;
    // The user's note for the zip comment (the placeholder text counts as none).
    QString Poznamka;
    // For the message on too many files: whether separate files are on, and the captions.
    bool SamostatneSoubory = false;
    QString SamostatneSouboryCaption;
    QString VcetneIndexuCaption;
    QString NastaveniCaption;
    // Blocks: the archive cut into parts of PrvniBlok kB, then DalsiBlok kB (Bloky).
    bool Bloky = false;
    int PrvniBlok = 1423;
    int DalsiBlok = 1423;
    // A target on a removable drive: the parts copied medium by medium and read back to check
    // them (KontrolaZapisu), the first medium asked for too (PrvniDisketa); without the check the
    // archive is spread over the media.
    bool KontrolaZapisu = false;
    bool PrvniDisketa = true;
};

inline const QString kZalohaPoznamkaPlaceholder = QStringLiteral("<zde můžete napsat vlastní poznámku>");

// Too many files for one archive; the message says what to change.
class ETooManyFilesForZip : public Exception {
public:
    using Exception::Exception;
};

// Remembers and closes every open dataset of the data modules while it lives, so that the
// engine holds no table of the folders being copied; opens them again when it goes.
class TZalohaTabulky {
public:
    TZalohaTabulky();
    ~TZalohaTabulky();
    TZalohaTabulky(const TZalohaTabulky &) = delete;
    TZalohaTabulky &operator=(const TZalohaTabulky &) = delete;

private:
    bool m_saved = false;
};

// Holds the unit's folders (its local data folder and its data folder, with their subfolders)
// until item.Drzeni goes: no table opens there meanwhile, here or at another station (an opening
// is refused naming the backup), so the archive takes each table as one committed state and all
// of them as one moment. What the archive reads through the unit's tables (its main bank account)
// is read first; once held, every commit that a station killed in its middle left in them is
// finished or undone as the table's opening would (Exception naming the unit and the table when
// one cannot be, nothing held then). The folder in use when a table there is open or another
// backup or restore holds it (nothing held then; what keeps it in `holder`, when given); empty
// when held, also when the item holds them already.
QString HoldUnitFolders(TArchivaceItem &item, TFolderHolder *holder = nullptr);
// Raises Exception naming what the unit's data lack of their whole set of tables ("Data %s
// nejsou úplná, chybí v nich složka CDATA/S."), or "Data %s nebyla nalezena." when none of its
// table folders is there: such a backup would not bring the unit back whole.
void CheckUnitTables(const TArchivaceItem &item);

// Raises EUserRefused when the user logged on may not back the items up: without the backup's
// right ("Zálohování dat"), or for a unit he may not back up (TKrokJednotky::Zaloha: not open to
// him, or an agenda of it he may not read). Nothing is held or written then.
void CheckBackupRights(const TZalohaList &items);
// The folders of the program data and of the ticked items checked before a backup, after the
// rights (CheckBackupRights): raises
// Exception "Data %s jsou používána." for a folder another program uses, naming the backup or the
// restore and its user for a unit's folder another one holds ("Data ve složce %s právě zálohuje
// uživatel %s; ..."), and, for a unit whose data are not whole, what CheckUnitTables raises. Each
// unit's folders are held from their check on (HoldUnitFolders); the caller gives them back when
// its archive is done.
void CheckBackupData(const TZalohaList &items, TZalohaEvents &events);

// The zip comment of the items.
QString ArchiveComment(const TZalohaList &items, const QString &poznamka);
// Writes "obsah.ini" and the per-unit files of the items into the folder; their paths go to
// `written`.
void WriteContents(const QString &folder, const TZalohaList &items, bool withIndexes, QStringList &written,
                   TZalohaEvents &events);
// Copies the files of the entries that belong to tables among them (the files of each entry's
// ".db" of their name and folder) into `folder`, under their stored paths, while each of those
// tables lies on the disk as one committed state and no other station writes it
// (SharedTable::withFilesStill): a station saving meanwhile waits for these copies only. The
// entries then take the copies. EInOutError naming a file that cannot be copied.
void CopyTablesStill(std::vector<TZipEntry> &entries, const QString &folder);
// The message of an archive with too many files.
QString TooManyFilesMessage(const QString &archive, int count, const TZalohaOptions &options);

// Builds one archive of the items, refused first as CheckBackupRights refuses. False when the
// user did not want an existing archive
// overwritten, stopped the build (told "Uživatel přerušil zálohování.") or the archive would
// hold too many files (told why). Any other error passes on (a unit whose folders are in use or
// whose data are not whole among them). On success every item is stamped as backed up now.
// Each unit's folders are held (HoldUnitFolders, unless the item holds them already) until its
// archive is written, and given back then, also on a failure. The tables of a program item, which
// other stations keep using, are copied aside at one moment while no station writes them
// (CopyTablesStill), and the archive takes those copies.
//
// In parts (blocks, a removable target) the archive is built whole in a folder of the private
// work folder first and then cut into parts beside the target, spread over removable media or
// copied to them with the write check (ZalohaDily.h); a stop while copying makes it false ("Záloha
// nebyla vytvořena."), a stop while checking leaves it true ("Kontrola zápisu na diskety nebyla
// dokončena.").
bool BuildArchive(const QString &archive, const TZalohaList &items, const TZalohaOptions &options,
                  TZalohaEvents &events, const QString &caption);
