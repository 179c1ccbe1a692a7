#include "lib/LibReportFunctions.h"
#include "lib/IniFiles.h"
#include "platform/core/CodePage.h"
#include "platform/report/ReportExpression.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/HostileFiles.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <gtest/gtest.h>

#include <sys/stat.h>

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

// A device, a FIFO, a folder or an oversized file named as the ini file: the read is refused at
// once with its reason, and IniString gives an empty text. Each runs in a child process that is
// killed after 10 s, so that a read without end fails the test instead of hanging it.
TEST(LibReportFunctions, IniStringRefusesWhatIsNoSmallRegularFile) {
    QTemporaryDir dir;
    const std::vector<THostileFile> cases = MakeHostileFiles(
        dir.path(), QStringLiteral(".ini"), 17 * 1024 * 1024, QStringLiteral("Soubor je větší než 16 MB."));
    RegisterLibReportFunctions();
    for (const THostileFile &c : cases) {
        ChildProcess child([&](const ChildProcess::Link &) {
            const TNoPage env;
            const TReportValue value =
                TReportExpression::Parse("IniString('" + c.path + "','Obalky','Nadpis')").Evaluate(env);
            if (!value.IsText() || !value.TextValue().isEmpty())
                return 2;
            try {
                const TExIniFile ini(c.path);
                return 3;
            } catch (const EInOutError &e) {
                return e.Message().contains(c.reason) ? 0 : 4;
            }
        });
        ASSERT_TRUE(child.started());
        EXPECT_EQ(child.waitAtMost(10000), 0) << c.path.toStdString();
    }
}
