// The report preview window over generated reports of 1 and 3 pages: paging, zoom, keys, print
// through a fake printer, save and export, mail through a fake mail program, its settings,
// the modal form and the closing of previews before a unit change.

#include "ReportRunFixture.h"

#include "lib/ExternalPrograms.h"
#include "lib/PrintersAndScreen.h"
#include "platform/report/ReportElements.h"
#include "platform/report/ReportExport.h"
#include "platform/ui/DialogService.h"
#include "reports/FormPreview.h"
#include "system/Firmy.h"
#include "system/FolderLayout.h"
#include "system/SystemApp.h"
#include "system/Users.h"
#include "tests/support/FakeProviders.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/TestTables.h"
#include "ui_FormPreview.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpinBox>

#include <zip.h>

#include <climits>

namespace {

// Records the jobs; the print dialog answers as told; may close the window while printing.
class TFakePreviewPrinter final : public TPreviewPrinter {
public:
    bool Setup(TPreviewPrintJob &job, int, QWidget *) override {
        ++dialogs;
        if (dialogCopies > 0)
            job.copies = dialogCopies;
        return dialogAnswer;
    }
    void Print(const TReportPages &pages, const QString &, const TPreviewPrintJob &job) override {
        printed.push_back(job.copies);
        pageCounts.push_back(int(pages.size()));
        // Two close requests while the job runs.
        for (int i = 0; i < 2 && closeWhilePrinting; ++i)
            closeWhilePrinting->CloseForm();
    }
    bool dialogAnswer = true;
    int dialogCopies = 0;
    int dialogs = 0;
    std::vector<int> printed;
    std::vector<int> pageCounts;
    QPointer<TfmPreview> closeWhilePrinting;
};

} // namespace

class PreviewWindowTest : public ReportRunTest {
protected:
    void SetUp() override {
        ReportRunTest::SetUp();
        if (HasFatalFailure())
            return;
        SetReportPreviewInterface(std::make_unique<TQRMDIPreviewInterface>());
        // Settings are written while a user is logged on; the keys go to the active window.
        SystemApp().BoUser().SetPrihlasen(true);
        main->show();
        main->activateWindow();
        QApplication::setActiveWindow(main.get());
        auto printer = std::make_unique<TFakePreviewPrinter>();
        m_printer = printer.get();
        SetPreviewPrinter(std::move(printer));
        const QString path = m_tables.filePath(QStringLiteral("RADKY.DB"));
        MakeTestTable(path, {{"Cislo", ftInteger, 0}, {"Text", ftString, 30}}, QStringLiteral("Cislo"));
        m_radky.setObjectName(QStringLiteral("taRadky"));
        m_radky.SetTableName(path);
        m_data.Add(&m_radky);
    }
    void TearDown() override {
        for (TfmPreview *preview : OpenPreviews()) {
            preview->SetPrinterSettings(-1, 1);
            if (preview->PlacementWidget())
                delete preview->PlacementWidget();
        }
        SetPreviewPrinter(nullptr);
        DialogService::setHandler({});
        SetMailProgram(QString());
        SetSupportEmailAddress(QString());
        ReportRunTest::TearDown();
    }

    // A report "Kniha" of `pages` pages: two rows of 120 mm a page.
    std::unique_ptr<TReportTemplate> Kniha(int pages) {
        m_radky.Close();
        {
            TTable fill;
            fill.SetTableName(m_radky.TableName());
            fill.Open();
            while (!fill.IsEmpty())
                fill.Delete();
            for (int i = 1; i <= 2 * pages; ++i) {
                fill.Append();
                fill.FieldByName(QStringLiteral("Cislo"))->SetAsInteger(i);
                fill.FieldByName(QStringLiteral("Text"))
                    ->SetAsString(QStringLiteral("Řádek knihy %1").arg(i));
                fill.Post();
            }
        }
        auto report = std::make_unique<TReportTemplate>();
        report->ReportTitle = QStringLiteral("Kniha");
        report->DataSet = QStringLiteral("taRadky");
        TReportBand *detail = report->AddBand(TBandKind::Detail, QStringLiteral("Detail"));
        detail->Height = 120;
        auto *text = static_cast<TReportDBText *>(detail->AddElement(std::make_unique<TReportDBText>()));
        text->Name = QStringLiteral("Text");
        text->DataSet = QStringLiteral("taRadky");
        text->DataField = QStringLiteral("Text");
        text->Left = 10;
        text->Top = 5;
        text->Width = 100;
        text->Height = 6;
        report->Compile();
        return report;
    }

