// The data maintenance of a double-entry unit: half of the documents are receivables posted
// automatically, the other half pay each its receivable by half, by turns from the cash desk, a
// bank statement and an internal document, every document with its journal row. TdmC::
// RunMaintenance rebuilds the series, statement and paid totals, the payment letters, the work
// list, the accounts' and kinds' turnovers and every row's month and year, in one transaction
// over both company databases; with re-posting it first writes every document's journal row
// afresh.
// The same work in SQLite: one transaction (rollback journal, synchronous=FULL, the same
// durability) recomputing the same totals set-based, and with re-posting deleting and inserting
// the journal rows first.
//
// Size: VARNEL_BENCH_DOCS documents (default 2 000; 10 000 for the full measure). The last line
// gives Varnel/SQLite for both runs; the counter growth_MB the run's peak resident memory over
// what the process held before it (the filled unit open).

#include "bench/MeanReporter.h"
#include "bench/SqliteExec.h"
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function" // the fixture's printer of rows for test failures
#include "tests/accounting/JournalFixture.h"
#pragma GCC diagnostic pop
#include "bench/QuietMaintenance.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

// An unset variable or one that is not a number reads as 0, so it falls back to 2 000 just as zero
// and negative values do.
int docCount() {
    const int n = qEnvironmentVariableIntValue("VARNEL_BENCH_DOCS");
    return n > 0 ? n : 2000;
}

// One receivable and the document paying half of it.
struct Dvojice {
    // Number of the receivable. A cash or internal payment reuses it as its own number, while a
    // bank payment refers to it only as the document it pays.
    QString cislo;
    QDate datum;
    // A whole amount from 1000 to 1099, so the half that is paid ends in .0 or .5 and is exact in
    // a double.
    double celkem;
    int agendaPlatby; // 0 cash, 1 bank, 2 internal
};

// Both engines are filled from this list, which depends on nothing but docCount(), so they work on
// identical data. Each entry stands for two documents, hence half the count.
std::vector<Dvojice> VsechnyDvojice() {
    std::vector<Dvojice> out;
    // The remainders spread the data: n = 1 gives 000001, 2024-02-02, 1001.0, bank; n = 12 gives
    // 000012, 2024-01-13, 1012.0, cash. The day never passes 28, so the date is valid in every
    // month.
    for (int n = 1; n <= docCount() / 2; ++n)
        out.push_back({QString::number(n).rightJustified(6, u'0'), QDate(2024, 1 + n % 12, 1 + n % 28),
                       1000.0 + n % 100, n % 3});
    return out;
}

// Indexed by Dvojice::agendaPlatby, so the order must follow its values. For these payments the
// same text serves as the agenda and as the document series.
const char *const kAgendy[] = {"P", "B", "ID"};

