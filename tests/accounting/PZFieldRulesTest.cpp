// The field-change rules of the receivables and payables.

#include "PZFixture.h"

#include "platform/core/Exceptions.h"

namespace {

// The question shown when a record being edited gets another free designation. The rename test
// compares it with the last box letter by letter, so a change of wording in the rules has to be
// repeated here.
const QString kPZZmenaOznaceni = QStringLiteral(
    "Změnil(a) jste označení dokladu, což není obvyklý úkon. Uložit změněné označení dokladu?");

} // namespace

// Each test writes stored rows with Zaznamy, or appends a new record, then sets one field through
// the setter and reads at once what the rules did to the others. Nothing is posted to the
// receivables table: the tests end an edit with Cancel, so the stored row stays as written and the
// same record can be edited again under another setting of the unit. Answers to boxes are queued
// before the assignment, because the question comes up inside the setter.
class PZFieldRulesTest : public PZTest {
protected:
    // Puts the whole designation and its two parts side by side, so one comparison proves that
    // they agree: series PZ with number 0003 must read "PZ0003|PZ0003".
    QString Oznaceni() {
        return Z("DokladS")->AsString() + u'|' + Z("DoklSRada")->AsString() + Z("DoklSCislo")->AsString();
    }
};

TEST_F(PZFieldRulesTest, AmountsInTheUnitsCurrencyFollowTheRate) {
    Zaznamy({"DoklSRada", "DoklSCislo", "DokladS", "Mena", "Kurz", "KurzMn"},
            {{"PZ", "0001", "PZ0001", "HUF", "1", "1"}});
    Uprav("PZ", "0001");
    // The rate is a price for the quantity, so the home amount is amount × rate / quantity: 1000 ×
    // 4.5 / 100 = 45 for the advance and 200 × 4.5 / 100 = 9 for the paid amount.
    Z("KurzMn")->SetAsInteger(100);
    Z("Kurz")->SetAsFloat(4.5);
    Z("Zalohy")->SetAsFloat(1000);
    EXPECT_DOUBLE_EQ(Z("ZalohyVlastni")->AsFloat(), 45.0);
    Z("Uhrazeno")->SetAsFloat(200);
    EXPECT_DOUBLE_EQ(Z("UhrazVlastni")->AsFloat(), 9.0);
    // A quantity of 0 counts as 1.
    Z("KurzMn")->SetAsInteger(0);
    // With the divisor taken as 1 the result is 10 × 4.5 = 45; dividing by the former 100 would
    // give 0.45.
    Z("Zalohy")->SetAsFloat(10);
    EXPECT_DOUBLE_EQ(Z("ZalohyVlastni")->AsFloat(), 45.0);
    c->taPZ->Cancel();

    // In the unit's currency the total follows the home amount; in another the home amount
    // follows the total, and a failed conversion warns and keeps it.
    Zaznamy({"DoklSRada", "DoklSCislo", "DokladS", "Mena", "Kurz", "KurzMn", "CelkemVlastni"},
            {{"PZ", "0002", "PZ0002", "CZK", "1", "1", ""},
             {"PZ", "0003", "PZ0003", "EUR", "25", "1", ""},
             {"PZ", "0004", "PZ0004", "XYZ", "1", "1", "250"}});
    Uprav("PZ", "0002");
    Z("CelkemVlastni")->SetAsFloat(300);
    EXPECT_EQ(Z("Celkem")->AsFloat(), 300.0);
    c->taPZ->Cancel();
    SetFirma("PouzitCiziMeny", true);
    Uprav("PZ", "0003");
    // The stored rate of 25 for a quantity of 1 turns 10 euros into 250.
    Z("Celkem")->SetAsFloat(10);
    EXPECT_EQ(Z("CelkemVlastni")->AsFloat(), 250.0);
    c->taPZ->Cancel();
    Uprav("PZ", "0004");
    // The warning is raised while the total is being assigned, so its answer has to be waiting
    // already.
    m_boxes.push(IDOK);
    Z("Celkem")->SetAsFloat(20);
    EXPECT_TRUE(m_boxes.texts().last().startsWith(QStringLiteral("Nelze provést přepočet měny XYZ")));
    // 250 is the stored home amount. The stored rate of 1 is not used as a fallback, which would
    // have given 20.
    EXPECT_EQ(Z("CelkemVlastni")->AsFloat(), 250.0);
    c->taPZ->Cancel();
}

