// The import of a file of separated values into a register-shaped table (a numeric key, a name
// of its own unique index, a date, an amount, a flag): the file read and decoded, each line split,
// its values converted into the fields and the record inserted with its key and unique checks, all
// lines in one transaction of the table's database.
// The same in SQLite: the file read and decoded, the lines split by the same rule and inserted in
// one transaction (rollback journal, synchronous=FULL, the same durability) into a table with its
// primary key and a unique index on the name.
//
// The import of a household's cash file through the cash agenda's data module: each line a new
// cash document completed, checked, saved with its series' totals and posted into the money
// journal by the agenda's own save, as a typed document, all in the import's one transaction.
// Run at a tenth of the size and at the size, beside the bare table: its cost per line against
// the bare table's, and how it grows with the books. The same file once more as a spreadsheet
// that opened it saves it ("000005" written "5", amounts with their thousands apart): each number
// then names its document at the series' width, which must cost what the number with its zeros
// costs.
//
// The address book of partners numbered "00001" … imported over itself with "přepsat", its file
// as exported and as a spreadsheet saves it ("1" …): a code without its zeros names its partner
// among the register's codes read once, which must cost what the code with its zeros costs.
// The same for an office's register of repeated routes numbered "00001" … in a field of ten
// characters, its file of each route's code, places, distance, purpose and note.
//
// Size: VARNEL_BENCH_ROWS lines (default 100 000); the cash file also at a tenth of it, the
// address book at a tenth, the routes at a hundredth. The last lines give Varnel/SQLite,
// cash/bare table, the spreadsheet's form against the file as exported (the cash file's, the
// address book's and the routes') and the growth of each.

#include "bench/MeanReporter.h"
#include "bench/SqliteExec.h"
#include "importexport/CsvImport.h"
#include "importexport/CsvSoubor.h"
#include "platform/core/Cp1250.h"
#include "platform/db/TField.h"
#include "system/RightsCatalogue.h"
#include "tests/accounting/DmCFixture.h"
#include "tests/importexport/SpreadsheetSave.h"
#include "tests/office/OfficeFixture.h"
#include "tests/support/DbTestSupport.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <stdexcept>
#include <tuple>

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

// A module's register whose rows were written past it, read anew, and every record's fields
// named exported into the file.
TTable *Exportovany(TTable *registr, std::initializer_list<const char *> nazvy, const QString &path) {
    if (registr->Active())
        registr->Refresh();
    else
        registr->Open();
    std::vector<TField *> pole;
    for (const char *name : nazvy)
        pole.push_back(registr->FieldByName(QLatin1String(name)));
    QString error;
    csv::TExportVolby volby;
    volby.Zaznamy = csv::TZaznamy::Vsechny;
    if (!csv::ExportujDataSet(registr, pole, path, volby, error))
        throw std::runtime_error(error.toStdString());
    return registr;
}

