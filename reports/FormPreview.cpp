/*
 * Presents the pages of a report in a window where they can be paged, zoomed, printed, saved and
 * mailed, and hands that window to the report engine as its preview. The pages live in a shared
 * store whose signals reach PageAvailable and ProgressUpdate, so the window fills while generation
 * still runs; printing, saving and mailing are enabled once it has finished. Page box, zoom box
 * and view must agree, so code that sets a box blocks its signals and then reads back the real
 * value. Dialogs and handled events can close the window midway, which is why guarded pointers are
 * tested afterwards.
 */
#include "reports/FormPreview.h"

#include "forms/FormMain.h"
#include "forms/FormsHost.h"
#include "forms/ReportDesignerDialog.h"
#include "lib/ExternalPrograms.h"
#include "lib/FilePaths.h"
#include "lib/FileUtils.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "lib/PrintersAndScreen.h"
#include "lib/TextUtils.h"
#include "lib/WaitCursor.h"
#include "platform/core/Application.h"
#include "platform/core/Exceptions.h"
#include "platform/core/ZipWriter.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPdf.h"
#include "platform/report/view/ReportPreview.h"
#include "platform/report/view/ReportPrinter.h"
#include "platform/ui/DialogService.h"
#include "reports/Logging.h"
#include "reports/ReportOutput.h"
#include "reports/ReportRec.h"
#include "system/Firmy.h"
#include "system/FolderLayout.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"
#include "ui_FormPreview.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QKeyEvent>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <climits>

// The icons of the states and the tool bar (outside any namespace, as the resource's initialiser
// is declared).
static void InitPreviewIcons() {
    // Resources linked in from a static library may be dropped by the linker unless their
    // initialiser is referenced. Without this the ":/previewicons" paths could load nothing.
    // Repeating it for a second window does no harm.
    Q_INIT_RESOURCE(previewicons);
}

namespace {

constexpr int ZoomStep = 5;
const QString NoReportText = QStringLiteral("MyReport je nil");

// The printer through Qt Print Support.
class TQtPreviewPrinter final : public TPreviewPrinter {
public:
    // The QPrinter made here serves the dialog alone. What the user picks travels back in the job,
    // and Print later builds a fresh printer from that job. When the dialog is cancelled the job
    // is left untouched.
    bool Setup(TPreviewPrintJob &job, int pageCount, QWidget *parent) override {
        QPrinter printer(QPrinter::HighResolution);
        SetUpReportPrinter(printer, job.printerName, QString());
        printer.setCopyCount(std::max(1, job.copies));
        QPrintDialog dialog(&printer, parent);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange);
        dialog.setMinMax(1, std::max(1, pageCount));
        // A report with no pages still gets the range 1 to 1, because the maximum must not fall
        // below the minimum.
        dialog.setFromTo(1, std::max(1, pageCount));
        if (DialogService::exec(dialog) != QDialog::Accepted)
            return false;
        job.printerName = printer.printerName();
        job.copies = printer.copyCount();
        // Page numbers are taken over only if the user chose a range, otherwise both ends become
        // 0. Pages 3 to 5 give 3 and 5; printing everything gives 0 and 0, although the dialog was
        // opened with 1 and the page count filled in.
        job.fromPage = printer.printRange() == QPrinter::PageRange ? printer.fromPage() : 0;
        job.toPage = printer.printRange() == QPrinter::PageRange ? printer.toPage() : 0;
        return true;
    }
    void Print(const TReportPages &pages, const QString &title, const TPreviewPrintJob &job) override {
        QPrinter printer(QPrinter::HighResolution);
        SetUpReportPrinter(printer, job.printerName, title);
        printer.setCopyCount(std::max(1, job.copies));
        PrintReportPages(printer, pages, job.fromPage, job.toPage);
    }
};

struct TPreviewState {
    // Set from the start and kept non-null by SetPreviewPrinter, so PreviewPrint dereferences it
    // without a check.
    std::unique_ptr<TPreviewPrinter> printer = std::make_unique<TQtPreviewPrinter>();
};

TPreviewState &PreviewState() {
    return CurrentApplication().State<TPreviewState>();
}

// The icons of the four states, from the program's resources.
QIcon StateIconOf(TfmPreview::TState state) {
    switch (state) {
    case TfmPreview::TState::Start:
        return QIcon(QStringLiteral(":/previewicons/start.png"));
    case TfmPreview::TState::Ready:
        return QIcon(QStringLiteral(":/previewicons/ready.png"));
    case TfmPreview::TState::Finished:
        return QIcon(QStringLiteral(":/previewicons/finished.png"));
    case TfmPreview::TState::Cancelled:
        return QIcon(QStringLiteral(":/previewicons/cancelled.png"));
    }
    return {};
}

// The title as a file name: without the characters files cannot have and without dots.
QString FileNameOfTitle(const QString &title) {
    // Dots go because Save reads whatever follows the last dot as the file's extension. "Kniha
    // 1.2024" becomes "Kniha 12024"; with the dot left in, "2024" would be taken for a format.
    return RemoveChar(RemoveBadFileChars(title), u'.');
}

// The per-printer settings of the user's settings file (the defaults without a main window).
TfmMain::TOkrajeTiskarny PrinterSettingsFor(const QString &printerName) {
    if (TfmMain *main = TfmMain::Instance())
        return main->NactiOkrajeTiskarny(printerName);
    return {};
}

bool IsKeypadKey(const QKeyEvent *key, int code) {
    // The plus and minus of the keypad have the same key codes as those of the main block; the
    // modifier alone tells them apart.
    return key->key() == code && (key->modifiers() & Qt::KeypadModifier);
}

