// The statements engine on a unit with a small chart: thousands, rows of the own and of other
// statements, ranges of accounts and rows, rows without a formula, errors of evaluation, check
// and order, and the catalogue of statements.

#include "StatementFixture.h"

#include "reports/StatementProviders.h"
#include "system/AccessRights.h"
#include "system/RightsCatalogue.h"
#include "system/Users.h"
#include "tests/support/OtherStationEdit.h"

#include <QtCore/QDir>

namespace {

class StatementEngineTest : public StatementTest {
protected:
    void SetUp() override {
        StatementTest::SetUp();
        if (HasFatalFailure())
            return;
        Ucet("311", "A", 12499);
        Ucet("311100", "A", 40);
        Ucet("311200", "A", 2);
        Ucet("312", "A", 600);
        Ucet("312100", "A", 5);
        Ucet("315", "A", 1);
        Ucet("321", "P", 0, 1000);
        Ucet("395", "R", 0, 30);
    }
};

TEST_F(StatementEngineTest, ThousandsDivideARowOnceOrEachAccountOfARowThatReadsRows) {
    Radek("TST", 1, "", QString(), 5);
    Radek("TST", 2, "", QStringLiteral("U311+U312"));
    Radek("TST", 3, "", QStringLiteral("U311+U312+R1"));
    const struct {
        bool v1000;
        double r2, r3;
    } cases[] = {{true, 13, 18}, {false, 13099, 13104}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.v1000);
        ASSERT_TRUE(Vypocti("TST", c.v1000)) << zprava.toStdString();
        EXPECT_EQ(Ulozena("TST", 2), QVariant(c.r2));
        EXPECT_EQ(Ulozena("TST", 3), QVariant(c.r3)) << "12 + 1 + R1 in thousands";
        EXPECT_EQ(klic, QStringLiteral("kept")) << "a computation that succeeds leaves the key alone";
    }
}

TEST_F(StatementEngineTest, RowsOfTheOwnPartOtherStatementsAndThePreviousValue) {
    Radek("VP2", 5, "", QString(), 3, 30);
    Radek("VP2", 5, "A", QString(), 100, 50);
    Radek("TST", 1, "", QStringLiteral("R2 * 10"), 0); // reads the new value of a later row
    Radek("TST", 2, "", QStringLiteral("U312"));
    Radek("TST", 5, "", QString(), 99);
    Radek("TST", 5, "A", QStringLiteral("RA5.LAST + U311"), 0, 10);
    Radek("TST", 5, "B", QString(), 7);
    Radek("TST", 6, "B", QStringLiteral("R5 * 2"));
    Radek("TST", 7, "", QStringLiteral("VP2.R5 + vp2.ra5.last + tst.R5"));
    Radek("TST", 8, "", QStringLiteral("VP2.R5.LAST"));
    ASSERT_TRUE(Vypocti("TST")) << zprava.toStdString();
    EXPECT_EQ(Ulozena("TST", 1), QVariant(6000.0));
    EXPECT_EQ(Ulozena("TST", 6, "B"), QVariant(14.0)) << "R5 in part B is RB5";
    EXPECT_EQ(Ulozena("TST", 5, "A"), QVariant(12509.0)) << "a row may read its own previous value";
    EXPECT_EQ(Ulozena("TST", 7), QVariant(3.0 + 50 + 99)) << "VP2.R5 is the row without a part";
    EXPECT_EQ(Ulozena("TST", 8), QVariant(30.0));
    EXPECT_EQ(Ulozena("VP2", 5), QVariant(3.0)) << "other statements are only read";
}

