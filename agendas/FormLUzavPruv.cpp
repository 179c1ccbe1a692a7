/*
 * Guides the user through a year-end closing: optional maintenance first, then the entry of date,
 * name and folder, then the run. The run copies the open unit into a new one, switches to the
 * copy, carries out the year-end steps there and maintains its data. Most stages work on whichever
 * unit is current, so the order of closing, copying and switching matters. A running flag stops
 * validation and going back meanwhile. A failure while the new unit is made returns to the entry
 * page; a failed year-end leaves a copy marked unfinished, which the user may have deleted.
 */
#include "agendas/FormLUzavPruv.h"

#include "agendas/KancelarUzaverka.h"
#include "agendas/RocniUzaverka.h"
#include "forms/CurrentFirma.h"
#include "forms/FirmyProvider.h"
#include "forms/FormColors.h"
#include "forms/FormMain.h"
#include "forms/FormsHost.h"
#include "forms/FormsProviders.h"
#include "forms/GlobalRegisters.h"
#include "lib/DataSetUtils.h"
#include "lib/DateCompletion.h"
#include "lib/FTable.h"
#include "lib/FilePaths.h"
#include "lib/FileUtils.h"
#include "lib/MessageBoxes.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/TTable.h"
#include "platform/ui/ControlEvents.h"
#include "registers/DmL.h"
#include "system/AccessRights.h"
#include "system/DmG.h"
#include "system/Firmy.h"
#include "system/PrgParam.h"
#include "system/ProgramVariant.h"
#include "system/SystemApp.h"

#include "ui_FormLUzavPruv.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>

#include <optional>
#include <vector>

namespace {

const QString kNepodariloSe =
    QStringLiteral("Nepodařilo se vytvořit novou firmu. Uzávěrka nebyla provedena.");
const QString kUdrzbaAditivnich = QStringLiteral("Údržba aditivních změn");
const QString kUdrzbaDat = QStringLiteral("Údržba dat");

QString DatumText(const QDate &datum) {
    return datum.toString(FormatSettings::ShortDateFormat);
}

// The tables of a unit's data folder, each opened alone while the copy is taken, so that no
// other station writes into the files being copied; the first refusal raises with the engine's
// words.
class TVyhradneTabulky {
public:
    // If one table cannot be opened, the exception leaves the constructor and the tables already
    // in the vector are destroyed with it, so no partial hold remains.
    explicit TVyhradneTabulky(const QString &slozka) {
        QStringList soubory;
        FindFilesByMask(slozka, QStringLiteral("*.db"), true, soubory);
        for (const QString &soubor : std::as_const(soubory)) {
            auto tabulka = std::make_unique<TTable>();
            tabulka->SetTableName(soubor);
            // Set before Open, since it is the opening that takes the table exclusively.
            tabulka->SetExclusive(true);
            tabulka->Open();
            m_tabulky.push_back(std::move(tabulka));
        }
    }

private:
    std::vector<std::unique_ptr<TTable>> m_tabulky;
};

} // namespace

TfmLUzavPruv *fmLUzavPruv() {
    return OpenForm<TfmLUzavPruv>();
}

// Returns true when a window was already open and has been brought up, false when a new one was
// created.
bool ZobrazLUzavPruv() {
    const WaitCursor wait;
    if (TfmLUzavPruv *open = fmLUzavPruv()) {
        open->ShowExisting();
        return true;
    }
    CreateForm<TfmLUzavPruv>();
    return false;
}

void RegisterLUzavPruvForm(TFormsHost &host) {
    host.RegisterAgendaForm(QLatin1String(kOknoLUzavPruv),
                            [] { return static_cast<TfmAbs *>(CreateForm<TfmLUzavPruv>()); });
}

TfmLUzavPruv::TfmLUzavPruv()
    : m_ui(std::make_unique<Ui::fmLUzavPruv>()),
      m_firmy(std::make_unique<TBoFirmy>(&SystemApp().DbFirma(), &SystemApp().DbFirmy())) {
    setObjectName(QStringLiteral("fmLUzavPruv"));
    setWindowTitle(QStringLiteral("Průvodce datovou uzávěrkou"));
    setProperty("helpTopic", HelpTopic);
}

