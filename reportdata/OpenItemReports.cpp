#include "reportdata/OpenItemReports.h"

#include "lib/SqlTexts.h"
#include "reportdata/OpenItemLedger.h"
#include "reportdata/ReportDataFrame.h"
#include "reports/ReportPreparation.h"
#include "reports/ReportRec.h"
#include "reports/ReportTypes.h"

#include <QtCore/QFileInfo>

bool SaldokontoPodleUctu(TrppInfo &info) {
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query)
        return false;
    const QString &zdroj = info.Report->SourceName;
    const bool otevrene = zdroj == u"SldNU" || zdroj == u"SldNUS";
    const QFileInfo tabulka(TempTablePath());
    TSaldokontoVyber().NevyrovnaneDoTabulky(tabulka.fileName(), tabulka.absolutePath(), !otevrene,
                                            info.DatumOd, info.DatumDo);
    query->SQL().SetText(QStringLiteral("SELECT * FROM ") + StrToSQL(tabulka.absoluteFilePath()));
    query->Open();
    ZaregistrujVysledek(info, *query);
    return true;
}

bool SaldokontoPodleFirem(TrppInfo &info) {
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query)
        return false;
    const QString &zdroj = info.Report->SourceName;
    const bool otevrene = zdroj == u"SldNF" || zdroj == u"SldNFS";
    const QFileInfo polozky(TempTablePath(QStringLiteral("m.DB")));
    TSaldokontoVyber().PolozkyDoTabulky(polozky.fileName(), polozky.absolutePath(), info.DatumOd,
                                        info.DatumDo);
    const QString vyrovnane = TempTablePath(QStringLiteral("vf.DB"));
    const QString p = StrToSQL(polozky.absoluteFilePath());
    CreateTableFromSQL(
        QString(), vyrovnane,
        QStringLiteral("SELECT Firma, ParZnak, SUM(CelkemMD) AS CelkemMD, SUM(CelkemD) AS CelkemD FROM ") +
            p +
            QStringLiteral(" GROUP BY Firma, ParZnak HAVING ((SUM(CelkemMD) - SUM(CelkemD)) < 0.001) "
                           "AND ((SUM(CelkemMD) - SUM(CelkemD)) > -0.001) ORDER BY Firma, ParZnak"));
    // A blank mark (or partner) pairs with the other blank ones, as the grouping put them together.
    const auto stejne = [](const char *pole) {
        return QStringLiteral("((tS.%1 = tV.%1) OR ((tS.%1 = '') AND (tV.%1 = '')))")
            .arg(QLatin1String(pole));
    };
    return OtevriVysledek(
        info, *query,
        QStringLiteral("SELECT * FROM ") + p + QStringLiteral(" tS WHERE ") +
            (otevrene ? QStringLiteral("NOT ") : QString()) + QStringLiteral("EXISTS (SELECT * FROM ") +
            StrToSQL(vyrovnane) + QStringLiteral(" tV WHERE ") + stejne("ParZnak") + QStringLiteral(" AND ") +
            stejne("Firma") + QStringLiteral(") ORDER BY Firma, ParZnak, KdyUcPripad, Doklad"));
}
