/*
 * Turns the journal and its agendas into report datasets, with conditions made of the series
 * picked in the journal window and the run's range. The monthly developments first copy the
 * journal into a temporary table that splits the amount into income and expense and adds the
 * month, then sum that table; the daily one sums the journal itself in two queries. BezDruhuPS,
 * GlobalniDotaz and OtevriDalsiVysledek also serve the overviews by kind or dimension. A query
 * object is needed before its condition can be built, and the condition before the opening.
 */
#include "reportdata/JournalListings.h"

#include "accounting/DmC.h"
#include "lib/FTable.h"
#include "lib/SqlTexts.h"
#include "platform/db/TField.h"
#include "platform/sql/TQuery.h"
#include "registers/DmL.h"
#include "reportdata/ReportDataFrame.h"
#include "reports/ReportPreparation.h"
#include "reports/ReportRec.h"
#include "reports/ReportRun.h"
#include "reports/ReportTypes.h"
#include "system/DataModules.h"
#include "system/FolderLayout.h"
#include "system/SystemApp.h"
#include "system/WindowNames.h"

#include <QtCore/QDate>

namespace {

const QString kDenikMesPrijmy = QStringLiteral("UcKnihaVyvojPrijmuAVydajuMesPrijmy");
const QString kDenikDnyPrijmy = QStringLiteral("UcKnihaVyvojPrijmuAVydajuDnyPrijmy");
const QString kDenikDnyVydaje = QStringLiteral("UcKnihaVyvojPrijmuAVydajuDnyVydaje");

// The series of the journal window's tree (its line joins the caption) and the run's range.
QString StandardniPodminka(TrppInfo &info, TDataSet *query) {
    // Filled by AddNavigFilter, which receives the caption in the same call; a routine with two
    // queries therefore calls this function once and reuses the condition.
    QString rada;
    AddNavigFilter(info, kOknoCDenik, rada, info.Selection, RadaFormat(), QStringLiteral("DoklRada"));
    return And(rada, ApplyRppRange(info, query));
}

// The standard condition over the rows t1 with their money-journal column t3; a unit without
// double-entry books leaves out the transit columns and its opening-balance posting kind.
QString PodminkaPrijmuAVydaju(TrppInfo &info, TDataSet *query) {
    QString podminka = StandardniPodminka(info, query);
    // Here the opening-balance kind goes out together with the transit columns, in units without
    // double-entry books only. The overviews by kind and dimension leave that kind out in every
    // unit.
    if (!IsPodvojneUcetnictvi(TdmL::TypOrganizace()))
        podminka =
            And(And(podminka, QStringLiteral("(t3.Typ <> 'X')")), BezDruhuPS(QStringLiteral("t1.Druh")));
    return podminka;
}

QString Sloupce() {
    // Begins with a space and joins on t1, so it can follow the table t1 directly or another join.
    // As a left join it keeps rows whose column is not in the register.
    return QStringLiteral(" LEFT OUTER JOIN ") + Tabulka(ModulL().taSloupce) +
           QStringLiteral(" t3 ON (t1.Sloupec = t3.Sloupec)");
}

// The development table of the run and the result query over it, grouped by the columns.
bool VyvojMesicu(TrppInfo &info, TAuxQuery *query, const QString &tabulka, const QString &skupina,
                 const QString &spojeni) {
    // Tested here so that callers can pass the result of the query's creation straight on.
    if (!query)
        return false;
    const QString podminka = PodminkaPrijmuAVydaju(info, query);
    // The text in skupina is select list, grouping and order at once, so it also decides how the
    // months follow each other. With t1.MesRok the text "01/2024" comes before "12/2023"; with
    // t1.DenMesRok first, December 2023 comes before January 2024.
    return OtevriVysledek(
        info, *query,
        QStringLiteral("SELECT ") + skupina +
            QStringLiteral(", SUM(t1.Prijem) AS CelkemPrijem, SUM(t1.Vydej) AS CelkemVydej FROM ") +
            StrToSQL(tabulka) + QStringLiteral(" t1") + spojeni + Sloupce() + Where(podminka) +
            QStringLiteral(" GROUP BY ") + skupina + QStringLiteral(" ORDER BY ") + skupina);
}

} // namespace

