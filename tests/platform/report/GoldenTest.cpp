#include "ReportFixture.h"

#include "platform/report/ReportPdf.h"

namespace {

int PageOf(const std::vector<TReportPage> &pages, const QString &element, const QString &text) {
    for (const TReportPage &page : pages)
        for (const TReportPrimitive &item : page.items)
            if (item.element == element && item.Text() == text)
                return page.number;
    return 0;
}

} // namespace

// Groups by Rada (new page each) and Mesic over 60 rows: sums and counts of each group, the
// summary, page headers and column headers on every page, the title once.
TEST_F(ReportFixture, GoldenGroupsSumsAndPages) {
    Prijmy();
    const std::vector<TReportPage> pages =
        Generate(ReadReportTemplate(DataFile(QStringLiteral("prijmy-vydaje.qr2"))));
    ASSERT_GE(pages.size(), 2u);

    EXPECT_EQ(TextsOf(pages, QStringLiteral("CelkemCastkaS2")),
              QStringList({"577,50", "1627,50", "2677,50", "3727,50", "4777,50", "5827,50"}));
    EXPECT_EQ(TextsOf(pages, QStringLiteral("CelkemCastkaS1")), QStringList({"4882,50", "14332,50"}));
    EXPECT_EQ(TextsOf(pages, QStringLiteral("CelkemCastka")), QStringList({"19215,00"}));
    EXPECT_EQ(TextsOf(pages, QStringLiteral("PocetZaznamuS2")),
              QStringList(6, QStringLiteral("Záznamů: 10")));
    EXPECT_EQ(TextsOf(pages, QStringLiteral("PocetZaznamuS1")),
              QStringList(2, QStringLiteral("Záznamů: 30")));
    EXPECT_EQ(TextsOf(pages, QStringLiteral("PocetZaznamu")), QStringList({"Záznamů: 60"}));
    EXPECT_EQ(TextsOf(pages, QStringLiteral("MesicS2")),
              QStringList({"Měsíc: 1", "Měsíc: 2", "Měsíc: 3", "Měsíc: 4", "Měsíc: 5", "Měsíc: 6"}));
    EXPECT_EQ(TextsOf(pages, QStringLiteral("Castka")).first(), QStringLiteral("10,50"));
    EXPECT_EQ(TextsOf(pages, QStringLiteral("Castka")).size(), 60);

    // The title once, on the first page; page header, column header and footer on every page.
    EXPECT_EQ(PageOf(pages, QStringLiteral("NazevSestavy"), QStringLiteral("Příjmy a výdaje – čtvrtletí")),
              1);
    EXPECT_EQ(TextsOf(pages, QStringLiteral("NazevSestavy")).size(), 1);
    for (const TReportPage &page : pages) {
        const std::vector<TReportPage> one{page};
        EXPECT_EQ(TextsOf(one, QStringLiteral("CisloStrany")),
                  QStringList{QStringLiteral("Strana %1").arg(page.number)});
        EXPECT_EQ(TextsOf(one, QStringLiteral("TxtCastka")), QStringList{QStringLiteral("Částka")})
            << page.number;
        for (const TReportPrimitive &item : page.items) {
            if (item.element == QStringLiteral("Paticka")) {
                EXPECT_LE(item.rect.bottom(), 297.0 - 10.0 + 0.001);
            }
        }
    }

    // "V" starts a new page: its first detail row is 31, and the page before ends with the
    // footer of "P".
    const int vPage = PageOf(pages, QStringLiteral("RadaS1"), QStringLiteral("Řada: V - výdaje"));
    ASSERT_GT(vPage, 1);
    const std::vector<TReportPage> vOnly{pages[std::size_t(vPage - 1)]};
    EXPECT_EQ(TextsOf(vOnly, QStringLiteral("Cislo")).first(), QStringLiteral("31"));
    const std::vector<TReportPage> before{pages[std::size_t(vPage - 2)]};
    EXPECT_EQ(TextsOf(before, QStringLiteral("CelkemCastkaS1")), QStringList{QStringLiteral("4882,50")});
    // Bands that do not fit move to the next page: 30 rows of 8 mm fill more than a page.
    EXPECT_GT(vPage, 2);
    EXPECT_EQ(PageOf(pages, QStringLiteral("CelkemCastka"), QStringLiteral("19215,00")), int(pages.size()));
}

// The same report as PDF, read back by pdftotext: the texts whole, diacritics included.
TEST_F(ReportFixture, GoldenPdfReadsBackWithItsTexts) {
    Prijmy();
    TReportGenerator generator(m_data);
    generator.LoadTemplate(DataFile(QStringLiteral("prijmy-vydaje.qr2")));
    const QString pdf = Path(QStringLiteral("prijmy.pdf"));
    TReportPdfWriter writer(pdf);
    const int pages = generator.Generate(writer);
    ASSERT_GT(pages, 1);
    const QString text =
        RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    for (const char *expected :
         {"Příjmy a výdaje – čtvrtletí", "Strana 1", "Částka", "Řada: P - příjmy", "Řada: V - výdaje",
          "Měsíc: 6", "Položka č. 60", "577,50", "14332,50", "19215,00", "Záznamů: 60", "Domácnost Nováků"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_TRUE(text.contains(QStringLiteral("Strana %1").arg(pages)));
    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Příjmy a výdaje – čtvrtletí"))) << info.toStdString();
}