// A household with its cash series, kinds of income and expense and the money journal's columns,
// module C connected with the journal's engine and the cash documents' table open.
class Household : public DmCTest {
public:
    void TestBody() override {}
    TTable *Open() {
        typ = QStringLiteral("H");
        SetUp();
        if (HasFatalFailure())
            return nullptr;
        c->NastavUctovaciStroj(TdmC::NovyUctovaciStroj(*c));
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
             {"Rada", "Agenda", "PristiCislo", "Mena", "Ucet"}, {{"PK", "P", "000001", "CZK", "211000"}});
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LSLOUPCE.DB"), {"Sloupec", "Nazev", "Typ"},
             {{"01", "Příjmy", "P"}, {"02", "Výdaje", "V"}});
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDRUHY.DB"),
             {"Druh", "Nazev", "SmerPlatby", "Sloupec"},
             {{"PRI", "Příjem", "P", "01"}, {"VYD", "Výdaj", "V", "02"}});
        for (TTable *t : std::initializer_list<TTable *>{l->taDoklRady, l->taSloupce, l->taDruhy})
            if (t->Active())
                t->Refresh();
        c->taPokladna->Open();
        return HasFatalFailure() ? nullptr : c->taPokladna;
    }
    // The cash file of n new documents of series PK, incomes and expenses in turn, under the
    // captions of the table's fields.
    void Soubor(const QString &path, int n) const {
        const char *pole[] = {"DoklRada", "DoklCislo",     "Doklad",  "KdyVystaveno",  "KdyUcPripad",
                              "Druh",     "SmerPlatby",    "Sloupec", "Castka",        "Kurz",
                              "KurzMn",   "CastkaVlastni", "Text",    "ZpusobUctovani"};
        QStringList zahlavi;
        for (const char *name : pole)
            zahlavi << c->taPokladna->FieldByName(QLatin1String(name))->DisplayLabel();
        QString text = zahlavi.join(u';') + QStringLiteral("\r\n");
        for (int i = 1; i <= n; ++i) {
            const bool prijem = i % 2;
            const QString cislo = QStringLiteral("%1").arg(i, 6, 10, QChar(u'0'));
            const QString datum = QStringLiteral("%1.%2.2025").arg(1 + i % 28).arg(1 + i % 12);
            const QString castka = QStringLiteral("%1,%2").arg(1 + i % 5000).arg(i % 100, 2, 10, QChar(u'0'));
            text += QStringLiteral("PK;%1;PK%1;%2;%2;%3;%4;%5;%6;1;1;%6;\"Nákup %7; \"\"zboží\"\"\";A\r\n")
                        .arg(cislo, datum, prijem ? QStringLiteral("PRI") : QStringLiteral("VYD"),
                             prijem ? QStringLiteral("P") : QStringLiteral("V"),
                             prijem ? QStringLiteral("01") : QStringLiteral("02"), castka)
                        .arg(i);
        }
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(cp1250::encode(text)) < 0)
            throw std::runtime_error("the file was not written");
    }
    // The household opened with its address book of n partners numbered "00001" … (each with a
    // Slovak postcode led by a zero), the user free to change it, and its file of codes, names and
    // postcodes exported; null when the household did not open.
    TTable *Registr(const QString &path, int n) {
        if (!Open())
            return nullptr;
        for (qint32 pravo : {12, 13, 14, 15, 16, 17})
            SystemApp().BoUser().SetRight(kFirmaSpolecne, EntitaAdresar, true, pravo);
        {
            TTable t;
            t.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
            t.SetTableName(QStringLiteral("LADRESY.DB"));
            t.Open();
            const TTable::TBulkInsert hromadne(&t);
            for (int i = 1; i <= n; ++i) {
                t.Append();
                t.FieldByName(QStringLiteral("Firma"))
                    ->SetAsString(QStringLiteral("%1").arg(i, 5, 10, QChar(u'0')));
                t.FieldByName(QStringLiteral("Nazev"))->SetAsString(QStringLiteral("Partner %1").arg(i));
                t.FieldByName(QStringLiteral("PSC"))->SetAsString(QStringLiteral("08001"));
                t.FieldByName(QStringLiteral("Stat"))->SetAsString(QStringLiteral("SK"));
                t.Post();
            }
        }
        return Exportovany(l->taAdresy, {"Firma", "Nazev", "PSC", "Stat"}, path);
    }
    TdmAbs &ModulRegistru() const { return *l; }
    // The money journal's rows.
    int RadkyDeniku() const {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        t.SetTableName(QStringLiteral("CDENIK.DB"));
        t.Open();
        return t.RecordCount();
    }
    TdmC &Modul() const { return *c; }
    void Close() { TearDown(); }
};

