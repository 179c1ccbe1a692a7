/*
 * Implements three settings pages that store in different ways. The logo page works straight on
 * the unit's image file, so loading and deleting take effect at once. The tax forms page copies
 * nine personal and business name fields between its edits and the unit's working copy, and posts
 * the settings record beside it. The invoicing page edits the settings record and two long texts,
 * which are written when their box loses focus and again by SavePage if they still differ from the
 * last stored ones.
 */
#include "registers/FormLFirmaProdej.h"

#include "forms/FormsHost.h"
#include "lib/DBControls.h"
#include "lib/DataSetUtils.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/StdControls.h"
#include "lib/StoreEvents.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/ControlEvents.h"
#include "platform/ui/DialogService.h"
#include "registers/DmL.h"
#include "registers/RegisterChecks.h"
#include "system/DataModules.h"
#include "system/DmLsys.h"
#include "system/Firmy.h"
#include "system/SystemApp.h"

#include "ui_FormLFirmaLogo.h"
#include "ui_FormLFirmaProdej.h"
#include "ui_FormLFirmaTiskopisy.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>

namespace {

// Null without a running system application, and also when the module is of another type, as the
// cast then fails; the callers test for it.
TdmLsys *ModulLsys() {
    return HasSystemApp() ? qobject_cast<TdmLsys *>(SystemApp().DataModules().dmLsys()) : nullptr;
}

// The default value of a settings-record edit comes from module L.
void VychoziHodnotyNastaveni(QWidget *contents) {
    // Reaches only the edits that exist at the moment of the call, so it must follow SetupPageUi.
    // The module is looked up when a default is asked for, not when the handler is set.
    for (TFDBEdit *edit : contents->findChildren<TFDBEdit *>())
        edit->OnDefaultDBValue = [](QObject *, TDataSet *, TField *field) {
            if (TdmL *l = dmL()) {
                QVariant value;
                l->VychoziHodnotaNastaveni(field, value);
                field->SetAsVariant(value);
            }
        };
}

} // namespace

// ---- logo ----------------------------------------------------------------------------------------------

TfmLFirmaLogo::TfmLFirmaLogo() : m_ui(std::make_unique<Ui::fmLFirmaLogo>()) {}
TfmLFirmaLogo::~TfmLFirmaLogo() = default;

void TfmLFirmaLogo::SetupDesign() {
    TfmFirmaAbsPage::SetupDesign();
    SetupPageUi(*m_ui);
    m_obrazek = new QLabel;
    m_obrazek->setObjectName(QStringLiteral("imLogo"));
    m_obrazek->setAlignment(Qt::AlignCenter);
    // The scroll area takes ownership of the label, so m_obrazek is not deleted by the page.
    m_ui->sbLogo->setWidget(m_obrazek);
    m_ui->sbLogo->setFixedSize(150, 120);
    connect(m_ui->btNacist, &QPushButton::clicked, this, [this] { RunGuarded([this] { btNacistClick(); }); });
    connect(m_ui->btSmazat, &QPushButton::clicked, this, [this] { RunGuarded([this] { SmazLogo(); }); });
    ZobrazLogo();
}

// No unit, a missing file and an unreadable one all give a null image, which empties the label
// without a message.
void TfmLFirmaLogo::ZobrazLogo() {
    TBoFirma *firma = AktualniFirma();
    const QImage image = firma ? QImage(firma->GetLogoFile()) : QImage();
    if (image.isNull())
        m_obrazek->clear();
    else
        m_obrazek->setPixmap(QPixmap::fromImage(image));
}

// Decodes the whole picture before the stored file is touched, so a bad source changes nothing.
// Any format Qt can read is accepted and written as BMP. The label changes only after the file is
// in place, and a failure to read or to write gives the same message.
bool TfmLFirmaLogo::NactiLogo(const QString &fileName) {
    TBoFirma *firma = AktualniFirma();
    if (!firma)
        return false;
    QImageReader reader(fileName);
    const QImage image = reader.read();
    bool ok = !image.isNull();
    if (ok) {
        // A new file renamed over the old one: a failed write leaves the old logo.
        QSaveFile file(firma->GetLogoFile());
        // The order of the chain matters: commit runs only after a successful write, and without
        // it QSaveFile throws its temporary file away.
        ok = file.open(QIODevice::WriteOnly) && QImageWriter(&file, "BMP").write(image) && file.commit();
    }
    if (!ok) {
        MsgError(QString(), QStringLiteral("Chyba při čtení obrázku loga"));
        return false;
    }
    m_obrazek->setPixmap(QPixmap::fromImage(image));
    return true;
}

