// Posting through the journal's engine: each document is an issued invoice with VAT (a base row
// and a VAT row) and its payment from the bank (one row that pays the invoice's receivable), each
// posted by TdmC::Zauctuj in its own transaction over module L's and module C's databases, with
// the totals of the accounts (analytic and synthetic), of the kinds and of the receivable, every
// commit on the disk before it returns.
// The same writes in SQLite: per posting one transaction (rollback journal, synchronous=FULL, the
// same durability) inserting the rows and updating the same totals.
//
// Size: VARNEL_BENCH_DOCS documents per run (default 10 000). The last line gives Varnel/SQLite.

#include "bench/MeanReporter.h"
#include "bench/SqliteExec.h"
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function" // the fixture's printer of rows for test failures
#include "tests/accounting/JournalFixture.h"
#pragma GCC diagnostic pop

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

namespace {

// An unset variable or one that is not a number reads as 0, so these cases, like a zero or
// negative count, fall back to the default. The variable is read anew at each call; the loops, the
// item counts and the reporter's label agree as long as nothing changes it during the run.
int docCount() {
    const int n = qEnvironmentVariableIntValue("VARNEL_BENCH_DOCS");
    return n > 0 ? n : 10000;
}

// The journal's test unit (double entry, VAT payer, a chart, VAT types, kinds) opened outside a
// test, with one receivable the payments go to.
class PostingUnit : public JournalTest {
public:
    // The test base class declares this pure virtual; without a body here the unit could not be
    // created by hand.
    void TestBody() override {}
    bool Open() {
        // A fatal assertion of the test library by default records its failure and returns instead
        // of throwing, so HasFatalFailure is asked after each step.
        SetUp();
        if (HasFatalFailure())
            return false;
        // A payment is at most 199, so this amount covers about five million of them. bmSqlite
        // seeds its pz row with the same amount.
        Pohledavka("0", "1000000000");
        return !HasFatalFailure();
    }
    void Close() { TearDown(); }
    // The amounts follow from n: for n = 1 the invoice is 1211, of which 210 is VAT, and the
    // payment is 101. The payment goes to receivable "0", not to the invoice just posted. bmSqlite
    // computes the same amounts, so a change here must be made there too.
    void Post(int n) {
        const QByteArray cislo = QByteArray::number(n);
        TPodvojnyRadekUctovani faktura = Doklad(cislo.constData(), 1210 + n % 100, 210);
        faktura.Druh = QStringLiteral("PRI");
        TPodvojnyRadekUctovani platba =
            Platba(cislo.constData(), "0", 100 + n % 100, "P", QDate(2024, 3, 20));
        platba.Druh = faktura.Druh;
        // The payment is not posted once the invoice has failed, and the exception ends the loop,
        // so a partly posted set gives no time.
        if (!c->Zauctuj(faktura) || !c->Zauctuj(platba))
            throw std::runtime_error("posting failed");
    }
};

void bmVarnel(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto unit = std::make_unique<PostingUnit>();
        if (!unit->Open()) {
            // SkipWithError marks the run as failed but does not leave the loop; without the
            // return, documents would be posted to a unit that did not open.
            state.SkipWithError("the unit did not open");
            return;
        }
        state.ResumeTiming();
        for (int n = 1; n <= docCount(); ++n)
            unit->Post(n);
        state.PauseTiming();
        unit->Close();
        // Destroyed here, while the clock is stopped, rather than at the end of the scope, where
        // its destructor would be timed.
        unit.reset();
        state.ResumeTiming();
    }
    // One item is an invoice with its payment, so two transactions.
    state.SetItemsProcessed(state.iterations() * docCount());
}