TEST_F(StatementEngineTest, ACycleNamesItsFirstRowAndWritesNothing) {
    const struct {
        const char *kod;
        int prvni;
        const char *box;
    } cases[] = {
        {"CYA", 1, "Výpočet nelze provést protože obsahuje nekonečnou smyčku\nna řádku: R1 = R1 + 1."},
        {"CYB", 2, "Výpočet nelze provést protože obsahuje nekonečnou smyčku\nna řádku: R2 = R3+1."},
    };
    Radek("CYA", 1, "", QStringLiteral("R1 + 1"), 4);
    Radek("CYB", 1, "", QStringLiteral("7"), 4);
    Radek("CYB", 2, "", QStringLiteral("R3+1"), 4);
    Radek("CYB", 3, "", QStringLiteral("R2+1"), 4);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kod);
        m_boxes.push(IDOK);
        EXPECT_FALSE(Vypocti(c.kod));
        EXPECT_EQ(m_boxes.texts().last(), QString::fromUtf8(c.box));
        EXPECT_EQ(klic, QStringLiteral("%1;%2;;").arg(QLatin1String(c.kod)).arg(c.prvni));
        EXPECT_EQ(Ulozena(c.kod, 1), QVariant(4.0)) << "nothing written";
    }
}

TEST_F(StatementEngineTest, RangesOfAccountsAndRows) {
    Radek("RNG", 1, "", QStringLiteral("UM311..315"));
    Radek("RNG", 2, "", QStringLiteral("UM311100..312100"));
    Radek("RNG", 3, "", QStringLiteral("UA321 + UP311"), 9);
    Radek("RNG", 4, "", QStringLiteral("UA311 + UP321 + UA395 + UP395"));
    Radek("RNG", 5, "", QStringLiteral("UM311..319"));
    Radek("RNG", 6, "", QStringLiteral("RA10..20"));
    Radek("RNG", 7, "", QStringLiteral("RA10.LAST..20 + PD321 + P321 + OM311"));
    Radek("RNG", 10, "A", QString(), 1, 1000);
    Radek("RNG", 15, "A", QString(), 4);
    Radek("RNG", 15, "B", QString(), 100, 100);
    Radek("RNG", 20, "A", QString(), 2);
    ASSERT_TRUE(Vypocti("RNG")) << zprava.toStdString();
    EXPECT_EQ(Ulozena("RNG", 1), QVariant(12499.0 + 600 + 1)) << "synthetic accounts only";
    EXPECT_EQ(Ulozena("RNG", 2), QVariant(40.0 + 2 + 5)) << "analytic accounts only, 312 skipped";
    EXPECT_EQ(Ulozena("RNG", 3), QVariant(0.0));
    EXPECT_EQ(Ulozena("RNG", 4), QVariant(12499.0 + 1000 + 30)) << "an R account counts by its balance";
    EXPECT_EQ(Ulozena("RNG", 5), QVariant(13100.0)) << "a bound missing from the chart";
    EXPECT_EQ(zprava, QStringLiteral("RNG.R5: nedefinovaný účet 319 v rozsahu UM311..319."));
    EXPECT_EQ(Ulozena("RNG", 6), QVariant(7.0)) << "other parts are left out";
    EXPECT_EQ(Ulozena("RNG", 7), QVariant(1000.0 + 1000 + 1000 + 0));
}

