#include "lib/LibReportFunctions.h"
#include "lib/IniFiles.h"
#include "platform/core/CodePage.h"
#include "platform/report/ReportExpression.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class TNoPage : public TReportExprEnvironment {
public:
    int PageNumber() const override { return 1; }
    TReportDataResolver *DataSets() const override { return nullptr; }
};

} // namespace

// IniString reads a key of an ini file for the templates, read only; whatever is missing gives
// an empty text.
TEST(LibReportFunctions, IniStringReadsKeysOfAnIniFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Uzivatel.ini"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            CodePage().encode(QStringLiteral("[Obalky]\r\nNadpis=Pan Jiří Novák\r\nDruh=Doporučeně\r\n")));
    }
    RegisterLibReportFunctions();
    const TNoPage env;
    const QString missing = dir.filePath(QStringLiteral("Neni.ini"));
    const struct {
        QString expression;
        QString expected;
    } cases[] = {
        {"IniString('" + path + "','Obalky','Nadpis')", "Pan Jiří Novák"},
        {"IniString('" + path + "','obalky','DRUH')+'!'", "Doporučeně!"},
        {"IniString('" + path + "','Obalky','Text')", ""},
        {"IniString('" + path + "','Jina','Nadpis')", ""},
        {"IniString('" + missing + "','Obalky','Nadpis')", ""},
    };
    for (const auto &c : cases) {
        const TReportValue value = TReportExpression::Parse(c.expression).Evaluate(env);
        EXPECT_TRUE(value.IsText()) << c.expression.toStdString();
        EXPECT_EQ(value.TextValue(), c.expected) << c.expression.toStdString();
    }
    EXPECT_TRUE(TReportExpression::Parse(QStringLiteral("IniString('a','b')")).Evaluate(env).IsError());
    EXPECT_TRUE(TReportExpression::Parse(QStringLiteral("IniString('a','b',1)")).Evaluate(env).IsError());
    EXPECT_FALSE(QFile::exists(missing));
}
