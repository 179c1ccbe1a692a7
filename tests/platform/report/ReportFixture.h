#pragma once
// The fixture of the report tests: a temporary folder, the table PRIJMY.DB of 60 rows (Cislo
// 1..60, Rada "P" for rows 1-30 and "V" for 31-60, Mesic 1..6 in blocks of ten, Castka =
// Cislo x 10,50, Text) open as "taPrijmy", and the checked-in templates.

#include "platform/db/TTable.h"
#include "platform/report/ReportDataSets.h"
#include "platform/report/ReportGenerator.h"
#include "platform/report/ReportTemplateFile.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestTables.h"
#include "tests/support/WidgetApp.h"

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

class ReportFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(widgetApp());
        ASSERT_TRUE(m_dir.isValid());
    }

    QString Path(const QString &name) const { return m_dir.filePath(name); }
    static QString DataFile(const QString &name) {
        return QStringLiteral(VARNEL_REPORT_TEST_DATA) + u'/' + name;
    }

    // PRIJMY.DB of `rows` rows, opened as taPrijmy and offered to the reports.
    TTable &Prijmy(int rows = 60) {
        const QString path = Path(QStringLiteral("PRIJMY.DB"));
        MakeTestTable(path,
                      {{"Cislo", ftInteger, 0},
                       {"Rada", ftString, 1},
                       {"Mesic", ftInteger, 0},
                       {"Castka", ftFloat, 0},
                       {"Text", ftString, 30}},
                      QStringLiteral("Cislo"));
        {
            TTable fill;
            fill.SetTableName(path);
            fill.Open();
            for (int i = 1; i <= rows; ++i) {
                fill.Append();
                fill.FieldByName(QStringLiteral("Cislo"))->SetAsInteger(i);
                fill.FieldByName(QStringLiteral("Rada"))
                    ->SetAsString(i <= 30 ? QStringLiteral("P") : QStringLiteral("V"));
                fill.FieldByName(QStringLiteral("Mesic"))->SetAsInteger((i - 1) / 10 + 1);
                fill.FieldByName(QStringLiteral("Castka"))->SetAsFloat(i * 10.5);
                fill.FieldByName(QStringLiteral("Text"))->SetAsString(QStringLiteral("Položka č. %1").arg(i));
                fill.Post();
            }
        }
        m_prijmy = std::make_unique<TTable>();
        m_prijmy->setObjectName(QStringLiteral("taPrijmy"));
        m_prijmy->SetTableName(path);
        m_data.Add(m_prijmy.get());
        return *m_prijmy;
    }

    // The pages of a template over the fixture's datasets.
    std::vector<TReportPage> Generate(std::unique_ptr<TReportTemplate> report) {
        TReportGenerator generator(m_data);
        generator.SetTemplate(std::move(report));
        TReportPageStore store;
        generator.Generate(store);
        return store.Pages();
    }

    // The texts of the elements of that name, page by page in layout order.
    static QStringList TextsOf(const std::vector<TReportPage> &pages, const QString &element) {
        QStringList texts;
        for (const TReportPage &page : pages)
            texts << page.Texts(element);
        return texts;
    }

    // Runs a tool of poppler-utils or unrtf; its standard output.
    static QString RunTool(const QString &tool, const QStringList &arguments) {
        const QString program = QStandardPaths::findExecutable(tool);
        EXPECT_FALSE(program.isEmpty())
            << tool.toStdString() << " is not installed (scripts/deps.sh installs it)";
        if (program.isEmpty())
            return QString();
        QProcess process;
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    QTemporaryDir m_dir;
    TReportDataSets m_data;
    std::unique_ptr<TTable> m_prijmy;
};
