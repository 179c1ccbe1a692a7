#pragma once
// TdmL, the data module of module L: the registers and settings of the open accounting unit
// (address book, document series, posting kinds, currencies, cost centres, performances, jobs,
// VAT supply types and record groups, the unit's settings record and own bank accounts, the
// chart of accounts, account classes, money-journal columns, statement algorithms, texts).
//
// Databases: dbS "VarnelLS" (<unit>/LDATA/S, every table but LAGENDY) and dbL "VarnelLL"
// (<list folder>/LDATA/L, the agenda list LAGENDY), connected by the base.
//
// Unit texts: ten texts that name the agendas and registers by the open unit's kind (household
// or not, single or double entry); loaded when the unit changes and only while a unit is open.
//
// Pick lists: SeznamHodnot gives the allowed codes of a coded field by its name, whatever table
// the field belongs to (FillLookupList of the base reaches it through GetLookupValues).
//
// Refusals: the guards against unsaved lists show their message and return true, the caller
// aborts. The rules of the series register (DocumentSeries.cpp) refuse with a message and a
// silent abort, and never silently: a refused save always shows the discrepancy list.
//
// The chart of accounts keeps on each synthetic row the sums of its analytic accounts; the save
// or delete of an analytic account and that recomputation are one transaction of dbS
// (ChartOfAccounts.cpp). The statement algorithms name their statement through the statement
// catalogue (StatementCatalogue.h).
//
// The raise of a series' next number compares document numbers by value when both are digit
// strings (DocumentNumbers.h), so "99" saved under a next number of "200" leaves "200".
//
// The budget of a household's group is the sum of its kinds' budgets: a kind's save rewrites
// the groups it leaves and joins, a delete the group it leaves, in one transaction with the
// kind's own write (PostingKinds.cpp), so a group locked elsewhere leaves nothing half saved.
//
// The settings row refuses an edit without the right to change the unit settings; the
// program's own writes (InicializujNastaveni, ZapisZmenuDeniku) go past the table's events.

#include "registers/OlderImport.h"
#include "system/CheckList.h"
#include "system/DmAbs.h"
#include "system/FirmaServices.h"

#include <QtCore/QHash>
#include <QtCore/QLocale>
#include <QtCore/QString>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class ERecordLockedBy;
class TDataModules;
class TDataSource;
class TNotifyEvents;
class TNotifyHubs;
class TQuery;

// The ten texts of module L that depend on the open unit's kind.
struct TTextyVarianty {
    QString Pokladna;           // cash agenda
    QString PohledavkyAZavazky; // receivables agenda
    QString DruhyUctovani;      // posting kinds
    QString SloupcePD;          // money-journal columns
    QString Strediska;          // cost centres
    QString Vykony;             // performances
    QString Zakazky;            // jobs
    QString PrevzitHodnoty;     // take-over question (%s designation, %f amount, %s partner)
    QString Denik;              // journal
    QString FirmyGen;           // the unit word in the genitive
};

// The texts of a unit of that organisation type ("H" a household; double entry by the type).
TTextyVarianty TextyVariantyPro(const QString &typOrganizace);

class TdmL : public TdmAbsSL {
    Q_OBJECT
public:
    explicit TdmL(QObject *parent = nullptr);
    ~TdmL() override;

    TFTable *taAdresy, *taAdrUct, *taAdrOs, *taDoklRady, *taDruhy, *taMeny, *taSDph, *taSkZazPv, *taSkZPv11,
        *taFirma, *taFirmaUct, *taRozvrh, *taTridy, *taSloupce, *taAlgoritmy, *taTexty, *taStred, *taVykony,
        *taZakazky, *taAgendy;
    TDataSource *dsAdresy, *dsAdrUct, *dsAdrOs, *dsDoklRady, *dsDruhy, *dsMeny, *dsSDph, *dsSkZazPv, *dsFirma,
        *dsFirmaUct, *dsRozvrh, *dsTridy, *dsSloupce, *dsAlgoritmy, *dsTexty, *dsStred, *dsVykony, *dsZakazky;

    // The notification hub of a data source; null for dsFirma and sources of other modules.
    TNotifyEvents *Hub(TDataSource *source) const;

