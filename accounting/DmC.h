#pragma once
// TdmC, the data module of module C: the documents of the open accounting unit (cash desk,
// bank statements, payment orders, receivables and payables, internal documents, closing
// operations, the journal and the opening balances of the subledger).
//
// Databases: dbS "VarnelCS" (<unit>/CDATA/S, all thirteen tables) and dbL "VarnelCL"
// (<list folder>/CDATA/L, no table of its own), connected by the base.
//
// Opening: CPZ, CPZZ, CPOKL, CPOKLSD, CBANKA, CBANKAP, CPREPR, CPREPRP and CDENIK; the other
// tables are opened by the windows and rules that use them. The key generators of the item
// tables are made when missing and raised to MAX(Klic) + 1 when behind, without a message.
//
// Row before edit: for CPOKL, CPOKLSD, CBANKA, CBANKAP, CINTDOKL, CPZ and CDENIK every field
// value of the record as it was when its edit (or, in browse state, its delete) began; Null
// for a new record, so the first running-total update of a new document only adds. It is taken
// by the BeforeEdit, BeforeDelete and OnNewRecord handlers the module installs: a document rule
// that needs those events keeps the module's handler and calls it from its own.
//
// Post errors: a duplicate key of a document asks whether to raise the document's number and
// abandons the save silently; the item tables and CPZZ report the engine's own message.
//
// Queries with values bind them as parameters; the two that answer "nothing" on failure log
// the failure (varnel.accounting).

#include "accounting/DocumentDesignation.h"
#include "accounting/PostingEngine.h"
#include "accounting/SaveFrame.h"
#include "registers/OlderImport.h"
#include "system/CheckList.h"
#include "system/DmAbs.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TDataSource;
class TNotifyEvents;
class TNotifyHubs;
class TTabulkaDeniku;
class TTabulkaIntDokl;
class TTabulkaBanky;
class TTabulkaPokladny;
class TTabulkaPrevPrik;
class TUdrzbaUcetnictvi;
class TSouctyUlozeni;

class TdmC : public TdmAbsSL {
    Q_OBJECT
public:
    explicit TdmC(QObject *parent = nullptr);
    ~TdmC() override;

    TFTable *taPokladna, *taPokladnaSD, *taBanka, *taBankaP, *taIntDokl, *taPrevPrik, *taPrevPrikP, *taPZ,
        *taPZZ, *taDenik, *taDenikZO, *taUzavOp, *taPSSaldo;
    TDataSource *dsPokladna, *dsPokladnaSD, *dsBanka, *dsBankaP, *dsIntDokl, *dsPrevPrik, *dsPrevPrikP, *dsPZ,
        *dsDenik, *dsDenikZO, *dsUzavOp, *dsPSSaldo;

    // The notification hub of a data source; null for dsDenikZO and sources of other modules.
    TNotifyEvents *Hub(TDataSource *source) const;

    // ---- flags the document rules share ----
    bool UpozorneniUhrad = true;
    bool DotazyPoli = true;
    bool UhrDoklVybranDleVarSym = false;
    bool PrevzitUdajeUhrDokl = false;
    bool BezAktualizaceUhrad = false;
    bool PravidlaDenikuZapnuta = true;

    // ---- overrides of the base ----
    QString GetModuleDirName() const override { return QStringLiteral("CDATA"); }
    void OpenDatasets() override;
    // The user's choices on every table, then none for CPZZ.
    void NastavPotvrzovani(bool confirmPost, bool confirmDelete) override;
    // Exactly three rules: CPOKLSD, CBANKAP and CPREPRP to their headers by DoklRada;DoklCislo.
    void WriteOCHECKRules(TExIniFile &ini) override;
    // The documents' own handlers; no other table gets one.
    void InstallPostErrorHandlers() override;
    // The lists of module L.
    bool GetLookupValues(TField *field, QStringList &list, int &index) override;
    // Cash documents, bank items, receivables and payables, journal rows: the payment direction,
    // taken from the kind when the file has none.
    QStringList ImportRequiredFields(const TTable *table) const override;
    QString CompleteImportedRecord(TTable *table) override;
    // A document's, an item's or a journal row's series and number: the series as the list of
    // series stores it (a series of digits led by a zero that a spreadsheet wrote without it), then
    // a number a spreadsheet wrote without its leading zeros names the document of its series
    // stored with them (a new one: the number at the series' width); refused when either may name
    // more than one. The key's other text fields as the base puts them.
    QString ImportedKey(TTable *table, const std::vector<TField *> &fields, QVariantList &key) override;
    // The codes of registers and of fixed widths as module L puts them (TdmL::ImportedValue).
    QString ImportedValue(TTable *table, TField *field, QString &value) override;
    // The registers module L names by the fields' codes (a series, a kind, a partner).
    TTable *CodeRegister(const TTable *table, const TField *field, QString &klic) const override;
    // Module L's reading of the registers' codes is let go too.
    void ZapomenKodyZeSouboru() override;
    // Over a stored record, each field the line changed runs the rules typing it runs (a date its
    // day of payment, a partner its address, a paid document its series and number), a kind the
    // line changed brings its direction, group or accounts, and an amount of the pair the other
    // one; a new payment's paid document is split as typed, and in double entry a new record's
    // kind brings the accounts the file has no column for: as typing them does, what the line
    // set staying.
    QString CompleteImportedLine(TTable *table, const std::vector<TField *> &zadana) override;
    // The documents, their items, the planned payments and the journal: every stored field but
    // the sums, payments, posting states and keys their saves derive.
    bool ExportsStoredFields(const TTable *table, QStringList &derived) const override;
    // The save transaction over both company databases, which each record's save joins: the
    // series' totals in module L go with the rows or not at all.
    std::unique_ptr<TImportTransaction> StartImportTransaction(TTable *table) override;
    // A document's series is never generated, only its number: a new record keeps the series of
    // its line (or of the window's series); an item keeps its document's series and number.
    void GenUniqueValues(TTable *table, TGenUniqueFields &fields) override;
    // A document's number is generated within its own series: the number after the greatest its
    // series has stored (the proposal a typed save makes for a number already used), or for a
    // series without documents the series' next number; each record posted moves it past its own
    // number.
    bool NextUniqueValues(TTable *table, TGenUniqueFields &fields, bool all) override;
    QVariant ImportGeneratedValue(TTable *table, const TGenUniqueField &item) override;
    // A document's number in its series besides the counter keys; an item's document is its own.
    bool NumberedField(const TTable *table, const TField *field) const override;
    // Cash documents, bank items, internal documents and planned payments are saved with what
    // their saves write with the row (in the processed period: totals, paid amounts, the work
    // list, the posting their save decides); a record posted by hand keeps its journal rows. A
    // failed posting fails the save. A document moves its own series' next number past its
    // number, as its typed save does; a series the unit does not have moves nothing.
    void PostImportedRecord(TTable *table) override;
    // An overwritten item of a cash document, statement or order is put into edit without its
    // edit handler, which locks the document the window shows (and refuses the edit by that
    // document's period): the item is saved with its own document, which its save locks, as an
    // imported new item is. Its rights the import has checked as every record's (RightsRefusal).
    // The item's row before edit is taken as ever. A journal row's edit asks no question whether
    // to change its posting alone: the file's line is that change.
    void EditImportedRecord(TTable *table) override;
    // The rights, and for the journal a household's refusal of any row written by hand: of a new
    // row here, of a changed one by ChangeRefusal.
    QString RightsRefusal(const TDataSet *table, bool novy) const override;
    QString ChangeRefusal(const TDataSet *table) const override;
    // A save's question about journal rows changed by hand (repost them, or take them away):
    // asked when `dotaz`, true for Yes. An imported record's save (`dotaz` false) answers No,
    // which keeps the rows as the user left them, and the answer is noted for the import's list.
    bool PotvrzeniUlozeni(const QString &titulek, const QString &otazka, bool dotaz);
    // Whether an import's save transaction runs: a rule that warns about a new record as it is
    // inserted leaves the warning to the save of an imported one, which knows its document.
    bool ImportBezi() const { return m_importBezi; }
    // A run's start and end forget what it read of the series (CislaVRade, PristiCisloVRadeImportu).
    void NastavImportBezi(bool bezi) {
        m_importBezi = bezi;
        m_cislaRad.clear();
        m_pristiCisla.clear();
    }

