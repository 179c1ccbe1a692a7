// Bank statement headers: sums of the items and series totals, the designation's rules and its
// move with the items and journal rows, the rate of the series, the delete and the rate change
// as wholes.

#include "BankFixture.h"

#include "lib/StoreEvents.h"
#include "tests/support/OtherStationEdit.h"
#include "tests/support/ScopedLockWait.h"

namespace {

// One statement to build and what it must yield: kredit, debet and ps describe its own header,
// while prijem, vydej and psRady are the amounts it must add to its series, not the series'
// absolute totals.
struct BankaSoucetCase {
    const char *nazev;
    std::vector<BankTest::PolozkaBanky> polozky;
    double kredit, debet;
    bool ps;
    double prijem, vydej, psRady;
};

} // namespace

// All the cases write into the one series B and none is removed, so the series totals pile up from
// case to case. That is why the series is judged by its growth, while each header, being new, is
// judged by its absolute sums.
TEST_F(BankTest, ItemsSumIntoTheHeaderAndTheHeaderIntoItsSeries) {
    // The sign decides the side: UHR -50 counts as a debit of 50 and PLA -20 as a credit of 20.
    // With a PS item present the header still keeps 500 and 80 on their sides, but the series gets
    // only the difference, 500 - 80 = 420, as its opening state and no income or expense.
    const BankaSoucetCase pripady[] = {
        {"income and expense", {{"UHR", 100}, {"PLA", 30}}, 100, 30, false, 100, 30, 0},
        {"a negative income is a debit", {{"UHR", -50}}, 0, 50, false, 0, 50, 0},
        {"a negative expense is a credit", {{"PLA", -20}}, 20, 0, false, 20, 0, 0},
        {"an opening-state item makes the whole turnover the opening state",
         {{"PS", 500}, {"PLA", 80}},
         500,
         80,
         true,
         0,
         0,
         420},
    };
    int n = 0;
    for (const BankaSoucetCase &p : pripady) {
        // Read before the statement exists. By the second case Prijem already includes the 100 of
        // the first, and only the difference shows that a debit of 50 added nothing to the income.
        const double prijem = Serie("B", "Prijem").toDouble(), vydej = Serie("B", "Vydej").toDouble(),
                     ps = Serie("B", "PS").toDouble();
        const QByteArray doklad = "B" + QByteArray::number(++n);
        Vypis(doklad.constData());
        for (const auto &polozka : p.polozky)
            Polozka(polozka);
        EXPECT_NEAR(Vypis(doklad.constData(), "CelkemKredit").toDouble(), p.kredit, 0.001) << p.nazev;
        EXPECT_NEAR(Vypis(doklad.constData(), "CelkemDebet").toDouble(), p.debet, 0.001) << p.nazev;
        EXPECT_EQ(Vypis(doklad.constData(), "PocetPolozek").toInt(), int(p.polozky.size())) << p.nazev;
        EXPECT_EQ(Vypis(doklad.constData(), "ZaznamPS").toBool(), p.ps) << p.nazev;
        EXPECT_NEAR(Serie("B", "Prijem").toDouble() - prijem, p.prijem, 0.001) << p.nazev;
        EXPECT_NEAR(Serie("B", "Vydej").toDouble() - vydej, p.vydej, 0.001) << p.nazev;
        EXPECT_NEAR(Serie("B", "PS").toDouble() - ps, p.psRady, 0.001) << p.nazev;
        // The text belongs to the header that is current in the open dataset, so it is read while
        // the statement just filled is still the current one.
        EXPECT_EQ(H("CaPSText")->AsString(), p.ps ? QStringLiteral("počáteční stav") : QString()) << p.nazev;
    }
    OverBanku();
}