// The journal's test unit (double entry, VAT payer, a chart, kinds) opened outside a test and
// filled with the documents straight into its tables.
class MaintenanceUnit : public JournalTest {
public:
    // The test base class leaves this pure virtual. It has to exist for the class to be
    // instantiated by hand, and nothing here runs it.
    void TestBody() override {}
    bool Open() {
        // No test runner drives this object, so the fixture's set-up is called by hand, and
        // Close() calls its counterpart.
        SetUp();
        // A fatal assertion in SetUp only records the failure and returns, so it has to be asked
        // for before the fixture is used.
        if (HasFatalFailure())
            return false;
        RowsL("LROZVRH.DB", {"Ucet", "Nazev"}, {{"221", "Banka"}});
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
             {"Rada", "Agenda", "PristiCislo", "Mena"}, {{"B", "B", "1", "CZK"}, {"FV", "VF", "1", "CZK"}});
        // One statement, series B number 1, takes every bank payment of the fill. Its rows differ
        // only in Klic.
        RowsC(QStringLiteral("CBANKA.DB"), {"DoklRada", "DoklCislo", "Doklad"}, {{"B", "1", "B1"}});
        // Opens a table of the unit's company data as a separate object owned by this function;
        // the tables held by c are not used for the fill.
        const auto tabulka = [this](const char *nazev) {
            auto t = std::make_unique<TTable>();
            t->SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
            t->SetTableName(QLatin1String(nazev));
            t->Open();
            return t;
        };
        auto pz = tabulka("CPZ.DB"), pokl = tabulka("CPOKL.DB"), bankaP = tabulka("CBANKAP.DB"),
             intDokl = tabulka("CINTDOKL.DB"), denik = tabulka("CDENIK.DB");
        const auto set = [](TTable *t, const char *pole, const QVariant &v) {
            t->FieldByName(QLatin1String(pole))->SetAsVariant(v);
        };
        // Writes the single journal row of a document. The key fields must equal those of the
        // document itself; Poradi stays 0 because no document here has a second row. cisloS is the
        // number of the receivable concerned, which for a receivable is its own number.
        const auto radek = [&](const QString &rada, const QString &cislo, int klic, const char *agenda,
                               QDate datum, const char *md, const char *dal, double celkem,
                               const QString &cisloS) {
            denik->Append();
            set(denik.get(), "DoklRada", rada);
            set(denik.get(), "DoklCislo", cislo);
            set(denik.get(), "Klic", klic);
            set(denik.get(), "Poradi", 0);
            set(denik.get(), "Agenda", QLatin1String(agenda));
            denik->FieldByName(QStringLiteral("KdyUcPripad"))->SetAsDateTime(TDateTime::fromDate(datum));
            set(denik.get(), "Mesic", datum.month()); // as every save writes them
            set(denik.get(), "Rok", datum.year());
            set(denik.get(), "UcetMD", QLatin1String(md));
            set(denik.get(), "UcetD", QLatin1String(dal));
            set(denik.get(), "Celkem", celkem);
            set(denik.get(), "Druh", QStringLiteral("PRI"));
            set(denik.get(), "SmerPlatby", QStringLiteral("P"));
            set(denik.get(), "DoklSRada", QStringLiteral("FV"));
            set(denik.get(), "DoklSCislo", cisloS);
            denik->Post();
        };
        // The fields a payment of every agenda has.
        const auto platba = [&](TTable *t, const Dvojice &d) {
            // Only fills fields: the caller must have appended the row already and posts it
            // afterwards. The accounts 221100 and 311100 must agree with those given to radek for
            // the payment's journal row.
            t->FieldByName(QStringLiteral("KdyUcPripad"))->SetAsDateTime(TDateTime::fromDate(d.datum));
            set(t, "DoklSRada", QStringLiteral("FV"));
            set(t, "DoklSCislo", d.cislo);
            set(t, "DokladS", QStringLiteral("FV") + d.cislo);
            set(t, "SmerPlatby", QStringLiteral("P"));
            set(t, "Druh", QStringLiteral("PRI"));
            set(t, "UcetMD", QStringLiteral("221100"));
            set(t, "UcetD", QStringLiteral("311100"));
            set(t, "ZpusobUctovani", QStringLiteral("A"));
            set(t, "Uctovano", QStringLiteral("A"));
            set(t, "Castka", d.celkem / 2);
        };
        // One transaction for the whole fill: a commit per row made a unit of 50 000 documents
        // take hours to build.
        c->dbS->StartTransaction();
        // Counts the bank rows within the one statement. It is raised before use, so the first row
        // gets 1; the other agendas do not touch it.
        int klic = 0;
        for (const Dvojice &d : VsechnyDvojice()) {
            pz->Append();
            set(pz.get(), "DoklSRada", QStringLiteral("FV"));
            set(pz.get(), "DoklSCislo", d.cislo);
            set(pz.get(), "DokladS", QStringLiteral("FV") + d.cislo);
            pz->FieldByName(QStringLiteral("KdyUcPripad"))->SetAsDateTime(TDateTime::fromDate(d.datum));
            for (const char *pole : {"Celkem", "CelkemVlastni"})
                set(pz.get(), pole, d.celkem);
            set(pz.get(), "SmerPlatby", QStringLiteral("P"));
            set(pz.get(), "Mena", QStringLiteral("CZK"));
            set(pz.get(), "Druh", QStringLiteral("PRI"));
            set(pz.get(), "UcetMD", QStringLiteral("311100"));
            set(pz.get(), "UcetD", QStringLiteral("604100"));
            set(pz.get(), "ZpusobUctovani", QStringLiteral("A"));
            set(pz.get(), "Uctovano", QStringLiteral("A"));
            pz->Post();
            radek(QStringLiteral("FV"), d.cislo, 0, "PZ", d.datum, "311100", "604100", d.celkem, d.cislo);
            // With n % 3 the first three pairs go to the bank, the internal documents and the cash
            // desk, then the cycle repeats.
            TTable *t = d.agendaPlatby == 0 ? pokl.get() : d.agendaPlatby == 1 ? bankaP.get() : intDokl.get();
            t->Append();
            // A bank row is identified by its statement and Klic, the other payments by a number
            // of their own. Pair 2 becomes ID000002 and pair 3 P000003, while pairs 1 and 4 become
            // rows 1 and 2 of statement B 1.
            if (d.agendaPlatby == 1) {
                set(t, "DoklRada", QStringLiteral("B"));
                set(t, "DoklCislo", QStringLiteral("1"));
                set(t, "Klic", ++klic);
            } else {
                const QString rada = QLatin1String(kAgendy[d.agendaPlatby]);
                set(t, "DoklRada", rada);
                set(t, "DoklCislo", d.cislo);
                set(t, "Doklad", rada + d.cislo);
            }
            platba(t, d);
            // Not every payment table is assumed to have this field, so it is looked up first.
            // Where it exists it takes the same half as Castka.
            if (t->FindField(QStringLiteral("CastkaVlastni")))
                set(t, "CastkaVlastni", d.celkem / 2);
            t->Post();
            // Repeats the key chosen above, so klic must still hold the value given to this bank
            // row. Pair 1 of 1001.0 yields a row of 500.5 with series B, number 1 and Klic 1.
            radek(d.agendaPlatby == 1 ? QStringLiteral("B") : QLatin1String(kAgendy[d.agendaPlatby]),
                  d.agendaPlatby == 1 ? QStringLiteral("1") : d.cislo, d.agendaPlatby == 1 ? klic : 0,
                  kAgendy[d.agendaPlatby], d.datum, "221100", "311100", d.celkem / 2, d.cislo);
        }
        c->dbS->Commit();
        // The rows were written through the tables opened above, so those that c already holds
        // open are read again before maintenance starts. Closed ones are left alone. The casts
        // give both pointers the one type the list needs.
        for (TTable *t : {static_cast<TTable *>(c->taPZ), static_cast<TTable *>(c->taDenik)})
            if (t->Active())
                t->Refresh();
        return true;
    }
    void Close() { TearDown(); }
    // Runs the maintenance once, with or without re-posting, using an item that gathers messages
    // instead of a dialog.
    void Run(bool preuctovat) {
        TichaUdrzba item;
        item.Repost = preuctovat;
        c->RunMaintenance(&item);
        // A message in either list counts as a failed run. Throwing keeps the time of an
        // incomplete maintenance from being reported as a result.
        if (!item.k.isEmpty() || !item.b.isEmpty())
            throw std::runtime_error((item.k + item.b).join(u'\n').toStdString());
    }
};

