/*
 * Builds one reproducible set of books in memory and loads it into two stores. Kniha derives each
 * document, statement and item from a running number, with nothing random, so the same row count
 * gives the same books in both. FirmUnit::Open writes them through the program's tables and has
 * the maintenance post them, while NaplnitFirmu inserts them into SQLite together with journal
 * rows it makes itself. Series codes, accounts and kinds are spelled out in all three places, so a
 * change in one has to be carried into the others.
 */
#pragma once
// A double-entry firm's year as a working firm's books hold it, for the year-end and the
// open-item ledger: receivables and payables with VAT of 200 partners, paid from three bank
// accounts by daily statements of many items each (the more documents, the more items on a
// statement). Most documents are paid wholly, some in two parts (the second often in the next
// year), some partly or not at all, so open items cross the year-end; bank fees and interest are
// posted straight to accounts. The documents go into their agendas' tables and the program's own
// re-posting (the data maintenance) writes their journal rows and paid amounts; SQLite gets the
// same documents and the rows as the posting writes them.
//
// Size: about the given number of journal rows (3.2 rows a document paid).

#include "bench/LedgerUnit.h"
#include "bench/QuietMaintenance.h"

#include <map>

namespace ledger {

// A receivable ("FV", 311100 / 604100 and VAT) or a payable ("FP", 501100 / 321100 and VAT).
struct TFaktura {
    // The series and number together identify the document, and payments refer to it by them. The
    // pairing symbol is the same number without leading zeros: document 000007 has the symbol 7.
    QString rada, cislo, parZnak, firma;
    QDate datum;
    double zaklad, dph;
    // True for a receivable, false for a payable; the accounts, the kind and the direction of
    // payment are all chosen from it.
    bool prijem;
    double celkem() const { return zaklad + dph; }
};

// A bank item: a payment of a receivable or payable (srada, scislo) or a fee or interest.
struct TPolozka {
    QString rada, cislo;
    // Stays 0, like the empty series and number above, until Kniha puts the item on its statement.
    int klic;
    QDate datum;
    // An empty srada marks a fee or interest, which settles no document; Zapis tells the two sorts
    // of item apart by it.
    QString srada, scislo, parZnak, firma, ucetMD, ucetD, druh;
    // Positive in both directions; prijem says whether the money came in or went out.
    double castka;
    bool prijem;
};

// One bank's statement of one day; it exists only for days on which a payment was made.
struct TVypis {
    QString rada, cislo, ucet;
    QDate datum;
};

// The items lie in the order of their statements, and within a statement by klic.
struct TKniha {
    std::vector<TFaktura> faktury;
    std::vector<TVypis> vypisy;
    std::vector<TPolozka> polozky;
};

// The partners: one to eight documents, at least 20.
inline int Partneru(int dokladu) {
    // 800 documents give 100 partners; up to 160 documents the floor of 20 applies.
    return std::max(20, dokladu / 8);
}
inline QString Partner(int i) {
    // At least four digits, so partner 7 is F0007; a larger number simply gets wider.
    return QStringLiteral("F%1").arg(i, 4, 10, QLatin1Char('0'));
}
inline int Dokladu(int radku) {
    // Each document has two rows of its own, base and VAT. Twenty documents bring up to 21
    // payments, and fees and interest add a little, hence the divisor: 3200 rows ask for 1000
    // documents. The floor of 6 keeps a tiny request from giving empty books.
    return std::max(6, int(radku / 3.2));
}

inline TKniha Kniha(int radku) {
    TKniha k;
    const int dokladu = Dokladu(radku);
    const std::pair<const char *, const char *> banky[] = {
        {"VB1", "221100"}, {"VB2", "221200"}, {"VB3", "221300"}};
    // The items of each bank and day, in the order they come.
    std::map<std::pair<int, QDate>, std::vector<TPolozka>> dny;
    // Payments after this day are left out. Documents end on 31 December 2024 and a first payment
    // comes at most 51 days later, by 20 February, so only second instalments can fall away; their
    // documents then stay partly paid.
    const QDate konec(2025, 2, 28);
    int platba = 0;
    // Puts a payment on the statement of its bank and day, creating that day on first use. A
    // receivable debits the bank and credits 311100, a payable debits 321100 and credits the bank.
    // A payment past the end returns before the counter moves, so it brings no fee or interest
    // either.
    const auto zaplat = [&](const TFaktura &f, int banka, QDate datum, double castka) {
        if (datum > konec)
            return;
        auto &den = dny[{banka, datum}];
        const QString ucet = QLatin1String(banky[banka].second);
        den.push_back({{},
                       {},
                       0,
                       datum,
                       f.rada,
                       f.cislo,
                       f.parZnak,
                       f.firma,
                       f.prijem ? ucet : QStringLiteral("321100"),
                       f.prijem ? QStringLiteral("311100") : ucet,
                       f.prijem ? QStringLiteral("PRI") : QStringLiteral("VYD"),
                       castka,
                       f.prijem});
        // Every 15th payment brings a fee, every 40th interest, on the same statement.
        if (++platba % 15 == 0)
            den.push_back({{},
                           {},
                           0,
                           datum,
                           {},
                           {},
                           {},
                           {},
                           QStringLiteral("518100"),
                           ucet,
                           QStringLiteral("VYD"),
                           25,
                           false});
        // Reads the count already raised above, which runs over all three banks together; the
        // 120th payment brings both a fee and interest.
        if (platba % 40 == 0)
            den.push_back({{},
                           {},
                           0,
                           datum,
                           {},
                           {},
                           {},
                           {},
                           ucet,
                           QStringLiteral("662100"),
                           QStringLiteral("PRI"),
                           3.5,
                           true});
    };
    // Starts at 1, as the number is also the document's number and pairing symbol.
    for (int i = 1; i <= dokladu; ++i) {
        // Every third document is a payable, the other two are receivables.
        const bool prijem = i % 3 != 0;
        // Spreads the bases from 500 to just under 20500 with varying hundredths. Document 1 gets
        // 500 + 37 + 0.01 = 537.01; its VAT at 21 % is round(11277.21) / 100 = 112.77, already
        // rounded to the hundredth.
        const double zaklad = 500 + (i * 37) % 20000 + (i % 100) / 100.0;
        TFaktura f{prijem ? QStringLiteral("FV") : QStringLiteral("FP"),
                   QString::number(i).rightJustified(6, u'0'),
                   QString::number(i),
                   Partner(i * 7 % Partneru(dokladu)),
                   QDate(2024, 1, 1).addDays(qint64(i) * 366 / (dokladu + 1)),
                   zaklad,
                   std::round(zaklad * 21) / 100,
                   prijem};
        k.faktury.push_back(f);
        // Divided by 3 first, because the remainder by 3 decides receivable or payable: taken
        // directly, it would give one bank nothing but payables. Documents 3, 4 and 5 share the
        // second bank.
        const int banka = (i / 3) % 3;
        // Paid 7 to 51 days after issue.
        const QDate splatno = f.datum.addDays(7 + i % 45);
        // Half of the total, rounded to the hundredth. The second instalment below is the total
        // less this half, not another half, so an odd hundredth is not lost and the document ends
        // up paid in full.
        const double pulka = std::round(f.celkem() * 50) / 100;
        // Of each twenty documents in a row, thirteen are paid at once, three in two parts, two
        // partly and two not at all.
        switch (i % 20) {
        case 13:
        case 14:
        case 15: // in two parts, the second a month later
            zaplat(f, banka, splatno, pulka);
            zaplat(f, banka, splatno.addDays(30), f.celkem() - pulka);
            break;
        case 16:
        case 17: // partly
            zaplat(f, banka, splatno, pulka);
            break;
        case 18:
        case 19: // not at all
            break;
        default:
            zaplat(f, banka, splatno, f.celkem());
        }
    }
    // The map is ordered by bank and then by day, so each bank's statements come out in order of
    // date.
    for (auto &[den, polozky] : dny) {
        const auto &[banka, datum] = den;
        const QString rada = QLatin1String(banky[banka].first);
        // Two digits of the year and three of the day in it: 5 March 2024 is 24065. With one
        // statement per bank and day, the number is unique within its series.
        const QString cislo =
            QStringLiteral("%1%2").arg(datum.year() % 100).arg(datum.dayOfYear(), 3, 10, QLatin1Char('0'));
        k.vypisy.push_back({rada, cislo, QLatin1String(banky[banka].second), datum});
        // Item keys start again from 1 on each statement, since the series and number are part of
        // the item's key.
        int klic = 0;
        for (TPolozka &p : polozky) {
            p.rada = rada;
            p.cislo = cislo;
            p.klic = ++klic;
            k.polozky.push_back(p);
        }
    }
    return k;
}

// The firm in the journal's test unit: its documents written into the agendas' tables in one
// transaction, then posted by the data maintenance with re-posting.
class FirmUnit : public Unit {
public:
    // Returns false when the base unit cannot be prepared, but throws when the re-posting reports
    // anything, so a caller has two kinds of failure to handle.
    bool Open(int radku) {
        if (!Priprav())
            return false;
        // Accounts that Kniha posts to need to be in the chart; one newly used there belongs here
        // and in the rozvrh insert of NaplnitFirmu.
        RowsL("LROZVRH.DB", {"Ucet", "Nazev"},
              {{"221200", "Banka 2"},
               {"221300", "Banka 3"},
               {"321", "Dodavatelé"},
               {"321100", "Dodavatelé tuzemsko"},
               {"501", "Spotřeba materiálu"},
               {"501100", "Spotřeba materiálu"},
               {"518", "Ostatní služby"},
               {"518100", "Bankovní poplatky"},
               {"662", "Úroky"},
               {"662100", "Úroky z účtů"}});
        Saldokontni({"321", "321100"});
        RowsL("LDRUHY.DB", {"Druh", "Nazev", "SmerPlatby", "Sloupec"}, {{"VYD", "Výdej", "V", "02"}});
        // The codes and bank accounts have to match those Kniha gives its documents and
        // statements.
        Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"), {"Rada", "Agenda", "Ucet", "Mena"},
             {{"FV", "VF", "", "CZK"},
              {"FP", "PF", "", "CZK"},
              {"VB1", "B", "221100", "CZK"},
              {"VB2", "B", "221200", "CZK"},
              {"VB3", "B", "221300", "CZK"}});
        Zapis(Kniha(radku));
        // Zapis writes through table objects of its own, so the module's open tables are refreshed
        // before the maintenance works with them.
        for (TTable *t : {static_cast<TTable *>(c->taPZ), static_cast<TTable *>(c->taBanka),
                          static_cast<TTable *>(c->taBankaP), static_cast<TTable *>(c->taDenik),
                          static_cast<TTable *>(l->taDoklRady)})
            if (t->Active())
                t->Refresh();
        TichaUdrzba item;
        item.Repost = true;
        // Has to follow the writing of the documents, as their journal rows and paid amounts come
        // from this run.
        c->RunMaintenance(&item);
        if (!item.k.isEmpty() || !item.b.isEmpty())
            throw std::runtime_error((item.k + item.b).join(u'\n').toStdString());
        // Refreshed a second time, as the refresh above came before the re-posting wrote its rows.
        c->taDenik->Refresh();
        return true;
    }

private:
    void Zapis(const TKniha &k) {
        TTable pz, vypisy, polozky;
        // All three tables get the same database name, so the transaction started on the first
        // one's database serves the other two.
        for (auto [t, soubor] :
             {std::pair{&pz, "CPZ.DB"}, std::pair{&vypisy, "CBANKA.DB"}, std::pair{&polozky, "CBANKAP.DB"}}) {
            t->SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
            t->SetTableName(QLatin1String(soubor));
            t->Open();
        }
        // Appends one record from pairs of field name and value; fields not named are left as
        // Append sets them.
        const auto zapis = [](TTable &t, std::initializer_list<std::pair<const char *, QVariant>> pole) {
            t.Append();
            for (const auto &[nazev, hodnota] : pole)
                t.FieldByName(QLatin1String(nazev))->SetAsVariant(hodnota);
            t.Post();
        };
        TDatabase *db = pz.Database();
        db->StartTransaction();
        // The due date is always 14 days after issue whatever the day of payment, so some
        // documents are paid early and others late. DokladS joins series and number, as in
        // FV000007, and the bank items below build the same text to refer to the document.
        for (const TFaktura &f : k.faktury)
            zapis(pz,
                  {{"DoklSRada", f.rada},
                   {"DoklSCislo", f.cislo},
                   {"DokladS", f.rada + f.cislo},
                   {"VarSym", f.parZnak},
                   {"ParZnak", f.parZnak},
                   {"KdyVystaveno", f.datum},
                   {"KdyUcPripad", f.datum},
                   {"DatumSpl", f.datum.addDays(14)},
                   {"Text", f.prijem ? QStringLiteral("Prodej zboží") : QStringLiteral("Nákup materiálu")},
                   {"Druh", f.prijem ? QStringLiteral("PRI") : QStringLiteral("VYD")},
                   {"SmerPlatby", f.prijem ? QStringLiteral("P") : QStringLiteral("V")},
                   {"UcetMD", f.prijem ? QStringLiteral("311100") : QStringLiteral("501100")},
                   {"UcetD", f.prijem ? QStringLiteral("604100") : QStringLiteral("321100")},
                   {"Celkem", f.celkem()},
                   {"CelkemVlastni", f.celkem()},
                   {"Mena", QStringLiteral("CZK")},
                   {"Kurz", 1},
                   {"KurzMn", 1},
                   {"TypDPH", f.prijem ? QStringLiteral("U") : QStringLiteral("P")},
                   {"DatumDPH", f.datum},
                   {"ZpracovatDPH", true},
                   {"ZaklDPHz", f.zaklad},
                   {"DPHz", f.dph},
                   {"ZpusobUctovani", QStringLiteral("A")},
                   {"Uctovano", QStringLiteral("A")},
                   {"Firma", f.firma}});
        for (const TVypis &v : k.vypisy)
            zapis(vypisy, {{"DoklRada", v.rada},
                           {"DoklCislo", v.cislo},
                           {"Doklad", v.rada + v.cislo},
                           {"KdyVystaveno", v.datum},
                           {"Kurz", 1},
                           {"KurzMn", 1}});
        // A fee or interest gets a null DokladS instead of a joined text, because there is no
        // document to point to.
        for (const TPolozka &p : k.polozky)
            zapis(polozky,
                  {{"DoklRada", p.rada},
                   {"DoklCislo", p.cislo},
                   {"Klic", p.klic},
                   {"DokladS", p.srada.isEmpty() ? QVariant() : QVariant(p.srada + p.scislo)},
                   {"DoklSRada", p.srada},
                   {"DoklSCislo", p.scislo},
                   {"VarSym", p.parZnak},
                   {"ParZnak", p.parZnak},
                   {"Text", p.srada.isEmpty() ? QStringLiteral("Poplatek") : QStringLiteral("Úhrada")},
                   {"Druh", p.druh},
                   {"Firma", p.firma},
                   {"UcetMD", p.ucetMD},
                   {"UcetD", p.ucetD},
                   {"Castka", p.castka},
                   {"CastkaVlastni", p.castka},
                   {"SmerPlatby", p.prijem ? QStringLiteral("P") : QStringLiteral("V")},
                   {"ZpusobUctovani", QStringLiteral("A")},
                   {"Uctovano", QStringLiteral("A")},
                   {"KdyUcPripad", p.datum}});
        db->Commit();
        TTable adresy;
        adresy.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        adresy.SetTableName(QStringLiteral("LADRESY.DB"));
        adresy.Open();
        // A transaction of its own, as the addresses lie in another folder than the documents.
        adresy.Database()->StartTransaction();
        // The number of documents written is the one Kniha worked with, so Partneru gives the same
        // count again and each code used on a document has its address.
        for (int i = 0; i < Partneru(int(k.faktury.size())); ++i)
            zapis(adresy, {{"Firma", Partner(i)},
                           {"Nazev", QStringLiteral("Odběratel a dodavatel %1 s.r.o.").arg(i)},
                           {"Ulice", QStringLiteral("Dlouhá %1").arg(i)},
                           {"Misto", QStringLiteral("Praha")}});
        adresy.Database()->Commit();
    }
};

