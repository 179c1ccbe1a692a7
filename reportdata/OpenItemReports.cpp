/*
 * Prepares the two open-item reports: the report's source name decides between open and settled
 * groups, the ledger builder writes the rows to a temporary table, and a query over that table
 * becomes the run's result. False is returned when no query was created or the build was
 * cancelled.
 */
#include "reportdata/OpenItemReports.h"

#include "lib/SqlTexts.h"
#include "reportdata/OpenItemLedger.h"
#include "reportdata/ReportDataFrame.h"
#include "reports/ReportPreparation.h"
#include "reports/ReportRec.h"
#include "reports/ReportRun.h"
#include "reports/ReportTypes.h"

#include <QtCore/QFileInfo>

bool SaldokontoPodleUctu(TrppInfo &info) {
    TAuxQuery *query = CreateAuxQuery(info);
    if (!query)
        return false;
    const QString &zdroj = info.Report->SourceName;
    const bool otevrene = zdroj == u"SldNU" || zdroj == u"SldNUS";
    // The path is split because the builder takes name and folder apart; the query below joins
    // them again.
    const QFileInfo tabulka(TempTablePath());
    if (!NevyrovnaneDoTabulky(tabulka.fileName(), tabulka.absolutePath(), !otevrene, info))
        return false;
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
    // The item table is kept apart from the selection, since the groups here are by partner and
    // not by account.
    const QString polozky = TempTablePath(QStringLiteral("m.DB"));
    if (!SaldokontoPolozky(info, polozky))
        return false;
    // The partner's groups found in one pass over the items, not by a query per item.
    const QString vybrane = TempTablePath();
    VyberSkupin(polozky, vybrane, QStringLiteral("Firma"), !otevrene);
    return OtevriVysledek(info, *query,
                          QStringLiteral("SELECT * FROM ") + StrToSQL(vybrane) +
                              QStringLiteral(" ORDER BY Firma, ParZnak, KdyUcPripad, Doklad"));
}
