#pragma once
// The items of the open-item ledger: every side of a journal row on an account kept with open
// items (LROZVRH.Saldokontni) that is not an opening-state entry, and every opening item of
// CPSSALDO on such an account, grouped by account, pairing mark, document, date, account type
// and partner with the sums CelkemMD and CelkemD. A group of one account and pairing mark whose
// debits and credits cancel within 0.001 is settled.
//
// Each item carries its partner's names from the address book (NazevFirmy, KrestniJmeno,
// Prijmeni).
//
// Everything is read through table cursors, so no value of the unit ever becomes SQL text. The
// target table is written anew in the folder; on any failure no part of it stays behind.

#include "accounting/OpenItemSelection.h"

#include <optional>

class TSaldokontoVyber final : public TVyberOtevrenychPolozekProvider {
public:
    bool NevyrovnaneDoTabulky(const QString &tabulka, const QString &slozka, bool vyrovnane, TDateTime od,
                              TDateTime doo) override;
    // Every item, settled or not, into the table (file name) of the folder.
    void PolozkyDoTabulky(const QString &tabulka, const QString &slozka, TDateTime od, TDateTime doo);

private:
    void ZapisPolozky(const QString &tabulka, const QString &slozka, std::optional<bool> vyrovnane,
                      TDateTime od, TDateTime doo);
};