QString BezDruhuPS(const QString &druh) {
    // A row stays when no unit record has its kind as DruhPS, or when its kind is empty. With
    // DruhPS 'A1', a row of kind 'A1' finds a match and goes, one of kind 'B2' stays. The second
    // branch matters when DruhPS is empty too: the two empty texts would match and all rows
    // without a kind would be lost. The outer brackets hold the OR together when And adds further
    // conditions.
    return QStringLiteral("(NOT EXISTS (SELECT * FROM ") + Tabulka(ModulL().taFirma) +
           QStringLiteral(" tF WHERE tF.DruhPS = ") + druh + QStringLiteral(") OR (") + druh +
           QStringLiteral(" = ''))");
}

TAuxQuery *GlobalniDotaz(TrppInfo &info, const QString &name) {
    QObject *g = SystemApp().DataModules().dmG();
    // Null also comes back when there is no global data module, so a caller has to test the result
    // before opening the query.
    return g ? CreateAuxQuery(name, *info.Report, *g) : nullptr;
}

bool OtevriDalsiVysledek(TrppInfo &info, TAuxQuery &query, const QString &sql) {
    query.Close();
    query.SQL().SetText(sql);
    // On failure the run stays as it was: formats and the name are added only after a successful
    // opening.
    if (!query.OpenChecked())
        return false;
    info.Report->PrevezmiFormaty(query);
    info.DataSetNames << query.objectName();
    return true;
}

void VytvorTabulkuVyvoje(const QString &path) {
    const TTable *denik = ModulC().taDenik;
    TQuery zdroj;
    // No condition here: series, range, transit columns and opening balance are applied later,
    // when VyvojMesicu sums the finished table.
    zdroj.SQL().SetText(QStringLiteral("SELECT * FROM ") + Tabulka(denik));
    zdroj.Open();
    // Fields taken over unchanged get their definition from the journal, so their values fit; the
    // month and the two amounts are new. MesRok needs exactly the seven characters of "MM/yyyy".
    const QStringList sloupce{SloupecJako(denik, QStringLiteral("SmerPlatby")),
                              SloupecJako(denik, QStringLiteral("DoklRada")),
                              SloupecJako(denik, QStringLiteral("KdyUcPripad")),
                              QStringLiteral("MesRok CHAR(7)"),
                              QStringLiteral("DenMesRok DATE"),
                              SloupecJako(denik, QStringLiteral("Sloupec")),
                              SloupecJako(denik, QStringLiteral("Druh")),
                              QStringLiteral("Prijem NUMERIC(12, 2)"),
                              QStringLiteral("Vydej NUMERIC(12, 2)")};
    VytvorTabulku(path, sloupce);
    TVkladaniDoTabulky vloz(path);
    ProjdiZdroj(zdroj, PripravaDatText(), [&](TDataSet &d) {
        const TField *kdy = d.FieldByName(QStringLiteral("KdyUcPripad"));
        const QDate den = kdy->IsNull() ? QDate() : kdy->AsDateTime().toDate();
        // The return ends the work on this row only and the pass goes on. It stands before the
        // first Set, so a row without a date leaves no values behind for the next one.
        if (!den.isValid())
            return;
        const QString smer = d.FieldByName(QStringLiteral("SmerPlatby"))->AsString();
        const double celkem = d.FieldByName(QStringLiteral("Celkem"))->AsFloat();
        vloz.Set(QStringLiteral("SmerPlatby"), smer);
        for (const char *pole : {"DoklRada", "Sloupec", "Druh"})
            vloz.Set(QLatin1String(pole), d.FieldByName(QLatin1String(pole))->AsVariant());
        vloz.Set(QStringLiteral("KdyUcPripad"), den);
        vloz.Set(QStringLiteral("MesRok"), den.toString(QStringLiteral("MM/yyyy")));
        // A row of 15 March 2024 gets MesRok "03/2024" and DenMesRok 1 March 2024: the text is for
        // display, the date sorts across years.
        vloz.Set(QStringLiteral("DenMesRok"), QDate(den.year(), den.month(), 1));
        // An amount of 500 with direction "P" gives Prijem 500 and Vydej 0, with "V" the reverse.
        // Any other direction gives 0 in both, so the row is written but adds nothing to the sums.
        vloz.Set(QStringLiteral("Prijem"), smer == u"P" ? celkem : 0.0);
        vloz.Set(QStringLiteral("Vydej"), smer == u"V" ? celkem : 0.0);
        vloz.Zapis();
    });
    // The table is closed before the caller's query reads it.
    vloz.Zavri();
}

