// Backup archives: which items need a backup, the files they bring, "obsah.ini" and the
// per-unit files read back, the stored paths, the round trip of units and program items with
// every file byte for byte, a unit restored as a new one beside the original, and damaged,
// truncated, foreign, unsafe and other-version archives refused with nothing changed.

#include "ZalohaFixture.h"

#include "lib/FilePaths.h"
#include "lib/FileUtils.h"
#include "lib/IniFiles.h"
#include "maintenance/UdrzbaDat.h"
#include "platform/core/Application.h"
#include "platform/core/ZipWriter.h"
#include "registers/RegisterServices.h"
#include "system/AccessRights.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DocumentTables.h"
#include "tests/support/FaultyFileSystem.h"
#include "tests/support/TestTables.h"

#include "platform/db/SharedTable.h"
#include "platform/db/TSession.h"
#include "platform/paradox/Journal.h"
#include "platform/paradox/LockFile.h"

#include <QtCore/QDateTime>
#include <QtCore/QRandomGenerator>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QUrl>

#include <set>

using namespace zaloha_test;

namespace {

TDateTime Days(double days) {
    return TDateTime(days);
}

// The archive again, its per-unit files naming another folder.
void WithFolderName(const QString &good, const QString &archive, const QString &adresar,
                    const QString &work) {
    const TZipReader zip(good);
    std::vector<TZipEntry> entries;
    for (size_t i = 0; i < zip.Entries().size(); ++i) {
        const TZipReaderEntry &entry = zip.Entries()[i];
        if (entry.folder)
            continue;
        const QString file = QDir(work).filePath(QString::number(i));
        zip.Extract(int(i), file);
        if (MatchesMask(entry.name, QStringLiteral("firma*.ini"))) {
            TExIniFile ini(file);
            ini.WriteString(entry.name.mid(5, entry.name.size() - 9), QStringLiteral("Adresar"), adresar);
            ini.UpdateFile();
            FlushIniFileCache(file);
        }
        entries.push_back({file, entry.name});
    }
    WriteZipEntries(archive, entries);
}

// The program items of the codes restored, killed as above.
int ProgramItemsRestoredKilledAt(int kill, const QString &archive, const QList<int> &codes,
                                 const QString &privateDir) {
    return RestoredKilledAt(kill, archive, privateDir, [&](TZalohaArchiv &read, TZalohaEvents &events) {
        bool inUse = false;
        return read.RestoreProgramItems(codes, events, inUse);
    });
}

// Another station: on a sign, opens the table and saves rows one by one (`row` fills the i-th of
// them), then keeps the table open until told and answers 's'; a refused opening or save leaves
// its message in the file `refusal` and answers 'r'.
std::unique_ptr<ChildProcess> StationSaving(const QString &table, int rows,
                                            const std::function<void(TTable &, int)> &row,
                                            const QString &privateDir, const QString &refusal) {
    return std::make_unique<ChildProcess>([=](const ChildProcess::Link &link) {
        link.await();
        try {
            OtherStation(QStringLiteral("Stanice2"), privateDir);
            TTable t;
            t.SetTableName(table);
            t.Open();
            for (int i = 1; i <= rows; ++i) {
                t.Append();
                row(t, i);
                t.Post();
            }
            link.tell('s');
            link.await();
        } catch (const Exception &e) {
            {
                QFile file(refusal);
                if (file.open(QIODevice::WriteOnly))
                    file.write(e.what());
            }
            link.tell('r');
            link.await();
        }
        return 0;
    });
}

// Runs `restore` with events that let the station go at the first entry unpacked: its opening
// of the table is refused, with the reason in the file `refusal`; the station then ends.
void ExpectRefusedDuring(ChildProcess &station, const std::function<void(TZalohaEvents &)> &restore,
                         const QString &refusal, const QString &table) {
    class TAtFirstEntry : public TTestEvents {
    public:
        std::function<void()> first;
        bool StopRequested() override {
            if (first)
                std::exchange(first, nullptr)();
            return false;
        }
    } waiting;
    char answer = 0;
    waiting.first = [&] {
        station.tell('g');
        answer = station.await();
    };
    restore(waiting);
    EXPECT_EQ(answer, 'r');
    QFile file(refusal);
    const QString message = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    EXPECT_TRUE(message.contains(QStringLiteral("ze zálohy")) && message.contains(table))
        << message.toStdString();
    station.tell('q');
    EXPECT_EQ(station.wait(), 0);
}

int Rows(const QString &table) {
    TTable t;
    t.SetTableName(table);
    t.Open();
    return t.RecordCount();
}

// The books an archive brings back: every table of it opened and read whole, and what its posted
// documents come to (each document has two items and four journal rows, and the series counts
// and sums them).
struct TArchivedBooks {
    QString damaged; // the first table that did not read whole, with the engine's reason
    int documents = 0, items = 0, journal = 0, counted = 0;
    double total = 0, summed = 0;

