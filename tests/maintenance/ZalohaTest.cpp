// Backup archives: which items need a backup, the files they bring, "obsah.ini" and the
// per-unit files read back, the stored paths, the round trip of units and program items with
// every file byte for byte, a unit restored as a new one beside the original, and damaged,
// truncated, foreign, unsafe and other-version archives refused with nothing changed.

#include "ZalohaFixture.h"

#include "lib/IniFiles.h"
#include "platform/core/ZipWriter.h"

#include <QtCore/QDateTime>

using namespace zaloha_test;

namespace {

TDateTime Days(double days) {
    return TDateTime(days);
}

} // namespace

TEST_F(ZalohaTest, NeedsBackupFollowsTheStampsAndTheInterval) {
    auto firma = unit(QStringLiteral("Novákovi"), QStringLiteral("Novakovi"), false);
    const struct {
        int interval;
        double zaloha, pouziti;
        bool need;
    } cases[] = {{0, 0, 0, true},          {5, 0, 45000, true},      {0, 45000, 45000.5, true},
                 {0, 45000, 45000, false}, {3, 45000, 45002, false}, {3, 45000, 45004, true},
                 {3, 45000, 0, false}};
    for (const auto &c : cases) {
        Param().SetIntervalProZalohy(c.interval);
        firma->KdyZaloha = Days(c.zaloha);
        firma->KdyPouziti = Days(c.pouziti);
        const TArchivaceItem item(firma.get());
        EXPECT_EQ(NeedsBackup(item), c.need) << c.interval << " " << c.zaloha << " " << c.pouziti;
    }
    // A program item needs one only when it was never backed up, whatever its use.
    Param().SetKdyPouziti(dgSestavy, Days(46000));
    Param().SetKdyZaloha(dgSestavy, Days(45000));
    EXPECT_FALSE(NeedsBackup(TArchivaceItem(zcSestavy)));
    Param().SetKdyZaloha(dgSestavy, Days(0));
    EXPECT_TRUE(NeedsBackup(TArchivaceItem(zcSestavy)));
}

TEST_F(ZalohaTest, ChangedReportsAreThoseNotOlderThanTheProgramFile) {
    Write(QStringLiteral("Sestavy/Stare/Stara.qr2"), "{}");
    Write(QStringLiteral("Sestavy/Stare/Stara.txt"), "popis");
    Write(QStringLiteral("varnel"), "program");
    const QDateTime program = QDateTime::currentDateTime().addDays(-10);
    const auto touch = [&](const QString &relative, const QDateTime &when) {
        QFile file(Root(relative));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    };
    touch(QStringLiteral("varnel"), program);
    touch(QStringLiteral("Sestavy/Stare/Stara.qr2"), program.addDays(-1));
    touch(QStringLiteral("Sestavy/Stare/Stara.txt"), program.addDays(-1));
    touch(QStringLiteral("Sestavy/Moje.qro"), program.addDays(-100));
    QStringList files;
    ItemFiles(TArchivaceItem(zcSestavy), false, files);
    QStringList names;
    for (const QString &file : files)
        names << QDir(Root(QString())).relativeFilePath(file);
    names.sort();
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("Sestavy/Deniky/Denik.qr2"),
                           QStringLiteral("Sestavy/Deniky/Denik.txt"), QStringLiteral("Sestavy/Moje.qro")}));
}

