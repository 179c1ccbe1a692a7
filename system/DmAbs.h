#pragma once
// The base classes of every data module: TdmAbs (tables and the services every module has),
// TdmAbsS (adds the company database dbS) and TdmAbsSL (adds the list database dbL).
//
// A module is a QObject that owns its datasets, data sources and databases as children under
// their component names; "the tables of the module" are its TFTable (or TTable) children.
// Every module class declares Q_OBJECT: its class name names its section in the user's
// settings file ("TdmC").
//
// Making a module: the subclass's constructor makes its components (and may connect and make
// its notification hubs); then Initialize() runs once (TDataModules::Install does it for the
// program-wide modules):
//   1. PeriodCheck := true;
//   2. the system events of every TFTable go to the global module (SystemApp's dmG; a module
//      made while there is none, dmG itself, takes them): OnSysBeforeEdit, OnSysBeforeDelete,
//      OnSysBeforePost, OnSysNewRecord and OnSysAfterOpen call its DoSys... operations, so the
//      period guard of every table consults the global module's PeriodCheck and every table
//      opened gets the global module's field labels;
//   3. InstallPostErrorHandlers: OnPostError of every TTable to DoPostError;
//   4. OnAskCanDuplicate of every TFTable to DoAskCanDuplicate.
//
// Period guard: editing, deleting or saving a record that IsInPeriod refuses shows an
// information box with the operation's text, then aborts silently (EAbort).
//
// Stamps: a saved record gets "Uzivatel" (the logged-on user's ID as text) and "Zmeneno" (the
// time of the save); a new record "UID" (the user's ID). Tables without those fields are saved
// unchanged.
//
// Databases: connecting a module points dbL at <list folder>/<module folder>/L and dbS at
// <company folder>/<module folder>/S (parameters "PATH=...", "DEFAULT DRIVER=PARADOX",
// "ENABLE BCD=FALSE") and registers both names as aliases of this process's session only, so
// two copies of the program with different units open never redirect each other. Lock files
// ("*.lck") of those folders are removed only when no running program holds them. Connect never
// raises: a missing or read-only folder gives false and the reason.
//
// Integrity rules: "OCHECK.INI" of a data folder holds, per detail table (section: its file name
// without extension), "MASTER<n>", "MFIELDS<n>" and "DFIELDS<n>" of rule n.

#include "platform/core/TDateTime.h"
#include "platform/db/DbTypes.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVarLengthArray>
#include <QtCore/QVariant>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

class EDatabaseError;
class TDatabase;
class TDataSet;
class TDataSource;
class TExIniFile;
class TField;
class TFTable;
class TTable;

// The transaction of an import of separated values into a module's table: it spans every
// database a save of the table's records writes. Left without Commit it rolls every one of them
// back, and the module's tables read what is stored again.
class TImportTransaction {
public:
    virtual ~TImportTransaction() = default;
    virtual void Commit() = 0;
};
struct TDataModuleServices;
// An item of the maintenance run (subsystem 10); the base modules only pass it on.
struct TUdrzbaItem;

// One unique field of a table: the value the caller supplied or the module proposed, and the
// next proposal.
struct TGenUniqueField {
    TField *Field = nullptr;
    QVariant Value;
    QVariant Next;
    bool Supplied = false; // the caller gave Value
    // The module never generates the field's values (a document's series): a record keeps the
    // one it was given.
    bool Kept = false;
};
using TGenUniqueFields = std::vector<TGenUniqueField>;

// Progress of an import: position, total, text.
using TImportProgress = std::function<void(int position, int total, const QString &text)>;
// Receives the number of progress steps a module's import will report.
using TImportStepCount = std::function<void(int steps)>;

class TdmAbs : public QObject {
    Q_OBJECT
public:
    explicit TdmAbs(QObject *parent = nullptr);
    ~TdmAbs() override;

    // The steps after the subclass made its components (see above); a second call does
    // nothing.
    void Initialize();
    bool Initialized() const { return m_initialized; }
    // OnSysBeforeEdit, OnSysBeforeDelete, OnSysBeforePost, OnSysNewRecord and OnSysAfterOpen of
    // every TFTable of this module call handler's DoSys... operations (while the handler exists).
    void BindSystemEventsTo(TdmAbs *handler);