    bool OneCommittedState() const {
        return damaged.isEmpty() && counted == documents && items == 2 * documents &&
               journal == 4 * documents && qAbs(total - summed) < 0.001;
    }
    std::string Shown() const {
        return QStringLiteral("%1 documents, %2 items, %3 journal rows, series %4 / %5 against %6 %7")
            .arg(documents)
            .arg(items)
            .arg(journal)
            .arg(counted)
            .arg(summed)
            .arg(total)
            .arg(damaged)
            .toStdString();
    }
};

TArchivedBooks ReadArchivedBooks(const QString &archive, const QString &folder) {
    TArchivedBooks books;
    const TZipReader zip(archive);
    for (size_t i = 0; i < zip.Entries().size(); ++i)
        if (!zip.Entries()[i].folder)
            zip.Extract(int(i), QDir(folder).filePath(zip.Entries()[i].name));
    QDirIterator tables(folder, {QStringLiteral("*.db")}, QDir::Files, QDirIterator::Subdirectories);
    while (tables.hasNext()) {
        const QString path = tables.next();
        const QString name = QFileInfo(path).fileName().toUpper();
        try {
            TTable t;
            t.SetTableName(path);
            t.Open();
            for (t.First(); !t.Eof(); t.Next()) {
                if (name == u"CPOKL.DB") {
                    ++books.documents;
                    books.total += t.FieldByName(QStringLiteral("Castka"))->AsFloat();
                } else if (name == u"CPOKLSD.DB") {
                    ++books.items;
                } else if (name == u"CDENIK.DB") {
                    ++books.journal;
                } else if (name == u"LDOKLADY.DB") {
                    books.counted = t.FieldByName(QStringLiteral("Pocet"))->AsInteger();
                    books.summed = t.FieldByName(QStringLiteral("Prijem"))->AsFloat();
                }
            }
        } catch (const Exception &e) {
            if (books.damaged.isEmpty())
                books.damaged = path + QStringLiteral(": ") + e.Message();
        }
    }
    return books;
}

// The unit's tables of the posted documents (the series in LDATA/S; the cash documents, their
// items and journal rows in CDATA/S) made anew as doctest's, with documents 1 to 3 posted.
void PostDocuments(const TBoFirma &firma, QString &folderL, QString &folderC) {
    folderL = JoinPath(firma.GetDataDir(), QStringLiteral("LDATA/S"));
    folderC = JoinPath(firma.GetDataDir(), QStringLiteral("CDATA/S"));
    // The unit's own tables of these names give way to the posting's.
    for (const auto &[folder, table] : {std::pair{folderL, "LDOKLADY"}, std::pair{folderC, "CPOKL"},
                                        std::pair{folderC, "CPOKLSD"}, std::pair{folderC, "CDENIK"}})
        ASSERT_GE(DeleteFilesByMask(folder, QString::fromLatin1(table) + QStringLiteral(".*")), 0);
    doctest::createDocumentTables(folderL, folderC);
    doctest::DocumentPosting here(folderL, folderC, QStringLiteral("Zde"));
    for (int n = 1; n <= 3; ++n)
        here.post(n);
}

// The events of a build that runs `first` at the first report of the archive being written, and
// then takes its time over the files.
class TWhileZipping : public TTestEvents {
public:
    void Label(const QString &text, const QString &hint) override {
        TTestEvents::Label(text, hint);
        zipping = text == QDir::toNativeSeparators(hint);
    }
    void SetProgress(int, int) override { During(); }
    bool StopRequested() override {
        During();
        return false;
    }
    void During() {
        if (!zipping)
            return;
        if (first)
            std::exchange(first, nullptr)();
        else
            QThread::msleep(pauseMs);
    }
    bool zipping = false;
    std::function<void()> first;
    unsigned long pauseMs = 3;
};

// The text a child process left in the file.
QString Said(const QString &file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The company settings as the program reads them: the main account from the unit's own table.
class TUcetZTabulky : public TCompanySettingsProvider {
public:
    bool DPHSlovensko() override { return false; }
    bool ZaokDPHNahoru() override { return false; }
    bool NactiHlavniBaUcet(const QString &folder, TBankovniUcet &ucet) override {
        return HlavniUcetVeSlozce(folder, ucet);
    }
};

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
    // The main account comes from the unit's tables, read before its folders are held.
    SystemApp().Providers().CompanySettings.Register(std::make_unique<TUcetZTabulky>());
    AppendTestRows(JoinPath(novakovi->GetDataDir(), QStringLiteral("LDATA/S")), QStringLiteral("LFirmaUc.DB"),
                   {{{QStringLiteral("NazevUctu"), QStringLiteral("B1")},
                     {QStringLiteral("BaUcet"), QStringLiteral("19-2000145399")},
                     {QStringLiteral("Hlavni"), true}}});
    auto dvorakovi = unitWithData(QStringLiteral("Dvořákovi"), QStringLiteral("Dvorakovi"), true);
    TArchivaceItem a(novakovi.get()), b(dvorakovi.get()), p60(zcUzivatelskaNastaveni), p20(zcSeznamyProgramu);
    const QString archive = Archive(QStringLiteral("1231vše.zip"));
    // Built at a moment of the program's clock: the comment and the stamps carry it.
    const QDateTime chvile(QDate(2019, 6, 14), QTime(10, 20, 30));
    SetApplicationClock(chvile);
    const auto hodiny = qScopeGuard([] { SetApplicationClock(QDateTime()); });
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
    EXPECT_TRUE(zip.Comment().contains(QStringLiteral(" 14.06.2019 10:20:30, na počítači ")))
        << zip.Comment().toStdString();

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
    EXPECT_EQ(firma.ReadString(section, QStringLiteral("BaUcet"), {}), QStringLiteral("19-2000145399"));
    EXPECT_EQ(firma.ReadString(section + QStringLiteral(".NaStanicich"), QStringLiteral("0"), {}), stationA);
    EXPECT_EQ(firma.ReadString(section + QStringLiteral(".Poznamka"), QStringLiteral("1"), {}),
              QStringLiteral("druhý řádek"));

    // The contents files went with the build; the items are stamped as backed up.
    EXPECT_FALSE(QFile::exists(Root(QStringLiteral("obsah.ini"))));
    EXPECT_EQ(double(novakovi->KdyZaloha), double(TDateTime::fromQDateTime(chvile)));
    EXPECT_EQ(double(Param().KdyZaloha(dgSeznamyProgramu)), double(TDateTime::fromQDateTime(chvile)));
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

    // Damage: tables overwritten and deleted, a stray file, settings and reports changed. (A table
    // that the archive does not bring back would stay.)
    WriteFile(JoinPath(novakovi->GetDataDir(), QStringLiteral("LDATA/S/LFirmaUc.db")), "poškozeno");
    QFile::remove(JoinPath(dvorakovi->GetDataDir(), QStringLiteral("CDATA/S/CDENIK.DB")));
    WriteFile(JoinPath(dvorakovi->GetLocalDataDir(), QStringLiteral("LDATA/L/navic.txt")), "navíc");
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
    // Two names that differ only in letter case would land on one file.
    WriteZipEntries(Archive(QStringLiteral("velikost.zip")),
                    {{text, QStringLiteral("obsah.ini")},
                     {text, QStringLiteral("data/novakovi/ldata/s/LFirmaUc.db")},
                     {text, QStringLiteral("data/novakovi/LDATA/S/lfirmauc.DB")}});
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
                 {"zlomyslny.zip", "by se uložil mimo cílovou složku"},
                 {"velikost.zip", "mají stejné jméno"}};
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

TEST_F(ZalohaTest, AUnitThatYieldsNoTableIsNeitherBackedUpNorRestoredOver) {
    auto novakovi = unitWithData(QStringLiteral("Novákovi"), QStringLiteral("Novakovi"), false);
    TArchivaceItem a(novakovi.get());
    const QString good = Archive(QStringLiteral("novakovi.zip"));
    ASSERT_TRUE(Build(good, {&a}));

    // The archive without the unit's tables: its contents, register data, template and logo.
    const QString bare = Archive(QStringLiteral("bez-tabulek.zip"));
    {
        QTemporaryDir work;
        const TZipReader zip(good);
        std::vector<TZipEntry> entries;
        for (size_t i = 0; i < zip.Entries().size(); ++i) {
            const TZipReaderEntry &entry = zip.Entries()[i];
            const QString suffix = QFileInfo(entry.name).suffix().toLower();
            if (entry.folder || suffix == u"db" || suffix == u"mb")
                continue;
            const QString file = QDir(work.path()).filePath(QString::number(i));
            zip.Extract(int(i), file);
            entries.push_back({file, entry.name});
        }
        WriteZipEntries(bare, entries);
    }
    const TSnapshot before = UnitFiles(*novakovi);
    {
        TZalohaArchiv read(bare, Temp());
        ASSERT_EQ(read.Items().size(), 1u);
        TObnovaItem &item = *read.Items()[0];
        ToOverwrite(item, *novakovi);
        try {
            read.RestoreUnit(*novakovi, item, events);
            ADD_FAILURE() << "an archive without the unit's tables was restored";
        } catch (const EInOutError &e) {
            EXPECT_EQ(
                e.Message(),
                QStringLiteral("Záloha neobsahuje žádnou tabulku dat Novákovi, data zůstávají beze změny."));
        }
    }
    EXPECT_EQ(FirstDifference(UnitFiles(*novakovi), before), QString());

    // The unit's folder gone between the check and the listing, or an empty folder in its place
    // (a dropped share's mount point): no archive, no stamp.
    novakovi->KdyZaloha = Days(45000);
    novakovi->Save();
    const QString folder = novakovi->GetDataDir();
    const QString away = folder + QStringLiteral("-jinam");
    for (const bool mountPoint : {false, true}) {
        ASSERT_TRUE(QDir().rename(folder, away));
        if (mountPoint) {
            ASSERT_TRUE(QDir().mkpath(folder));
        }
        const QString archive = Archive(QStringLiteral("po.zip"));
        TArchivaceItem b(novakovi.get());
        try {
            Build(archive, {&b});
            ADD_FAILURE() << "a unit without its tables was backed up, mount point " << mountPoint;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Data Novákovi nebyla nalezena."));
        }
        EXPECT_FALSE(QFile::exists(archive)) << mountPoint;
        auto reread = std::make_unique<TBoFirma>(&SystemApp().DbFirma());
        reread->SetID(novakovi->ID());
        ASSERT_TRUE(reread->Load());
        EXPECT_EQ(double(reread->KdyZaloha), 45000) << mountPoint;
        EXPECT_EQ(double(novakovi->KdyZaloha), 45000) << mountPoint;
        if (mountPoint) {
            ASSERT_TRUE(QDir().rmdir(folder));
        }
        ASSERT_TRUE(QDir().rename(away, folder));
    }
}

// A unit whose data lost a table folder (every document table with it) or a table is not backed up:
// the check and the build name what is missing, no archive is made and the unit keeps its stamp.
TEST_F(ZalohaTest, ABackupOfAUnitLackingATableFolderOrATableIsRefusedNamingWhatIsMissing) {
    auto novakovi = unitWithData(QStringLiteral("Novákovi"), QStringLiteral("Novakovi"), true);
    novakovi->KdyZaloha = Days(45000);
    novakovi->Save();
    const QString data = novakovi->GetDataDir();
    const QString aside = Root(QStringLiteral("jinam"));
    const struct {
        const char *folder; // below the unit's data folder
        const char *mask;   // the files taken away; "" the folder itself
        const char *missing;
    } cases[] = {{"CDATA/S", "", "složka CDATA/S"},
                 {"KDATA/S", "*.db", "složka KDATA/S"},
                 {"LDATA/S", "LKlice.*", "tabulka LDATA/S/LKlice.DB"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.missing);
        const QString folder = JoinPath(data, QString::fromUtf8(c.folder));
        ASSERT_TRUE(QDir().mkpath(aside));
        QStringList moved;
        if (*c.mask) {
            FindFilesByMask(folder, QString::fromUtf8(c.mask), false, moved);
            ASSERT_FALSE(moved.isEmpty());
            for (const QString &file : std::as_const(moved)) {
                ASSERT_TRUE(QFile::rename(file, JoinPath(aside, QFileInfo(file).fileName())));
            }
        } else {
            ASSERT_TRUE(QDir().rename(folder, JoinPath(aside, QStringLiteral("slozka"))));
        }
        const QString expected =
            QStringLiteral("Data Novákovi nejsou úplná, chybí v nich %1.").arg(QString::fromUtf8(c.missing));
        TArchivaceItem a(novakovi.get());
        try {
            CheckBackupData({&a}, events);
            ADD_FAILURE() << "the check passed";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), expected);
        }
        a.Drzeni.reset();
        const QString archive = Archive(QStringLiteral("novakovi.zip"));
        try {
            Build(archive, {&a});
            ADD_FAILURE() << "the unit was backed up";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), expected);
        }
        EXPECT_FALSE(QFile::exists(archive));
        EXPECT_FALSE(a.Drzeni) << "the folders are given back";
        auto reread = std::make_unique<TBoFirma>(&SystemApp().DbFirma());
        reread->SetID(novakovi->ID());
        ASSERT_TRUE(reread->Load());
        EXPECT_EQ(double(reread->KdyZaloha), 45000);
        if (*c.mask) {
            for (const QString &file : std::as_const(moved)) {
                ASSERT_TRUE(QFile::rename(JoinPath(aside, QFileInfo(file).fileName()), file));
            }
        } else {
            ASSERT_TRUE(QDir().rename(JoinPath(aside, QStringLiteral("slozka")), folder));
        }
        ASSERT_TRUE(QDir(aside).removeRecursively());
    }
    // Whole again: backed up.
    TArchivaceItem a(novakovi.get());
    EXPECT_TRUE(Build(Archive(QStringLiteral("novakovi.zip")), {&a}));
}