TEST_F(StatementEngineTest, CheckErrorsStopBeforeAnythingIsWritten) {
    const struct {
        const char *vzorec;
        const char *chyba;
    } cases[] = {
        {"UM311..311100", "Oba účty rozsahu 311..311100 musí být buď analytické nebo syntetické."},
        {"UM315..311", "Rozsah UM315..311 neobsahuje žádný účet."},
        {"RA20..10", "Rozsah RA20..10 neobsahuje žádný řádek."},
        {"U999", "Nedefinovaný účet 999."},
        {"R9 + 1", "Odkaz na neexistující řádek R9."},
        {"ABS(RA11)", "Odkaz na neexistující řádek RA11."},
        {"VP2.R1", "Odkaz na neexistující řádek VP2.R1."},
        {"X1", "Nedefinovaný symbol X1."},
    };
    Radek("CHK", 1, "", QStringLiteral("U311"), 4);
    Radek("CHK", 10, "A", QString(), 1);
    Radek("CHK", 20, "A", QString(), 2);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.vzorec);
        Radek("CHK", 2, "", QString::fromUtf8(c.vzorec));
        m_boxes.push(IDOK);
        klic = QStringLiteral("kept");
        EXPECT_FALSE(Vypocti("CHK"));
        EXPECT_EQ(m_boxes.texts().last(),
                  QStringLiteral("Chyba na řádku CHK.R2.\n%1\n\nVýpočet nebyl proveden.")
                      .arg(QString::fromUtf8(c.chyba)));
        EXPECT_EQ(klic, QStringLiteral("CHK;2;;"));
        EXPECT_EQ(Ulozena("CHK", 1), QVariant(4.0));
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        t.SetTableName(QStringLiteral("LALGORIT.DB"));
        t.Open();
        ASSERT_TRUE(t.FindKey({QStringLiteral("CHK"), 2, QVariant()}));
        t.Delete();
    }
    // A syntax error: the language's box.
    Radek("CHK", 2, "", QStringLiteral("U311 +"));
    m_boxes.push(IDOK);
    EXPECT_FALSE(Vypocti("CHK"));
    EXPECT_TRUE(m_boxes.texts().last().contains(QStringLiteral("Nalezen symbol: <konec>")));
    EXPECT_EQ(klic, QStringLiteral("CHK;2;;"));
}

TEST_F(StatementEngineTest, ARowWithoutFormulaOrWithAFailingOneKeepsItsValue) {
    Radek("NUL", 1, "", QString());
    Radek("NUL", 2, "", QString(), 5.5);
    Radek("NUL", 3, "", QStringLiteral("1/0"), 8);
    Radek("NUL", 4, "", QStringLiteral("R2 + R1 + R3"), 0);
    m_boxes.push(IDOK);
    ASSERT_TRUE(Vypocti("NUL")) << zprava.toStdString();
    EXPECT_EQ(m_boxes.texts(), QStringList{QStringLiteral("Chyba na řádku NUL.R3.\nDělení nulou.")});
    EXPECT_EQ(Ulozena("NUL", 1), QVariant()) << "Null stays Null";
    EXPECT_EQ(Ulozena("NUL", 2), QVariant(5.5));
    EXPECT_EQ(Ulozena("NUL", 3), QVariant(8.0));
    EXPECT_EQ(Ulozena("NUL", 4), QVariant(13.5));
}

TEST_F(StatementEngineTest, ARowNamedTwiceStopsTheCheckAtTheSecond) {
    Radek("DUP", 5, "1", QStringLiteral("1"), 4); // row 5 of part "1" is named R15
    Radek("DUP", 15, "", QStringLiteral("2"), 4);
    m_boxes.push(IDOK);
    EXPECT_FALSE(Vypocti("DUP"));
    EXPECT_EQ(m_boxes.texts().last(), QStringLiteral("Řádek R15 je ve výkazu DUP dvakrát."));
    EXPECT_EQ(klic, QStringLiteral("DUP;15;;"));
    EXPECT_EQ(Ulozena("DUP", 5, "1"), QVariant(4.0));
}

TEST_F(StatementEngineTest, NothingIsComputedForAMissingStatementOrAnEditedRow) {
    klic = QStringLiteral("kept");
    EXPECT_FALSE(Vypocti("XYZ"));
    EXPECT_EQ(zprava,
              QStringLiteral("Algoritmus XYZ - XYZ chybí v seznamu algoritmů.\nAlgoritmus můžete v otevřeném "
                             "seznamu přidat pomocí menu Nástroje\\Funkce\\Doplnit algoritmy pro rok -1."));
    Radek("RP2", 1, "", QStringLiteral("1"), 4);
    EXPECT_TRUE(CheckAlgoritmus(QStringLiteral("RP2"), zprava, *m_katalog));
    UserWithRights({1140});
    l->taAlgoritmy->Open();
    l->taAlgoritmy->Edit();
    EXPECT_FALSE(Vypocti("RP2"));
    EXPECT_EQ(zprava, QStringLiteral("Výpočet algoritmu RP2 nelze provést.\nUložte nejprve změněný záznam."));
    l->taAlgoritmy->Cancel();
    EXPECT_EQ(klic, QStringLiteral("kept"));
    EXPECT_FALSE(l->PrepocetVykazuBezi()) << "the counter is down again";
}

