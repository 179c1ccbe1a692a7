#include "reports/ReportDesignerForm.h"

#include "forms/OneCallDialog.h"
#include "lib/TextUtils.h"
#include "platform/report/ReportElements.h"
#include "platform/report/ReportGenerator.h"
#include "platform/report/ReportTemplateFile.h"
#include "platform/report/ReportTextLayout.h"
#include "platform/report/view/ReportView.h"
#include "platform/ui/MessageService.h"
#include "reports/PrintablePropertyForms.h"
#include "reports/QRDesignPrintables.h"

#include "ui_ReportDesignerForm.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QUndoStack>

#include <cmath>

// The glyphs of the element buttons (outside any namespace, as the resource's initialiser is
// declared).
static void InitReportDesignerGlyphs() {
    Q_INIT_RESOURCE(reportglyphs);
}

namespace {

constexpr int CentralEuropeanCharset = 238;

// The design runs open their templates in the window, modally.
class TReportDesignerSeam final : public TReportDesignerInterface {
public:
    void Design(const QString &fileName, TReportGenerator &generator, QWidget *parent) override {
        std::unique_ptr<TReportTemplate> report;
        try {
            report = ReadReportTemplate(fileName);
        } catch (const EReportError &e) {
            // A damaged template is left as it is.
            MessageService::show(e.Message(), QString(), mb::OK | mb::ICONERROR);
            return;
        }
        if (generator.AfterReportLoaded)
            generator.AfterReportLoaded(*report);
        const QStringList names = generator.AvailableDataSetNames.isEmpty() ? report->DataSetNames()
                                                                            : generator.AvailableDataSetNames;
        TReportDesignerForm *form = CreateForm<TReportDesignerForm>(parent);
        form->SetTemplate(std::move(report), fileName, names, &generator.DataSets());
        form->ShowModal();
        ReleaseOneCallDialog(form);
    }
};

// The elements that print text: those whose font's character set the maintainer sets.
bool IsTextElement(const TReportElement &element) {
    return dynamic_cast<const TReportLabel *>(&element) || dynamic_cast<const TReportDBText *>(&element) ||
           dynamic_cast<const TReportExpr *>(&element) || dynamic_cast<const TReportSysData *>(&element) ||
           dynamic_cast<const TReportRichText *>(&element);
}

} // namespace

TReportDesignerForm::TReportDesignerForm(QWidget *parent, bool maintainer)
    : TfmAbs(parent), m_ui(std::make_unique<Ui::ReportDesignerForm>()), m_maintainer(maintainer) {
    setWindowFlags(windowFlags() | Qt::Window);
    setObjectName(QStringLiteral("ReportDesignerForm"));
}

TReportDesignerForm::~TReportDesignerForm() {
    // The designer's items draw through this window's hooks: the designer forgets them first.
    if (m_ui->ReportDesigner1)
        m_ui->ReportDesigner1->SetAddOn(nullptr);
}

TReportDesigner *TReportDesignerForm::Designer() const {
    return m_ui->ReportDesigner1;
}

void TReportDesignerForm::SetupDesign() {
    InitReportDesignerGlyphs();
    m_ui->setupUi(this);
}