TfmLUzavPruv::~TfmLUzavPruv() = default;

// ---- defaults ------------------------------------------------------------------------------------

QDate TfmLUzavPruv::VychoziDatumDo(TDateTime datumOtevreni, const QDate &dnes) {
    // The default is the last day of the year in which the books were opened. Books opened on
    // 1.1.2023 give 31.12.2023; with no opening date and today in March 2024, last year is taken
    // and the result is the same.
    const int rok = double(datumOtevreni) > 0 ? datumOtevreni.toDate().year() : dnes.year() - 1;
    return QDate(rok, 12, 31);
}

// Moves the year at the end of the designation on by one, or adds it after a space. For 2023,
// "Firma 2023" becomes "Firma 2024" and plain "Firma" becomes "Firma 2024" too.
QString TfmLUzavPruv::VychoziNazev(const QString &oznaceni, int rokUzaverky) {
    const QString rok = QString::number(rokUzaverky);
    const QString zaklad =
        oznaceni.endsWith(rok) ? oznaceni.left(oznaceni.size() - rok.size()) : oznaceni + QLatin1Char(' ');
    return zaklad + QString::number(rokUzaverky + 1);
}

// ---- creation ------------------------------------------------------------------------------------

void TfmLUzavPruv::InitEntity() {
    SetEntity(EntityTree().FindById(Entita));
}

void TfmLUzavPruv::SetupDesign() {
    TfmAbsMdiPruv::SetupDesign();
    auto *stranky = new QWidget(paMain());
    m_ui->setupUi(stranky);
    paMain()->layout()->addWidget(stranky);
    resize(640, 380);
    Ui::fmLUzavPruv &ui = *m_ui;
    // textEdited comes from the user's typing and not from setText, so NastavVychozi has to call
    // NazevZmenen itself after filling the name.
    connect(ui.feNazevFirmy, &QLineEdit::textEdited, this, [this] { NazevZmenen(); });
    connect(ui.feNazevSlozky, &QLineEdit::textChanged, this, [this] { Overeni(); });
    connect(ui.feDoklRadaForIntDoklPS, &QLineEdit::textChanged, this, [this] { Overeni(); });
    connect(ui.ckNazevSlozky, &QCheckBox::toggled, this, [this] { SlozkaPrepnuta(); });
    connect(ui.feDatumDo, &QLineEdit::editingFinished, this, [this] { DatumOpustil(); });
    connect(ui.feDatumDo, &QLineEdit::textChanged, this, [this] { Overeni(); });
    connect(ui.btPreviewUO, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { btPreviewUOClick(); }); });
}

void TfmLUzavPruv::FormCreate() {
    TfmAbsMdiPruv::FormCreate();
    Start();
}

bool TfmLUzavPruv::JePodvojne() const {
    return TdmL::JePodvojne();
}

bool TfmLUzavPruv::JeDomacnost() const {
    return TdmL::JeDomacnost();
}

void TfmLUzavPruv::Start() {
    Ui::fmLUzavPruv &ui = *m_ui;
    const bool domacnost = JeDomacnost();
    ui.laPopisStr1DU->setVisible(domacnost);
    ui.laPopisStr1JUPU->setVisible(!domacnost);
    if (domacnost) {
        ui.laPopisStr2->setText(
            QStringLiteral(
                "Zadejte datum konce uzavíraného období (zpravidla konec roku). Dále název\npro nově "
                "zavedenou %1, ve které se provede uzávěrka dat a v níž budete\nnadále zpracovávat "
                "účetnictví aktuálního období.")
                .arg(NazevUJ(4)));
        ui.laNazevFirmy->setText(QStringLiteral("&Název pro %1 s daty nového období").arg(NazevUJ(1)));
    }
    SetPageIndex(pgUvod);
    SetLastPageIndex(pgUzaverka);
    // No page has been shown yet. ShowPage compares this value with the entry page to tell
    // arriving forwards from coming back.
    m_predchoziStrana = -1;
    ShowPage();
    UpdateWizardButtons();
}

