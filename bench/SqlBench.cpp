// Local SQL over Paradox tables against SQLite's own tables, in the same run, on the same rows:
// a GROUP BY with a sum over journal-shaped rows and a two-table LEFT OUTER JOIN of the
// journal with the chart of accounts. At the end one line gives each figure as the ratio
// ours/SQLite.
//
// Sizes: VARNEL_BENCH_ROWS journal rows (default 1 000 000), 400 accounts. The data are built
// once, before the first benchmark, and are not timed.
//
// Equal terms: SQLite's tables hold the same rows with the same primary keys (WITHOUT ROWID),
// text columns in the same Czech collation (COLLATE CZ, the one our tables use), in a file of
// the same folder, default cache. Both sides read every result row and every column of it.
// Our side runs as the program does: the journal is held open by a dataset of the process
// (SharedTable), so each statement finds it open.

#include "platform/db/SharedTable.h"
#include "platform/sql/SqlEngine.h"
#include "platform/sql/SqlFunctions.h"

#include "bench/MeanReporter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QtCore/QDate>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

using px::FieldType;

namespace {

qint64 journalRows() {
    const char *env = std::getenv("VARNEL_BENCH_ROWS");
    return env ? std::max<qint64>(100, std::atoll(env)) : 1000000;
}
constexpr int Accounts = 400;

QString account(qint64 i) {
    return QStringLiteral("%1%2").arg(200 + (i % Accounts) / 4).arg((i % Accounts) % 4, 3, 10, QChar(u'0'));
}

struct Data {
    QTemporaryDir dir;
    std::shared_ptr<SharedTable> journal; // held open as a data module does
    sqlite3 *native = nullptr;
    sql::SqlEngine engine;

    Data() {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        buildParadox();
        buildNative();
        journal = SharedTable::acquire(dir.filePath("CDENIK.DB"), false);
    }
    ~Data() { sqlite3_close(native); }

    void buildParadox() {
        px::TableDef j;
        j.fields = {{"DoklRada", FieldType::Alpha, 5}, {"DoklCislo", FieldType::Alpha, 11},
                    {"Klic", FieldType::Long, 0},      {"KdyUcPripad", FieldType::Date, 0},
                    {"Doklad", FieldType::Alpha, 12},  {"Text", FieldType::Alpha, 40},
                    {"Druh", FieldType::Alpha, 5},     {"UcetMD", FieldType::Alpha, 6},
                    {"UcetD", FieldType::Alpha, 6},    {"SmerPlatby", FieldType::Alpha, 1},
                    {"Firma", FieldType::Alpha, 5},    {"Celkem", FieldType::Number, 0},
                    {"DPH", FieldType::Number, 0},     {"Stredisko", FieldType::Alpha, 5},
                    {"Uhrada", FieldType::Logical, 0}, {"Rok", FieldType::Long, 0}};
        j.keyFieldCount = 3;
        j.blockSizeKB = 16;
        auto t = px::Table::create(dir.filePath("CDENIK.DB"), j, px::CreateMode::Replace);
        t->setSynchronous(false);
        t->beginTransaction();
        px::Record r = t->newRecord();
        const qint64 n = journalRows();
        const QDate first(2024, 1, 1);
        for (qint64 i = 0; i < n; ++i) {
            r.clear();
            r.setValue(0, QStringLiteral("S%1").arg(i % 5));
            r.setValue(1, QStringLiteral("%1").arg(i / 5 / 4, 9, 10, QChar(u'0')));
            r.setValue(2, int(i % 4 + 1));
            r.setValue(3, first.addDays(i % 365));
            r.setValue(4, QStringLiteral("D%1").arg(i / 4, 9, 10, QChar(u'0')));
            r.setValue(5, QStringLiteral("Úhrada faktury č. %1 – Žďár").arg(i % 1000));
            r.setValue(6, QStringLiteral("K%1").arg(i % 20));
            r.setValue(7, account(i));
            r.setValue(8, account(i * 7 + 3));
            r.setValue(9, i % 2 ? QStringLiteral("P") : QStringLiteral("V"));
            r.setValue(10, QStringLiteral("F%1").arg(i % 500));
            r.setValue(11, double(i % 10007) * 1.25);
            r.setValue(12, double(i % 10007) * 0.25);
            r.setValue(13, QStringLiteral("S%1").arg(i % 10));
            r.setValue(14, i % 3 == 0);
            r.setValue(15, 2024);
            t->insert(r);
        }
        t->commit();
        px::TableDef a;
        a.fields = {
            {"Ucet", FieldType::Alpha, 6}, {"Nazev", FieldType::Alpha, 40}, {"TypUctu", FieldType::Alpha, 1}};
        a.keyFieldCount = 1;
        auto ta = px::Table::create(dir.filePath("LROZVRH.DB"), a, px::CreateMode::Replace);
        ta->beginTransaction();
        px::Record ra = ta->newRecord();
        for (int i = 0; i < Accounts; ++i) {
            ra.clear();
            ra.setValue(0, account(i));
            ra.setValue(1, QStringLiteral("Účet %1 – Čistá položka").arg(i));
            ra.setValue(2, QStringLiteral("A"));
            ta->insert(ra);
        }
        ta->commit();
    }