// An office with its register of repeated routes.
class Office : public OfficeTest {
public:
    void TestBody() override {}
    // The office opened with its register of n routes numbered "00001" … (each with its places,
    // distance and purpose), the user free to change it, and its file exported; null when the
    // office did not open.
    TTable *Registr(const QString &path, int n) {
        SetUp();
        if (HasFatalFailure())
            return nullptr;
        {
            TTable t;
            t.SetDatabaseName(unit + QStringLiteral("/KDATA/S"));
            t.SetTableName(QStringLiteral("KCESTY.DB"));
            t.Open();
            const TTable::TBulkInsert hromadne(&t);
            for (int i = 1; i <= n; ++i) {
                t.Append();
                t.FieldByName(QStringLiteral("Cesta"))
                    ->SetAsString(QStringLiteral("%1").arg(i, 5, 10, QChar(u'0')));
                t.FieldByName(QStringLiteral("Odkud"))->SetAsString(QStringLiteral("Brno"));
                t.FieldByName(QStringLiteral("Kam"))->SetAsString(QStringLiteral("Odběratel %1").arg(i));
                t.FieldByName(QStringLiteral("Pres"))
                    ->SetAsString(i % 3 ? QString() : QStringLiteral("Jihlava"));
                t.FieldByName(QStringLiteral("Vzdalenost"))->SetAsFloat(20 + i % 400);
                t.FieldByName(QStringLiteral("TamZpet"))->SetAsBoolean(i % 2);
                t.FieldByName(QStringLiteral("Ucel"))->SetAsString(QStringLiteral("Jednání"));
                t.Post();
            }
        }
        return Exportovany(
            k->taCesty, {"Cesta", "Odkud", "Kam", "Pres", "Vzdalenost", "TamZpet", "Ucel", "Poznamka"}, path);
    }
    TdmAbs &ModulRegistru() const { return *k; }
    void Close() { TearDown(); }
};

// The timed part: the file read and its lines imported into the table through the module; the
// timing paused after it. False (the run skipped) when a line was refused.
bool Importuj(benchmark::State &state, const QString &path, TTable *t, TdmAbs &dm, int rows,
              csv::TKolize kolize = csv::TKolize::PonechatPuvodni) {
    QString text;
    QString error;
    if (!csv::NactiText(path, text, error)) {
        state.SkipWithError(error.toStdString().c_str());
        return false;
    }
    csv::TCsvImport import(t);
    import.SetText(text);
    import.SetFormat(u';', u'"');
    const csv::TVysledekImportu r = import.Importuj(dm, rows, kolize, false);
    state.PauseTiming();
    if (r.Importovano != rows || !r.Chyby.isEmpty()) {
        state.SkipWithError(("lines refused: " + r.Chyby.mid(0, 2).join(u' ').toStdString()).c_str());
        return false;
    }
    return true;
}

void bmVarnel(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("adresy.csv"));
        Soubor(path, rowCount());
        auto reg = std::make_unique<Register>();
        TTable *t = reg->Open();
        state.ResumeTiming();
        if (!Importuj(state, path, t, reg->dm, rowCount()))
            return;
        reg->Close();
        reg.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rowCount());
}

