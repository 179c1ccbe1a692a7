/*
 * Puts the chart of accounts of dmL into a data window with its own menu commands, and runs the
 * modal dialog that re-posts one account to another. The window and its commands share the chart
 * table's current record: a command reads its Ucet field and passes it on to the dialog, the
 * correspondences list or the outside program. The tracked period is read from the unit's record
 * and written to a status panel again whenever the unit, the settings or the active window change.
 * SetupDesign must run before anything touches the widgets or menu items, and the hub hooks set in
 * FormCreate are taken off in FormDestroy.
 */
#include "registers/FormLRozvrh.h"

#include "forms/FormsHost.h"
#include "forms/FormsProviders.h"
#include "forms/GlobalRegisters.h"
#include "forms/OneCallDialog.h"
#include "forms/RecordList.h"
#include "forms/StartUpForms.h"
#include "lib/AskValue.h"
#include "lib/FDBGrid.h"
#include "lib/FTable.h"
#include "lib/MessageBoxes.h"
#include "lib/SqlTexts.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/TDateTime.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/ui/ControlEvents.h"
#include "registers/AgendaServices.h"
#include "registers/ChartOutlines.h"
#include "registers/DmL.h"
#include "registers/FormLRegistr.h"
#include "registers/LFormulare.h"
#include "registers/Preuctovani.h"
#include "registers/RegistersProviders.h"
#include "system/AccessRights.h"
#include "system/DataModules.h"
#include "system/DmG.h"
#include "system/HelpTopics.h"
#include "system/NotifyEvents.h"
#include "system/OlderInstallations.h"
#include "system/PrgParam.h"
#include "system/ProgramVariant.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/WindowNames.h"

#include "ui_LPreuctovani.h"
#include "ui_LRozvrh.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStatusBar>

namespace {

// Adding and removing the hooks both use this one mask, so what FormDestroy removes matches what
// FormCreate added.
constexpr unsigned kRozvrhHub = nh::FirstFour;
// The help page on the accounts of the chart of 2002 and the old ones.
constexpr int kNapovedaUctyOsnovy2002 = 20502070;

// The number of days is turned into a plain date first, so a time of day in the fraction never
// reaches the panel.
QString DatumText(double datum) {
    return TDateTime(datum).toDate().toString(FormatSettings::ShortDateFormat.toString());
}

// Whether the account is in the chart; the chart's current record stays where it is.
bool UcetVRozvrhu(const QString &ucet) {
    // An empty code, no data module or a closed chart all count as not found, which keeps the
    // dialog's OK disabled instead of failing while the user types.
    TdmL *l = dmL();
    if (ucet.isEmpty() || !l || !l->taRozvrh->Active())
        return false;
    const QVariant found = l->taRozvrh->Lookup(QStringLiteral("Ucet"), ucet, QStringLiteral("Ucet"));
    // A lookup without a match may come back as an invalid or as a null variant, so both are
    // tested.
    return found.isValid() && !found.isNull();
}

} // namespace

// The tests run from both ends open to both ends set, so each later line can rely on the earlier
// ones. For example (0, 0) gives the unlimited text, (36526, 0) gives "od " with that day's date,
// and (0, 36526) gives "do " with it.
QString TextSledovanehoObdobi(double od, double doo) {
    if (od <= 0 && doo <= 0)
        return QStringLiteral("za neomezené období");
    if (doo <= 0)
        return QStringLiteral("od ") + DatumText(od);
    if (od <= 0)
        return QStringLiteral("do ") + DatumText(doo);
    return DatumText(od) + QStringLiteral(" - ") + DatumText(doo);
}

// ---- the re-posting dialog --------------------------------------------------------------------

TfmLPreuctovani::TfmLPreuctovani(QWidget *parent)
    : TfmAbs(parent), m_ui(std::make_unique<Ui::fmLPreuctovani>()) {
    // The maximize button is masked out after the dialog flags are added, so it is gone whatever
    // the window had before.
    setWindowFlags((windowFlags() | Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) &
                   ~Qt::WindowMaximizeButtonHint);
    setObjectName(QStringLiteral("fmLPreuctovani"));
}

// Defined here because unique_ptr needs the complete Ui class to delete it, and the header only
// declares that class forward.
TfmLPreuctovani::~TfmLPreuctovani() = default;

