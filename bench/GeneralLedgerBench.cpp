// The journal reports of a double-entry unit through their report-data routines: the general
// ledger (2431), the account turnovers with opening balances (2432), the journal with both
// accounts (2433) and the journal by account and month (2434), each with the account states of
// the year, its work tables filled from the journal and its result read to the end; and the
// money journal of layout C (2414) over a single-entry unit's journal. The result of 2431 and
// 2432 is read as their report reads it: each account of the master, then that account's rows.
// The same in SQLite: the account states by GROUP BY, the same work tables (keyed) filled from
// the journal and the result SELECT stepped to its end, in one transaction.
//
// Size: VARNEL_BENCH_ROWS journal rows (default 10 000) and a tenth of it.

#include "bench/LedgerUnit.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "tests/reportdata/ReportDataFixture.h"
#pragma GCC diagnostic pop

#include "reportdata/AccountingJournal.h"
#include "reportdata/MoneyJournal.h"

namespace {

const TDateTime kOd = TDateTime::fromDate(QDate(2024, 1, 1));
const TDateTime kDo = TDateTime::fromDate(QDate(2024, 12, 31));

// A unit with the report run's main window and routines; its journal filled by the kind.
class Jednotka : public ReportDataTest {
public:
    void TestBody() override {}
    void Close() { TearDown(); }
    // Runs the routine over the year and reads its result to the end, as a report run does: a
    // result with a master (2431 and 2432, the accounts) is read at each master record, which
    // moves it to that record's rows.
    void Sestava(TReportProc routine, const char *zdroj) {
        if (!Spust(routine, QLatin1String(zdroj), kOd, kDo) || !info.DataSet)
            throw std::runtime_error(std::string("the report was not prepared: ") + zdroj);
        TDataSet *detail = info.DataSet;
        const auto precti = [detail] {
            for (detail->First(); !detail->Eof(); detail->Next()) {
            }
        };
        TDataSet *master = AuxDataSource().DataSet();
        if (!master || master == detail) {
            precti();
            return;
        }
        for (master->First(); !master->Eof(); master->Next())
            precti();
    }

protected:
    bool Otevri() {
        vfs::setSyncsToDisk(false);
        SetUp();
        return !HasFatalFailure();
    }
};

// The journal of the ledger benchmarks (invoices and their payments) with a chart of named and
// typed accounts and their classes.
class Podvojna : public Jednotka {
public:
    bool Open(int radku) {
        if (!Otevri())
            return false;
        SetFirma("DruhPS", QStringLiteral("PS"));
        ZapisL("LROZVRH.DB",
               {Ucet("221", "Banka", "A"), Ucet("221100", "Banka Kč", "A"), Ucet("311", "Odběratelé", "A"),
                Ucet("311100", "Odběratelé tuzemsko", "A"), Ucet("604", "Tržby za zboží", "V"),
                Ucet("604100", "Tržby za zboží tuzemsko", "V")});
        ZapisL("LTRIDY.DB", {{{"Trida", "2"}, {"Nazev", "Finanční účty"}},
                             {{"Trida", "3"}, {"Nazev", "Zúčtovací vztahy"}},
                             {{"Trida", "6"}, {"Nazev", "Výnosy"}}});
        ledger::ZapisDenik(unit, radku);
        c->taDenik->Refresh();
        return true;
    }
};

// A single-entry unit's journal: per document a cash receipt (column 01) and a bank payment
// (column 20) of 50 partners, with VAT.
class Jednoducha : public Jednotka {
public:
    bool Open(int radku) {
        typ = QStringLiteral("J");
        if (!Otevri())
            return false;
        ZapisL("LSLOUPCE.DB", {{{"Sloupec", "01"}, {"Nazev", "Příjmy"}, {"Typ", "P"}},
                               {{"Sloupec", "20"}, {"Nazev", "Nákup"}, {"Typ", "V"}}});
        ZapisL("LDRUHY.DB", {{{"Druh", "PR"}, {"Nazev", "Prodej"}, {"TypPrijmu", "A"}},
                             {{"Druh", "NA"}, {"Nazev", "Nákup"}}});
        TTable denik;
        denik.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
        denik.SetTableName(QStringLiteral("CDENIK.DB"));
        denik.Open();
        TDatabase *db = denik.Database();
        db->StartTransaction();
        int klic = 0;
        for (const ledger::Par &d : ledger::Pary(radku))
            for (const bool prijem : {true, false}) {
                const QString rada = prijem ? QStringLiteral("P") : QStringLiteral("BA");
                denik.Append();
                const std::pair<const char *, QVariant> pole[] = {
                    {"DoklRada", rada},
                    {"DoklCislo", d.cislo},
                    {"Doklad", rada + d.cislo},
                    {"Klic", ++klic},
                    {"Agenda", prijem ? QStringLiteral("P") : QStringLiteral("B")},
                    {"SmerPlatby", prijem ? QStringLiteral("P") : QStringLiteral("V")},
                    {"KdyUcPripad", d.datum},
                    {"Text", QStringLiteral("Řádek")},
                    {"Druh", prijem ? QStringLiteral("PR") : QStringLiteral("NA")},
                    {"Sloupec", prijem ? QStringLiteral("01") : QStringLiteral("20")},
                    {"Celkem", prijem ? d.celkem : d.uhrada},
                    {"DPH", prijem ? 21.0 : 0.0},
                    {"Firma", d.firma}};
                for (const auto &[nazev, hodnota] : pole)
                    denik.FieldByName(QLatin1String(nazev))->SetAsVariant(hodnota);
                denik.Post();
            }
        db->Commit();
        c->taDenik->Refresh();
        return true;
    }
};

// The chart and the classes beside the journal of the pairs.
void NaplnitUcty(sqlite3 *db, int radku) {
    ledger::Naplnit(db, radku);
    SqliteExec(
        db, "CREATE TABLE ucty (ucet TEXT PRIMARY KEY, nazev TEXT, typ TEXT) WITHOUT ROWID;"
            "INSERT INTO ucty VALUES ('221','Banka','A'),('221100','Banka Kč','A'),('311','Odběratelé','A'),"
            " ('311100','Odběratelé tuzemsko','A'),('604','Tržby za zboží','V'),"
            " ('604100','Tržby za zboží tuzemsko','V');"
            "CREATE TABLE tridy (trida TEXT PRIMARY KEY, nazev TEXT) WITHOUT ROWID;"
            "INSERT INTO tridy VALUES ('2','Finanční účty'),('3','Zúčtovací vztahy'),('6','Výnosy');");
}

// The single-entry journal in SQLite, as Jednoducha writes it.
void NaplnitPenezni(sqlite3 *db, int radku) {
    SqliteExec(
        db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
            "CREATE TABLE sloupce (sloupec TEXT PRIMARY KEY, typ TEXT) WITHOUT ROWID;"
            "INSERT INTO sloupce VALUES ('01','P'),('20','V');"
            "CREATE TABLE denik (klic INTEGER PRIMARY KEY, rada TEXT, cislo TEXT, doklad TEXT, agenda TEXT,"
            " smer TEXT, datum TEXT, text TEXT, druh TEXT, sloupec TEXT, celkem REAL, dph REAL, firma TEXT);"
            "BEGIN");
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO denik VALUES (?1,?2,?3,?2||?3,?4,?5,?6,'Řádek',?7,?8,?9,?10,?11)", -1,
                       &st, nullptr);
    int klic = 0;
    for (const ledger::Par &d : ledger::Pary(radku))
        for (const bool prijem : {true, false}) {
            const QByteArray cislo = d.cislo.toUtf8(), datum = d.datum.toString(Qt::ISODate).toUtf8(),
                             firma = d.firma.toUtf8();
            sqlite3_bind_int(st, 1, ++klic);
            sqlite3_bind_text(st, 2, prijem ? "P" : "BA", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 3, cislo.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 4, prijem ? "P" : "B", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 5, prijem ? "P" : "V", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 6, datum.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 7, prijem ? "PR" : "NA", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 8, prijem ? "01" : "20", -1, SQLITE_STATIC);
            sqlite3_bind_double(st, 9, prijem ? d.celkem : d.uhrada);
            sqlite3_bind_double(st, 10, prijem ? 21.0 : 0.0);
            sqlite3_bind_text(st, 11, firma.constData(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) != SQLITE_DONE)
                throw std::runtime_error(sqlite3_errmsg(db));
            sqlite3_reset(st);
        }
    sqlite3_finalize(st);
    SqliteExec(db, "COMMIT");
}