    TDateTime PeriodFrom() const { return m_periodFrom; }
    TDateTime PeriodTo() const { return m_periodTo; }
    bool PeriodCheck() const { return m_periodCheck; }
    bool ThousandSeparator() const { return m_thousandSeparator; }

    // ---- operations every module has ----
    virtual void OpenDatasets() {}
    virtual void DoWriteSysInfo(TDataSet *dataSet);
    virtual void DoSysBeforeEdit(TDataSet *dataSet);
    virtual void DoSysBeforeDelete(TDataSet *dataSet);
    virtual void DoSysBeforePost(TDataSet *dataSet);
    virtual void DoSysNewRecord(TDataSet *dataSet);
    // A table has opened and its fields exist; the base does nothing.
    virtual void DoSysAfterOpen(TDataSet *dataSet);
    virtual void SetPeriodCheck(bool value);
    virtual void SetPeriodFrom(TDateTime value);
    virtual void SetPeriodTo(TDateTime value);
    virtual void SetPeriod(TDateTime from, TDateTime to);
    // The logged-on user's settings file.
    virtual QString GetIniFileName() const;
    // Sets ThousandSeparator; a change is applied to the display formats first.
    virtual void NastavAktivni(bool value);
    // For each item in order: the next value after the table's greatest (SELECT MAX), as both
    // Next and Value. Query errors propagate.
    virtual void GenUniqueValues(TTable *table, TGenUniqueFields &fields);
    // Advances Next of each item that is not kept (all of them, or those the caller did not
    // supply); false at once when an item has no next value or its next value equals its Value.
    // Called after each record an import stores: the record joins what was read of the table's
    // codes (PridejUlozeny).
    virtual bool NextUniqueValues(TTable *table, TGenUniqueFields &fields, bool all);
    // The value an import gives the item's field in the record it fills (a unique field its line
    // does not give, or any for a new record in place of a colliding one): in the base the
    // item's Next.
    virtual QVariant ImportGeneratedValue(TTable *table, const TGenUniqueField &item);
    // Whether the program numbers the field of a new record itself (a counter key, a document's
    // number in its series, a partner's code): an import gives a record whose file has no value
    // for such a unique field the next number. Any other field of a key holds what a user enters
    // and reads (a name, a birth number, a code of a register) and is left as typing leaves it.
    // In the base the integer fields.
    virtual bool NumberedField(const TTable *table, const TField *field) const;
    // Records written by an import of separated values, past the table's handlers: the fields a
    // record of the table cannot be saved without that its rules derive from other values as the
    // user types (none in the base). An export proposes them, so that its file comes back whole.
    virtual QStringList ImportRequiredFields(const TTable *table) const;
    // A record of such a table filled from its line: the module fills what its rules derive from
    // the values imported and answers why the record cannot be saved (empty: it can).
    virtual QString CompleteImportedRecord(TTable *table);
    // The key of the stored record a line names: the values of the table's primary key fields
    // (`fields`) as the file writes them, a Null where the line gives none. A module puts in the
    // value a record is stored under where a file writes it otherwise (a document's number
    // without the leading zeros a spreadsheet drops), so that the line names the record typing
    // names; it answers why the line names no one record surely, else empty. In the base, for a
    // table of the module: a code of a fixed width padded to it, a code naming another register's
    // row put as that row stores it; then every text field of the key whose value a spreadsheet
    // may have shortened (digits alone, the first no zero) names the stored row whose value is it
    // with zeros before it, the key's other fields as written, and a key that may name two rows
    // is refused naming both. A new row of a register whose key is one text field takes the width
    // of the register's codes.
    virtual QString ImportedKey(TTable *table, const std::vector<TField *> &fields, QVariantList &key);
    // The value a line gives a field outside the primary key, where a file writes it otherwise
    // than the record stores it: a value of digits alone that is new, or differs from the stored
    // one, as the spreadsheet that saved the file may have shortened it (a code without its
    // leading zeros). A module puts in the value the unit stores (a code padded to its field's
    // fixed width, a register's code as the register holds it) and answers why the value names no
    // one row surely, else empty. In the base a code of a fixed number of digits is padded to it
    // (FixedCodeWidth) and a code naming a register's row (CodeRegister) is put as the row stores
    // it (KodZeSouboru).
    virtual QString ImportedValue(TTable *table, TField *field, QString &value);
    // The number of digits a code of the field always has, which a code from a file is padded to
    // (a bank's code 4, an identification number 8, a constant symbol 4); 0 for a field of no
    // fixed width. In the base by the field's name wherever it is; a module adds its registers'
    // own codes.
    virtual int FixedCodeWidth(const TTable *table, const TField *field) const;
    // Whether a code of a file may be one a spreadsheet shortened: digits alone, the first of them
    // no zero, or a code of zeros alone written "0" (a code written with its zeros is as written).
    static bool BezNul(const QString &kod);
    // The width of the codes of fields of that name wherever they are; 0 for none.
    static int FixedCodeWidthByName(QStringView fieldName);
    // The register whose row the field of the table names by its code (a partner, a kind, a
    // vehicle) and the register's field of that code (`klic`); null in the base and for a field
    // that names none.
    virtual TTable *CodeRegister(const TTable *table, const TField *field, QString &klic) const;
    // The code of the register's row that a file's code of digits names (`kod` written without
    // the zeros a spreadsheet drops): put as the row stores it when one row, with zeros added up
    // to the field's width (`sirkaPole`), holds it, as written when none does (`nalezen` says
    // which); the refusal of the line when two rows may be meant, else empty. The register's
    // codes are read once for its file as stored (UlozeneHodnoty), not sought at every width.
    QString KodZeSouboru(TTable *registr, const QString &klic, qsizetype sirkaPole, QString &kod,
                         bool *nalezen = nullptr);
    // An import's run starts: what was read of the registers' rows before (perhaps another
    // unit's, opened since in the same tables) is let go; a module whose lines' codes another
    // module reads lets that one's go too.
    virtual void ZapomenKodyZeSouboru() {
        m_ulozeneHodnoty.clear();
        m_kodovaPole.clear();
        m_textyKlice.clear();
    }
    // Postcodes. Every text field named PSC or ending in it holds a postcode (the table
    // definitions name every postcode so), and the record's field of the same name with "Stat"
    // for "PSC" holds its state ("FirmaPSC" and "FirmaStat"): whether the field is a postcode,
    // and the name of its state's field.
    static bool PostcodeField(const TField *field, QString *stateField = nullptr);
    // A postcode of digits as a record of the state stores it: five digits for a state that is
    // empty, CZ, ČR or SK, as written for another.
    static void PostcodeOfState(QString &psc, const QString &state);
    // Why the period guard of the module's tables refuses to save the dataset's current record
    // (the text its box shows), or empty: an import refuses such a line before its save writes.
    QString PeriodRefusal(TDataSet *dataSet) const;
    // Whether an export of the table proposes every stored field, so that its file brings each
    // record back whole; derived then lists the stored fields its save derives (sums of items,
    // payments, posting states, keys of notes), which it leaves out. False in the base: the
    // export proposes what the grid shows.
    virtual bool ExportsStoredFields(const TTable *table, QStringList &derived) const;
    // The import's transaction: in the base over the table's own database (none when one runs).
    virtual std::unique_ptr<TImportTransaction> StartImportTransaction(TTable *table);
    // CompleteImportedRecord with the fields the line set (`zadana`): every column's of a new
    // record, and of a stored record an overwrite edits, those whose stored values the line
    // changed. The module derives from them what typing them derives, keeping what the line set
    // itself, before it completes the record; in the base CompleteImportedRecord alone.
    virtual QString CompleteImportedLine(TTable *table, const std::vector<TField *> &zadana);
    // A value the line of an imported record gave the field (its text) that the record's rules or
    // save did not keep: noted for the import's list with why (duvod, a sentence), so that no
    // change the user made is dropped without a word.
    void NeprevzataHodnota(const TField *field, const QString &hodnota, const QString &duvod);
    // Runs a step of an imported record's save that derives the fields named from other values
    // (a summary document's amounts from its items): each value the line set in one of them
    // (ZadanaImportu) that the step replaced is noted with why (NeprevzataHodnota).
    void OdvodPriUlozeni(TDataSet *table, std::initializer_list<const char *> pole, const QString &duvod,
                         const std::function<void()> &krok);
    // The fields the line an import is saving set (every column's of a new record, those whose
    // stored values it changed of a stored record), which the import gives for its run; null
    // outside one.
    void ZadanaImportu(const std::vector<TField *> *zadana) { m_zadanaImportu = zadana; }
    // The save of an imported record in insert or edit, the table's BeforePost held back by the
    // import: what the save of a typed record writes with the row, without its questions. In the
    // base the dataset's own Post.
    virtual void PostImportedRecord(TTable *table);
    // The edit of the stored record an import overwrites, before its line fills it: in the base
    // the dataset's Edit. A module leaves out what the table's edit handler does to another record
    // (an item's lock of the document a window shows); the record's save takes what it needs.
    virtual void EditImportedRecord(TTable *table);
    // The rights entity that guards the table's records: a typed insert or edit of a record and an
    // import of it alike check the user's rights on it (0: no rights guard the table).
    void SetRightsEntity(const TDataSet *table, qint32 entita);
    qint32 RightsEntity(const TDataSet *table) const;
    // The module's table of the file (its name, whatever the letter case) whose records a rights
    // entity guards; null when none does.
    const TTable *RightsTable(const QString &soubor) const;
    // Why the user may not insert a record into the table (novy) or change its current record
    // (the stored one, before anything changes it: its author decides "own"), in the words of the
    // typed refusal naming the right; empty when he may. A module adds what refuses every new
    // record written by hand into the table in the open unit, whatever the rights.
    virtual QString RightsRefusal(const TDataSet *table, bool novy) const;
    // What refuses every change written by hand to a stored record of the table in the open
    // unit, whatever the rights; empty in the base. Asked of a file's line that changes the
    // record: a line that changes nothing writes nothing.
    virtual QString ChangeRefusal(const TDataSet *table) const;
    // The same for a change of a record of the table by the author (its "UID") that is not current.
    QString EditRightsRefusal(const TDataSet *table, const QVariant &autor) const;
    // Why the user may not delete a record of the table, in the typed refusal's words; empty when
    // he may.
    QString DeleteRightsRefusal(const TDataSet *table) const;
    // Why the user may not change the stored records of the table that the condition selects (a
    // WHERE text with ":Name" parameters, bound to the values in order), each by its own author,
    // as a function that rewrites them by SQL asks before it writes: the refusal for the first
    // author he may not change a record of; empty when he may change them all. A table without
    // authors holds only other users' records. Errors of the query pass to the caller.
    QString RewriteRightsRefusal(const TTable *table, const QString &podminka,
                                 const QVariantList &hodnoty) const;
    // The guard of a typed insert or edit: the refusal shown in a box and the step stopped.
    void CheckRights(TDataSet *table, bool novy) const;
    // The questions the saves of imported records answered by their default and the warnings their
    // checks and rules gave since the last call, each as a line of the import's list; the list is
    // emptied.
    QStringList TakeImportAnswers() { return std::exchange(m_poznamkyImportu, {}); }
    // A warning the typed save or a field's rule shows about the record (a box with OK alone, a
    // line of the save's list of warnings), given while an imported record is completed and
    // saved: noted for the import's list, with the record's line.
    void UpozorneniImportu(const QString &text);

