// Currencies: the conversion into the home currency, also through the euro, and the rules of
// the currency register.

#include "DmLFixture.h"

#include "system/Users.h"

// Gives each test a currency register with four known records: one outside the euro, two with a
// conversion coefficient and one, NUL, with a zero coefficient that makes the conversion fail.
class CurrenciesTest : public DmLTest {
protected:
    void SetUp() override {
        // Has to run first, because the unit's folder and the data module used below come from it.
        DmLTest::SetUp();
        // A table of its own, not l->taMeny, whose rules refuse a euro member without a
        // coefficient; NUL could not be stored through it.
        TTable t;
        t.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
        t.SetTableName(QStringLiteral("LMENY.DB"));
        t.Open();
        const struct {
            const char *mena;
            bool emu;
            double koef;
        } meny[] = {{"USD", false, 0}, {"DEM", true, 1.95583}, {"FRF", true, 6.55957}, {"NUL", true, 0}};
        for (const auto &m : meny) {
            t.Append();
            t.FieldByName(QStringLiteral("Mena"))->SetAsString(QString::fromLatin1(m.mena));
            t.FieldByName(QStringLiteral("EMU"))->SetAsBoolean(m.emu);
            t.FieldByName(QStringLiteral("PrepKoef"))->SetAsFloat(m.koef);
            t.Post();
        }
        // Makes the records written through the other table visible to the register under test.
        l->taMeny->Refresh();
    }
};

TEST_F(CurrenciesTest, AmountsInTheHomeCurrency) {
    const QString chybi =
        QStringLiteral("Nelze provést přepočet měny XXX (zadaná měna chybí v seznamu měn, neuložený záznam v "
                       "seznamu měn apod.). "
                       "Opravte označení měny nebo zkontrolujte, případně doplňte seznam měn.");
    // The same message serves a zero coefficient and a register caught in the middle of an edit.
    const auto chyba = [](const char *mena) {
        return QStringLiteral(
                   "Nelze provést přepočet měny %1, došlo k chybě při přepočtu, zkontrolujte seznam měn.")
            .arg(QString::fromLatin1(mena));
    };
    // One row holds the settings, the input and the outcome. Without foreign currencies or with an
    // empty code the amount passes unchanged. For "K", 195.583 DEM / 1.95583 = 100 euro, times 30
    // = 3000. For "S" with quantity 10, 195.583 * 30 / 10 = 586.749, rounded to 586.75. For "D"
    // the 100 euro times 6.55957 give 655.96 FRF and the rate is not used.
    struct Case {
        bool cizi, pomer;
        const char *typMeny, *vlastni, *mena;
        int mnozstvi;
        double castka, kurz;
        bool ok;
        double vysledek;
        QString zprava;
    } cases[] = {
        {true, false, "K", "CZK", "USD", 1, 100, 25.50, true, 2550.00, {}},
        {true, false, "K", "CZK", "USD", 100, 100, 2550, true, 2550.00, {}},
        {true, false, "K", "CZK", "USD", 0, 100, 25.50, true, 2550.00, {}}, // quantity 0 as 1
        {true, false, "K", "CZK", "", 1, 100, 25.50, true, 100, {}},
        {false, false, "K", "CZK", "XXX", 1, 100, 25.50, true, 100, {}},
        {true, false, "K", "CZK", "DEM", 1, 195.583, 30, true, 3000.00, {}},
        {true, false, "S", "CZK", "DEM", 10, 195.583, 30, true, 586.75, {}}, // by the rate
        {true, false, "D", "FRF", "DEM", 1, 195.583, 30, true, 655.96, {}},  // through the euro
        {true, false, "K", "CZK", "NUL", 1, 100, 30, false, 0, chyba("NUL")},
        {true, false, "D", "FRF", "NUL", 1, 100, 30, false, 0, chyba("NUL")},
        {true, true, "K", "CZK", "NUL", 2, 100, 30, true, 1500, {}}, // ratios only: no lookup
        {true, false, "D", "ITL", "DEM", 1, 100, 30, false, 0,
         QStringLiteral("Nelze provést přepočet měny DEM, v seznamu měn chybí vlastní měna (ITL). Doplňte do "
                        "seznamu měn vlastní (tuzemskou) měnu.")},
        {true, false, "K", "CZK", "XXX", 1, 100, 30, false, 0, chybi},
    };
    for (const Case &c : cases) {
        SetFirma("PouzitCiziMeny", c.cizi);
        SetFirma("PrepMenyPomerem", c.pomer);
        SetFirma("TypMeny", QString::fromLatin1(c.typMeny));
        SetFirma("Mena", QString::fromLatin1(c.vlastni));
        // Start values that no case expects, so a call that leaves an output untouched is noticed:
        // success must empty the message and failure must set the result to 0.
        QString zprava = QStringLiteral("?");
        double vysledek = -1;
        EXPECT_EQ(
            l->PrepocetMeny(QString::fromLatin1(c.mena), c.mnozstvi, zprava, vysledek, c.castka, c.kurz),
            c.ok)
            << c.mena << " " << c.typMeny;
        // Exact equality holds because the results are rounded to two decimals.
        EXPECT_EQ(vysledek, c.vysledek) << c.mena << " " << c.typMeny;
        EXPECT_EQ(zprava, c.zprava) << c.mena << " " << c.typMeny;
    }

    // The register in the middle of an edit holds no rates to trust; its record stays.
    SetFirma("PrepMenyPomerem", false);
    ASSERT_TRUE(l->taMeny->Locate(QStringLiteral("Mena"), QStringLiteral("FRF")));
    // The record being edited is FRF while the conversion asks for USD, so an edit of any record
    // blocks the lookup, not just one of the wanted currency.
    l->taMeny->Edit();
    QString zprava;
    double vysledek = -1;
    EXPECT_FALSE(l->PrepocetMeny(QStringLiteral("USD"), 1, zprava, vysledek, 100, 25));
    EXPECT_EQ(zprava, chyba("USD"));
    EXPECT_EQ(vysledek, 0.0);
    l->taMeny->Cancel();
    EXPECT_TRUE(l->PrepocetMeny(QStringLiteral("USD"), 1, zprava, vysledek, 100, 25));
    // The lookup of USD must put the cursor back where it was.
    EXPECT_EQ(l->taMeny->FieldByName(QStringLiteral("Mena"))->AsString(), QStringLiteral("FRF"));
}