    // Previews a report of that many pages; the window (null when it is gone).
    TfmPreview *Preview(int pages, bool modal = false) {
        TReportGenerator generator(m_data);
        generator.SetTemplate(Kniha(pages));
        generator.OnPageAvailable = [this](int) {
            const std::vector<TfmPreview *> open = OpenPreviews();
            if (!open.empty())
                states.push_back(open.back()->State());
            if (duringGeneration)
                duringGeneration(open.empty() ? nullptr : open.back());
        };
        QWidget *window = PreviewReport(generator, nullptr, modal);
        return qobject_cast<TfmPreview *>(window);
    }

    void WritePreviewSettings(std::initializer_list<std::pair<const char *, int>> keys) {
        TExIniFile ini(FormsHost().UserIniFileName());
        for (const auto &[key, value] : keys)
            ini.WriteInteger(QStringLiteral("Preview"), QString::fromLatin1(key), value);
        ini.UpdateFile();
    }
    int PreviewSetting(const char *key) {
        TExIniFile ini(FormsHost().UserIniFileName());
        return ini.ReadInteger(QStringLiteral("Preview"), QString::fromLatin1(key), -99);
    }

    static void Close(TfmPreview *window) {
        window->CloseForm();
        Flush();
    }
    // Closed windows go with their deferred deletion.
    static void Flush() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A fake mail program that keeps its arguments and copies of the attached files.
    QString FakeMailer(int exitCode) {
        const QString script = m_tables.filePath(QStringLiteral("mailer.sh"));
        QFile file(script);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(
                       "#!/bin/sh\nmkdir -p '%1'\nprev=\nfor a in \"$@\"; do echo \"$a\" >> '%2'; "
                       "if [ \"$prev\" = --attach ]; then cp \"$a\" '%1'/; fi; prev=\"$a\"; done\nexit %3\n")
                       .arg(MailCopies(), MailLog())
                       .arg(exitCode)
                       .toUtf8());
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return script;
    }
    QString MailLog() const { return m_tables.filePath(QStringLiteral("mail.log")); }
    QString MailCopies() const { return m_tables.filePath(QStringLiteral("prilohy")); }
    QStringList MailArguments() const {
        QFile log(MailLog());
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    TFakePreviewPrinter *m_printer = nullptr;
    QTemporaryDir m_tables;
    TTable m_radky;
    TReportDataSets m_data;
    std::vector<TfmPreview::TState> states;
    std::function<void(TfmPreview *)> duringGeneration;
};

