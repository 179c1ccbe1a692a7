// What the report framework reads of the files and the program around them: the raw sections of
// a definition, the data-module tables by component name, and the rename that never replaces.

#include "ReportsFixture.h"

#include "accounting/DmC.h"
#include "forms/FormAbs.h"
#include "lib/FTable.h"
#include "platform/core/Cp1250.h"
#include "registers/DmL.h"
#include "reports/ReportFiles.h"
#include "system/DmLsys.h"

namespace {

TEST_F(ReportsTest, RawSectionRunsToAnEmptyLineTheNextSectionOrTheEnd) {
    const QString file = Root(QStringLiteral("def.txt"));
    Write(QStringLiteral("def.txt"),
          cp1250::encode(
              u"[Nastaveni]\r\nZdroj=q\r\n[QZDROJ]\r\nSELECT * FROM \"LDRUHY.DB\"\r\nWHERE Druh = 'Příjem' "
              u"%%Rozsah\r\n\r\nnepatří sem\r\n[Popis]\nPrvní řádek\n  druhý\n[Další]\nx=1\n"
              u"[Konec]\r\nposlední\r\nřádek"));
    const struct {
        const char *section, *text;
    } cases[] = {
        {"qZdroj", "SELECT * FROM \"LDRUHY.DB\"\rWHERE Druh = 'Příjem' %%Rozsah"},
        {"Popis", "První řádek\r  druhý"},
        {"Konec", "poslední\rřádek"},
        {"Chybí", ""},
        {"Popis]", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReadRawSection(file, QString::fromUtf8(c.section)), QString::fromUtf8(c.text)) << c.section;
    EXPECT_EQ(ReadRawSection(Root(QStringLiteral("chybi.txt")), QStringLiteral("Popis")), QString());
}

// The data modules first, in their order, then the open windows.
TEST_F(ReportsTest, DataModuleTableIsFoundByItsComponentName) {
    InstallGlobalData();
    SystemApp().DataModules().Install(TDataModuleKind::Lsys, std::make_unique<TdmLsys>());
    SystemApp().DataModules().Install(TDataModuleKind::L, std::make_unique<TdmL>());
    SystemApp().DataModules().Install(TDataModuleKind::C, std::make_unique<TdmC>());
    std::unique_ptr<TfmAbs> form(CreateForm<TfmAbs>());
    auto *own = new TFTable(form.get());
    own->setObjectName(QStringLiteral("taVlastni"));
    auto *shadow = new TFTable(form.get());
    shadow->setObjectName(QStringLiteral("taPokladna"));
    const struct {
        const char *name, *file;
    } cases[] = {
        {"taPokladna", "CPOKL.DB"}, {"taKalendar", "GKALEND.DB"}, {"taAdresy", "LADRESY.DB"},
        {"taRozvrh", "LROZVRH.DB"}, {"taDenik", "CDENIK.DB"},
    };
    for (const auto &c : cases) {
        TFTable *table = FindDataModuleTable(QLatin1String(c.name));
        ASSERT_TRUE(table) << c.name;
        EXPECT_EQ(table->TableName().toUpper(), QLatin1String(c.file)) << c.name;
    }
    EXPECT_EQ(FindDataModuleTable(QStringLiteral("taVlastni")), own);
    EXPECT_EQ(FindDataModuleTable(QString()), nullptr);
    EXPECT_EQ(FindDataModuleTable(QStringLiteral("taNeni")), nullptr);
    EXPECT_EQ(FindDataModuleTable(QStringLiteral("dsPokladna")), nullptr);
}

TEST_F(ReportsTest, RenameNeverReplacesAFile) {
    Write(QStringLiteral("d/a.txt"), "a");
    Write(QStringLiteral("d/B.txt"), "b");
    EXPECT_FALSE(RenameFileNoReplace(Root(QStringLiteral("d/a.txt")), Root(QStringLiteral("d/b.txt"))));
    EXPECT_FALSE(RenameFileNoReplace(Root(QStringLiteral("d/a.txt")), Root(QStringLiteral("d/B.txt"))));
    EXPECT_FALSE(RenameFileNoReplace(Root(QStringLiteral("d/chybi.txt")), Root(QStringLiteral("d/c.txt"))));
    EXPECT_EQ(Bytes(QStringLiteral("d/a.txt")), QByteArray("a"));
    EXPECT_EQ(Bytes(QStringLiteral("d/B.txt")), QByteArray("b"));
    EXPECT_TRUE(RenameFileNoReplace(Root(QStringLiteral("d/a.txt")), Root(QStringLiteral("d/c.txt"))));
    EXPECT_EQ(Bytes(QStringLiteral("d/c.txt")), QByteArray("a"));
    EXPECT_FALSE(QFile::exists(Root(QStringLiteral("d/a.txt"))));
    // Only the letter case of its own name changes.
    EXPECT_TRUE(RenameFileNoReplace(Root(QStringLiteral("d/c.txt")), Root(QStringLiteral("d/C.txt"))));
    EXPECT_EQ(QDir(Root(QStringLiteral("d"))).entryList(QDir::Files, QDir::Name),
              (QStringList{"B.txt", "C.txt"}));
}

} // namespace
