// The office windows of a household: the car logbook on a vehicle with its trips, and the
// consumption book on the electricity with its readings; the car logbook report and the business
// trips of January.

#include "ShotUnit.h"

#include "forms/FormsHost.h"
#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "lib/LibReportFunctions.h"
#include "office/DmK.h"
#include "office/FormKJizdy.h"
#include "office/FormKSpotreby.h"
#include "office/OfficeSetup.h"
#include "office/OfficeWindows.h"
#include "reportdata/ReportDataSetup.h"
#include "reports/ReportFunctionsSystem.h"
#include "reports/ReportGroup.h"
#include "reports/ReportOutput.h"
#include "reports/ReportRec.h"
#include "reports/ReportsSetup.h"
#include "system/CreateTables.h"
#include "system/DataModules.h"
#include "system/SystemApp.h"

#include <QtCore/QDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QTreeWidget>

#include <cstdio>

namespace {

// Writes the driver into the firm's registers s and everything else into the office folder k. The
// totals in KAUTA and KTYPYSP are written as finished numbers, so a change to a trip or a reading
// has to be carried into them by hand.
void FillOffice(const QString &s, const QString &k) {
    ShotRows(s, "LADRESY.DB", {"Firma", "Prijmeni", "KrestniJmeno"}, {{"NOVAK", "Novák", "Jan"}});
    // The totals of A1 agree with its two trips: 320 + 350 = 670 km, which is also 48870 - 48200,
    // and the fuel comes from the second trip alone. B2 has no trips, so its start and end
    // readings are equal.
    ShotRows(
        k, "KAUTA.DB",
        {"Vozidlo", "Nazev", "SPZ", "Palivo", "PrumSpotreba", "Sazba", "PocStavKm", "KonStavTach",
         "CelkemUjeteKm", "CelkemCerpano", "Celkem", "Kategorie", "Ridic"},
        {{"A1", "Octavia", "3T4 1234", "Nafta", "5.8", "5.2", "48200", "48870", "670", "41.5", "1502.3", "O",
          "NOVAK"},
         {"B2", "Fabia", "1AB 5678", "Benzín", "6.4", "4.8", "102300", "102300", "0", "0", "0", "O", ""}});
    // The distance is one way and TamZpet marks a return, so the trip that uses this route has 2 x
    // 160 = 320 km.
    ShotRows(k, "KCESTY.DB", {"Cesta", "Odkud", "Kam", "Vzdalenost", "Ucel", "TamZpet"},
             {{"BRNO", "Olomouc", "Brno", "160", "Jednání", "T"}});
    // The odometer runs on without a gap: 48200 + 320 = 48520, where the second trip starts, and
    // 350 more give 48870. The second trip has no Cesta, refuels and ends on the next day.
    ShotRows(
        k, "KJIZDY.DB", {"Vozidlo",
                         "Klic",
                         "Ridic",
                         "Datum",
                         "CasOdjezdu",
                         "DatumPrij",
                         "CasPrijezdu",
                         "Cesta",
                         "Odkud",
                         "Kam",
                         "Ucel",
                         "Vzdalenost",
                         "PocStavTachometru",
                         "KonStavTachometru",
                         "PHM",
                         "PlacenoPHM",
                         "NahradyKm",
                         "Stravne",
                         "TamZpet",
                         "Soukrome"},
        {{"A1",      "1",   "NOVAK", "6.1.2025", "7:30", "6.1.2025", "16:45", "BRNO", "Olomouc", "Brno",
          "Jednání", "320", "48200", "48520",    "",     "",         "5.2",   "0",    "T",       "F"},
         {"A1",      "2",   "NOVAK", "14.1.2025", "8:00", "15.1.2025", "14:15", "",    "Olomouc", "Praha",
          "Školení", "350", "48520", "48870",     "41.5", "1502.3",    "5.2",   "180", "F",       "F"}});
    // The totals of EL follow from its two readings below: 145 + 130 = 275 at 5.12 is 1408, 50 +
    // 50 = 100 at 2.35 is 235, and two advances of 1800 are 3600. PoslStav and PoslStavSniz repeat
    // the last closing states.
    ShotRows(k, "KTYPYSP.DB",
             {"Spotreba", "Nazev", "Jednotka", "Sazba", "SazbaSnizena", "Pausal", "Zaloha", "PoslStav",
              "PoslStavSniz", "Celkem", "CelkemSnizena", "CelkemZalohy", "CelkemOdebrano",
              "CelkemOdebranoSniz"},
             {{"EL", "Elektřina", "kWh", "5.12", "2.35", "150", "1800", "13540", "4210", "1408", "235",
               "3600", "275", "100"},
              {"VO", "Voda", "m3", "105.5", "0", "0", "400", "618", "0", "0", "0", "0", "0", "0"}});
    // February starts from the closing states of January, 13410 and 4160.
    ShotRows(
        k, "KSPOTREB.DB",
        {"Spotreba", "Datum", "Klic", "PocStav", "KonStav", "PocStavSnizena", "KonStavSnizena", "Sazba",
         "SazbaSnizena", "Pausal", "Zaloha", "Poznamka"},
        {{"EL", "31.1.2025", "1", "13265", "13410", "4110", "4160", "5.12", "2.35", "150", "1800", "Leden"},
         {"EL", "28.2.2025", "2", "13410", "13540", "4160", "4210", "5.12", "2.35", "150", "1800", "Únor"}});
}

// Puts the office window at the top left of the workspace, chooses the tree's node and draws it.
template <class Okno>
bool Obrazek(QMainWindow &frame, Okno *okno, int uzel, const QSize &size, const QString &path) {
    // The caller passes whatever the window's accessor returns, so a window that did not open
    // arrives here as null and is reported under the picture's path.
    if (!okno) {
        std::printf("FAILED %s: the window did not open\n", qPrintable(path));
        return false;
    }
    okno->SubWindow()->move(0, 0);
    okno->SubWindow()->resize(size);
    // Choosing the node comes before fitting the columns, so the widths suit the rows that this
    // node shows.
    okno->twNavig()->setCurrentItem(okno->NodeAt(uzel));
    okno->FDBGrid1()->resizeColumnsToContents();
    const bool ok = ShotSave(&frame, path);
    okno->CloseForm();
    // Lets the closing take effect before the caller opens the next window in the same frame.
    QApplication::processEvents();
    return ok;
}

// Page 1 of a report of the car logbook of January, previewed through its shipped definition.
bool KnihaJizdSestava(const QString &nazev, const QString &path) {
    // All this is repeated on each call, twice in SaveOfficeWindows, so the registrations must
    // bear repetition. The groups are filled last and searched right after.
    RegisterReports();
    RegisterReportData();
    RegisterOffice();
    RegisterLibReportFunctions();
    RegisterSystemReportFunctions();
    FillReportGroups();
    TReportRec *definice = nullptr;
    // Either a missing group or an unmatched name leaves definice null. There is no break, so if
    // two definitions had the same name, the last would be used.
    if (const TReportGroup *group =
            ReportGroups() ? ReportGroups()->FindGroup(QStringLiteral("KnihaJizd")) : nullptr)
        for (const auto &rec : group->Definitions())
            if (rec->GetNazev() == nazev)
                definice = rec.get();
    if (!definice) {
        std::printf("FAILED %s: no shipped definition\n", qPrintable(path));
        return false;
    }
    // The period from 1 to 31 January 2025 takes in both trips written by FillOffice.
    return ShotReportPage(
        *definice, {0, QString(), 1, QStringLiteral("1.1.2025"), QStringLiteral("31.1.2025"), 0}, path);
}

} // namespace

