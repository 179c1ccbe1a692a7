// Page 1 of a household's money journal by columns for March 2024: cash, the main bank account,
// income and expenses of its groups, previewed through the report run of the shipped definition
// and written through the engine's PNG export.

#include "ShotUnit.h"

#include "lib/LibReportFunctions.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "reportdata/ReportDataSetup.h"
#include "reports/ReportFunctionsSystem.h"
#include "reports/ReportGroup.h"
#include "reports/ReportOutput.h"
#include "reports/ReportRec.h"
#include "reports/ReportsSetup.h"
#include "system/Firmy.h"

#include <cstdio>

// Fills a household with eight journal rows for March, finds the definition of the journal by its
// group and name, and hands it to the page export with the month as its period. The firm's record
// comes before MakeUnit, the tables before Open, and module C is connected before the report reads
// it. The report functions and data are registered before the groups are filled and searched. Any
// failure on the way returns false with no picture.
bool SaveMoneyJournal(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    TShotFirm sample(makeGlobalFolders);
    sample.Firma().TypOrganizace = QStringLiteral("H");
    sample.Firma().Oznaceni = QStringLiteral("Novákovi 2024");
    sample.Firma().Nazev = QStringLiteral("Domácnost Novákových");
    sample.Firma().Adresar = QStringLiteral("novakovi");
    const QString unit = sample.MakeUnit();
    const QString s = sample.S(), cs = ShotPrepareModuleC(unit);
    ShotRows(s, "LDOKLADY.DB", {"Rada", "Nazev", "Agenda", "Mena"},
             {{"HOT", "Hotovost", "P", "CZK"},
              {"BU", "Bankovní účet", "B", "CZK"},
              {"SP", "Spořicí účet", "B", "CZK"}});
    // Only BU has a row here, marked T in Hlavni, which makes it the main account; the savings
    // series SP has none.
    ShotRows(s, "LFIRMAUC.DB", {"NazevUctu", "BaUcet", "KodBanky", "DoklRada", "Hlavni"},
             {{"BU", "2400123456", "2010", "BU", "T"}});
    ShotRows(s, "LSLOUPCE.DB", {"Sloupec", "Nazev", "Typ"},
             {{"01", "Mzda", "P"},
              {"02", "Potraviny", "V"},
              {"03", "Bydlení", "V"},
              {"04", "Ostatní příjmy", "P"}});
    ShotRows(s, "LADRESY.DB", {"Firma", "Nazev", "Prijmeni"},
             {{"ZAM", "Truhlářství Dub s.r.o.", ""}, {"NAJ", "", "Horáková"}});
    // The three rows of BU0003 are items of one statement. The withdrawal of 5000 is a pair, out
    // of BU and into HOT, and has no Sloupec, so it belongs to no group. The groups give 32400 +
    // 118.5 + 2500 = 35018.5 of income and 12500 + 1846 + 734 = 15080 of expenses. The difference,
    // 19938.5, equals the changes of the series: 4920 in cash, 14900 in BU and 118.5 in SP. The
    // rows are deliberately not in date order.
    ShotRows(cs, "CDENIK.DB",
             {"DoklRada", "DoklCislo", "Klic", "Doklad", "Agenda", "SmerPlatby", "KdyUcPripad", "Text",
              "Sloupec", "Celkem", "Firma"},
             {{"BU", "0003", "1", "BU0003", "B", "P", "8.3.2024", "Výplata za únor", "01", "32400", "ZAM"},
              {"BU", "0003", "2", "BU0003", "B", "V", "8.3.2024", "Nájem za březen", "03", "12500", "NAJ"},
              {"HOT", "0011", "3", "HOT0011", "P", "V", "9.3.2024", "Nákup potravin", "02", "1846", ""},
              {"BU", "0003", "4", "BU0003", "B", "V", "8.3.2024", "Výběr z bankomatu", "", "5000", ""},
              {"HOT", "0012", "5", "HOT0012", "P", "P", "8.3.2024", "Výběr z bankomatu", "", "5000", ""},
              {"HOT", "0013", "6", "HOT0013", "P", "V", "16.3.2024", "Trh a pekárna", "02", "734", ""},
              {"SP", "0002", "7", "SP0002", "B", "P", "31.3.2024", "Úroky", "04", "118.5", ""},
              {"HOT", "0014", "8", "HOT0014", "P", "P", "23.3.2024", "Prodej kola", "04", "2500", ""}});
    if (!sample.Open())
        return false;
    // Only success matters here, so the returned module is tested and not kept.
    if (!ShotConnectModuleC(unit, "money-journal.png"))
        return false;
    RegisterReports();
    RegisterReportData();
    RegisterLibReportFunctions();
    RegisterSystemReportFunctions();
    FillReportGroups();
    TReportRec *definice = nullptr;
    // Copes with missing groups and with an unknown group, both of which leave definice null. The
    // pointer belongs to the group's list, so the groups must not be refilled while it is in use.
    if (const TReportGroup *group =
            ReportGroups() ? ReportGroups()->FindGroup(QStringLiteral("Denik")) : nullptr)
        for (const auto &rec : group->Definitions())
            if (rec->GetNazev() == QStringLiteral("Peněžní deník po skupinách"))
                definice = rec.get();
    if (!definice) {
        std::printf("FAILED money-journal.png: no shipped definition\n");
        return false;
    }
    // Both limits are passed as text in the day.month.year form, and they enclose all the rows
    // above.
    return ShotReportPage(*definice,
                          {0, QString(), 1, QStringLiteral("1.3.2024"), QStringLiteral("31.3.2024"), 0},
                          out + QStringLiteral("/money-journal.png"));
}
