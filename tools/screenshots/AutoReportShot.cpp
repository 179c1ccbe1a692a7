// Page 1 of the printout of the sample firm's cash-desk grid as an automatic report: the grid's
// twenty columns as the window sizes them (the text column narrowed to half its default width),
// laid out by the automatic report builder and written through the engine's PNG export.

#include "ShotUnit.h"

#include "accounting/DmC.h"
#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "platform/db/TDataSource.h"
#include "platform/report/ReportDataSets.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportGenerator.h"
#include "reports/AutoReport.h"
#include "reports/GridReport.h"
#include "system/CreateTables.h"
#include "system/DataModules.h"
#include "system/DmG.h"
#include "system/SystemApp.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstdio>

bool SaveAutoReport(const QString &out, void (*makeGlobalFolders)(const QString &root)) {
    TShotFirm sample(makeGlobalFolders);
    const QString unit = sample.MakeUnit();
    const QString cs = unit + QStringLiteral("/CDATA/S");
    QDir().mkpath(cs);
    CreateCSTables(cs);
    ShotRows(cs, "CPOKL.DB",
             {"DoklRada", "DoklCislo", "Doklad", "KdyVystaveno", "KdyUcPripad", "Text", "Druh", "Firma",
              "Castka", "CastkaVlastni", "SmerPlatby", "Uctovano", "Sloupec"},
             {{"P", "0001", "P0001", "1.3.2024", "1.3.2024", "Tržba za stoly", "TRZ", "NOVAK", "12500",
               "12500", "P", "A", "01"},
              {"P", "0002", "P0002", "4.3.2024", "4.3.2024", "Nákup spojovacího materiálu", "MAT", "HORN",
               "1860.5", "1860.5", "V", "A", "02"},
              {"P", "0003", "P0003", "6.3.2024", "6.3.2024", "Oprava židlí", "TRZ", "KRAL", "3200", "3200",
               "P", "A", "01"},
              {"P", "0004", "P0004", "8.3.2024", "8.3.2024", "Pohonné hmoty", "PHM", "", "1450", "1450", "V",
               "N", "03"},
              {"P", "0005", "P0005", "11.3.2024", "11.3.2024", "Tržba za skříň", "TRZ", "DVOR", "18900",
               "18900", "P", "A", "01"},
              {"P", "0006", "P0006", "14.3.2024", "14.3.2024", "Poštovné", "POS", "", "186", "186", "V", "A",
               "04"},
              {"P", "0007", "P0007", "18.3.2024", "18.3.2024", "Lak a barvy", "MAT", "HORN", "2740", "2740",
               "V", "N", "02"},
              {"P", "0008", "P0008", "22.3.2024", "22.3.2024", "Tržba za police", "TRZ", "NOVAK", "4600",
               "4600", "P", "N", "01"},
              {"P", "0009", "P0009", "27.3.2024", "27.3.2024", "Odvoz odpadu", "SLU", "", "850", "850", "V",
               "N", "04"}});
    if (!sample.Open())
        return false;
    RegisterAutoReportFunctions();
    auto *c =
        static_cast<TdmC *>(SystemApp().DataModules().Install(TDataModuleKind::C, std::make_unique<TdmC>()));
    QString msg;
    if (!c->Connect(unit, unit, false, msg)) {
        std::printf("FAILED auto-report.png: %s\n", qPrintable(msg));
        return false;
    }
    // The columns take the dictionary's labels, as after opening a unit.
    sample.G()->NastavPopiskyModulu();
    bool ok = false;
    try {
        TDataSource source;
        source.SetDataSet(c->taPokladna);
        TFDBGrid grid;
        grid.SetDataSource(&source);
        grid.SetColumns({"Doklad",        "KdyVystaveno", "Text",     "Druh",     "Firma",
                         "CastkaVlastni", "SmerPlatby",   "Uctovano", "DoklRada", "DoklCislo",
                         "VarSym",        "Castka",       "Kurz",     "Sloupec",  "Stredisko",
                         "Vykon",         "Zakazka",      "TypDPH",   "DatumDPH", "ZpusobUctovani"});
        for (int i = 0; i < grid.GridModel()->ColumnCount(); ++i)
            grid.setColumnWidth(i, grid.DefaultColumnWidth(grid.GridModel()->ColumnField(i)));
        grid.setColumnWidth(2, grid.DefaultColumnWidth(grid.GridModel()->ColumnField(2)) / 2);
        QTemporaryDir work;
        const QString file =
            CreateGridTemplate(work.filePath(QStringLiteral("mrizka.qr2")), grid, QStringLiteral("Pokladna"),
                               QStringLiteral("sestava je prázdná"), QStringLiteral("Všechny záznamy"));
        TReportDataSets data;
        data.Add(c->taPokladna);
        TReportGenerator generator(data);
        generator.LoadTemplate(file);
        TReportPageStore pages;
        generator.Generate(pages);
        const QString path = out + QStringLiteral("/auto-report.png");
        const QString page1 = TReportPngFilter::PageFileName(path, 1);
        TReportPngFilter().Export({pages.Pages().front()}, pages.Title(), path);
        QFile::remove(path);
        ok = QFile::rename(page1, path);
    } catch (const std::exception &e) {
        std::printf("FAILED auto-report.png: %s\n", e.what());
    }
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(out + QStringLiteral("/auto-report.png")));
    c->Disconnect();
    return ok;
}
