// The year-end of a double-entry firm's year (bench/BooksFirm.h): the open items of the
// receivables and payables become the opening items (TdmC::CloseYearPSSaldo, through the
// open-item selection), then the accounts are closed and opened from the working chart
// (TdmC::CloseYearAccounts), in the unit's save transaction each.
// The same in SQLite: the open groups of account and pairing mark into a new opening table and
// the balance of every account into closing entries, in one transaction.
//
// The bank step apart (TdmC::CloseYearBanka): every item of a statement dated up to the closing
// date leaves with its journal rows, its payment carried into the receivable or payable it paid;
// the statements of the next year stay with their items.
// The same in SQLite: the payments summed into the receivables and payables, the items' journal
// rows, the items and the statements deleted, in one transaction.
//
// Size: VARNEL_BENCH_ROWS journal rows (default 10 000) and a tenth of it.

#include "bench/BooksFirm.h"

#include "accounting/OpenItemSelection.h"
#include "reportdata/OpenItemLedger.h"

int main(int argc, char **argv) {
    if (!widgetApp())
        return 1;
    const auto banka = [](ledger::FirmUnit &u) {
        u.Modul().CloseYearBanka(TDateTime::fromDate(QDate(2024, 12, 31)));
    };
    ledger::Registruj<decltype(banka), ledger::FirmUnit>(
        "yearendbank", banka,
        "CREATE TABLE vypsane AS SELECT p.* FROM bankap p JOIN banka b USING (rada, cislo)"
        " WHERE b.datum <= '2024-12-31';"
        "UPDATE cpz SET drive = drive + v.castka, uhrazeno = uhrazeno - v.castka FROM (SELECT srada, scislo,"
        " SUM(castka) castka FROM vypsane GROUP BY srada, scislo) v"
        " WHERE v.srada = cpz.srada AND v.scislo = cpz.scislo;"
        "DELETE FROM denik WHERE (rada, cislo, klic) IN (SELECT rada, cislo, klic FROM vypsane);"
        "DELETE FROM bankap WHERE (rada, cislo, klic) IN (SELECT rada, cislo, klic FROM vypsane);"
        "DELETE FROM banka WHERE datum <= '2024-12-31';",
        ledger::NaplnitFirmu);
    const auto prace = [](ledger::FirmUnit &u) {
        RegisterVyberOtevrenychPolozekProvider(std::make_unique<TSaldokontoVyber>());
        const TDateTime x = TDateTime::fromDate(QDate(2024, 12, 31));
        u.Modul().CloseYearPSSaldo(x);
        u.Modul().CloseYearAccounts(QStringLiteral("ID"), x);
    };
    ledger::Registruj<decltype(prace), ledger::FirmUnit>(
        "yearend", prace,
        "CREATE TABLE pss AS SELECT ucet, parznak, SUM(md) md, SUM(d) d FROM (SELECT ucetmd ucet, parznak, "
        "celkem md,"
        " 0 d FROM denik WHERE datum <= '2024-12-31' UNION ALL SELECT ucetd, parznak, 0, celkem FROM denik"
        " WHERE datum <= '2024-12-31') s JOIN rozvrh USING (ucet)"
        " WHERE saldokontni = 1 GROUP BY ucet, parznak HAVING abs(SUM(md) - SUM(d)) >= 0.001;"
        "CREATE TABLE cpssaldo AS SELECT ucet, parznak, CASE WHEN d > md THEN 'D' ELSE 'M' END strana,"
        " abs(md - d) castka FROM pss;"
        "CREATE TABLE zo AS SELECT u, SUM(md) - SUM(d) zustatek FROM (SELECT ucetmd u, celkem md, 0 d FROM "
        "denik WHERE datum <= '2024-12-31'"
        " UNION ALL SELECT ucetd, 0, celkem FROM denik WHERE datum <= '2024-12-31') GROUP BY u"
        " HAVING abs(SUM(md) - SUM(d)) >= 0.005;",
        ledger::NaplnitFirmu);
    return ledger::Spust(argc, argv, {"yearend", "yearendbank"}, 15);
}
