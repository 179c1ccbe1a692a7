// Page 1 of the quick overview of the sample firm at 15 March 2024: its receivables and
// payables, cash desk and bank statements, previewed through the report run of the shipped
// definition and written through the engine's PNG export.

#include "ShotUnit.h"

#include "lib/LibReportFunctions.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "reports/ReportFunctionsSystem.h"
#include "reports/ReportGroup.h"
#include "reports/ReportOutput.h"
#include "reports/ReportRec.h"
#include "reports/ReportsSetup.h"
#include "system/Firmy.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cstdio>

namespace {

// The result is false in every case, so a caller can print the reason and leave in one return
// statement.
bool overviewFailed(const QString &why) {
    std::printf("FAILED quick-overview.png: %s\n", qPrintable(why));
    return false;
}

// The firm's logo: an oak-brown plate with its initials.
void SaveLogo(const QString &path) {
    // RGB32 has no transparency, so the fill covers the whole plate. The painter must be ended
    // before the image is saved, and the format is named in save() so that it does not depend on
    // the suffix of the path.
    QImage logo(240, 176, QImage::Format_RGB32);
    logo.fill(QColor(0x8b, 0x5a, 0x2b));
    QPainter painter(&logo);
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("Liberation Serif"), 64, QFont::Bold));
    painter.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("TD"));
    painter.end();
    logo.save(path, "BMP");
}

} // namespace

