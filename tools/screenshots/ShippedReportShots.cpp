// Page 1 of shipped definitions previewed through the report run over a sample firm for
// March 2024: the open items and the general ledger of a double-entry firm, and the record check
// of a single-entry firm's cash documents.

#include "ShotUnit.h"

#include "lib/LibReportFunctions.h"
#include "reportdata/ReportDataSetup.h"
#include "reports/ReportFunctionsSystem.h"
#include "reports/ReportGroup.h"
#include "reports/ReportOutput.h"
#include "reports/ReportRec.h"
#include "reports/ReportsSetup.h"
#include "system/Firmy.h"

#include <QtCore/QFileInfo>

#include <cstdio>

namespace {

// The definition of that name in a group of the folder path; groups sharing a folder hold the
// same definitions.
TReportRec *Najdi(const TReportGroup &group, const QString &path, const QString &nazev) {
    // Only the children are compared with the path, so definitions held directly by the group
    // passed in first are not considered. A group with the right path but without the name does
    // not end the search, which goes on below it and then through its siblings.
    for (const auto &child : group.Groups()) {
        if (child->Path() == path)
            for (const auto &rec : child->Definitions())
                if (rec->GetNazev() == nazev)
                    return rec.get();
        if (TReportRec *found = Najdi(*child, path, nazev))
            return found;
    }
    // Reached at every level whose subtree has no match; the caller at the level above then tries
    // its next child.
    return nullptr;
}

// Previews the shipped definition of that name in the group (folder names below "Ucetnictvi"
// joined by "/") and
// writes its first page as the picture.
bool ShippedPage(const QString &unit, const char *skupina, const char *nazev, const QString &path) {
    // The unit must already be open, since module C is connected to it here. The failure message
    // gets the bare file name, while the messages further down print the whole path; the temporary
    // behind qPrintable() lives until the call returns.
    if (!ShotConnectModuleC(unit, qPrintable(QFileInfo(path).fileName())))
        return false;
    RegisterReports();
    RegisterReportData();
    RegisterLibReportFunctions();
    RegisterSystemReportFunctions();
    FillReportGroups();
    // The path is put together from the fixed first folder and the group, so "Pokladna/Kontroly"
    // is looked up as "Ucetnictvi/Pokladna/Kontroly". The name is decoded as UTF-8 because it
    // holds Czech letters.
    TReportRec *definice =
        ReportGroups() ? Najdi(*ReportGroups(), QStringLiteral("Ucetnictvi/") + QLatin1String(skupina),
                               QString::fromUtf8(nazev))
                       : nullptr;
    if (!definice) {
        std::printf("FAILED %s: no shipped definition\n", qPrintable(path));
        return false;
    }
    // The two dates span the whole of March 2024, and the sample rows of both firms are dated
    // within it.
    return ShotReportPage(
        *definice, {0, QString(), 1, QStringLiteral("1.3.2024"), QStringLiteral("31.3.2024"), 0}, path);
}

} // namespace