    // ---- row before edit ----
    // The values of the table's record (QVariantList) taken when its edit began; Null for a new
    // record and for a table without one.
    QVariant RadekPredEditaci(const TDataSet *table) const;
    // Installs the handlers that take it on a table of the module (the file's note above).
    void InstallRadekPredEditaci(TFTable *table);
    // What the module's BeforeEdit handler does for the record whose edit begins.
    void PredEditaciZaznamu(TDataSet *dataSet);

    // ---- shared services of the document rules ----
    // Lists of module L or CPZ holding an unsaved record: the error naming them, true.
    bool KontrolaNeulozenych();
    // The series and number of the document being saved and the designation rules' hold.
    TOznaceniDokladu &OznaceniDokladu() { return m_oznaceniDokladu; }
    // The number of receivables and payables with the variable symbol; exactly one: its
    // designation. 0 and empty on a failed query.
    int PocetPZDleVarSym(const QString &varSym, QString &dokladS);
    // The VAT of the standard and the reduced rate already recorded on payments of the document
    // (cash desk, bank statement items, internal documents); 0 and 0 on a failed query.
    void UhrazenaDPH(double &dphZ, double &dphS, const QString &dokladS);

    // ---- posting engine ----
    TVysledekUctovani PostSingleRow(const TJednoduchyRadekUctovani &radek) {
        return m_stroj->PostSingleRow(radek);
    }
    TVysledekUctovani Zauctuj(const TPodvojnyRadekUctovani &radek) { return m_stroj->Zauctuj(radek); }
    TVysledekUctovani UnpostDocument(const QString &doklRada, const QString &doklCislo, int klic,
                                     bool vsechnyRadky, int poradi) {
        return m_stroj->UnpostDocument(doklRada, doklCislo, klic, vsechnyRadky, poradi);
    }
    bool AktualizujStavUhrady(const QString &doklSRada, const QString &doklSCislo) {
        return m_stroj->AktualizujStavUhrady(doklSRada, doklSCislo);
    }
    bool NabidniDPHPoUhrade(const QString &dokladS, TDateTime datum) {
        return m_stroj->NabidniDPHPoUhrade(dokladS, datum);
    }
    // Null puts back the engine that refuses every entry.
    void NastavUctovaciStroj(std::unique_ptr<TUctovaciStroj> stroj);

