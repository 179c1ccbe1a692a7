/*
 * Computes two one-row statements for the run's period and opens each as its result. The assets
 * statement takes money balances from the cash and bank tables by SQL sums, then reads documents
 * into a map, adds the payments of three tables in memory, works out what is outstanding and
 * writes all this to a work table for summing. The income statement sums columns of a money
 * journal and splits off the closing operations. Both end in ZapisRadek, which pairs names and
 * values by position. Payments must be added before outstanding amounts are computed from them.
 */
#include "reportdata/AnnualStatements.h"

#include "accounting/DmC.h"
#include "agendas/Zustatky.h"
#include "lib/FTable.h"
#include "lib/SqlTexts.h"
#include "lib/WaitCursor.h"
#include "platform/db/TField.h"
#include "platform/sql/TQuery.h"
#include "registers/DmL.h"
#include "reportdata/Logging.h"
#include "reportdata/MoneyJournal.h"
#include "reportdata/ReportDataFrame.h"
#include "reports/ReportPreparation.h"
#include "reports/ReportRec.h"

#include <QtCore/QHash>

#include <exception>
#include <map>
#include <utility>
#include <vector>

namespace {

double Soucet(const QString &sql) {
    return SqlScalar(sql, 0.0).toDouble();
}

// The one row of the statement's result table, each value with four decimals, in column order.
bool ZapisRadek(TrppInfo &info, TAuxQuery &query, const QStringList &sloupce,
                const std::vector<double> &hodnoty) {
    const QString tabulka = TempTablePath();
    QStringList definice;
    for (const QString &s : sloupce)
        definice << s + QStringLiteral(" FLOAT(12, 2)");
    VytvorTabulku(tabulka, definice);
    // The numbers enter the statement as text joined by commas, so they need a decimal point: 12,5
    // would read as two values.
    QStringList texty;
    for (double h : hodnoty)
        texty << FormatFloatDot(QStringLiteral("0.0000"), h);
    TQuery vloz;
    // The INSERT names no columns, so values land by position: sloupce and hodnoty must have the
    // same length and the same order.
    ExecSqlText(vloz, QStringLiteral("INSERT INTO ") + StrToSQL(tabulka) + QStringLiteral(" VALUES(") +
                          texty.join(QStringLiteral(", ")) + u')');
    return OtevriVysledek(info, query,
                          QStringLiteral("SELECT * FROM ") + StrToSQL(tabulka) + QStringLiteral(" t1"));
}

// Money at a date over the rows of the source (alias p): receipts less expenses in the home
// currency, dated before the date at the start of a period (with the opening-balance documents
// of the unit dated from it, whatever their direction) or up to it at its end. A date of 0 sets
// no bound on the movements.
double PenizeKDatu(const QString &zdroj, TDateTime datum, bool zacatek, const TdmL &l) {
    // With a date of 0 the condition stays empty and the direction sums take in the whole source.
    // Otherwise a movement dated on the first day of the period is missing from the start balance
    // (<) but present in the end balance (<=).
    const QString podminka = datum.value() <= 0
                                 ? QString()
                                 : QStringLiteral("(p.KdyUcPripad ") +
                                       (zacatek ? QStringLiteral("< ") : QStringLiteral("<= ")) +
                                       DateToSQL(datum) + u')';
    const auto smer = [&](const char *s) {
        return Soucet(QStringLiteral("SELECT SUM(p.CastkaVlastni) FROM ") + zdroj +
                      Where(And(QStringLiteral("(p.SmerPlatby = '") + QLatin1String(s) + QStringLiteral("')"),
                                podminka)));
    };
    double stav = smer("P") - smer("V");
    // Example for a start: receipts of 500 and expenses of 200 before the date give 300, and an
    // opening-balance document of 1000 dated on that day raises it to 1300. At the end nothing is
    // added here, since an opening document dated by then already counts in the direction sums by
    // its SmerPlatby.
    if (zacatek)
        stav += Soucet(QStringLiteral("SELECT SUM(p.CastkaVlastni) FROM ") + zdroj +
                       QStringLiteral(" WHERE (p.Druh = (SELECT DruhPS FROM ") + Tabulka(l.taFirma) +
                       QStringLiteral(")) AND (p.KdyUcPripad >= ") + DateToSQL(datum) + u')');
    return stav;
}

// A receivable or payable with what was paid of it before the period and up to its end.
struct TDokladPZ {
    QString Rada, Cislo, TypDokladu, SmerPlatby, Mena;
    // Kept as QVariant because these values go on to the work table as they were read. Neuhrazeno
    // converts the ones it computes with, and a null QVariant converts to 0.
    QVariant DokladS, KdyUcPripad, UhrazenoVse, UhrazenoDrive, Celkem, Zalohy, CelkemVlastni, ZalohyVlastni;
    // Paid before the period (Zac) and up to its end (Konec), the first pair in the document's
    // currency and the Vl pair in the home currency. PripocitejUhrady adds to them, so they have
    // to start at 0.
    double UhrazZac = 0, UhrazKonec = 0, UhrazVlZac = 0, UhrazVlKonec = 0;
    // Outstanding in the home currency at both dates. Only the pair of the document's direction is
    // set, Pohl for "P" and Zavaz otherwise; the other pair stays 0, so a sum over a whole column
    // takes in one direction only.
    double PohlZac = 0, PohlKon = 0, ZavazZac = 0, ZavazKon = 0;
};

using TDoklady = std::map<std::pair<QString, QString>, TDokladPZ>;

// The documents not cancelled that were booked by the end of the period. A query that fails
// leaves none: the statement then shows no receivables and payables.
TDoklady NactiDoklady(const TdmC &c, TDateTime doDne) {
    TDoklady doklady;
    try {
        TQuery q;
        // Leaving out documents booked after doDne also leaves out their payments, because
        // PripocitejUhrady then finds no entry for them.
        q.SQL().SetText(QStringLiteral("SELECT DoklSRada, DoklSCislo, DokladS, TypDokladu, KdyUcPripad, "
                                       "UhrazenoVse, UhrazenoDrive, SmerPlatby, Mena, Celkem, Zalohy, "
                                       "CelkemVlastni, ZalohyVlastni FROM ") +
                        Tabulka(c.taPZ) + QStringLiteral(" WHERE (KdyUcPripad <= ") + DateToSQL(doDne) +
                        QStringLiteral(") AND (Stornovano = FALSE)"));
        q.Open();
        for (; !q.Eof(); q.Next()) {
            const auto pole = [&](const char *f) { return q.FieldByName(QLatin1String(f))->AsVariant(); };
            const auto text = [&](const char *f) { return q.FieldByName(QLatin1String(f))->AsString(); };
            TDokladPZ d;
            d.Rada = text("DoklSRada");
            d.Cislo = text("DoklSCislo");
            d.TypDokladu = text("TypDokladu");
            d.SmerPlatby = text("SmerPlatby");
            d.Mena = text("Mena");
            d.DokladS = pole("DokladS");
            d.KdyUcPripad = pole("KdyUcPripad");
            d.UhrazenoVse = pole("UhrazenoVse");
            d.UhrazenoDrive = pole("UhrazenoDrive");
            d.Celkem = pole("Celkem");
            d.Zalohy = pole("Zalohy");
            d.CelkemVlastni = pole("CelkemVlastni");
            d.ZalohyVlastni = pole("ZalohyVlastni");
            // emplace keeps the first row of a series and number and ignores a later one with the
            // same key. The payments are looked up by the same pair.
            doklady.emplace(std::pair(d.Rada, d.Cislo), d);
        }
    } catch (const std::exception &e) {
        qCWarning(lcReportData) << "documents of the statement not read:" << e.what();
        // A failure in the middle of the loop leaves some rows in the map; they are dropped so
        // that a partial sum does not pass for the whole.
        doklady.clear();
    }
    return doklady;
}

// Adds the payments of the table to their documents. The sign follows whether the payment goes
// the document's way; the document-currency amount counts only when the payment's series keeps
// the document's currency. Payments after the period and of documents not listed add nothing.
void PripocitejUhrady(TDoklady &doklady, const QString &tabulka, bool vlastni,
                      const QHash<QString, QString> &meny, TDateTime od, TDateTime doDne) {
    TQuery q;
    q.SQL().SetText(
        QStringLiteral("SELECT DoklRada, DoklSRada, DoklSCislo, SmerPlatby, KdyUcPripad, Castka") +
        (vlastni ? QStringLiteral(", CastkaVlastni") : QString()) + QStringLiteral(" FROM ") + tabulka);
    q.Open();
    for (; !q.Eof(); q.Next()) {
        const auto it = doklady.find({q.FieldByName(QStringLiteral("DoklSRada"))->AsString(),
                                      q.FieldByName(QStringLiteral("DoklSCislo"))->AsString()});
        if (it == doklady.end())
            continue;
        TDokladPZ &d = it->second;
        // A refund runs against its document: for a "P" document, payments of 600 with "P" and 100
        // with "V" make 600 - 100 = 500 paid.
        const double znamenko =
            q.FieldByName(QStringLiteral("SmerPlatby"))->AsString() == d.SmerPlatby ? 1.0 : -1.0;
        const double castka = q.FieldByName(QStringLiteral("Castka"))->AsFloat();
        // For a table read without CastkaVlastni, Castka itself is taken as the home-currency
        // amount.
        const double vlastniCastka =
            znamenko * (vlastni ? q.FieldByName(QStringLiteral("CastkaVlastni"))->AsFloat() : castka);
        // The currency is looked up by the payment's own series, DoklRada, not by the document's
        // DoklSRada. A series missing from meny gives an empty text, which equals only an empty
        // Mena, so its payment otherwise counts in the home currency alone.
        const double vMene = meny.value(q.FieldByName(QStringLiteral("DoklRada"))->AsString()) == d.Mena
                                 ? znamenko * castka
                                 : 0.0;
        const double datum = q.FieldByName(QStringLiteral("KdyUcPripad"))->AsDateTime().value();
        // The two tests do not exclude each other. For a period from January to December, a
        // payment of the previous November adds to both totals, one of March only to the end
        // total, and one of the following January to neither.
        if (datum < od.value()) {
            d.UhrazZac += vMene;
            d.UhrazVlZac += vlastniCastka;
        }
        if (datum <= doDne.value()) {
            d.UhrazKonec += vMene;
            d.UhrazVlKonec += vlastniCastka;
        }
    }
}

// What remains of the document at one date when its state is unpaid or partly paid; advances
// and the paid amount in the document's currency decide the state, while the amount paid in
// earlier periods is not deducted from the home-currency outstanding amount.
double Neuhrazeno(const TDokladPZ &d, double uhrazeno, double uhrazenoVlastni) {
    // Example: Celkem 1000, an advance of 200, 300 paid and nothing from earlier periods give
    // zaplaceno 500 and a remainder of 500 to judge the state by. If the state is N or C and the
    // document is in the home currency, the result is 1000 - (300 + 200) = 500.
    const double zaplaceno = uhrazeno + d.Zalohy.toDouble() + d.UhrazenoDrive.toDouble();
    const QString stav =
        KodPolozkyPrehledu(d.TypDokladu, d.UhrazenoVse.toBool(), d.Celkem.toDouble() - zaplaceno, zaplaceno);
    // Another state gives 0 even if the home-currency amounts would leave a difference, such as
    // one from a changed exchange rate.
    if (stav != u"N" && stav != u"C")
        return 0;
    return d.CelkemVlastni.toDouble() - (uhrazenoVlastni + d.ZalohyVlastni.toDouble());
}

// The document table: the documents with their payments and outstanding amounts at both dates,
// one row per series and number (the documents are matched to their payments in memory).
QString TabulkaDokladu(const TdmL &l, const TdmC &c, TDateTime od, TDateTime doDne) {
    const TTable *pz = c.taPZ;
    QStringList sloupce;
    // The definitions are taken over from taPZ so that the work table holds the documents' values
    // in the types they are read in. Values are later set by column name, so the order here is not
    // tied to that of hodnoty.
    for (const char *f : {"DoklSRada", "DoklSCislo", "DokladS", "Druh", "TypDokladu", "KdyUcPripad",
                          "UhrazenoVse", "UhrazenoDrive", "SmerPlatby", "Mena", "Celkem", "Zalohy"})
        sloupce << SloupecJako(pz, QLatin1String(f));
    sloupce << QStringLiteral("UhrazZac FLOAT(12, 2)") << QStringLiteral("UhrazKonec FLOAT(12, 2)");
    sloupce << SloupecJako(pz, QStringLiteral("CelkemVlastni"))
            << SloupecJako(pz, QStringLiteral("ZalohyVlastni"));
    for (const char *f : {"UhrazVlZac", "UhrazVlKonec", "PohlZac", "PohlKon", "ZavazZac", "ZavazKon"})
        sloupce << QLatin1String(f) + QStringLiteral(" FLOAT(12, 2)");
    const QString tabulka = TempTablePath(QStringLiteral("s.DB"));
    VytvorTabulku(tabulka, sloupce);

    TDoklady doklady = NactiDoklady(c, doDne);
    // Currency by series, read once so that a payment needs no query of its own.
    QHash<QString, QString> meny;
    {
        TQuery rady;
        rady.SQL().SetText(QStringLiteral("SELECT Rada, Mena FROM ") + Tabulka(l.taDoklRady));
        rady.Open();
        for (; !rady.Eof(); rady.Next())
            meny.insert(rady.Fields()[0]->AsString(), rady.Fields()[1]->AsString());
    }
    // The three calls add to the same totals, so their order among themselves is free, but all
    // must come before the loop below calls Neuhrazeno.
    PripocitejUhrady(doklady, Tabulka(c.taPokladna), true, meny, od, doDne);
    PripocitejUhrady(doklady, Tabulka(c.taIntDokl), false, meny, od, doDne);
    PripocitejUhrady(doklady, Tabulka(c.taBankaP), true, meny, od, doDne);

    TVkladaniDoTabulky vloz(tabulka);
    for (auto &[klic, d] : doklady) {
        const bool pohledavka = d.SmerPlatby == u"P";
        // A document booked within the period gets a start amount too; the date condition in the
        // sums of VykazMajetkuAZavazku keeps it out of the start figure.
        const double zacatek = Neuhrazeno(d, d.UhrazZac, d.UhrazVlZac);
        const double konec = Neuhrazeno(d, d.UhrazKonec, d.UhrazVlKonec);
        (pohledavka ? d.PohlZac : d.ZavazZac) = zacatek;
        (pohledavka ? d.PohlKon : d.ZavazKon) = konec;
        // The array copies the values into QVariants, so the outstanding amounts must be set in d
        // before it is built.
        const std::pair<const char *, QVariant> hodnoty[] = {
            {"DoklSRada", d.Rada},
            {"DoklSCislo", d.Cislo},
            {"DokladS", d.DokladS},
            {"TypDokladu", d.TypDokladu},
            {"KdyUcPripad", d.KdyUcPripad},
            {"UhrazenoVse", d.UhrazenoVse},
            {"UhrazenoDrive", d.UhrazenoDrive},
            {"SmerPlatby", d.SmerPlatby},
            {"Mena", d.Mena},
            {"Celkem", d.Celkem},
            {"Zalohy", d.Zalohy},
            {"UhrazZac", d.UhrazZac},
            {"UhrazKonec", d.UhrazKonec},
            {"CelkemVlastni", d.CelkemVlastni},
            {"ZalohyVlastni", d.ZalohyVlastni},
            {"UhrazVlZac", d.UhrazVlZac},
            {"UhrazVlKonec", d.UhrazVlKonec},
            {"PohlZac", d.PohlZac},
            {"PohlKon", d.PohlKon},
            {"ZavazZac", d.ZavazZac},
            {"ZavazKon", d.ZavazKon},
        };
        for (const auto &[sloupec, hodnota] : hodnoty)
            vloz.Set(QLatin1String(sloupec), hodnota);
        vloz.Zapis();
    }
    // Closed before the name is handed back, because the caller goes on to query the table.
    vloz.Zavri();
    return tabulka;
}

} // namespace

