// The system's own printables: EAN bar codes (fixed and from a field) and rounded rectangles.
// Bar codes are checked by decoding the image back with the published EAN tables, not by
// comparing with what the code under test computes.

#include "ReportFixture.h"

#include "platform/report/BarcodeElement.h"
#include "platform/report/EanImage.h"
#include "platform/report/ReportPdf.h"
#include "platform/report/ReportTextLayout.h"
#include "platform/report/RoundRectElement.h"
#include "tests/support/EanDecode.h"

#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <map>
#include <numeric>

namespace {

// Columns of a row that hold a bar, as a text of 0 and 1 (one character per pixel).
QString RowBits(const QImage &image, int y) {
    QString bits;
    for (int x = 0; x < image.width(); ++x)
        bits += IsEanBar(image, x, y) ? u'1' : u'0';
    return bits;
}

// The bounding box of the pixels that differ from white by more than a little.
QRect InkBox(const QImage &image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 200)
                box |= QRect(x, y, 1, 1);
    return box;
}

// One page of the given size holding what the elements lay out.
TReportPage PageOf(const QSizeF &size, std::initializer_list<TReportElement *> elements) {
    TReportPage page;
    page.size = size;
    struct TNoContext : TReportRenderContext {
        TReportTextMeasurer measurer;
        TReportTemplate report;
        TReportTextMeasurer &Measurer() override { return measurer; }
        const TReportTemplate &Template() const override { return report; }
        int RecordNumber() const override { return 0; }
        int RecordCount() const override { return 0; }
        int PageNumber() const override { return 1; }
        TReportDataResolver *DataSets() const override { return nullptr; }
    } context;
    for (TReportElement *element : elements) {
        double bottom = 0;
        element->Render(context, page.items, bottom);
    }
    return page;
}

} // namespace

// EAN-13 and EAN-8 decode back to their texts; the module width follows the element's width,
// never below one pixel, and the quiet zones are 11/7 and 7/7 modules.
TEST(EanImage, DecodesBackWithModulesAndQuietZones) {
    const struct {
        QString text;
        int width, height;
        int moduleWidth, imageWidth, quietLeft;
    } cases[] = {
        {"5901234123457", 100, 79, 1, 113, 11}, // narrower than the symbol: squeezed later
        {"5901234123457", 240, 79, 2, 226, 11},
        {"96385074", 162, 79, 2, 162, 7},
        {"96385074", 60, 30, 1, 81, 7},
    };
    for (const auto &c : cases) {
        const QImage image = EanImage(c.text, c.width, c.height, true);
        EXPECT_EQ(image.format(), QImage::Format_Mono);
        EXPECT_EQ(image.width(), c.imageWidth) << c.text.toStdString();
        EXPECT_EQ(image.height(), c.height) << c.text.toStdString();
        const TDecodedEan decoded = DecodeEan(image, 1);
        EXPECT_EQ(decoded.digits, c.text);
        EXPECT_EQ(decoded.moduleWidth, c.moduleWidth) << c.text.toStdString();
        EXPECT_EQ(decoded.quietLeft, c.quietLeft) << c.text.toStdString();
        EXPECT_EQ(decoded.quietRight, EanQuietRight) << c.text.toStdString();
        EXPECT_TRUE(EanMessage(c.text).isEmpty());
    }
}

// Texts that are no EAN code show the message at the requested size: a wrong check digit, a
// wrong length, and a letter (which counted as 0 would pass the check digit here).
TEST(EanImage, BadTextsShowTheMessage) {
    for (const QString &text :
         {QStringLiteral("5901234123458"), QStringLiteral("59012"), QStringLiteral("59A1234123457"),
          QStringLiteral("9638507"), QString(), QStringLiteral("96385075")}) {
        EXPECT_EQ(EanMessage(text), QStringLiteral("Čárový kód EAN \r\n") + text);
        const QImage image = EanImage(text, 150, 60, true);
        EXPECT_EQ(image.size(), QSize(150, 60)) << text.toStdString();
        for (int y = 0; y < image.height(); ++y)
            EXPECT_TRUE(DecodeEan(image, y).digits.isEmpty()) << text.toStdString() << " row " << y;
        // The message is written at the top.
        EXPECT_LT(InkBox(image).top(), 15) << text.toStdString();
    }
    EXPECT_EQ(EanCheckDigit(u"590123412345"), 7);
    EXPECT_EQ(EanCheckDigit(u"9638507"), 4);
    EXPECT_EQ(EanCheckDigit(u"59A123412345"), -1);
}