// tabulka: the file as a spreadsheet saves it.
void bmCash(benchmark::State &state, int rows, bool tabulka) {
    for (auto _ : state) {
        state.PauseTiming();
        auto unit = std::make_unique<Household>();
        TTable *t = unit->Open();
        if (!t) {
            state.SkipWithError("the household did not open");
            return;
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pokladna.csv"));
        unit->Soubor(path, rows);
        if (tabulka && !UlozJakoTabulka(path)) {
            state.SkipWithError("the spreadsheet's file was not written");
            return;
        }
        state.ResumeTiming();
        if (!Importuj(state, path, t, unit->Modul(), rows))
            return;
        if (unit->RadkyDeniku() != rows) {
            state.SkipWithError("a document was not posted");
            return;
        }
        unit->Close();
        unit.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

// A register of the unit (Jednotka: its Registr and ModulRegistru) of n rows imported over itself
// with "přepsat", its file as exported or as a spreadsheet saved it (tabulka: codes "1" … for
// "00001" …, postcodes "8001" …); every line overwrites its own row.
template <class Jednotka> void bmRegistr(benchmark::State &state, int rows, bool tabulka) {
    for (auto _ : state) {
        state.PauseTiming();
        auto unit = std::make_unique<Jednotka>();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("registr.csv"));
        TTable *t = unit->Registr(path, rows);
        if (!t) {
            state.SkipWithError("the unit did not open");
            return;
        }
        if (tabulka && !UlozJakoTabulka(path)) {
            state.SkipWithError("the spreadsheet's file was not written");
            return;
        }
        state.ResumeTiming();
        if (!Importuj(state, path, t, unit->ModulRegistru(), rows, csv::TKolize::Prepsat))
            return;
        if (t->RecordCount() != rows) {
            state.SkipWithError("a line added a row instead of overwriting its own");
            return;
        }
        unit->Close();
        unit.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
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

// The cash file's benchmark of n lines, as exported or as a spreadsheet saved it.
std::string CashName(int rows, bool tabulka = false) {
    return (tabulka ? "csvimport/cash-spreadsheet/" : "csvimport/cash/") + std::to_string(rows);
}

// The address book's benchmark, as exported or as a spreadsheet saved it.
std::string AdresarName(bool tabulka) {
    return tabulka ? "csvimport/addressbook-spreadsheet" : "csvimport/addressbook";
}

// The routes' benchmark, as exported or as a spreadsheet saved it.
std::string CestyName(bool tabulka) {
    return tabulka ? "csvimport/routes-spreadsheet" : "csvimport/routes";
}

// Varnel/SQLite, then the cash file against the bare table at the full size and the full size's
// cash file against the tenth's.
class RatioReporter : public MeanReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        const int n = rowCount(), desetina = std::max(1, rowCount() / 10);
        const double bare = mean("csvimport/Varnel"), sqlite = mean("csvimport/sqlite");
        const double cash = mean(CashName(n)), cashDesetina = mean(CashName(desetina));
        char text[200];
        if (sqlite > 0) {
            std::snprintf(text, sizeof text, "Varnel/SQLite %.2f (%d lines, aim: at most 2)", bare / sqlite,
                          n);
            GetOutputStream() << text << std::endl;
        }
        if (bare > 0 && cash > 0) {
            std::snprintf(text, sizeof text, "cash/bare table %.2f (%d lines)", cash / bare, n);
            GetOutputStream() << text << std::endl;
        }
        const double tabulka = mean(CashName(n, true)), tabulkaDesetina = mean(CashName(desetina, true));
        if (cash > 0 && tabulka > 0) {
            std::snprintf(text, sizeof text,
                          "cash spreadsheet/as exported %.2f (%d lines, aim: at most 1.05)", tabulka / cash,
                          n);
            GetOutputStream() << text << std::endl;
        }
        const double adresar = mean(AdresarName(false)), adresarTabulka = mean(AdresarName(true));
        if (adresar > 0 && adresarTabulka > 0) {
            std::snprintf(text, sizeof text,
                          "address book spreadsheet/as exported %.2f (%d lines, aim: at most 1.10)",
                          adresarTabulka / adresar, desetina);
            GetOutputStream() << text << std::endl;
        }
        const double cesty = mean(CestyName(false)), cestyTabulka = mean(CestyName(true));
        if (cesty > 0 && cestyTabulka > 0) {
            std::snprintf(text, sizeof text,
                          "routes spreadsheet/as exported %.2f (%d lines, aim: at most 1.10)",
                          cestyTabulka / cesty, std::max(1, rowCount() / 100));
            GetOutputStream() << text << std::endl;
        }
        for (const auto &[nazev, plna, desetinova] :
             {std::tuple{"cash", cash, cashDesetina},
              std::tuple{"cash spreadsheet", tabulka, tabulkaDesetina}})
            if (plna > 0 && desetinova > 0) {
                std::snprintf(text, sizeof text, "%s %d/%d lines %.2f (aim: at most 10.5)", nazev, n,
                              desetina, plna / desetinova);
                GetOutputStream() << text << std::endl;
            }
    }
};

} // namespace

int main(int argc, char **argv) {
    if (!widgetApp())
        return 1;
    for (const auto &[name, fn] :
         {std::pair{"csvimport/Varnel", &bmVarnel}, std::pair{"csvimport/sqlite", &bmSqlite}})
        peakmem::measured(name, fn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    for (const bool tabulka : {false, true})
        for (const int rows : {std::max(1, rowCount() / 10), rowCount()})
            peakmem::measured(CashName(rows, tabulka).c_str(),
                              [rows, tabulka](benchmark::State &state) { bmCash(state, rows, tabulka); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1);
    for (const bool tabulka : {false, true})
        peakmem::measured(AdresarName(tabulka).c_str(),
                          [tabulka](benchmark::State &state) {
                              bmRegistr<Household>(state, std::max(1, rowCount() / 10), tabulka);
                          })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    for (const bool tabulka : {false, true})
        peakmem::measured(CestyName(tabulka).c_str(),
                          [tabulka](benchmark::State &state) {
                              bmRegistr<Office>(state, std::max(1, rowCount() / 100), tabulka);
                          })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
