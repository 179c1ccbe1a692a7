// The cash desk record: the VAT of a partial payment, the calculated fields and the values
// offered for its fields.

#include "CashRecordFixture.h"

#include "accounting/CashRecordValues.h"
#include "lib/NumberUtils.h"

// Tests what the cash record computes: the VAT split of a partial payment, the calculated fields,
// the rates by date and the values offered for a field. The tests write rows straight into the
// tables, place c->taPokladna on a new or stored record and read the result from its fields or
// from the offered value. They share the unit's kind, the open lookup tables and the queue of
// message box answers, so the kind, the rows and the answers must be ready before the call that
// uses them. Edits of the cash record end in Cancel.
TEST_F(CashRecordTest, APaymentCarriesTheVatOfThePaidDocumentFirst) {
    const char *kDatum = "1.6.2002";
    // FP1 unpaid; FP2 paid 1 000 before, whose VAT went with it; FD1 a credit note refunded by 10.
    RowsC(
        QStringLiteral("CPZ.DB"),
        {"DoklSRada", "DoklSCislo", "DokladS", "TypDokladu", "DatumDPH", "TypDPH", "ZaklDPHz", "DPHz",
         "ZaklDPHs", "DPHs", "BezDane", "Celkem", "Uhrazeno", "UhrazVlastni"},
        {{"FP", "1", "FP1", "", kDatum, "U", "10000", "2100", "0", "0", "0", "12100", "0", "0"},
         {"FP", "2", "FP2", "", kDatum, "U", "10000", "2100", "78000", "3900", "0", "94000", "1000", "1000"},
         {"FP", "3", "FD1", "D", kDatum, "U", "-1500", "-300", "-1000", "-200", "0", "-3000", "-10", "-10"}});
    // This earlier payment took 1 000 of the standard VAT of FP2, leaving 2 100 - 1 000 = 1 100.
    // FD1 shows -10 as paid but has no cash row carrying VAT, so its whole -300 and -200 are still
    // to cover.
    RowsC(QStringLiteral("CPOKL.DB"), {"DoklRada", "DoklCislo", "Doklad", "DokladS", "DPHz"},
          {{"P", "0009", "P0009", "FP2", "1000"}});

    // An empty QVariant expects a null field, which is not the same as 0. A part payment goes to
    // the standard VAT first, then to the reduced one, and gets a zero base: 2 000 on FP2 gives 1
    // 100 and 900. For the credit note the payment is positive but the result negative: 400 gives
    // -300 and -100. Only the payment of the whole document takes over the base too, without a
    // question.
    struct Case {
        const char *what, *typ, *cislo;
        double platba;
        bool novy;
        int answer; // 0: nothing asked
        QVariant dphz, dphs, zaklDPHz;
    } cases[] = {
        {"paid whole", "J", "1", 12100, true, 0, 2100.0, 0.0, 10000.0},
        {"first part, Yes", "J", "1", 1000, true, IDYES, 1000.0, 0.0, 0.0},
        {"first part, No", "J", "1", 1000, true, IDNO, {}, {}, {}},
        {"an edited payment", "J", "1", 1000, false, 0, {}, {}, {}},
        {"double entry", "P", "1", 12100, true, 0, {}, {}, {}},
        {"household", "H", "1", 12100, true, 0, {}, {}, {}},
        // 1 100 of the standard rate and 3 900 of the reduced one are left to cover.
        {"less than the standard rate left", "J", "2", 500, true, IDYES, 500.0, 0.0, 0.0},
        {"both rates in part", "J", "2", 2000, true, IDYES, 1100.0, 900.0, 0.0},
        {"both rates whole", "J", "2", 5000, true, IDYES, 1100.0, 3900.0, 0.0},
        {"more than the VAT", "J", "2", 9000, true, IDYES, 1100.0, 3900.0, 0.0},
        // The credit note's VAT is negative: -300 and -200.
        {"credit note, the standard rate in part", "J", "3", 100, true, IDYES, -100.0, 0.0, 0.0},
        {"credit note, both rates in part", "J", "3", 400, true, IDYES, -300.0, -100.0, 0.0},
        {"credit note, both rates whole", "J", "3", 600, true, IDYES, -300.0, -200.0, 0.0},
    };
    // Added beside P0009, which has to stay: the FP2 cases count on the 1 000 it carries. P0005 is
    // the stored payment for the edited case.
    RowsC(QStringLiteral("CPOKL.DB"), {"DoklRada", "DoklCislo", "Doklad"}, {{"P", "0005", "P0005"}});
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // The kind is set anew for each case, since the VAT is taken over only in single entry; P
        // and H leave the fields null.
        Jednoduche(QString::fromLatin1(k.typ));
        if (k.novy) {
            c->taPokladna->Append();
        } else {
            Najdi("P", "0005");
            c->taPokladna->Edit();
        }
        // The amount must be in the field before the call, which receives the field itself.
        P("CastkaVlastni")->SetAsFloat(k.platba);
        // Queued before the call that asks. An answer left over fails the exhausted check below,
        // so a question that was not asked is caught too.
        if (k.answer)
            m_boxes.push(k.answer);
        // Set so that the check after the call can prove the flag comes back on.
        c->DotazyPoli = true;
        c->DPHCastecnePlatby(QStringLiteral("FP"), QString::fromLatin1(k.cislo), P("CastkaVlastni"),
                             TdmC::TPoleDPHPlatby::Z(c->taPokladna), QStringLiteral("Pokladna"));
        EXPECT_TRUE(m_boxes.exhausted());
        if (k.answer) {
            EXPECT_TRUE(
                m_boxes.texts().last().startsWith(QStringLiteral("Pohledávka nebo závazek byl již zcela")));
        }
        EXPECT_TRUE(c->DotazyPoli);
        // Castka turns a null into an invalid value, so a field never filled is told from one
        // filled with 0.
        EXPECT_EQ(Castka(P("DPHz")), k.dphz);
        EXPECT_EQ(Castka(P("DPHs")), k.dphs);
        EXPECT_EQ(Castka(P("ZaklDPHz")), k.zaklDPHz);
        // The date follows the VAT: both are filled or both stay null, for instance when the
        // question is answered No.
        const bool vyplneno = k.dphz.isValid();
        EXPECT_EQ(P("DatumDPH")->IsNull(), !vyplneno);
        if (vyplneno) {
            EXPECT_EQ(P("TypDPH")->AsString(), QStringLiteral("U"));
            EXPECT_FALSE(P("ZpracovatDPH")->AsBoolean());
            EXPECT_EQ(P("BezDane")->AsFloat(), 0.0);
        }
        c->taPokladna->Cancel();
    }
    // The search of CPZ leaves its filter, master link and position alone.
    c->taPZ->SetFilter(QStringLiteral("TypDokladu <> 'D'"));
    c->taPZ->SetFiltered(true);
    c->taPZ->Last();
    // The unit is still of the kind J from the last case; in the other kinds nothing would be
    // filled.
    c->taPokladna->Append();
    // More than the 500 of VAT on the credit note, so the standard rate is covered whole and gives
    // -300.
    P("CastkaVlastni")->SetAsFloat(12100);
    m_boxes.push(IDYES);
    c->DPHCastecnePlatby(QStringLiteral("FP"), QStringLiteral("3"), P("CastkaVlastni"),
                         TdmC::TPoleDPHPlatby::Z(c->taPokladna), QStringLiteral("Pokladna"));
    EXPECT_EQ(P("DPHz")->AsFloat(), -300.0) << "found past the filter";
    EXPECT_TRUE(c->taPZ->Filtered());
    EXPECT_EQ(c->taPZ->FieldByName(QStringLiteral("DokladS"))->AsString(), QStringLiteral("FP2"));
    c->taPokladna->Cancel();
}

