#include "forms/FormKalkulacka.h"

#include "forms/FormsHost.h"
#include "lib/AskValue.h"
#include "lib/DateCompletion.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "lib/NumberUtils.h"
#include "lib/QParser.h"
#include "lib/StdControls.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Formatting.h"
#include "system/Firmy.h"
#include "system/GenUtils.h"
#include "system/GlobalLookups.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"
#include "ui_FormKalkulacka.h"

#include <QtCore/QDate>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTableWidget>

#include <algorithm>

namespace {

TDateTime today() {
    return TDateTime::today();
}

bool roundsVatUp() {
    return SystemApp().Providers().CompanySettings().ZaokDPHNahoru();
}

// Whether the open unit keeps its books in Slovakia (its country "SK").
bool openUnitIsSlovak() {
    if (!IsFirmaOpen())
        return false;
    TBoFirma firma(&SystemApp().DbFirma());
    firma.SetID(SystemApp().Providers().UnitData().CurrentFirmaID());
    return firma.Load() && firma.IsSlovensko();
}

// The label of a rate group: its designation, or the rate with a percent sign.
QString groupLabel(double rate, const QString &designation) {
    return designation.isEmpty() ? FloatToStr(rate) + QStringLiteral("% ") : designation + u' ';
}

const char *const kLineTexts[4] = {"zaokr. ze základu", "zaokr. z celkové částky", "ze základu",
                                   "z celkové částky"};

} // namespace

TfmKalkulacka::TfmKalkulacka(bool proDoklad, QWidget *parent)
    : TfmAbs(parent), m_ui(std::make_unique<Ui::fmKalkulacka>()), m_proDoklad(proDoklad) {
    setWindowFlags(windowFlags() | Qt::Dialog);
    setObjectName(QStringLiteral("fmKalkulacka"));
}

TfmKalkulacka::~TfmKalkulacka() = default;

QComboBox *TfmKalkulacka::cbExpr() const {
    return m_ui->cbExpr;
}

QTableWidget *TfmKalkulacka::sgDPH() const {
    return m_ui->sgDPH;
}

