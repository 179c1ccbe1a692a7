#include "reports/PrintablePropertyForms.h"

#include "platform/report/BarcodeElement.h"
#include "platform/report/RoundRectElement.h"
#include "platform/report/designer/ReportDesigner.h"
#include "platform/report/designer/ReportDesignerStyles.h"
#include "platform/report/designer/ReportExpressionBuilder.h"
#include "platform/ui/DialogService.h"

#include "ui_BarcodePropertyForm.h"
#include "ui_DBBarcodePropertyForm.h"
#include "ui_RoundRectExPropertyForm.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QColorDialog>

#include <algorithm>

namespace {

// The colour the user picks, starting from the current one; invalid when cancelled.
QColor PickPrintableColor(const QColor &current, QWidget *parent) {
    QColorDialog dialog(current, parent);
    if (DialogService::exec(dialog) != QDialog::Accepted)
        return QColor();
    return dialog.currentColor();
}

constexpr int PenWidthLimit = 99; // two digits

} // namespace

bool EditPrintableProperties(TReportElement &element, TReportDesigner &designer, bool &confirmed) {
    if (auto *field = dynamic_cast<TFqrDBBarCode *>(&element)) {
        TDBBarcodePropertyForm form(*field, designer, &designer);
        confirmed = DialogService::exec(form) == QDialog::Accepted;
        return true;
    }
    if (auto *text = dynamic_cast<TFqrBarCode *>(&element)) {
        TBarcodePropertyForm form(*text, designer, &designer);
        confirmed = DialogService::exec(form) == QDialog::Accepted;
        return true;
    }
    if (auto *shape = dynamic_cast<TFqrRoundRectEx *>(&element)) {
        TRoundRectExPropertyForm form(*shape, &designer);
        confirmed = DialogService::exec(form) == QDialog::Accepted;
        return true;
    }
    return false;
}

// --- the bar code of a text --------------------------------------------------------------------

TBarcodePropertyForm::TBarcodePropertyForm(TFqrBarCode &element, TReportDesigner &designer, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TBarcodePropertyForm>()), m_element(element),
      m_designer(designer) {
    m_ui->setupUi(this);
    m_ui->TextEdit->setText(element.Text);
    m_ui->KeepAspectRatioCheckBox->setChecked(element.KeepAspectRatio);
    // A text that may not change may not come from the builder either.
    m_ui->TextEdit->setEnabled(!element.Locks.blockChange);
    m_ui->Button5->setEnabled(!element.Locks.blockChange);
    connect(m_ui->Button5, &QPushButton::clicked, this, &TBarcodePropertyForm::Button5Click);
    connect(m_ui->btOK, &QPushButton::clicked, this, &TBarcodePropertyForm::accept);
    connect(m_ui->btStorno, &QPushButton::clicked, this, &TBarcodePropertyForm::reject);
}

TBarcodePropertyForm::~TBarcodePropertyForm() = default;

void TBarcodePropertyForm::Button5Click() {
    QString text = m_ui->TextEdit->text();
    if (ReportExpressionBuilder(text, &m_designer, false, this))
        m_ui->TextEdit->setText(text);
}

void TBarcodePropertyForm::accept() {
    if (!m_element.Locks.blockChange)
        m_element.Text = m_ui->TextEdit->text();
    m_element.KeepAspectRatio = m_ui->KeepAspectRatioCheckBox->isChecked();
    QDialog::accept();
}

// --- the bar code of a field -------------------------------------------------------------------

