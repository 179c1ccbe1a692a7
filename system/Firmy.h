#pragma once
// The register of accounting units: "GFIRMY.DB" (one row per unit) and "GFIRMAST.DB" (the
// stations at which a unit is registered, one row per unit and station), both in the shared
// global folder. A unit keeps its data in a folder of its own named by Adresar: below the
// local "DATA" folder, or below the shared one for a network unit (SitovaData); its list data
// always lie in the local folder.
//
// Writes of a unit (its row and its station rows, or the deletion of every row of it) run in
// one transaction of the shared global folder: a refused write leaves the stored rows as they
// were. A saved unit's row is updated in place, never deleted and inserted anew.
//
// Adresar is a plain folder name. A unit whose Adresar is empty, ".", "..", or holds a
// separator is refused wherever its folder would be made, filled or deleted, and data folders
// are deleted only inside the "DATA" folders.
//
// The making of a unit's data (templates, sample, another unit, attaching, deleting) is in
// FirmaData.cpp.

#include "platform/core/TDateTime.h"
#include "system/BusinessObjects.h"
#include "system/IdList.h"
#include "system/TableDefinitions.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <span>
#include <vector>

class QDate;
class TExIniFile;
class TTable;
class TBoFirmy;
enum class TKrokJednotky;

// The folders of a unit's tables: below its local data folder (LDATA/L) or its data folder,
// each with the data level whose tables it holds.
struct TUnitTableFolder {
    const char *sub;
    TableLevel level;
    bool local;
};
inline constexpr TUnitTableFolder kUnitTableFolders[] = {{"LDATA/L", TableLevel::LL, true},
                                                         {"LDATA/S", TableLevel::LS, false},
                                                         {"CDATA/S", TableLevel::CS, false},
                                                         {"KDATA/S", TableLevel::KS, false}};

// The stored fields of a unit (the columns of "GFIRMY.DB" but Id).
struct TFirmaFields {
    QString Oznaceni;
    QString Nazev;
    bool SitovaData = false;
    QString Adresar;
    QString TypOrganizace;
    TDateTime DatumOtevUcetKnih;
    bool PlatDPH = false;
    bool CtvrtletniPlatceDPH = false;
    bool PravnickaOsoba = false;
    QString SpecSym, Oddeleni, KodBanky, RodneCislo, RodnePrijmeni, Telefon;
    QString UTO; // never read from the table
    QString CisloPopisne, WWW, DIC, Prijmeni, POBox, PSC;
    QString Poznamka;
    QString CisloOP, Email, Titul, Mobil, Fax, Jmeno, DodatekObJmena, Misto, Stat, BaUcet, ObchJmeno, Ulice,
        Okres, ICO, StatniPrislusnost, NazevBaUctu, MistoBaUctu;
    TDateTime KdyZaloha;
    TDateTime KdyPouziti;
};

// The descriptive texts in the order of the ini layout, with their names.
struct TFirmaText {
    const char16_t *name;
    QString TFirmaFields::*field;
};
std::span<const TFirmaText> FirmaDescriptiveTexts();

// Progress of the making of a unit's tables: a step report (step 0, 1, ... of count steps,
// tableIndex 0, no name) or a table report (step -1, the table's position, its name and the
// count of the folder's tables). False stops the making, which then reports failure.
using TFirmaProgress = std::function<bool(int step, int tableIndex, const QString &tableName, int count)>;

class TDbFirma : public TDb {
public:
    TDbFirma();
    ~TDbFirma() override;

    // MAX(Id) + 1; 2 for an empty register (1 stands for the common settings).
    qint32 NewId() override;
    // The unit's rows in "GFIRMY.DB" and "GFIRMAST.DB" and its rows in the users' units and
    // rights, in one transaction.
    void DeleteId(qint32 id) override;
    std::unique_ptr<TTblInfo> GetTblInfo() override;
    QString TableName() override { return QStringLiteral("GFIRMY.DB"); }
    // Keep both tables open until EndLoad.
    void BeginLoad() override;
    void EndLoad() override;