QLineEdit *TfmLPreuctovani::edZUctu() const {
    return m_ui->edZUctu;
}
QLineEdit *TfmLPreuctovani::edNaUcet() const {
    return m_ui->edNaUcet;
}
QPushButton *TfmLPreuctovani::btOK() const {
    return m_ui->btOK;
}
QLabel *TfmLPreuctovani::laPrubeh() const {
    return m_ui->laPrubeh;
}
QProgressBar *TfmLPreuctovani::pbPrubeh() const {
    return m_ui->pbPrubeh;
}

// The accessors above return pointers that setupUi fills in, so they are usable only once this has
// run.
void TfmLPreuctovani::SetupDesign() {
    m_ui->setupUi(this);
    // The size is frozen after setupUi, because only then does it hold the size from the design.
    setFixedSize(size());
    m_ui->laPrubeh->hide();
    m_ui->pbPrubeh->hide();
    connect(m_ui->edZUctu, &QLineEdit::textChanged, this, [this] { UpdateOK(); });
    connect(m_ui->edNaUcet, &QLineEdit::textChanged, this, [this] { UpdateOK(); });
    connect(m_ui->btOK, &QPushButton::clicked, this, [this] {
        bool ok = false;
        // An exception in btOKClick ends inside the guard with ok still false, so the modal result
        // is set, and the dialog closed, only after a re-posting that finished.
        RunGuarded([&] { ok = btOKClick(); });
        if (ok)
            SetModalResult(mrOk);
    });
    connect(m_ui->btStorno, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    m_ui->edNaUcet->installEventFilter(this);
    UpdateOK();
}

void TfmLPreuctovani::UpdateOK() {
    // The texts are looked up exactly as typed, at every change of either box.
    m_ui->btOK->setEnabled(UcetVRozvrhu(m_ui->edZUctu->text()) && UcetVRozvrhu(m_ui->edNaUcet->text()));
}

bool TfmLPreuctovani::eventFilter(QObject *watched, QEvent *event) {
    // Enter in the target account only moves the focus to OK. The key is consumed here, so the
    // same press cannot also confirm the dialog; a second one is needed to start the re-posting.
    if (watched == m_ui->edNaUcet && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_ui->btOK->setFocus();
            return true;
        }
    }
    return TfmAbs::eventFilter(watched, event);
}