// Covers both moments at which a taken number is found: at the assignment of the designation,
// where the answer decides between the former and the next number, and at the save, when the
// number was still free at the assignment.
TEST_F(BankTest, AUsedDesignationOffersTheNextNumberOrComesBack) {
    Vypis("B1");
    Vypis("B2");
    c->taBanka->Edit();
    // The question comes up inside the assignment, so its answer has to be queued before it. No
    // brings back B2, the edited statement's own designation; Yes gives B3, the number after the
    // highest one used.
    m_boxes.push(IDNO);
    H("Doklad")->SetAsString(QStringLiteral("B1"));
    EXPECT_EQ(H("Doklad")->AsString(), QStringLiteral("B2"));
    m_boxes.push(IDYES);
    H("Doklad")->SetAsString(QStringLiteral("B1"));
    EXPECT_EQ(H("Doklad")->AsString(), QStringLiteral("B3"));
    EXPECT_EQ(H("DoklCislo")->AsString(), QStringLiteral("3"));
    c->taBanka->Cancel();
    EXPECT_EQ(m_boxes.texts().size(), 2);
    EXPECT_TRUE(m_boxes.texts().front().contains(QStringLiteral("je již použité")));

    // A new statement whose number another station took meanwhile asks, and never saves then.
    c->taBanka->Append();
    H("Doklad")->SetAsString(QStringLiteral("B4"));
    H("KdyVystaveno")->SetAsDateTime(TDateTime::fromDate(QDate(2024, 3, 2)));
    // The row is written to the table past the open insert, after B4 was accepted, so the clash
    // can be found only by the save.
    Rows(QStringLiteral("/CDATA/S"), QStringLiteral("CBANKA.DB"), {"DoklRada", "DoklCislo", "Doklad"},
         {{"B", "4", "B4"}});
    // Yes moves the designation to B5 but still aborts this save. The record stays in insert with
    // nothing stored under B5, and it takes a second Post to write it.
    m_boxes.push(IDYES);
    EXPECT_THROW(c->taBanka->Post(), EAbort);
    EXPECT_EQ(c->taBanka->State(), dsInsert);
    EXPECT_EQ(H("Doklad")->AsString(), QStringLiteral("B5"));
    EXPECT_EQ(Vypis("B5", "Doklad").toString(), QStringLiteral("<none>"));
    c->taBanka->Post();
    EXPECT_EQ(Vypis("B5", "Doklad").toString(), QStringLiteral("B5"));
}

// The items and journal rows carry their statement's designation, so a rename has to carry them
// along. The test counts the rows in both tables under the old and the new designation, after a
// cancel and after a save.
TEST_F(BankTest, AChangedDesignationMovesItemsAndJournalRowsOnlyWithTheSave) {
    Vypis("B1");
    Polozka({"UHR", 100, "", "A"});
    Polozka({"PLA", 40, "", "A"});
    Vypis("B2");
    Polozka({"UHR", 70, "", "A"});
    // Number of rows in the given table that stand under one designation; it serves the items and
    // the journal alike.
    const auto pocet = [this](const char *file, const char *doklad) {
        return int(Polozky(file).count(QString::fromUtf8(doklad)));
    };
    ASSERT_EQ(pocet("CDENIK.DB", "B1"), 2);

    // The cases depend on their order: the first is cancelled and leaves B1, the second really
    // turns it into B7, and the third starts from that B7. The apostrophe in B'7 would end a
    // quoted text early if the value were pasted into a query.
    struct PrejmenovaniCase {
        const char *z, *na;
        bool ulozit;
    } pripady[] = {{"B1", "B7", false}, {"B1", "B7", true}, {"B7", "B'7", true}};
    for (const auto &p : pripady) {
        ASSERT_TRUE(NaVypis(QString::fromUtf8(p.z))) << p.na;
        c->taBanka->Edit();
        m_boxes.push(IDOK);
        H("Doklad")->SetAsString(QString::fromUtf8(p.na));
        // Pending: nothing moved before the header's write.
        EXPECT_EQ(pocet("CBANKAP.DB", p.z), 2) << p.na;
        if (p.ulozit)
            c->taBanka->Post();
        else
            c->taBanka->Cancel();
        // kde is where both rows must stand afterwards and jinde where none may be left: for B1 to
        // B7 that is B7 and B1 after a save, the other way round after a cancel.
        const char *kde = p.ulozit ? p.na : p.z;
        const char *jinde = p.ulozit ? p.z : p.na;
        EXPECT_EQ(pocet("CBANKAP.DB", kde), 2) << p.na;
        EXPECT_EQ(pocet("CDENIK.DB", kde), 2) << p.na;
        EXPECT_EQ(pocet("CBANKAP.DB", jinde) + pocet("CDENIK.DB", jinde), 0) << p.na;
        // B2 has one item and one journal row, hence 1 + 1 = 2 after every case.
        EXPECT_EQ(pocet("CBANKAP.DB", "B2") + pocet("CDENIK.DB", "B2"), 2) << "another statement stays";
    }
    EXPECT_TRUE(m_boxes.texts().front().startsWith(QStringLiteral("Změnil(a) jste označení dokladu")));
    OverBanku();
}

