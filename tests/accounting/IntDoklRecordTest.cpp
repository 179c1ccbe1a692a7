// The internal document record: calculated fields, the values offered for its fields, the
// field-change rules and the record check with its VAT rules.

#include "IntDoklFixture.h"

namespace {

// Null stays apart from zero: a null field gives an invalid QVariant, so {} in a case is not met
// by a computed 0 and 0.0 is not met by an empty field.
QVariant IntDoklCastka(TField *field) {
    return field->IsNull() ? QVariant() : QVariant(field->AsFloat());
}

} // namespace

// With Castka 100, the single-entry kind puts direction P into income (100 and 0) and V into
// expense (0 and 100). The opening kind leaves both null and gives one signed amount, -100 for V.
// Under double entry the three fields stay null whatever the direction.
TEST_F(IntDoklTest, IncomeExpenseAndOpeningStateCountOnlyOutsideDoubleEntry) {
    struct StavCase {
        const char *kind, *druh, *smer;
        QVariant prijem, vydej, ps;
    } cases[] = {
        {"J", "PRI", "P", 100.0, 0.0, {}}, {"J", "ZAP", "V", 0.0, 100.0, {}}, {"J", "PS", "P", {}, {}, 100.0},
        {"J", "PS", "V", {}, {}, -100.0},  {"H", "PS", "V", {}, {}, -100.0},  {"P", "PS", "V", {}, {}, {}},
        {"P", "ZAP", "V", {}, {}, {}},
    };
    for (const StavCase &k : cases) {
        SCOPED_TRACE(std::string(k.kind) + " " + k.druh + " " + k.smer);
        Ucetnictvi(k.kind);
        c->taIntDokl->Append();
        I("Druh")->SetAsString(QString::fromLatin1(k.druh));
        // The direction is written after Druh because choosing a kind fills in a direction of its
        // own; in the other order the PS case with V could be overwritten.
        I("SmerPlatby")->SetAsString(QString::fromLatin1(k.smer));
        I("Castka")->SetAsFloat(100);
        EXPECT_EQ(IntDoklCastka(I("CaCastkaPrijem")), k.prijem);
        EXPECT_EQ(IntDoklCastka(I("CaCastkaVydej")), k.vydej);
        EXPECT_EQ(IntDoklCastka(I("CaCastkaPS")), k.ps);
        c->taIntDokl->Cancel();
    }
}

// Against payables of direction V, a document of 200 with V counts as 200 and with P as -200. For
// the payable in EUR the home-currency amount is 0 while the own-currency one stays 200. These are
// the same sign and currency rules that UhradyZDokladu recomputes from stored rows.
TEST_F(IntDoklTest, PaidAmountsAreSignedByDirectionAndCountInTheHomeCurrencyOnly) {
    Zavazek("1", "500");
    Zavazek("2", "500", "EUR");
    struct ZnCase {
        const char *dokladS, *smer;
        double zn, vlastniZn;
    } cases[] = {{"FV1", "V", 200, 200}, {"FV1", "P", -200, -200}, {"FV2", "V", 0, 200}, {"", "V", 0, 0}};
    for (const ZnCase &k : cases) {
        SCOPED_TRACE(std::string(k.dokladS) + " " + k.smer);
        c->taIntDokl->Append();
        I("Doklad")->SetAsString(QStringLiteral("ID9"));
        // The designation is cut into series and number, FV1 into FV and 1, and written to the two
        // fields directly, so that no choice of a paid document is needed. An empty designation
        // gives two empty fields, hence no payable and 0 in both amounts.
        I("DoklSRada")->SetAsString(QString::fromLatin1(k.dokladS).left(2));
        I("DoklSCislo")->SetAsString(QString::fromLatin1(k.dokladS).mid(2));
        I("SmerPlatby")->SetAsString(QString::fromLatin1(k.smer));
        I("Castka")->SetAsFloat(200);
        EXPECT_DOUBLE_EQ(I("CaCastkaZn")->AsFloat(), k.zn);
        EXPECT_DOUBLE_EQ(I("CaCastkaVlastniZn")->AsFloat(), k.vlastniZn);
        c->taIntDokl->Cancel();
    }
}

