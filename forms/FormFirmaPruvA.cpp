/*
 * Leads the user through making the data of a new accounting unit, or joining shared units that
 * exist already, and then opens the result. Each page is prepared by ShowPage and guarded by
 * UpdateControls, which enables Next when the input suffices; NextStep moves on or starts the
 * work. The work closes the open unit first and remembers it, so that a failure can reopen it.
 * Success is expressed by the page index pgDone, with m_lastId and m_made telling Done which unit
 * to open and what to finish. Long calls keep the window alive by processing events, so m_busy and
 * m_cancel link the Cancel button to the running service.
 */
#include "forms/FormFirmaPruvA.h"

#include "forms/FirmyProvider.h"
#include "forms/FormFirmy.h"
#include "forms/FormMain.h"
#include "forms/FormsHost.h"
#include "forms/Logging.h"
#include "lib/AskValue.h"
#include "lib/DataSetUtils.h"
#include "lib/FilePaths.h"
#include "lib/MessageBoxes.h"
#include "lib/TextUtils.h"
#include "lib/WaitCursor.h"
#include "system/DictionaryRows.h"
#include "system/DmG.h"
#include "system/Firmy.h"
#include "system/MetaData.h"
#include "system/PrgParam.h"
#include "system/ProgramVariant.h"
#include "system/SystemApp.h"

#include "ui_FormFirmaPruvA.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtGui/QPainter>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <utility>

