// Page 1 of a balance statement of the sample firm: its rows computed over the stored figures of
// a small chart, then previewed through the report run of its shipped definition and written
// through the engine's PNG export.

#include "ShotUnit.h"

#include "accounting/WorkingChart.h"
#include "lib/LibReportFunctions.h"
#include "reports/ReportFunctionsSystem.h"
#include "reports/ReportGroup.h"
#include "reports/ReportOutput.h"
#include "reports/ReportRec.h"
#include "reports/ReportsSetup.h"
#include "reports/StatementComputation.h"
#include "reports/VykazyDesc.h"

#include <cstdio>

namespace {

// Returns false so that a failing step can print its reason and leave the caller in one statement.
bool statementFailed(const QString &why) {
    std::printf("FAILED statement-form.png: %s\n", qPrintable(why));
    return false;
}

} // namespace

// Here the statement has to be computed before its report is run, and any failure on the way ends
// without a picture. Module C is not needed, as the rows go only into tables of module L.
bool SaveStatementForm(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    TShotFirm sample(makeGlobalFolders);
    sample.MakeUnit();
    ShotRows(sample.S(), "LROZVRH.DB", {"Ucet", "Nazev", "TypUctu", "PSMD", "PSD"},
             {{"211", "Pokladna", "A", "18450", ""},
              {"221", "Bankovní účty", "A", "264310.5", ""},
              {"311", "Odběratelé", "A", "96800", "12400"},
              {"314", "Poskytnuté zálohy", "A", "15000", ""}});
    // Vzorec refers to other rows with R and to accounts with U, and totals stand above their
    // parts, so row 1 depends on rows 2 and 5 further down. MinulaHodnota is typed in to agree
    // with the formulas: 78900 + 10000 = 88900, 20150 + 192150 = 212300, and together 301200.
    ShotRows(sample.S(), "LALGORIT.DB",
             {"VykazId", "Radek", "Spec", "Oznaceni", "Text", "Vzorec", "MinulaHodnota", "Tisk"},
             {{"RP2", "1", "", "", "AKTIVA CELKEM", "R2 + R5", "301200", "T"},
              {"RP2", "2", "", "A.", "Pohledávky", "R3 + R4", "88900", "T"},
              {"RP2", "3", "", "A.I.", "Odběratelé", "U311", "78900", "T"},
              {"RP2", "4", "", "A.II.", "Poskytnuté zálohy", "U314", "10000", "T"},
              {"RP2", "5", "", "B.", "Krátkodobý finanční majetek", "R6 + R7", "212300", "T"},
              {"RP2", "6", "", "B.I.", "Peníze", "U211", "20150", "T"},
              {"RP2", "7", "", "B.II.", "Účty v bankách", "U221", "192150", "T"}});
    if (!sample.Open())
        return false;
    RegisterReports();
    RegisterLibReportFunctions();
    RegisterSystemReportFunctions();
    std::unique_ptr<TPracovniRozvrh> stavy = PripravPracovniRozvrh(true, QString(), TDateTime(), TDateTime());
    // Without the working chart there are no account figures to compute from, so the null case
    // ends here before it is dereferenced.
    if (!stavy)
        return statementFailed(QStringLiteral("no account states"));
    std::unique_ptr<TVykazyDesc> katalog = StandardVykazyDesc();
    QString klic;
    QString zprava;
    // zprava is what gets printed when the computation fails.
    if (!ComputeVykaz(*stavy, QStringLiteral("RP2"), false, klic, zprava, *katalog))
        return statementFailed(zprava);
    FillReportGroups();
    // The title to look for is taken from the same catalogue that served the computation, so no
    // name is repeated here. The loop does not stop at a match; with two equal names the last one
    // would be used.
    TReportRec *definice = nullptr;
    if (const TReportGroup *group =
            ReportGroups() ? ReportGroups()->FindGroup(QStringLiteral("Vykazy")) : nullptr)
        for (const auto &rec : group->Definitions())
            if (rec->GetNazev() == katalog->GetNazev(QStringLiteral("RP2")))
                definice = rec.get();
    if (!definice)
        return statementFailed(QStringLiteral("no shipped definition"));
    // The dates cover the whole year 2024, unlike the single months of the other report pictures.
    return ShotReportPage(*definice,
                          {0, QString(), 1, QStringLiteral("1.1.2024"), QStringLiteral("31.12.2024"), 0},
                          out + QStringLiteral("/statement-form.png"));
}