// A program that fills statements with the dataset handlers held back (an import) still has
// each item's write recount its own statement: the header's edit knows where its items stand,
// so no write moves the items of one statement under another. (The series totals follow the
// header rules, held back here.)
TEST_F(BankTest, ItemsWrittenWithTheHandlersHeldBackStayUnderTheirStatement) {
    Vypis("B1");
    Vypis("B2");
    {
        // Header and item handlers are both held back while the rows are written, and both are
        // attached again before the block ends, items first.
        TStoreEvents hlavicky(c->taBanka), polozky(c->taBankaP);
        hlavicky.DetachTable(se::AllTableEvents);
        polozky.DetachTable(se::AllTableEvents);
        int klic = 900;
        // The return to B1 after B2 is the point of the order: an item written under the statement
        // visited before would give other counts than two and one. With 100 per item the headers
        // must end at 200 and 100.
        for (const char *doklad : {"B1", "B2", "B1"}) {
            ASSERT_TRUE(NaVypis(QString::fromUtf8(doklad))) << doklad;
            // The key comes from a handler held back here.
            c->taBankaP->Append();
            P("Klic")->SetAsInteger(++klic);
            P("Druh")->SetAsString(QStringLiteral("UHR"));
            P("ZpusobUctovani")->SetAsString(QStringLiteral("A"));
            P("Castka")->SetAsFloat(100);
            P("CastkaVlastni")->SetAsFloat(100);
            c->taBankaP->Post();
        }
        polozky.AttachTable();
        hlavicky.AttachTable();
    }
    QStringList polozky = Polozky("CBANKAP.DB");
    polozky.sort();
    EXPECT_EQ(polozky, QStringList({"B1", "B1", "B2"}));
    EXPECT_DOUBLE_EQ(Vypis("B1", "CelkemKredit").toDouble(), 200);
    EXPECT_DOUBLE_EQ(Vypis("B2", "CelkemKredit").toDouble(), 100);
}

// The rate is filled in by the assignment of the designation, which brings the series, so
// PrepMenyPomerem has to be set before it. BD gives 25 directly and 13 with the setting on; B
// gives 1. Each insert is cancelled, which leaves the same designation free for the next case.
TEST_F(BankTest, ANewStatementTakesTheRateOfItsSeriesAnEmuCurrencyThroughTheEuro) {
    struct KurzCase {
        const char *rada;
        bool pomerem;
        double kurz;
    } pripady[] = {{"BD", false, 25}, {"BD", true, 13}, {"B", false, 1}};
    for (const auto &p : pripady) {
        SetFirma("PrepMenyPomerem", p.pomerem);
        Rada(p.rada);
        c->taBanka->Append();
        H("Doklad")->SetAsString(QString::fromUtf8(p.rada) + QStringLiteral("1"));
        EXPECT_DOUBLE_EQ(H("Kurz")->AsFloat(), p.kurz) << p.rada << p.pomerem;
        EXPECT_EQ(H("KurzMn")->AsInteger(), 1);
        c->taBanka->Cancel();
    }
}

