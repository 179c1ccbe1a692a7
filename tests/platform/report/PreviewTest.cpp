/*
 * Generates reports and follows their pages to where a user meets them: the preview window, a
 * designer or preview registered in its place, a printer, and saved PDF or PNG files. The window
 * tests drive named actions and read back page, zoom and state texts, while output files are
 * checked from outside with pdfinfo and pdftotext or by loading the picture. The registered
 * interfaces are shared by the whole process, so the test that sets them also clears them. Pages
 * are held through a shared pointer or a page store, which lets them be used after the call that
 * generated them.
 */
#include "ReportFixture.h"

#include "platform/report/ReportElements.h"
#include "platform/report/ReportExport.h"
#include "platform/report/view/ReportPreviewWindow.h"
#include "platform/report/view/ReportPrinter.h"
#include "platform/report/view/ReportView.h"
#include "tests/support/ScriptedResponder.h"

#include <QtCore/QPointer>
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>

namespace {

// Writes the file name into a list owned by the test, because the designer object itself is handed
// over on registration and can't be asked afterwards. The list must live as long as the
// registration.
class TRecordingDesigner : public TReportDesignerInterface {
public:
    explicit TRecordingDesigner(QStringList &calls) : m_calls(calls) {}
    void Design(const QString &fileName, TReportGenerator &, QWidget *) override { m_calls << fileName; }

private:
    QStringList &m_calls;
};

// Hands the pages out through the test's own shared pointer, so they stay readable after this
// object is unregistered and destroyed. The null return stands for "no window", which
// PreviewReport passes on to its caller.
class TRecordingPreview : public TReportPreviewInterface {
public:
    explicit TRecordingPreview(std::shared_ptr<TReportPreviewPages> &pages) : m_pages(pages) {}
    QWidget *Show(std::shared_ptr<TReportPreviewPages> pages, QWidget *) override {
        m_pages = std::move(pages);
        return nullptr;
    }

private:
    std::shared_ptr<TReportPreviewPages> &m_pages;
};

} // namespace

// The plain preview window: pages as they come, paging, zoom, state, save.
TEST_F(ReportFixture, PlainPreviewWindowPagesAndZooms) {
    Prijmy();
    TReportGenerator generator(m_data);
    generator.LoadTemplate(DataFile(QStringLiteral("prijmy-vydaje.qr2")));
    // QPointer turns null when the widget is destroyed, which the end of the test relies on to see
    // that closing the window deletes it.
    QPointer<QWidget> shown = PreviewReport(generator);
    auto *window = qobject_cast<TReportPreviewWindow *>(shown.data());
    ASSERT_TRUE(window);
    const int pages = window->Preview()->PageCount();
    ASSERT_GT(pages, 1);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Náhled - Příjmy a výdaje – čtvrtletí"));
    EXPECT_EQ(window->PageText(), QStringLiteral("1 z %1").arg(pages));
    EXPECT_EQ(window->StateText(), QStringLiteral("Náhled je připraven"));
    EXPECT_FALSE(window->Action("acPriorPage")->isEnabled());
    window->Action("acNextPage")->trigger();
    EXPECT_EQ(window->PageText(), QStringLiteral("2 z %1").arg(pages));
    window->Action("acLastPage")->trigger();
    EXPECT_EQ(window->Preview()->PageNumber(), pages);
    EXPECT_FALSE(window->Action("acNextPage")->isEnabled());
    window->Action("acZvetsit")->trigger();
    EXPECT_EQ(window->Preview()->Zoom(), 105);
    // A fixed window size makes the two zooms comparable: where the window is wider than the
    // page's proportions, the height limits the whole page, so fitting the width must give a
    // larger zoom.
    window->resize(700, 600);
    window->Action("acZoomToFit")->trigger();
    const int fit = window->Preview()->Zoom();
    window->Action("acZoomToWidth")->trigger();
    EXPECT_GT(window->Preview()->Zoom(), fit);
    EXPECT_TRUE(window->Action("acZoomToWidth")->isChecked());
    EXPECT_FALSE(window->Action("acZoomToFit")->isChecked());
    // The page is painted: a picture of the viewport is not all one colour.
    window->Preview()->FirstPage();
    const QImage picture = window->Preview()->viewport()->grab().toImage();
    // Compares a point near the top middle, where the page lies, with the corner of the viewport;
    // equal colours would mean that no page was drawn over the background.
    EXPECT_NE(picture.pixel(picture.width() / 2, 40), picture.pixel(2, 2));
    // Saved from the preview: PDF and an export filter by extension.
    window->SaveAs(Path(QStringLiteral("z nahledu.pdf")));
    // The newline after the number makes the match exact: a count of 3 would otherwise also match
    // 30.
    EXPECT_TRUE(RunTool(QStringLiteral("pdfinfo"), {Path(QStringLiteral("z nahledu.pdf"))})
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))));
    EXPECT_THROW(window->SaveAs(Path(QStringLiteral("x.neznamy"))), EReportError);
    window->close();
    // Deferred deletions wait for an event loop, and none runs in the test, so they are delivered
    // by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
}