// The account states of the year: every account of the chart with the turnovers of its own and
// its analytic accounts' sides.
#define STAVY                                                                                                \
    "CREATE TABLE strany AS SELECT klic, datum, rada, cislo, druh, ucetmd ucet, ucetd protiucet, celkem md," \
    " 0 d FROM denik UNION ALL SELECT klic, datum, rada, cislo, druh, ucetd, ucetmd, 0, celkem FROM denik;"  \
    "CREATE TABLE stavy (ucet TEXT PRIMARY KEY, nazev TEXT, typ TEXT, psmd REAL, psd REAL, obratmd REAL,"    \
    " obratd REAL) WITHOUT ROWID;"                                                                           \
    "INSERT INTO stavy SELECT u.ucet, u.nazev, u.typ, 0, 0, SUM(s.md), SUM(s.d) FROM ucty u JOIN strany s"   \
    " ON substr(s.ucet, 1, length(u.ucet)) = u.ucet GROUP BY u.ucet;"

#define TYP_RV "CASE WHEN s.typ IN ('A', 'P') THEN 'R' WHEN s.typ IN ('N', 'V') THEN 'V' ELSE 'Z' END"

const char *const kHlavniKniha = STAVY
    "CREATE TABLE hk (id INTEGER PRIMARY KEY, kdy TEXT, mesrok TEXT, trida TEXT, ucet TEXT, nazev TEXT,"
    " typ TEXT, typrv TEXT, md REAL, d REAL);"
    "INSERT INTO hk (kdy, mesrok, trida, ucet, nazev, typ, typrv, md, d) SELECT s.datum,"
    " substr(s.datum, 1, 8) || '01', substr(s.ucet, 1, 1), substr(s.ucet, 1, 3), su.nazev, s.typ, " TYP_RV
    ", s.md, s.d FROM (SELECT strany.*, r.typ FROM strany LEFT JOIN stavy r ON r.ucet = strany.ucet"
    " WHERE druh <> 'PS') s LEFT JOIN stavy su ON su.ucet = substr(s.ucet, 1, 3);"
    "SELECT * FROM stavy WHERE abs(obratmd) + abs(obratd) > 0 AND length(ucet) = 3 ORDER BY ucet;"
    "SELECT h.*, t.nazev FROM hk h LEFT JOIN tridy t ON t.trida = h.trida LEFT JOIN stavy r"
    " ON r.ucet = h.ucet WHERE h.typ <> 'O' ORDER BY h.ucet, h.kdy;";

