// The year-end closing and opening of a double-entry unit: the open items of the receivables
// become the opening items (TdmC::CloseYearPSSaldo, through the open-item selection), then the
// accounts are closed and opened from the working chart (TdmC::CloseYearAccounts), in the unit's
// save transaction each.
// The same in SQLite: the open groups of account and pairing mark into a new opening table and
// the balance of every account into closing entries, in one transaction.
//
// Size: VARNEL_BENCH_ROWS journal rows (default 10 000: 5 000 documents) and a tenth of it.

#include "bench/LedgerUnit.h"

#include "accounting/OpenItemSelection.h"
#include "reportdata/OpenItemLedger.h"

int main(int argc, char **argv) {
    const auto prace = [](ledger::Unit &u) {
        RegisterVyberOtevrenychPolozekProvider(std::make_unique<TSaldokontoVyber>());
        const TDateTime x = TDateTime::fromDate(QDate(2024, 12, 31));
        u.Modul().CloseYearPSSaldo(x);
        u.Modul().CloseYearAccounts(QStringLiteral("ID"), x);
    };
    return ledger::Run(
        argc, argv, "yearend", prace,
        "CREATE TABLE pss AS SELECT ucet, parznak, SUM(md) md, SUM(d) d FROM (SELECT ucetmd ucet, parznak, "
        "celkem md,"
        " 0 d FROM denik UNION ALL SELECT ucetd, parznak, 0, celkem FROM denik) s JOIN rozvrh USING (ucet)"
        " WHERE saldokontni = 1 GROUP BY ucet, parznak HAVING abs(SUM(md) - SUM(d)) >= 0.001;"
        "CREATE TABLE cpssaldo AS SELECT ucet, parznak, CASE WHEN d > md THEN 'D' ELSE 'M' END strana,"
        " abs(md - d) castka FROM pss;"
        "CREATE TABLE zo AS SELECT u, SUM(md) - SUM(d) zustatek FROM (SELECT ucetmd u, celkem md, 0 d FROM "
        "denik"
        " UNION ALL SELECT ucetd, 0, celkem FROM denik) GROUP BY u HAVING abs(SUM(md) - SUM(d)) >= 0.005;");
}