// The firm in SQLite (rollback journal, synchronous=FULL): the chart with the accounts'
// turnovers, the kinds with theirs, the series with their balances, the unit's journal-change
// stamp, the journal rows as the posting writes them (a document's base and VAT, an item's
// payment), the statements, their items and the receivables and payables with their paid
// amounts, payment state and payment dates.
inline void NaplnitFirmu(sqlite3 *db, int radku) {
    SqliteExec(
        db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
            "CREATE TABLE rozvrh (ucet TEXT PRIMARY KEY, saldokontni INTEGER, obratmd REAL DEFAULT 0,"
            " obratd REAL DEFAULT 0) WITHOUT ROWID;"
            "CREATE TABLE druhy (druh TEXT PRIMARY KEY, obrat REAL DEFAULT 0) WITHOUT ROWID;"
            "CREATE TABLE doklrady (rada TEXT PRIMARY KEY, agenda TEXT, ps REAL DEFAULT 0,"
            " prijem REAL DEFAULT 0, vydej REAL DEFAULT 0) WITHOUT ROWID;"
            "CREATE TABLE firma (zmenadeniku TEXT);"
            "CREATE TABLE denik (rada TEXT, cislo TEXT, klic INTEGER, poradi INTEGER, datum TEXT,"
            " ucetmd TEXT, ucetd TEXT, celkem REAL, druh TEXT, parznak TEXT, firma TEXT,"
            " PRIMARY KEY (rada, cislo, klic, poradi)) WITHOUT ROWID;"
            "CREATE TABLE banka (rada TEXT, cislo TEXT, datum TEXT, PRIMARY KEY (rada, cislo)) WITHOUT ROWID;"
            "CREATE TABLE bankap (rada TEXT, cislo TEXT, klic INTEGER, srada TEXT, scislo TEXT, castka REAL,"
            " smer TEXT, PRIMARY KEY (rada, cislo, klic)) WITHOUT ROWID;"
            "CREATE TABLE cpz (srada TEXT, scislo TEXT, celkem REAL, uhrazeno REAL, drive REAL, stav TEXT,"
            " prvni TEXT, posledni TEXT, PRIMARY KEY (srada, scislo)) WITHOUT ROWID;"
            "INSERT INTO druhy (druh) VALUES ('PRI'), ('VYD');"
            "INSERT INTO doklrady (rada, agenda) VALUES ('FV','VF'),('FP','PF'),('VB1','B'),('VB2','B'),"
            " ('VB3','B');"
            "INSERT INTO firma VALUES (NULL);"
            "INSERT INTO rozvrh (ucet, saldokontni) VALUES ('311',1),('311100',1),('321',1),('321100',1),"
            " ('343',0),('343100',0),('343200',0),('501',0),('501100',0),('518',0),('518100',0),('604',0),"
            " ('604100',0),('662',0),('662100',0),('221',0),('221100',0),('221200',0),('221300',0),"
            " ('701',0),('702',0),('710',0),('431',0);"
            "BEGIN");
    sqlite3_stmt *dn = nullptr, *vy = nullptr, *po = nullptr, *pz = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO denik VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11)", -1, &dn, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO banka VALUES (?1,?2,?3)", -1, &vy, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO bankap VALUES (?1,?2,?3,?4,?5,?6,?7)", -1, &po, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO cpz (srada, scislo, celkem, uhrazeno, drive) VALUES (?1,?2,?3,0,0)",
                       -1, &pz, nullptr);
    // Binds the values to ?1, ?2 and so on in their order and runs the insert, so a list needs
    // exactly one value for each parameter. Dates go in as ISO text, which sorts by time. An empty
    // or null string becomes empty text, not NULL.
    const auto vazby = [db](sqlite3_stmt *st, std::initializer_list<QVariant> hodnoty) {
        int i = 0;
        for (const QVariant &v : hodnoty) {
            ++i;
            if (v.typeId() == QMetaType::Int)
                sqlite3_bind_int(st, i, v.toInt());
            else if (v.typeId() == QMetaType::Double)
                sqlite3_bind_double(st, i, v.toDouble());
            else if (v.typeId() == QMetaType::QDate)
                sqlite3_bind_text(st, i, v.toDate().toString(Qt::ISODate).toUtf8().constData(), -1,
                                  SQLITE_TRANSIENT);
            else
                sqlite3_bind_text(st, i, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        }
        // An insert yields no rows, so anything but DONE is a failure, such as a duplicate key.
        if (sqlite3_step(st) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db));
        // Makes the statement ready for the next row; the old bindings remain until they are
        // overwritten.
        sqlite3_reset(st);
    };
    const TKniha k = Kniha(radku);
    for (const TFaktura &f : k.faktury) {
        vazby(pz, {f.rada, f.cislo, f.celkem()});
        // The base is row 0 and the VAT row 1 of key 0. Document 1 gives 537.01 on 311100 / 604100
        // and 112.77 on 311100 / 343100; a payable has its VAT on the debit side of 343100.
        vazby(dn, {f.rada, f.cislo, 0, 0, f.datum, f.prijem ? "311100" : "501100",
                   f.prijem ? "604100" : "321100", f.zaklad, f.prijem ? "PRI" : "VYD", f.parZnak, f.firma});
        vazby(dn, {f.rada, f.cislo, 0, 1, f.datum, f.prijem ? "311100" : "343100",
                   f.prijem ? "343100" : "321100", f.dph, f.prijem ? "PRI" : "VYD", f.parZnak, f.firma});
    }
    for (const TVypis &v : k.vypisy)
        vazby(vy, {v.rada, v.cislo, v.datum});
    for (const TPolozka &p : k.polozky) {
        vazby(po, {p.rada, p.cislo, p.klic, p.srada, p.scislo, p.castka, p.prijem ? "P" : "V"});
        // One row per item under the statement's number and the item's key; the bank series differ
        // from FV and FP, so these keys cannot meet those of the documents.
        vazby(dn,
              {p.rada, p.cislo, p.klic, 0, p.datum, p.ucetMD, p.ucetD, p.castka, p.druh, p.parZnak, p.firma});
    }
    // Runs once all items are in. Instalments are added up per document; one without a payment
    // finds no sum and keeps 0, and fees and interest, grouped under an empty series, match no
    // document.
    SqliteExec(db, "UPDATE cpz SET uhrazeno = p.s FROM (SELECT srada, scislo, SUM(castka) s FROM bankap"
                   " GROUP BY srada, scislo) p WHERE p.srada = cpz.srada AND p.scislo = cpz.scislo");
    for (sqlite3_stmt *st : {dn, vy, po, pz})
        sqlite3_finalize(st);
    // Closes the transaction begun with the tables' script, so the whole load is committed once
    // instead of after each row.
    SqliteExec(db, "COMMIT");
}

} // namespace ledger