    // ---- overrides of the base ----
    QString GetModuleDirName() const override { return QStringLiteral("LDATA"); }
    // The tables in their order, the processed period from LFIRMA, the key generator of LTEXTY.
    void OpenDatasets() override;
    void NastavPotvrzovani(bool confirmPost, bool confirmDelete) override;
    // Exactly two rules: LADRUCT and LADROS to LADRESY by Firma.
    void WriteOCHECKRules(TExIniFile &ini) override;
    // Loads the unit texts (in place of the base's labels).
    void FirmaChanged() override;
    bool GetLookupValues(TField *field, QStringList &list, int &index) override;
    // Every table of the module: every stored field but those each save stamps and those the
    // postings, the documents' saves, the kinds' saves and the maintenance sum or give
    // (turnovers, the columns' budgets, the series' totals, the chart's balances and its
    // account's parts).
    bool ExportsStoredFields(const TTable *table, QStringList &derived) const override;
    // An imported account gets its synthetic and analytic parts as typing it gives them; a row
    // of any register is refused with the error its typed save's check gives.
    QString CompleteImportedRecord(TTable *table) override;
    // What typing each field the line changed brings (a code its capitals, a partner's or
    // person's postcode its place, an own account's home banking its format and intervals), the
    // line's own values kept; a series in use keeps its agenda and type of document, so the line that changes
    // them is refused with the rule's reason; a column of a money journal whose structure is fixed
    // is refused, new or changed, as typing refuses it. Then CompleteImportedRecord.
    QString CompleteImportedLine(TTable *table, const std::vector<TField *> &zadana) override;
    // The edit of a stored column without the typed edit's guard, which asks the rights (asked of
    // the stored row before) and shows the fixed structure's refusal in a box (the line's
    // completion gives it in words); any other table's as the base edits it.
    void EditImportedRecord(TTable *table) override;
    // A kind's row and, in a household, the budgets of its former and its new group, as its
    // typed save writes them; a group that cannot be written stops the import, whose
    // transaction then takes the kind back too. A group's row with its budget as its save
    // stores it.
    void PostImportedRecord(TTable *table) override;
    // A partner's code, which a new address takes from the unit's next number, besides the
    // counter keys.
    bool NumberedField(const TTable *table, const TField *field) const override;
    // A series' next number as wide as the stored one, else as the base puts a code from a file
    // (ImportCodes.cpp).
    QString ImportedValue(TTable *table, TField *field, QString &value) override;
    // The registers the fields of the unit's tables name by their codes (a group, a kind, an
    // account, a partner, a series, a legal form, ...).
    TTable *CodeRegister(const TTable *table, const TField *field, QString &klic) const override;
    void PocetKrokuImportuZorv(int number, const TImportStepCount &announce) override;
    void PocetKrokuImportuDos(int number, const TImportStepCount &announce) override;

    // ---- unit texts ----
    void NactiTextyVarianty();
    const TTextyVarianty &Texty() const { return m_texty; }
    // "Nastavení firmy", "Nastavení domácnosti": the settings window's caption.
    QString TitulekNastaveni() const;

    // ---- pick lists ----
    // Without an open unit false; else the list of the field's name ("code ... text", the code
    // padded to the field's size), index of the current value (-1 when none), true when filled.
    bool SeznamHodnot(TField *field, QStringList &list, int &index);

    // ---- periods ----
    bool VeSledovanemObdobi(TDateTime date);
    // True when the posting kind is the unit's opening-state kind (LFIRMA.DruhPS). An empty
    // DruhPS is "no opening kind" and matches no document, not even one with an empty kind.
    bool JeDruhPS(const QString &druh);
    bool MimoObdobiDPH(TDateTime date1, TDateTime date2);
    bool VZpracovavanemObdobi(TField *dateField) const;
    bool InfoZamceniObdobiDPH(QString &note);
    void OdemkniObdobiDPH();
    void OverKlicTextuFaktur();
    bool JeNapojenoNaDos();
    void PrepniTabulkuSkZazPv();
    bool PrepocetVykazuBezi() const { return m_prepocetVykazu > 0; }
    void ZacniPrepocetVykazu() { ++m_prepocetVykazu; }
    void UkonciPrepocetVykazu() {
        if (m_prepocetVykazu > 0)
            --m_prepocetVykazu;
    }

    // ---- guards against unsaved lists (true: refused, the message shown) ----
    bool NeulozeneRozvrhAMeny();
    bool NeulozeneMenyABanky();
    // The names of the unsaved lists of the module; nothing shown.
    bool NeulozeneSeznamy(QString &names);
    bool KontrolaNeulozenych();