bool IsEnter(const QKeyEvent *key) {
    // Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter.
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

// Puts another printer in place and gives the caller the former one to own, so it can be passed
// back later to undo the change. Null selects a new Qt printer. After the swap the parameter holds
// the old object, which is why it is the one returned.
std::unique_ptr<TPreviewPrinter> SetPreviewPrinter(std::unique_ptr<TPreviewPrinter> printer) {
    if (!printer)
        printer = std::make_unique<TQtPreviewPrinter>();
    std::swap(printer, PreviewState().printer);
    return printer;
}

// ---- creation ------------------------------------------------------------------------------------

TfmPreview::TfmPreview(std::shared_ptr<TReportPreviewPages> pages, TReportRun *run, bool modal)
    : m_ui(std::make_unique<Ui::fmPreview>()), m_pages(std::move(pages)),
      m_reportFile(run ? run->Definition().FileName() : QString()),
      m_report(run ? &run->Definition() : nullptr), m_run(run), m_modal(modal) {
    InitPreviewIcons();
    setObjectName(QStringLiteral("fmPreview"));
}

// The store is shared and can outlive the window. Its signals are cut here, before the members go,
// because QObject's own destructor would drop the connections only after m_ui has already been
// destroyed.
TfmPreview::~TfmPreview() {
    if (m_pages)
        disconnect(m_pages.get(), nullptr, this, nullptr);
}

// The order matters: setupUi creates the widgets that the other steps use, and ConnectPages comes
// last because its slots write to the status bar panels and the commands.
void TfmPreview::SetupDesign() {
    m_ui->setupUi(this);
    SetupToolBar();
    SetupStatusBar();
    SetupPopupMenu();
    ConnectCommands();
    // Key preview: the window sees the keys of its controls first.
    for (QObject *o : std::initializer_list<QObject *>{m_ui->QRPreview1, m_ui->sePage, m_ui->cbZoom})
        o->installEventFilter(this);
    // While the user types, the focus belongs to the line edit inside the spin box, so a filter on
    // the spin box alone would miss those keys. The same holds for the zoom box and its list
    // below.
    if (QLineEdit *edit = m_ui->sePage->findChild<QLineEdit *>())
        edit->installEventFilter(this);
    m_ui->cbZoom->lineEdit()->installEventFilter(this);
    m_ui->cbZoom->view()->installEventFilter(this);
    ConnectPages();
}

void TfmPreview::SetupToolBar() {
    // The tool bar's pictures (the actions show them in the pop-up menu too).
    const std::pair<QAction *, const char *> glyphs[] = {
        {m_ui->acPrint, "print"},          {m_ui->acPrintPageSetup, "printsetup"},
        {m_ui->acEmail, "email"},          {m_ui->acSave, "save"},
        {m_ui->acFirstPage, "first"},      {m_ui->acPriorPage, "prior"},
        {m_ui->acNextPage, "next"},        {m_ui->acLastPage, "last"},
        {m_ui->acCancelPreview, "cancel"}, {m_ui->acZoomToFit, "fitpage"},
        {m_ui->acZoomToWidth, "fitwidth"}};
    for (const auto &[action, glyph] : glyphs)
        action->setIcon(QIcon(QStringLiteral(":/previewicons/tb_%1.png").arg(QLatin1String(glyph))));
    const std::pair<QToolButton *, QAction *> buttons[] = {{m_ui->tbPrint, m_ui->acPrint},
                                                           {m_ui->tbPrintSetup, m_ui->acPrintPageSetup},
                                                           {m_ui->tbEmail, m_ui->acEmail},
                                                           {m_ui->tbSave, m_ui->acSave},
                                                           {m_ui->tbFirstPage, m_ui->acFirstPage},
                                                           {m_ui->tbPriorPage, m_ui->acPriorPage},
                                                           {m_ui->tbNextPage, m_ui->acNextPage},
                                                           {m_ui->tbLastPage, m_ui->acLastPage},
                                                           {m_ui->tbCancelPreview, m_ui->acCancelPreview},
                                                           {m_ui->tbZoomToFit, m_ui->acZoomToFit},
                                                           {m_ui->tbZoomToWidth, m_ui->acZoomToWidth}};
    for (const auto &[button, action] : buttons) {
        // Read before setDefaultAction, which replaces the button's tool tip with the action's.
        const QString hint = button->toolTip();
        button->setDefaultAction(action);
        if (hint.isEmpty())
            continue;
        // A button with a hint of its own keeps it when its action changes.
        button->setToolTip(hint);
        connect(action, &QAction::changed, button, [button, hint] { button->setToolTip(hint); });
    }
    // The window's shortcuts; acPrint shows F6 in the menus, acPrintF6 answers it.
    m_ui->acPrint->setShortcutContext(Qt::WidgetShortcut);
    for (QAction *action : {m_ui->acPrintF6, m_ui->acPrintPageSetup, m_ui->acEmail, m_ui->acSave,
                            m_ui->acZvetsit, m_ui->acZmensit}) {
        // With this context a shortcut works while the focus is anywhere inside the widget that
        // owns the action, so the action must also be added to the window itself.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }
}

void TfmPreview::SetupStatusBar() {
    m_pagePanel = new QLabel(this);
    m_pagePanel->setObjectName(QStringLiteral("StatusPage"));
    m_pagePanel->setAlignment(Qt::AlignCenter);
    m_pagePanel->setMinimumWidth(80);
    m_ui->ProgressBar1->setFixedWidth(150);
    m_statePanel = new QLabel(this);
    m_statePanel->setObjectName(QStringLiteral("StatusState"));
    m_statePanel->setMinimumWidth(50);
    m_ui->StatusBar1->addWidget(m_pagePanel);
    m_ui->StatusBar1->addWidget(m_ui->ProgressBar1);
    // The stretch of 1 gives the state text whatever width the page panel and the progress bar
    // leave over.
    m_ui->StatusBar1->addWidget(m_statePanel, 1);
}

void TfmPreview::SetupPopupMenu() {
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    m_popup->addActions({m_ui->acPrint, m_ui->acPrintPageSetup});
    m_popup->addSeparator();
    m_popup->addActions({m_ui->acEmail, m_ui->acSave});
    m_popup->addSeparator();
    m_popup->addActions({m_ui->acFirstPage, m_ui->acPriorPage, m_ui->acNextPage, m_ui->acLastPage});
    m_popup->addSeparator();
    m_popup->addActions({m_ui->acZvetsit, m_ui->acZmensit, m_ui->acZoomToFit, m_ui->acZoomToWidth});
    // The signal carries a position relative to the widget that sent it, so each connection
    // remembers its own widget for ShowPopup. Qt sends it only from widgets whose context menu
    // policy is the custom one.
    for (QWidget *w : std::initializer_list<QWidget *>{this, m_ui->QRPreview1, m_ui->sePage, m_ui->cbZoom})
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint &pos) { ShowPopup(w, pos); });
}