bool TfmLPreuctovani::btOKClick() {
    // The accounts are looked up again because the chart may have changed since the last
    // keystroke. The button's state then serves as the answer, and the unsaved windows are asked
    // about only when both accounts exist.
    UpdateOK();
    if (!m_ui->btOK->isEnabled() || !CheckNoUnsavedForm())
        return false;
    m_ui->laPrubeh->show();
    // The range is set before the first step so that the bar starts empty; the callback then sets
    // it again from the total it is given.
    m_ui->pbPrubeh->setRange(0, PocetKrokuPreuctovani());
    m_ui->pbPrubeh->setValue(0);
    m_ui->pbPrubeh->show();
    try {
        GlobalniPreuctovani(m_ui->edZUctu->text(), m_ui->edNaUcet->text(), [this](int position, int total) {
            m_ui->pbPrubeh->setRange(0, total);
            m_ui->pbPrubeh->setValue(position);
            // Lets the bar repaint during the long run while holding back mouse and keyboard
            // input, so a second click on OK cannot start another re-posting inside this one.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (...) {
        // The progress is put away and the exception passed on, so the caller's guard reports it
        // and the dialog is ready for another try.
        m_ui->laPrubeh->hide();
        m_ui->pbPrubeh->hide();
        throw;
    }
    return true;
}

bool ZobrazPreuctovani(const QString &zUctu, const QString &naUcet) {
    TfmLPreuctovani *dialog = CreateForm<TfmLPreuctovani>();
    dialog->edZUctu()->setText(zUctu);
    dialog->edNaUcet()->setText(naUcet);
    // Setting a box to the text it already has emits no change signal, as with an empty target
    // account, so the state of OK is worked out explicitly.
    dialog->UpdateOK();
    dialog->edNaUcet()->setFocus();
    // The result is kept before the dialog is released, because the dialog may not be used
    // afterwards.
    const bool ok = dialog->ShowModal() == mrOk;
    ReleaseOneCallDialog(dialog);
    return ok;
}

// ---- the chart window -------------------------------------------------------------------------

TfmLRozvrh::TfmLRozvrh() : m_detail(std::make_unique<Ui::fmLRozvrh>()) {
    setObjectName(QStringLiteral("fmLRozvrh"));
    setWindowTitle(QStringLiteral("Účtový rozvrh"));
}

TfmLRozvrh::~TfmLRozvrh() = default;

void TfmLRozvrh::InitEntity() {
    SetEntity(EntityTree().FindById(EntitaUctovyRozvrh));
}

// The texts are UTF-8 and the action belongs to the window. Items appear in the menu in the order
// of the calls, and every click runs under the guard, so a failing command does not throw through
// Qt's signal handling.
QAction *TfmLRozvrh::NovaPolozka(const char *name, const char *text, const char *hint,
                                 void (TfmLRozvrh::*click)()) {
    auto *action = new QAction(QString::fromUtf8(text), this);
    action->setObjectName(QLatin1String(name));
    action->setStatusTip(QString::fromUtf8(hint));
    action->setToolTip(action->statusTip());
    // A null handler is allowed and leaves the item without any effect when it is triggered.
    if (click)
        connect(action, &QAction::triggered, this, [this, click] { RunGuarded([&] { (this->*click)(); }); });
    pmEditor()->addAction(action);
    return action;
}

void TfmLRozvrh::SetupDesign() {
    // The base goes first, since the status bar and the record menu used below come from it.
    TfmAbsDb::SetupDesign();
    resize(760, 520);
    SetSplitToDetail();
    m_paObdobi = new QLabel(this);
    m_paObdobi->setObjectName(QStringLiteral("paSledovaneObdobi"));
    m_paObdobi->setToolTip(QStringLiteral(
        "Sledované období - můžete změnit nyní poklepáním myší (nebo v Nastavení firmy Ctrl+E)"));
    m_paObdobi->setFrameShape(QFrame::StyledPanel);
    m_paObdobi->setMinimumWidth(150);
    StatusBar1()->addPermanentWidget(m_paObdobi);
    // The label and status panel 2 are both watched, so a double click on either opens the period
    // dialog through eventFilter.
    m_paObdobi->installEventFilter(this);
    StatusPanel(2)->installEventFilter(this);

    pmEditor()->addSeparator();
    m_miSouvztaznosti = NovaPolozka("miSouvztaznosti", "&Souvztažnosti účtu", "Seznam možných souvztažností",
                                    &TfmLRozvrh::miSouvztaznostiClick);
    m_miPohybyUctu = NovaPolozka("miPohybyUctu", "&Pohyby účtu", "", nullptr);
    m_miSledovaneObdobi =
        NovaPolozka("miSledovaneObdobi", "&Nastavit sledované období",
                    "Otevře dialog pro nastavení sledovaného období", &TfmLRozvrh::miSledovaneObdobiClick);
    m_miPreuctovani = NovaPolozka("miGlobalniPreuctovani", "&Globální přeúčtování",
                                  "Otevře dialog pro přeúčtování mezi dvěma účty v rámci všech agend",
                                  &TfmLRozvrh::miGlobalniPreuctovaniClick);
    m_miMorkan =
        NovaPolozka("miMorkan", "&Otevřít Morkan", "Otevře informace o aktuálním účtu v programu Morkan",
                    &TfmLRozvrh::miMorkanClick);
    m_miDoplnit2002 = NovaPolozka("miDoplnit2002", "&Doplnit nové účty dle osnovy pro rok 2002",
                                  "Doplní účty nově zavedené účtovou osnovou pro rok 2002",
                                  &TfmLRozvrh::miDoplnit2002Click);
}

void TfmLRozvrh::SetupDetail(QWidget *contents) {
    SetupDetailUi(*m_detail, contents);
}

void TfmLRozvrh::FormCreate() {
    TdmL &l = ModulL();
    // The source is added before the base's FormCreate, and the default values are connected after
    // it, as that step works on the window's data controls and grid.
    AddDataSource(l.dsRozvrh);
    TfmAbsDb::FormCreate();
    NapojVychoziHodnoty(this, l.dsRozvrh, &TdmL::VychoziHodnotaUctu);
    FDBGrid1()->SetColumns({"Ucet", "Nazev", "TypUctu", "CaZustatek", "ObratMD"});
    // The hub may be null, in which case the window simply hears no notifications from the table.
    if (TNotifyEvents *hub = l.Hub(l.dsRozvrh))
        hub->AddHooks(this, kRozvrhHub);
    ObnovSledovaneObdobi();
}

void TfmLRozvrh::FormDestroy() {
    // Uses dmL() with a null test because the data module may already be gone when the window is
    // destroyed.
    if (TdmL *l = dmL())
        if (TNotifyEvents *hub = l->Hub(l->dsRozvrh))
            hub->RemoveHooks(this, kRozvrhHub);
    TfmAbsDb::FormDestroy();
}

void TfmLRozvrh::FormActivate() {
    TfmAbsDb::FormActivate();
    // The period may have been changed elsewhere while another window was active.
    ObnovSledovaneObdobi();
}

void TfmLRozvrh::CompanyChanged() {
    TfmAbsDb::CompanyChanged();
    // After CloseForm the method returns at once, so the period is not refreshed in a window that
    // is closing.
    if (!TdmL::JePodvojne()) {
        CloseForm();
        return;
    }
    ObnovSledovaneObdobi();
}

void TfmLRozvrh::SettingsChanged() {
    TfmAbsDb::SettingsChanged();
    ObnovSledovaneObdobi();
}

TfmAbs *TfmLRozvrh::FindAgendaForm(const QString &className, bool open, bool *alreadyOpen,
                                   bool *known) const {
    return NajdiLFormularOkna(className, open, alreadyOpen, known);
}

void TfmLRozvrh::ObnovSledovaneObdobi() {
    // Does nothing until SetupDesign has created the label, so notifications that come earlier are
    // harmless.
    if (!m_paObdobi)
        return;
    double od = 0, doo = 0;
    if (TdmL *l = dmL(); l && l->taFirma->Active() && !l->taFirma->IsEmpty()) {
        TField *fOd = l->taFirma->FieldByName(QStringLiteral("SledovaneObdobiOd"));
        TField *fDo = l->taFirma->FieldByName(QStringLiteral("SledovaneObdobiDo"));
        // A null date becomes 0, which the text function takes as an open end; with no unit open
        // both stay 0 and the panel shows the unlimited period.
        od = fOd->IsNull() ? 0 : double(fOd->AsDateTime());
        doo = fDo->IsNull() ? 0 : double(fDo->AsDateTime());
    }
    m_paObdobi->setText(TextSledovanehoObdobi(od, doo));
    StatusBar1()->update();
}

void TfmLRozvrh::UpdateMenus() {
    TfmAbsDb::UpdateMenus();
    // Visibility and availability are set together, so an item that is not offered cannot be
    // triggered from code or a shortcut either.
    const auto ukaz = [](QAction *a, bool visible) {
        a->setVisible(visible);
        a->setEnabled(visible);
    };
    const bool poplatnik = IsVariantaPoplatnik();
    ukaz(m_miSouvztaznosti, !poplatnik);
    ukaz(m_miSledovaneObdobi, !poplatnik);
    ukaz(m_miPreuctovani, !poplatnik);
    ukaz(m_miMorkan, IsMorkanInstalled());
    ukaz(m_miDoplnit2002, true);
    // Without an action of its own the item stays hidden.
    ukaz(m_miPohybyUctu, false);
}

bool TfmLRozvrh::eventFilter(QObject *watched, QEvent *event) {
    // The null test matters because events can arrive before the label exists. Press and release
    // are consumed as well as the double click, and everything else goes to the base.
    if ((watched == m_paObdobi || watched == StatusPanel(2)) && m_paObdobi) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            RunGuarded([this] { miSledovaneObdobiClick(); });
            return true;
        }
        // A single click here is not the data form's click on its panels.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)
            return true;
    }
    return TfmAbsDb::eventFilter(watched, event);
}

