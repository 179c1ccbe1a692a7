/*
 * Checks how the root folder is chosen, where the program's folders and files lie below it, how
 * kinds of book-keeping are named and sorted, and how the text log is switched on and off. The
 * layout and log tests run on the application fixture, whose parameters supply the root, the
 * shared folder and the tick that the path functions put together when called. Steps within the
 * layout test depend on their order: a folder created on disk and a registered unit provider both
 * change later answers, so they follow the main table of paths.
 */
#include "system/FolderLayout.h"

#include "SystemAppFixture.h"
#include "platform/core/Cp1250.h"
#include "tests/support/FakeProviders.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(RootFolder, ArgumentThenProgramFolderThenUserDataFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.path() + QStringLiteral("/bin/varnel");
    // Only the folder is made, not the program file in it: the folder's being writable decides
    // between it and the user's data folder.
    QDir().mkpath(dir.path() + QStringLiteral("/bin"));

    EXPECT_EQ(ResolveRootDir({QStringLiteral("/srv/ucto")}, program), QStringLiteral("/srv/ucto"));
    // An empty argument counts as none given. A given folder is returned as it stands, while the
    // program folder gets a closing slash.
    EXPECT_EQ(ResolveRootDir({QString()}, program), dir.path() + QStringLiteral("/bin/"));
    EXPECT_EQ(ResolveRootDir({}, program), dir.path() + QStringLiteral("/bin/"));
    // A program folder that cannot be written (here: one that does not exist).
    EXPECT_EQ(ResolveRootDir({}, dir.path() + QStringLiteral("/chybi/varnel")),
              QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                  QStringLiteral("/Varnel/"));
}

using FolderLayoutTest = SystemAppTest;