    // The row of the ID into the fields (all cleared first; UTO stays empty), and the unit's
    // stations joined by CR. False when the register has no such row; the stations are read
    // either way.
    bool LoadFirma(qint32 id, TFirmaFields &fields, QString &stations);
    // Writes the unit: its row in place (ID > 0) or as a new one under NewId, then its station
    // rows (one per line of the text). The ID; when the engine refuses any of it, its error is
    // raised and nothing is changed.
    qint32 SaveFirma(qint32 id, const TFirmaFields &fields, const QString &stations);

    std::unique_ptr<TTblInfo> GetStaniceTblInfo();
    // Makes whichever of the two tables is missing.
    void CreateTables();
    bool TablesExist();
    // Whether the folder holds a unit's data ("LDATA/S/LFirmaUc.db").
    static bool IsUnitDataFolder(const QString &folder);

    // ---- making a unit's data (FirmaData.cpp) ----
    void SetProgressCallback(TFirmaProgress callback) { m_progress = std::move(callback); }
    // Makes the missing tables of the list folder (list level) and of the company folder
    // (company levels of all modules); either may be empty. False when a progress report
    // said stop. Here and in the makers below, a folder or file that cannot be made throws,
    // naming it and why (vfs::EInOutError, or the engine's error for a table).
    bool CreateUnitTables(const QString &listFolder, const QString &companyFolder);
    bool CreateListData(const QString &listFolder, bool overwrite);
    bool CreateFromTemplates(const QString &kind, int year, bool overwrite, const QString &companyFolder,
                             const QString &listFolder);
    bool CreateFromSample(const QString &kind, const QString &listFolder, bool overwrite,
                          const QString &companyFolder);
    // A filter (table names without extension) takes only those company tables from the
    // source and the rest from the templates; none takes every company table of the source.
    bool CreateFromFirma(const QString &kind, int year, bool overwrite, const QStringList *filter,
                         const QString &companyFolder, const QString &listFolder,
                         const QString &sourceFolder);

private:
    bool Report(int step, int tableIndex, const QString &tableName, int count);

    std::unique_ptr<TTable> m_firmy;
    std::unique_ptr<TTable> m_stanice;
    TFirmaProgress m_progress;
    bool m_cancelled = false;
};

class TdbFirmy : public TDbList {
public:
    QString TableName() override { return QStringLiteral("GFIRMY.DB"); }
    // The designations and IDs of the selected units, for the station: network units not
    // registered there, then network units registered there, then local units registered
    // there, each group in table order.
    void GetSeznam(bool local, bool networkRegistered, const QString &stationId, bool networkNotRegistered,
                   QStringList &names, QList<qint32> &ids);
    std::unique_ptr<TIdList> GetIdList(bool local, bool networkRegistered, const QString &stationId,
                                       bool networkNotRegistered);
    // Whether a listed unit was used later than Days after its last backup.
    bool IsBackupDueAny(const TIdList &ids, int days);
};

class TBoFirma : public TBo, public TFirmaFields {
public:
    explicit TBoFirma(TDb *db);
    ~TBoFirma() override;

    QStringList Stanice;

