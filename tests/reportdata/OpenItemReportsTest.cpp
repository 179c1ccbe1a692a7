// The open-item ledger printed by account and by partner over a double-entry unit: which items
// are open and which settled, by the definition's source, within the tolerance of 0.001, with
// blank marks pairing together and the partner's names.

#include "ReportDataFixture.h"

#include "reportdata/OpenItemReports.h"

namespace {

// One set of accounts, partners and journal rows serves every report routine here. Polozky runs a
// routine and turns its result rows into sorted text lines, so a case needs just a source name and
// the expected lines.
class OpenItemReportsTest : public ReportDataTest {
protected:
    void SetUp() override {
        ReportDataTest::SetUp();
        // A fatal failure in the base SetUp leaves only that function, so without this check the
        // seeding would go on over a unit that was not fully set up.
        if (HasFatalFailure())
            return;
        // Rows whose Druh is "PS" count as opening entries from here on. PS1 in the journal below
        // carries this kind and is expected in none of the reports.
        SetFirma("DruhPS", "PS");
        // The saldo flag decides which side of a journal row can become an item. FV1 debits 311
        // and credits 602, and as 602 has no flag it gives one item, on 311.
        const auto ucet = [](const char *u, const char *typ, bool saldo) {
            return TPole{{"Ucet", u},
                         {"Nazev", QStringLiteral("Účet ") + QLatin1String(u)},
                         {"TypUctu", typ},
                         {"Saldokontni", saldo}};
        };
        ZapisL("LROZVRH.DB", {ucet("311", "A", true), ucet("321", "P", true), ucet("221", "A", false),
                              ucet("501", "N", false), ucet("602", "V", false), ucet("701", "P", false)});
        // ABC has no Prijmeni, so its expected lines end in an empty last part, while those of XYZ
        // end in "Novák".
        ZapisL("LADRESY.DB",
               {{{"Firma", "ABC"}, {"Nazev", "Alfa s.r.o."}},
                {{"Firma", "XYZ"}, {"Nazev", "Beta"}, {"KrestniJmeno", "Jan"}, {"Prijmeni", "Novák"}}});
        // The counter is captured by reference and raised for each row, so the eleven journal rows
        // get the distinct keys 1 to 11.
        int klic = 0;
        const auto radek = [&klic](const char *doklad, QVariant datum, const char *md, const char *d,
                                   const char *parZnak, const char *firma, double celkem,
                                   const char *druh = "") {
            return TPole{{"DoklRada", "X"},  {"DoklCislo", doklad},  {"Doklad", doklad},
                         {"Klic", ++klic},   {"KdyUcPripad", datum}, {"UcetMD", md},
                         {"UcetD", d},       {"ParZnak", parZnak},   {"Firma", firma},
                         {"Celkem", celkem}, {"Druh", druh}};
        };
        // Most rows come as a document and its counterpart under one mark. F1 gives 1000 - 1000 =
        // 0 and is settled; F2 gives 500 - 499.99 = 0.01, which is over the tolerance, and stays
        // open. PS1 stands alone under F9, so it would show up as open if its kind were ignored.
        ZapisC("CDENIK.DB", {radek("FV1", D(2, 10), "311", "602", "F1", "ABC", 1000),
                             radek("BV1", D(3, 5), "221", "311", "F1", "ABC", 1000),
                             radek("FV2", D(3, 6), "311", "602", "F2", "ABC", 500),
                             radek("BV2", D(3, 7), "221", "311", "F2", "ABC", 499.99),
                             radek("FV3", D(3, 8), "311", "602", "F3", "XYZ", 300),
                             radek("BV3", D(3, 9), "221", "311", "F3", "XYZ", 300),
                             radek("FP1", D(3, 10), "501", "321", "", "XYZ", 200),
                             radek("BP1", D(3, 11), "321", "221", "", "XYZ", 200),
                             radek("FK1", D(3, 12), "311", "602", "K", "ABC", 100),
                             radek("FK2", D(3, 13), "501", "321", "K", "ABC", 100),
                             radek("PS1", D(1, 1), "311", "701", "F9", "ABC", 50, "PS")});
    }
    // Runs one report over the whole of 2024 and returns its rows as text. The check inside is an
    // EXPECT because an ASSERT can't be used in a function that returns a value; after a failed
    // run the comparison in the test still takes place.
    QStringList Polozky(TReportProc routine, const char *zdroj) {
        EXPECT_TRUE(Spust(routine, QLatin1String(zdroj), TDateTime::fromDate(QDate(2024, 1, 1)),
                          TDateTime::fromDate(QDate(2024, 12, 31))));
        QStringList radky = Radky(
            info.DataSet, {"Ucet", "ParZnak", "Doklad", "CelkemMD", "CelkemD", "NazevFirmy", "Prijmeni"});
        // Sorting takes the report's own row order out of the comparison, so these cases check
        // which rows appear and not their sequence.
        radky.sort();
        return radky;
    }
};

// By account the two sides of FK1/FK2 are on different accounts and stay open; by partner they
// cancel. An amount off by 0.01 stays open; the opening-kind row never becomes an item; blank
// marks pair together.
TEST_F(OpenItemReportsTest, OpenAndSettledItemsByAccountAndByPartner) {
    // A line reads account, mark, document, debit, credit, partner name and surname, joined by
    // bars. The items of a group are listed one by one with their full amounts, not as a balance.
    const QStringList f1{"311|F1|BV1|0|1000|Alfa s.r.o.|", "311|F1|FV1|1000|0|Alfa s.r.o.|"};
    const QStringList f2{"311|F2|BV2|0|499.99|Alfa s.r.o.|", "311|F2|FV2|500|0|Alfa s.r.o.|"};
    const QStringList f3{"311|F3|BV3|0|300|Beta|Novák", "311|F3|FV3|300|0|Beta|Novák"};
    const QStringList k{"311|K|FK1|100|0|Alfa s.r.o.|", "321|K|FK2|0|100|Alfa s.r.o.|"};
    const QStringList prazdne{"321||BP1|200|0|Beta|Novák", "321||FP1|0|200|Beta|Novák"};
    // The SldN sources expect the open groups and the SldV sources the settled ones. For each
    // routine the two together give all ten items of the journal: 4 + 6 by account and 2 + 8 by
    // partner, with the group K changing sides.
    const struct {
        const char *zdroj;
        TReportProc routine;
        QStringList radky;
    } cases[] = {
        {"SldNU", &SaldokontoPodleUctu, f2 + k},
        {"SldNUS", &SaldokontoPodleUctu, f2 + k},
        {"SldVU", &SaldokontoPodleUctu, f1 + f3 + prazdne},
        {"SldNF", &SaldokontoPodleFirem, f2},
        {"SldNFS", &SaldokontoPodleFirem, f2},
        {"SldVF", &SaldokontoPodleFirem, f1 + f3 + k + prazdne},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.zdroj);
        // The case is const, so a copy is sorted, in the same way as the lines Polozky returns.
        QStringList ocekavane = c.radky;
        ocekavane.sort();
        EXPECT_EQ(Polozky(c.routine, c.zdroj), ocekavane);
        // This reads what the run in the line above left in info, so it has to come after the call
        // to Polozky.
        EXPECT_EQ(info.DataSetNames, QStringList{QLatin1String(c.zdroj)});
    }
}

} // namespace