// One item held by another station is enough to stop the whole delete. The header, both items,
// their journal rows, the paid amount and the series total must all be as before; once the hold is
// gone, the same delete takes everything.
TEST_F(BankTest, AStatementIsDeletedWholeOrNotAtAll) {
    Pohledavka("1", "1000");
    Vypis("B1");
    Polozka({"UHR", 300, "FV1", "A"});
    Polozka({"UHR", 200, "FV1", "A"});
    const int klic = P("Klic")->AsInteger();
    const double prijem = Serie("B", "Prijem").toDouble();
    {
        OtherStationEdit jiny(QStringLiteral("Karel"), Root(QStringLiteral("pri2")),
                              unit + QStringLiteral("/CDATA/S"), QStringLiteral("CBANKAP.DB"),
                              QStringLiteral("Klic"), QString::number(klic));
        ASSERT_TRUE(jiny.Held());
        m_boxes.push(IDOK);
        EXPECT_THROW(c->taBanka->Delete(), EAbort);
        EXPECT_TRUE(m_boxes.texts().back().contains(QStringLiteral("Záznam uzamčen uživatelem Karel.")))
            << m_boxes.texts().back().toStdString();
        EXPECT_EQ(Vypis("B1", "Doklad").toString(), QStringLiteral("B1"));
        EXPECT_EQ(Polozky("CBANKAP.DB").count(QStringLiteral("B1")), 2);
        EXPECT_EQ(Polozky("CDENIK.DB").count(QStringLiteral("B1")), 2);
        // The two items pay 300 + 200 = 500 of the 1000. The refused delete must leave that sum,
        // and the successful one below must bring it back to 0 with the state N.
        EXPECT_DOUBLE_EQ(PZ("1", "Uhrazeno").toDouble(), 500);
        EXPECT_DOUBLE_EQ(Serie("B", "Prijem").toDouble(), prijem);
    }
    OverBanku();
    c->taBanka->Delete();
    EXPECT_EQ(Vypis("B1", "Doklad").toString(), QStringLiteral("<none>"));
    EXPECT_TRUE(Polozky("CBANKAP.DB").isEmpty());
    EXPECT_TRUE(Polozky("CDENIK.DB").isEmpty());
    EXPECT_DOUBLE_EQ(PZ("1", "Uhrazeno").toDouble(), 0);
    EXPECT_EQ(PZ("1", "StavUhrad").toString(), QStringLiteral("N"));
    OverBanku();
}