void TfmPreview::ConnectCommands() {
    connect(m_ui->acPrint, &QAction::triggered, this, [this] { PreviewPrint(false); });
    connect(m_ui->acPrintF6, &QAction::triggered, this, [this] { PreviewPrint(false); });
    connect(m_ui->acPrintPageSetup, &QAction::triggered, this, [this] { PreviewPrint(true); });
    connect(m_ui->acEmail, &QAction::triggered, this, &TfmPreview::SendByEmail);
    connect(m_ui->acSave, &QAction::triggered, this, &TfmPreview::Save);
    connect(m_ui->acFirstPage, &QAction::triggered, this, &TfmPreview::FirstPage);
    connect(m_ui->acPriorPage, &QAction::triggered, this, &TfmPreview::PriorPage);
    connect(m_ui->acNextPage, &QAction::triggered, this, &TfmPreview::NextPage);
    connect(m_ui->acLastPage, &QAction::triggered, this, &TfmPreview::LastPage);
    connect(m_ui->acZvetsit, &QAction::triggered, this, [this] { ZoomBy(ZoomStep); });
    connect(m_ui->acZmensit, &QAction::triggered, this, [this] { ZoomBy(-ZoomStep); });
    connect(m_ui->acZoomToFit, &QAction::triggered, this, &TfmPreview::ZoomToFit);
    connect(m_ui->acZoomToWidth, &QAction::triggered, this, &TfmPreview::ZoomToWidth);
    connect(m_ui->acCancelPreview, &QAction::triggered, this, &TfmPreview::CancelPreview);
    connect(m_ui->sePage, &QSpinBox::valueChanged, this, &TfmPreview::PageBoxChanged);
    // The text changes with each typed character, and applying those would turn a typed 150 into
    // zooms of 1, 15 and 150. A change is therefore applied only after the list was opened or an
    // entry in it activated, and the flag is used up by the first change. Typed text waits for
    // Enter, a double click or the loss of focus.
    connect(m_ui->cbZoom, &QComboBox::currentTextChanged, this, [this] {
        if (m_zoomListDropped) {
            m_zoomListDropped = false;
            ApplyTypedZoom();
        }
    });
    connect(m_ui->cbZoom->view(), &QAbstractItemView::activated, this, [this] { m_zoomListDropped = true; });
}

void TfmPreview::ConnectPages() {
    m_ui->QRPreview1->SetPages(m_pages);
    if (m_pages) {
        connect(m_pages.get(), &TReportPreviewPages::PagesAvailable, this, &TfmPreview::PageAvailable);
        connect(m_pages.get(), &TReportPreviewPages::ProgressUpdate, this, &TfmPreview::ProgressUpdate);
        // The end of generation takes the same path as a new page; PageAvailable then sees
        // Finished() and calls FinishedStep.
        connect(m_pages.get(), &TReportPreviewPages::GenerationFinished, this,
                [this] { PageAvailable(m_pages->PageCount()); });
    }
    // The title may still be empty here if generation has not begun. PageAvailable fills it in as
    // soon as the store has one.
    if (HasReport()) {
        m_title = m_pages->Title();
        SetCaption(QStringLiteral("Náhled - %1").arg(m_title));
    }
    const TReportDesignerDialog &dialog = ReportDesignerDialog();
    SetPrinterSettings(dialog.PrinterSettings.PrinterIndex, dialog.PrinterSettings.Copies);
}

void TfmPreview::FormCreate() {
    TfmAbsMdi::FormCreate();
    if (m_modal) {
        // A modal preview is a window of its own: out of the workspace, hidden until shown modally.
        if (QMdiSubWindow *sub = SubWindow()) {
            // The preview must be taken out of the subwindow before that is deleted, since a
            // subwindow deletes its children and this window would go with it.
            sub->setWidget(nullptr);
            setParent(nullptr);
            delete sub;
        }
        hide();
    }
    m_ui->ProgressBar1->setValue(0);
    m_pagePanel->clear();
    SetState(TState::Start, QString());
    EnableOutputCommands(false);
    UpdatePageStatus();
    // Shown: the first page that comes sets up paging and zoom.
    m_firstPagePending = true;
    EndWaitCursor();
}

void TfmPreview::SetPrinterSettings(int printerIndex, int copies) {
    m_printerIndex = printerIndex;
    m_copies = copies;
}

bool TfmPreview::HasReport() const {
    return m_pages != nullptr;
}

// Top and height are shifted by the same caption height, so the bottom edge stays at the end of
// the area. With an area from 0 of height 700 and a caption of 25, the window starts at 25, is 675
// high and still ends at 700.
int TfmPreview::GetDefaultTop() const {
    return PlacementArea().top() + GetDesignCaptionHeight();
}

int TfmPreview::GetDefaultHeight() const {
    return PlacementArea().height() - GetDesignCaptionHeight();
}

// These values wait in members until pages exist: InitPaging uses the zoom ones and PageAvailable
// the wanted page, so loading has to come before the first page. The key names must match those in
// SaveToIni.
void TfmPreview::LoadFromIni(TExIniFile &ini) {
    TfmAbsMdi::LoadFromIni(ini);
    const QString section = GetIniSection();
    m_wantedPage = ini.ReadInteger(section, QStringLiteral("PgNo"), 1);
    m_zoomToFit = ini.ReadBool(section, QStringLiteral("Z2F"), false);
    m_zoomToWidth = ini.ReadBool(section, QStringLiteral("Z2W"), false);
    m_zoom = ini.ReadInteger(section, QStringLiteral("Z"), 100);
    m_clt = ini.ReadBool(section, QStringLiteral("Clt"), false);
    m_file = ini.ReadBool(section, QStringLiteral("File"), false);
    m_cop = ini.ReadInteger(section, QStringLiteral("Cop"), 1);
    m_fr = ini.ReadInteger(section, QStringLiteral("Fr"), 1);
    // INT_MAX stands for an open end; FinishedStep cuts it down to the real page count, so 12
    // pages turn it into 12.
    m_to = ini.ReadInteger(section, QStringLiteral("To"), INT_MAX);
    m_rng = ini.ReadInteger(section, QStringLiteral("Rng"), 0);
}

