/*
 * Leads the user from the folder of an older installation to a finished conversion of its
 * companies, in two pages. Nastav() fixes the source kind and opens the folder page; NextStep()
 * remembers the folder, opens the catalogue for the DOS kinds and turns to the company page, where
 * ShowPage() reads the companies. The next NextStep() calls Spust(), which hands the ticked
 * companies and options to TPrevodFirem. During the run the converter reports back through the
 * TPrevodFiremOkno methods and polls Preruseni() for a stop. m_nastavuji mutes the handlers while
 * code fills the controls, m_bezi marks a running conversion.
 */
#include "importexport/FormImportPruv.h"

#include "forms/FormShowRTF.h"
#include "forms/FormUlozJako.h"
#include "forms/FormsHost.h"
#include "forms/OneCallDialog.h"
#include "importexport/DosZdroj.h"
#include "importexport/FormPrgsImport.h"
#include "importexport/PrevodNastaveniOkna.h"
#include "lib/AskValue.h"
#include "lib/DataSetUtils.h"
#include "lib/ExternalPrograms.h"
#include "lib/FileUtils.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "lib/WaitCursor.h"
#include "platform/ui/MessageService.h"
#include "system/BrowseFolder.h"
#include "system/DataModules.h"
#include "system/DmG.h"
#include "system/Firmy.h"
#include "system/FolderLayout.h"
#include "system/PrgParam.h"
#include "system/ProgramVariant.h"
#include "system/SystemApp.h"

#include "ui_FormImportPruv.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHeaderView>

Q_LOGGING_CATEGORY(lcImportPruv, "varnel.importexport.pruvodce")

namespace {

const QString kCaption = QStringLiteral("Průvodce převodem dat");

// Null when there is no SystemApp or its dmG module is not a TdmG, so each caller tests the result
// before using it.
TdmG *GlobalniModul() {
    return HasSystemApp() ? qobject_cast<TdmG *>(SystemApp().DataModules().dmG()) : nullptr;
}

// Ends a folder with a separator so that names can be appended: "D:/PROG" becomes "D:/PROG/",
// while "C:\VARNEL9\" is returned as it is. An empty text stays empty on purpose: a slash added to
// it would turn a blank box into the root folder, and the emptiness test in btVyhledatClick()
// would no longer catch it.
QString SLomitkem(const QString &slozka) {
    if (slozka.isEmpty() || slozka.endsWith(u'/') || slozka.endsWith(u'\\'))
        return slozka;
    return slozka + u'/';
}

// Label texts carry the ampersand of their keyboard shortcut, which a dialog title would show:
// "Vy&berte složku" becomes "Vyberte složku". Every ampersand goes, a doubled one too.
QString BezAmpersandu(QString text) {
    return text.remove(u'&');
}

} // namespace

// Only names and page bounds are set here. The controls behind m_ui exist from SetupDesign() on
// and the histories from FormCreate() on, so neither may be touched in the constructor.
TfmImportPruv::TfmImportPruv(QWidget *parent)
    : TfmAbsPruv(parent), m_ui(std::make_unique<Ui::fmImportPruv>()) {
    setObjectName(QStringLiteral("fmImportPruv"));
    setWindowTitle(kCaption);
    SetBaseCaption(kCaption);
    SetLastPageIndex(pgVyberFirmy);
}

TfmImportPruv::~TfmImportPruv() = default;

TQParametrHist &TfmImportPruv::Historie(int druh) const {
    return *m_historie[size_t(std::clamp(druh, 0, 3))];
}