// The resident size now, in kB (Linux).
long residentKb() {
    // The line looks like "VmRSS:   123456 kB". Cutting the six characters of the label leaves the
    // number, and stol skips the blanks before it and stops at the unit. Where the file cannot be
    // read, the loop ends at once and the result is 0.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// Every iteration gets a freshly filled unit, because maintenance changes the data it works on.
// Building and closing the unit are outside the measured time; only Run is inside it.
void bmVarnel(benchmark::State &state, bool preuctovat) {
    long narust = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto unit = std::make_unique<MaintenanceUnit>();
        // The error mark also makes MeanReporter leave this run out, so it cannot enter the ratio.
        if (!unit->Open()) {
            state.SkipWithError("the unit did not open");
            return;
        }
        // The run's own memory: the high-water mark from here on, over what the filled unit holds.
        peakmem::reset(state);
        // Must be read after the unit is filled and before Run; otherwise the fill itself would
        // count as growth.
        const long predBehem = residentKb();
        state.ResumeTiming();
        unit->Run(preuctovat);
        state.PauseTiming();
        // The largest growth of all iterations is kept, not their average.
        narust = std::max(narust, peakmem::highWaterKb() - predBehem);
        // The fixture's tear-down needs the object still alive, so it comes before the reset.
        unit->Close();
        unit.reset();
        // The timer has to be running again when the iteration ends, since the next one, or the
        // end of the loop, stops it.
        state.ResumeTiming();
    }
    // Counts documents, not pairs: 2 000 documents are 1 000 pairs of a receivable and a payment.
    state.SetItemsProcessed(state.iterations() * docCount());
    state.counters["growth_MB"] = double(narust) / 1024.0;
}

