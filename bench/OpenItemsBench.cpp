// The open-item ledger of a double-entry firm's year (bench/BooksFirm.h): the items of the
// receivables and payables grouped by document and pairing mark and split into open and settled
// groups by account (the year-end's selection, TSaldokontoVyber) and by partner (the items, then
// the groups of partner and pairing mark).
// The same in SQLite: the items by GROUP BY, the settled groups by HAVING, the open items by NOT
// EXISTS over the keyed settled groups, by account and by partner, in one transaction.
//
// Size: VARNEL_BENCH_ROWS journal rows (default 10 000) and a tenth of it.

#include "bench/BooksFirm.h"

#include "reportdata/OpenItemLedger.h"
#include "reports/ReportTypes.h"
#include "system/FolderLayout.h"

int main(int argc, char **argv) {
    if (!widgetApp())
        return 1;
    const auto prace = [](ledger::FirmUnit &) {
        const TDateTime od = TDateTime::fromDate(QDate(2024, 1, 1)),
                        doo = TDateTime::fromDate(QDate(2024, 12, 31));
        const QString slozka = GetWrkDir();
        if (!TSaldokontoVyber().NevyrovnaneDoTabulky(QStringLiteral("NU.DB"), slozka, false, od, doo))
            throw std::runtime_error("the ledger by account was not built");
        TrppInfo info;
        info.DatumOd = od;
        info.DatumDo = doo;
        if (!SaldokontoPolozky(info, slozka + QStringLiteral("/M.DB")))
            throw std::runtime_error("the items were not built");
        VyberSkupin(slozka + QStringLiteral("/M.DB"), slozka + QStringLiteral("/NF.DB"),
                    QStringLiteral("Firma"), false);
    };
    ledger::Registruj<decltype(prace), ledger::FirmUnit>(
        "openitems", prace,
        "CREATE TABLE pol AS SELECT ucet, parznak, rada, cislo, datum, firma, SUM(md) md, SUM(d) d FROM ("
        " SELECT ucetmd ucet, parznak, rada, cislo, datum, firma, celkem md, 0 d FROM denik UNION ALL"
        " SELECT ucetd, parznak, rada, cislo, datum, firma, 0, celkem FROM denik) s JOIN rozvrh USING (ucet)"
        " WHERE saldokontni = 1 AND datum BETWEEN '2024-01-01' AND '2024-12-31' GROUP BY ucet, parznak, "
        "rada, cislo, datum, firma;"
        "CREATE TABLE vu (ucet TEXT, parznak TEXT, PRIMARY KEY (ucet, parznak)) WITHOUT ROWID;"
        "INSERT INTO vu SELECT ucet, parznak FROM pol GROUP BY ucet, parznak"
        " HAVING abs(SUM(md) - SUM(d)) < 0.001;"
        "CREATE TABLE nu AS SELECT * FROM pol WHERE NOT EXISTS (SELECT 1 FROM vu WHERE vu.ucet = pol.ucet"
        " AND vu.parznak = pol.parznak) ORDER BY ucet, parznak, datum, rada, cislo;"
        "CREATE TABLE vf (firma TEXT, parznak TEXT, PRIMARY KEY (firma, parznak)) WITHOUT ROWID;"
        "INSERT INTO vf SELECT firma, parznak FROM pol GROUP BY firma, parznak"
        " HAVING abs(SUM(md) - SUM(d)) < 0.001;"
        "CREATE TABLE nf AS SELECT * FROM pol WHERE NOT EXISTS (SELECT 1 FROM vf WHERE vf.firma = pol.firma"
        " AND vf.parznak = pol.parznak) ORDER BY firma, parznak, datum, rada, cislo;",
        ledger::NaplnitFirmu);
    return ledger::Spust(argc, argv, {"openitems"}, 10);
}
