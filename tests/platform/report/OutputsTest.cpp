#include "ReportFixture.h"

#include "platform/core/Application.h"
#include "platform/core/CodePage.h"
#include "platform/db/TDataSource.h"
#include "platform/report/ReportElements.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPdf.h"
#include "platform/report/ReportTextLayout.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/HostileFiles.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QThread>
#include <QtGui/QImage>
#include <QtGui/QTextDocument>

#include <sys/stat.h>

#include <zip.h>

namespace {

template <class T> T *Add(TReportBand *band, const QString &name, double left, double width) {
    auto *element = static_cast<T *>(band->AddElement(std::make_unique<T>()));
    element->Name = name;
    element->Left = left;
    element->Top = 0.5;
    element->Width = width;
    element->Height = 4.5;
    element->Font.size = 9;
    return element;
}

TReportDBText *Field(TReportBand *band, const QString &dataSet, const QString &field, double left,
                     double width) {
    auto *text = Add<TReportDBText>(band, field, left, width);
    text->DataSet = dataSet;
    text->DataField = field;
    return text;
}

TReportExpr *Expr(TReportBand *band, const QString &name, const QString &expression, double left,
                  double width) {
    auto *expr = Add<TReportExpr>(band, name, left, width);
    expr->Expression = expression;
    return expr;
}

// A list of the fixture's rows: number, text, amount, and the total at the end.
std::unique_ptr<TReportTemplate> List(double detailHeight = 6) {
    auto report = std::make_unique<TReportTemplate>();
    report->ReportTitle = QStringLiteral("Seznam položek");
    report->DataSet = QStringLiteral("taPrijmy");
    TReportBand *header = report->AddBand(TBandKind::PageHeader, QStringLiteral("ZahlaviStrany"));
    header->Height = 8;
    Expr(header, QStringLiteral("CisloStrany"), QStringLiteral("'Strana '+PAGENUMBER"), 150, 40)->Alignment =
        TReportAlignment::Right;
    TReportBand *columns = report->AddBand(TBandKind::ColumnHeader, QStringLiteral("ZahlaviSloupcu"));
    columns->Height = 6;
    Add<TReportLabel>(columns, QStringLiteral("TxtCislo"), 0, 20)->Caption = QStringLiteral("Číslo");
    Add<TReportLabel>(columns, QStringLiteral("TxtText"), 25, 100)->Caption = QStringLiteral("Text");
    auto *castka = Add<TReportLabel>(columns, QStringLiteral("TxtCastka"), 150, 40);
    castka->Caption = QStringLiteral("Částka");
    castka->Alignment = TReportAlignment::Right;
    TReportBand *detail = report->AddBand(TBandKind::Detail, QStringLiteral("Detail"));
    detail->Height = detailHeight;
    Field(detail, QStringLiteral("taPrijmy"), QStringLiteral("Cislo"), 0, 20);
    Field(detail, QStringLiteral("taPrijmy"), QStringLiteral("Text"), 25, 100);
    auto *amount = Field(detail, QStringLiteral("taPrijmy"), QStringLiteral("Castka"), 150, 40);
    amount->Mask = QStringLiteral("0.00");
    amount->Alignment = TReportAlignment::Right;
    TReportBand *summary = report->AddBand(TBandKind::Summary, QStringLiteral("CelkoveSoucty"));
    summary->Height = 8;
    auto *total =
        Expr(summary, QStringLiteral("CelkemCastka"), QStringLiteral("SUM(taPrijmy.Castka)"), 150, 40);
    total->Mask = QStringLiteral("0.00");
    total->Alignment = TReportAlignment::Right;
    total->Font.bold = true;
    report->Compile();
    return report;
}

QByteArray ZipEntry(const QString &archive, const char *entry) {
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    if (!zip)
        return {};
    QByteArray bytes;
    if (zip_file_t *file = zip_fopen(zip, entry, 0)) {
        char buffer[4096];
        zip_int64_t n;
        while ((n = zip_fread(file, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, qsizetype(n));
        zip_fclose(file);
    }
    zip_close(zip);
    return bytes;
}

} // namespace

// A landscape A4 page is written as such; pdfinfo reads its size.
TEST_F(ReportFixture, LandscapePdfIsLandscapeA4) {
    Prijmy(5);
    auto report = List();
    report->SetOrientation(TReportOrientation::Landscape);
    TReportGenerator generator(m_data);
    generator.SetTemplate(std::move(report));
    const QString pdf = Path(QStringLiteral("na sirku.pdf"));
    TReportPdfWriter writer(pdf);
    ASSERT_EQ(generator.Generate(writer), 1);
    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    EXPECT_NEAR(size.captured(1).toDouble(), 841.89, 0.5);
    EXPECT_NEAR(size.captured(2).toDouble(), 595.28, 0.5);
    EXPECT_TRUE(info.contains(QStringLiteral("(A4)"))) << info.toStdString();
}

// Pages as pictures: one PNG per page, the page number before the extension.
TEST_F(ReportFixture, PngExportWritesOnePicturePerPage) {
    Prijmy();
    const std::vector<TReportPage> pages = Generate(List(10));
    ASSERT_GE(pages.size(), 3u);
    TReportPngFilter().Export(pages, QStringLiteral("Seznam"), Path(QStringLiteral("Seznam .png")));
    for (std::size_t i = 1; i <= pages.size(); ++i) {
        const QImage image(Path(QStringLiteral("Seznam %1.png").arg(i)));
        ASSERT_FALSE(image.isNull()) << i;
        EXPECT_EQ(image.size(), QSize(1240, 1754));
    }
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("Seznam %1.png").arg(pages.size() + 1))));
    EXPECT_EQ(TReportPngFilter::PageFileName(QStringLiteral("/tmp/X .png"), 2),
              QStringLiteral("/tmp/X 2.png"));
}

