#pragma once
// Reading a backup archive back: its contents file and per-unit files, the check that it was
// made by this program version, the items it holds, and the restore of program items and of
// units.
//
// Nothing is replaced before the archive has been read whole: loading checks every entry's
// CRC and refuses an archive with an entry that would land outside its target folder. A unit
// is unpacked beside its target folders and swapped in only once complete; its old folders go
// only after the swap.

#include "maintenance/Zaloha.h"
#include "platform/core/ZipReader.h"

#include <QtCore/QString>

#include <memory>
#include <vector>

class TBoFirma;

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
    QString ExistDataDir;
    QString ExistLocalDir;
    QString Cil; // the target folder name
    bool Sdilena = false;
    bool ZmenaMista = false;

    QString LDir() const override;
    QString SDir() const override;
};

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

    // Restores the program items of the codes (the user settings first, then the rest once
    // their folders are free). False, with inUse set and "Data %s jsou používána." shown, when
    // another program uses them. EInOutError on a failed write; EUserCancelled when a step
    // reports a stop.
    bool RestoreProgramItems(const QList<int> &codes, TZalohaEvents &events, bool &inUse);
    // Restores the unit's data into its target folders (item.Cil, item.Sdilena), then its
    // register data from the per-unit file into `firma` (its network flag the chosen one),
    // saved to the register. A stop request does not cut the unit short. Raises EInOutError /
    // Exception with the reason; the unit's folders are then as they were.
    void RestoreUnit(TBoFirma &firma, const TObnovaItem &item, TZalohaEvents &events);

private:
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

// A unit's stored subfolder spelled as the program's layout spells it ("ldata/s" -> "LDATA/S").
QString ZalohaUnitSubfolder(const QString &stored);