// ---- pages ---------------------------------------------------------------------------------------

void TfmLUzavPruv::SetFinishCaption(bool last) {
    bibDalsi()->setText(last ? QStringLiteral("Z&avřít") : QStringLiteral("&Další >>"));
}

void TfmLUzavPruv::UpdateWizardButtons() {
    const int strana = PageIndex();
    SetFinishCaption(strana == LastPageIndex());
    bibStorno()->setVisible(strana < LastPageIndex());
    bibZpet()->setVisible(strana == pgZadani);
    bibZpet()->setEnabled(strana == pgZadani);
    if (strana == pgUvod) {
        bibDalsi()->setEnabled(true);
        bibDalsi()->setDefault(true);
    } else if (strana == pgZadani) {
        // On the page whose Next starts the closing, the button is not the default, and Overeni
        // decides whether it is enabled.
        bibDalsi()->setDefault(false);
        Overeni();
    }
}

void TfmLUzavPruv::ShowPage() {
    Ui::fmLUzavPruv &ui = *m_ui;
    const int strana = PageIndex();
    ui.pcStranky->setCurrentIndex(strana);
    if (strana == pgZadani) {
        // Arriving from the introduction fills in everything. Coming back from the closing page
        // keeps the typed name and folder and sets the date alone to its default again.
        NastavVychozi(m_predchoziStrana < pgZadani);
        const bool podvojne = JePodvojne();
        ui.laDoklRadaForIntDoklPS->setVisible(podvojne);
        ui.feDoklRadaForIntDoklPS->setVisible(podvojne);
        Overeni();
        ui.feDatumDo->setFocus();
    }
    // Stored last, because the comparison above needs the page shown before this one.
    m_predchoziStrana = strana;
}

void TfmLUzavPruv::NastavVychozi(bool nazevISlozka) {
    Ui::fmLUzavPruv &ui = *m_ui;
    const TBoFirma *firma = CurrentFirma();
    const QDate datumDo =
        VychoziDatumDo(firma ? firma->DatumOtevUcetKnih : TDateTime(0), TDateTime::today().toDate());
    {
        // Blocked so that Overeni does not run while name and folder are still unfilled; ShowPage
        // validates once the page is complete.
        const QSignalBlocker blok(ui.feDatumDo);
        ui.feDatumDo->setText(DatumText(datumDo));
    }
    if (!nazevISlozka)
        return;
    ui.feNazevFirmy->setText(VychoziNazev(firma ? firma->Oznaceni : QString(), datumDo.year()));
    {
        // Unticking would run SlozkaPrepnuta through its signal; NazevZmenen below does that once,
        // with the new name in place.
        const QSignalBlocker blok(ui.ckNazevSlozky);
        ui.ckNazevSlozky->setChecked(false);
    }
    NazevZmenen();
}

void TfmLUzavPruv::NazevZmenen() {
    // The folder follows the designation unless it is another one.
    SlozkaPrepnuta();
}

// While the box is unticked the folder is derived from the name, with characters unfit for a file
// name escaped, and the field is read-only. Ticking it unlocks the field and keeps the text as the
// starting point.
void TfmLUzavPruv::SlozkaPrepnuta() {
    Ui::fmLUzavPruv &ui = *m_ui;
    const bool jina = ui.ckNazevSlozky->isChecked();
    if (!jina) {
        // The folder's own signal would validate too early; Overeni runs once at the end of this
        // method.
        const QSignalBlocker blok(ui.feNazevSlozky);
        ui.feNazevSlozky->setText(EscapeFileNameChars(ui.feNazevFirmy->text()));
    }
    ui.feNazevSlozky->setReadOnly(!jina);
    QPalette paleta = ui.feNazevSlozky->palette();
    paleta.setColor(QPalette::Base, palette().color(jina ? QPalette::Base : QPalette::Button));
    ui.feNazevSlozky->setPalette(paleta);
    Overeni();
}

