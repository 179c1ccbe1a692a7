/*
 * Keeps twelve month buttons, a whole-year and an unlimited one in step with two period edits
 * bound to the settings record. A click writes the period into the record, the bound edits show
 * it, and their change signals select the buttons again. One flag, held by a scope guard, stops
 * these two directions from calling each other. The opening date of the books goes a separate way,
 * through the unit's working copy in LoadPage and StorePageInput.
 */
#include "registers/FormLFirmaObdobi.h"

#include "lib/DBControls.h"
#include "lib/DateUtils.h"
#include "lib/FTable.h"
#include "lib/StdControls.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/ControlEvents.h"
#include "registers/DmL.h"
#include "registers/RegistersProviders.h"
#include "system/Firmy.h"

#include "ui_FormLFirmaObdobi.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QRadioButton>

namespace {

// One past December, so a single loop from 0 to 13 covers all the buttons.
constexpr int kCelyRok = 13;

// The date an edit shows; 0 for none.
TDateTime DatumEditu(const QLineEdit *edit) {
    // Empty and unreadable text both give the zero date, so a half-typed date counts as not set.
    TDateTime date;
    const QString text = edit->text().trimmed();
    return !text.isEmpty() && TryStrToDate(text, date) ? date : TDateTime();
}

// Sets a flag for the lifetime of the guard.
struct Guard {
    // The destructor also runs when an exception leaves the block. It sets false, not the former
    // value, so guards on one flag must not be nested; the users test the flag first.
    bool &flag;
    explicit Guard(bool &f) : flag(f) { flag = true; }
    ~Guard() { flag = false; }
};

} // namespace

TfmLFirmaObdobi::TfmLFirmaObdobi() : m_ui(std::make_unique<Ui::fmLFirmaObdobi>()) {}

TfmLFirmaObdobi::~TfmLFirmaObdobi() = default;

// The months are found by object name, "rbMesic1" to "rbMesic12", so renaming them in the form
// breaks the lookup; another number gives null.
QRadioButton *TfmLFirmaObdobi::Tlacitko(int mesic) const {
    if (mesic == 0)
        return m_ui->rbNeomezene;
    if (mesic == kCelyRok)
        return m_ui->rbCelyRok;
    return PageContents()->findChild<QRadioButton *>(QStringLiteral("rbMesic%1").arg(mesic));
}

void TfmLFirmaObdobi::SetupDesign() {
    TfmFirmaAbsPage::SetupDesign();
    SetupPageUi(*m_ui);
    if (TdmL *l = dmL())
        BindPageControls({l->dsFirma});
    Ui::fmLFirmaObdobi &u = *m_ui;
    for (int mesic = 0; mesic <= kCelyRok; ++mesic) {
        QRadioButton *button = Tlacitko(mesic);
        // The buttons show the period: none of them is on for a period of no name.
        button->setAutoExclusive(false);
        connect(button, &QRadioButton::clicked, this,
                [this, mesic] { RunGuarded([&] { TlacitkoClick(mesic); }); });
    }
    connect(u.fedZpracOd, &QLineEdit::textChanged, this, [this] { SynchronizujTlacitka(); });
    connect(u.fedZpracDo, &QLineEdit::textChanged, this, [this] { SynchronizujTlacitka(); });
    connect(u.feDatumOtevreni, &QLineEdit::textChanged, this, [this] { OnInputControlChange(); });
    connect(u.btSledovane, &QPushButton::clicked, this,
            [] { RunGuarded([] { RegistersProviders().Agendy().ShowSledovaneObdobi(); }); });
    CompanyChanged();
}

void TfmLFirmaObdobi::AccessChanged() {
    TfmFirmaAbsPage::AccessChanged();
    // Only narrows the state left by the base call: a button it has disabled stays disabled.
    m_ui->btSledovane->setEnabled(m_ui->btSledovane->isEnabled() && RegistersProviders().Agendy().Dostupny());
}

void TfmLFirmaObdobi::CompanyChanged() {
    m_ui->paPodvojne->setVisible(Firma() && Firma()->IsPodvojne());
    SynchronizujTlacitka();
}