    // ---- rules shared by the paying documents (cash desk, bank items, internal documents) ----
    // The designation written back with its parts, past its own rule.
    void NastavOznaceni(TDataSet *d, const QString &rada, const QString &cislo);
    // The rule of a changed designation of a document: split into series and number (a
    // designation of no series: the former one back, EAbort), one used by another document
    // replaced by the proposal or the one at the start of the edit, a changed designation of a
    // saved document asked for (No: the one at the start back). zaostri: the focus move of the
    // window. True when the designation stands as entered.
    bool PravidloOznaceni(TDataSet *d, const QString &caption, const std::function<void()> &zaostri);
    // On CPZ positioned on the paid document of the paying document d: the warnings on a
    // cancelled or settled one (with UpozorneniUhrad), its type letter, the kind it gives d
    // (double entry: by the settings of its agenda, and the pairing mark), what is still to pay,
    // and whether its data are taken over (the choice through the variable symbol, else asked).
    struct TUhrazovanyDoklad {
        bool dobropis = false, uhrazen = false, prevzit = false;
        double kUhrade = 0, kUhradeVlastni = 0;
    };
    TUhrazovanyDoklad UhrazovanyDoklad(TDataSet *d, const QString &caption);
    // The warnings typing a payment of the planned payment CPZ is on shows: the plan is cancelled,
    // or it is paid already (nothing is left to pay).
    QStringList UpozorneniUhrazovanehoDokladu();
    // A variable symbol entered in a paying document d: the choice among the receivables and
    // payables that carry it (the chosen one becomes DokladS), else the note that there is none.
    // zaostri: the focus move of the window, moving on to the next control or not.
    void PravidloVarSym(TDataSet *d, const QString &caption, const std::function<void(bool)> &zaostri);
    // Runs krok on the receivable or payable of that series and number when CPZ has it, found
    // past its filter and master link with DotazyPoli off; both come back on every path.
    void NaPZ(const QString &doklSRada, const QString &doklSCislo, const std::function<void()> &krok);
    // Where a record's accounts of its kind come from: the kind's with the series' money
    // account on its paying side (cash desk, bank item; left as they are for a kind not found),
    // or the kind's own (internal document).
    enum class TUctyDleDruhu { SUctemRady, Vlastni };
    // The direction, accounts or column of a record from its kind; a credit note's payment runs
    // against the kind.
    void NastavPodleDruhu(TDataSet *d, TUctyDleDruhu ucty = TUctyDleDruhu::SUctemRady);
    // The guard of the closed VAT period on the VAT date and flag of a paying document.
    void OverObdobiDPH(TDataSet *d, const QString &caption, const char *code);
    // The VAT warnings of a paying document's whole record (the kind's VAT type, the VAT
    // against its bases, the rows of the VAT return, the processing flag), kody: their codes.
    void VarovaniDPHDokladu(TCheckList &warnings, TDataSet *d, bool vydaj, bool priznakDleData,
                            const std::array<const char *, 5> &kody);
    // The letter (and, with datumPlatby, the date of the last payment after a payment dated so,
    // Null for a removed one) of a receivable or payable, written past its rules. novaPlatba:
    // the payment is new to this record (a new row, or one that paid nothing or another record
    // before); a changed or removed payment leaves it false.
    void ZapisStavUhrady(const QString &doklSRada, const QString &doklSCislo, const QVariant *datumPlatby,
                         bool novaPlatba = false);

    // The payment fields that the VAT of a partial payment fills.
    struct TPoleDPHPlatby {
        TField *DatumDPH, *TypDPH, *ZpracovatDPH, *ZaklDPHz, *DPHz, *ZaklDPHs, *DPHs, *BezDane;
        static TPoleDPHPlatby Z(TDataSet *dataSet);
    };
    // Single entry only: fills the VAT fields of a payment of the receivable or payable (series,
    // number) from it, the VAT covered first; a partial payment of a new record asks first
    // (caption). Missing document or no VAT date: nothing. DotazyPoli and CPZ's position and
    // filter come back on every path.
    void DPHCastecnePlatby(const QString &doklSRada, const QString &doklSCislo, TField *platba,
                           const TPoleDPHPlatby &pole, const QString &caption);
    // The paid amount platba entered in a new single-entry record d with a VAT date, below the
    // record's VAT: its VAT split after the payment as above. Whether it was asked for (the
    // window then moves the focus).
    bool DPHCastecnePlatbyZaznamu(TDataSet *d, TField *platba, const QString &caption);
    // The own-currency amount (CastkaVlastni) entered in a paying record (cash document, bank
    // item): in the home currency it is the amount (Castka) too; then the VAT of a partial
    // payment as above, whose answer it returns.
    bool CastkaVlastniZmenena(TDataSet *d, const QString &caption);

    // ---- cash desk (CashTable.h): the rules and their state live in the documents' table ----
    TTabulkaPokladny &Pokladna() const;
    // The value the cash window offers for a field of taPokladna; left invalid without an open
    // unit, and for TypDPH without a VAT date.
    void VychoziHodnotaPokladny(TField *field, QVariant &value);
    // Moves the items of the cash document (edit state only) from one designation to another,
    // its values bound, and remembers where they stand. Errors pass to the caller.
    void PrejmenujPolozkyPokladny(const QString &rada, const QString &cislo, const QString &novaRada,
                                  const QString &noveCislo);
    // A changed designation of a saved cash document is pending: its items stand under the
    // designation at the start of the edit until the first write of the header moves them,
    // inside that write's transaction (nothing moves on cancel or on a failed save).
    void PresunPolozkyPokladny();
    // The designation under which the items of the cash document in edit stand.
    QString PolozkyPokladnyRada() const;
    QString PolozkyPokladnyCislo() const;
    // Record checks of taPokladna; with a field only that field's checks. True when any added.
    bool ChybyPokladny(TCheckList &errors, TField *field, bool aktivni);
    bool VarovaniPokladny(TCheckList &warnings, TField *field, bool kontrolaMeny);
    bool KontrolyPokladny(TCheckList &errors, TCheckList &warnings, TField *field);
    // Empties the shared lists (errors, warnings, notes) and runs KontrolyPokladny into them.
    bool ProvedKontrolyPokladny(TField *field);
    // ---- journal rows and posting engine (JournalEngine.cpp) ----
    // The save transaction over both company databases, and the frame of a document's save
    // (accounting/SaveFrame.h).
    using TUkladaciTransakce = ::TUkladaciTransakce;
    // The change of a table for the windows and lists that show it (TdmL::ZmenaTabulky): queued
    // in the running save transaction, sent after its commit and dropped on its rollback; sent
    // at once outside one.
    void OznamZmenu(const TTable *tabulka);
    // The save transaction's outermost scope holds the notices back from its start, and at its
    // end takes them to send after the commit (or to drop after the rollback).
    void OdlozZmeny();
    QStringList UvolniZmeny();
    // A run of postings (a year-end step's removals) stamps the unit's last journal change once,
    // by Zapis when its work ends, instead of at each posting; a run that fails before stamps
    // nothing of its own. Runs nest: the outermost one stamps.
    class TJednoRazitkoDeniku {
    public:
        explicit TJednoRazitkoDeniku(TdmC &dm);
        ~TJednoRazitkoDeniku();
        TJednoRazitkoDeniku(const TJednoRazitkoDeniku &) = delete;
        TJednoRazitkoDeniku &operator=(const TJednoRazitkoDeniku &) = delete;
        void Zapis();

