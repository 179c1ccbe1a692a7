/*
 * Edits the identity and contacts of the unit through two alternative panels, one for a household
 * and one for a firm. CompanyChanged shows the right panel, LoadPage and StorePageInput move
 * values between the working copy and that panel's edits through one table, and SavePage writes
 * the unit's entry first and the settings record after it. A typed post code fills town, district
 * and state, while e-mail and tax id are proposed when their edit asks for a default. The post
 * code can also be picked from a lookup window, and the e-mail and web labels act as links.
 */
#include "registers/FormLFirmaZakladni.h"

#include "forms/FormsHost.h"
#include "forms/FormsProviders.h"
#include "forms/GlobalRegisters.h"
#include "lib/ExternalPrograms.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/StdControls.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "registers/DmL.h"
#include "registers/FormFirmaNastaveni.h"
#include "registers/RegisterServices.h"
#include "system/DmG.h"
#include "system/Firmy.h"
#include "system/ProgramVariant.h"
#include "system/WindowNames.h"

#include "ui_FormLFirmaZakladni.h"

#include <QtCore/QTimer>

#include <QtWidgets/QApplication>
#include <algorithm>
#include <memory>

namespace {

using Ui::fmLFirmaZakladni;
using TEditOf = TFEdit *fmLFirmaZakladni::*;

// The text fields of the unit's register entry and their edits on the two panels (none: the
// household does not keep the field here).
struct TPoleEditu {
    // Pointers to members let one loop serve both panels: the field is applied to the unit, the
    // edit pointer to the form.
    QString TFirmaFields::*field;
    TEditOf domacnost;
    TEditOf firma;
};

// LoadPage and StorePageInput both walk this table, so a field added here is loaded and stored
// alike. A null edit makes both skip the field for a household. Oznaceni names the same edit twice
// because both kinds of unit share it.
const TPoleEditu kPole[] = {
    {&TFirmaFields::Nazev, &fmLFirmaZakladni::feNazevH, &fmLFirmaZakladni::feNazev},
    {&TFirmaFields::Ulice, &fmLFirmaZakladni::feUliceH, &fmLFirmaZakladni::feUlice},
    {&TFirmaFields::CisloPopisne, &fmLFirmaZakladni::feCisloPopisneH, &fmLFirmaZakladni::feCisloPopisne},
    {&TFirmaFields::POBox, &fmLFirmaZakladni::fePoBoxH, &fmLFirmaZakladni::fePoBox},
    {&TFirmaFields::PSC, &fmLFirmaZakladni::fePSCH, &fmLFirmaZakladni::fePSC},
    {&TFirmaFields::Misto, &fmLFirmaZakladni::feMistoH, &fmLFirmaZakladni::feMisto},
    {&TFirmaFields::Okres, &fmLFirmaZakladni::feOkresH, &fmLFirmaZakladni::feOkres},
    {&TFirmaFields::Stat, &fmLFirmaZakladni::feStatH, &fmLFirmaZakladni::feStat},
    {&TFirmaFields::Telefon, &fmLFirmaZakladni::feTelefonH, &fmLFirmaZakladni::feTelefon},
    {&TFirmaFields::Fax, &fmLFirmaZakladni::feFaxH, &fmLFirmaZakladni::feFax},
    {&TFirmaFields::Mobil, &fmLFirmaZakladni::feMobilH, &fmLFirmaZakladni::feMobil},
    {&TFirmaFields::Email, &fmLFirmaZakladni::feEmailH, &fmLFirmaZakladni::feEmail},
    {&TFirmaFields::WWW, &fmLFirmaZakladni::feWWWH, &fmLFirmaZakladni::feWWW},
    {&TFirmaFields::Oddeleni, nullptr, &fmLFirmaZakladni::feOddeleni},
    {&TFirmaFields::ICO, nullptr, &fmLFirmaZakladni::feICO},
    {&TFirmaFields::DIC, nullptr, &fmLFirmaZakladni::feDIC},
    {&TFirmaFields::Oznaceni, &fmLFirmaZakladni::feOznaceni, &fmLFirmaZakladni::feOznaceni},
};

QString UdajObce(const QString &psc, const char *field) {
    QString value;
    if (TdmG *g = GlobalDataModule())
        g->UdajObce(psc, QLatin1String(field), value);
    // Stays empty when the global data module is absent, so callers then put an empty text into
    // their edit.
    return value;
}

bool ZacinaCislici(const QString &psc) {
    // The emptiness test must come first, since front() may not be called on an empty string. An
    // input with a leading space or letter counts as no post code.
    return !psc.isEmpty() && psc.front().isDigit();
}

} // namespace