    // ---- field text handlers ----
    static void DatumSetText(TField *sender, const QString &text);
    static void UpCaseText(TField *sender, const QString &text);
    // The field's typed text in capitals (UpCaseText), marked so that an import that sets its
    // value past the text handler gives it in capitals too (VelkaPismenaZadanych).
    static void VelkymiPismeny(TField *field);
    // Each field the import's line set (zadana) that typing gives in capitals, in capitals.
    static void VelkaPismenaZadanych(const std::vector<TField *> &zadana);
    // ---- amounts typed into the fields of modules L and C ----
    // Blank text: Null; else the number (the field's conversion error for a text that is none)
    // rounded to hundredths.
    static void FloatSetText(TField *sender, const QString &text);

    // ---- import from older installations (on the main thread, under the caller's progress) ----
    void ImportDAVDR(const QString &catalog, int version, const TImportProgress &progress,
                     const TImportSlozky &slozky = {});
    void ImportGROZVRH(const QString &catalog, int version, const TImportProgress &progress,
                       const TImportSlozky &slozky = {});

    // ---- document series and numbering (DocumentSeries.cpp) ----
    void DalsiOznaceniDokladu(const QString &rada, QString &oznaceni);
    // The series' next number; none when the unit has no series of exactly that name. A list that
    // cannot be read throws.
    std::optional<QString> PristiCisloRady(const QString &rada);
    // The series' next number raised past the number a saved document used (when it is not
    // past it already); a missing series or a failure is told in its box and gives false.
    bool ZvysCisloRady(const QString &rada, const QString &pouziteCislo);
    // The same raise as one step of a save: inside the caller's transaction its write joins it
    // and another station's hold of the series row is waited for as a save waits for a row; a
    // hold that stays (ERecordLockedBy naming the holder) or a failed write is raised, nothing
    // told. False when the unit has no such series.
    bool ZapisCisloRady(const QString &rada, const QString &pouziteCislo);
    bool RozdelOznaceniDokladu(const QString &oznaceni, QString &rada, QString &cislo);
    void OznaceniDokladuNaRaduACislo(TField *oznaceni, const QString &caption, TField *cislo, TField *rada);
    // Why a document of the series cannot be one of the agenda's: the series is not in the list of
    // series, or it is another agenda's; empty when it can.
    QString ChybaRadyAgendy(const QString &rada, const QString &agenda);
    int KontrolaRadyDokladu(TCheckList &errors, TField *oznaceni, const QString &agenda, bool kontrolaAgendy,
                            TDataSet *hlavicka);
    bool JeRadaInterniho(const QString &rada);
    void VychoziHodnotaRady(TField *field, QVariant &value);
    // Whether documents use the series (CodeUsage.h); when used the refusal naming the uses has
    // been shown.
    bool RadaPouzita(const QString &rada);
    // Why the series' code, agenda or type of document cannot change (it is used); empty when
    // it can.
    QString ZmenaRadyOdmitnuta(const QString &rada);
    // The record checks of the current series into the shared lists (errors, warnings,
    // notes); with a field only that field's checks.
    void ProvedKontrolyRady(TField *field);
    // A required field: the missing-value error with the field's label; count raised.
    static void KontrolaVyplneni(TField *field, TCheckList &errors, int &count);

    // ---- settings record LFIRMA (CompanySettings.cpp) ----
    // Writes the defaults of a new unit into the one settings row (appended when the table is
    // empty), with the table's events detached; always true.
    bool InicializujNastaveni();
    // The proposal of the settings window: TskpFU is the name of the tax office of the unit's
    // municipality; any other field keeps its value.
    void VychoziHodnotaNastaveni(TField *field, QVariant &value);
    // The record checks of the settings row into the shared error list; with a field only that
    // field's checks.
    void ProvedKontrolyNastaveni(TField *field);
    // While a maintenance run holds LDRUHY alone, the settings' checks read the kinds through
    // the run's cursor; null: through taDruhy again.
    void CtiDruhyNastaveniPres(TTable *kurzor) { m_druhyNastaveni = kurzor; }
    // Stamps DatumCasZmenyDeniku with the current date and time (events detached).
    void ZapisZmenuDeniku();
    // Settings the VAT rounding reads; false without the settings row.
    bool DPHSlovensko();
    bool ZaokDPHNahoru();
    // The posting kind preset in the settings for an invoice of agenda PF or VF and its
    // document type; another agenda gives the default kind.
    QString DruhFakturyZNastaveni(const QString &agenda, const QString &typDokladu, const QString &vychozi);
    // The locale whose currency symbol the home-currency kind J takes (the system's by default).
    void SetMistniNastaveni(const QLocale &locale);
    // The main bank account of the unit (the LFIRMAUC row marked Hlavni); empty when none.
    QString HlavniBaUcetFirmy();
    QString HlavniKodBankyFirmy();
    QString HlavniSpecSymFirmy();
    QString HlavniUcetFirmy();
    bool HlavniUcetFirmyVse(TBankovniUcet &ucet);