TEST(StatementCatalogue, CodesNamesAndYears) {
    const std::unique_ptr<TVykazyDesc> katalog = StandardVykazyDesc();
    EXPECT_EQ(katalog->GetKodyRoku(2002),
              (QStringList{"CF2", "DP2", "FP2", "FZ2", "KR2", "RP2", "RZ2", "VP2", "VZ2", "ZK2"}));
    EXPECT_EQ(katalog->GetKodyRoku(2001), (QStringList{"CF", "DP", "FAP", "FAZ", "RP", "RZ", "VP", "VZ"}));
    EXPECT_EQ(katalog->GetNazev(QStringLiteral("RZ")), QStringLiteral("Rozvaha ve zkráceném rozsahu"));
    EXPECT_EQ(katalog->GetNazevSRokem(QStringLiteral("VP2")),
              QStringLiteral("Výkaz zisku a ztráty v plném rozsahu pro rok 2002"));
    EXPECT_EQ(katalog->GetNazev(QStringLiteral("XYZ")), QStringLiteral("XYZ"));
    EXPECT_EQ(katalog->GetNazevSRokem(QStringLiteral("XYZ")), QStringLiteral("XYZ"));
    EXPECT_EQ(katalog->GetRok(QStringLiteral("XYZ")), -1);
    EXPECT_THROW(katalog->Add(QStringLiteral("RP2"), 2003, QStringLiteral("jiná")), Exception);

    const TKatalogVykazu provider{std::shared_ptr<const TVykazyDesc>(StandardVykazyDesc())};
    EXPECT_EQ(provider.NazevVykazu(QStringLiteral("CF")),
              QStringLiteral("Přehled o peněžních tocích (cash flow) pro rok 2001"));
    EXPECT_EQ(provider.NazevVykazu(QStringLiteral("XYZ")), QString()) << "no name outside the catalogue";
    EXPECT_EQ(provider.KodyRoku(2002).size(), 10);
}

TEST(StatementNames, MadeFromPartAndNumber) {
    EXPECT_EQ(MakeRadekSymbol(12, QStringLiteral("A")), QStringLiteral("RA12"));
    EXPECT_EQ(MakeRadekSymbol(12, QString()), QStringLiteral("R12"));
    EXPECT_EQ(NormalizeRadekSymbol(QStringLiteral("R5"), QStringLiteral("B")), QStringLiteral("RB5"));
    EXPECT_EQ(NormalizeRadekSymbol(QStringLiteral("RA5"), QStringLiteral("B")), QStringLiteral("RA5"));
    EXPECT_EQ(QualifiedSymbol(QStringLiteral("VP2"), QStringLiteral("R5")), QStringLiteral("VP2.R5"));
    QString cast;
    int radek = 0;
    EXPECT_TRUE(RozdelRadekSymbol(QStringLiteral("RA12"), cast, radek));
    EXPECT_EQ(cast, QStringLiteral("A"));
    EXPECT_EQ(radek, 12);
    EXPECT_FALSE(RozdelRadekSymbol(QStringLiteral("RAB"), cast, radek));
}

// ---- copying the template algorithms ---------------------------------------------------------