// Without a designer the template opens read-only in the preview, with the message; a
// registered designer gets the file. A registered preview gets the pages instead of the plain
// window.
TEST_F(ReportFixture, DesignerSeamAndPreviewRegistration) {
    Prijmy(3);
    const QString file = DataFile(QStringLiteral("prijmy-vydaje.qr2"));
    {
        // Answers the message box with OK, which would otherwise wait for a user, and keeps its
        // text for the check below.
        ScriptedResponder responder({IDOK});
        TReportGenerator generator(m_data);
        QPointer<QWidget> shown = DesignReport(file, generator);
        auto *window = qobject_cast<TReportPreviewWindow *>(shown.data());
        ASSERT_TRUE(window);
        EXPECT_EQ(responder.texts(), QStringList{ReportDesignerMissingText});
        EXPECT_EQ(window->StateText(), QStringLiteral("Náhled je připraven (jen pro čtení)"));
        // Deleted by hand while the generator and the responder of this block still exist.
        delete window;
    }
    QStringList designed;
    EXPECT_FALSE(ReportDesignerRegistered());
    SetReportDesignerInterface(std::make_unique<TRecordingDesigner>(designed));
    TReportGenerator generator(m_data);
    // Design() returns nothing, so with a registered designer there is no window to give back.
    EXPECT_EQ(DesignReport(file, generator), nullptr);
    EXPECT_EQ(designed, QStringList{file});
    // Unregistering here keeps the recorder from holding a reference to the local list after the
    // test ends, and leaves the next test without a designer.
    SetReportDesignerInterface(nullptr);

    std::shared_ptr<TReportPreviewPages> pages;
    SetReportPreviewInterface(std::make_unique<TRecordingPreview>(pages));
    generator.LoadTemplate(file);
    EXPECT_EQ(PreviewReport(generator), nullptr);
    // Cleared before the fatal check below, which would leave the test early and keep the recorder
    // registered.
    SetReportPreviewInterface(nullptr);
    ASSERT_TRUE(pages);
    EXPECT_TRUE(pages->Finished());
    EXPECT_EQ(pages->PageCount(), 1);
    EXPECT_FALSE(pages->Generating());
}

// Copies: the driver's copy count when it makes copies, else one job per copy.
TEST(ReportPrinter, CopiesByDriverOrRepeatedJobs) {
    // Jobs times copies per job gives the copies asked for: three copies are 1 x 3 with a driver
    // that makes copies and 3 x 1 without. Zero or a negative count gives no job at all, whichever
    // way the driver works.
    const struct {
        int copies;
        bool driver;
        int jobs;
        int perJob;
    } cases[] = {{3, true, 1, 3}, {3, false, 3, 1}, {1, false, 1, 1}, {0, true, 0, 0}, {-2, false, 0, 0}};
    for (const auto &c : cases) {
        const TReportPrintJobs jobs = ReportPrintJobs(c.copies, c.driver);
        EXPECT_EQ(jobs.jobs, c.jobs) << c.copies << c.driver;
        EXPECT_EQ(jobs.copiesPerJob, c.perJob) << c.copies << c.driver;
    }
}

