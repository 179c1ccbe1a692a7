// The journal and ledger reports over a small double-entry unit: the account sides of the
// journal in the period, the journal with both accounts, the journal by account, the general
// ledger and the turnovers as master and detail, the balances, the totals and the closing and
// opening entries; a stop under the progress window and a cancelled recalculation.

#include "ReportDataFixture.h"

#include "lib/LibReportFunctions.h"
#include "platform/report/ReportPdf.h"
#include "reportdata/AccountingJournal.h"
#include "reports/ReportFunctionsSystem.h"
#include "reports/ReportOutput.h"

#include <QtCore/QProcess>

#include <algorithm>

namespace {

// Every test works on the same seven journal rows, so changing one row shifts the expected figures
// of many tests. Obdobi runs a report for February and March 2024.
class AccountingJournalTest : public ReportDataTest {
protected:
    void SetUp() override {
        ReportDataTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be checked
        // here before tables are written.
        if (HasFatalFailure())
            return;
        // Matches the Druh of the first journal row, which makes that row the opening entry.
        // Reports that separate opening entries depend on this pair.
        SetFirma("DruhPS", QStringLiteral("PS"));
        // Postings use the analytic account 211100 and never 211, so any figure on 211 must come
        // from aggregation. Account 999 has type O and is the only off-balance one.
        ZapisL("LROZVRH.DB", {Ucet("211", "Pokladna", "A"), Ucet("211100", "Pokladna Kč", "A"),
                              Ucet("311", "Odběratelé", "A"), Ucet("321", "Dodavatelé", "P"),
                              Ucet("501", "Spotřeba", "N"), Ucet("602", "Tržby", "V"),
                              Ucet("701", "Počáteční účet rozvažný", "P"), Ucet("999", "Podrozvaha", "O")});
        ZapisL("LTRIDY.DB", {{{"Trida", "2"}, {"Nazev", "Finanční účty"}},
                             {{"Trida", "3"}, {"Nazev", "Zúčtovací vztahy"}},
                             {{"Trida", "5"}, {"Nazev", "Náklady"}},
                             {{"Trida", "6"}, {"Nazev", "Výnosy"}},
                             {{"Trida", "7"}, {"Nazev", "Závěrkové účty"}}});
        ZapisL("LADRESY.DB", {{{"Firma", "ABC"}, {"Nazev", "Alfa s.r.o."}}});
        // Builds one journal row. The number is fixed at 1, so the series alone tells documents
        // apart: series FV gives document FV1. The key is raised for each row to keep it unique.
        const auto radek = [this](const char *rada, QVariant den, const char *druh, const char *md,
                                  const char *d, double celkem, const char *firma = "") {
            return TPole{{"DoklRada", rada},       {"DoklCislo", "1"},
                         {"Klic", ++m_journalKey}, {"Doklad", QString::fromLatin1(rada) + u'1'},
                         {"KdyUcPripad", den},     {"Druh", druh},
                         {"UcetMD", md},           {"UcetD", d},
                         {"Celkem", celkem},       {"Firma", firma},
                         {"Text", "Řádek"}};
        };
        // The rows cover the edge cases: J lies before the period, X has only a debit account, E
        // has no account at all, and only FV names a company.
        ZapisC("CDENIK.DB",
               {radek("PS", D(2, 1), "PS", "211100", "701", 1000),
                radek("J", D(1, 15), "", "501", "211100", 30),
                radek("FV", D(2, 10), "", "311", "602", 500, "ABC"),
                radek("BV", D(3, 5), "", "211100", "311", 500), radek("FP", D(3, 20), "", "501", "321", 200),
                radek("X", D(3, 25), "", "999", "", 70), radek("E", D(3, 26), "", "", "", 10)});
    }
    bool Obdobi(TReportProc routine, const char *zdroj) {
        return Spust(routine, QLatin1String(zdroj), TDateTime::fromDate(QDate(2024, 2, 1)),
                     TDateTime::fromDate(QDate(2024, 3, 31)));
    }
    // Takes the list by value, so the caller's list keeps its order.
    static QStringList Serazene(QStringList rows) {
        rows.sort();
        return rows;
    }
};

TEST_F(AccountingJournalTest, JournalListsEachAccountSideOfTheRowsOfThePeriod) {
    ASSERT_TRUE(Obdobi(&UcetniDenikStrany, "quDenik"));
    const QStringList rows = Radky(info.DataSet, {"KdyUcPripad", "Doklad", "Ucet", "ProtiUcet", "TypUctu",
                                                  "CelkemMD", "CelkemD", "Nazev"});
    // PS, FV, BV and FP give two rows each and X gives one, nine in all. E has no side to list and
    // J is out of the period. Both lists are sorted because the order is checked separately below.
    EXPECT_EQ(Serazene(rows),
              Serazene({"10.2.2024|FV1|311|602|A|500|0|Alfa s.r.o.",
                        "10.2.2024|FV1|602|311|V|0|500|Alfa s.r.o.", "5.3.2024|BV1|211100|311|A|500|0|",
                        "5.3.2024|BV1|311|211100|A|0|500|", "20.3.2024|FP1|501|321|N|200|0|",
                        "20.3.2024|FP1|321|501|P|0|200|", "25.3.2024|X1|999||O|70|0|",
                        "1.2.2024|PS1|211100|701|A|1000|0|", "1.2.2024|PS1|701|211100|P|0|1000|"}));
    // in the order of date, series and number
    QStringList dates;
    // Dates are compared in ISO form, where text order equals date order. As displayed, 20.3.2024
    // would sort before 5.3.2024.
    for (info.DataSet->First(); !info.DataSet->Eof(); info.DataSet->Next())
        dates << info.DataSet->FieldByName(QStringLiteral("KdyUcPripad"))
                     ->AsDateTime()
                     .toDate()
                     .toString(Qt::ISODate);
    EXPECT_TRUE(std::is_sorted(dates.begin(), dates.end()));
    EXPECT_EQ(AuxDataSource().DataSet(), info.DataSet);
    EXPECT_TRUE(info.DataSetNames.contains(QStringLiteral("quDenik")));
}

TEST_F(AccountingJournalTest, JournalWithBothAccountsKeepsEveryRow) {
    ASSERT_TRUE(Obdobi(&UcetniDenikUcty, "quDenik"));
    // Here a journal row stays one row, so E1 appears even without accounts, and X1 has an empty
    // credit type. The list is not sorted first, so the date order is checked too.
    EXPECT_EQ(Radky(info.DataSet, {"Doklad", "UcetMD", "UcetD", "TypUctuMD", "TypUctuD", "Celkem"}),
              (QStringList{"PS1|211100|701|A|P|1000", "FV1|311|602|A|V|500", "BV1|211100|311|A|A|500",
                           "FP1|501|321|N|P|200", "X1|999||O||70", "E1|||||10"}));
}

TEST_F(AccountingJournalTest, JournalByAccountOrdersByAccountWithTheMonth) {
    ASSERT_TRUE(Obdobi(&DenikPodleUctu, "quDenik"));
    EXPECT_EQ(
        Radky(info.DataSet, {"Ucet", "MesRok", "Doklad", "CelkemMD", "CelkemD"}),
        (QStringList{"211100|1.2.2024|PS1|1000|0", "211100|1.3.2024|BV1|500|0", "311|1.2.2024|FV1|500|0",
                     "311|1.3.2024|BV1|0|500", "321|1.3.2024|FP1|0|200", "501|1.3.2024|FP1|200|0",
                     "602|1.2.2024|FV1|0|500", "701|1.2.2024|PS1|0|1000", "999|1.3.2024|X1|70|0"}));
}

// Synthetic accounts with a state; their rows of the period without the opening entries,
// aggregated to the synthetic account with its name and class.
TEST_F(AccountingJournalTest, GeneralLedgerIsSyntheticAccountsWithTheirRows) {
    ASSERT_TRUE(Obdobi(&HlavniKniha, "quHlKniha"));
    // The master is reached through the shared data source, while info.DataSet is the detail. The
    // turnovers use the same arrangement.
    TDataSet *master = AuxDataSource().DataSet();
    ASSERT_TRUE(master);
    EXPECT_EQ(master->objectName(), QStringLiteral("quHlKnihaH"));
    EXPECT_EQ(info.DataSet->objectName(), QStringLiteral("quHlKniha"));
    EXPECT_EQ(AuxDetailDataSource().DataSet(), info.DataSet);
    EXPECT_TRUE(info.DataSetNames.contains(QStringLiteral("quHlKnihaH")));
    EXPECT_TRUE(info.DataSetNames.contains(QStringLiteral("quHlKniha")));
    EXPECT_EQ(
        MasterDetail(master, {"Ucet"}, info.DataSet,
                     {"Ucet", "MesRok", "Nazev", "TypUctuRV", "CelkemMD", "CelkemD", "NazevTridy"}),
        (QStringList{"211: 211|1.3.2024|Pokladna|R|500|0|Finanční účty",
                     "311: 311|1.2.2024|Odběratelé|R|500|0|Zúčtovací vztahy; 311|1.3.2024|Odběratelé|R|0|500|"
                     "Zúčtovací vztahy",
                     "321: 321|1.3.2024|Dodavatelé|R|0|200|Zúčtovací vztahy",
                     "501: 501|1.3.2024|Spotřeba|V|200|0|Náklady", "602: 602|1.2.2024|Tržby|V|0|500|Výnosy",
                     "701: "}));
}

// Accounts with their movements; the opening entries count in the opening columns.
TEST_F(AccountingJournalTest, TurnoversGiveAccountsAndTheirMovements) {
    ASSERT_TRUE(Obdobi(&ObratyUctu, "quObraty"));
    TDataSet *master = AuxDataSource().DataSet();
    ASSERT_TRUE(master);
    EXPECT_EQ(master->objectName(), QStringLiteral("quObraty"));
    EXPECT_EQ(info.DataSet->objectName(), QStringLiteral("quObratyP"));
    EXPECT_EQ(
        MasterDetail(master, {"Ucet", "TypUctuRV", "PSMD", "PSD", "ObratMD", "ObratD"}, info.DataSet,
                     {"Doklad", "ProtiUcet", "PSUctuMD", "PSUctuD", "CelkemMD", "CelkemD"}),
        (QStringList{"211|R|1000|30|500|0: ", "211100|R|1000|30|500|0: PS1|701|1000|0|0|0; BV1|311|0|0|500|0",
                     "311|R|0|0|500|500: FV1|602|0|0|500|0; BV1|211100|0|0|0|500",
                     "321|R|0|0|0|200: FP1|501|0|0|0|200", "701|R|0|1000|0|0: PS1|211100|0|1000|0|0",
                     "501|V|30|0|200|0: FP1|321|0|0|200|0", "602|V|0|0|0|500: FV1|311|0|0|0|500"}));
    // the further tables of the run lie in the work folder under names of their own
    const QStringList tables = QDir(GetWrkDir()).entryList({QStringLiteral("_*.DB")}, QDir::Files);
    EXPECT_TRUE(
        std::any_of(tables.begin(), tables.end(), [](const QString &n) { return n.endsWith(u"m.DB"); }));
    EXPECT_TRUE(
        std::any_of(tables.begin(), tables.end(), [](const QString &n) { return n.endsWith(u"u.DB"); }));
}

TEST_F(AccountingJournalTest, BalancesOfOrdinaryAndOffBalanceAccounts) {
    // The two routines split the accounts by type: 999 appears only in the second. The analytic
    // 211100 is in neither list, as the balances are given per synthetic account.
    const struct {
        TReportProc routine;
        QStringList ucty;
    } cases[] = {
        {&ZustatkyUctu, {"211", "311", "321", "501", "602", "701"}},
        {&ZustatkyPodrozvahovychUctu, {"999"}},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(Obdobi(c.routine, "quZustatky"));
        QStringList ucty = Radky(info.DataSet, {"Ucet"});
        ucty.sort();
        EXPECT_EQ(ucty, c.ucty);
    }
}

TEST_F(AccountingJournalTest, TotalsOfTurnoversResultAndBalanceSheet) {
    ASSERT_TRUE(Obdobi(&SouctyObratu, "quSoucty"));
    // Opening entries and the January row count here. Debits are 1000+30+500+500+200+70 = 2300;
    // credits lack the 70 of X, giving 2230. The result takes 501 with 30+200 = 230 and 602 with
    // 500. The balance sheet has 1500+500 = 2000 against 30+500+200+1000 = 1730. The 70 on account
    // 999 is in the turnover alone, and E is in none.
    EXPECT_EQ(Radky(info.DataSet, {"ObrMD", "ObrD", "VyslMD", "VyslD", "RozvMD", "RozvD"}),
              QStringList{"2300|2230|230|500|2000|1730"});
}

TEST_F(AccountingJournalTest, ClosingAndOpeningEntriesBySource) {
    SetFirma("UcetKonecnyRozvazny", QStringLiteral("702"));
    SetFirma("UcetZiskuAZtrat", QStringLiteral("710"));
    SetFirma("UcetPocatecniRozvazny", QStringLiteral("701"));
    // All amounts are equal, so the rows differ only in their accounts and their order number.
    const auto zo = [](int poradi, const char *md, const char *d) {
        return TPole{{"Poradi", poradi}, {"UcetMD", md}, {"UcetD", d}, {"Celkem", 1.0}};
    };
    // Stored out of order, so the expected lists also prove sorting by Poradi. Rows with 702 or
    // 710 are closing entries, and the row with 701 is the opening one.
    ZapisC("CDENIKZO.DB",
           {zo(4, "501", "710"), zo(1, "702", "211100"), zo(3, "211100", "701"), zo(2, "710", "602")});
    const struct {
        const char *zdroj;
        QStringList poradi;
    } cases[] = {{"UZZavU", {"1", "2", "4"}}, {"UZOtevU", {"3"}}, {"UZVse", {"1", "2", "3", "4"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.zdroj);
        ASSERT_TRUE(Spust(&ZaverecneAPocatecniZapisy, QLatin1String(c.zdroj)));
        EXPECT_EQ(Radky(info.DataSet, {"Poradi"}), c.poradi);
    }
}

// A stop keeps the whole source rows written before it; the turnovers then have no accounts.
TEST_F(AccountingJournalTest, StopKeepsWholeRowsAndTheTurnoversSkipTheAccounts) {
    // Stops the preparation after one source row. The result still has two rows, the debit and the
    // credit side of BV1, so a stop does not split an entry. The routine returns true and reports
    // the interruption.
    stornoAt = 1;
    m_boxes.push(IDOK);
    ASSERT_TRUE(Spust(&UcetniDenikStrany, QStringLiteral("quDenik")));
    EXPECT_EQ(m_boxes.texts(), QStringList{QStringLiteral("Byla přerušena příprava dat")});
    EXPECT_EQ(Serazene(Radky(info.DataSet, {"Doklad", "Ucet", "CelkemMD", "CelkemD"})),
              (QStringList{"BV1|211100|500|0", "BV1|311|0|500"}));

    // Cleared because the journal run above has already counted its window; the turnovers must
    // show exactly one.
    progressShown = 0;
    m_boxes.push(IDOK);
    ASSERT_TRUE(Spust(&ObratyUctu, QStringLiteral("quObraty")));
    EXPECT_EQ(progressShown, 1);
    // The run counts as successful, so the master data set exists but is empty.
    EXPECT_EQ(AuxDataSource().DataSet()->RecordCount(), 0);
}

// Every work table of the journal reports is written in one commit, however many rows it gets.
TEST_F(AccountingJournalTest, WorkTablesAreWrittenInOneCommit) {
    OcekavejJedenCommit({{&UcetniDenikStrany, "quDenik"},
                         {&HlavniKniha, "quHlKniha"},
                         {&ObratyUctu, "quObraty"},
                         {&UcetniDenikUcty, "quDenik"},
                         {&DenikPodleUctu, "quDenik"}});
}

// A cancelled recalculation of the account states gives no report and no message.
TEST_F(AccountingJournalTest, CancelledAccountStatesStopTheRun) {
    // Unlike a stop under the progress window, which returns true with a message, this makes each
    // routine return false. No answer is queued, and the box list is checked once after all eight
    // runs.
    cancelStates = true;
    for (TReportProc routine : {&UcetniDenikStrany, &HlavniKniha, &ObratyUctu, &UcetniDenikUcty,
                                &DenikPodleUctu, &ZustatkyUctu, &ZustatkyPodrozvahovychUctu, &SouctyObratu})
        EXPECT_FALSE(Spust(routine, QStringLiteral("quStavy")));
    EXPECT_TRUE(m_boxes.texts().isEmpty());
}

// The shipped journal by account sides, previewed through the report run for a period: its
// pages, written as PDF, read back.
TEST_F(AccountingJournalTest, ShippedJournalPreviewsTheSidesOfThePeriod) {
    RegisterLibReportFunctions();
    RegisterSystemReportFunctions();
    TReportRec *rec = nullptr;
    // Looks the report up by its displayed name, so renaming it leaves rec null and ends the test
    // at the assertion. The group keeps ownership of the record.
    for (const auto &r : ReportGroups()->FindGroup(QStringLiteral("Denik"))->Definitions())
        if (r->GetNazev() == QStringLiteral("Účetní deník po stranách účtů"))
            rec = r.get();
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->ReportType(), 2430);
    EXPECT_TRUE(rec->IsListed());
    // The same period as in Obdobi, but given as text in the way the report run takes it.
    RunReport(*rec, {0, QString(), 1, QStringLiteral("1.2.2024"), QStringLiteral("31.3.2024"), 0});
    ASSERT_FALSE(m_previews->shown.empty());
    const QString pdf = Root(QStringLiteral("denik.pdf"));
    SaveReportPdf(m_previews->shown.back()->Pages(), QStringLiteral("Účetní deník"), pdf);
    QProcess process;
    // Needs the external program pdftotext on the path; without it waitForFinished returns false
    // and the test fails. The -layout option keeps the columns in place, and the final dash sends
    // the text to standard output.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(process.waitForFinished(60000));
    // Non-breaking spaces become plain ones; otherwise a total such as 2 270,00 would not be found
    // if its thousands were parted by one.
    const QString text = QString::fromUtf8(process.readAllStandardOutput()).replace(QChar(0xA0), u' ');
    // The totals cover the period only: debits 1000+500+500+200+70 = 2270, and credits the same
    // without the 70 of X, 2200.
    for (const char *t : {"Účetní deník", "Období 1.2.2024 až 31.3.2024", "Protiúčet", "Má dáti", "FV1",
                          "211100", "2 270,00", "2 200,00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();
    // The January document must not be printed, in line with the totals, which lack its 30.
    EXPECT_FALSE(text.contains(QStringLiteral("J1 "))) << text.toStdString();
}

} // namespace
