#pragma once
// The reports of double-entry books: the accounting journal with a row per account side (2430),
// the general ledger of synthetic accounts (2431, master and detail), the account turnovers with
// opening balances (2432, master and detail), the journal with both accounts (2433), the journal
// by account and month (2434), the balances of the accounts (2435 without and 2438 with only the
// off-balance accounts), the totals of turnovers, result and balance-sheet accounts (2436) and
// the closing and opening entries (2437).
//
// All but 2437 first compute the account states of the run's period (StavyUctu); a
// cancelled recalculation gives no report. The journal is read once and copied row by row into a
// work table under the run's step loop; the selection by series, period and range is made on
// that table. A stop keeps what was prepared ("Byla přerušena příprava dat"); in 2432 a stop in
// the journal's pass leaves the accounts out.

#include "platform/sql/TQuery.h"
#include "reportdata/ReportDataFrame.h"

#include <QtCore/QStringList>

#include <memory>

struct TrppInfo;

// The side table of 2430 at the path: the journal source (the address names, the account types
// of both sides from the states table) under the condition, each row written as its debit and its
// credit side. Open the source, then write row by row.
class TStranyDeniku {
public:
    TStranyDeniku(const QString &tabulka, const QString &stavy, const QString &podminka);
    ~TStranyDeniku();
    TStranyDeniku(const TStranyDeniku &) = delete;
    TStranyDeniku &operator=(const TStranyDeniku &) = delete;
    void Otevri();
    void ZapisRadek(const TDataSet &radek);
    TVkladaniDoTabulky &Vkladani() { return m_vloz; }
    // Ends the writing; the side table is complete for the statements that read it.
    void Zavri() { m_vloz.Zavri(); }
    TQuery Zdroj; // parameters of the condition are bound before Otevri

private:
    QStringList m_sloupce, m_kopirovane;
    TVkladaniDoTabulky m_vloz;
};

bool UcetniDenikStrany(TrppInfo &info);
bool HlavniKniha(TrppInfo &info);
bool ObratyUctu(TrppInfo &info);
bool UcetniDenikUcty(TrppInfo &info);
bool DenikPodleUctu(TrppInfo &info);
bool ZustatkyUctu(TrppInfo &info);
bool ZustatkyPodrozvahovychUctu(TrppInfo &info);
bool SouctyObratu(TrppInfo &info);
bool ZaverecneAPocatecniZapisy(TrppInfo &info);