void TfmImportPruv::SetupDesign() {
    TfmAbsPruv::SetupDesign();
    auto *page = new QWidget(paMain());
    m_ui->setupUi(page);
    paMain()->layout()->addWidget(page);
    Ui::fmImportPruv &ui = *m_ui;
    ui.clbFirmy->header()->setStretchLastSection(true);
    ui.clbFirmy->header()->resizeSection(0, 140);
    ui.paPrubeh->hide();
    // Typing in the box rechecks the folder at once, which switches the Next button. Changes made
    // by code are skipped through m_nastavuji.
    connect(ui.cbDirLRoot, &QComboBox::editTextChanged, this, [this] {
        if (!m_nastavuji)
            UpdateControls();
    });
    connect(ui.btProchazet, &QPushButton::clicked, this, [this] { btProchazetClick(); });
    connect(ui.btVyhledat, &QPushButton::clicked, this, [this] { btVyhledatClick(); });
    connect(ui.lbLRootDirs, &QListWidget::itemActivated, this, [this] { lbLRootDirsDblClick(); });
    connect(ui.btNapoveda, &QPushButton::clicked, this, [this] { NapovedaDruhu(); });
    connect(ui.fckVsechnyFirmy, &QCheckBox::clicked, this, [this] { fckVsechnyFirmyClick(); });
    connect(ui.fckNastaveniProgramu, &QCheckBox::clicked, this, [this] { UpdateControls(); });
    // A tick set by hand is copied to m_pamatovane, the state that unticking "all companies"
    // brings back. Qt sends this signal for any change of an item, so other columns and changes
    // made by code are filtered out first.
    connect(ui.clbFirmy, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        if (m_nastavuji || column != 0)
            return;
        const int i = m_ui->clbFirmy->indexOfTopLevelItem(item);
        if (i >= 0 && i < m_pamatovane.size())
            m_pamatovane[i] = item->checkState(0) == Qt::Checked;
        UpdateControls();
    });
}