TEST_F(IntDoklTest, RatesAndLabelsAreThoseInForceOnTheVatDateAndDriveTheVatDefaults) {
    c->taIntDokl->Append();
    I("TypDPH")->SetAsString(QStringLiteral("U"));
    EXPECT_EQ(I("CaNazevTypuDPH")->AsString(), QStringLiteral(" uskutečněné plnění "));
    struct SazbaCase {
        QDate datum;
        double z;
        const char *ozn;
        double dphz, dphs;
    } cases[] = {{QDate(2004, 4, 30), 22, "22 %", 220, 50}, {QDate(2004, 5, 1), 19, "19 %", 190, 50}};
    for (const SazbaCase &k : cases) {
        SCOPED_TRACE(k.ozn);
        // The record stays open through both cases, so the second pass moves the date from 30
        // April to 1 May and the calculated rate must follow from 22 to 19.
        I("DatumDPH")->SetAsDateTime(TDateTime::fromDate(k.datum));
        EXPECT_DOUBLE_EQ(I("CaSazbaDPHz")->AsFloat(), k.z);
        EXPECT_EQ(I("CaOznDPHz")->AsString(), QString::fromUtf8(k.ozn));
        EXPECT_EQ(I("CaOznDPHs")->AsString(), QStringLiteral("5 %"));
        // A base entered computes its VAT at the rate of the date.
        I("ZaklDPHz")->SetAsFloat(1000);
        // 1000 at 22 % is 220, and at 19 % it is 190.
        EXPECT_DOUBLE_EQ(I("DPHz")->AsFloat(), k.dphz);
        // The reduced rate's VAT is offered whenever its base is filled, whatever the standard one.
        I("ZaklDPHz")->SetAsFloat(0);
        I("ZaklDPHs")->SetAsFloat(1000);
        QVariant value;
        // The offered value comes back in the out parameter and is read from there, not from the
        // field: 1000 at 5 % gives 50 although the standard base is 0.
        c->VychoziHodnotaIntDokl(I("DPHs"), value);
        EXPECT_DOUBLE_EQ(value.toDouble(), k.dphs);
        // Emptying the base must empty its VAT too, which also leaves the reduced-rate pair blank
        // for the next date.
        I("ZaklDPHs")->Clear();
        EXPECT_TRUE(I("DPHs")->IsNull());
    }
    // Clearing the VAT date clears the type and amounts and the flag.
    I("DatumDPH")->Clear();
    EXPECT_TRUE(I("TypDPH")->AsString().isEmpty());
    EXPECT_TRUE(I("ZaklDPHz")->IsNull());
    EXPECT_FALSE(I("ZpracovatDPH")->AsBoolean());
    c->taIntDokl->Cancel();
}

// ZAP is stored with direction V and accounts 321100 and 311100; TypDokladuS "D" turns the
// direction to P and swaps the two accounts. Under single entry the accounts stay empty and the
// kind's column is taken instead, 01 for TRZ.
TEST_F(IntDoklTest, TheKindGivesDirectionAccountsAndForTheOpeningKindTheText) {
    struct DruhCase {
        const char *kind, *typS, *druh;
        const char *smer, *md, *dal, *sloupec, *text;
    } cases[] = {
        {"P", "", "ZAP", "V", "321100", "311100", "", ""},
        {"P", "D", "ZAP", "P", "311100", "321100", "", ""},
        {"J", "", "TRZ", "P", "", "", "01", ""},
        {"J", "", "PS", "P", "", "", "01", "Počáteční stav"},
    };
    for (const DruhCase &k : cases) {
        SCOPED_TRACE(std::string(k.kind) + " " + k.druh + " " + k.typS);
        Ucetnictvi(k.kind);
        c->taIntDokl->Append();
        // This has to be set before Druh, whose change reads it when it fills in the direction and
        // the accounts.
        I("TypDokladuS")->SetAsString(QString::fromLatin1(k.typS));
        I("Druh")->SetAsString(QString::fromLatin1(k.druh));
        EXPECT_EQ(I("SmerPlatby")->AsString(), QString::fromLatin1(k.smer));
        EXPECT_EQ(I("UcetMD")->AsString(), QString::fromLatin1(k.md));
        EXPECT_EQ(I("UcetD")->AsString(), QString::fromLatin1(k.dal));
        EXPECT_EQ(I("Sloupec")->AsString(), QString::fromLatin1(k.sloupec));
        EXPECT_EQ(I("Text")->AsString(), QString::fromUtf8(k.text));
        c->taIntDokl->Cancel();
    }
}