bool SeznamPrvotnichDokladu(TrppInfo &info) {
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query)
        return false;
    TdmL &l = ModulL();
    TdmC &c = ModulC();
    const QString rozsah = ApplyRppRange(info, query);
    // The three agendas built by the lambda keep their series in DoklRada, the fourth part in
    // DoklSRada, so the same choice is needed as two conditions. The caption text of the second
    // call goes into zadny and is dropped, otherwise the series would show twice.
    QString rada, radaPZ, zadny;
    AddNavigFilter(info, kOknoCDenik, rada, info.Selection, RadaFormat(), QStringLiteral("DoklRada"));
    AddNavigFilter(info, kOknoCDenik, radaPZ, zadny, RadaFormat(), QStringLiteral("DoklSRada"));
    const QString podminka = Where(And(rada, rozsah));
    // Makes one SELECT of the union. The aliases of its joins grow from the given one: "tP" gets
    // tPA for the partners and tPD for the document series. The parts of a union are matched by
    // position, so a field added or moved here must be added or moved in the double-entry part
    // below as well.
    const auto cast = [&](const QString &a, const QString &tabulka, const QString &doklad,
                          const QString &klic, const QString &castka, const QString &dalsiSpojeni) {
        const QString p = a + u'.';
        return QStringLiteral("SELECT ") + p + QStringLiteral("KdyUcPripad, ") + p +
               QStringLiteral("DoklRada, ") + a + QStringLiteral("D.Nazev AS NazevDoklRady, ") + doklad +
               QStringLiteral(" AS Doklad, ") + klic + QStringLiteral(" AS Klic, ") + p +
               QStringLiteral("DokladS, ") + p + QStringLiteral("TypDokladuS, ") + p +
               QStringLiteral("UcetMD, ") + p + QStringLiteral("UcetD, ") + p + QStringLiteral("Firma, ") +
               a + QStringLiteral("A.Nazev, ") + p + QStringLiteral("Text, ") + p +
               QStringLiteral("VarSym, ") + p + QStringLiteral("SmerPlatby, ") + p +
               QStringLiteral("DatumDPH, ") + p + castka + QStringLiteral(" AS CastkaVlastni, ") + p +
               QStringLiteral("DPHz + ") + p + QStringLiteral("DPHs AS DPH, ") + p +
               QStringLiteral("Druh, ") + p + QStringLiteral("Stredisko, ") + p + QStringLiteral("Vykon, ") +
               p + QStringLiteral("Zakazka FROM ") + tabulka + u' ' + a + dalsiSpojeni +
               QStringLiteral(" LEFT OUTER JOIN ") + Tabulka(l.taAdresy) + u' ' + a +
               QStringLiteral("A ON (") + p + QStringLiteral("Firma = ") + a +
               QStringLiteral("A.Firma) LEFT OUTER JOIN ") + Tabulka(l.taDoklRady) + u' ' + a +
               QStringLiteral("D ON (") + p + QStringLiteral("DoklRada = ") + a + QStringLiteral("D.Rada)") +
               podminka;
    };
    // Stands in for Klic, which only the bank rows supply, so that all parts have the same number
    // of fields.
    const QString nula = QStringLiteral("CAST(0 AS INTEGER)");
    // UNION ALL keeps rows that happen to be equal; a plain UNION would merge two identical
    // documents into one. A bank row takes its document number from its header, found by series
    // and number together, and the left join keeps the row if the header is not found.
    QString sql =
        cast(QStringLiteral("tP"), Tabulka(c.taPokladna), QStringLiteral("tP.Doklad"), nula,
             QStringLiteral("CastkaVlastni"), QString()) +
        QStringLiteral(" UNION ALL ") +
        cast(QStringLiteral("tI"), Tabulka(c.taIntDokl), QStringLiteral("tI.Doklad"), nula,
             QStringLiteral("Castka"), QString()) +
        QStringLiteral(" UNION ALL ") +
        cast(QStringLiteral("tB"), Tabulka(c.taBankaP), QStringLiteral("tBh.Doklad"),
             QStringLiteral("tB.Klic"), QStringLiteral("Castka"),
             QStringLiteral(" LEFT OUTER JOIN ") + Tabulka(c.taBanka) +
                 QStringLiteral(" tBh ON ((tB.DoklRada = tBh.DoklRada) AND (tB.DoklCislo = tBh.DoklCislo))"));
    // This part is written out because its fields have other names: DokladS serves both as Doklad
    // and as DokladS, and Celkem as the amount. Text is cast to the length of the cash book's Text
    // so that the union gets matching types; with a length of 50 it reads CAST(tPZ.Text AS
    // CHAR(50)).
    if (IsPodvojneUcetnictvi(TdmL::TypOrganizace()))
        sql +=
            QStringLiteral(" UNION ALL SELECT tPZ.KdyUcPripad, tPZ.DoklSRada, tPZD.Nazev, tPZ.DokladS, ") +
            nula +
            QStringLiteral(
                ", tPZ.DokladS, tPZ.TypDokladu, tPZ.UcetMD, tPZ.UcetD, tPZ.Firma, tPZA.Nazev, CAST(tPZ.Text "
                "AS CHAR(") +
            QString::number(c.taPokladna->FieldByName(QStringLiteral("Text"))->Size()) +
            QStringLiteral(
                ")), tPZ.VarSym, tPZ.SmerPlatby, tPZ.DatumDPH, tPZ.Celkem, tPZ.DPHz + tPZ.DPHs, tPZ.Druh, "
                "tPZ.Stredisko, tPZ.Vykon, tPZ.Zakazka FROM ") +
            Tabulka(c.taPZ) + QStringLiteral(" tPZ LEFT OUTER JOIN ") + Tabulka(l.taAdresy) +
            QStringLiteral(" tPZA ON (tPZ.Firma = tPZA.Firma) LEFT OUTER JOIN ") + Tabulka(l.taDoklRady) +
            QStringLiteral(" tPZD ON (tPZ.DoklSRada = tPZD.Rada)") + Where(And(radaPZ, rozsah));
    // An ORDER BY after the last part sorts the whole union; Doklad is the name given by the first
    // SELECT.
    return OtevriVysledek(info, *query, sql + QStringLiteral(" ORDER BY Doklad"));
}