    virtual void SetDatabasePath(TDatabase *, const QString &) {}
    virtual void InstallPostErrorHandlers();
    // Rule 1 of every table that has a master source.
    virtual void WriteOCHECKRules(TExIniFile &ini);
    // False with an empty message in the base (a module without databases).
    virtual bool Connect(const QString &listFolder, const QString &companyFolder, bool noOpen, QString &msg);
    virtual void Disconnect() {}
    // The accounting unit changed: ApplyDisplayLabels.
    virtual void FirmaChanged();
    virtual bool IsConnected() const { return false; }
    // "GDATA", "LDATA", "CDATA", "KDATA"; empty in the base.
    virtual QString GetModuleDirName() const { return {}; }
    virtual bool OwnsDataSet(TDataSet *) const { return false; }
    virtual void RunMaintenance(TUdrzbaItem *) {}
    virtual void CloseAllDatasets() {}
    virtual void CloseListDatasets() {}
    // Whether every closed dataset opened again.
    virtual bool ReopenAllDatasets() { return true; }
    virtual void CloseCompanyDatasets() {}
    virtual bool ReopenListDatasets() { return true; }
    virtual bool ReopenCompanyDatasets() { return true; }
    virtual void LoadSettings();
    virtual void SaveSettings();
    // Section GetSection(), key "SepThousand" (0/1, default 1).
    virtual void ReadSettings(TExIniFile &ini);
    virtual void WriteSettings(TExIniFile &ini);
    // DisplayLabel of every TFTable from the table dictionary (unchanged when it knows none).
    virtual void ApplyDisplayLabels();
    virtual void NastavPotvrzovani(bool confirmPost, bool confirmDelete);
    // The allowed values of a coded field and the index of the current one (-1: none). False,
    // the list and the index untouched in the base.
    virtual bool GetLookupValues(TField *field, QStringList &list, int &index);
    // Import hooks of older installations: the base imports nothing and reports progress once
    // as (0, 0, "").
    virtual void ImportZorv(const QString &catalog, int kind, const QString &text1, const QString &text2,
                            const QString &text3, bool flag, const TImportProgress &progress,
                            const TImportProgress &progress2, int number);
    virtual void ImportVarnel5x(const QString &catalog, int kind, const QString &text1, const QString &text2,
                                const QString &text3, bool flag, const TImportProgress &progress,
                                const TImportProgress &progress2, int number);
    // The number of progress steps of the module's tables in the two kinds of import of older
    // installations (Zorv data; DOS-era data, number: the source version), asked before the
    // import starts: 0 in the base.
    virtual void PocetKrokuImportuZorv(int number, const TImportStepCount &announce);
    virtual void PocetKrokuImportuDos(int number, const TImportStepCount &announce);
    // Whether the current record may be changed: the dataset's interval test says it lies in
    // the period (a dataset without one always does), else PeriodCheck is off.
    virtual bool IsInPeriod(TDataSet *dataSet) const;
    virtual void ClearMarks() {}