TDBBarcodePropertyForm::TDBBarcodePropertyForm(TFqrDBBarCode &element, TReportDesigner &designer,
                                               QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TDBBarcodePropertyForm>()), m_element(element),
      m_designer(designer), m_dataSet(element.DataSet) {
    m_ui->setupUi(this);
    const QStringList sources = designer.AvailableDataSources();
    m_choice = sources.size() >= 2;
    if (m_choice) {
        m_ui->DatasetCombobox->addItems(sources);
        const int own = int(sources.indexOf(element.DataSet));
        m_ui->DatasetCombobox->setCurrentIndex(std::max(0, own));
        m_dataSet = m_ui->DatasetCombobox->currentText();
    } else {
        m_ui->laDataset->hide();
        m_ui->DatasetCombobox->hide();
        if (m_dataSet.isEmpty() && !sources.isEmpty())
            m_dataSet = sources.front();
    }
    setWindowTitle(m_dataSet.isEmpty() ? QStringLiteral("Datafield")
                                       : QStringLiteral("Datafield ") + m_dataSet);
    FillFields(element.DataField, QString());
    m_ui->KeepAspectRatioCheckBox->setChecked(element.KeepAspectRatio);
    m_ui->DatasetCombobox->setEnabled(!element.Locks.blockChange);
    m_ui->DatafieldCombobox->setEnabled(!element.Locks.blockChange);
    connect(m_ui->DatasetCombobox, &QComboBox::currentIndexChanged, this,
            &TDBBarcodePropertyForm::DatasetComboboxChange);
    connect(m_ui->btOK, &QPushButton::clicked, this, &TDBBarcodePropertyForm::accept);
    connect(m_ui->btStorno, &QPushButton::clicked, this, &TDBBarcodePropertyForm::reject);
}

TDBBarcodePropertyForm::~TDBBarcodePropertyForm() = default;

QString TDBBarcodePropertyForm::ChosenDataSet() const {
    return m_choice ? m_ui->DatasetCombobox->currentText() : m_dataSet;
}

std::vector<TDBBarcodePropertyForm::TFieldChoice> TDBBarcodePropertyForm::Fields() const {
    std::vector<TFieldChoice> fields;
    for (const TDesignField &field : DesignFields(m_designer.DataSource(ChosenDataSet())))
        if (field.visible)
            fields.push_back({field.name, field.label});
    return fields;
}

void TDBBarcodePropertyForm::FillFields(const QString &name, const QString &label) {
    const QSignalBlocker blocker(m_ui->DatafieldCombobox);
    m_ui->DatafieldCombobox->clear();
    QStringList labels;
    QString chosen;
    for (const TFieldChoice &field : Fields()) {
        labels << field.label;
        if (chosen.isEmpty() && ((!name.isEmpty() && field.name.compare(name, Qt::CaseInsensitive) == 0) ||
                                 (!label.isEmpty() && field.label.compare(label, Qt::CaseInsensitive) == 0)))
            chosen = field.label;
    }
    labels.sort(Qt::CaseInsensitive);
    m_ui->DatafieldCombobox->addItems(labels);
    const int index = int(labels.indexOf(chosen));
    m_ui->DatafieldCombobox->setCurrentIndex(labels.isEmpty() ? -1 : std::max(0, index));
}

void TDBBarcodePropertyForm::DatasetComboboxChange() {
    // The field chosen in the dataset before.
    const QString label = m_ui->DatafieldCombobox->currentText();
    QString name;
    for (const TDesignField &field : DesignFields(m_designer.DataSource(m_dataSet)))
        if (field.label == label) {
            name = field.name;
            break;
        }
    m_dataSet = ChosenDataSet();
    setWindowTitle(QStringLiteral("Datafield ") + m_dataSet);
    FillFields(name, label);
}

void TDBBarcodePropertyForm::accept() {
    if (!m_element.Locks.blockChange) {
        m_element.DataSet = ChosenDataSet();
        const QString label = m_ui->DatafieldCombobox->currentText();
        for (const TFieldChoice &field : Fields())
            if (field.label == label) {
                m_element.DataField = field.name;
                break;
            }
    }
    m_element.KeepAspectRatio = m_ui->KeepAspectRatioCheckBox->isChecked();
    QDialog::accept();
}

// --- the rounded rectangle ---------------------------------------------------------------------

