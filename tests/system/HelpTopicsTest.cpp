// Help by topic number: every number and named topic of the table has a page of the program's own
// help, a number and its negative open one page, and an unknown number opens the start page.

#include "system/HelpTopics.h"

#include "SystemAppFixture.h"
#include "lib/ExternalPrograms.h"
#include "system/InstallationFiles.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScriptedResponder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>

namespace {

class HelpTopicsTest : public SystemAppTest {};

TEST_F(HelpTopicsTest, EveryTopicOfTheTableIsACzechPageOfTheInstallation) {
    InstallMissingFiles(Param());
    const QRegularExpression title(QStringLiteral("<title>([^<]+)</title>"));
    for (const THelpTopic &t : HelpTopics()) {
        SCOPED_TRACE(t.topic);
        const QString file = HelpTopicFile(Param().GetHelpFile(), QLatin1String(t.topic));
        QFile page(file);
        ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << file.toStdString();
        const QString html = QString::fromUtf8(page.readAll());
        EXPECT_TRUE(html.contains(QLatin1String("<html lang=\"cs\">")));
        const QRegularExpressionMatch m = title.match(html);
        ASSERT_TRUE(m.hasMatch());
        EXPECT_FALSE(m.captured(1).trimmed().isEmpty());
        EXPECT_TRUE(html.contains(QRegularExpression(QStringLiteral("<h1>[^<]+</h1>"))));
        // What the page links to (the stylesheet, other pages) is laid beside it.
        const QRegularExpression link(QStringLiteral("(?:href)=\"([^\"#:]+)\""));
        for (auto it = link.globalMatch(html); it.hasNext();) {
            const QString target = QFileInfo(file).dir().filePath(it.next().captured(1));
            EXPECT_TRUE(QFileInfo(target).isFile()) << target.toStdString();
        }
    }
}

TEST(HelpTopics, ANumberAndItsNegativeAreOneTopic) {
    const struct {
        int context;
        const char *topic;
    } cases[] = {
        {-20701010, "UzaverkoveOperace"},
        {20701010, "UzaverkoveOperace"},
        {-105070, "Kalendar"},
        {1020702030, "VarnelDosImport"},
        {-1020702030, "VarnelDosImport"},
        {-1020703030, "ZorvImport"},
        {-102070, "PrechodZJinychProgramu"},
        {207010, "207010"},
        {-6020, "KnihaJizd"},
        {-60202010, "Vozidla"},
        {1900, "JakZacit"},
        {0, ""},
        {12345, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HelpTopicOfContext(c.context), QLatin1String(c.topic)) << c.context;
}

// An unknown number opens the start page (here missing too, so its message names it) and is
// logged; a deleted page is named in the message.
TEST_F(HelpTopicsTest, UnknownNumbersAndDeletedPages) {
    const QString helpFile = Root(QStringLiteral("HELP/zadna.chm"));
    {
        LogCapture log;
        ScriptedResponder boxes({IDOK});
        EXPECT_FALSE(OpenHelpContext(helpFile, 4711));
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Soubor nápovědy %1 nebyl nalezen.")
                                                 .arg(Root(QStringLiteral("HELP/zadna/JakZacit.htm")))});
        EXPECT_TRUE(log.has(QStringLiteral("varnel.system"), QStringLiteral("4711")));
    }
    InstallMissingFiles(Param());
    const QString kalendar = HelpTopicFile(Param().GetHelpFile(), QStringLiteral("Kalendar"));
    ASSERT_TRUE(QFile::remove(kalendar));
    ScriptedResponder boxes({IDOK});
    EXPECT_FALSE(OpenHelpContext(Param().GetHelpFile(), -105070));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Soubor nápovědy %1 nebyl nalezen.").arg(kalendar)});
}

} // namespace