QString StatPodlePSC(const QString &psc) {
    if (!ZacinaCislici(psc))
        return {};
    // Only the first character decides: "91101" gives "SK" and "11000" gives "ČR".
    return psc.front() == u'9' ? QStringLiteral("SK") : QStringLiteral("ČR");
}

QString EmailPodlePSC(const QString &psc) {
    if (!ZacinaCislici(psc))
        return QStringLiteral("@");
    return psc.front() == u'9' ? QStringLiteral("@.sk") : QStringLiteral("@.cz");
}

QString DicPodleFU(const QString &cisloFU, const QString &ico) {
    // An empty office number is not padded, so it gives "-12345678" and not "000-12345678". Office
    // "12" with the same IČO gives "012-12345678", and a number longer than three characters is
    // kept whole.
    const QString fu = cisloFU.isEmpty() ? cisloFU : cisloFU.rightJustified(3, u'0');
    return fu + u'-' + ico;
}

TfmLFirmaZakladni::TfmLFirmaZakladni() : m_ui(std::make_unique<Ui::fmLFirmaZakladni>()) {}

TfmLFirmaZakladni::~TfmLFirmaZakladni() = default;

void TfmLFirmaZakladni::SetupDesign() {
    TfmFirmaAbsPage::SetupDesign();
    SetupPageUi(*m_ui);
    if (TdmL *l = dmL())
        BindPageControls({l->dsFirma});
    fmLFirmaZakladni &u = *m_ui;
    for (TFEdit *edit : PageContents()->findChildren<TFEdit *>()) {
        // This edit neither reports changes as page input nor offers a default.
        if (edit == u.feUTO)
            continue;
        connect(edit, &QLineEdit::textChanged, this, [this] { OnInputControlChange(); });
        edit->OnDefaultValue = [this](QObject *sender) { VychoziHodnota(static_cast<TFEdit *>(sender)); };
    }
    // clicked is emitted for the user's clicks but not for setChecked, so loading the box is not
    // reported as a change.
    connect(u.cbPravnickaOsoba, &QCheckBox::clicked, this, [this] { OnInputControlChange(); });
    // The post code edits get this second handler beside the general one above, which only reports
    // the change and fills nothing.
    connect(u.fePSC, &QLineEdit::textChanged, this, [this] { PSCZmeneno(false); });
    connect(u.fePSCH, &QLineEdit::textChanged, this, [this] { PSCZmeneno(true); });
    // The filter lets the page check the abbreviation as soon as the edit loses the focus.
    u.feOznaceni->installEventFilter(this);
    // A QLabel has no clicked signal, so the mouse release is caught in eventFilter.
    for (QLabel *link : {static_cast<QLabel *>(u.laEmail), static_cast<QLabel *>(u.laEmailH),
                         static_cast<QLabel *>(u.laWWW), static_cast<QLabel *>(u.laWWWH)}) {
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }
    // Comes last because it shows, hides and measures panels that must already be built.
    CompanyChanged();
}

bool TfmLFirmaZakladni::Domacnost() const {
    return Firma() && Firma()->IsDomaci();
}

