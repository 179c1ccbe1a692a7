#pragma once
// TfmPreview: the window of every previewed report. The report engine asks the registered
// preview interface (TQRMDIPreviewInterface) for it: a workspace window, or a modal one when the
// user's ModalPreview setting is on. It shows the pages while they are generated, pages and
// zooms (tool bar, keys, pop-up menu), prints with or without the print dialog, saves as PDF or
// through the engine's export filters, mails the report as page pictures (zipped with the
// main window's ZipEmail setting) and keeps its page and zoom in the section "Preview" of the
// user's settings file:
//
//   PgNo  the page shown (the next preview goes there once it is generated)
//   Z2F, Z2W, Z   fit whole page, fit width, zoom percent (fit whole page wins)
//   Clt, File, Cop, Fr, To, Rng   carried from load to save; Fr and To are lowered to the page
//                                 count when a preview finishes
//
// Prints go through a print target (TPreviewPrinter): the printer, or a test's fake. A printer
// whose driver makes copies itself (the per-printer setting UmiKopie) gets one job with the
// copies, any other as many jobs of one copy.

#include "forms/FormAbsMdi.h"
#include "platform/report/DisplayList.h"
#include "platform/report/view/ReportView.h"

#include <QtCore/QPointer>

#include <QtGui/QIcon>

#include <memory>
#include <vector>

class QMenu;
class TReportPreviewPages;
class TReportRec;
class TReportRun;
namespace Ui {
class fmPreview;
}

// One print of the preview's pages: the printer (empty: the default one), the copies the
// driver makes, the page range (0: from the first, to the last).
struct TPreviewPrintJob {
    QString printerName;
    int copies = 1;
    int fromPage = 0;
    int toPage = 0;
};

class TPreviewPrinter {
public:
    virtual ~TPreviewPrinter() = default;
    // The print dialog over the job (printer, copies, page range within 1..pageCount); false
    // when the user cancelled.
    virtual bool Setup(TPreviewPrintJob &job, int pageCount, QWidget *parent) = 0;
    // Prints the pages as one job. Errors throw (EReportError).
    virtual void Print(const TReportPages &pages, const QString &title, const TPreviewPrintJob &job) = 0;
};

// Puts another print target in place (null: the printer again); returns the previous one.
std::unique_ptr<TPreviewPrinter> SetPreviewPrinter(std::unique_ptr<TPreviewPrinter> printer);

class TfmPreview : public TfmAbsMdi {
    Q_OBJECT
public:
    enum class TState { Start, Ready, Finished, Cancelled };

    // The window over the engine's pages (null: a window without a report) for the report run.
    TfmPreview(std::shared_ptr<TReportPreviewPages> pages, TReportRun *run, bool modal);
    ~TfmPreview() override;

    bool IsModalPreview() const { return m_modal; }
    // Whether the window shows a run of that definition: the same definition file (the report
    // manager's refresh makes the definitions anew), or the same definition without a file.
    bool IsPreviewOf(const TReportRec *report) const;
    const QString &Title() const { return m_title; }
    TState State() const { return m_state; }
    QIcon StateIcon() const;
    bool LastCloseAnswer() const { return m_lastCloseAnswer; }
    int WantedPage() const { return m_wantedPage; }
    // The printer index and copies the report is printed with (the designer dialog's at creation).
    void SetPrinterSettings(int printerIndex, int copies);

    // The commands.
    void PreviewPrint(bool askSetup);
    void Save();
    void SendByEmail();
    void CancelPreview();

    // What the status bar shows.
    QString PageText() const;
    QString StateText() const;
    QMenu *PopupMenu() const { return m_popup; }

    // Hooks of the main window: its preview command brings the window forward, its print command
    // prints without the dialog.
    void PreviewDefaultReport() override { ShowExisting(); }
    void PrintDefaultReport() override { PreviewPrint(false); }
    bool CanPrint() const override { return true; }
    int GetDefaultTop() const override;
    int GetDefaultLeft() const override { return PlacementArea().left(); }
    int GetDefaultWidth() const override { return PlacementArea().width(); }
    int GetDefaultHeight() const override;