void TfmPreview::SaveToIni(TExIniFile &ini) {
    TfmAbsMdi::SaveToIni(ini);
    const QString section = GetIniSection();
    // Page and zoom are taken from the view and not from m_wantedPage and m_zoom, which hold what
    // was loaded. By the end of generation m_wantedPage has become -1.
    ini.WriteInteger(section, QStringLiteral("PgNo"), m_ui->QRPreview1->PageNumber());
    ini.WriteBool(section, QStringLiteral("Z2F"), m_ui->acZoomToFit->isChecked());
    ini.WriteBool(section, QStringLiteral("Z2W"), m_ui->acZoomToWidth->isChecked());
    ini.WriteInteger(section, QStringLiteral("Z"), m_ui->QRPreview1->Zoom());
    ini.WriteBool(section, QStringLiteral("Clt"), m_clt);
    ini.WriteBool(section, QStringLiteral("File"), m_file);
    ini.WriteInteger(section, QStringLiteral("Cop"), m_cop);
    ini.WriteInteger(section, QStringLiteral("Fr"), m_fr);
    ini.WriteInteger(section, QStringLiteral("To"), m_to);
    ini.WriteInteger(section, QStringLiteral("Rng"), m_rng);
}

// ---- pages ---------------------------------------------------------------------------------------

void TfmPreview::InitPaging() {
    if (!m_firstPagePending)
        return;
    m_firstPagePending = false;
    {
        // Without the blocker, setting the range or value could call PageBoxChanged, which clears
        // m_wantedPage, and the saved page would be forgotten before it was generated.
        const QSignalBlocker block(m_ui->sePage);
        const int count = m_ui->QRPreview1->PageCount();
        // An empty report gets the range 0 to 0, so the box does not claim a page 1.
        m_ui->sePage->setRange(count > 0 ? 1 : 0, count);
        m_ui->sePage->setValue(count > 0 ? 1 : 0);
    }
    if (m_zoomToFit) {
        ZoomToFit();
    } else if (m_zoomToWidth) {
        ZoomToWidth();
    } else {
        // A saved zoom of zero or less is ignored and the view keeps the zoom it has.
        if (m_zoom > 0)
            m_ui->QRPreview1->SetZoom(m_zoom);
        ShowZoom(m_ui->QRPreview1->Zoom());
        SetFits(false, false);
    }
}

// Called for new pages and once more at the end. The title and the first-page setup are handled
// before the state is looked at, because FinishedStep puts the title in the caption and the page
// status relies on the box's range.
void TfmPreview::PageAvailable(int pages) {
    if (!m_pages)
        return;
    // The engine names its report when the generation begins.
    if (m_title.isEmpty() && !m_pages->Title().isEmpty()) {
        m_title = m_pages->Title();
        SetCaption(QStringLiteral("Náhled - %1").arg(m_title));
    }
    InitPaging();
    {
        // Lowering the maximum can change the box's value, and that must not pass for a choice
        // made by the user.
        const QSignalBlocker block(m_ui->sePage);
        m_ui->sePage->setMaximum(pages);
    }
    if (m_pages->Finished()) {
        FinishedStep();
    } else if (m_pages->Generating()) {
        // The first page is on view already, so a wanted page 1 needs no jump. With 5 saved, the
        // view stays where it is until the call that reports 5 pages, moves there, and -1 then
        // prevents a second jump.
        if (pages <= 1) {
            SetState(TState::Start, QStringLiteral("Probíhá příprava náhledu"));
        } else if (pages == m_wantedPage) {
            GoToPage(pages);
            m_wantedPage = -1;
        }
        // Status and commands are brought up to date before the events are handled and not after.
        // A handler run there can re-enter this method, finish the report or close the window, so
        // the method returns straight away.
        UpdatePageStatus();
        EnableOutputCommands(m_pages->PageCount() > 0 && m_pages->Finished());
        // The user may page, zoom and cancel while the engine goes on.
        QCoreApplication::processEvents();
        return;
    } else {
        SetState(TState::Ready, QStringLiteral("Náhled připraven"));
    }
    UpdatePageStatus();
    EnableOutputCommands(m_pages->Finished() && m_pages->PageCount() > 0);
}

// The current page is the page box's value, so the box has to be set before this is called. On
// page 3 of 3 the text is "3 z 3", with next and last disabled; with 0 of 0 all four paging
// commands are off.
void TfmPreview::UpdatePageStatus() {
    const int count = m_ui->QRPreview1->PageCount();
    const int page = m_ui->sePage->value();
    m_pagePanel->setText(QStringLiteral("%1 z %2").arg(page).arg(count));
    m_ui->acFirstPage->setEnabled(page > 1);
    m_ui->acPriorPage->setEnabled(page > 1);
    m_ui->acNextPage->setEnabled(page < count);
    m_ui->acLastPage->setEnabled(page < count);
}

// PageAvailable calls this whenever it finds the pages finished, which can be more than once for a
// report, so whatever is added here must bear repeating.
void TfmPreview::FinishedStep() {
    m_finished = true;
    SetCaption(QStringLiteral("Náhled - %1").arg(m_title));
    // Either flag is enough: m_cancelled is set when the user stops the preview from this window,
    // the store's flag when the generation itself was cancelled.
    if (m_cancelled || (m_pages && m_pages->Cancelled()))
        SetState(TState::Cancelled, QStringLiteral("Příprava náhledu byla přerušena"));
    else
        SetState(TState::Finished, QStringLiteral("Náhled je připraven"));
    m_ui->ProgressBar1->setValue(0);
    m_wantedPage = -1;
    m_ui->acCancelPreview->setEnabled(false);
    const int count = m_ui->QRPreview1->PageCount();
    m_fr = std::min(m_fr, count);
    m_to = std::min(m_to, count);
    // The data sets are let go only after generation, since no more pages are read from them. A
    // modal preview leaves them alone.
    if (!m_modal && m_run)
        m_run->ReleaseDataSets();
    m_ui->cbZoom->setFocus();
}

