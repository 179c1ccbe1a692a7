// Report type 20001: the quick overview of the open unit at a date, one row of a work table with
// the open receivables and payables, the cash and bank movements and the cash takings of the day,
// the month and the year.

#include "reports/ReportPreparation.h"

#include "accounting/DmC.h"
#include "lib/FTable.h"
#include "lib/NumberUtils.h"
#include "lib/SqlTexts.h"
#include "lib/TextUtils.h"
#include "platform/core/Formatting.h"
#include "platform/db/TDataSource.h"
#include "registers/DmL.h"
#include "reports/ReportLookups.h"
#include "reports/ReportRec.h"
#include "reports/ReportRun.h"
#include "reports/ReportTypes.h"
#include "system/FolderLayout.h"

#include <QtCore/QDate>

#include <array>

namespace {

// The columns of the work table in their order; the last two are DatumDo and dnyBlizSpl.
constexpr std::array<const char *, 26> kSloupce = {
    "pohCelkem",    "pohPoSpl",      "pohSplBrzy",   "zavCelkem",     "zavPoSpl",     "zavSplBrzy",
    "poklVyd",      "poklPrij",      "poklValVyd",   "poklValPrij",   "bankaVyd",     "bankaPrij",
    "bankaDevVyd",  "bankaDevPrij",  "obrDPoklPrij", "obrDFakPrij",   "obrDZFakPrij", "obrDPFFakPrij",
    "obrMPoklPrij", "obrMFakPrij",   "obrMZFakPrij", "obrMPFFakPrij", "obrRPoklPrij", "obrRFakPrij",
    "obrRZFakPrij", "obrRPFFakPrij",
};

// The fields of the one row of the SELECT as floats (Null 0), rounded to four places.
std::vector<double> Hodnoty(const QString &sql) {
    std::vector<double> values;
    TQuery q;
    q.SQL().SetText(sql);
    q.Open();
    for (TField *field : q.Fields())
        values.push_back(q.Eof() || field->IsNull() ? 0.0 : double(RoundEx(-4, field->AsFloat())));
    return values;
}

double Hodnota(const QString &sql) {
    const std::vector<double> values = Hodnoty(sql);
    return values.empty() ? 0.0 : values.front();
}

QString FirmaText(TdmL &l, const char *field) {
    return l.taFirma->FieldByName(QString::fromLatin1(field))->AsString().trimmed();
}

} // namespace