// The same documents in SQLite tables.
void Naplnit(sqlite3 *db) {
    SqliteExec(db,
               "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
               "CREATE TABLE doklady (rada TEXT PRIMARY KEY, agenda TEXT, ps REAL, prijem REAL, vydej REAL)"
               " WITHOUT ROWID;"
               "CREATE TABLE rozvrh (ucet TEXT PRIMARY KEY, psmd REAL, psd REAL, obratmd REAL, obratd REAL)"
               " WITHOUT ROWID;"
               "CREATE TABLE druhy (druh TEXT PRIMARY KEY, obrat REAL) WITHOUT ROWID;"
               "CREATE TABLE pz (rada TEXT, cislo TEXT, datum TEXT, celkem REAL, smer TEXT, mena TEXT,"
               " ucetmd TEXT, ucetd TEXT, druh TEXT, uctovano TEXT, uhrazeno REAL, uhrazvlastni REAL,"
               " prvni TEXT, posl TEXT, stav TEXT, PRIMARY KEY (rada, cislo)) WITHOUT ROWID;"
               "CREATE TABLE pzz (rada TEXT, cislo TEXT, smer TEXT, mena TEXT, PRIMARY KEY (rada, cislo))"
               " WITHOUT ROWID;"
               "CREATE TABLE platby (agenda TEXT, rada TEXT, cislo TEXT, klic INTEGER, datum TEXT,"
               " castka REAL, vlastni REAL, smer TEXT, srada TEXT, scislo TEXT, uctovano TEXT,"
               " PRIMARY KEY (agenda, rada, cislo, klic)) WITHOUT ROWID;"
               "CREATE TABLE banka (rada TEXT, cislo TEXT, pocet INTEGER, kredit REAL, debet REAL,"
               " PRIMARY KEY (rada, cislo)) WITHOUT ROWID;"
               "CREATE TABLE denik (rada TEXT, cislo TEXT, klic INTEGER, poradi INTEGER, agenda TEXT,"
               " datum TEXT, ucetmd TEXT, ucetd TEXT, celkem REAL, druh TEXT, srada TEXT, scislo TEXT,"
               " mesic INTEGER, rok INTEGER, PRIMARY KEY (rada, cislo, klic, poradi)) WITHOUT ROWID;"
               "INSERT INTO doklady VALUES ('P','P',0,0,0),('B','B',0,0,0),('ID','ID',0,0,0),"
               " ('FV','VF',0,0,0);"
               "INSERT INTO rozvrh VALUES ('221',0,0,0,0),('221100',0,0,0,0),('311',0,0,0,0),"
               " ('311100',0,0,0,0),('604',0,0,0,0),('604100',0,0,0,0);"
               "INSERT INTO druhy VALUES ('PRI', 0);"
               "INSERT INTO banka VALUES ('B', '1', 0, 0, 0);"
               "BEGIN");
    sqlite3_stmt *pz = nullptr, *pl = nullptr, *dn = nullptr;
    sqlite3_prepare_v2(
        db, "INSERT INTO pz VALUES ('FV',?1,?2,?3,'P','CZK','311100','604100','PRI','A',0,0,NULL,NULL,'')",
        -1, &pz, nullptr);
    // Parameter 6 is used twice, so the amount and vlastni are always equal here.
    sqlite3_prepare_v2(db, "INSERT INTO platby VALUES (?1,?2,?3,?4,?5,?6,?6,'P','FV',?7,'A')", -1, &pl,
                       nullptr);
    // The fourth value, poradi, is fixed at 0. Month and year start as NULL and are filled by the
    // last update of the measured work.
    sqlite3_prepare_v2(db, "INSERT INTO denik VALUES (?1,?2,?3,0,?4,?5,?6,?7,?8,'PRI','FV',?9,NULL,NULL)", -1,
                       &dn, nullptr);
    // An insert returns no rows, so anything but SQLITE_DONE is an error. The reset lets the
    // statement take new values; old bindings survive it, which is why callers bind every
    // parameter each time.
    const auto step = [&](sqlite3_stmt *st) {
        if (sqlite3_step(st) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db));
        sqlite3_reset(st);
    };
    // The UTF-8 buffer dies when this lambda returns, so SQLite is told to take its own copy.
    const auto text = [](sqlite3_stmt *st, int i, const QString &s) {
        const QByteArray b = s.toUtf8();
        sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    };
    // The counterpart of radek in MaintenanceUnit::Open, with the same arguments except that the
    // date is already text. The two must stay in step for the comparison to hold.
    const auto radek = [&](const QString &rada, const QString &cislo, int klic, const char *agenda,
                           const QString &datum, const char *md, const char *dal, double celkem,
                           const QString &scislo) {
        text(dn, 1, rada);
        text(dn, 2, cislo);
        sqlite3_bind_int(dn, 3, klic);
        // The agenda and both accounts come from literals that live as long as the program, so no
        // copy is needed; -1 means up to the terminating zero.
        sqlite3_bind_text(dn, 4, agenda, -1, SQLITE_STATIC);
        text(dn, 5, datum);
        sqlite3_bind_text(dn, 6, md, -1, SQLITE_STATIC);
        sqlite3_bind_text(dn, 7, dal, -1, SQLITE_STATIC);
        sqlite3_bind_double(dn, 8, celkem);
        text(dn, 9, scislo);
        step(dn);
    };
    int klic = 0;
    for (const Dvojice &d : VsechnyDvojice()) {
        // Text such as 2024-02-02 sorts in date order, which MIN and MAX over datum rely on, and
        // strftime can read it.
        const QString datum = d.datum.toString(Qt::ISODate);
        text(pz, 1, d.cislo);
        text(pz, 2, datum);
        sqlite3_bind_double(pz, 3, d.celkem);
        step(pz);
        radek(QStringLiteral("FV"), d.cislo, 0, "PZ", datum, "311100", "604100", d.celkem, d.cislo);
        // The same keys as in the unit: bank payments share number 1 and are told apart by k (1
        // for pair 1, 2 for pair 4), the others carry the receivable's number and k = 0.
        const bool banka = d.agendaPlatby == 1;
        const QString rada = QLatin1String(kAgendy[d.agendaPlatby]),
                      cislo = banka ? QStringLiteral("1") : d.cislo;
        const int k = banka ? ++klic : 0;
        sqlite3_bind_text(pl, 1, kAgendy[d.agendaPlatby], -1, SQLITE_STATIC);
        text(pl, 2, rada);
        text(pl, 3, cislo);
        sqlite3_bind_int(pl, 4, k);
        text(pl, 5, datum);
        sqlite3_bind_double(pl, 6, d.celkem / 2);
        text(pl, 7, d.cislo);
        step(pl);
        radek(rada, cislo, k, kAgendy[d.agendaPlatby], datum, "221100", "311100", d.celkem / 2, d.cislo);
    }
    // sqlite3_close refuses a connection that still has unfinalized statements, so they go here,
    // where their pointers are last known.
    for (sqlite3_stmt *st : {pz, pl, dn})
        sqlite3_finalize(st);
    SqliteExec(db, "COMMIT");
}