// One page: the start icon while generating, then finished; no next or last page; "1 z 1".
TEST_F(PreviewWindowTest, OnePageReport) {
    TReportRec run, other;
    TReportRun running(run);
    SetPreviewReport(&running);
    TfmPreview *window = Preview(1);
    ASSERT_TRUE(window);
    EXPECT_EQ(states, std::vector<TfmPreview::TState>({TfmPreview::TState::Start}));
    EXPECT_EQ(window->State(), TfmPreview::TState::Finished);
    EXPECT_EQ(window->StateText(), QStringLiteral("Náhled je připraven"));
    EXPECT_EQ(window->PageText(), QStringLiteral("1 z 1"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Náhled - Kniha"));
    Ui::fmPreview &ui = *window->UI();
    EXPECT_FALSE(ui.acNextPage->isEnabled());
    EXPECT_FALSE(ui.acLastPage->isEnabled());
    EXPECT_FALSE(ui.acFirstPage->isEnabled());
    EXPECT_FALSE(ui.acCancelPreview->isEnabled());
    EXPECT_TRUE(ui.acPrint->isEnabled());
    EXPECT_TRUE(ui.acSave->isEnabled());
    EXPECT_EQ(ui.tbPrint->toolTip(), QStringLiteral("Vytiskout sestavu"));
    EXPECT_FALSE(window->StateIcon().isNull());
    EXPECT_FALSE(ui.tbPrint->icon().isNull());
    // The pop-up menu in its order.
    QStringList menu;
    for (QAction *action : window->PopupMenu()->actions())
        menu << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    EXPECT_EQ(menu.join(u' '),
              QStringLiteral("acPrint acPrintPageSetup - acEmail acSave - acFirstPage acPriorPage "
                             "acNextPage acLastPage - acZvetsit acZmensit acZoomToFit acZoomToWidth"));
    EXPECT_TRUE(IsPreviewOfReport(window, &run));
    EXPECT_FALSE(IsPreviewOfReport(window, &other));
    EXPECT_FALSE(PreviewReportRun()) << "the next preview needs its own run";
    Close(window);
}

// The stored settings: a wanted page beyond the pages is forgotten, the print values carried,
// Fr and To lowered to the page count, the page and zoom written back.
TEST_F(PreviewWindowTest, SettingsOfThePreview) {
    WritePreviewSettings(
        {{"PgNo", 7}, {"Fr", 1}, {"To", INT_MAX}, {"Clt", 1}, {"Cop", 4}, {"Rng", 2}, {"Z", 120}});
    TfmPreview *window = Preview(3);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->PageText(), QStringLiteral("1 z 3"));
    EXPECT_EQ(window->WantedPage(), -1);
    EXPECT_EQ(window->UI()->QRPreview1->Zoom(), 120);
    EXPECT_TRUE(window->UI()->acNextPage->isEnabled());
    Close(window);
    EXPECT_EQ(PreviewSetting("Fr"), 1);
    EXPECT_EQ(PreviewSetting("To"), 3);
    EXPECT_EQ(PreviewSetting("Clt"), 1);
    EXPECT_EQ(PreviewSetting("Cop"), 4);
    EXPECT_EQ(PreviewSetting("Rng"), 2);
    EXPECT_EQ(PreviewSetting("PgNo"), 1);
    EXPECT_EQ(PreviewSetting("Z"), 120);

    // A wanted page within the pages is shown once it is there.
    WritePreviewSettings({{"PgNo", 2}});
    window = Preview(3);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->PageText(), QStringLiteral("2 z 3"));
    Close(window);
}

