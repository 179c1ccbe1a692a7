// The register of accounting units: IDs, in-place saves, listing by station, kinds of
// book-keeping, unique designations, backup stamps and the ini form of a unit.

#include "FirmyFixture.h"

#include "lib/IniFiles.h"
#include "system/Users.h"
#include "tests/support/FakeProviders.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>

// An empty register offers 2, and asking uses nothing up, since the unit saved next gets 2 as
// well. After a row is stored directly under ID 5 the next is 6: one above the highest, with the
// gap at 3 and 4 left open.
TEST_F(FirmyTest, IdsStartAtTwoAndFollowTheHighest) {
    EXPECT_EQ(SystemApp().DbFirma().NewId(), 2);
    EXPECT_EQ(unit(QStringLiteral("A"), QStringLiteral("a"), false)->ID(), 2);
    TFirmaFields f;
    f.Oznaceni = QStringLiteral("B");
    ASSERT_EQ(SystemApp().DbFirma().SaveFirma(5, f, stationA), 5);
    EXPECT_EQ(SystemApp().DbFirma().NewId(), 6);
}

TEST_F(FirmyTest, SavingUpdatesTheRowInPlaceAndARefusedSaveChangesNothing) {
    auto firma = unit(QStringLiteral("Dům"), QStringLiteral("dum"), true);
    firma->Poznamka = QStringLiteral("první\r\ndruhá");
    firma->Stanice << stationB;
    ASSERT_EQ(firma->Save(), 2);
    ASSERT_EQ(firma->Save(), 2);
    // Three saves of one object leave one unit row. GFIRMAST holds a row per station, so A and B
    // make 2; saves that added stations without replacing the former ones would leave 1 + 2 + 2 =
    // 5.
    EXPECT_EQ(rowCount(QStringLiteral("GFIRMY.DB")), 1);
    EXPECT_EQ(rowCount(QStringLiteral("GFIRMAST.DB")), 2);

    // A second object is filled by ID, so the comparison is with what was stored and not of the
    // saved object with itself.
    TBoFirma loaded(&SystemApp().DbFirma());
    loaded.SetID(2);
    ASSERT_TRUE(loaded.Load());
    EXPECT_TRUE(loaded.IsEqualTo(*firma));
    EXPECT_TRUE(loaded.UTO.isEmpty());
    EXPECT_EQ(loaded.Stanice, (QStringList{stationA, stationB}));

    // Text the code page cannot hold: the engine refuses the row, nothing is written.
    firma->Nazev = QStringLiteral("漢字");
    // The stations change together with the refused name, so the reload below shows that neither
    // the unit row nor its station rows were touched.
    firma->Stanice = QStringList{stationB};
    EXPECT_THROW(firma->Save(), Exception) << "the engine refuses the row";
    EXPECT_EQ(firma->ID(), 2);
    ASSERT_TRUE(loaded.Load());
    EXPECT_EQ(loaded.Nazev, QStringLiteral("Dům"));
    EXPECT_EQ(loaded.Stanice, (QStringList{stationA, stationB}));

    // A missing ID leaves the fields empty.
    loaded.SetID(9);
    // The object still holds unit 2 here, so empty fields prove that a failed load clears the
    // values of the unit loaded before.
    EXPECT_FALSE(loaded.Load());
    EXPECT_TRUE(loaded.Oznaceni.isEmpty());
}