// The paid amounts of a record in a new currency are those of the payments naming it, counted
// in that currency: a payment in crowns pays nothing in euros and all again back in crowns, in
// either kind of books.
TEST_F(PZFieldRulesTest, ANewCurrencyTakesItsRateAndCountsThePaymentsInIt) {
    Zaznamy({"DoklSRada", "DoklSCislo", "DokladS", "Mena", "Kurz", "KurzMn", "SmerPlatby", "Uhrazeno",
             "UhrazVlastni"},
            {{"PZ", "0001", "PZ0001", "CZK", "1", "1", "P", "400", "400"}});
    // The payments behind the stored 400: an income of 500 less an expense of 100. For a
    // receivable, money going out lowers the paid amount. Both rows name the record by series,
    // number and designation.
    RowsC(QStringLiteral("CPOKL.DB"),
          {"DoklRada", "DoklCislo", "Doklad", "KdyUcPripad", "Druh", "SmerPlatby", "Castka", "CastkaVlastni",
           "DoklSRada", "DoklSCislo", "DokladS"},
          {{"P", "0001", "P0001", "15.3.2024", "PRI", "P", "500", "500", "PZ", "0001", "PZ0001"},
           {"P", "0002", "P0002", "16.3.2024", "VYD", "V", "100", "100", "PZ", "0001", "PZ0001"}});
    // The kind of books is switched before the edit starts, and the Cancel at the end of each pass
    // brings the stored crowns back for the next one.
    for (const char *druh : {"J", "P"}) {
        Jednoduche(QString::fromLatin1(druh));
        Uprav("PZ", "0001");
        Z("Mena")->SetAsString(QStringLiteral("EUR"));
        EXPECT_EQ(Z("Uhrazeno")->AsFloat(), 0.0) << druh;
        // The home amount does not follow the foreign one down to 0: the payments are still worth
        // 400 crowns.
        EXPECT_EQ(Z("UhrazVlastni")->AsFloat(), 400.0) << druh;
        EXPECT_EQ(Z("Kurz")->AsFloat(), 25.0) << druh;
        Z("Mena")->SetAsString(QStringLiteral("CZK"));
        EXPECT_EQ(Z("Uhrazeno")->AsFloat(), 400.0) << druh;
        EXPECT_EQ(Z("UhrazVlastni")->AsFloat(), 400.0) << druh;
        // The later of the two payment dates, 15 and 16 March, although the later payment is the
        // outgoing one.
        EXPECT_EQ(Z("DatumPoslUhrady")->AsDateTime().toDate(), QDate(2024, 3, 16)) << druh;
        c->taPZ->Cancel();
    }
    Uprav("PZ", "0001");
    Z("Mena")->SetAsString(QStringLiteral("EUR"));
    EXPECT_EQ(Z("KurzMn")->AsInteger(), 1);
    Z("Mena")->SetAsString(QStringLiteral("HUF"));
    // Rate and quantity change together: 12.5 belongs to 100 units. With the quantity left at 1
    // from the euro, home amounts would come out a hundred times too high.
    EXPECT_EQ(Z("Kurz")->AsFloat(), 12.5);
    EXPECT_EQ(Z("KurzMn")->AsInteger(), 100);
    // An EMU currency is converted through the euro, unless the unit converts by ratio.
    Z("Mena")->SetAsString(QStringLiteral("DEM"));
    // The rate the euro got above, not one of the currency's own.
    EXPECT_EQ(Z("Kurz")->AsFloat(), 25.0);
    c->taPZ->Cancel();
    SetFirma("PrepMenyPomerem", true);
    Uprav("PZ", "0001");
    Z("Mena")->SetAsString(QStringLiteral("DEM"));
    // The same currency now takes 13 instead of 25, so the unit's switch alone decides which rate
    // is used.
    EXPECT_EQ(Z("Kurz")->AsFloat(), 13.0);
    // A currency not in the list counts 1.
    Z("Mena")->SetAsString(QStringLiteral("XYZ"));
    // The 13 of the currency chosen before is replaced, not kept.
    EXPECT_EQ(Z("Kurz")->AsFloat(), 1.0);
    c->taPZ->Cancel();
}

