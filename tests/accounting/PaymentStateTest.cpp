// The payment state of receivables and payables: the letter, the amounts left to pay, the date
// of the last payment and the work list of directions and currencies.

#include "DmCFixture.h"

#include "tests/support/OtherStationEdit.h"

using PaymentStateTest = DmCTest;

TEST_F(PaymentStateTest, TheLetterComparesAmountsToTheHundredth) {
    struct Pripad {
        const char *cislo, *celkem, *uhrazeno, *zalohy, *drive, *vse, *typ, *pismeno;
    } pripady[] = {
        {"1", "100", "99,996", "", "", "False", "F", "U"},
        {"2", "100", "99,994", "", "", "False", "F", "C"},
        {"3", "100", "", "", "", "False", "F", "N"},
        {"4", "100", "60", "30", "20", "False", "F", "V"},
        {"5", "-100", "-150", "", "", "False", "D", "V"},
        {"6", "-100", "-50", "", "", "False", "D", "C"},
        {"7", "100", "10", "", "", "True", "F", "U"},
        {"8", "100", "", "", "", "True", "F", "U"},
    };
    for (const Pripad &p : pripady)
        RowsC(QStringLiteral("CPZ.DB"),
              {"DoklSRada", "DoklSCislo", "Celkem", "Uhrazeno", "Zalohy", "UhrazenoDrive", "UhrazenoVse", "TypDokladu",
               "StavUhrad"},
              {{"FV", p.cislo, p.celkem, p.uhrazeno, p.zalohy, p.drive, p.vse, p.typ, "x"}});
    for (const Pripad &p : pripady) {
        c->UpdateStavUhradPZ(QStringLiteral("FV"), QString::fromUtf8(p.cislo));
        ASSERT_TRUE(c->taPZ->Locate(QStringLiteral("DoklSCislo"), QString::fromUtf8(p.cislo)));
        EXPECT_EQ(c->taPZ->FieldByName(QStringLiteral("StavUhrad"))->AsString(), QString::fromUtf8(p.pismeno))
            << p.cislo;
    }
    ASSERT_TRUE(c->taPZ->Locate(QStringLiteral("DoklSCislo"), QStringLiteral("4")));
    EXPECT_DOUBLE_EQ(c->taPZ->FieldByName(QStringLiteral("CaVyrovnano"))->AsFloat(), 110);
    EXPECT_DOUBLE_EQ(c->taPZ->FieldByName(QStringLiteral("CaKUhrade"))->AsFloat(), -10);

    // An empty series or a missing record changes nothing and raises nothing.
    EXPECT_NO_THROW(c->UpdateStavUhradPZ(QString(), QStringLiteral("1")));
    EXPECT_NO_THROW(c->UpdateStavUhradPZ(QStringLiteral("FV"), QStringLiteral("99")));
    EXPECT_EQ(c->taPZ->State(), dsBrowse);
}

TEST_F(PaymentStateTest, TheDateOfTheLastPaymentNeverMovesBackAndGoesOnlyWithTheLastPaidAmount) {
    const QVariant marec(QDate(2024, 3, 10)), unor(QDate(2024, 2, 1)), zadne;
    EXPECT_EQ(TdmC::DatumPoslUhrady(zadne, unor, 100, 100), unor);
    EXPECT_EQ(TdmC::DatumPoslUhrady(marec, unor, 100, 100), marec) << "an earlier payment";
    EXPECT_EQ(TdmC::DatumPoslUhrady(unor, marec, 100, 100), marec);
    EXPECT_EQ(TdmC::DatumPoslUhrady(marec, zadne, 50, 50), marec) << "a payment removed, others remain";
    EXPECT_EQ(TdmC::DatumPoslUhrady(marec, zadne, 0, 0.004), zadne) << "nothing paid remains";
    EXPECT_EQ(TdmC::DatumPoslUhrady(marec, unor, 0, 0), zadne);
}

TEST_F(PaymentStateTest, TheWorkListFollowsItsDocumentsAndALockIsReportedNotRaised) {
    EXPECT_TRUE(c->UpdatePZZ(QStringLiteral("FV"), QStringLiteral("1"), QStringLiteral("CZK"), QStringLiteral("P")));
    EXPECT_TRUE(c->UpdatePZZ(QStringLiteral("FV"), QStringLiteral("1"), QStringLiteral("EUR"), QStringLiteral("V")));
    ASSERT_TRUE(c->taPZZ->FindKey({QStringLiteral("FV"), QStringLiteral("1")}));
    EXPECT_EQ(c->taPZZ->FieldByName(QStringLiteral("Mena"))->AsString(), QStringLiteral("EUR"));
    EXPECT_EQ(c->taPZZ->FieldByName(QStringLiteral("SmerPlatby"))->AsString(), QStringLiteral("V"));
    EXPECT_EQ(c->taPZZ->RecordCount(), 1);

    {
        OtherStationEdit holder(QStringLiteral("petr"), Root(QStringLiteral("pri2")), unit + QStringLiteral("/CDATA/S"),
                                QStringLiteral("CPZZ.DB"), QStringLiteral("DoklSCislo"), QStringLiteral("1"));
        ASSERT_TRUE(holder.Held());
        for (const bool mazani : {false, true}) {
            m_boxes.push(IDOK);
            EXPECT_FALSE(mazani ? c->DeletePZZ(QStringLiteral("FV"), QStringLiteral("1"))
                                : c->UpdatePZZ(QStringLiteral("FV"), QStringLiteral("1"), QStringLiteral("CZK"),
                                               QStringLiteral("P")));
            EXPECT_EQ(m_boxes.texts().last(),
                      QStringLiteral("Nepodařilo se aktualizovat údaje v pracovní tabulce Pohledávky a závazky. "
                                     "Záznam uzamčen uživatelem petr.\rZopakujte operaci."));
            EXPECT_EQ(c->taPZZ->State(), dsBrowse);
        }
        EXPECT_EQ(holder.Release(), 0);
    }
    EXPECT_TRUE(c->DeletePZZ(QStringLiteral("FV"), QStringLiteral("1")));
    EXPECT_FALSE(c->DeletePZZ(QStringLiteral("FV"), QStringLiteral("1"))) << "no row";
    EXPECT_EQ(c->taPZZ->RecordCount(), 0);
}