// The database is made and filled anew for each iteration with the timer stopped, matching the
// fresh unit in bmVarnel.
void bmSqlite(benchmark::State &state, bool preuctovat) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        sqlite3 *db = nullptr;
        sqlite3_open((dir.path() + QStringLiteral("/ucto.sqlite")).toUtf8().constData(), &db);
        Naplnit(db);
        state.ResumeTiming();
        // Joins everything up to the COMMIT at the end of the long script into one transaction.
        // Without it each statement would commit, and sync to disk, on its own.
        SqliteExec(db, "BEGIN");
        // The old rows must go first, since the new ones have the same primary keys. Every
        // document was filled with uctovano 'A', so the filter on 'R' passes them all and the
        // journal regains its full number of rows, again without month and year.
        if (preuctovat)
            SqliteExec(db,
                       "DELETE FROM denik WHERE agenda IN ('P','B','ID','PZ');"
                       "INSERT INTO denik SELECT rada, cislo, 0, 0, 'PZ', datum, ucetmd, ucetd, celkem, druh,"
                       " rada, cislo, NULL, NULL FROM pz WHERE uctovano <> 'R';"
                       "INSERT INTO denik SELECT rada, cislo, klic, 0, agenda, datum, '221100', '311100',"
                       " vlastni, 'PRI', srada, scislo, NULL, NULL FROM platby WHERE uctovano <> 'R';"
                       "UPDATE pz SET uctovano = 'A'; UPDATE platby SET uctovano = 'A';");
        // The order matters: statements are summed before the series that read them, paid sums
        // before the state, and detailed accounts before the three-digit ones added up from them.
        // Totals are zeroed first because UPDATE ... FROM leaves unmatched rows as they were. Pair
        // 1 owes 1001 and has 500.5 paid, so its state is 'C'; 'U' needs a difference below 0.005
        // and 'N' a paid sum below it. That pair adds 1001 to obratmd and 500.5 to obratd of
        // 311100, and so of 311. A negative amount changes sides: 'V' with -5 is a credit of 5.
        SqliteExec(
            db,
            // Series, statements.
            "UPDATE doklady SET ps = 0, prijem = 0, vydej = 0;"
            "UPDATE banka SET pocet = t.n, kredit = t.k, debet = t.d FROM (SELECT rada r, cislo c, COUNT(*) "
            "n,"
            " SUM(CASE WHEN (smer = 'P' AND castka >= 0) OR (smer = 'V' AND castka < 0) THEN abs(castka) "
            "ELSE 0"
            " END) k, SUM(CASE WHEN (smer = 'P' AND castka >= 0) OR (smer = 'V' AND castka < 0) THEN 0 ELSE"
            " abs(castka) END) d FROM platby WHERE agenda = 'B' GROUP BY rada, cislo) t"
            " WHERE banka.rada = t.r AND banka.cislo = t.c;"
            "UPDATE doklady SET prijem = t.p, vydej = t.v FROM (SELECT rada r, SUM(CASE WHEN smer = 'P' THEN"
            " castka ELSE 0 END) p, SUM(CASE WHEN smer = 'V' THEN castka ELSE 0 END) v FROM platby"
            " WHERE agenda = 'P' GROUP BY rada UNION ALL SELECT rada, SUM(kredit), SUM(debet) FROM banka"
            " GROUP BY rada) t WHERE doklady.rada = t.r;"
            // Paid amounts, dates, letters and the work list.
            "UPDATE pz SET uhrazeno = 0, uhrazvlastni = 0, prvni = NULL, posl = NULL;"
            "UPDATE pz SET uhrazeno = t.s, uhrazvlastni = t.v, prvni = t.d1, posl = t.d2 FROM (SELECT srada "
            "r,"
            " scislo c, SUM(castka) s, SUM(vlastni) v, MIN(datum) d1, MAX(datum) d2 FROM platby GROUP BY "
            "srada,"
            " scislo) t WHERE pz.rada = t.r AND pz.cislo = t.c;"
            "UPDATE pz SET stav = CASE WHEN abs(celkem - uhrazeno) < 0.005 THEN 'U' WHEN abs(uhrazeno) < "
            "0.005"
            " THEN 'N' ELSE 'C' END;"
            "DELETE FROM pzz; INSERT INTO pzz SELECT rada, cislo, smer, mena FROM pz;"
            // Accounts with their synthetic sums, kinds, and every row's month and year.
            "UPDATE rozvrh SET psmd = 0, psd = 0, obratmd = 0, obratd = 0;"
            "UPDATE rozvrh SET obratmd = t.s FROM (SELECT ucetmd u, SUM(celkem) s FROM denik GROUP BY "
            "ucetmd) t"
            " WHERE rozvrh.ucet = t.u;"
            "UPDATE rozvrh SET obratd = t.s FROM (SELECT ucetd u, SUM(celkem) s FROM denik GROUP BY ucetd) t"
            " WHERE rozvrh.ucet = t.u;"
            "UPDATE rozvrh SET obratmd = t.md, obratd = t.d FROM (SELECT substr(ucet, 1, 3) su, SUM(obratmd) "
            "md,"
            " SUM(obratd) d FROM rozvrh WHERE length(ucet) > 3 GROUP BY su) t WHERE rozvrh.ucet = t.su;"
            "UPDATE druhy SET obrat = (SELECT IFNULL(SUM(celkem), 0) FROM denik WHERE denik.druh = "
            "druhy.druh);"
            "UPDATE denik SET mesic = CAST(strftime('%m', datum) AS INTEGER),"
            " rok = CAST(strftime('%Y', datum) AS INTEGER);"
            "COMMIT");
        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * docCount());
}