bool DenikPodleSloupcuADruhu(TrppInfo &info) {
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query)
        return false;
    TdmL &l = ModulL();
    const QString podminka = StandardniPodminka(info, query);
    // Here t3 is the kind and t4 the column, so PodminkaPrijmuAVydaju, which expects the column
    // under t3, cannot be used with this statement. The left joins keep journal rows whose series,
    // kind or column is not in its register.
    return OtevriVysledek(
        info, *query,
        QStringLiteral("SELECT * FROM ") + Tabulka(ModulC().taDenik) +
            QStringLiteral(" t1 LEFT OUTER JOIN ") + Tabulka(l.taDoklRady) +
            QStringLiteral(" t2 ON (t1.DoklRada = t2.Rada) LEFT OUTER JOIN ") + Tabulka(l.taDruhy) +
            QStringLiteral(" t3 ON (t1.Druh = t3.Druh) LEFT OUTER JOIN ") + Tabulka(l.taSloupce) +
            QStringLiteral(" t4 ON (t1.Sloupec = t4.Sloupec)") + Where(podminka) +
            QStringLiteral(" ORDER BY t1.Sloupec, t1.Druh, t1.KdyUcPripad"));
}

bool DenikPrijmuAVydaju(TrppInfo &info) {
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query)
        return false;
    // This condition names t1 and t3; the statement below must keep the journal and the columns
    // under these aliases.
    const QString podminka = PodminkaPrijmuAVydaju(info, query);
    return OtevriVysledek(info, *query,
                          QStringLiteral("SELECT * FROM ") + Tabulka(ModulC().taDenik) +
                              QStringLiteral(" t1 LEFT OUTER JOIN ") + Tabulka(ModulL().taDoklRady) +
                              QStringLiteral(" t2 ON (t1.DoklRada = t2.Rada)") + Sloupce() + Where(podminka) +
                              QStringLiteral(" ORDER BY t1.KdyUcPripad, t1.Doklad"));
}