// Items that lack tables of the unit: one without the unit's document folder, and one with only
// its key and settings tables beside files that are none of the unit's. The restore names what
// each lacks against the unit, keeps every table of the unit that it does not bring back, and
// puts nothing of the item's other files into the unit.
TEST_F(ZalohaTest, ARestoreKeepsTheTablesTheItemLacksAndTakesOnlyTheUnitsFiles) {
    auto novakovi = unitWithData(QStringLiteral("Novákovi"), QStringLiteral("Novakovi"), false);
    TArchivaceItem a(novakovi.get());
    const QString good = Archive(QStringLiteral("novakovi.zip"));
    ASSERT_TRUE(Build(good, {&a}));
    const TSnapshot archived = UnitFiles(*novakovi);
    const auto isTable = [](const QString &name) {
        return name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive) ||
               name.endsWith(QLatin1String(".mb"), Qt::CaseInsensitive);
    };
    // The unit after the backup: each of its table files holds other bytes.
    const auto goOn = [&] {
        for (const auto &[name, bytes] : UnitFiles(*novakovi))
            if (isTable(name))
                WriteFile(JoinPath(novakovi->GetLocalDataDir(), name), "po záloze " + name.toUtf8());
        return UnitFiles(*novakovi);
    };
    const auto restore = [&](const QString &archive) {
        TZalohaArchiv read(archive, Temp());
        EXPECT_EQ(read.Items().size(), 1u);
        TObnovaItem &item = *read.Items()[0];
        ToOverwrite(item, *novakovi);
        const QStringList chybi = read.ChybejiciTabulky(item);
        read.RestoreUnit(*novakovi, item, events);
        return chybi;
    };
    // Whether each table file of the unit holds the archive's bytes when `brought`, else those
    // of the unit before the restore.
    const auto expectTables = [&](const TSnapshot &before,
                                  const std::function<bool(const QString &)> &brought) {
        const TSnapshot after = UnitFiles(*novakovi);
        for (const auto &[name, bytes] : before)
            if (isTable(name)) {
                const auto now = after.find(name);
                ASSERT_NE(now, after.end()) << name.toStdString();
                EXPECT_EQ(now->second, brought(name) ? archived.at(name) : bytes) << name.toStdString();
            }
    };

    // Without the document folder.
    const QString bezDokladu = ArchiveVariant(
        good, QStringLiteral("bez-dokladu.zip"),
        [](const QString &name) { return !name.startsWith(QLatin1String("data/novakovi/cdata/s/")); }, {});
    TSnapshot before = goOn();
    EXPECT_EQ(restore(bezDokladu), QStringList{QStringLiteral("CDATA/S")});
    expectTables(before, [](const QString &name) { return !name.startsWith(QLatin1String("CDATA/S/")); });

    // Only the key and settings tables, with files that are none of the unit's.
    const QString jenKlice = ArchiveVariant(
        good, QStringLiteral("jen-klice.zip"),
        [](const QString &name) {
            return !name.contains(u'/') ||
                   name.compare(QLatin1String("data/novakovi/ldata/s/LKlice.DB"), Qt::CaseInsensitive) == 0 ||
                   name.compare(QLatin1String("data/novakovi/ldata/s/LFirma.DB"), Qt::CaseInsensitive) == 0;
        },
        {{QStringLiteral("data/novakovi/cizi/s/Cizi.db"), "cizí tabulka"},
         {QStringLiteral("data/novakovi/Poznamka.txt"), "cizí soubor"}});
    before = goOn();
    const QStringList chybi = restore(jenKlice);
    for (const QString &name : {QStringLiteral("LDATA/L"), QStringLiteral("CDATA/S"),
                                QStringLiteral("KDATA/S"), QStringLiteral("LDATA/S/LFirmaUc.DB")})
        EXPECT_TRUE(chybi.contains(name)) << name.toStdString();
    EXPECT_EQ(chybi.size(), 3 + int(LevelTables(TableLevel::LS).size()) - 2)
        << chybi.join(u' ').toStdString();
    expectTables(before, [](const QString &name) {
        return name.compare(QLatin1String("LDATA/S/LKlice.DB"), Qt::CaseInsensitive) == 0 ||
               name.compare(QLatin1String("LDATA/S/LFirma.DB"), Qt::CaseInsensitive) == 0;
    });
    const TSnapshot after = UnitFiles(*novakovi);
    for (const auto &[name, bytes] : after)
        EXPECT_FALSE(name.contains(QLatin1String("cizi"), Qt::CaseInsensitive) ||
                     name.contains(QLatin1String("Poznamka")))
            << name.toStdString();
    EXPECT_EQ(Tildes(Root(QStringLiteral("DATA"))), QStringList());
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