void TfmLFirmaZakladni::CompanyChanged() {
    fmLFirmaZakladni &u = *m_ui;
    const bool domacnost = Domacnost();
    u.paDU->setVisible(domacnost);
    u.paJUPU->setVisible(!domacnost);
    QWidget *visible = domacnost ? u.paDU : u.paJUPU;
    // Panel1 sits one pixel below whichever panel is shown. With a panel at 0 of height 200 it
    // moves to 201, and if it is itself 100 high, the contents get a minimum height of 201 + 100 +
    // 4 = 305.
    u.Panel1->move(u.Panel1->x(), visible->y() + visible->height() + 1);
    PageContents()->setMinimumHeight(u.Panel1->y() + u.Panel1->height() + 4);
}

// ---- the protocol ------------------------------------------------------------------------------------

void TfmLFirmaZakladni::LoadPage() {
    TBoFirma *firma = Firma();
    if (!firma)
        return;
    fmLFirmaZakladni &u = *m_ui;
    u.laUcetnictvi->setText(firma->GetTypOrganizaceText());
    u.laUmisteni->setText(firma->GetDataDir());
    // A backup time of zero stands for no backup and is shown as a text, not as a date.
    u.laZaloha->setText(double(firma->KdyZaloha) > 0
                            ? firma->KdyZaloha.toQDateTime().toString(QStringLiteral("d.M.yyyy H:mm:ss"))
                            : QStringLiteral("nezálohováno"));
    const bool domacnost = Domacnost();
    for (const TPoleEditu &pole : kPole)
        if (TEditOf edit = domacnost ? pole.domacnost : pole.firma)
            (u.*edit)->setText(firma->*pole.field);
    if (!domacnost)
        u.cbPravnickaOsoba->setChecked(firma->PravnickaOsoba);
}

void TfmLFirmaZakladni::StorePageInput() {
    TBoFirma *firma = Firma();
    if (!firma)
        return;
    fmLFirmaZakladni &u = *m_ui;
    // Only the visible panel is written: the hidden one was never loaded.
    const bool domacnost = Domacnost();
    // Fields whose edit is null for this panel are skipped, so the unit keeps their stored values.
    // The choice of panel must match the one made in LoadPage.
    for (const TPoleEditu &pole : kPole)
        if (TEditOf edit = domacnost ? pole.domacnost : pole.firma)
            firma->*pole.field = (u.*edit)->text();
    if (!domacnost)
        firma->PravnickaOsoba = u.cbPravnickaOsoba->isChecked();
    // Runs on every store, whether or not a value differs, so a form's SettingsChanged has to bear
    // being called often.
    for (TfmAbs *form : FormsHost().OpenForms())
        form->SettingsChanged();
}

// Checks just the abbreviation: an empty one is refused first, then the unit itself may object.
// Without a unit, any text that is not empty passes. A refusal is shown to the user and the focus
// returns to the edit, so callers need no message of their own.
bool TfmLFirmaZakladni::ValidatePage() {
    const QString oznaceni = m_ui->feOznaceni->text();
    QString refusal;
    if (oznaceni.isEmpty())
        refusal = QStringLiteral("Zadejte Zkratku %1 v panelu Systémové údaje.").arg(NazevUJVarianta(2));
    else if (const TBoFirma *firma = Firma())
        refusal = firma->OznaceniRefusal(oznaceni);
    if (refusal.isEmpty())
        return true;
    MsgError(QString(), refusal);
    ZaostriPrvek(m_ui->feOznaceni);
    return false;
}

bool TfmLFirmaZakladni::IsPageModified() {
    TdmL *l = dmL();
    // The page has two stores, the unit's working copy and the settings record, and a change in
    // either one is enough.
    return FirmaZmenena() || (l && VEditaci(l->taFirma));
}

// The order matters: nothing is written before the check passes, and the unit's entry is saved
// ahead of the settings record. If posting the record then fails, the method returns false
// although the entry is already stored.
bool TfmLFirmaZakladni::SavePage() {
    if (!ValidatePage())
        return false;
    if (!UlozFirmu())
        return false;
    FormsProviders().ProgramWindows().RefreshManagers();
    if (TdmL *l = dmL(); l && !PostTabulky(l->taFirma, false))
        return false;
    // Success is reported only when neither store has a change left.
    return !IsPageModified();
}