TEST_F(CashRecordTest, CalculatedFieldsCountTheAmountOnTheSeriesAndOnThePaidDocument) {
    // Makes PS the kind of the opening balance, whose amount goes to a field of its own instead of
    // receipts or expenses.
    SetFirma("DruhPS", QStringLiteral("PS"));
    // The paid documents' direction and currency decide the sign and whether the payment's own
    // amount counts.
    RowsC(QStringLiteral("CPZZ.DB"), {"DoklSRada", "DoklSCislo", "SmerPlatby", "Mena"},
          {{"FP", "1", "V", "CZK"}, {"FP", "2", "P", "CZK"}});
    RowsC(QStringLiteral("CPOKL.DB"),
          {"DoklRada", "DoklCislo", "Druh", "SmerPlatby", "Castka", "CastkaVlastni", "DoklSRada",
           "DoklSCislo", "KurzMn", "SlozenyDokl", "BezDane", "Uctovano"},
          {{"P", "1", "PS", "V", "500", "500", "", "", "0", "False", "", "A"},
           {"P", "2", "PRI", "P", "200", "200", "FP", "1", "100", "True", "0", "R"},
           {"PE", "3", "PRI", "P", "10", "250", "FP", "2", "1", "False", "", ""}});
    // Document 1 is an opening balance paid out, hence -500 and null receipt and expense. Document
    // 2 is a receipt of 200 on a document of direction V, so it counts as -200. Document 3 pays a
    // crown document with 10 euros: 250 counts in the own currency, and 0 in the foreign one. A
    // stored KurzMn of 0 reads as 1 with no text, while 100 gives "/100".
    struct Case {
        const char *rada, *cislo;
        QVariant ps, prijem, vydej, vlastniZn, zn;
        int kurzMn;
        const char *kurzMnTxt, *smer, *mena, *uctovano;
        QVariant celkem;
    } cases[] = {
        {"P", "1", -500.0, {}, {}, 0.0, 0.0, 1, "", "  - výdej ", "CZK", "Ano", {}},
        {"P", "2", {}, 200.0, 0.0, -200.0, -200.0, 100, "/100", " souhrnný - příjem ", "CZK", "Ručně", 0.0},
        {"PE", "3", {}, 10.0, 0.0, 250.0, 0.0, 1, "", "  - příjem ", "EUR", "", {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.cislo);
        Najdi(k.rada, k.cislo);
        EXPECT_EQ(Castka(P("CaCastkaPS")), k.ps);
        EXPECT_EQ(Castka(P("CaCastkaPrijem")), k.prijem);
        EXPECT_EQ(Castka(P("CaCastkaVydej")), k.vydej);
        EXPECT_EQ(Castka(P("CaCastkaVlastniZn")), k.vlastniZn);
        EXPECT_EQ(Castka(P("CaCastkaZn")), k.zn);
        EXPECT_EQ(P("CaKurzMn")->AsInteger(), k.kurzMn);
        EXPECT_EQ(P("CaKurzMnTxt")->AsString(), QLatin1String(k.kurzMnTxt));
        EXPECT_EQ(P("CaSmerPlatbyNazev")->AsString(), QString::fromUtf8(k.smer));
        EXPECT_EQ(P("CaMena")->AsString(), QLatin1String(k.mena));
        EXPECT_EQ(P("CaUctovanoNazev")->AsString(), QString::fromUtf8(k.uctovano));
        EXPECT_EQ(Castka(P("CaCelkemV")), k.celkem);
    }
    // The loop left the table on PE 3, of the kind PRI. Its total is null and shows as empty,
    // while the zero total of the summary document P 2 shows as 0,00.
    EXPECT_EQ(P("CaNazevDruhu")->AsString(), QStringLiteral("Tržby"));
    EXPECT_EQ(P("CaCelkemV")->DisplayText(), QString());
    Najdi("P", "2");
    EXPECT_EQ(P("CaCelkemV")->DisplayText(), QStringLiteral("0,00"));
}

TEST_F(CashRecordTest, VatRatesAndLabelsAreThoseInForceOnTheVatDate) {
    Novy();
    // The two dates are the last day of 22 % and the first day of 19 %, so a limit shifted by one
    // day would fail.
    for (const auto &[den, sazba, oznaceni] :
         {std::tuple{QDate(2004, 4, 30), 22.0, "22 %"}, std::tuple{QDate(2004, 5, 1), 19.0, "19 %"}}) {
        P("DatumDPH")->SetAsDateTime(TDateTime::fromDate(den));
        P("TypDPH")->SetAsString(QStringLiteral("U"));
        EXPECT_EQ(P("CaSazbaDPHz")->AsFloat(), sazba);
        EXPECT_EQ(P("CaSazbaDPHs")->AsFloat(), 5.0);
        EXPECT_EQ(P("CaOznDPHz")->AsString(), QLatin1String(oznaceni));
        // The calculated name holds no more than the first 20 characters.
        EXPECT_EQ(P("CaNazevTypuDPH")->AsString(), QStringLiteral("Uskutečněné zdanitelné plnění").left(20));
        // The VAT follows its base at that rate.
        P("ZaklDPHz")->SetAsFloat(100);
        EXPECT_EQ(P("DPHz")->AsFloat(), sazba);
        P("ZaklDPHs")->SetAsFloat(100);
        EXPECT_EQ(P("DPHs")->AsFloat(), 5.0);
        // Clearing the base clears the VAT as well; it does not leave 0 behind.
        P("ZaklDPHs")->Clear();
        EXPECT_TRUE(P("DPHs")->IsNull());
        QVariant navrh;
        // The base of 100 is still set, so the offered VAT equals the rate.
        c->VychoziHodnotaPokladny(P("DPHz"), navrh);
        EXPECT_EQ(navrh.toDouble(), sazba);
    }
    c->taPokladna->Cancel();
}

TEST_F(CashRecordTest, TheValuesOfferedForFields) {
    // Needed for the offer of the VAT date below, which is made to a VAT payer.
    PlatceDPH(true);
    SetFirma("UcetZalohyPoskytnute", QStringLiteral("314000"));
    RowsC(QStringLiteral("CPZ.DB"), {"DoklSRada", "DoklSCislo", "DokladS", "Mena", "Druh"},
          {{"FP", "7", "FP7", "EUR", "PRI"}});
    Novy("PE0001");
    P("KdyVystaveno")->SetAsDateTime(TDateTime::encodeDate(2004, 6, 1));
    P("Druh")->SetAsString(QStringLiteral("PRI"));
    P("ParZnak")->SetAsString(QStringLiteral("X"));
    // Starts from an invalid value, so an invalid result means that nothing was offered.
    const auto navrh = [this](const char *field) {
        QVariant value;
        c->VychoziHodnotaPokladny(P(field), value);
        return value;
    };
    EXPECT_EQ(navrh("Kurz").toDouble(), 25.0);
    EXPECT_EQ(navrh("KurzMn").toInt(), 1);
    EXPECT_EQ(navrh("Text").toString(), QStringLiteral("Tržby"));
    EXPECT_EQ(navrh("KdyUcPripad").toDate(), QDate(2004, 6, 1));
    EXPECT_EQ(navrh("SmerPlatby").toString(), QStringLiteral("P"));
    EXPECT_EQ(navrh("Sloupec").toString(), QStringLiteral("01"));
    // Asked before DatumDPH is filled; once the date is set, the same question gives U from the
    // kind.
    EXPECT_FALSE(navrh("TypDPH").isValid()) << "nothing without a VAT date";
    EXPECT_EQ(navrh("DatumDPH").toDate(), QDate(2004, 6, 1)) << "a VAT payer, a VAT kind, no paid document";
    P("DatumDPH")->SetAsDateTime(TDateTime::encodeDate(2004, 6, 1));
    EXPECT_EQ(navrh("TypDPH").toString(), QStringLiteral("U"));
    P("ZaklDPHz")->SetAsFloat(0);
    // Set after the base, since assigning the base recomputes the VAT.
    P("DPHz")->SetAsFloat(7);
    EXPECT_EQ(navrh("DPHz").toDouble(), 7.0) << "a zero base keeps the VAT";
    P("BezDane")->SetAsFloat(50);
    // The sum of base, VAT and non-taxable amount: 0 + 7 + 50.
    EXPECT_EQ(navrh("CastkaVlastni").toDouble(), 57.0);

    // The pairing mark is the paid document's, unless an account is an advance account.
    c->UpozorneniUhrad = false;
    P("DokladS")->SetAsString(QStringLiteral("FP7"));
    // Written again after the paid document, so that the offered FP7 cannot be just the present
    // content of the field.
    P("ParZnak")->SetAsString(QStringLiteral("X"));
    EXPECT_EQ(navrh("ParZnak").toString(), QStringLiteral("FP7"));
    P("DatumDPH")->Clear();
    EXPECT_FALSE(navrh("DatumDPH").isValid()) << "a paid document: the value kept";
    // 314100 differs from the configured 314000 and still counts as an advance account, so the
    // mark already in the field is kept.
    P("UcetMD")->SetAsString(QStringLiteral("314100"));
    EXPECT_EQ(navrh("ParZnak").toString(), QStringLiteral("X"));
    c->taPokladna->Cancel();

    // A currency without a rate row: 1 and 1; no unit open: nothing offered.
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"), {"Rada", "Agenda", "Mena"},
         {{"PX", "P", "XXX"}});
    l->taDoklRady->Refresh();
    // The series has the currency XXX, which no row of the currency table holds; the rate is
    // filled on entering the document.
    Novy("PX0001");
    EXPECT_EQ(P("Kurz")->AsFloat(), 1.0);
    EXPECT_EQ(navrh("KurzMn").toInt(), 1);
    unitOpen = false;
    EXPECT_FALSE(navrh("Kurz").isValid());
    // Put back before Cancel, so that the rest of the test runs with the unit open.
    unitOpen = true;
    c->taPokladna->Cancel();
}