    private:
        TdmC &m_dm;
        bool m_vnejsi;
    };
    // The first and the last payment date of every receivable and payable whose payments a save
    // changed, from the payments naming it once the save's rows are written: the save
    // transaction's outermost commit sets them; its rollback drops the list. A record to which
    // the save only added payments, and which had dated payments before it, keeps the dates the
    // save moved (the earliest and the latest of the former ones and the new ones): its rows
    // would give the same.
    void ZapisDatumyUhrad();
    void ZahodDatumyUhrad();
    // The lists of module C and module L subscribe to those notices: a browsing table of the
    // announced file reads it anew (ChangeNotices.cpp).
    void ObnovSeznamy(const QString &tabulka);
    bool BeziUkladaciTransakce() const;
    // The engine's work: the entries above reach these through the engine set on the module.
    TVysledekUctovani ProvedPostSingleRow(const TJednoduchyRadekUctovani &radek);
    TVysledekUctovani ProvedZauctuj(const TPodvojnyRadekUctovani &radek);
    TVysledekUctovani ProvedUnpostDocument(const QString &doklRada, const QString &doklCislo, int klic,
                                           bool vsechnyRadky, int poradi);
    // After a rollback: module L's totals and the receivables are read anew.
    void ObnovSoucty();

    // Building blocks on a journal dataset (taDenik or the engine's own cursor over CDENIK): the
    // calculated amount fields, once, and their values.
    void AddJournalAmountFields(TDataSet *denik);
    void CalcJournalAmounts(TDataSet *denik);
    // The money journal's column a single-entry unit's row counts its VAT into, by the row's
    // direction and whether it is a credit note: a row must have it in the unit's list of columns.
    static QString SloupecDPHDeniku(const QString &smer, bool dobropis);
    // Adds the current row into all its totals against the row before (Null: a new row), or
    // with odebrat takes the row before out of them.
    void UpdateJournalTurnovers(TDataSet *denik, const QVariant &stareHodnoty, bool odebrat);
    // The same in the save transaction (its own when none runs): false when no unit is open or
    // the user chose not to save after a failure (then EAbort); a failure inside a caller's
    // transaction goes up.
    bool UpdateJournalTurnoversInTransaction(TDataSet *denik, const QVariant &stareHodnoty, bool odebrat);
    bool CheckSourceAgendaIdle();
    // Opens and locks the source document of a journal line for its posting state. A document
    // held by another station raises ERecordLockedBy naming the holder into the caller's save;
    // etapaZdroje: as the failed stage named by the source agenda (EChybaUlozeni), for the
    // caller's frame to ask whether to go on without the state.
    bool BeginUctovano(const QString &agenda, const QString &doklRada, const QString &doklCislo, int klic,
                       bool etapaZdroje = true);
    bool SetUctovano(const QString &uctovano, const QString &agenda);
    void EndUctovano();
    // The cursor the engine writes the journal's rows through: the maintenance run's while it
    // holds the journal alone, else the journal table's own (TTabulkaDeniku::Pracovni).
    TTable *DenikPrace();
    // Closes the engine's own cursors on the journal, the totals and the payment dates (the next
    // posting opens them again), so that those files can be had alone (renumbering).
    void ZavriPracovniDenik();
    // The engine of this module: the entries above with the journal behind them.
    static std::unique_ptr<TUctovaciStroj> NovyUctovaciStroj(TdmC &dm);

    // ---- the journal (JournalTable.h): its rules and their state live in the table ----
    TTabulkaDeniku &Denik() const;
    // Errors of the row (field: that field's checks; null: the whole row) into the list; true
    // when any was added.
    bool CheckJournalRow(TCheckList &chyby, TField *pole);
    bool CheckJournalRowWarnings(TCheckList &varovani, TField *pole);
    // Clears the module's check lists, then CheckJournalRow into them.
    bool RunJournalRowChecks(TField *pole);
    QVariant JournalFieldDefault(TField *pole);
    // The value the journal window offers for a field of taDenik: JournalFieldDefault's, left
    // invalid when it is the field's value already.
    void VychoziHodnotaDeniku(TField *field, QVariant &value);
    // A split row appended (or inserted before the current row) past the journal's refusals.
    void InsertSplitRow();
    // Whether the current row's document line has rows with Poradi > 0; a failing query counts
    // as yes.
    bool HasSplitRows();
    // ---- payment state of receivables and payables (PaymentState.cpp) ----
    // The letter of the current receivable or payable being edited or inserted.
    void SetStavUhrad();
    // Recomputes the letter of the receivable or payable; an empty series or a missing record:
    // nothing. A lock raises ERecordLockedBy naming the holder.
    void UpdateStavUhradPZ(const QString &doklSRada, const QString &doklSCislo);
    // The work list's row of the receivable or payable written (its lock's box shown here) or
    // deleted (false: no row or refused); the save rules of taPZ are in its table (PZTable.h).
    bool UpdatePZZ(const QString &doklSRada, const QString &doklSCislo, const QString &mena,
                   const QString &smerPlatby);
    bool DeletePZZ(const QString &doklSRada, const QString &doklSCislo);
    // The date of the last payment after a payment dated datum changed the paid amount: it never
    // moves back before the stored date, and is cleared only when nothing paid remains. Dates
    // as date fields give them (QDate); a Null datum: a payment was removed.
    static QVariant DatumPoslUhrady(const QVariant &ulozene, const QVariant &datum, double uhrazeno,
                                    double uhrazVlastni);
    // The date of the first payment likewise: it never moves after the stored date.
    static QVariant DatumPrvniUhrady(const QVariant &ulozene, const QVariant &datum, double uhrazeno,
                                     double uhrazVlastni);
    // What the payments naming the receivable or payable (rada, cislo) of that currency and
    // direction paid, counted as the maintenance counts them: cash documents, bank items,
    // internal documents and the journal's payment rows, each with its sign (+ its own way, -
    // the other), in the record's currency where the payment has it; the dates of the first and
    // the last of them (Null: none).
    struct TUhradyZaznamu {
        double Uhrazeno = 0, UhrazVlastni = 0;
        QVariant Prvni, Posledni;
    };
    TUhradyZaznamu UhradyZaznamu(const QString &rada, const QString &cislo, const QString &mena,
                                 const QString &smerPlatby);
    // Slovak VAT rules only: a payable paid in full that does not process its VAT yet is offered
    // to have it processed as of the payment's date (question; refused with a message outside
    // the VAT period). Works on a second cursor over CPZ found by DokladS; taPZ is refreshed.
    // The save rules of payments call it after their commit. False when the user was refused.
    bool SetVatOnPayablePaid(const QString &dokladS, TDateTime datumPlatby);