class CopyAlgoritmyTest : public StatementTest {
protected:
    void SetUp() override {
        StatementTest::SetUp();
        if (HasFatalFailure())
            return;
        vzory = Root(QStringLiteral("vzory/LDATA/S"));
        QDir().mkpath(vzory);
        CreateMissingInstalledTables(TableLevel::LS, vzory);
        const auto vzor = [this](const char *kod, int radek, const char *text) {
            TTable t;
            t.SetDatabaseName(vzory);
            t.SetTableName(QStringLiteral("LALGORIT.DB"));
            t.Open();
            t.Append();
            t.FieldByName(QStringLiteral("VykazId"))->SetAsString(QString::fromLatin1(kod));
            t.FieldByName(QStringLiteral("Radek"))->SetAsInteger(radek);
            t.FieldByName(QStringLiteral("Text"))->SetAsString(QString::fromUtf8(text));
            t.FieldByName(QStringLiteral("Vzorec"))->SetAsString(QStringLiteral("U311"));
            t.Post();
        };
        vzor("AAA", 1, "nový 1");
        vzor("AAA", 2, "nový 2");
        vzor("BBB", 1, "béčko");
        Radek("AAA", 1, "", QStringLiteral("1"), std::nullopt, std::nullopt, "starý");
        Uroven(RightFull);
    }
    // The unit's algorithms back to the one row of its own.
    void ZnovuPuvodni() {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        t.SetTableName(QStringLiteral("LALGORIT.DB"));
        t.Open();
        while (!t.IsEmpty())
            t.Delete();
        t.Close();
        Radek("AAA", 1, "", QStringLiteral("1"), std::nullopt, std::nullopt, "starý");
    }
    // The one level of the user's rights on the statement algorithms.
    static void Uroven(qint32 uroven) {
        for (qint32 pravo : {RightLevelNone, RightRead, RightInsert, RightEditOwn, RightEditAll, RightFull})
            SystemApp().BoUser().SetRight(kFirmaSpolecne, EntitaAlgoritmyVykazu, pravo == uroven, pravo);
    }
    // "code row text" of every stored row of the unit.
    QStringList Cil() {
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        t.SetTableName(QStringLiteral("LALGORIT.DB"));
        t.Open();
        QStringList rows;
        for (t.First(); !t.Eof(); t.Next())
            rows << QStringLiteral("%1 %2 %3")
                        .arg(t.FieldByName(QStringLiteral("VykazId"))->AsString())
                        .arg(t.FieldByName(QStringLiteral("Radek"))->AsInteger())
                        .arg(t.FieldByName(QStringLiteral("Text"))->AsString());
        return rows;
    }
    QString vzory;
};

TEST_F(CopyAlgoritmyTest, MissingStatementsAreCopiedAndPresentOnesReplacedOnlyWhenAsked) {
    const QString cil = unit + QStringLiteral("/LDATA/S");
    CopyAlgoritmy(vzory, {QStringLiteral("AAA"), QStringLiteral("BBB")}, false, cil);
    EXPECT_EQ(Cil(), (QStringList{"AAA 1 starý", "BBB 1 béčko"}));
    CopyAlgoritmy(vzory, {QStringLiteral("AAA")}, true, cil);
    EXPECT_EQ(Cil(), (QStringList{"AAA 1 nový 1", "AAA 2 nový 2", "BBB 1 béčko"}));
    // Through the provider the window calls.
    TVypocetVykazu engine{std::shared_ptr<const TVykazyDesc>(StandardVykazyDesc())};
    m_boxes.push(IDOK);
    engine.KopirujAlgoritmy(Root(QStringLiteral("nic")), {QStringLiteral("AAA")}, true, cil);
    EXPECT_TRUE(
        m_boxes.texts().last().startsWith(QStringLiteral("Vzorové algoritmy výkazů nebyly nalezeny (")));
    EXPECT_EQ(Cil().size(), 3) << "nothing changed";
}