    void exec(const char *statement) {
        char *err = nullptr;
        if (sqlite3_exec(native, statement, nullptr, nullptr, &err) != SQLITE_OK)
            throw std::runtime_error(err ? err : "sqlite");
    }

    // The same rows, read from our tables through SQL, into SQLite's own tables.
    void buildNative() {
        if (sqlite3_open(dir.filePath("native.sqlite").toUtf8().constData(), &native) != SQLITE_OK)
            throw std::runtime_error("sqlite open");
        sql::registerFunctions(native);
        exec("CREATE TABLE journal(DoklRada TEXT COLLATE CZ, DoklCislo TEXT COLLATE CZ, Klic INTEGER,"
             " KdyUcPripad INTEGER, Doklad TEXT COLLATE CZ, Text TEXT COLLATE CZ, Druh TEXT COLLATE CZ,"
             " UcetMD TEXT COLLATE CZ, UcetD TEXT COLLATE CZ, SmerPlatby TEXT COLLATE CZ, Firma TEXT COLLATE "
             "CZ,"
             " Celkem REAL, DPH REAL, Stredisko TEXT COLLATE CZ, Uhrada INTEGER, Rok INTEGER,"
             " PRIMARY KEY(DoklRada, DoklCislo, Klic)) WITHOUT ROWID");
        exec("CREATE TABLE accounts(Ucet TEXT COLLATE CZ PRIMARY KEY, Nazev TEXT COLLATE CZ, TypUctu TEXT "
             "COLLATE CZ)"
             " WITHOUT ROWID");
        exec("BEGIN");
        copy("SELECT * FROM CDENIK", "INSERT INTO journal VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", 16);
        copy("SELECT * FROM LROZVRH", "INSERT INTO accounts VALUES(?,?,?)", 3);
        exec("COMMIT");
    }

