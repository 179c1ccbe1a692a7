// Making a unit's data from the templates, the sample and another unit; attaching a network
// unit at a second station; deleting a unit with its folders; the copy that fails half way.

#include "FirmyFixture.h"

#include "lib/FilePaths.h"
#include "lib/FileUtils.h"
#include "system/AccessRights.h"
#include "system/CreateTables.h"
#include "system/FirmaData.h"
#include "system/SystemProviders.h"
#include "system/Users.h"

#include <QtCore/QDir>

namespace {

// The same kind goes into the template folders and into the calls that make units, so the files
// put there are found.
const QString kKind = QStringLiteral("H");
// The year matters: the first test puts a file into the template folder of 2024, which applies to
// units opened in that year.
const TDateTime kOpening = TDateTime::encodeDate(2024, 1, 1);

} // namespace

// Each test starts with a saved, logged-on user who may manage units and with a list of units
// under the default filter. The helpers write marker files whose content names their origin, so
// reading a file back in the new unit tells which source it was copied from.
class FirmaDataTest : public FirmyTest {
protected:
    void SetUp() override {
        FirmyTest::SetUp();
        // A logged-on user without access to every unit, so that new units are granted to them.
        auto user = std::make_unique<TBoUser>(&SystemApp().DbUser());
        user->SetUserName(QStringLiteral("Eva"));
        user->GrantDefaultRights(kFirmaSpolecne);
        // This is the right that creating and attaching units depend on; the test with the second
        // station takes it away and gives it back.
        user->SetRight(kFirmaSpolecne, EntitaSpravceFirem, true, 100);
        // The user is saved before ownership passes to SystemApp. A fatal failure in SetUp keeps
        // the test body from running, so no test works with a user that was not stored.
        ASSERT_GT(user->Save(), 0);
        SystemApp().SetBoUser(std::move(user));
        list = std::make_unique<TBoFirmy>(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
        list->SetDefaultFilter();
    }

    // A file (not a table of the definitions, so the table creators leave it) in a template.
    void templateFile(const QString &templateDir, const QString &relative, const QByteArray &bytes) {
        const QString path = JoinPath(templateDir, relative);
        // Opening a QFile for writing does not create folders, so the path has to be made first.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The destructor of the file flushes and closes it, so the bytes are on the disk when the
        // helper returns.
        f.write(bytes);
    }
    static QByteArray read(const QString &path) {
        QFile f(path);
        // A file that cannot be opened gives a text no test writes, so it differs from an empty
        // file and shows plainly in a failed comparison.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Uses the same text for both name parameters and passes no progress callback. The result is
    // the new unit's number, or a value that is not positive when the unit was refused, which one
    // test relies on.
    qint32 fromTemplates(const QString &oznaceni, const QString &adresar, bool sitova, bool unique = false,
                         bool ask = true) {
        QString msg;
        const qint32 id = list->NovaFirmaZeSablony(oznaceni, oznaceni, unique, {}, msg, ask, sitova, kOpening,
                                                   kKind, adresar);
        // Success and message must exclude each other: a number above zero goes with an empty
        // message, a failure with an explanation. Each call of this helper checks that too.
        EXPECT_EQ(id > 0, msg.isEmpty()) << msg.toStdString();
        return id;
    }
    // Gives a separate object for the unit, so that checks are not made on one the test itself has
    // changed.
    std::unique_ptr<TBoFirma> load(qint32 id) { return list->CreateFirma(id); }
    // Builds the path only; the folder need not exist, and several tests check that it does not.
    QString localData(const QString &adresar) { return JoinPath(Param().GetLocalDataDir(), adresar); }
    QString netData(const QString &adresar) { return JoinPath(Param().GetNetDataDir(), adresar); }

    std::unique_ptr<TBoFirmy> list;
};

TEST_F(FirmaDataTest, UnitFromTheTemplatesGetsItsTablesAndTheNewestTemplateWins) {
    templateFile(GetNovaSpolecneDir(), QStringLiteral("LDATA/S/ZKOUSKA.DB"), "common");
    templateFile(GetNovaTypDir(kKind), QStringLiteral("LDATA/S/ZKOUSKA.DB"), "kind");
    // Spelled in another letter case than the two before, so the year's file must replace theirs
    // although the names differ on a case-sensitive file system.
    templateFile(GetNovaTypRokDir(kKind, 2024), QStringLiteral("LDATA/S/Zkouska.db"), "year");
    templateFile(GetNovaTypDir(kKind), QStringLiteral("Vzory/dopis.txt"), "dopis");

    int disconnects = 0;
    // The counter is kept outside the object because the connection is handed over on registration
    // and the test cannot ask it afterwards.
    struct Connection : TNullDataConnection {
        int &count;
        explicit Connection(int &count) : count(count) {}
        void DisconnectUnitDatabases() override { ++count; }
    };
    SystemApp().Providers().DataConnection.Register(std::make_unique<Connection>(disconnects));
    QList<std::tuple<int, int, int>> reports;
    QString msg;
    // The blanks around the name are deliberate: the unit must be stored as "Domov".
    const qint32 id = list->NovaFirmaZeSablony(
        QStringLiteral(" Domov "), QStringLiteral("Domov"), false,
        [&](int step, int table, const QString &, int count) {
            reports << std::tuple{step, table, count};
            return true;
        },
        msg, true, false, kOpening, kKind, QStringLiteral("domov"));
    ASSERT_EQ(id, 2) << msg.toStdString();
    EXPECT_TRUE(msg.isEmpty());

    const auto firma = load(id);
    EXPECT_EQ(firma->Oznaceni, QStringLiteral("Domov"));
    EXPECT_TRUE(firma->IsRegisteredHere());
    EXPECT_TRUE(firma->HasUnitData());
    EXPECT_EQ(read(JoinPath(firma->GetDataDir(), QStringLiteral("LDATA/S/Zkouska.db"))), "year");
    EXPECT_EQ(read(JoinPath(firma->GetVzoryDir(), QStringLiteral("dopis.txt"))), "dopis");
    for (const QString &sub :
         {QStringLiteral("LDATA/L"), QStringLiteral("CDATA/S"), QStringLiteral("KDATA/S")}) {
        QStringList tables;
        EXPECT_GT(FindFilesByMask(JoinPath(firma->GetDataDir(), sub), QStringLiteral("*.db"), false, tables),
                  0)
            << sub.toStdString();
    }
    // Four step reports (0 of 4 .. 4 of 4) around the table reports.
    EXPECT_EQ(std::count_if(reports.cbegin(), reports.cend(), [](auto r) { return std::get<0>(r) >= 0; }), 5);
    // The first report comes before any table is made: step 0, table 0, 4 steps in all. Table
    // reports carry a negative step, which is how the count above tells the two sorts apart.
    EXPECT_EQ(reports.front(), std::tuple(0, 0, 4));

    // Checked before the second run below, which could add to the count.
    EXPECT_EQ(disconnects, 1);

    // What a backup takes: tables and memo files of the four folders, the text templates.
    QStringList files;
    firma->ListDataFiles(files, false);
    EXPECT_TRUE(files.contains(JoinPath(firma->GetDataDir(), QStringLiteral("LDATA/S/Zkouska.db"))));
    EXPECT_TRUE(files.contains(JoinPath(firma->GetVzoryDir(), QStringLiteral("dopis.txt"))));
    // all_of is true for an empty list as well, so it proves something only together with the two
    // contains checks before it.
    EXPECT_TRUE(std::all_of(files.cbegin(), files.cend(), [](const QString &f) {
        return f.endsWith(QStringLiteral(".txt")) || f.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive) ||
               f.endsWith(QStringLiteral(".mb"), Qt::CaseInsensitive);
    }));

    // The creator holds every right in the new unit; the list shows it.
    EXPECT_TRUE(SystemApp().BoUser().HasFirma(id));
    EXPECT_EQ(list->Count(), 1);

    // Stopped at the first table: a failure, and no unit is registered.
    const auto stop = [](int step, int, const QString &, int) { return step == 0; };
    EXPECT_EQ(list->NovaFirmaZeSablony(QStringLiteral("Stop"), {}, false, stop, msg, true, false, kOpening,
                                       kKind, QStringLiteral("stop")),
              -1);
    EXPECT_EQ(msg, QStringLiteral("Chyba při přípravě dat."));
    EXPECT_EQ(rowCount(QStringLiteral("GFIRMY.DB")), 1);
    EXPECT_FALSE(EntryExists(localData(QStringLiteral("stop")))) << "the stopped run's folders are gone";
}

TEST_F(FirmaDataTest, AnExistingFolderIsAskedAboutOnce) {
    templateFile(GetNovaSpolecneDir(), QStringLiteral("LDATA/S/ZKOUSKA.DB"), "template");
    templateFile(GetNovaSpolecneDir(), QStringLiteral("LDATA/S/NOVA.DB"), "new");
    templateFile(localData(QStringLiteral("f")), QStringLiteral("LDATA/S/ZKOUSKA.DB"), "mine");

    // The answers are queued before the call that will ask. Cancel must leave everything as it
    // was: no row for the unit, and the template's new file not copied.
    m_boxes.push(IDCANCEL);
    QString msg;
    EXPECT_EQ(list->NovaFirmaZeSablony(QStringLiteral("F"), {}, false, {}, msg, true, false, kOpening, kKind,
                                       QStringLiteral("f")),
              -1);
    EXPECT_EQ(msg, QStringLiteral("Chyba při přípravě dat."));
    EXPECT_EQ(rowCount(QStringLiteral("GFIRMY.DB")), 0);
    EXPECT_FALSE(EntryExists(JoinPath(localData(QStringLiteral("f")), QStringLiteral("LDATA/S/NOVA.DB"))));

    // Overwriting is refused while a table of the folder is open.
    const QString existing = JoinPath(localData(QStringLiteral("f")), QStringLiteral("LDATA/S/LFirmaUc.DB"));
    // A real table is needed here, as the marker files hold plain text and could not be opened as
    // tables.
    CreateMissingTables(QFileInfo(existing).path(), {QStringLiteral("LFirmaUc.DB")});
    {
        // The inner block ends the life of the table, so that the third attempt no longer finds it
        // open.
        TTable open;
        open.SetTableName(existing);
        open.Open();
        m_boxes.push(IDYES);
        EXPECT_EQ(list->NovaFirmaZeSablony(QStringLiteral("F"), {}, false, {}, msg, true, false, kOpening,
                                           kKind, QStringLiteral("f")),
                  -1);
        EXPECT_TRUE(msg.startsWith(QStringLiteral("Chyba při přípravě dat. Tabulka"))) << msg.toStdString();
        EXPECT_EQ(read(JoinPath(localData(QStringLiteral("f")), QStringLiteral("LDATA/S/ZKOUSKA.DB"))),
                  "mine");
    }

    // No means keep what is there and add what is missing: the file "mine" survives, while NOVA.DB
    // arrives from the template. The unit gets number 2, as the first unit does in the test above,
    // so the two refused attempts used up no number.
    m_boxes.push(IDNO);
    ASSERT_EQ(fromTemplates(QStringLiteral("F"), QStringLiteral("f"), false), 2);
    EXPECT_EQ(read(JoinPath(localData(QStringLiteral("f")), QStringLiteral("LDATA/S/ZKOUSKA.DB"))), "mine");
    EXPECT_EQ(read(JoinPath(localData(QStringLiteral("f")), QStringLiteral("LDATA/S/NOVA.DB"))), "new");
    // Three attempts and three boxes, so each run asked a single question however many files it
    // met.
    ASSERT_EQ(m_boxes.shown().size(), 3u);
    EXPECT_TRUE(m_boxes.texts().at(0).startsWith(QStringLiteral("Složka ")));
}

TEST_F(FirmaDataTest, AUniqueFolderSkipsTheNamesInUse) {
    // One name is taken in the local folder and the next in the network folder. Both places must
    // be searched: F is in use, F2 is in use, F3 is free.
    QDir().mkpath(localData(QStringLiteral("F")));
    QDir().mkpath(netData(QStringLiteral("F2")));
    const qint32 id = fromTemplates(QStringLiteral("F"), QStringLiteral("F"), true, true);
    ASSERT_GT(id, 0);
    EXPECT_EQ(load(id)->Adresar, QStringLiteral("F3"));
}

// A folder that a registered unit uses is never a new unit's, also while it is not there (a
// network unit of another station, its drive not connected): refused naming the unit, whatever
// the letter case, and passed over when a free folder is asked for.
TEST_F(FirmaDataTest, AFolderARegisteredUnitUsesIsRefusedNamingItOrPassedOver) {
    unit(QStringLiteral("Alfa"), QStringLiteral("G"), true);
    auto beta = unit(QStringLiteral("Beta"), QStringLiteral("H"), true);
    // Beta belongs to the other station alone, so a check limited to the units of this station
    // would miss it.
    beta->Stanice = QStringList{stationB};
    ASSERT_GT(beta->Save(), 0);
    const struct {
        const char *adresar;
        const char *jednotka;
    } cases[] = {{"G", "Alfa"}, {"g", "Alfa"}, {"H", "Beta"}};
    for (const auto &c : cases) {
        const QString adresar = QString::fromLatin1(c.adresar);
        QString msg;
        EXPECT_EQ(list->NovaFirmaZeSablony(QStringLiteral("Nová"), {}, false, {}, msg, true, false, kOpening,
                                           kKind, adresar),
                  -1)
            << c.adresar;
        // The folder appears as it was asked for, so "g" gives a path ending in g although the
        // unit is registered with G. Both values are filled in by one arg call, so a percent sign
        // in the path cannot be taken for a placeholder.
        EXPECT_EQ(msg,
                  QStringLiteral("Chyba při přípravě dat. Složku %1 používá účetní jednotka %2, její data "
                                 "nelze přepsat. Zvolte jinou složku.")
                      .arg(QDir::toNativeSeparators(localData(adresar)), QString::fromLatin1(c.jednotka)));
        EXPECT_FALSE(EntryExists(localData(adresar))) << c.adresar;
    }
    EXPECT_EQ(rowCount(QStringLiteral("GFIRMY.DB")), 2);
    // The same folder with the unique option is not an error: G is passed over and G2 taken.
    const qint32 id = fromTemplates(QStringLiteral("Nová"), QStringLiteral("G"), false, true);
    ASSERT_GT(id, 0);
    EXPECT_EQ(load(id)->Adresar, QStringLiteral("G2"));
}

TEST_F(FirmaDataTest, UnitFromAnotherUnitWholeOrByChosenTables) {
    templateFile(GetNovaSpolecneDir(), QStringLiteral("LDATA/S/ADRESY.DB"), "template adresy");
    templateFile(GetNovaSpolecneDir(), QStringLiteral("CDATA/S/POKLADNA.DB"), "template pokladna");
    const qint32 sourceId = fromTemplates(QStringLiteral("Zdroj"), QStringLiteral("zdroj"), false);
    ASSERT_GT(sourceId, 0);
    auto source = load(sourceId);
    source->Misto = QStringLiteral("Brno");
    source->KdyPouziti = TDateTime::encodeDate(2024, 5, 1);
    ASSERT_GT(source->Save(), 0);
    // The source got the template's files when it was made; overwriting them gives each origin its
    // own text.
    templateFile(source->GetDataDir(), QStringLiteral("LDATA/S/ADRESY.DB"), "source adresy");
    templateFile(source->GetDataDir(), QStringLiteral("CDATA/S/POKLADNA.DB"), "source pokladna");

    QString msg;
    // A null filter takes all tables of the source. No opening date is passed in, so the copy has
    // to take it from the source, as it does the town.
    const qint32 whole = list->NovaFirmaPodleJine(QStringLiteral("Celá"), {}, false, {}, msg, true, nullptr,
                                                  *source, false, kKind, QStringLiteral("cela"));
    ASSERT_GT(whole, 0) << msg.toStdString();
    const auto copy = load(whole);
    EXPECT_EQ(read(JoinPath(copy->GetDataDir(), QStringLiteral("CDATA/S/POKLADNA.DB"))), "source pokladna");
    EXPECT_EQ(read(JoinPath(copy->GetDataDir(), QStringLiteral("LDATA/S/ADRESY.DB"))), "source adresy");
    EXPECT_EQ(copy->Misto, QStringLiteral("Brno"));
    EXPECT_EQ(double(copy->DatumOtevUcetKnih), double(source->DatumOtevUcetKnih));

    // The filter names a table without extension and in lower case, and still has to match
    // ADRESY.DB. The table not named comes from the template, so the unit is complete all the
    // same.
    const QStringList filter{QStringLiteral("adresy")};
    const qint32 chosen = list->NovaFirmaPodleJineId(QStringLiteral("Část"), {}, false, {}, msg, true,
                                                     &filter, sourceId, false, kKind, QStringLiteral("cast"));
    ASSERT_GT(chosen, 0) << msg.toStdString();
    const auto part = load(chosen);
    EXPECT_EQ(read(JoinPath(part->GetDataDir(), QStringLiteral("LDATA/S/ADRESY.DB"))), "source adresy");
    EXPECT_EQ(read(JoinPath(part->GetDataDir(), QStringLiteral("CDATA/S/POKLADNA.DB"))), "template pokladna");
    EXPECT_TRUE(part->HasUnitData());
}

TEST_F(FirmaDataTest, UnitFromTheSampleTakesTheSampleIdentity) {
    QString msg;
    const qint32 id = list->NovaFirmaZPrikladu(QStringLiteral("Příklad"), {}, false, {}, msg, true, false,
                                               QStringLiteral("P"), QStringLiteral("priklad"));
    ASSERT_GT(id, 0) << msg.toStdString();
    auto firma = load(id);
    EXPECT_TRUE(firma->HasUnitData());
    EXPECT_EQ(double(firma->DatumOtevUcetKnih), 0.0);
    EXPECT_TRUE(QFileInfo::exists(firma->GetFirmaCfgFile()));
    // Loading fills in the name and the legal form from the sample, but must leave the designation
    // given at creation.
    firma->LoadFromSampleCfg();
    EXPECT_EQ(firma->Nazev, QStringLiteral("Příklad – Podvojné účetnictví pro podnikatele"));
    EXPECT_EQ(firma->Oznaceni, QStringLiteral("Příklad")); // identity only
    EXPECT_TRUE(firma->PravnickaOsoba);
}

TEST_F(FirmaDataTest, ANetworkUnitIsAttachedAtASecondStationWithTheRightToCreateUnits) {
    const qint32 id = fromTemplates(QStringLiteral("Síť"), QStringLiteral("sit"), true);
    ASSERT_GT(id, 0);
    QDir(localData(QStringLiteral("sit"))).removeRecursively(); // station A's list data live elsewhere

    // The station is switched before the second list is made, so that what follows happens as at
    // station B.
    Param().SetIdStanice(stationB);
    TBoFirmy atB(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
    atB.SetFilter(false, false, false, stationB, true);
    ASSERT_EQ(atB.Count(), 1);

    // Without the right, attaching must fail before it creates any folder.
    SystemApp().BoUser().SetRight(kFirmaSpolecne, EntitaSpravceFirem, false, 100);
    QString msg;
    EXPECT_EQ(atB.PripojitDataById(id, msg), -1);
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Chyba při připojení k datům. Nemáte přístupové oprávnění")))
        << msg.toStdString();
    EXPECT_FALSE(EntryExists(localData(QStringLiteral("sit"))));

    SystemApp().BoUser().SetRight(kFirmaSpolecne, EntitaSpravceFirem, true, 100);
    ASSERT_EQ(atB.PripojitDataById(id, msg), id) << msg.toStdString();
    const auto firma = load(id);
    EXPECT_EQ(firma->Stanice, (QStringList{stationA, stationB}));
    // Only the list data are made locally for a network unit; the accounting data stay in the
    // shared folder, hence no CDATA here.
    EXPECT_TRUE(DirectoryExistsEx(JoinPath(localData(QStringLiteral("sit")), QStringLiteral("LDATA/L"))));
    EXPECT_FALSE(DirectoryExistsEx(JoinPath(localData(QStringLiteral("sit")), QStringLiteral("CDATA"))));
}

TEST_F(FirmaDataTest, DeletingAtOneOfTwoStationsThenAtTheLast) {
    const qint32 id = fromTemplates(QStringLiteral("Síť"), QStringLiteral("sit"), true);
    ASSERT_GT(id, 0);
    auto firma = load(id);
    firma->Stanice << stationB;
    ASSERT_GT(firma->Save(), 0);
    const QString shared = netData(QStringLiteral("sit"));
    const QString local = localData(QStringLiteral("sit"));
    ASSERT_TRUE(DirectoryExistsEx(local));

    // While a table of the unit is open, nothing is deleted.
    {
        QStringList tables;
        FindFilesByMask(JoinPath(local, QStringLiteral("LDATA/L")), QStringLiteral("*.db"), false, tables);
        // Has to be fatal, as front() below needs at least one table.
        ASSERT_FALSE(tables.isEmpty());
        TTable open;
        open.SetTableName(tables.front());
        open.Open();
        m_boxes.push(IDOK);
        EXPECT_FALSE(list->DeleteFirmaById(id));
        EXPECT_EQ(load(id)->Stanice.size(), 2);
    }

    // No answer is queued, as deleting at one of two stations is not expected to ask. It removes
    // the local folder and this station's entry and leaves the shared data to B.
    EXPECT_TRUE(list->DeleteFirmaById(id)); // at A: B still uses it
    EXPECT_FALSE(DirectoryExistsEx(local));
    EXPECT_TRUE(DirectoryExistsEx(shared));
    EXPECT_EQ(load(id)->Stanice, QStringList{stationB});

    Param().SetIdStanice(stationB);
    // At the last station the user is asked whether the data should go as well. After Yes the
    // shared folder is gone, and so are the rows of the unit, its stations and its users' access.
    m_boxes.push(IDYES);
    EXPECT_TRUE(list->DeleteFirmaById(id));
    EXPECT_TRUE(m_boxes.texts().last().endsWith(QStringLiteral("Chcete také smazat data Síť z disku?")));
    EXPECT_FALSE(DirectoryExistsEx(shared));
    EXPECT_EQ(rowCount(QStringLiteral("GFIRMY.DB")), 0);
    EXPECT_EQ(rowCount(QStringLiteral("GFIRMAST.DB")), 0);
    EXPECT_EQ(rowCount(QStringLiteral("GUSRFI.DB")), 0);
    EXPECT_FALSE(SystemApp().BoUser().HasFirma(id));
}

TEST_F(FirmaDataTest, AFolderNameThatIsNotPlainIsRefusedAndNothingIsDeleted) {
    // These two files stand for data outside any unit. If one of the names below were joined to
    // the data folder unchecked, deleting the unit could take them along.
    templateFile(Param().GetLocalDataDir(), QStringLiteral("keep.txt"), "keep");
    templateFile(Root(QStringLiteral("outside")), QStringLiteral("keep.txt"), "keep");
    int n = 0;
    for (const QString &adresar : {QStringLiteral(".."), QStringLiteral("/"), QStringLiteral("a/b"),
                                   QString(), QStringLiteral("../outside")}) {
        // The unit is registered directly by the fixture, as creation through the list refuses
        // such names, which the last check of the loop confirms.
        const qint32 id = unit(QStringLiteral("X%1").arg(++n), adresar, false)->ID();
        m_boxes.push(IDOK);
        EXPECT_FALSE(list->DeleteFirmaById(id)) << adresar.toStdString();
        EXPECT_TRUE(m_boxes.texts().last().contains(QStringLiteral("není platný"))) << adresar.toStdString();
        EXPECT_EQ(load(id)->Stanice, QStringList{stationA});
        EXPECT_EQ(fromTemplates(QStringLiteral("Y"), adresar, false), -1);
    }
    EXPECT_EQ(read(JoinPath(Param().GetLocalDataDir(), QStringLiteral("keep.txt"))), "keep");
    EXPECT_EQ(read(Root(QStringLiteral("outside/keep.txt"))), "keep");
}

TEST_F(FirmaDataTest, ACopyThatFailsHalfWayLeavesNoHalfTable) {
    const QString source = Root(QStringLiteral("src"));
    templateFile(source, QStringLiteral("LDATA/L/AAA.DB"), "a-db");
    templateFile(source, QStringLiteral("LDATA/L/AAA.MB"), "a-mb");
    templateFile(source, QStringLiteral("LDATA/L/BBB.DB"), "b-db");
    templateFile(source, QStringLiteral("LDATA/L/BBB.MB"), "b-mb");
    const QString target = Root(QStringLiteral("dst"));
    // The memo file of the second table cannot be written: a folder stands in its place.
    QDir().mkpath(JoinPath(target, QStringLiteral("LDATA/L/BBB.MB")));

    const TDataFiles files(source, nullptr, false);
    // Two tables with a memo file each make four entries; with fewer, the failure below might not
    // come in the middle of the copy.
    ASSERT_EQ(files.Entries().size(), 4u);
    try {
        files.CopyTo(target, true);
        ADD_FAILURE() << "copied";
    } catch (const EInOutError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Soubor %1 nelze zapsat: na jeho místě je složka.")
                                   .arg(JoinPath(target, QStringLiteral("LDATA/L/BBB.MB"))));
    }
    EXPECT_EQ(read(JoinPath(target, QStringLiteral("LDATA/L/AAA.DB"))), "a-db");
    EXPECT_EQ(read(JoinPath(target, QStringLiteral("LDATA/L/AAA.MB"))), "a-mb");
    // The second table's main file must be gone although only its memo file failed, since a table
    // without its memo file would be half a table. The first pair was complete and stays.
    EXPECT_FALSE(EntryExists(JoinPath(target, QStringLiteral("LDATA/L/BBB.DB"))));
    QStringList leftovers;
    // The mask takes in everything, so a temporary file left behind by the copy would raise the
    // count above three.
    FindFilesByMask(JoinPath(target, QStringLiteral("LDATA/L")), QStringLiteral("*"), false, leftovers);
    EXPECT_EQ(leftovers.size(), 3); // AAA.DB, AAA.MB and the folder
}