bool VykazMajetkuAZavazku(TrppInfo &info) {
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query)
        return false;
    const WaitCursor wait;
    const TdmL &l = ModulL();
    const TdmC &c = ModulC();
    const TDateTime od = info.DatumOd;
    const TDateTime doDne = info.DatumDo;
    const QString pokladna = Tabulka(c.taPokladna) + QStringLiteral(" p");
    // The outer join keeps rows of taBankaP that have no matching row in taBanka. PenizeKDatu sums
    // and tests only columns of p.
    const QString banka =
        Tabulka(c.taBankaP) + QStringLiteral(" p LEFT OUTER JOIN ") + Tabulka(c.taBanka) +
        QStringLiteral(" tH ON (p.DoklRada = tH.DoklRada) AND (p.DoklCislo = tH.DoklCislo)");
    std::vector<double> hodnoty{PenizeKDatu(pokladna, od, true, l), PenizeKDatu(pokladna, doDne, false, l),
                                PenizeKDatu(banka, od, true, l), PenizeKDatu(banka, doDne, false, l)};
    const QString doklady = StrToSQL(TabulkaDokladu(l, c, od, doDne));
    const auto soucet = [&](const char *sloupec, const QString &podminka) {
        return Soucet(QStringLiteral("SELECT SUM(") + QLatin1String(sloupec) + QStringLiteral(") FROM ") +
                      doklady + QStringLiteral(" WHERE ") + podminka);
    };
    // Documents are split like the money: one booked on the first day of the period counts at the
    // end but not at the start.
    const QString predObdobim = QStringLiteral("(KdyUcPripad < ") + DateToSQL(od) + u')';
    const QString doKonce = QStringLiteral("(KdyUcPripad <= ") + DateToSQL(doDne) + u')';
    // The order must match the names given to ZapisRadek: receivables before payables, and start
    // before end in both.
    hodnoty.insert(hodnoty.end(), {soucet("PohlZac", predObdobim), soucet("PohlKon", doKonce),
                                   soucet("ZavazZac", predObdobim), soucet("ZavazKon", doKonce)});
    return ZapisRadek(info, *query,
                      {QStringLiteral("vmzPokZac"), QStringLiteral("vmzPokKon"), QStringLiteral("vmzBankZac"),
                       QStringLiteral("vmzBankKon"), QStringLiteral("vmzPohZac"), QStringLiteral("vmzPohKon"),
                       QStringLiteral("vmzZavazZac"), QStringLiteral("vmzZavazKon")},
                      hodnoty);
}