TEST_F(ZalohaTest, AFolderNameOfTheArchiveThatLeavesTheDataFolderRefusesTheUnit) {
    auto novakovi = unitWithData(QStringLiteral("Novákovi"), QStringLiteral("Novakovi"), false);
    TArchivaceItem a(novakovi.get());
    const QString good = Archive(QStringLiteral("novakovi.zip"));
    ASSERT_TRUE(Build(good, {&a}, true));
    // Beside the data folder: a folder with a file, which must stay as it is.
    Write(QStringLiteral("x/dulezite.txt"), "nesahat");
    const QString names[] = {QStringLiteral("../x"),
                             QStringLiteral("../../") + QDir(Root(QString())).dirName() +
                                 QStringLiteral("/y"),
                             Root(QStringLiteral("abs")), QStringLiteral("a/b"), QStringLiteral("."),
                             QStringLiteral(".."), QStringLiteral(" Novakovi"),
                             // The names a restore gives the data beside a unit's folder.
                             QStringLiteral("Novakovi.puvodni~"), QStringLiteral("Novakovi.obnova~"),
                             QStringLiteral("Novakovi.OBNOVA~.ini")};
    // Every file of the installation but the run's private folder and the lock files.
    const auto state = [&] {
        TSnapshot files = Snapshot(Root(QString()));
        for (auto it = files.begin(); it != files.end();)
            it = it->first.startsWith(QLatin1String("pri/")) || it->first.endsWith(QLatin1String(".LCK"))
                     ? files.erase(it)
                     : std::next(it);
        return files;
    };
    TBoFirmy firmy(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
    firmy.SetDefaultFilter();
    int n = 0;
    for (const QString &name : names) {
        const QString archive = Archive(QStringLiteral("zly%1.zip").arg(++n));
        WithFolderName(good, archive, name, Root(QStringLiteral("prace%1").arg(n)));
        const TSnapshot before = state();
        TZalohaArchiv read(archive, Temp());
        ASSERT_EQ(read.Items().size(), 1u) << name.toStdString();
        TObnovaItem &item = *read.Items()[0];
        EXPECT_EQ(item.Adresar, name) << name.toStdString();
        item.Nova = true;
        item.NoveOznaceni = QStringLiteral("Cizí");
        firmy.LoadAll();
        try {
            read.RestoreNewUnit(firmy, item, events);
            ADD_FAILURE() << name.toStdString() << " was restored";
        } catch (const EInOutError &e) {
            EXPECT_EQ(e.Message(), TBoFirma::InvalidAdresarMessage(name));
        }
        // Nothing outside or inside changed: no folder, no register row, nothing left over.
        EXPECT_EQ(FirstDifference(state(), before), QString()) << name.toStdString();
        EXPECT_FALSE(QFileInfo::exists(Root(QStringLiteral("y")))) << name.toStdString();
        EXPECT_FALSE(QFileInfo::exists(Root(QStringLiteral("abs")))) << name.toStdString();
        EXPECT_EQ(Tildes(Root(QString())), QStringList()) << name.toStdString();
        firmy.Reload(true);
        EXPECT_EQ(firmy.FindByOznaceni(QStringLiteral("Cizí")), nullptr) << name.toStdString();
    }
    EXPECT_EQ(Bytes(QStringLiteral("x/dulezite.txt")), QByteArray("nesahat"));

    // A plain name restores.
    const QString archive = Archive(QStringLiteral("dobry.zip"));
    WithFolderName(good, archive, QStringLiteral("Novakovi"), Root(QStringLiteral("prace0")));
    TZalohaArchiv read(archive, Temp());
    TObnovaItem &item = *read.Items()[0];
    item.Nova = true;
    item.NoveOznaceni = QStringLiteral("Cizí");
    firmy.LoadAll();
    read.RestoreNewUnit(firmy, item, events);
    EXPECT_EQ(item.Cil, QStringLiteral("Novakovi2"));
    firmy.Reload(true);
    ASSERT_NE(firmy.FindByOznaceni(QStringLiteral("Cizí")), nullptr);
    EXPECT_EQ(FirstDifference(UnitFiles(*firmy.FindByOznaceni(QStringLiteral("Cizí"))), UnitFiles(*novakovi)),
              QString());
}

// What lies beside a unit's folder under a name the restore uses for its own data is deleted
// only when a restore's mark names it: a folder made otherwise stays and the restore is refused;
// what a killed restore left is swept by the next one.
TEST_F(ZalohaTest, ALeftoverBesideAUnitGoesOnlyWhenARestoresMarkNamesIt) {
    auto novakovi = unitWithData(QStringLiteral("Novákovi"), QStringLiteral("Novakovi"), false);
    TArchivaceItem a(novakovi.get());
    const QString archive = Archive(QStringLiteral("novakovi.zip"));
    ASSERT_TRUE(Build(archive, {&a}, true));
    const TSnapshot archived = UnitFiles(*novakovi);
    const auto restore = [&](TZalohaEvents &ev) {
        TZalohaArchiv read(archive, Root(QStringLiteral("pri2/obnova")));
        TObnovaItem &item = *read.Items()[0];
        ToOverwrite(item, *novakovi);
        read.RestoreUnit(*novakovi, item, ev);
    };
    const QString vzor = JoinPath(novakovi->GetVzoryDir(), QStringLiteral("Faktura.txt"));
    WriteFile(vzor, "změněný vzor");
    const TSnapshot changed = UnitFiles(*novakovi);

    for (const char *name : {"Novakovi.puvodni~", "Novakovi.obnova~"}) {
        const QString beside = JoinPath(Param().GetLocalDataDir(), QLatin1String(name));
        WriteFile(JoinPath(beside, QStringLiteral("LDATA/S/jina.txt")), "data jiné jednotky");
        try {
            restore(events);
            ADD_FAILURE() << name << " was deleted";
        } catch (const EInOutError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Obnovu nelze provést: %1 již existuje a nepatří k žádné "
                                                  "nedokončené obnově.\nPřesuňte tento soubor nebo složku "
                                                  "jinam a spusťte obnovu znovu.")
                                       .arg(beside));
        }
        EXPECT_EQ(Bytes(QStringLiteral("DATA/") + QLatin1String(name) + QStringLiteral("/LDATA/S/jina.txt")),
                  QByteArray("data jiné jednotky"));
        EXPECT_EQ(FirstDifference(UnitFiles(*novakovi), changed), QString());
        ASSERT_TRUE(DeleteDirTree(beside));
    }

    // A restore killed before its first rename leaves its unpacked data and its mark; the next
    // restore follows the mark first and goes through.
    ChildProcess killed([&](const ChildProcess::Link &) {
        OtherStation(QStringLiteral("Stanice1"), Root(QStringLiteral("pri2")));
        class TKill : public TTestEvents {
        public:
            void PredZmenou() override { ::_exit(9); }
        } killing;
        restore(killing);
        return 0;
    });
    ASSERT_EQ(killed.wait(), 9);
    ASSERT_NE(Tildes(Param().GetLocalDataDir()), QStringList());
    WriteFile(vzor, "změněný vzor");
    restore(events);
    EXPECT_EQ(FirstDifference(UnitFiles(*novakovi), archived), QString());
    EXPECT_EQ(Tildes(Param().GetLocalDataDir()), QStringList());
}

TEST_F(ZalohaTest, NoTableOpensInAUnitWhileItIsRestoredAndNoSavedRowIsLost) {
    auto novakovi = unitWithData(QStringLiteral("Novákovi"), QStringLiteral("Novakovi"), false);
    const QString table = JoinPath(novakovi->GetDataDir(), QStringLiteral("LDATA/S/POKUS.DB"));
    MakeTestTable(table, {{"Cislo", ftInteger, 0}}, QStringLiteral("Cislo"));
    TArchivaceItem a(novakovi.get());
    const QString archive = Archive(QStringLiteral("novakovi.zip"));
    ASSERT_TRUE(Build(archive, {&a}, true));
    const TSnapshot archived = UnitFiles(*novakovi);
    const QString refusal = Root(QStringLiteral("odmitnuti.txt"));
    const auto station = [&] {
        return StationSaving(
            table, 10, [](TTable &t, int i) { t.FieldByName(QStringLiteral("Cislo"))->SetAsInteger(i); },
            Root(QStringLiteral("pri2")), refusal);
    };
    const auto restore = [&](TZalohaEvents &ev) {
        TZalohaArchiv read(archive, Temp());
        TObnovaItem &item = *read.Items()[0];
        ToOverwrite(item, *novakovi);
        read.RestoreUnit(*novakovi, item, ev);
    };

    // The station comes while the restore waits after its first entry: its opening is refused
    // with the reason, the restore goes on.
    ExpectRefusedDuring(*station(), restore, refusal, QStringLiteral("POKUS"));
    EXPECT_EQ(FirstDifference(UnitFiles(*novakovi), archived), QString());
    // The folders are free again.
    EXPECT_EQ(Rows(table), 0);
    // The station came first and keeps the table: the restore is refused, its rows stay.
    {
        auto other = station();
        other->tell('g');
        ASSERT_EQ(other->await(), 's');
        try {
            restore(events);
            ADD_FAILURE() << "restored over an open table";
        } catch (const EInOutError &e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Data "))) << e.what();
            EXPECT_TRUE(e.Message().endsWith(QStringLiteral(" jsou používána."))) << e.what();
        }
        other->tell('q');
        EXPECT_EQ(other->wait(), 0);
        EXPECT_EQ(Rows(table), 10);
        EXPECT_EQ(Tildes(Root(QStringLiteral("DATA"))), QStringList());
    }
}

// Another station posts cash documents (a header, its items and journal rows, the series' sum in
// another folder) one after another, back to back or at a typing pace, opening the unit for
// each. It comes while the archive is being written: its opening is refused with words naming the
// backup and it saves nothing, the archive holds the unit as one committed state, and once the
// archive is written the station saves again.
TEST_F(ZalohaTest, AStationSavingDuringABackupIsRefusedAndTheArchiveHoldsOneCommittedState) {
    auto novakovi = unitWithData(QStringLiteral("Novákovi"), QStringLiteral("Novakovi"), false);
    QString folderL, folderC;
    ASSERT_NO_FATAL_FAILURE(PostDocuments(*novakovi, folderL, folderC));
    const QString refusal = Root(QStringLiteral("odmitnuti.txt"));
    for (const int pauseMs : {0, 20}) {
        SCOPED_TRACE(pauseMs);
        QFile::remove(refusal);
        // Told 'g', posts until told again; says 'r' at its first refusal (its reason in the file)
        // and 's' at its first save.
        ChildProcess station([&](const ChildProcess::Link &link) {
            if (link.await() != 'g')
                return 1;
            OtherStation(QStringLiteral("Stanice2"), Root(QStringLiteral("pri2")));
            bool saidRefused = false, saidSaved = false;
            for (int n = 1000 * (pauseMs + 1);; ++n) {
                try {
                    doctest::DocumentPosting there(folderL, folderC, QString::number(n));
                    there.post(n);
                    if (!std::exchange(saidSaved, true))
                        link.tell('s');
                } catch (const Exception &e) {
                    if (!std::exchange(saidRefused, true)) {
                        QFile file(refusal);
                        if (file.open(QIODevice::WriteOnly))
                            file.write(e.Message().toUtf8());
                        link.tell('r');
                    }
                }
                if (link.told())
                    return 0;
                QThread::msleep(pauseMs);
            }
        });
        // The station comes at the first report of the archive being written; the archive then
        // takes its time over the unit's files.
        TWhileZipping zipping;
        char during = 0;
        zipping.first = [&] {
            station.tell('g');
            during = station.await(5000);
        };
        const int saved = Rows(JoinPath(folderC, QStringLiteral("CPOKL.DB")));
        TArchivaceItem a(novakovi.get());
        const QString archive = Archive(QStringLiteral("novakovi-%1.zip").arg(pauseMs));
        CheckBackupData({&a}, zipping);
        TZalohaOptions options;
        options.Komprese = 5;
        ASSERT_TRUE(BuildArchive(archive, {&a}, options, zipping, QStringLiteral("Zálohování")));
        EXPECT_EQ(during, 'r');
        const QString message = Said(refusal);
        EXPECT_TRUE(message.contains(QStringLiteral(" právě zálohuje uživatel ")) &&
                    message.contains(QStringLiteral("LDOKLADY")))
            << message.toStdString();
        // The folders are free again once the archive is written.
        EXPECT_EQ(station.await(3000), 's');
        station.tell('q');
        EXPECT_EQ(station.waitAtMost(5000), 0);

        QTemporaryDir read;
        const TArchivedBooks books = ReadArchivedBooks(archive, read.path());
        EXPECT_TRUE(books.OneCommittedState()) << books.Shown();
        EXPECT_EQ(books.documents, saved) << "the documents saved before the backup, and none while it ran";
    }
}