TEST_F(PZFieldRulesTest, TheAgendaOfASavedRecordStaysAndTheKindSetsTheDirection) {
    Zaznamy({"DoklSRada", "DoklSCislo", "DokladS", "Agenda", "Druh", "SmerPlatby"},
            {{"PZ", "0001", "PZ0001", "PZ", "PRI", "P"}});
    Uprav("PZ", "0001");
    // The change is undone without an exception: the setter returns normally and the field simply
    // reads "PZ" again.
    Z("Agenda")->SetAsString(QStringLiteral("PF"));
    EXPECT_EQ(Z("Agenda")->AsString(), QStringLiteral("PZ"));
    EXPECT_EQ(Z("SmerPlatby")->AsString(), QStringLiteral("P"));
    // The kind carries the direction, so going from income to expense turns "P" into "V".
    Z("Druh")->SetAsString(QStringLiteral("VYD"));
    EXPECT_EQ(Z("SmerPlatby")->AsString(), QStringLiteral("V"));
    // An empty kind leaves the direction.
    Z("Druh")->Clear();
    EXPECT_EQ(Z("SmerPlatby")->AsString(), QStringLiteral("V"));
    c->taPZ->Cancel();
}

TEST_F(PZFieldRulesTest, ThePartnerFillsItsDataAndItsBankAccountWhenTheMoneyGoesToIt) {
    // One record and what it must hold once the partner is chosen: the number, direction and
    // document type go in, the bank account and the interest rate are expected back.
    struct Pripad {
        const char *cislo, *smer, *typ, *baUcet, *procPenale;
    };
    // The money goes to the partner for a payable other than a credit note and for a received
    // credit note; the late-payment interest only for a receivable other than a credit note.
    const Pripad pripady[] = {{"0001", "V", "F", "19-2000145399", "0"},
                              {"0002", "P", "D", "19-2000145399", "0"},
                              {"0003", "P", "F", "111", "0,05"},
                              {"0004", "V", "D", "111", "0"}};
    // The designation may stay empty here, because Uprav finds the record by series and number.
    for (const Pripad &p : pripady)
        Zaznamy({"DoklSRada", "DoklSCislo", "DokladS", "SmerPlatby", "TypDokladu", "BaUcet", "ProcPenale"},
                {{"PZ", p.cislo, "", p.smer, p.typ, "111", "0"}});
    for (const Pripad &p : pripady) {
        Uprav("PZ", p.cislo);
        Z("Firma")->SetAsString(QStringLiteral("ABC"));
        EXPECT_EQ(Z("FirmaNazev")->AsString(), QStringLiteral("ABC s.r.o.")) << p.cislo;
        // The partner keeps first name and surname in two fields; the record gets them joined by a
        // space.
        EXPECT_EQ(Z("FirmaJmeno")->AsString(), QStringLiteral("Jan Novák")) << p.cislo;
        EXPECT_EQ(Z("FirmaDIC")->AsString(), QStringLiteral("CZ12345678")) << p.cislo;
        EXPECT_EQ(Z("BaUcet")->AsString(), QString::fromUtf8(p.baUcet)) << p.cislo;
        EXPECT_EQ(Z("ProcPenale")->AsString(), QString::fromUtf8(p.procPenale)) << p.cislo;
        c->taPZ->Cancel();
    }
    // A partner not found empties the copied fields.
    Uprav("PZ", "0001");
    // Record 0001 is a case where the partner's bank account is copied, so the unknown partner
    // below has an account to empty.
    Z("Firma")->SetAsString(QStringLiteral("ABC"));
    // An unknown partner is accepted without an exception.
    Z("Firma")->SetAsString(QStringLiteral("NIKDO"));
    for (const char *name :
         {"FirmaNazev", "FirmaJmeno", "FirmaUlice", "FirmaMisto", "FirmaICO", "BaUcet", "KodBanky"})
        EXPECT_EQ(Z(name)->AsString(), QString()) << name;
    c->taPZ->Cancel();
}