// With the text: a blank row, height - 10 bar rows, the guard patterns alone for 5 rows below
// the bars, digits under the halves. Without it: bars only, as high as asked.
TEST(EanImage, RowsWithAndWithoutTheText) {
    const QImage plain = EanImage(QStringLiteral("5901234123457"), 113, 40, false);
    ASSERT_EQ(plain.height(), 40);
    for (int y = 1; y < plain.height(); ++y)
        EXPECT_EQ(RowBits(plain, y), RowBits(plain, 0)) << "row " << y;
    EXPECT_EQ(DecodeEan(plain, 39).digits, QStringLiteral("5901234123457"));

    for (const QString &text : {QStringLiteral("5901234123457"), QStringLiteral("96385074")}) {
        const QImage image = EanImage(text, 2 * (text.size() == 13 ? 113 : 81), 50, true);
        const int bars = 50 - 10;
        EXPECT_FALSE(RowBits(image, 0).contains(u'1'));
        for (int y = 1; y <= bars; ++y)
            EXPECT_EQ(RowBits(image, y), RowBits(image, 1)) << "row " << y;
        const QString barRow = RowBits(image, 1);
        const int quiet = text.size() == 13 ? Ean13QuietLeft : Ean8QuietLeft;
        const int halves = text.size() == 13 ? 6 : 4;
        // The columns of the three guard patterns (2 pixels a module).
        auto isGuard = [&](int x) {
            const int m = x / 2 - quiet;
            return (m >= 0 && m < 3) || (m >= 3 + 7 * halves && m < 8 + 7 * halves) ||
                   (m >= 8 + 14 * halves && m < 11 + 14 * halves);
        };
        for (int x = 0; x < image.width(); ++x) {
            int below = 0;
            while (bars + 1 + below < image.height() && IsEanBar(image, x, bars + 1 + below))
                ++below;
            if (barRow[x] == u'1' && isGuard(x)) {
                EXPECT_EQ(below, 5) << text.toStdString() << " column " << x;
            } else if (barRow[x] == u'1') {
                EXPECT_FALSE(IsEanBar(image, x, bars + 1)) << text.toStdString() << " column " << x;
            }
        }
        // Each digit cell under the halves holds dots in the digit rows.
        for (int i = 0; i < 2 * halves; ++i) {
            const int module = quiet + 3 + 7 * i + (i >= halves ? 5 : 0);
            bool inked = false;
            for (int y = bars + 2; y < image.height(); ++y)
                for (int x = 2 * module; x < 2 * (module + 7); ++x)
                    inked = inked || (IsEanBar(image, x, y) && !isGuard(x));
            EXPECT_TRUE(inked) << text.toStdString() << " digit " << i;
        }
    }
}

