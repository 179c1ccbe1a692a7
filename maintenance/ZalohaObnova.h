#pragma once
// Reading a backup archive back: its contents file and per-unit files, the check that it was
// made by this program version, the items it holds, and the restore of program items and of
// units.
//
// Nothing is replaced before the archive has been read whole: loading checks every entry's
// CRC and refuses an archive with an entry that would land outside its target folder or two
// entries of one name. A unit, and the program items, are unpacked beside their targets and
// swapped in only once complete, through a mark that lets the next start finish or undo a run
// that ended halfway (TObnovaZnacka); the old data go only after the swap.

#include "lib/EngineSettings.h"
#include "maintenance/Zaloha.h"
#include "platform/core/ZipReader.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TBoFirma;
class TFolderHold;
class TBoFirmy;

// An item of the restore wizard: a unit of the archive (with where and how it is restored) or
// a program item.
class TObnovaItem : public TZalohaItem {
public:
    explicit TObnovaItem(QString caption) : TZalohaItem(std::move(caption)) {}

    QString Adresar;    // the unit's folder name in its per-unit file
    QString LocalBase;  // stored folder of its local data ("data/<folder>")
    QString SharedBase; // stored folder of its shared data
    QString FirmaIni;   // its per-unit file, unpacked

    // Decisions of the restore.
    bool Nova = false;
    QString NoveOznaceni;
    bool Prepsat = false;
    // The registered unit an overwrite replaces (found by what identifies the archive's unit).
    qint32 ExistID = 0;
    QString ExistDataDir;
    QString ExistLocalDir;
    QString Cil; // the target folder name
    bool Sdilena = false;
    bool ZmenaMista = false;
    // The unit's folders held against every table opening from the in-use test to the end of
    // its restore.
    std::shared_ptr<TDirTreeHold> Drzeni;

    QString LDir() const override;
    QString SDir() const override;
};

// The mark of a restore, in the station's local data folder: written (synced) before anything is
// unpacked, naming each target that gets unpacked data beside it (target + ".obnova~") and each
// one that only goes; marked complete (synced) once all is unpacked, before the first rename.
// Each target then goes aside (target + ".puvodni~"), its unpacked data take its name, the
// unit's register row is saved, the old data are deleted and the mark goes last. A mark left
// by a run that ended halfway is finished when complete, else undone, by the next start or
// restore of this station, unless its run still holds its lock file (the mark's name with
// ".lck"). Whatever lies at those names beside a target that no mark names is never deleted: the
// restore is refused. Format: UTF-8 lines "VARNEL-OBNOVA 1", then "key=value" with the value
// percent-encoded (stav=rozbaluje|hotovo; cil=<path> and smazat=<path>, repeated, in order;
// for a unit firma.ini, firma.archiv, firma.oznaceni, firma.adresar, firma.sdilena, for a unit
// overwritten firma.id and for a unit made new firma.tvurce; for a restored user list uzivatele=1
// and stanice), then "konec". A mark without firma.id (an older run's) names the unit it
// overwrote by its designation.
class TObnovaZnacka {
public:
    struct TPresun {
        QString Cil;
        bool Rozbaleno = true; // unpacked beside; else the target only goes
    };
    QString Soubor;
    std::vector<TPresun> Presuny;
    bool Hotovo = false;
    // A unit's register row: its per-unit file (a copy beside the mark), its section, the
    // designation, the folder name and the network flag.
    QString FirmaIni;
    int FirmaArchiv = -1;
    QString Oznaceni;
    QString Adresar;
    bool Sdilena = false;
    // The registered unit overwritten (0: a unit made new).
    qint32 FirmaID = 0;
    // The user who made the unit new, who gets it once it is registered (0: an existing unit).
    qint32 Tvurce = 0;
    // A restored user list, with the station identifier it brings.
    bool SeznamUzivatelu = false;
    QString IdStanice;