// Each case starts from the same consistent expense, changes what its name says and runs the check
// directly, without saving. Errors and warnings come back in separate lists and are matched as
// fragments of the joined text.
TEST_F(IntDoklTest, TheRecordCheckAppliesTheVatRules) {
    const QString kBezCastek = QStringLiteral("Zadané datum DPH a nevyplněné informace o DPH.");
    const QString kBezData = QStringLiteral("Nezadané datum DPH a vyplněné informace o DPH.");
    const QString kMensi =
        QStringLiteral("Celková částka je menší než DPH. Zadejte DPH tak, aby částku nepřevyšovalo.");
    const QString kBezTypu = QStringLiteral("Zadané datum DPH a nevyplněný typ DPH.");
    const QString kNeznamyTyp = QStringLiteral("Typ DPH XX není v seznamu typů DPH.");
    const QString kPlneni = QStringLiteral("Typ DPH neodpovídá zadanému druhu");
    const QString kZpusob = QStringLiteral("Chybný způsob účtování  (seznam");
    const QString kSoucet = QStringLiteral("Celková částka neodpovídá součtu základů daně");
    const QString kDan = QStringLiteral("Daň neodpovídá základu daně v sazbě 19 %");
    struct KontrolaCase {
        const char *what;
        std::function<void()> vyplnit;
        QString chyba;    // empty: no error of the VAT rules, the posting mode or the symbol
        QString varovani; // a warning expected (empty: none of the sum and VAT warnings)
    } cases[] = {
        {"a VAT date with all five amounts 0", [] {}, kBezCastek, {}},
        {"a base without a VAT date",
         [this] {
             // The date is cleared first because clearing it also clears the amounts; a base
             // entered earlier would be lost and the error would not appear.
             I("DatumDPH")->Clear();
             I("ZaklDPHz")->SetAsFloat(100);
         },
         kBezData,
         {}},
        {"an amount below its VAT", [this] { I("ZaklDPHz")->SetAsFloat(1000); }, kMensi, kSoucet},
        {"a VAT date without a type", [this] { I("TypDPH")->Clear(); }, kBezTypu, {}},
        {"a type missing from the list",
         [this] { I("TypDPH")->SetAsString(QStringLiteral("XX")); },
         kNeznamyTyp,
         {}},
        {"income with a supply received",
         [this] {
             // Direction P with a supply received is the mismatch. The reverse case keeps V and
             // takes a supply made, while V with a VAT refund passes.
             I("SmerPlatby")->SetAsString(QStringLiteral("P"));
             I("TypDPH")->SetAsString(QStringLiteral("P"));
         },
         kPlneni,
         {}},
        {"expense with a supply made",
         [this] { I("TypDPH")->SetAsString(QStringLiteral("U")); },
         kPlneni,
         {}},
        {"expense with a VAT refund", [this] { I("TypDPH")->SetAsString(QStringLiteral("V")); }, {}, {}},
        {"an empty posting mode", [this] { I("ZpusobUctovani")->Clear(); }, kZpusob, {}},
        {"a domestic supply 1.00 off the sum", [this] { I("Castka")->SetAsFloat(120); }, {}, kSoucet},
        {"a domestic supply 0.50 off the sum", [this] { I("Castka")->SetAsFloat(119.5); }, {}, {}},
        {"a foreign supply far off the sum",
         [this] {
             // Z is marked foreign in the list of VAT types, so 500 against 100 + 19 = 119 brings
             // no warning, whereas a domestic supply is warned about at a difference of 1.00.
             I("SmerPlatby")->SetAsString(QStringLiteral("P"));
             I("TypDPH")->SetAsString(QStringLiteral("Z"));
             I("Castka")->SetAsFloat(500);
         },
         {},
         {}},
        {"income VAT 0.08 off its base",
         [this] {
             I("SmerPlatby")->SetAsString(QStringLiteral("P"));
             I("TypDPH")->SetAsString(QStringLiteral("U"));
             // The VAT is 0.08 above 19, which is still tolerated. The amount is raised by the
             // same 0.08, so the sum agrees and cannot bring a warning of its own.
             I("DPHz")->SetAsFloat(19.08);
             I("Castka")->SetAsFloat(119.08);
         },
         {},
         {}},
        {"income VAT 0.20 off its base",
         [this] {
             I("SmerPlatby")->SetAsString(QStringLiteral("P"));
             I("TypDPH")->SetAsString(QStringLiteral("U"));
             // 19.20 against the 19 computed from the base is 0.20 off and brings the warning,
             // with the total again matching base plus VAT.
             I("DPHz")->SetAsFloat(19.2);
             I("Castka")->SetAsFloat(119.2);
         },
         {},
         kDan},
    };
    for (const KontrolaCase &k : cases) {
        SCOPED_TRACE(k.what);
        // An expense of 119 with 100 and 19 of VAT at the standard rate, a supply received.
        Novy("ID9", 119, "OPR");
        // The date falls under the 19 % rate, the one named in kDan.
        I("DatumDPH")->SetAsDateTime(TDateTime::fromDate(QDate(2024, 3, 15)));
        I("TypDPH")->SetAsString(QStringLiteral("P"));
        // The case without amounts is recognised by its text, so renaming it in the table means
        // renaming it here too; otherwise it would get the 100 and 19 and lose its error.
        if (std::string(k.what) != "a VAT date with all five amounts 0") {
            I("ZaklDPHz")->SetAsFloat(100);
            I("DPHz")->SetAsFloat(19);
        }
        // The change comes after the common values, so that nothing the field rules fill in for
        // those can overwrite it.
        k.vyplnit();
        TCheckList chyby, varovani;
        c->KontrolyIntDokl(chyby, varovani, nullptr);
        const QString vsechnyChyby = Texts(chyby).join(u'|');
        const QString vsechnaVarovani = Texts(varovani).join(u'|');
        // An empty expectation demands an empty error list, not just the absence of one message.
        if (k.chyba.isEmpty())
            EXPECT_TRUE(chyby.empty()) << vsechnyChyby.toStdString();
        else
            EXPECT_TRUE(vsechnyChyby.contains(k.chyba)) << vsechnyChyby.toStdString();
        // Both warnings are tested in every case: the expected one must be there and the other
        // must not, and with nothing expected neither may appear.
        for (const QString &v : {kSoucet, kDan})
            EXPECT_EQ(vsechnaVarovani.contains(v), v == k.varovani) << vsechnaVarovani.toStdString();
        c->taIntDokl->Cancel();
    }
}

