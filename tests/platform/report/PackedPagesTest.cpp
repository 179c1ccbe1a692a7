// Pages kept packed for the preview come back as they were laid out, and long words wrap in
// linear time into lines that fit.

#include "ReportFixture.h"

#include "platform/report/ReportElements.h"
#include "platform/report/ReportTextLayout.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QTextDocument>

#include <algorithm>
#include <cmath>

namespace {

// Every text item built here shares the same width, font, mask and alignment, so a difference
// found later comes from the element name, lines, value or top that the caller passes in.
TReportPrimitive TextItem(const QString &element, const QStringList &lines, const QVariant &value,
                          double top) {
    TReportPrimitive item;
    item.kind = TReportPrimitive::Kind::Text;
    item.rect = QRectF(10.25, top, 33.3, 4.5);
    item.lines = lines;
    item.lineHeight = 4.1;
    item.ascent = 3.3;
    item.font.bold = true;
    item.font.size = 9.5;
    item.alignment = TReportAlignment::Right;
    item.value = value;
    item.mask = QStringLiteral(",0.00");
    item.element = element;
    return item;
}

// Compares field by field, streaming the item index so that a failure names the primitive.
// Rectangles and sizes go through Qt's approximate comparison, which forgives the last bits of a
// double; the line height, ascent and document scale must match exactly.
void ExpectSame(const TReportPage &a, const TReportPage &b) {
    EXPECT_EQ(a.number, b.number);
    EXPECT_EQ(a.size, b.size);
    // A fatal check leaves just this helper, not the calling test, and it keeps b.items[i] in
    // range in the loop below.
    ASSERT_EQ(a.items.size(), b.items.size());
    for (std::size_t i = 0; i < a.items.size(); ++i) {
        const TReportPrimitive &x = a.items[i], &y = b.items[i];
        EXPECT_EQ(x.kind, y.kind) << i;
        EXPECT_EQ(x.rect, y.rect) << i;
        EXPECT_EQ(x.lines, y.lines) << i;
        EXPECT_EQ(x.lineHeight, y.lineHeight) << i;
        EXPECT_EQ(x.ascent, y.ascent) << i;
        EXPECT_EQ(x.font, y.font) << i;
        EXPECT_EQ(x.alignment, y.alignment) << i;
        EXPECT_EQ(x.value, y.value) << i;
        // QVariant equality converts between numeric types, so an int 1 equals a double 1.0; the
        // type id is compared on its own to catch a value that came back as another type.
        EXPECT_EQ(x.value.typeId(), y.value.typeId()) << i;
        EXPECT_EQ(x.mask, y.mask) << i;
        EXPECT_EQ(x.element, y.element) << i;
        EXPECT_EQ(x.path, y.path) << i;
        EXPECT_EQ(x.pen, y.pen) << i;
        EXPECT_EQ(x.brush, y.brush) << i;
        // The cache key identifies shared image data rather than pixels: a picture decoded again
        // into its own buffer would fail here even if it looked the same.
        EXPECT_EQ(x.image.cacheKey(), y.image.cacheKey()) << i;
        EXPECT_EQ(x.document, y.document) << i;
        EXPECT_EQ(x.documentScale, y.documentScale) << i;
    }
}

} // namespace