// While a memo of rates and currencies lives, a change of the VAT rates or of a series'
// currency written by another dataset is seen at the next question, and after it every
// question reads the tables again.
TEST_F(CashRecordTest, TheMemoOfRatesAndCurrenciesFollowsTheirTables) {
    // June lies after every rate added below; 2 May lies before them, so it must keep 19 %
    // throughout.
    const TDateTime cerven = TDateTime::fromDate(QDate(2004, 6, 1)),
                    kveten = TDateTime::fromDate(QDate(2004, 5, 2));
    // Writes through a table object of its own and does not refresh l->taDoklRady, so the change
    // really comes from another dataset. A failed ASSERT leaves only the lambda, not the test.
    const auto zmenMenu = [&](const char *mena) {
        TTable t;
        t.SetDatabaseName(l->taDoklRady->DatabaseName());
        t.SetTableName(l->taDoklRady->TableName());
        t.Open();
        ASSERT_TRUE(t.Locate(QStringLiteral("Rada"), QStringLiteral("PE")));
        t.Edit();
        t.FieldByName(QStringLiteral("Mena"))->SetAsString(QLatin1String(mena));
        t.Post();
    };
    {
        // Lives to the end of the block; the questions asked after it run without a memo.
        TPametSazebAMen pamet;
        EXPECT_EQ(SazbyDPHKDatu(cerven).Zakladni, 19.0);
        EXPECT_EQ(SazbyDPHKDatu(cerven).OznZakladni, QStringLiteral("19 %"));
        EXPECT_EQ(MenaRady(QStringLiteral("PE")), QStringLiteral("EUR"));
        // The first questions have already been answered with 19, so a stale memo would repeat it.
        // The new rate starts on 15 May and must change June only.
        VatRate(TDateTime::encodeDate(2004, 5, 15), 20, 5, "20 %", "5 %");
        EXPECT_EQ(SazbyDPHKDatu(cerven).Zakladni, 20.0);
        EXPECT_EQ(SazbyDPHKDatu(cerven).OznZakladni, QStringLiteral("20 %"));
        EXPECT_EQ(SazbyDPHKDatu(kveten).Zakladni, 19.0);
        zmenMenu("CZK");
        EXPECT_EQ(MenaRady(QStringLiteral("PE")), QStringLiteral("CZK"));
        // A series that was not rewritten keeps its own currency after the change of PE.
        EXPECT_EQ(MenaRady(QStringLiteral("PD")), QStringLiteral("DEM"));
    }
    // With the memo gone, a second change of both tables has to show at once: EUR again, and 21 %
    // from 20 May.
    zmenMenu("EUR");
    EXPECT_EQ(MenaRady(QStringLiteral("PE")), QStringLiteral("EUR"));
    VatRate(TDateTime::encodeDate(2004, 5, 20), 21, 5, "21 %", "5 %");
    EXPECT_EQ(SazbyDPHKDatu(cerven).Zakladni, 21.0);
}