    void Assign(const TBo &other) override;
    bool IsEqual(const TBo &other) const override;
    // The unit's ID; a refused write raises the engine's error and keeps the ID as it was. A new
    // unit, or a stored one whose designation changes, is refused (EUserRefused, OznaceniRefusal)
    // when its designation is another's: older data whose units share one still save their units.
    qint32 Save() override;
    bool Load() override;

#define VARNEL_FIRMA_SETTER(type, name)                                                                      \
    void Set##name(const type &value) {                                                                      \
        name = value;                                                                                        \
    }
    VARNEL_FIRMA_SETTER(QString, Oznaceni)
    VARNEL_FIRMA_SETTER(QString, Nazev)
    VARNEL_FIRMA_SETTER(bool, SitovaData)
    VARNEL_FIRMA_SETTER(QString, Adresar)
    VARNEL_FIRMA_SETTER(QString, TypOrganizace)
    VARNEL_FIRMA_SETTER(TDateTime, DatumOtevUcetKnih)
    VARNEL_FIRMA_SETTER(bool, PlatDPH)
    VARNEL_FIRMA_SETTER(bool, CtvrtletniPlatceDPH)
    VARNEL_FIRMA_SETTER(bool, PravnickaOsoba)
    VARNEL_FIRMA_SETTER(QString, SpecSym)
    VARNEL_FIRMA_SETTER(QString, Oddeleni)
    VARNEL_FIRMA_SETTER(QString, KodBanky)
    VARNEL_FIRMA_SETTER(QString, RodneCislo)
    VARNEL_FIRMA_SETTER(QString, RodnePrijmeni)
    VARNEL_FIRMA_SETTER(QString, Telefon)
    VARNEL_FIRMA_SETTER(QString, CisloPopisne)
    VARNEL_FIRMA_SETTER(QString, WWW)
    VARNEL_FIRMA_SETTER(QString, DIC)
    VARNEL_FIRMA_SETTER(QString, Prijmeni)
    VARNEL_FIRMA_SETTER(QString, POBox)
    VARNEL_FIRMA_SETTER(QString, PSC)
    VARNEL_FIRMA_SETTER(QString, Poznamka)
    VARNEL_FIRMA_SETTER(QString, CisloOP)
    VARNEL_FIRMA_SETTER(QString, Email)
    VARNEL_FIRMA_SETTER(QString, Titul)
    VARNEL_FIRMA_SETTER(QString, Mobil)
    VARNEL_FIRMA_SETTER(QString, Fax)
    VARNEL_FIRMA_SETTER(QString, Jmeno)
    VARNEL_FIRMA_SETTER(QString, DodatekObJmena)
    VARNEL_FIRMA_SETTER(QString, Misto)
    VARNEL_FIRMA_SETTER(QString, Stat)
    VARNEL_FIRMA_SETTER(QString, BaUcet)
    VARNEL_FIRMA_SETTER(QString, ObchJmeno)
    VARNEL_FIRMA_SETTER(QString, Ulice)
    VARNEL_FIRMA_SETTER(QString, Okres)
    VARNEL_FIRMA_SETTER(QString, ICO)
    VARNEL_FIRMA_SETTER(QString, StatniPrislusnost)
    VARNEL_FIRMA_SETTER(QString, NazevBaUctu)
    VARNEL_FIRMA_SETTER(QString, MistoBaUctu)
    VARNEL_FIRMA_SETTER(TDateTime, KdyZaloha)
    VARNEL_FIRMA_SETTER(TDateTime, KdyPouziti)