void TReportDesignerForm::FormCreate() {
    TfmAbs::FormCreate();
    TReportDesigner *designer = Designer();
    designer->SetAddOn(this);
    for (QToolButton *button :
         {m_ui->RoundRectExSpeedButton, m_ui->BarcodeSpeedbutton, m_ui->DBBarcodeSpeedbutton}) {
        designer->AddPaletteButton(button);
        button->show();
    }
    connect(m_ui->RoundRectExSpeedButton, &QToolButton::clicked, this,
            &TReportDesignerForm::RoundRectExSpeedButtonClick);
    connect(m_ui->BarcodeSpeedbutton, &QToolButton::clicked, this,
            &TReportDesignerForm::BarcodeSpeedbuttonClick);
    connect(m_ui->DBBarcodeSpeedbutton, &QToolButton::clicked, this,
            &TReportDesignerForm::DBBarcodeSpeedbuttonClick);
    m_ui->miESestavaJePrazdna->setVisible(m_maintainer);
    m_ui->miNastavitCeskeFonty->setVisible(m_maintainer);
    connect(m_ui->miESestavaJePrazdna, &QAction::triggered, this,
            &TReportDesignerForm::miESestavaJePrazdnaClick);
    connect(m_ui->miNastavitCeskeFonty, &QAction::triggered, this,
            &TReportDesignerForm::miNastavitCeskeFontyClick);

    connect(m_ui->acUlozit, &QAction::triggered, this, [this] { SaveReport(); });
    connect(m_ui->acZavrit, &QAction::triggered, this, [this] { close(); });
    connect(m_ui->acZpet, &QAction::triggered, this, [designer] { designer->UndoStack().undo(); });
    connect(m_ui->acZnovu, &QAction::triggered, this, [designer] { designer->UndoStack().redo(); });
    connect(m_ui->acVlastnosti, &QAction::triggered, this, [designer] {
        if (designer->Template().FindElement(designer->Selected()))
            designer->EditElementProperties(designer->Selected());
    });
    connect(m_ui->acSmazat, &QAction::triggered, this, [designer] { designer->KeyDown(Qt::Key_Delete); });
    const std::pair<QAction *, TBandKind> bands[] = {
        {m_ui->acPasTitulek, TBandKind::Title},
        {m_ui->acPasZahlaviStranky, TBandKind::PageHeader},
        {m_ui->acPasZahlaviSloupcu, TBandKind::ColumnHeader},
        {m_ui->acPasZahlaviSkupiny, TBandKind::GroupHeader},
        {m_ui->acPasDetail, TBandKind::Detail},
        {m_ui->acPasPodrizenyDetail, TBandKind::SubDetail},
        {m_ui->acPasPokracovani, TBandKind::Child},
        {m_ui->acPasZapatiSkupiny, TBandKind::GroupFooter},
        {m_ui->acPasSouhrn, TBandKind::Summary},
        {m_ui->acPasZapatiStranky, TBandKind::PageFooter},
    };
    for (const auto &[action, kind] : bands)
        connect(action, &QAction::triggered, this, [designer, kind = kind] { designer->AddBand(kind); });
    connect(m_ui->acSmazatPas, &QAction::triggered, this, [designer] {
        const TReportTemplate &report = designer->Template();
        if (const TReportElement *element = report.FindElement(designer->Selected()))
            designer->DeleteBand(element->Band()->Name);
        else if (report.FindBand(designer->Selected()))
            designer->DeleteBand(designer->Selected());
    });
    connect(m_ui->acRamecky, &QAction::toggled, designer, &TReportDesigner::SetShowFrames);
    connect(m_ui->acZvetsit, &QAction::triggered, this,
            [designer] { designer->SetZoom(designer->Zoom() + 25); });
    connect(m_ui->acZmensit, &QAction::triggered, this,
            [designer] { designer->SetZoom(designer->Zoom() - 25); });
    connect(m_ui->acSkutecnaVelikost, &QAction::triggered, this, [designer] { designer->SetZoom(100); });
    connect(designer, &TReportDesigner::Changed, this, [this] {
        UpdateCaption();
        UpdateActions();
    });
    connect(designer, &TReportDesigner::SelectionChanged, this, &TReportDesignerForm::UpdateActions);
    connect(&designer->UndoStack(), &QUndoStack::cleanChanged, this, &TReportDesignerForm::UpdateCaption);
    UpdateCaption();
    UpdateActions();
}

void TReportDesignerForm::SetTemplate(std::unique_ptr<TReportTemplate> report, const QString &fileName,
                                      const QStringList &dataSetNames, TReportDataResolver *dataSets) {
    Designer()->SetDataSets(dataSetNames, dataSets);
    Designer()->SetTemplate(std::move(report), fileName);
    m_closeAnswered = false;
}

