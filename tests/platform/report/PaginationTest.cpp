// Where records, their sums and their group headers land on the pages.

#include "ReportFixture.h"

#include "platform/report/ReportElements.h"
#include "platform/report/ReportTextLayout.h"

#include <algorithm>

namespace {

template <class T>
T *Put(TReportBand *band, const QString &name, double left, double width, double height = 4.5) {
    auto *element = static_cast<T *>(band->AddElement(std::make_unique<T>()));
    element->Name = name;
    element->Left = left;
    element->Width = width;
    element->Height = height;
    element->Font.size = 9;
    return element;
}

TReportExpr *PutExpr(TReportBand *band, const QString &name, const QString &expression, bool reset) {
    auto *expr = Put<TReportExpr>(band, name, 100, 40);
    expr->Expression = expression;
    expr->Mask = QStringLiteral(",0.00");
    expr->ResetAfterPrint = reset;
    return expr;
}

// The fixture's rows on pages 100 mm long: an amount per row.
std::unique_ptr<TReportTemplate> ShortPages() {
    auto report = std::make_unique<TReportTemplate>();
    report->DataSet = QStringLiteral("taPrijmy");
    report->Length = 100;
    return report;
}

TReportDBText *Amount(TReportBand *detail) {
    auto *amount = Put<TReportDBText>(detail, QStringLiteral("Castka"), 100, 40);
    amount->DataSet = QStringLiteral("taPrijmy");
    amount->DataField = QStringLiteral("Castka");
    return amount;
}

// The printed values (numbers) of the element on each page.
std::vector<std::vector<double>> ValuesByPage(const std::vector<TReportPage> &pages, const QString &element) {
    std::vector<std::vector<double>> values;
    for (const TReportPage &page : pages) {
        values.emplace_back();
        for (const TReportPrimitive &item : page.items)
            if (item.kind == TReportPrimitive::Kind::Text && item.element == element)
                values.back().push_back(item.value.toDouble());
    }
    return values;
}

} // namespace

// A page footer's sum counts the rows printed on its page: the row that moves on to the next
// page counts there. Without the reset it is the running total up to the page's last row.
TEST_F(ReportFixture, PageFooterSumsCountTheRowsOfTheirPage) {
    Prijmy();
    for (const bool reset : {true, false}) {
        auto report = ShortPages();
        report->AddBand(TBandKind::PageHeader, QStringLiteral("ZahlaviStrany"))->Height = 6;
        TReportBand *detail = report->AddBand(TBandKind::Detail, QStringLiteral("Detail"));
        detail->Height = 5;
        Amount(detail);
        TReportBand *footer = report->AddBand(TBandKind::PageFooter, QStringLiteral("PataStrany"));
        footer->Height = 6;
        PutExpr(footer, QStringLiteral("SoucetStrany"), QStringLiteral("SUM(taPrijmy.Castka)"), reset);
        const std::vector<TReportPage> pages = Generate(std::move(report));
        const auto rows = ValuesByPage(pages, QStringLiteral("Castka"));
        const auto footers = ValuesByPage(pages, QStringLiteral("SoucetStrany"));
        ASSERT_GT(pages.size(), 3u);
        EXPECT_EQ(rows[0].size(), 13u);
        EXPECT_EQ(pages[0].Texts(QStringLiteral("SoucetStrany")), QStringList{QStringLiteral("955,50")});
        double together = 0.0, running = 0.0;
        for (std::size_t page = 0; page < pages.size(); ++page) {
            double onPage = 0.0;
            for (const double value : rows[page])
                onPage += value;
            running += onPage;
            ASSERT_EQ(footers[page].size(), 1u) << page;
            EXPECT_DOUBLE_EQ(footers[page][0], reset ? onPage : running) << "page " << page + 1;
            together += footers[page][0];
        }
        if (reset)
            EXPECT_DOUBLE_EQ(together, 19215.0);
        else
            EXPECT_DOUBLE_EQ(footers.back()[0], 19215.0);
    }
}