// Follows one currency from its defaults through a refused and an accepted post to a change of its
// code and its deletion.
TEST_F(CurrenciesTest, RulesOfTheRegister) {
    l->taMeny->Append();
    EXPECT_FALSE(l->taMeny->FieldByName(QStringLiteral("EMU"))->AsBoolean());
    QVariant navrh;
    // The proposal is requested directly and returned in navrh; a quantity of 1 means the rate is
    // for a single unit.
    l->VychoziHodnotaMeny(l->taMeny->FieldByName(QStringLiteral("Mnozstvi")), navrh);
    EXPECT_EQ(navrh.toDouble(), 1.0);
    l->taMeny->FieldByName(QStringLiteral("Mena"))->SetAsString(QStringLiteral("ATS"));
    l->taMeny->FieldByName(QStringLiteral("EMU"))->SetAsBoolean(true);
    // The refused post leaves the new record open, so the missing values can be added below and
    // posted again.
    EXPECT_THROW(l->taMeny->Post(), EAbort);
    EXPECT_EQ(m_lists.shown.back().caption, QStringLiteral("Nesrovnalosti - Měny"));
    // The first five characters of the line are left out of the comparison.
    EXPECT_EQ(
        m_lists.shown.back().lines.value(0).mid(5),
        QStringLiteral("U měny ATS státu EMU (evropské měnové unie) chybí přepočítací koeficient. Doplňte "
                       "přepočítací koeficient u měny státu EMU."));
    l->taMeny->FieldByName(QStringLiteral("PrepKoef"))->SetAsFloat(13.7603);
    l->taMeny->FieldByName(QStringLiteral("Kurz"))->SetAsFloat(50);
    l->taMeny->FieldByName(QStringLiteral("Mnozstvi"))->SetAsFloat(100);
    l->taMeny->Post();
    // The rate for one unit is worked out on the post: 50 / 100 = 0.5.
    EXPECT_EQ(l->taMeny->FieldByName(QStringLiteral("CaKurz1"))->AsFloat(), 0.5);

    // A used code may still change or go, after the warning.
    l->taMeny->Edit();
    // Yes to this warning means keeping the old code and No lets the change through, so the
    // answers work opposite to a usual confirmation.
    m_boxes.push(IDYES);
    l->taMeny->FieldByName(QStringLiteral("Mena"))->SetAsString(QStringLiteral("ATX"));
    EXPECT_EQ(l->taMeny->FieldByName(QStringLiteral("Mena"))->AsString(), QStringLiteral("ATS")) << "kept";
    m_boxes.push(IDNO);
    l->taMeny->FieldByName(QStringLiteral("Mena"))->SetAsString(QStringLiteral("ATX"));
    l->taMeny->Post();
    EXPECT_TRUE(l->taMeny->Locate(QStringLiteral("Mena"), QStringLiteral("ATX")));
    // The same meaning for deletion: Yes stops it with EAbort and the record stays, No lets it go.
    m_boxes.push(IDYES);
    EXPECT_THROW(l->taMeny->Delete(), EAbort);
    m_boxes.push(IDNO);
    l->taMeny->Delete();
    EXPECT_FALSE(l->taMeny->Locate(QStringLiteral("Mena"), QStringLiteral("ATX")));
}