// Zoom: fit whole page wins over fit width; typed texts with and without "%"; a text that is
// no number reverts; zoom steps uncheck the fits; Enter with the current zoom goes to the page.
TEST_F(PreviewWindowTest, Zoom) {
    WritePreviewSettings({{"Z2F", 1}, {"Z2W", 1}});
    TfmPreview *window = Preview(1);
    ASSERT_TRUE(window);
    Ui::fmPreview &ui = *window->UI();
    EXPECT_TRUE(ui.acZoomToFit->isChecked());
    EXPECT_FALSE(ui.acZoomToWidth->isChecked());
    window->ShowExisting();
    QLineEdit *edit = ui.cbZoom->lineEdit();
    for (const char *typed : {"120", "120%"}) {
        SCOPED_TRACE(typed);
        ui.cbZoom->setFocus();
        edit->setText(QString::fromLatin1(typed));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(ui.QRPreview1->Zoom(), 120);
        EXPECT_EQ(ui.cbZoom->currentText(), QStringLiteral("120%"));
        EXPECT_FALSE(ui.acZoomToFit->isChecked());
    }
    edit->setText(QStringLiteral("abc"));
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(edit, &out);
    EXPECT_EQ(ui.cbZoom->currentText(), QStringLiteral("120%"));
    EXPECT_EQ(ui.QRPreview1->Zoom(), 120);

    ui.acZoomToWidth->trigger();
    EXPECT_TRUE(ui.acZoomToWidth->isChecked());
    ui.acZvetsit->trigger();
    EXPECT_FALSE(ui.acZoomToWidth->isChecked());
    const int zoom = ui.QRPreview1->Zoom();
    ui.acZmensit->trigger();
    EXPECT_EQ(ui.QRPreview1->Zoom(), zoom - 5);

    // Enter with the current zoom moves to the page box; the keypad's + zooms in, not typed.
    edit->setText(ui.cbZoom->currentText());
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(ui.sePage->hasFocus() || QApplication::focusWidget() == ui.sePage->findChild<QLineEdit *>());
    QTest::keyClick(edit, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(ui.QRPreview1->Zoom(), zoom);
    EXPECT_FALSE(edit->text().contains(u'+'));
    Close(window);
}

// The keys of the window and of the page box.
TEST_F(PreviewWindowTest, Keys) {
    TfmPreview *window = Preview(3);
    ASSERT_TRUE(window);
    Ui::fmPreview &ui = *window->UI();
    ui.QRPreview1->SetZoom(200);
    QWidget *view = ui.QRPreview1;
    QTest::keyClick(view, Qt::Key_PageDown);
    EXPECT_EQ(window->PageText(), QStringLiteral("2 z 3"));
    QTest::keyClick(view, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(window->PageText(), QStringLiteral("3 z 3"));
    QTest::keyClick(view, Qt::Key_PageDown);
    EXPECT_EQ(window->PageText(), QStringLiteral("3 z 3"));
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(window->PageText(), QStringLiteral("1 z 3"));
    QScrollBar *v = ui.QRPreview1->verticalScrollBar();
    ASSERT_GT(v->maximum(), 0);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(v->value(), v->singleStep());
    QTest::keyClick(view, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(v->value(), v->maximum());
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_EQ(v->value(), 0);

    QLineEdit *pageEdit = ui.sePage->findChild<QLineEdit *>();
    ASSERT_TRUE(pageEdit);
    QTest::keyClick(pageEdit, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(window->PageText(), QStringLiteral("2 z 3"));
    QTest::keyClick(pageEdit, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(window->PageText(), QStringLiteral("1 z 3"));
    EXPECT_EQ(pageEdit->text(), QStringLiteral("1"));
    ui.sePage->setValue(3);
    EXPECT_EQ(window->PageText(), QStringLiteral("3 z 3"));
    EXPECT_EQ(ui.QRPreview1->PageNumber(), 3);
    Close(window);
}

// Save through the dialog as a user does it (the save button, the entry chosen, the name typed):
// PDF is preselected, a typed extension of a format decides the format whatever the entry, any
// other name takes the entry's extension; the file's first bytes tell the format. PDF as text
// that pdftotext reads; an unwritable target is named in the message.
TEST_F(PreviewWindowTest, SaveAndExport) {
    RegisterStandardReportExportFilters();
    TfmPreview *window = Preview(1);
    ASSERT_TRUE(window);
    QTemporaryDir target;
    QDir(target.path()).mkpath(QStringLiteral("a.b"));
    QStringList opened;
    // Entry -1 leaves the preselected one.
    const auto save = [&](const QString &name, int entry) {
        DialogService::setHandler([&, name, entry](QWidget &w) {
            auto &dialog = dynamic_cast<QFileDialog &>(w);
            opened << dialog.selectedNameFilter();
            dialog.setDirectory(target.path());
            if (entry >= 0)
                dialog.selectNameFilter(dialog.nameFilters().value(entry));
            // The name as typed into the file name box.
            dialog.selectFile(QDir(target.path()).filePath(name));
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(window->UI()->tbSave, Qt::LeftButton);
        DialogService::setHandler({});
    };
    const auto head = [&](const QString &name) {
        QFile file(QDir(target.path()).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.read(5) : QByteArray("-");
    };
    const QByteArray pdf("%PDF-"), xlsx("PK\x03\x04"), rtf("{\\rtf");
    // Entries: 0 PDF, 4 Excel, 5 RTF.
    const struct {
        const char *typed;
        int entry;
        const char *file;
        QByteArray bytes;
    } cases[] = {
        {"a.pdf", -1, "a.pdf", pdf},   {"a.pdf", 5, "a.pdf", pdf},     {"a.pdf", 4, "a.pdf", pdf},
        {"a.xlsx", 0, "a.xlsx", xlsx}, {"a.xlsx", 5, "a.xlsx", xlsx},  {"a.rtf", 0, "a.rtf", rtf},
        {"a.rtf", 4, "a.rtf", rtf},    {"a", -1, "a.pdf", pdf},        {"a", 4, "a.xlsx", xlsx},
        {"a", 5, "a.rtf", rtf},        {"a.b/a", 5, "a.b/a.rtf", rtf}, {"a.2026", 0, "a.2026.pdf", pdf},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " / " + std::to_string(c.entry));
        QFile::remove(QDir(target.path()).filePath(QString::fromLatin1(c.file)));
        save(QString::fromLatin1(c.typed), c.entry);
        EXPECT_TRUE(head(QString::fromLatin1(c.file)).startsWith(c.bytes.left(4)))
            << head(QString::fromLatin1(c.file)).toStdString();
    }
    EXPECT_EQ(opened.value(0), QStringLiteral("Dokument PDF (*.pdf)"));
    QProcess text;
    text.start(QStringLiteral("pdftotext"),
               {QDir(target.path()).filePath(QStringLiteral("a.pdf")), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(20000));
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("Řádek knihy 1")));

    ScriptedResponder boxes({IDOK});
    save(QStringLiteral("chybi/kniha"), 0);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().front().contains(QStringLiteral("chybi/kniha.pdf")));
    EXPECT_FALSE(QFile::exists(QDir(target.path()).filePath(QStringLiteral("chybi/kniha.pdf"))));
    Close(window);
}

// Closing while the pages are generated: No keeps the window and the generation, Yes stops it.
TEST_F(PreviewWindowTest, CloseWhileGenerating) {
    ScriptedResponder boxes({IDNO, IDYES});
    int asked = 0;
    QPointer<TfmPreview> seen;
    duringGeneration = [&](TfmPreview *window) {
        seen = window;
        if (window && asked < 2) {
            ++asked;
            window->CloseForm();
        }
    };
    Preview(3);
    Flush();
    EXPECT_EQ(boxes.texts(),
              QStringList({QStringLiteral("Probíhá příprava náhledu.\nOpravdu chcete náhled ukončit?"),
                           QStringLiteral("Probíhá příprava náhledu.\nOpravdu chcete náhled ukončit?")}));
    EXPECT_FALSE(seen) << "the second answer closed the window";
    EXPECT_EQ(states.size(), 2u) << "the first answer kept the generation going";

    // Stopping by the command: the cancelled state.
    ScriptedResponder stop({IDYES});
    duringGeneration = [&](TfmPreview *window) {
        if (window && window->State() != TfmPreview::TState::Cancelled)
            window->UI()->acCancelPreview->trigger();
    };
    TfmPreview *window = Preview(3);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->StateText(), QStringLiteral("Příprava náhledu byla přerušena"));
    EXPECT_EQ(window->State(), TfmPreview::TState::Cancelled);
    duringGeneration = {};
    Close(window);
}

// Print: the driver's copies or jobs of one copy; a cancelled dialog prints nothing; a close
// during a print is refused once.
TEST_F(PreviewWindowTest, Print) {
    TfmPreview *window = Preview(3);
    ASSERT_TRUE(window);
    window->SetPrinterSettings(-1, 3);
    const QString section = QStringLiteral("Tiskarna %1").arg(PrinterNameAt(-1));
    for (const bool umiKopie : {false, true}) {
        SCOPED_TRACE(umiKopie);
        {
            TExIniFile ini(FormsHost().UserIniFileName());
            ini.WriteBool(section, QStringLiteral("UmiKopie"), umiKopie);
            ini.UpdateFile();
        }
        m_printer->printed.clear();
        window->UI()->acPrintF6->trigger();
        EXPECT_EQ(m_printer->printed, umiKopie ? std::vector<int>{3} : std::vector<int>({1, 1, 1}));
        EXPECT_EQ(m_printer->dialogs, 0);
        EXPECT_EQ(window->StateText(), QStringLiteral("Tisk sestavy byl ukončen"));
    }
    m_printer->printed.clear();
    m_printer->dialogAnswer = false;
    window->UI()->acPrintPageSetup->trigger();
    EXPECT_EQ(m_printer->dialogs, 1);
    EXPECT_TRUE(m_printer->printed.empty());
    EXPECT_TRUE(window->UI()->acPrint->isEnabled());
    EXPECT_TRUE(window->UI()->acEmail->isEnabled());

    // The hook of the main window's print command prints without the dialog.
    m_printer->dialogAnswer = true;
    window->PrintDefaultReport();
    EXPECT_EQ(m_printer->printed.size(), 1u);
    EXPECT_EQ(m_printer->dialogs, 1);

    ScriptedResponder boxes({IDOK});
    const QPointer<TfmPreview> alive(window);
    m_printer->closeWhilePrinting = window;
    m_printer->printed.clear();
    PreviewPrint(window, false);
    EXPECT_EQ(boxes.texts(),
              QStringList({QStringLiteral(
                  "Náhled nelze ukončit před dokončením tisku.\nPřerušte tisk nebo prosím vyčkejte.")}));
    Flush();
    EXPECT_FALSE(alive) << "the second request closed the window";

    // A window without a report.
    ScriptedResponder nil({IDOK});
    auto *empty = CreateForm<TfmPreview>(nullptr, nullptr, false);
    empty->PreviewPrint(false);
    EXPECT_EQ(nil.texts(), QStringList({QStringLiteral("MyReport je nil")}));
    Close(empty);
}

// A definition run again while its preview is open: the preview comes forward; the print
// command prints the open preview's pages once and prepares nothing more.
TEST_F(PreviewWindowTest, ARunOfAnOpenPreviewsDefinitionUsesThatPreview) {
    TReportRec &rec = Definition(QStringLiteral("Pokladna"), QStringLiteral("03SS@Otevřený náhled.txt"),
                                 "[Data]\r\nZdroj=Datamodul\r\nTabulky=taPokladna\r\n");
    TReportRun running(rec);
    SetPreviewReport(&running);
    TfmPreview *window = Preview(2);
    ASSERT_TRUE(window && window->SubWindow());
    window->SubWindow()->showMinimized();

    m_printer->printed.clear();
    m_printer->pageCounts.clear();
    jobs.clear();
    RunReport(rec, {1, QString(), 1, QString(), QString(), 0});
    EXPECT_EQ(m_printer->pageCounts, std::vector<int>{2});
    EXPECT_TRUE(jobs.empty()) << "printed a second time by the run";
    EXPECT_FALSE(window->SubWindow()->isMinimized());
    EXPECT_FALSE(TReportRun::Of(rec));

    // The report manager's refresh makes the definitions anew: the open preview is still the
    // one of that definition, and the print command prints it.
    const std::size_t open = OpenPreviews().size();
    TReportRec &znovu = Rescanned(QStringLiteral("Pokladna"), QStringLiteral("03SS@Otevřený náhled.txt"));
    ASSERT_TRUE(IsPreviewOfReport(window, &znovu));
    m_printer->pageCounts.clear();
    jobs.clear();
    window->SubWindow()->showMinimized();
    RunReport(znovu, {1, QString(), 1, QString(), QString(), 0});
    EXPECT_EQ(m_printer->pageCounts, std::vector<int>{2});
    EXPECT_TRUE(jobs.empty()) << "printed afresh after the refresh";
    EXPECT_FALSE(window->SubWindow()->isMinimized());
    EXPECT_EQ(OpenPreviews().size(), open);

    // The preview command brings it forward too, then goes on with its own run.
    window->SubWindow()->showMinimized();
    RunReport(znovu, {0, QString(), 1, QString(), QString(), 0});
    EXPECT_FALSE(window->SubWindow()->isMinimized());
    EXPECT_EQ(m_printer->pageCounts, std::vector<int>{2});

    // Another definition is not that preview's.
    TReportRec &jina = Definition(QStringLiteral("Pokladna"), QStringLiteral("03SS@Jiná.txt"),
                                  "[Data]\r\nZdroj=Datamodul\r\n");
    EXPECT_FALSE(IsPreviewOfReport(window, &jina));
}

// Mail: one attachment per page, or one zip of the pages; the unit's address, else the
// support setting; the folder is gone afterwards.
TEST_F(PreviewWindowTest, Mail) {
    SetMailProgram(FakeMailer(0));
    TfmPreview *window = Preview(3);
    ASSERT_TRUE(window);
    const QDir work(GetWrkDir());

    FormsHost().Settings().SetZipEmail(false);
    window->SendByEmail();
    QStringList args = MailArguments();
    EXPECT_EQ(args.count(QStringLiteral("--attach")), 3);
    EXPECT_TRUE(QFile::exists(MailCopies() + QStringLiteral("/Kniha 1.png")));
    EXPECT_TRUE(QFile::exists(MailCopies() + QStringLiteral("/Kniha 3.png")));
    EXPECT_TRUE(args.contains(QStringLiteral("Kniha")));
    EXPECT_FALSE(work.exists(QStringLiteral("Kniha")));
    EXPECT_FALSE(args.filter(QStringLiteral("mailto:")).size()) << "no unit address and no setting";

    QFile::remove(MailLog());
    FormsHost().Settings().SetZipEmail(true);
    SetSupportEmailAddress(QStringLiteral("podpora@varnel.cz"));
    window->SendByEmail();
    args = MailArguments();
    EXPECT_EQ(args.count(QStringLiteral("--attach")), 1);
    EXPECT_TRUE(args.contains(QStringLiteral("mailto:podpora@varnel.cz")));
    const QString archive = MailCopies() + QStringLiteral("/Kniha.zip");
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    ASSERT_TRUE(zip) << archive.toStdString();
    QStringList names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
        names << QString::fromUtf8(zip_get_name(zip, zip_uint64_t(i), 0));
    zip_close(zip);
    names.sort();
    EXPECT_EQ(names, QStringList({"Kniha 1.png", "Kniha 2.png", "Kniha 3.png"}));
    EXPECT_FALSE(work.exists(QStringLiteral("Kniha")));

    // The open unit's address comes first.
    TBoFirma firma(&SystemApp().DbFirma());
    firma.SetEmail(QStringLiteral("ucetni@dub.cz"));
    RegisterFakeUnitData().firma = &firma;
    QFile::remove(MailLog());
    window->SendByEmail();
    EXPECT_TRUE(MailArguments().contains(QStringLiteral("mailto:ucetni@dub.cz")));

    // The mail program fails: its text in an error box; the folder goes all the same.
    SetMailProgram(FakeMailer(2));
    ScriptedResponder boxes({IDOK});
    window->SendByEmail();
    EXPECT_EQ(boxes.texts().size(), 1);
    EXPECT_FALSE(work.exists(QStringLiteral("Kniha")));
    Close(window);

    // A report without pages has no pictures to send.
    auto nothing = std::make_shared<TReportPreviewPages>();
    nothing->EndReport(false);
    window = CreateForm<TfmPreview>(nothing, nullptr, false);
    ScriptedResponder none({IDOK});
    window->SendByEmail();
    ASSERT_EQ(none.texts().size(), 1);
    EXPECT_TRUE(none.texts().front().startsWith(QStringLiteral("V adresáři ")));
    EXPECT_TRUE(none.texts().front().endsWith(QStringLiteral("nejsou žádné soubory k odeslání")));
    EXPECT_FALSE(work.exists(QStringLiteral("Kniha")));

    // A work folder that cannot be made.
    QFile::remove(GetWrkDir());
    QDir(GetWrkDir()).removeRecursively();
    {
        QFile blocker(GetWrkDir());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    ScriptedResponder folder({IDOK});
    window->SendByEmail();
    ASSERT_EQ(folder.texts().size(), 1);
    EXPECT_TRUE(folder.texts().front().startsWith(QStringLiteral("Chyba při pokusu vytvořit adresář ")));
    QFile::remove(GetWrkDir());
    Close(window);
}

// A modal preview is a window of its own, run modally; the unit change closes the open previews.
TEST_F(PreviewWindowTest, ModalPreviewAndUnitChange) {
    bool modal = false, inWorkspace = true;
    DialogService::setHandler([&](QWidget &w) {
        auto *preview = qobject_cast<TfmPreview *>(&w);
        modal = preview && preview->isModal() && preview->IsModalPreview();
        inWorkspace = preview && preview->SubWindow();
        return 2;
    });
    const QPointer<TfmPreview> shown = Preview(1, true);
    Flush();
    EXPECT_FALSE(shown);
    EXPECT_TRUE(modal);
    EXPECT_FALSE(inWorkspace);
    EXPECT_TRUE(OpenPreviews().empty());
    DialogService::setHandler({});

    Preview(1);
    Preview(3);
    ASSERT_EQ(OpenPreviews().size(), 2u);
    EXPECT_FALSE(PreviewClosingAllowed());
    main->ZavriNahledy();
    Flush();
    EXPECT_TRUE(OpenPreviews().empty());
}