// A double-entry firm's March: invoices, their payments and a purchase, with pairing marks.
static bool DoubleEntryPage(const QString &out, void (*makeGlobalFolders)(const QString &root),
                            const char *skupina, const char *nazev, const char *obrazek) {
    // Stays alive until ShippedPage() has returned, so the unit is open for the whole report run
    // and is closed only afterwards by the destructor.
    TShotFirm sample(makeGlobalFolders);
    sample.Firma().TypOrganizace = QStringLiteral("P");
    sample.Firma().Nazev = QStringLiteral("Truhlářství Dub s.r.o.");
    const QString unit = sample.MakeUnit();
    const QString s = sample.S(), cs = ShotPrepareModuleC(unit);
    // Each account used by the journal rows below has its row here. 311100 is split into SU 311
    // and AU 100, while the plain 311 has an empty AU.
    ShotRows(s, "LROZVRH.DB", {"Ucet", "SU", "AU", "Nazev", "TypUctu", "Saldokontni"},
             {{"311", "311", "", "Odběratelé", "A", "T"},
              {"311100", "311", "100", "Odběratelé tuzemští", "A", "T"},
              {"321", "321", "", "Dodavatelé", "P", "T"},
              {"221", "221", "", "Bankovní účty", "A", "F"},
              {"501", "501", "", "Spotřeba materiálu", "N", "F"},
              {"602", "602", "", "Tržby z prodeje služeb", "V", "F"}});
    ShotRows(s, "LADRESY.DB", {"Firma", "Nazev"},
             {{"NOVAK", "Novák a syn, s.r.o."}, {"HORN", "Hornbach spol. s r.o."}, {"KRAL", "Králová Jana"}});
    // ParZnak ties a payment to its invoice. FV/0001 is settled (12500 - 12500 = 0), FV/0003 keeps
    // 18900 - 9000 = 9900 open, and FV/0002 with 878.75 and FP/0001 with 1860.5 have no payment.
    // Account 311100 thus ends at 32278.75 - 21500 = 10778.75.
    ShotRows(cs, "CDENIK.DB",
             {"DoklRada", "DoklCislo", "Klic", "Doklad", "KdyUcPripad", "Text", "UcetMD", "UcetD", "ParZnak",
              "Firma", "Celkem"},
             {{"FV", "0001", "1", "FV0001", "1.3.2024", "Stoly do jídelny", "311100", "602", "FV/0001",
               "NOVAK", "12500"},
              {"FV", "0002", "1", "FV0002", "4.3.2024", "Oprava židlí", "311100", "602", "FV/0002", "KRAL",
               "878.75"},
              {"FV", "0003", "1", "FV0003", "11.3.2024", "Skříň na míru", "311100", "602", "FV/0003", "NOVAK",
               "18900"},
              {"BV", "0004", "1", "BV0004", "15.3.2024", "Úhrada FV/0001", "221", "311100", "FV/0001",
               "NOVAK", "12500"},
              {"BV", "0004", "2", "BV0004", "20.3.2024", "Záloha na FV/0003", "221", "311100", "FV/0003",
               "NOVAK", "9000"},
              {"FP", "0001", "1", "FP0001", "6.3.2024", "Spojovací materiál", "501", "321", "FP/0001", "HORN",
               "1860.5"}});
    // Opened only after the rows are written; when it fails, Open() has already printed the
    // reason.
    if (!sample.Open())
        return false;
    return ShippedPage(unit, skupina, nazev, out + u'/' + QLatin1String(obrazek));
}

// Shares its bookings with the general ledger picture, so a change to the rows in
// DoubleEntryPage() alters both pictures.
bool SaveOpenItemsReport(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    return DoubleEntryPage(out, makeGlobalFolders, "Denik/Saldokonto/Nevyrovnane",
                           "Saldokonto podle účtů – nevyrovnané", "report-open-items.png");
}

// Builds the sample firm anew instead of reusing the one of the open items, so the two pictures
// can be made in any order or alone.
bool SaveGeneralLedgerReport(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    return DoubleEntryPage(out, makeGlobalFolders, "Prehledy/HlavniKniha", "Hlavní kniha",
                           "report-general-ledger.png");
}

// Does not go through DoubleEntryPage(), because this firm has another TypOrganizace and needs
// cash documents instead of a chart and journal rows.
bool SaveCashCheckReport(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    TShotFirm sample(makeGlobalFolders);
    sample.Firma().TypOrganizace = QStringLiteral("J");
    sample.Firma().Nazev = QStringLiteral("Jan Dvořák – truhlář");
    const QString unit = sample.MakeUnit();
    const QString cs = ShotPrepareModuleC(unit);
    // The three documents differ on purpose for the check: P0001 has all its values, P0002 has an
    // empty Druh, and P0003 has amounts of 0 and is the only one with N in Uctovano.
    ShotRows(
        cs, "CPOKL.DB",
        {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "Text", "Druh", "Castka",
         "CastkaVlastni", "SmerPlatby", "Uctovano"},
        {{"P", "0001", "P0001", "1.3.2024", "1.3.2024", "Tržba za stoly", "TRZ", "12500", "12500", "P", "A"},
         {"P", "0002", "P0002", "4.3.2024", "4.3.2024", "Nákup spojovacího materiálu", "", "1860.5", "1860.5",
          "V", "A"},
         {"P", "0003", "P0003", "6.3.2024", "6.3.2024", "Oprava židlí", "TRZ", "0", "0", "P", "N"}});
    if (!sample.Open())
        return false;
    return ShippedPage(unit, "Pokladna/Kontroly", "Kontrola pokladních dokladů",
                       out + QStringLiteral("/report-cash-check.png"));
}