// A minimised window cannot show its progress bar, so the percentage goes into the title, as in
// "40% Náhled - Kniha". The first update after it is restored puts the plain caption back.
void TfmPreview::ProgressUpdate(int percent) {
    const QWidget *frame = PlacementWidget();
    if (frame->isMinimized()) {
        setWindowTitle(QStringLiteral("%1% Náhled - %2").arg(percent).arg(m_title));
        if (SubWindow())
            SubWindow()->setWindowTitle(windowTitle());
    } else {
        SetCaption(QStringLiteral("Náhled - %1").arg(m_title));
        m_ui->ProgressBar1->setValue(percent);
    }
}

// An ordinary preview sits in an MDI subwindow that has an icon of its own, so both are set. A
// modal one has no subwindow, hence the test.
void TfmPreview::SetState(TState state, const QString &text) {
    m_state = state;
    const QIcon icon = StateIconOf(state);
    setWindowIcon(icon);
    if (SubWindow())
        SubWindow()->setWindowIcon(icon);
    m_statePanel->setText(text);
}

QIcon TfmPreview::StateIcon() const {
    return StateIconOf(m_state);
}

void TfmPreview::EnableOutputCommands(bool on) {
    for (QAction *action :
         {m_ui->acPrint, m_ui->acPrintF6, m_ui->acEmail, m_ui->acPrintPageSetup, m_ui->acSave})
        action->setEnabled(on);
}

QString TfmPreview::PageText() const {
    return m_pagePanel->text();
}

QString TfmPreview::StateText() const {
    return m_statePanel->text();
}

// The spin box limits the number to its range and the view gets the value read back from it:
// asking for page 9 with a range of 1 to 5 shows page 5. The signal is blocked because
// PageBoxChanged would set the view as well and give up the wanted page.
void TfmPreview::GoToPage(int page) {
    {
        const QSignalBlocker block(m_ui->sePage);
        m_ui->sePage->setValue(page);
    }
    m_ui->QRPreview1->SetPageNumber(m_ui->sePage->value());
    UpdatePageStatus();
}

void TfmPreview::FirstPage() {
    QCoreApplication::processEvents();
    GoToPage(1);
}

void TfmPreview::PriorPage() {
    // Waiting events are handled first, since they may bring new pages or move the page box; the
    // value is read only afterwards.
    QCoreApplication::processEvents();
    if (m_ui->sePage->value() > 1)
        GoToPage(m_ui->sePage->value() - 1);
}

void TfmPreview::NextPage() {
    QCoreApplication::processEvents();
    if (m_ui->sePage->value() < m_ui->QRPreview1->PageCount())
        GoToPage(m_ui->sePage->value() + 1);
}

// While the report is still being generated this is the last page so far, not the last page of the
// finished report.
void TfmPreview::LastPage() {
    QCoreApplication::processEvents();
    GoToPage(m_ui->QRPreview1->PageCount());
}

void TfmPreview::PageBoxChanged(int value) {
    QCoreApplication::processEvents();
    m_ui->QRPreview1->SetPageNumber(value);
    UpdatePageStatus();
    // The user has picked a page, so the saved one must no longer pull the view away when it
    // arrives.
    m_wantedPage = -1;
}

// ---- zoom ----------------------------------------------------------------------------------------