    // ---- posting kinds LDRUHY (PostingKinds.cpp) ----
    struct TUctyDruhu {
        QString UcetMD;
        QString UcetD;
    };
    // The accounts of a kind in a series: exactly one row of the kind gives true and its
    // accounts, the series' account replacing the debit account of an income kind (P) and the
    // credit account of an expense kind (V); otherwise false and both empty. Never raises.
    // While a TLookupMemo lives, the answer for a series and kind is kept as long as the rows of
    // the kinds and the series are as they were (an import asks it for every item).
    bool UctyDruhu(const QString &rada, const QString &druh, TUctyDruhu &ucty);
    // The column's budget := the sum of its kinds' budgets (a null budget counts 0).
    void PrepocetRozpoctuSloupce(const QString &sloupec);
    void VychoziHodnotaDruhu(TField *field, QVariant &value);
    // Whether documents or the settings use the kind (the refusal naming the uses shown when
    // so); the uses come from the where-used provider (registers/CodeUsage.h).
    bool DruhPouzit(const QString &druh);
    void ProvedKontrolyDruhu(TField *field);

    // ---- currencies LMENY (Currencies.cpp) ----
    // The amount in the home currency: true with the result rounded to hundredths, or false
    // with the message and 0. An empty code, or foreign currencies switched off, give the amount
    // and true. Never raises.
    bool PrepocetMeny(const QString &mena, int mnozstvi, QString &zprava, double &vysledek, double castka,
                      double kurz);
    void VychoziHodnotaMeny(TField *field, QVariant &value);
    void ProvedKontrolyMeny(TField *field);
    // "Kurz Eura" for an EMU currency when the unit converts through the euro, else "Kurz".
    QString NazevKurzuMeny(const QString &mena);
    // ---- VAT supply types, texts, cost centres, chart of accounts, classes, columns and
    //      statement algorithms (VatSupplyTypes.cpp, SimpleRegisters.cpp, ChartOfAccounts.cpp,
    //      AccountClasses.cpp, JournalColumns.cpp, StatementAlgorithms.cpp) ----
    // Recomputes the synthetic row of an analytic account from its analytic accounts: sums of
    // the opening states and turnovers (to the hundredth) and their count. excluding: the
    // account itself is left out of the sums and the count (it is being deleted). Nothing for a
    // synthetic code. Runs in the transaction of dbS when one is running (posting), else in
    // one of its own. A lock on the synthetic row raises ERecordLockedBy naming the holder.
    void PrepocetSyntetiky(const QString &ucet, bool vyjma);
    // Closes the cursor of the synthetic totals, so that the chart's file can be had alone.
    void ZavriKurzorSyntetiky();
    // The synthetic account (the first three characters) of an account: its type, name, tax
    // flag (true when there is none), whether it exists.
    bool TypSyntetiky(const QString &ucet, QString &typ);
    bool NazevSyntetiky(const QString &ucet, QString &nazev);
    bool DanovySyntetiky(const QString &ucet);
    bool ExistujeSyntetika(const QString &ucet);
    // Proposals of the chart window: Nazev the synthetic's name; TypUctu the synthetic's type
    // for an analytic account, the class's type for a synthetic one; other fields their value.
    void VychoziHodnotaUctu(TField *field, QVariant &value);
    // Whether documents or settings use the account or the column (the refusal naming the uses
    // shown when so); the uses come from the where-used provider (registers/CodeUsage.h).
    bool UcetPouzit(const QString &ucet);
    bool SloupecPouzit(const QString &sloupec);
    // Why no column of the money journal may be added, changed or deleted in the open unit, by
    // hand or from a file: a single-entry firm's (type J) journal has a fixed structure. Empty
    // when they may.
    static QString ZmenaSloupcuOdmitnuta();
    // The record checks into the shared lists; with a field only that field's checks.
    void ProvedKontrolyUctu(TField *field);
    void ProvedKontrolyTridy(TField *field);
    void ProvedKontrolySloupce(TField *field);