// A new rate touches every item of the statement and also the receivable that one of them pays, so
// a hold on that receivable alone must leave all the amounts unconverted.
TEST_F(BankTest, ANewRateConvertsEveryItemOrNone) {
    // Another station keeps holding what the save needs: the save stops after a short wait.
    const ScopedLockWait cekani(200);
    SetFirma("PouzitCiziMeny", true);
    Pohledavka("3", "1000", "EUR");
    Rada("BE");
    Vypis("BE1");
    ASSERT_DOUBLE_EQ(H("Kurz")->AsFloat(), 25);
    Polozka({"UHR", 10});
    Polozka({"UHR", 20});
    // Only this item pays a document, which is what makes the rate change reach into CPZ.DB.
    Polozka({"UHR", 30, "FV3"});
    // Home amounts of the current statement's items in dataset order. It walks taBankaP itself and
    // so leaves the cursor at the end.
    const auto vlastni = [this] {
        std::vector<double> castky;
        for (c->taBankaP->First(); !c->taBankaP->Eof(); c->taBankaP->Next())
            castky.push_back(P("CastkaVlastni")->AsFloat());
        return castky;
    };
    ASSERT_EQ(vlastni(), (std::vector<double>{250, 500, 750}));
    {
        OtherStationEdit jiny(QStringLiteral("Karel"), Root(QStringLiteral("pri2")),
                              unit + QStringLiteral("/CDATA/S"), QStringLiteral("CPZ.DB"),
                              QStringLiteral("DoklSCislo"), QStringLiteral("3"));
        ASSERT_TRUE(jiny.Held());
        c->taBanka->Edit();
        m_boxes.push(IDOK);
        // The refusal comes already at the assignment, not at a Post: the message names the
        // holder, and the field is back at 25 while the header is still in edit.
        H("Kurz")->SetAsFloat(26);
        EXPECT_TRUE(m_boxes.texts().back().contains(QStringLiteral("Karel")))
            << m_boxes.texts().back().toStdString();
        EXPECT_DOUBLE_EQ(H("Kurz")->AsFloat(), 25);
        EXPECT_EQ(vlastni(), (std::vector<double>{250, 500, 750}));
        c->taBanka->Cancel();
    }
    // With the hold gone the same change passes: 10, 20 and 30 at 26 make 260, 520 and 780, and
    // the receivable paid by the last item shows 780.
    c->taBanka->Edit();
    H("Kurz")->SetAsFloat(26);
    c->taBanka->Post();
    EXPECT_EQ(vlastni(), (std::vector<double>{260, 520, 780}));
    EXPECT_DOUBLE_EQ(PZ("3", "UhrazVlastni").toDouble(), 780);
    OverBanku();
}

// The item's survival is what matters here: a refusal that came only after the items were removed
// would leave an empty statement behind.
TEST_F(BankTest, AStatementOutsideTheProcessedPeriodIsNeverDeletedWithoutItsItems) {
    Vypis("B1", QDate(2023, 12, 20));
    Polozka({"UHR", 100});
    // The period is narrowed to 2024 only after the statement of 20 December 2023 is stored, so
    // the check meets the delete and not the creation.
    l->SetPeriod(TDateTime::fromDate(QDate(2024, 1, 1)), TDateTime::fromDate(QDate(2024, 12, 31)));
    l->SetPeriodCheck(true);
    m_boxes.push(IDOK);
    EXPECT_THROW(c->taBanka->Delete(), EAbort);
    EXPECT_TRUE(m_boxes.texts().back().contains(QStringLiteral("není ve zpracovávaném období")));
    EXPECT_EQ(Vypis("B1", "Doklad").toString(), QStringLiteral("B1"));
    EXPECT_EQ(Polozky("CBANKAP.DB"), QStringList{QStringLiteral("B1")});
}

TEST_F(BankTest, TheRateOfferedForAStatementIsItsSeriesCurrencysOrOneWhenTheCurrencyIsMissing) {
    // HUF is quoted as 7.5 for 100 units, so rate and quantity must be offered as a pair. XYZ, the
    // currency of series BX, gets no row here, which leads to the offer of 1 and 1.
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LMENY.DB"), {"Mena", "Nazev", "Kurz", "Mnozstvi", "EMU"},
         {{"HUF", "Forint", "7.5", "100", "False"}});
    Rows(QStringLiteral("/LDATA/S"), QStringLiteral("LDOKLADY.DB"),
         {"Rada", "Agenda", "PristiCislo", "Mena", "Ucet"},
         {{"BH", "B", "1", "HUF", "221100"}, {"BX", "B", "1", "XYZ", "221100"}});
    // The rows above went into the tables past the open datasets, which see them only after a
    // refresh.
    for (TFTable *table : {l->taDoklRady, l->taMeny})
        table->Refresh();
    m_rady->Refresh();
    const struct {
        const char *rada, *pole;
        double nabidka;
    } pripady[] = {
        {"BE", "Kurz", 25},    {"BE", "KurzMn", 1}, {"BH", "Kurz", 7.5},
        {"BH", "KurzMn", 100}, {"BX", "Kurz", 1},   {"BX", "KurzMn", 1},
    };
    for (const auto &k : pripady) {
        SCOPED_TRACE(std::string(k.rada) + " " + k.pole);
        Rada(k.rada);
        c->taBanka->Append();
        H("Doklad")->SetAsString(QString::fromUtf8(k.rada) + QStringLiteral("1"));
        // A value that no case expects, so that an offer merely repeating the field's content
        // would fail.
        H(k.pole)->SetAsFloat(3);
        QVariant nabidka;
        c->VychoziHodnotaBanky(H(k.pole), nabidka);
        EXPECT_DOUBLE_EQ(nabidka.toDouble(), k.nabidka);
        // Any other field keeps its value.
        c->VychoziHodnotaBanky(H("Doklad"), nabidka);
        // nabidka entered the call still holding the rate offered before, so this also shows that
        // it was overwritten.
        EXPECT_EQ(nabidka.toString(), QString::fromUtf8(k.rada) + QStringLiteral("1"));
        c->taBanka->Cancel();
    }
}

