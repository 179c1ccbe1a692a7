// The payment state of receivables and payables: the letter, the amounts left to pay, the date
// of the last payment and the work list of directions and currencies.

#include "DmCFixture.h"

#include "tests/support/OtherStationEdit.h"

using PaymentStateTest = DmCTest;

// The letters follow from the paid amount, advances and earlier payments added up and set against
// the total: N for nothing, C for a part, U for all, V for more. 99.996 rounds to 100.00 and gives
// U, 99.994 rounds to 99.99 and gives C. Negative totals compare by size, so -150 against -100 is
// V. UhrazenoVse gives U whatever the amounts are.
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
    // The rows start with the letter "x", which no case expects, so a record the update fails to
    // write cannot pass.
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
    // Record 4 has 60 + 30 + 20 = 110 settled against 100. The amount left is then -10: an
    // overpayment shows as a negative rest and is not cut to zero.
    ASSERT_TRUE(c->taPZ->Locate(QStringLiteral("DoklSCislo"), QStringLiteral("4")));
    EXPECT_DOUBLE_EQ(c->taPZ->FieldByName(QStringLiteral("CaVyrovnano"))->AsFloat(), 110);
    EXPECT_DOUBLE_EQ(c->taPZ->FieldByName(QStringLiteral("CaKUhrade"))->AsFloat(), -10);

    // An empty series or a missing record changes nothing and raises nothing.
    EXPECT_NO_THROW(c->UpdateStavUhradPZ(QString(), QStringLiteral("1")));
    EXPECT_NO_THROW(c->UpdateStavUhradPZ(QStringLiteral("FV"), QStringLiteral("99")));
    // Neither call may leave the table in an edit state, which would get in the way of the next
    // operation on it.
    EXPECT_EQ(c->taPZ->State(), dsBrowse);
}

// The arguments are the date held so far, the date of the payment and two paid amounts. While
// something is paid the later date wins, and a null payment date keeps the one held. Once both
// amounts round to zero the result is null, even when a payment date is given.
TEST_F(PaymentStateTest, TheDateOfTheLastPaymentNeverMovesBackAndGoesOnlyWithTheLastPaidAmount) {
    const QVariant marec(QDate(2024, 3, 10)), unor(QDate(2024, 2, 1)), zadne;
    EXPECT_EQ(TdmC::DatumPoslUhrady(zadne, unor, 100, 100), unor);
    EXPECT_EQ(TdmC::DatumPoslUhrady(marec, unor, 100, 100), marec) << "an earlier payment";
    EXPECT_EQ(TdmC::DatumPoslUhrady(unor, marec, 100, 100), marec);
    EXPECT_EQ(TdmC::DatumPoslUhrady(marec, zadne, 50, 50), marec) << "a payment removed, others remain";
    EXPECT_EQ(TdmC::DatumPoslUhrady(marec, zadne, 0, 0.004), zadne) << "nothing paid remains";
    // The amounts decide before the dates do: with nothing paid, neither March nor February is
    // kept.
    EXPECT_EQ(TdmC::DatumPoslUhrady(marec, unor, 0, 0), zadne);
}

// The list holds one row for a series and number. The second update therefore overwrites CZK and P
// with EUR and V in the same row, and the count stays 1.
TEST_F(PaymentStateTest, TheWorkListFollowsItsDocumentsAndALockIsReportedNotRaised) {
    EXPECT_TRUE(c->UpdatePZZ(QStringLiteral("FV"), QStringLiteral("1"), QStringLiteral("CZK"), QStringLiteral("P")));
    EXPECT_TRUE(c->UpdatePZZ(QStringLiteral("FV"), QStringLiteral("1"), QStringLiteral("EUR"), QStringLiteral("V")));
    ASSERT_TRUE(c->taPZZ->FindKey({QStringLiteral("FV"), QStringLiteral("1")}));
    EXPECT_EQ(c->taPZZ->FieldByName(QStringLiteral("Mena"))->AsString(), QStringLiteral("EUR"));
    EXPECT_EQ(c->taPZZ->FieldByName(QStringLiteral("SmerPlatby"))->AsString(), QStringLiteral("V"));
    EXPECT_EQ(c->taPZZ->RecordCount(), 1);

    {
        // Another station holds the row's lock for the length of this block, so both operations
        // meet a lock they cannot get.
        OtherStationEdit holder(QStringLiteral("petr"), Root(QStringLiteral("pri2")), unit + QStringLiteral("/CDATA/S"),
                                QStringLiteral("CPZZ.DB"), QStringLiteral("DoklSCislo"), QStringLiteral("1"));
        // Without the lock really held, the update and the delete would go through and the checks
        // below would prove nothing about locking.
        ASSERT_TRUE(holder.Held());
        // The update goes first and the delete second; as both are refused, the row is still there
        // for the deletes after the block.
        for (const bool mazani : {false, true}) {
            // Each pass shows its own message, so each needs its own answer queued beforehand.
            m_boxes.push(IDOK);
            EXPECT_FALSE(mazani ? c->DeletePZZ(QStringLiteral("FV"), QStringLiteral("1"))
                                : c->UpdatePZZ(QStringLiteral("FV"), QStringLiteral("1"), QStringLiteral("CZK"),
                                               QStringLiteral("P")));
            EXPECT_EQ(m_boxes.texts().last(),
                      QStringLiteral("Nepodařilo se aktualizovat údaje v pracovní tabulce Pohledávky a závazky. "
                                     "Záznam uzamčen uživatelem petr.\rZopakujte operaci."));
            // A refused attempt must leave the table browsing, with no edit begun and left open.
            EXPECT_EQ(c->taPZZ->State(), dsBrowse);
        }
        EXPECT_EQ(holder.Release(), 0);
    }
    EXPECT_TRUE(c->DeletePZZ(QStringLiteral("FV"), QStringLiteral("1")));
    // False stands for a missing row as well as for a locked one, but here no message is expected
    // and no answer is queued.
    EXPECT_FALSE(c->DeletePZZ(QStringLiteral("FV"), QStringLiteral("1"))) << "no row";
    EXPECT_EQ(c->taPZZ->RecordCount(), 0);
}