void bmSqlite(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        sqlite3 *db = nullptr;
        sqlite3_open((dir.path() + QStringLiteral("/ucto.sqlite")).toUtf8().constData(), &db);
        // The accounts, the kind and the receivable are seeded because the postings just update
        // them: an UPDATE that matches no row still ends with SQLITE_DONE, so step() would not
        // notice a missing one. WITHOUT ROWID keeps the rows in the primary key's own tree, with
        // no second index to write.
        SqliteExec(db,
                   "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
                   "CREATE TABLE rozvrh (ucet TEXT PRIMARY KEY, obratmd REAL, obratd REAL) WITHOUT ROWID;"
                   "CREATE TABLE druhy (druh TEXT PRIMARY KEY, obrat REAL) WITHOUT ROWID;"
                   "CREATE TABLE pz (rada TEXT, cislo TEXT, celkem REAL, uhrazeno REAL, uhrazvlastni REAL,"
                   " PRIMARY KEY (rada, cislo)) WITHOUT ROWID;"
                   "CREATE TABLE denik (rada TEXT, cislo TEXT, poradi INTEGER, datum INTEGER, ucetmd TEXT,"
                   " ucetd TEXT, celkem REAL, dph REAL, text TEXT, druh TEXT, dokls TEXT, castkazn REAL,"
                   " PRIMARY KEY (rada, cislo, poradi)) WITHOUT ROWID;"
                   "INSERT INTO rozvrh VALUES ('311',0,0),('311100',0,0),('343',0,0),('343100',0,0),"
                   " ('604',0,0),('604100',0,0),('221',0,0),('221100',0,0);"
                   "INSERT INTO druhy VALUES ('PRI', 0);"
                   "INSERT INTO pz VALUES ('FV', '0', 1000000000, 0, 0);");
        sqlite3_stmt *row = nullptr, *md = nullptr, *d = nullptr, *druh = nullptr, *pz = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO denik VALUES (?,?,?,?,?,?,?,?,?,?,?,?)", -1, &row, nullptr);
        // One statement updates both levels of the account: '311100' also matches '311', its first
        // three characters.
        sqlite3_prepare_v2(db,
                           "UPDATE rozvrh SET obratmd = obratmd + ?1 WHERE ucet IN (?2, substr(?2, 1, 3))",
                           -1, &md, nullptr);
        sqlite3_prepare_v2(db, "UPDATE rozvrh SET obratd = obratd + ?1 WHERE ucet IN (?2, substr(?2, 1, 3))",
                           -1, &d, nullptr);
        sqlite3_prepare_v2(db, "UPDATE druhy SET obrat = obrat + ? WHERE druh = 'PRI'", -1, &druh, nullptr);
        sqlite3_prepare_v2(db,
                           "UPDATE pz SET uhrazeno = uhrazeno + ?1, uhrazvlastni = uhrazvlastni + ?1"
                           " WHERE rada = 'FV' AND cislo = '0'",
                           -1, &pz, nullptr);
        // The reset makes the statement ready for its next run but keeps its bound values.
        const auto step = [&](sqlite3_stmt *st) {
            if (sqlite3_step(st) != SQLITE_DONE)
                throw std::runtime_error(sqlite3_errmsg(db));
            sqlite3_reset(st);
        };
        const int datum = int(QDate(2024, 3, 15).toJulianDay());
        // A journal row with the totals of its two accounts.
        const auto radek = [&](const char *rada, const QByteArray &cislo, int poradi, const char *ucetMD,
                               const char *ucetD, double celkem, double dph, const QByteArray &text,
                               bool platba) {
            sqlite3_bind_text(row, 1, rada, -1, SQLITE_STATIC);
            // SQLITE_TRANSIENT makes SQLite copy the bytes; the literals are bound as
            // SQLITE_STATIC because they outlive the statement.
            sqlite3_bind_text(row, 2, cislo.constData(), int(cislo.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(row, 3, poradi);
            sqlite3_bind_int(row, 4, datum);
            // The length is fixed, so account codes must have exactly six characters.
            sqlite3_bind_text(row, 5, ucetMD, 6, SQLITE_STATIC);
            sqlite3_bind_text(row, 6, ucetD, 6, SQLITE_STATIC);
            sqlite3_bind_double(row, 7, celkem);
            sqlite3_bind_double(row, 8, dph);
            sqlite3_bind_text(row, 9, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(row, 10, "PRI", 3, SQLITE_STATIC);
            if (platba) {
                sqlite3_bind_text(row, 11, "FV0", 3, SQLITE_STATIC);
                sqlite3_bind_double(row, 12, celkem);
            } else {
                // Bindings survive the reset, so without these nulls an invoice row would carry
                // the link and amount of the payment before it.
                sqlite3_bind_null(row, 11);
                sqlite3_bind_null(row, 12);
            }
            step(row);
            // The first account adds to obratmd, the second to obratd. After document 1, account
            // 311 has 1001 + 210 = 1211 in obratmd and 101 in obratd.
            for (auto [st, ucet] : {std::pair{md, ucetMD}, std::pair{d, ucetD}}) {
                sqlite3_bind_double(st, 1, celkem);
                sqlite3_bind_text(st, 2, ucet, 6, SQLITE_STATIC);
                step(st);
            }
            // The kind's total grows with each row, payments included: 1001 + 210 + 101 = 1312
            // after document 1.
            sqlite3_bind_double(druh, 1, celkem);
            step(druh);
        };
        const QByteArray text = QStringLiteral("Prodej").toUtf8(),
                         textDph = QStringLiteral("DPH Prodej").toUtf8();
        state.ResumeTiming();
        for (int n = 1; n <= docCount(); ++n) {
            const QByteArray cislo = QByteArray::number(n);
            const double celkem = 1210 + n % 100, uhrada = 100 + n % 100;
            // Both invoice rows share a transaction and the payment has its own, to match the two
            // Zauctuj calls of Post.
            SqliteExec(db, "BEGIN");
            radek("FV", cislo, 0, "311100", "604100", celkem - 210, 210, text, false);
            radek("FV", cislo, 1, "311100", "343100", 210, 0, textDph, false);
            SqliteExec(db, "COMMIT");
            SqliteExec(db, "BEGIN");
            radek("B", cislo, 0, "221100", "311100", uhrada, 0, text, true);
            sqlite3_bind_double(pz, 1, uhrada);
            step(pz);
            SqliteExec(db, "COMMIT");
        }
        state.PauseTiming();
        // sqlite3_close refuses to close a connection that still has unfinalized statements, so
        // they go first.
        for (sqlite3_stmt *st : {row, md, d, druh, pz})
            sqlite3_finalize(st);
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * docCount());
}

} // namespace

int main(int argc, char **argv) {
    if (!widgetApp())
        return 1;
    // A single iteration already covers the whole set of documents. Real time is used because
    // waiting for the disk at a commit costs hardly any processor time.
    for (const auto &[name, fn] :
         {std::pair{"posting/Varnel", &bmVarnel}, std::pair{"posting/sqlite", &bmSqlite}})
        peakmem::measured(name, fn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The first two names must stay the same as those registered above.
    TwoWayRatioReporter reporter("posting/Varnel", "posting/sqlite", "Varnel/SQLite",
                                 " (" + std::to_string(docCount()) + " documents, aim: at most 1.2)");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