// Every kind of item, with numbers, texts and other values, comes back unchanged; a picture on
// many pages is kept once; a generated report's pages read back through the store.
TEST_F(ReportFixture, PackedPagesComeBackAsLaidOut) {
    // One image and one document are shared by the three pages, which lets the later checks ask
    // for the same object back and not merely an equal one.
    QImage logo(8, 8, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    auto document = std::make_shared<QTextDocument>();
    document->setPlainText(QStringLiteral("Ahoj"));
    std::vector<TReportPage> pages;
    for (int n = 1; n <= 3; ++n) {
        TReportPage page;
        page.number = n;
        // Page 2 lies on its side, so a store that kept a single size for the whole report would
        // fail on it.
        page.size = n == 2 ? QSizeF(297, 210) : QSizeF(210, 297);
        page.items.push_back(
            TextItem(QStringLiteral("Castka"), {QStringLiteral("1 234,50")}, 1234.5, 20.1 * n));
        // The value joins the two lines with a space, so neither the lines nor the value can stand
        // in for the other; in the next item the single line and the value are equal.
        page.items.push_back(TextItem(QStringLiteral("Text"),
                                      {QStringLiteral("Příliš"), QStringLiteral("žluťoučký")},
                                      QStringLiteral("Příliš žluťoučký"), 31.7));
        page.items.push_back(
            TextItem(QStringLiteral("Text"), {QStringLiteral("stejný")}, QStringLiteral("stejný"), 40));
        // A date is neither number nor text, and its line is a null string; the item after it has
        // no lines at all and an invalid value.
        page.items.push_back(
            TextItem(QStringLiteral("Datum"), {QString()}, QVariant(QDate(2024, 1, 15)), 45));
        page.items.push_back(TextItem(QStringLiteral("Nic"), {}, QVariant(), 50));
        QPainterPath frame;
        // The frame's top moves with the page (61, 62, 63), so each page has a path of its own
        // while the pen and brush repeat.
        frame.addRect(QRectF(10, 60 + n, 190, 7));
        page.items.push_back(
            TReportPrimitive::MakePath(frame, QPen(Qt::red, 0.3, Qt::DashLine), QBrush(Qt::yellow)));
        TReportPrimitive picture;
        picture.kind = TReportPrimitive::Kind::Image;
        picture.rect = QRectF(5, 5, 20, 20);
        picture.image = logo;
        picture.element = QStringLiteral("Logo");
        page.items.push_back(picture);
        TReportPrimitive rich;
        rich.kind = TReportPrimitive::Kind::Document;
        rich.rect = QRectF(5, 80, 100, 10);
        rich.document = document;
        rich.documentScale = 0.02;
        rich.value = QStringLiteral("Ahoj");
        page.items.push_back(rich);
        pages.push_back(std::move(page));
    }
    const TReportPages packed(pages);
    ASSERT_EQ(packed.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        // Page() counts from zero while page.number starts at 1, so Page(2) is the page numbered
        // 3.
        ExpectSame(packed.Page(i), pages[std::size_t(i)]);
        EXPECT_EQ(packed.PageSize(i), pages[std::size_t(i)].size);
    }
    // Item 6 is the picture, after five texts and the frame. Reading it from the last page and
    // comparing with the logo itself shows that the image data is still the shared one.
    EXPECT_EQ(packed.Page(2).items[6].image.cacheKey(), logo.cacheKey());
    int seen = 0;
    for (const TReportPage &page : packed)
        EXPECT_EQ(page.number, ++seen);
    EXPECT_EQ(seen, 3);

    Prijmy();
    TReportGenerator generator(m_data);
    generator.LoadTemplate(DataFile(QStringLiteral("prijmy-vydaje.qr2")));
    TReportPageStore store;
    std::vector<TReportPage> direct;
    // Splits one generation into two destinations, so the packed pages can be compared with the
    // very pages the generator handed over, not with those of a second run.
    struct TBoth : TReportPageSink {
        TReportPageStore &store;
        std::vector<TReportPage> &direct;
        TBoth(TReportPageStore &s, std::vector<TReportPage> &d) : store(s), direct(d) {}
        void BeginReport(const TReportTemplate &report) override { store.BeginReport(report); }
        void AddPage(TReportPage &&page) override {
            // The copy has to come first: the move on the next line may leave the page empty.
            direct.push_back(page);
            store.AddPage(std::move(page));
        }
    } both(store, direct);
    generator.Generate(both);
    ASSERT_EQ(store.PageCount(), int(direct.size()));
    // With a single page the comparison below would say nothing about keeping pages apart.
    ASSERT_GT(direct.size(), 1u);
    for (std::size_t i = 0; i < direct.size(); ++i)
        ExpectSame(store.Pages()[i], direct[i]);
}

// A word far wider than its element breaks into lines that each fit and join to the word, in
// a time that grows with its length; without stretching only the lines shown are made.
TEST_F(ReportFixture, LongWordsWrapIntoLinesThatFit) {
    TReportTextMeasurer measurer;
    TReportFont font;
    font.size = 6; // two or three characters to the line
    QString word;
    for (int i = 0; i < 20000; ++i)
        word += QChar(char16_t(u'a' + i % 26));
    // In UTF-16 the first character takes one unit and the emoji two, so the word is 20003 units
    // long and ends in a surrogate pair that a break by units could split.
    word += QStringLiteral("ž😀"); // a character outside the basic plane stays whole
    QElapsedTimer timer;
    timer.start();
    const QStringList lines =
        measurer.BreakLines(font, QStringLiteral("Začátek ") + word + QStringLiteral(" konec"), 2.0, true);
    EXPECT_LT(timer.elapsed(), 5000);
    // At two or three characters to the line, 20003 units give roughly 6,700 to 10,000 lines; the
    // lower bound leaves room for fonts of other widths.
    ASSERT_GT(lines.size(), 2000);
    // A line fits, or is one character wider than the element by itself.
    for (const QString &line : lines) {
        // The 0.01 absorbs rounding in the measured width. A surrogate pair counts as one
        // character although its size is 2, and the size is tested before line[0] is read.
        EXPECT_TRUE(measurer.Width(font, line) <= 2.01 || line.size() == 1 ||
                    (line.size() == 2 && line[0].isHighSurrogate()))
            << line.toStdString();
        EXPECT_FALSE(line.back().isHighSurrogate());
    }
    // Joining without a separator shows that the spaces at the two word boundaries are dropped at
    // the breaks and that nothing else is lost or repeated.
    EXPECT_EQ(lines.join(QString()), QStringLiteral("Začátek") + word + QStringLiteral("konec"));
    // The last argument caps the number of lines; the capped result must be the beginning of the
    // full one, not a different wrapping.
    EXPECT_EQ(measurer.BreakLines(font, word, 2.0, true, 3),
              measurer.BreakLines(font, word, 2.0, true).mid(0, 3));

    auto report = std::make_unique<TReportTemplate>();
    TReportBand *detail = report->AddBand(TBandKind::Detail, QStringLiteral("Detail"));
    // The band takes ownership and returns the base type, hence the cast; the raw pointer serves
    // to set properties before the template is moved into Generate.
    auto *label = static_cast<TReportLabel *>(detail->AddElement(std::make_unique<TReportLabel>()));
    label->Name = QStringLiteral("Slovo");
    label->Caption = word;
    label->Width = 2;
    label->Height = 5;
    label->WordWrap = true;
    label->Font.size = 6;
    timer.restart();
    const std::vector<TReportPage> pages = Generate(std::move(report));
    EXPECT_LT(timer.elapsed(), 5000);
    ASSERT_EQ(pages.size(), 1u);
    const auto text = std::find_if(pages[0].items.begin(), pages[0].items.end(),
                                   [](const TReportPrimitive &item) { return item.element == u"Slovo"; });
    ASSERT_NE(text, pages[0].items.end());
    // Counts the whole lines that fit a height of 5. With a line height of 2.5, 5.01 / 2.5 is
    // 2.004 and gives 2 lines; the 0.01 keeps a tiny rounding error from turning an exact fit into
    // one line fewer.
    EXPECT_EQ(text->lines.size(), qsizetype(std::floor((5 + 0.01) / text->lineHeight)));
}
