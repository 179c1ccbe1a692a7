/*
 * Drives paged wizards and the page forms that other windows embed. Both wizard kinds keep a
 * current and a last page index over one shared design; the button clicks move the index, then let
 * virtual hooks show the page and refresh the buttons. Moving past the last index ends the wizard,
 * as a modal result or by closing the window. The design must be set up before its widgets are
 * used. Embedded pages trim grid columns by the field dictionary and pass a new mark colour to
 * their tables.
 */
#include "forms/FormAbsPruv.h"

#include "lib/AskValue.h"
#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TTable.h"
#include "system/DmG.h"

#include "ui_FormAbsPage.h"
#include "ui_FormAbsPruv.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace {

// The picture at the left of every wizard: a sheet with a pen on a blue ground, drawn here so
// that it scales with the window's pixel ratio.
QPixmap WizardPicture(const QSize &size) {
    QPixmap picture(size);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 0, size.height());
    ground.setColorAt(0, QColor(0x1f, 0x4e, 0x8c));
    ground.setColorAt(1, QColor(0x6c, 0x9f, 0xd8));
    p.fillRect(picture.rect(), ground);
    // The sheet's height comes from the width, so its proportions hold at any picture height: 110
    // x 240 gives a sheet 60.5 wide and 77 high.
    const QRectF sheet(size.width() * 0.2, size.height() * 0.12, size.width() * 0.55, size.width() * 0.7);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    p.setBrush(Qt::white);
    p.drawRect(sheet);
    p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1.5));
    for (int i = 1; i <= 5; ++i) {
        const qreal y = sheet.top() + sheet.height() * i / 6.5;
        p.drawLine(QPointF(sheet.left() + 6, y), QPointF(sheet.right() - 6 - (i == 5 ? 14 : 0), y));
    }
    p.setPen(QPen(QColor(0xd8, 0x9a, 0x1c), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(sheet.right() + 4, sheet.top() + 10),
               QPointF(sheet.center().x() + 6, sheet.bottom() - 6));
    return picture;
}

} // namespace

// ---- the shared design ------------------------------------------------------------------------

TWizardDesign::TWizardDesign() : m_wizardUi(std::make_unique<Ui::fmAbsPruv>()) {}

// Defined here, where the generated Ui class is complete; the header only declares it, and
// unique_ptr cannot delete an incomplete type.
TWizardDesign::~TWizardDesign() = default;

// Creates the widgets that the accessors below return, so none of those may be called earlier.
void TWizardDesign::SetupWizardDesign(QWidget *form) {
    m_wizardUi->setupUi(form);
    m_wizardUi->Image1->setPixmap(WizardPicture(QSize(110, 240)));
}

QPushButton *TWizardDesign::bibZpet() const {
    return m_wizardUi->bibZpet;
}
QPushButton *TWizardDesign::bibDalsi() const {
    return m_wizardUi->bibDalsi;
}
QPushButton *TWizardDesign::bibStorno() const {
    return m_wizardUi->bibStorno;
}
QWidget *TWizardDesign::paMain() const {
    return m_wizardUi->paMain;
}
QWidget *TWizardDesign::paBottom() const {
    return m_wizardUi->paBottom;
}
QLabel *TWizardDesign::Image1() const {
    return m_wizardUi->Image1;
}

void TWizardDesign::SetFinishCaption(bool last) {
    m_wizardUi->bibDalsi->setText(last ? QStringLiteral("&Dokončit") : QStringLiteral("&Další >>"));
}

// ---- TfmAbsPruv -------------------------------------------------------------------------------