// Four units cross network or local with here or elsewhere. The helper saves each for stationA, so
// the two elsewhere ones are moved by replacing Stanice and saving again; a stationA row left
// behind would list them as registered here.
TEST_F(FirmyTest, ListingFollowsTheStationSwitches) {
    const qint32 netHere = unit(QStringLiteral("NetHere"), QStringLiteral("n1"), true)->ID();
    auto netElsewhere = unit(QStringLiteral("NetElsewhere"), QStringLiteral("n2"), true);
    netElsewhere->Stanice = QStringList{stationB};
    netElsewhere->Save();
    const qint32 localHere = unit(QStringLiteral("LocalHere"), QStringLiteral("l1"), false)->ID();
    auto localElsewhere = unit(QStringLiteral("LocalElsewhere"), QStringLiteral("l2"), false);
    localElsewhere->Stanice = QStringList{stationB};
    localElsewhere->Save();

    // The IDs run 2 netHere, 3 netElsewhere, 4 localHere, 5 localElsewhere. With all switches on
    // the answer is 3, 2, 4: not ID order, but network units first and NetElsewhere before NetHere
    // by designation. The local unit of the other station appears in no case.
    struct Case {
        bool local, netRegistered, netNotRegistered;
        QList<qint32> ids;
    } cases[] = {
        {false, true, false, {netHere}},
        {false, false, true, {netElsewhere->ID()}},
        {true, false, false, {localHere}},
        {true, true, true, {netElsewhere->ID(), netHere, localHere}},
    };
    for (const Case &c : cases) {
        QStringList names;
        QList<qint32> ids;
        // The station stands between the two network switches, so the flags are not passed side by
        // side as they are in Case.
        SystemApp().DbFirmy().GetSeznam(c.local, c.netRegistered, stationA, c.netNotRegistered, names, ids);
        EXPECT_EQ(ids, c.ids) << c.local << c.netRegistered << c.netNotRegistered;
        // The two lists are parallel: a name belongs to the ID at the same index.
        EXPECT_EQ(names.size(), ids.size());
    }
    TBoFirmy list(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
    // The default filter keeps two of the four units, with the network one in front.
    list.SetDefaultFilter();
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetFirma(0)->Oznaceni, QStringLiteral("NetHere"));
    EXPECT_TRUE(list.GetFirma(0)->IsRegisteredHere());
}

// GetDruh cannot be derived from the two predicates alone: an empty, unknown or lower-case kind
// gives 1, the same as P, although IsPodvojne is false for it. Only H gives 2.
TEST_F(FirmyTest, KindsOfBookKeeping) {
    struct Case {
        const char16_t *kind;
        bool jednoduche, podvojne;
        int druh;
    } cases[] = {
        {u"J", true, false, 0},  {u"C", true, false, 0},  {u"P", false, true, 1},  {u"N", false, true, 1},
        {u"R", false, true, 1},  {u"V", false, true, 1},  {u"H", false, false, 2}, {u"", false, false, 1},
        {u"X", false, false, 1}, {u"p", false, false, 1},
    };
    // One unsaved object serves all cases, so the answers have to follow the current TypOrganizace
    // and need no stored row.
    TBoFirma firma(&SystemApp().DbFirma());
    for (const Case &c : cases) {
        firma.TypOrganizace = QString::fromUtf16(c.kind);
        EXPECT_EQ(firma.IsJednoduche(), c.jednoduche) << firma.TypOrganizace.toStdString();
        EXPECT_EQ(firma.IsPodvojne(), c.podvojne) << firma.TypOrganizace.toStdString();
        EXPECT_EQ(firma.GetDruh(), c.druh) << firma.TypOrganizace.toStdString();
    }
    firma.TypOrganizace = QStringLiteral("X");
    EXPECT_EQ(firma.GetTypOrganizaceText(), QStringLiteral("Neznámý typ účetnictví"));
}

