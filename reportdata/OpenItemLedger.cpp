/*
 * Builds the open-item table in two steps: journal sides and opening items are appended to one
 * side table, which SQL then groups into items with summed debits and credits. VyberSkupin reads
 * such a table, totals the groups of key and pairing mark in memory and copies out the rows of the
 * settled or of the open ones. A run with a report goes through the step window, one without asks
 * the callback. An empty path of the account states, or a stop without a report, ends the build
 * before the target table is created.
 */
#include "reportdata/OpenItemLedger.h"

#include "accounting/DmC.h"
#include "accounting/WorkingChart.h"
#include "lib/FTable.h"
#include "lib/SqlTexts.h"
#include "platform/db/TField.h"
#include "platform/db/TFieldDefs.h"
#include "platform/db/TTable.h"
#include "platform/sql/TQuery.h"
#include "registers/DmL.h"
#include "registers/RegisterChecks.h"
#include "reportdata/AccountingJournal.h"
#include "reportdata/ReportDataFrame.h"
#include "reports/ReportPreparation.h"
#include "reports/ReportTypes.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const QString kPocatecniStavy =
    QStringLiteral("Příprava z %1 ").arg(QStringLiteral("počátečních stavů saldokonta"));

// The values of the named parameters (":DruhPS", ":Od", ":Do") the statement holds, in the order
// of their first appearance.
QVariantList Parametry(const QString &sql, const QList<QPair<QString, QVariant>> &hodnoty) {
    std::vector<std::pair<qsizetype, QVariant>> nalezene;
    for (const auto &[nazev, hodnota] : hodnoty) {
        // The closing parenthesis belongs to the search text, so a placeholder is found only where
        // it stands directly before one, as in "(t1.KdyUcPripad <= :Do)". A condition written
        // otherwise would lose its value here.
        const qsizetype i = sql.indexOf(u':' + nazev + u')');
        if (i >= 0)
            nalezene.emplace_back(i, hodnota);
    }
    // The list carries no names, so its order has to follow the text: a statement with ":Od)" at
    // position 300 and ":Do)" at 340 gives the from-date first, whatever the order of the pairs
    // passed in.
    std::sort(nalezene.begin(), nalezene.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    QVariantList list;
    for (const auto &n : nalezene)
        list << n.second;
    return list;
}

// Parameters the statement does not hold are passed over, so one list of values serves statements
// whose date or kind conditions were left out.
void Navaz(TQuery &query, const QList<QPair<QString, QVariant>> &hodnoty) {
    for (const auto &[nazev, hodnota] : hodnoty)
        if (TParam *p = query.Params().FindParam(nazev))
            p->SetValue(hodnota);
}

// A pass over the source: under the run's step loop for a report, else reported to the callback.
// False when the user stopped it.
bool Pruchod(bool sestava, TDataSet &zdroj, const QString &text, int pruchod, const TPrubehPolozek &prubeh,
             const std::function<void(TDataSet &)> &radek) {
    if (sestava)
        return ProjdiZdroj(zdroj, text, radek);
    const int radku = int(zdroj.RecordCount());
    int i = 0;
    for (zdroj.First(); !zdroj.Eof(); zdroj.Next()) {
        // Asked before the row is handled: a stop at row 5 leaves rows 0 to 4 written.
        if (prubeh && prubeh(pruchod, i, radku))
            return false;
        radek(zdroj);
        ++i;
    }
    return true;
}

QString Retezec(const TDataSet &d, const char *pole) {
    return d.FieldByName(QLatin1String(pole))->AsString();
}

} // namespace