// Empty or unreadable text gives an invalid date and no exception, since Overeni asks while the
// user is still typing.
QDate TfmLUzavPruv::DatumDo() const {
    try {
        const QVariant datum = StrToDateVar(m_ui->feDatumDo->text(), TDateTime::today());
        return datum.isNull() ? QDate() : datum.toDate();
    } catch (const std::exception &) {
        return QDate();
    }
}

// Leaving the field rewrites the date in the short date format. Text that is not a date stays as
// typed, and Next stays disabled.
void TfmLUzavPruv::DatumOpustil() {
    const QDate datum = DatumDo();
    if (datum.isValid())
        m_ui->feDatumDo->setText(DatumText(datum));
}

// Without the register module the series counts as missing, which holds back Next in a
// double-entry unit.
bool TfmLUzavPruv::RadaPSPlati() const {
    TdmL *l = dmL();
    return l && l->JeRadaInterniho(m_ui->feDoklRadaForIntDoklPS->text().trimmed());
}

// A temporary unit object carries the typed folder, so that the unit's own folder check can be
// used on it before anything is registered.
bool TfmLUzavPruv::SlozkaPlati() const {
    TBoFirma zkouska(&SystemApp().DbFirma());
    zkouska.Adresar = m_ui->feNazevSlozky->text();
    // The copy must never land in the folder it is taken from: the year-end would then cut the
    // old unit's own data.
    const TBoFirma *stara = CurrentFirma();
    // The comparison ignores case because "Data2023" and "DATA2023" are one folder on Windows.
    return zkouska.HasValidAdresar() &&
           !(stara && stara->Adresar.compare(zkouska.Adresar, Qt::CaseInsensitive) == 0);
}

// True for whatever reason OznaceniRefusal gives, as the test is merely whether a refusal text
// came back.
bool TfmLUzavPruv::NazevExistuje() {
    return !TBoFirma(&SystemApp().DbFirma()).OznaceniRefusal(m_ui->feNazevFirmy->text().trimmed()).isEmpty();
}

void TfmLUzavPruv::Overeni() {
    // During the run the button belongs to Uzaverka; validating then could enable it halfway
    // through.
    if (PageIndex() != pgZadani || m_bezi)
        return;
    Ui::fmLUzavPruv &ui = *m_ui;
    const bool existuje = NazevExistuje();
    ui.laFirmaExist->setVisible(existuje);
    const bool radaChybi = JePodvojne() && !RadaPSPlati();
    ui.laDoklRadaForPSNoExist->setVisible(radaChybi);
    bibDalsi()->setEnabled(!ui.feNazevFirmy->text().trimmed().isEmpty() && !existuje && !radaChybi &&
                           SlozkaPlati() && DatumDo().isValid());
}

// ---- moving --------------------------------------------------------------------------------------

bool TfmLUzavPruv::WizardNext() {
    // Only an open unit can be closed.
    if (PageIndex() < pgUzaverka && !TdmL::JeFirmaOtevrena())
        return false;
    switch (PageIndex()) {
    case pgUvod:
        // Data windows and report previews are closed first, as they may hold open the tables the
        // maintenance works on.
        if (m_ui->fcbProvestUdrzbuPredUzaverkou->isChecked()) {
            if (TfmMain *main = TfmMain::Instance())
                main->ZavriDatoveFormulare();
            FormsProviders().Reports().CloseAllPreviews();
            if (TBoFirma *firma = CurrentFirma())
                firma->UdrzbaDat(0, mapToGlobal(Image1()->pos()).x(), mapToGlobal(Image1()->pos()).y());
        }
        return TfmAbsMdiPruv::WizardNext();
    case pgZadani:
        // The button's state holds the last result of Overeni, so it is tested here too, for a
        // step that does not come from a click.
        if (!bibDalsi()->isEnabled())
            return false;
        // Page and buttons are switched before the run, because Uzaverka works inside this call
        // and then sets the buttons its own way. If the run fails early it has already gone back
        // to the entry page when it returns.
        SetPageIndex(pgUzaverka);
        ShowPage();
        UpdateWizardButtons();
        Uzaverka();
        return true;
    default:
        Ukonci(true);
        return false;
    }
}