void TfmLFirmaObdobi::LoadPage() {
    TBoFirma *firma = Firma();
    if (!firma)
        return;
    // A date that is not positive means none, and the edit is emptied instead of showing it.
    if (double(firma->DatumOtevUcetKnih) > 0)
        m_ui->feDatumOtevreni->SetAsDateTime(firma->DatumOtevUcetKnih);
    else
        m_ui->feDatumOtevreni->clear();
    SynchronizujTlacitka();
}

void TfmLFirmaObdobi::StorePageInput() {
    // A half-typed date leaves the working copy as it is.
    if (Firma() && m_ui->feDatumOtevreni->IsValidDate())
        Firma()->DatumOtevUcetKnih = m_ui->feDatumOtevreni->AsDate();
}

bool TfmLFirmaObdobi::IsPageModified() {
    TdmL *l = dmL();
    return FirmaZmenena() || (l && VEditaci(l->taFirma));
}

// The settings record goes first; if its post fails, the unit's entry is not stored.
bool TfmLFirmaObdobi::SavePage() {
    TdmL *l = dmL();
    if (l && !PostTabulky(l->taFirma, false))
        return false;
    return UlozFirmu() && !(l && VEditaci(l->taFirma));
}

bool TfmLFirmaObdobi::CancelPage() {
    TdmL *l = dmL();
    return !l || ZrusTabulky(l->taFirma);
}

// Compares the dates in the edits, not the record: 1 April to 30 April turns on the button of
// month 4 only. With just one of the dates set no button is on, since the unlimited one needs both
// missing.
void TfmLFirmaObdobi::SynchronizujTlacitka() {
    if (m_synchronizace)
        return;
    Guard guard(m_synchronizace);
    const TDateTime od = DatumEditu(m_ui->fedZpracOd);
    const TDateTime doo = DatumEditu(m_ui->fedZpracDo);
    auto set = [](QRadioButton *button, bool on) {
        const QSignalBlocker block(button);
        button->setChecked(on);
    };
    for (int mesic = 1; mesic <= 12; ++mesic)
        set(Tlacitko(mesic), IsWholeMonth(mesic, od, doo));
    set(m_ui->rbCelyRok, IsWholeYear(od, doo));
    set(m_ui->rbNeomezene, !(double(od) > 0) && !(double(doo) > 0));
}

void TfmLFirmaObdobi::TlacitkoClick(int mesic) {
    if (m_synchronizace)
        return;
    TdmL *l = dmL();
    if (!l)
        return;
    {
        // Writing the two fields changes the edits one after the other; the flag keeps the buttons
        // from following a period with only its start replaced. The block ends the guard before
        // the call below, which would otherwise return at once.
        Guard guard(m_synchronizace);
        TFTable *firma = l->taFirma;
        if (firma->State() != dsEdit && firma->State() != dsInsert)
            firma->Edit();
        TField *od = firma->FieldByName(QStringLiteral("ZpracovavaneObdobiOd"));
        TField *doo = firma->FieldByName(QStringLiteral("ZpracovavaneObdobiDo"));
        const int rok = Dnes().year();
        if (mesic == 0) {
            od->Clear();
            doo->Clear();
        } else if (mesic == kCelyRok) {
            od->SetAsDateTime(TDateTime::fromDate(QDate(rok, 1, 1)));
            doo->SetAsDateTime(TDateTime::fromDate(QDate(rok, 12, 31)));
        } else {
            od->SetAsDateTime(TDateTime::fromDate(QDate(rok, mesic, 1)));
            // The end is worked out from the start as the bound edit now shows it, so od must be
            // written first. In 2024, month 2 gives 1 to 29 February.
            doo->SetAsDateTime(EndOfMonth(DatumEditu(m_ui->fedZpracOd)));
        }
    }
    // With auto-exclusion off, a click toggles just its own button, so clicking one that is on
    // turns it off; this selects the buttons by the period again.
    SynchronizujTlacitka();
}