// Excel: numbers are typed number cells, texts shared strings; read back from the archive.
TEST_F(ReportFixture, XlsxNumbersReadBack) {
    Prijmy(4);
    const QString xlsx = Path(QStringLiteral("seznam.xlsx"));
    TReportXlsxFilter().Export(Generate(List()), QStringLiteral("Seznam"), xlsx);
    const QString sheet = QString::fromUtf8(ZipEntry(xlsx, "xl/worksheets/sheet1.xml"));
    ASSERT_FALSE(sheet.isEmpty());
    // 10,50 21 31,50 42 and the total 105: numeric cells (no t="s") with their values.
    for (const char *value : {"10.5", "21", "31.5", "42", "105"}) {
        const QRegularExpression cell(
            QStringLiteral("<c r=\"[A-Z]+[0-9]+\"( s=\"[0-9]+\")?><v>%1</v></c>").arg(QLatin1String(value)));
        EXPECT_TRUE(cell.match(sheet).hasMatch()) << value << "\n" << sheet.toStdString();
    }
    const QString strings = QString::fromUtf8(ZipEntry(xlsx, "xl/sharedStrings.xml"));
    EXPECT_TRUE(strings.contains(QStringLiteral("Částka")));
    EXPECT_TRUE(strings.contains(QStringLiteral("Položka č. 4")));
    const QString styles = QString::fromUtf8(ZipEntry(xlsx, "xl/styles.xml"));
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"0.00\""))) << styles.toStdString();
}