    // Written beside, synced and renamed into place.
    void Zapis();
    // Nothing for a missing or incomplete file.
    static std::optional<TObnovaZnacka> Nacti(const QString &soubor);
    QString Zamek() const;
    // Holds the lock file while this run works on the mark; false while another run holds it.
    bool Drz();
    // Swaps every target, saves the register row (`registr`), deletes the old data and the
    // mark. Idempotent: a run cut short anywhere is finished by calling it again. EInOutError
    // when a rename fails (Vrat then puts the old data back).
    void Dokonci(const std::function<void()> &registr, TZalohaEvents *events);
    // Puts back what was swapped, deletes the unpacked data and the mark.
    void Vrat();

private:
    void Odstran(TZalohaEvents *events);
    // Kept in a pointer so that the mark stays movable.
    std::shared_ptr<TFolderHold> m_zamek;
};

// Finishes or undoes the restores whose marks lie in this station's folders and whose runs
// are gone (see TObnovaZnacka), and removes what such a run wrote before its mark was in place
// (the mark half written, a unit's register data copied beside it). What a killed backup in
// parts left is finished where its parts lie (DokonciPreruseneZalohy).
void DokonciPreruseneObnovy();

// Why the user logged on may not restore the item's unit into `firma`: over a registered unit
// TKrokJednotky::Obnova ("Obnova dat", the unit open to him, and "bez omezení" on each of its
// agendas, as deleting its records by typing asks); into a new unit (not registered yet)
// TKrokJednotky::ObnovaNova ("Obnova dat" and "založit" on the units manager), the new unit then
// his. Either way an archive of a unit of this data (ArchivedUnit) other than `firma` is restored
// only for a user who may take its books (TKrokJednotky::Kopie). Empty when he may.
QString UnitRestoreRefusal(const TBoFirma &firma, const TObnovaItem &item);
// The registered unit (of any station) the item's unit is, by what identifies it: the ID and the
// folder name its per-unit file records, as every archive does. Null when it is no unit of this
// data (deleted since, or an archive of other data).
std::unique_ptr<TBoFirma> ArchivedUnit(const TObnovaItem &item);

// The message of an archive of another version.
QString JinaVerzeMessage(const QString &verzeArchivu);

class TZalohaArchiv {
public:
    // Opens the archive, checks every entry and unpacks "obsah.ini" and the per-unit files
    // into the folder (emptied first). EInOutError with a Czech message for a missing,
    // damaged, truncated or foreign archive, or one with an unsafe entry.
    TZalohaArchiv(const QString &archive, const QString &tempFolder);
    ~TZalohaArchiv();

    const QString &FileName() const { return m_fileName; }
    QString Comment() const { return m_zip->Comment(); }
    // "major.minor" of the program that made it.
    const QString &Verze() const { return m_verze; }
    bool StejnaVerze() const;
    bool VcetneIndexu() const { return m_vcetneIndexu; }
    const QString &IdStanice() const { return m_idStanice; }
    // The units in the order of the contents file, then the program items in list order;
    // empty for an archive of another version.
    std::vector<std::unique_ptr<TObnovaItem>> &Items() { return m_items; }
    const TZipReader &Zip() const { return *m_zip; }

    // Why the user logged on may not restore the program items of the codes from this archive: the
    // restore's own right ("Obnova dat"), then as the typed change of what each replaces asks: the
    // list of units and users brings rights (102
    // on the users manager), the changed reports need 102 on the reports manager, and each common
    // list the archive holds the rights to replace it (TdmG::NahradaSeznamuRefusal). Empty when he
    // may.
    QString ProgramItemsRestoreRefusal(const QList<int> &codes) const;

