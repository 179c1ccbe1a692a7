// The balance sheet and the profit and loss of a double-entry unit: each statement computes the
// working chart of accounts of its period (PripravPracovniRozvrh), the opening states and
// turnovers of every account (and its synthetic account) summed from the journal; both are run.
// The same sums in SQLite: per statement a work table of the chart filled by GROUP BY, in one
// transaction.
//
// Size: VARNEL_BENCH_ROWS journal rows (default 10 000) and a tenth of it. The last lines give
// Varnel/SQLite per size, the growth exponent and, per run, the syncs.

#include "bench/LedgerUnit.h"

#include "accounting/WorkingChart.h"

int main(int argc, char **argv) {
    const auto prace = [](ledger::Unit &) {
        for (int vykaz = 0; vykaz < 2; ++vykaz)
            if (!PripravPracovniRozvrh(false, QString(), TDateTime::fromDate(QDate(2024, 1, 1)),
                                       TDateTime::fromDate(QDate(2024, 12, 31))))
                throw std::runtime_error("the working chart was not built");
    };
    return ledger::Run(
        argc, argv, "statements", prace,
        "CREATE TABLE w1 (ucet TEXT PRIMARY KEY, md REAL, d REAL) WITHOUT ROWID;"
        "INSERT INTO w1 SELECT ucet, 0, 0 FROM rozvrh;"
        "UPDATE w1 SET md = t.md, d = t.d FROM (SELECT u, SUM(md) md, SUM(d) d FROM ("
        " SELECT ucetmd u, celkem md, 0 d FROM denik UNION ALL SELECT substr(ucetmd, 1, 3), celkem, 0"
        " FROM denik UNION ALL SELECT ucetd, 0, celkem FROM denik UNION ALL SELECT substr(ucetd, 1, 3),"
        " 0, celkem FROM denik) GROUP BY u) t WHERE w1.ucet = t.u;"
        "CREATE TABLE w2 (ucet TEXT PRIMARY KEY, md REAL, d REAL) WITHOUT ROWID;"
        "INSERT INTO w2 SELECT ucet, 0, 0 FROM rozvrh;"
        "UPDATE w2 SET md = t.md, d = t.d FROM (SELECT u, SUM(md) md, SUM(d) d FROM ("
        " SELECT ucetmd u, celkem md, 0 d FROM denik UNION ALL SELECT substr(ucetmd, 1, 3), celkem, 0"
        " FROM denik UNION ALL SELECT ucetd, 0, celkem FROM denik UNION ALL SELECT substr(ucetd, 1, 3),"
        " 0, celkem FROM denik) GROUP BY u) t WHERE w2.ucet = t.u;");
}
