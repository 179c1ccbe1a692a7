// The journal window's dataset opened under a filter: a journal of VARNEL_BENCH_ROWS rows
// (default 100 000) filtered on a partner (1 % of the rows) and on an account (25 %). Each side
// opens its data afresh in every iteration, reads the first screen of 30 rows in key order and
// closes it again:
// - Varnel: a TTable opened with the filter (the table file, its primary index and the lock
//   file opened, the filter compiled, the first matching record made current), a grid's model
//   on it through a data source, the display texts of every column of the first 30 rows read
//   from the model as a grid's first paint reads them (the model reads and formats the rows of
//   its first screen, 32 without a grid to tell it how many it shows), then the model and the
//   table closed. The count of the matching rows is not part of it: the model asks for it at
//   the next turn of the event loop, which this run never reaches.
// - SQLite: a new connection to the same rows (sqlite3_open_v2, read-write as the table is
//   opened), "SELECT * ... WHERE column = ? ORDER BY klic LIMIT 30" prepared, bound and stepped
//   to the 30th row with every column read (numbers as numbers, texts as texts), the statement
//   finalised and the connection closed. No index on the filtered column on either side; both
//   read their files through the operating system's cache, neither keeps pages from one
//   iteration to the next.
// The last lines give Varnel/SQLite of these (aim: at most 3). Beside them, for information:
// the time from the table's open until an 800 x 600 grid on it has painted its first screen
// (widget, style and painting included) with that time in SQLite's first screens, and in that
// run the time the count of the matching rows then takes to reach the grid (count_ms, at the
// next turn of the event loop after the paint). The peak memory of each run is printed
// (peak_MB; the painted runs include the count): it should not grow with the matching rows.

#include "bench/BigTable.h"
#include "bench/MeanReporter.h"
#include "bench/PaintedGrid.h"
#include "bench/SqliteExec.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TTable.h"
#include "platform/paradox/Table.h"
#include "platform/ui/DBGridModel.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>