namespace {

const QString kPreruseno = QStringLiteral("Příprava dat byla přerušena.");
const QString kZakladamTabulky = QStringLiteral("Zakládám tabulky…");

// The kinds of book-keeping a new unit can take: this program keeps households.
struct KindItem {
    const char16_t *text;
    char16_t letter;
};
// The letter is stored as the combo item's data and comes back from Kind(). With a single entry
// FillKinds selects it at once; with more, the user has to choose.
constexpr KindItem kKinds[] = {{u"Domácí účetnictví", u'H'}};

// The sign of data sharing: a green hand-sized disc when it is available, a grey one crossed
// out when not.
QPixmap SharingPicture(bool on) {
    QPixmap picture(16, 16);
    // A new pixmap has undefined content, so it is cleared before the disc is drawn.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(on ? QColor(0x1b, 0x6e, 0x1b) : QColor(0x70, 0x70, 0x70), 1.2));
    p.setBrush(on ? QColor(0x4c, 0xb8, 0x4c) : QColor(0xc8, 0xc8, 0xc8));
    p.drawEllipse(QRectF(2, 2, 12, 12));
    if (!on) {
        p.setPen(QPen(QColor(0xb0, 0x20, 0x20), 1.8));
        p.drawLine(QPointF(4, 12), QPointF(12, 4));
    }
    return picture;
}

// Line breaks of a label's text become blanks.
QString Flat(const QString &text) {
    QString out = text;
    // The pair must be replaced before the single line feed: "x\r\ny" becomes "x y", while the
    // other order would leave the carriage return in the text.
    out.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    out.replace(u'\n', u' ');
    return out;
}

QString Variant(const char16_t *firma, const char16_t *domacnost, const char16_t *poplatnik) {
    return TextPodleVarianty(QString::fromUtf16(firma), QString::fromUtf16(domacnost),
                             QString::fromUtf16(poplatnik));
}

// An empty list gives false, which keeps Next disabled where a tick is required.
bool AnyChecked(const QListWidget *list) {
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            return true;
    return false;
}

QListWidgetItem *AddCheckable(QListWidget *list, const QString &text, const QVariant &data, bool checked) {
    // The list owns the item from here on. The calls below make the list emit itemChanged, so
    // callers block its signals while filling; otherwise UpdateControls would run for each item on
    // a half-filled list.
    auto *item = new QListWidgetItem(text, list);
    item->setData(Qt::UserRole, data);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

} // namespace

TfmFirmaPruvA::TfmFirmaPruvA(QWidget *parent)
    : TfmAbsPruv(parent), m_ui(std::make_unique<Ui::fmFirmaPruvA>()),
      m_metaData(std::make_unique<TBoMetaData>()) {
    setObjectName(QStringLiteral("fmFirmaPruvA"));
}

TfmFirmaPruvA::~TfmFirmaPruvA() = default;

// The first of January of the current year. Create passes this value to the service directly and
// does not read the date field, which stays hidden.
QDate TfmFirmaPruvA::OpeningDate() {
    return QDate(TDateTime::today().toDate().year(), 1, 1);
}

void TfmFirmaPruvA::SetupDesign() {
    TfmAbsPruv::SetupDesign();
    auto *pages = new QWidget(paMain());
    m_ui->setupUi(pages);
    paMain()->layout()->addWidget(pages);
    // The progress panel covers the button row while the services work.
    m_ui->paProgress->setParent(paBottom());
    m_ui->paProgress->hide();
    m_ui->imRukaOn->setPixmap(SharingPicture(true));
    m_ui->imRukaOff->setPixmap(SharingPicture(false));
    m_ui->feDatumOtevKnih->setDate(OpeningDate());
    m_ui->feDatumOtevKnih->hide();
    m_ui->laDatumOtevKnih->hide();
    Ui::fmFirmaPruvA &ui = *m_ui;
    // The signal is clicked, so only the user's choice moves the focus to the list; setChecked in
    // ShowPage and in the event filter does not. Code that sets a button itself has to call
    // UpdateControls afterwards.
    for (QRadioButton *rb : {ui.rbLokalniFirma, ui.rbNovaSitovaFirma, ui.rbPripojitSitovouFirmu})
        connect(rb, &QRadioButton::clicked, this, [this, rb] {
            if (rb == m_ui->rbPripojitSitovouFirmu) {
                m_ui->cklbSitoveNepripojeneFirmy->setFocus();
                if (m_ui->cklbSitoveNepripojeneFirmy->currentRow() < 0 &&
                    m_ui->cklbSitoveNepripojeneFirmy->count() > 0)
                    m_ui->cklbSitoveNepripojeneFirmy->setCurrentRow(0);
            }
            UpdateControls();
        });
    // Lets eventFilter choose joining when the focus enters the list.
    m_ui->cklbSitoveNepripojeneFirmy->installEventFilter(this);
    connect(ui.cklbSitoveNepripojeneFirmy, &QListWidget::itemChanged, this, [this] { UpdateControls(); });
    connect(ui.clbZJineFirmyFiles, &QListWidget::itemChanged, this, [this] { UpdateControls(); });
    connect(ui.btOznacitVse, &QPushButton::clicked, this, [this] { btOznacitVseClick(); });
    connect(ui.btNastavitSdileniDat, &QPushButton::clicked, this, [this] { btNastavitSdileniDatClick(); });
    connect(ui.edOznaceniFirmy, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
    connect(ui.edNazevSlozky, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
    connect(ui.ckNazevSlozky, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    connect(ui.cbTypUcetnictvi, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
    // Changing the choice emits toggled twice, once for the button going off and once for the one
    // going on. That does no harm, as UpdateControls works everything out anew from the widgets.
    for (QRadioButton *rb : {ui.rbNovaFirma, ui.rbZJineFirmy, ui.rbZPrikladu})
        connect(rb, &QRadioButton::toggled, this, [this] { UpdateControls(); });
}

// ---- initialisation ----------------------------------------------------------------------------

void TfmFirmaPruvA::Initialise() {
    FirmyProvider().PrepniTabulkuSkZazPv();
    SetTexts();
    m_ui->edOznaceniFirmy->clear();
    m_ui->edNazevSlozky->clear();
    m_ui->ckNazevSlozky->setChecked(false);
    FillKinds();
    // Nothing has been made yet. The work methods set both fields on success, and Done reads them.
    m_lastId = -1;
    m_made = TMade::None;
    SetPageIndex(pgUmisteni);
    SetLastPageIndex(pgSeznamy);
    // ShowPage loads the shared units and checks a location, and UpdateControls reads both, so the
    // order is fixed. The focus comes last because it depends on the location chosen.
    ShowPage();
    UpdateControls();
    if (m_ui->rbPripojitSitovouFirmu->isChecked())
        m_ui->cklbSitoveNepripojeneFirmy->setFocus();
    else
        bibDalsi()->setFocus();
}

void TfmFirmaPruvA::SetTexts() {
    // The argument is the number of the grammatical case: 2 gives the genitive used here, and 4
    // fills the object of "založit" further down.
    const QString genitive = NazevUJVarianta(2);
    setWindowTitle(QStringLiteral("Zavedení %1").arg(genitive));
    SetBaseCaption(windowTitle());
    Ui::fmFirmaPruvA &ui = *m_ui;
    ui.laUmisteniDat->setText(
        Flat(QStringLiteral(
                 "Vyberte umístění dat %1. Pokud chcete sdílet data v síti, nastavte nejprve sdílení dat "
                 "programu.")
                 .arg(Variant(u"firmy", u"domácnosti", u"poplatníka"))));
    ui.rbLokalniFirma->setText(Variant(u"&založit data firmy na tomto počítači",
                                       u"&založit data domácnosti na tomto počítači",
                                       u"&založit data poplatníka na tomto počítači"));
    ui.rbNovaSitovaFirma->setText(Variant(u"zal&ožit data firmy pro sdílení v síti",
                                          u"zal&ožit data domácnosti pro sdílení v síti",
                                          u"zal&ožit data poplatníka pro sdílení v síti"));
    ui.rbPripojitSitovouFirmu->setText(Variant(u"&připojit se ke sdíleným datům již založené firmy",
                                               u"&připojit se ke sdíleným datům již založené domácnosti",
                                               u"&připojit se ke sdíleným datům již založeného poplatníka"));
    ui.laNazevFirmyPopis->setText(
        Flat(QStringLiteral("Zadejte označení %1. Označení slouží k odlišení agendy %2 od ostatních.")
                 .arg(Variant(u"a typ účetnictví firmy", u"domácnosti", u"a typ účetnictví poplatníka"),
                      Variant(u"této firmy", u"této domácnosti", u"tohoto poplatníka"))));
    ui.laNazevSlozkyPopis->setText(
        Flat(QStringLiteral(
                 "Standardně je název složky s daty shodný s názvem %1. Používáte-li \r\nsystém souborů "
                 "nepodporující dlouhé názvy souborů, můžete zde zadat \r\nkrátký název složky.")
                 .arg(genitive)));
    const QString toNew = Variant(u"do nové firmy", u"do nové domácnosti", u"do nového poplatníka");
    // %1 stands twice in this text and one arg call fills both places.
    ui.laPrevzitData->setText(
        Flat(QStringLiteral("Vyberte si zdroj, podle kterého se nastaví data. Při převzetí "
                            "seznamů si můžete vybrat seznamy, které budou převedeny %1. "
                            "Chcete-li založit %2 jako kopii, použijte funkci Zálohování a "
                            "Obnova dat %1.")
                 .arg(toNew, NazevUJVarianta(4))));
    ui.rbNovaFirma->setText(Variant(u"n&ová firma", u"n&ová domácnost", u"n&ový poplatník"));
    ui.laPrevzitDataZ->setText(
        Flat(QStringLiteral("Vyberte %1 seznamy chcete převzít do nově %2. Zaškrtněte seznamy, které chcete "
                            "převzít.")
                 .arg(Variant(u"firmu, jejíž", u"domácnost, jejíž", u"poplatníka, jehož"),
                      Variant(u"zaváděné firmy", u"zaváděné domácnosti", u"zaváděného poplatníka"))));
}

void TfmFirmaPruvA::FillKinds() {
    QComboBox *combo = m_ui->cbTypUcetnictvi;
    // The combo is connected to UpdateControls, which should not see it empty or half filled;
    // Initialise calls it once everything is set.
    const QSignalBlocker block(combo);
    combo->clear();
    for (const KindItem &kind : kKinds)
        combo->addItem(QString::fromUtf16(kind.text), int(kind.letter));
    combo->setMaxVisibleItems(std::max(combo->count(), 1));
    // Without a selection Kind() is empty, and that keeps Next disabled on the naming page.
    combo->setCurrentIndex(combo->count() == 1 ? 0 : -1);
}

QString TfmFirmaPruvA::Kind() const {
    const QComboBox *combo = m_ui->cbTypUcetnictvi;
    if (combo->currentIndex() < 0)
        return {};
    // The item data is the letter's code, so 72 gives "H". The sign is dropped, which makes -72
    // give the same letter.
    return QString(QChar(char16_t(std::abs(combo->currentData().toInt()))));
}

// ---- pages -------------------------------------------------------------------------------------

void TfmFirmaPruvA::LoadUnregistered() {
    // names and ids run in parallel: the id at an index belongs to the name there and becomes the
    // item's data, which Join reads. The list is rebuilt on each call with all items unticked, so
    // earlier ticks are lost.
    QStringList names;
    QList<qint32> ids;
    SortedOpenableFirmy(false, false, true, names, ids);
    QListWidget *list = m_ui->cklbSitoveNepripojeneFirmy;
    const QSignalBlocker block(list);
    list->clear();
    for (qsizetype i = 0; i < names.size(); ++i)
        AddCheckable(list, names[i], ids[i], false);
}

bool TfmFirmaPruvA::SharingAvailable() const {
    return SystemApp().PrgParam().IsSharedFolderSet();
}

void TfmFirmaPruvA::ShowPage() {
    const int page = PageIndex();
    // pgDone has no page of its own, so the notebook keeps showing the last one while the work
    // finishes.
    if (page >= pgUmisteni && page <= pgSeznamy)
        m_ui->Notebook1->setCurrentIndex(page);
    Ui::fmFirmaPruvA &ui = *m_ui;
    switch (page) {
    case pgUmisteni: {
        LoadUnregistered();
        ui.rbLokalniFirma->setEnabled(true);
        // The default location follows what is possible: with sharing set up and three units to
        // join, joining is chosen; with sharing but no such unit, a new shared unit; without
        // sharing, a local one. The list must be loaded before this, since its count decides.
        if (SharingAvailable()) {
            const bool any = ui.cklbSitoveNepripojeneFirmy->count() > 0;
            ui.cklbSitoveNepripojeneFirmy->setEnabled(any);
            ui.rbPripojitSitovouFirmu->setEnabled(any);
            ui.rbNovaSitovaFirma->setEnabled(true);
            (any ? ui.rbPripojitSitovouFirmu : ui.rbNovaSitovaFirma)->setChecked(true);
        } else {
            ui.rbLokalniFirma->setChecked(true);
            ui.cklbSitoveNepripojeneFirmy->setEnabled(false);
        }
        break;
    }
    case pgNazev:
        ui.edOznaceniFirmy->setFocus();
        bibZpet()->setVisible(true);
        break;
    case pgPrevzit:
        ui.rbZJineFirmy->setEnabled(ui.lbFirmyProPrevzeti->count() > 0);
        // Disabling a radio button does not uncheck it. Without this step the page could keep a
        // choice that cannot be carried out, and UpdateControls would still enable Next for it.
        if (!ui.rbZJineFirmy->isEnabled() && ui.rbZJineFirmy->isChecked())
            ui.rbNovaFirma->setChecked(true);
        break;
    case pgSeznamy:
        // Filled on entry because the labels depend on the kind chosen earlier. All lists start
        // ticked, so ticks removed on an earlier visit are not kept.
        FillListsToTake();
        // A source has to be current, because CreateFromLists does nothing without one.
        if (ui.lbFirmyProPrevzeti->count() > 0)
            ui.lbFirmyProPrevzeti->setCurrentRow(0);
        ui.lbFirmyProPrevzeti->setFocus();
        break;
    default:
        break;
    }
}

void TfmFirmaPruvA::FillListsToTake() {
    const WaitCursor wait;
    QListWidget *list = m_ui->clbZJineFirmyFiles;
    const QSignalBlocker block(list);
    list->clear();
    m_metaData->Load();
    const QString kind = Kind();
    for (int i = 0; i < m_metaData->Count(); ++i) {
        const TBoMetaDataTable *table = m_metaData->GetTable(i);
        // Two filters apply: the table must pass IsTypeS, and it must have a label for the chosen
        // kind. The item shows the label but carries the upper-case file name, by which
        // CreateFromLists finds the table.
        if (!table || !table->IsTypeS())
            continue;
        const QString label = table->GetDisplayLabel(kind);
        if (!label.isEmpty())
            AddCheckable(list, label, table->GetFileNameUpper(), true);
    }
}

bool TfmFirmaPruvA::DesignationTaken(const QString &designation) const {
    // Any refusal text counts as taken, whatever its reason; the text itself is not shown.
    return !TBoFirma(&SystemApp().DbFirma()).OznaceniRefusal(designation).isEmpty();
}

QString TfmFirmaPruvA::FolderName() const {
    return m_ui->edNazevSlozky->text();
}

// Derives the state of the buttons and fields from the current page's widgets and keeps nothing
// between calls, so it may be called at any time and repeatedly. Signals that it could set off
// itself have to be blocked, or it would call itself again.
void TfmFirmaPruvA::UpdateControls() {
    Ui::fmFirmaPruvA &ui = *m_ui;
    const int page = PageIndex();
    // Back works strictly between the first page and pgDone, the same range that PrevStep accepts.
    bibZpet()->setEnabled(page > pgUmisteni && page < pgDone);
    switch (page) {
    case pgUmisteni: {
        const bool join = ui.rbPripojitSitovouFirmu->isChecked();
        // Joining needs at least one ticked unit; the other two locations need no further input on
        // this page.
        bibDalsi()->setEnabled(ui.rbLokalniFirma->isChecked() || ui.rbNovaSitovaFirma->isChecked() ||
                               (join && AnyChecked(ui.cklbSitoveNepripojeneFirmy)));
        const bool sharing = SharingAvailable();
        const bool any = ui.cklbSitoveNepripojeneFirmy->count() > 0;
        ui.imRukaOn->setVisible(sharing);
        ui.imRukaOff->setVisible(!sharing);
        ui.laSdileni->setText(sharing ? QStringLiteral("sdílení dat je dostupné")
                                      : QStringLiteral("sdílení dat není dostupné"));
        ui.rbNovaSitovaFirma->setEnabled(sharing);
        ui.rbPripojitSitovouFirmu->setEnabled(sharing && any);
        ui.cklbSitoveNepripojeneFirmy->setEnabled(sharing && any);
        ui.btNastavitSdileniDat->setVisible(FirmyProvider().CanNastavitSdileni());
        // The current row is a highlight and not the choice, which is made by ticks. It is removed
        // while another location is chosen.
        if (!join)
            ui.cklbSitoveNepripojeneFirmy->setCurrentRow(-1);
        // Starting from any makes an empty list count as not fully ticked. With two of three units
        // ticked the button offers to tick all, with three of three to clear all.
        // btOznacitVseClick applies the same rule, so the caption tells what a click will do.
        bool all = any;
        for (int i = 0; i < ui.cklbSitoveNepripojeneFirmy->count(); ++i)
            all = all && ui.cklbSitoveNepripojeneFirmy->item(i)->checkState() == Qt::Checked;
        ui.btOznacitVse->setText(all ? QStringLiteral("Zrušit v&še") : QStringLiteral("Označit v&še"));
        break;
    }
    case pgNazev: {
        const QString designation = ui.edOznaceniFirmy->text();
        ui.edNazevSlozky->setEnabled(ui.ckNazevSlozky->isChecked());
        // Until the user ticks the box for an own folder name, the name follows the designation on
        // every keystroke. The blocker is needed because the field's textChanged signal would call
        // this method again from inside itself.
        if (!ui.ckNazevSlozky->isChecked()) {
            const QSignalBlocker block(ui.edNazevSlozky);
            ui.edNazevSlozky->setText(RemoveDiacritics(EscapeFileNameChars(designation.trimmed())));
        }
        // The folder is made below the data folder: a plain name, no path.
        TBoFirma probe(&SystemApp().DbFirma());
        probe.Adresar = FolderName();
        const bool folderOk = IsValidFileName(probe.Adresar) && probe.HasValidAdresar();
        // The designation is tested trimmed, just as Create and CreateFromLists pass it on. The
        // tests stop at the first that fails, so an empty designation is not looked up among the
        // units. The folder must be both a valid file name and accepted by the probe object, which
        // is never saved.
        bibDalsi()->setEnabled(!Kind().isEmpty() && !designation.trimmed().isEmpty() &&
                               !DesignationTaken(designation.trimmed()) && folderOk);
        break;
    }
    case pgPrevzit:
        bibDalsi()->setEnabled(ui.rbNovaFirma->isChecked() || ui.rbZJineFirmy->isChecked() ||
                               ui.rbZPrikladu->isChecked());
        break;
    case pgSeznamy:
        bibDalsi()->setEnabled(AnyChecked(ui.clbZJineFirmyFiles));
        break;
    default:
        break;
    }
}

bool TfmFirmaPruvA::eventFilter(QObject *watched, QEvent *event) {
    // Entering the list of shared units chooses joining them.
    Ui::fmFirmaPruvA &ui = *m_ui;
    if (watched == ui.cklbSitoveNepripojeneFirmy && event->type() == QEvent::FocusIn &&
        ui.cklbSitoveNepripojeneFirmy->count() > 0 && ui.rbPripojitSitovouFirmu->isEnabled() &&
        !ui.rbPripojitSitovouFirmu->isChecked()) {
        // Setting the button from code emits no clicked signal, so UpdateControls has to be called
        // by hand. The event is not consumed and the list still gets its focus.
        ui.rbPripojitSitovouFirmu->setChecked(true);
        UpdateControls();
    }
    return TfmAbsPruv::eventFilter(watched, event);
}

void TfmFirmaPruvA::btOznacitVseClick() {
    QListWidget *list = m_ui->cklbSitoveNepripojeneFirmy;
    // When every unit is ticked the click clears them all; in any other state, one of three ticked
    // for example, it ticks them all.
    bool all = list->count() > 0;
    for (int i = 0; i < list->count(); ++i)
        all = all && list->item(i)->checkState() == Qt::Checked;
    {
        // Holds back itemChanged, so UpdateControls runs once after the loop and not once per
        // item.
        const QSignalBlocker block(list);
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(all ? Qt::Unchecked : Qt::Checked);
    }
    UpdateControls();
}

void TfmFirmaPruvA::btNastavitSdileniDatClick() {
    FirmyProvider().NastavitSdileni();
    // The sharing state may have changed, so the page is prepared again. This reloads the list and
    // chooses the default location anew.
    ShowPage();
    UpdateControls();
    if (bibDalsi()->isEnabled())
        bibDalsi()->setFocus();
}

// ---- moving ------------------------------------------------------------------------------------

void TfmFirmaPruvA::PrevStep() {
    // Nothing leads back from pgDone, because the unit has been made or joined by then.
    if (PageIndex() > pgUmisteni && PageIndex() < pgDone)
        SetPageIndex(PageIndex() - 1);
}

void TfmFirmaPruvA::CancelWizard() {
    // While a service runs, this call comes from processEvents inside that service. Closing the
    // wizard now would take it away beneath the running code, so only a flag is set.
    if (m_busy) {
        m_cancel = true; // the running service stops at its next progress report
        return;
    }
    TfmAbsPruv::CancelWizard();
}

void TfmFirmaPruvA::NextStep() {
    Ui::fmFirmaPruvA &ui = *m_ui;
    switch (PageIndex()) {
    case pgUmisteni:
        // Join sets the page itself: pgDone on success, the first page after a failure or a
        // cancel.
        if (ui.rbPripojitSitovouFirmu->isChecked())
            Join();
        else
            SetPageIndex(pgNazev);
        break;
    case pgNazev: {
        SetPageIndex(pgPrevzit);
        const WaitCursor wait;
        QStringList names;
        QList<qint32> ids;
        SortedOpenableFirmy(true, true, false, names, ids);
        // Each pass from the naming page rebuilds the list of source units. The item data holds
        // the id that CreateFromLists hands to the service.
        ui.lbFirmyProPrevzeti->clear();
        for (qsizetype i = 0; i < names.size(); ++i) {
            auto *item = new QListWidgetItem(names[i], ui.lbFirmyProPrevzeti);
            item->setData(Qt::UserRole, ids[i]);
        }
        break;
    }
    case pgPrevzit:
        // Only taking lists over needs another page; an empty unit and one from the example are
        // made straight away.
        if (ui.rbZJineFirmy->isChecked())
            SetPageIndex(pgSeznamy);
        else
            Create(ui.rbZPrikladu->isChecked() ? TMade::Example : TMade::Empty);
        break;
    case pgSeznamy:
        CreateFromLists();
        break;
    default:
        break;
    }
    // Reached after every step, but true only when one of the work methods succeeded. After a
    // failure the wizard stays on its page and the user can try again.
    if (PageIndex() == pgDone)
        Done();
}

// ---- the work ----------------------------------------------------------------------------------

void TfmFirmaPruvA::SetLocationEnabled(bool on) {
    Ui::fmFirmaPruvA &ui = *m_ui;
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui.rbLokalniFirma, ui.rbNovaSitovaFirma, ui.rbPripojitSitovouFirmu,
             ui.cklbSitoveNepripojeneFirmy, ui.btOznacitVse, ui.btNastavitSdileniDat})
        w->setEnabled(on);
}

void TfmFirmaPruvA::ShowProgress(bool on, bool tables, const QString &text) {
    Ui::fmFirmaPruvA &ui = *m_ui;
    // Set before events are processed below, so a Cancel click arriving there is already treated
    // as stopping the work.
    m_busy = on;
    if (!on) {
        ui.paProgress->hide();
        return;
    }
    ui.laProgress->setText(text.isEmpty() ? QStringLiteral("Probíhá příprava dat, prosím vyčkejte.") : text);
    // Cleared at the start of work and not at its end: ShowFailure runs after the panel is hidden
    // and still has to know whether the user cancelled.
    m_cancel = false;
    // A range of 0 to 0 shows a busy bar without a position until the first report brings a real
    // maximum.
    ui.pbStep->setRange(0, 0);
    ui.pbStep->setValue(0);
    ui.pbMakeDB->setRange(0, 0);
    ui.pbMakeDB->setValue(0);
    ui.pbMakeDB->setVisible(tables);
    // The panel ends 10 pixels before the Cancel button, which stays within reach: with the button
    // at 400 it is 390 wide. It never gets narrower than 50.
    ui.paProgress->setGeometry(0, 0, std::max(bibStorno()->x() - 10, 50), paBottom()->height());
    ui.paProgress->show();
    ui.paProgress->raise();
    // Lets the panel be painted before the long call blocks the event loop.
    QCoreApplication::processEvents();
}

bool TfmFirmaPruvA::Progress(int step, int subStep, int maximum) {
    Ui::fmFirmaPruvA &ui = *m_ui;
    // A negative step reports on tables. Step -1 with subStep 0 and maximum 40 gives the table bar
    // the range 0 to 40, and subStep 12 then moves it to 12. Step 3 moves the other bar to 3,
    // whatever subStep is.
    QProgressBar *bar = step < 0 ? ui.pbMakeDB : ui.pbStep;
    const int position = step < 0 ? subStep : step;
    // The maximum is taken over only at position 0; in later reports it is ignored.
    if (position == 0)
        bar->setRange(0, std::max(maximum, 0));
    // A progress bar ignores values beyond its range, so without the limit it would stop short of
    // its end.
    bar->setValue(std::min(position, bar->maximum()));
    QCoreApplication::processEvents();
    // False tells the service to stop. Cancel sets the flag during processEvents, so the click
    // takes effect in this same report.
    return !m_cancel;
}

void TfmFirmaPruvA::ShowFailure(const QString &msg) {
    // After a cancel the service's own message is replaced by the plain statement that the work
    // was interrupted.
    MsgError(QString(), m_cancel ? kPreruseno : msg);
}

void TfmFirmaPruvA::CloseOpenUnit() {
    const qint32 open = FormsHost().CurrentFirmaId();
    if (open == 0)
        return;
    // Id 0 means that no unit is open, and then nothing is remembered. Otherwise the id is read
    // before closing, for ReopenClosedUnit.
    m_closedId = open;
    FirmyProvider().CloseFirma();
}

void TfmFirmaPruvA::ReopenClosedUnit() {
    // The id is cleared as it is taken, so a second call does nothing.
    const qint32 id = std::exchange(m_closedId, 0);
    if (id != 0)
        FirmyProvider().SwitchFirmaByIdMsg(id, false);
}

void TfmFirmaPruvA::Join() {
    Ui::fmFirmaPruvA &ui = *m_ui;
    QListWidget *list = ui.cklbSitoveNepripojeneFirmy;
    // Success is assumed first; a failure or a cancel in the loop sets the page back, and the end
    // of the method tells by the page which it was.
    SetPageIndex(pgDone);
    ShowProgress(true, false);
    // The loop reads the ticks while events are being processed, so the user must not be able to
    // change them meanwhile.
    SetLocationEnabled(false);
    CloseOpenUnit();
    int checked = 0;
    for (int i = 0; i < list->count(); ++i)
        checked += list->item(i)->checkState() == Qt::Checked ? 1 : 0;
    // The number of units is known here, so the busy bar gets a real range: two ticked units out
    // of five give 0 to 2.
    ui.pbStep->setRange(0, checked);
    TBoFirmy firmy(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
    int done = 0;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        list->setCurrentRow(i);
        QString msg;
        const qint32 id = firmy.PripojitDataById(item->data(Qt::UserRole).toInt(), msg);
        ui.pbStep->setValue(++done);
        QCoreApplication::processEvents();
        // The first failure ends the loop. Units joined before it stay joined, and those not yet
        // tried keep their ticks.
        if (id == -1) {
            MsgError(QString(), msg);
            SetPageIndex(pgUmisteni);
            break;
        }
        // Clearing the tick after success means that another attempt takes only the units still
        // missing. m_lastId ends up as the last unit joined, which is the one Done opens.
        item->setCheckState(Qt::Unchecked);
        m_lastId = id;
        m_made = TMade::Joined;
        // Tested after the unit is recorded, so a cancel leaves the finished unit joined and stops
        // before the next.
        if (m_cancel) {
            MsgError(QString(), kPreruseno);
            SetPageIndex(pgUmisteni);
            break;
        }
    }
    SetLocationEnabled(true);
    ShowProgress(false, false);
    // After success the old unit stays closed, because Done is about to open the joined one.
    if (PageIndex() != pgDone)
        ReopenClosedUnit();
}

void TfmFirmaPruvA::Create(TMade kind) {
    const QString designation = m_ui->edOznaceniFirmy->text().trimmed();
    const bool shared = m_ui->rbNovaSitovaFirma->isChecked();
    // Adapts the service's callback to Progress; the text it passes along is not used.
    const auto progress = [this](int step, int tableIndex, const QString &, int count) {
        return Progress(step, tableIndex, count);
    };
    ShowProgress(true, true, kZakladamTabulky);
    const WaitCursor wait;
    CloseOpenUnit();
    TBoFirmy firmy(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
    QString msg;
    // The two calls differ in one argument: a unit from the template gets the opening date, while
    // one from the example does not.
    const qint32 id =
        kind == TMade::Example
            ? firmy.NovaFirmaZPrikladu(designation, designation, false, progress, msg, true, shared, Kind(),
                                       FolderName())
            : firmy.NovaFirmaZeSablony(designation, designation, false, progress, msg, true, shared,
                                       TDateTime::fromDate(OpeningDate()), Kind(), FolderName());
    // The panel is hidden before the result is looked at, so m_busy is off when a message appears
    // and Cancel closes the wizard again.
    ShowProgress(false, false);
    if (id > 0) {
        m_lastId = id;
        m_made = kind;
        SetPageIndex(pgDone);
    } else {
        ShowFailure(msg);
        ReopenClosedUnit();
    }
}

void TfmFirmaPruvA::CreateFromLists() {
    Ui::fmFirmaPruvA &ui = *m_ui;
    QStringList tables;
    for (int i = 0; i < ui.clbZJineFirmyFiles->count(); ++i) {
        const QListWidgetItem *item = ui.clbZJineFirmyFiles->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        const QString name = item->data(Qt::UserRole).toString();
        // A ticked list brings its detail tables along, since its rows would be incomplete without
        // them.
        tables << name << DictionaryDetailTables(name);
    }
    tables.sort();
    const QListWidgetItem *source = ui.lbFirmyProPrevzeti->currentItem();
    // Leaves before the progress panel is shown and the open unit is closed, so there is nothing
    // to undo.
    if (!source)
        return;
    const QString designation = ui.edOznaceniFirmy->text().trimmed();
    const bool shared = ui.rbNovaSitovaFirma->isChecked();
    const auto progress = [this](int step, int tableIndex, const QString &, int count) {
        return Progress(step, tableIndex, count);
    };
    ShowProgress(true, true, kZakladamTabulky);
    const WaitCursor wait;
    CloseOpenUnit();
    TBoFirmy firmy(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
    QString msg;
    // The second argument joins the new designation and the source's name: "Byt" made from "Chata"
    // gives "Byt - Chata". The ticked tables limit what is taken from the source unit, which is
    // given by its id.
    const qint32 id = firmy.NovaFirmaPodleJineId(
        designation, designation + QStringLiteral(" - ") + source->text(), true, progress, msg, true, &tables,
        source->data(Qt::UserRole).toInt(), shared, Kind(), FolderName());
    ShowProgress(false, false);
    if (id < 1) {
        ShowFailure(msg);
        ReopenClosedUnit();
        return;
    }
    m_lastId = id;
    m_made = TMade::Lists;
    SetPageIndex(pgDone);
}

void TfmFirmaPruvA::Done() {
    // ShowProgress processes events, so the buttons are disabled first and a second click cannot
    // start another step.
    bibZpet()->setEnabled(false);
    bibDalsi()->setEnabled(false);
    bibStorno()->setEnabled(false);
    {
        // Opening the new unit makes its tables: seconds in which the buttons are grey.
        ShowProgress(true, false, kZakladamTabulky);
        const WaitCursor wait;
        TFirmyProvider &provider = FirmyProvider();
        const bool open = provider.SwitchFirmaByIdMsg(m_lastId, true);
        // Once the new unit is open the old one is forgotten.
        if (open)
            m_closedId = 0;
        else
            ReopenClosedUnit(); // the new unit is made, but the user goes on in the old one
        // Further setup depends on how the unit was made: an empty one gets its settings
        // initialised, and one from the example takes its identity from the sample configuration.
        // Joined units and those made from lists need neither.
        if (open && m_made == TMade::Empty) {
            provider.InicializujNastaveni();
        } else if (open && m_made == TMade::Example) {
            TBoFirma firma(&SystemApp().DbFirma());
            firma.SetID(m_lastId);
            // The record is loaded first, so the sample changes just its own fields and saving
            // keeps the rest.
            if (firma.Load()) {
                firma.LoadFromSampleCfg();
                try {
                    firma.Save();
                } catch (const std::exception &e) {
                    // The unit is made and open; only its identity from the sample is missing.
                    qCWarning(lcForms)
                        << "the sample identity of the unit was not saved:" << firma.Oznaceni << MessageOf(e);
                    MsgError(
                        QString(),
                        QStringLiteral("Registraci %1 nelze uložit.\n%2").arg(firma.Oznaceni, MessageOf(e)));
                }
            }
        }
        TdmG *dmG = GlobalDataModule();
        // When this is the only unit, the main window gets its default layout. The cast gives null
        // if the host is another class, and the step is then left out.
        if (dmG && dmG->PocetFirem() == 1)
            if (auto *main = dynamic_cast<TfmMain *>(&FormsHost())) {
                const TUserSettings &settings = main->Settings();
                // The current value is passed back for the first tool bar, which keeps it as it
                // is, while the other two are switched on.
                main->Settings().SetToolBarsVisible(settings.TbFunkceVisible(), true, true);
                main->VychoziPolohaLisit();
            }
        ShowProgress(false, false);
    }
    // Copied to a local because no member is touched once CloseWizard has run.
    const bool joined = m_made == TMade::Joined;
    CloseWizard(mrOk);
    // The settings are shown for a unit just made; a joined one already has its own.
    if (!joined)
        FirmyProvider().ZobrazNastaveniFirmy();
}