int TfmPreview::ZoomBoxValue() const {
    // Accepts the number with or without the percent sign and spaces: "75 %" gives 75. Empty or
    // other text gives 0, and callers use a value only if it is above zero.
    QString text = m_ui->cbZoom->currentText();
    text.remove(u'%');
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// Zero or less means "show what the view really has". Blocking the signal keeps the new text from
// being taken for an entry chosen in the list.
void TfmPreview::ShowZoom(int zoom) {
    if (zoom <= 0)
        zoom = m_ui->QRPreview1->Zoom();
    const QSignalBlocker block(m_ui->cbZoom);
    m_ui->cbZoom->setEditText(QStringLiteral("%1%").arg(zoom));
}

// Unlike ApplyTypedZoom this leaves the fit commands checked, so merely passing through the box
// does not switch fitting off. Text that is not a number is replaced by the view's zoom.
void TfmPreview::ZoomBoxLeft() {
    QCoreApplication::processEvents();
    const int zoom = ZoomBoxValue();
    ShowZoom(zoom);
    if (zoom > 0)
        m_ui->QRPreview1->SetZoom(zoom);
    ShowZoom(m_ui->QRPreview1->Zoom());
}

void TfmPreview::ApplyTypedZoom() {
    const int zoom = ZoomBoxValue();
    if (zoom > 0)
        m_ui->QRPreview1->SetZoom(zoom);
    // The zoom is read back because the view decides what it accepts, and the box must show the
    // result and not the request.
    ShowZoom(m_ui->QRPreview1->Zoom());
    SetFits(false, false);
}

void TfmPreview::ZoomBy(int step) {
    m_ui->QRPreview1->SetZoom(m_ui->QRPreview1->Zoom() + step);
    ShowZoom(m_ui->QRPreview1->Zoom());
    SetFits(false, false);
}

void TfmPreview::ZoomToFit() {
    QCoreApplication::processEvents();
    m_ui->QRPreview1->ZoomToFit();
    ShowZoom(m_ui->QRPreview1->Zoom());
    SetFits(true, false);
}

void TfmPreview::ZoomToWidth() {
    QCoreApplication::processEvents();
    m_ui->QRPreview1->ZoomToWidth();
    ShowZoom(m_ui->QRPreview1->Zoom());
    SetFits(false, true);
}

void TfmPreview::SetFits(bool fit, bool width) {
    m_ui->acZoomToFit->setChecked(fit);
    m_ui->acZoomToWidth->setChecked(width);
}

void TfmPreview::resizeEvent(QResizeEvent *event) {
    TfmAbsMdi::resizeEvent(event);
    // A new size may have given the view a different zoom, so the box is refreshed from the view.
    ShowZoom(m_ui->QRPreview1->Zoom());
}

// ---- keys ----------------------------------------------------------------------------------------

bool TfmPreview::PageBoxKey(QKeyEvent *key) {
    if (IsEnter(key)) {
        // Moving the focus away makes the spin box take over the typed number, so Enter needs no
        // call of its own to change the page.
        m_ui->cbZoom->setFocus();
        return true;
    }
    if (IsKeypadKey(key, Qt::Key_Plus)) {
        NextPage();
        return true;
    }
    if (IsKeypadKey(key, Qt::Key_Minus)) {
        PriorPage();
        return true;
    }
    // Signs typed on the main keys are swallowed, as a page number has none. Other keys return
    // false and go on to FormKeyDown.
    return key->text() == u"+" || key->text() == u"-";
}

bool TfmPreview::ZoomBoxKey(QKeyEvent *key) {
    if (IsEnter(key)) {
        const int zoom = ZoomBoxValue();
        // Enter works in two steps. With the view at 100 and 120 typed, the first Enter sets 120;
        // the second finds box and view equal and moves on to the page box.
        if (zoom == m_ui->QRPreview1->Zoom())
            m_ui->sePage->setFocus();
        else
            ApplyTypedZoom();
        return true;
    }
    if (IsKeypadKey(key, Qt::Key_Plus)) {
        ZoomBy(ZoomStep);
        return true;
    }
    if (IsKeypadKey(key, Qt::Key_Minus)) {
        ZoomBy(-ZoomStep);
        return true;
    }
    return key->text() == u"+" || key->text() == u"-";
}

// Handles the keys that the boxes did not use. True keeps the key from the watched control, false
// lets it go on: Home and End scroll the view and still reach the control. While the zoom list is
// open, paging and scrolling are suspended.
bool TfmPreview::FormKeyDown(QKeyEvent *key) {
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    const bool dropped = m_ui->cbZoom->view()->isVisible();
    QScrollBar *h = m_ui->QRPreview1->horizontalScrollBar();
    QScrollBar *v = m_ui->QRPreview1->verticalScrollBar();
    // Ctrl goes to the end of the bar, otherwise it moves by one step and stops at the limits:
    // from 95 with a step of 20 and a maximum of 100 it lands on 100.
    const auto step = [](QScrollBar *bar, int direction, bool toEnd) {
        if (toEnd)
            bar->setValue(direction < 0 ? bar->minimum() : bar->maximum());
        else
            bar->setValue(
                std::clamp(bar->value() + direction * bar->singleStep(), bar->minimum(), bar->maximum()));
    };
    switch (key->key()) {
    case Qt::Key_PageUp:
        if (!dropped)
            ctrl ? FirstPage() : PriorPage();
        return true;
    case Qt::Key_PageDown:
        if (!dropped)
            ctrl ? LastPage() : NextPage();
        return true;
    case Qt::Key_Home:
        if (!dropped)
            ctrl ? FirstPage() : v->setValue(v->minimum());
        return false;
    case Qt::Key_End:
        if (!dropped)
            ctrl ? LastPage() : v->setValue(v->maximum());
        return false;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (dropped)
            return false;
        step(h, key->key() == Qt::Key_Left ? -1 : 1, ctrl);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (dropped)
            return false;
        step(v, key->key() == Qt::Key_Up ? -1 : 1, ctrl);
        return true;
    default:
        return false;
    }
}

// Keys are offered to the box with the focus first, then to the window, and to the base class if
// neither takes them. Escape skips both and goes straight to the base class. The focus, mouse and
// show events are only observed, so they reach the base class as well.
bool TfmPreview::eventFilter(QObject *watched, QEvent *event) {
    QLineEdit *pageEdit = m_ui->sePage->findChild<QLineEdit *>();
    const bool inPageBox = watched == m_ui->sePage || (pageEdit && watched == pageEdit);
    const bool inZoomBox = watched == m_ui->cbZoom || watched == m_ui->cbZoom->lineEdit();
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape)
            return TfmAbsMdi::eventFilter(watched, event);
        if (inPageBox && PageBoxKey(key))
            return true;
        if (inZoomBox && ZoomBoxKey(key))
            return true;
        if (FormKeyDown(key))
            return true;
        // The arrows move the text cursor in the boxes, the page elsewhere.
    } else if (event->type() == QEvent::FocusOut && inZoomBox && !m_ui->cbZoom->view()->isVisible()) {
        ZoomBoxLeft();
    } else if (event->type() == QEvent::MouseButtonDblClick && inZoomBox) {
        ApplyTypedZoom();
    } else if (event->type() == QEvent::Show && watched == m_ui->cbZoom->view()) {
        m_zoomListDropped = true;
    }
    return TfmAbsMdi::eventFilter(watched, event);
}

void TfmPreview::ShowPopup(QWidget *from, const QPoint &pos) {
    m_popup->popup(from->mapToGlobal(pos));
}

// ---- print ---------------------------------------------------------------------------------------

void TfmPreview::PreviewPrint(bool askSetup) {
    if (!HasReport()) {
        MsgError(windowTitle(), NoReportText);
        return;
    }
    // The dialog and the printing can let events run, and the window may be closed and deleted
    // meanwhile. The pages and the title are copied below for the same reason, so the loop does
    // not depend on members.
    const QPointer<TfmPreview> self(this);
    m_printing = true;
    for (QAction *action : {m_ui->acPrint, m_ui->acPrintF6, m_ui->acEmail})
        action->setEnabled(false);
    // However the print ends, the commands come back (on a window that is still there).
    const auto restore = [self] {
        if (!self)
            return;
        self->m_printing = false;
        // A refused close counts for one print only; the next print warns again.
        self->m_closeRefused = false;
        for (QAction *action : {self->m_ui->acPrint, self->m_ui->acPrintF6, self->m_ui->acEmail})
            action->setEnabled(true);
    };
    try {
        TPreviewPrinter &printer = *PreviewState().printer;
        TPreviewPrintJob job;
        job.printerName = PrinterNameAt(m_printerIndex);
        job.copies = m_copies;
        if (askSetup && !printer.Setup(job, m_pages->PageCount(), this)) {
            restore();
            return;
        }
        // Looked up after the dialog, because the user may have switched printers there and the
        // settings belong to the printer chosen.
        const TReportPrintJobs jobs =
            ReportPrintJobs(job.copies, PrinterSettingsFor(job.printerName).UmiKopie);
        job.copies = jobs.copiesPerJob;
        const std::shared_ptr<TReportPreviewPages> pages = m_pages;
        const QString title = m_title;
        // The whole report goes out jobs.jobs times with copiesPerJob copies each: with 3 jobs of
        // 1 copy, three complete sets are printed one after another.
        for (int i = 0; i < jobs.jobs; ++i)
            printer.Print(pages->Pages(), title, job);
        if (self)
            AfterPrint();
    } catch (const Exception &e) {
        qCWarning(lcReports).noquote() << "the preview's print failed:" << e.Message();
        // Restored before the message opens, so that closing the window while the message is up is
        // not refused on account of a print that has already failed.
        restore();
        MsgError(self ? self->windowTitle() : QString(), e.Message());
        return;
    }
    restore();
}