TRoundRectExPropertyForm::TRoundRectExPropertyForm(TFqrRoundRectEx &element, QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TRoundRectExPropertyForm>()), m_element(element),
      m_brushColor(element.BrushColor), m_penColor(element.PenColor) {
    m_ui->setupUi(this);
    m_ui->BitBtn3->setIcon(ColorSwatch(m_brushColor));
    m_ui->BitBtn4->setIcon(ColorSwatch(m_penColor));
    FillBrushStyles(*m_ui->BrushStyleComboBox, element.BrushStyle);
    FillPenModes(*m_ui->PenModeComboBox, element.PenMode);
    FillPenStyles(*m_ui->PenStyleComboBox, element.PenStyle);
    m_ui->PenWidthSpinEdit->setText(QString::number(std::clamp(element.PenWidth, 1, PenWidthLimit)));
    m_ui->PenWidthSpinEdit->installEventFilter(this);
    m_ui->rbCelyObrys->setChecked(element.Style == TStyleRect::srBothLine);
    m_ui->rbHorniCast->setChecked(element.Style == TStyleRect::srTopLine);
    m_ui->rbSpodniCast->setChecked(element.Style == TStyleRect::srBottomLine);
    connect(m_ui->BitBtn3, &QPushButton::clicked, this, &TRoundRectExPropertyForm::BitBtn3Click);
    connect(m_ui->BitBtn4, &QPushButton::clicked, this, &TRoundRectExPropertyForm::BitBtn4Click);
    connect(m_ui->SpeedButton19, &QToolButton::clicked, this, &TRoundRectExPropertyForm::SpeedButton19Click);
    connect(m_ui->SpeedButton20, &QToolButton::clicked, this, &TRoundRectExPropertyForm::SpeedButton20Click);
    connect(m_ui->btOK, &QPushButton::clicked, this, &TRoundRectExPropertyForm::accept);
    connect(m_ui->btStorno, &QPushButton::clicked, this, &TRoundRectExPropertyForm::reject);
}

TRoundRectExPropertyForm::~TRoundRectExPropertyForm() = default;

void TRoundRectExPropertyForm::BitBtn3Click() {
    const QColor color = PickPrintableColor(m_brushColor, this);
    if (color.isValid()) {
        m_brushColor = color;
        m_ui->BitBtn3->setIcon(ColorSwatch(color));
    }
}

void TRoundRectExPropertyForm::BitBtn4Click() {
    const QColor color = PickPrintableColor(m_penColor, this);
    if (color.isValid()) {
        m_penColor = color;
        m_ui->BitBtn4->setIcon(ColorSwatch(color));
    }
}

int TRoundRectExPropertyForm::PenWidth() const {
    bool ok = false;
    const int width = m_ui->PenWidthSpinEdit->text().toInt(&ok);
    return ok ? width : m_element.PenWidth;
}

void TRoundRectExPropertyForm::SpeedButton19Click() {
    m_ui->PenWidthSpinEdit->setText(QString::number(std::min(PenWidth() + 1, PenWidthLimit)));
}

void TRoundRectExPropertyForm::SpeedButton20Click() {
    m_ui->PenWidthSpinEdit->setText(QString::number(std::max(PenWidth() - 1, 1)));
}

bool TRoundRectExPropertyForm::PenWidthSpinEditKeyPress(QKeyEvent *event) {
    const QString text = event->text();
    // Control keys (backspace, arrows, tab) carry no printable text.
    return !text.isEmpty() && text.front().isPrint() && !text.front().isDigit();
}

bool TRoundRectExPropertyForm::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_ui->PenWidthSpinEdit && event->type() == QEvent::KeyPress &&
        PenWidthSpinEditKeyPress(static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TRoundRectExPropertyForm::accept() {
    m_element.BrushColor = m_brushColor;
    m_element.BrushStyle = ChosenBrushStyle(*m_ui->BrushStyleComboBox, m_element.BrushStyle);
    m_element.PenColor = m_penColor;
    bool ok = false;
    const int width = m_ui->PenWidthSpinEdit->text().toInt(&ok);
    if (ok)
        m_element.PenWidth = std::clamp(width, 1, PenWidthLimit);
    m_element.PenMode = ChosenPenMode(*m_ui->PenModeComboBox, m_element.PenMode);
    m_element.PenStyle = ChosenPenStyle(*m_ui->PenStyleComboBox, m_element.PenStyle);
    if (m_ui->rbHorniCast->isChecked())
        m_element.Style = TStyleRect::srTopLine;
    else if (m_ui->rbSpodniCast->isChecked())
        m_element.Style = TStyleRect::srBottomLine;
    else
        m_element.Style = TStyleRect::srBothLine;
    QDialog::accept();
}