    // ---- receivables and payables: the rules live in the table (PZTable.h) ----
    bool IsReceivable();
    void PZFieldDefault(TField *field, QVariant &value);
    bool CheckPZ(TCheckList &errors, TField *field, bool full);
    bool CheckPZWarnings(TCheckList &warnings, TField *field, bool full);
    bool CheckPZAll(TCheckList &errors, TCheckList &warnings, TField *field, TCheckList &third);
    bool RunCheckPZ(TCheckList &errors, TCheckList &warnings, TField *field, TCheckList &third);

    // ---- cash desk save, totals, posting and delete (CashSave.cpp) ----
    // The additive totals of the current cash document against its row before edit: receipts,
    // expenses and opening state of its series (LDOKLADY) and paid amounts, last payment date
    // and letter of the receivable or payable it pays and of the one it paid before (CPZ).
    // jenOdebrat: the document is being deleted. Inside a running save transaction a failure goes
    // up to it, naming its stage (EChybaUlozeni); otherwise the update has a transaction of its
    // own that a failure rolls back, then asks whether to save without it (dotaz) or shows the
    // error and gives false.
    bool AktualizujSouctyPokladny(bool jenOdebrat, bool dotaz);
    // Posts, reposts or unposts the current cash document by its posting mode; znovu: rebuilt by
    // the maintenance run (no totals, the caller's transaction). False after the error box.
    bool PostPokladna(bool znovu);