    // ---- address book LADRESY, LADRUCT, LADROS (AddressBook.cpp) ----
    // The value proposed for a field of a partner or of a contact person (its value when none).
    void VychoziHodnotaAdresy(TField *field, QVariant &value);
    // A field of the partner with the code; empty when there is none.
    QString KodBankyAdresy(const QString &firma);
    QString TelefonAdresy(const QString &firma);
    QString MobilAdresy(const QString &firma);
    QString BaUcetAdresy(const QString &firma);
    // The checks of the current partner: errors and warnings into the lists; with a field only
    // that field's. ProvedKontrolyAdresy runs both into the shared lists.
    void KontrolaAdresy(TCheckList &errors, TField *field);
    void KontrolaAdresyVarovani(TCheckList &warnings, TField *field);
    void ProvedKontrolyAdresy(TField *field);
    // The checks of the current bank account of a partner (every problem an error).
    void ProvedKontrolyAdrUct(TField *field);

    // ---- own bank accounts LFIRMAUC (OwnBankAccounts.cpp) ----
    void ProvedKontrolyFirmaUct(TField *field);

    // ---- the open unit ----
    static bool JeFirmaOtevrena();
    static QString TypOrganizace();
    static bool JeDomacnost();
    static bool JePodvojne();
    // The user may change the unit's settings (entity 7010, right 102); else the error box naming
    // the unit and a silent abort.
    void KontrolaPravaNastaveni();

signals:
    // A table of the unit (its file name, "LDRUHY.DB") changed by a save that is committed: the
    // windows and lists that show it read it anew. The writers of a save queue the notice in its
    // transaction, which sends it after its commit and drops it on a rollback.
    void ZmenaTabulky(const QString &tabulka);

private:
    // UctyDruhu's answers while a TLookupMemo lives: by series and kind, with the versions of
    // the rows of the kinds and the series they were read from.
    struct TUctyDruhuMemo {
        quint64 druhy = 0, rady = 0;
        bool nalezeno = false;
        TUctyDruhu ucty;
    };
    QHash<QString, TUctyDruhuMemo> m_uctyDruhu;
    // RozdelOznaceniDokladu's series codes (length first, sorted) and the version of the rows of
    // the series they were read from; 0: read them at the next call.
    QStringList m_kodyRad;
    quint64 m_kodyRadVerze = 0;

    void PrepareDoklRadyFields();
    void PrepareFirmaFields();
    void DoklRadyCalcFields(TDataSet *dataSet);
    void InstallDoklRadyRules();
    void DoklRadyBeforePost();
    void DoklRadyKeyChange(TField *field);
    void GuardRozvrhAMeny();
    TField *FirmaPole(const char *fieldName);
    QVariant FirmaValue(const char *fieldName);
    // A date of LFIRMA in days; 0 when empty.
    double FirmaDatum(const char *fieldName);

