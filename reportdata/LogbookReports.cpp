/*
 * Prices meter readings, lists vehicle trips and collects the findings of the trip check for the
 * report run. Apart from the check, the routines describe their statement in a TVyber, and Vyber
 * joins the navigation, the print range and the extra condition to it before opening. Reading
 * costs come from SQL over a copy whose empty numbers are 0, or, by month, from a work table
 * filled row by row with the same formula. Navigace adds to the caption as well as returning a
 * condition, so it is called once per run.
 */
#include "reportdata/LogbookReports.h"

#include "lib/DataSetUtils.h"
#include "lib/FilePaths.h"
#include "lib/FileUtils.h"
#include "lib/SqlTexts.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "reportdata/OfficeReportData.h"
#include "reportdata/ReportDataFrame.h"
#include "reports/ReportPreparation.h"
#include "reports/ReportRec.h"
#include "reports/ReportRun.h"
#include "reports/ReportTypes.h"
#include "system/DataModules.h"
#include "system/DmAbs.h"
#include "system/FolderLayout.h"
#include "system/SystemApp.h"

#include <QtCore/QDate>
#include <QtCore/QFileInfo>

namespace {

// The cost of a reading: both tariffs' consumption at their prices and the flat fee.
const QString kCena = QStringLiteral(
    "((t1.KonStav-t1.PocStav)*t1.Sazba+(t1.KonStavSnizena-t1.PocStavSnizena)*t1.SazbaSnizena+t1.Pausal)");

// The work folder, made when missing.
QString PracovniSlozka() {
    const QString slozka = GetWrkDir();
    // The exception stops the report with a message before any work table is written to a folder
    // that does not exist.
    if (!DirectoryExistsEx(slozka) && !ForceFolders(slozka))
        throw EInOutError(QStringLiteral("Nelze vytvořit adresář %1").arg(slozka));
    return slozka;
}

// The readings with their types. The readings are read from a copy in the work folder whose
// empty states, prices, flat fees and advances are 0, as the consumption window counts them: a
// reading of one tariff or without a flat fee costs what its filled parts make, where the SQL's
// arithmetic would make its whole cost empty.
QString Odecty() {
    const QString odecty = AddBackslash(PracovniSlozka()) + QStringLiteral("RSpotreby.DB");
    CreateTableFromSQL(QString(), odecty,
                       QStringLiteral("SELECT * FROM ") +
                           Tabulka(&KancelarTabulka(TKancelarTabulka::Spotreby)));
    // Changes the copy, so the user's readings keep their empty fields. The list covers every
    // number in kCena and the advance; a field added to the formula has to be added here, or a
    // reading without it would lose its whole cost.
    ZeroNullFieldsOfTable(QString(), odecty,
                          {QStringLiteral("PocStav"), QStringLiteral("KonStav"),
                           QStringLiteral("PocStavSnizena"), QStringLiteral("KonStavSnizena"),
                           QStringLiteral("Sazba"), QStringLiteral("SazbaSnizena"), QStringLiteral("Pausal"),
                           QStringLiteral("Zaloha")});
    // The left join keeps readings whose type is not in the register; they show without a name.
    return StrToSQL(odecty) + QStringLiteral(" t1 LEFT OUTER JOIN ") +
           Tabulka(&KancelarTabulka(TKancelarTabulka::TypySpotreb)) +
           QStringLiteral(" t2 ON (t1.Spotreba=t2.Spotreba)");
}

QString Jizdy() {
    // A trip whose vehicle is not in the register stays in the list, without the vehicle's fields.
    return Tabulka(&KancelarTabulka(TKancelarTabulka::Jizdy)) + QStringLiteral(" t1 LEFT OUTER JOIN ") +
           Tabulka(&KancelarTabulka(TKancelarTabulka::Auta)) +
           QStringLiteral(" t2 ON (t1.Vozidlo=t2.Vozidlo)");
}

// The condition of the code chosen in the window's navigation, with its caption line.
QString Navigace(TrppInfo &info, TKancelarOkno okno) {
    const QString kod = KancelarSestavyProvider().VybranyKod(info, okno);
    // Without a chosen code there is neither a condition nor a caption line, and all types or
    // vehicles are reported.
    if (kod.isEmpty())
        return QString();
    const bool jizdy = okno == TKancelarOkno::KnihaJizd;
    info.Selection += QStringLiteral("\r\n") +
                      (jizdy ? QStringLiteral("Vozidlo - %1 ") : QStringLiteral("Spotřeba - %1 ")).arg(kod);
    // The condition names the alias t1, so each statement that uses it must have its trips or
    // readings under t1 with the code field present.
    return u'(' + (jizdy ? QStringLiteral("t1.Vozidlo=") : QStringLiteral("t1.Spotreba=")) + StrToSQL(kod) +
           u')';
}

// The owner of the queries that the global data module holds; the main window without it.
QObject &VlastnikDmG() {
    // HasSystemApp is asked first, so SystemApp is not touched while there is none.
    if (HasSystemApp())
        if (QObject *g = SystemApp().DataModules().dmG())
            return *g;
    return ReportQueryOwner();
}

// The parts are joined as they stand, with the WHERE between select and konec. So select must end
// with its tables, and konec must begin with a space.
struct TVyber {
    QString select;   // up to and with the FROM list
    QString podminka; // joined after the navigation and the range
    QString konec;    // GROUP BY and ORDER BY
};

bool Vyber(TrppInfo &info, QObject &vlastnik, const TVyber &v, const QString &navigace) {
    TAuxQuery *query = CreateAuxQuery(info.Report->SourceName, *info.Report, vlastnik);
    if (!query)
        return false;
    // The navigation comes from the caller because not every overview follows the window's choice:
    // SpotrebyPodleTypu passes an empty one.
    const QString podminka = And(And(navigace, ApplyRppRange(info, query)), v.podminka);
    return OtevriVysledek(info, *query, v.select + Where(podminka) + v.konec);
}

// The second argument is a further condition on the trips, empty for all of them.
bool SeznamJizd(TrppInfo &info, const QString &soukrome) {
    const QString navigace = Navigace(info, TKancelarOkno::KnihaJizd);
    return Vyber(info, ReportQueryOwner(),
                 {QStringLiteral("SELECT * FROM ") + Jizdy(), soukrome,
                  QStringLiteral(" ORDER BY t1.Vozidlo, t1.Datum")},
                 navigace);
}

double Cislo(const TDataSet &d, const char *pole) {
    const TField *f = d.FieldByName(QLatin1String(pole));
    // An empty number counts as 0, which matches the zeroed copy that the SQL overviews read.
    return f->IsNull() ? 0.0 : f->AsFloat();
}

} // namespace