void TReportDesignerForm::UpdateCaption() {
    const QString file = QFileInfo(Designer()->FileName()).fileName();
    QString caption = QStringLiteral("Návrhář sestav");
    if (!file.isEmpty())
        caption += QStringLiteral(" - ") + file;
    if (Designer()->Modified())
        caption += QStringLiteral(" *");
    setWindowTitle(caption);
}

void TReportDesignerForm::UpdateActions() {
    TReportDesigner *designer = Designer();
    const TReportTemplate &report = designer->Template();
    const bool element = report.FindElement(designer->Selected()) != nullptr;
    const bool band = element || report.FindBand(designer->Selected());
    m_ui->acZpet->setEnabled(designer->UndoStack().canUndo());
    m_ui->acZnovu->setEnabled(designer->UndoStack().canRedo());
    m_ui->acVlastnosti->setEnabled(element);
    m_ui->acSmazat->setEnabled(band);
    m_ui->acSmazatPas->setEnabled(band);
}

// --- the system's elements ---------------------------------------------------------------------

void TReportDesignerForm::PlaceKind(QAbstractButton *button, int kind) {
    if (!button->isChecked()) {
        Designer()->EndPlace();
        return;
    }
    Designer()->BeginPlace(kind, TReportDesigner::PressModifiers(button) & Qt::ShiftModifier);
    button->setChecked(true);
}

void TReportDesignerForm::RoundRectExSpeedButtonClick() {
    PlaceKind(m_ui->RoundRectExSpeedButton, QRDesignRoundRectExKind);
}

void TReportDesignerForm::BarcodeSpeedbuttonClick() {
    PlaceKind(m_ui->BarcodeSpeedbutton, QRDesignBarcodeKind);
}

void TReportDesignerForm::DBBarcodeSpeedbuttonClick() {
    PlaceKind(m_ui->DBBarcodeSpeedbutton, QRDesignDBBarcodeKind);
}

std::unique_ptr<TReportElement> TReportDesignerForm::CreateElement(int kind, TReportBand &, QPointF point) {
    return CreateQRDesignElement(kind, *Designer(), point);
}

TReportDesignItem *TReportDesignerForm::CreateItem(TReportElement &element) {
    return CreateQRDesignItem(element, *Designer());
}

bool TReportDesignerForm::EditElement(TReportElement &element, bool &confirmed) {
    return EditPrintableProperties(element, *Designer(), confirmed);
}

// --- the maintainer's commands -----------------------------------------------------------------