    // Opens a table; when that fails on the working index "PracIndex", once more on the master
    // fields (or the primary index). Any other failure propagates.
    void OtevriTabulku(TTable *table);
    // Rule n of a detail table. No master: the dataset of the detail's master source; empty
    // field lists: its MasterFields and IndexFieldNames. Written only when all three are known.
    static void ZapisVazbuOCHECK(TExIniFile &ini, TTable *detail, TTable *master, int n, QString masterFields,
                                 QString detailFields);
    // Rewrites the rules of "OCHECK.INI" in the folder; keys of the former file that this run
    // does not rewrite stay. Write errors propagate.
    void WriteOCHECK(const QString &folder);

protected:
    // The module's class name: its section in the settings file.
    QString GetSection() const;
    // A comma in front of (true) or dropped from (false) every non-empty numeric display format.
    void ApplySepThousand(bool value);
    void InstallAskCanDuplicate();
    void DoPostError(TDataSet *dataSet, EDatabaseError &error, TDataAction &action);
    void DoAskCanDuplicate(TFTable *table, TField *field, bool &canDuplicate);
    // A table of the module (its component name, database and file) and a data source of it.
    TFTable *NewFTable(const char *name, TDatabase *db, const char *file);
    TTable *NewTable(const char *name, TDatabase *db, const char *file);
    TDataSource *NewSource(const char *name, TDataSet *dataSet);
    // The module's tables, in the order they were made.
    QList<TFTable *> FTables() const;
    QList<TTable *> Tables() const;
    // The services of higher subsystems; null without an application object.
    static const TDataModuleServices *Services();
    // For CompleteImportedLine: runs what the changed fields bring (pravidla, which follow the
    // fields named podle) as OdvodZeSouboru runs a rule, then gives every field the line set
    // (zadana) the line's value again, so that a rule never overwrites it.
    static void PodleZmenenych(const std::vector<TField *> &zadana, std::initializer_list<const char *> podle,
                               const std::function<void()> &pravidla);
    // Runs a rule that derives the record's fields from the fields a file's line changed (podle).
    // What the rule finds is taken as typing takes it, and what it empties for an emptied field
    // stays empty, as emptying the field by typing leaves it. A rule that gives no field a value it
    // had not held while each of those fields holds a value found nothing to derive (a postcode
    // the municipalities' list lacks, a partner the address book lacks), and the fields it emptied
    // keep the values the line gave them.
    static void OdvodZeSouboru(TDataSet *table, const std::vector<const TField *> &podle,
                               const std::function<void()> &pravidlo);
    // What a field of a table holds as a code: the width of a code of a fixed width
    // (FixedCodeWidth), else the register whose row it names and that register's field
    // (CodeRegister); asked once an import's run for each field its lines give.
    struct TKodovePole {
        int sirka = 0;
        TTable *registr = nullptr;
        QString klic;
    };
    const TKodovePole &KodovePole(const TTable *table, const TField *field);
    // Whether the line set the table's field of the name.
    static bool Zadano(const TDataSet *table, const std::vector<TField *> &zadana, const char *name);
    // A line of the import's list about the record being saved (TakeImportAnswers).
    void PoznamkaImportu(const QString &line) { m_poznamkyImportu << line; }

private:
    TDateTime m_periodFrom;
    TDateTime m_periodTo;
    bool m_periodCheck = false;
    // The module whose DoSys... operations the tables call (null: none bound).
    QPointer<TdmAbs> m_systemEvents;
    std::unordered_map<const TDataSet *, qint32> m_rightsEntities;
    // The notes of the imported records' saves, until the import takes them.
    QStringList m_poznamkyImportu;
    const std::vector<TField *> *m_zadanaImportu = nullptr;
    // The values of some text fields of a table's rows (a register's code, a key's text fields),
    // read once for the file and its stored version, each distinct row once, found by their form
    // without leading zeros, under which a file's value shortened by a spreadsheet finds them.
    struct TUlozeneHodnoty {
        std::weak_ptr<const void> soubor;
        quint64 verze = 0;
        bool klicova = false; // fields of the primary key: only a change of keys moves them
        QStringList pole;
        // The rows' values, row after row (as many a row as pole).
        std::vector<QString> hodnoty;
        // The first row (its number) of each hash of the form and, for each row, the next one
        // of its hash (-1: none).
        QHash<size_t, qsizetype> podleTvaru;
        std::vector<qsizetype> dalsi;
        // The values of a row (as many as pole).
        const QString *Radek(qsizetype radek) const { return hodnoty.data() + radek * pole.size(); }
        // The rows whose values have the form of those given (as many as pole).
        QVarLengthArray<qsizetype, 4> Tvarem(const QString *radek) const;
        // The rows read (their values row after row, taken).
        void Nacti(std::vector<QString> &&radky);
        // One row more (its values taken); false when it is kept already.
        bool Pridej(QString *radek);
    };
    // Those of the table's fields, read anew when the file or its stored version is another.
    const TUlozeneHodnoty &UlozeneHodnoty(TTable *table, const QStringList &pole) {
        return Aktualni(table, pole, m_ulozeneHodnoty[{table, pole}]);
    }
    // The values read before (ulozene, of those fields), read anew when they are not current.
    const TUlozeneHodnoty &Aktualni(TTable *table, const QStringList &pole, TUlozeneHodnoty &ulozene);
    // The record the import just stored in the table joins its values read before, when nothing
    // else changed the table since.
    void PridejUlozeny(TTable *table);
    // The stored row that the key's text fields (indexes `texty` into the key, their values
    // `hodnoty`) name when those a spreadsheet may have shortened (`zkracene`) are written without
    // their zeros; the refusal when two may be meant.
    QString RadekKlice(TTable *table, const std::vector<TField *> &fields, std::span<const qsizetype> texty,
                       std::span<const QString> hodnoty, std::span<const bool> zkracene, QVariantList &key);
    std::map<std::pair<const TTable *, QStringList>, TUlozeneHodnoty> m_ulozeneHodnoty;
    std::unordered_map<const TField *, TKodovePole> m_kodovaPole;
    // The names of each table's key's text fields (RadekKlice) and their values read, once a run.
    struct TTextyKlice {
        QStringList pole;
        TUlozeneHodnoty *ulozene = nullptr;
    };
    std::unordered_map<const TTable *, TTextyKlice> m_textyKlice;
    bool m_thousandSeparator = false;
    bool m_initialized = false;
};