TEST_F(ZalohaTest, TheContentsAndThePerUnitFilesReadBack) {
    auto novakovi = unitWithData(QStringLiteral("Novákovi"), QStringLiteral("Novakovi"), false);
    novakovi->Poznamka = QStringLiteral("první řádek\r\ndruhý řádek");
    novakovi->Misto = QStringLiteral("Brno");
    novakovi->Save();
    auto dvorakovi = unitWithData(QStringLiteral("Dvořákovi"), QStringLiteral("Dvorakovi"), true);
    TArchivaceItem a(novakovi.get()), b(dvorakovi.get()), p60(zcUzivatelskaNastaveni), p20(zcSeznamyProgramu);
    const QString archive = Archive(QStringLiteral("1231vše.zip"));
    ASSERT_TRUE(Build(archive, {&p60, &a, &p20, &b}));

    const TZipReader zip(archive);
    QStringList names;
    for (const TZipReaderEntry &entry : zip.Entries())
        names << entry.name;
    for (const QString &name :
         {QStringLiteral("obsah.ini"), QStringLiteral("firma%1.ini").arg(novakovi->ID()),
          QStringLiteral("data/novakovi/ldata/s/LFirmaUc.db"),
          QStringLiteral("data/novakovi/vzory/Faktura.txt"), QStringLiteral("data/novakovi/logo.bmp"),
          QStringLiteral("net/data/dvorakovi/ldata/s/LFirmaUc.db"),
          QStringLiteral("dataprg/gdata/l/GOBCE.DB"), QStringLiteral("net/Varnel.ini")})
        EXPECT_TRUE(names.contains(name, Qt::CaseInsensitive)) << name.toStdString();
    for (const QString &name : names)
        EXPECT_FALSE(name.endsWith(QLatin1String(".LCK"), Qt::CaseInsensitive)) << name.toStdString();
    // The list data of a shared unit stay in its local folder.
    EXPECT_TRUE(std::any_of(names.cbegin(), names.cend(), [](const QString &name) {
        return name.startsWith(QLatin1String("data/dvorakovi/ldata/l/")) &&
               name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive);
    }));
    EXPECT_TRUE(
        zip.Comment().contains(QStringLiteral("\r\nObsahuje:\r\n- uživatelská nastavení\r\n- Novákovi")));

    TZalohaArchiv read(archive, Temp());
    EXPECT_TRUE(read.StejnaVerze());
    EXPECT_FALSE(read.VcetneIndexu());
    EXPECT_EQ(read.IdStanice(), stationA);
    ASSERT_EQ(read.Items().size(), 4u);
    EXPECT_EQ(read.Items()[0]->Caption, QStringLiteral("Novákovi"));
    EXPECT_EQ(read.Items()[0]->FirmaID, novakovi->ID());
    EXPECT_EQ(read.Items()[0]->Adresar, QStringLiteral("Novakovi"));
    EXPECT_EQ(read.Items()[0]->LDir(), QStringLiteral("data/novakovi"));
    EXPECT_EQ(read.Items()[0]->SDir(), QStringLiteral("data/novakovi"));
    EXPECT_EQ(read.Items()[1]->Caption, QStringLiteral("Dvořákovi"));
    EXPECT_EQ(read.Items()[1]->SDir(), QStringLiteral("net/data/dvorakovi"));
    // The program items in the wizards' order, whatever the order of the archive.
    EXPECT_EQ(read.Items()[2]->Code, zcUzivatelskaNastaveni);
    EXPECT_EQ(read.Items()[3]->Code, zcSeznamyProgramu);

    const TExIniFile obsah(Temp() + QStringLiteral("/obsah.ini"));
    EXPECT_EQ(obsah.ReadInteger(QStringLiteral("Firmy"), QStringLiteral("0"), 0), novakovi->ID());
    EXPECT_EQ(obsah.ReadInteger(QStringLiteral("Firmy"), QStringLiteral("1"), 0), dvorakovi->ID());
    EXPECT_EQ(obsah.ReadInteger(QStringLiteral("Program"), QStringLiteral("0"), 0), zcUzivatelskaNastaveni);
    EXPECT_EQ(obsah.ReadInteger(QStringLiteral("Program"), QStringLiteral("1"), 0), zcSeznamyProgramu);
    EXPECT_EQ(obsah.ReadInteger(QStringLiteral("Verze"), QStringLiteral("Major"), -1),
              TBoPrgParam::GetVersionMajor());
    const TExIniFile firma(Temp() + QStringLiteral("/firma%1.ini").arg(novakovi->ID()));
    const QString section = QString::number(novakovi->ID());
    EXPECT_EQ(firma.ReadString(section, QStringLiteral("Oznaceni"), {}), QStringLiteral("Novákovi"));
    EXPECT_EQ(firma.ReadString(section, QStringLiteral("Misto"), {}), QStringLiteral("Brno"));
    EXPECT_EQ(firma.ReadString(section + QStringLiteral(".NaStanicich"), QStringLiteral("0"), {}), stationA);
    EXPECT_EQ(firma.ReadString(section + QStringLiteral(".Poznamka"), QStringLiteral("1"), {}),
              QStringLiteral("druhý řádek"));

    // The contents files went with the build; the items are stamped as backed up.
    EXPECT_FALSE(QFile::exists(Root(QStringLiteral("obsah.ini"))));
    EXPECT_GT(double(novakovi->KdyZaloha), 0);
    EXPECT_GT(double(Param().KdyZaloha(dgSeznamyProgramu)), 0);
    auto reread = std::make_unique<TBoFirma>(&SystemApp().DbFirma());
    reread->SetID(novakovi->ID());
    ASSERT_TRUE(reread->Load());
    EXPECT_EQ(double(reread->KdyZaloha), double(novakovi->KdyZaloha));
}