// The elements lay out as pictures; a data-field bar code takes each record's value, and keeps
// its last text when its field is missing.
TEST_F(ReportFixture, DataFieldBarCodeDrawsEveryRecord) {
    const QString path = Path(QStringLiteral("KODY.DB"));
    MakeTestTable(path, {{"Cislo", ftInteger, 0}, {"Kod", ftString, 13}}, QStringLiteral("Cislo"));
    {
        TTable fill;
        fill.SetTableName(path);
        fill.Open();
        int cislo = 0;
        for (const char *kod : {"96385074", "5901234123457"}) {
            fill.Append();
            fill.FieldByName(QStringLiteral("Cislo"))->SetAsInteger(++cislo);
            fill.FieldByName(QStringLiteral("Kod"))->SetAsString(QString::fromLatin1(kod));
            fill.Post();
        }
    }
    TTable kody;
    kody.setObjectName(QStringLiteral("taKody"));
    kody.SetTableName(path);
    m_data.Add(&kody);

    auto run = [&](const QString &dataField) {
        auto report = std::make_unique<TReportTemplate>();
        report->DataSet = QStringLiteral("taKody");
        TReportBand *detail = report->AddBand(TBandKind::Detail, QStringLiteral("Detail"));
        detail->Height = 25;
        auto *code = static_cast<TFqrDBBarCode *>(detail->AddElement(std::make_unique<TFqrDBBarCode>()));
        code->Name = QStringLiteral("Kod");
        code->DataSet = QStringLiteral("taKody");
        code->DataField = dataField;
        code->Width = 162 * ReportMmPerScreenPixel;
        report->Compile();
        QStringList decoded;
        for (const TReportPage &page : Generate(std::move(report)))
            for (const TReportPrimitive &item : page.items)
                if (item.kind == TReportPrimitive::Kind::Image && item.element == u"Kod")
                    decoded << QStringLiteral("%1 %2")
                                   .arg(DecodeEan(item.image, 1).digits)
                                   .arg(item.image.width());
        return decoded;
    };
    // 162 pixels: EAN-8 in modules of 2 pixels, EAN-13 in modules of 1 pixel.
    EXPECT_EQ(run(QStringLiteral("Kod")), QStringList({"96385074 162", "5901234123457 113"}));

    // The field missing: the element's text stays what it was.
    kody.Open();
    TFqrDBBarCode present;
    present.DataSet = QStringLiteral("taKody");
    present.DataField = QStringLiteral("Kod");
    present.Prepare(m_data);
    kody.Last();
    PageOf({100, 40}, {&present});
    EXPECT_EQ(present.BarCodeText(), QStringLiteral("5901234123457"));
    present.DataField = QStringLiteral("Neni");
    present.Prepare(m_data);
    kody.First();
    const TReportPage page = PageOf({100, 40}, {&present});
    ASSERT_EQ(page.items.size(), 1u);
    EXPECT_EQ(DecodeEan(page.items[0].image, 1).digits, QStringLiteral("5901234123457"));
}

// The straightened side of a rounded rectangle has square corners and no border line; the
// other side is rounded with its line (pixels of the page at 10 pixels a millimetre).
TEST(RoundRect, OutlineStylesOnThePage) {
    const double s = 10;
    const QRectF rect(10, 10, 60, 30);
    const QColor brush(255, 255, 0), pen(0, 0, 255);
    auto shape = [&](TStyleRect style) {
        TFqrRoundRectEx element;
        element.Left = rect.left();
        element.Top = rect.top();
        element.Width = rect.width();
        element.Height = rect.height();
        element.Curve = 76; // 20 mm across: corners of 10 mm
        element.Style = style;
        element.BrushColor = brush;
        element.PenColor = pen;
        element.PenWidth = 2;
        return RenderReportPage(PageOf({80, 50}, {&element}), s);
    };
    auto at = [&](const QImage &image, double x, double y) {
        return QColor(image.pixel(int(x * s), int(y * s)));
    };
    auto near = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <
               60;
    };
    const struct {
        TStyleRect style;
        bool topRounded, topLine, bottomRounded, bottomLine;
    } cases[] = {
        {TStyleRect::srBothLine, true, true, true, true},
        {TStyleRect::srTopLine, true, true, false, false},
        {TStyleRect::srBottomLine, false, false, true, true},
    };
    for (const auto &c : cases) {
        const QImage image = shape(c.style);
        const int style = int(c.style);
        // A point 1 mm inside each corner: outside the quarter ellipse of a rounded corner.
        for (const QPointF corner : {QPointF(11, 11), QPointF(69, 11)})
            EXPECT_TRUE(near(at(image, corner.x(), corner.y()), c.topRounded ? Qt::white : brush)) << style;
        for (const QPointF corner : {QPointF(11, 39), QPointF(69, 39)})
            EXPECT_TRUE(near(at(image, corner.x(), corner.y()), c.bottomRounded ? Qt::white : brush))
                << style;
        // The middle of each horizontal edge: the pen where the line is drawn, else the brush.
        EXPECT_TRUE(near(at(image, 40, 10.1), c.topLine ? pen : brush)) << style;
        EXPECT_TRUE(near(at(image, 40, 39.9), c.bottomLine ? pen : brush)) << style;
        // The side lines run the whole height on a straightened side.
        EXPECT_TRUE(near(at(image, 10.1, c.topRounded ? 20 : 10.3), pen)) << style;
        EXPECT_TRUE(near(at(image, 69.9, c.bottomRounded ? 20 : 39.7), pen)) << style;
        // Nothing outside the element but half the pen.
        const QRectF ink(QRectF(InkBox(image)).topLeft() / s, QRectF(InkBox(image)).size() / s);
        EXPECT_TRUE(rect.adjusted(-0.3, -0.3, 0.3, 0.3).contains(ink)) << style;
    }
}