    // ---- items of summary cash documents (CashItems.cpp) ----
    // Links the items to the cash header; true when they had no link before (the caller unlinks).
    bool PripojPolozkyPokladny();
    // Unlinks the items; whether they had a link.
    bool OdpojPolozkyPokladny();
    // Items have no errors of their own.
    bool ChybyPolozkyPokladny(TCheckList &, TField *, bool) { return false; }
    bool VarovaniPolozkyPokladny(TCheckList &warnings, TField *field, bool aktivni);
    bool KontrolyPolozkyPokladny(TCheckList &errors, TCheckList &warnings, TField *field);
    bool ProvedKontrolyPolozkyPokladny(TField *field);
    // The header's amounts and VAT from its items, then its totals, posting and save.
    void SoucetPolozekPokladny();
    // The value the cash window offers for a field of an item.
    void VychoziHodnotaPolozkyPokladny(TField *field, QVariant &value);
    // ---- internal documents (IntDoklTable.h): the rules and their state live in the table ----
    TTabulkaIntDokl &IntDokl() const;
    // The value the internal documents window offers for a field of taIntDokl; left invalid
    // without an open unit.
    void VychoziHodnotaIntDokl(TField *field, QVariant &value);
    // Record checks of taIntDokl; with a field only that field's steps, the VAT rules only for
    // the whole record. Nothing without an open unit. True when any was added.
    bool ChybyIntDokl(TCheckList &errors, TField *field, bool kontrola);
    bool VarovaniIntDokl(TCheckList &warnings, TField *field, bool kontrola);
    bool KontrolyIntDokl(TCheckList &errors, TCheckList &warnings, TField *field);
    // Empties the shared lists (errors, warnings, notes) and runs KontrolyIntDokl into them.
    bool ProvedKontrolyIntDokl(TField *field);
    // The paid amounts, the date of the last payment and the letter of the receivable or
    // payable the document pays (and paid before its change), in the save transaction (its own
    // when none runs). Its own transaction failing: rolled back and the question whether to
    // save without it (No: EAbort, Yes: true); inside a caller's transaction failures go up.
    bool PrepocetUhradPZIntDokl(bool jenOdebrat);
    // The posting decision: the rows written (moved from the designation at the start of the
    // edit) or removed, Uctovano following. vTransakciVolajiciho: the maintenance run's batch.
    // False after the error box.
    bool ZauctujIntDokl(bool vTransakciVolajiciho);
    // ---- bank statements (BankStatement.cpp, BankItemFields.cpp, BankItemSave.cpp) ----
    // A statement's save, its delete, an item's save and an item's delete are each one
    // transaction over both company databases: series totals, paid amounts, journal rows, the
    // items' move to a changed designation and the rows themselves; on a failure all of it is
    // rolled back. A changed designation of a saved statement is pending until the header's
    // next write moves its items and journal rows inside that write. The rules and their state
    // live in the header's table (BankTable.h).
    TTabulkaBanky &Banka() const;
    void VychoziHodnotaBanky(TField *field, QVariant &value);
    bool ChybyBanky(TCheckList &errors, TField *field);
    bool VarovaniBanky(TCheckList &warnings, TField *field);
    bool KontrolyBanky(TCheckList &errors, TCheckList &warnings, TField *field);
    bool ProvedKontrolyBanky(TField *field);
    // The series totals of the header; inside a running save transaction a failure goes up to
    // it, else it is rolled back and the user chooses (false: not saved).
    bool AktualizujRaduBanky(bool jenOdebrat);
    bool LinkBankaP();
    bool UnlinkBankaP();
    // Moves the items and journal rows of a statement (edit state only), values bound.
    void PrejmenujPolozkyBanky(const QString &rada, const QString &cislo, const QString &noveCislo,
                               const QString &novaRada);
    // The pending move of the statement in edit to its current designation.
    void PresunPolozekBanky();
    QString PolozkyBankyRada() const;
    QString PolozkyBankyCislo() const;
    bool PrepocetCastkyVlastni(QString &zprava);
    // Converts every item of the statement at the header's rate, each saved with its rules (paid
    // amounts and journal rows follow); the header's sums stay. Errors go to the caller.
    void PrepoctiPolozkyBanky();
    // Sums the items into the header (locked by putting it into edit) and saves it.
    void SoucetPolozekBanky();
    // Items.
    void taBankaPCalcFields(TDataSet *dataSet);
    void VychoziHodnotaBankyP(TField *field, QVariant &value);
    bool ChybyBankyP(TCheckList &errors, TField *field, bool kontrola);
    bool VarovaniBankyP(TCheckList &warnings, TField *field, bool kontrola);
    bool KontrolyBankyP(TCheckList &errors, TCheckList &warnings, TField *field);
    bool ProvedKontrolyBankyP(TField *field);
    bool PrepocetUhradPZ(bool jenOdebrat);
    bool ZauctujBankaP(bool vTransakciVolajiciho);
    void taBankaPDokladSChange();
    void taBankaPVarSymChange();
    // ---- payment orders (PrevPrik*.cpp): rules and state on the header's table, PrevPrikTable.h ----
    TTabulkaPrevPrik &PrevPrik() const;
    QVariant PrevPrikFieldDefault(TField *field);
    bool CheckPrevPrik(TCheckList &errors, TField *field);
    bool CheckPrevPrikWarnings(TCheckList &warnings, TField *field);
    bool CheckPrevPrikItem(TCheckList &errors, TField *field);
    bool CheckPrevPrikItemWarnings(TCheckList &warnings, TField *field);
    bool RunPrevPrikChecks(TCheckList &errors, TCheckList &warnings, TCheckList &tips, TField *field);
    bool RunPrevPrikItemChecks(TCheckList &errors, TCheckList &warnings, TCheckList &tips, TField *field);
    bool LinkPrevPrikItems();
    bool UnlinkPrevPrikItems();
    void RecalcPrevPrikTotals();
    void RenumberPrevPrikItems(const QString &oldRada, const QString &oldCislo, const QString &newCislo,
                               const QString &newRada);

    // ---- year-end closing of the copy made by the data-closing wizard: the steps live in their
    // own class (YearEnd.h) ----
    void CloseYearPSSaldo(TDateTime x);
    void CloseYearUzavOp(TDateTime x);
    void CloseYearPrevPrik(TDateTime x);
    void CloseYearPokladna(TDateTime x);
    void CloseYearBanka(TDateTime x);
    void CloseYearPZ(TDateTime x);
    void CloseYearAccounts(const QString &rada, TDateTime x);