// The run processes events between steps, so a request to go back can arrive in the middle of it.
bool TfmLUzavPruv::WizardBack() {
    if (m_bezi)
        return false;
    return TfmAbsMdiPruv::WizardBack();
}

// m_bezi must be false before this is called. Otherwise Overeni returns at once and Next stays
// disabled, as Uzaverka left it.
void TfmLUzavPruv::NavratNaZadani() {
    SetPageIndex(pgZadani);
    ShowPage();
    UpdateWizardButtons();
}

void TfmLUzavPruv::btPreviewUOClick() {
    FormsProviders().Reports().OpenReportManager(QStringLiteral("UcetniUzaverka"));
}

// ---- the checklist -------------------------------------------------------------------------------

QListWidgetItem *TfmLUzavPruv::PridejKrok(const QString &text) {
    auto *polozka = new QListWidgetItem(text, m_ui->clbSteps);
    // The plain text is kept apart from the shown one, because ZacniKrok adds dots and the copying
    // adds a table name. DokonciKrok restores the text from here.
    polozka->setData(Qt::UserRole, text);
    polozka->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    polozka->setCheckState(Qt::Unchecked);
    return polozka;
}

void TfmLUzavPruv::ZacniKrok(int i) {
    QListWidgetItem *polozka = m_ui->clbSteps->item(i);
    QFont pismo = polozka->font();
    pismo.setBold(true);
    polozka->setFont(pismo);
    polozka->setText(polozka->data(Qt::UserRole).toString() + QStringLiteral(" ..."));
    m_ui->clbSteps->scrollToItem(polozka);
    // The closing runs in the window's own thread, so the list is repainted only when events are
    // processed.
    QCoreApplication::processEvents();
}

void TfmLUzavPruv::DokonciKrok(int i) {
    QListWidgetItem *polozka = m_ui->clbSteps->item(i);
    QFont pismo = polozka->font();
    pismo.setBold(false);
    polozka->setFont(pismo);
    polozka->setText(polozka->data(Qt::UserRole).toString());
    polozka->setCheckState(Qt::Checked);
    QCoreApplication::processEvents();
}

// Runs the work directly; whatever it throws passes on to the caller.
void TfmLUzavPruv::ProvedKrok(const QString &, const std::function<void()> &prace) {
    prace();
}

// ---- the closing ---------------------------------------------------------------------------------

