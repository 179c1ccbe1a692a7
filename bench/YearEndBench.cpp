// The year-end closing and opening of a double-entry unit: the open items of the receivables
// become the opening items (TdmC::CloseYearPSSaldo, through the open-item selection), then the
// accounts are closed and opened from the working chart (TdmC::CloseYearAccounts), in the unit's
// save transaction each.
// The same in SQLite: the open groups of account and pairing mark into a new opening table and
// the balance of every account into closing entries, in one transaction.
//
// The bank step apart: the payments are bank items on statements of their own, paying the
// invoices' receivables; every statement is dated up to the closing date, so every item leaves
// with its journal rows and its payment carried into its receivable (TdmC::CloseYearBanka).
// The same in SQLite: the payments summed into the receivables, the items' journal rows, the
// items and the statements deleted, in one transaction.
//
// Size: VARNEL_BENCH_ROWS journal rows (default 10 000: 5 000 documents) and a tenth of it.

#include "bench/LedgerUnit.h"

#include "accounting/OpenItemSelection.h"
#include "reportdata/OpenItemLedger.h"

namespace {

// The unit of the pairs with its bank statements.
class BankUnit : public ledger::Unit {
public:
    bool Open(int radku) {
        if (!Unit::Open(radku))
            return false;
        ledger::ZapisBanku(unit, radku);
        for (TTable *t : {static_cast<TTable *>(c->taBanka), static_cast<TTable *>(c->taBankaP),
                          static_cast<TTable *>(c->taPZ), static_cast<TTable *>(l->taDoklRady)})
            if (t->Active())
                t->Refresh();
        return true;
    }
};

// The bank's tables beside the journal of the pairs, as ZapisBanku writes them.
void NaplnitBanku(sqlite3 *db, int radku) {
    ledger::Naplnit(db, radku);
    SqliteExec(
        db, "CREATE TABLE banka (rada TEXT, cislo TEXT, datum TEXT, PRIMARY KEY (rada, cislo)) WITHOUT ROWID;"
            "CREATE TABLE bankap (rada TEXT, cislo TEXT, klic INTEGER, srada TEXT, scislo TEXT, castka REAL,"
            " PRIMARY KEY (rada, cislo, klic)) WITHOUT ROWID;"
            "CREATE TABLE cpz (srada TEXT, scislo TEXT, celkem REAL, uhrazeno REAL, drive REAL,"
            " PRIMARY KEY (srada, scislo)) WITHOUT ROWID;"
            "INSERT INTO banka SELECT rada, cislo, datum FROM denik WHERE rada = 'B';"
            "INSERT INTO bankap SELECT rada, cislo, klic, 'FV', cislo, celkem FROM denik WHERE rada = 'B';"
            "INSERT INTO cpz SELECT 'FV', cislo, celkem, 0, 0 FROM denik WHERE rada = 'FV';"
            "UPDATE cpz SET uhrazeno = (SELECT castka FROM bankap WHERE srada = cpz.srada"
            " AND scislo = cpz.scislo);");
}

} // namespace

int main(int argc, char **argv) {
    if (!widgetApp())
        return 1;
    const auto banka = [](BankUnit &u) {
        u.Modul().CloseYearBanka(TDateTime::fromDate(QDate(2024, 12, 31)));
    };
    ledger::Registruj<decltype(banka), BankUnit>(
        "yearendbank", banka,
        "CREATE TABLE vypsane AS SELECT p.* FROM bankap p JOIN banka b USING (rada, cislo)"
        " WHERE b.datum <= '2024-12-31';"
        "UPDATE cpz SET drive = drive + v.castka, uhrazeno = uhrazeno - v.castka FROM vypsane v"
        " WHERE v.srada = cpz.srada AND v.scislo = cpz.scislo;"
        "DELETE FROM denik WHERE klic IN (SELECT klic FROM vypsane);"
        "DELETE FROM bankap WHERE (rada, cislo, klic) IN (SELECT rada, cislo, klic FROM vypsane);"
        "DELETE FROM banka WHERE datum <= '2024-12-31';",
        NaplnitBanku);
    const auto prace = [](ledger::Unit &u) {
        RegisterVyberOtevrenychPolozekProvider(std::make_unique<TSaldokontoVyber>());
        const TDateTime x = TDateTime::fromDate(QDate(2024, 12, 31));
        u.Modul().CloseYearPSSaldo(x);
        u.Modul().CloseYearAccounts(QStringLiteral("ID"), x);
    };
    ledger::Registruj(
        "yearend", prace,
        "CREATE TABLE pss AS SELECT ucet, parznak, SUM(md) md, SUM(d) d FROM (SELECT ucetmd ucet, parznak, "
        "celkem md,"
        " 0 d FROM denik UNION ALL SELECT ucetd, parznak, 0, celkem FROM denik) s JOIN rozvrh USING (ucet)"
        " WHERE saldokontni = 1 GROUP BY ucet, parznak HAVING abs(SUM(md) - SUM(d)) >= 0.001;"
        "CREATE TABLE cpssaldo AS SELECT ucet, parznak, CASE WHEN d > md THEN 'D' ELSE 'M' END strana,"
        " abs(md - d) castka FROM pss;"
        "CREATE TABLE zo AS SELECT u, SUM(md) - SUM(d) zustatek FROM (SELECT ucetmd u, celkem md, 0 d FROM "
        "denik"
        " UNION ALL SELECT ucetd, 0, celkem FROM denik) GROUP BY u HAVING abs(SUM(md) - SUM(d)) >= 0.005;");
    return ledger::Spust(argc, argv, {"yearend", "yearendbank"}, 15);
}