// Another station killed in the middle of its commit of a document: after a page of one table
// was written and before the next table's (its files torn, the group journal beside), or just
// after the moment of commit (its journals' signs left). The backup finishes or undoes the commit
// as the tables' next opening would: the archive holds the documents saved before the killed one,
// or with it. A journal that cannot be brought back refuses the backup, naming the table.
TEST_F(ZalohaTest, ACommitKilledInItsMiddleIsFinishedOrUndoneBeforeTheUnitIsArchived) {
    auto novakovi = unitWithData(QStringLiteral("Novákovi"), QStringLiteral("Novakovi"), false);
    QString folderL, folderC;
    ASSERT_NO_FATAL_FAILURE(PostDocuments(*novakovi, folderL, folderC));
    const QString archive = Archive(QStringLiteral("novakovi.zip"));
    const struct {
        bool torn;
        int number;    // of the document killed
        int documents; // in the archive
    } cases[] = {{false, 4, 4}, {true, 5, 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.torn ? "torn" : "committed");
        // Posts the document and says 'k' where it is to be killed.
        ChildProcess station([&](const ChildProcess::Link &link) {
            OtherStation(QStringLiteral("Stanice2"), Root(QStringLiteral("pri2")));
            FaultyFileSystem disk;
            QStringList written;
            bool emptied = false, committed = false;
            disk.before = [&](const QString &op) {
                bool kill = committed;
                if (c.torn && op.startsWith(QLatin1String("write ")) &&
                    op.endsWith(QLatin1String(".DB"), Qt::CaseInsensitive)) {
                    if (!written.contains(op))
                        written << op;
                    kill = written.size() == 2;
                }
                if (!c.torn && op.contains(QLatin1String("-group"))) {
                    emptied = emptied || op.startsWith(QLatin1String("truncate "));
                    committed = emptied && op.startsWith(QLatin1String("sync "));
                }
                if (kill) {
                    link.tell('k');
                    link.await();
                }
            };
            SharedTable::SetFileSystem(&disk);
            doctest::DocumentPosting there(folderL, folderC, QStringLiteral("Tam"));
            there.post(c.number);
            return 0;
        });
        ASSERT_EQ(station.await(5000), 'k');
        station.kill();
        station.wait();
        // No table of the unit is opened before the backup: that would finish the commit itself.
        TArchivaceItem a(novakovi.get());
        QFile::remove(archive);
        ASSERT_TRUE(Build(archive, {&a}));
        QTemporaryDir read;
        const TArchivedBooks books = ReadArchivedBooks(archive, read.path());
        EXPECT_TRUE(books.OneCommittedState()) << books.Shown();
        EXPECT_EQ(books.documents, c.documents);
    }

    // A journal of the documents' table whose blob file went: nothing can bring the table back.
    const QString cpokl = JoinPath(folderC, QStringLiteral("CPOKL.DB"));
    const QString blobs = JoinPath(folderC, QStringLiteral("CPOKL.MB"));
    {
        px::Journal journal(vfs::defaultFileSystem(), cpokl + QStringLiteral("-journal"));
        journal.begin(QFileInfo(cpokl).size(), QFileInfo(blobs).size());
        journal.remember(1, 0, 0, QByteArray(4096, '\0'));
        journal.writePending(true);
    }
    ASSERT_TRUE(QFile::rename(blobs, Root(QStringLiteral("CPOKL.MB"))));
    QFile::remove(archive);
    TArchivaceItem a(novakovi.get());
    try {
        Build(archive, {&a});
        ADD_FAILURE() << "the unit was backed up";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(
            QStringLiteral(
                "Data Novákovi nelze zálohovat: tabulka %1 má nedokončený zápis, který nelze dokončit "
                "ani vrátit.\n")
                .arg(QDir::toNativeSeparators(cpokl))))
            << e.Message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(archive));
    EXPECT_FALSE(a.Drzeni) << "the folders are given back";
}

// Another station rewrites a program table back to back (each commit marks every twentieth row of
// the calendar with its number) from before the backup of the program's lists to its end. The
// archive's table reads whole and holds one committed state: every marked row bears one number.
TEST_F(ZalohaTest, AProgramTableWrittenDuringItsBackupIsArchivedAsOneCommittedState) {
    const QString folder = Param().GetGDataSDir();
    ASSERT_GE(DeleteFilesByMask(folder, QStringLiteral("GKALEND.*")), 0);
    const QString kalendar = JoinPath(folder, QStringLiteral("GKALEND.DB"));
    MakeTestTable(kalendar, {{"Cislo", ftInteger, 0}, {"Stav", ftInteger, 0}, {"Akce", ftString, 60}},
                  QStringLiteral("Cislo"));
    constexpr int rows = 3000;
    const auto open = [&](TDatabase &db, TTable &t) {
        db.SetDatabaseName(QStringLiteral("Kalendar"));
        db.SetParams({QStringLiteral("PATH=") + folder, QStringLiteral("DEFAULT DRIVER=PARADOX")});
        t.SetDatabaseName(db.DatabaseName());
        t.SetTableName(QStringLiteral("GKALEND.DB"));
        t.Open();
    };
    {
        TDatabase db;
        TTable t;
        open(db, t);
        QRandomGenerator random(155);
        db.StartTransaction();
        for (int i = 1; i <= rows; ++i) {
            t.Append();
            t.FieldByName(QStringLiteral("Cislo"))->SetAsInteger(i);
            t.FieldByName(QStringLiteral("Stav"))->SetAsInteger(0);
            // Text that hardly compresses, so the archive reads the table in many pieces.
            QString akce(60, u' ');
            for (QChar &ch : akce)
                ch = QChar(u'A' + int(random.bounded(26)));
            t.FieldByName(QStringLiteral("Akce"))->SetAsString(akce);
            t.Post();
        }
        db.Commit();
    }
    // The marks of the rows: the numbers they bear (every row read, so a damaged table raises).
    const auto marks = [&](const QString &path) {
        std::set<int> found;
        TTable t;
        t.SetTableName(path);
        t.Open();
        int count = 0;
        for (t.First(); !t.Eof(); t.Next(), ++count)
            if (t.FieldByName(QStringLiteral("Cislo"))->AsInteger() % 20 == 1)
                found.insert(t.FieldByName(QStringLiteral("Stav"))->AsInteger());
        EXPECT_EQ(count, rows) << path.toStdString();
        return found;
    };
    // Says 's' after its first commit and commits until told.
    ChildProcess station([&](const ChildProcess::Link &link) {
        OtherStation(QStringLiteral("Stanice2"), Root(QStringLiteral("pri2")));
        TDatabase db;
        TTable t;
        open(db, t);
        for (int n = 1;; ++n) {
            db.StartTransaction();
            for (int i = 1; i <= rows; i += 20) {
                if (!t.FindKey({i}))
                    return 2;
                t.Edit();
                t.FieldByName(QStringLiteral("Stav"))->SetAsInteger(n);
                t.Post();
            }
            db.Commit();
            if (n == 1)
                link.tell('s');
            if (link.told())
                return 0;
        }
    });
    ASSERT_EQ(station.await(5000), 's');
    // A station that comes after the check: the build alone, which takes its time over the files.
    TWhileZipping slowly;
    slowly.pauseMs = 10;
    TArchivaceItem p20(zcSeznamyProgramu);
    const QString archive = Archive(QStringLiteral("seznamy.zip"));
    TZalohaOptions options;
    options.Komprese = 5;
    ASSERT_TRUE(BuildArchive(archive, {&p20}, options, slowly, QStringLiteral("Zálohování")));
    station.tell('q');
    EXPECT_EQ(station.waitAtMost(5000), 0);

    QTemporaryDir read;
    const TZipReader zip(archive);
    QString archived;
    for (size_t i = 0; i < zip.Entries().size(); ++i)
        if (const TZipReaderEntry &entry = zip.Entries()[i]; !entry.folder) {
            const QString file = QDir(read.path()).filePath(entry.name);
            zip.Extract(int(i), file);
            if (QFileInfo(file).fileName() == u"GKALEND.DB")
                archived = file;
        }
    ASSERT_FALSE(archived.isEmpty());
    try {
        const std::set<int> state = marks(archived);
        ASSERT_EQ(state.size(), 1u) << "rows of several commits";
        // The station went on writing while the archive was written.
        const std::set<int> now = marks(kalendar);
        ASSERT_EQ(now.size(), 1u);
        EXPECT_GT(*now.begin(), *state.begin());
    } catch (const Exception &e) {
        ADD_FAILURE() << e.Message().toStdString();
    }
}

