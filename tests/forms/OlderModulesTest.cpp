/*
 * Runs SpustStarsiModul against a folder and unit name supplied by a fake link, then checks the
 * start file Varnel.ini, the message shown, the import count and the argument the utility
 * receives. The text of the start file is also checked directly through RunAsText and ZapisRunAs.
 * The link and the utility's path are set globally, so each test sets them before the call and the
 * fixture resets them.
 */
#include "forms/OlderModules.h"
#include "lib/ExternalPrograms.h"
#include "platform/core/Cp1250.h"
#include "tests/system/SystemAppFixture.h"

#include <gtest/gtest.h>

namespace {

class TestLink : public IOlderModuleLink {
public:
    TestLink(QString folder, QString unit) : m_folder(std::move(folder)), m_unit(std::move(unit)) {}
    QString DosProgramFolder() override { return m_folder; }
    bool JeNapojenoNaDos() override { return !m_folder.isEmpty(); }
    QString UnitName() override { return m_unit; }
    void ImportBatches() override { ++imports; }
    int imports = 0;

private:
    QString m_folder, m_unit;
};

class OlderModulesTest : public SystemAppTest {
protected:
    void TearDown() override {
        SetKelmUtilityProgram(QString());
        SetOlderModuleLink(nullptr);
        SystemAppTest::TearDown();
    }
    // Decodes as Latin-1, which suits the ASCII contents compared through it; the accented name is
    // compared as cp1250 bytes instead.
    QString Ini() { return QString::fromLatin1(Bytes(QStringLiteral("dos/Varnel.ini"))); }
};

TEST_F(OlderModulesTest, StartFileIsWrittenAnew) {
    struct Case {
        QString unit;
        QString text;
    };
    // CR and LF each become one space, so "X\r\n[Jina]" gives "X  [Jina]" with two spaces and a
    // unit name cannot start a section or key of its own. An empty name leaves out Firma and
    // Nazev.
    const Case cases[] = {
        {QString(), QStringLiteral("[RunAs]\r\nModul=J\r\n")},
        {QStringLiteral("Novákovi"), QStringLiteral("[RunAs]\r\nModul=J\r\nFirma=Novákovi\r\nNazev=Novákovi\r\n")},
        {QStringLiteral("A\nB"), QStringLiteral("[RunAs]\r\nModul=J\r\nFirma=A B\r\nNazev=A B\r\n")},
        {QStringLiteral("X\r\n[Jina]\r\nModul=M"), QStringLiteral("[RunAs]\r\nModul=J\r\nFirma=X  [Jina]  Modul=M\r\nNazev=X  [Jina]  Modul=M\r\n")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RunAsText(QStringLiteral("J"), c.unit), c.text) << c.unit.toStdString();
    // An existing file with other keys is replaced, not merged.
    Write(QStringLiteral("dos/Varnel.ini"), "[RunAs]\r\nModul=M\r\nHeslo=x\r\n[Jine]\r\nA=1\r\n");
    ZapisRunAs(Root(QStringLiteral("dos")), QStringLiteral("J"), QStringLiteral("Účetní"));
    EXPECT_EQ(Bytes(QStringLiteral("dos/Varnel.ini")),
              cp1250::encode(QStringLiteral("[RunAs]\r\nModul=J\r\nFirma=Účetní\r\nNazev=Účetní\r\n")));
}

TEST_F(OlderModulesTest, FolderWithoutTheUtilityRunsNothingAndKeepsTheStartFile) {
    Write(QStringLiteral("dos/Varnel.ini"), "[RunAs]\r\nModul=M\r\n");
    auto link = std::make_unique<TestLink>(Root(QStringLiteral("dos")), QStringLiteral("Novákovi"));
    // Taken before the move; it stays usable because the link is registered until TearDown.
    TestLink *seen = link.get();
    SetOlderModuleLink(std::move(link));
    m_boxes.push(IDOK);
    SpustStarsiModul(QStringLiteral("J"), 0, 0);
    ASSERT_EQ(m_boxes.texts().size(), 1);
    EXPECT_TRUE(m_boxes.texts()[0].startsWith(QStringLiteral("Chyba v provedení programu ")));
    EXPECT_EQ(Ini(), QStringLiteral("[RunAs]\r\nModul=M\r\n"));
    // The import runs once even though the program did not start.
    EXPECT_EQ(seen->imports, 1);
}

TEST_F(OlderModulesTest, UtilityStartsWithTheStartFileWritten) {
    // Only its presence matters: the script set below is what runs, and it writes its first
    // argument to arg.txt.
    Write(QStringLiteral("dos/UKelm.exe"), "");
    Write(QStringLiteral("run.sh"), QStringLiteral("#!/bin/sh\necho \"$1\" > '%1'\n").arg(Root(QStringLiteral("arg.txt"))).toUtf8());
    QFile::setPermissions(Root(QStringLiteral("run.sh")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SetKelmUtilityProgram(Root(QStringLiteral("run.sh")));
    SetOlderModuleLink(std::make_unique<TestLink>(Root(QStringLiteral("dos")), QString()));
    SpustStarsiModul(QStringLiteral("J"), 0, 0);
    EXPECT_EQ(Ini(), QStringLiteral("[RunAs]\r\nModul=J\r\n"));
    // Read straight after the call, so this relies on the script having finished by then.
    EXPECT_EQ(QString::fromUtf8(Bytes(QStringLiteral("arg.txt"))).trimmed(), Root(QStringLiteral("dos/v.rdb")));
}

} // namespace