    // ---- subledger opening balances and old batches (PSSaldo.cpp) ----
    // Only a user who may change the unit's settings inserts, edits or deletes a row (else the
    // message and a silent abort). A new row's Klic is the number of rows shown plus one; a new
    // row under a used series and number asks to raise the number and abandons the save.
    void InstallPSSaldo();
    void taPSSaldoNewRecord(TDataSet *d);
    void taPSSaldoBeforeInsert(TDataSet *d);
    void taPSSaldoBeforeEdit(TDataSet *d);
    void taPSSaldoBeforePost(TDataSet *d);
    void taPSSaldoBeforeDelete(TDataSet *d);
    void taPSSaldoIsInDTInterval(TFTable *sender, bool &isIn);
    void taPSSaldoValidate(TField *field);
    void taPSSaldoDokladChange(TField *field);
    // Errors of the row (field: that field's checks; null: the whole row); true when any added.
    bool CheckPSSaldo(TCheckList &chyby, TField *pole);
    bool RunPSSaldoChecks(TField *pole);
    // The batches of the DOS-era version: DAVPZ into the receivables and payables, DAVDEN and
    // DAVDEN1 into the journal, through the import of older tables; what became of each table
    // (nothing opened when the import is not available). A stop asked for through the progress
    // (EAbort) ends the step with the summaries of the tables read so far.
    TImportSouhrn ImportDAVPZ(const QString &catalog, int version, const TImportProgress &progress,
                              const TImportSlozky &slozky = {});
    std::pair<TImportSouhrn, TImportSouhrn> ImportDAVDEN(const QString &catalog, int version,
                                                         const TImportProgress &progress,
                                                         const TImportSlozky &slozky = {});
    // Module C takes nothing in the import of whole units and reports no progress there.
    void ImportZorv(const QString &, int, const QString &, const QString &, const QString &, bool,
                    const TImportProgress &, const TImportProgress &, int) override {}
    void ImportVarnel5x(const QString &, int, const QString &, const QString &, const QString &, bool,
                        const TImportProgress &, const TImportProgress &, int) override {}
    // ---- closing operations: the rules live in the table (UzavOpTable.h) ----
    bool CheckUzavOp(TCheckList &errors, TField *field);
    bool CheckUzavOpWarnings(TCheckList &warnings, TField *field);
    bool RunUzavOpChecks(TCheckList &errors, TCheckList &warnings, TCheckList &third, TField *field);
    static QString NazevTypuUzavOp(const QString &typ);

protected:
    // The list folder holds no table of module C and units are made without it: it is made
    // when missing, so that it never stops a unit from opening.
    void DoConnect(const QString &listFolder, const QString &companyFolder, bool noOpen) override;

private:
    void PrepareFields(TFTable *table);
    // What typing the kind of an imported record gives it (direction, group or accounts: a cash
    // document, bank item, internal document or planned payment), the fields of `dane` keeping
    // the values the line gave them.
    void PodleDruhuImportu(TTable *table, const std::vector<TField *> &dane);
    // The rules typing each field of `zmenena` runs (its change handler, as the window's edit
    // runs it, the changes it makes running theirs), for an imported record whose handlers the
    // import holds back. The questions of the rules are off as for a payment from a file, their
    // warnings are noted with the line, and the fields of `zmenena` keep the line's values. The
    // rules that only help the window's user choose (a typed designation, a variable symbol that
    // offers paid documents) are left out. Why the line cannot be saved (a rule refused the
    // value), or empty. Only the rules of the fields of `spravidly` run.
    QString PravidlaZmenenychPoli(TTable *table, const std::vector<TField *> &zmenena,
                                  const std::vector<TField *> &spravidly);
    // The amount pair of an imported cash document or item, bank item or planned payment that
    // its line gave one half of, as typing that half gives the other (the advances of a planned
    // payment too); why the record cannot be saved (a currency that cannot be converted), or
    // empty.
    QString DoplnCastkyImportu(TTable *table);
    // The rate of an imported statement or planned payment that its line left out, as a new one
    // typed takes it (an item's is its statement's); why a record in a foreign currency cannot be
    // converted (its currency or rate unknown), or empty.
    QString DoplnKurzImportu(TTable *table);
    // The series and number fields of a document table (a cash document, statement, internal
    // document, planned payment, order or closing operation); nulls for another table.
    std::pair<const char *, const char *> PoleRadyACisla(const TTable *table) const;
    // The record checks of the table's typed save, run on a record an import filled: the text of
    // the first error that refuses it, or empty. Its warnings pass, as a typed save's do when no
    // one picks one to correct, and are noted for the import's list.
    QString KontrolaImportovaneho(TTable *table);
    // An imported item's own document and key: why an item cannot be stored under the document
    // its line names (a series not of the item's agenda, a document not stored), or empty; an
    // item without its key takes a new one.
    QString DoplnPolozkuImportu(TTable *table);
    // Why an imported document cannot be stored in its series: the series is not in the unit's
    // list or is another agenda's, as the typed save of the agenda's document refuses it; empty
    // for a good series and for a table of no documents of their own.
    QString RadaDokladuImportu(TTable *table);
    // The number of a document of the series as a line of a file gives it (`cislo`), as the
    // documents' table stores it: digits without the leading zeros name the one document stored
    // with them (up to the width of the number's field), or a new one at the width of the
    // series' next number. Why the number names no one document surely (two are stored that it
    // may name), else empty.
    QString CisloDokladuZeSouboru(TTable *doklady, const char *radaPole, const char *cisloPole,
                                  const QString &rada, QString &cislo);
    // The numbers the documents' table stores in the series. In an import's run they are read
    // once, the first time a line names the series by a number without its zeros, and each
    // document the run stores adds its own (NextUniqueValues); outside a run they are read anew.
    const QSet<QString> &CislaVRade(TTable *doklady, const char *radaPole, const char *cisloPole,
                                    const QString &rada);
    // The series' next number in the unit's list (TdmL::PristiCisloRady; none without module L),
    // read once in an import's run: its saves defer the raises of the series to the run's commit.
    std::optional<QString> PristiCisloVRadeImportu(const QString &rada);
    // The paid planned payment's number of an imported cash document, bank item or internal
    // document, as CisloDokladuZeSouboru finds it among the planned payments; why it names no one
    // surely, or empty.
    QString UhrazenyDokladImportu(TTable *table);
    // An imported payment's paid document is one value in three columns (its designation, series
    // and number): the one of them the line gives or changes decides, the designation following
    // the series and number (added to `zadana` over a stored record, so that it brings what typing
    // it brings). A line that gives or changes both, naming two documents, is refused naming both.
    QString JedenUhrazenyDoklad(TTable *table, std::vector<TField *> &zadana);
    // The completion's refusal of an imported line (chyba), or for a payment whose line gives or
    // changes its paid plan (novyUhrazeny) the warnings typing that plan shows noted for the
    // import's list: the plan is cancelled or paid already.
    QString UhradaImportu(TTable *table, const QString &chyba, bool novyUhrazeny);
    void DokladPostError(TDataSet *dataSet, const QString &caption, TDataAction &action,
                         const std::exception &error);
    QString Caption(const TDataSet *table) const;
    // The record joins the save's list of payment dates (ZapisDatumyUhrad).
    void ZaradDatumyUhrad(const QString &rada, const QString &cislo, bool novaPlatba);
    TTable *KurzorDatumuUhrad();

    std::unique_ptr<TNotifyHubs> m_hubs;
    std::unique_ptr<TUctovaciStroj> m_stroj;
    QHash<const TDataSet *, QVariant> m_radkyPredEditaci;
    QList<QPair<QString, QString>> m_datumyUhrad; // series and number, each once
    // The same, to find one in a long list: true while the save only added payments to a record
    // that had its first and last payment dates before it.
    QHash<QPair<QString, QString>, bool> m_datumyUhradZnama;
    // The second cursor on CPZ of those dates, kept open from save to save.
    std::unique_ptr<TTable> m_kurzorDatumuUhrad;
    TOznaceniDokladu m_oznaceniDokladu;