// A group header moves on with the first row of its group: no page ends on a header. Counts
// and the total stay whole.
TEST_F(ReportFixture, GroupHeaderMovesOnWithItsFirstRow) {
    Prijmy();
    auto report = ShortPages();
    report->AddBand(TBandKind::PageHeader, QStringLiteral("ZahlaviStrany"))->Height = 6;
    TReportBand *header = report->AddBand(TBandKind::GroupHeader, QStringLiteral("ZahlaviMesice"));
    header->GroupExpression = QStringLiteral("taPrijmy.Mesic");
    header->FooterBand = QStringLiteral("PataMesice");
    header->Height = 8;
    auto *month = Put<TReportDBText>(header, QStringLiteral("Mesic"), 0, 30);
    month->DataSet = QStringLiteral("taPrijmy");
    month->DataField = QStringLiteral("Mesic");
    TReportBand *detail = report->AddBand(TBandKind::Detail, QStringLiteral("Detail"));
    detail->Height = 5;
    Amount(detail);
    TReportBand *footer = report->AddBand(TBandKind::GroupFooter, QStringLiteral("PataMesice"));
    footer->Height = 7;
    PutExpr(footer, QStringLiteral("Pocet"), QStringLiteral("COUNT"), true)->Mask = QString();
    TReportBand *summary = report->AddBand(TBandKind::Summary, QStringLiteral("Celkem"));
    summary->Height = 6;
    PutExpr(summary, QStringLiteral("CelkemCastka"), QStringLiteral("SUM(taPrijmy.Castka)"), false);
    const std::vector<TReportPage> pages = Generate(std::move(report));
    ASSERT_GT(pages.size(), 3u);
    for (const TReportPage &page : pages) {
        ASSERT_FALSE(page.items.empty());
        EXPECT_NE(page.items.back().element, QStringLiteral("Mesic")) << "page " << page.number;
    }
    EXPECT_EQ(TextsOf(pages, QStringLiteral("Pocet")), QStringList(6, QStringLiteral("10")));
    EXPECT_EQ(TextsOf(pages, QStringLiteral("CelkemCastka")).join(u'|').replace(QChar(0xA0), u' '),
              QStringLiteral("19 215,00"));
}

// Labels across the page: detail cells fill three columns, then go down; 25 records put 24 on
// the first page, the fifth (the first after four skipped labels) at row 2, column 2; a band
// that is no detail spans the page below the last row. A text too wide shrinks to fit. Columns
// and shrinking survive the template file.
TEST_F(ReportFixture, LabelsFillColumnsAcrossThenDown) {
    Prijmy(25);
    auto report = std::make_unique<TReportTemplate>();
    report->DataSet = QStringLiteral("taPrijmy");
    report->TopMargin = report->LeftMargin = report->RightMargin = report->BottomMargin = 0;
    report->Columns = 3;
    TReportBand *label = report->AddBand(TBandKind::Detail, QStringLiteral("Stitek"));
    label->Height = 37;
    auto *name = Put<TReportDBText>(label, QStringLiteral("Nazev"), 5, 60, 5);
    name->Top = 3;
    name->DataSet = QStringLiteral("taPrijmy");
    name->DataField = QStringLiteral("Text");
    name->Font.size = 40;
    name->ShrinkToFit = true;
    TReportBand *summary = report->AddBand(TBandKind::Summary, QStringLiteral("Konec"));
    summary->Height = 5;
    Put<TReportLabel>(summary, QStringLiteral("Posledni"), 0, 50)->Caption = QStringLiteral("Konec");

    const QString file = Path(QStringLiteral("stitky.qr2"));
    SaveReportTemplate(*report, file);
    report = ReadReportTemplate(file);
    EXPECT_EQ(report->Columns, 3);
    EXPECT_EQ(report->ColumnSpace, 0.0);
    EXPECT_TRUE(report->FindElement(QStringLiteral("Nazev"))->ShrinkToFit);

    const std::vector<TReportPage> pages = Generate(std::move(report));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].Texts(QStringLiteral("Nazev")).size(), 24);
    EXPECT_EQ(pages[1].Texts(QStringLiteral("Nazev")), QStringList{QStringLiteral("Položka č. 25")});
    TReportTextMeasurer measurer;
    int record = 0;
    for (const TReportPrimitive &item : pages[0].items) {
        if (item.element != u"Nazev")
            continue;
        EXPECT_DOUBLE_EQ(item.rect.left(), 5 + 70.0 * (record % 3)) << record;
        EXPECT_DOUBLE_EQ(item.rect.top(), 3 + 37.0 * (record / 3)) << record;
        EXPECT_LT(item.font.size, 40.0);
        EXPECT_LE(measurer.Width(item.font, item.Text()), 60.01) << record;
        ++record;
    }
    const TReportPrimitive &fifth =
        *std::find_if(pages[0].items.begin(), pages[0].items.end(),
                      [](const TReportPrimitive &item) { return item.Text() == u"Položka č. 5"; });
    EXPECT_DOUBLE_EQ(fifth.rect.left(), 5 + 70.0);
    EXPECT_DOUBLE_EQ(fifth.rect.top(), 3 + 37.0);
    const QStringList last = pages[1].Texts(QStringLiteral("Posledni"));
    ASSERT_EQ(last.size(), 1);
    for (const TReportPrimitive &item : pages[1].items) {
        if (item.element == u"Posledni") {
            EXPECT_DOUBLE_EQ(item.rect.top(), 37.0);
        }
    }
}
