// The two annual statements of a unit with single-entry books over a small unit: cash and bank at
// both ends of the period with the opening-balance documents, the receivables and payables with
// their payments from the cash desk, the internal documents and the bank (full, partial, reversed,
// foreign-currency, earlier-period, paid-all, overpaid, cancelled and later documents), and the
// income and expenditure of the money journal with the closing operations apart.

#include "ReportDataFixture.h"

#include "lib/LibReportFunctions.h"
#include "reportdata/AnnualStatements.h"
#include "reportdata/ReportDataRoutines.h"
#include "reports/ReportFunctionsSystem.h"
#include "reports/ReportGroup.h"
#include "reports/ReportOutput.h"

namespace {

TDateTime Den(int month, int day) {
    return TDateTime::fromDate(QDate(2024, month, day));
}

class AnnualStatementsTest : public ReportDataTest {
protected:
    void SetUp() override {
        typ = QStringLiteral("J");
        ReportDataTest::SetUp();
    }

    void MajetekAZavazky() {
        {
            TTable firma;
            firma.SetDatabaseName(unit + QStringLiteral("/LDATA/S"));
            firma.SetTableName(QStringLiteral("LFIRMA.DB"));
            firma.Open();
            firma.Edit();
            firma.FieldByName(QStringLiteral("DruhPS"))->SetAsString(QStringLiteral("PS"));
            firma.Post();
        }
        const auto pokl = [](const char *cislo, QVariant den, const char *smer, double castka,
                             const char *druh = "", const char *rada = "", const char *doklCislo = "") {
            return TPole{{"DoklRada", "P"},    {"DoklCislo", cislo}, {"KdyUcPripad", den},
                         {"SmerPlatby", smer}, {"Castka", castka},   {"CastkaVlastni", castka},
                         {"Druh", druh},       {"DoklSRada", rada},  {"DoklSCislo", doklCislo}};
        };
        ZapisC("CPOKL.DB", {pokl("0001", D(3, 1), "P", 1000, "PS"), pokl("0002", D(2, 15), "P", 200),
                            pokl("0003", D(3, 10), "V", 300, "", "FAP", "0001"),
                            pokl("0004", D(3, 20), "P", 500, "", "FAV", "0001"),
                            pokl("0005", D(4, 5), "P", 70, "", "FAV", "0002"),
                            pokl("0006", D(3, 25), "P", 1000, "", "FAV", "0003")});
        ZapisC("CBANKA.DB", {{{"DoklRada", "BA"}, {"DoklCislo", "0001"}, {"KdyVystaveno", D(3, 31)}}});
        const auto banka = [](int klic, QVariant den, const char *smer, double castka, const char *rada = "",
                              const char *doklCislo = "") {
            return TPole{{"DoklRada", "BA"},        {"DoklCislo", "0001"}, {"Klic", klic},
                         {"KdyUcPripad", den},      {"SmerPlatby", smer},  {"Castka", castka},
                         {"CastkaVlastni", castka}, {"DoklSRada", rada},   {"DoklSCislo", doklCislo}};
        };
        ZapisC("CBANKAP.DB", {banka(1, D(2, 1), "P", 2000), banka(2, D(3, 5), "V", 400, "FAP", "0001"),
                              banka(3, D(3, 15), "V", 100, "FAV", "0002")});
        ZapisC("CINTDOKL.DB", {{{"DoklRada", "ID"},
                                {"DoklCislo", "0001"},
                                {"KdyUcPripad", D(2, 25)},
                                {"SmerPlatby", "P"},
                                {"Castka", 300.0},
                                {"DoklSRada", "FAV"},
                                {"DoklSCislo", "0002"}}});
        const auto doklad = [](const char *rada, const char *cislo, QVariant den, const char *smer,
                               double celkem, TPole dalsi = {}) {
            TPole d{{"DoklSRada", rada},
                    {"DoklSCislo", cislo},
                    {"DokladS", QString::fromLatin1(rada) + QLatin1String(cislo)},
                    {"TypDokladu", "F"},
                    {"KdyUcPripad", den},
                    {"SmerPlatby", smer},
                    {"Mena", "CZK"},
                    {"Celkem", celkem},
                    {"CelkemVlastni", celkem},
                    {"Stornovano", false},
                    {"UhrazenoVse", false}};
            for (const auto &[pole, hodnota] : dalsi)
                d[pole] = hodnota;
            return d;
        };
        ZapisC("CPZ.DB",
               {// paid in full inside the period
                doklad("FAV", "0001", D(2, 10), "P", 500),
                // paid in part before the period by an internal document, then partly returned by the bank
                doklad("FAV", "0002", D(2, 12), "P", 800),
                // booked in the period in euros, paid from a series in crowns
                doklad("FAV", "0003", D(3, 3), "P", 100, {{"Mena", "EUR"}, {"CelkemVlastni", 2500.0}}),
                // paid-all flag with an amount paid in an earlier period: settled
                doklad("FAV", "0004", D(1, 15), "P", 300, {{"UhrazenoVse", true}, {"UhrazenoDrive", 50.0}}),
                // overpaid by its advances
                doklad("FAV", "0005", D(1, 5), "P", 100, {{"Zalohy", 150.0}, {"ZalohyVlastni", 150.0}}),
                doklad("FAV", "0006", D(1, 5), "P", 999, {{"Stornovano", true}}),
                doklad("FAV", "0007", D(4, 10), "P", 777),
                // paid in an earlier period: partly paid, the home-currency amount stays whole
                doklad("FAV", "0008", D(2, 1), "P", 400, {{"UhrazenoDrive", 100.0}}),
                // paid in part inside the period from cash and bank
                doklad("FAP", "0001", D(2, 5), "V", 1000),
                // paid-all flag with nothing paid: still unpaid
                doklad("FAP", "0002", D(1, 20), "V", 200, {{"UhrazenoVse", true}})});
    }

