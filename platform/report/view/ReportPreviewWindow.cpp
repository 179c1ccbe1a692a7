#include "platform/report/view/ReportPreviewWindow.h"

#include "platform/report/Logging.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPdf.h"
#include "platform/report/view/ReportPrinter.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/MessageService.h"
#include "ui_ReportPreviewWindow.h"

#include <QtCore/QFileInfo>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>

namespace {
constexpr int ZoomStep = 5;

int ZoomFromText(QString text, bool &ok) {
    text.remove(u'%');
    return text.trimmed().toInt(&ok);
}
} // namespace

TReportPreviewWindow::TReportPreviewWindow(std::shared_ptr<TReportPreviewPages> pages, QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TReportPreviewWindow>()), m_pages(std::move(pages)) {
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);

    auto *pageLabel = new QLabel(QStringLiteral("&Strana"), this);
    sePage = new QSpinBox(this);
    sePage->setObjectName(QStringLiteral("sePage"));
    sePage->setToolTip(QStringLiteral("Pořadové číslo zobrazované strany"));
    pageLabel->setBuddy(sePage);
    auto *zoomLabel = new QLabel(QStringLiteral("&Lupa"), this);
    cbZoom = new QComboBox(this);
    cbZoom->setObjectName(QStringLiteral("cbZoom"));
    cbZoom->setEditable(true);
    cbZoom->setToolTip(QStringLiteral("Procento zvětšení/zmenšení"));
    zoomLabel->setBuddy(cbZoom);
    ui->ToolBar1->insertWidget(ui->acFirstPage, pageLabel);
    ui->ToolBar1->insertWidget(ui->acFirstPage, sePage);
    ui->ToolBar1->insertWidget(ui->acZmensit, zoomLabel);
    ui->ToolBar1->insertWidget(ui->acZmensit, cbZoom);
    m_pageLabel = new QLabel(this);
    m_stateLabel = new QLabel(this);
    ui->StatusBar1->addWidget(m_pageLabel);
    ui->StatusBar1->addWidget(m_stateLabel, 1);

    TQRPreview *preview = ui->QRPreview1;
    preview->SetPages(m_pages);
    connect(ui->acFirstPage, &QAction::triggered, preview, &TQRPreview::FirstPage);
    connect(ui->acPriorPage, &QAction::triggered, preview, &TQRPreview::PriorPage);
    connect(ui->acNextPage, &QAction::triggered, preview, &TQRPreview::NextPage);
    connect(ui->acLastPage, &QAction::triggered, preview, &TQRPreview::LastPage);
    connect(ui->acZvetsit, &QAction::triggered, this, [this] {
        ui->QRPreview1->SetZoom(ui->QRPreview1->Zoom() + ZoomStep);
        ui->acZoomToFit->setChecked(false);
        ui->acZoomToWidth->setChecked(false);
    });
    connect(ui->acZmensit, &QAction::triggered, this, [this] {
        ui->QRPreview1->SetZoom(ui->QRPreview1->Zoom() - ZoomStep);
        ui->acZoomToFit->setChecked(false);
        ui->acZoomToWidth->setChecked(false);
    });
    connect(ui->acZoomToFit, &QAction::triggered, this, [this] {
        ui->QRPreview1->ZoomToFit();
        ui->acZoomToFit->setChecked(true);
        ui->acZoomToWidth->setChecked(false);
    });
    connect(ui->acZoomToWidth, &QAction::triggered, this, [this] {
        ui->QRPreview1->ZoomToWidth();
        ui->acZoomToWidth->setChecked(true);
        ui->acZoomToFit->setChecked(false);
    });
    connect(ui->acCancelPreview, &QAction::triggered, this, [this] { m_pages->Cancel(); });
    connect(ui->acPrint, &QAction::triggered, this, &TReportPreviewWindow::Print);
    connect(ui->acSave, &QAction::triggered, this, &TReportPreviewWindow::Save);
    connect(sePage, &QSpinBox::valueChanged, preview, &TQRPreview::SetPageNumber);
    connect(preview, &TQRPreview::PageChanged, this, &TReportPreviewWindow::UpdateState);
    connect(preview, &TQRPreview::ZoomChanged, this, &TReportPreviewWindow::UpdateZoomText);
    connect(cbZoom->lineEdit(), &QLineEdit::editingFinished, this, &TReportPreviewWindow::ApplyZoomText);
    connect(m_pages.get(), &TReportPreviewPages::PagesAvailable, this, &TReportPreviewWindow::UpdateState);
    connect(m_pages.get(), &TReportPreviewPages::GenerationFinished, this,
            &TReportPreviewWindow::UpdateState);
    UpdateZoomText();
    UpdateState();
}

TReportPreviewWindow::~TReportPreviewWindow() = default;