    void copy(const char *select, const char *insert, int columns) {
        sql::SqlStatement st(engine, QString::fromUtf8(select), dir.path());
        auto c = st.open();
        sqlite3_stmt *ins = nullptr;
        sqlite3_prepare_v2(native, insert, -1, &ins, nullptr);
        while (c->next()) {
            for (int i = 0; i < columns; ++i) {
                const QVariant v = c->value(i);
                switch (v.typeId()) {
                case QMetaType::QString: {
                    const QByteArray u = v.toString().toUtf8();
                    sqlite3_bind_text(ins, i + 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
                    break;
                }
                case QMetaType::Double:
                    sqlite3_bind_double(ins, i + 1, v.toDouble());
                    break;
                case QMetaType::QDate:
                    sqlite3_bind_int64(ins, i + 1, sql::dayNumber(v.toDate()));
                    break;
                case QMetaType::Bool:
                case QMetaType::Int:
                    sqlite3_bind_int64(ins, i + 1, v.toLongLong());
                    break;
                default:
                    sqlite3_bind_null(ins, i + 1);
                }
            }
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
    }
};

// Made on first use, and let go at the end of main(): the table held open closes while the
// engine's state (the collator among it) still lives, which the exit handlers do not promise.
std::unique_ptr<Data> &dataSlot() {
    static std::unique_ptr<Data> d;
    return d;
}

Data &data() {
    std::unique_ptr<Data> &d = dataSlot();
    if (!d)
        d = std::make_unique<Data>();
    return *d;
}

// Reads every column of every row; returns a checksum so that nothing is optimised away.
double drainOurs(const char *statement) {
    Data &d = data();
    sql::SqlStatement st(d.engine, QString::fromUtf8(statement), d.dir.path());
    auto c = st.open();
    double sum = 0;
    const int n = int(c->columns().size());
    while (c->next())
        for (int i = 0; i < n; ++i) {
            const QVariant v = c->value(i);
            sum += v.typeId() == QMetaType::QString ? double(v.toString().size()) : v.toDouble();
        }
    return sum;
}

double drainNative(const char *statement) {
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(data().native, statement, -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(data().native));
    double sum = 0;
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int i = 0; i < n; ++i) {
            if (sqlite3_column_type(st, i) == SQLITE_TEXT)
                sum += double(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)),
                                                sqlite3_column_bytes(st, i))
                                  .size());
            else
                sum += sqlite3_column_double(st, i);
        }
    sqlite3_finalize(st);
    return sum;
}

const char *const GroupOurs = "SELECT UcetMD, SUM(Celkem) FROM CDENIK GROUP BY UcetMD";
const char *const GroupNative = "SELECT UcetMD, SUM(Celkem) FROM journal GROUP BY UcetMD";
const char *const JoinOurs = "SELECT t1.Doklad, t1.KdyUcPripad, t1.Celkem, tR.Nazev FROM CDENIK t1 "
                             "LEFT OUTER JOIN LROZVRH tR ON t1.UcetMD = tR.Ucet";
const char *const JoinNative = "SELECT t1.Doklad, t1.KdyUcPripad, t1.Celkem, tR.Nazev FROM journal t1 "
                               "LEFT OUTER JOIN accounts tR ON t1.UcetMD = tR.Ucet";

void run(benchmark::State &state, double (*drain)(const char *), const char *statement) {
    data();
    for (auto _ : state)
        benchmark::DoNotOptimize(drain(statement));
    state.SetItemsProcessed(state.iterations() * journalRows());
}

void bmGroupOurs(benchmark::State &s) {
    run(s, drainOurs, GroupOurs);
}
void bmGroupSqlite(benchmark::State &s) {
    run(s, drainNative, GroupNative);
}
void bmJoinOurs(benchmark::State &s) {
    run(s, drainOurs, JoinOurs);
}
void bmJoinSqlite(benchmark::State &s) {
    run(s, drainNative, JoinNative);
}

struct Figure {
    const char *name;
    const char *aim;
};
constexpr Figure Figures[] = {{"groupby", "1.5"}, {"leftjoin", "2"}};

// Prints as the console reporter does and closes with the ratios.
class RatioReporter : public MeanReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::string line = "ours/SQLite:";
        for (const Figure &f : Figures) {
            const double ours = mean(std::string(f.name) + "/ours");
            const double theirs = mean(std::string(f.name) + "/sqlite");
            if (ours <= 0 || theirs <= 0)
                continue;
            char text[96];
            std::snprintf(text, sizeof text, " %s %.2f (aim <= %s)", f.name, ours / theirs, f.aim);
            line += text;
        }
        GetOutputStream() << line << std::endl;
    }
};

} // namespace

int main(int argc, char **argv) {
    peakmem::measured("groupby/ours", bmGroupOurs)->Unit(benchmark::kMillisecond)->UseRealTime();
    peakmem::measured("groupby/sqlite", bmGroupSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
    peakmem::measured("leftjoin/ours", bmJoinOurs)->Unit(benchmark::kMillisecond)->UseRealTime();
    peakmem::measured("leftjoin/sqlite", bmJoinSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    dataSlot().reset();
    return 0;
}
