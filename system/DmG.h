#pragma once
// TdmG, the global data module: made once at start-up before every other module and kept to
// the end of the run. It owns the program-wide tables that belong to no accounting unit
// (municipalities, banks, legal forms, tax offices, calendar and holidays, VAT rates, tax
// parameters, stored views, the table and field dictionaries) in two databases: VarnelGL
// (<root>/DATAPRG/GDATA/L) and VarnelGS (<shared data root>/DATAPRG/GDATA/S).
//
// It is also the hub of the other modules: their tables' system events go to its DoSys...
// operations (NavazSystemoveUdalosti), it connects and disconnects the accounting unit's
// modules as a group, applies settings to all modules, and labels the tables and fields of
// every module from the dictionaries by the open unit's kind of book-keeping.
//
// Dictionaries: "GZFIELDS.DB" keyed on (TableName, FieldName, ProUcto), ProUcto holding the
// kind letters a row applies to (empty: every kind); "GZTABLES.DB" keyed on TableName with one
// label per family of kinds. A field's row is searched general first, then for the unit's
// kind, then for its derived kind, so a general row always wins. A missing row is normal: the
// field keeps its declared label, no hint, not read-only, no lookup. Registering the module
// (Install) hands the base modules PopisTabulky and PoleJenProCteni.

#include "platform/core/VFile.h"
#include "system/CheckList.h"
#include "system/DmAbs.h"
#include "system/RightsCatalogue.h"
#include "system/SystemProviders.h"

#include <QtCore/QString>

#include <memory>
#include <vector>

class TBoFirma;
class TDataSource;
class TFTable;
class TKelmCatalogInterface;
class TKelmDataInterface;
class TTable;
class TNotifyEvents;
class TNotifyHubs;

class TdmG : public TdmAbsSL {
    Q_OBJECT
public:
    explicit TdmG(QObject *parent = nullptr);
    ~TdmG() override;

    // Connects to the installation's local and shared program folders (the result is not
    // tested: a failure leaves the module unconnected); then the notification hubs.
    void dmGCreate();
    // Registers the dictionary services of the base modules to this module.
    void RegisterServices();

    // ---- tables and data sources ----
    TFTable *taObce, *taBanky, *taPravFrm, *taFinUrad, *taSouvz, *taKalendar, *taDph, *taZalDan, *taParRok,
        *taParSD;
    TTable *taSvatky, *taTables, *taFields, *taIeTables, *taIeFields, *taZalDanR, *taPohledy, *taPohlData,
        *taPohlSloupce;
    TDataSource *dsObce, *dsBanky, *dsPravFrm, *dsFinUrad, *dsKalendar, *dsDph, *dsZaldan, *dsParRok,
        *dsParSD, *dsSouvz, *dsPohledy, *dsPohlData, *dsPohlSloupce, *dsTables, *dsFields, *dsIeTables,
        *dsIeFields;

    // The notification hub of one of the ten data sources that have one; null otherwise.
    TNotifyEvents *Hub(TDataSource *source) const;

    // ---- overrides of the base ----
    QString GetModuleDirName() const override { return QStringLiteral("GDATA"); }
    void OpenDatasets() override;
    // The inherited aliases, then "VarnelWork" on the run's work folder (GetWrkDir). Like the
    // module aliases it is an alias of this process's session: a persistent one left by an
    // earlier run is removed from the engine's configuration first, so that two running copies
    // never send each other's work tables into one folder.
    void RegisterAliases() override;
    void InstallPostErrorHandlers() override;
    void WriteOCHECKRules(TExIniFile &ini) override;
    void DoSysAfterOpen(TDataSet *dataSet) override;
    void RunMaintenance(TUdrzbaItem *) override {}
    void NastavPotvrzovani(bool confirmPost, bool confirmDelete) override;
    // The common registers (municipalities, banks, legal forms) and the calendar export every
    // stored field but the stamps and the key of a calendar note.
    bool ExportsStoredFields(const TTable *table, QStringList &derived) const override;
    // A bank's code in the banks' register has the width of a partner's bank code.
    int FixedCodeWidth(const TTable *table, const TField *field) const override;
    void ImportVarnel5x(const QString &, int, const QString &, const QString &, const QString &, bool,
                        const TImportProgress &, const TImportProgress &, int) override {}