    void PrijmyAVydaje() {
        int klic = 0;
        const auto radek = [&klic](const char *rada, const char *cislo, QVariant den, const char *smer,
                                   const char *sloupec, double celkem) {
            return TPole{{"DoklRada", rada},
                         {"DoklCislo", cislo},
                         {"Klic", ++klic},
                         {"Doklad", QString::fromLatin1(rada) + QLatin1String(cislo)},
                         {"Agenda", QString::fromLatin1(rada).left(1)},
                         {"SmerPlatby", smer},
                         {"KdyUcPripad", den},
                         {"Sloupec", sloupec},
                         {"Celkem", celkem}};
        };
        ZapisC("CDENIK.DB",
               {radek("P", "0001", D(3, 5), "P", "09", 1000), radek("P", "0002", D(3, 6), "P", "10", 200),
                radek("B", "0001", D(3, 7), "P", "11", 50), radek("B", "0002", D(3, 8), "V", "12", 300),
                radek("B", "0003", D(3, 9), "V", "13", 40), radek("P", "0003", D(3, 10), "V", "14", 600),
                radek("P", "0004", D(3, 11), "V", "15", 250), radek("P", "0005", D(3, 12), "V", "16", 80),
                radek("P", "0006", D(2, 28), "P", "09", 5000), radek("P", "0007", D(4, 1), "V", "16", 7000)});
        const auto uzaverka = [](const char *cislo, QVariant den, const char *typ, const char *sloupec,
                                 double castka) {
            return TPole{{"DoklRada", "UZ"},
                         {"DoklCislo", cislo},
                         {"Doklad", QStringLiteral("UZ") + QLatin1String(cislo)},
                         {"KdyUcPripad", den},
                         {"TypUzavOp", typ},
                         {"Sloupec", sloupec},
                         {"Castka", castka}};
        };
        ZapisC("CUZAVOP.DB",
               {uzaverka("0001", D(3, 31), "P", "11", 30), uzaverka("0002", D(3, 31), "V", "16", 20),
                uzaverka("0003", D(3, 31), "Z", "16", 999), uzaverka("0004", D(4, 1), "V", "16", 11)});
    }
};

TEST_F(AnnualStatementsTest, AssetsAndLiabilitiesAtBothEndsOfThePeriod) {
    MajetekAZavazky();
    const QStringList sloupce{"vmzPokZac", "vmzPokKon", "vmzBankZac",  "vmzBankKon",
                              "vmzPohZac", "vmzPohKon", "vmzZavazZac", "vmzZavazKon"};
    const struct {
        const char *nazev;
        TDateTime od, doDne;
        const char *ocekavano;
    } cases[] = {
        // cash: 200 before, 1000 opening dated at the start; receivables 500 + 500 + 400 at the start,
        // 600 + 1500 (euro document less what the crown series paid) + 400 at the end
        {"March", Den(3, 1), Den(3, 31), "1200|2400|2000|1500|1400|2500|1200|500"},
        // no start: every movement and every opening document, no document before the empty date
        {"up to March", TDateTime(0.0), Den(3, 31), "3470|2400|1500|1500|0|2500|0|500"},
        // no end either: no document is booked by the empty date, money has no bound at the end
        {"no dates", TDateTime(0.0), TDateTime(0.0), "3470|2470|1500|1500|0|0|0|0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nazev);
        ASSERT_TRUE(Spust(&VykazMajetkuAZavazku, QStringLiteral("quVykaz"), c.od, c.doDne));
        EXPECT_EQ(Radky(info.DataSet, sloupce), QStringList{QString::fromLatin1(c.ocekavano)});
    }
}

TEST_F(AnnualStatementsTest, IncomeAndExpenditureOfThePeriodWithClosingOperationsApart) {
    PrijmyAVydaje();
    const QStringList sloupce{"VpvProdZVS", "VpvOstPrijmy", "VpvUzavUprPrij", "VpvNakupMZ",
                              "VpvMzdy",    "VpvPojistne",  "VpvProvRezie",   "VpvUzavUprVyd"};
    const struct {
        const char *nazev;
        TDateTime od, doDne;
        const char *ocekavano;
    } cases[] = {
        {"March", Den(3, 1), Den(3, 31), "1200|50|30|340|600|250|80|20"},
        {"from February", Den(2, 1), Den(3, 31), "6200|50|30|340|600|250|80|20"},
        {"no end", Den(3, 1), TDateTime(0.0), "0|0|0|0|0|0|0|0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nazev);
        ASSERT_TRUE(Spust(&VykazPrijmuAVydaju, QStringLiteral("quVykaz"), c.od, c.doDne));
        EXPECT_EQ(Radky(info.DataSet, sloupce), QStringList{QString::fromLatin1(c.ocekavano)});
    }
}

TEST_F(AnnualStatementsTest, RegisteredForTheirReportTypes) {
    EXPECT_EQ(TReportDataRoutines::Routine(2412), &VykazMajetkuAZavazku);
    EXPECT_EQ(TReportDataRoutines::Routine(2413), &VykazPrijmuAVydaju);
}

// The shipped statements previewed through the report run for the period: each value under its
// caption, in the printed form.
TEST_F(AnnualStatementsTest, ShippedStatementsPrintTheirFigures) {
    RegisterLibReportFunctions();
    RegisterSystemReportFunctions();
    MajetekAZavazky();
    PrijmyAVydaje();
    const struct {
        const char *nazev;
        qint32 typ;
        std::vector<std::pair<const char *, const char *>> hodnoty;
    } cases[] = {
        {"Výkaz o majetku a závazcích",
         2412,
         {{"PoPoklZac", "1 200,00"},
          {"PoPoklKon", "2 400,00"},
          {"PoBankZac", "2 000,00"},
          {"PoBankKon", "1 500,00"},
          {"PoPohlZac", "1 400,00"},
          {"PoPohlKon", "2 500,00"},
          {"PoZavazZac", "1 200,00"},
          {"PoZavazKon", "500,00"},
          {"NaPohl", "Pohledávky"}}},
        {"Výkaz o příjmech a výdajích",
         2413,
         {{"PoProdZVS", "1 200,00"},
          {"PoOstPrijmy", "50,00"},
          {"PoUzavUprPrij", "30,00"},
          {"PoNakupMZ", "340,00"},
          {"PoMzdy", "600,00"},
          {"PoPojistne", "250,00"},
          {"PoProvRezie", "80,00"},
          {"PoUzavUprVyd", "20,00"},
          {"NaMzdy", "Výdaje na mzdy"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.nazev);
        const TReportGroup *group = ReportGroups()->FindGroup(QStringLiteral("Denik"));
        ASSERT_TRUE(group);
        TReportRec *rec = nullptr;
        for (const auto &definice : group->Definitions())
            if (definice->GetNazev() == QString::fromUtf8(c.nazev))
                rec = definice.get();
        ASSERT_TRUE(rec);
        EXPECT_EQ(rec->ReportType(), c.typ);
        EXPECT_TRUE(rec->IsListed());
        RunReport(*rec, {0, QString(), 1, QStringLiteral("1.3.2024"), QStringLiteral("31.3.2024"), 0});
        ASSERT_FALSE(m_previews->shown.empty());
        EXPECT_EQ(PreviewTexts(QStringLiteral("NazevSestavy")).value(0), QString::fromUtf8(c.nazev));
        for (const auto &[prvek, text] : c.hodnoty) {
            QStringList texty = PreviewTexts(QLatin1String(prvek));
            texty.replaceInStrings(QString(QChar(0xA0)), QStringLiteral(" "));
            EXPECT_EQ(texty, QStringList{QString::fromUtf8(text)}) << prvek;
        }
    }
    EXPECT_EQ(LeftTemplates(), QStringList());
}

} // namespace