// Painted for the resolutions of PDF and of a printer, a bar code is stretched over its whole
// device rectangle (its quiet zones at the ends) and a rounded rectangle fills its own; the PDF
// is read back through poppler.
TEST_F(ReportFixture, PrintablesFillTheirDeviceRectangles) {
    TFqrBarCode code;
    code.Text = QStringLiteral("5901234123457");
    code.ShowText = false;
    code.Left = 5;
    code.Top = 5;
    code.Width = 50;
    code.Height = 20;
    TFqrRoundRectEx box;
    box.Left = 60;
    box.Top = 5;
    box.Width = 30;
    box.Height = 20;
    box.BrushColor = Qt::gray;
    // The bars lie between the quiet zones of 11 and 7 of 113 modules.
    const QRectF bars(5 + 50.0 * 11 / 113, 5, 50.0 * 95 / 113, 20);
    const TReportPage page = PageOf({95, 30}, {&code, &box});

    auto check = [&](const QImage &image, double pixelsPerMm, const char *what) {
        const QImage left = image.copy(0, 0, int(57.5 * pixelsPerMm), image.height());
        const QRect ink = InkBox(left);
        const double tolerance = 1.5;
        EXPECT_NEAR(ink.left(), bars.left() * pixelsPerMm, tolerance) << what;
        EXPECT_NEAR(ink.right() + 1, bars.right() * pixelsPerMm, tolerance) << what;
        EXPECT_NEAR(ink.top(), bars.top() * pixelsPerMm, tolerance) << what;
        EXPECT_NEAR(ink.bottom() + 1, bars.bottom() * pixelsPerMm, tolerance) << what;
        const int from = int(57.5 * pixelsPerMm);
        const QRect boxInk =
            InkBox(image.copy(from, 0, image.width() - from, image.height())).translated(from, 0);
        const double halfPen = ReportMmPerScreenPixel / 2 * pixelsPerMm + tolerance;
        EXPECT_NEAR(boxInk.left(), 60 * pixelsPerMm, halfPen) << what;
        EXPECT_NEAR(boxInk.right() + 1, 90 * pixelsPerMm, halfPen) << what;
        EXPECT_NEAR(boxInk.top(), 5 * pixelsPerMm, halfPen) << what;
        EXPECT_NEAR(boxInk.bottom() + 1, 25 * pixelsPerMm, halfPen) << what;
    };
    // A printer of 600 dots per inch.
    check(RenderReportPage(page, 600 / 25.4), 600 / 25.4, "printer");

    const QString pdf = Path(QStringLiteral("prvky.pdf"));
    SaveReportPdf({page}, QStringLiteral("Prvky"), pdf);
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), pdf, Path(QStringLiteral("prvky"))});
    const QImage fromPdf(Path(QStringLiteral("prvky.png")));
    ASSERT_FALSE(fromPdf.isNull());
    check(fromPdf.convertToFormat(QImage::Format_RGB32), 300 / 25.4, "pdf");
}