void TfmLUzavPruv::Uzaverka() {
    Ui::fmLUzavPruv &ui = *m_ui;
    SetFinishCaption(false);
    bibDalsi()->setText(QStringLiteral("&Dokončit"));
    bibDalsi()->setEnabled(false);
    bibZpet()->setVisible(false);
    bibStorno()->setVisible(false);
    ui.laDokonceno->hide();
    ui.laUzavreniDone->hide();
    ui.btPreviewUO->hide();
    ui.clbSteps->clear();
    // Both flags stay set this way for the whole run, and konec turns them back however the method
    // ends.
    m_lzeZavrit = false;
    m_bezi = true;
    struct TKonecBehu {
        TfmLUzavPruv &w;
        // Runs on each return and on an exception, so a run cut short does not leave the window
        // marked as busy.
        ~TKonecBehu() {
            w.m_lzeZavrit = true;
            w.m_bezi = false;
        }
    } konec{*this};

    // 1. The designation may have been taken meanwhile.
    if (NazevExistuje()) {
        // Cleared by hand ahead of the guard, because the return to the entry page validates it
        // and Overeni does nothing while the flag is set.
        m_bezi = false;
        NavratNaZadani();
        ui.laFirmaExist->show();
        return;
    }
    // 2. The checklist.
    const bool podvojne = JePodvojne();
    // Row 0 is the new unit, the year-end steps follow and maintenance comes last. With ten steps
    // the rows run from 0 to 11: step 0 is row 1 and maintenance is row 11.
    PridejKrok(QStringLiteral("Zavedení nové %1, příprava dat").arg(NazevUJ(2)));
    // The steps are merely listed here, so an empty date will do. This happens while the old unit
    // is open, whose kind of books goes into the input.
    for (const QString &krok : TRocniUzaverka(VstupUzaverky(TDateTime())).Kroky())
        PridejKrok(krok);
    PridejKrok(kUdrzbaDat);
    QCoreApplication::processEvents();

    // Without the office module the trips and readings would stay uncarried.
    if (!UzaverkaKancelareProvider().Dostupny()) {
        m_bezi = false;
        NavratNaZadani();
        return;
    }
    // Read once, so that the copy's mark, the year-end and the opening of the new period rest on
    // the same date.
    const TDateTime x = TDateTime::fromDate(DatumDo());
    // 3. The new unit.
    ZacniKrok(0);
    // NovaFirma sets this when the user refuses to overwrite a folder that holds data and wants to
    // name another one.
    m_jinaSlozka = false;
    if (!NovaFirma(x)) {
        m_bezi = false;
        NavratNaZadani();
        // Ticking the box unlocks the folder field through SlozkaPrepnuta; otherwise the focus
        // would land in a read-only field.
        if (m_jinaSlozka) {
            // Another folder is typed where the closing stopped.
            ui.ckNazevSlozky->setChecked(true);
            ui.feNazevSlozky->setFocus();
            ui.feNazevSlozky->selectAll();
        }
        return;
    }
    DokonciKrok(0);
    // 4. The year-end in the new unit.
    if (!RocniUzaverka(x)) {
        // The copy stays current (unless the user went back): the wizard is ended by closing it.
        return;
    }
    // 5. The maintenance of the new unit.
    const int posledni = ui.clbSteps->count() - 1;
    ZacniKrok(posledni);
    bool udrzbaOk = false;
    if (TBoFirma *firma = CurrentFirma())
        udrzbaOk = firma->UdrzbaDat(0, mapToGlobal(Image1()->pos()).x(), mapToGlobal(Image1()->pos()).y());
    // The row is ticked even if the maintenance did not finish; the warning below tells the user
    // about that.
    DokonciKrok(posledni);
    // The closing ended whole: the copy is no longer marked unfinished.
    if (TBoFirma *nova = CurrentFirma(); nova && nova->ID() == m_novaId) {
        // The mark goes even after unfinished maintenance, since the year-end itself is complete.
        // The test of the ID makes sure it is taken from the copy this run made.
        nova->OdeberZnacku(m_znacka);
        try {
            nova->Save();
        } catch (const std::exception &e) {
            MsgError(windowTitle(),
                     QStringLiteral("Registraci %1 nelze uložit.\n%2").arg(nova->Oznaceni, MessageOf(e)));
        }
    }
    if (!udrzbaOk)
        MsgWarning(windowTitle(),
                   QStringLiteral("Uzávěrka byla provedena, údržba dat nebyla dokončena. Spusťte "
                                  "údržbu dat znovu."));
    ui.laDokonceno->show();
    ui.laUzavreniDone->show();
    ui.btPreviewUO->setVisible(podvojne);
    // The button now reads "Dokončit", and WizardNext ends the wizard from this page.
    bibDalsi()->setEnabled(true);
}

