// The journal window's grid opened under a filter: a journal of VARNEL_BENCH_ROWS rows (default
// 100 000) filtered on a partner (1 % of the rows) and on an account (25 %), timed from the
// table's open until a grid of 800 x 600 has painted its first screen; then until the count of
// the matching rows has reached the grid. Against SQLite's first screen of the same rows
// (WHERE ... ORDER BY key LIMIT 30 on a table of the same rows), in the same run.
// Aim: the first screen within 3 times SQLite's, its peak memory independent of the matching
// rows; the count after the first screen.

#include "bench/BigTable.h"
#include "bench/MeanReporter.h"
#include "bench/PaintedGrid.h"
#include "bench/SqliteExec.h"
#include "platform/db/TTable.h"
#include "platform/paradox/Table.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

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
};

Case cases(int n) {
    if (n == 0)
        return {"partner", QStringLiteral("Firma='F007'"), "firma", "F007"};
    return {"account", QStringLiteral("UcetMD='311100'"), "ucetmd", "311100"};
}

void bmVarnel(benchmark::State &state) {
    const Case c = cases(int(state.range(0)));
    journal();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        TTable table;
        table.SetDatabaseName(journal().dir.path());
        table.SetTableName(QStringLiteral("DENIK.DB"));
        table.SetFilter(c.filter);
        table.SetFiltered(true);
        table.Open();
        bench::PaintedGrid painted(table);
        const double firstMs = double(timer.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        timer.restart();
        QCoreApplication::processEvents();
        const double countMs = double(timer.nsecsElapsed()) / 1e6;
        const int rows = painted.grid.GridModel()->rowCount();
        state.counters["count_ms"] = countMs;
        state.counters["rows"] = rows;
        std::printf("%s: first screen %.1f ms, then the count of %d rows %.1f ms\n", c.name, firstMs, rows,
                    countMs);
        state.ResumeTiming();
    }
}

void bmSqlite(benchmark::State &state) {
    const Case c = cases(int(state.range(0)));
    sqlite3 *db = journal().db;
    const QByteArray sql =
        QByteArray("SELECT * FROM denik WHERE ") + c.column + " = ? ORDER BY klic LIMIT 30";
    for (auto _ : state) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        sqlite3_bind_text(st, 1, c.value.constData(), int(c.value.size()), SQLITE_STATIC);
        int rows = 0;
        double sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            sum += sqlite3_column_double(st, 5);
            benchmark::DoNotOptimize(sqlite3_column_text(st, 6));
            ++rows;
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(sum);
        if (rows == 0)
            state.SkipWithError("no row matched");
    }
}

class RatioReporter : public MeanReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char *name : {"partner", "account"}) {
            const double sqlite = mean(std::string("journalwindow/sqlite/") + name);
            if (sqlite <= 0)
                continue;
            char text[160];
            std::snprintf(text, sizeof text, "%s: first screen Varnel/SQLite %.2f (%d rows, aim: at most 3)",
                          name, mean(std::string("journalwindow/Varnel/") + name) / sqlite, rowCount());
            GetOutputStream() << text << std::endl;
        }
    }
};

} // namespace

int main(int argc, char **argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    QApplication app(argc, argv);
    for (int n : {0, 1}) {
        const std::string name = cases(n).name;
        peakmem::measured(("journalwindow/Varnel/" + name).c_str(), bmVarnel)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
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
