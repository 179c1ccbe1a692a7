#include "forms/SupportReport.h"

#include <gtest/gtest.h>

#include <stdexcept>

// A failing section keeps its lines and its message; the sections after it still come, each
// closed by the separator, in the order given.
TEST(SupportReport, FailingSectionKeepsTheOrderAndTheSeparators) {
    const std::vector<TReportSection> sections = {
        {QStringLiteral("COMPUTER"), [](QStringList &l) { l << QStringLiteral("Name = pc"); }},
        {QStringLiteral("OPERATING SYSTEM"),
         [](QStringList &l) {
             l << QStringLiteral("ID = Linux");
             throw std::runtime_error("Soubor /proc/meminfo nelze přečíst.");
         }},
        {QStringLiteral("BDE"), [](QStringList &l) { l << QStringLiteral("Engine Version = 1,00"); }},
    };
    const QString sep(40, u'-');
    const QString expected =
        QStringLiteral("... zde můžete napsat svoje sdělení\r\n\r\n") + sep +
        QStringLiteral("\r\nCOMPUTER\r\nName = pc\r\n") + sep +
        QStringLiteral("\r\nOPERATING SYSTEM\r\nID = Linux\r\nSoubor /proc/meminfo nelze přečíst.\r\n") +
        sep + QStringLiteral("\r\nBDE\r\nEngine Version = 1,00\r\n") + sep + QStringLiteral("\r\n");
    EXPECT_EQ(ComposeSupportReport(sections), expected);
}

TEST(SupportReport, PrintersWithoutCurrentPrinterHaveNoDefaultLine) {
    QStringList lines;
    PrinterLines(lines, QString(), {QStringLiteral("PDF"), QStringLiteral("Kancelář")});
    EXPECT_EQ(lines, (QStringList{QStringLiteral("0 = PDF"), QStringLiteral("1 = Kancelář")}));
    lines.clear();
    PrinterLines(lines, QStringLiteral("Kancelář"), {QStringLiteral("PDF"), QStringLiteral("Kancelář")});
    EXPECT_EQ(lines.value(0), QStringLiteral("DefaultPrinter = Kancelář"));
    EXPECT_EQ(lines.size(), 3);
}

// The sections of this machine are all there and none fails on a Linux system.
TEST(SupportReport, SectionsOfThisMachine) {
    const QString text = ComposeSupportReport(SupportReportSections());
    qsizetype at = 0;
    for (const char *heading : {"COMPUTER", "OPERATING SYSTEM", "PRINTERS", "NATIONAL SETTINGS", "BDE"}) {
        const qsizetype found =
            text.indexOf(QStringLiteral("\r\n") + QString::fromLatin1(heading) + QStringLiteral("\r\n"), at);
        EXPECT_GT(found, at) << heading;
        at = found;
    }
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nMemory = ")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n  TotalPhys = ")));
    // The figures come from the system's /proc files, which tell no size before they are read.
    EXPECT_FALSE(text.contains(QStringLiteral("\r\nMemory = 0 MB"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("\r\n  TotalPhys = 0\r\n"))) << text.toStdString();
    // The engine section speaks Czech, also about entries the configuration lacks.
    EXPECT_FALSE(text.contains(QStringLiteral("entry was not found"))) << text.toStdString();
}