void TfmLRozvrh::miSledovaneObdobiClick() {
    // The dialog may have stored a new period, so the panel is read again whatever the user
    // answered.
    RegistersProviders().Agendy().ShowSledovaneObdobi();
    ObnovSledovaneObdobi();
}

void TfmLRozvrh::miSouvztaznostiClick() {
    TdmL &l = ModulL();
    const QString ucet = l.taRozvrh->FieldByName(QStringLiteral("Ucet"))->AsString();
    auto *g = qobject_cast<TdmG *>(SystemApp().DataModules().dmG());
    if (!g)
        return;
    // Only the table name is put into the text, since a name cannot be a parameter; the account is
    // bound as :Ucet.
    const QString sql =
        QStringLiteral("SELECT Text, UcetMD, UcetD FROM %1 WHERE Ucet = :Ucet").arg(SQLTableName(g->taSouvz));
    QVariantList values;
    // Correspondences are searched by the first three characters, so account 221100 is looked up
    // as 221. The chosen row returns Text, UcetMD and UcetD in the order of the SELECT; the size
    // test protects the reads of values[1] and values[2] below.
    if (!ShowRecordList(QStringLiteral("Souvztažnosti účtu ") + ucet, sql, {ucet.left(3)}, {g->taSouvz},
                        false, values) ||
        values.size() < 3)
        return;
    ZobrazGSouvztaznosti();
    // Locate needs an open table, so it is opened here if showing the register has not done so.
    // Both accounts together pick the row.
    if (!g->taSouvz->Active())
        g->taSouvz->Open();
    g->taSouvz->Locate(QStringLiteral("UcetMD;UcetD"), QVariantList{values[1], values[2]});
}