    // ---- the modules as a group ----
    // Binds the system events of every TFTable of the module to this module's DoSys...
    // operations.
    void NavazSystemoveUdalosti(TdmAbs *module);
    // Connects dmLsys, dmL, dmC and dmK in this order, stopping at the first failure (whose
    // message is returned; the modules connected before stay connected). Never raises. A module
    // that is not installed has nothing to connect and is passed over. After a full success the
    // free space of both folders is checked (a warning only).
    bool OtevriDataFirmy(const QString &listFolder, const QString &companyFolder, bool noOpen, QString &msg);
    // Disconnects dmK, dmC, dmL, dmLsys.
    void ZavriDataFirmy();
    // The folder of the connected unit's data (its data folder, then its list folder) that is
    // no longer what was connected: moved or deleted, replaced by another folder (a dropped
    // share leaves its empty mount point) or by a link, or one this program may not read;
    // empty while both are there, and when no unit is connected.
    QString NedostupnaSlozkaFirmy() const;
    // What the user is told of a unit whose data folder cannot be reached.
    static QString NedostupnaDataZprava(const QString &oznaceni, const QString &slozka);
    void NastavPotvrzovaniModulu(bool confirmPost, bool confirmDelete);
    void NastavOddelovacModulu(bool value);
    void NactiNastaveniModulu(TExIniFile &ini);
    // The module's first TFTable whose TableName is exactly tableName; null when none.
    static TFTable *NajdiTabulkuModulu(TdmAbs *module, const QString &tableName);

    // Around a backup or restore: closes every open dataset of the modules' databases (dmK,
    // dmC, dmL, dmLsys, then this module; company database before list database) and
    // remembers them; ObnovTabulky opens them again in the reverse order, each on its own (one
    // that fails stays closed and is only logged), without firing their events.
    void UlozOtevreneTabulky();
    void ObnovTabulky();

    // ---- rights of the common lists ----
    // The VAT rates are changed on the program settings' page: by who may change the program
    // settings (102).
    static constexpr qint32 kEntitaSazebDph = EntitaNastaveniProgramu;
    // The rights entity that guards the records of the common register of the table file (its
    // name, any letter case: "GBANKY.DB"); 0 for a table no entity guards.
    static qint32 EntitaSeznamu(const QString &soubor);
    // Why the user logged on may not replace the common list of the table file whole, as a
    // restore of an older copy does: that inserts records, changes any user's and deletes, so it
    // needs each right those typed changes need in the list's register; the VAT rates need the
    // change of the program settings, and the holidays, which no register of their own edits, the
    // rights on the common lists as a whole. In the typed refusal's words; empty when he may.
    static QString NahradaSeznamuRefusal(const QString &soubor);

    // ---- other operations ----
    // The accounting unit of the ID loaded from the register; null for ID <= 0.
    std::unique_ptr<TBoFirma> NactiFirmu(int id);
    // How many units the station's default list holds (local units and the network units
    // registered at this station).
    int PocetFirem();
    // The greatest PohledID of the views plus 1 (1 for none).
    int NovePohledID();
    // Whether the calendar marks the date for a reminder; the calendar does not move.
    bool MaUpozorneni(TDateTime date);
    // A field of the main post office's municipality of the postcode; empty when none.
    void UdajObce(const QString &psc, const QString &fieldName, QString &value);
    // Trims the postcode; whether it fits the field (5 characters).
    static bool PlatnePSC(QString &psc);

    // ---- municipality record checks (the shared check lists of DataModules()) ----
    // Clears the three lists, then the errors, warnings and tips of the current municipality
    // (field: the one being checked, or null for the whole record).
    void ZkontrolujObec(TField *field);
    void ChybyObce(TField *field);
    void VarovaniObce(TField *field);
    // "G004 Neni to kratky nazev obce? <name>" for a name of at most 4 characters.
    void TipyObce(TField *field);
    // The handlers of taObce: errors refuse the post (error box, silent abort), warnings ask
    // whether to save anyway (No refuses it); after a post or cancel the record's stored
    // messages are replaced by the new ones.
    void taObceBeforePost(TDataSet *dataSet);
    void taObceAfterPost(TDataSet *dataSet);
    void taObceAfterCancel(TDataSet *dataSet);