TEST_F(FirmyTest, UniqueDesignationsIgnoreLetterCase) {
    unit(QStringLiteral("Dům"), QStringLiteral("a"), false);
    unit(QStringLiteral("dům v2"), QStringLiteral("b"), false);
    TBoFirmy list(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
    list.SetDefaultFilter();
    // Dům is taken, and so is Dům v2 by the second unit's dům v2, which leaves v3. A comparison
    // that minded letter case would stop at v2. A free designation comes back without a suffix.
    EXPECT_EQ(list.MakeUniqueOznaceni(QStringLiteral("Dům")), QStringLiteral("Dům v3"));
    EXPECT_EQ(list.MakeUniqueOznaceni(QStringLiteral("Chata")), QStringLiteral("Chata"));
    // Matching DŮM to Dům means folding Ů, which is outside ASCII; the exact search must miss it.
    EXPECT_NE(list.FindByOznaceniCI(QStringLiteral("DŮM")), nullptr);
    EXPECT_EQ(list.FindByOznaceni(QStringLiteral("DŮM")), nullptr);
}

// A designation is refused wherever it is set (a new unit, a changed one) when another unit of
// this station has it in any letter case, a network unit of another station included (it may be
// joined here); nothing is stored then. The unit's own in another case is taken, and units of
// older data that share one still save everything else.
TEST_F(FirmyTest, ADesignationAnotherUnitHasIsRefusedInAnyLetterCase) {
    auto dum = unit(QStringLiteral("Dům"), QStringLiteral("dum"), false);
    // Built by hand because the unit() helper registers its unit at stationA, while this one has
    // to belong to stationB alone.
    auto chata = std::make_unique<TBoFirma>(&SystemApp().DbFirma());
    chata->Oznaceni = QStringLiteral("Chata");
    chata->Adresar = QStringLiteral("chata");
    chata->SitovaData = true;
    chata->Stanice << stationB;
    ASSERT_GT(chata->Save(), 0);
    // The message quotes the designation as typed, but the other unit's own spelling and folder.
    // All three values go into one arg() call, so a percent sign within one is not taken for a
    // placeholder.
    const auto taken = [](const QString &oznaceni, const TBoFirma &jina) {
        return QStringLiteral("Označení %1 již má domácnost %2 ve složce %3. Zadejte jiné označení.")
            .arg(oznaceni, jina.Oznaceni, QDir::toNativeSeparators(jina.GetDataDir()));
    };
    // Returns the text of the refusal, or an empty string when the save went through. Any other
    // exception passes on and fails the test.
    const auto refusal = [](TBoFirma &firma) {
        try {
            firma.Save();
            return QString();
        } catch (const EUserRefused &e) {
            return e.Message();
        }
    };
    // The first pass collides with the local unit of this station, the second with the network
    // unit of the other one.
    for (const QString &oznaceni : {QStringLiteral("DŮM"), QStringLiteral("chata")}) {
        SCOPED_TRACE(oznaceni.toStdString());
        const TBoFirma &jina = oznaceni == u"DŮM" ? *dum : *chata;
        TBoFirma nova(&SystemApp().DbFirma());
        nova.Oznaceni = oznaceni;
        nova.Adresar = QStringLiteral("nova");
        nova.Stanice << stationA;
        EXPECT_EQ(refusal(nova), taken(oznaceni, jina));
        EXPECT_FALSE(nova.HasID());
        // The second way to a collision: a unit stored under a free designation, such as Byt DŮM,
        // is renamed to the taken one.
        auto byt = unit(QStringLiteral("Byt ") + oznaceni, QStringLiteral("byt"), false);
        byt->Oznaceni = oznaceni;
        EXPECT_EQ(refusal(*byt), taken(oznaceni, jina));
        // Looked up by ID through a new list, so this shows the stored designation and not the
        // refused one still held by byt.
        EXPECT_EQ(TBoFirmy(&SystemApp().DbFirma(), &SystemApp().DbFirmy()).CreateFirma(byt->ID())->Oznaceni,
                  QStringLiteral("Byt ") + oznaceni);
        // Leaves only dum and chata in the register for the next pass.
        byt->RemoveFirma();
    }
    dum->Oznaceni = QStringLiteral("DŮM");
    EXPECT_EQ(refusal(*dum), QString());

    // Older data: two units share a designation, each still saves.
    TFirmaFields starsi;
    starsi.Oznaceni = QStringLiteral("dům");
    starsi.Adresar = QStringLiteral("starsi");
    TBoFirma druhy(&SystemApp().DbFirma());
    // SaveFirma on the table takes the row although DŮM is there; the refusal belongs to
    // TBoFirma::Save. This is how the duplicate gets in. ID 0 leaves the choice of number to the
    // register, which returns it.
    druhy.SetID(SystemApp().DbFirma().SaveFirma(0, starsi, stationA));
    ASSERT_TRUE(druhy.Load());
    druhy.SetKdyPouziti(TDateTime::encodeDate(2025, 1, 2));
    EXPECT_EQ(refusal(druhy), QString());
    // The other of the pair is saved too, so neither the older nor the newer row is blocked while
    // its designation stays unchanged.
    dum->SetKdyPouziti(TDateTime::encodeDate(2025, 1, 3));
    EXPECT_EQ(refusal(*dum), QString());
}

TEST_F(FirmyTest, BackupIsDueAfterTheInterval) {
    auto firma = unit(QStringLiteral("A"), QStringLiteral("a"), false);
    // From the backup on 1 March to the last use on 5 March is 4 days: past an interval of 3,
    // within one of 7.
    firma->KdyZaloha = TDateTime::encodeDate(2024, 3, 1);
    firma->KdyPouziti = TDateTime::encodeDate(2024, 3, 5);
    ASSERT_EQ(firma->Save(), 2);
    // A table of the unit written after its backup.
    const QString data = firma->GetDataDir() + QStringLiteral("/CDATA/S");
    ASSERT_TRUE(QDir().mkpath(data));
    QFile tabulka(data + QStringLiteral("/CPOKL.DB"));
    // The file stays open to the end of the test, because setFileTime works on an open file and is
    // called again below.
    ASSERT_TRUE(tabulka.open(QIODevice::WriteOnly));
    tabulka.write("x");
    ASSERT_TRUE(
        tabulka.setFileTime(QDateTime(QDate(2024, 3, 4), QTime(10, 0)), QFileDevice::FileModificationTime));
    TBoFirmy list(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
    // Only a unit open to the user is his to back up.
    Param().SetIntervalProZalohy(3);
    EXPECT_FALSE(list.IsBackupDue());
    SystemApp().BoUser().SetFirma(firma->ID(), true);
    for (const auto &[days, due] : {std::pair{3, true}, std::pair{7, false}}) {
        Param().SetIntervalProZalohy(days);
        EXPECT_EQ(firma->IsBackupDue(), due) << days;
        EXPECT_EQ(list.IsBackupDue(), due) << days;
    }
    // Used but unchanged since the backup (opened, looked at): the end of the program asks nothing.
    ASSERT_TRUE(
        tabulka.setFileTime(QDateTime(QDate(2024, 2, 20), QTime(10, 0)), QFileDevice::FileModificationTime));
    // The loop ended with 7 days, so the interval goes back to 3. The age of the table is then the
    // one thing that differs from the due case: 20 February lies before the backup of 1 March.
    Param().SetIntervalProZalohy(3);
    EXPECT_TRUE(firma->IsBackupDue()) << "the wizard still marks it by its dates";
    EXPECT_FALSE(list.IsBackupDue());
}

TEST_F(FirmyTest, IniRoundTripAndIdentityOnly) {
    // The account is given out for a folder ending in LDATA/S and is empty otherwise, so finding
    // 12345 in the file also proves which folder was asked.
    RegisterFakeCompanySettings().hlavniUcet = [](const QString &folder, TBankovniUcet &ucet) {
        ucet.BaUcet = folder.endsWith(QStringLiteral("LDATA/S")) ? QStringLiteral("12345") : QString();
        return true;
    };
    auto firma = unit(QStringLiteral("Dům"), QStringLiteral("dum"), true);
    firma->Stanice << stationB;
    firma->DatumOtevUcetKnih = TDateTime::encodeDate(2024, 1, 1);
    firma->KdyPouziti = TDateTime::encodeDate(2024, 3, 5);
    firma->Misto = QStringLiteral("Brno");
    firma->BaUcet = QStringLiteral("stale");
    // The note contains a line break while an ini value takes one line, so writing has to encode
    // it and reading has to restore it.
    firma->Poznamka = QStringLiteral("řádek 1\r\nřádek 2");
    firma->CtvrtletniPlatceDPH = true;

    const QString file = Root(QStringLiteral("firma.ini"));
    {
        // The inner block ends the writer after UpdateFile, before the bytes are checked and a
        // second TExIniFile opens the same path.
        TExIniFile ini(file);
        firma->WriteToIniOwn(ini);
        ini.UpdateFile();
    }
    const QByteArray bytes = Bytes(QStringLiteral("firma.ini"));
    // Section names start with the unit's ID, which is why ReadFromIni is told the number to look
    // for.
    EXPECT_TRUE(bytes.contains("[2.NaStanicich]"));
    EXPECT_TRUE(bytes.contains("BaUcet=12345")); // the company settings' account, not the field
    EXPECT_FALSE(bytes.contains("Fax="));        // empty values are left out

    TExIniFile ini(file);
    TBoFirma read(&SystemApp().DbFirma());
    read.SetID(2);
    read.ReadFromIni(2, ini, false);
    EXPECT_TRUE(read.IsEqualTo(*firma));
    EXPECT_EQ(read.Poznamka, firma->Poznamka);

    TBoFirma identity(&SystemApp().DbFirma());
    identity.Oznaceni = QStringLiteral("Jiná");
    identity.Adresar = QStringLiteral("jina");
    identity.Stanice = QStringList{stationB};
    // With true the object keeps its own designation, folder and stations and takes the rest from
    // the file. It has no ID of its own; the 2 merely selects the sections.
    identity.ReadFromIni(2, ini, true);
    EXPECT_EQ(identity.Oznaceni, QStringLiteral("Jiná"));
    EXPECT_EQ(identity.Adresar, QStringLiteral("jina"));
    EXPECT_EQ(identity.Stanice, QStringList{stationB});
    EXPECT_EQ(identity.Nazev, firma->Nazev);
    EXPECT_EQ(identity.Misto, QStringLiteral("Brno"));
    EXPECT_TRUE(identity.CtvrtletniPlatceDPH);
}