void TfmLRozvrh::miGlobalniPreuctovaniClick() {
    // The target account is left empty, so the dialog starts with OK disabled until the user
    // enters one from the chart.
    TdmL &l = ModulL();
    ZobrazPreuctovani(l.taRozvrh->FieldByName(QStringLiteral("Ucet"))->AsString());
}

void TfmLRozvrh::miMorkanClick() {
    RunMorkan(ModulL().taRozvrh->FieldByName(QStringLiteral("Ucet"))->AsString());
}

void TfmLRozvrh::miDoplnit2002Click() {
    TdmL &l = ModulL();
    const bool doplneno = DoplnNoveUctyOsnovy2002();
    // The chart is reread even when nothing was added, and before the check for old accounts and
    // the message.
    l.taRozvrh->Refresh();
    HlaseniOsnovy2002(doplneno, MaRozvrhUctyOsnovy2001());
}

// Without old accounts only the result is reported. With them the advice to delete is added, and
// the question about help follows only if program windows are registered.
void TfmLRozvrh::HlaseniOsnovy2002(bool doplneno, bool stareUcty) {
    const QString vysledek =
        doplneno
            ? QStringLiteral(
                  "Do účtového rozvrhu byly doplněny nově zavedené účty z účtové osnovy pro rok 2002.")
            : QStringLiteral("Účtový rozvrh již obsahuje všechny nové účty z účtové osnovy pro rok 2002.");
    if (!stareUcty) {
        MsgInfo(windowTitle(), vysledek);
        return;
    }
    const QString doporuceni = QStringLiteral("Účtový rozvrh obsahuje účty z účtové osnovy platné pro rok "
                                              "2001, doporučujeme je pro účtování období roku "
                                              "2002 smazat, pokud na nich není účtováno.");
    // The offer of the help only where the program has its help.
    if (!FormsProviders().ProgramWindows.Registered()) {
        MsgInfo(windowTitle(), vysledek + QStringLiteral("\r\n") + doporuceni);
        return;
    }
    const QString otazka = vysledek + QStringLiteral("\r\n") + doporuceni +
                           QStringLiteral("\r\n\r\nChcete zobrazit nápovědu s podrobnějšími informacemi?");
    // Both boxes offer Yes and No; the question icon is used when accounts were added, the
    // information box when the chart was already complete.
    const int odpoved = doplneno ? MsgQuestion(windowTitle(), otazka, mb::YESNO | mb::ICONQUESTION)
                                 : MsgInfo(windowTitle(), otazka, mb::YESNO);
    if (odpoved == IDYES)
        OpenHelpContext(SystemApp().PrgParam().GetHelpFile(), kNapovedaUctyOsnovy2002);
}

// Only the creator is stored here; a window is made when the host calls it. The cast gives the
// lambda the base pointer as its return type.
void RegisterLRozvrhForm(TFormsHost &host) {
    host.RegisterAgendaForm(QLatin1String(kOknoLRozvrh),
                            [] { return static_cast<TfmAbs *>(CreateForm<TfmLRozvrh>()); });
}