const char *const kObraty = STAVY
    "CREATE TABLE pohyby (id INTEGER PRIMARY KEY, kdy TEXT, mesrok TEXT, doklad TEXT, firma TEXT,"
    " trida TEXT, su TEXT, au TEXT, ucet TEXT, protiucet TEXT, nazev TEXT, typ TEXT, typrv TEXT,"
    " psmd REAL, psd REAL, md REAL, d REAL);"
    "INSERT INTO pohyby (kdy, mesrok, doklad, firma, trida, su, au, ucet, protiucet, nazev, typ, typrv,"
    " psmd, psd, md, d) SELECT s.datum, substr(s.datum, 1, 8) || '01', s.rada || s.cislo, NULL,"
    " substr(s.ucet, 1, 1), substr(s.ucet, 1, 3), substr(s.ucet, 4, 3), s.ucet, s.protiucet, s.nazev,"
    " s.typ, " TYP_RV ", CASE WHEN s.druh = 'PS' THEN s.md ELSE 0 END, CASE WHEN s.druh = 'PS' THEN s.d"
    " ELSE 0 END, CASE WHEN s.druh = 'PS' THEN 0 ELSE s.md END, CASE WHEN s.druh = 'PS' THEN 0 ELSE s.d"
    " END FROM (SELECT strany.*, r.nazev, r.typ FROM strany LEFT JOIN stavy r ON r.ucet = strany.ucet) s;"
    "CREATE TABLE seznam (id INTEGER PRIMARY KEY, ucet TEXT, nazev TEXT, trida TEXT, su TEXT, au TEXT,"
    " typ TEXT, typrv TEXT, psmd REAL, psd REAL, obratmd REAL, obratd REAL);"
    "INSERT INTO seznam (ucet, nazev, trida, su, au, typ, typrv, psmd, psd, obratmd, obratd) SELECT"
    " s.ucet, s.nazev, substr(s.ucet, 1, 1), substr(s.ucet, 1, 3), substr(s.ucet, 4, 3), s.typ, " TYP_RV
    ", s.psmd, s.psd, s.obratmd, s.obratd FROM stavy s WHERE s.psmd <> 0 OR s.psd <> 0 OR s.obratmd <> 0"
    " OR s.obratd <> 0 ORDER BY s.ucet;"
    "SELECT * FROM seznam WHERE typ <> 'O' ORDER BY typrv, trida, su, au;"
    "SELECT p.*, t.nazev FROM pohyby p LEFT JOIN tridy t ON t.trida = p.trida ORDER BY p.ucet, p.kdy,"
    " p.doklad;";

const char *const kDenikUcty =
    STAVY "CREATE TABLE du (id INTEGER PRIMARY KEY, kdy TEXT, rada TEXT, cislo TEXT, klic INTEGER,"
          " doklad TEXT, typmd TEXT, typd TEXT, ucetmd TEXT, ucetd TEXT, druh TEXT, firma TEXT, celkem REAL);"
          "INSERT INTO du (kdy, rada, cislo, klic, doklad, typmd, typd, ucetmd, ucetd, druh, firma, celkem)"
          " SELECT d.datum, d.rada, d.cislo, d.klic, d.rada || d.cislo, rmd.typ, rd.typ, d.ucetmd, d.ucetd,"
          " d.druh, d.firma, d.celkem FROM denik d LEFT JOIN stavy rmd ON rmd.ucet = d.ucetmd LEFT JOIN stavy"
          " rd ON rd.ucet = d.ucetd;"
          "SELECT * FROM du ORDER BY kdy, rada, cislo;";

