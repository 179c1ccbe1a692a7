// The dataset layer against the raw engine and SQLite, in the same run, on the same rows: a full
// scan reading two fields of every record, and random seeks by the whole primary key reading
// one field. The last line gives TTable/engine and TTable/SQLite for each figure: the dataset
// layer should add little over the engine.
//
// Sizes: VARNEL_BENCH_ROWS rows (default 200 000), a tenth of that many seeks. The data are
// built once, before the first benchmark, in a temporary folder, and are not timed; each side
// makes one untimed pass first, so that every figure is of warm caches.

#include "platform/db/TTable.h"
#include "platform/paradox/Cursor.h"
#include "platform/paradox/Table.h"

#include "bench/MeanReporter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>

namespace {

// An unset, zero, negative or non-numeric variable gives 200000, since Qt's conversion returns 0
// on failure. The variable is read again on every call, and the table build, the range of the
// seeks and the item counts all rely on it, so it must keep one value for the whole run.
qint64 rowCount() {
    const qint64 n = qEnvironmentVariableIntValue("VARNEL_BENCH_ROWS");
    return n > 0 ? n : 200000;
}

// The lower bound keeps one seek even for a tiny table: with 5 rows the division gives 0 and the
// result is 1.
qint64 seekCount() {
    return std::max<qint64>(1, rowCount() / 10);
}

// Row i: series (5 values), number, line; text, amount, account, date, flag, partner.
QString series(qint64 i) {
    // The series changes every 4 rows and comes round again after 20. Row 47 gives 47 / 4 = 11, 11
    // % 5 = 1, so "FAP".
    static const char *const names[] = {"BAN", "FAP", "FAV", "INT", "POK"};
    return QString::fromLatin1(names[(i / 4) % 5]);
}
// Twenty consecutive rows, 5 series of 4 lines, share one number, so series, number and line
// together are unique for every row. Row 47 is FAP, 2, 4.
int number(qint64 i) {
    return int(i / 20);
}
int line(qint64 i) {
    return int(i % 4) + 1;
}

// Owns the temporary folder with both copies of the rows. The folder is removed with the object,
// so it has to outlive every benchmark that opens the files by these paths.
struct Data {
    QTemporaryDir dir;
    QString table; // the Paradox table
    QString sqlite;