// A second station backing up a unit while this station's backup holds it, or a restore does, is
// refused in words naming the backup or the restore and its user; the first backup's archive is
// whole.
TEST_F(ZalohaTest, ASecondBackupOfAHeldUnitIsRefusedNamingTheHolder) {
    auto novakovi = unitWithData(QStringLiteral("Novákovi"), QStringLiteral("Novakovi"), false);
    QString folderL, folderC;
    ASSERT_NO_FATAL_FAILURE(PostDocuments(*novakovi, folderL, folderC));
    const QString refusal = Root(QStringLiteral("odmitnuti.txt"));
    // Told 'g', the other station checks the unit before its backup: 'r' with the refusal in the
    // file, or 'h' when it holds the unit.
    const auto otherStation = [&] {
        QFile::remove(refusal);
        return std::make_unique<ChildProcess>([&](const ChildProcess::Link &link) {
            if (link.await() != 'g')
                return 1;
            OtherStation(QStringLiteral("Stanice2"), Root(QStringLiteral("pri2")));
            TArchivaceItem b(novakovi.get());
            TTestEvents checking;
            try {
                CheckBackupData({&b}, checking);
                link.tell('h');
            } catch (const Exception &e) {
                {
                    QFile file(refusal);
                    if (file.open(QIODevice::WriteOnly))
                        file.write(e.Message().toUtf8());
                }
                link.tell('r');
            }
            link.await();
            return 0;
        });
    };
    // What the other station was told (the holder's folder and user in place of %1 and %2), and
    // its end.
    const auto expectRefused = [&](ChildProcess &station, const QString &text) {
        EXPECT_EQ(Said(refusal),
                  text.arg(QDir::toNativeSeparators(novakovi->GetLocalDataDir()), px::lock::userName()));
        station.tell('q');
        EXPECT_EQ(station.waitAtMost(5000), 0);
    };

    // It comes while this station's archive is written.
    {
        auto station = otherStation();
        TWhileZipping zipping;
        char answer = 0;
        zipping.first = [&] {
            station->tell('g');
            answer = station->await(5000);
        };
        TArchivaceItem a(novakovi.get());
        const QString archive = Archive(QStringLiteral("novakovi.zip"));
        TZalohaOptions options;
        options.Komprese = 5;
        ASSERT_TRUE(BuildArchive(archive, {&a}, options, zipping, QStringLiteral("Zálohování")));
        EXPECT_EQ(answer, 'r');
        expectRefused(*station, QStringLiteral("Data ve složce %1 právě zálohuje uživatel %2; data Novákovi "
                                               "nyní nelze zálohovat. Zkuste to prosím znovu po dokončení "
                                               "jeho zálohy."));
        QTemporaryDir read;
        const TArchivedBooks books = ReadArchivedBooks(archive, read.path());
        EXPECT_TRUE(books.OneCommittedState()) << books.Shown();
        EXPECT_EQ(books.documents, 3);
    }
    // It comes while a restore holds the unit.
    {
        auto station = otherStation();
        TDirTreeHold restore;
        QString busy;
        ASSERT_TRUE(restore.Take(novakovi->GetDataDir(), busy));
        station->tell('g');
        EXPECT_EQ(station->await(5000), 'r');
        expectRefused(*station, QStringLiteral("Data ve složce %1 právě obnovuje ze zálohy uživatel %2; data "
                                               "Novákovi nyní nelze zálohovat."));
    }
}

TEST_F(ZalohaTest, NoGlobalTableOpensWhileProgramItemsAreRestoredAndNoSavedRowIsLost) {
    TArchivaceItem p20(zcSeznamyProgramu);
    const QString archive = Archive(QStringLiteral("seznamy.zip"));
    ASSERT_TRUE(Build(archive, {&p20}, true));
    const TSnapshot archived = ProgramFiles();
    const QString kalendar =
        Session().FindTableFile(JoinPath(Param().GetGDataSDir(), QStringLiteral("GKALEND.DB")));
    ASSERT_FALSE(kalendar.isEmpty());
    const QString refusal = Root(QStringLiteral("odmitnuti.txt"));
    // A station saving fifteen rows of the calendar.
    const auto station = [&] {
        return StationSaving(
            kalendar, 15,
            [](TTable &t, int i) {
                t.FieldByName(QStringLiteral("Datum"))->SetAsDateTime(TDateTime(45000 + i));
                t.FieldByName(QStringLiteral("Akce"))->SetAsString(QStringLiteral("Porada %1").arg(i));
            },
            Root(QStringLiteral("pri2")), refusal);
    };
    const auto restore = [&](TZalohaEvents &ev) {
        TZalohaArchiv read(archive, Temp());
        bool inUse = false;
        EXPECT_TRUE(read.RestoreProgramItems({zcSeznamyProgramu}, ev, inUse));
    };

    // The station comes while the lists are unpacked: its opening is refused with the reason.
    ExpectRefusedDuring(*station(), restore, refusal, QStringLiteral("GKALEND"));
    EXPECT_EQ(FirstDifference(ProgramFiles(), archived), QString());
    // The folders are free again.
    EXPECT_EQ(Rows(kalendar), 0);
    // The station came first and keeps the calendar: the restore is refused, its rows stay.
    {
        auto other = station();
        other->tell('g');
        ASSERT_EQ(other->await(), 's');
        m_boxes.push(IDOK);
        TZalohaArchiv read(archive, Temp());
        bool inUse = false;
        EXPECT_FALSE(read.RestoreProgramItems({zcSeznamyProgramu}, events, inUse));
        EXPECT_TRUE(inUse);
        EXPECT_EQ(m_boxes.texts().last(),
                  QStringLiteral("Data %1 jsou používána.\nObnova dat programu nebude "
                                 "provedena.")
                      .arg(Param().GetGDataSDir()));
        other->tell('q');
        EXPECT_EQ(other->wait(), 0);
        EXPECT_EQ(Rows(kalendar), 15);
        EXPECT_EQ(Tildes(Root(QString())), QStringList());
    }
}

