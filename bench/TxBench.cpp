// Posting of accounting documents in transactions: each document is a header (with a memo on
// every third), two items, four journal rows and one update of the series total, written as
// the program writes it, in a transaction on module L's and one on module C's database
// (started on L then C, committed on C then L), every commit on the disk before it returns.
// The same work in SQLite: one transaction per document, rollback journal (the same way of
// recovery as ours) and synchronous=FULL (the same durability). The engine side runs once
// through the datasets (TDatabase, TTable) and once on the engine's tables directly, committing
// the four tables of both databases at once as the datasets do. Each side writes the same rows
// and makes one durable commit per document.
//
// The three sides run interleaved: in rounds of up to 100 documents, each side posts the
// round's documents in turn, the order turning from round to round. Run one after another, a
// side that happened to meet a busy disk (other programs' syncs) took up to three times as long
// as in a quiet moment, and the ratios followed the load more than the code; interleaved, the
// load weighs on the three alike. Timed for each side: its posting of the documents, real time
// (the benchmark's time) and the process's processor time (cpu_ms); not timed: creating and
// opening the tables, closing them and removing the folders. --benchmark_filter chooses the
// sides that run ("tx/TTable", "tx/engine", "tx/sqlite").
//
// Size: VARNEL_BENCH_DOCS documents per side (default 10 000). The last line gives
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

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>

