/*
 * Lets the user pick one row of a query over receivables and payables, and hands back its values
 * with the choice of taking everything or the designation alone. Two searches build a caption and
 * a statement and pass them to one modal runner, which creates the dialog, fills it, shows it,
 * reads the chosen row and releases it. Priprav must run before the dialog is shown, since
 * buttons, tabs and the list of data follow from the flags and the result it stores. A provider
 * object makes both searches reachable for code that does not know the dialog.
 */
#include "agendas/FormCVyberUhrDoklPZ.h"

#include "accounting/DmC.h"
#include "accounting/PaidDocumentChoice.h"
#include "forms/OneCallDialog.h"
#include "lib/AskValue.h"
#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/SqlTexts.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/sql/TQuery.h"
#include "registers/DmL.h"
#include "registers/RecordCheckSteps.h"

#include "ui_FormCVyberUhrDoklPZ.h"

#include <QtWidgets/QPushButton>

TfmCVyberUhrDoklPZ::TfmCVyberUhrDoklPZ(QWidget *parent)
    : TfmRecordList(parent), m_ui(std::make_unique<Ui::fmCVyberUhrDoklPZ>()) {
    setObjectName(QStringLiteral("fmCVyberUhrDoklPZ"));
}

TfmCVyberUhrDoklPZ::~TfmCVyberUhrDoklPZ() = default;