void TfmPreview::AfterPrint() {
    m_statePanel->setText(QStringLiteral("Tisk sestavy byl ukončen"));
}

// ---- save ----------------------------------------------------------------------------------------

void TfmPreview::Save() {
    if (!HasReport()) {
        MsgError(windowTitle(), NoReportText);
        return;
    }
    const auto &filters = ReportExportFilters().Filters();
    QStringList entries{QStringLiteral("Dokument PDF (*.pdf)")};
    for (const auto &filter : filters)
        entries << QStringLiteral("%1 (*.%2)").arg(filter->Description(), filter->Extension());
    QFileDialog dialog(this, QStringLiteral("Uložit sestavu"));
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(entries);
    dialog.selectNameFilter(entries.front());
    dialog.selectFile(FileNameOfTitle(m_title));
    if (DialogService::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString fileName = dialog.selectedFiles().front();
    // A typed extension that names a format decides it (so "kniha.pdf" is a PDF whatever entry is
    // selected); any other name keeps what was typed and takes the selected entry's extension.
    const QString suffix = QFileInfo(fileName).suffix();
    const TReportExportFilter *filter = nullptr;
    if (suffix.compare(QStringLiteral("pdf"), Qt::CaseInsensitive) != 0) {
        filter = ReportExportFilters().ForExtension(suffix);
        if (!filter) {
            // An entry that is not found gives -1, which is raised to 0 and so falls back to PDF.
            // If no format is called "v2", the name "kniha.v2" saved with the first entry becomes
            // "kniha.v2.pdf".
            const qsizetype entry = std::max<qsizetype>(0, entries.indexOf(dialog.selectedNameFilter()));
            filter = entry == 0 ? nullptr : filters[std::size_t(entry - 1)].get();
            fileName += u'.' + (filter ? filter->Extension() : QStringLiteral("pdf"));
        }
    }
    try {
        WaitCursor wait;
        if (filter)
            filter->Export(m_pages->Pages(), m_title, fileName);
        else
            SaveReportPdf(m_pages->Pages(), m_title, fileName);
    } catch (const Exception &e) {
        qCWarning(lcReports).noquote() << "the preview is not saved:" << e.Message();
        MsgError(windowTitle(), e.Message());
    }
}

// ---- e-mail --------------------------------------------------------------------------------------

void TfmPreview::SendByEmail() {
    if (!HasReport()) {
        MsgError(windowTitle(), NoReportText);
        return;
    }
    const QString work = GetWrkDir();
    QString folder;
    try {
        ForceFolders(work);
        folder = CreateNumberedDir(work, m_title);
    } catch (const Exception &e) {
        qCWarning(lcReports).noquote() << "no folder for the mail:" << e.Message();
    }
    // A failure above leaves the name empty, so exceptions and a folder that was not created end
    // in the same message. The name shown is rebuilt from the title, or "_Dir0" if nothing usable
    // remains of it.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        const QString clean = RemoveBadFileChars(m_title).trimmed();
        MsgError(windowTitle(),
                 QStringLiteral("Chyba při pokusu vytvořit adresář %1")
                     .arg(QDir(work).filePath(clean.isEmpty() ? QStringLiteral("_Dir0") : clean)));
        return;
    }
    const QPointer<TfmPreview> self(this);
    BeginWaitCursor();
    for (QAction *action : {m_ui->acPrint, m_ui->acPrintF6, m_ui->acEmail})
        action->setEnabled(false);
    QString error;
    try {
        const QString pictures = QDir(folder).filePath(FileNameOfTitle(m_title) + QStringLiteral(" .png"));
        TReportPngFilter().Export(m_pages->Pages(), m_title, pictures);
        QStringList pngs;
        // The folder is searched for what the export wrote instead of assuming file names, and the
        // sort puts the attachments in order by name.
        FindFilesByMask(folder, QStringLiteral("*.png"), false, pngs);
        pngs.sort();
        QStringList attachments;
        if (FormsHost().Settings().ZipEmail()) {
            if (!pngs.isEmpty()) {
                // The space before ".png" is trimmed from the archive's name: the title "Kniha"
                // gives "Kniha .png" for the pictures and "Kniha.zip" for the archive.
                const QString archive = QDir(folder).filePath(
                    QFileInfo(pictures).completeBaseName().trimmed() + QStringLiteral(".zip"));
                TZipOptions options;
                options.level = 6;
                options.onProgress = [this](int percent) { m_ui->ProgressBar1->setValue(percent); };
                WriteZipArchive(archive, pngs, options);
                m_ui->ProgressBar1->setValue(0);
                attachments << archive;
            }
        } else {
            attachments = pngs;
        }
        if (attachments.isEmpty()) {
            MsgError(windowTitle(),
                     QStringLiteral("V adresáři %1 nejsou žádné soubory k odeslání").arg(folder));
        } else {
            TUnitDataProvider *unit = HasSystemApp() ? &SystemApp().Providers().UnitData() : nullptr;
            const TBoFirma *firma = unit && unit->IsFirmaOpen() ? unit->CurrentFirma() : nullptr;
            // The mail goes to the address of the firm that is open. With no firm open, or a blank
            // address, the support address is used.
            const QString recipient =
                firma && !firma->Email.trimmed().isEmpty() ? firma->Email.trimmed() : SupportEmailAddress();
            QString body;
            QFile templateFile(GetEmailSablonaFile());
            // A missing or unreadable template is no error; the mail then starts with an empty
            // body.
            if (templateFile.exists() && templateFile.open(QIODevice::ReadOnly))
                body = QString::fromUtf8(templateFile.readAll());
            QString sendError;
            if (!SendEmail(recipient, m_title, body, attachments, true, sendError))
                error = sendError;
        }
    } catch (const Exception &e) {
        qCWarning(lcReports).noquote() << "the preview is not mailed:" << e.Message();
        error = e.Message();
    }
    if (self) {
        for (QAction *action : {m_ui->acPrint, m_ui->acPrintF6, m_ui->acEmail})
            action->setEnabled(true);
        m_ui->ProgressBar1->setValue(0);
    }
    // Errors are only collected until here, so that the normal cursor is back before a message box
    // opens.
    EndWaitCursor();
    if (!error.isEmpty())
        MsgError(self ? windowTitle() : QString(), error);
    if (!DeleteDirTree(folder))
        MsgError(self ? windowTitle() : QString(),
                 QStringLiteral("Chyba při pokusu smazat adresář %1").arg(folder));
    if (self)
        activateWindow();
}