void TfmKalkulacka::SetupDesign() {
    m_ui->setupUi(this);
    SetBaseCaption(windowTitle());
    m_ui->sgDPH->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_ui->sgDPH->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    // The combo has the focus and hands its keys to its line edit directly, past the line
    // edit's filters: Enter is caught on the combo.
    m_ui->cbExpr->installEventFilter(this);
    m_ui->cbExpr->lineEdit()->installEventFilter(this);
    m_ui->sgDPH->installEventFilter(this);
    m_ui->feAuxiliary->installEventFilter(this);
    connect(m_ui->btCalcExpr, &QPushButton::clicked, this, [this] { CalcExpr(); });
    connect(m_ui->btOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(m_ui->btStorno, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(m_ui->ckVypocetDPH, &QCheckBox::toggled, this, [this] {
        if (!m_loading)
            ShowVypocetDPH();
    });
    connect(m_ui->edDatumDPH, &QLineEdit::editingFinished, this, [this] { DatumDPHExit(); });
    connect(m_ui->sgDPH, &QTableWidget::cellDoubleClicked, this, [this] { SetModalResult(mrOk); });
}

void TfmKalkulacka::FormCreate() {
    m_history.Load();
    m_loading = true;
    TfmAbs::FormCreate();
    m_loading = false;
}

void TfmKalkulacka::FormDestroy() {
    try {
        m_history.Save();
    } catch (const Exception &e) {
        MsgError(QString(), e.Message());
    }
    TfmAbs::FormDestroy();
}

void TfmKalkulacka::LoadFromIni(TExIniFile &ini) {
    TfmAbs::LoadFromIni(ini);
    const QString section = GetIniSection();
    m_splA = std::max(ini.ReadInteger(section, QStringLiteral("SplA"), m_splA), 40);
    if (!m_proDoklad)
        m_more = ini.ReadBool(section, QStringLiteral("More"), false);
    for (int i = 0; i < 4; ++i)
        m_columnWidths[i] = ini.ReadInteger(section, QStringLiteral("W%1").arg(i), m_columnWidths[i]);
}

void TfmKalkulacka::SaveToIni(TExIniFile &ini) {
    TfmAbs::SaveToIni(ini);
    const QString section = GetIniSection();
    if (m_ui->paSpodek->isVisible())
        m_splA = m_ui->paSpodek->height();
    ini.WriteInteger(section, QStringLiteral("SplA"), m_splA);
    if (!m_proDoklad)
        ini.WriteBool(section, QStringLiteral("More"), m_ui->ckVypocetDPH->isChecked());
    for (int i = 0; i < 4; ++i)
        ini.WriteInteger(section, QStringLiteral("W%1").arg(i), m_ui->sgDPH->columnWidth(i));
    ini.WriteInteger(section, QStringLiteral("AR"), std::max(SelectedLine(), 1));
}

// ---- preparing -------------------------------------------------------------------------------

void TfmKalkulacka::Prepare(double value) {
    m_shortMode = false;
    PrepareCommon(value, false, today());
}

void TfmKalkulacka::PrepareDoklad(bool skupinaA, TDateTime datumDPH, double value, bool shortMode) {
    m_shortMode = shortMode;
    PrepareCommon(value, skupinaA, datumDPH);
}

void TfmKalkulacka::PrepareCommon(double value, bool skupinaA, TDateTime datumDPH) {
    m_value = value;
    RefreshCombo();
    m_firmaOpen = IsFirmaOpen();
    m_ui->ckVypocetDPH->setEnabled(m_firmaOpen);
    m_ui->edDatumDPH->setEnabled(m_firmaOpen);
    m_loading = true;
    // A document with a unit always shows the table; without a unit it never shows.
    m_ui->ckVypocetDPH->setChecked(m_firmaOpen && (m_proDoklad || m_more));
    m_loading = false;
    if (m_firmaOpen) {
        m_datumDPH = datumDPH;
        m_ui->edDatumDPH->SetAsDateTime(m_datumDPH);
        ReadSazby();
        SetupGrid(skupinaA);
    }
    ShowVypocetDPH();
    m_ui->cbExpr->setFocus();
    m_ui->cbExpr->lineEdit()->selectAll();
}

void TfmKalkulacka::ReadSazby() {
    QString ozn0;
    // A date before the first row of rates gives zero rates, without a message.
    GetSazbyDPH(m_datumDPH, m_sazbaB, m_sazbaA, m_oznB, m_oznA, ozn0);
}

void TfmKalkulacka::SetupGrid(bool skupinaA) {
    QTableWidget *grid = m_ui->sgDPH;
    grid->setRowCount(LineCount());
    for (int i = 0; i < 4; ++i)
        grid->setColumnWidth(i, m_columnWidths[i]);
    FillGrid();
    // The first line of the group; the lines rounded by the unit's rule when it rounds VAT
    // up, else those rounded to hundredths; then the one computed from the total.
    int line = skupinaA ? 1 : (m_shortMode ? 3 : 5);
    if (!m_shortMode && !roundsVatUp())
        line += 2;
    line += 1;
    grid->setCurrentCell(line - 1, 0);
    grid->selectRow(line - 1);
}

TfmKalkulacka::Line TfmKalkulacka::ComputeLine(int line) const {
    Line out;
    const int perGroup = m_shortMode ? 2 : 4;
    out.groupA = line <= perGroup;
    const int kind = (line - 1) % perGroup;
    const double rate = out.groupA ? m_sazbaA : m_sazbaB;
    out.label = groupLabel(rate, out.groupA ? m_oznA : m_oznB) + QString::fromUtf8(kLineTexts[kind]);
    const double v = m_value;
    switch (kind) {
    case 0:
        out.zaklad = v;
        out.dph = DPHZeZakladu(rate, v);
        out.celkem = out.zaklad + out.dph;
        break;
    case 1:
        out.dph = DPHZCelkem(rate, v);
        out.celkem = v;
        out.zaklad = out.celkem - out.dph;
        break;
    case 2:
        out.zaklad = v;
        out.dph = DphZeZakladuZaokr(rate, v);
        out.celkem = out.zaklad + out.dph;
        break;
    default:
        out.dph = DphZCelkemZaokr(rate, v);
        out.celkem = v;
        out.zaklad = out.celkem - out.dph;
        break;
    }
    return out;
}

void TfmKalkulacka::FillGrid() {
    QTableWidget *grid = m_ui->sgDPH;
    if (!m_firmaOpen)
        return;
    const auto cell = [grid](int row, int column, const QString &text, Qt::Alignment align) {
        auto *item = grid->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            grid->setItem(row, column, item);
        }
        item->setText(text);
        item->setTextAlignment(align | Qt::AlignVCenter);
    };
    const QString amount = QStringLiteral(",0.00");
    for (int line = 1; line <= LineCount(); ++line) {
        const Line l = ComputeLine(line);
        cell(line - 1, 0, l.label, Qt::AlignLeft);
        cell(line - 1, 1, FormatFloat(amount, l.zaklad), Qt::AlignRight);
        cell(line - 1, 2, FormatFloat(amount, l.dph), Qt::AlignRight);
        cell(line - 1, 3, FormatFloat(amount, l.celkem), Qt::AlignRight);
    }
}

void TfmKalkulacka::RefreshCombo() {
    QComboBox *combo = m_ui->cbExpr;
    combo->clear();
    combo->addItems(m_history.History());
    combo->setEditText(FloatToStr(m_value));
}

// ---- the VAT table ---------------------------------------------------------------------------

bool TfmKalkulacka::VypocetDPH() const {
    return m_firmaOpen && m_ui->ckVypocetDPH->isChecked();
}

void TfmKalkulacka::ShowVypocetDPH() {
    const bool shown = VypocetDPH();
    if (m_ui->paSpodek->isVisible())
        m_splA = m_ui->paSpodek->height();
    m_ui->laDatumDPH->setVisible(shown);
    m_ui->edDatumDPH->setVisible(shown);
    m_ui->feAuxiliary->setVisible(shown);
    m_ui->paSpodek->setVisible(shown);
    m_ui->edDatumDPH->setFocusPolicy(shown ? Qt::StrongFocus : Qt::NoFocus);
    m_ui->sgDPH->setFocusPolicy(shown ? Qt::StrongFocus : Qt::NoFocus);
    m_ui->paVrsek->layout()->activate();
    const int top = m_ui->paVrsek->sizeHint().height();
    resize(width(), top + (shown ? m_splA : 0));
    if (shown)
        m_ui->sgDPH->setFocus();
    else
        m_ui->cbExpr->setFocus();
}

void TfmKalkulacka::DatumDPHExit() {
    if (!m_firmaOpen)
        return;
    TDateTime date;
    try {
        date = CompleteDate(m_ui->edDatumDPH->text(), today());
    } catch (const EConvertError &) {
        date = TDateTime();
    }
    if (date.value() == 0)
        date = today();
    m_datumDPH = date;
    m_ui->edDatumDPH->SetAsDateTime(date);
    ReadSazby();
    FillGrid();
}

int TfmKalkulacka::SelectedLine() const {
    const int row = m_ui->sgDPH->currentRow();
    return row < 0 || row >= LineCount() ? 0 : row + 1;
}

bool TfmKalkulacka::LineIsGroupA(int line) const {
    return ComputeLine(line).groupA;
}

double TfmKalkulacka::LineZaklad(int line) const {
    return ComputeLine(line).zaklad;
}

double TfmKalkulacka::LineDPH(int line) const {
    return ComputeLine(line).dph;
}

// ---- evaluation and keys ---------------------------------------------------------------------

bool TfmKalkulacka::CalcExpr() {
    const QString text = m_ui->cbExpr->currentText();
    TEvalValue result;
    const bool parsed = EvaluateText(DecimalCommasToPoints(text), result);
    if (parsed) {
        double value = 0;
        try {
            value = EvalAsDouble(result);
        } catch (const Exception &e) {
            // A text result ('abc') has no amount.
            MsgError(QString(), e.Message());
        }
        m_value = double(NormalizeFloat(value));
        m_history.SetValue(text);
    }
    RefreshCombo();
    FillGrid();
    return parsed;
}

bool TfmKalkulacka::CloseQuery() {
    // OK takes the value of what is typed: an expression not yet evaluated is evaluated now,
    // and one that does not parse keeps the window open.
    if (ModalResult() == mrOk && m_ui->cbExpr->currentText() != FloatToStr(m_value) && !CalcExpr())
        return false;
    return true;
}

void TfmKalkulacka::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        QWidget *focus = focusWidget();
        const bool inCombo = focus == m_ui->cbExpr || focus == m_ui->cbExpr->lineEdit();
        if (!inCombo) {
            m_ui->cbExpr->setFocus();
            event->accept();
            return;
        }
        if (!m_ui->cbExpr->currentText().isEmpty()) {
            m_ui->cbExpr->setEditText(QString());
            event->accept();
            return;
        }
    }
    TfmAbs::keyPressEvent(event);
}