bool TfmLUzavPruv::NovaFirma(TDateTime x) {
    Ui::fmLUzavPruv &ui = *m_ui;
    const TBoFirma *stara = CurrentFirma();
    if (!stara)
        return false;
    // Everything needed from the old unit is copied out here, because the unit is closed further
    // down and the pointer must not be used after that.
    m_staraId = stara->ID();
    m_staraOznaceni = stara->Oznaceni;
    const QString nazev = stara->Nazev;
    const QString typ = stara->TypOrganizace;
    const bool sitova = stara->SitovaData;
    const QString slozkaDat = stara->GetDataDir();
    const QString oznaceni = ui.feNazevFirmy->text().trimmed();
    const QString slozka = ui.feNazevSlozky->text();
    // The copy is made from the unit's folder by its path: one that is no longer the unit's
    // (renamed, deleted, replaced, a link) would give an empty or a foreign new unit.
    if (const auto *g = qobject_cast<TdmG *>(SystemApp().DataModules().dmG())) {
        const QString nedostupna = g->NedostupnaSlozkaFirmy();
        if (!nedostupna.isEmpty()) {
            MsgError(windowTitle(),
                     TdmG::NedostupnaDataZprava(m_staraOznaceni, nedostupna) + u'\n' + kNepodariloSe);
            return false;
        }
    }
    // The copy's folders: never another unit's, and a folder holding data only overwritten.
    {
        // Carries the intended folder for the checks below; the real registration is made later by
        // NovaFirmaPodleJineId.
        TBoFirma kopie(&SystemApp().DbFirma());
        kopie.Adresar = slozka;
        kopie.SitovaData = sitova;
        QString obsazena;
        if (const auto jina = kopie.JinaFirmaVeSlozkach(&obsazena)) {
            MsgError(windowTitle(),
                     TBoFirma::SlozkaJineFirmyMessage(obsazena, *jina) + u'\n' + kNepodariloSe);
            return false;
        }
        const int odpoved = kopie.AskReplaceFolders();
        if (odpoved != IDYES) {
            // Yes goes on and overwrites. No returns to the entry page with the folder field
            // opened for another name, and any other answer returns there without opening it.
            m_jinaSlozka = odpoved == IDNO;
            return false;
        }
    }
    const WaitCursor wait;
    if (TfmMain *main = TfmMain::Instance())
        main->ZavriDatoveFormulare();
    // The unit is closed before the copy, so that its tables can be held alone while copied.
    FirmyProvider().CloseFirma();
    // Stays below 1 when the copying raises, so an exception and a refusal end in the same branch
    // below.
    qint32 id = -1;
    QString msg;
    try {
        // Lives to the end of the try block, so the tables are free again before any unit is
        // opened below.
        const TVyhradneTabulky drzene(slozkaDat);
        // The table being made shows beside the first item; nothing can stop the copy halfway.
        QListWidgetItem *polozka = ui.clbSteps->item(0);
        const TFirmaProgress prubeh = [polozka](int, int, const QString &tabulka, int) {
            if (polozka && !tabulka.isEmpty())
                polozka->setText(polozka->data(Qt::UserRole).toString() + QStringLiteral(" ... ") + tabulka);
            // Repaints the progress but leaves clicks and keys waiting, so nothing the user does
            // runs in the middle of the copying.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            return true;
        };
        // Registered marked unfinished: a closing cut short anywhere (a kill, a power loss) leaves
        // a copy that says so; the mark goes when the closing ends whole.
        m_znacka = TBoFirma::NeuzavrenaKopieZnacka(x.toDate());
        id = m_firmy->NovaFirmaPodleJineId(oznaceni, nazev, false, prubeh, msg, false, nullptr, m_staraId,
                                           sitova, typ, slozka, m_znacka);
    } catch (const Exception &e) {
        msg = e.Message();
    }
    if (id < 1) {
        if (!msg.isEmpty())
            MsgError(windowTitle(), msg);
        // The old unit was closed for the copying, so it is opened again before the failure is
        // reported.
        FirmyProvider().SwitchFirmaByIdMsg(m_staraId, false);
        MsgError(windowTitle(), kNepodariloSe);
        return false;
    }
    // Stored before the switch, so that NeuzavrenaKopie can offer to delete the copy even if it
    // cannot be opened.
    m_novaId = id;
    if (!FirmyProvider().SwitchFirmaByIdMsg(id, true)) {
        FirmyProvider().SwitchFirmaByIdMsg(m_staraId, false);
        MsgError(windowTitle(), kNepodariloSe);
        NeuzavrenaKopie();
        return false;
    }
    return true;
}