bool RychlyPrehled(TrppInfo &info) {
    TdmL *l = dmL();
    TdmC *c = dmC();
    if (!l || !c)
        return false;

    // 1. the work table
    const QString tabulka = TempTablePath();
    QStringList sloupce;
    for (const char *name : kSloupce)
        sloupce << QString::fromLatin1(name) + QStringLiteral(" FLOAT(12,2)");
    sloupce << QStringLiteral("DatumDo DATE") << QStringLiteral("dnyBlizSpl CHARACTER (10)");
    CreateTempTable(tabulka, QStringLiteral("CREATE TABLE ") + StrToSQL(tabulka) + QStringLiteral(" (") +
                                 sloupce.join(QStringLiteral(", ")) + u')');

    // 2. the date
    const TDateTime d = info.DatumDo.value() != 0 ? info.DatumDo : TDateTime::today();
    const QDate den = d.toDate();

    // 3. the run's query
    TAuxQuery *aux = CreateAuxQuery(info);
    if (!aux)
        return false;

    // 4., 5. the caption and the range
    info.Selection = QStringLiteral("Všechny záznamy") + QStringLiteral("\r\n") +
                     QStringLiteral("k %1").arg(FormatDateTime(QStringLiteral("ddddd"), d));
    const QString rozsah = ApplyRppRange(info, aux);

    const int blizkaSplat = l->taFirma->FieldByName(QStringLiteral("BlizkaSplat"))->AsInteger();
    const QString mena = StrToSQL(FirmaText(*l, "Mena"));
    const QString druhPS = StrToSQL(FirmaText(*l, "DruhPS"));
    const bool podvojne = IsPodvojneUcetnictvi(TdmL::TypOrganizace());
    const QString datum = DateToSQL(d);
    const QString pz = SQLTableName(c->taPZ);
    const QString pokladna = SQLTableName(c->taPokladna);
    const QString doklady = SQLTableName(l->taDoklRady);

    std::array<double, kSloupce.size()> hodnoty{};

    // 6. receivables and payables: what is left to pay, also of the payments that a year-end
    // moved to UhrazenoDriveVlastni; each sum on its own, so a column without any value counts 0.
    const QString neuhrazene = QStringLiteral("((StavUhrad = 'N') or (StavUhrad = 'C'))");
    auto zbyva = [&](const QString &condition) {
        const std::vector<double> sumy = Hodnoty(
            QStringLiteral("SELECT SUM(CelkemVlastni) AS Hodnota, SUM(ZalohyVlastni) AS Zalohy, "
                           "SUM(UhrazVlastni) AS Uhrazeno, SUM(UhrazenoDriveVlastni) AS UhrazenoDrive "
                           "FROM ") +
            pz + QStringLiteral(" t1 ") + Where(And(And(rozsah, condition), neuhrazene)));
        return double(RoundEx(-4, sumy[0] - sumy[1] - sumy[2] - sumy[3]));
    };
    const QString brzy = DateToSQL(TDateTime::fromDate(den.addDays(blizkaSplat)));
    for (const auto &[smer, prvni] : {std::pair{"P", 0}, std::pair{"V", 3}}) {
        const QString s = QStringLiteral("(SmerPlatby = '%1')").arg(QLatin1String(smer));
        const QString platne = QStringLiteral("(Stornovano = FALSE)");
        hodnoty[prvni] = zbyva(s + QStringLiteral(" and ") + platne);
        hodnoty[prvni + 1] =
            zbyva(s + QStringLiteral(" and (DatumSpl <= ") + datum + QStringLiteral(") and ") + platne);
        hodnoty[prvni + 2] =
            zbyva(s + QStringLiteral(" and (DatumSpl >= ") + datum + QStringLiteral(") and (DatumSpl <= ") +
                  brzy + QStringLiteral(") and ") + platne);
    }

    // cash desk and bank: issued, received, and of the series in another currency
    const QString sumaPokladny =
        QStringLiteral("SELECT SUM(t1.CastkaVlastni) AS Hodnota FROM ") + pokladna + QStringLiteral(" t1 ");
    const QString pokladnaMeny =
        QStringLiteral("LEFT OUTER JOIN ") + doklady + QStringLiteral(" tD ON (t1.DoklRada = tD.Rada) ");
    const QString sumaBanky =
        QStringLiteral("SELECT SUM(t1.CastkaVlastni) AS Hodnota FROM ") + SQLTableName(c->taBankaP) +
        QStringLiteral(" t1 LEFT OUTER JOIN ") + SQLTableName(c->taBanka) +
        QStringLiteral(" tB ON (t1.DoklRada = tB.DoklRada) and (t1.DoklCislo = tB.DoklCislo) ");
    const QString bankaMeny =
        QStringLiteral("LEFT OUTER JOIN ") + doklady + QStringLiteral(" tD ON (tB.DoklRada = tD.Rada) ");
    const QString jinaMena = QStringLiteral("(tD.Mena <> ") + mena + u')';
    for (const auto &[smer, vydej] : {std::pair{"V", true}, std::pair{"P", false}}) {
        const QString s = QStringLiteral("(t1.SmerPlatby = '%1')").arg(QLatin1String(smer));
        const int k = vydej ? 0 : 1;
        hodnoty[6 + k] = Hodnota(sumaPokladny + Where(And(rozsah, s)));
        hodnoty[8 + k] =
            Hodnota(sumaPokladny + pokladnaMeny + Where(And(rozsah, s + QStringLiteral(" and ") + jinaMena)));
        hodnoty[10 + k] = Hodnota(sumaBanky + Where(And(rozsah, s)));
        hodnoty[12 + k] =
            Hodnota(sumaBanky + bankaMeny + Where(And(rozsah, s + QStringLiteral(" and ") + jinaMena)));
    }

    // cash takings of the day, the month and the year up to the date: no opening documents, no
    // columns of type X (books without double entry) and no payments of receivables
    QString prijmy = QStringLiteral("(t1.SmerPlatby = 'P') and ((t1.Druh <> ") + druhPS +
                     QStringLiteral(") or (t1.Druh = ''))");
    if (!podvojne)
        prijmy += QStringLiteral(" and (tS.Typ <> 'X')");
    prijmy += QStringLiteral(" and NOT EXISTS (SELECT tF.DokladS FROM ") + pz +
              QStringLiteral(" tF WHERE t1.DokladS = tF.DokladS)");
    const QString obratSelect =
        sumaPokladny + (podvojne ? QString()
                                 : QStringLiteral("LEFT OUTER JOIN ") + SQLTableName(l->taSloupce) +
                                       QStringLiteral(" tS ON (t1.Sloupec = tS.Sloupec) "));
    const QString rok = QStringLiteral("(EXTRACT(YEAR FROM t1.KdyUcPripad) = %1)").arg(den.year());
    const QString mesic = QStringLiteral("(EXTRACT(MONTH FROM t1.KdyUcPripad) = %1)").arg(den.month());
    const QString doDne = QStringLiteral("(t1.KdyUcPripad <= ") + datum + u')';
    const QString obdobi[] = {
        QStringLiteral("(t1.KdyUcPripad = ") + datum + u')',
        rok + QStringLiteral(" and ") + mesic + QStringLiteral(" and ") + doDne,
        rok + QStringLiteral(" and ") + doDne,
    };
    for (int i = 0; i < 3; ++i)
        hodnoty[14 + 4 * i] = Hodnota(obratSelect + Where(And(And(rozsah, obdobi[i]), prijmy)));

    // 7., 8. the row
    const QString dny = PocetDnuText(blizkaSplat);
    QStringList values;
    for (double value : hodnoty)
        values << FormatFloatDot(QStringLiteral("0.0000"), value);
    values << DateToSQL(d) << StrToSQL(dny);
    {
        TQuery insert;
        ExecSqlText(insert, QStringLiteral("INSERT INTO ") + StrToSQL(tabulka) + QStringLiteral(" VALUES(") +
                                values.join(QStringLiteral(", ")) + u')');
    }

    // 9. the run's data
    aux->SQL().SetText(QStringLiteral("SELECT * FROM ") + StrToSQL(tabulka));
    const bool opened = aux->OpenChecked();
    info.DataSet = aux;
    AuxDataSource().SetDataSet(aux);
    info.Report->PrevezmiFormaty(*aux);
    info.DataSetNames << aux->objectName();
    info.Report->AfterLoadedHook = &FillLogoAndLabels;
    return opened;
}