// A module with a company database.
class TdmAbsS : public TdmAbs {
    Q_OBJECT
public:
    explicit TdmAbsS(QObject *parent = nullptr);
    ~TdmAbsS() override;

    TDatabase *dbS; // a child of the module; its DatabaseName (alias) is set by the module

    virtual QString GetDatabaseName() const;
    // Registers the database names as session aliases of their folders.
    virtual void RegisterAliases();

    // Closes the database, gives it the folder and opens it.
    void SetDatabasePath(TDatabase *database, const QString &path) override;
    bool Connect(const QString &listFolder, const QString &companyFolder, bool noOpen, QString &msg) override;
    void Disconnect() override;
    bool IsConnected() const override;
    bool OwnsDataSet(TDataSet *dataSet) const override;
    void CloseAllDatasets() override;
    bool ReopenAllDatasets() override;
    void CloseCompanyDatasets() override;
    bool ReopenCompanyDatasets() override;
    void ClearMarks() override;

    // The datasets CloseCompanyDatasets closed, absent when none are closed.
    const std::optional<std::vector<QPointer<TDataSet>>> &ClosedCompanyDatasets() const {
        return m_closedCompany;
    }

protected:
    // The module's folder for one database: <data folder>/<module folder>/<sub>.
    QString ModuleFolder(const QString &dataFolder, const QString &sub) const;
    // Removes the stale lock files of a folder; a lock a running program holds stays.
    static void RemoveStaleLocks(const QString &folder);
    // A folder the module cannot write to refuses the connection.
    static void CheckWritable(const QString &folder);
    static void RegisterSessionAlias(TDatabase *database);
    static void CloseDatasetsOf(TDatabase *database, std::optional<std::vector<QPointer<TDataSet>>> &closed);
    static bool ReopenDatasets(std::optional<std::vector<QPointer<TDataSet>>> &closed);
    static void ClearMarksOf(TDatabase *database);
    // The connect steps; Connect wraps them so that nothing is raised.
    virtual void DoConnect(const QString &listFolder, const QString &companyFolder, bool noOpen);

private:
    std::optional<std::vector<QPointer<TDataSet>>> m_closedCompany;
};

