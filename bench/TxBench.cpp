// Posting of accounting documents in transactions: each document is a header (with a memo on
// every third), two items, four journal rows and one update of the series total, written as
// the program writes it, in a transaction on module L's and one on module C's database
// (started on L then C, committed on C then L), every commit on the disk before it returns.
// The same work in SQLite: one transaction per document, rollback journal (the same way of
// recovery as ours) and synchronous=FULL (the same durability). The engine side runs once
// through the datasets (TDatabase, TTable) and once on the engine's tables directly, committing
// the four tables of both databases at once as the datasets do.
//
// Size: VARNEL_BENCH_DOCS documents per run (default 10 000). The last line gives
// TTable/SQLite and engine/SQLite.

#include "bench/MeanReporter.h"
#include "bench/SqliteExec.h"
#include "platform/db/TSession.h"
#include "platform/paradox/Table.h"
#include "platform/paradox/TransactionGroup.h"
#include "tests/support/DocumentTables.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <stdexcept>

namespace {

int docCount() {
    const int n = qEnvironmentVariableIntValue("VARNEL_BENCH_DOCS");
    return n > 0 ? n : 10000;
}

void bmTable(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        doctest::createDocumentTables(dir.path());
        auto station = std::make_unique<doctest::DocumentPosting>(dir.path());
        state.ResumeTiming();
        for (int n = 1; n <= docCount(); ++n)
            station->post(n);
        state.PauseTiming();
        station.reset();
        Session().DropConnections();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * docCount());
}

// The same documents on the engine's tables: one transaction group over both databases, the
// commit the datasets make of the two databases' transactions (one commit over two folders).
void bmEngine(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        doctest::createDocumentTables(dir.path());
        const QString root = dir.path();
        auto series = px::Table::open(root + QStringLiteral("/L/LDOKLADY.DB"));
        auto head = px::Table::open(root + QStringLiteral("/C/CPOKL.DB"));
        auto items = px::Table::open(root + QStringLiteral("/C/CPOKLSD.DB"));
        auto journal = px::Table::open(root + QStringLiteral("/C/CDENIK.DB"));
        px::Record h = head->newRecord(), it = items->newRecord(), j = journal->newRecord();
        state.ResumeTiming();
        for (int n = 1; n <= docCount(); ++n) {
            const double amount = doctest::amountOf(n);
            px::TransactionGroup group;
            group.add(*series);
            group.add(*head);
            group.add(*items);
            group.add(*journal);
            h.clear();
            h.setValue(0, n);
            h.setValue(1, QStringLiteral("PP"));
            h.setValue(2, QDate(2024, 1, 1).addDays(n % 365));
            h.setValue(3, amount);
            h.setValue(4, QStringLiteral("Příjmový doklad č. %1").arg(n));
            if (n % 3 == 0)
                h.setValue(5, QString(60 + n % 200, QChar(u'a' + n % 26)));
            head->insert(h);
            for (int i = 1; i <= 2; ++i) {
                it.clear();
                it.setValue(0, n);
                it.setValue(1, i);
                it.setValue(2, amount / 2);
                it.setValue(3, QStringLiteral("položka %1").arg(i));
                items->insert(it);
            }
            for (int r = 1; r <= 4; ++r) {
                j.clear();
                j.setValue(0, n);
                j.setValue(1, r);
                j.setValue(2, r % 2 ? QStringLiteral("211000") : QStringLiteral("602000"));
                j.setValue(3, r <= 2 ? amount / 2 : -amount / 2);
                journal->insert(j);
            }
            px::Cursor cur = series->cursor();
            if (!cur.seek({QStringLiteral("PP")}))
                throw std::runtime_error("series missing");
            px::Record s = cur.record();
            s.setValue(1, s.value(1).toDouble() + amount);
            s.setValue(2, s.value(2).toInt() + 1);
            series->update(cur.bookmark(), s);
            group.commit();
        }
    }
    state.SetItemsProcessed(state.iterations() * docCount());
}