    void InstallFirmaRules();
    void PrepareFirmaRules();
    void FirmaValidate(TField *field);
    void FirmaBeforePost();
    // Edits the settings row (naming another station's lock) or, with pridat, appends it when
    // the table is empty; runs zapis and posts, with every event of the table detached.
    void ZapisNastaveni(const std::function<void()> &zapis, bool pridat = false);
    QString HlavniUcetPole(const char *fieldName);
    void InstallDruhyRules();
    void PrepareDruhyFields();
    void DruhyCalcFields(TDataSet *dataSet);
    void DruhyValidate(TField *field);
    void DruhyBeforePost();
    // A group's save: a budget of 0 is stored as none.
    static void BezNulovehoRozpoctu(TDataSet *sloupec);
    // The groups whose budgets the current kind's save rewrites: its former and its new one.
    QStringList SkupinyDruhu() const;
    // The refusal of a group's budget that another station holds.
    QString TextChybyRozpoctu(const ERecordLockedBy &e) const;
    double SumaRozpoctu(const QString &sloupec, const QString &bezDruhu);
    void ZapisRozpocetSloupce(const QString &sloupec, double rozpocet);
    // The group locked by another station: its message naming the holder, then a silent abort.
    [[noreturn]] void ChybaRozpoctu(const ERecordLockedBy &e);
    void InstallMenyRules();
    void PrepareMenyFields();
    void MenyBeforePost();
    // The discrepancy list of a register's window, else of the settings window, else alone;
    // an error aborts.
    // formClass: a constant of system/WindowNames.h.
    void ShowNesrovnalostiOkna(const char *formClass, const QString &subject);
    // Rules of the registers below the series (one installer per table family).
    void InstallSDphRules();
    void InstallJednoducheSeznamyRules();
    void InstallRozvrhRules();
    void InstallTridyRules();
    void InstallSloupceRules();
    void InstallAlgoritmyRules();
    // The current algorithm row's codes in capitals and the refusal of its part (empty when the
    // row may be saved).
    QString UpravRadekAlgoritmu();
    // The first error of the check the typed save of the register's row runs, empty when there
    // is none; its warnings let the row through as they let a typed save through, and are noted
    // for the import's list.
    QString KontrolaImportovaneho(TTable *table);
    void PrepareRozvrhFields();
    void RozvrhCalcFields(TDataSet *dataSet);
    void RozvrhKeyChange(TField *field);
    // SU and AU of the chart's current record from its account number.
    static void DoplnCastiUctu(TDataSet *rozvrh);
    void RozvrhBeforePost();
    // The write of an account (post or delete) and the recomputation of its synthetic rows, in
    // one transaction of dbS (or the caller's).
    void ZapisUctu(const std::function<void()> &zapis, bool mazani);
    // taRozvrh: a table whose writes carry the synthetic totals (ChartOfAccounts.cpp).
    TFTable *NewRozvrhTable();
    friend class TTabulkaRozvrhu;
    QString m_oldUcet, m_oldKodSloupce;
    // The cursor of the synthetic totals over the chart's file (every journal save that moves
    // an analytic account sums its synthetic row anew), kept open between saves.
    TTable &KurzorSyntetiky();
    std::unique_ptr<TTable> m_kurzorSyntetiky;
    // Address book and own bank accounts (AddressBook.cpp, OwnBankAccounts.cpp).
    TFTable *NewAdresyTable();
    void InstallAdresyRules();
    void PrepareAdresyFields();
    void AdresyCalcFields(TDataSet *dataSet);
    void AdresyAfterPost();
    // The place of the partner's or person's postcode, as typing the postcode gives it.
    void MistoPodlePSC(TDataSet *dataSet);
    // The partner's persons and accounts deleted with its row, in one transaction of dbS.
    void SmazAdresu(const std::function<void()> &smaz);
    void KontrolaUctuAdresy(TDataSet *dataSet, TField *field, TCheckList &list);
    void GuardMenyABanky();
    friend class TTabulkaAdres;
    TFTable *NewFirmaUctTable();
    void InstallFirmaUctRules();
    void PrepareFirmaUctFields();
    void FirmaUctCalcFields(TDataSet *dataSet);
    // An own account that starts to use home banking: its bank's format, the client's and
    // branch's numbers and the interval, where it has no format yet.
    void HomebankingUctu();
    // The post of an own account and the clearing of the main flag of the others, in one
    // transaction of dbS; the open unit takes a main account after the commit.
    void ZapisFirmaUct(const std::function<void()> &zapis);
    friend class TTabulkaFirmaUct;

    TTextyVarianty m_texty;
    std::unique_ptr<TNotifyHubs> m_hubs;
    int m_prepocetVykazu = 0;
    // Key values of the series being edited, taken in its BeforeEdit.
    QString m_oldRada, m_oldAgenda, m_oldTypDokladu;
    // The key and column of the kind being edited, the code of the currency being edited.
    QString m_oldDruh, m_oldSloupec, m_oldMena;
    // The budget write of a kind's save or delete runs in this transaction of dbS.
    bool m_druhyTransakce = false;
    bool m_druhyUklada = false;
    TTable *m_druhyNastaveni = nullptr;
    QLocale m_locale = QLocale::system();
};

// dmL of the application object; null while none is installed.
TdmL *dmL();
// dmL of the open unit; raises "Není otevřena žádná účetní jednotka." when none is installed.
TdmL &ModulL();
// The message of a new record of an agenda without a chosen series; when the open unit has no
// series of the agenda at all, it also says where one is made.
QString BezVyberuRady(const QString &agenda);