namespace {

// One open-item account (311) and one partner: which items of a case stay open, by account and
// by partner alike.
class OpenItemCasesTest : public ReportDataTest {
protected:
    void SetUp() override {
        ReportDataTest::SetUp();
        if (HasFatalFailure())
            return;
        // The case "opening-kind journal row" relies on this setting: its row has the kind "PS"
        // and must not appear as an open item.
        SetFirma("DruhPS", "PS");
        // Only 311 is flagged for open items; the other accounts are there as the opposite sides
        // of the rows.
        ZapisL("LROZVRH.DB",
               {{{"Ucet", "311"}, {"Nazev", "Odběratelé"}, {"TypUctu", "A"}, {"Saldokontni", true}},
                {{"Ucet", "221"}, {"Nazev", "Banka"}, {"TypUctu", "A"}},
                {{"Ucet", "602"}, {"Nazev", "Tržby"}, {"TypUctu", "V"}},
                {{"Ucet", "701"}, {"Nazev", "Počáteční účet"}, {"TypUctu", "P"}}});
        // With a single partner and a single flagged account, grouping by account and by partner
        // gives the same groups, so one expected list serves both routines.
        ZapisL("LADRESY.DB", {{{"Firma", "ABC"}, {"Nazev", "Alfa s.r.o."}}});
    }
    // A journal row of partner ABC: the invoice side (debit 311) or the payment (credit 311).
    TPole Radek(const char *doklad, QVariant datum, bool faktura, const char *parZnak, double celkem,
                const char *druh = "") {
        // The flag faktura picks the accounts: true gives debit 311 and credit 602, false gives
        // debit 221 and credit 311. Either way one side falls on 311, so a row yields one item
        // with its amount in debit or credit.
        return TPole{{"DoklRada", "X"},
                     {"DoklCislo", doklad},
                     {"Doklad", doklad},
                     {"Klic", ++m_klic},
                     {"KdyUcPripad", datum},
                     {"UcetMD", faktura ? "311" : "221"},
                     {"UcetD", faktura ? "602" : "311"},
                     {"ParZnak", parZnak},
                     {"Firma", "ABC"},
                     {"Celkem", celkem},
                     {"Druh", druh}};
    }
    // An opening item has one account, a side and an amount instead of a debit and a credit
    // account. Side "M" comes out as debit, so an amount of 300 is listed as "P|PS1|300|0". Its
    // series, number and key are fixed, and no case here uses more than one such row.
    static TPole Pocatecni(const char *parZnak, QVariant datum, double castka) {
        return TPole{{"DoklRada", "PS"},     {"DoklCislo", "1"},   {"Klic", 1},     {"Doklad", "PS1"},
                     {"KdyUcPripad", datum}, {"ParZnak", parZnak}, {"Ucet", "311"}, {"Strana", "M"},
                     {"Castka", castka},     {"Firma", "ABC"}};
    }
    // The open items, "mark|document|debit|credit", sorted.
    QStringList Otevrene(TReportProc routine, const char *zdroj,
                         const std::function<void(TrppInfo &)> &nastav) {
        // The range starts on 1 March, so an opening item of 1 January lies before it. The case's
        // own settings are applied last and can therefore override the dates or add a condition.
        EXPECT_TRUE(SpustS(routine, QLatin1String(zdroj), [&](TrppInfo &i) {
            i.DatumOd = TDateTime::fromDate(QDate(2024, 3, 1));
            i.DatumDo = TDateTime::fromDate(QDate(2024, 12, 31));
            nastav(i);
        }));
        QStringList radky = Radky(info.DataSet, {"ParZnak", "Doklad", "CelkemMD", "CelkemD"});
        radky.sort();
        return radky;
    }
    int m_klic = 0;
};

TEST_F(OpenItemCasesTest, WhichItemsStayOpen) {
    // The ledgers' range is of the journal's rows unless the definition names another table.
    const auto beze = [this](TrppInfo &i) { i.Report->MarkedSource = c->taDenik; };
    // With this source the opening item of 1 January is expected to be missing, while the same
    // item is listed when the range belongs to the journal.
    const auto jinyZdroj = [this](TrppInfo &i) { i.Report->MarkedSource = l->taAdresy; };
    const auto oznacene = [this](TrppInfo &i) {
        i.Report->MarkedSource = c->taDenik;
        // FV1 and FV2 are both unpaid and within the dates, so the condition in RangeSql is what
        // leaves FV2 alone in the expected list.
        i.RangeKind = 2;
        i.RangeSql = QStringLiteral("(Doklad = 'FV2')");
    };
    // The rows in denik go to CDENIK and those in pocatecni to CPSSALDO; nastav adjusts the run,
    // and otevrene is expected from both routines. A payment of 999.9995 against 1000 leaves
    // 0.0005, below 0.001, and the group is settled; 999.99 leaves 0.01, and both of its rows are
    // listed.
    const struct {
        const char *nazev;
        std::vector<TPole> denik, pocatecni;
        std::function<void(TrppInfo &)> nastav;
        QStringList otevrene;
    } cases[] = {
        {"paid in full",
         {Radek("FV1", D(4, 1), true, "A", 1000), Radek("BV1", D(5, 1), false, "A", 1000)},
         {},
         beze,
         {}},
        {"paid within 0.001",
         {Radek("FV1", D(4, 1), true, "A", 1000), Radek("BV1", D(5, 1), false, "A", 999.9995)},
         {},
         beze,
         {}},
        {"paid but for 0.01",
         {Radek("FV1", D(4, 1), true, "A", 1000), Radek("BV1", D(5, 1), false, "A", 999.99)},
         {},
         beze,
         {"A|BV1|0|999.99", "A|FV1|1000|0"}},
        {"blank marks pair",
         {Radek("FV1", D(4, 1), true, "", 700), Radek("BV1", D(5, 1), false, "", 700)},
         {},
         beze,
         {}},
        {"opening item after the end", {}, {Pocatecni("P", QDate(2025, 1, 5), 70)}, beze, {}},
        {"opening item before the start, journal's range",
         {},
         {Pocatecni("P", D(1, 1), 300)},
         beze,
         {"P|PS1|300|0"}},
        {"opening item before the start, another range", {}, {Pocatecni("P", D(1, 1), 300)}, jinyZdroj, {}},
        {"opening-kind journal row", {Radek("PS9", D(4, 1), true, "Z", 50, "PS")}, {}, beze, {}},
        {"marked journal rows",
         {Radek("FV1", D(4, 1), true, "A", 1000), Radek("FV2", D(4, 2), true, "B", 500)},
         {},
         oznacene,
         {"B|FV2|500|0"}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.nazev);
        m_klic = 0;
        // Both tables are emptied first, as the unit lives through the whole loop and rows of an
        // earlier case would otherwise join the groups of this one.
        for (const char *tabulka : {"CDENIK.DB", "CPSSALDO.DB"}) {
            TTable t;
            t.SetDatabaseName(unit + QStringLiteral("/CDATA/S"));
            t.SetTableName(QLatin1String(tabulka));
            t.EmptyTable();
        }
        for (const TPole &r : k.denik)
            Zapis(QStringLiteral("/CDATA/S"), "CDENIK.DB", {r});
        for (const TPole &r : k.pocatecni)
            Zapis(QStringLiteral("/CDATA/S"), "CPSSALDO.DB", {r});
        // The rows were written through other table objects, so tables the data module already has
        // open must be refreshed to see them. A closed table is skipped, since it reads the
        // current rows when it is opened.
        for (TTable *table : {static_cast<TTable *>(c->taDenik), static_cast<TTable *>(c->taPSSaldo)})
            if (table->Active())
                table->Refresh();
        EXPECT_EQ(Otevrene(&SaldokontoPodleUctu, "SldNU", k.nastav), k.otevrene) << "by account";
        EXPECT_EQ(Otevrene(&SaldokontoPodleFirem, "SldNF", k.nastav), k.otevrene) << "by partner";
    }
}

// A Storno in the journal's pass keeps what was written and skips the opening items; a cancelled
// recalculation of the account states gives no report.
TEST_F(OpenItemCasesTest, StornoAndCancelledRecalculation) {
    // All three invoices are unpaid, so a complete run would list three journal items and the
    // opening item as well. That makes a shortened result easy to tell from a full one.
    ZapisC("CDENIK.DB", {Radek("FV1", D(4, 1), true, "A", 1000), Radek("FV2", D(4, 2), true, "B", 500),
                         Radek("FV3", D(4, 3), true, "C", 200)});
    ZapisC("CPSSALDO.DB", {Pocatecni("P", D(1, 1), 300)});
    stornoAt = 1;
    // The answer to the message box has to be queued before the run, because the box comes up
    // while the report is being prepared.
    m_boxes.push(IDOK);
    const QStringList otevrene =
        Otevrene(&SaldokontoPodleUctu, "SldNU", [this](TrppInfo &i) { i.Report->MarkedSource = c->taDenik; });
    EXPECT_EQ(m_boxes.texts(), QStringList{QStringLiteral("Byla přerušena příprava dat")});
    EXPECT_EQ(progressShown, 1) << "no pass over the opening items";
    EXPECT_FALSE(otevrene.contains(QStringLiteral("P|PS1|300|0")));
    // Fewer than three items shows that the pass did stop early. The exact number is left open.
    EXPECT_LT(otevrene.size(), 3);

    // The stop is switched off and the counter cleared, so the zero checked below shows that
    // neither routine began a pass once the recalculation was cancelled.
    stornoAt = 0;
    progressShown = 0;
    cancelStates = true;
    EXPECT_FALSE(Spust(&SaldokontoPodleUctu, QStringLiteral("SldNU")));
    EXPECT_FALSE(Spust(&SaldokontoPodleFirem, QStringLiteral("SldNF")));
    EXPECT_EQ(progressShown, 0);
    // The one text is still that of the first run, so the cancelled recalculation added no message
    // of its own.
    EXPECT_EQ(m_boxes.texts().size(), 1);
}

} // namespace