bool TfmLFirmaZakladni::CancelPage() {
    TdmL *l = dmL();
    // Only the settings record is rolled back here; the working copy is not touched.
    return !l || ZrusTabulky(l->taFirma);
}

void TfmLFirmaZakladni::ApplyFieldMetadata() {
    MakeLookupLabel(m_ui->laPSC);
    TfmFirmaAbsPage::ApplyFieldMetadata();
}

// ---- post code ----------------------------------------------------------------------------------------

void TfmLFirmaZakladni::VychoziHodnota(TFEdit *edit) {
    fmLFirmaZakladni &u = *m_ui;
    // The panel is taken from the edit's place in the form and not from Domacnost(), so each edit
    // reads the post code standing beside it.
    const bool domacnost = u.paDU->isAncestorOf(edit);
    const QString psc = (domacnost ? u.fePSCH : u.fePSC)->text();
    if (edit == u.feMisto || edit == u.feMistoH) {
        edit->setText(UdajObce(psc, "Obec"));
    } else if (edit == u.feOkres || edit == u.feOkresH) {
        edit->setText(UdajObce(psc, "Okres"));
    } else if (edit == u.feStat || edit == u.feStatH) {
        edit->setText(StatPodlePSC(psc));
    } else if (edit == u.feEmail || edit == u.feEmailH) {
        const QString proposal = EmailPodlePSC(psc);
        edit->setText(proposal);
        // The user goes on typing the name in front of the domain.
        QTimer::singleShot(0, edit, [edit] { edit->LeaveFrame(false); });
        // One who types a whole address, with an "@" of his own, wants no proposed domain behind
        // it: the proposal goes at that "@". Any other change keeps it, and the watch ends.
        auto watch = std::make_shared<QMetaObject::Connection>();
        *watch = connect(edit, &QLineEdit::textEdited, edit, [edit, proposal, watch](const QString &text) {
            // What stands in front of the proposal. With "@.cz" proposed, "jan@.cz" gives "jan"
            // and the watch goes on; typing an "@" makes it "jan@@.cz", which gives "jan@", so the
            // text becomes just that.
            const QString typed = text.left(text.size() - proposal.size());
            // Text that no longer ends with the proposal ends the watch as well, because the user
            // has changed the domain. The handle is shared since it is assigned only after connect
            // returns, when the lambda already holds it.
            if (!text.endsWith(proposal) || typed.contains(u'@'))
                QObject::disconnect(*watch);
            if (text.endsWith(proposal) && typed.contains(u'@')) {
                // setText moves the caret to the end, so the position is saved and then limited to
                // the shortened text. It does not emit textEdited, so this handler is not entered
                // again.
                const int caret = edit->cursorPosition();
                edit->setText(typed);
                edit->setCursorPosition(std::min(caret, int(typed.size())));
            }
        });
    } else if (edit == u.feDIC) {
        // Uses the IČO as it stands in the edit at this moment; a later change of the IČO does not
        // renew the tax id by itself.
        edit->setText(DicPodleFU(UdajObce(psc, "CisloFU"), u.feICO->text()));
    }
}

void TfmLFirmaZakladni::PSCZmeneno(bool domacnost) {
    // During loading, town, district and state come from the unit's entry and must not be derived
    // from the post code.
    if (IsLoading())
        return;
    fmLFirmaZakladni &u = *m_ui;
    // Town, district and state are replaced even if they were filled in by hand. E-mail and tax id
    // stay as they are.
    if (domacnost) {
        VychoziHodnota(u.feMistoH);
        VychoziHodnota(u.feOkresH);
        VychoziHodnota(u.feStatH);
    } else {
        VychoziHodnota(u.feMisto);
        VychoziHodnota(u.feOkres);
        VychoziHodnota(u.feStat);
    }
    OnInputControlChange();
}