bool VykazPrijmuAVydaju(TrppInfo &info) {
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query)
        return false;
    const TdmC &c = ModulC();
    // The journal is made without being told the run's period, so each sum below has to apply it.
    const QString denik = StrToSQL(VytvorPenezniDenik(TRozlozeniDeniku::A));
    // KdyUcPripad carries no alias, so the same condition fits the tU and the tD query, each of
    // which reads a single table.
    const QString obdobi = QStringLiteral("(KdyUcPripad >= ") + DateToSQL(info.DatumOd) +
                           QStringLiteral(") AND (KdyUcPripad <= ") + DateToSQL(info.DatumDo) + u')';
    const auto uzaverky = [&](const char *typ) {
        return Soucet(QStringLiteral("SELECT SUM(tU.Castka) FROM ") + Tabulka(c.taUzavOp) +
                      QStringLiteral(" tU WHERE (tU.TypUzavOp = '") + QLatin1String(typ) +
                      QStringLiteral("') AND ") + obdobi);
    };
    // One query per column, added up here; a column without rows in the period adds 0.
    const auto sloupce = [&](std::initializer_list<const char *> jmena) {
        double soucet = 0;
        for (const char *s : jmena)
            soucet += Soucet(QStringLiteral("SELECT SUM(tD.") + QLatin1String(s) + QStringLiteral(") FROM ") +
                             denik + QStringLiteral(" tD WHERE ") + obdobi);
        return soucet;
    };
    // These are taken off S11 and S16 below, so that both parts add up to the column again: with
    // S11 at 1000 and closing income of 200, VpvOstPrijmy is 800 and VpvUzavUprPrij is 200.
    const double prijmy = uzaverky("P");
    const double vydaje = uzaverky("V");
    return ZapisRadek(info, *query,
                      {QStringLiteral("VpvProdZVS"), QStringLiteral("VpvOstPrijmy"),
                       QStringLiteral("VpvUzavUprPrij"), QStringLiteral("VpvNakupMZ"),
                       QStringLiteral("VpvMzdy"), QStringLiteral("VpvPojistne"),
                       QStringLiteral("VpvProvRezie"), QStringLiteral("VpvUzavUprVyd")},
                      {sloupce({"S09", "S10"}), sloupce({"S11"}) - prijmy, prijmy, sloupce({"S12", "S13"}),
                       sloupce({"S14"}), sloupce({"S15"}), sloupce({"S16"}) - vydaje, vydaje});
}
