// The import of a homebanking statement file: an ABO file of one statement with its items (none
// is posted) read, tested and written as a statement and its items in one save transaction with
// the header and series totals. Two cases: no item finds a receivable by its symbol; every item
// carries the variable symbol of one of 10 000 receivables, takes it as its paid document and
// moves its paid amount.
// The same rows in SQLite: the header and the items inserted in one transaction (rollback
// journal, synchronous=FULL, the same durability); with symbols, each item looks its receivable
// up by an index and adds to its paid amount.
//
// Size: VARNEL_BENCH_ROWS items (default 5 000). The last lines give Varnel/SQLite.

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

// The variable is read afresh on every call. When it is unset, not a number, zero or negative the
// count falls back to 5000, so a run always has at least one item.
int rowCount() {
    const int n = qEnvironmentVariableIntValue("VARNEL_BENCH_ROWS");
    return n > 0 ? n : 5000;
}

// Positions count from 1, as columns of the record do. A short line is first filled with blanks up
// to the end of the new text, which then overwrites its columns in place. For example, "075" with
// 16 characters at position 20 grows to 35 characters, blank in 4 to 19.
QString Pad(QString line, int position, const QString &text) {
    if (line.size() < position - 1 + text.size())
        line = line.leftJustified(position - 1 + text.size(), u' ');
    line.replace(position - 1, text.size(), text);
    return line;
}

// Both sides build this many receivables. The next number 10001 of series FV in Open and the "10
// 000" printed by the reporter are written out separately and have to follow a change here.
constexpr int kPohledavek = 10000;

// One statement of the unit's account with n credit items; with symboly, item i carries the
// symbol of receivable i (of kPohledavek, round again past them).
QStringList AboLines(int n, bool symboly = false) {
    QStringList lines;
    QString header = Pad(QString(), 1, QStringLiteral("074"));
    // The same account as 19-2000145399 in Open, written as 16 digits without the dash.
    header = Pad(header, 4, QStringLiteral("0000192000145399"));
    header = Pad(header, 106, QStringLiteral("012"));
    lines << Pad(header, 109, QStringLiteral("150324"));
    for (int i = 1; i <= n; ++i) {
        QString item = Pad(QString(), 1, QStringLiteral("075"));
        item = Pad(item, 20, QStringLiteral("0000000000987654"));
        // The amount in hundredths, 12 digits wide: item 1 carries 000000010001, that is 100.01.
        // Each item has a different amount.
        item = Pad(item, 49, QStringLiteral("%1").arg(10000 + i, 12, 10, QChar(u'0')));
        item = Pad(item, 61, QStringLiteral("2"));
        // Symbols run from 1 to kPohledavek and start again: item 10000 carries 10000, item 10001
        // carries 1. Without symbols the field is all zeros.
        item = Pad(item, 62,
                   symboly ? QStringLiteral("%1").arg(1 + (i - 1) % kPohledavek, 10, 10, QChar(u'0'))
                           : QStringLiteral("0000000000"));
        item = Pad(item, 98, QStringLiteral("Platba %1").arg(i));
        lines << Pad(item, 123, QStringLiteral("150324"));
    }
    return lines;
}

