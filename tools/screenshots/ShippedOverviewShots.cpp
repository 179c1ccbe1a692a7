// Page 1 of a household's income and expenses by place for January 2024 and the envelope of its
// partner, previewed through the report run of their shipped definitions and written through the
// engine's PNG export.

#include "ShotUnit.h"

#include "lib/LibReportFunctions.h"
#include "reportdata/ReportDataSetup.h"
#include "reports/ReportFunctionsSystem.h"
#include "reports/ReportGroup.h"
#include "reports/ReportOutput.h"
#include "reports/ReportRec.h"
#include "reports/ReportsSetup.h"
#include "system/DmG.h"

#include <cstdio>

namespace {

// The shipped definition of that name in the group of that path listed for the open unit.
TReportRec *Definice(const TReportGroup &group, const QString &path, const QString &nazev) {
    // Depth-first search that tests the group itself before its children. IsListed() only bars
    // this group's own definitions; its child groups are searched either way. If path and name
    // occur twice, the first definition met wins.
    if (group.Path() == path && group.IsListed())
        for (const auto &rec : group.Definitions())
            if (rec->GetNazev() == nazev)
                return rec.get();
    for (const auto &child : group.Groups())
        if (TReportRec *found = Definice(*child, path, nazev))
            return found;
    // Null means that no listed group of that path holds the name. A pointer that was found still
    // belongs to its group, so it must not be kept longer than the groups.
    return nullptr;
}

} // namespace

// The tables are filled on disk first, then the unit is opened, and the reports are searched last,
// because Definice() passes over groups that are not listed for the open unit. On each return the
// destructor of sample puts the previous system back.
bool SaveShippedOverviews(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    TShotFirm sample(makeGlobalFolders);
    // These values replace the ones set by the TShotFirm constructor and have to be in place
    // before MakeUnit(), which saves the firm.
    sample.Firma().TypOrganizace = QStringLiteral("H");
    sample.Firma().Oznaceni = QStringLiteral("Novákovi 2024");
    sample.Firma().Nazev = QStringLiteral("Domácnost Novákových");
    sample.Firma().Adresar = QStringLiteral("novakovi-mista");
    sample.Firma().Ulice = QStringLiteral("Na Vyhlídce 7");
    sample.Firma().PSC = QStringLiteral("779 00");
    sample.Firma().Misto = QStringLiteral("Olomouc");
    const QString unit = sample.MakeUnit();
    const QString s = sample.S(), cs = ShotPrepareModuleC(unit);
    ShotRows(s, "LSTRED.DB", {"Stredisko", "Nazev"}, {{"BYT", "Byt v Olomouci"}, {"CHATA", "Chata Rejvíz"}});
    ShotRows(s, "LSLOUPCE.DB", {"Sloupec", "Nazev", "Typ"},
             {{"01", "Mzda", "P"}, {"02", "Nájem", "P"}, {"03", "Bydlení", "V"}, {"04", "Opravy", "V"}});
    ShotRows(
        s, "LADRESY.DB",
        {"Firma", "Nazev", "Oddeleni", "Titul", "KrestniJmeno", "Prijmeni", "Ulice", "PSC", "Misto", "Stat"},
        {{"NAJ", "Horákovi", "", "Ing.", "Petr", "Horák", "Lipová 12", "779 00", "Olomouc", "CZ"}});
    // SmerPlatby equals the Typ of the row's Sloupec, for example P for 02 and V for 03. By
    // Stredisko, BYT gets 9500 P and 1800 V, CHATA gets 2350 + 4200 = 6550 V, and the 32400 P has
    // none.
    ShotRows(
        cs, "CDENIK.DB",
        {"DoklRada", "DoklCislo", "Klic", "Doklad", "Agenda", "SmerPlatby", "KdyUcPripad", "Text", "Sloupec",
         "Celkem", "Stredisko", "Firma"},
        {{"BU", "0001", "1", "BU0001", "B", "P", "5.1.2024", "Nájem za leden", "02", "9500", "BYT", "NAJ"},
         {"BU", "0001", "2", "BU0001", "B", "V", "8.1.2024", "Záloha na elektřinu", "03", "1800", "BYT", ""},
         {"HOT", "0003", "3", "HOT0003", "P", "V", "13.1.2024", "Oprava okapu", "04", "2350", "CHATA", ""},
         {"BU", "0002", "4", "BU0002", "B", "P", "15.1.2024", "Výplata za prosinec", "01", "32400", "", ""},
         {"HOT", "0004", "5", "HOT0004", "P", "V", "27.1.2024", "Dřevo na topení", "03", "4200", "CHATA",
          ""}});
    if (!sample.Open())
        return false;
    // The picture name is used only in the failure message; without module C neither picture is
    // made.
    if (!ShotConnectModuleC(unit, "report-overview-centres.png"))
        return false;
    // The fields take the dictionary's labels, as after opening a unit.
    sample.G()->NastavPopiskyModulu();
    RegisterReports();
    RegisterReportData();
    RegisterLibReportFunctions();
    RegisterSystemReportFunctions();
    FillReportGroups();
    bool ok = true;
    const struct {
        const char *skupina, *nazev, *obrazek;
    } shots[] = {
        {"Ucetnictvi/Strediska", "Příjmy a výdaje podle míst", "report-overview-centres.png"},
        {"Kancelar/Adresar/Obalky", "Obálky", "report-envelope.png"},
    };
    for (const auto &shot : shots) {
        TReportRec *definice = ReportGroups() ? Definice(*ReportGroups(), QString::fromUtf8(shot.skupina),
                                                         QString::fromUtf8(shot.nazev))
                                              : nullptr;
        if (!definice) {
            std::printf("FAILED %s: no shipped definition\n", shot.obrazek);
            ok = false;
            continue;
        }
        // The call stands left of && so that it runs even when ok is already false: if the first
        // picture fails, the second is still written and the result stays false.
        ok = ShotReportPage(*definice,
                            {0, QString(), 1, QStringLiteral("1.1.2024"), QStringLiteral("31.1.2024"), 0},
                            out + u'/' + QLatin1String(shot.obrazek)) &&
             ok;
    }
    return ok;
}
