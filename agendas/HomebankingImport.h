#pragma once
// The import of one homebanking statement file into a series of bank statements: read by the
// reader of the format into the work table, tested against the series' own account and the
// processed period, and turned into statements and items on dmC. A file is imported whole or
// not at all: statements, items, paid amounts, journal rows, the series' next numbers, the
// header totals and the series totals are written in one save transaction, rolled back on any
// failure (a statement number in use, a receivable held by another station, a posting error).
// The marks of the new statements are set and the file is moved only after the commit. No
// question is asked while the file is imported.

#include "accounting/CashRecordValues.h"
#include "agendas/HomebankingVypisy.h"
#include "lib/DataSetUtils.h"

#include <QtCore/QString>

#include <memory>
#include <utility>

class TdmC;
class TdmL;
class TPrubehImportu;
class TStoreEvents;

// The own account bound to a series (the first LFIRMAUC.DB row of the series).
struct TUcetRadyHB {
    QString BaUcet;
    QString FormatHB; // empty when the account is not used for homebanking
    QString CestaKVypisu;
    bool Presunout = false;
    QString CestaProPresun;
};
TUcetRadyHB UcetRadyHB(const QString &rada);

struct TImportSouboruHB {
    bool Ok = false;
    QString Zprava; // the failure, or the warning of a success
};

// Imports the file into the series. The tables of dmC come back to their records. The progress,
// when given, counts the file's lines, then its work rows.
TImportSouboruHB ImportujVypisHB(const QString &soubor, const QString &rada, const TUcetRadyHB &ucet,
                                 TPrubehImportu *prubeh = nullptr);

// Moves the file into the folder: copied, the sizes compared, the source deleted; never over a
// file of that name. The message of the move, success or not.
QString PresunVypisHB(const QString &soubor, const QString &slozka, bool &presunut);

// The statement tables prepared for an import, put back on every path: controls disabled, the
// current records remembered by key, the dataset handlers held back (the field handlers stay),
// confirmations suspended, dmC's two question switches off, the statements' sums left to one
// recount per statement, the receivables' variable symbols read once for all items.
class TPripravaVypisu {
public:
    explicit TPripravaVypisu(TdmC &c);
    ~TPripravaVypisu();
    TPripravaVypisu(const TPripravaVypisu &) = delete;
    TPripravaVypisu &operator=(const TPripravaVypisu &) = delete;
    // Handlers, confirmations and switches back (a record left in insert or edit cancelled); the
    // controls and the records come back at the end of the scope.
    void Obnov();

private:
    TdmC &m_c;
    QString m_klicH, m_klicP;
    std::unique_ptr<TStoreEvents> m_storeH, m_storeP;
    quint16 m_potvH = 0, m_potvP = 0;
    bool m_upozorneni, m_dotazy;
    bool m_odlozeno = false;
    bool m_pametPZ = false;
    bool m_obnoveno = false;
    // Every item asks the same registers (the series' currency, kinds, columns) for its rules.
    TLookupMemo m_registry;
    // ... and the VAT rates of the same date and the series' currency.
    TPametSazebAMen m_sazby;
};

// The variable symbol of the new item, assigned with both question switches off, so that the
// one receivable or payable of the symbol becomes its paid document quietly.
void NastavVarSymPolozky(TdmC &c, const QString &varSym);
// The keys of a run of new items of one table, taken from its generator as one block at the
// first key asked for (so a missing generator fails where a single key would); past the block,
// one key at a time. A failed import gives the block back with its transaction.
class TKliceImportu {
public:
    TKliceImportu(QString tabulka, int pocet) : m_tabulka(std::move(tabulka)), m_pocet(pocet) {}
    int Dalsi();

private:
    QString m_tabulka;
    int m_pocet;
    int m_dalsi = 0, m_konec = 0; // the block's keys not yet given: [m_dalsi, m_konec)
};

// The rest of a new imported item of taBankaP: its key (from the run's block when given), the
// posting mode (household "A", else
// the unit's default; "P" without a kind or, in double entry, without one of its accounts), the
// debit date when given, not posted, no VAT, the calculated fields; then the item is saved
// through its own write with the paid amounts of the settled document, and the journal rows when
// the posting data are complete. A failed update of the paid amounts or of the journal raises.
QString DokonciImportovanouPolozku(TdmC &c, TdmL &l, TDateTime datumOdepsani, TKliceImportu *klice = nullptr);