TQRPreview *TReportPreviewWindow::Preview() const {
    return ui->QRPreview1;
}

QAction *TReportPreviewWindow::Action(const char *name) const {
    return findChild<QAction *>(QString::fromLatin1(name));
}

QString TReportPreviewWindow::PageText() const {
    return m_pageLabel->text();
}

QString TReportPreviewWindow::StateText() const {
    return m_stateLabel->text();
}

void TReportPreviewWindow::SetReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    UpdateState();
}

void TReportPreviewWindow::UpdateState() {
    setWindowTitle(QStringLiteral("Náhled - %1").arg(m_pages->Title()));
    TQRPreview *preview = ui->QRPreview1;
    const int count = preview->PageCount();
    const int page = preview->PageNumber();
    {
        const QSignalBlocker blocker(sePage);
        sePage->setRange(count > 0 ? 1 : 0, count);
        sePage->setValue(page);
    }
    m_pageLabel->setText(QStringLiteral("%1 z %2").arg(page).arg(count));
    QString state = !m_pages->Finished()   ? QStringLiteral("Probíhá příprava náhledu")
                    : m_pages->Cancelled() ? QStringLiteral("Příprava náhledu byla přerušena")
                                           : QStringLiteral("Náhled je připraven");
    if (m_readOnly)
        state += QStringLiteral(" (jen pro čtení)");
    m_stateLabel->setText(state);
    ui->acFirstPage->setEnabled(page > 1);
    ui->acPriorPage->setEnabled(page > 1);
    ui->acNextPage->setEnabled(page < count);
    ui->acLastPage->setEnabled(page < count);
    ui->acCancelPreview->setEnabled(!m_pages->Finished());
    ui->acPrint->setEnabled(m_pages->Finished() && count > 0);
    ui->acSave->setEnabled(m_pages->Finished() && count > 0);
}

void TReportPreviewWindow::UpdateZoomText() {
    cbZoom->setEditText(QStringLiteral("%1%").arg(ui->QRPreview1->Zoom()));
}

void TReportPreviewWindow::ApplyZoomText() {
    bool ok = false;
    const int zoom = ZoomFromText(cbZoom->currentText(), ok);
    if (ok && zoom > 0) {
        ui->QRPreview1->SetZoom(zoom);
        ui->acZoomToFit->setChecked(false);
        ui->acZoomToWidth->setChecked(false);
    }
    UpdateZoomText();
}

void TReportPreviewWindow::SaveAs(const QString &fileName) const {
    const QString extension = QFileInfo(fileName).suffix();
    if (extension.compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0) {
        SaveReportPdf(m_pages->Pages(), m_pages->Title(), fileName);
        return;
    }
    const TReportExportFilter *filter = ReportExportFilters().ForExtension(extension);
    if (!filter)
        throw EReportError(
            QStringLiteral("Pro příponu %1 není k dispozici žádný exportní filtr.").arg(extension));
    filter->Export(m_pages->Pages(), m_pages->Title(), fileName);
}

void TReportPreviewWindow::Save() {
    QStringList filters{QStringLiteral("PDF (*.pdf)")};
    QStringList extensions{QStringLiteral("pdf")};
    for (const auto &filter : ReportExportFilters().Filters()) {
        filters << QStringLiteral("%1 (*.%2)").arg(filter->Description(), filter->Extension());
        extensions << filter->Extension();
    }
    QString proposed = m_pages->Title();
    for (const QChar c : QStringLiteral("/\\:*?\"<>[]|'."))
        proposed.remove(c);
    QFileDialog dialog(this, QStringLiteral("Uložit sestavu"), proposed);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    if (DialogService::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString fileName = dialog.selectedFiles().front();
    const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
    if (!fileName.contains(u'.'))
        fileName += u'.' + extensions.value(chosen < 0 ? 0 : chosen);
    try {
        SaveAs(fileName);
    } catch (const Exception &e) {
        qCWarning(lcReport) << e.Message();
        MessageService::show(e.Message(), windowTitle(), mb::OK | mb::ICONERROR);
    }
}

void TReportPreviewWindow::Print() {
    try {
        PrintReportWithDialog(m_pages->Pages(), m_pages->Title(), this);
    } catch (const Exception &e) {
        qCWarning(lcReport) << e.Message();
        MessageService::show(e.Message(), windowTitle(), mb::OK | mb::ICONERROR);
    }
}

void TReportPreviewWindow::closeEvent(QCloseEvent *event) {
    if (m_pages->Generating()) {
        if (MessageService::show(QStringLiteral("Probíhá příprava náhledu.\nOpravdu chcete náhled ukončit?"),
                                 windowTitle(), mb::YESNO | mb::ICONQUESTION) != IDYES) {
            event->ignore();
            return;
        }
        m_pages->Cancel();
    }
    event->accept();
}