// A module with a company and a list database.
class TdmAbsSL : public TdmAbsS {
    Q_OBJECT
public:
    explicit TdmAbsSL(QObject *parent = nullptr);
    ~TdmAbsSL() override;

    TDatabase *dbL; // a child of the module; its DatabaseName (alias) is set by the module

    void RegisterAliases() override;
    void Disconnect() override;
    void CloseAllDatasets() override;
    void CloseListDatasets() override;
    // The list database's datasets first, then the company's; true only when both reopened.
    bool ReopenAllDatasets() override;
    bool ReopenListDatasets() override;
    void ClearMarks() override;

    const std::optional<std::vector<QPointer<TDataSet>>> &ClosedListDatasets() const { return m_closedList; }

protected:
    void DoConnect(const QString &listFolder, const QString &companyFolder, bool noOpen) override;

private:
    std::optional<std::vector<QPointer<TDataSet>>> m_closedList;
};

// The data module that owns the dataset (its parent, or further up); null for none.
TdmAbs *DataModuleOf(TDataSet *dataSet);

// The allowed values of a field: the list is cleared and the index set to -1, then the data
// module that owns the field's dataset fills them (its GetLookupValues, whose answer is
// returned); false for a dataset that belongs to no data module.
bool FillLookupList(TField *field, QStringList &list, int &index);