TEST_F(CopyAlgoritmyTest, AFailureMidwayLeavesTheUnitsAlgorithmsAsTheyWere) {
    Radek("BBB", 1, "", QStringLiteral("1"), std::nullopt, std::nullopt, "držený");
    const QStringList before = Cil();
    OtherStationEdit holder(QStringLiteral("petr"), Root(QStringLiteral("pri2")),
                            unit + QStringLiteral("/LDATA/S"), QStringLiteral("LALGORIT.DB"),
                            QStringLiteral("Text"), QStringLiteral("držený"));
    ASSERT_TRUE(holder.Held());
    const int savedWait = Session().LockWaitMilliseconds();
    Session().SetLockWaitMilliseconds(200);
    EXPECT_THROW(CopyAlgoritmy(vzory, {QStringLiteral("AAA"), QStringLiteral("BBB")}, true,
                               unit + QStringLiteral("/LDATA/S")),
                 Exception);
    Session().SetLockWaitMilliseconds(savedWait);
    EXPECT_EQ(holder.Release(), 0);
    EXPECT_EQ(Cil(), before) << "the statement replaced first is back";
}

// The template's rows go into the open unit's algorithms as the user's typed rows: a missing
// statement needs the right to enter new rows, a replaced one the right to delete (which the
// typed delete of its rows asks); a refusal names the right and nothing is written. A statement
// kept as it is asks no right.
TEST_F(CopyAlgoritmyTest, TheUnitsAlgorithmsChangeOnlyAsFarAsTheUsersRightsGo) {
    const QString cil = unit + QStringLiteral("/LDATA/S");
    const auto odmitnuti = [](const char *pravo) {
        return QStringLiteral("Nemáte přístupové oprávnění\n'%1' pro %2.")
            .arg(QString::fromUtf8(pravo), EntityTree().FindById(EntitaAlgoritmyVykazu)->GetCaption());
    };
    const QString nove = odmitnuti("zápis nových"), mazat = odmitnuti("bez omezení");
    const QStringList puvodni = Cil();
    const QStringList doplneny{"AAA 1 starý", "BBB 1 béčko"};
    const QStringList prepsany{"AAA 1 nový 1", "AAA 2 nový 2"};
    enum Cesta { Doplnit, Prepsat, Ponechat, Cest };
    const struct {
        const char *nazev;
        const char *kod;
        bool prepsat;
        QStringList zapsano;
    } cesty[Cest] = {{"a missing statement", "BBB", false, doplneny},
                     {"a statement replaced", "AAA", true, prepsany},
                     {"a statement kept", "AAA", false, puvodni}};
    const struct {
        qint32 uroven;
        QString odmitnuto[Cest];
    } urovne[] = {
        {RightLevelNone, {nove, mazat, {}}}, {RightRead, {nove, mazat, {}}},  {RightInsert, {{}, mazat, {}}},
        {RightEditOwn, {{}, mazat, {}}},     {RightEditAll, {{}, mazat, {}}}, {RightFull, {{}, {}, {}}},
    };
    for (const auto &u : urovne)
        for (int cesta = 0; cesta < Cest; ++cesta) {
            const auto &k = cesty[cesta];
            SCOPED_TRACE(testing::Message() << "level " << u.uroven << ", " << k.nazev);
            ZnovuPuvodni();
            ASSERT_EQ(Cil(), puvodni);
            Uroven(u.uroven);
            const QString &odmitnuto = u.odmitnuto[cesta];
            if (odmitnuto.isEmpty()) {
                CopyAlgoritmy(vzory, {QString::fromLatin1(k.kod)}, k.prepsat, cil);
                EXPECT_EQ(Cil(), k.zapsano);
            } else {
                m_boxes.push(IDOK);
                const size_t boxy = m_boxes.shown().size();
                EXPECT_THROW(CopyAlgoritmy(vzory, {QString::fromLatin1(k.kod)}, k.prepsat, cil), EAbort);
                ASSERT_EQ(m_boxes.shown().size(), boxy + 1);
                EXPECT_EQ(m_boxes.texts().last(), odmitnuto);
                EXPECT_EQ(Cil(), puvodni);
            }
        }
}

} // namespace