bool SaldokontoPolozky(TrppInfo &info, const QString &tabulka, const TPrubehPolozek &prubeh) {
    const bool sestava = info.Report != nullptr;
    // The run's range applies to the journal's pass when the range is of the journal's rows (or
    // there is no report), else to the grouping of the sides.
    const bool zDeniku = !sestava || RozsahZDeniku(info);
    const QString stavy =
        sestava ? StavyUctu(info, zDeniku)
                : KopieStavu(PripravPracovniRozvrh(false, info.RangeFilter, info.DatumOd, info.DatumDo));
    // An empty path means that the recalculation was cancelled; nothing has been written yet.
    if (stavy.isEmpty())
        return false;

    const QString druhPS = ModulL().taFirma->FieldByName(QStringLiteral("DruhPS"))->AsString().trimmed();
    const QList<QPair<QString, QVariant>> hodnoty{{QStringLiteral("DruhPS"), druhPS},
                                                  {QStringLiteral("Od"), info.DatumOd.toDate()},
                                                  {QStringLiteral("Do"), info.DatumDo.toDate()}};
    // A journal row is read when either of its accounts is kept with open items. The condition t,
    // part of the grouping in both cases, then drops a side whose own account is not.
    const QString s = QStringLiteral("((tRMD.Saldokontni = TRUE) OR (tRD.Saldokontni = TRUE))");
    // With no opening kind set every row differs from it.
    const QString k =
        druhPS.isEmpty() ? QString() : QStringLiteral("((t1.Druh <> :DruhPS) OR (t1.Druh = ''))");
    const QString t = QStringLiteral("(tR.Saldokontni = TRUE)");
    QString p;
    // A zero date means no bound on that side; the bounds that are set include their own day.
    if (info.DatumOd.value() != 0)
        p = QStringLiteral("(t1.KdyUcPripad >= :Od)");
    if (info.DatumDo.value() != 0)
        p = And(p, QStringLiteral("(t1.KdyUcPripad <= :Do)"));
    const QString r = sestava ? ApplyRppRange(info, nullptr) : QString();
    const QString podminkaZdroje = zDeniku ? And(And(s, k), And(p, r)) : s;
    // The kind, period and range conditions are applied once, either to the journal rows or to the
    // side table. Both statements use the alias t1, which lets the same text serve in either
    // place.
    const QString podminkaSkupin = zDeniku ? t : And(And(t, k), And(p, r));

    const QString strany = TempTablePath(QStringLiteral("s.DB"));
    TStranyDeniku denik(strany, stavy, podminkaZdroje);
    // The parameters are bound before Otevri opens the source, because the conditions built above
    // already refer to them.
    Navaz(denik.Zdroj, hodnoty);
    denik.Otevri();
    bool cele = Pruchod(sestava, denik.Zdroj, PripravaDatText(), 1, prubeh,
                        [&](TDataSet &d) { denik.ZapisRadek(d); });
    if (cele) {
        // The opening items have no lower bound.
        TQuery ps;
        ps.SQL().SetText(
            QStringLiteral(
                "SELECT t1.KdyUcPripad, t1.DoklRada, t1.DoklCislo, t1.Doklad, t1.ParZnak, t1.Text, "
                "t1.Ucet, tR.TypUctu, t1.Firma, tA.Nazev, tA.KrestniJmeno, tA.Prijmeni, t1.Strana, "
                "t1.Castka FROM ") +
            Tabulka(ModulC().taPSSaldo) + QStringLiteral(" t1 LEFT OUTER JOIN ") +
            Tabulka(ModulL().taAdresy) + QStringLiteral(" tA ON (t1.Firma = tA.Firma) LEFT OUTER JOIN ") +
            StrToSQL(stavy) + QStringLiteral(" tR ON (t1.Ucet = tR.Ucet)") +
            Where(And(t, info.DatumDo.value() != 0 ? QStringLiteral("(t1.KdyUcPripad <= :Do)") : QString())) +
            QStringLiteral(" ORDER BY t1.KdyUcPripad"));
        Navaz(ps, hodnoty);
        ps.Open();
        // The opening items go through the same writer as the journal sides, so both end up in one
        // table for the grouping.
        TVkladaniDoTabulky &vloz = denik.Vkladani();
        cele = Pruchod(sestava, ps, kPocatecniStavy, 2, prubeh, [&](TDataSet &d) {
            for (const char *pole : {"KdyUcPripad", "DoklRada", "DoklCislo", "Doklad", "ParZnak", "Text",
                                     "Ucet", "TypUctu", "Firma", "Nazev", "KrestniJmeno", "Prijmeni"})
                vloz.Set(QLatin1String(pole), d.FieldByName(QLatin1String(pole))->AsVariant());
            // An opening item has no journal row behind it: its key and order are 0, and the
            // columns that CPSSALDO does not supply to the query are blank.
            vloz.Set(QStringLiteral("Klic"), 0);
            vloz.Set(QStringLiteral("Poradi"), 0);
            for (const char *pole : {"VarSym", "ProtiUcet", "Druh", "Stredisko", "Vykon", "Zakazka"})
                vloz.Set(QLatin1String(pole), QStringLiteral(""));
            const double castka = d.FieldByName(QStringLiteral("Castka"))->AsFloat();
            // The amount goes to one side and zero to the other: 1000 with Strana "M" gives
            // CelkemMD 1000 and CelkemD 0. A value other than "M" counts as credit.
            const bool md = Retezec(d, "Strana") == u"M";
            vloz.Set(QStringLiteral("CelkemMD"), md ? castka : 0.0);
            vloz.Set(QStringLiteral("CelkemD"), md ? 0.0 : castka);
            vloz.Zapis();
        });
    }
    // The writing is ended before the grouping statement reads the side table by its path.
    denik.Zavri();
    // A part of the items would make wrong opening items of a closing.
    if (!cele && !sestava)
        return false;

    // These lists feed the GROUP BY and have to cover the columns selected without SUM. Rows equal
    // in all of them merge: a debit of 500 and a credit of 200 on one document, mark, date and
    // partner become one item with 500 and 200.
    const QString sloupce = QStringLiteral(
        "t1.Ucet, tR.Nazev, t1.ParZnak, t1.VarSym, t1.Doklad, t1.DoklRada, t1.DoklCislo, t1.KdyUcPripad");
    const QString strana = QStringLiteral("t1.TypUctu, t1.Firma, t1.Nazev, t1.KrestniJmeno, t1.Prijmeni");
    const QString sql =
        QStringLiteral(
            "SELECT t1.Ucet, tR.Nazev AS NazevUctu, t1.ParZnak, t1.VarSym, t1.Doklad, t1.DoklRada, "
            "t1.DoklCislo, t1.KdyUcPripad, SUM(t1.CelkemMD) AS CelkemMD, SUM(t1.CelkemD) AS CelkemD, "
            "t1.TypUctu, t1.Firma, t1.Nazev AS NazevFirmy, t1.KrestniJmeno, t1.Prijmeni FROM ") +
        StrToSQL(strany) + QStringLiteral(" t1 LEFT OUTER JOIN ") + StrToSQL(stavy) +
        QStringLiteral(" tR ON (t1.Ucet = tR.Ucet)") + Where(podminkaSkupin) + QStringLiteral(" GROUP BY ") +
        sloupce + QStringLiteral(", ") + strana +
        QStringLiteral(" ORDER BY t1.Ucet, tR.Nazev, t1.DoklRada, t1.DoklCislo, t1.KdyUcPripad, t1.Doklad, "
                       "t1.ParZnak, ") +
        strana;
    // When the conditions went to the journal pass, the grouping text holds no placeholder and the
    // list of values is empty.
    CreateTableFromSQL(QString(), tabulka, sql, Parametry(sql, hodnoty));
    return true;
}