// Takes effect at once and without a question; a logo file that does not exist is no error.
void TfmLFirmaLogo::SmazLogo() {
    m_obrazek->clear();
    if (TBoFirma *firma = AktualniFirma())
        QFile::remove(firma->GetLogoFile());
}

void TfmLFirmaLogo::btNacistClick() {
    TBoFirma *firma = AktualniFirma();
    if (!firma)
        return;
    // The dialog opens in the folder where the unit's logo is stored.
    QFileDialog dialog(this, QString(), QFileInfo(firma->GetLogoFile()).absolutePath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Bitmapy (*.bmp)"), QStringLiteral("Všechny soubory (*)")});
    if (DialogService::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    NactiLogo(dialog.selectedFiles().constFirst());
}

// ---- tax forms -----------------------------------------------------------------------------------------

TfmLFirmaTiskopisy::TfmLFirmaTiskopisy() : m_ui(std::make_unique<Ui::fmLFirmaTiskopisy>()) {}
TfmLFirmaTiskopisy::~TfmLFirmaTiskopisy() = default;

void TfmLFirmaTiskopisy::SetupDesign() {
    TfmFirmaAbsPage::SetupDesign();
    SetupPageUi(*m_ui);
    if (TdmL *l = dmL())
        BindPageControls({l->dsFirma});
    VychoziHodnotyNastaveni(PageContents());
    // What is typed into plain edits puts no table into edit, so each change is reported by hand.
    for (TFEdit *edit : PageContents()->findChildren<TFEdit *>())
        connect(edit, &QLineEdit::textChanged, this, [this] { OnInputControlChange(); });
}

void TfmLFirmaTiskopisy::ApplyFieldMetadata() {
    TfmFirmaAbsPage::ApplyFieldMetadata();
    // The health insurance companies are chosen from the settings window's list.
    m_ui->laTskpZPKod->SetLkpMode(true);
    MakeLookupLabel(m_ui->laTskpZPKod);
}

// Mirrors StorePageInput field by field. A field added to one must be added to the other: if it
// were only stored, the unfilled edit would overwrite the unit's value.
void TfmLFirmaTiskopisy::LoadPage() {
    TBoFirma *f = Firma();
    if (!f)
        return;
    Ui::fmLFirmaTiskopisy &u = *m_ui;
    u.feObchJmeno->setText(f->ObchJmeno);
    u.feDodatekObJmena->setText(f->DodatekObJmena);
    u.feJmeno->setText(f->Jmeno);
    u.fePrijmeni->setText(f->Prijmeni);
    u.feRodnePrijmeni->setText(f->RodnePrijmeni);
    u.feTitul->setText(f->Titul);
    u.feStatniPrislusnost->setText(f->StatniPrislusnost);
    u.feRodneCislo->setText(f->RodneCislo);
    u.feCisloOP->setText(f->CisloOP);
}

void TfmLFirmaTiskopisy::StorePageInput() {
    TBoFirma *f = Firma();
    if (!f)
        return;
    Ui::fmLFirmaTiskopisy &u = *m_ui;
    f->ObchJmeno = u.feObchJmeno->text();
    f->DodatekObJmena = u.feDodatekObJmena->text();
    f->Jmeno = u.feJmeno->text();
    f->Prijmeni = u.fePrijmeni->text();
    f->RodnePrijmeni = u.feRodnePrijmeni->text();
    f->Titul = u.feTitul->text();
    f->StatniPrislusnost = u.feStatniPrislusnost->text();
    f->RodneCislo = u.feRodneCislo->text();
    f->CisloOP = u.feCisloOP->text();
}

bool TfmLFirmaTiskopisy::IsPageModified() {
    TdmL *l = dmL();
    return FirmaZmenena() || (l && VEditaci(l->taFirma));
}

// The settings record is posted even when the store of the unit failed; the result is true only if
// both succeeded and nothing is left modified.
bool TfmLFirmaTiskopisy::SavePage() {
    TdmL *l = dmL();
    bool ok = UlozFirmu();
    if (l)
        ok = PostTabulky(l->taFirma, false) && ok;
    return ok && !IsPageModified();
}

bool TfmLFirmaTiskopisy::CancelPage() {
    TdmL *l = dmL();
    return !l || ZrusTabulky(l->taFirma);
}

// ---- invoicing -----------------------------------------------------------------------------------------

TfmLFirmaProdej::TfmLFirmaProdej() : m_ui(std::make_unique<Ui::fmLFirmaProdej>()) {}
TfmLFirmaProdej::~TfmLFirmaProdej() = default;

void TfmLFirmaProdej::SetupDesign() {
    TfmFirmaAbsPage::SetupDesign();
    SetupPageUi(*m_ui);
    TdmL *l = dmL();
    if (l)
        BindPageControls({l->dsFirma});
    TdmLsys *lsys = ModulLsys();
    // The fields can be read only from an open table; otherwise both texts start empty. The loaded
    // texts are kept as the base that UlozTexty compares with.
    if (l && lsys && l->taFirma->Active()) {
        lsys->GetMemo(l->taFirma->FieldByName(QStringLiteral("TextNadKlic")), m_textNad);
        lsys->GetMemo(l->taFirma->FieldByName(QStringLiteral("TextPodKlic")), m_textPod);
    }
    m_ui->meTextNad->setPlainText(m_textNad);
    m_ui->meTextPod->setPlainText(m_textPod);
    m_ui->meTextNad->installEventFilter(this);
    m_ui->meTextPod->installEventFilter(this);
}

// Only reacts to the loss of focus and always passes the event on, so the boxes behave as usual.
bool TfmLFirmaProdej::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::FocusOut && (watched == m_ui->meTextNad || watched == m_ui->meTextPod))
        RunGuarded([this] { UlozTexty(); });
    return TfmFirmaAbsPage::eventFilter(watched, event);
}

