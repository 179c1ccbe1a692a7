#pragma once
// The year-end closing of the copy made by the data-closing wizard, one step per agenda. Each
// step works in the unit's save transaction (its own when none runs) on cursors of its own, so
// that no table rule runs; the module's lists read the changed tables anew after the commit. x is
// the closing date. TdmC offers the steps under its own names (the wizard calls those) and
// forwards them here; the steps keep no state between calls.

#include "platform/core/TDateTime.h"

#include <QtCore/QString>

#include <memory>

class TDataSet;
class TTable;
class TdmC;

class TUzaverkaRoku {
public:
    explicit TUzaverkaRoku(TdmC &dm);
    ~TUzaverkaRoku();
    TUzaverkaRoku(const TUzaverkaRoku &) = delete;
    TUzaverkaRoku &operator=(const TUzaverkaRoku &) = delete;

    // The open items up to x become the subledger's opening items (CPSSALDO), through the work
    // table "PSSNEW.DB", which is removed on every path.
    void CloseYearPSSaldo(TDateTime x);
    // The closing operations dated up to x go.
    void CloseYearUzavOp(TDateTime x);
    // The payment orders dated up to x go with their items, and the items without an order.
    void CloseYearPrevPrik(TDateTime x);
    // The cash documents dated up to x (and later ones of the opening kind) go with their items
    // and journal rows, their payments carried into CPZ; each cash series opens at x + 1 with
    // its balance in its currency and at home.
    void CloseYearPokladna(TDateTime x);
    // The same for the bank statement items and the statements dated up to x.
    void CloseYearBanka(TDateTime x);
    // Settled receivables and payables dated up to x go; a kept posted one whose first journal
    // row is dated up to x is marked "M".
    void CloseYearPZ(TDateTime x);
    // Double entry: the closing and opening entries (CDENIKZO) from the state of the accounts up
    // to x, the transfer of the result and, in series rada, the opening internal documents;
    // every unit: the internal documents up to x go with their journal rows, payments carried.
    // The date of opening the books (x + 1) is the caller's, outside the transaction.
    void CloseYearAccounts(const QString &rada, TDateTime x);

    // The first free number of an opening document of the series in the table (CPOKL, CBANKA or
    // CINTDOKL): "0000", then "0000a", "0000b"... (internal documents "0001", "0002"...).
    void OpeningDocumentId(TTable *tabulka, const QString &rada, QString &cislo);

private:
    // The balance of the current chart row with its sign, and its kind ("R" resolved by side).
    static double SignedAccountBalance(const TDataSet *rozvrh, QString &druh);
    static void AppendClosingEntry(TTable *zo, const QString &ucetMD, const QString &ucetD, TDateTime datum,
                                   const QString &text, int poradi, double castka);
    // The opening kind must be set and known, and in double entry the four accounts of the
    // closing in the chart; else the error, before anything is written.
    void KontrolaNastaveniUzaverky();
    // A payment of a document being deleted moves into the paid-before amounts of the
    // receivable or payable (series, number) it paid, signed as the paid amount counts it (the
    // document's direction against the record's); none there: nothing.
    void CarryPaymentToPZ(const QString &doklSRada, const QString &doklSCislo, const QString &smerPlatby,
                          double castkaCizi, const QString &menaCizi, double castkaVlastni, double castkaRady,
                          const QString &menaRady);

    TdmC &m_dm;
    // The receivables and payables of the step, opened at the first payment carried and kept
    // for the others.
    std::unique_ptr<TTable> m_pz;
};
