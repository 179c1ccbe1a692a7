#pragma once
// The data maintenance of module C (Maintenance.cpp, MaintenanceRepost.cpp,
// MaintenanceChecks.cpp) and its state while a run goes on: the run's own cursors on the thirteen
// tables, which of the module's tables were open before it, the tables it could not have alone,
// the current section's lists of errors and warnings and the turnovers of the journal's step.
// TdmC keeps the entries its callers use (RunMaintenance, UdrzbaInit, UdrzbaDone,
// UdrzbaNedostupne) and forwards them here; the tracked period's rebuild uses the steps directly.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>
#include <memory>
#include <utility>

class TdmC;
class TDataSet;
class TFTable;
class TTable;
class TUdrzbaItem;
struct TKurzoryUdrzby;
struct TObratyUdrzby;
struct TRadaUdrzby;
struct TUhradaPZ;
struct TUhradyUdrzby;

class TUdrzbaUcetnictvi {
public:
    explicit TUdrzbaUcetnictvi(TdmC &dm);
    ~TUdrzbaUcetnictvi();
    TUdrzbaUcetnictvi(const TUdrzbaUcetnictvi &) = delete;
    TUdrzbaUcetnictvi &operator=(const TUdrzbaUcetnictvi &) = delete;

    // The rebuild of every additive total of module C from the documents and the journal, all
    // or nothing: the steps run in one save transaction; a stop or a failure rolls them back.
    void RunMaintenance(TUdrzbaItem *item);
    // The thirteen tables into batch mode, exclusively; false when any but CPOKLSD is held
    // elsewhere (its names in UdrzbaNedostupne). Without an item a failure goes up.
    bool UdrzbaInit(TUdrzbaItem *item);
    void UdrzbaDone(TUdrzbaItem *item);
    QStringList UdrzbaNedostupne() const { return m_udrzbaNedostupne; }
    // The steps; each is a section of the item (none: bare, failures to the caller).
    void UdrzbaSeznamy(TUdrzbaItem *item);
    void UdrzbaRadyPriprava(TUdrzbaItem *item);
    void UdrzbaDenikPriprava(TUdrzbaItem *item);
    void UdrzbaUhradyPriprava(TUdrzbaItem *item);
    void UdrzbaPokladna(TUdrzbaItem *item);
    void UdrzbaPolozkyBanky(TUdrzbaItem *item);
    void UdrzbaVypisy(TUdrzbaItem *item);
    void UdrzbaIntDokl(TUdrzbaItem *item);
    void UdrzbaPrikazy(TUdrzbaItem *item);
    void UdrzbaRozvrhInit(TUdrzbaItem *item);
    void UdrzbaDenik(TUdrzbaItem *item);
    void UdrzbaUcty(TUdrzbaItem *item);
    void UdrzbaSloupce(TUdrzbaItem *item);
    void UdrzbaUhrady(TUdrzbaItem *item);
    // With the re-post option: the journal rows of documents not marked "R" go.
    void UdrzbaZauctovaniPriprava(TUdrzbaItem *item);
    // The record checks of the documents, after UdrzbaDone, each a section of the item.
    void UdrzbaKontrolaPokladny(TUdrzbaItem *item);
    void UdrzbaKontrolaVypisu(TUdrzbaItem *item);
    void UdrzbaKontrolaPrikazu(TUdrzbaItem *item);
    void UdrzbaKontrolaPZ(TUdrzbaItem *item);
    void UdrzbaKontrolaDeniku(TUdrzbaItem *item);
    // The current journal row of d (its calculated amounts computed) added into the totals of
    // its accounts, column, kind and settled document.
    void PridejObratUctu(TDataSet *d);
    void PridejObratSloupce(TDataSet *d);
    void PridejObratDruhu(TDataSet *d);
    void PridejUhraduZDeniku(TDataSet *d);
    // The run's cursor on the journal, which the posting engine writes to while the run goes on;
    // null outside a run.
    TTable *UdrzbaDenikPrace() const;
    // The run's cursor on the kinds (LDRUHY); null outside a run.
    TTable *UdrzbaDruhyPrace() const;

private:
    template <class Prace>
    void SekceUdrzby(TUdrzbaItem *item, const QString &titulek, int pocet, Prace &&prace,
                     bool prestavba = true);
    QList<TFTable *> TabulkyUdrzby() const;
    void PridejUhradu(const QString &doklSRada, const QString &doklSCislo, const QString &smerPlatby,
                      const std::function<double(const QString &mena)> &castka, double castkaVlastni,
                      const QVariant &datum);
    // The paid amounts of the receivable or payable of the key, gathered in memory (looked up as
    // FindKey finds it); null when it has none.
    TUhradaPZ *UhradaPZ(const QString &doklSRada, const QString &doklSCislo);
    // The series of the key as the run keeps it (found once); null when there is none.
    TRadaUdrzby *RadaUdrzby(const QString &rada);
    QString MenaRadyUdrzby(const QString &rada);
    // Adds to the series' totals in memory; ZapisRady writes them, each series once.
    void PridejDoRady(const QString &rada, bool ps, const QString &smer, double prijem, double vydej);
    void ZapisRady();
    // Whether the run re-posts the documents (the item's option, always for households).
    bool UdrzbaPreuctovat(TUdrzbaItem *item) const;
    // The posting state of the run's current document of the agenda ("P", "B", "ID", "PZ") on
    // its cursor: by hand ("R" when the journal has its rows, else "N"), or posted afresh through
    // the run's journal cursor ("A"; a failure "N" and its line with the designation).
    void UdrzbaStavUctovani(TTable *doklad, const QString &agenda, const QString &oznaceni);
    // The rows of the document's line just posted by the run: each account or column they add to
    // is in its list, else they go and the reason is raised.
    void UdrzbaOverRadky(const QString &rada, const QString &cislo, int klic);
    bool UdrzbaMaRadky(const QString &rada, const QString &cislo, const QVariant &klic);
    // How the items of a document are linked to it and unlinked again.
    using TVazbaPolozek = std::pair<bool (TdmC::*)(), bool (TdmC::*)()>;
    template <class Hlavicka, class Polozka>
    void UdrzbaKontrolaDokladu(TUdrzbaItem *item, const QString &titulek, TTable *hlavicka, TTable *polozky,
                               TVazbaPolozek vazba, const char *poleOznaceni, Hlavicka &&kontrolaHlavicky,
                               Polozka &&kontrolaPolozky);
    // The turnovers of the journal's step, gathered while it runs and written once at its end;
    // outside it each is written at once.
    void PridejObrat(TTable *tabulka, const QString &klic, const char *pole, double castka);

    TdmC &m_dm;
    std::unique_ptr<TKurzoryUdrzby> m_kurzory;
    QList<TFTable *> m_udrzbaAktivni;
    QStringList m_udrzbaNedostupne;
    QStringList *m_udrzbaChyby = nullptr;
    QStringList *m_udrzbaVarovani = nullptr;
    TObratyUdrzby *m_obraty = nullptr;
    // The paid amounts and dates of every receivable and payable, from the preparation of the
    // paid amounts to their step, which writes each record once (a write per payment grew with
    // the books).
    std::unique_ptr<TUhradyUdrzby> m_uhrady;
};