// Household and double entry are read from the unit open at the moment: the old one when the
// checklist is built, the copy when the year-end runs.
TRocniUzaverkaVstup TfmLUzavPruv::VstupUzaverky(TDateTime x) const {
    TRocniUzaverkaVstup vstup;
    vstup.Datum = x;
    vstup.RadaPS = m_ui->feDoklRadaForIntDoklPS->text().trimmed();
    vstup.Domacnost = JeDomacnost();
    vstup.Podvojne = JePodvojne();
    return vstup;
}

bool TfmLUzavPruv::RocniUzaverka(TDateTime x) {
    // The checklist's rows of the year-end steps follow its first row, the new unit.
    class TKroky : public TKrokyUzaverky {
    public:
        explicit TKroky(TfmLUzavPruv &w) : m_w(w) {}
        // The year-end counts its steps from 0, while row 0 of the checklist is the new unit,
        // hence the shift by one.
        void ZacniKrok(int krok) override { m_w.ZacniKrok(krok + 1); }
        void ProvedKrok(int krok, const std::function<void()> &prace) override {
            m_w.ProvedKrok(m_w.m_ui->clbSteps->item(krok + 1)->data(Qt::UserRole).toString(), prace);
        }
        void DokonciKrok(int krok) override { m_w.DokonciKrok(krok + 1); }

    private:
        TfmLUzavPruv &m_w;
    } kroky(*this);
    const TProtokolUzaverky protokol = TRocniUzaverka(VstupUzaverky(x)).Proved(kroky);
    const bool hotovo = protokol.Hotovo;
    const QString &chyba = protokol.Chyba;
    if (!hotovo) {
        // Set ahead of the guard in Uzaverka, as the message and the question below come before
        // that guard runs.
        m_lzeZavrit = true;
        const bool nepripraveno = protokol.Nepripraveno;
        MsgError(nepripraveno ? kUdrzbaAditivnich : windowTitle(), chyba);
        NeuzavrenaKopie();
        // Tables that could not be prepared end the wizard through "Dokončit"; a failed step
        // leaves it to be closed.
        bibDalsi()->setEnabled(nepripraveno);
        return false;
    }
    // The new period opens the day after the closing date, for every kind of unit.
    if (TBoFirma *nova = CurrentFirma()) {
        // TDateTime counts in days, so closing on 31.12.2023 opens the new period on 1.1.2024.
        // From that date VychoziDatumDo later offers 31.12.2024 as the next closing date.
        nova->SetDatumOtevUcetKnih(TDateTime(double(x) + 1));
        try {
            // A failed save is reported and the run goes on to the maintenance, because the
            // year-end steps are already done.
            nova->Save();
        } catch (const std::exception &e) {
            MsgError(windowTitle(),
                     QStringLiteral("Registraci %1 nelze uložit.\n%2").arg(nova->Oznaceni, MessageOf(e)));
        }
    }
    return true;
}

// Offers to go back to the old unit and delete the copy. Anything but Yes leaves the copy
// registered and the current unit unchanged.
void TfmLUzavPruv::NeuzavrenaKopie() {
    // The copy was registered marked unfinished; the mark stays.
    if (m_novaId < 1)
        return;
    if (MsgQuestion(windowTitle(),
                    QStringLiteral("Vrátit se do %1 a neuzavřenou kopii smazat?").arg(m_staraOznaceni),
                    mb::YESNO) != IDYES)
        return;
    const TBoFirma *otevrena = CurrentFirma();
    // After a failed switch the old unit may already be open again. After a failed year-end the
    // copy is current and has to be closed before it can be deleted.
    if (!otevrena || otevrena->ID() != m_staraId) {
        FirmyProvider().CloseFirma();
        // If the old unit cannot be opened the method stops here and the copy is kept.
        if (!FirmyProvider().SwitchFirmaByIdMsg(m_staraId, true))
            return;
    }
    // The copy this run made goes with the run: the data closing's right stands for its delete.
    if (m_firmy->DeleteFirmaById(m_novaId, TBoFirma::TKdoMaze::KrokZpet))
        m_novaId = -1;
}