TEST_F(ZalohaTest, ArchivesWithOnlyUnitsOrOnlyProgramItemsNumberTheirOwnContents) {
    auto firma = unitWithData(QStringLiteral("Novákovi"), QStringLiteral("Novakovi"), false);
    TArchivaceItem a(firma.get()), p50(zcPohledyAFiltry);
    ASSERT_TRUE(Build(Archive(QStringLiteral("jen.zip")), {&a}));
    ASSERT_TRUE(Build(Archive(QStringLiteral("dp.zip")), {&p50}));
    {
        TZalohaArchiv units(Archive(QStringLiteral("jen.zip")), Temp());
        const TExIniFile obsah(Temp() + QStringLiteral("/obsah.ini"));
        EXPECT_TRUE(obsah.ReadSection(QStringLiteral("Program")).isEmpty());
        EXPECT_EQ(units.Items().size(), 1u);
    }
    TZalohaArchiv program(Archive(QStringLiteral("dp.zip")), Temp());
    const TExIniFile obsah(Temp() + QStringLiteral("/obsah.ini"));
    FlushIniFileCache(Temp() + QStringLiteral("/obsah.ini"));
    EXPECT_TRUE(obsah.ReadSection(QStringLiteral("Firmy")).isEmpty());
    ASSERT_EQ(program.Items().size(), 1u);
    EXPECT_EQ(program.Items()[0]->Code, zcPohledyAFiltry);
    EXPECT_TRUE(QDir(Temp()).entryList({QStringLiteral("firma*.ini")}, QDir::Files).isEmpty());
}

TEST_F(ZalohaTest, ARoundTripRestoresUnitsAndProgramItemsByteForByte) {
    auto novakovi = unitWithData(QStringLiteral("Novákovi"), QStringLiteral("Novakovi"), false);
    auto dvorakovi = unitWithData(QStringLiteral("Dvořákovi"), QStringLiteral("Dvorakovi"), true);
    const TSnapshot unitA = UnitFiles(*novakovi);
    const TSnapshot unitB = UnitFiles(*dvorakovi);
    const TSnapshot program = ProgramFiles();
    TArchivaceItem a(novakovi.get()), b(dvorakovi.get()), p60(zcUzivatelskaNastaveni), p10(zcSestavy),
        p50(zcPohledyAFiltry), p20(zcSeznamyProgramu);
    const QString archive = Archive(QStringLiteral("vse.zip"));
    ASSERT_TRUE(Build(archive, {&a, &b, &p60, &p10, &p50, &p20}, true));

    // Damage: tables overwritten and deleted, a stray file, settings and reports changed.
    WriteFile(JoinPath(novakovi->GetDataDir(), QStringLiteral("LDATA/S/LFirmaUc.db")), "poškozeno");
    QFile::remove(JoinPath(dvorakovi->GetDataDir(), QStringLiteral("CDATA/S/CDENIK.DB")));
    WriteFile(JoinPath(dvorakovi->GetLocalDataDir(), QStringLiteral("LDATA/L/navic.db")), "navíc");
    Write(QStringLiteral("net/Varnel.ini"), "[fmMain]\r\nL=99\r\n");
    QFile::remove(Root(QStringLiteral("Sestavy/Deniky/Denik.txt")));
    Write(QStringLiteral("Sestavy/Deniky/Cizi.txt"), "cizí popis");
    QFile::remove(JoinPath(Param().GetFiltryDir(), QStringLiteral("Dluznici.txt")));
    WriteFile(JoinPath(Param().GetGDataLDir(), QStringLiteral("GOBCE.DB")), "poškozeno");
    ASSERT_NE(UnitFiles(*novakovi), unitA);

    TZalohaArchiv read(archive, Temp());
    ASSERT_TRUE(read.StejnaVerze());
    EXPECT_TRUE(read.VcetneIndexu());
    bool inUse = true;
    ASSERT_TRUE(read.RestoreProgramItems(
        {zcUzivatelskaNastaveni, zcSestavy, zcPohledyAFiltry, zcSeznamyProgramu}, events, inUse));
    EXPECT_FALSE(inUse);
    for (TBoFirma *firma : {novakovi.get(), dvorakovi.get()}) {
        for (auto &item : read.Items()) {
            if (item->Caption != firma->Oznaceni)
                continue;
            item->Prepsat = true;
            item->Cil = firma->Adresar;
            item->Sdilena = firma->SitovaData;
            item->ExistDataDir = firma->GetDataDir();
            item->ExistLocalDir = firma->GetLocalDataDir();
            read.RestoreUnit(*firma, *item, events);
        }
    }
    EXPECT_EQ(FirstDifference(UnitFiles(*novakovi), unitA), QString());
    EXPECT_EQ(FirstDifference(UnitFiles(*dvorakovi), unitB), QString());
    EXPECT_EQ(FirstDifference(ProgramFiles(), program), QString());
    // Nothing of the unpacking is left beside the units.
    EXPECT_EQ(QDir(Param().GetLocalDataDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("Dvorakovi"), QStringLiteral("Novakovi")}));
}