void TReportDesignerForm::miESestavaJePrazdnaClick() {
    TReportDesigner &designer = *Designer();
    const QString bandName = QStringLiteral("ZahlaviSestavy");
    const QString labelName = QStringLiteral("PrazdnaSestava");
    const QString caption = QStringLiteral("sestava je prázdná");
    constexpr int LabelTop = 8; // pixels
    const QString dataSet = designer.Template().DataSet;
    designer.BeginMacro(QStringLiteral("Doplnit 'Sestava je prázdná'"));
    TReportBand *band = designer.AddBand(TBandKind::Title, bandName);
    TReportElement *label = band ? designer.PlaceElement(QString::fromUtf16(TReportLabel::Class), bandName,
                                                         QPointF(0.0, TReportDesigner::MmOf(LabelTop)))
                                 : nullptr;
    if (label && designer.SetElementProperty(label->Name, QStringLiteral("Name"), labelName)) {
        designer.SetBandProperty(bandName, QStringLiteral("Frame.Top"), true);
        designer.SetBandProperty(bandName, QStringLiteral("Frame.Bottom"), true);
        if (!dataSet.isEmpty())
            designer.SetBandProperty(bandName, QStringLiteral("Expression"),
                                     QStringLiteral("IsEmpty(%1)").arg(QuoteText(dataSet)));
        // The label keeps the typeface of a new label; only size and style are set.
        QJsonObject font;
        font.insert(QStringLiteral("Size"), 8);
        font.insert(QStringLiteral("Bold"), false);
        font.insert(QStringLiteral("Italic"), false);
        font.insert(QStringLiteral("Underline"), false);
        font.insert(QStringLiteral("StrikeOut"), false);
        designer.SetElementProperty(labelName, QStringLiteral("Font"), font);
        designer.SetElementProperty(labelName, QStringLiteral("Caption"), caption);
        designer.SetElementProperty(labelName, QStringLiteral("AutoSize"), true);
        // The automatic size in whole pixels, then the label in the middle of the band.
        const TReportFont labelFont = designer.Template().FindElement(labelName)->Font;
        const int width =
            int(std::ceil(TReportDesigner::PixelsOf(designer.Measurer().Width(labelFont, caption))));
        const int height =
            int(std::ceil(TReportDesigner::PixelsOf(designer.Measurer().LineHeight(labelFont))));
        const int bandWidth = int(std::lround(TReportDesigner::PixelsOf(designer.Template().BandWidth())));
        designer.SetElementProperty(labelName, QStringLiteral("Width"), TReportDesigner::MmOf(width));
        designer.SetElementProperty(labelName, QStringLiteral("Height"), TReportDesigner::MmOf(height));
        designer.SetElementProperty(labelName, QStringLiteral("Left"),
                                    TReportDesigner::MmOf((bandWidth - width) / 2));
        designer.SetBandProperty(bandName, QStringLiteral("Height"),
                                 TReportDesigner::MmOf(height + 2 * LabelTop));
        if (!dataSet.isEmpty())
            for (const auto &other : designer.Template().Bands())
                if (other->Kind == TBandKind::Detail || other->Kind == TBandKind::Summary)
                    designer.SetBandProperty(other->Name, QStringLiteral("Expression"),
                                             QStringLiteral("IsNotEmpty(%1)").arg(QuoteText(dataSet)));
    }
    designer.EndMacro();
}

void TReportDesignerForm::miNastavitCeskeFontyClick() {
    TReportDesigner &designer = *Designer();
    QStringList names;
    for (const auto &band : designer.Template().Bands())
        for (const auto &element : band->Elements())
            if (IsTextElement(*element) && element->Font.charset != CentralEuropeanCharset)
                names << element->Name;
    int count = 0;
    if (!names.isEmpty()) {
        designer.BeginMacro(QStringLiteral("Nastavit české fonty"));
        for (const QString &name : names)
            if (designer.SetElementProperty(name, QStringLiteral("Font.Charset"), CentralEuropeanCharset))
                ++count;
        designer.EndMacro();
    }
    if (count > 0) {
        const QString text = QStringLiteral("Čeština byla nastavena, počet prvků: %1.").arg(count) + u'\n' +
                             QStringLiteral("Chcete sestavu uložit?");
        if (MessageService::show(text, QString(), mb::YESNO | mb::ICONINFORMATION) == IDYES && SaveReport())
            close();
        return;
    }
    MessageService::show(QStringLiteral("Všechny prvky již mají nastavenu češtinu."), QString(),
                         mb::OK | mb::ICONINFORMATION);
    close();
}

// --- saving and closing ------------------------------------------------------------------------

bool TReportDesignerForm::SaveReport() {
    try {
        Designer()->Save();
    } catch (const Exception &e) {
        MessageService::show(e.Message(), QString(), mb::OK | mb::ICONERROR);
        return false;
    }
    UpdateCaption();
    return true;
}

bool TReportDesignerForm::CloseQuery() {
    if (!Designer()->Modified())
        return true;
    switch (MessageService::show(QStringLiteral("Předloha sestavy byla změněna.\nChcete změny uložit?"),
                                 QString(), mb::YESNOCANCEL | mb::ICONQUESTION)) {
    case IDYES:
        return SaveReport();
    case IDNO:
        return true;
    default:
        return false;
    }
}

void TReportDesignerForm::closeEvent(QCloseEvent *event) {
    if (!m_closeAnswered) {
        if (!CloseQuery()) {
            event->ignore();
            return;
        }
        m_closeAnswered = true;
    }
    TfmAbs::closeEvent(event);
}

void RegisterReportDesigner() {
    SetReportDesignerInterface(std::make_unique<TReportDesignerSeam>());
}