TEST_F(PZFieldRulesTest, TheVatDateSetsTheAmountsAndTheProcessingFlag) {
    Zaznamy({"DoklSRada", "DoklSCislo", "DokladS", "SmerPlatby", "TypDPH", "DPHz"},
            {{"PZ", "0001", "PZ0001", "P", "U", "7"}, {"PZ", "0002", "PZ0002", "V", "U", ""}});
    Uprav("PZ", "0001");
    // The date turns the empty amounts into zeros, while the 7 stored in the first record must
    // survive. The date also falls under the VAT rates valid from 2013, which the amounts below
    // use.
    Z("DatumDPH")->SetAsDateTime(TDateTime::encodeDate(2014, 2, 1));
    for (const char *name : {"ZaklDPHz", "ZaklDPHs", "DPHs", "BezDane"})
        EXPECT_EQ(Castka(Z(name)), QVariant(0.0)) << name;
    EXPECT_EQ(Z("DPHz")->AsFloat(), 7.0) << "a VAT entered stays";
    EXPECT_TRUE(Z("ZpracovatDPH")->AsBoolean());
    // Entering a base recalculates its VAT even over the 7 kept before: 21 % of 1000 is 210, and
    // below 15 % of 100 is 15.
    Z("ZaklDPHz")->SetAsFloat(1000);
    EXPECT_EQ(Z("DPHz")->AsFloat(), 210.0);
    Z("ZaklDPHs")->SetAsFloat(100);
    EXPECT_EQ(Z("DPHs")->AsFloat(), 15.0);
    // Clearing a base leaves its VAT empty, not 0.
    Z("ZaklDPHs")->Clear();
    EXPECT_TRUE(Z("DPHs")->IsNull());
    // Without a VAT date the record has no VAT part at all, so the type "U" stored with it goes as
    // well as the amounts.
    Z("DatumDPH")->Clear();
    for (const char *name : {"ZaklDPHz", "DPHz", "ZaklDPHs", "DPHs", "BezDane", "TypDPH"})
        EXPECT_TRUE(Z(name)->IsNull()) << name;
    EXPECT_FALSE(Z("ZpracovatDPH")->AsBoolean());
    c->taPZ->Cancel();

    // Under the Slovak rules only income is processed at its VAT date.
    SetFirma("DPHSlovensko", true);
    // The two records differ in direction: 0001 is income and gets the flag, 0002 is an expense
    // and does not.
    for (const auto &[cislo, zpracovat] : {std::pair{"0001", true}, std::pair{"0002", false}}) {
        Uprav("PZ", cislo);
        Z("DatumDPH")->SetAsDateTime(TDateTime::encodeDate(2014, 2, 1));
        EXPECT_EQ(Z("ZpracovatDPH")->AsBoolean(), zpracovat) << cislo;
        c->taPZ->Cancel();
    }
}

TEST_F(PZFieldRulesTest, TheIssueDateIsTheDateOfTheAccountingEvent) {
    Zaznamy({"DoklSRada", "DoklSCislo", "DokladS", "KdyUcPripad"}, {{"PZ", "0001", "PZ0001", "1.1.2014"}});
    Uprav("PZ", "0001");
    // The event date was already filled with 1 January, so the issue date replaces it and does not
    // merely fill a gap. Clearing works the same way.
    Z("KdyVystaveno")->SetAsDateTime(TDateTime::encodeDate(2014, 3, 5));
    EXPECT_EQ(Z("KdyUcPripad")->AsDateTime(), TDateTime::encodeDate(2014, 3, 5));
    Z("KdyVystaveno")->Clear();
    EXPECT_TRUE(Z("KdyUcPripad")->IsNull());
    c->taPZ->Cancel();
}

TEST_F(PZFieldRulesTest, ADesignationSplitsAndTakesTheSeriesAgendaDirectionAndCurrency) {
    c->taPZ->Append();
    Z("Druh")->SetAsString(QStringLiteral("VYD"));
    // One assignment sets off a chain: the text splits into series PZE and number 0003, the series
    // gives agenda and currency, and the currency gives its rate of 25. The direction stays the
    // one the kind VYD set.
    Z("DokladS")->SetAsString(QStringLiteral("PZE0003"));
    EXPECT_EQ(Oznaceni(), QStringLiteral("PZE0003|PZE0003"));
    EXPECT_EQ(Z("Agenda")->AsString(), QStringLiteral("PZ"));
    EXPECT_EQ(Z("SmerPlatby")->AsString(), QStringLiteral("V"));
    EXPECT_EQ(Z("Mena")->AsString(), QStringLiteral("EUR"));
    EXPECT_EQ(Z("Kurz")->AsFloat(), 25.0);
    // A series without an agenda gives "PZ"; a series of issued invoices gives a receivable.
    Z("DokladS")->SetAsString(QStringLiteral("PZX0001"));
    EXPECT_EQ(Z("Agenda")->AsString(), QStringLiteral("PZ"));
    Z("DokladS")->SetAsString(QStringLiteral("VYF0001"));
    EXPECT_EQ(Z("Agenda")->AsString(), QStringLiteral("VF"));
    // The kind is still VYD, so the series of issued invoices overrides the direction that the
    // kind gave.
    EXPECT_EQ(Z("SmerPlatby")->AsString(), QStringLiteral("P"));
    // A series not in the list is refused and the designation before it comes back.
    EXPECT_THROW(Z("DokladS")->SetAsString(QStringLiteral("QQ0001")), EAbort);
    // Both forms of the designation return together; a half-restored record would show two
    // different values here.
    EXPECT_EQ(Oznaceni(), QStringLiteral("VYF0001|VYF0001"));
    c->taPZ->Cancel();
}