TEST_F(ZalohaTest, AUnitRestoredAsNewKeepsTheOriginalAndTakesAFreeFolder) {
    auto novakovi = unitWithData(QStringLiteral("Novákovi"), QStringLiteral("Novakovi"), false);
    TArchivaceItem a(novakovi.get());
    const QString archive = Archive(QStringLiteral("novakovi.zip"));
    ASSERT_TRUE(Build(archive, {&a}, true));
    const TSnapshot archived = UnitFiles(*novakovi);
    WriteFile(JoinPath(novakovi->GetDataDir(), QStringLiteral("Vzory/Faktura.txt")), "změněný vzor");
    const TSnapshot changed = UnitFiles(*novakovi);

    TZalohaArchiv read(archive, Temp());
    ASSERT_EQ(read.Items().size(), 1u);
    TObnovaItem &item = *read.Items()[0];
    TBoFirmy firmy(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
    firmy.SetDefaultFilter();
    firmy.LoadAll();
    item.Nova = true;
    item.NoveOznaceni = firmy.MakeUniqueOznaceni(item.Caption);
    EXPECT_EQ(item.NoveOznaceni, QStringLiteral("Novákovi v2"));
    auto nova = firmy.NovaFirmaProObnovu(item.NoveOznaceni, item.Adresar, false);
    nova->MakeUniqueAdresar();
    item.Cil = nova->Adresar;
    EXPECT_EQ(item.Cil, QStringLiteral("Novakovi2"));
    read.RestoreUnit(*nova, item, events);

    EXPECT_GT(nova->ID(), novakovi->ID());
    EXPECT_EQ(FirstDifference(UnitFiles(*nova), archived), QString());
    EXPECT_EQ(FirstDifference(UnitFiles(*novakovi), changed), QString());
    firmy.Reload(true);
    TBoFirma *stored = firmy.FindByOznaceni(QStringLiteral("Novákovi v2"));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->Adresar, QStringLiteral("Novakovi2"));
    EXPECT_EQ(stored->Nazev, novakovi->Nazev);
    EXPECT_TRUE(stored->IsRegisteredHere());
}