    // Restores the program items of the codes (the user settings first, then the rest once
    // their folders are free). Refused first (EUserRefused) by ProgramItemsRestoreRefusal. Every
    // user's settings file, views and filters come back only for who may change users (102 on the
    // users manager); anyone else gets back his own settings file, his own views (in place of
    // those he has now, each under a number no other view has) and his named views' filter files,
    // and every other user's stay as they are.
    // False, with inUse set and "Data %s jsou používána." shown, when
    // another program uses them; else the global folders concerned are held (TDirTreeHold) until
    // the swap is done, so no table opens there meanwhile. EInOutError on a failed write;
    // EUserCancelled when a step reports a stop.
    bool RestoreProgramItems(const QList<int> &codes, TZalohaEvents &events, bool &inUse);
    // Restores the unit's data into its target folders (item.Cil, item.Sdilena), then its
    // register data from the per-unit file into `firma` (its network flag the chosen one),
    // saved to the register. The folder names (the archive's and the target) must be plain
    // names whose targets lie directly in the local or shared data folder, and the unit's
    // folders are held (HoldUnitFolders, unless the item holds them already) until the end;
    // the hold is given back then. Only the unit's own files of the item are restored (see
    // UnitEntries), and an overwrite keeps each table of the unit that the item does not bring
    // back. A stop request does not cut the unit short. Raises EInOutError / Exception with the
    // reason (EUserRefused first when UnitRestoreRefusal refuses); the unit's folders are then as
    // they were.
    void RestoreUnit(TBoFirma &firma, TObnovaItem &item, TZalohaEvents &events);
    // Restores the unit as a new one of this station under item.NoveOznaceni, in the archive's
    // folder name or, when that is taken, the first free one with a number appended. Refused
    // (EUserRefused) before anything by UnitRestoreRefusal, and for a designation another unit has
    // (TBoFirma::OznaceniRefusal). Once it is registered it is its maker's, as a unit the units
    // manager makes (TBoUser::GrantMadeUnit).
    void RestoreNewUnit(TBoFirmy &firmy, TObnovaItem &item, TZalohaEvents &events);
    // What the unit's item lacks against the unit's whole set of tables: the tables of the unit's
    // levels and those its existing data hold now (item.ExistLocalDir, item.ExistDataDir), as
    // TBoFirma::MissingTables names them ("CDATA/S" for a table folder of which the item brings no
    // table). Said before the restore is confirmed; an overwrite keeps those the unit has.
    QStringList ChybejiciTabulky(const TObnovaItem &item) const;
    // Holds the unit's existing folders and its targets (item.Drzeni), so that no table opens
    // there until the restore is over. The folder in use when a table there is open (nothing
    // held then); empty when held, or when the target's name is not a plain one (the restore
    // refuses that).
    static QString HoldUnitFolders(TObnovaItem &item);

private:
    // An entry of a unit's item that is one of the unit's own files: whether it goes to the local
    // target, and its path below the target as the layout spells it ("LDATA/S/LKlice.DB",
    // "Vzory/Faktura.txt", "logo.bmp").
    struct TUnitEntry {
        int index;
        bool local;
        QString path;
    };
    // The unit's own files in its item: those of its table folders and templates, and its logo.
    // Whatever else lies under the item's folders stays out of the unit (logged).
    std::vector<TUnitEntry> UnitEntries(const TObnovaItem &item) const;
    // Extracts the entry to the target path (its relative part already checked).
    void ExtractTo(int index, const QString &target) const;
    void ListItems(const QString &tempFolder);

    QString m_fileName;
    std::unique_ptr<TZipReader> m_zip;
    QString m_verze;
    bool m_vcetneIndexu = false;
    QString m_idStanice;
    std::vector<std::unique_ptr<TObnovaItem>> m_items;
};

// What the restore of the unit's item says of the tables it lacks (ChybejiciTabulky), before the
// user confirms it; `prepis`: the unit exists and keeps them when it is overwritten.
QString ChybejiciTabulkyZprava(const TObnovaItem &item, const QStringList &chybi, bool prepis);

// A unit's stored subfolder spelled as the program's layout spells it ("ldata/s" -> "LDATA/S").
QString ZalohaUnitSubfolder(const QString &stored);