// ---- stop and close ------------------------------------------------------------------------------

void TfmPreview::CancelPreview() {
    if (MsgQuestion(windowTitle(), QStringLiteral("Chcete ukončit přípravu náhledu?"), mb::YESNO) != IDYES)
        return;
    // Set before Cancel(), so that if the end is reported from within that call, FinishedStep
    // already finds the flag and shows the cancelled state.
    m_cancelled = true;
    if (m_pages)
        m_pages->Cancel();
}

// Decides whether the window may close. During generation the user is asked, and a yes also stops
// the engine. During printing the first attempt is refused with a message and a second one in the
// same print is let through, which PreviewPrint survives thanks to its guarded pointer. The answer
// is kept for LastCloseAnswer.
bool TfmPreview::FormCloseQuery() {
    bool allowed = true;
    if (m_pages && m_pages->Generating()) {
        allowed = MsgQuestion(windowTitle(),
                              QStringLiteral("Probíhá příprava náhledu.\nOpravdu chcete náhled ukončit?"),
                              mb::YESNO) == IDYES;
        if (allowed) {
            m_cancelled = true;
            m_pages->Cancel();
        }
    } else if (m_printing) {
        if (!m_closeRefused) {
            m_closeRefused = true;
            MsgInfo(windowTitle(),
                    QStringLiteral(
                        "Náhled nelze ukončit před dokončením tisku.\nPřerušte tisk nebo prosím vyčkejte."));
            allowed = false;
        }
    }
    m_lastCloseAnswer = allowed;
    return allowed;
}

void TfmPreview::closeEvent(QCloseEvent *event) {
    // A window being created or destroyed is not asked, as a question could no longer stop it.
    if (!IsCreatingOrDestroying() && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    TfmAbsMdi::closeEvent(event);
    // An accepted close need not mean the end of the window; only if it is being destroyed are the
    // pages taken from the view and the signals cut.
    if (event->isAccepted() && IsDestroying()) {
        m_ui->QRPreview1->SetPages(nullptr);
        if (m_pages)
            disconnect(m_pages.get(), nullptr, this, nullptr);
    }
}

// ---- the engine's preview interface --------------------------------------------------------------

namespace {

// The window takes the report run set for the next preview; the one after it needs its own.
TfmPreview *MakePreview(std::shared_ptr<TReportPreviewPages> pages, bool modal) {
    TReportRun *run = PreviewReportRun();
    SetPreviewReport(nullptr);
    return CreateForm<TfmPreview>(std::move(pages), run, modal);
}

} // namespace

// Shows an ordinary preview inside the workspace and returns at once, so that pages can arrive
// while it is open.
QWidget *TQRMDIPreviewInterface::Show(std::shared_ptr<TReportPreviewPages> pages, QWidget *) {
    TfmPreview *window = MakePreview(std::move(pages), false);
    window->ShowExisting();
    return window;
}

// Despite being modal this does not wait: the window is shown and blocks input to the others while
// the engine fills it. The waiting is done in RunModal.
QWidget *TQRMDIPreviewInterface::ShowModal(std::shared_ptr<TReportPreviewPages> pages, QWidget *) {
    TfmPreview *window = MakePreview(std::move(pages), true);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    return window;
}

void TQRMDIPreviewInterface::RunModal(QWidget *window) {
    // The window may be deleted while the modal loop runs, so the pointer is tested again before
    // closing. A widget of another class, or null, is ignored.
    const QPointer<TfmPreview> preview = qobject_cast<TfmPreview *>(window);
    if (!preview)
        return;
    preview->ShowModal();
    if (preview)
        preview->CloseForm();
}

// Reports are matched by file name, so another record loaded from the same file counts as the same
// report. A report without a file name can be recognised only by its address. A window made
// without a run matches nothing.
bool TfmPreview::IsPreviewOf(const TReportRec *report) const {
    if (!report || !m_report)
        return false;
    if (m_reportFile.isEmpty())
        return report == m_report;
    return report->FileName() == m_reportFile;
}

bool IsPreviewOfReport(QWidget *window, const TReportRec *report) {
    const auto *preview = qobject_cast<TfmPreview *>(window);
    return preview && preview->IsPreviewOf(report);
}

void PreviewPrint(QWidget *window, bool askSetup) {
    if (auto *preview = qobject_cast<TfmPreview *>(window))
        preview->PreviewPrint(askSetup);
}

// Searches all widgets of the application and not just the workspace, because a modal preview has
// been taken out of it. Windows already being destroyed are left out, so callers do not close them
// twice.
std::vector<TfmPreview *> OpenPreviews() {
    std::vector<TfmPreview *> previews;
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *preview = qobject_cast<TfmPreview *>(widget); preview && !preview->IsDestroying())
            previews.push_back(preview);
    return previews;
}

// Asks the user nothing; it reads the answers that FormCloseQuery stored at the last attempt to
// close.
bool PreviewClosingAllowed() {
    const std::vector<TfmPreview *> previews = OpenPreviews();
    return std::any_of(previews.begin(), previews.end(),
                       [](const TfmPreview *preview) { return preview->LastCloseAnswer(); });
}

void CloseAllPreviews() {
    // A preview that closes may take others' events with it: each is asked only while it is there.
    std::vector<QPointer<TfmPreview>> previews;
    // The plain pointers are wrapped before the first CloseForm, as each one can become invalid
    // from then on.
    for (TfmPreview *preview : OpenPreviews())
        previews.emplace_back(preview);
    for (const QPointer<TfmPreview> &preview : previews)
        if (preview)
            preview->CloseForm();
}