TEST_F(ZalohaTest, DamagedForeignAndUnsafeArchivesAreRefusedWithNothingChanged) {
    auto novakovi = unitWithData(QStringLiteral("Novákovi"), QStringLiteral("Novakovi"), false);
    TArchivaceItem a(novakovi.get());
    const QString good = Archive(QStringLiteral("novakovi.zip"));
    ASSERT_TRUE(Build(good, {&a}));
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();

    // A foreign zip (no contents file) and one whose entry would land beside the target.
    const QString text = Root(QStringLiteral("cizi.txt"));
    WriteFile(text, "jen text");
    WriteZipArchive(Archive(QStringLiteral("cizi.zip")), {text});
    WriteZipEntries(
        Archive(QStringLiteral("zlomyslny.zip")),
        {{text, QStringLiteral("obsah.ini")}, {text, QStringLiteral("data/novakovi/../../../evil.txt")}});
    WriteFile(Archive(QStringLiteral("useknuty.zip")), bytes.left(bytes.size() * 2 / 3));
    QByteArray flipped = bytes;
    flipped[bytes.size() / 3] = char(flipped[bytes.size() / 3] ^ 0x77);
    WriteFile(Archive(QStringLiteral("poskozeny.zip")), flipped);

    const TSnapshot before = UnitFiles(*novakovi);
    const struct {
        const char *name;
        const char *message;
    } cases[] = {{"useknuty.zip", "nelze přečíst"},
                 {"poskozeny.zip", "nelze přečíst"},
                 {"cizi.zip", "není zálohou dat programu"},
                 {"zlomyslny.zip", "by se uložil mimo cílovou složku"}};
    for (const auto &c : cases) {
        try {
            TZalohaArchiv read(Archive(QLatin1String(c.name)), Temp());
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const EInOutError &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.message))) << c.name << ": " << e.what();
        }
    }
    EXPECT_EQ(FirstDifference(UnitFiles(*novakovi), before), QString());
    EXPECT_FALSE(QFile::exists(Root(QStringLiteral("evil.txt"))));
    EXPECT_FALSE(QFile::exists(Root(QStringLiteral("../evil.txt"))));
}

TEST_F(ZalohaTest, AnArchiveOfAnotherVersionListsNothing) {
    const QString text = Root(QStringLiteral("obsah.ini"));
    QDir().mkpath(Archive(QString()));
    const int major = TBoPrgParam::GetVersionMajor();
    const int minor = TBoPrgParam::GetVersionMinor();
    const struct {
        int major, minor, release;
        bool same;
    } cases[] = {{major, minor, 999, true}, {major, minor + 1, 0, false}, {major + 1, minor, 0, false}};
    for (const auto &c : cases) {
        WriteFile(text,
                  QStringLiteral("[Verze]\r\nMajor=%1\r\nMinor=%2\r\nRelease=%3\r\n\r\n[Program]\r\n0=20\r\n")
                      .arg(c.major)
                      .arg(c.minor)
                      .arg(c.release)
                      .toUtf8());
        FlushIniFileCache(text);
        const QString archive = Archive(QStringLiteral("verze.zip"));
        WriteZipArchive(archive, {text});
        TZalohaArchiv read(archive, Temp());
        EXPECT_EQ(read.StejnaVerze(), c.same) << c.minor;
        EXPECT_EQ(read.Items().size(), c.same ? 1u : 0u) << c.minor;
        EXPECT_EQ(read.Verze(), QStringLiteral("%1.%2").arg(c.major).arg(c.minor));
    }
    EXPECT_TRUE(
        JinaVerzeMessage(QStringLiteral("9.9"))
            .startsWith(
                QStringLiteral(
                    "Obnovu dat nelze provést.\n\nZáloha byla vytvořena v programu verze 9.9\nSoučasná verze "
                    "programu je %1\n")
                    .arg(TBoPrgParam::GetVersion2())));
}

TEST_F(ZalohaTest, TooManyFilesTellsWhichOptionToChange) {
    TZalohaOptions options;
    options.SamostatneSouboryCaption = QStringLiteral("&vytvořit samostatný soubor pro každou domácnost");
    options.VcetneIndexuCaption = QStringLiteral("Zálohovat i inde&xové soubory");
    options.NastaveniCaption = QStringLiteral("&Nastavení");
    const QString head =
        QStringLiteral("Zálohu 0101vše.zip nelze vytvořit.\n\nZáloha obsahuje 32768 souborů. \n"
                       "Maximální počet souborů v záloze je 32767.");
    const struct {
        bool separate, indexes;
        QString tail;
    } cases[] = {
        {false, false,
         QStringLiteral("\n\nZaškrtněte volbu vytvořit samostatný soubor pro každou domácnost.")},
        {true, false, QString()},
        {true, true,
         QStringLiteral("\n\nZrušte zaškrtnutí volby Zálohovat i indexové soubory ve složce Nastavení.")},
    };
    for (const auto &c : cases) {
        options.SamostatneSoubory = c.separate;
        options.VcetneIndexu = c.indexes;
        EXPECT_EQ(TooManyFilesMessage(QStringLiteral("/z/0101vše.zip"), 32768, options), head + c.tail);
    }
}