// The numbers of the overview come from rows stored here and chosen around one day, 15.3.2024,
// which is also passed to the report. The order is firm details, unit, settings and rows, opening,
// logo, module, registrations, and last the search for the definition and the picture. A failed
// opening or connection, or a missing definition, ends the run with false.
bool SaveQuickOverview(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    TShotFirm sample(makeGlobalFolders);
    // The details are filled in before MakeUnit and Open, so that the unit is made from a firm
    // that already has its address.
    sample.Firma().Ulice = QStringLiteral("Lesní");
    sample.Firma().CisloPopisne = QStringLiteral("14");
    sample.Firma().PSC = QStringLiteral("56601");
    sample.Firma().Misto = QStringLiteral("Vysoké Mýto");
    const QString unit = sample.MakeUnit();
    const QString cs = ShotPrepareModuleC(unit);
    {
        // The block closes the settings table before the unit is opened. ShotEditSettings leaves
        // its record in editing, and without Post the two values would be lost.
        TTable settings;
        ShotEditSettings(settings, sample.S());
        settings.FieldByName(QStringLiteral("BlizkaSplat"))->SetAsInteger(7);
        // This is the kind used by the first cash row, P0001 with 15000: the two texts have to
        // stay equal for the row to be taken as the opening balance.
        settings.FieldByName(QStringLiteral("DruhPS"))->SetAsString(QStringLiteral("PS"));
        settings.Post();
    }
    ShotRows(sample.S(), "LDOKLADY.DB", {"Rada", "Agenda", "Nazev", "Mena"},
             {{"P", "P", "Pokladna", "CZK"},
              {"PE", "P", "Pokladna v eurech", "EUR"},
              {"B", "B", "Běžný účet", "CZK"},
              {"FAV", "PZ", "Vydané faktury", "CZK"},
              {"FAP", "PZ", "Přijaté faktury", "CZK"}});
    // Against 15.3.2024 two documents are past due (29.2. and 5.3.), two fall due within seven
    // days (18.3. and 20.3.) and one later (12.4.). Partly settled are FAV0011, with 18900 - 5000
    // = 13900 left, and FAP0007, with 41250 - 20000 = 21250 left.
    ShotRows(cs, "CPZ.DB",
             {"DoklSRada", "DoklSCislo", "DokladS", "SmerPlatby", "Text", "CelkemVlastni", "ZalohyVlastni",
              "UhrazVlastni", "StavUhrad", "DatumSpl", "Stornovano"},
             {{"FAV", "0011", "FAV0011", "P", "Jídelní stůl", "18900", "5000", "", "C", "29.2.2024", "F"},
              {"FAV", "0012", "FAV0012", "P", "Skříň do předsíně", "24600", "", "", "N", "20.3.2024", "F"},
              {"FAV", "0013", "FAV0013", "P", "Oprava židlí", "3200", "", "", "N", "12.4.2024", "F"},
              {"FAP", "0007", "FAP0007", "V", "Dubová prkna", "41250", "", "20000", "C", "18.3.2024", "F"},
              {"FAP", "0008", "FAP0008", "V", "Lak a barvy", "2740", "", "", "N", "5.3.2024", "F"}});
    // Desk P holds 15000 + 4600 - 1860.5 + 2300 = 20039.5 before 15.3. and, after 3450 in and 186
    // out on that day, 23303.5. Desk PE has one receipt of 1250 in CastkaVlastni, so the two desks
    // can be told apart.
    ShotRows(cs, "CPOKL.DB",
             {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "Text", "Druh",
              "CastkaVlastni", "SmerPlatby", "Sloupec"},
             {{"P", "0001", "P0001", "1.1.2024", "1.1.2024", "Počáteční stav", "PS", "15000", "P", "01"},
              {"P", "0002", "P0002", "12.2.2024", "12.2.2024", "Tržba za police", "TRZ", "4600", "P", "01"},
              {"P", "0003", "P0003", "4.3.2024", "4.3.2024", "Nákup spojovacího materiálu", "MAT", "1860.5",
               "V", "02"},
              {"P", "0004", "P0004", "11.3.2024", "11.3.2024", "Tržba za věšák", "TRZ", "2300", "P", "01"},
              {"P", "0005", "P0005", "15.3.2024", "15.3.2024", "Tržba za stoličky", "TRZ", "3450", "P", "01"},
              {"P", "0006", "P0006", "15.3.2024", "15.3.2024", "Poštovné", "POS", "186", "V", "04"},
              {"PE", "0001", "PE0001", "14.3.2024", "14.3.2024", "Tržba od zahraničního hosta", "TRZ", "1250",
               "P", "01"}});
    ShotRows(cs, "CBANKA.DB", {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno"},
             {{"B", "0003", "B0003", "15.3.2024"}});
    // The items belong to statement B0003 through DoklRada and DoklCislo. Together they give 12500
    // - 8000 + 5000 = 9500.
    ShotRows(cs, "CBANKAP.DB",
             {"DoklRada", "DoklCislo", "Klic", "Text", "CastkaVlastni", "SmerPlatby", "KdyUcPripad"},
             {{"B", "0003", "1", "Úhrada FAV0010", "12500", "P", "15.3.2024"},
              {"B", "0003", "2", "Nájem dílny", "8000", "V", "15.3.2024"},
              {"B", "0003", "3", "Záloha na FAV0011", "5000", "P", "15.3.2024"}});
    if (!sample.Open())
        return false;
    // The logo has to lie at the path the firm gives before the report page is made.
    SaveLogo(sample.Firma().GetLogoFile());
    if (!ShotConnectModuleC(unit, "quick-overview.png"))
        return false;
    // Reports and both sets of functions are registered before the groups are filled and the
    // definition is run, so that its expressions can find the functions they call.
    RegisterReports();
    RegisterLibReportFunctions();
    RegisterSystemReportFunctions();
    FillReportGroups();
    // The definition is found by its group and its exact title, accents included. The pointer is
    // borrowed: the group keeps ownership, so the groups must not be refilled before the picture
    // is made. A missing list, a missing group and a missing title all leave it null and end in
    // the same message below.
    TReportRec *definice = nullptr;
    if (const TReportGroup *group =
            ReportGroups() ? ReportGroups()->FindGroup(QStringLiteral("Ucetnictvi")) : nullptr)
        for (const auto &rec : group->Definitions())
            if (rec->GetNazev() == QStringLiteral("Rychlý přehled"))
                definice = rec.get();
    if (!definice)
        return overviewFailed(QStringLiteral("no shipped definition"));
    // The values are matched by position, and the fifth is the day of the overview. Moving it
    // means choosing new dates for the rows above, or the due and daily figures change.
    return ShotReportPage(*definice, {0, QString(), 1, QString(), QStringLiteral("15.3.2024"), 0},
                          out + QStringLiteral("/quick-overview.png"));
}
