// The values proposed for the fields of a receivable or payable.

#include "PZFixture.h"

// Puts a record into edit with Uprav, asks PZFieldDefault for single fields through Navrh and
// compares the proposals. Each edit ends with Cancel, so nothing proposed or written reaches the
// stored record and the next case starts clean. The proposals draw on the record, its kind, the
// partner, the unit's accounts and the settings, which a test prepares before the edit.
class PZDefaultsTest : public PZTest {
protected:
    // The variable starts as an invalid QVariant and may stay so when there is nothing to propose.
    // Asking can also write to the edited record, as the last test shows.
    QVariant Navrh(const char *name) {
        QVariant value;
        c->PZFieldDefault(Z(name), value);
        return value;
    }
};

TEST_F(PZDefaultsTest, ProposalsFromTheRecordTheSeriesAndTheSettings) {
    SetFirma("SplatnostPohl", 14);
    Zaznamy({"DoklSRada", "DoklSCislo", "DokladS", "Agenda", "KdyVystaveno", "KdyUcPripad", "Druh", "VarSym",
             "DatumSpl", "Mena", "ZaklDPHz", "DatumDPH"},
            {{"PZ", "0012", "PZ0012", "PZ", "1.2.2014", "3.2.2014", "PRI", "", "", "HUF", "1000", "1.2.2014"},
             {"PZ", "0013", "PZ0013", "PF", "", "", "", "77", "9.9.2014", "CZK", "", ""}});
    Uprav("PZ", "0012");
    // The number 0012 loses its leading zeros. Further down, 14 days after the issue date 1.2.2014
    // give 15.2.2014, and 21 % of the base 1000 gives 210.
    EXPECT_EQ(Navrh("VarSym").toString(), QStringLiteral("12"));
    EXPECT_EQ(Navrh("ParZnak").toString(), QStringLiteral("PZ0012"));
    EXPECT_EQ(Navrh("DatumSpl").toDate(), QDate(2014, 2, 15));
    EXPECT_EQ(Navrh("Text").toString(), QStringLiteral("Tržby"));
    EXPECT_EQ(Navrh("TypDokladu").toString(), QStringLiteral("F"));
    EXPECT_EQ(Navrh("TypDPH").toString(), QStringLiteral("U"));
    EXPECT_EQ(Navrh("Kurz").toDouble(), 12.5);
    EXPECT_EQ(Navrh("KurzMn").toInt(), 100);
    EXPECT_EQ(Navrh("DPHz").toDouble(), 210.0);
    EXPECT_EQ(Navrh("CelkemVlastni").toDouble(), 1000.0);
    EXPECT_EQ(Navrh("Poznamka"), Z("Poznamka")->Value()) << "any other field: its value";
    // Not a VAT payer: the VAT date stays as it is.
    EXPECT_EQ(Navrh("DatumDPH").toDate(), QDate(2014, 2, 1));
    c->taPZ->Cancel();

    // A received invoice keeps its variable symbol; no issue date keeps the due date.
    Uprav("PZ", "0013");
    EXPECT_EQ(Navrh("VarSym").toString(), QStringLiteral("77"));
    EXPECT_EQ(Navrh("DatumSpl").toDate(), QDate(2014, 9, 9));
    c->taPZ->Cancel();
}

TEST_F(PZDefaultsTest, AVatPayerTakesTheVatDateFromTheAccountingEventWhenTheKindHasAVatType) {
    PlatceDPH(true);
    Zaznamy({"DoklSRada", "DoklSCislo", "DokladS", "KdyUcPripad", "Druh"},
            {{"PZ", "0001", "PZ0001", "3.2.2014", "PRI"}, {"PZ", "0002", "PZ0002", "3.2.2014", "VYD"}});
    Uprav("PZ", "0001");
    EXPECT_EQ(Navrh("DatumDPH").toDate(), QDate(2014, 2, 3));
    c->taPZ->Cancel();
    Uprav("PZ", "0002");
    EXPECT_FALSE(Navrh("DatumDPH").isValid()) << "the kind has no VAT type";
    c->taPZ->Cancel();
}

TEST_F(PZDefaultsTest, BankDataOfThePartnerOrOfTheUnitsMainAccount) {
    // The account is added through a separate table, so taFirmaUct needs the Refresh below to see
    // it.
    TTable uct;
    uct.SetDatabaseName(l->taFirmaUct->DatabaseName());
    uct.SetTableName(l->taFirmaUct->TableName());
    uct.Open();
    uct.Append();
    uct.FieldByName(QStringLiteral("BaUcet"))->SetAsString(QStringLiteral("123-7"));
    uct.FieldByName(QStringLiteral("KodBanky"))->SetAsString(QStringLiteral("0100"));
    uct.FieldByName(QStringLiteral("SpecSym"))->SetAsString(QStringLiteral("5"));
    uct.FieldByName(QStringLiteral("Hlavni"))->SetAsBoolean(true);
    uct.Post();
    l->taFirmaUct->Refresh();
    // Both records name the partner ABC, so the direction decides: V takes the partner's account,
    // P the unit's own.
    Zaznamy({"DoklSRada", "DoklSCislo", "DokladS", "SmerPlatby", "TypDokladu", "Firma"},
            {{"PZ", "0001", "PZ0001", "V", "F", "ABC"}, {"PZ", "0002", "PZ0002", "P", "F", "ABC"}});
    Uprav("PZ", "0001");
    EXPECT_EQ(Navrh("BaUcet").toString(), QStringLiteral("19-2000145399"));
    EXPECT_EQ(Navrh("KodBanky").toString(), QStringLiteral("0800"));
    c->taPZ->Cancel();
    Uprav("PZ", "0002");
    EXPECT_EQ(Navrh("BaUcet").toString(), QStringLiteral("123-7"));
    EXPECT_EQ(Navrh("SpecSym").toString(), QStringLiteral("5"));
    c->taPZ->Cancel();
}

TEST_F(PZDefaultsTest, DoubleEntryWritesTheKindsAccountsPastTheirValidation) {
    Jednoduche(QStringLiteral("P"));
    // Accounts that the chart does not know: their validation would refuse them.
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDRUHY.DB"),
         {"Druh", "Nazev", "SmerPlatby", "UcetMD", "UcetD"}, {{"ODB", "Odběratelé", "", "999", "998"}});
    l->taDruhy->Refresh();
    Zaznamy({"DoklSRada", "DoklSCislo", "DokladS", "Druh", "UcetMD", "UcetD"},
            {{"PZ", "0001", "PZ0001", "ODB", "", ""}});
    Uprav("PZ", "0001");
    // Asking for Text is enough to write the kind's accounts into the record; the returned value
    // is not needed, and the empty m_lists shows that no validation objected.
    Navrh("Text");
    EXPECT_EQ(Z("UcetMD")->AsString(), QStringLiteral("999"));
    EXPECT_EQ(Z("UcetD")->AsString(), QStringLiteral("998"));
    EXPECT_TRUE(m_lists.shown.empty());
    // Drops the written accounts, so that the empty UcetMD expected under single entry proves
    // something.
    c->taPZ->Cancel();
    // Single entry has no accounts to write.
    Jednoduche(QStringLiteral("J"));
    Uprav("PZ", "0001");
    Navrh("Text");
    EXPECT_EQ(Z("UcetMD")->AsString(), QString());
    c->taPZ->Cancel();
}