TEST_F(ZalohaTest, TheListOfUnitsAndUsersComesBackWithTheArchivesStation) {
    {
        TBoUser admin(&SystemApp().DbUser());
        admin.MakeDefaultAdmin();
        admin.Save();
    }
    auto novakovi = unit(QStringLiteral("Novákovi"), QStringLiteral("Novakovi"), false);
    Param().Save();
    TArchivaceItem p40(zcSystemoveTabulky);
    const QString archive = Archive(QStringLiteral("seznam.zip"));
    ASSERT_TRUE(Build(archive, {&p40}));
    TSnapshot archived;
    for (const auto &[name, bytes] : Snapshot(Param().GetGDataSDir()))
        if (name.startsWith(QLatin1String("GFIRM")))
            archived[name] = bytes;

    // Another station, another unit and a session since the backup.
    Param().SetIdStanice(stationB);
    unit(QStringLiteral("Dvořákovi"), QStringLiteral("Dvorakovi"), false);
    Param().OpenSession(1, QStringLiteral("Správce"), QStringLiteral("Varnel.ini"));
    ASSERT_GT(rowCount(QStringLiteral("GSESSION.DB")), 0);

    TZalohaArchiv read(archive, Temp());
    bool inUse = true;
    ASSERT_TRUE(read.RestoreProgramItems({zcSystemoveTabulky}, events, inUse));
    EXPECT_EQ(Param().IdStanice(), stationA);
    EXPECT_EQ(rowCount(QStringLiteral("GSESSION.DB")), 0);
    TSnapshot restored;
    for (const auto &[name, bytes] : Snapshot(Param().GetGDataSDir()))
        if (name.startsWith(QLatin1String("GFIRM")))
            restored[name] = bytes;
    EXPECT_EQ(FirstDifference(restored, archived), QString());
    TBoFirmy firmy(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
    firmy.SetDefaultFilter();
    firmy.LoadAll();
    EXPECT_EQ(firmy.GetOznaceniList(), QStringList{QStringLiteral("Novákovi")});
    // The restored user rows hold under the data's new stamp: the administrator logs on.
    SystemApp().SetBoUser(std::make_unique<TBoUser>(&SystemApp().DbUser()));
    EXPECT_TRUE(SystemApp().BoUser().LogOnAsAdmin());
    SystemApp().BoUser().SetPrihlasen(false);
}

TEST_F(ZalohaTest, AnExistingArchiveIsReplacedOnlyOnYesAndAStoppedBuildChangesNothing) {
    auto novakovi = unitWithData(QStringLiteral("Novákovi"), QStringLiteral("Novakovi"), false);
    TArchivaceItem a(novakovi.get());
    const QString archive = Archive(QStringLiteral("novakovi.zip"));
    WriteFile(archive, "starší záloha");
    const auto archiveBytes = [&] {
        QFile file(archive);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    m_boxes.push(IDNO);
    EXPECT_FALSE(Build(archive, {&a}));
    EXPECT_EQ(m_boxes.texts().value(0),
              QStringLiteral("Soubor %1 již existuje.\nChcete jej přepsat?").arg(archive));
    EXPECT_EQ(archiveBytes(), QByteArray("starší záloha"));
    EXPECT_EQ(double(novakovi->KdyZaloha), 0);

    // Stopped while the archive is written: the older archive stays, nothing is stamped.
    m_boxes.push(IDYES);
    m_boxes.push(IDOK);
    class TStopWhileZipping : public TTestEvents {
    public:
        bool StopRequested() override { return true; }
    } stopping;
    TZalohaOptions options;
    EXPECT_FALSE(BuildArchive(archive, {&a}, options, stopping, QStringLiteral("Zálohování")));
    EXPECT_EQ(m_boxes.texts().value(2),
              QStringLiteral("Uživatel přerušil zálohování.\nZáloha nebyla vytvořena."));
    EXPECT_EQ(archiveBytes(), QByteArray("starší záloha"));
    EXPECT_EQ(double(novakovi->KdyZaloha), 0);
    EXPECT_TRUE(QDir(Archive(QString())).entryList({QStringLiteral("*.part")}, QDir::Files).isEmpty());

    m_boxes.push(IDYES);
    EXPECT_TRUE(Build(archive, {&a}));
    EXPECT_TRUE(archiveBytes().startsWith("PK"));
    EXPECT_GT(double(novakovi->KdyZaloha), 0);
}