bool TfmLFirmaZakladni::OpenOwnLookup(TPageLookup &lookup) {
    QWidget *active = Nastaveni() ? Nastaveni()->GetActiveControl() : nullptr;
    // The lookup belongs to the post code edits alone; with the focus elsewhere, or with no
    // settings window, the request is declined. This test also makes the cast to QLineEdit below
    // valid.
    if (active != m_ui->fePSC && active != m_ui->fePSCH)
        return false;
    lookup.formClass = QLatin1String(kOknoGObce);
    lookup.keyFields = QStringLiteral("PSC");
    lookup.keyValue = static_cast<QLineEdit *>(active)->text();
    return true;
}

bool TfmLFirmaZakladni::AcceptOwnLookup(TfmAbsMdiData *source) {
    auto *obce = qobject_cast<TfmGObce *>(source);
    TDataSet *ds = obce ? obce->MainDataSet() : nullptr;
    // A window of another kind, or one without a dataset, is declined and leaves the edits
    // unchanged.
    if (!ds)
        return false;
    fmLFirmaZakladni &u = *m_ui;
    const bool domacnost = Domacnost();
    // The post code has to be set first: its change handler fills town, district and state from
    // the code alone. The lines after it then put in the chosen row, which matters when several
    // municipalities share one code.
    const QString psc = ds->FieldByName(QStringLiteral("PSC"))->AsString();
    (domacnost ? u.fePSCH : u.fePSC)->setText(psc);
    (domacnost ? u.feMistoH : u.feMisto)->setText(ds->FieldByName(QStringLiteral("Obec"))->AsString());
    (domacnost ? u.feOkresH : u.feOkres)->setText(ds->FieldByName(QStringLiteral("Okres"))->AsString());
    (domacnost ? u.feStatH : u.feStat)->setText(StatPodlePSC(psc));
    // Entry goes on behind the address; a household has no IČO edit, so it continues at the
    // telephone.
    ZaostriPrvek(domacnost ? static_cast<QWidget *>(u.feTelefonH) : u.feICO);
    return true;
}

// ---- links --------------------------------------------------------------------------------------------

void TfmLFirmaZakladni::EmailClick(bool domacnost) {
    const QString address = (domacnost ? m_ui->feEmailH : m_ui->feEmail)->text();
    if (address.isEmpty())
        return;
    QString error;
    if (!SendEmail(address, QString(), QString(), {}, true, error))
        MsgError(QString(), error);
    if (QWidget *top = window())
        top->activateWindow();
}

void TfmLFirmaZakladni::WWWClick(bool domacnost) {
    const QString address = (domacnost ? m_ui->feWWWH : m_ui->feWWW)->text();
    // An empty address is not refused but confirmed: after a yes, the empty text is passed on to
    // be opened.
    if (address.isEmpty() &&
        MsgQuestion(windowTitle(), QStringLiteral("Adresa není zadána, chcete přesto jít na Internet?"),
                    mb::YESNO) != IDYES)
        return;
    OpenWebAddress(address);
}

bool TfmLFirmaZakladni::eventFilter(QObject *watched, QEvent *event) {
    fmLFirmaZakladni &u = *m_ui;
    // The message box of ValidatePage takes the focus itself, so losing it to a modal window must
    // not start another check. Loading and a hidden edit are left out too.
    if (watched == u.feOznaceni && event->type() == QEvent::FocusOut && !IsLoading() &&
        u.feOznaceni->isVisible() && QApplication::activeModalWidget() == nullptr) {
        // The result is ignored and the event goes on to the edit, so the focus is not held here;
        // SavePage repeats the check and does stop on a refusal.
        RunGuarded([this] { ValidatePage(); });
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == u.laEmail || watched == u.laEmailH) {
            RunGuarded([&] { EmailClick(watched == u.laEmailH); });
            // The release is consumed, so the label does not handle it as well.
            return true;
        }
        if (watched == u.laWWW || watched == u.laWWWH) {
            RunGuarded([&] { WWWClick(watched == u.laWWWH); });
            return true;
        }
    }
    return TfmFirmaAbsPage::eventFilter(watched, event);
}