namespace {

int docCount() {
    const int n = qEnvironmentVariableIntValue("VARNEL_BENCH_DOCS");
    return n > 0 ? n : 10000;
}

// One side of the comparison: its tables made and opened when it is made, document n posted
// and committed by post(n).
class Side {
public:
    virtual ~Side() = default;
    virtual void post(int n) = 0;
};

// Through the datasets, as the program posts.
class TableSide : public Side {
public:
    TableSide() {
        doctest::createDocumentTables(m_dir.path());
        m_station = std::make_unique<doctest::DocumentPosting>(m_dir.path());
    }
    ~TableSide() override {
        m_station.reset();
        Session().DropConnections();
    }
    void post(int n) override { m_station->post(n); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<doctest::DocumentPosting> m_station;
};

// The same documents on the engine's tables: one transaction group over both databases, the
// commit the datasets make of the two databases' transactions (one commit over two folders).
class EngineSide : public Side {
public:
    EngineSide() {
        doctest::createDocumentTables(m_dir.path());
        const QString root = m_dir.path();
        m_series = px::Table::open(root + QStringLiteral("/L/LDOKLADY.DB"));
        m_head = px::Table::open(root + QStringLiteral("/C/CPOKL.DB"));
        m_items = px::Table::open(root + QStringLiteral("/C/CPOKLSD.DB"));
        m_journal = px::Table::open(root + QStringLiteral("/C/CDENIK.DB"));
        m_h = m_head->newRecord();
        m_it = m_items->newRecord();
        m_j = m_journal->newRecord();
    }
    void post(int n) override {
        const double amount = doctest::amountOf(n);
        px::TransactionGroup group;
        group.add(*m_series);
        group.add(*m_head);
        group.add(*m_items);
        group.add(*m_journal);
        m_h.clear();
        m_h.setValue(0, n);
        m_h.setValue(1, QStringLiteral("PP"));
        m_h.setValue(2, QDate(2024, 1, 1).addDays(n % 365));
        m_h.setValue(3, amount);
        m_h.setValue(4, QStringLiteral("Příjmový doklad č. %1").arg(n));
        if (n % 3 == 0)
            m_h.setValue(5, QString(60 + n % 200, QChar(u'a' + n % 26)));
        m_head->insert(m_h);
        for (int i = 1; i <= 2; ++i) {
            m_it.clear();
            m_it.setValue(0, n);
            m_it.setValue(1, i);
            m_it.setValue(2, amount / 2);
            m_it.setValue(3, QStringLiteral("položka %1").arg(i));
            m_items->insert(m_it);
        }
        for (int r = 1; r <= 4; ++r) {
            m_j.clear();
            m_j.setValue(0, n);
            m_j.setValue(1, r);
            m_j.setValue(2, r % 2 ? QStringLiteral("211000") : QStringLiteral("602000"));
            m_j.setValue(3, r <= 2 ? amount / 2 : -amount / 2);
            m_journal->insert(m_j);
        }
        px::Cursor cur = m_series->cursor();
        if (!cur.seek({QStringLiteral("PP")}))
            throw std::runtime_error("series missing");
        px::Record s = cur.record();
        s.setValue(1, s.value(1).toDouble() + amount);
        s.setValue(2, s.value(2).toInt() + 1);
        m_series->update(cur.bookmark(), s);
        group.commit();
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<px::Table> m_series, m_head, m_items, m_journal;
    px::Record m_h, m_it, m_j;
};

class SqliteSide : public Side {
public:
    SqliteSide() {
        sqlite3_open((m_dir.path() + QStringLiteral("/doklady.sqlite")).toUtf8().constData(), &m_db);
        SqliteExec(m_db,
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
        prepare("INSERT INTO cpokl VALUES (?,?,?,?,?,?)", m_head);
        prepare("INSERT INTO cpoklsd VALUES (?,?,?,?)", m_item);
        prepare("INSERT INTO cdenik VALUES (?,?,?,?)", m_row);
        prepare("UPDATE ldoklady SET prijem = prijem + ?, pocet = pocet + 1 WHERE rada = 'PP'", m_total);
    }
    ~SqliteSide() override {
        for (sqlite3_stmt *st : {m_head, m_item, m_row, m_total})
            sqlite3_finalize(st);
        sqlite3_close(m_db);
    }
    void post(int n) override {
        const double amount = doctest::amountOf(n);
        SqliteExec(m_db, "BEGIN");
        const QByteArray text = QStringLiteral("Příjmový doklad č. %1").arg(n).toUtf8();
        const QByteArray memo =
            n % 3 == 0 ? QString(60 + n % 200, QChar(u'a' + n % 26)).toUtf8() : QByteArray();
        sqlite3_bind_int(m_head, 1, n);
        sqlite3_bind_text(m_head, 2, "PP", 2, SQLITE_STATIC);
        sqlite3_bind_int(m_head, 3, int(QDate(2024, 1, 1).addDays(n % 365).toJulianDay()));
        sqlite3_bind_double(m_head, 4, amount);
        sqlite3_bind_text(m_head, 5, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        if (memo.isEmpty())
            sqlite3_bind_null(m_head, 6);
        else
            sqlite3_bind_text(m_head, 6, memo.constData(), int(memo.size()), SQLITE_TRANSIENT);
        step(m_head);
        for (int i = 1; i <= 2; ++i) {
            const QByteArray t = QStringLiteral("položka %1").arg(i).toUtf8();
            sqlite3_bind_int(m_item, 1, n);
            sqlite3_bind_int(m_item, 2, i);
            sqlite3_bind_double(m_item, 3, amount / 2);
            sqlite3_bind_text(m_item, 4, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            step(m_item);
        }
        for (int r = 1; r <= 4; ++r) {
            sqlite3_bind_int(m_row, 1, n);
            sqlite3_bind_int(m_row, 2, r);
            sqlite3_bind_text(m_row, 3, r % 2 ? "211000" : "602000", 6, SQLITE_STATIC);
            sqlite3_bind_double(m_row, 4, r <= 2 ? amount / 2 : -amount / 2);
            step(m_row);
        }
        sqlite3_bind_double(m_total, 1, amount);
        step(m_total);
        SqliteExec(m_db, "COMMIT");
    }

private:
    void prepare(const char *sql, sqlite3_stmt *&st) {
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }
    void step(sqlite3_stmt *st) {
        if (sqlite3_step(st) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        sqlite3_reset(st);
    }

    QTemporaryDir m_dir;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_head = nullptr, *m_item = nullptr, *m_row = nullptr, *m_total = nullptr;
};

constexpr std::array<const char *, 3> kSideNames{"tx/TTable", "tx/engine", "tx/sqlite"};

struct SideTime {
    double real = 0; // seconds
    double cpu = 0;
};

double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Posts docCount() documents on each side chosen, interleaved in rounds (see the top).
std::array<SideTime, 3> runInterleaved(const std::array<bool, 3> &chosen) {
    std::array<std::unique_ptr<Side>, 3> sides;
    for (std::size_t s = 0; s < sides.size(); ++s) {
        if (!chosen[s])
            continue;
        switch (s) {
        case 0:
            sides[s] = std::make_unique<TableSide>();
            break;
        case 1:
            sides[s] = std::make_unique<EngineSide>();
            break;
        default:
            sides[s] = std::make_unique<SqliteSide>();
            break;
        }
    }
    std::array<SideTime, 3> times;
    const int docs = docCount();
    const int round = std::clamp(docs / 10, 1, 100);
    for (int first = 1, turn = 0; first <= docs; first += round, ++turn) {
        const int last = std::min(docs, first + round - 1);
        for (std::size_t k = 0; k < sides.size(); ++k) {
            const std::size_t s = (std::size_t(turn) + k) % sides.size();
            if (!sides[s])
                continue;
            const double cpu0 = processCpuSeconds();
            const auto t0 = std::chrono::steady_clock::now();
            for (int n = first; n <= last; ++n)
                sides[s]->post(n);
            times[s].real += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            times[s].cpu += processCpuSeconds() - cpu0;
        }
    }
    return times;
}

// The interleaved run, made when the first side's benchmark asks for its time.
std::array<bool, 3> g_chosen{};
const std::array<SideTime, 3> &interleavedTimes() {
    static const std::array<SideTime, 3> times = runInterleaved(g_chosen);
    return times;
}

void bmSide(benchmark::State &state, std::size_t side) {
    const SideTime &t = interleavedTimes()[side];
    for (auto _ : state)
        state.SetIterationTime(t.real);
    state.counters["cpu_ms"] = benchmark::Counter(t.cpu * 1000);
    state.SetItemsProcessed(state.iterations() * docCount());
}

// The sides the benchmark filter names (all without a filter).
std::array<bool, 3> chosenSides() {
    std::array<bool, 3> chosen{};
    const std::string filter = benchmark::GetBenchmarkFilter();
    for (std::size_t s = 0; s < chosen.size(); ++s) {
        if (filter.empty() || filter == "." || filter == "all") {
            chosen[s] = true;
        } else if (filter.front() == '-') {
            chosen[s] = !std::regex_search(kSideNames[s], std::regex(filter.substr(1)));
        } else {
            chosen[s] = std::regex_search(kSideNames[s], std::regex(filter));
        }
    }
    return chosen;
}

// Prints as the console reporter does, then the ratios of the times.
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
    for (std::size_t s = 0; s < kSideNames.size(); ++s)
        benchmark::RegisterBenchmark(kSideNames[s], bmSide, s)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    g_chosen = chosenSides();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