TEST_F(ZalohaTest, ARestoreKilledAtAnyRenameOrRemovalIsFinishedOrUndoneByTheNextStart) {
    for (const bool sitova : {false, true}) {
        const QString adresar = sitova ? QStringLiteral("Dvorakovi") : QStringLiteral("Novakovi");
        auto firma = unitWithData(adresar + QStringLiteral(" s.r.o."), adresar, sitova);
        TArchivaceItem a(firma.get());
        const QString archive = Archive(adresar + QStringLiteral(".zip"));
        ASSERT_TRUE(Build(archive, {&a}, true));
        const TSnapshot archived = UnitFiles(*firma);
        const QString vzor = JoinPath(firma->GetVzoryDir(), QStringLiteral("Faktura.txt"));
        const auto change = [&] { WriteFile(vzor, "změněný vzor"); };
        change();
        const TSnapshot changed = UnitFiles(*firma);
        int points = 0;
        for (int kill = 1;; ++kill) {
            // A station restores the unit and dies before its kill-th rename or removal.
            const int status = RestoredKilledAt(kill, archive, Root(QStringLiteral("pri2")),
                                                [&](TZalohaArchiv &read, TZalohaEvents &events) {
                                                    TObnovaItem &item = *read.Items()[0];
                                                    item.Prepsat = true;
                                                    item.Cil = firma->Adresar;
                                                    item.Sdilena = firma->SitovaData;
                                                    item.ExistDataDir = firma->GetDataDir();
                                                    item.ExistLocalDir = firma->GetLocalDataDir();
                                                    read.RestoreUnit(*firma, item, events);
                                                    return true;
                                                });
            ASSERT_TRUE(status == 0 || status == 9) << status;
            // The next start.
            DokonciPreruseneObnovy();
            const TSnapshot now = UnitFiles(*firma);
            EXPECT_TRUE(now == archived || now == changed)
                << adresar.toStdString() << " killed at " << kill << ": "
                << FirstDifference(now, archived).toStdString();
            EXPECT_EQ(Tildes(Param().GetLocalDataDir()), QStringList()) << kill;
            EXPECT_EQ(Tildes(Param().GetNetDataDir()), QStringList()) << kill;
            TBoFirmy firmy(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
            firmy.SetDefaultFilter();
            firmy.LoadAll();
            ASSERT_NE(firmy.FindByOznaceni(firma->Oznaceni), nullptr);
            EXPECT_EQ(firmy.FindByOznaceni(firma->Oznaceni)->Adresar, adresar);
            EXPECT_EQ(firmy.FindByOznaceni(firma->Oznaceni)->SitovaData, sitova);
            if (status == 0)
                break;
            ++points;
            change();
        }
        // Both targets' renames, the old data's removals and the mark's: every one was a kill point.
        EXPECT_GE(points, sitova ? 7 : 4) << adresar.toStdString();
    }

    // A live restore's mark and unpacked data are left alone.
    auto novakovi = unitWithData(QStringLiteral("Novákovi"), QStringLiteral("Novakovi"), false);
    TArchivaceItem a(novakovi.get());
    const QString archive = Archive(QStringLiteral("zivy.zip"));
    ASSERT_TRUE(Build(archive, {&a}));
    class TSweepMidway : public TTestEvents {
    public:
        std::function<void()> first;
        void PredZmenou() override {
            if (first)
                std::exchange(first, nullptr)();
        }
    } midway;
    QStringList seen;
    midway.first = [&] {
        const QStringList before = Tildes(Param().GetLocalDataDir());
        DokonciPreruseneObnovy();
        seen = Tildes(Param().GetLocalDataDir());
        EXPECT_EQ(seen, before);
    };
    TZalohaArchiv read(archive, Temp());
    TObnovaItem &item = *read.Items()[0];
    ToOverwrite(item, *novakovi);
    read.RestoreUnit(*novakovi, item, midway);
    EXPECT_FALSE(seen.isEmpty());
    EXPECT_EQ(Tildes(Param().GetLocalDataDir()), QStringList());

    // A mark naming a folder outside the program's folders is never followed.
    QTemporaryDir outside;
    WriteFile(JoinPath(outside.path(), QStringLiteral("cizi.txt")), "cizí data");
    WriteFile(JoinPath(Param().GetLocalDataDir(), QStringLiteral("X.obnova~.ini")),
              "VARNEL-OBNOVA 1\nstav=hotovo\nsmazat=" + QUrl::toPercentEncoding(outside.path()) +
                  "\nkonec\n");
    DokonciPreruseneObnovy();
    EXPECT_TRUE(QFileInfo::exists(JoinPath(outside.path(), QStringLiteral("cizi.txt"))));
}

// A run killed while it wrote its mark leaves the mark beside its name, cut short, and a unit's
// register data copied before it: the next start removes them, unless their run still works.
TEST_F(ZalohaTest, WhatARestoreWroteBeforeItsMarkGoesUnlessItsRunStillWorks) {
    const QString program = JoinPath(Param().GetGDataLDir(), QStringLiteral("program.obnova~.ini.novy"));
    const QString unit = JoinPath(Param().GetLocalDataDir(), QStringLiteral("Novakovi.obnova~.ini.novy"));
    const QString firmaIni =
        JoinPath(Param().GetLocalDataDir(), QStringLiteral("Novakovi.obnova~.firma.ini"));
    for (const QString &path : {program, unit})
        WriteFile(path, "VARNEL-OBNOVA 1\nstav=rozbaluje\ncil=");
    WriteFile(firmaIni, "[7]\r\nOznaceni=Novákovi\r\n");
    const QString live = JoinPath(Param().GetLocalDataDir(), QStringLiteral("Dvorakovi.obnova~.ini.novy"));
    WriteFile(live, "VARNEL-OBNOVA 1\n");
    TObnovaZnacka running;
    running.Soubor = live.chopped(5);
    ASSERT_TRUE(running.Drz());
    DokonciPreruseneObnovy();
    for (const QString &path : {program, unit, firmaIni})
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_TRUE(QFileInfo::exists(live));
}

TEST_F(ZalohaTest, ProgramItemsComeBackAllOldOrAllNew) {
    TArchivaceItem p10(zcSestavy), p50(zcPohledyAFiltry), p20(zcSeznamyProgramu);
    const QString archive = Archive(QStringLiteral("program.zip"));
    ASSERT_TRUE(Build(archive, {&p10, &p50, &p20}, true));
    const TSnapshot archived = ProgramFiles();
    // Since the backup: every view gone, a filter added, a report text and a list changed.
    const auto change = [&] {
        DeleteFilesByMask(Param().GetGDataSDir(), QStringLiteral("GZWP*.*"));
        WriteFile(JoinPath(Param().GetFiltryDir(), QStringLiteral("Novy.txt")), "Castka<0");
        Write(QStringLiteral("Sestavy/Deniky/Denik.txt"), "jiný popis");
        const QDir lists(Param().GetGDataLDir());
        WriteFile(lists.filePath(lists.entryList({QStringLiteral("GOBCE.DB")}).value(0)), "poškozeno");
    };
    change();
    const TSnapshot changed = ProgramFiles();
    ASSERT_NE(FirstDifference(changed, archived), QString());
    const QList<int> codes{zcSestavy, zcPohledyAFiltry, zcSeznamyProgramu};

    // A folder in the place of each restored file in turn: refused, everything as it was.
    QStringList targets;
    const QStringList restored{QStringLiteral("/Sestavy/"), QStringLiteral("/Filtry/"),
                               QStringLiteral("GZWP"),      QStringLiteral("GKALEND"),
                               QStringLiteral("GOBCE"),     QStringLiteral("GBANKY"),
                               QStringLiteral("GPRAVFRM"),  QStringLiteral("GSVATKY")};
    for (const auto &[name, bytes] : archived) {
        const QString path =
            name.startsWith(QLatin1String("S:")) ? JoinPath(Param().GetGDataSDir(), name.mid(2)) : name;
        if (path.contains(u'/') && std::any_of(restored.cbegin(), restored.cend(), [&](const QString &part) {
                return path.contains(part, Qt::CaseInsensitive);
            }))
            targets << path;
    }
    ASSERT_GE(targets.size(), 8);
    for (const QString &target : std::as_const(targets)) {
        const bool had = QFileInfo::exists(target);
        if (had) {
            ASSERT_TRUE(QFile::rename(target, target + QStringLiteral(".stranou")));
        }
        ASSERT_TRUE(QDir().mkpath(target));
        bool inUse = false;
        TZalohaArchiv read(archive, Temp());
        try {
            read.RestoreProgramItems(codes, events, inUse);
            ADD_FAILURE() << target.toStdString() << ": restored over a folder";
        } catch (const EInOutError &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("na jeho místě je složka"))) << e.what();
        }
        ASSERT_TRUE(QDir().rmdir(target));
        if (had) {
            ASSERT_TRUE(QFile::rename(target + QStringLiteral(".stranou"), target));
        }
        EXPECT_EQ(FirstDifference(ProgramFiles(), changed), QString()) << target.toStdString();
        EXPECT_EQ(Tildes(Root(QString())), QStringList()) << target.toStdString();
    }

    // Killed before any rename or removal of the swap, then the next start: all old or all new.
    int points = 0;
    for (int kill = 1;; ++kill) {
        const int status = ProgramItemsRestoredKilledAt(kill, archive, codes, Root(QStringLiteral("pri2")));
        ASSERT_TRUE(status == 0 || status == 9) << status;
        DokonciPreruseneObnovy();
        const TSnapshot now = ProgramFiles();
        EXPECT_TRUE(now == archived || now == changed)
            << "killed at " << kill << ": " << FirstDifference(now, archived).toStdString();
        EXPECT_EQ(Tildes(Root(QString())), QStringList()) << kill;
        if (status == 0)
            break;
        ++points;
        change();
    }
    EXPECT_GE(points, targets.size());
}