// Draws the two windows first and prints the two reports afterwards, all over one office module,
// which stays connected until the last report is written. A failed picture makes the result false
// but does not stop the rest.
bool SaveOfficeWindows(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    TShotFirm sample(makeGlobalFolders);
    sample.Firma().TypOrganizace = QStringLiteral("H");
    sample.Firma().Nazev = QStringLiteral("Domácnost Novákových");
    sample.Firma().Adresar = QStringLiteral("novakovi-kancelar");
    const QString unit = sample.MakeUnit();
    const QString k = unit + QStringLiteral("/KDATA/S");
    // The office folder is created with its parents, then its tables, and only then can FillOffice
    // add rows to them.
    QDir().mkpath(k);
    CreateKSTables(k);
    FillOffice(sample.S(), k);
    if (!sample.Open())
        return false;
    // The new module is handed over to the application's modules, which own it from here on; dm
    // only points to it. The cast is sound because the object installed is the TdmK made in the
    // same expression.
    auto *dm =
        static_cast<TdmK *>(SystemApp().DataModules().Install(TDataModuleKind::K, std::make_unique<TdmK>()));
    QString msg;
    if (!dm->Connect(unit, unit, false, msg)) {
        std::printf("FAILED car-logbook.png: the office data do not connect: %s\n", qPrintable(msg));
        return false;
    }
    QMainWindow frame;
    ShotWorkspace(frame, QSize(1000, 800));
    // The office forms have to be known to the host before ShowKJizdy and ShowKSpotreby can open
    // them.
    RegisterOfficeForms(FormsHost());
    ShowKJizdy();
    bool ok = Obrazek(frame, fmKJizdy(), 1, QSize(990, 780), out + QStringLiteral("/car-logbook.png"));
    ShowKSpotreby();
    ok = Obrazek(frame, fmKSpotreby(), 1, QSize(900, 560), out + QStringLiteral("/consumption-book.png")) &&
         ok;
    // processEvents alone does not carry out deletions put off with deleteLater, so they are sent
    // explicitly. The round is repeated because a deletion can itself put off others. The closed
    // windows are thus gone before the workspace is released.
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The reports below need no workspace, and the frame must not stay registered with the host
    // beyond its life.
    FormsHost().SetWorkspace(nullptr);
    ok =
        KnihaJizdSestava(QStringLiteral("Kniha jízd"), out + QStringLiteral("/car-logbook-report.png")) && ok;
    ok = KnihaJizdSestava(QStringLiteral("Služební jízdy"), out + QStringLiteral("/report-trips.png")) && ok;
    dm->Disconnect();
    return ok;
}
