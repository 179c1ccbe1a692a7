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
// The raise of a series' next number compares document numbers by value when both are digit
// strings (DocumentNumbers.h), so "99" saved under a next number of "200" leaves "200".

#include "system/CheckList.h"
#include "system/DmAbs.h"

#include <QtCore/QString>

#include <array>
#include <functional>
#include <memory>

class TDataSource;
class TNotifyEvents;
class TNotifyHubs;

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
    void PocetKrokuImportuZorv(int number, const TImportStepCount &announce) override;
    void PocetKrokuImportuDos(int number, const TImportStepCount &announce) override;

    // ---- unit texts ----
    void NactiTextyVarianty();
    const TTextyVarianty &Texty() const { return m_texty; }

    // ---- pick lists ----
    // Without an open unit false; else the list of the field's name ("code ... text", the code
    // padded to the field's size), index of the current value (-1 when none), true when filled.
    bool SeznamHodnot(TField *field, QStringList &list, int &index);

    // ---- periods ----
    bool VeSledovanemObdobi(TDateTime date);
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
    // ---- amounts typed into the fields of modules L and C ----
    // Blank text: Null; else the number (the field's conversion error for a text that is none)
    // rounded to hundredths.
    static void FloatSetText(TField *sender, const QString &text);

    // ---- import from older installations (on the main thread, under the caller's progress) ----
    void ImportDAVDR(const QString &catalog, int version, const TImportProgress &progress);
    void ImportGROZVRH(const QString &catalog, int version, const TImportProgress &progress);

    // ---- document series and numbering (DocumentSeries.cpp) ----
    void DalsiOznaceniDokladu(const QString &rada, QString &oznaceni);
    bool ZvysCisloRady(const QString &rada, const QString &pouziteCislo);
    bool RozdelOznaceniDokladu(const QString &oznaceni, QString &rada, QString &cislo);
    void OznaceniDokladuNaRaduACislo(TField *oznaceni, const QString &caption, TField *cislo, TField *rada);
    int KontrolaRadyDokladu(TCheckList &errors, TField *oznaceni, const QString &agenda, bool kontrolaAgendy,
                            TDataSet *hlavicka);
    bool JeRadaInterniho(const QString &rada);
    void VychoziHodnotaRady(TField *field, QVariant &value);
    // Whether documents use the series (CodeUsage.h); when used the refusal naming the uses has
    // been shown.
    bool RadaPouzita(const QString &rada);
    // The record checks of the current series into the shared lists (errors, warnings,
    // notes); with a field only that field's checks.
    void ProvedKontrolyRady(TField *field);
    // A required field: the missing-value error with the field's label; count raised.
    static void KontrolaVyplneni(TField *field, TCheckList &errors, int &count);

    // ---- the open unit ----
    static bool JeFirmaOtevrena();
    static QString TypOrganizace();
    static bool JeDomacnost();
    static bool JePodvojne();

private:
    void PrepareDoklRadyFields();
    void PrepareFirmaFields();
    void DoklRadyCalcFields(TDataSet *dataSet);
    void InstallDoklRadyRules();
    void DoklRadyBeforePost();
    void DoklRadyKeyChange(TField *field);
    void DoklRadyValidate(TField *field);
    void GuardRozvrhAMeny();
    void ShowNesrovnalostiRady(const QString &subject);
    TField *FirmaPole(const char *fieldName);
    QVariant FirmaValue(const char *fieldName);
    // A date of LFIRMA in days; 0 when empty.
    double FirmaDatum(const char *fieldName);

    TTextyVarianty m_texty;
    std::unique_ptr<TNotifyHubs> m_hubs;
    int m_prepocetVykazu = 0;
    // Key values of the series being edited, taken in its BeforeEdit.
    QString m_oldRada, m_oldAgenda, m_oldTypDokladu;
};

// dmL of the application object; null while none is installed.
TdmL *dmL();
