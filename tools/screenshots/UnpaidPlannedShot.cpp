// Page 1 of a household's unpaid planned income and expenses, previewed through the report run of
// the shipped definition "Neuhrazené" and written through the engine's PNG export.

#include "ShotUnit.h"

#include "lib/LibReportFunctions.h"
#include "reportdata/ReportDataSetup.h"
#include "reports/ReportFunctionsSystem.h"
#include "reports/ReportGroup.h"
#include "reports/ReportOutput.h"
#include "reports/ReportRec.h"
#include "reports/ReportsSetup.h"
#include "system/Firmy.h"

#include <cstdio>

// Builds a household with four planned documents, finds one report definition by name and renders
// it to a PNG. The unit must be made first, because the table folders derive from it, and the rows
// go in before the unit and its module are opened. The report groups are then filled and searched.
// A failed open, connection or lookup returns false before anything is rendered.
bool SaveUnpaidPlanned(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    TShotFirm sample(makeGlobalFolders);
    sample.Firma().TypOrganizace = QStringLiteral("H");
    sample.Firma().Oznaceni = QStringLiteral("Novákovi 2024");
    sample.Firma().Nazev = QStringLiteral("Domácnost Novákových");
    sample.Firma().Adresar = QStringLiteral("novakovi");
    const QString unit = sample.MakeUnit();
    const QString s = sample.S(), cs = ShotPrepareModuleC(unit);
    ShotRows(s, "LDOKLADY.DB", {"Rada", "Nazev", "Agenda", "Mena"}, {{"PL", "Plánované", "PZ", "CZK"}});
    // The rows cover three payment states: N with nothing paid, C with 900 of 1840 paid, so 940
    // remains, and U with 2100 of 2100 paid and UhrazenoVse set to T.
    ShotRows(cs, "CPZ.DB",
             {"DoklSRada", "DoklSCislo", "DokladS", "KdyVystaveno", "DatumSpl", "Text", "SmerPlatby", "Mena",
              "Celkem", "CelkemVlastni", "Uhrazeno", "UhrazVlastni", "StavUhrad", "Stornovano",
              "UhrazenoVse"},
             {{"PL", "0001", "PL0001", "1.3.2024", "15.3.2024", "Nájem za březen", "V", "CZK", "12500",
               "12500", "0", "0", "N", "F", "F"},
              {"PL", "0002", "PL0002", "2.3.2024", "20.3.2024", "Elektřina", "V", "CZK", "1840", "1840",
               "900", "900", "C", "F", "F"},
              {"PL", "0003", "PL0003", "4.3.2024", "31.3.2024", "Vrácení zálohy", "P", "CZK", "3000", "3000",
               "0", "0", "N", "F", "F"},
              {"PL", "0004", "PL0004", "5.3.2024", "10.3.2024", "Pojištění", "V", "CZK", "2100", "2100",
               "2100", "2100", "U", "F", "T"}});
    if (!sample.Open())
        return false;
    if (!ShotConnectModuleC(unit, "unpaid-planned.png"))
        return false;
    // The registrations and the filling of the groups must precede the lookup below, which reads
    // those groups.
    RegisterReports();
    RegisterReportData();
    RegisterLibReportFunctions();
    RegisterSystemReportFunctions();
    FillReportGroups();
    // Borrowed from the group, which keeps ownership. It stays null when the groups, this group or
    // the name is absent, and the last match wins because the loop has no break.
    TReportRec *definice = nullptr;
    if (const TReportGroup *group =
            ReportGroups() ? ReportGroups()->FindGroup(QStringLiteral("PohledavkyZavazky")) : nullptr)
        for (const auto &rec : group->Definitions())
            if (rec->GetNazev() == QStringLiteral("Neuhrazené"))
                definice = rec.get();
    if (!definice) {
        std::printf("FAILED unpaid-planned.png: no shipped definition\n");
        return false;
    }
    return ShotReportPage(*definice, {0, QString(), 1, QString(), QString(), 0},
                          out + QStringLiteral("/unpaid-planned.png"));
}