bool SpotrebyOdecty(TrppInfo &info) {
    const QString navigace = Navigace(info, TKancelarOkno::Spotreby);
    // With states 100 to 150 at 4, reduced states 10 to 20 at 2 and a flat fee of 30, the cost is
    // 200 + 20 + 30 = 250. An advance of 300 then gives a Rozdil of 50; a negative Rozdil means
    // that the advance did not cover the cost.
    return Vyber(info, ReportQueryOwner(),
                 {QStringLiteral("SELECT t1.Spotreba, t2.Nazev AS NazevSpotreby, t1.Datum, "
                                 "(t1.KonStav-t1.PocStav) AS Spotrebovano, "
                                 "(t1.KonStavSnizena-t1.PocStavSnizena) AS SpotrebovanoSnizena, t2.Jednotka, "
                                 "t1.Sazba, t1.SazbaSnizena, t1.Pausal, ") +
                      kCena + QStringLiteral(" AS CelkovaCastka, t1.Zaloha, (t1.Zaloha-") + kCena +
                      QStringLiteral(") AS Rozdil FROM ") + Odecty(),
                  QString(), QStringLiteral(" ORDER BY t1.Spotreba, t2.Nazev, t1.Datum")},
                 navigace);
}

bool SpotrebyPodleTypu(TrppInfo &info) {
    // SUM is put directly before kCena and relies on the brackets around the whole formula. The
    // navigation is left out, so all types are compared whatever the window has chosen.
    return Vyber(info, VlastnikDmG(),
                 {QStringLiteral("SELECT t1.Spotreba, t2.Nazev AS NazevSpotreby, SUM") + kCena +
                      QStringLiteral(" AS CelkovaCastka FROM ") + Odecty(),
                  QString(),
                  QStringLiteral(" GROUP BY t1.Spotreba, t2.Nazev ORDER BY t1.Spotreba, t2.Nazev")},
                 QString());
}

bool SpotrebyPodleData(TrppInfo &info) {
    const QString navigace = Navigace(info, TKancelarOkno::Spotreby);
    // Sums cost and advances of all readings of a day, across types unless the window has one
    // chosen.
    return Vyber(info, VlastnikDmG(),
                 {QStringLiteral("SELECT t1.Datum, SUM") + kCena +
                      QStringLiteral(" AS CelkovaCastka, SUM(t1.Zaloha) AS Zalohy FROM ") + Odecty(),
                  QString(), QStringLiteral(" GROUP BY t1.Datum ORDER BY t1.Datum")},
                 navigace);
}