bool VyvojPrijmuAVydajuMesice(TrppInfo &info) {
    const QString tabulka = TempTablePath();
    VytvorTabulkuVyvoje(tabulka);
    // Grouped by the month's text alone, so January of all years in the range comes before
    // February of any.
    return VyvojMesicu(info, CreateAuxQuery(info), tabulka, QStringLiteral("t1.MesRok"),
                       QStringLiteral(" LEFT OUTER JOIN ") + Tabulka(ModulL().taDoklRady) +
                           QStringLiteral(" t2 ON (t1.DoklRada = t2.Rada)"));
}

bool VyvojPrijmuAVydajuMesPrijmy(TrppInfo &info) {
    const QString tabulka = TempTablePath();
    VytvorTabulkuVyvoje(tabulka);
    // Both fields name the same month, so the second one does not split the groups; it is there
    // because it is selected beside the sums.
    return VyvojMesicu(info, GlobalniDotaz(info, kDenikMesPrijmy), tabulka,
                       QStringLiteral("t1.DenMesRok, t1.MesRok"), QString());
}

bool VyvojPrijmuAVydajuDny(TrppInfo &info) {
    // Both queries are obtained before any is opened, so a missing one ends the report without
    // half a result.
    TAuxQuery *prijmy = GlobalniDotaz(info, kDenikDnyPrijmy);
    if (!prijmy)
        return false;
    TAuxQuery *vydaje = GlobalniDotaz(info, kDenikDnyVydaje);
    if (!vydaje)
        return false;
    const QString podminka = PodminkaPrijmuAVydaju(info, prijmy);
    // Prepares the second query for the range. The condition is shared, and calling
    // PodminkaPrijmuAVydaju again would pass the caption to AddNavigFilter a second time.
    ApplyRppRange(info, vydaje);
    const auto sql = [&](const char *smer) {
        return QStringLiteral("SELECT t1.KdyUcPripad, SUM(t1.Celkem) AS Celkem FROM ") +
               Tabulka(ModulC().taDenik) + QStringLiteral(" t1") + Sloupce() +
               Where(And(podminka,
                         QStringLiteral("(t1.SmerPlatby = '") + QLatin1String(smer) + QStringLiteral("')"))) +
               QStringLiteral(" GROUP BY t1.KdyUcPripad ORDER BY t1.KdyUcPripad");
    };
    if (!OtevriVysledek(info, *prijmy, sql("P")))
        return false;
    // Opened as a further result, so the income query remains the run's dataset; it has to be
    // opened after it.
    return OtevriDalsiVysledek(info, *vydaje, sql("V"));
}