// A template with all three printables keeps every property through a save and a load; a
// "Visible" of an older definition becomes the enabled state and is not written.
TEST_F(ReportFixture, PrintablesRoundTripThroughTheTemplateFile) {
    std::unique_ptr<TReportTemplate> report = ReadReportTemplate(DataFile(QStringLiteral("printables.qr2")));
    const QByteArray once = ReportTemplateJson(*report);
    const QString saved = Path(QStringLiteral("prvky.qr2"));
    SaveReportTemplate(*report, saved);
    std::unique_ptr<TReportTemplate> again = ReadReportTemplate(saved);
    EXPECT_EQ(ReportTemplateJson(*again), once);
    EXPECT_FALSE(once.contains("\"Visible\""));

    auto *horni = again->Find<TFqrRoundRectEx>(QStringLiteral("HorniCast"));
    ASSERT_TRUE(horni);
    EXPECT_EQ(horni->Style, TStyleRect::srTopLine);
    EXPECT_EQ(horni->PenMode, TFqrRoundRectEx::TPenMode::Xor);
    EXPECT_EQ(horni->PenWidth, 2);
    EXPECT_EQ(horni->Curve, 40);
    EXPECT_EQ(horni->BrushColor, QColor(QStringLiteral("#dff0d8")));
    EXPECT_EQ(again->Find<TFqrRoundRectEx>(QStringLiteral("SpodniCast"))->PenStyle,
              TFqrRoundRectEx::TPenStyle::Dash);
    auto *pevny = again->Find<TFqrBarCode>(QStringLiteral("KodDodavatele"));
    ASSERT_TRUE(pevny);
    EXPECT_EQ(pevny->Text, QStringLiteral("5901234123457"));
    EXPECT_TRUE(pevny->KeepAspectRatio);
    auto *datovy = again->Find<TFqrDBBarCode>(QStringLiteral("KodZbozi"));
    ASSERT_TRUE(datovy);
    EXPECT_EQ(datovy->DataField, QStringLiteral("Kod"));
    EXPECT_EQ(datovy->PixelWidth(), 162);

    // Visible false in an older definition.
    QJsonDocument document = QJsonDocument::fromJson(once);
    QJsonObject root = document.object();
    QJsonObject body = root.value(QStringLiteral("report")).toObject();
    QJsonArray bands = body.value(QStringLiteral("Bands")).toArray();
    QJsonObject souhrn = bands[2].toObject();
    QJsonArray elements = souhrn.value(QStringLiteral("Elements")).toArray();
    QJsonObject rect = elements[1].toObject();
    ASSERT_EQ(rect.value(QStringLiteral("Name")).toString(), QStringLiteral("CelyObrys"));
    rect.insert(QStringLiteral("Visible"), false);
    elements[1] = rect;
    souhrn.insert(QStringLiteral("Elements"), elements);
    bands[2] = souhrn;
    body.insert(QStringLiteral("Bands"), bands);
    root.insert(QStringLiteral("report"), body);
    const TReportTemplateLoad hidden =
        ParseReportTemplate(QJsonDocument(root).toJson(), QStringLiteral("stara.qr2"));
    ASSERT_EQ(hidden.status, TReportTemplateStatus::Loaded) << hidden.message.toStdString();
    EXPECT_FALSE(hidden.report->FindElement(QStringLiteral("CelyObrys"))->Enabled);
    // New elements take their sizes in pixels.
    EXPECT_EQ(TFqrBarCode().PixelWidth(), 113);
    EXPECT_EQ(TFqrBarCode().PixelHeight(), 79);
    EXPECT_NEAR(TFqrRoundRectEx().Width, 100 * ReportMmPerScreenPixel, 1e-9);
}
