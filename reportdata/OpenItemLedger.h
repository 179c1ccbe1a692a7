#pragma once
// The items of the open-item ledger: every side of a journal row on an account kept with open
// items (the account states' Saldokontni) that is not an opening-state entry, and every opening
// item of CPSSALDO on such an account, grouped by account, pairing mark, document, date, account
// type and partner with the sums CelkemMD and CelkemD. A group of one key (account or partner) and
// pairing mark whose debits and credits cancel within 0.001 is settled; a blank key or mark is
// one key of its own.
//
// The builder reads the journal (first pass, "Probíhá příprava dat pro sestavu") and then the
// opening items (second pass, "Příprava z počátečních stavů saldokonta ") into a side table of
// the work folder, written in one transaction, and groups it by SQL. The account states come from
// the run's recalculation; a cancelled one gives False and writes nothing. A Storno in a pass of a
// report keeps what was written (the grouping runs on it, a Storno in the first pass skips the
// second); without a report (the year-end closing) it is a cancel: False and no table.
//
// Values of the unit reach the statements as bound parameters; the run's range is its own text.

#include "accounting/OpenItemSelection.h"

#include <functional>

struct TrppInfo;

// The progress of a build without a report, which shows no window: the pass (1 the journal, 2 the
// opening items), the row and the rows of the pass; true stops the build.
using TPrubehPolozek = std::function<bool(int pruchod, int radek, int radku)>;

// The items of the run into the table at the path; false when cancelled (nothing written).
bool SaldokontoPolozky(TrppInfo &info, const QString &tabulka, const TPrubehPolozek &prubeh = {});
// The items (SaldokontoPolozky) whose group of account and pairing mark is settled (vyrovnane) or
// open, into the table of the folder ordered by Ucet, ParZnak, KdyUcPripad, Doklad; false when
// cancelled, no target table then.
bool NevyrovnaneDoTabulky(const QString &tabulka, const QString &slozka, bool vyrovnane, TrppInfo &info,
                          const TPrubehPolozek &prubeh = {});
// The rows of the item table at the path whose group of the key field (Ucet or Firma) and ParZnak
// is settled (vyrovnane) or open, into a new table at the target path ordered by the key,
// ParZnak, KdyUcPripad and Doklad. One reading pass, the groups summed in memory, the target
// written in one transaction.
void VyberSkupin(const QString &polozky, const QString &cil, const QString &klic, bool vyrovnane);

// The year-end closing's selection: the builder without a report, from 1 January 1900 (as the
// closing passes it) to the date.
class TSaldokontoVyber final : public TVyberOtevrenychPolozekProvider {
public:
    bool NevyrovnaneDoTabulky(const QString &tabulka, const QString &slozka, bool vyrovnane, TDateTime od,
                              TDateTime doo) override;
    // The progress of its passes (none by default).
    TPrubehPolozek Prubeh;
};