// The test fixture used as a plain object, outside a test runner: Open calls SetUp and Close calls
// TearDown by hand. TestBody is there only so that the class can be instantiated.
class ImportUnit : public JournalTest {
public:
    void TestBody() override {}
    bool Open(const QString &file, bool symboly) {
        SetUp();
        // SetUp returns nothing, so a failed assertion in it shows only through this flag.
        if (HasFatalFailure())
            return false;
        TBoUser &user = SystemApp().BoUser();
        for (qint32 right : {12, 13, 14, 15, 16, 17, 200})
            user.SetRight(kFirmaSpolecne, 1020, true, right);
        user.SetPrihlasen(true);
        // The account of the file's header, tied to series B, the series bmVarnel imports into.
        RowsL("LFIRMAUC.DB", {"BaUcet", "DoklRada", "PouzivaHB", "FormatHB"},
              {{"19-2000145399", "B", "T", "ABO"}});
        // FV continues at 10001 because Pohledavky takes FV00001 to FV10000.
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
             {"Rada", "Agenda", "Nazev", "PristiCislo", "Mena", "Ucet"},
             {{"B", "B", "Účet", "0011", "CZK", "221100"},
              {"FV", "FV", "Vydané faktury", "10001", "CZK", ""}});
        // The rows above did not go in through these datasets, which are refreshed so that the
        // import finds the account and the series.
        l->taFirmaUct->Refresh();
        l->taDoklRady->Refresh();
        if (symboly)
            Pohledavky();
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        // The last line gets its line end too. The file is closed when f goes out of scope on
        // return, so it is complete before the import opens it.
        f.write(KodovaniHomebankingu().encode(AboLines(rowCount(), symboly).join(QStringLiteral("\r\n")) +
                                              "\r\n"));
        return !HasFatalFailure();
    }
    // kPohledavek receivables FV00001.. of 1 000 each, symbol = their number, with their
    // payment-state rows, straight into the tables in one transaction each.
    void Pohledavky() {
        // CPZ first, then CPZZ with the same series and numbers, so that each receivable has its
        // payment-state row.
        for (const bool stav : {false, true}) {
            TTable t;
            t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
            t.SetTableName(stav ? QStringLiteral("CPZZ.DB") : QStringLiteral("CPZ.DB"));
            t.Open();
            const auto set = [&t](const char *pole, const QVariant &v) {
                t.FieldByName(QLatin1String(pole))->SetAsVariant(v);
            };
            t.Database()->StartTransaction();
            for (int i = 1; i <= kPohledavek; ++i) {
                // Receivable 1 gets the number 00001, the document FV00001 and the symbol "1". The
                // symbol has no leading zeros here, while the file carries it as 0000000001.
                const QString cislo = QStringLiteral("%1").arg(i, 5, 10, QChar(u'0'));
                t.Append();
                set("DoklSRada", QStringLiteral("FV"));
                set("DoklSCislo", cislo);
                set("SmerPlatby", QStringLiteral("P"));
                set("Mena", QStringLiteral("CZK"));
                if (!stav) {
                    set("DokladS", QStringLiteral("FV") + cislo);
                    set("Celkem", 1000.0);
                    set("VarSym", QString::number(i));
                }
                t.Post();
            }
            t.Database()->Commit();
        }
        // The rows were written through a table object of their own, so the module's datasets have
        // to read them again.
        c->taPZ->Refresh();
        c->taPZZ->Refresh();
    }
    // The paid document of the item of the symbol.
    QString PlacenyDoklad(const QString &varSym) {
        return Hodnota(QStringLiteral("/CDATA/S"), "CBANKAP.DB", QStringLiteral("VarSym"), varSym, "DokladS")
            .toString();
    }
    void Close() { TearDown(); }
};

// Each iteration builds a fresh unit and file with the timer stopped; only the import and the
// lookup of the series' account are timed.
void bmVarnel(benchmark::State &state, bool symboly) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("vypis.gpc"));
        auto unit = std::make_unique<ImportUnit>();
        if (!unit->Open(file, symboly)) {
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
        // A spot check, not timed, that symbols were matched at all: item 1 has symbol 1 and must
        // have taken FV00001. Otherwise the ratio would compare different work.
        if (symboly && unit->PlacenyDoklad(QStringLiteral("1")) != QStringLiteral("FV00001")) {
            state.SkipWithError("an item did not take the receivable of its symbol");
            return;
        }
        unit->Close();
        unit.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rowCount());
}