// The order of the first four entries is the mapping from kind to history used by Historie():
// index 0 is the TParDirVarnel25xJUPULRoot history, index 3 the TParDirZorvLRoot one. A new
// history belongs at the end, otherwise the kinds would read each other's folders. The list is
// filled before the base FormCreate(), because LoadFromIni() reads only the histories already in
// it.
void TfmImportPruv::FormCreate() {
    m_historie.push_back(std::make_unique<TParDirVarnel25xJUPULRoot>());
    m_historie.push_back(std::make_unique<TParDirVarnel2K21xJUDULRoot>());
    m_historie.push_back(std::make_unique<TParDirVarnelDosLRoot>());
    m_historie.push_back(std::make_unique<TParDirZorvLRoot>());
    m_historie.push_back(std::make_unique<TParDirVarnel2K123xDKLRoot>());
    m_historie.push_back(std::make_unique<TParDirVarnel30xDKLRoot>());
    for (auto &h : m_historie)
        h->SetOnlyExistingDirs(true);
    m_seznamFirem = std::make_unique<TBoFirmy>(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
    m_seznamFirem->SetDefaultFilter();
    TfmAbsPruv::FormCreate();
}

// Counterpart of OtevriIETabulky() in NextStep(), hence limited to the two kinds for which that
// step opens the tables.
void TfmImportPruv::FormDestroy() {
    if (TdmG *g = GlobalniModul(); g && (m_druh == DruhVarnelDos || m_druh == DruhZorv))
        g->ZavriIETabulky();
    TfmAbsPruv::FormDestroy();
}

// Both options count as ticked when the settings have no value for them yet.
void TfmImportPruv::LoadFromIni(TExIniFile &ini) {
    TfmAbsPruv::LoadFromIni(ini);
    for (auto &h : m_historie)
        h->ReadFrom(ini);
    const QString section = GetIniSection();
    m_ui->fckDosPrgOdstranitLomitka->setChecked(
        ini.ReadBool(section, QStringLiteral("fckDosPrgOdstranitLomitka"), true));
    m_ui->fckJenNeuhrazenePZ->setChecked(ini.ReadBool(section, QStringLiteral("fckJenNeuhrazenePZ"), true));
}

void TfmImportPruv::SaveToIni(TExIniFile &ini) {
    TfmAbsPruv::SaveToIni(ini);
    for (auto &h : m_historie)
        h->WriteTo(ini);
    const QString section = GetIniSection();
    ini.WriteBool(section, QStringLiteral("fckDosPrgOdstranitLomitka"),
                  m_ui->fckDosPrgOdstranitLomitka->isChecked());
    ini.WriteBool(section, QStringLiteral("fckJenNeuhrazenePZ"), m_ui->fckJenNeuhrazenePZ->isChecked());
}

// The two DOS kinds have a help topic of their own, the Windows kinds share the general one.
QString TfmImportPruv::TemaNapovedy() const {
    return m_druh == DruhVarnelDos ? QStringLiteral("VarnelDosImport")
           : m_druh == DruhZorv    ? QStringLiteral("ZorvImport")
                                   : QStringLiteral("PrechodZJinychProgramu");
}

void TfmImportPruv::NapovedaDruhu() {
    OpenHelpTopic(SystemApp().PrgParam().GetHelpFile(), TemaNapovedy());
}

// To be called after the form is created, as it reads the histories, and before it is shown. A
// kind outside 0..3 is moved to the nearest bound, so 7 is taken as 3.
void TfmImportPruv::Nastav(int druh) {
    m_druh = std::clamp(druh, 0, 3);
    setProperty("helpContext", m_druh == DruhVarnelDos ? -1020702030
                               : m_druh == DruhZorv    ? -1020703030
                                                       : -102070);
    setProperty("helpTopic", TemaNapovedy());
    if (TdmG *g = GlobalniModul())
        m_pocetFirem = g->PocetFirem();
    Ui::fmImportPruv &ui = *m_ui;
    ui.laVyberteSlozku->setText(QStringLiteral("Vy&berte složku s programem %1").arg(TitulZdroje(m_druh)));
    ui.laVyberteFirmu->setText(
        QStringLiteral("&Vyberte %1 nebo %2 pro převod").arg(NazevUJVarianta(4), NazevUJMnozne(4)));
    ui.fckVsechnyFirmy->setText(QStringLiteral("&převést všechny %1").arg(NazevUJMnozne(4)));
    ui.fckVsechnyFirmy->setToolTip(
        QStringLiteral("Označí/zruší označení všech %1 pro převod.").arg(NazevUJMnozne(2)));
    // Clearing and filling the box changes its text several times; without the flag each change
    // would have the folder checked for an installation. The one check that matters is the
    // UpdateControls() at the end.
    m_nastavuji = true;
    ui.cbDirLRoot->clear();
    ui.cbDirLRoot->addItems(Historie(m_druh).History());
    if (ui.cbDirLRoot->count() > 0)
        ui.cbDirLRoot->setCurrentIndex(0);
    m_nastavuji = false;
    ui.clbFirmy->setHeaderLabels({QStringLiteral("Adresář"), QStringLiteral("Název")});
    SetPageIndex(pgVyberSlozky);
    ShowPage();

    // The help of the kind is shown once per user.
    const QString klic = m_druh == DruhVarnelDos ? QStringLiteral("HelpImportVarnelDos")
                         : m_druh == DruhZorv    ? QStringLiteral("HelpImportZorv")
                                                 : QStringLiteral("HelpStarsiVerze");
    // The flag is cleared only after the help was opened. A settings file that cannot be read or
    // written is merely logged, since it must not keep the user from the conversion.
    try {
        TExIniFile ini(GetUserIniFileName());
        if (ini.ReadBool(GetIniSection(), klic, true)) {
            NapovedaDruhu();
            ini.WriteBool(GetIniSection(), klic, false);
            ini.UpdateFile();
        }
    } catch (const std::exception &e) {
        qCWarning(lcImportPruv) << "the help of the kind was not remembered:" << MessageOf(e);
    }
    UpdateControls();
}

// Brings the controls into line with PageIndex(), so the index has to be set before the call.
// Entering the company page reads the companies anew each time, which drops earlier ticks.
void TfmImportPruv::ShowPage() {
    Ui::fmImportPruv &ui = *m_ui;
    if (PageIndex() == pgVyberSlozky) {
        bibDalsi()->setText(QStringLiteral("&Další >>"));
        const QString pamatovana = Historie(m_druh).GetValue().toString();
        m_nastavuji = true;
        // The remembered folder is offered only while an installation is still found there.
        // Otherwise DruhZorv starts with an empty box and the other kinds keep the text the box
        // already has.
        if (JeInstalaceZdroje(m_druh, pamatovana))
            ui.cbDirLRoot->setEditText(pamatovana);
        else if (m_druh == DruhZorv)
            ui.cbDirLRoot->setEditText(QString());
        m_nastavuji = false;
        ui.pcPages->setCurrentWidget(ui.VyberSlozky);
        return;
    }
    bibDalsi()->setText(QStringLiteral("&Dokončit"));
    bibDalsi()->setEnabled(false);
    if (m_druh == DruhVarnel25 || m_druh == DruhVarnel21)
        ui.fckNastaveniProgramu->setChecked(true);
    ui.fckNastaveniProgramu->setVisible(m_druh == DruhVarnel25 || m_druh == DruhVarnel21);
    ui.fckJenNeuhrazenePZ->setVisible(m_druh == DruhVarnelDos || m_druh == DruhZorv);
    ui.fckDosPrgOdstranitLomitka->setVisible(m_druh == DruhZorv);
    if (m_druh == DruhVarnelDos)
        ui.fckDosPrgOdstranitLomitka->setChecked(false);
    ui.paPrubeh->hide();
    ui.pcPages->setCurrentWidget(ui.VyberFirmy);
    // Without companies to offer, the wizard returns to the folder page. The nested call ends in
    // the first branch above, so it goes no deeper than one level.
    if (!NactiFirmy()) {
        SetPageIndex(pgVyberSlozky);
        ShowPage();
        return;
    }
    // Rows are added in the order of m_firmy, so the row number is also the index into m_firmy and
    // m_pamatovane; Spust() and the tick handlers rely on that, and the list must not be sorted.
    // The flag keeps the itemChanged handler quiet while the rows are built.
    m_nastavuji = true;
    ui.clbFirmy->clear();
    m_pamatovane.clear();
    for (const TFirmaZdroje &f : std::as_const(m_firmy)) {
        auto *item = new QTreeWidgetItem(ui.clbFirmy, {f.Slozka, f.Nazev});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        m_pamatovane << true;
    }
    if (ui.clbFirmy->topLevelItemCount() > 0)
        ui.clbFirmy->setCurrentItem(ui.clbFirmy->topLevelItem(0));
    m_nastavuji = false;
}

// False means the company page cannot be shown and the user has already been told why. An empty
// list is a failure for every kind but DruhZorv, which may go on with no rows.
bool TfmImportPruv::NactiFirmy() {
    m_firmy.clear();
    try {
        // Declared inside the try block so that it is destroyed before the handler runs and the
        // error box does not appear under a wait cursor.
        WaitCursor wait;
        if (m_druh == DruhVarnel25 || m_druh == DruhVarnel21)
            m_firmy = NactiFirmyWindows(m_druh, m_zdroj);
        else
            m_firmy = NactiFirmyDos(m_druh, m_zdroj, m_verze);
    } catch (const std::exception &e) {
        MsgError(kCaption, MessageOf(e));
        return false;
    }
    if (m_firmy.isEmpty() && m_druh != DruhZorv) {
        MsgInfo(kCaption, QStringLiteral("Instalace neobsahuje žádnou evidovanou firmu."));
        return false;
    }
    return true;
}

// A row number out of range gives a null item and so counts as not ticked.
bool TfmImportPruv::JeZaskrtnuta(int i) const {
    const QTreeWidgetItem *item = m_ui->clbFirmy->topLevelItem(i);
    return item && item->checkState(0) == Qt::Checked;
}

// Derives the buttons from the current page, the ticks and m_bezi, so it is called after any
// change of these. With three rows of which two are ticked, vse ends false and neco true: "all" is
// unticked and the conversion can start. An empty list starts with vse false, so "all" does not
// look ticked there.
void TfmImportPruv::UpdateControls() {
    Ui::fmImportPruv &ui = *m_ui;
    bibZpet()->setEnabled(PageIndex() == pgVyberFirmy && !m_bezi);
    if (PageIndex() == pgVyberSlozky) {
        bibDalsi()->setEnabled(JeInstalaceZdroje(m_druh, ui.cbDirLRoot->currentText().trimmed()));
        return;
    }
    bool vse = ui.clbFirmy->topLevelItemCount() > 0;
    bool neco = false;
    for (int i = 0; i < ui.clbFirmy->topLevelItemCount(); ++i) {
        vse = vse && JeZaskrtnuta(i);
        neco = neco || JeZaskrtnuta(i);
    }
    m_nastavuji = true;
    ui.fckVsechnyFirmy->setChecked(vse);
    m_nastavuji = false;
    // Program settings alone are enough to start, without any company. isHidden() is asked rather
    // than isVisible(), because the latter is also false while the parent page is not on screen.
    bibDalsi()->setEnabled(
        !m_bezi && (neco || (!ui.fckNastaveniProgramu->isHidden() && ui.fckNastaveniProgramu->isChecked())));
    if (ui.clbFirmy->isEnabled() && ui.clbFirmy->isVisible())
        ui.clbFirmy->setFocus();
}

// The folder goes into the history first and the box is refilled from it, so both show the same
// list. The handler is muted meanwhile, which leaves it to the callers to call UpdateControls()
// afterwards.
void TfmImportPruv::ZapamatujSlozku(const QString &slozka) {
    const QString s = SLomitkem(slozka);
    TQParametrHist &h = Historie(m_druh);
    h.SetValue(s);
    m_nastavuji = true;
    m_ui->cbDirLRoot->clear();
    m_ui->cbDirLRoot->addItems(h.History());
    m_ui->cbDirLRoot->setEditText(s);
    m_nastavuji = false;
}

void TfmImportPruv::btProchazetClick() {
    QString slozka = m_ui->cbDirLRoot->currentText();
    if (BrowseForFolder(BezAmpersandu(m_ui->laVyberteSlozku->text()), slozka, true, this))
        ZapamatujSlozku(slozka);
    UpdateControls();
    raise();
}

// Searches below the folder in the box, or below the root folder if the user agrees when the box
// names no existing one. The file mask gives candidates only; a folder is listed once
// JeNalezenaInstalace() accepts it for the kind.
void TfmImportPruv::btVyhledatClick() {
    QString misto = SLomitkem(m_ui->cbDirLRoot->currentText().trimmed());
    if (misto.isEmpty() || !QFileInfo(misto).isDir()) {
        if (MsgQuestion(
                QString(),
                QStringLiteral("Není zadána existující složka nebo disk pro vyhledání programu.\nMůžete ji "
                               "zadat v políčku 'Vyberte složku'.\n\nChcete nyní provést vyhledání v %1 ?")
                    .arg(QDir::toNativeSeparators(QDir::rootPath())),
                mb::YESNO) != IDYES)
            return;
        misto = QDir::rootPath();
    }
    QListWidget *seznam = m_ui->lbLRootDirs;
    seznam->clear();
    seznam->addItem(QStringLiteral("Probíhá hledání v ") + QDir::toNativeSeparators(misto));
    // The search blocks the window until it ends, so the line announcing it has to be painted now.
    QCoreApplication::processEvents();
    QStringList nalezene;
    {
        WaitCursor wait;
        FindFilesByMask(misto, MaskaZdroje(m_druh), true, nalezene);
    }
    seznam->clear();
    if (nalezene.isEmpty()) {
        MsgInfo(QString(), QStringLiteral("Program %1\nnebyl v %2 nalezen.")
                               .arg(TitulZdroje(m_druh), QDir::toNativeSeparators(misto)));
        return;
    }
    for (const QString &soubor : std::as_const(nalezene)) {
        const QString slozka = SLomitkem(QFileInfo(soubor).absolutePath());
        if (JeNalezenaInstalace(m_druh, slozka))
            seznam->addItem(slozka);
    }
}

// The folder is tested again because the list may also hold the "Probíhá hledání" line, which is
// no folder, or one deleted since the search.
void TfmImportPruv::lbLRootDirsDblClick() {
    if (QListWidgetItem *item = m_ui->lbLRootDirs->currentItem(); item && QFileInfo(item->text()).isDir()) {
        ZapamatujSlozku(item->text());
        UpdateControls();
    }
}

// Ticking "all" stores the present ticks and sets every row; unticking puts the stored ones back.
// Rows on, off, on are kept as true, false, true, become on, on, on, and return to on, off, on.
void TfmImportPruv::fckVsechnyFirmyClick() {
    if (m_nastavuji)
        return;
    QTreeWidget *seznam = m_ui->clbFirmy;
    const bool vse = m_ui->fckVsechnyFirmy->isChecked();
    // Without the flag each setCheckState() would reach the itemChanged handler, which would
    // overwrite the tick just stored with true.
    m_nastavuji = true;
    for (int i = 0; i < seznam->topLevelItemCount(); ++i) {
        if (vse) {
            m_pamatovane[i] = JeZaskrtnuta(i);
            seznam->topLevelItem(i)->setCheckState(0, Qt::Checked);
        } else {
            seznam->topLevelItem(i)->setCheckState(0, m_pamatovane.value(i) ? Qt::Checked : Qt::Unchecked);
        }
    }
    m_nastavuji = false;
    UpdateControls();
}

// On the folder page this checks what the source needs before the page changes. A failure for the
// DOS kinds leaves the page index alone, and UpdateControls() sets the buttons for the folder page
// again.
void TfmImportPruv::NextStep() {
    if (PageIndex() == pgVyberFirmy) {
        Spust();
        return;
    }
    bibZpet()->setEnabled(false);
    m_zdroj = SLomitkem(m_ui->cbDirLRoot->currentText().trimmed());
    ZapamatujSlozku(m_zdroj);
    if (m_druh == DruhVarnelDos || m_druh == DruhZorv) {
        QString chyba;
        if (!OtevriKatalogZdroje(m_druh, m_zdroj, m_verze, chyba)) {
            MsgError(kCaption, chyba);
            UpdateControls();
            return;
        }
        TdmG *g = GlobalniModul();
        if (!g || !g->OtevriIETabulky()) {
            MsgError(kCaption, QStringLiteral("Nelze otevřít tabulky s popisem struktur."));
            UpdateControls();
            return;
        }
    }
    SetPageIndex(pgVyberFirmy);
    ShowPage();
    UpdateControls();
}

void TfmImportPruv::PrevStep() {
    if (m_bezi)
        return;
    SetPageIndex(pgVyberSlozky);
    ShowPage();
    UpdateControls();
}

// A stop is only noted in m_preruseni; the conversion learns of it when it next calls Preruseni().
// Yes gives PrerusitVse, No gives PrerusitFirmu, and Cancel leaves the value as it was, so the run
// goes on.
void TfmImportPruv::CancelWizard() {
    if (!m_bezi || m_preruseni != PokracovatVPrevodu) {
        CloseWizard(mrCancel);
        return;
    }
    const int odpoved =
        MsgQuestion(QString(),
                    QStringLiteral("Chcete ukončit převod všech dat?\n\nAno - ukončit převod všech dat,\n"
                                   "Ne - ukončit pouze převod dat %1,\nStorno - pokračovat v převodu.")
                        .arg(QStringLiteral("firmy")),
                    mb::YESNOCANCEL | mb::ICONQUESTION);
    if (odpoved == IDYES)
        m_preruseni = PrerusitVse;
    else if (odpoved == IDNO)
        m_preruseni = PrerusitFirmu;
}

void TfmImportPruv::Spust() {
    Ui::fmImportPruv &ui = *m_ui;
    // The converter gets this wizard as its window and copies of the ticked companies and options,
    // so all choices are read before the run starts.
    TPrevodFirem prevod(*this, *m_seznamFirem, m_druh, m_zdroj);
    for (int i = 0; i < m_firmy.size(); ++i)
        if (JeZaskrtnuta(i))
            prevod.Firmy << m_firmy[i];
    prevod.NastaveniProgramu = !ui.fckNastaveniProgramu->isHidden() && ui.fckNastaveniProgramu->isChecked();
    prevod.JenNeuhrazene = ui.fckJenNeuhrazenePZ->isChecked();
    prevod.OdstranitLomitka = ui.fckDosPrgOdstranitLomitka->isChecked();
    prevod.Verze = m_verze;

    // Set before the run, because Preruseni() lets clicks through: from here on PrevStep() refuses
    // and CancelWizard() asks. The stop left from an earlier run is cleared at the same time.
    m_bezi = true;
    m_preruseni = PokracovatVPrevodu;
    bibDalsi()->setEnabled(false);
    bibZpet()->setEnabled(false);
    ui.paPrubeh->show();
    for (QWidget *w :
         std::initializer_list<QWidget *>{ui.clbFirmy, ui.fckVsechnyFirmy, ui.fckNastaveniProgramu,
                                          ui.fckJenNeuhrazenePZ, ui.fckDosPrgOdstranitLomitka})
        w->setEnabled(false);
    try {
        WaitCursor wait;
        prevod.Spust();
    } catch (const std::exception &e) {
        MsgError(kCaption, MessageOf(e));
    }
    m_bezi = false;
    ui.paPrubeh->hide();
    for (QWidget *w :
         std::initializer_list<QWidget *>{ui.clbFirmy, ui.fckVsechnyFirmy, ui.fckNastaveniProgramu,
                                          ui.fckJenNeuhrazenePZ, ui.fckDosPrgOdstranitLomitka})
        w->setEnabled(true);
    // Kept in a member because the converter ends with this method, while Protokol() can still be
    // asked for the lines later.
    m_protokol = prevod.Protokol();
    FormsHost().RefreshMenus();
    CloseWizard(mrOk);
    if (!m_protokol.isEmpty())
        ShowRtfText(TitulProtokoluImportu(), m_protokol.join(u'\n'), SystemApp().PrgParam().GetHelpFile());
}

// ---- the run's window ---------------------------------------------------------------------

void TfmImportPruv::Subjekt(const QString &text) {
    m_ui->laPrsSubjekt->setText(text);
}

void TfmImportPruv::Modul(const QString &text) {
    m_ui->laPrsModul->setText(text);
}

// The maximum is held at 1 or more, since a QProgressBar with the range 0 to 0 shows a busy
// animation instead of a position. Kroky(5, 3) gives a full bar of 3, Kroky(0, 0) an empty bar of
// 1.
void TfmImportPruv::Kroky(int pozice, int maximum) {
    m_ui->pbModuly->setMaximum(qMax(1, maximum));
    m_ui->pbModuly->setValue(qBound(0, pozice, qMax(1, maximum)));
}

void TfmImportPruv::Zaznamy(int pozice, int maximum) {
    m_ui->pbTable->setMaximum(qMax(1, maximum));
    m_ui->pbTable->setValue(qBound(0, pozice, qMax(1, maximum)));
}

void TfmImportPruv::ZobrazZaznamy(bool ano) {
    m_ui->pbTable->setVisible(ano);
}

// The conversion runs in the window's own thread, so a click on the cancel button is handled only
// here. The question of CancelWizard() opens inside processEvents(), and its answer is already in
// the value returned.
TPreruseni TfmImportPruv::Preruseni() {
    QCoreApplication::processEvents();
    return m_preruseni;
}

void TfmImportPruv::ZrusPreruseni() {
    m_preruseni = PokracovatVPrevodu;
}

bool TfmImportPruv::ZadejOznaceni(QString &oznaceni, const QStringList &existujici) {
    return AskUlozJako(oznaceni, existujici);
}

// The point returned by the import window is passed back to the converter through left and top.
void TfmImportPruv::PrevedDosFirmu(const TPrevodDosFirmy &prevod, int &left, int &top) {
    const QPoint poloha = SpustPrgsImport(prevod, 0x02 | 0x04, 1, true);
    left = poloha.x();
    top = poloha.y();
}

void TfmImportPruv::PrevedNastaveniProgramu(const QString &zdroj) {
    ::PrevedNastaveniProgramu(zdroj);
}

// Nastav() comes before ShowModal(), as it chooses the first page, and the result is read before
// the form is released.
bool SpustPrevodDat(int druh) {
    TfmImportPruv *pruvodce = CreateForm<TfmImportPruv>();
    if (!pruvodce)
        return false;
    pruvodce->Nastav(druh);
    const bool ok = pruvodce->ShowModal() == mrOk;
    ReleaseOneCallDialog(pruvodce);
    return ok;
}