TEST_F(PZFieldRulesTest, AUsedDesignationOffersTheNextNumberOrGoesBack) {
    // The number offered is the last one used plus one: 0002 is the highest stored, so the
    // question proposes PZ0003.
    const QString used = QStringLiteral("Označení dokladu PZ0002 je již použité. Chcete nastavit označení "
                                        "dokladu podle posledního použitého čísla "
                                        "na PZ0003?");
    Zaznamy({"DoklSRada", "DoklSCislo", "DokladS", "Uhrazeno", "UhrazVlastni"},
            {{"PZ", "0001", "PZ0001", "40", "40"}, {"PZ", "0002", "PZ0002", "", ""}});
    Uprav("PZ", "0001");
    m_boxes.push(IDNO);
    Z("DokladS")->SetAsString(QStringLiteral("PZ0002"));
    EXPECT_EQ(m_boxes.texts().last(), used);
    EXPECT_EQ(Oznaceni(), QStringLiteral("PZ0001|PZ0001"));
    // Going back restores the paid amounts too, since the payments belong to the designation.
    EXPECT_EQ(Z("Uhrazeno")->AsFloat(), 40.0);
    m_boxes.push(IDYES);
    Z("DokladS")->SetAsString(QStringLiteral("PZ0002"));
    EXPECT_EQ(Oznaceni(), QStringLiteral("PZ0003|PZ0003"));
    // The 40 was paid on PZ0001. No payment names PZ0003, so its paid amounts are 0.
    EXPECT_EQ(Z("Uhrazeno")->AsFloat(), 0.0);
    EXPECT_EQ(Z("UhrazVlastni")->AsFloat(), 0.0);
    c->taPZ->Cancel();

    // A new record goes back to the designation it had.
    c->taPZ->Append();
    Z("DokladS")->SetAsString(QStringLiteral("PZ0005"));
    m_boxes.push(IDNO);
    // The new record has no stored designation to return to, so No must bring back PZ0005, the one
    // typed just before.
    Z("DokladS")->SetAsString(QStringLiteral("PZ0001"));
    EXPECT_EQ(Oznaceni(), QStringLiteral("PZ0005|PZ0005"));
    c->taPZ->Cancel();
}

TEST_F(PZFieldRulesTest, ARenameInEditIsAskedForAndNoKeepsTheRecordAsItWas) {
    Zaznamy({"DoklSRada", "DoklSCislo", "DokladS", "Uhrazeno", "UhrazVlastni", "DatumPoslUhrady"},
            {{"PZ", "0001", "PZ0001", "40", "40", "1.5.2024"}});
    Uprav("PZ", "0001");
    // PZ0007 is free, so the box asks about the rename itself and offers no number.
    m_boxes.push(IDNO);
    Z("DokladS")->SetAsString(QStringLiteral("PZ0007"));
    EXPECT_EQ(m_boxes.texts().last(), kPZZmenaOznaceni);
    EXPECT_EQ(Oznaceni(), QStringLiteral("PZ0001|PZ0001"));
    EXPECT_EQ(Z("Uhrazeno")->AsFloat(), 40.0);
    EXPECT_EQ(Z("UhrazVlastni")->AsFloat(), 40.0);
    // Its own designation typed again is no change.
    Z("DokladS")->SetAsString(QStringLiteral("PZ0001"));
    // No answer is queued for this assignment, and the payments are not counted anew.
    EXPECT_EQ(Z("Uhrazeno")->AsFloat(), 40.0);
    // Yes: the payments name the former designation, their dates go with them.
    m_boxes.push(IDYES);
    Z("DokladS")->SetAsString(QStringLiteral("PZ0007"));
    EXPECT_EQ(Oznaceni(), QStringLiteral("PZ0007|PZ0007"));
    EXPECT_EQ(Z("Uhrazeno")->AsFloat(), 0.0);
    EXPECT_EQ(Z("UhrazVlastni")->AsFloat(), 0.0);
    // Amounts without payments become 0, but the date of the last payment becomes empty.
    EXPECT_TRUE(Z("DatumPoslUhrady")->IsNull());
    c->taPZ->Cancel();
}
