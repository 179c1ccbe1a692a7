// The import of a file of separated values into a register-shaped table (a numeric key, a name
// of its own unique index, a date, an amount, a flag): the file read and decoded, each line split,
// its values converted into the fields and the record inserted with its key and unique checks, all
// lines in one transaction of the table's database.
// The same in SQLite: the file read and decoded, the lines split by the same rule and inserted in
// one transaction (rollback journal, synchronous=FULL, the same durability) into a table with its
// primary key and a unique index on the name.
//
// Size: VARNEL_BENCH_ROWS lines (default 100 000). The last line gives Varnel/SQLite.

#include "bench/MeanReporter.h"
#include "bench/SqliteExec.h"
#include "importexport/CsvImport.h"
#include "importexport/CsvSoubor.h"
#include "platform/core/Cp1250.h"
#include "platform/db/TField.h"
#include "tests/support/DbTestSupport.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <stdexcept>

namespace {

int rowCount() {
    const int n = qEnvironmentVariableIntValue("VARNEL_BENCH_ROWS");
    return n > 0 ? n : 100000;
}

// The file: a line of captions, then n lines of distinct records.
void Soubor(const QString &path, int n) {
    QString text = QStringLiteral("Číslo;Název;Datum;Částka;Plátce DPH\r\n");
    for (int i = 1; i <= n; ++i)
        text += QStringLiteral("%1;\"Firma %1, s.r.o.\";%2.%3.2024;%4,%5;%6\r\n")
                    .arg(i)
                    .arg(1 + i % 28)
                    .arg(1 + i % 12)
                    .arg(i % 100000)
                    .arg(i % 100, 2, 10, QChar(u'0'))
                    .arg(i % 2 ? QStringLiteral("PRAVDA") : QStringLiteral("NEPRAVDA"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(cp1250::encode(text)) < 0)
        throw std::runtime_error("the file was not written");
}

class Register : public dbtest::DbTest {
public:
    void TestBody() override {}
    TTable *Open() {
        SetUp();
        create(QStringLiteral("ADRESY"),
               {{"Cislo", ftInteger},
                {"Nazev", ftString, 40},
                {"Datum", ftDate},
                {"Castka", ftFloat},
                {"Platce", ftBoolean}},
               QStringLiteral("Cislo"), {{"ixNazev", "Nazev", ixUnique}});
        TTable *t = table(QStringLiteral("ADRESY"));
        t->Open();
        const char *labels[] = {"Číslo", "Název", "Datum", "Částka", "Plátce DPH"};
        for (int i = 0; i < 5; ++i)
            t->Fields()[i]->SetDisplayLabel(QString::fromUtf8(labels[i]));
        return t;
    }
    void Close() { TearDown(); }
    TdmAbs dm;
};

void bmVarnel(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("adresy.csv"));
        Soubor(path, rowCount());
        auto reg = std::make_unique<Register>();
        TTable *t = reg->Open();
        state.ResumeTiming();
        QString text;
        QString error;
        if (!csv::NactiText(path, text, error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        csv::TCsvImport import(t);
        import.SetText(text);
        import.SetFormat(u';', u'"');
        const csv::TVysledekImportu r =
            import.Importuj(reg->dm, rowCount(), csv::TKolize::PonechatPuvodni, false);
        state.PauseTiming();
        if (r.Importovano != rowCount() || !r.Chyby.isEmpty()) {
            state.SkipWithError(("lines refused: " + r.Chyby.mid(0, 2).join(u' ').toStdString()).c_str());
            return;
        }
        reg->Close();
        reg.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rowCount());
}

void bmSqlite(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("adresy.csv"));
        Soubor(path, rowCount());
        sqlite3 *db = nullptr;
        sqlite3_open((dir.path() + QStringLiteral("/adresy.sqlite")).toUtf8().constData(), &db);
        SqliteExec(db,
                   "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
                   "CREATE TABLE adresy (cislo INTEGER PRIMARY KEY, nazev TEXT, datum INTEGER, castka REAL,"
                   " platce INTEGER); CREATE UNIQUE INDEX ixnazev ON adresy (nazev);");
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO adresy VALUES (?,?,?,?,?)", -1, &st, nullptr);
        state.ResumeTiming();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("the file was not read");
        const QStringList lines =
            cp1250::decode(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        SqliteExec(db, "BEGIN");
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QStringList v = csv::RozdelRadek(lines[i], u';', u'"');
            const QByteArray nazev = v.value(1).toUtf8();
            const QStringList d = v.value(2).split(u'.');
            sqlite3_bind_int(st, 1, v.value(0).toInt());
            sqlite3_bind_text(st, 2, nazev.constData(), int(nazev.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(
                st, 3, QDate(d.value(2).toInt(), d.value(1).toInt(), d.value(0).toInt()).toJulianDay());
            sqlite3_bind_double(st, 4, QString(v.value(3)).replace(u',', u'.').toDouble());
            sqlite3_bind_int(st, 5, v.value(4) == u"PRAVDA");
            if (sqlite3_step(st) != SQLITE_DONE)
                throw std::runtime_error(sqlite3_errmsg(db));
            sqlite3_reset(st);
        }
        SqliteExec(db, "COMMIT");
        state.PauseTiming();
        sqlite3_finalize(st);
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rowCount());
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    for (const auto &[name, fn] :
         {std::pair{"csvimport/Varnel", &bmVarnel}, std::pair{"csvimport/sqlite", &bmSqlite}})
        peakmem::measured(name, fn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TwoWayRatioReporter reporter("csvimport/Varnel", "csvimport/sqlite", "Varnel/SQLite",
                                 " (" + std::to_string(rowCount()) + " lines, aim: at most 2)");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