TfmAbsPruv::TfmAbsPruv(QWidget *parent) : TfmAbs(parent) {
    setWindowFlags(windowFlags() | Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
}

TfmAbsPruv::~TfmAbsPruv() = default;

void TfmAbsPruv::SetupDesign() {
    SetupWizardDesign(this);
    connect(bibDalsi(), &QPushButton::clicked, this, [this] { bibDalsiClick(); });
    connect(bibZpet(), &QPushButton::clicked, this, [this] { bibZpetClick(); });
    connect(bibStorno(), &QPushButton::clicked, this, [this] { bibStornoClick(); });
}

// NextStep may end the modal run, so the result is checked before a page is shown for an index
// past the last one.
void TfmAbsPruv::bibDalsiClick() {
    NextStep();
    if (IsShownModal() && ModalResult() != mrNone)
        return; // the wizard has closed
    ShowPage();
    UpdateControls();
}

void TfmAbsPruv::bibZpetClick() {
    PrevStep();
    UpdateControls();
    ShowPage();
}

void TfmAbsPruv::bibStornoClick() {
    CancelWizard();
}

// The index moves first and is then compared: with a last index of 2, Next on page 2 makes it 3
// and closes with mrOk.
void TfmAbsPruv::NextStep() {
    ++m_pageIndex;
    if (m_pageIndex > m_lastPageIndex)
        CloseWizard(mrOk);
}

void TfmAbsPruv::PrevStep() {
    if (m_pageIndex > 0)
        --m_pageIndex;
}

void TfmAbsPruv::CancelWizard() {
    CloseWizard(mrCancel);
}

// The last index also returns to 0, so unless a hook raises it the next step already finishes.
// ShowPage runs first, so a last index it sets is known to UpdateControls.
void TfmAbsPruv::RestartWizard() {
    m_pageIndex = 0;
    m_lastPageIndex = 0;
    ShowPage();
    UpdateControls();
}

// Without a modal run nobody waits for the result, so it is dropped.
void TfmAbsPruv::CloseWizard(int modalResult) {
    if (IsShownModal())
        SetModalResult(modalResult);
    else
        CloseForm();
}

// ---- TfmAbsMdiPruv ----------------------------------------------------------------------------

TfmAbsMdiPruv::TfmAbsMdiPruv(QWidget *parent) : TfmAbsMdi(parent) {}

TfmAbsMdiPruv::~TfmAbsMdiPruv() = default;

void TfmAbsMdiPruv::SetupDesign() {
    SetupWizardDesign(this);
    connect(bibDalsi(), &QPushButton::clicked, this, [this] { WizardNext(); });
    connect(bibZpet(), &QPushButton::clicked, this, [this] { WizardBack(); });
    connect(bibStorno(), &QPushButton::clicked, this, [this] { Ukonci(false); });
}

// CleanUp runs first, while the base window has not yet begun its own teardown.
void TfmAbsMdiPruv::FormDestroy() {
    CleanUp();
    TfmAbsMdi::FormDestroy();
}

// LeavePage runs while the index still names the page being left, also before finishing.
// Ukonci(true) then sees an index one past the last, and no page hook follows it. False means that
// the wizard ended.
bool TfmAbsMdiPruv::WizardNext() {
    LeavePage();
    ++m_pageIndex;
    if (m_pageIndex > m_lastPageIndex) {
        Ukonci(true);
        return false;
    }
    ShowPage();
    UpdateWizardButtons();
    AfterPageShown();
    return true;
}

bool TfmAbsMdiPruv::WizardBack() {
    if (m_pageIndex == 0)
        return false;
    LeavePage();
    --m_pageIndex;
    ShowPage();
    UpdateWizardButtons();
    AfterPageShown();
    return true;
}

// The base closes the same way for both outcomes; the flag matters only to overrides.
void TfmAbsMdiPruv::Ukonci(bool) {
    CloseForm();
}

// With a last index of 2, page 0 disables Back, page 1 enables both buttons and page 2 turns Next
// into the finishing button.
void TfmAbsMdiPruv::UpdateWizardButtons() {
    bibDalsi()->setEnabled(m_lastPageIndex >= m_pageIndex);
    bibZpet()->setEnabled(m_pageIndex > 0);
    SetFinishCaption(m_pageIndex == m_lastPageIndex);
}

// No LeavePage here, as no page is being left. A last index set in ShowPage is picked up by the
// button update after it.
void TfmAbsMdiPruv::StartWizard() {
    m_pageIndex = 0;
    m_lastPageIndex = 0;
    ShowPage();
    UpdateWizardButtons();
    AfterPageShown();
}

// ---- TfmAbsPage -------------------------------------------------------------------------------

TfmAbsPage::TfmAbsPage(QWidget *parent) : TfmAbs(parent), m_pageUi(std::make_unique<Ui::fmAbsPage>()) {}

TfmAbsPage::~TfmAbsPage() = default;

void TfmAbsPage::SetupDesign() {
    m_pageUi->setupUi(this);
}

QScrollArea *TfmAbsPage::sbAllPage() const {
    return m_pageUi->sbAllPage;
}

namespace {

// Whether the field has a visible dictionary row valid for the open unit's kind, and its
// read-only flag.
bool SloupecVeSlovniku(TField *field, bool &readOnly) {
    // The order of the tests matters: NajdiMetadataPole finds the row that the later checks and
    // the ReadOnly read rely on. The output flag is written only when the result is true.
    TdmG *g = GlobalDataModule();
    const auto *table = field ? qobject_cast<const TTable *>(field->DataSet()) : nullptr;
    if (!g || !table || !g->NajdiMetadataPole(table->TableName(), field->FieldName()) ||
        !g->PoleProTypUcetnictvi() || !g->taFields->FieldByName(QStringLiteral("Visible"))->AsBoolean())
        return false;
    readOnly = g->taFields->FieldByName(QStringLiteral("ReadOnly"))->AsBoolean();
    return true;
}

} // namespace

// Without a dataset no field is found and every column goes. The flag is set on the field itself,
// so it also holds for other controls showing that field; it is only ever switched on, never
// cleared.
void TfmAbsPage::KeepDictionaryColumns(TFDBGrid *grid) {
    QStringList kept;
    std::vector<bool> readOnly;
    TDataSet *ds = grid->DataSource() ? grid->DataSource()->DataSet() : nullptr;
    for (const QString &name : grid->Columns()) {
        TField *field = ds ? ds->FindField(name) : nullptr;
        bool ro = false;
        if (SloupecVeSlovniku(field, ro)) {
            kept << name;
            readOnly.push_back(ro);
        }
    }
    grid->setUpdatesEnabled(false);
    grid->SetColumns(kept);
    // Both lists grow together, so index c means the same column in each: if B is dropped from A,
    // B, C, then C is column 1 and readOnly[1] is its flag.
    for (int c = 0; c < int(readOnly.size()); ++c)
        if (TField *field = grid->GridModel()->ColumnField(c); field && readOnly[c])
            field->SetReadOnly(true);
    grid->setUpdatesEnabled(true);
}

// An unchanged colour returns early and spares the repaints. Sources without a TFTable, or with no
// dataset, are skipped.
void TfmAbsPage::SetMarkColor(const QColor &color) {
    if (color == MarkColor())
        return;
    TfmAbs::SetMarkColor(color);
    std::vector<TDataSource *> sources;
    CollectDataSources(sources);
    for (TDataSource *source : sources)
        if (auto *table = qobject_cast<TFTable *>(source->DataSet())) {
            table->SetMarkColor(color);
            if (TFDBGrid *grid = FindGridOfSource(source))
                grid->viewport()->update();
        }
}