#undef VARNEL_FIRMA_SETTER

    TDbFirma *DbFirma() const;

    // Folders and files. Empty while Adresar is not a plain folder name.
    QString GetLocalDataDir() const;
    QString GetDataDir() const;
    QString GetVzoryDir() const;
    QString GetLogoFile() const;

    bool IsJednoduche() const;
    bool IsPodvojne() const;
    bool IsDomaci() const {
        return TypOrganizace == u"H";
    }
    bool IsTypJ() const {
        return TypOrganizace == u"J";
    }
    bool IsTypC() const {
        return TypOrganizace == u"C";
    }
    bool IsTypP() const {
        return TypOrganizace == u"P";
    }
    bool IsTypN() const {
        return TypOrganizace == u"N";
    }
    bool IsTypR() const {
        return TypOrganizace == u"R";
    }
    bool IsTypV() const {
        return TypOrganizace == u"V";
    }
    // 2 household, 0 single-entry, else 1.
    int GetDruh() const;
    QString GetTypOrganizaceText() const;
    int GetRokOtevreni() const;
    bool IsSlovensko() const {
        return Stat == u"SK";
    }
    bool IsRegisteredHere() const;
    // Why the user logged on may not take the step over this unit (TBoUser::UnitStepRefusal);
    // empty when he may.
    QString KrokRefusal(TKrokJednotky krok) const;
    // Why the designation may not be this unit's: another unit of this station (registered here,
    // or a network unit of any station, which may be joined here) has it in any letter case, named
    // with its folder. Empty when it may.
    QString OznaceniRefusal(const QString &oznaceni) const;
    void RemoveStation(const QString &stationId);
    // Used later than the backup interval of the program parameters after its last backup.
    bool IsBackupDue() const;
    // The main account number of the unit's company settings; empty when none is found.
    QString GetHlavniBaUcet() const;
    bool IsEqualTo(const TBoFirma &other) const;
    void CopyIdentityFrom(const TBoFirma &other);
    void WriteToIni(int n, TExIniFile &ini) const;
    // The same with the main bank account read before (GetHlavniBaUcet), while the unit's tables
    // could still be opened.
    void WriteToIni(int n, TExIniFile &ini, const QString &hlavniBaUcet) const;
    void WriteToIniOwn(TExIniFile &ini) const {
        WriteToIni(ID(), ini);
    }
    void ReadFromIni(int n, const TExIniFile &ini, bool identityOnly);
    // "Firma.cfg" of the sample data of the unit's kind.
    QString GetFirmaCfgFile() const;
    void LoadFromSampleCfg();
    void SaveToSampleCfg() const;
    // Appends the unit's data files (every file, or its tables and memo files), its text
    // templates and its logo.
    void ListDataFiles(QStringList &list, bool allFiles) const;
    bool HasUnitData() const;
    // The mark a copy made by the data closing carries before its note from its registration
    // until the closing ends whole; a unit whose note begins with such a mark is an unfinished
    // copy, the mark is its text then (else empty).
    static QString NeuzavrenaKopieZnacka(const QDate &datumDo);
    QString ZnackaNeuzavreneKopie() const;
    // Puts the mark before the note, or takes it from the note's start (with the blank after it).
    void PridejZnacku(const QString &znacka);
    void OdeberZnacku(const QString &znacka);
    // What the unit's data lack of their whole set of tables: "CDATA/S" for a table folder that
    // is gone or holds no table, "LDATA/S/LKlice.DB" for a table of its level missing in a folder
    // that holds others (names as the definitions spell them). Empty when complete.
    // withLocal false leaves out the station's own folder (LDATA/L), which a copy of the unit's
    // data does not take.
    QStringList MissingTables(bool withLocal = true) const;
    // What MissingTables names, in words: "složka CDATA/S, tabulka LDATA/S/LKlice.DB".
    static QString MissingTablesText(const QStringList &missing);
    // Runs the maintenance of the unit's data (re-posting included); true when it ended without
    // a critical problem.
    bool UdrzbaDat(int mode, int left, int top) const;
    std::unique_ptr<TBoFirma> CloneFirma() const;

    // ---- the unit's folders (FirmaData.cpp) ----
    // Whether Adresar is a plain folder name (not empty, ".", "..", no separator) that does not
    // end as the names a restore gives the data beside a unit's folder (".obnova~", ".puvodni~",
    // ".obnova~.ini").
    bool HasValidAdresar() const {
        return IsValidAdresar(Adresar);
    }
    static bool IsValidAdresar(const QString &adresar);
    // Why a folder name is refused.
    static QString InvalidAdresarMessage(const QString &adresar);
    // Appends "2", "3", ... to Adresar while its folders exist or another registered unit uses one.
    void MakeUniqueAdresar();
    // The registered unit, other than this one, whose data or local data folder is one of this
    // unit's folders (the units registered at this station and the network units of every
    // station); the folder in `slozka`. None when no other unit uses them.
    std::unique_ptr<TBoFirma> JinaFirmaVeSlozkach(QString *slozka = nullptr) const;
    // Why a new unit may not take the folder the other unit uses.
    static QString SlozkaJineFirmyMessage(const QString &slozka, const TBoFirma &jina);
    // Why a whole copy of the unit's data is refused: MissingTables(false) named.
    static QString ChybejiciTabulkyMessage(const QString &oznaceni, const QStringList &chybi);
    bool PrepareFolders(bool &overwrite, bool checkDataFolder, bool checkLocalFolder);
    // For a copy of data into the unit's folders: when one holds files, asks whether they are
    // overwritten, "Ne" meaning another folder (never a copy over the files kept). IDYES (also
    // when nothing is there), IDNO or IDCANCEL.
    int AskReplaceFolders() const;
    bool AskOverwriteFolder(const QString &folder, bool &overwrite);
    static bool FolderHasFiles(const QString &folder);
    bool AskDeleteData() const;
    // Deletes the unit at this station (see FirmaData.cpp); false when it was refused, with
    // the reason shown (among them a user without the right to delete units or without access
    // to the unit). A step that made the unit in this run and now undoes itself (the data
    // closing's unfinished copy) deletes it on the strength of the step's own right.
    enum class TKdoMaze { Uzivatel, KrokZpet };
    bool DeleteFirma(TBoFirmy *list = nullptr, TKdoMaze kdo = TKdoMaze::Uzivatel);
    // Why DeleteFirma refuses the user (KrokRefusal of the delete, with what stays); empty when it
    // does not, and for a step undoing itself.
    QString DeleteRefusal(TKdoMaze kdo = TKdoMaze::Uzivatel) const;
    // Takes the unit from the current user's units and deletes it from the register and,
    // when given, from the list.
    void RemoveFirma(TBoFirmy *list = nullptr);
};