// The statement starts at 24 and the currency's rate changes twice. A cancelled rename must ignore
// the new rate, while a saved one must bring it to the header, the item, the receivable and the
// journal.
TEST_F(BankTest, ARenamedStatementConvertsItsItemsAtTheRateItTakes) {
    SetFirma("PouzitCiziMeny", true);
    Pohledavka("3", "1000", "EUR");
    SetRate("EUR", 24);
    Rada("BE");
    Vypis("BE1");
    ASSERT_DOUBLE_EQ(H("Kurz")->AsFloat(), 24);
    Polozka({"UHR", 100, "FV3"});
    ASSERT_DOUBLE_EQ(P("CastkaVlastni")->AsFloat(), 2400);
    const auto polozka = [this](const char *cislo, const char *pole) {
        return Hodnota(QStringLiteral("/CDATA/S"), "CBANKAP.DB", QStringLiteral("DoklRada;DoklCislo"),
                       QVariantList{QStringLiteral("BE"), QString::fromUtf8(cislo)}, pole);
    };
    // Renamed and cancelled: nothing moves, nothing is converted.
    SetRate("EUR", 26);
    // The rate is 26 by now, so a conversion that slipped through the cancel would show as 2600
    // instead of 2400.
    c->taBanka->Edit();
    m_boxes.push(IDOK);
    H("Doklad")->SetAsString(QStringLiteral("BE6"));
    c->taBanka->Cancel();
    EXPECT_DOUBLE_EQ(polozka("1", "CastkaVlastni").toDouble(), 2400);
    // Renamed and saved: the statement takes the series' rate now and its item follows it,
    // with the paid amount and the journal.
    SetRate("EUR", 25);
    ASSERT_TRUE(NaVypis(QStringLiteral("BE1")));
    c->taBanka->Edit();
    m_boxes.push(IDOK);
    H("Doklad")->SetAsString(QStringLiteral("BE5"));
    // The header takes 25 as soon as it is renamed. After the save the item keeps its 100 in
    // foreign currency, and its home amount goes from 2400 to 2500.
    EXPECT_DOUBLE_EQ(H("Kurz")->AsFloat(), 25);
    c->taBanka->Post();
    EXPECT_DOUBLE_EQ(Vypis("BE5", "Kurz").toDouble(), 25);
    EXPECT_DOUBLE_EQ(polozka("5", "Castka").toDouble(), 100);
    EXPECT_DOUBLE_EQ(polozka("5", "CastkaVlastni").toDouble(), 2500);
    EXPECT_DOUBLE_EQ(PZ("3", "UhrazVlastni").toDouble(), 2500);
    EXPECT_EQ(polozka("1", "Castka"), QStringLiteral("<none>"));
    OverBanku();
}