// The schema, the receivables, the prepared statements and the lines are made with the timer
// stopped. Timed are the cutting of the fields, the lookups, the writes and the commit; the lines
// come from memory, not from a file.
void bmSqlite(benchmark::State &state, bool symboly) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        sqlite3 *db = nullptr;
        sqlite3_open((dir.path() + QStringLiteral("/banka.sqlite")).toUtf8().constData(), &db);
        // Of the two indexes on cpz, the one on varsym serves the lookup of an item and the one on
        // doklads the update of the paid amount.
        SqliteExec(
            db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
                "CREATE TABLE cbanka (rada TEXT, cislo TEXT, doklad TEXT, datum INTEGER, kredit REAL,"
                " debet REAL, pocet INTEGER, poznamka TEXT, PRIMARY KEY (rada, cislo)) WITHOUT ROWID;"
                "CREATE TABLE cbankap (rada TEXT, cislo TEXT, klic INTEGER, baucet TEXT, smer TEXT,"
                " castka REAL, castkavlastni REAL, varsym TEXT, text TEXT, datum INTEGER, zpusob TEXT,"
                " uctovano TEXT, PRIMARY KEY (rada, cislo, klic)) WITHOUT ROWID;"
                "CREATE TABLE ldoklady (rada TEXT PRIMARY KEY, pristi TEXT) WITHOUT ROWID;"
                "INSERT INTO ldoklady VALUES ('B', '0011');"
                "CREATE TABLE cpz (rada TEXT, cislo TEXT, doklads TEXT, celkem REAL, uhrazeno REAL,"
                " varsym TEXT, PRIMARY KEY (rada, cislo)) WITHOUT ROWID;"
                "CREATE INDEX cpz_varsym ON cpz (varsym); CREATE UNIQUE INDEX cpz_doklads ON cpz (doklads);");
        if (symboly) {
            SqliteExec(db, "BEGIN");
            sqlite3_stmt *pz = nullptr;
            // ?1 is used twice, as the number and, after FV, as the document's name. The paid
            // amount starts at 0.
            sqlite3_prepare_v2(db, "INSERT INTO cpz VALUES ('FV',?1,'FV'||?1,1000,0,?2)", -1, &pz, nullptr);
            for (int i = 1; i <= kPohledavek; ++i) {
                const QByteArray cislo = QStringLiteral("%1").arg(i, 5, 10, QChar(u'0')).toUtf8();
                sqlite3_bind_text(pz, 1, cislo.constData(), -1, SQLITE_TRANSIENT);
                // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because the
                // temporary array is gone before the step.
                sqlite3_bind_text(pz, 2, QByteArray::number(i).constData(), -1, SQLITE_TRANSIENT);
                sqlite3_step(pz);
                sqlite3_reset(pz);
            }
            sqlite3_finalize(pz);
            SqliteExec(db, "COMMIT");
        }
        sqlite3_stmt *item = nullptr, *najdi = nullptr, *uhrad = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO cbankap VALUES ('B','0012',?,?,'P',?,?,?,?,?,'P','N')", -1, &item,
                           nullptr);
        sqlite3_prepare_v2(db, "SELECT doklads FROM cpz WHERE varsym = ?", -1, &najdi, nullptr);
        sqlite3_prepare_v2(db, "UPDATE cpz SET uhrazeno = uhrazeno + ?1 WHERE doklads = ?2", -1, &uhrad,
                           nullptr);
        const QStringList lines = AboLines(rowCount(), symboly);
        // The date 150324 of the items, converted once rather than read from each line.
        const int datum = int(QDate(2024, 3, 15).toJulianDay());
        state.ResumeTiming();
        SqliteExec(db, "BEGIN");
        // The header goes in with zero totals, which are filled in after the last item, within the
        // same transaction.
        SqliteExec(db, "INSERT INTO cbanka VALUES ('B','0012','B0012',0,0,0,0,'vypis.gpc');"
                       "UPDATE ldoklady SET pristi = '0013' WHERE rada = 'B'");
        double kredit = 0;
        for (int i = 1; i < lines.size(); ++i) {
            const QString &line = lines[i];
            // Offsets here count from 0, so 48 is position 49 of AboLines. 000000010001 becomes
            // 100.01.
            const double castka = line.mid(48, 12).toDouble() / 100;
            const QByteArray ucet = line.mid(19, 16).toUtf8(), text = line.mid(97, 20).trimmed().toUtf8();
            // Going through a number drops the leading zeros, so 0000000001 becomes "1" and equals
            // the stored symbol.
            const QByteArray varSym = QByteArray::number(line.mid(61, 10).toLongLong());
            QByteArray dokladS;
            if (symboly) {
                // The one receivable of the symbol, as the import takes it.
                sqlite3_bind_text(najdi, 1, varSym.constData(), -1, SQLITE_TRANSIENT);
                int pocet = 0;
                // All matches are stepped through, because a symbol found twice must pay nothing.
                // The name is copied at the first row, as SQLite's pointer does not outlive the
                // next step.
                while (sqlite3_step(najdi) == SQLITE_ROW)
                    if (pocet++ == 0)
                        dokladS = reinterpret_cast<const char *>(sqlite3_column_text(najdi, 0));
                // A statement has to be reset before its parameters can be bound again for the
                // next item.
                sqlite3_reset(najdi);
                if (pocet != 1)
                    dokladS.clear();
            }
            sqlite3_bind_int(item, 1, i);
            sqlite3_bind_text(item, 2, ucet.constData(), int(ucet.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(item, 3, castka);
            sqlite3_bind_double(item, 4, castka);
            sqlite3_bind_text(item, 5, symboly ? varSym.constData() : "", -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(item, 6, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(item, 7, datum);
            if (sqlite3_step(item) != SQLITE_DONE)
                throw std::runtime_error(sqlite3_errmsg(db));
            sqlite3_reset(item);
            // With the default 5000 items, receivables 1 to 5000 are paid once each; beyond 10 000
            // items the payments add up on the same receivable.
            if (!dokladS.isEmpty()) {
                sqlite3_bind_double(uhrad, 1, castka);
                sqlite3_bind_text(uhrad, 2, dokladS.constData(), -1, SQLITE_TRANSIENT);
                if (sqlite3_step(uhrad) != SQLITE_DONE)
                    throw std::runtime_error(sqlite3_errmsg(db));
                sqlite3_reset(uhrad);
            }
            kredit += castka;
        }
        // For 5000 items the credit is 625025.00. The count leaves out the header line.
        const std::string totals = "UPDATE cbanka SET kredit = " + std::to_string(kredit) +
                                   ", pocet = " + std::to_string(lines.size() - 1) + " WHERE rada = 'B'";
        SqliteExec(db, totals.c_str());
        // The commit is inside the timed part, so its syncs to the disk count.
        SqliteExec(db, "COMMIT");
        state.PauseTiming();
        // Statements go before the connection: sqlite3_close refuses to close while any is left
        // unfinalised.
        sqlite3_finalize(item);
        sqlite3_finalize(najdi);
        sqlite3_finalize(uhrad);
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rowCount());
}

// Prints the usual console table, then one ratio per case. The names it asks for must match those
// registered in main.
class RatioReporter : public MeanReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char *pripad : {"", "/varsym"}) {
            const double sqlite = mean(std::string("hbimport/sqlite") + pripad);
            // No time for SQLite, for instance when a filter left that run out: there is nothing
            // to divide by.
            if (sqlite <= 0)
                continue;
            char text[160];
            std::snprintf(text, sizeof text, "Varnel/SQLite%s %.2f (%d items%s, aim: at most 3)", pripad,
                          mean(std::string("hbimport/Varnel") + pripad) / sqlite, rowCount(),
                          *pripad ? ", each paying one of 10 000 receivables by its symbol" : "");
            GetOutputStream() << text << std::endl;
        }
    }
};

} // namespace

int main(int argc, char **argv) {
    if (!widgetApp())
        return 1;
    // Registers four runs, both sides without symbols and then with them. Real time is used so
    // that waiting for the disk counts as well as processor time.
    for (const bool symboly : {false, true})
        for (const auto &[name, fn] :
             {std::pair{"hbimport/Varnel", &bmVarnel}, std::pair{"hbimport/sqlite", &bmSqlite}})
            peakmem::measured((std::string(name) + (symboly ? "/varsym" : "")).c_str(),
                              [fn, symboly](benchmark::State &state) { fn(state, symboly); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The runs have to go through this reporter, since it takes the ratios from their results once
    // all are done.
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