// The units of the station list (the switches of TdbFirmy::GetSeznam, this station) sorted by
// designation in Czech order, with their IDs.
void SortedFirmy(bool local, bool networkRegistered, bool networkNotRegistered, QStringList &names,
                 QList<qint32> &ids);
// Of those, the units the user logged on may open (TBoUser::HasAccessToFirma): every list of units
// a window offers is made of these (the units manager, the new-unit wizard, the backup, the
// maintenance, the names shown beside a new designation). Only where the administrator gives units
// to users (the user's properties, the copy of rights) is the whole register listed.
void SortedOpenableFirmy(bool local, bool networkRegistered, bool networkNotRegistered, QStringList &names,
                         QList<qint32> &ids);
// The registered unit of the ID in the whole register (every station) whose folder is the folder;
// null when none. An archive's unit that is one is a unit of this data.
std::unique_ptr<TBoFirma> RegisteredUnit(qint32 id, const QString &adresar);

class TBoFirmy : public TBoList {
public:
    TBoFirmy(TDbFirma *db, TdbFirmy *dbList);

    void SetFilter(bool local, bool networkRegistered, bool loadObjects, const QString &stationId,
                   bool networkNotRegistered);
    void SetDefaultFilter();
    void Reload(bool loadObjects);
    std::unique_ptr<TBoFirma> CreateFirma(qint32 id) const;
    TBoFirma *GetFirma(int index) { return static_cast<TBoFirma *>(GetBo(index)); }
    TBoFirma *FindByOznaceni(const QString &text);
    TBoFirma *FindByOznaceniCI(const QString &text);
    // The units of the list whose designation is the text in any letter case.
    std::vector<TBoFirma *> FindAllByOznaceniCI(const QString &text);
    // The unit of the ID whose folder is the folder (in any letter case): a unit of an archive
    // found by what identifies it; null when the list holds none.
    TBoFirma *FindByIdentity(qint32 id, const QString &adresar);
    // The units of this station (the default filter) that the user logged on may open, loaded and
    // sorted by designation as SortedOpenableFirmy sorts them.
    void LoadOpenableSorted();
    QString MakeUniqueOznaceni(const QString &text);
    QStringList GetOznaceniList();
    void LoadAllSorted();
    void FillSeznam(bool local, bool networkRegistered, QStringList &names, QList<qint32> &ids,
                    bool networkNotRegistered);
    bool IsBackupDue();