// Pages painted on a printer (here one that prints into a PDF file), a range of them; a
// printer that is not there gives a Czech message.
TEST_F(ReportFixture, PrintsPageRangeOnAPrinter) {
    Prijmy();
    TReportGenerator generator(m_data);
    generator.LoadTemplate(DataFile(QStringLiteral("prijmy-vydaje.qr2")));
    TReportPageStore store;
    // Three pages are the least that lets the range 2 to 3 be printed in full.
    ASSERT_GE(generator.Generate(store), 3);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Path(QStringLiteral("tiskarna.pdf")));
    printer.setFullPage(true);
    // The range counts from 1 and includes both ends, so 2 to 3 prints two pages, as pdfinfo
    // confirms below.
    PrintReportPages(printer, store.Pages(), 2, 3);
    const QString info = RunTool(QStringLiteral("pdfinfo"), {Path(QStringLiteral("tiskarna.pdf"))});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << info.toStdString();
    const QString text =
        RunTool(QStringLiteral("pdftotext"), {Path(QStringLiteral("tiskarna.pdf")), QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Strana 2")));
    EXPECT_FALSE(text.contains(QStringLiteral("Strana 1\n")));
    try {
        PrintReport(store.Pages(), store.Title(), QStringLiteral("Tiskárna, která není"), 1);
        ADD_FAILURE() << "printed";
    } catch (const EReportError &e) {
        // The message depends on the machine: with no printers installed it says so, otherwise it
        // names the missing one. The made-up name itself ends in "není", hence the doubled word in
        // the expected text.
        const QString expected = QPrinterInfo::availablePrinterNames().isEmpty()
                                     ? QStringLiteral("Není nainstalována žádná tiskárna.")
                                     : QStringLiteral("Tiskárna Tiskárna, která není není nainstalována.");
        EXPECT_EQ(e.Message(), expected);
    }
}

// A page with rich text needs nothing of its generation: the generator and its layout are gone
// before the preview paints, the PDF is saved and the pages are exported as pictures.
TEST_F(ReportFixture, RichTextPagesOutliveTheirGeneration) {
    // Declared outside the block so that the pages outlive the generator and the template it was
    // given, both destroyed at the closing brace.
    auto pages = std::make_shared<TReportPreviewPages>();
    {
        auto report = std::make_unique<TReportTemplate>();
        report->ReportTitle = QStringLiteral("Formátovaný text");
        TReportBand *detail = report->AddBand(TBandKind::Detail, QStringLiteral("Detail"));
        detail->Height = 30;
        auto *rich = static_cast<TReportRichText *>(detail->AddElement(std::make_unique<TReportRichText>()));
        rich->Name = QStringLiteral("Poznamka");
        rich->Width = 120;
        rich->Height = 20;
        rich->Font.size = 14;
        rich->Text = QStringLiteral("{\\rtf1\\ansi {\\b Ahoj} sv\\u283?te}");
        TReportGenerator generator(m_data);
        generator.SetTemplate(std::move(report));
        ASSERT_EQ(generator.Generate(*pages), 1);
    }
    TReportPreviewWindow window(pages);
    window.resize(700, 600);
    window.show();
    const QImage picture = window.Preview()->viewport()->grab().toImage();
    EXPECT_NE(picture.pixel(picture.width() / 2, 40), picture.pixel(2, 2));
    const QString pdf = Path(QStringLiteral("formatovany.pdf"));
    window.SaveAs(pdf);
    EXPECT_TRUE(RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")})
                    .contains(QStringLiteral("Ahoj světe")));
    // The page number goes in before the extension, so "formatovany .png" becomes "formatovany
    // 1.png"; the space is part of the given name.
    TReportPngFilter().Export(pages->Pages(), pages->Title(), Path(QStringLiteral("formatovany .png")));
    EXPECT_FALSE(QImage(Path(QStringLiteral("formatovany 1.png"))).isNull());
}