TEST_F(IntDoklTest, FieldsAreCheckedAsTheyAreEntered) {
    Novy("ID9", 119, "OPR");
    // A refused value raises EAbort from the assignment itself, before any save, and the field
    // keeps what it held: nothing for the symbol, OPR for the kind below.
    EXPECT_THROW(I("VarSym")->SetAsString(QStringLiteral("12A")), EAbort);
    ASSERT_FALSE(m_lists.shown.empty());
    EXPECT_EQ(m_lists.shown.back().lines.join(u' ').contains(QStringLiteral("Chybný nenumerický znak.")),
              true);
    EXPECT_TRUE(I("VarSym")->AsString().isEmpty());
    EXPECT_THROW(I("Druh")->SetAsString(QStringLiteral("XYZ")), EAbort);
    EXPECT_EQ(I("Druh")->AsString(), QStringLiteral("OPR"));
    c->taIntDokl->Cancel();
}

// The period is the first quarter of 2024, so 15 March is accepted and 2 April refused, with the
// accepted date left in the field.
TEST_F(IntDoklTest, AVatDateOutsideTheVatPeriodIsRefused) {
    SetFirma("ObdobiDPHOd", QDate(2024, 1, 1));
    SetFirma("ObdobiDPHDo", QDate(2024, 3, 31));
    Novy("ID9", 119, "OPR");
    I("DatumDPH")->SetAsDateTime(TDateTime::fromDate(QDate(2024, 3, 15)));
    // The accepted date turns the VAT flag on, and the refusal below is tested with the flag set.
    ASSERT_TRUE(I("ZpracovatDPH")->AsBoolean());
    EXPECT_THROW(I("DatumDPH")->SetAsDateTime(TDateTime::fromDate(QDate(2024, 4, 2))), EAbort);
    ASSERT_FALSE(m_lists.shown.empty());
    EXPECT_TRUE(m_lists.shown.back().lines.join(u' ').contains(QStringLiteral("uzavřeném období DPH")));
    EXPECT_EQ(I("DatumDPH")->AsDateTime().toDate(), QDate(2024, 3, 15));
    c->taIntDokl->Cancel();
}
