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
// The same in SQLite: the items' journal rows taken off the turnovers of their accounts (and
// of the synthetic accounts above them) and of their kinds, the payments summed into the
// receivables and payables, the items' journal rows, the items and the statements deleted, the
// payment state and the first and last payment date of each receivable and payable paid set
// from what is left, the series' balances written, an opening statement with its item for each
// bank series, and the journal-change stamp, in one transaction.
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
        "CREATE TABLE odebrane AS SELECT d.* FROM denik d JOIN vypsane v USING (rada, cislo, klic);"
        "UPDATE rozvrh SET obratmd = obratmd - s.md, obratd = obratd - s.d FROM (SELECT ucet, SUM(md) md,"
        " SUM(d) d FROM (SELECT ucetmd ucet, celkem md, 0 d FROM odebrane"
        " UNION ALL SELECT substr(ucetmd, 1, 3), celkem, 0 FROM odebrane WHERE length(ucetmd) > 3"
        " UNION ALL SELECT ucetd, 0, celkem FROM odebrane"
        " UNION ALL SELECT substr(ucetd, 1, 3), 0, celkem FROM odebrane WHERE length(ucetd) > 3)"
        " GROUP BY ucet) s WHERE s.ucet = rozvrh.ucet;"
        "UPDATE druhy SET obrat = obrat - s.celkem FROM (SELECT druh, SUM(celkem) celkem FROM odebrane"
        " GROUP BY druh) s WHERE s.druh = druhy.druh;"
        "UPDATE cpz SET drive = drive + v.castka, uhrazeno = uhrazeno - v.castka FROM (SELECT srada, scislo,"
        " SUM(castka) castka FROM vypsane GROUP BY srada, scislo) v"
        " WHERE v.srada = cpz.srada AND v.scislo = cpz.scislo;"
        "DELETE FROM denik WHERE (rada, cislo, klic) IN (SELECT rada, cislo, klic FROM vypsane);"
        "DELETE FROM bankap WHERE (rada, cislo, klic) IN (SELECT rada, cislo, klic FROM vypsane);"
        "DELETE FROM banka WHERE datum <= '2024-12-31';"
        "UPDATE cpz SET stav = CASE WHEN round(celkem - uhrazeno - drive, 2) = 0 THEN 'U'"
        " WHEN round(uhrazeno + drive, 2) = 0 THEN 'N' ELSE 'C' END, prvni = u.prvni, posledni = u.posledni"
        " FROM (SELECT v.srada, v.scislo, d.prvni, d.posledni"
        " FROM (SELECT DISTINCT srada, scislo FROM vypsane WHERE srada <> '') v"
        " LEFT JOIN (SELECT p.srada, p.scislo, MIN(b.datum) prvni, MAX(b.datum) posledni"
        " FROM bankap p JOIN banka b USING (rada, cislo) GROUP BY p.srada, p.scislo) d"
        " ON d.srada = v.srada AND d.scislo = v.scislo) u"
        " WHERE u.srada = cpz.srada AND u.scislo = cpz.scislo;"
        "UPDATE doklrady SET ps = 0, prijem = 0, vydej = 0;"
        "UPDATE doklrady SET prijem = s.zustatek, vydej = s.zustatek FROM (SELECT rada,"
        " SUM(CASE smer WHEN 'P' THEN castka ELSE -castka END) zustatek FROM vypsane GROUP BY rada) s"
        " WHERE s.rada = doklrady.rada;"
        "INSERT INTO banka SELECT rada, '0000', '2025-01-01' FROM doklrady WHERE agenda = 'B';"
        "INSERT INTO bankap SELECT rada, '0000', 1, '', '', prijem, 'P' FROM doklrady WHERE agenda = 'B';"
        "UPDATE firma SET zmenadeniku = datetime('now');",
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