    // ---- calendar ----
    // CaNazevDne := NazevDne(Datum).
    void taKalendarCalcFields(TDataSet *dataSet);
    // The typed text completed to a date against today (blank: Null); a text that is no date
    // raises the conversion error and leaves the field as it was.
    void DatumSetText(TField *sender, const QString &text);

    // ---- tables of older installations ----
    // The Program value of an older installation's kind (5..14); empty for any other kind.
    static QString KelmProgramKey(int kind);
    // Opens taIeTables and taIeFields; false (logged) when either cannot be opened.
    bool OtevriIETabulky();
    void ZavriIETabulky();
    // Indexed of the table's row; false without one.
    bool JeKelmIndexovana(const QString &programKey, const QString &tableName);
    // Hands the reader one field per layout row of the table, in index order; false when the
    // table has no row.
    bool NactiKelmPolozky(TKelmDataInterface &data, const QString &programKey, const QString &tableName);
    // The reader of one table of an older installation, open and with its layout; null after
    // the conversion error box when the catalog entry or the layout is missing, silently when
    // the file cannot be read. Never raises. `duvod`, when given, gets why it is null.
    std::unique_ptr<TKelmDataInterface> OtevriKelmTabulku(TKelmCatalogInterface &catalog, int kind,
                                                          const QString &fileName, const QString &tableName,
                                                          const QString &folder1, const QString &folder2,
                                                          const QString &folder3, QString *duvod = nullptr);

    // ---- dictionaries ----
    // The open unit's kind letter; empty with no unit open.
    static QString TypUcetnictvi();
    // "C" -> "J"; "N", "R", "V" -> "P"; any other kind stays.
    static QString OdvozenyTyp(const QString &kind);
    // Positions taFields on the field's row: general, then the unit's kind, then the derived
    // kind.
    bool NajdiMetadataPole(const QString &tableName, const QString &fieldName);
    // Whether the current row of taFields applies to the open unit's kind.
    bool PoleProTypUcetnictvi() const;
    QString PopisPole(TField *field);
    QString NapovedaPole(TField *field);
    bool PoleJenProCteni(TField *field);
    bool NapovedaACteniPole(TField *field, bool &readOnly, QString &hint);
    bool LookupPole(TField *field, QString &lookupForm, QString &lookupFields);
    // The table's label for the unit's kind; empty without a row.
    QString PopisTabulky(TTable *table);
    // Labels of every TFTable of the module (its file name when the dictionary has none) and
    // of their fields (NastavPopiskyPoli).
    void NastavPopiskyTabulek(TdmAbs *module);
    // The dictionary labels of the table's fields, Tag 1 for a field with a lookup window, else
    // 0. Fields a table makes when it opens exist only while it is open, so every opened table
    // of every module gets them again (DoSysAfterOpen). A failure is logged: the labels stay.
    void NastavPopiskyPoli(TTable *table);
    // NastavPopiskyTabulek for dmL, dmLsys, dmC and dmK.
    void NastavPopiskyModulu();

private:
    bool FindFieldRow(TField *field);
    void NahradZpravyObce();
    void PrepareCalendarFields();
    void DeleteAll(TTable *detail);
    // Dictionaries are opened on first use, so a lookup works before OpenDatasets.
    bool EnsureOpen(TTable *table);

    std::unique_ptr<TNotifyHubs> m_hubs;
    // The connected unit's folders, held from OtevriDataFirmy to ZavriDataFirmy.
    std::vector<std::unique_ptr<vfs::Folder>> m_slozkyFirmy;
    // Between UlozOtevreneTabulky and ObnovTabulky only.
    std::optional<std::vector<QPointer<TDataSet>>> m_ulozeneTabulky;
};

// The global data module installed in the application object; null when there is none.
TdmG *GlobalDataModule();

// The data connection of the program: the global data module goes over to the program folders
// in force (after the shared data root changed), and a unit's modules let go of their folders
// before tables are made in them.
class TDataConnection : public TDataConnectionProvider {
public:
    // The global data module connected to root/DATAPRG and the shared data root's DATAPRG; a
    // failure raises its message. Without a global data module nothing is connected.
    void ConnectGlobalData() override;
    // Both databases of modules L and K and the company database of module C disconnected.
    void DisconnectUnitDatabases() override;
};

// The locale's abbreviated name of the date's day of week; empty for the date 0.
QString NazevDne(TDateTime date);