// Excel: dates are number cells (their day numbers) with a date format from the mask, else the
// short date format; an empty date is an empty cell; amounts keep their number format.
TEST_F(ReportFixture, XlsxDatesAreDateCells) {
    const QString path = Path(QStringLiteral("DATUMY.DB"));
    MakeTestTable(path, {{"Cislo", ftInteger, 0}, {"Datum", ftDate, 0}, {"Castka", ftFloat, 0}},
                  QStringLiteral("Cislo"));
    TTable datumy;
    datumy.setObjectName(QStringLiteral("taDatumy"));
    datumy.SetTableName(path);
    datumy.Open();
    datumy.Append();
    datumy.FieldByName(QStringLiteral("Cislo"))->SetAsInteger(1);
    datumy.FieldByName(QStringLiteral("Datum"))->SetValue(QDate(2024, 1, 15));
    datumy.FieldByName(QStringLiteral("Castka"))->SetAsFloat(1234.5);
    datumy.Post();
    datumy.Append();
    datumy.FieldByName(QStringLiteral("Cislo"))->SetAsInteger(2);
    datumy.FieldByName(QStringLiteral("Castka"))->SetAsFloat(7);
    datumy.Post();
    m_data.Add(&datumy);
    auto report = std::make_unique<TReportTemplate>();
    report->DataSet = QStringLiteral("taDatumy");
    TReportBand *detail = report->AddBand(TBandKind::Detail, QStringLiteral("Detail"));
    Field(detail, QStringLiteral("taDatumy"), QStringLiteral("Datum"), 0, 30);
    Expr(detail, QStringLiteral("Splatnost"), QStringLiteral("taDatumy.Datum + 1"), 50, 30)->Mask =
        QStringLiteral("d.m.yyyy");
    Field(detail, QStringLiteral("taDatumy"), QStringLiteral("Castka"), 100, 30)->Mask =
        QStringLiteral(",0.00");
    report->Compile();
    const std::vector<TReportPage> pages = Generate(std::move(report));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].Texts(QStringLiteral("Datum")), QStringList({"15.1.2024", ""}));
    const QString xlsx = Path(QStringLiteral("datumy.xlsx"));
    TReportXlsxFilter().Export(pages, QStringLiteral("Datumy"), xlsx);
    const QString sheet = QString::fromUtf8(ZipEntry(xlsx, "xl/worksheets/sheet1.xml"));
    const QString styles = QString::fromUtf8(ZipEntry(xlsx, "xl/styles.xml"));
    // The style index of each number format.
    const auto styleOf = [&](const QString &format) {
        const QRegularExpressionMatch id =
            QRegularExpression(QStringLiteral("<numFmt numFmtId=\"([0-9]+)\" formatCode=\"%1\"")
                                   .arg(QRegularExpression::escape(format)))
                .match(styles);
        if (!id.hasMatch())
            return -1;
        const qsizetype xfs = styles.indexOf(QStringLiteral("<cellXfs"));
        int index = 0;
        for (qsizetype at = styles.indexOf(QStringLiteral("<xf "), xfs); at >= 0;
             at = styles.indexOf(QStringLiteral("<xf "), at + 1), ++index)
            if (styles.mid(at, styles.indexOf(u'>', at) - at)
                    .contains(QStringLiteral("numFmtId=\"%1\"").arg(id.captured(1))))
                return index;
        return -1;
    };
    const int date = styleOf(QStringLiteral("d.m.yyyy"));
    const int amount = styleOf(QStringLiteral("#,##0.00"));
    ASSERT_GE(date, 0) << styles.toStdString();
    ASSERT_GE(amount, 0) << styles.toStdString();
    for (const auto &[value, style] :
         {std::pair{"45306", date}, std::pair{"45307", date}, std::pair{"1234.5", amount}}) {
        const QRegularExpression cell(
            QStringLiteral("<c r=\"[A-Z]+1\" s=\"%1\"><v>%2</v></c>").arg(style).arg(QLatin1String(value)));
        EXPECT_TRUE(cell.match(sheet).hasMatch()) << value << "\n" << sheet.toStdString();
    }
    // The empty date of the second row leaves its cell out.
    EXPECT_FALSE(sheet.contains(QStringLiteral("<c r=\"A2\""))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"C2\""))) << sheet.toStdString();
}

