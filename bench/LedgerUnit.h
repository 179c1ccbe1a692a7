#pragma once
// The double-entry unit of the benchmarks of the statements and the journal reports (the
// year-end and the open-item ledger take a whole firm's year from bench/BooksFirm.h on it): the
// journal's test unit with the accounts of a closing (opening and closing balance,
// profit and loss, result) and receivables kept with open items, filled straight into its
// journal in one transaction: per document an invoice (311100 / 604100) and its payment
// (221100 / 311100) with one pairing mark, of 50 partners, every tenth paid short by 0.01.
// The same rows in SQLite for the comparison, in one transaction.
//
// Syncs to the disk are counted, not waited for: the figures are processor time and sync counts.

#include "bench/MeanReporter.h"
#include "bench/SqliteExec.h"
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function" // the fixture's printer of rows for test failures
#include "tests/accounting/JournalFixture.h"
#pragma GCC diagnostic pop
#include "platform/core/VFile.h"
#include "tests/support/WidgetApp.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
// Under callgrind (--instr-atstart=no) only the timed work is counted.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define VARNEL_CALLGRIND(macro) macro
#else
#define VARNEL_CALLGRIND(macro)
#endif

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace ledger {

// The larger size (journal rows); the smaller is a tenth of it.
inline int rows() {
    const int n = qEnvironmentVariableIntValue("VARNEL_BENCH_ROWS");
    return n > 0 ? n : 10000;
}

struct Par {
    QString cislo, parZnak, firma;
    QDate datum;
    double celkem, uhrada;
};

inline std::vector<Par> Pary(int radku) {
    std::vector<Par> out;
    for (int n = 1; n <= radku / 2; ++n) {
        const double celkem = 1000.0 + n % 100;
        out.push_back({QString::number(n).rightJustified(6, u'0'), QStringLiteral("M%1").arg(n),
                       QStringLiteral("F%1").arg(n % 50), QDate(2024, 1 + n % 12, 1 + n % 28), celkem,
                       n % 10 == 0 ? celkem - 0.01 : celkem});
    }
    return out;
}

// The journal rows of the pairs straight into the unit's journal, in one transaction.
inline void ZapisDenik(const QString &unit, int radku) {
    TTable denik;
    denik.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
    denik.SetTableName(QStringLiteral("CDENIK.DB"));
    denik.Open();
    const auto set = [&denik](const char *pole, const QVariant &v) {
        denik.FieldByName(QLatin1String(pole))->SetAsVariant(v);
    };
    int klic = 0;
    TDatabase *db = denik.Database();
    db->StartTransaction();
    for (const Par &d : Pary(radku)) {
        for (const bool faktura : {true, false}) {
            denik.Append();
            set("DoklRada", faktura ? QStringLiteral("FV") : QStringLiteral("B"));
            set("DoklCislo", d.cislo);
            set("Doklad", (faktura ? QStringLiteral("FV") : QStringLiteral("B")) + d.cislo);
            set("Klic", ++klic);
            set("Poradi", 0);
            denik.FieldByName(QStringLiteral("KdyUcPripad"))->SetAsDateTime(TDateTime::fromDate(d.datum));
            set("UcetMD", faktura ? QStringLiteral("311100") : QStringLiteral("221100"));
            set("UcetD", faktura ? QStringLiteral("604100") : QStringLiteral("311100"));
            set("Celkem", faktura ? d.celkem : d.uhrada);
            set("Druh", QStringLiteral("PRI"));
            set("ParZnak", d.parZnak);
            set("Firma", d.firma);
            denik.Post();
        }
    }
    db->Commit();
}

class Unit : public JournalTest {
public:
    void TestBody() override {}
    bool Open(int radku) {
        if (!Priprav())
            return false;
        ZapisDenik(unit, radku);
        c->taDenik->Refresh();
        return true;
    }
    void Close() { TearDown(); }
    TdmC &Modul() { return *c; }

protected:
    // The unit with the accounts of a closing and its receivables kept with open items, without
    // documents.
    bool Priprav() {
        vfs::setSyncsToDisk(false);
        SetUp();
        if (HasFatalFailure())
            return false;
        RowsL("LROZVRH.DB", {"Ucet", "Nazev"},
              {{"221", "Banka"},
               {"701", "Počáteční účet rozvažný"},
               {"702", "Konečný účet rozvažný"},
               {"710", "Účet zisků a ztrát"},
               {"431", "Výsledek hospodaření ve schvalovacím řízení"}});
        Saldokontni({"311", "311100"});
        SetFirma("DruhPS", QStringLiteral("PS"));
        for (const auto &[pole, ucet] :
             {std::pair{"UcetPocatecniRozvazny", "701"}, std::pair{"UcetKonecnyRozvazny", "702"},
              std::pair{"UcetZiskuAZtrat", "710"}, std::pair{"UcetHV", "431"}})
            SetFirma(pole, QString::fromLatin1(ucet));
        return true;
    }
    // The accounts kept with open items.
    void Saldokontni(std::initializer_list<const char *> ucty) {
        TTable rozvrh;
        rozvrh.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        rozvrh.SetTableName(QStringLiteral("LROZVRH.DB"));
        rozvrh.Open();
        for (const char *ucet : ucty)
            if (rozvrh.Locate(QStringLiteral("Ucet"), QString::fromLatin1(ucet))) {
                rozvrh.Edit();
                rozvrh.FieldByName(QStringLiteral("Saldokontni"))->SetAsBoolean(true);
                rozvrh.Post();
            }
        l->taRozvrh->Refresh();
    }
};

// The same journal in SQLite (rollback journal, synchronous=FULL), with the chart.
inline void Naplnit(sqlite3 *db, int radku) {
    SqliteExec(db,
               "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
               "CREATE TABLE rozvrh (ucet TEXT PRIMARY KEY, saldokontni INTEGER) WITHOUT ROWID;"
               "CREATE TABLE denik (klic INTEGER PRIMARY KEY, rada TEXT, cislo TEXT, datum TEXT, ucetmd TEXT,"
               " ucetd TEXT, celkem REAL, druh TEXT, parznak TEXT, firma TEXT);"
               "INSERT INTO rozvrh VALUES ('311',1),('311100',1),('343',0),('343100',0),('343200',0),"
               " ('604',0),('604100',0),('221',0),('221100',0),('701',0),('702',0),('710',0),('431',0);"
               "BEGIN");
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO denik VALUES (?1,?2,?3,?4,?5,?6,?7,'PRI',?8,?9)", -1, &st, nullptr);
    int klic = 0;
    for (const Par &d : Pary(radku))
        for (const bool faktura : {true, false}) {
            const QByteArray cislo = d.cislo.toUtf8(), datum = d.datum.toString(Qt::ISODate).toUtf8(),
                             znak = d.parZnak.toUtf8(), firma = d.firma.toUtf8();
            sqlite3_bind_int(st, 1, ++klic);
            sqlite3_bind_text(st, 2, faktura ? "FV" : "B", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 3, cislo.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 4, datum.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 5, faktura ? "311100" : "221100", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 6, faktura ? "604100" : "311100", -1, SQLITE_STATIC);
            sqlite3_bind_double(st, 7, faktura ? d.celkem : d.uhrada);
            sqlite3_bind_text(st, 8, znak.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 9, firma.constData(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) != SQLITE_DONE)
                throw std::runtime_error(sqlite3_errmsg(db));
            sqlite3_reset(st);
        }
    sqlite3_finalize(st);
    SqliteExec(db, "COMMIT");
}

// Runs the work on a fresh unit of the size (the arguments' first), timing only the work; the
// syncs of the work become the counter "syncs". A unit kind of its own opens by Open(rows).
template <typename Work, typename TUnit = Unit> void Varnel(benchmark::State &state, int radku, Work work) {
    quint64 syncs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto unit = std::make_unique<TUnit>();
        if (!unit->Open(radku)) {
            state.SkipWithError("the unit did not open");
            return;
        }
        if constexpr (requires { unit->Modul(); })
            state.counters["journal"] = double(unit->Modul().taDenik->RecordCount());
        const quint64 pred = vfs::syncCount();
        state.ResumeTiming();
        VARNEL_CALLGRIND(CALLGRIND_START_INSTRUMENTATION);
        work(*unit);
        VARNEL_CALLGRIND(CALLGRIND_STOP_INSTRUMENTATION);
        state.PauseTiming();
        syncs += vfs::syncCount() - pred;
        unit->Close();
        unit.reset();
        state.ResumeTiming();
    }
    state.counters["syncs"] = double(syncs) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * radku);
}