    Data() {
        table = dir.path() + QStringLiteral("/CDENIK.DB");
        sqlite = dir.path() + QStringLiteral("/cdenik.sqlite");
        // The order of the fields matters: the inserts below and the engine benchmarks address
        // them by position, Celkem being 4 and UcetMD 5.
        px::TableDef def;
        def.fields = {{"Rada", px::FieldType::Alpha, 5},    {"Cislo", px::FieldType::Long, 0},
                      {"Radek", px::FieldType::Long, 0},    {"Text", px::FieldType::Alpha, 40},
                      {"Celkem", px::FieldType::Number, 0}, {"UcetMD", px::FieldType::Alpha, 6},
                      {"Datum", px::FieldType::Date, 0},    {"Uhrada", px::FieldType::Logical, 0},
                      {"Firma", px::FieldType::Alpha, 5}};
        // The key is the first three fields, Rada, Cislo and Radek, the same as SQLite's PRIMARY
        // KEY below.
        def.keyFieldCount = 3;
        def.blockSizeKB = 16;
        auto t = px::Table::create(table, def);
        sqlite3 *db = nullptr;
        sqlite3_open(sqlite.toUtf8().constData(), &db);
        // WITHOUT ROWID stores the rows in the primary key's own tree, so a seek by the key needs
        // no second lookup. The closing BEGIN opens the one transaction for all the inserts;
        // without it each row would be committed on its own.
        sqlite3_exec(
            db,
            "CREATE TABLE cdenik (Rada TEXT, Cislo INTEGER, Radek INTEGER, Text TEXT, Celkem REAL, "
            "UcetMD TEXT, Datum INTEGER, Uhrada INTEGER, Firma TEXT, PRIMARY KEY (Rada, Cislo, Radek)) "
            "WITHOUT ROWID; BEGIN;",
            nullptr, nullptr, nullptr);
        sqlite3_stmt *ins = nullptr;
        // Prepared only after the table exists, because SQLite resolves the table's name while
        // preparing.
        sqlite3_prepare_v2(db, "INSERT INTO cdenik VALUES (?,?,?,?,?,?,?,?,?)", -1, &ins, nullptr);
        t->beginTransaction();
        px::Record r = t->newRecord();
        const QDate start(2024, 1, 1);
        for (qint64 i = 0; i < rowCount(); ++i) {
            const QString text = QStringLiteral("Úhrada faktury č. %1").arg(i % 1000);
            const QString account = i % 2 ? QStringLiteral("211000") : QStringLiteral("311000");
            // Quarters from 0 to 2499.75, which a double holds exactly: row 7 gives 1.75. Both
            // copies therefore hold the same amounts.
            const double amount = double(i % 10000) / 4.0;
            // One record object serves all rows, so it is emptied before the next row's values are
            // set.
            r.clear();
            r.setValue(0, series(i));
            r.setValue(1, number(i));
            r.setValue(2, line(i));
            r.setValue(3, text);
            r.setValue(4, amount);
            r.setValue(5, account);
            r.setValue(6, start.addDays(i % 365));
            r.setValue(7, bool(i % 3));
            r.setValue(8, QStringLiteral("F%1").arg(i % 200));
            t->insert(r);
            const QByteArray s = series(i).toUtf8(), tx = text.toUtf8(), ac = account.toUtf8();
            // SQLite numbers parameters from 1, the record's fields from 0. SQLITE_TRANSIENT makes
            // SQLite copy the bytes, so the binding does not depend on the local byte array.
            sqlite3_bind_text(ins, 1, s.constData(), int(s.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(ins, 2, number(i));
            sqlite3_bind_int(ins, 3, line(i));
            sqlite3_bind_text(ins, 4, tx.constData(), int(tx.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(ins, 5, amount);
            sqlite3_bind_text(ins, 6, ac.constData(), int(ac.size()), SQLITE_TRANSIENT);
            // The date goes in as a Julian day number, as SQLite has no date type of its own.
            sqlite3_bind_int64(ins, 7, start.addDays(i % 365).toJulianDay());
            sqlite3_bind_int(ins, 8, int(i % 3 != 0));
            const QByteArray firm = QStringLiteral("F%1").arg(i % 200).toUtf8();
            sqlite3_bind_text(ins, 9, firm.constData(), int(firm.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(ins) != SQLITE_DONE)
                throw std::runtime_error("sqlite insert");
            // A statement must be reset before it can be bound again. The old bindings survive the
            // reset, but the next row overwrites all nine.
            sqlite3_reset(ins);
        }
        t->commit();
        t->close();
        // The statement is finalized before the connection closes, since sqlite3_close refuses a
        // connection that still has open statements.
        sqlite3_finalize(ins);
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
};

// Built by the first call and shared afterwards. main makes that call before running the
// benchmarks.
Data &data() {
    static Data d;
    return d;
}

// The same random keys for every side.
std::vector<qint64> seekRows() {
    // The generator is created anew with a fixed seed, so each call returns the same rows in the
    // same order. A row may be drawn more than once.
    std::mt19937_64 rng(42);
    // Both bounds are inclusive, hence the minus one. Every drawn row exists, which is why the
    // seek benchmarks treat a key not found as an error.
    std::uniform_int_distribution<qint64> pick(0, rowCount() - 1);
    std::vector<qint64> rows;
    for (qint64 i = 0; i < seekCount(); ++i)
        rows.push_back(pick(rng));
    return rows;
}

// --- scan ------------------------------------------------------------------------------------

void bmScanTable(benchmark::State &state) {
    TTable t;
    t.SetTableName(data().table);
    t.Open();
    // The fields are looked up by name once, outside the pass; each then reads the record the
    // table currently stands on.
    TField *amount = t.FieldByName("Celkem");
    TField *account = t.FieldByName("UcetMD");
    auto pass = [&] {
        double sum = 0;
        qint64 n = 0;
        for (t.First(); !t.Eof(); t.Next()) {
            sum += amount->AsFloat();
            n += account->AsString().size();
        }
        // Keeps the compiler from dropping the sums, and with them the field reads being measured.
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(n);
    };
    pass(); // untimed: the first pass reads the file into the caches
    for (auto _ : state)
        pass();
    state.SetItemsProcessed(state.iterations() * rowCount());
}

void bmScanEngine(benchmark::State &state) {
    auto table = px::Table::open(data().table);
    auto pass = [&] {
        // A new cursor for each pass, so creating it counts in the scan's time.
        px::Cursor c = table->cursor();
        double sum = 0;
        qint64 n = 0;
        for (bool on = c.first(); on; on = c.next()) {
            const px::RecordView v = c.view();
            sum += v.asFloat(4);
            n += v.asString(5).size();
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(n);
    };
    pass(); // untimed: the first pass reads the file into the caches
    for (auto _ : state)
        pass();
    state.SetItemsProcessed(state.iterations() * rowCount());
}

void bmScanSqlite(benchmark::State &state) {
    sqlite3 *db = nullptr;
    sqlite3_open_v2(data().sqlite.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT Celkem, UcetMD FROM cdenik", -1, &st, nullptr);
    auto pass = [&] {
        double sum = 0;
        qint64 n = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            sum += sqlite3_column_double(st, 0);
            // The text is decoded into a QString, so that the string conversion is part of
            // SQLite's figure and the size counts characters rather than bytes.
            n += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1))).size();
        }
        // Puts the finished statement back to its start, so that the next pass reads from the
        // first row again.
        sqlite3_reset(st);
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(n);
    };
    pass(); // untimed: the first pass reads the file into the caches
    for (auto _ : state)
        pass();
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * rowCount());
}

// --- seek ------------------------------------------------------------------------------------

void bmSeekTable(benchmark::State &state) {
    TTable t;
    t.SetTableName(data().table);
    t.Open();
    TField *amount = t.FieldByName("Celkem");
    const std::vector<qint64> rows = seekRows();
    auto pass = [&] {
        double sum = 0;
        for (qint64 i : rows) {
            // The values follow the order of the primary key. A successful search moves the table
            // to the record, and the amount field then reads from it.
            if (!t.FindKey({series(i), number(i), line(i)}))
                throw std::runtime_error("TTable: key not found");
            sum += amount->AsFloat();
        }
        benchmark::DoNotOptimize(sum);
    };
    pass(); // untimed: the first pass reads the file into the caches
    for (auto _ : state)
        pass();
    state.SetItemsProcessed(state.iterations() * qint64(rows.size()));
}

void bmSeekEngine(benchmark::State &state) {
    auto table = px::Table::open(data().table);
    // Unlike in the scan, one cursor serves all passes, so its creation is not timed.
    px::Cursor c = table->cursor();
    const std::vector<qint64> rows = seekRows();
    auto pass = [&] {
        double sum = 0;
        for (qint64 i : rows) {
            if (!c.seek({series(i), number(i), line(i)}))
                throw std::runtime_error("engine: key not found");
            sum += c.view().asFloat(4);
        }
        benchmark::DoNotOptimize(sum);
    };
    pass(); // untimed: the first pass reads the file into the caches
    for (auto _ : state)
        pass();
    state.SetItemsProcessed(state.iterations() * qint64(rows.size()));
}

void bmSeekSqlite(benchmark::State &state) {
    sqlite3 *db = nullptr;
    sqlite3_open_v2(data().sqlite.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT Celkem FROM cdenik WHERE Rada=? AND Cislo=? AND Radek=?", -1, &st,
                       nullptr);
    const std::vector<qint64> rows = seekRows();
    auto pass = [&] {
        double sum = 0;
        for (qint64 i : rows) {
            const QByteArray s = series(i).toUtf8();
            sqlite3_bind_text(st, 1, s.constData(), int(s.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 2, number(i));
            sqlite3_bind_int(st, 3, line(i));
            // The key is unique, so one step brings the only possible row. The reset after the
            // read lets the next key be bound.
            if (sqlite3_step(st) != SQLITE_ROW)
                throw std::runtime_error("sqlite: key not found");
            sum += sqlite3_column_double(st, 0);
            sqlite3_reset(st);
        }
        benchmark::DoNotOptimize(sum);
    };
    pass(); // untimed: the first pass reads the file into the caches
    for (auto _ : state)
        pass();
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * qint64(rows.size()));
}

// --- ratios ----------------------------------------------------------------------------------

// Prints as the console reporter does, then one line of ratios from the mean times.
class RatioReporter : public MeanReporter {
public:
    // The names put together here must match those registered in main. A figure lacking any of its
    // three means, as when a filter left a benchmark out, is skipped. Means of 30, 25 and 20 for
    // scan would print "scan 1.20 / 1.50".
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::string out = "TTable/engine and TTable/SQLite:";
        for (const char *figure : {"scan", "seek"}) {
            const double table = mean(std::string(figure) + "/TTable");
            const double engine = mean(std::string(figure) + "/engine");
            const double sqlite = mean(std::string(figure) + "/sqlite");
            if (table <= 0 || engine <= 0 || sqlite <= 0)
                continue;
            char text[128];
            std::snprintf(text, sizeof text, " %s %.2f / %.2f", figure, table / engine, table / sqlite);
            out += text;
        }
        GetOutputStream() << out << std::endl;
    }
};

} // namespace

int main(int argc, char **argv) {
    // No iteration count is fixed, so the library chooses one and may call the function several
    // times, each call opening its side anew and making its untimed pass. UseRealTime bases the
    // figures on wall-clock time, which includes waiting for the disk.
    peakmem::measured("scan/TTable", bmScanTable)->Unit(benchmark::kMillisecond)->UseRealTime();
    peakmem::measured("scan/engine", bmScanEngine)->Unit(benchmark::kMillisecond)->UseRealTime();
    peakmem::measured("scan/sqlite", bmScanSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
    peakmem::measured("seek/TTable", bmSeekTable)->Unit(benchmark::kMillisecond)->UseRealTime();
    peakmem::measured("seek/engine", bmSeekEngine)->Unit(benchmark::kMillisecond)->UseRealTime();
    peakmem::measured("seek/sqlite", bmSeekSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
    // Initialize takes the library's own flags out of argv; anything left over ends the program
    // here, before the data are built.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    data(); // built before the first timing
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
