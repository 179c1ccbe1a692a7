// The import of a homebanking statement file: an ABO file of one statement with its items (no
// item finds a receivable by its symbol, none is posted) read, tested and written as a statement
// and its items in one save transaction with the header and series totals.
// The same rows in SQLite: the header and the items inserted in one transaction (rollback
// journal, synchronous=FULL, the same durability).
//
// Size: VARNEL_BENCH_ROWS items (default 5 000). The last line gives Varnel/SQLite.

#include "bench/MeanReporter.h"
#include "bench/SqliteExec.h"
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function" // the fixture's printer of rows for test failures
#include "tests/accounting/JournalFixture.h"
#pragma GCC diagnostic pop

#include "agendas/Homebanking.h"
#include "agendas/HomebankingImport.h"
#include "system/DmLsys.h"
#include "system/Users.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

namespace {

int rowCount() {
    const int n = qEnvironmentVariableIntValue("VARNEL_BENCH_ROWS");
    return n > 0 ? n : 5000;
}

QString Pad(QString line, int position, const QString &text) {
    if (line.size() < position - 1 + text.size())
        line = line.leftJustified(position - 1 + text.size(), u' ');
    line.replace(position - 1, text.size(), text);
    return line;
}

// One statement of the unit's account with n credit items.
QStringList AboLines(int n) {
    QStringList lines;
    QString header = Pad(QString(), 1, QStringLiteral("074"));
    header = Pad(header, 4, QStringLiteral("0000192000145399"));
    header = Pad(header, 106, QStringLiteral("012"));
    lines << Pad(header, 109, QStringLiteral("150324"));
    for (int i = 1; i <= n; ++i) {
        QString item = Pad(QString(), 1, QStringLiteral("075"));
        item = Pad(item, 20, QStringLiteral("0000000000987654"));
        item = Pad(item, 49, QStringLiteral("%1").arg(10000 + i, 12, 10, QChar(u'0')));
        item = Pad(item, 61, QStringLiteral("2"));
        item = Pad(item, 62, QStringLiteral("0000000000"));
        item = Pad(item, 98, QStringLiteral("Platba %1").arg(i));
        lines << Pad(item, 123, QStringLiteral("150324"));
    }
    return lines;
}

class ImportUnit : public JournalTest {
public:
    void TestBody() override {}
    bool Open(const QString &file) {
        SetUp();
        if (HasFatalFailure())
            return false;
        TBoUser &user = SystemApp().BoUser();
        for (qint32 right : {12, 13, 14, 15, 16, 17, 200})
            user.SetRight(kFirmaSpolecne, 1020, true, right);
        user.SetPrihlasen(true);
        RowsL("LFIRMAUC.DB", {"BaUcet", "DoklRada", "PouzivaHB", "FormatHB"},
              {{"19-2000145399", "B", "T", "ABO"}});
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
             {"Rada", "Agenda", "Nazev", "PristiCislo"}, {{"B", "B", "Účet", "0011"}});
        l->taFirmaUct->Refresh();
        l->taDoklRady->Refresh();
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(KodovaniHomebankingu().encode(AboLines(rowCount()).join(QStringLiteral("\r\n")) + "\r\n"));
        return !HasFatalFailure();
    }
    void Close() { TearDown(); }
};

void bmVarnel(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("vypis.gpc"));
        auto unit = std::make_unique<ImportUnit>();
        if (!unit->Open(file)) {
            state.SkipWithError("the unit did not open");
            return;
        }
        state.ResumeTiming();
        const TImportSouboruHB r =
            ImportujVypisHB(file, QStringLiteral("B"), UcetRadyHB(QStringLiteral("B")));
        state.PauseTiming();
        if (!r.Ok) {
            state.SkipWithError(r.Zprava.toStdString().c_str());
            return;
        }
        unit->Close();
        unit.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rowCount());
}

void bmSqlite(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        sqlite3 *db = nullptr;
        sqlite3_open((dir.path() + QStringLiteral("/banka.sqlite")).toUtf8().constData(), &db);
        SqliteExec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
                       "CREATE TABLE cbanka (rada TEXT, cislo TEXT, doklad TEXT, datum INTEGER, kredit REAL,"
                       " debet REAL, pocet INTEGER, poznamka TEXT, PRIMARY KEY (rada, cislo)) WITHOUT ROWID;"
                       "CREATE TABLE cbankap (rada TEXT, cislo TEXT, klic INTEGER, baucet TEXT, smer TEXT,"
                       " castka REAL, castkavlastni REAL, varsym TEXT, text TEXT, datum INTEGER, zpusob TEXT,"
                       " uctovano TEXT, PRIMARY KEY (rada, cislo, klic)) WITHOUT ROWID;"
                       "CREATE TABLE ldoklady (rada TEXT PRIMARY KEY, pristi TEXT) WITHOUT ROWID;"
                       "INSERT INTO ldoklady VALUES ('B', '0011');");
        sqlite3_stmt *item = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO cbankap VALUES ('B','0012',?,?,'P',?,?,'',?,?,'P','N')", -1,
                           &item, nullptr);
        const QStringList lines = AboLines(rowCount());
        const int datum = int(QDate(2024, 3, 15).toJulianDay());
        state.ResumeTiming();
        SqliteExec(db, "BEGIN");
        SqliteExec(db, "INSERT INTO cbanka VALUES ('B','0012','B0012',0,0,0,0,'vypis.gpc');"
                       "UPDATE ldoklady SET pristi = '0013' WHERE rada = 'B'");
        double kredit = 0;
        for (int i = 1; i < lines.size(); ++i) {
            const QString &line = lines[i];
            const double castka = line.mid(48, 12).toDouble() / 100;
            const QByteArray ucet = line.mid(19, 16).toUtf8(), text = line.mid(97, 20).trimmed().toUtf8();
            sqlite3_bind_int(item, 1, i);
            sqlite3_bind_text(item, 2, ucet.constData(), int(ucet.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(item, 3, castka);
            sqlite3_bind_double(item, 4, castka);
            sqlite3_bind_text(item, 5, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(item, 6, datum);
            if (sqlite3_step(item) != SQLITE_DONE)
                throw std::runtime_error(sqlite3_errmsg(db));
            sqlite3_reset(item);
            kredit += castka;
        }
        const std::string totals = "UPDATE cbanka SET kredit = " + std::to_string(kredit) +
                                   ", pocet = " + std::to_string(lines.size() - 1) + " WHERE rada = 'B'";
        SqliteExec(db, totals.c_str());
        SqliteExec(db, "COMMIT");
        state.PauseTiming();
        sqlite3_finalize(item);
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rowCount());
}

class RatioReporter : public MeanReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double sqlite = mean("hbimport/sqlite");
        if (sqlite <= 0)
            return;
        char text[120];
        std::snprintf(text, sizeof text, "Varnel/SQLite %.2f (%d items, aim: at most 2)",
                      mean("hbimport/Varnel") / sqlite, rowCount());
        GetOutputStream() << text << std::endl;
    }
};

} // namespace

int main(int argc, char **argv) {
    if (!widgetApp())
        return 1;
    for (const auto &[name, fn] :
         {std::pair{"hbimport/Varnel", &bmVarnel}, std::pair{"hbimport/sqlite", &bmSqlite}})
        peakmem::measured(name, fn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