bool SpotrebyPodleMesicu(TrppInfo &info) {
    TTable &odecty = KancelarTabulka(TKancelarTabulka::Spotreby);
    const QString mesice = AddBackslash(PracovniSlozka()) + QStringLiteral("RSpotrebyMes.DB");
    {
        // The readings the table shows (those of the type the window binds it to), without its
        // filter; position, filter and controls come back whatever happens.
        const TVsechnyZaznamy vsechny(odecty, false);
        // The work table has a fixed name, so one left by an earlier run is dropped before the new
        // one is created.
        if (QFileInfo::exists(mesice)) {
            TQuery drop;
            ExecSqlText(drop, QStringLiteral("DROP TABLE ") + StrToSQL(mesice));
        }
        // Spotreba is carried along, although the result does not show it, because the
        // navigation's condition on t1.Spotreba is applied to this table.
        const QStringList sloupce{ZnakyJako(QStringLiteral("Spotreba"), &odecty, QStringLiteral("Spotreba")),
                                  QStringLiteral("Datum DATE"),
                                  QStringLiteral("MesRok CHARACTER (7)"),
                                  QStringLiteral("DenMesRok DATE"),
                                  QStringLiteral("Celkem NUMERIC(12,2)"),
                                  QStringLiteral("Zalohy NUMERIC(12,2)")};
        VytvorTabulku(mesice, sloupce);
        TVkladaniDoTabulky vloz(mesice);
        for (odecty.First(); !odecty.Eof(); odecty.Next()) {
            const QDate datum = odecty.FieldByName(QStringLiteral("Datum"))->AsDateTime().toDate();
            vloz.Set(QStringLiteral("Spotreba"), odecty.FieldByName(QStringLiteral("Spotreba"))->AsString());
            // A reading without a valid date is still written, with its cost but no month, so its
            // amounts end in a group of their own instead of vanishing from the sums.
            if (datum.isValid()) {
                vloz.Set(QStringLiteral("Datum"), datum);
                vloz.Set(QStringLiteral("MesRok"), datum.toString(QStringLiteral("MM/yyyy")));
                vloz.Set(QStringLiteral("DenMesRok"), QDate(datum.year(), datum.month(), 1));
            }
            // The same formula as kCena, worked out here per row; a change to one must be made in
            // the other, or the monthly sums would differ from the other overviews.
            const double cena =
                (Cislo(odecty, "KonStav") - Cislo(odecty, "PocStav")) * Cislo(odecty, "Sazba") +
                (Cislo(odecty, "KonStavSnizena") - Cislo(odecty, "PocStavSnizena")) *
                    Cislo(odecty, "SazbaSnizena") +
                Cislo(odecty, "Pausal");
            vloz.Set(QStringLiteral("Celkem"), cena);
            vloz.Set(QStringLiteral("Zalohy"), Cislo(odecty, "Zaloha"));
            vloz.Zapis();
        }
        // Closed before the query below reads the table; the end of the block then gives the
        // readings back their position and filter.
        vloz.Zavri();
    }
    const QString navigace = Navigace(info, TKancelarOkno::Spotreby);
    // DenMesRok comes first so that months sort by date; MesRok names the same month and does not
    // split the groups.
    return Vyber(
        info, VlastnikDmG(),
        {QStringLiteral("SELECT t1.DenMesRok, t1.MesRok, SUM(t1.Celkem) AS Celkem, SUM(t1.Zalohy) AS Zalohy "
                        "FROM ") +
             StrToSQL(mesice) + QStringLiteral(" t1"),
         QString(), QStringLiteral(" GROUP BY t1.DenMesRok, t1.MesRok ORDER BY t1.DenMesRok, t1.MesRok")},
        navigace);
}

bool JizdyVse(TrppInfo &info) {
    return SeznamJizd(info, QString());
}

bool JizdySluzebni(TrppInfo &info) {
    // Leaves private trips out; JizdySoukrome asks for the opposite value of the same field.
    return SeznamJizd(info, QStringLiteral("(t1.Soukrome=FALSE)"));
}

bool JizdySoukrome(TrppInfo &info) {
    return SeznamJizd(info, QStringLiteral("(t1.Soukrome=TRUE)"));
}

bool KontrolaJizd(TrppInfo &info) {
    TTable &jizdy = KancelarTabulka(TKancelarTabulka::Jizdy);
    // Lives until the function returns, so the check runs over the table without its filter.
    const TVsechnyZaznamy vsechny(jizdy, false);
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query)
        return false;
    // Every trip the table shows is checked and every finding listed: the print range is a
    // condition on the trips' fields, which the error table does not have.
    const QString tabulka = TempTablePath();
    // Created before the check, which writes its findings into this table.
    CreateTabulkaChyb(tabulka);
    TKancelarSestavyProvider &kancelar = KancelarSestavyProvider();
    // KontrolaJizdy receives only the two lists and no record, while the second function is given
    // the record and supplies the fields that identify the trip in the error table.
    ZapisKontrolyZaznamu(
        jizdy, tabulka, PripravaDatText(),
        [&kancelar](TCheckList &chyby, TCheckList &varovani) { kancelar.KontrolaJizdy(chyby, varovani); },
        [](const TDataSet &d) {
            TZaznamKontroly z;
            // The error table has general fields, so a trip is identified by its date, with the
            // vehicle as Doklad and the driver as DokladS.
            z.Datum = d.FieldByName(QStringLiteral("Datum"))->AsDateTime();
            z.Doklad = d.FieldByName(QStringLiteral("Vozidlo"))->AsString();
            z.DokladS = d.FieldByName(QStringLiteral("Ridic"))->AsString();
            return z;
        });
    return OtevriVysledek(info, *query, QStringLiteral("SELECT * FROM ") + StrToSQL(tabulka));
}