// The result tells whether the caller may go on: true when there is nothing to ask, when the user
// declines or when the VAT is set, false when the change was wanted but a closed period or a lock
// stopped it.
TEST_F(PaymentStateTest, APayablePaidInFullUnderSlovakRulesIsOfferedItsVatAsOfThePayment) {
    const TDateTime platba = TDateTime::encodeDate(2024, 3, 15);
    // FP1 is paid in full, 131 and an advance of 100 against 231, which covers its VAT of 21 + 10
    // = 31. FP2 has 20.99 paid against VAT of 21, a hundredth short. FV3 is a receivable, and FP4
    // has its VAT processed already.
    RowsC(QStringLiteral("CPZ.DB"),
          {"DoklSRada", "DoklSCislo", "DokladS", "SmerPlatby", "ZpracovatDPH", "DPHz", "DPHs", "Celkem",
           "CelkemVlastni", "UhrazVlastni", "ZalohyVlastni"},
          {{"FP", "1", "FP1", "V", "False", "21", "10", "231", "231", "131", "100"},
           {"FP", "2", "FP2", "V", "False", "21", "0", "121", "121", "20,99", ""},
           {"FV", "3", "FV3", "P", "False", "21", "0", "121", "121", "121", ""},
           {"FP", "4", "FP4", "V", "True", "21", "0", "121", "121", "121", ""}});
    // The table is reread each time so that the stored values are compared; the pair holds the
    // processing flag and the VAT date.
    const auto zpracovano = [this](const char *doklad) {
        c->taPZ->Refresh();
        EXPECT_TRUE(c->taPZ->Locate(QStringLiteral("DokladS"), QString::fromUtf8(doklad)));
        return std::make_pair(c->taPZ->FieldByName(QStringLiteral("ZpracovatDPH"))->AsBoolean(),
                              c->taPZ->FieldByName(QStringLiteral("DatumDPH"))->AsVariant());
    };

    // Without the Slovak rules, on a receivable, a payable short of its VAT or one already
    // processing its VAT: no question.
    EXPECT_TRUE(c->SetVatOnPayablePaid(QStringLiteral("FP1"), platba));
    SetFirma("DPHSlovensko", true);
    // FP9 has no record at all, and that too counts as nothing to ask.
    for (const char *doklad : {"FP2", "FV3", "FP4", "FP9"})
        EXPECT_TRUE(c->SetVatOnPayablePaid(QString::fromUtf8(doklad), platba)) << doklad;
    EXPECT_FALSE(zpracovano("FP2").first);

    m_boxes.push(IDNO);
    EXPECT_TRUE(c->SetVatOnPayablePaid(QStringLiteral("FP1"), platba));
    EXPECT_FALSE(zpracovano("FP1").first) << "No changes nothing";

    // The period now starts on 1 April, after the payment of 15 March. The user first agrees to
    // the offer and then confirms the refusal, so the answers are queued in that order.
    SetFirma("ObdobiDPHOd", QDate(2024, 4, 1));
    m_boxes.push(IDYES);
    m_boxes.push(IDOK);
    EXPECT_FALSE(c->SetVatOnPayablePaid(QStringLiteral("FP1"), platba));
    EXPECT_TRUE(m_boxes.texts().last().startsWith(QStringLiteral("Nelze měnit údaje v uzavřeném období DPH.")));
    EXPECT_FALSE(zpracovano("FP1").first) << "a payment outside the VAT period";
    // The limit is taken away again, or the closed period would stop the steps below before they
    // reach the lock or the save.
    SetFirma("ObdobiDPHOd", QVariant());

    {
        // The number alone finds FP1's row, as no other row here has the number 1.
        OtherStationEdit holder(QStringLiteral("petr"), Root(QStringLiteral("pri2")), unit + QStringLiteral("/CDATA/S"),
                                QStringLiteral("CPZ.DB"), QStringLiteral("DoklSCislo"), QStringLiteral("1"));
        ASSERT_TRUE(holder.Held());
        m_boxes.push(IDYES);
        m_boxes.push(IDOK);
        EXPECT_FALSE(c->SetVatOnPayablePaid(QStringLiteral("FP1"), platba));
        EXPECT_EQ(m_boxes.texts().last(), QStringLiteral("Záznam uzamčen uživatelem petr."));
        // The lock has to be gone before the last part, where the same record must be written.
        EXPECT_EQ(holder.Release(), 0);
    }
    EXPECT_FALSE(zpracovano("FP1").first);

    // The payments' save rules reach it through the journal's engine.
    c->NastavUctovaciStroj(TdmC::NovyUctovaciStroj(*c));
    m_boxes.push(IDYES);
    EXPECT_TRUE(c->NabidniDPHPoUhrade(QStringLiteral("FP1"), platba));
    const auto [ano, datum] = zpracovano("FP1");
    EXPECT_TRUE(ano);
    // The VAT date is the day of the payment passed in, not the day the question is answered.
    EXPECT_EQ(datum.toDate(), QDate(2024, 3, 15));
    // FP1 is now in the same state as FP4 above, so a repeated call returns true and needs no
    // answer.
    EXPECT_TRUE(c->SetVatOnPayablePaid(QStringLiteral("FP1"), platba)) << "processed already: no question";
}