// Writes both texts if either differs from the last stored pair. True means that nothing is left
// to write; false leaves the boxes as they are and the old pair as the base, so the next loss of
// focus or save tries again.
bool TfmLFirmaProdej::UlozTexty() {
    const QString nad = m_ui->meTextNad->toPlainText();
    const QString pod = m_ui->meTextPod->toPlainText();
    if (nad == m_textNad && pod == m_textPod)
        return true;
    TdmL *l = dmL();
    TdmLsys *lsys = ModulLsys();
    if (!l || !lsys || !l->taFirma->Active())
        return false;
    // The record's events are suspended below, its right check with them.
    if (!MaPravoZmenit())
        return false;
    TFTable *firma = l->taFirma;
    // Must be read before Edit below, which would change the answer; it decides who posts and who
    // cancels.
    const bool vEditaci = VEditaci(firma);
    try {
        TStoreEvents store(firma);
        store.DetachTable(se::AllTableEvents);
        // Declared after store and so destroyed before it, on an exception too. The events are
        // therefore attached again before the handler below runs, and its Cancel goes through
        // them.
        struct Attach {
            TStoreEvents &s;
            ~Attach() { s.AttachTable(); }
        } attach{store};
        // The long texts live in the settings record's folder: one transaction holds them both.
        VTransakci(l->dbS, [&] {
            if (!vEditaci)
                firma->Edit();
            for (const auto &[klic, text] : {std::pair{"TextNadKlic", nad}, std::pair{"TextPodKlic", pod}}) {
                TField *field = firma->FieldByName(QLatin1String(klic));
                // When SetMemo returns false the field is emptied, so it does not keep its former
                // value.
                if (!lsys->SetMemo(field, text))
                    field->Clear();
            }
            // A record already in edit is posted by the page's save.
            if (!vEditaci)
                firma->Post();
        });
    } catch (const std::exception &e) {
        // Drops only an edit begun here; one the user had already open stays with its other
        // changes.
        if (!vEditaci && VEditaci(firma))
            firma->Cancel();
        MsgError(QString(), QStringLiteral("Chyba při zápisu údaje text nad/pod položkami faktur do %1\n%2")
                                .arg(firma->DisplayLabel(), MessageOf(e)));
        return false;
    }
    // The base moves only after the transaction has gone through.
    m_textNad = nad;
    m_textPod = pod;
    return true;
}

// The two long texts do not count here; UlozTexty finds out by itself whether they changed.
bool TfmLFirmaProdej::IsPageModified() {
    TdmL *l = dmL();
    return l && VEditaci(l->taFirma);
}

bool TfmLFirmaProdej::SavePage() {
    // The texts go first: if the record is already in edit, UlozTexty only sets their fields and
    // relies on the post below to write them. That post runs even when the texts failed, and the
    // result is then false.
    bool ok = UlozTexty();
    TdmL *l = dmL();
    if (l)
        ok = PostTabulky(l->taFirma, false) && ok;
    return ok && !IsPageModified();
}

bool TfmLFirmaProdej::CancelPage() {
    TdmL *l = dmL();
    return !l || ZrusTabulky(l->taFirma);
}