void VyberSkupin(const QString &polozky, const QString &cil, const QString &klic, bool vyrovnane) {
    TTable zdroj;
    zdroj.SetDatabaseName(QFileInfo(polozky).absolutePath());
    zdroj.SetTableName(QFileInfo(polozky).fileName());
    zdroj.Open();
    // The field objects are looked up once and read the current record as the loop moves on; they
    // may be used only until the source is closed.
    const TField *poleKlice = zdroj.FieldByName(klic);
    const TField *parZnak = zdroj.FieldByName(QStringLiteral("ParZnak"));
    const TField *md = zdroj.FieldByName(QStringLiteral("CelkemMD"));
    const TField *d = zdroj.FieldByName(QStringLiteral("CelkemD"));
    // One pass: every row kept with its group, the groups' differences summed. A blank key and a
    // blank mark are one key each (a Null reads as the empty text).
    struct TRadek {
        QVariantList hodnoty;
        qsizetype skupina;
    };
    std::vector<TRadek> radky;
    QHash<QPair<QString, QString>, qsizetype> skupiny;
    std::vector<long double> rozdily;
    for (zdroj.First(); !zdroj.Eof(); zdroj.Next()) {
        const QPair<QString, QString> k{poleKlice->AsString(), parZnak->AsString()};
        auto it = skupiny.find(k);
        if (it == skupiny.end()) {
            // The new group's number is the size of the sums before the push, so number and
            // position agree: the first key gets 0, the second 1. Swapping the two statements
            // would shift the numbers by one.
            it = skupiny.insert(k, qsizetype(rozdily.size()));
            rozdily.push_back(0);
        }
        // The cast makes the subtraction and the sum run in long double, which keeps rounding
        // residue of many amounts well below the 0.001 limit.
        rozdily[std::size_t(it.value())] += (long double)md->AsFloat() - d->AsFloat();
        TRadek radek{{}, it.value()};
        for (const TField *f : zdroj.Fields())
            radek.hodnoty << f->AsVariant();
        radky.push_back(std::move(radek));
    }

    const QString vybrane = TempTablePath();
    QStringList nazvy;
    {
        // The block ends the life of this table object once the file exists, before the writer
        // below opens the same table.
        TTable tabulka;
        tabulka.SetDatabaseName(QFileInfo(vybrane).absolutePath());
        tabulka.SetTableName(QFileInfo(vybrane).fileName());
        for (const TField *f : zdroj.Fields()) {
            // The size is passed on for text columns only; the other types get 0.
            tabulka.FieldDefs()->Add(f->FieldName(), f->DataType(),
                                     f->DataType() == ftString ? f->Size() : 0);
            nazvy << f->FieldName();
        }
        tabulka.CreateTable();
    }
    zdroj.Close();
    TVkladaniDoTabulky vloz(vybrane);
    for (const TRadek &radek : radky) {
        // With a debit of 100.10 against credits of 60.05 and 40.05 the difference is practically
        // 0, so the group is settled: its rows are kept for vyrovnane true and skipped for false.
        // A difference of 0.50 gives the opposite.
        if ((std::fabs(double(rozdily[std::size_t(radek.skupina)])) < 0.001) != vyrovnane)
            continue;
        for (qsizetype i = 0; i < nazvy.size(); ++i)
            vloz.Set(nazvy[i], radek.hodnoty[i]);
        vloz.Zapis();
    }
    vloz.Zavri();
    // The rows were inserted in reading order, so a second statement makes the sorted target. The
    // key goes into the text as a column name and must be one of the table's fields.
    CreateTableFromSQL(QString(), cil,
                       QStringLiteral("SELECT * FROM ") + StrToSQL(vybrane) + QStringLiteral(" ORDER BY ") +
                           klic + QStringLiteral(", ParZnak, KdyUcPripad, Doklad"));
}

bool NevyrovnaneDoTabulky(const QString &tabulka, const QString &slozka, bool vyrovnane, TrppInfo &info,
                          const TPrubehPolozek &prubeh) {
    const QString polozky = TempTablePath(QStringLiteral("nu.DB"));
    if (!SaldokontoPolozky(info, polozky, prubeh))
        return false;
    // The folder may not exist yet. It is created only after the items were built, so a cancelled
    // build leaves no empty folder.
    QDir().mkpath(slozka);
    VyberSkupin(polozky, slozka + u'/' + tabulka, QStringLiteral("Ucet"), vyrovnane);
    return true;
}

bool TSaldokontoVyber::NevyrovnaneDoTabulky(const QString &tabulka, const QString &slozka, bool vyrovnane,
                                            TDateTime od, TDateTime doo) {
    // The info has no report, which is what selects the callback and the cancel behaviour in
    // SaldokontoPolozky.
    TrppInfo info;
    info.DatumOd = od;
    info.DatumDo = doo;
    // The leading colons reach the free function; without them the name would mean this method,
    // whose parameters differ.
    return ::NevyrovnaneDoTabulky(tabulka, slozka, vyrovnane, info, Prubeh);
}