// Prints as the console reporter does, then the ratios of the mean times.
class RatioReporter : public MeanReporter {
public:
    // Called by the library after the last benchmark, when all times are gathered. The ratio is
    // only printed: the aim is not checked and does not affect the exit code.
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char *beh : {"rebuild", "repost"}) {
            // The name must match the one registered in main. A benchmark left out by a filter, or
            // ended with an error, gives 0, and its line is skipped rather than divided by zero.
            const double sqlite = mean(std::string("maintenance/") + beh + "/sqlite");
            if (sqlite <= 0)
                continue;
            char text[160];
            std::snprintf(text, sizeof text, "%s: Varnel/SQLite %.2f (%d documents, aim: at most 3)", beh,
                          mean(std::string("maintenance/") + beh + "/Varnel") / sqlite, docCount());
            GetOutputStream() << text << std::endl;
        }
    }
};

} // namespace

int main(int argc, char **argv) {
    if (!widgetApp())
        return 1;
    // One iteration each, since a single run already needs a whole filled unit and the library
    // would otherwise choose the count itself. More samples come from repetitions, whose median
    // MeanReporter prefers. Real time is used so that waiting for the disk counts, which processor
    // time would miss.
    for (const auto &[name, fn, preuctovat] : {std::tuple{"maintenance/rebuild/Varnel", &bmVarnel, false},
                                               std::tuple{"maintenance/rebuild/sqlite", &bmSqlite, false},
                                               std::tuple{"maintenance/repost/Varnel", &bmVarnel, true},
                                               std::tuple{"maintenance/repost/sqlite", &bmSqlite, true}})
        benchmark::RegisterBenchmark(name, fn, preuctovat)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    // Initialize removes the options it knows from argv, so whatever is left is a mistyped or
    // foreign argument and ends the program before anything is measured.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Given explicitly, it takes the place of the default console reporter, so the table and the
    // ratio lines come from the same object.
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