void TfmCVyberUhrDoklPZ::SetupDesign() {
    m_ui->setupUi(this);
    CreateQuery();
    m_ui->FDBGrid1->SetReadOnly(true);
    m_ui->FDBGrid1->setTabKeyNavigation(true);
    // The order of the tabs counts, as TabSet1Change takes index 1 for the list of data. The
    // handler is connected after both are added, because QTabBar emits currentChanged for the
    // first tab it gets.
    m_ui->TabSet1->addTab(QStringLiteral("&Seznam"));
    m_ui->TabSet1->addTab(QStringLiteral("Ú&daje k převzetí"));
    connect(m_ui->btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(m_ui->btOkAll, &QPushButton::clicked, this, [this] { btOkAllClick(); });
    connect(m_ui->btCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(m_ui->FDBGrid1, &QAbstractItemView::doubleClicked, this, [this] { FDBGrid1DblClick(); });
    connect(m_ui->TabSet1, &QTabBar::currentChanged, this, [this](int index) { TabSet1Change(index); });
}

void TfmCVyberUhrDoklPZ::FormCreate() {
    TfmRecordList::FormCreate();
    m_takeAll = false;
    m_ui->meSeznamUdaju->hide();
}

void TfmCVyberUhrDoklPZ::Priprav(const QString &caption, const QString &sql, const QVariantList &params,
                                 bool showAmount, bool showDesignation, bool bankMode) {
    const WaitCursor wait;
    m_showAmount = showAmount;
    m_showDesignation = showDesignation;
    m_bankMode = bankMode;
    setWindowTitle(caption);
    SetBaseCaption(caption);
    OpenQuery(sql, params);
    m_nalezeno = !Q()->IsEmpty();
    // When the tab is already 0 no signal comes, so the visibility of the controls is set by hand
    // below.
    m_ui->TabSet1->setCurrentIndex(0);
    m_ui->meSeznamUdaju->hide();
    m_ui->paMsg->setVisible(!m_nalezeno);
    m_ui->FDBGrid1->setVisible(m_nalezeno);
    m_ui->TabSet1->setVisible(m_nalezeno);
    m_ui->btOK->setVisible(m_nalezeno && showDesignation);
    m_ui->btOK->setDefault(false);
    m_ui->btOkAll->setVisible(m_nalezeno);
    // Exactly one of this button and Cancel is the default: Enter takes all data when rows were
    // found and cancels when none were.
    m_ui->btOkAll->setDefault(m_nalezeno);
    m_ui->btCancel->setDefault(!m_nalezeno);
    if (m_nalezeno) {
        TdmC *c = dmC();
        if (c)
            LabelColumns({c->taPZ});
        m_ui->FDBGrid1->SetDataSource(Source());
        m_ui->FDBGrid1->setFocus();
    } else {
        m_ui->paMsg->setText(QStringLiteral("Nenalezen žádný odpovídající záznam."));
        m_ui->btCancel->setFocus();
    }
}

// For a VAT payer that is not a household, with amount and designation shown and bank mode off,
// this gives eight lines: Uhrazovaný doklad, Částka, Text, Firma, Informace o DPH, Středisko,
// Výkon, Zakázka. With no open unit the list is empty.
QStringList TfmCVyberUhrDoklPZ::UdajeKPrevzeti() const {
    QStringList radky;
    if (!TdmL::JeFirmaOtevrena())
        return radky;
    if (m_showDesignation)
        radky << QStringLiteral("Uhrazovaný doklad");
    if (m_showAmount)
        radky << QStringLiteral("Částka");
    radky << QStringLiteral("Text") << QStringLiteral("Firma");
    if (TdmL::JeDomacnost()) {
        if (!m_bankMode)
            radky << QStringLiteral("Místo") << QStringLiteral("Činnost") << QStringLiteral("Osoba");
    } else {
        if (JePlatceDPH())
            radky << QStringLiteral("Informace o DPH");
        if (!m_bankMode)
            radky << QStringLiteral("Středisko") << QStringLiteral("Výkon") << QStringLiteral("Zakázka");
    }
    if (m_bankMode)
        radky << QStringLiteral("Bankovní účet") << QStringLiteral("Kód banky")
              << QStringLiteral("Variabilní symbol");
    return radky;
}

// The text is rebuilt on each visit from the stored flags. Going back shows the grid or the
// message, depending on whether Priprav found rows.
void TfmCVyberUhrDoklPZ::TabSet1Change(int index) {
    if (index == 1) {
        m_ui->meSeznamUdaju->clear();
        m_ui->meSeznamUdaju->setPlainText(UdajeKPrevzeti().join(u'\n'));
        m_ui->FDBGrid1->hide();
        m_ui->paMsg->hide();
        m_ui->meSeznamUdaju->show();
        return;
    }
    m_ui->meSeznamUdaju->hide();
    m_ui->FDBGrid1->setVisible(m_nalezeno);
    m_ui->paMsg->setVisible(!m_nalezeno);
}

// A double click goes through the button, so it does nothing while the button is hidden.
void TfmCVyberUhrDoklPZ::FDBGrid1DblClick() {
    if (m_ui->btOkAll->isVisible())
        m_ui->btOkAll->click();
}

// The flag is set before the modal result, because the runner reads it once ShowModal has
// returned.
void TfmCVyberUhrDoklPZ::btOKClick() {
    m_takeAll = false;
    SetModalResult(mrOk);
}

void TfmCVyberUhrDoklPZ::btOkAllClick() {
    m_takeAll = true;
    SetModalResult(mrOk);
}

// ---- the searches -----------------------------------------------------------------------------

QString DotazVyberuPZ(const QString &pole) {
    // The field name becomes part of the statement, so it must be a column name fixed in code, as
    // both callers pass. In single entry, "DokladS" ends the text with "Zakazka,Druh FROM CPZ
    // WHERE DokladS = :Hodnota" when there is no data module to name the table.
    TdmC *c = dmC();
    const QString posledni =
        TdmL::JeFirmaOtevrena() && TdmL::JePodvojne() ? QStringLiteral("ParZnak") : QStringLiteral("Druh");
    return QStringLiteral(
               "SELECT DokladS,KdyVystaveno,Text,Celkem,Uhrazeno,Zalohy,Mena,FirmaNazev,FirmaJmeno,"
               "FirmaMisto,Stredisko,Vykon,Zakazka,%1 FROM %2 WHERE %3 = :Hodnota")
        .arg(posledni, c ? SQLTableName(c->taPZ) : QStringLiteral("CPZ"), pole);
}

bool VyberUhrDoklPZ(const QString &caption, const QString &sql, const QVariantList &params, bool showAmount,
                    QVariantList &values, bool &takeAll, bool showDesignation, bool bankMode) {
    values.clear();
    TfmCVyberUhrDoklPZ *dialog = CreateForm<TfmCVyberUhrDoklPZ>();
    bool vybrano = false;
    try {
        dialog->Priprav(caption, sql, params, showAmount, showDesignation, bankMode);
        vybrano = dialog->ShowModal() == mrOk;
        if (vybrano)
            values = dialog->CurrentValues();
    } catch (const Exception &e) {
        // A failed query ends as a message and a false result, and the lines below still release
        // the dialog.
        MsgError(QString(), e.Message());
        vybrano = false;
    }
    // Has to be read before the dialog is released.
    takeAll = dialog->TakeAll();
    ReleaseOneCallDialog(dialog);
    return vybrano;
}

namespace {

QString NazevPZ() {
    TdmL *l = dmL();
    return (l ? l->Texty() : TextyVariantyPro(QString())).PohledavkyAZavazky;
}

} // namespace

// The designation may be new to the caller here, so the button that takes it alone is offered.
bool NajdiPZDleVarSym(const QString &varSym, bool showAmount, bool &takeAll, QVariantList &values) {
    const QString caption =
        NazevPZ() + u' ' + QStringLiteral("s variabilním symbolem") + QStringLiteral(" %1 ").arg(varSym);
    return VyberUhrDoklPZ(caption, DotazVyberuPZ(QStringLiteral("VarSym")), {varSym}, showAmount, values,
                          takeAll, true, false);
}

// The caller already has the designation, so the dialog offers all the data or nothing.
bool NajdiPZDleDokladu(const QString &doklad, bool showAmount, bool bankMode, QVariantList &values,
                       bool &takeAll) {
    const QString caption =
        NazevPZ() + QStringLiteral(" - ") + QStringLiteral("převzít údaje z dokladu %1?").arg(doklad);
    return VyberUhrDoklPZ(caption, DotazVyberuPZ(QStringLiteral("DokladS")), {doklad}, showAmount, values,
                          takeAll, false, bankMode);
}

// ---- the provider -----------------------------------------------------------------------------

namespace {

class TVyberPZ : public TVyberPZProvider {
public:
    // The leading :: reaches the free function; without it the call would find this method itself.
    // The flag nulovaCastka decides whether the amount is listed among the data.
    bool NajdiPZDleVarSym(const QString &varSym, bool nulovaCastka, bool &prevzitUdaje,
                          QVariantList &radek) override {
        return ::NajdiPZDleVarSym(varSym, nulovaCastka, prevzitUdaje, radek);
    }
    // The free function takes the row before the flag, the reverse of this method, so the last two
    // arguments are swapped.
    bool NajdiPZDleDokladu(const QString &dokladS, bool nulovaCastka, bool priznak, bool &prevzitUdaje,
                           QVariantList &radek) override {
        return ::NajdiPZDleDokladu(dokladS, nulovaCastka, priznak, radek, prevzitUdaje);
    }
};

} // namespace

void RegisterVyberPZ() {
    RegisterVyberPZProvider(std::make_unique<TVyberPZ>());
}