void bmSqlite(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        sqlite3 *db = nullptr;
        sqlite3_open((dir.path() + QStringLiteral("/doklady.sqlite")).toUtf8().constData(), &db);
        SqliteExec(db,
                   "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
                   "CREATE TABLE ldoklady (rada TEXT PRIMARY KEY, prijem REAL, pocet INTEGER) WITHOUT ROWID;"
                   "CREATE TABLE cpokl (cislo INTEGER PRIMARY KEY, rada TEXT, datum INTEGER, castka REAL,"
                   " text TEXT, poznamka TEXT);"
                   "CREATE INDEX ixText ON cpokl (text);"
                   "CREATE TABLE cpoklsd (cislo INTEGER, poradi INTEGER, castka REAL, text TEXT,"
                   " PRIMARY KEY (cislo, poradi)) WITHOUT ROWID;"
                   "CREATE TABLE cdenik (cislo INTEGER, radek INTEGER, ucet TEXT, castka REAL,"
                   " PRIMARY KEY (cislo, radek)) WITHOUT ROWID;"
                   "INSERT INTO ldoklady VALUES ('PP', 0, 0);");
        sqlite3_stmt *head = nullptr, *item = nullptr, *row = nullptr, *total = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO cpokl VALUES (?,?,?,?,?,?)", -1, &head, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO cpoklsd VALUES (?,?,?,?)", -1, &item, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO cdenik VALUES (?,?,?,?)", -1, &row, nullptr);
        sqlite3_prepare_v2(db, "UPDATE ldoklady SET prijem = prijem + ?, pocet = pocet + 1 WHERE rada = 'PP'",
                           -1, &total, nullptr);
        const auto step = [&](sqlite3_stmt *st) {
            if (sqlite3_step(st) != SQLITE_DONE)
                throw std::runtime_error(sqlite3_errmsg(db));
            sqlite3_reset(st);
        };
        state.ResumeTiming();
        for (int n = 1; n <= docCount(); ++n) {
            const double amount = doctest::amountOf(n);
            SqliteExec(db, "BEGIN");
            const QByteArray text = QStringLiteral("Příjmový doklad č. %1").arg(n).toUtf8();
            const QByteArray memo =
                n % 3 == 0 ? QString(60 + n % 200, QChar(u'a' + n % 26)).toUtf8() : QByteArray();
            sqlite3_bind_int(head, 1, n);
            sqlite3_bind_text(head, 2, "PP", 2, SQLITE_STATIC);
            sqlite3_bind_int(head, 3, int(QDate(2024, 1, 1).addDays(n % 365).toJulianDay()));
            sqlite3_bind_double(head, 4, amount);
            sqlite3_bind_text(head, 5, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            if (memo.isEmpty())
                sqlite3_bind_null(head, 6);
            else
                sqlite3_bind_text(head, 6, memo.constData(), int(memo.size()), SQLITE_TRANSIENT);
            step(head);
            for (int i = 1; i <= 2; ++i) {
                const QByteArray t = QStringLiteral("položka %1").arg(i).toUtf8();
                sqlite3_bind_int(item, 1, n);
                sqlite3_bind_int(item, 2, i);
                sqlite3_bind_double(item, 3, amount / 2);
                sqlite3_bind_text(item, 4, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                step(item);
            }
            for (int r = 1; r <= 4; ++r) {
                sqlite3_bind_int(row, 1, n);
                sqlite3_bind_int(row, 2, r);
                sqlite3_bind_text(row, 3, r % 2 ? "211000" : "602000", 6, SQLITE_STATIC);
                sqlite3_bind_double(row, 4, r <= 2 ? amount / 2 : -amount / 2);
                step(row);
            }
            sqlite3_bind_double(total, 1, amount);
            step(total);
            SqliteExec(db, "COMMIT");
        }
        state.PauseTiming();
        for (sqlite3_stmt *st : {head, item, row, total})
            sqlite3_finalize(st);
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * docCount());
}

// Prints as the console reporter does, then the ratios of the mean times.
class RatioReporter : public MeanReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double sqlite = mean("tx/sqlite");
        if (sqlite <= 0)
            return;
        char text[160];
        std::snprintf(text, sizeof text, "TTable/SQLite %.2f, engine/SQLite %.2f (%d documents)",
                      mean("tx/TTable") / sqlite, mean("tx/engine") / sqlite, docCount());
        GetOutputStream() << text << std::endl;
    }
};

} // namespace

int main(int argc, char **argv) {
    for (const auto &[name, fn] : {std::pair{"tx/TTable", &bmTable}, std::pair{"tx/engine", &bmEngine},
                                   std::pair{"tx/sqlite", &bmSqlite}})
        peakmem::measured(name, fn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