    // ---- journal engine and payment state ----
    void InstallPaymentState();
    template <class Prace>
    TVysledekUctovani RamecUctovani(bool batch, const QString &agenda, bool obnovitDenik, Prace &&prace);
    void DeleteLineRows(TTable *denik, const QString &doklRada, const QString &doklCislo, int klic,
                        bool jenRozuctovani);
    void DeleteJournalRow(TTable *denik, const QString &doklRada, const QString &doklCislo, int klic,
                          int poradi);
    void OdeberRadek(TTable *denik);
    void AppendJournalRow(TTable *denik, const TPodvojnyRadekUctovani &radek, int poradi,
                          const QString &ucetMD, const QString &ucetD, double castka, bool radekDPH);
    void PrepocetUhrady(TDataSet *denik, const QVariant &stareHodnoty, bool odebrat);
    QString NazevAgendy(const QString &agenda) const;

    // The stamp of the journal's last change after a posting (TdmL::ZapisZmenuDeniku), or only
    // noted while a run holds it back.
    void RazitkoDeniku();
    bool m_razitkoOdlozene = false;
    bool m_denikZmenen = false;
    // The change notices of the running save transaction (its outermost scope sends or drops them).
    bool m_zmenyOdlozene = false;
    QStringList m_zmeny;
    // The tables of module C and module L that the notices refresh: found once (a walk through
    // every child and field of both modules is dear per notice) and found again after either
    // module gains or loses a child.
    std::vector<QPointer<TTable>> m_seznamy;
    QPointer<QObject> m_seznamyL;
    bool m_seznamyPlatne = false;

protected:
    void childEvent(QChildEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // ---- data maintenance (Maintenance.cpp): the run and its state in TUdrzbaUcetnictvi ----
public:
    // The rebuild of every additive total of module C from the documents and the journal, all
    // or nothing: the steps run in one save transaction; a stop or a failure rolls them back.
    void RunMaintenance(TUdrzbaItem *item) override;
    // The thirteen tables into batch mode, exclusively; false when any but CPOKLSD is held
    // elsewhere (its names in UdrzbaNedostupne). Without an item a failure goes up.
    bool UdrzbaInit(TUdrzbaItem *item);
    void UdrzbaDone(TUdrzbaItem *item);
    QStringList UdrzbaNedostupne() const;
    // The payment-state letter of the receivable or payable of d.
    static QString PismenoStavuUhrad(const TDataSet *d);

private:
    std::unique_ptr<TUdrzbaUcetnictvi> m_udrzba;

    // The next number an import generates in each series it has numbered a document of.
    QHash<QString, QString> m_cislaImportu;
    // The numbers stored in each series of each documents' table, as CislaVRade read them.
    QHash<const TTable *, QHash<QString, QSet<QString>>> m_cislaRad;
    // The next number of each series, as PristiCisloVRadeImportu read it.
    QHash<QString, std::optional<QString>> m_pristiCisla;
    bool m_importBezi = false;
    // The change handler of each field of the document and item tables, by field position, as
    // their set-up gave them: the rules a typed change runs, which an import runs by itself.
    QHash<const TDataSet *, std::vector<TFieldNotifyEvent>> m_pravidlaPoli;

    // PametujPZDleVarSym: on, and the symbols once read (count, the designation of the first).
    bool m_pametPZ = false;
    std::unique_ptr<QHash<QString, QPair<int, QString>>> m_pzDleVarSym;

    // ---- tracked period (TrackedPeriod.cpp) ----
public:
    // Stores the tracked period (Null: no bound) in the unit's settings and rebuilds the
    // turnovers of accounts, columns and kinds for it, both in one transaction; the item gets
    // one section with a step per journal row, and a stop in it rolls both back (answer false).
    // False, with nothing stored, when the tables cannot be prepared (UdrzbaNedostupne names
    // them); a start after the end is refused with a message and a failure rolls both back;
    // both go up.
    bool NastavSledovaneObdobi(const QVariant &od, const QVariant &doDatum, TUdrzbaItem *prubeh);

    // ---- homebanking imports ----
    // Forgets the table's row before edit: an import fills new records with the dataset
    // handlers held back, so no new record clears it.
    void ZapomenRadekPredEditaci(const TDataSet *table) { m_radkyPredEditaci.remove(table); }
    // The table's current record becomes its row before edit: a delete or a rule's own edit that
    // the dataset's handlers do not see takes it so.
    void ZapamatujRadekPredEditaci(const TDataSet *table);
    // On while an import fills statements: an item's write leaves its statement's sums alone,
    // the import recounts each statement once at its end. Returns the previous setting.
    bool OdlozSoucetPolozekBanky(bool odlozit);
    // On while an import fills statements: the variable symbols of the receivables and payables
    // are read by one query at the first item and each item looks its symbol up in memory (an
    // import changes no symbol nor designation of theirs). Returns the previous setting.
    bool PametujPZDleVarSym(bool pametovat);
    // Saves the new imported item of taBankaP through the item's own write, in the import's
    // transaction: the paid amounts of its document, and its journal rows only when zauctovat
    // (its posting data complete); it stays unposted otherwise.
    void UlozImportovanouPolozkuBanky(bool zauctovat);

    // ---- the totals of a save, gathered in memory and written once (DocumentTotals.h) ----
public:
    // The totals the running save changes; SaveFrame's frames gather and write them.
    TSouctyUlozeni &SouctyUlozeni();

private:
    std::unique_ptr<TSouctyUlozeni> m_souctyUlozeni;
};

// dmC of the application object; null while none is installed.
TdmC *dmC();
// dmC of the open unit; raises "Není otevřena žádná účetní jednotka." when none is installed.
TdmC &ModulC();

// The receivables' calculated amounts: a + b + c, and a - b.
double SectiTri(double a, double b, double c);
double Odecti(double a, double b);