TEST_F(FolderLayoutTest, PathsOfTheLayout) {
    // The closing slash must not show up doubled in the shared paths expected below.
    Param().SetNetFileDir(Root(QStringLiteral("sdilena/")));
    // The tick becomes part of the Pri and Wrk folder names, so it has to be set before they are
    // asked for.
    Param().SetConnectTick(4711);
    // Functions are stored, not finished paths, so that free functions and Param() getters fit one
    // table. V and R share the folder PURozPri, and an unknown or empty kind falls back to DU.
    const struct {
        std::function<QString()> path;
        const char *expected; // below the root
    } cases[] = {
        {GetDataPrgDir, "DATAPRG"},
        {GetNetDataPrgDir, "sdilena/DATAPRG"},
        {GetFiltryDir, "sdilena/DATAPRG/GDATA/S/Filtry"},
        {[this] { return Param().GetGDataLDir(); }, "DATAPRG/GDATA/L"},
        {[this] { return Param().GetGDataSDir(); }, "sdilena/DATAPRG/GDATA/S"},
        {[this] { return Param().GetLocalDataDir(); }, "DATA"},
        {[this] { return Param().GetNetDataDir(); }, "sdilena/DATA"},
        {[this] { return Param().GetExportyDir(); }, "Exporty"},
        {[this] { return Param().GetPriDir(); }, "DATAPRG/WORK/Pri4711"},
        {GetWorkDir, "DATAPRG/WORK"},
        {GetWrkDir, "DATAPRG/WORK/Wrk4711"},
        {GetSestavyIniFile, "DATAPRG/WORK/Wrk4711/Sestavy.ini"},
        {GetUtilsDir, "UTILS"},
        {GetSestavyDir, "Sestavy"},
        {GetZakonyHelpFile, "HELP/revazurad.chm"},
        {GetPokynyHelpFile, "HELP/Pokyny.chm"},
        {GetMapaDir, "DATAPRG/RESOURCE/MAPA"},
        {GetObjednavkaFile, "DATAPRG/RESOURCE/Objednavka.rtf"},
        {GetDodavatelFile, "DATAPRG/RESOURCE/Dodavatel.txt"},
        {GetEmailSablonaFile, "DATAPRG/RESOURCE/EmailSablona.txt"},
        {GetSparvekFile, "Sparvek.exe"},
        {GetObrazyGDataDir, "DATAPRG/OBRAZY/GDATA"},
        {GetPrikladyDir, "DATAPRG/OBRAZY/DU/PRIKLADY"},
        {[] { return GetPrikladyTypDir(QStringLiteral("C")); }, "DATAPRG/OBRAZY/DU/PRIKLADY/JUNev"},
        {GetNovaSpolecneDir, "DATAPRG/OBRAZY/DU/NOVA/SPOLECNE"},
        {[] { return GetNovaTypDir(QStringLiteral("V")); }, "DATAPRG/OBRAZY/DU/NOVA/PURozPri"},
        {[] { return GetNovaTypDir(QStringLiteral("R")); }, "DATAPRG/OBRAZY/DU/NOVA/PURozPri"},
        {[] { return GetNovaTypDir(QStringLiteral("X")); }, "DATAPRG/OBRAZY/DU/NOVA/DU"},
        {[] { return GetNovaTypDir(QString()); }, "DATAPRG/OBRAZY/DU/NOVA/DU"},
        {[] { return GetNovaTypRokDir(QStringLiteral("P"), 2024); }, "DATAPRG/OBRAZY/DU/NOVA/PU/2024"},
        {GetVzoryDir, "sdilena/DATAPRG/Vzory"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.path(), Root(QString::fromUtf8(c.expected)));

    // These two lie under the user's home and not under the root, so they cannot go through the
    // table above.
    EXPECT_EQ(GetDefaultZalohyDir(), QDir::homePath() + QStringLiteral("/ZALOHY/VARNELv32"));
    EXPECT_EQ(GetVarnel58Dir(), QDir::homePath() + QStringLiteral("/Varnel 5.8"));

    // A folder on disk under another letter case is used as it is.
    ASSERT_TRUE(QDir().mkpath(Root(QStringLiteral("DataPrg/Resource"))));
    // The same call gave DATAPRG/RESOURCE in the table. The file itself does not exist, so the
    // folder part alone is matched with the disk and the file name is added unchanged.
    EXPECT_EQ(GetDodavatelFile(), Root(QStringLiteral("DataPrg/Resource/Dodavatel.txt")));

    // The open unit's templates.
    RegisterFakeUnitData().vzoryDir = QStringLiteral("/jednotka/Vzory");
    // A folder supplied by the open unit takes the place of the shared Vzory.
    EXPECT_EQ(GetVzoryDir(), QStringLiteral("/jednotka/Vzory"));
}

TEST(OrganisationTypes, CaptionsAndKindsOfBookKeeping) {
    EXPECT_EQ(GetTypUcetnictviText(QStringLiteral("J")),
              QStringLiteral("Jednoduché účetnictví pro podnikatele"));
    // The caption goes by the first letter, so JX reads like J. The predicates below compare the
    // whole text: JU and PU belong to neither kind. Both mind letter case where it is tested, as j
    // has no known caption.
    EXPECT_EQ(GetTypUcetnictviText(QStringLiteral("JX")),
              QStringLiteral("Jednoduché účetnictví pro podnikatele"));
    EXPECT_EQ(GetTypUcetnictviText(QStringLiteral("V")),
              QStringLiteral("Podvojné účetnictví pro příspěvkové organizace"));
    EXPECT_EQ(GetTypUcetnictviText(QStringLiteral("H")), QStringLiteral("Domácí účetnictví"));
    EXPECT_EQ(GetTypUcetnictviText(QString()), QStringLiteral("Neznámý typ účetnictví"));
    EXPECT_EQ(GetTypUcetnictviText(QStringLiteral("j")), QStringLiteral("Neznámý typ účetnictví"));
    for (const char *t : {"J", "C"})
        EXPECT_TRUE(IsJednoducheUcetnictvi(QLatin1String(t))) << t;
    for (const char *t : {"P", "N", "R", "V"}) {
        EXPECT_TRUE(IsPodvojneUcetnictvi(QLatin1String(t))) << t;
        EXPECT_FALSE(IsJednoducheUcetnictvi(QLatin1String(t))) << t;
    }
    for (const char *t : {"J", "C", "H", "PU", ""})
        EXPECT_FALSE(IsPodvojneUcetnictvi(QLatin1String(t))) << t;
    EXPECT_FALSE(IsJednoducheUcetnictvi(QStringLiteral("JU")));
}

TEST_F(FolderLayoutTest, TextLogWritesOnlyWhileOn) {
    WriteLog(QStringLiteral("nic")); // off: nothing, not even a folder
    EXPECT_FALSE(QFileInfo::exists(Root(QStringLiteral("DATAPRG"))));
    // The check above shows that DATAPRG does not exist yet, so the work folder is made before the
    // log is directed into it.
    QDir().mkpath(GetWrkDir());
    SetLogFile(QStringLiteral("Import.log"));
    // A bare file name is placed in this run's work folder.
    EXPECT_EQ(GetLogFile(), GetWrkDir() + QStringLiteral("/Import.log"));
    WriteLog(QStringLiteral("Řádek 1"));
    WriteLog(QStringLiteral("Řádek 2"));
    ClearLogFile();
    WriteLog(QStringLiteral("Řádek 3"));
    EXPECT_TRUE(GetLogFile().isEmpty());
    // The path is put together again because ClearLogFile emptied the one GetLogFile returns; the
    // file itself stays.
    QFile log(GetWrkDir() + QStringLiteral("/Import.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Read as raw bytes, without text mode, to prove Windows-1250 and a CR LF after both lines on
    // whatever platform. The third line came after the log was cleared and is missing.
    EXPECT_EQ(log.readAll(), cp1250::encode(u"Řádek 1\r\nŘádek 2\r\n"));
}

} // namespace
