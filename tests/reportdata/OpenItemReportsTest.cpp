// The open-item ledger printed by account and by partner over a double-entry unit: which items
// are open and which settled, by the definition's source, within the tolerance of 0.001, with
// blank marks pairing together and the partner's names.

#include "ReportDataFixture.h"

#include "reportdata/OpenItemReports.h"

namespace {

class OpenItemReportsTest : public ReportDataTest {
protected:
    void SetUp() override {
        ReportDataTest::SetUp();
        if (HasFatalFailure())
            return;
        SetFirma("DruhPS", "PS");
        const auto ucet = [](const char *u, const char *typ, bool saldo) {
            return TPole{{"Ucet", u},
                         {"Nazev", QStringLiteral("Účet ") + QLatin1String(u)},
                         {"TypUctu", typ},
                         {"Saldokontni", saldo}};
        };
        ZapisL("LROZVRH.DB", {ucet("311", "A", true), ucet("321", "P", true), ucet("221", "A", false),
                              ucet("501", "N", false), ucet("602", "V", false), ucet("701", "P", false)});
        ZapisL("LADRESY.DB",
               {{{"Firma", "ABC"}, {"Nazev", "Alfa s.r.o."}},
                {{"Firma", "XYZ"}, {"Nazev", "Beta"}, {"KrestniJmeno", "Jan"}, {"Prijmeni", "Novák"}}});
        int klic = 0;
        const auto radek = [&klic](const char *doklad, QVariant datum, const char *md, const char *d,
                                   const char *parZnak, const char *firma, double celkem,
                                   const char *druh = "") {
            return TPole{{"DoklRada", "X"},  {"DoklCislo", doklad},  {"Doklad", doklad},
                         {"Klic", ++klic},   {"KdyUcPripad", datum}, {"UcetMD", md},
                         {"UcetD", d},       {"ParZnak", parZnak},   {"Firma", firma},
                         {"Celkem", celkem}, {"Druh", druh}};
        };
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
    QStringList Polozky(TReportProc routine, const char *zdroj) {
        EXPECT_TRUE(Spust(routine, QLatin1String(zdroj), TDateTime::fromDate(QDate(2024, 1, 1)),
                          TDateTime::fromDate(QDate(2024, 12, 31))));
        QStringList radky = Radky(
            info.DataSet, {"Ucet", "ParZnak", "Doklad", "CelkemMD", "CelkemD", "NazevFirmy", "Prijmeni"});
        radky.sort();
        return radky;
    }
};

// By account the two sides of FK1/FK2 are on different accounts and stay open; by partner they
// cancel. An amount off by 0.01 stays open; the opening-kind row never becomes an item; blank
// marks pair together.
TEST_F(OpenItemReportsTest, OpenAndSettledItemsByAccountAndByPartner) {
    const QStringList f1{"311|F1|BV1|0|1000|Alfa s.r.o.|", "311|F1|FV1|1000|0|Alfa s.r.o.|"};
    const QStringList f2{"311|F2|BV2|0|499.99|Alfa s.r.o.|", "311|F2|FV2|500|0|Alfa s.r.o.|"};
    const QStringList f3{"311|F3|BV3|0|300|Beta|Novák", "311|F3|FV3|300|0|Beta|Novák"};
    const QStringList k{"311|K|FK1|100|0|Alfa s.r.o.|", "321|K|FK2|0|100|Alfa s.r.o.|"};
    const QStringList prazdne{"321||BP1|200|0|Beta|Novák", "321||FP1|0|200|Beta|Novák"};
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
        QStringList ocekavane = c.radky;
        ocekavane.sort();
        EXPECT_EQ(Polozky(c.routine, c.zdroj), ocekavane);
        EXPECT_EQ(info.DataSetNames, QStringList{QLatin1String(c.zdroj)});
    }
}

} // namespace