// The SQL on a fresh database that naplnit filled (the journal of the pairs by default), in one
// transaction; only the SQL is timed.
using TNaplneni = void (*)(sqlite3 *, int);
inline void Sqlite(benchmark::State &state, int radku, const char *sql, TNaplneni naplnit = Naplnit) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        sqlite3 *db = nullptr;
        sqlite3_open((dir.path() + QStringLiteral("/ucto.sqlite")).toUtf8().constData(), &db);
        naplnit(db, radku);
        state.ResumeTiming();
        SqliteExec(db, "BEGIN");
        SqliteExec(db, sql);
        SqliteExec(db, "COMMIT");
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * radku);
}

// Prints as the console reporter does, then per work and size Varnel/SQLite and the growth
// exponent of Varnel's time between the two sizes.
class Reporter : public MeanReporter {
public:
    explicit Reporter(std::vector<std::string> names, double aim = 5)
        : m_names(std::move(names)), m_aim(aim) {}
    void Finalize() override {
        ConsoleReporter::Finalize();
        const int velke = rows(), male = rows() / 10;
        for (const std::string &name : m_names) {
            const auto cas = [&](const char *kdo, int n) {
                return mean(name + "/" + kdo + "/" + std::to_string(n));
            };
            for (const int n : {male, velke}) {
                if (cas("sqlite", n) <= 0)
                    continue;
                char text[160];
                std::snprintf(text, sizeof text, "%s %d rows: Varnel/SQLite %.2f (aim: at most %g)",
                              name.c_str(), n, cas("Varnel", n) / cas("sqlite", n), m_aim);
                GetOutputStream() << text << std::endl;
            }
            if (cas("Varnel", male) > 0 && cas("Varnel", velke) > 0) {
                char text[160];
                std::snprintf(text, sizeof text, "%s growth exponent %.2f (aim: at most 1.1)", name.c_str(),
                              std::log(cas("Varnel", velke) / cas("Varnel", male)) /
                                  std::log(double(velke) / male));
                GetOutputStream() << text << std::endl;
            }
        }
    }

private:
    std::vector<std::string> m_names;
    double m_aim;
};

// Registers name/Varnel and name/sqlite at both sizes.
template <typename Work, typename TUnit = Unit>
void Registruj(const std::string &name, Work work, const char *sql, TNaplneni naplnit = Naplnit) {
    for (const int n : {rows() / 10, rows()}) {
        const std::string velikost = "/" + std::to_string(n);
        benchmark::RegisterBenchmark(
            (name + "/Varnel" + velikost).c_str(),
            [work, n](benchmark::State &state) { Varnel<Work, TUnit>(state, n, work); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
        benchmark::RegisterBenchmark(
            (name + "/sqlite" + velikost).c_str(),
            [sql, n, naplnit](benchmark::State &state) { Sqlite(state, n, sql, naplnit); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    }
}

// Runs what is registered and prints the closing lines of the works.
inline int Spust(int argc, char **argv, std::vector<std::string> names, double aim = 5) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Reporter reporter(std::move(names), aim);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

// Registers name/Varnel and name/sqlite at both sizes and runs them.
template <typename Work>
int Run(int argc, char **argv, const std::string &name, Work work, const char *sql, double aim = 5) {
    if (!widgetApp())
        return 1;
    Registruj(name, work, sql);
    return Spust(argc, argv, {name}, aim);
}

} // namespace ledger