    void LoadFromIni(TExIniFile &ini) override;
    void SaveToIni(TExIniFile &ini) override;

    Ui::fmPreview *UI() const { return m_ui.get(); }

protected:
    void SetupDesign() override;
    void FormCreate() override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The steps of SetupDesign: the tool bar's pictures, buttons and shortcuts; the panels of the
    // status bar; the pop-up menu; the commands' handlers; the pages and their signals, the title
    // and the printer of the run.
    void SetupToolBar();
    void SetupStatusBar();
    void SetupPopupMenu();
    void ConnectCommands();
    void ConnectPages();
    bool HasReport() const;
    bool FormCloseQuery();
    void PageAvailable(int pages);
    void InitPaging();
    void UpdatePageStatus();
    void FinishedStep();
    void ProgressUpdate(int percent);
    void AfterPrint();
    void SetState(TState state, const QString &text);
    void EnableOutputCommands(bool on);
    void GoToPage(int page);
    void FirstPage();
    void PriorPage();
    void NextPage();
    void LastPage();
    void PageBoxChanged(int value);
    // The zoom box: its number without "%" (none: 0), shown back as "%d%%".
    int ZoomBoxValue() const;
    void ShowZoom(int zoom);
    void ZoomBoxLeft();
    void ApplyTypedZoom();
    void ZoomBy(int step);
    void ZoomToFit();
    void ZoomToWidth();
    void SetFits(bool fit, bool width);
    bool PageBoxKey(QKeyEvent *key);
    bool ZoomBoxKey(QKeyEvent *key);
    bool FormKeyDown(QKeyEvent *key);
    void ShowPopup(QWidget *from, const QPoint &pos);

    std::unique_ptr<Ui::fmPreview> m_ui;
    std::shared_ptr<TReportPreviewPages> m_pages;
    // The definition of the run shown, as an identity only: its file, or (without a file) its
    // address, which is never read through.
    QString m_reportFile;
    const TReportRec *m_report = nullptr;
    // The run, while it lasts: a finished generation lets its tables go.
    QPointer<TReportRun> m_run;
    QString m_title;
    bool m_modal = false;
    bool m_firstPagePending = false;
    int m_wantedPage = -1;
    bool m_zoomToFit = false;
    bool m_zoomToWidth = false;
    int m_zoom = 100;
    bool m_clt = false;
    bool m_file = false;
    int m_cop = 1;
    int m_fr = 1;
    int m_to = 2147483647;
    int m_rng = 0;
    bool m_cancelled = false;
    bool m_closeRefused = false;
    bool m_lastCloseAnswer = false;
    bool m_zoomListDropped = false;
    bool m_printing = false;
    bool m_finished = false;
    int m_printerIndex = -1;
    int m_copies = 1;
    TState m_state = TState::Start;
    class QLabel *m_pagePanel = nullptr;
    class QLabel *m_statePanel = nullptr;
    QMenu *m_popup = nullptr;
};

// The engine's preview interface of the system: every preview opens a TfmPreview for the
// report run set by SetPreviewReport.
class TQRMDIPreviewInterface : public TReportPreviewInterface {
public:
    QWidget *Show(std::shared_ptr<TReportPreviewPages> pages, QWidget *parent) override;
    QWidget *ShowModal(std::shared_ptr<TReportPreviewPages> pages, QWidget *parent) override;
    void RunModal(QWidget *window) override;
};

// Whether the window is a preview made for that report run.
bool IsPreviewOfReport(QWidget *window, const TReportRec *report);
// The print command of a preview window (with or without the print dialog).
void PreviewPrint(QWidget *window, bool askSetup);
// The open previews.
std::vector<TfmPreview *> OpenPreviews();
// Whether an open preview has already allowed its closing; asking every preview to close.
bool PreviewClosingAllowed();
void CloseAllPreviews();