    // ---- creation, attachment and deletion (FirmaData.cpp) ----
    // Each returns the new unit's ID, or -1 with the reason in msg (empty on success): the
    // program's words, then the cause where there is one (which folder or file, and why). A run
    // that ends without the unit takes away the folders and files it made in the unit's folders.
    // A folder that another registered unit uses is refused naming that unit, whatever the
    // answer to the question of an existing folder. A new unit needs "založit" on the units
    // manager (TKrokJednotky::Zalozeni) and a designation no other unit has; both are refused in
    // words before anything is made.
    std::unique_ptr<TBoFirma> NovaFirma(const QString &oznaceni, const QString &nazev, const QString &adresar,
                                        const QString &kind, TDateTime openingDate, bool sitovaData);
    qint32 NovaFirmaZeSablony(const QString &oznaceni, const QString &nazev, bool uniqueFolder,
                              const TFirmaProgress &progress, QString &msg, bool askFolders, bool sitovaData,
                              TDateTime openingDate, const QString &kind, const QString &adresar);
    qint32 NovaFirmaZPrikladu(const QString &oznaceni, const QString &nazev, bool uniqueFolder,
                              const TFirmaProgress &progress, QString &msg, bool askFolders, bool sitovaData,
                              const QString &kind, const QString &adresar);
    qint32 NovaFirmaPodleJine(const QString &oznaceni, const QString &nazev, bool uniqueFolder,
                              const TFirmaProgress &progress, QString &msg, bool askFolders,
                              const QStringList *filter, const TBoFirma &source, bool sitovaData,
                              const QString &kind, const QString &adresar, const QString &znacka = {});
    // A copy of another unit's data: without a filter every table of the source (a source
    // missing one is refused naming it), with one the named tables and the rest from the
    // templates. `znacka` goes before the new unit's note and is saved with its registration.
    // A whole copy is the data closing's next period: it asks the closing's step over the source
    // (TKrokJednotky::Uzaverka) and gives its maker the rights he holds in the source. A unit with
    // chosen lists is new, and its maker's: it asks "založit" and the source's copy
    // (TKrokJednotky::Kopie). A refusal is told in words and nothing is made.
    qint32 NovaFirmaPodleJineId(const QString &oznaceni, const QString &nazev, bool uniqueFolder,
                                const TFirmaProgress &progress, QString &msg, bool askFolders,
                                const QStringList *filter, qint32 sourceId, bool sitovaData,
                                const QString &kind, const QString &adresar, const QString &znacka = {});
    std::unique_ptr<TBoFirma> NovaFirmaProObnovu(const QString &oznaceni, const QString &adresar,
                                                 bool sitovaData);
    // Registers at this station a network unit made at another one: the right to create units
    // and the unit open to the user (else refused in words, nothing changed); his rights in it
    // stay as they are.
    qint32 PripojitData(TBoFirma &firma, QString &msg);
    qint32 PripojitDataById(qint32 id, QString &msg);
    bool DeleteFirmaById(qint32 id, TBoFirma::TKdoMaze kdo = TBoFirma::TKdoMaze::Uzivatel);

    TDbFirma *DbFirma() const { return m_dbFirma; }
    TdbFirmy *DbFirmy() const { return m_dbFirmy; }

private:
    using Preparation = std::function<bool(TBoFirma &nova, bool overwrite)>;
    // kopieZ: the unit the new one copies whole (0: a new unit).
    // `refusal`: why the user may not make it (the step's own KrokRefusal), asked before anything;
    // the designation another unit has is refused too (OznaceniRefusal).
    qint32 Create(std::unique_ptr<TBoFirma> nova, bool uniqueFolder, const TFirmaProgress &progress,
                  const QString &failure, QString &msg, bool askFolders, const Preparation &prepare,
                  const QString &refusal, qint32 kopieZ = 0);
    // Gives a unit just made to the current user: a new unit with the full rights preset, unless
    // he may open every unit anyway; a copy of the unit kopieZ with the rights he holds there.
    void GrantToUser(qint32 id, qint32 kopieZ = 0);

    TDbFirma *m_dbFirma;
    TdbFirmy *m_dbFirmy;
    bool m_local = true;
    bool m_networkRegistered = true;
    bool m_networkNotRegistered = false;
    QString m_stationId;
};