const char *const kDenikPodleUctu =
    STAVY "CREATE TABLE dpu (id INTEGER PRIMARY KEY, kdy TEXT, mesrok TEXT, rada TEXT, cislo TEXT,"
          " klic INTEGER, doklad TEXT, typ TEXT, ucet TEXT, protiucet TEXT, druh TEXT, md REAL, d REAL);"
          "INSERT INTO dpu (kdy, mesrok, rada, cislo, klic, doklad, typ, ucet, protiucet, druh, md, d)"
          " SELECT s.datum, substr(s.datum, 1, 8) || '01', s.rada, s.cislo, s.klic, s.rada || s.cislo, r.typ,"
          " s.ucet, s.protiucet, s.druh, s.md, s.d FROM strany s LEFT JOIN stavy r ON r.ucet = s.ucet;"
          "SELECT * FROM dpu t1 LEFT JOIN stavy tR ON tR.ucet = t1.ucet ORDER BY t1.ucet, t1.kdy, t1.rada,"
          " t1.cislo;";

const char *const kPenezniDenik =
    "CREATE TABLE pd (id INTEGER PRIMARY KEY, trideni INTEGER, kdy TEXT, rada TEXT, cislo TEXT, doklad TEXT,"
    " agenda TEXT, text TEXT, firma TEXT, druh TEXT, s01 REAL, s02 REAL, s03 REAL, s04 REAL, s05 REAL,"
    " s06 REAL, s07 REAL, s08 REAL, sloupec TEXT, prijem REAL, vydaj REAL, zmena TEXT);"
    "INSERT INTO pd (trideni, kdy, rada, cislo, doklad, agenda, text, firma, druh, s01, s02, s03, s04, s05,"
    " s06, s07, s08, sloupec, prijem, vydaj, zmena) SELECT 0, d.datum, d.rada, d.cislo, d.doklad, d.agenda,"
    " d.text, d.firma, d.druh,"
    " CASE WHEN d.agenda = 'P' AND d.smer = 'P' THEN d.celkem ELSE 0 END,"
    " CASE WHEN d.agenda = 'P' AND d.smer = 'V' THEN d.celkem ELSE 0 END, 0, 0,"
    " CASE WHEN d.agenda = 'B' AND d.smer = 'P' THEN d.celkem ELSE 0 END,"
    " CASE WHEN d.agenda = 'B' AND d.smer = 'V' THEN d.celkem ELSE 0 END,"
    " CASE WHEN s.typ = 'P' THEN d.celkem - d.dph ELSE 0 END, CASE WHEN s.typ = 'V' THEN d.celkem - d.dph"
    " ELSE 0 END, d.sloupec, CASE WHEN d.smer = 'P' THEN d.celkem - d.dph ELSE 0 END,"
    " CASE WHEN d.smer = 'V' THEN d.celkem - d.dph ELSE 0 END, '2024-12-31' FROM denik d LEFT JOIN sloupce s"
    " ON s.sloupec = d.sloupec;"
    "SELECT * FROM pd ORDER BY trideni, kdy, cislo;";

template <typename TUnit>
void Sestava(const char *nazev, TReportProc routine, const char *zdroj, const char *sql,
             ledger::TNaplneni naplnit) {
    const auto prace = [routine, zdroj](TUnit &u) { u.Sestava(routine, zdroj); };
    ledger::Registruj<decltype(prace), TUnit>(nazev, prace, sql, naplnit);
}

} // namespace

int main(int argc, char **argv) {
    // On main's stack: gone before the static objects that the report run's windows leave.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Sestava<Podvojna>("2431", &HlavniKniha, "quHlKniha", kHlavniKniha, NaplnitUcty);
    Sestava<Podvojna>("2432", &ObratyUctu, "quObraty", kObraty, NaplnitUcty);
    Sestava<Podvojna>("2433", &UcetniDenikUcty, "quDenik", kDenikUcty, NaplnitUcty);
    Sestava<Podvojna>("2434", &DenikPodleUctu, "quDenik", kDenikPodleUctu, NaplnitUcty);
    Sestava<Jednoducha>("2414", &PenezniDenikC, "quPenDenik", kPenezniDenik, NaplnitPenezni);
    return ledger::Spust(argc, argv, {"2431", "2432", "2433", "2434", "2414"}, 10);
}