namespace {

int rowCount() {
    const int n = qEnvironmentVariableIntValue("VARNEL_BENCH_ROWS");
    return n > 0 ? n : 100000;
}

const char *const kUcty[] = {"311100", "221100", "604100", "343100"};

QString partner(int i) {
    return QStringLiteral("F%1").arg(i % 100, 3, 10, QLatin1Char('0'));
}

// DENIK.DB in a folder and the same rows in SQLite: Klic (key), Datum, UcetMD, UcetD, Firma,
// Castka, Text.
struct Journal {
    Journal() {
        px::TableDef def;
        def.fields = {{"Klic", px::FieldType::Long, 0},    {"Datum", px::FieldType::Date, 0},
                      {"UcetMD", px::FieldType::Alpha, 6}, {"UcetD", px::FieldType::Alpha, 6},
                      {"Firma", px::FieldType::Alpha, 10}, {"Castka", px::FieldType::Number, 0},
                      {"Text", px::FieldType::Alpha, 40}};
        def.keyFieldCount = 1;
        def.blockSizeKB = 16;
        auto t = px::Table::create(dir.path() + QStringLiteral("/DENIK.DB"), def);
        sqlite3_open((dir.path() + QStringLiteral("/denik.sqlite")).toUtf8().constData(), &db);
        SqliteExec(db, "CREATE TABLE denik (klic INTEGER PRIMARY KEY, datum INTEGER, ucetmd TEXT, ucetd TEXT,"
                       " firma TEXT, castka REAL, text TEXT); BEGIN");
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO denik VALUES (?,?,?,?,?,?,?)", -1, &insert, nullptr);
        t->beginTransaction();
        px::Record r = t->newRecord();
        const QDate start(2024, 1, 1);
        for (int i = 0; i < rowCount(); ++i) {
            const QString text = QStringLiteral("Položka deníku č. %1").arg(i);
            const QByteArray firma = partner(i).toUtf8(), textUtf8 = text.toUtf8();
            r.clear();
            r.setValue(0, i + 1);
            r.setValue(1, start.addDays(i % 365));
            r.setValue(2, QLatin1String(kUcty[i % 4]));
            r.setValue(3, QLatin1String(kUcty[(i + 1) % 4]));
            r.setValue(4, partner(i));
            r.setValue(5, double(i % 10000) / 4.0);
            r.setValue(6, text);
            t->insert(r);
            sqlite3_bind_int(insert, 1, i + 1);
            sqlite3_bind_int(insert, 2, int(start.addDays(i % 365).toJulianDay()));
            sqlite3_bind_text(insert, 3, kUcty[i % 4], -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 4, kUcty[(i + 1) % 4], -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 5, firma.constData(), int(firma.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(insert, 6, double(i % 10000) / 4.0);
            sqlite3_bind_text(insert, 7, textUtf8.constData(), int(textUtf8.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(insert) != SQLITE_DONE)
                throw std::runtime_error(sqlite3_errmsg(db));
            sqlite3_reset(insert);
        }
        t->commit();
        sqlite3_finalize(insert);
        SqliteExec(db, "COMMIT");
    }
    ~Journal() { sqlite3_close(db); }
    QTemporaryDir dir;
    sqlite3 *db = nullptr;
};

Journal &journal() {
    static Journal j;
    return j;
}

// The filters: a partner's rows (1 %) and an account's (25 %).
struct Case {
    const char *name;
    QString filter;
    const char *column;
    QByteArray value;
    int every, first; // the matching rows: every `every`th from row number `first` (0-based)
};

Case cases(int n) {
    if (n == 0)
        return {"partner", QStringLiteral("Firma='F007'"), "firma", "F007", 100, 7};
    return {"account", QStringLiteral("UcetMD='311100'"), "ucetmd", "311100", 4, 0};
}

void openFiltered(TTable &table, const Case &c) {
    table.SetDatabaseName(journal().dir.path());
    table.SetTableName(QStringLiteral("DENIK.DB"));
    table.SetFilter(c.filter);
    table.SetFiltered(true);
    table.Open();
}

constexpr int kScreenRows = 30;

// The rows of a full first screen: 30, or all that match in a small journal.
int screenRows(const Case &c) {
    const int matching = rowCount() > c.first ? (rowCount() - c.first + c.every - 1) / c.every : 0;
    return std::min(kScreenRows, matching);
}

// The display texts of the first screen, read from the model as a grid's paint reads them; the
// number of rows that had text.
int readFirstScreen(const TDBGridModel &model) {
    int rows = 0;
    for (int r = 0; r < kScreenRows && r < model.rowCount(); ++r) {
        bool any = false;
        for (int col = 0; col < model.columnCount(); ++col) {
            const QString text = model.data(model.index(r, col), Qt::DisplayRole).toString();
            any = any || !text.isEmpty();
            benchmark::DoNotOptimize(text.constData());
        }
        rows += any ? 1 : 0;
    }
    return rows;
}

void bmVarnel(benchmark::State &state) {
    const Case c = cases(int(state.range(0)));
    for (auto _ : state) {
        int shown = 0;
        {
            TTable table;
            openFiltered(table, c);
            TDataSource source;
            source.SetDataSet(&table);
            TDBGridModel model;
            model.SetDataSource(&source);
            shown = readFirstScreen(model);
        } // closed as SQLite's connection is, before the count of the rows could begin
        if (shown != screenRows(c))
            state.SkipWithError("the first screen is not full");
    }
}

// For information: until a grid of 800 x 600 on the opened table has painted its first screen;
// then the count of the matching rows (count_ms) when the event loop turns next.
void bmVarnelPainted(benchmark::State &state) {
    const Case c = cases(int(state.range(0)));
    for (auto _ : state) {
        TTable table;
        openFiltered(table, c);
        bench::PaintedGrid painted(table);
        state.PauseTiming();
        QElapsedTimer timer;
        timer.start();
        QCoreApplication::processEvents();
        state.counters["count_ms"] = double(timer.nsecsElapsed()) / 1e6;
        state.counters["rows"] = painted.grid.GridModel()->rowCount();
        state.ResumeTiming();
    }
}

void bmSqlite(benchmark::State &state) {
    const Case c = cases(int(state.range(0)));
    const QByteArray path = (journal().dir.path() + QStringLiteral("/denik.sqlite")).toUtf8();
    const QByteArray sql =
        QByteArray("SELECT * FROM denik WHERE ") + c.column + " = ? ORDER BY klic LIMIT 30";
    for (auto _ : state) {
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            state.SkipWithError("cannot open the SQLite database");
            sqlite3_close(db);
            break;
        }
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        sqlite3_bind_text(st, 1, c.value.constData(), int(c.value.size()), SQLITE_STATIC);
        int rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_int(st, 0));
            benchmark::DoNotOptimize(sqlite3_column_int(st, 1));
            for (int col : {2, 3, 4, 6})
                benchmark::DoNotOptimize(sqlite3_column_text(st, col));
            benchmark::DoNotOptimize(sqlite3_column_double(st, 5));
            ++rows;
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        if (rows != screenRows(c))
            state.SkipWithError("the first screen is not full");
    }
}

class RatioReporter : public MeanReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char *name : {"partner", "account"}) {
            const double sqlite = mean(std::string("journalwindow/sqlite/") + name);
            const double painted = mean(std::string("journalwindow/Varnel-painted/") + name);
            if (sqlite <= 0)
                continue;
            char text[200];
            if (painted > 0) {
                std::snprintf(text, sizeof text,
                              "%s: painted 800 x 600 grid (information) %.1f ms = %.0f x SQLite", name,
                              painted * 1e3, painted / sqlite);
                GetOutputStream() << text << std::endl;
            }
        }
        for (const char *name : {"partner", "account"}) {
            const double sqlite = mean(std::string("journalwindow/sqlite/") + name);
            if (sqlite <= 0)
                continue;
            char text[200];
            std::snprintf(text, sizeof text,
                          "%s: first screen (30 rows) Varnel/SQLite %.2f (%d rows, aim: at most 3)", name,
                          mean(std::string("journalwindow/Varnel/") + name) / sqlite, rowCount());
            GetOutputStream() << text << std::endl;
        }
    }
};

} // namespace

int main(int argc, char **argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    QApplication app(argc, argv);
    journal(); // made before any run is measured
    for (int n : {0, 1}) {
        const std::string name = cases(n).name;
        peakmem::measured(("journalwindow/Varnel/" + name).c_str(), bmVarnel)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        peakmem::measured(("journalwindow/Varnel-painted/" + name).c_str(), bmVarnelPainted)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(5);
        peakmem::measured(("journalwindow/sqlite/" + name).c_str(), bmSqlite)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