// The list of units and users restored and killed before each rename and removal of its swap:
// the next start finishes or undoes it in its data connection, before it reads or makes a table
// of its own. The logon meets the administrator's password, and the register is wholly the old
// one or wholly the restored one.
TEST_F(ZalohaTest, AStartFinishesARestoreOfTheUsersKilledInItsSwapBeforeTheLogon) {
    SystemApp().Providers().Maintenance.Register(std::make_unique<TUdrzbaMaintenance>());
    {
        TBoUser admin(&SystemApp().DbUser());
        admin.MakeDefaultAdmin();
        admin.SetPassword(QStringLiteral("tajné"));
        ASSERT_EQ(admin.Save(), 1);
    }
    unit(QStringLiteral("Novákovi"), QStringLiteral("Novakovi"), false);
    Param().Save();
    TArchivaceItem p40(zcSystemoveTabulky);
    const QString archive = Archive(QStringLiteral("seznam.zip"));
    ASSERT_TRUE(Build(archive, {&p40}));
    // The files of the restored tables, or the table and memo files of the register alone, in the
    // shared global folder.
    const QStringList seznam{"GFIRMY", "GFIRMAST", "GUSR", "GUSRRI", "GUSRFI", "GSESSION", "GVERSION"};
    const auto tabulky = [&](bool jenRegistr) {
        TSnapshot files;
        for (const auto &[name, bytes] : Snapshot(Param().GetGDataSDir())) {
            const QString table = QFileInfo(name).completeBaseName().toUpper();
            const QString suffix = QFileInfo(name).suffix().toUpper();
            if (!name.contains(u'/') && suffix != u"LCK" &&
                (jenRegistr ? table.startsWith(QLatin1String("GFIRM")) && (suffix == u"DB" || suffix == u"MB")
                            : seznam.contains(table)))
                files[name] = bytes;
        }
        return files;
    };
    const TSnapshot archived = tabulky(true);
    // Since the backup another unit was registered.
    unit(QStringLiteral("Dvořákovi"), QStringLiteral("Dvorakovi"), false);
    const TSnapshot changed = tabulky(false);
    const TSnapshot changedRegister = tabulky(true);
    ASSERT_NE(FirstDifference(changedRegister, archived), QString());
    const auto putBack = [&] {
        for (const auto &[name, bytes] : tabulky(false))
            QFile::remove(JoinPath(Param().GetGDataSDir(), name));
        for (const auto &[name, bytes] : changed)
            WriteFile(JoinPath(Param().GetGDataSDir(), name), bytes);
    };

    int points = 0;
    for (int kill = 1;; ++kill) {
        const int status =
            ProgramItemsRestoredKilledAt(kill, archive, {zcSystemoveTabulky}, Root(QStringLiteral("pri2")));
        ASSERT_TRUE(status == 0 || status == 9) << status;
        // The next start: its data connection, then the logon.
        Param().ConnectData(false);
        const TSnapshot now = tabulky(true);
        EXPECT_TRUE(now == archived || now == changedRegister)
            << "killed at " << kill << ": " << FirstDifference(now, archived).toStdString();
        OnlyThePasswordLogsOn(QStringLiteral("tajné"), kill);
        EXPECT_EQ(Tildes(Param().GetGDataSDir()), QStringList()) << kill;
        if (status == 0)
            break;
        ++points;
        putBack();
    }
    // Seven tables' files set aside and put in place, the old ones removed, and the mark.
    EXPECT_GE(points, 15);
}

// The same restore killed before each write, sync, rename and removal of the tables, among them
// those between the new creation stamp and the user rows re-sealed under it: the next start
// finishes the restore, and the administrator logs on with his password and with no other.
TEST_F(ZalohaTest, ARestoreOfTheUsersKilledBetweenItsStampAndItsSealsKeepsTheLogOn) {
    SystemApp().Providers().Maintenance.Register(std::make_unique<TUdrzbaMaintenance>());
    {
        TBoUser admin(&SystemApp().DbUser());
        admin.MakeDefaultAdmin();
        admin.SetPassword(QStringLiteral("tajné"));
        ASSERT_EQ(admin.Save(), 1);
    }
    Param().Save();
    TArchivaceItem p40(zcSystemoveTabulky);
    const QString archive = Archive(QStringLiteral("seznam.zip"));
    ASSERT_TRUE(Build(archive, {&p40}));
    int points = 0;
    for (int kill = 1;; ++kill) {
        ChildProcess station([&](const ChildProcess::Link &) {
            OtherStation(QStringLiteral("Stanice1"), Root(QStringLiteral("pri2")));
            FaultyFileSystem disk;
            disk.exitBefore(kill,
                            {QStringLiteral("write "), QStringLiteral("truncate "), QStringLiteral("sync "),
                             QStringLiteral("rename "), QStringLiteral("remove ")});
            SharedTable::SetFileSystem(&disk);
            TTestEvents quiet;
            TZalohaArchiv read(archive, JoinPath(Root(QStringLiteral("pri2")), QStringLiteral("obnova")));
            bool inUse = false;
            return read.RestoreProgramItems({zcSystemoveTabulky}, quiet, inUse) ? 0 : 1;
        });
        const int status = station.wait();
        ASSERT_TRUE(status == 0 || status == 9) << status;
        Param().ConnectData(false);
        OnlyThePasswordLogsOn(QStringLiteral("tajné"), kill);
        EXPECT_EQ(Tildes(Param().GetGDataSDir()), QStringList()) << kill;
        if (status == 0)
            break;
        ++points;
    }
    EXPECT_GE(points, 3);
}

// A restore over an existing unit is a step over the whole unit: it needs access to the unit (one
// of the user's units, or access to all). The list of units and users brings rights: it needs the
// right to change users. Each combination of the three, and the administrator's rights: refused
// in words with nothing changed, or restored.
TEST_F(ZalohaTest, ARestoreOverAUnitNeedsAccessToItAndOneOfTheUsersTheRightToChangeUsers) {
    auto novakovi = unitWithData(QStringLiteral("Novákovi"), QStringLiteral("Novakovi"), false);
    TArchivaceItem a(novakovi.get()), p40(zcSystemoveTabulky);
    const QString archive = Archive(QStringLiteral("vse.zip"));
    ASSERT_TRUE(Build(archive, {&a, &p40}, true));
    const QString noAccess = QStringLiteral("Nemáte přístup k domácnosti Novákovi.");
    const QString noChange =
        NoRightMessage(RightZmenit, EntityTree().FindById(EntitaUzivatele)->GetCaption());
    for (int level = 0; level <= 8; ++level) {
        const bool admin = level == 8, inList = level & 1, forAll = level & 2, change = level & 4;
        SCOPED_TRACE(level);
        if (admin)
            Restorer();
        else
            RestorerWith(novakovi->ID(), inList, forAll, change);
        WriteFile(JoinPath(novakovi->GetLocalDataDir(), QStringLiteral("LDATA/S/LFirmaUc.db")), "po záloze");
        const TSnapshot unitBefore = UnitFiles(*novakovi);
        const auto refusal = [](const std::function<void()> &restore) {
            try {
                restore();
                return QString();
            } catch (const EUserRefused &e) {
                return e.Message();
            }
        };
        TZalohaArchiv read(archive, Temp());
        for (auto &item : read.Items()) {
            if (!item->IsFirma())
                continue;
            ToOverwrite(*item, *novakovi);
            const bool allowed = admin || inList || forAll;
            EXPECT_EQ(refusal([&] { read.RestoreUnit(*novakovi, *item, events); }),
                      allowed ? QString() : noAccess);
            EXPECT_EQ(FirstDifference(UnitFiles(*novakovi), unitBefore).isEmpty(), !allowed);
        }
        const TSnapshot usersBefore = Snapshot(Param().GetGDataSDir());
        bool inUse = false;
        const bool allowed = admin || change;
        EXPECT_EQ(refusal([&] { read.RestoreProgramItems({zcSystemoveTabulky}, events, inUse); }),
                  allowed ? QString() : noChange);
        if (!allowed) {
            EXPECT_EQ(FirstDifference(Snapshot(Param().GetGDataSDir()), usersBefore), QString());
        }
    }
}

TEST_F(ZalohaTest, WhatTheEntriesDeclareMustFitTheDiskBeforeAnythingIsUnpacked) {
    auto novakovi = unitWithData(QStringLiteral("Novákovi"), QStringLiteral("Novakovi"), false);
    TArchivaceItem a(novakovi.get()), p20(zcSeznamyProgramu);
    const QString archive = Archive(QStringLiteral("vse.zip"));
    ASSERT_TRUE(Build(archive, {&a, &p20}, true));
    WriteFile(JoinPath(novakovi->GetVzoryDir(), QStringLiteral("Faktura.txt")), "změněný vzor");
    const TSnapshot unit = UnitFiles(*novakovi);
    const TSnapshot program = ProgramFiles();
    class TSmallDisk : public TTestEvents {
    public:
        qint64 VolneMisto(const QString &) override { return 8 * 1024; }
    } small;
    TZalohaArchiv read(archive, Temp());
    bool inUse = false;
    const auto refused = [](const std::function<void()> &restore) {
        try {
            restore();
            return QString();
        } catch (const EInOutError &e) {
            return e.Message();
        }
    };
    EXPECT_TRUE(refused([&] {
                    read.RestoreProgramItems({zcSeznamyProgramu}, small, inUse);
                }).contains(QStringLiteral("není dost volného místa pro obnovu dat")));
    for (auto &item : read.Items())
        if (item->IsFirma()) {
            ToOverwrite(*item, *novakovi);
            const QString message = refused([&] { read.RestoreUnit(*novakovi, *item, small); });
            EXPECT_TRUE(
                message.startsWith(QStringLiteral("Na disku složky %1 není dost volného místa pro obnovu "
                                                  "dat.\nPotřeba: ")
                                       .arg(Param().GetLocalDataDir())))
                << message.toStdString();
        }
    EXPECT_EQ(FirstDifference(UnitFiles(*novakovi), unit), QString());
    EXPECT_EQ(FirstDifference(ProgramFiles(), program), QString());
    EXPECT_EQ(Tildes(Root(QString())), QStringList());
}