bool TfmKalkulacka::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::FocusIn && watched == m_ui->feAuxiliary) {
        // The hidden stop passes the focus on to the table (or to OK).
        if (m_ui->sgDPH->isVisible() && m_ui->sgDPH->focusPolicy() != Qt::NoFocus)
            m_ui->sgDPH->setFocus();
        else
            m_ui->btOK->setFocus();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return TfmAbs::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && (watched == m_ui->cbExpr || watched == m_ui->cbExpr->lineEdit()) &&
        !m_ui->cbExpr->view()->isVisible()) {
        CalcExpr();
        if (VypocetDPH())
            m_ui->sgDPH->setFocus();
        else
            m_ui->btOK->setFocus();
        return true;
    }
    if (enter && watched == m_ui->sgDPH) {
        SetModalResult(mrOk);
        return true;
    }
    return TfmAbs::eventFilter(watched, event);
}

// ---- entry points ----------------------------------------------------------------------------

bool ShowKalkulackaValue(double &value) {
    TfmKalkulacka *form = CreateForm<TfmKalkulacka>(false, nullptr);
    form->Prepare(value);
    const bool ok = form->ShowModal() == mrOk;
    if (ok)
        value = form->Value();
    form->CloseForm();
    return ok;
}

bool ShowKalkulacka(TKalkulackaDoklad &doklad) {
    TfmKalkulacka *form = CreateForm<TfmKalkulacka>(true, nullptr);
    form->PrepareDoklad(doklad.SkupinaA, doklad.DatumDPH, doklad.Castka, openUnitIsSlovak());
    const bool ok = form->ShowModal() == mrOk;
    if (ok) {
        doklad.Castka = form->Value();
        doklad.VypocetDPH = form->VypocetDPH();
        const int line = form->SelectedLine();
        if (doklad.VypocetDPH && line > 0) {
            doklad.SkupinaA = form->LineIsGroupA(line);
            doklad.Zaklad = form->LineZaklad(line);
            doklad.DPH = form->LineDPH(line);
        }
        doklad.DatumDPH = form->DatumDPH();
    }
    form->CloseForm();
    return ok;
}
