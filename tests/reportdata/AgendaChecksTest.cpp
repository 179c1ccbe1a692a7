// The check reports of the document agendas over a small household unit: the gaps in the
// numbers of a series picked among those of the agenda, and the documents not yet posted.

#include "ReportDataFixture.h"

#include "reportdata/AgendaChecks.h"

namespace {

// Fixture for the check reports. SetUp writes only the series; each test writes the documents it
// needs with the builders Doklad and PZ, runs a routine through Spust and compares the rows in
// info.DataSet. The members volba and volby stand in for the dialog that picks a series: the
// answer to give, and the choices that were offered.
class AgendaChecksTest : public ReportDataTest {
protected:
    void SetUp() override {
        // A household without double-entry books, which decides how several journal rows of one
        // document are judged. It has to be set before the base set-up.
        typ = QStringLiteral("H");
        ReportDataTest::SetUp();
        // Stops when the base set-up has failed, since returning from it does not end this
        // function.
        if (HasFatalFailure())
            return;
        // Cash and the receivables get two series each, so that the choice has something to tell
        // apart. The offers expected below also hold P, ID and FAV, which are there without these
        // rows.
        ZapisL("LDOKLADY.DB", {Rada("PO", "P"), Rada("PX", "P"), Rada("BA", "B"), Rada("PP", "PP"),
                               Rada("UO", "UO"), Rada("PZ", "PZ"), Rada("PF", "PF")});
    }
    // The name is left empty, which is why the offers read "PO - " with nothing after the dash.
    static TPole Rada(const char *rada, const char *agenda) {
        return TPole{{"Rada", rada}, {"Nazev", ""}, {"Agenda", agenda}, {"Mena", "CZK"}};
    }
    // A document; the posting state only for the tables that keep one.
    static TPole Doklad(const char *rada, const char *cislo, const char *uctovano = "",
                        QVariant datum = QVariant(), const char *datumPole = "KdyUcPripad") {
        // Starts with the key and the designation made of series and number; the other fields are
        // added only when given.
        TPole p{{"DoklRada", rada},
                {"DoklCislo", cislo},
                {"Doklad", QString::fromLatin1(rada) + QLatin1String(cislo)}};
        // An empty state means that the field is not written at all, as for statements and orders,
        // whose tables have no such field.
        if (*uctovano)
            p["Uctovano"] = uctovano;
        // A default QVariant is invalid and leaves the date out. Statements pass "KdyVystaveno" as
        // the name of the field.
        if (datum.isValid())
            p[QLatin1String(datumPole)] = datum;
        return p;
    }
    // The receivables keep series, number and designation under other names (DoklSRada,
    // DoklSCislo, DokladS), so they need a builder of their own. The default is a posted document
    // with a blank type.
    static TPole PZ(const char *rada, const char *cislo, const char *uctovano = "A",
                    const char *typDokladu = "", QVariant datum = QVariant()) {
        TPole p{{"DoklSRada", rada},
                {"DoklSCislo", cislo},
                {"DokladS", QString::fromLatin1(rada) + QLatin1String(cislo)},
                {"Uctovano", uctovano},
                {"TypDokladu", typDokladu}};
        if (datum.isValid())
            p["KdyUcPripad"] = datum;
        return p;
    }
};

// Per agenda: the series offered, the gaps of the chosen one, and the series line of the caption;
// a series with every number has no row; no choice, no report.
TEST_F(AgendaChecksTest, GapsInTheNumbersOfTheAgendasSeries) {
    // PO has 1 and 4, so its gap is "2 až 3"; PX has 1 and 2 and no gap.
    ZapisC("CPOKL.DB",
           {Doklad("PO", "0001"), Doklad("PO", "0004"), Doklad("PX", "0001"), Doklad("PX", "0002")});
    ZapisC("CBANKA.DB", {Doklad("BA", "0001"), Doklad("BA", "0003")});
    // The series starts at 2, and only "3 až 4" is expected: numbers missing before the first
    // document are not a gap.
    ZapisC("CINTDOKL.DB", {Doklad("ID", "0002"), Doklad("ID", "0005")});
    ZapisC("CPREPR.DB", {Doklad("PP", "0001"), Doklad("PP", "0003")});
    ZapisC("CUZAVOP.DB", {Doklad("UO", "0001"), Doklad("UO", "0003")});
    // PZ has a gap too, from 2 to 5. It must not show, because PF is the series chosen.
    ZapisC("CPZ.DB", {PZ("PF", "0001"), PZ("PF", "0003"), PZ("PZ", "0001"), PZ("PZ", "0006")});
    const struct {
        const char *popis;
        TReportProc routine;
        // The series to choose.
        const char *rada;
        // All series the dialog has to offer for the agenda, in order, as "series - name".
        QStringList nabidka;
        // The expected gaps: a single number, or the two ends joined by "až".
        QStringList mezery;
    } cases[] = {
        {"cash", &MezeryPokladna, "PO", {"P - ", "PO - ", "PX - "}, {"2 až 3"}},
        {"cash, no gap", &MezeryPokladna, "PX", {"P - ", "PO - ", "PX - "}, {}},
        {"bank", &MezeryBanka, "BA", {"BA - "}, {"2"}},
        {"internal documents", &MezeryIntDokl, "ID", {"ID - "}, {"3 až 4"}},
        {"payment orders", &MezeryPrevPrik, "PP", {"PP - "}, {"2"}},
        {"closing operations", &MezeryUzavOp, "UO", {"UO - "}, {"2"}},
        {"receivables and payables", &MezeryPZ, "PF", {"FAV - ", "PF - ", "PZ - "}, {"2"}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.popis);
        // The answer has to be in place before the routine runs, since the choice is made during
        // the run.
        volba = QLatin1String(k.rada);
        // Emptied so that the comparison sees only the offers of this case.
        volby.clear();
        ASSERT_TRUE(Spust(k.routine, QStringLiteral("quMezery")));
        EXPECT_EQ(volby, k.nabidka);
        QStringList mezery;
        // Only the range is compared; the message is read with it and cut off.
        for (const QString &radek : Radky(info.DataSet, {"Rozmezi", "Msg"}))
            mezery << radek.section(u'|', 0, 0);
        EXPECT_EQ(mezery, k.mezery);
        // The caption gains a line with the series and its name. As the name is empty, the line
        // ends in a space.
        EXPECT_EQ(info.Selection, QStringLiteral("Všechny záznamy\r\nDokladová řada ") + k.rada + u' ');
    }
    // An empty answer means that nothing was chosen. The routine must then return false and leave
    // no data set behind.
    volba.clear();
    EXPECT_FALSE(Spust(&MezeryPokladna, QStringLiteral("quMezery")));
    EXPECT_EQ(info.DataSet, nullptr);
}

// Only documents whose posting state is "N", in series and date order; receivables and payables
// of the types "P" and "Z" stay out, a blank type counts.
TEST_F(AgendaChecksTest, DocumentsNotYetPosted) {
    // Two documents have the state "N": PO0003 of 1 March comes before PO0001 of 5 March, so the
    // date decides within the series and not the number. The states "A" and "R" stay out.
    ZapisC("CPOKL.DB", {Doklad("PO", "0001", "N", D(3, 5)), Doklad("PO", "0002", "A", D(3, 2)),
                        Doklad("PO", "0003", "N", D(3, 1)), Doklad("PO", "0004", "R", D(3, 1))});
    // The statements supply the dates for their items: 0002 is the earlier one, so its item B2 is
    // expected before B1a.
    ZapisC("CBANKA.DB", {Doklad("BA", "0001", "", D(3, 9), "KdyVystaveno"),
                         Doklad("BA", "0002", "", D(3, 5), "KdyVystaveno")});
    // For the bank the state is kept on the item, not on the statement. B1b is posted and drops
    // out while its neighbour B1a of the same statement stays.
    ZapisC("CBANKAP.DB",
           {{{"DoklRada", "BA"}, {"DoklCislo", "0001"}, {"Klic", 1}, {"DokladS", "B1a"}, {"Uctovano", "N"}},
            {{"DoklRada", "BA"}, {"DoklCislo", "0001"}, {"Klic", 2}, {"DokladS", "B1b"}, {"Uctovano", "A"}},
            {{"DoklRada", "BA"}, {"DoklCislo", "0002"}, {"Klic", 1}, {"DokladS", "B2"}, {"Uctovano", "N"}}});
    ZapisC("CINTDOKL.DB", {Doklad("ID", "0001", "N", D(3, 1)), Doklad("ID", "0002", "M", D(3, 2))});
    // Four documents are "N", and the types "P" and "Z" remove two of them. The blank type and "F"
    // remain, PZ0001 and PZ0003.
    ZapisC("CPZ.DB", {PZ("PZ", "0001", "N", "", D(3, 1)), PZ("PZ", "0002", "N", "P", D(3, 2)),
                      PZ("PZ", "0003", "N", "F", D(3, 3)), PZ("PZ", "0004", "A", "", D(3, 4)),
                      PZ("PZ", "0005", "N", "Z", D(3, 5))});
    const struct {
        const char *popis;
        TReportProc routine;
        // Field that identifies a row. Bank items and receivables are told apart by DokladS, the
        // others by Doklad.
        const char *pole;
        QStringList radky;
    } cases[] = {
        {"cash", &NezauctovanePokladna, "Doklad", {"PO0003", "PO0001"}},
        {"bank items", &NezauctovaneBanka, "DokladS", {"B2", "B1a"}},
        {"internal documents", &NezauctovaneIntDokl, "Doklad", {"ID0001"}},
        {"receivables and payables", &NezauctovanePZ, "DokladS", {"PZ0001", "PZ0003"}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.popis);
        ASSERT_TRUE(Spust(k.routine, QStringLiteral("quNezauctovane")));
        // Compared without sorting, as the order of the rows is part of the check.
        EXPECT_EQ(Radky(info.DataSet, {QLatin1String(k.pole)}), k.radky);
        EXPECT_EQ(run.AfterLoadedHook, &FillLogoAndLabels);
    }
}

// Every record of the agenda's tables is checked, items of statements and orders too (with the
// zero date and the designation from series and number); each error line is a "Ch" row, each
// warning a "V" row; the tables get back their filter and current record.
TEST_F(AgendaChecksTest, RecordChecksListErrorsAndWarningsOfEveryRecord) {
    // The documents are left incomplete on purpose: every field not written here that the check
    // requires gives one error line, and the missing amount gives the warning.
    ZapisC("CPOKL.DB", {Doklad("PO", "0001", "A", D(3, 5)), Doklad("PO", "0002", "A", D(3, 6))});
    ZapisC("CBANKA.DB", {Doklad("BA", "0001", "", D(3, 9), "KdyVystaveno")});
    // The item has neither a kind, a date, a direction nor an amount; these are the four rows
    // expected for the bank. The statement itself adds none.
    ZapisC("CBANKAP.DB", {{{"DoklRada", "BA"}, {"DoklCislo", "0001"}, {"Klic", 1}, {"Text", "Položka"}}});
    ZapisC("CINTDOKL.DB", {Doklad("ID", "0001", "A", D(3, 1))});
    ZapisC("CPREPR.DB", {Doklad("PP", "0001")});
    // An item with nothing but its key. BaUcet and KodBanky are therefore expected twice for
    // PP0001, once from the order and once from this item.
    ZapisC("CPREPRP.DB", {{{"DoklRada", "PP"}, {"DoklCislo", "0001"}, {"Klic", 1}}});
    ZapisC("CUZAVOP.DB", {Doklad("UO", "0001", "", D(3, 31))});
    ZapisC("CPZ.DB", {PZ("PZ", "0001", "A", "", D(3, 1))});
    // Tables that are already open are refreshed so that they show the rows just written; closed
    // ones are passed over. The casts give the list one common element type, which the loop needs.
    for (TTable *t : {static_cast<TTable *>(c->taPokladna), static_cast<TTable *>(c->taBanka),
                      static_cast<TTable *>(c->taBankaP), static_cast<TTable *>(c->taIntDokl),
                      static_cast<TTable *>(c->taPrevPrik), static_cast<TTable *>(c->taPrevPrikP),
                      static_cast<TTable *>(c->taPZ)})
        if (t->Active())
            t->Refresh();
    // The filter leaves only PO0002 visible and makes it the current record. The cash check is
    // still expected to list PO0001, so it has to work past the filter and then put it back.
    c->taPokladna->SetFilter(QStringLiteral("DoklCislo = '0002'"));
    c->taPokladna->SetFiltered(true);
    c->taPokladna->First();
    const struct {
        const char *popis;
        TReportProc routine;
        // Rows as "date|document|series|kind|message", grouped by record with errors before the
        // warning. 30.12.1899 is the zero of TDateTime and means that the date used is empty: for
        // cash this holds although KdyUcPripad is filled, as KdyVystaveno is not.
        QStringList radky;
    } cases[] = {
        {"cash",
         &KontrolaPokladna,
         {"30.12.1899|PO0001|PO|Ch|Nezadaná hodnota údaje KdyVystaveno. Údaj musí obsahovat nějakou hodnotu, "
          "zadejte ji.",
          "30.12.1899|PO0001|PO|Ch|Nezadaná hodnota údaje Druh. Údaj musí obsahovat nějakou hodnotu, zadejte "
          "ji.",
          "30.12.1899|PO0001|PO|Ch|Chybný způsob účtování  (seznam možných hodnot zobrazíte klávesou F12).",
          "30.12.1899|PO0001|PO|Ch|Chybný směr platby  (seznam možných hodnot zobrazíte klávesou F12).",
          "30.12.1899|PO0001|PO|V|Nulová častka.",
          "30.12.1899|PO0002|PO|Ch|Nezadaná hodnota údaje KdyVystaveno. Údaj musí obsahovat nějakou hodnotu, "
          "zadejte ji.",
          "30.12.1899|PO0002|PO|Ch|Nezadaná hodnota údaje Druh. Údaj musí obsahovat nějakou hodnotu, zadejte "
          "ji.",
          "30.12.1899|PO0002|PO|Ch|Chybný způsob účtování  (seznam možných hodnot zobrazíte klávesou F12).",
          "30.12.1899|PO0002|PO|Ch|Chybný směr platby  (seznam možných hodnot zobrazíte klávesou F12).",
          "30.12.1899|PO0002|PO|V|Nulová častka."}},
        {"bank: the item with the zero date",
         &KontrolaBanka,
         {"30.12.1899|BA0001|BA|Ch|Nezadaná hodnota údaje Druh. Údaj musí obsahovat nějakou hodnotu, zadejte "
          "ji.",
          "30.12.1899|BA0001|BA|Ch|Nezadaná hodnota údaje KdyUcPripad. Údaj musí obsahovat nějakou hodnotu, "
          "zadejte ji.",
          "30.12.1899|BA0001|BA|Ch|Chybný směr platby  (seznam možných hodnot zobrazíte klávesou F12).",
          "30.12.1899|BA0001|BA|V|Nulová častka."}},
        {"internal documents",
         &KontrolaIntDokl,
         {"1.3.2024|ID0001|ID|Ch|Nezadaná hodnota údaje KdyVystaveno. Údaj musí obsahovat nějakou hodnotu, "
          "zadejte ji.",
          "1.3.2024|ID0001|ID|Ch|Nezadaná hodnota údaje Druh. Údaj musí obsahovat nějakou hodnotu, zadejte "
          "ji.",
          "1.3.2024|ID0001|ID|Ch|Chybný způsob účtování  (seznam možných hodnot zobrazíte klávesou F12).",
          "1.3.2024|ID0001|ID|V|Nulová častka."}},
        {"payment orders: the order, then its item",
         &KontrolaPrevPrik,
         {"30.12.1899|PP0001|PP|Ch|Nezadaná hodnota údaje Datum. Údaj musí obsahovat nějakou hodnotu, "
          "zadejte ji.",
          "30.12.1899|PP0001|PP|Ch|Nezadaná hodnota údaje DatumSpl. Údaj musí obsahovat nějakou hodnotu, "
          "zadejte ji.",
          "30.12.1899|PP0001|PP|Ch|Nezadaná hodnota údaje BaUcet. Údaj musí obsahovat nějakou hodnotu, "
          "zadejte ji.",
          "30.12.1899|PP0001|PP|Ch|Nezadaná hodnota údaje KodBanky. Údaj musí obsahovat nějakou hodnotu, "
          "zadejte ji.",
          "30.12.1899|PP0001|PP|Ch|Nezadaná hodnota údaje BaUcet. Údaj musí obsahovat nějakou hodnotu, "
          "zadejte ji.",
          "30.12.1899|PP0001|PP|Ch|Nezadaná hodnota údaje KodBanky. Údaj musí obsahovat nějakou hodnotu, "
          "zadejte ji.",
          "30.12.1899|PP0001|PP|Ch|Nezadaná hodnota údaje VarSym. Údaj musí obsahovat nějakou hodnotu, "
          "zadejte ji.",
          "30.12.1899|PP0001|PP|Ch|Nezadaná hodnota údaje KonSym. Údaj musí obsahovat nějakou hodnotu, "
          "zadejte ji.",
          "30.12.1899|PP0001|PP|V|Nulová nebo záporná častka."}},
        {"closing operations",
         &KontrolaUzavOp,
         {"31.3.2024|UO0001|UO|Ch|Nevyplněný údaj. Zadejte typ uzávěrkové operace nebo kód.",
          "31.3.2024|UO0001|UO|V|Nulová častka."}},
        {"receivables and payables",
         &KontrolaPZ,
         {"30.12.1899|PZ0001|PZ|Ch|Nezadaná hodnota údaje KdyVystaveno. Údaj musí obsahovat nějakou hodnotu, "
          "zadejte ji.",
          "30.12.1899|PZ0001|PZ|Ch|Nezadaná hodnota údaje DatumSpl. Údaj musí obsahovat nějakou hodnotu, "
          "zadejte ji.",
          "30.12.1899|PZ0001|PZ|Ch|Nezadaná hodnota údaje Druh. Údaj musí obsahovat nějakou hodnotu, zadejte "
          "ji.",
          "30.12.1899|PZ0001|PZ|Ch|Chybný směr platby  (seznam možných hodnot zobrazíte klávesou F12).",
          "30.12.1899|PZ0001|PZ|V|Nulová častka."}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.popis);
        ASSERT_TRUE(Spust(k.routine, QStringLiteral("quKontrola")));
        // The order of rows is compared too: record by record, and for payment orders the order
        // before its item.
        EXPECT_EQ(Radky(info.DataSet, {"Datum", "Doklad", "DoklRada", "TypChyby", "Chyba"}), k.radky);
    }
    // After all the checks the filter must be on again.
    EXPECT_TRUE(c->taPokladna->Filtered());
    // The current record must also be the one from before, not the last one the check visited.
    EXPECT_EQ(c->taPokladna->FieldByName(QStringLiteral("Doklad"))->AsString(), QStringLiteral("PO0002"));
}

// The posting check of one document: the validity of mode and state, then the decision by mode,
// state and the number of journal rows; several rows of a posted document are a fault only
// without double-entry books.
TEST(PostingCheckTest, FindingsByModeStateAndJournalRows) {
    // The four findings name the step that went wrong: deleting, posting, splitting or reversing
    // the posting. They are written out because the expected texts must match to the letter.
    const QString mazani = QStringLiteral("Chyba při mazání záznamu.");
    const QString zauctovani = QStringLiteral("Chyba při zaúčtování záznamu.");
    const QString rozuctovani = QStringLiteral("Chyba při rozúčtování záznamu.");
    const QString oductovani = QStringLiteral("Chyba při odúčtování záznamu.");
    // Each case is a mode, a state, the number of journal rows and whether the books are
    // double-entry. Traced for mode "A": posted with 0 rows is the deletion error, with 1 row
    // right, with 2 rows a posting error unless double-entry; not posted with 1 row is a posting
    // error, with 3 rows a splitting error.
    const struct {
        const char *zpusob;
        const char *uctovano;
        int radku;
        bool podvojne;
        // Empty where the document is right. An invalid mode or state gives its own message and
        // ends the check: "X" with "A" and 0 rows does not report the missing row as well. If both
        // are invalid, the mode comes first.
        QStringList chyby;
    } cases[] = {
        {"A", "A", 0, true, {mazani}},
        {"A", "A", 1, false, {}},
        {"A", "A", 2, false, {zauctovani}},
        {"A", "A", 2, true, {}},
        {"A", "N", 0, false, {}},
        {"A", "N", 1, true, {zauctovani}},
        {"A", "N", 3, true, {rozuctovani}},
        {"A", "R", 0, true, {mazani}},
        {"A", "M", 0, false, {mazani}},
        {"A", "M", 1, false, {}},
        {"N", "A", 0, true, {oductovani}},
        {"N", "A", 1, true, {}},
        {"N", "A", 2, true, {rozuctovani}},
        {"N", "N", 0, true, {}},
        {"N", "N", 1, false, {zauctovani}},
        {"N", "R", 0, true, {mazani}},
        {"P", "A", 0, false, {}},
        {"?", "N", 5, false, {}},
        {"X", "A", 0, false, {QStringLiteral("Chybný způsob účtování \"X\"")}},
        {"A", "", 0, false, {QStringLiteral("Chybné účtování \"\"")}},
        {"",
         "Q",
         0,
         true,
         {QStringLiteral("Chybný způsob účtování \"\""), QStringLiteral("Chybné účtování \"Q\"")}},
    };
    // Plain expectations without a stop, so all the failing combinations are listed; the text
    // appended to each names the combination.
    for (const auto &k : cases)
        EXPECT_EQ(ChybyZauctovani(QLatin1String(k.zpusob), QLatin1String(k.uctovano), k.radku, k.podvojne),
                  k.chyby)
            << k.zpusob << "/" << k.uctovano << " " << k.radku << (k.podvojne ? " double-entry" : "");
}

// Per agenda: clean documents give no row; a posted document without journal rows is reported
// by the posting part, one whose journal rows do not sum to its amount by the amount part (two
// rows summing to it within the tolerance are right), and a document with both faults twice.
TEST_F(AgendaChecksTest, PostingAndAmountCheckPerAgenda) {
    // Splits the designation after two characters, "PO0001" into "PO" and "0001", so it fits only
    // series of two letters.
    const auto denik = [](const char *doklad, int klic, double celkem) {
        const QString d = QLatin1String(doklad);
        return TPole{{"DoklRada", d.left(2)}, {"DoklCislo", d.mid(2)}, {"Doklad", d},
                     {"Klic", klic},          {"Poradi", klic},        {"Celkem", celkem}};
    };
    // A cash document of 1 March in mode "A" with an amount in crowns; the state and the amount
    // vary by case.
    const auto doklad = [](const char *cislo, const char *uctovano, double castka) {
        TPole p = Doklad("PO", cislo, uctovano, D(3, 1));
        p["ZpusobUctovani"] = "A";
        p["CastkaVlastni"] = castka;
        p["Text"] = "Nákup";
        return p;
    };
    // Clean: one journal row of the amount; two rows of 0.1 and 0.2 for 0.3 under a posting mode
    // the decision leaves alone.
    TPole rucne = doklad("0002", "A", 0.3);
    // Under "A" two journal rows would be a posting error in a household. Mode "P" is not judged
    // by the number of rows, so only the amount part is tested on this document.
    rucne["ZpusobUctovani"] = "P";
    ZapisC("CPOKL.DB", {doklad("0001", "A", 100), rucne});
    // In binary floating point 0.1 + 0.2 is not exactly 0.3, so an exact comparison would report
    // PO0002.
    ZapisC("CDENIK.DB", {denik("PO0001", 1, 100), denik("PO0002", 1, 0.1), denik("PO0002", 2, 0.2)});
    ASSERT_TRUE(Spust(&KontrolaZauctovaniPokladny, QStringLiteral("quKontrola")));
    EXPECT_EQ(Radky(info.DataSet, {"Doklad", "Chyba"}), QStringList());

    // These come in addition to the two right documents, which must still give no row in the cash
    // case. PO0003 has no journal row and is only a deletion error, PO0004 has 60 instead of 80,
    // and PO0005 is not posted but has a row, and of 10 instead of 70.
    ZapisC("CPOKL.DB", {doklad("0003", "A", 50), doklad("0004", "A", 80), doklad("0005", "N", 70)});
    ZapisC("CDENIK.DB", {denik("PO0004", 1, 60), denik("PO0005", 1, 10)});
    // The statement provides the date shown for its items, 2 March.
    ZapisC("CBANKA.DB", {Doklad("BA", "0001", "", D(3, 2), "KdyVystaveno")});
    // Builds an item of statement BA0001. The three items share one designation and differ only in
    // Klic.
    const auto polozka = [](int klic, const char *uctovano, double castka) {
        return TPole{{"DoklRada", "BA"},       {"DoklCislo", "0001"},   {"Klic", klic},
                     {"Text", "Platba"},       {"ZpusobUctovani", "A"}, {"Uctovano", uctovano},
                     {"CastkaVlastni", castka}};
    };
    ZapisC("CBANKAP.DB", {polozka(1, "A", 10), polozka(2, "A", 20), polozka(3, "A", 30)});
    // Here Klic is the link to the bank item. Item 1 matches with 10, item 2 has no row, and item
    // 3 has 25 instead of 30, so the rows must be matched per item and not per statement.
    ZapisC("CDENIK.DB",
           {{{"Doklad", "BA0001"}, {"DoklRada", "BA"}, {"DoklCislo", "0001"}, {"Klic", 1}, {"Celkem", 10}},
            {{"Doklad", "BA0001"}, {"DoklRada", "BA"}, {"DoklCislo", "0001"}, {"Klic", 3}, {"Celkem", 25}}});
    // State "R" in mode "N" without a journal row is a deletion error. The amount of 5 is not
    // reported as well, just as for PO0003.
    TPole id = Doklad("ID", "0001", "R", D(3, 3));
    id["ZpusobUctovani"] = "N";
    // Internal documents have their amount in Castka, not in CastkaVlastni as for cash.
    id["Castka"] = 5.0;
    ZapisC("CINTDOKL.DB", {id});
    TPole pz = PZ("PZ", "0001", "A", "F", D(3, 4));
    // "Z" is not a valid mode. The journal row of 40 equals the amount, so the message about the
    // mode remains the only one.
    pz["ZpusobUctovani"] = "Z";
    pz["CelkemVlastni"] = 40.0;
    ZapisC("CPZ.DB", {pz});
    ZapisC("CDENIK.DB", {denik("PZ0001", 1, 40)});
    // The finding of the amount part: the amount of the document differs from the sum of its
    // journal rows.
    const QString castka = QStringLiteral("Částka v prvotní evidenci neodpovídá částce v deníku");
    const struct {
        const char *popis;
        TReportProc routine;
        QStringList radky;
    } cases[] = {
        {"cash",
         &KontrolaZauctovaniPokladny,
         {"1.3.2024|PO0003|Nákup|50|Chyba při mazání záznamu.", "1.3.2024|PO0004|Nákup|80|" + castka,
          "1.3.2024|PO0005|Nákup|70|Chyba při zaúčtování záznamu.", "1.3.2024|PO0005|Nákup|70|" + castka}},
        {"bank items",
         &KontrolaZauctovaniBanky,
         {"2.3.2024|BA0001|Platba|20|Chyba při mazání záznamu.", "2.3.2024|BA0001|Platba|30|" + castka}},
        {"internal documents", &KontrolaZauctovaniIntDokl, {"3.3.2024|ID0001||5|Chyba při mazání záznamu."}},
        {"receivables and payables",
         &KontrolaZauctovaniPZ,
         {"4.3.2024|PZ0001||40|Chybný způsob účtování \"Z\""}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.popis);
        ASSERT_TRUE(Spust(k.routine, QStringLiteral("quKontrola")));
        QStringList radky = Radky(info.DataSet, {"Datum", "Doklad", "Text", "Castka", "Chyba"});
        // Sorted because the posting part and the amount part can both report one document; the
        // order between the two is not checked. The expected lists are written in sorted order.
        radky.sort();
        EXPECT_EQ(radky, k.radky);
        EXPECT_EQ(run.AfterLoadedHook, &FillLogoAndLabels);
    }
}

} // namespace