// RTF, read by unrtf: the rows of the report, diacritics whole.
TEST_F(ReportFixture, RtfExportReadsBackThroughUnrtf) {
    Prijmy(3);
    const QString rtf = Path(QStringLiteral("seznam.rtf"));
    TReportRtfFilter().Export(Generate(List()), QStringLiteral("Seznam"), rtf);
    const QString html = RunTool(QStringLiteral("unrtf"), {QStringLiteral("--html"), rtf});
    QTextDocument seen;
    seen.setHtml(html);
    const QString text = seen.toPlainText().replace(QChar(0x00A0), u' ').simplified();
    for (const char *expected :
         {"Strana 1", "Číslo Text Částka", "1 Položka č. 1 10,50", "3 Položka č. 3 31,50", "63,00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

// Text, CSV and HTML: rows and columns of the texts; CSV and text in Windows-1250.
TEST_F(ReportFixture, TextCsvAndHtmlExports) {
    Prijmy(2);
    const std::vector<TReportPage> pages = Generate(List());
    TReportCsvFilter().Export(pages, QString(), Path(QStringLiteral("s.csv")));
    TReportTextFilter().Export(pages, QString(), Path(QStringLiteral("s.txt")));
    TReportHtmlFilter().Export(pages, QStringLiteral("Seznam <1>"), Path(QStringLiteral("s.html")));
    const auto read = [&](const char *name) {
        QFile file(Path(QString::fromLatin1(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QString csv = CodePage().decode(read("s.csv"));
    // The page number and the amounts end at one edge: one column.
    EXPECT_EQ(csv, QStringLiteral(";;Strana 1\r\nČíslo;Text;Částka\r\n1;Položka č. 1;10,50\r\n"
                                  "2;Položka č. 2;21,00\r\n;;31,50\r\n"));
    const QString text = CodePage().decode(read("s.txt"));
    EXPECT_TRUE(text.contains(QStringLiteral("1     Položka č. 1    10,50\r\n"))) << text.toStdString();
    const QString html = QString::fromUtf8(read("s.html"));
    EXPECT_TRUE(html.contains(QStringLiteral("<title>Seznam &lt;1&gt;</title>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>Položka č. 2</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td align=\"right\"><b>31,50</b></td>")));
    // The standard filters, in the order of the save dialog.
    TApplication app;
    TApplicationScope scope(&app);
    RegisterStandardReportExportFilters();
    QStringList extensions;
    for (const auto &filter : ReportExportFilters().Filters())
        extensions << filter->Extension();
    EXPECT_EQ(extensions, QStringList({"txt", "csv", "html", "xlsx", "rtf", "png"}));
}

// A target that cannot be written: a Czech message, and no file.
TEST_F(ReportFixture, UnwritableTargetsLeaveNoFile) {
    Prijmy(2);
    const std::vector<TReportPage> pages = Generate(List());
    const QString folder = Path(QStringLiteral("neexistuje"));
    TReportCsvFilter csv;
    TReportXlsxFilter xlsx;
    TReportPngFilter png;
    TReportRtfFilter rtf;
    for (const TReportExportFilter *filter :
         std::initializer_list<const TReportExportFilter *>{&csv, &xlsx, &png, &rtf}) {
        const QString target = folder + QStringLiteral("/sestava.") + filter->Extension();
        try {
            filter->Export(pages, QString(), target);
            ADD_FAILURE() << "written: " << target.toStdString();
        } catch (const EInOutError &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("nelze zapsat"))) << e.Message().toStdString();
        }
    }
    TReportGenerator generator(m_data);
    generator.SetTemplate(List());
    TReportPdfWriter pdf(folder + QStringLiteral("/sestava.pdf"));
    EXPECT_THROW(generator.Generate(pdf), EInOutError);
    EXPECT_FALSE(QDir(folder).exists());
    // A PDF that fails during the generation leaves no file either.
    const QString broken = Path(QStringLiteral("chyba.pdf"));
    auto report = List();
    report->FindBand(QStringLiteral("Detail"))->AddElement(std::make_unique<TReportDBText>());
    report->FindBand(QStringLiteral("Detail"))->Elements().back()->Name = QStringLiteral("Chybny");
    static_cast<TReportDBText *>(report->FindElement(QStringLiteral("Chybny")))->DataSet =
        QStringLiteral("taPrijmy");
    generator.SetTemplate(std::move(report));
    TReportPdfWriter failing(broken);
    EXPECT_THROW(generator.Generate(failing), EReportError);
    EXPECT_FALSE(QFile::exists(broken));
}

// Cancelled at page 2, the generation keeps the two pages it handed over.
TEST_F(ReportFixture, CancelAtPageTwoKeepsTwoPages) {
    Prijmy();
    TReportGenerator generator(m_data);
    generator.SetTemplate(List(10));
    std::vector<int> seen;
    generator.OnPageAvailable = [&](int pages) {
        seen.push_back(pages);
        if (pages == 2)
            generator.Cancel();
    };
    std::vector<int> percents;
    generator.OnProgressUpdate = [&](int percent) { percents.push_back(percent); };
    TReportPageStore store;
    EXPECT_EQ(generator.Generate(store), 2);
    ASSERT_FALSE(percents.empty());
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_LT(percents.back(), 100);
    EXPECT_EQ(store.PageCount(), 2);
    EXPECT_TRUE(store.Cancelled());
    EXPECT_TRUE(generator.Cancelled());
    EXPECT_EQ(generator.Status(), TReportStatus::Finished);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

// A sub-detail prints the detail table's records under each master: 2, 0 and 3 items.
TEST_F(ReportFixture, SubDetailUnderEachMaster) {
    MakeTestTable(Path(QStringLiteral("OSOBY.DB")), {{"Id", ftInteger, 0}, {"Jmeno", ftString, 20}},
                  QStringLiteral("Id"));
    MakeTestTable(Path(QStringLiteral("POLOZKY.DB")),
                  {{"OsobaId", ftInteger, 0}, {"Poradi", ftInteger, 0}, {"Popis", ftString, 20}},
                  QStringLiteral("OsobaId;Poradi"));
    TTable osoby, polozky;
    osoby.setObjectName(QStringLiteral("taOsoby"));
    osoby.SetTableName(Path(QStringLiteral("OSOBY.DB")));
    polozky.setObjectName(QStringLiteral("taPolozky"));
    polozky.SetTableName(Path(QStringLiteral("POLOZKY.DB")));
    osoby.Open();
    polozky.Open();
    const auto add = [](TTable &t, const QVariantList &values) {
        t.Append();
        for (int i = 0; i < values.size(); ++i)
            t.Fields()[i]->SetValue(values[i]);
        t.Post();
    };
    add(osoby, {1, QStringLiteral("Adam")});
    add(osoby, {2, QStringLiteral("Běla")});
    add(osoby, {3, QStringLiteral("Cyril")});
    add(polozky, {1, 1, QStringLiteral("a1")});
    add(polozky, {1, 2, QStringLiteral("a2")});
    add(polozky, {3, 1, QStringLiteral("c1")});
    add(polozky, {3, 2, QStringLiteral("c2")});
    add(polozky, {3, 3, QStringLiteral("c3")});
    TDataSource dsOsoby;
    dsOsoby.SetDataSet(&osoby);
    polozky.SetMasterSource(&dsOsoby);
    polozky.SetMasterFields(QStringLiteral("Id"));
    m_data.Add(&osoby);
    m_data.Add(&polozky);

    auto report = std::make_unique<TReportTemplate>();
    report->DataSet = QStringLiteral("taOsoby");
    TReportBand *detail = report->AddBand(TBandKind::Detail, QStringLiteral("Detail"));
    Field(detail, QStringLiteral("taOsoby"), QStringLiteral("Jmeno"), 0, 40);
    TReportBand *sub = report->AddBand(TBandKind::SubDetail, QStringLiteral("Polozky"));
    sub->DataSet = QStringLiteral("taPolozky");
    Field(sub, QStringLiteral("taPolozky"), QStringLiteral("Popis"), 10, 40);
    // The items' own groups total them per master; the summary's sum over the items collects
    // once per item, its count once per master.
    TReportBand *skupina = report->AddBand(TBandKind::GroupHeader, QStringLiteral("ZahlaviOsoby"));
    skupina->Master = QStringLiteral("Polozky");
    skupina->GroupExpression = QStringLiteral("taPolozky.OsobaId");
    skupina->FooterBand = QStringLiteral("PataOsoby");
    skupina->Height = 0;
    TReportBand *pata = report->AddBand(TBandKind::GroupFooter, QStringLiteral("PataOsoby"));
    Expr(pata, QStringLiteral("SoucetOsoby"), QStringLiteral("SUM(taPolozky.Poradi)"), 0, 20)
        ->ResetAfterPrint = true;
    TReportBand *summary = report->AddBand(TBandKind::Summary, QStringLiteral("Soucty"));
    Expr(summary, QStringLiteral("Pocet"), QStringLiteral("COUNT"), 0, 20);
    Expr(summary, QStringLiteral("Soucet"), QStringLiteral("SUM(taPolozky.Poradi)*10-SUM(taOsoby.Id)"), 30,
         20);
    // A negative margin places the page area beyond the paper's edge.
    report->LeftMargin = -5;
    report->TopMargin = -2;
    report->Compile();
    const std::vector<TReportPage> pages = Generate(std::move(report));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].Texts(),
              QStringList({"Adam", "a1", "a2", "3", "Běla", "Cyril", "c1", "c2", "c3", "6", "3", "84"}));
    EXPECT_DOUBLE_EQ(pages[0].items.front().rect.left(), -5.0 + 0.0);
    EXPECT_DOUBLE_EQ(pages[0].items.front().rect.top(), -2.0 + 0.5);
}

// Bad input inside a report: an unknown dataset or field is refused before anything is laid out,
// naming the element; a missing image leaves its element empty; a text longer than a page is
// cut at the page end; a condition that gives an error prints its band.
TEST_F(ReportFixture, BadInputWithinTheReport) {
    TTable &prijmy = Prijmy(1);
    {
        auto report = List();
        Field(report->FindBand(QStringLiteral("Detail")), QStringLiteral("taNic"), QStringLiteral("X"), 0, 10)
            ->Name = QStringLiteral("NeznamaSada");
        TReportGenerator generator(m_data);
        generator.SetTemplate(std::move(report));
        TReportPageStore store;
        try {
            generator.Generate(store);
            ADD_FAILURE() << "generated";
        } catch (const EReportError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Prvek NeznamaSada: neznámá datová sada taNic"));
        }
        EXPECT_EQ(store.PageCount(), 0);
        EXPECT_FALSE(store.Finished());
    }
    {
        auto report = List();
        Expr(report->FindBand(QStringLiteral("Detail")), QStringLiteral("NeznamePole"),
             QStringLiteral("taPrijmy.Nic*2"), 0, 10);
        TReportGenerator generator(m_data);
        generator.SetTemplate(std::move(report));
        EXPECT_THROW(
            {
                try {
                    generator.Prepare();
                } catch (const EReportError &e) {
                    EXPECT_EQ(e.Message(), QStringLiteral("Prvek NeznamePole: Chyba ve výrazu na pozici 1: "
                                                          "datová sada taPrijmy nemá pole Nic"));
                    throw;
                }
            },
            EReportError);
    }
    auto report = List();
    TReportBand *detail = report->FindBand(QStringLiteral("Detail"));
    auto *image = Add<TReportImage>(detail, QStringLiteral("Logo"), 0, 20);
    image->FileName = Path(QStringLiteral("chybi.png"));
    detail->Expression = QStringLiteral("1+'a'*2");
    TReportBand *summary = report->FindBand(QStringLiteral("CelkoveSoucty"));
    auto *memo = Add<TReportRichText>(summary, QStringLiteral("Poznamka"), 0, 100);
    QString longText;
    for (int i = 1; i <= 400; ++i)
        longText += QStringLiteral("Řádek %1\n").arg(i);
    memo->Text = longText;
    memo->AutoStretch = true;
    auto *label = Add<TReportLabel>(summary, QStringLiteral("DlouhyText"), 110, 60);
    label->Caption = longText;
    label->AutoStretch = true;
    bool opened = false;
    prijmy.Close();
    TReportGenerator generator(m_data);
    generator.BeforeOpenDataset = [&](TDataSet &dataSet) {
        opened = dataSet.Name() == QStringLiteral("taPrijmy");
    };
    generator.AfterReportLoaded = [](TReportTemplate &loaded) {
        loaded.ReportTitle = QStringLiteral("Upraveno");
    };
    generator.SetTemplate(std::move(report));
    TReportPageStore store;
    generator.Generate(store);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(prijmy.Active());
    EXPECT_EQ(store.Title(), QStringLiteral("Upraveno"));
    ASSERT_EQ(store.PageCount(), 2);
    EXPECT_EQ(TextsOf(store.Pages(), QStringLiteral("Cislo")), QStringList{QStringLiteral("1")});
    for (const TReportPage &page : store.Pages())
        for (const TReportPrimitive &item : page.items) {
            EXPECT_NE(item.kind, TReportPrimitive::Kind::Image);
            EXPECT_LE(item.rect.bottom(), 297.0 - 10.0 + 0.01) << item.element.toStdString();
        }
    const QStringList cut = TextsOf(store.Pages(), QStringLiteral("DlouhyText"));
    ASSERT_EQ(cut.size(), 1);
    EXPECT_TRUE(cut[0].startsWith(QStringLiteral("Řádek 1\nŘádek 2\n")));
    EXPECT_LT(cut[0].count(u'\n'), 399);
}

// A template that prints when empty gives its page without details; one that does not gives
// no page at all.
TEST_F(ReportFixture, EmptyDatasetPrintsOnlyWhenAsked) {
    Prijmy(0);
    auto empty = List();
    TReportBand *title = empty->AddBand(TBandKind::Title, QStringLiteral("ZahlaviSestavy"));
    title->Expression = QStringLiteral("IsEmpty('taPrijmy')");
    Add<TReportLabel>(title, QStringLiteral("PrazdnaSestava"), 0, 60)->Caption =
        QStringLiteral("sestava je prázdná");
    empty->FindBand(QStringLiteral("CelkoveSoucty"))->Expression = QStringLiteral("IsNotEmpty('taPrijmy')");
    empty->Compile();
    const std::vector<TReportPage> pages = Generate(std::move(empty));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].Texts(), QStringList({"Strana 1", "sestava je prázdná", "Číslo", "Text", "Částka"}));
    auto silent = List();
    silent->PrintIfEmpty = false;
    EXPECT_TRUE(Generate(std::move(silent)).empty());
}

// A picture named by a device, a FIFO, a folder or an oversized file is refused at once and the
// element stays empty; each in a child process killed after 10 s, so that a read without end
// fails instead of hanging.
TEST_F(ReportFixture, PicturesAreReadOnlyFromSmallRegularFiles) {
    const QString good = Path(QStringLiteral("logo.png"));
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(good));
    std::vector<THostileFile> cases = MakeHostileFiles(QFileInfo(good).path(), QStringLiteral(".png"),
                                                       65 * 1024 * 1024, QStringLiteral("Soubor je větší"));
    cases.push_back({good, QString()});
    for (const THostileFile &c : cases) {
        const QString &path = c.path;
        ChildProcess child([&](const ChildProcess::Link &) {
            TReportImage image;
            image.Name = QStringLiteral("Logo");
            const bool loaded = image.LoadPicture(path);
            return loaded == (path == good) && image.Picture.isNull() != loaded ? 0 : 1;
        });
        ASSERT_TRUE(child.started());
        EXPECT_EQ(child.waitAtMost(10000), 0) << path.toStdString();
    }
}

// A text wider than its element is clipped at the element's side (no ink beyond it); a number
// is never cut: it narrows its font to fit, and the PDF reads it whole.
TEST_F(ReportFixture, TextsStayInTheirElementsAndNumbersNarrow) {
    auto report = std::make_unique<TReportTemplate>();
    TReportBand *detail = report->AddBand(TBandKind::Detail, QStringLiteral("Detail"));
    detail->Height = 20;
    auto *name = Add<TReportLabel>(detail, QStringLiteral("Nazev"), 0, 30);
    name->Caption = QStringLiteral("Společnost s velmi dlouhým názvem, s. r. o.");
    name->Top = 10; // a line of its own, below the numbers
    auto *amount = Expr(detail, QStringLiteral("Castka"), QStringLiteral("101025"), 40, 11.05);
    amount->Mask = QStringLiteral(",0.00;-,0.00;#");
    amount->Font.size = 6.5;
    amount->Alignment = TReportAlignment::Right;
    Expr(detail, QStringLiteral("Soused"), QStringLiteral("202050"), 51.05, 11.05)->Mask =
        QStringLiteral(",0.00");
    report->Compile();
    const std::vector<TReportPage> pages = Generate(std::move(report));
    ASSERT_EQ(pages.size(), 1u);
    TReportTextMeasurer measurer;
    for (const TReportPrimitive &item : pages[0].items) {
        if (item.element == u"Castka" || item.element == u"Soused") {
            EXPECT_LT(item.font.size, item.element == u"Castka" ? 6.5 : 9.0) << item.element.toStdString();
            EXPECT_LE(measurer.Width(item.font, item.Text()), item.rect.width() + 0.01);
        }
        if (item.element == u"Nazev") {
            EXPECT_EQ(item.font.size, 9.0); // a text does not shrink unless asked to
            EXPECT_GT(measurer.Width(item.font, item.Text()), item.rect.width());
        }
    }
    // No ink right of the name's element.
    const double perMm = 300 / 25.4;
    const QImage image = RenderReportPage(pages[0], perMm);
    const double left = 10 + 30 + 0.3, right = 10 + 100, top = 10 + 10, bottom = 10 + 15;
    int ink = 0;
    for (int x = int(left * perMm); x < int(right * perMm); ++x)
        for (int y = int(top * perMm); y < int(bottom * perMm); ++y)
            ink += image.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_EQ(ink, 0);
    const QString pdf = Path(QStringLiteral("cisla.pdf"));
    SaveReportPdf(pages, QStringLiteral("Čísla"), pdf);
    const QString text =
        RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
            .replace(QChar(0xA0), u' ');
    EXPECT_TRUE(text.contains(QStringLiteral("101 025,00"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("202 050,00"))) << text.toStdString();
}

// A template file goes straight to a PDF without a preview: the hook's change is printed with the
// rows and their total; a file that is no template of ours throws and leaves no PDF.
TEST_F(ReportFixture, TemplateFileWritesPdfWithoutPreview) {
    Prijmy(3);
    const QString templatePath = Path(QStringLiteral("seznam.qr2"));
    {
        QFile file(templatePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ReportTemplateJson(*List()));
    }
    const QString pdf = Path(QStringLiteral("seznam.pdf"));
    int hooked = 0;
    const auto hook = [&hooked](TReportTemplate &report) {
        ++hooked;
        if (auto *label = report.Find<TReportLabel>(QStringLiteral("TxtText")))
            label->Caption = QStringLiteral("Popis dokladu");
    };
    EXPECT_EQ(WriteReportPdf(templatePath, m_data, hook, pdf), 1);
    EXPECT_EQ(hooked, 1);
    const QString text =
        RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
            .replace(QChar(0xA0), u' ');
    for (const QString &expected : {QStringLiteral("Popis dokladu"), QStringLiteral("Položka č. 3"),
                                    QStringLiteral("31,50"), QStringLiteral("63,00")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();

    const QString foreign = Path(QStringLiteral("cizi.qr2"));
    {
        QFile file(foreign);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"format\": \"jina\"}");
    }
    const QString none = Path(QStringLiteral("nic.pdf"));
    EXPECT_THROW(WriteReportPdf(foreign, m_data, {}, none), EReportError);
    EXPECT_FALSE(QFile::exists(none));
}
