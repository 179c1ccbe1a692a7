/*
 * Restores units and program items from a backup archive, and asks what to do where an archived
 * unit meets an existing one. Choosing a location leads to LoadArchive, which joins a divided
 * archive, opens it and fills the list with copies of its items. OK then runs RunRestore: program
 * items first, a new logon if the user list was replaced, then DecideUnits, which writes each
 * unit's fate into its list item, and RestoreUnits, which acts on it. The list's ticks are the
 * shared state: whatever is refused or declined is unticked and so skipped later. A stop is a flag
 * that the progress callbacks and the unit loop read between pieces of work.
 */
#include "maintenance/FormZalObnova.h"

#include "forms/CurrentFirma.h"
#include "forms/FormUlozJako.h"
#include "forms/FormsHost.h"
#include "forms/OneCallDialog.h"
#include "lib/AskValue.h"
#include "lib/EngineSettings.h"
#include "lib/FileUtils.h"
#include "lib/MessageBoxes.h"
#include "lib/WaitCursor.h"
#include "maintenance/Logging.h"
#include "maintenance/ZalohaDily.h"
#include "platform/ui/DialogService.h"
#include "system/Firmy.h"
#include "system/FolderLayout.h"
#include "system/ProgramVariant.h"
#include "system/SystemApp.h"
#include "system/Users.h"

#include "ui_FormAskObnova.h"
#include "ui_FormZalObnova.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTreeWidget>

namespace {

const QString kObnovaCaption = QStringLiteral("Obnova");

// Used for sentences that begin with a noun supplied in lower case. The test for empty text is
// needed because the first character is written in place.
QString FirstUpper(QString text) {
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// The accusative of "new" must agree in gender with the noun of the program variant, so the third
// variant has the masculine form.
QString Novou() {
    return TextPodleVarianty(QStringLiteral("novou"), QStringLiteral("novou"), QStringLiteral("nového"));
}

// The questions of a backup in parts: the incomplete set, the medium of a part, the folder of a
// missing part.
class TDilyDotazy : public TZalohaDilyDotazy {
public:
    explicit TDilyDotazy(QWidget *parent, QString name) : m_parent(parent), m_name(std::move(name)) {}

    // True means the file is to be read as it is, false that the user wants to supply the last
    // part. Storno is the default button, so a hasty Enter does not start reading an incomplete
    // file.
    bool ReadAsDamaged() override {
        return MsgQuestion(
                   kObnovaCaption,
                   QStringLiteral(
                       "Tento soubor není úplný.\nMůže to být pouze část archivu uloženého ve více "
                       "souborech.\nStisknete-li tlačítko Storno, můžete vložit poslední disk/soubor "
                       "archivu.\nMůže to být také porušený zip soubor.\nStisknete-li tlačítko OK, provede "
                       "se pokus přečtení tohoto souboru."),
                   mb::OKCANCEL | mb::DEFBUTTON2) == IDOK;
    }

    // Returns the folder in which part n is to be looked for; an empty string means the user gave
    // up. On a removable medium the folder stays the same, because the disk is what changes.
    QString AskForPart(int n, const QString &folder, bool removable) override {
        if (removable)
            return MsgInfo(kObnovaCaption, QStringLiteral("Vložte prosím disketu č.%1").arg(n),
                           mb::OKCANCEL) == IDOK
                       ? folder
                       : QString();
        // The part's name is built from the archive's own name and n, and preselected in the
        // dialog, so the user sees which file is wanted.
        const QString part = QFileInfo(ZalohaDilName(QDir(folder).filePath(m_name), n)).fileName();
        QFileDialog dialog(m_parent, kObnovaCaption, folder);
        dialog.setObjectName(QStringLiteral("odZipName"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters(
            {QStringLiteral("Dělené zip soubory (*.0?\?)"), QStringLiteral("Všechny soubory (*)")});
        dialog.selectFile(part);
        if (DialogService::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        // Just the folder of the chosen file goes back; the file name picked in the dialog is
        // dropped.
        return QFileInfo(dialog.selectedFiles().constFirst()).absolutePath();
    }

private:
    QWidget *m_parent;
    QString m_name;
};

} // namespace

// ---- the question for a unit whose data lie elsewhere ----------------------------------------

TfmAskObnova::TfmAskObnova(QWidget *parent) : TfmAbs(parent), m_ui(std::make_unique<Ui::fmAskObnova>()) {
    setWindowFlags((windowFlags() | Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) &
                   ~Qt::WindowMaximizeButtonHint);
    setObjectName(QStringLiteral("fmAskObnova"));
}

TfmAskObnova::~TfmAskObnova() = default;

void TfmAskObnova::SetupDesign() {
    m_ui->setupUi(this);
    // OK needs an answer to both questions: overwrite or found a new unit, and local or shared
    // data. The check runs again at each change of the four buttons.
    const auto update = [this] {
        m_ui->btOK->setEnabled(
            (m_ui->rbObnovitData->isChecked() || m_ui->rbZalozitNovySubjekt->isChecked()) &&
            (m_ui->rbJakoLokalni->isChecked() || m_ui->rbJakoSdilena->isChecked()));
    };
    for (QRadioButton *rb :
         {m_ui->rbObnovitData, m_ui->rbZalozitNovySubjekt, m_ui->rbJakoLokalni, m_ui->rbJakoSdilena})
        connect(rb, &QRadioButton::toggled, this, update);
    connect(m_ui->btOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(m_ui->btStorno, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

void TfmAskObnova::Prepare(const QString &oznaceni, bool sdilena) {
    setWindowTitle(QStringLiteral("Obnovit %1").arg(oznaceni));
    m_ui->laExistuje->setText(
        FirstUpper(QStringLiteral("%1 %2 již existuje,").arg(NazevUJVarianta(1), oznaceni)));
    m_ui->laUmisteni->setText(
        QStringLiteral("ale data %1 jsou %2.")
            .arg(NazevUJVarianta(2), sdilena ? QStringLiteral("sdílená") : QStringLiteral("lokální")));
    m_ui->rbObnovitData->setText(QStringLiteral("&přepsat %1").arg(oznaceni));
    m_ui->rbZalozitNovySubjekt->setText(QStringLiteral("&založit %1 %2").arg(Novou(), NazevUJVarianta(4)));
    // The proposal is to overwrite the unit where its data lie now, so confirming at once moves
    // nothing between local and shared data.
    m_ui->rbObnovitData->setChecked(true);
    (sdilena ? m_ui->rbJakoSdilena : m_ui->rbJakoLokalni)->setChecked(true);
}

// The answer is coded as a sum: 2 for a new unit plus 1 for shared data. So 0 is overwrite as
// local, 1 overwrite as shared, 2 new local, 3 new shared, and 4 means the dialog was not
// confirmed. DecideUnits relies on these values.
int TfmAskObnova::Result() const {
    if (ModalResult() != mrOk)
        return 4;
    return (m_ui->rbZalozitNovySubjekt->isChecked() ? 2 : 0) + (m_ui->rbJakoSdilena->isChecked() ? 1 : 0);
}

int AskObnova(const QString &oznaceni, bool sdilena, int left, int top) {
    TfmAskObnova *dialog = CreateForm<TfmAskObnova>();
    dialog->Prepare(oznaceni, sdilena);
    // A negative coordinate leaves the placing to the dialog itself.
    if (left >= 0 && top >= 0)
        dialog->move(left, top);
    dialog->ShowModal();
    // The result is read from the dialog's buttons, so it must be taken before the dialog is
    // released.
    const int result = dialog->Result();
    ReleaseOneCallDialog(dialog);
    return result;
}

// ---- the wizard ------------------------------------------------------------------------------

TfmZalObnova::TfmZalObnova(QWidget *parent)
    : TfmAbsZalohy(parent), m_ui(std::make_unique<Ui::fmZalObnova>()) {
    setObjectName(QStringLiteral("fmZalObnova"));
    setWindowTitle(kObnovaCaption);
    SetBaseCaption(kObnovaCaption);
}

TfmZalObnova::~TfmZalObnova() {
    const QString temp = TempFolder();
    // The archive was opened with this folder as its working place, so it is let go before the
    // folder is deleted. A failed deletion is just logged, as a destructor has nobody to report it
    // to.
    m_archiv.reset();
    if (QFileInfo::exists(temp) && !DeleteDirTree(temp))
        qCWarning(lcMaintenance) << "the restore's temporary folder could not be deleted:" << temp;
}

// The constructor of the archive and the wizard's destructor must get the same path, so both take
// it from here. Without a private folder the system's temporary folder serves instead.
QString TfmZalObnova::TempFolder() const {
    const QString pri = SystemApp().PrgParam().GetPriDir();
    return QDir(pri.isEmpty() ? QDir::tempPath() : pri).filePath(QStringLiteral("obnova"));
}

void TfmZalObnova::SetupDesign() {
    // The base goes first, because the page built below is placed into the panel it provides.
    TfmAbsZalohy::SetupDesign();
    auto *page = new QWidget(paMain());
    m_ui->setupUi(page);
    paMain()->layout()->addWidget(page);
    // Hands the list, the "all units" box and the archive name box to the base class, whose line
    // and name methods are used throughout this file.
    BindControls(m_ui->cklbZaloha, m_ui->fckVsechnyFirmy, m_ui->cbZipName);
    m_ui->pcMain->setCurrentIndex(0);
    Ui::fmZalObnova &ui = *m_ui;
    connect(ui.btNacist, &QPushButton::clicked, this, [this] { LoadArchive(true); });
    connect(ui.cbZipName, &QComboBox::activated, this, [this] { LocationChanged(false); });
    // Choosing from the history and finishing an edit can both report the same name. The unforced
    // call lets LoadArchive skip an archive that is already open.
    connect(ui.cbZipName->lineEdit(), &QLineEdit::editingFinished, this, [this] { LocationChanged(false); });
    connect(ui.btProchazet, &QPushButton::clicked, this, [this] {
        const QString chosen = BrowseZipName(false);
        if (chosen.isEmpty())
            return;
        SetZipName(chosen);
        // A file picked in the dialog is read at once, even on a removable drive, where
        // LocationChanged would wait for the load button.
        LoadArchive(false);
    });
    connect(ui.fckVsechnyFirmy, &QCheckBox::clicked, this, [this] { UpdateControls(); });
}

void TfmZalObnova::Initialise() {
    m_ui->ckNoAskToOverwrite->setText(
        QStringLiteral("p&řepsat stejně pojmenované %1 bez dotazu").arg(NazevUJMnozne(4)));
    m_ui->ckObnovitJakoSdilene->setText(
        QStringLiteral("ob&novit data %1 pro sdílení v síti").arg(NazevUJMnozne(2)));
    m_ui->fckVsechnyFirmy->setText(QStringLiteral("vš&echny %1").arg(NazevUJMnozne(4)));
    m_ui->fckVsechnyFirmy->setToolTip(
        QStringLiteral("Označí/zruší označení všech %1.").arg(NazevUJMnozne(2)));
    // Restoring as shared is offered, and ticked at first, if a shared folder is set. Otherwise
    // the hidden box stays unticked and DecideUnits gets false for asShared.
    const bool shared = SystemApp().PrgParam().IsSharedFolderSet();
    m_ui->ckObnovitJakoSdilene->setVisible(shared);
    m_ui->ckObnovitJakoSdilene->setChecked(shared);
    History().Load();
    FillHistoryCombo();
    if (!History().History().isEmpty())
        SetZipName(History().History().first());
    // Forced, so the newest archive of the history is read, or the list is cleared when there is
    // none, whatever the state before. This can already show messages or questions about a divided
    // archive.
    LocationChanged(true);
    UpdateControls();
}

// A file on a fixed drive is read straight away. For a removable drive the list is emptied and the
// load button offered, so the medium is not read until the user asks for it.
void TfmZalObnova::LocationChanged(bool forced) {
    const QString name = ZipName();
    if (!name.isEmpty() && QFileInfo(name).isFile() && !IsRemovableDrive(name)) {
        m_ui->btNacist->hide();
        LoadArchive(forced);
        return;
    }
    // Finishing an edit without changing the name must not throw away an archive that was read
    // from a removable medium by the button.
    if (!forced && name == m_loadedName)
        return;
    m_archiv.reset();
    m_loadedName.clear();
    ClearLines();
    m_ui->meZipComment->clear();
    m_ui->btNacist->setVisible(QFileInfo(name).isFile());
    UpdateControls();
}

void TfmZalObnova::LoadArchive(bool forced) {
    const QString name = ZipName();
    // The open archive is part of the test: a name whose reading failed or was given up has no
    // m_archiv and is tried again.
    if (!forced && name == m_loadedName && m_archiv)
        return;
    AddToHistory(name);
    m_ui->meZipComment->clear();
    ClearLines();
    // Closed before m_dily is replaced below, since it may be reading the joined file in that
    // temporary directory, and QTemporaryDir deletes its directory when destroyed.
    m_archiv.reset();
    m_loadedName = name;
    try {
        // A part of a set is joined first; what is read is the joined file.
        m_dily.reset();
        // QTemporaryDir creates its own directory but not the parents, so the private folder has
        // to exist first.
        const QString pri = SystemApp().PrgParam().GetPriDir();
        if (!pri.isEmpty())
            QDir().mkpath(pri);
        m_dily = std::make_unique<QTemporaryDir>(
            QDir(pri.isEmpty() ? QDir::tempPath() : pri).filePath(QStringLiteral("dily-XXXXXX")));
        TDilyDotazy dotazy(this, QFileInfo(name).fileName());
        const QString source = JoinArchiveParts(
            name, QDir(m_dily->path()).filePath(QFileInfo(name).completeBaseName() + ".zip"), dotazy);
        // No source means there is nothing to read. The list stays empty and without m_archiv the
        // OK button is disabled.
        if (source.isEmpty()) {
            UpdateControls();
            return;
        }
        // The wait cursor starts here and not earlier, because joining the parts may put questions
        // to the user.
        const WaitCursor wait;
        m_archiv = std::make_unique<TZalohaArchiv>(source, TempFolder());
    } catch (const Exception &e) {
        UpdateControls();
        MsgError(kObnovaCaption, e.Message() + u'\n' + QStringLiteral("Obnovu nelze provést."));
        return;
    }
    m_ui->meZipComment->setPlainText(m_archiv->Comment());
    m_ui->laDatumVytvoreni->setText(
        QStringLiteral("Datum vytvoření: %1")
            .arg(QFileInfo(name).lastModified().toString(QStringLiteral("dd.MM.yyyy hh:mm"))));
    m_updating = true;
    for (auto &item : m_archiv->Items()) {
        // The list gets its own copies. What DecideUnits writes into the items, such as Prepsat or
        // NoveOznaceni, does not reach those held by m_archiv.
        auto copy = std::make_unique<TObnovaItem>(*item);
        AddLine(std::move(copy), false);
    }
    // The open unit's line, found by what identifies the unit.
    if (TBoFirma *open = CurrentFirma())
        for (int line = 0; line < LineCount(); ++line)
            if (const auto *item = dynamic_cast<const TObnovaItem *>(Item(line));
                item && item->IsFirmaID(open->ID()) &&
                item->Adresar.compare(open->Adresar, Qt::CaseInsensitive) == 0) {
                // The open unit is the one the user most likely wants back, so it is ticked and
                // made current. ID and folder must both agree; if no line fits, nothing is ticked
                // here.
                SetTicked(line, true);
                cklbZaloha()->setCurrentItem(cklbZaloha()->topLevelItem(line));
                break;
            }
    RememberTicks();
    m_updating = false;
    UpdateControls();
    // An archive of another version can still be viewed with its comment and items, but
    // UpdateControls keeps OK disabled for it.
    if (!m_archiv->StejnaVerze())
        MsgInfo(kObnovaCaption, JinaVerzeMessage(m_archiv->Verze()));
}

// Ticking the system tables without all units brings up a recommendation to restore everything
// together, once for each time the item is ticked. Unticking the item clears
// m_recommendationAsked, so the next ticking may ask again.
void TfmZalObnova::TickChanged(int line) {
    if (Item(line) && Item(line)->IsProgramCode(zcSystemoveTabulky)) {
        if (!Ticked(line)) {
            m_recommendationAsked = false;
        } else if (!m_recommendationAsked && !AllUnitsTicked()) {
            m_recommendationAsked = true;
            const QString noun = NazevUJMnozne(4);
            if (MsgQuestion(kObnovaCaption,
                            QStringLiteral(
                                "Doporučujeme obnovit společně všechny %1 i jejich seznam.\nPokud obnovíte "
                                "pouze některé %1, bude seznam obsahovat neplatné %1 bez dat.\n\nChcete, "
                                "aby program nastavil doporučené podmínky obnovy dat?")
                                .arg(noun),
                            mb::YESNO) == IDYES)
                TickAllUnits(true);
        }
    }
    UpdateControls();
}

void TfmZalObnova::UpdateControls() {
    // The Ui structure is created zeroed and its pointers are filled by setupUi; a call that comes
    // before that finds null here and leaves.
    if (!m_ui->cklbZaloha)
        return;
    SyncVsechnyFirmy();
    // btOKClick tests this button's state as its own precondition, so the conditions for starting
    // a restore are kept in this one place.
    bibDalsi()->setEnabled(!m_running && m_archiv && m_archiv->StejnaVerze() && AnyTicked());
}

void TfmZalObnova::LoadFromIni(TExIniFile &ini) {
    TfmAbsZalohy::LoadFromIni(ini);
    m_ui->ckNoAskToOverwrite->setChecked(
        ini.ReadBool(GetIniSection(), QStringLiteral("ckNoAskToOverwrite"), false));
}

void TfmZalObnova::SaveToIni(TExIniFile &ini) {
    TfmAbsZalohy::SaveToIni(ini);
    ini.WriteBool(GetIniSection(), QStringLiteral("ckNoAskToOverwrite"),
                  m_ui->ckNoAskToOverwrite->isChecked());
    History().Save();
}

// ---- progress --------------------------------------------------------------------------------

void TfmZalObnova::Label(const QString &text, const QString &hint) {
    m_ui->laUnzippedFile->setText(text);
    m_ui->laUnzippedFile->setToolTip(hint);
}

void TfmZalObnova::SetProgress(int position, int maximum) {
    // A range of 0 to 0 would turn the bar into Qt's busy indicator, so the maximum is at least 1.
    m_ui->pbZipping->setRange(0, std::max(maximum, 1));
    m_ui->pbZipping->setValue(position);
}

// A program item is done: its line is ticked and the next one is worked on.
bool TfmZalObnova::Step() {
    MarkStep(m_counter, 1);
    ++m_counter;
    // After the last program item this marks the first unit's line, or does nothing when there is
    // none, as MarkStep ignores a row that does not exist.
    MarkStep(m_counter, 0);
    QCoreApplication::processEvents();
    return m_stop;
}

bool TfmZalObnova::StopRequested() {
    // The restore runs in the window's own thread, so a click on Storno is noticed only while
    // events are processed. This must come before m_stop is read.
    QCoreApplication::processEvents();
    return m_stop;
}

void TfmZalObnova::AddStep(const QString &caption) {
    auto *line = new QListWidgetItem(caption, m_ui->lbPrubeh);
    // The check mark shows progress and is set from code; the user must not be able to toggle it.
    line->setFlags(line->flags() & ~Qt::ItemIsUserCheckable);
    line->setCheckState(Qt::Unchecked);
    m_stepCaptions << caption;
}

// State 0 is the step being worked on (bold), 1 is done (checked), and 2 is a step that ended
// without success (neither bold nor checked).
void TfmZalObnova::MarkStep(int step, int state) {
    QListWidgetItem *line = m_ui->lbPrubeh->item(step);
    if (!line)
        return;
    QFont font = line->font();
    font.setBold(state == 0);
    line->setFont(font);
    // The caption comes from m_stepCaptions by row number, so that list must be changed together
    // with lbPrubeh, as RunRestore does when it replaces the unit lines.
    line->setText(m_stepCaptions.value(step));
    line->setCheckState(state == 1 ? Qt::Checked : Qt::Unchecked);
}

QString TfmZalObnova::StepCaption(const TObnovaItem &item) const {
    if (item.IsProgram())
        return item.Caption;
    QString first;
    QString second;
    // Sdilena is where the data are going, so with a change of place they came from the opposite.
    // For item A with Sdilena true the line reads "A (lokální data) -> A (sdílená data)"; if it
    // also becomes new unit B, "A (lokální data) -> B (sdílená data)".
    if (item.ZmenaMista) {
        const QString lokalni = QStringLiteral("lokální data");
        const QString sdilena = QStringLiteral("sdílená data");
        first = QStringLiteral(" (%1)").arg(item.Sdilena ? lokalni : sdilena);
        second = QStringLiteral(" (%1)").arg(item.Sdilena ? sdilena : lokalni);
    }
    if (item.Nova)
        return item.Caption + first + QStringLiteral(" -> ") + item.NoveOznaceni + second;
    if (item.ZmenaMista)
        return item.Caption + first + QStringLiteral(" -> ") + item.Caption + second;
    return item.Caption;
}

// ---- the run ---------------------------------------------------------------------------------

void TfmZalObnova::CancelWizard() {
    // During a run nothing is closed; the flag is set and the run ends at the next point that
    // reads it. The wizard itself is closed by btOKClick afterwards.
    if (m_running) {
        m_stop = true;
        MsgInfo(kObnovaCaption,
                QStringLiteral("Prosím vyčkejte na dokončení obnovy aktuální položky.\nProces obnovy bude "
                               "poté přerušen."));
        return;
    }
    TfmAbsZalohy::CancelWizard();
}

bool TfmZalObnova::CloseQuery() {
    if (m_running) {
        CancelWizard();
        return false;
    }
    return true;
}

// Leaves each ticked unit in one of two states: Nova with NoveOznaceni, or Prepsat with the Exist
// fields filled and the folders held. Every other outcome unticks the line. All questions are
// asked here, before the first unit is touched, and RestoreUnits asks none.
void TfmZalObnova::DecideUnits(TBoFirmy &firmy, bool asShared, bool userListRestored, bool overwriteAll) {
    bool overwriteWithoutAsking = overwriteAll;
    // The names beside the new designation are those of the units the user may open; a name
    // another unit has is refused in words and asked again.
    QStringList openable;
    QList<qint32> openableIds;
    SortedOpenableFirmy(true, true, false, openable, openableIds);
    // Returns false when the user cancels, and the item is then unchanged. A refused name goes
    // back into the question as typed, so the user can correct it instead of starting from the
    // proposal.
    const auto newName = [&](TObnovaItem &item) {
        QString name = firmy.MakeUniqueOznaceni(item.Caption);
        for (;;) {
            if (!AskUlozJako(name, openable))
                return false;
            const QString taken = TBoFirma(&SystemApp().DbFirma()).OznaceniRefusal(name);
            if (taken.isEmpty())
                break;
            MsgError(kObnovaCaption, taken);
        }
        item.Nova = true;
        item.NoveOznaceni = name;
        return true;
    };
    const auto refused = [&](int line, const TObnovaItem &item, const QString &refusal) {
        MsgError(kObnovaCaption,
                 refusal + u'\n' + QStringLiteral("Obnova %1 nebude provedena.").arg(item.Caption));
        SetTicked(line, false);
    };
    // An item that lacks tables of the unit says which before anything is confirmed.
    const auto restoreAnyway = [&](const TObnovaItem &item, const QStringList &chybi, bool prepis) {
        return chybi.isEmpty() ||
               MsgQuestion(kObnovaCaption,
                           ChybejiciTabulkyZprava(item, chybi, prepis) + QStringLiteral("\n\n") +
                               QStringLiteral("Chcete data %1 přesto obnovit?").arg(item.Caption),
                           mb::YESNO) == IDYES;
    };
    for (int line = 0; line < LineCount(); ++line) {
        auto *item = dynamic_cast<TObnovaItem *>(Item(line));
        if (!item || !item->IsFirma() || !Ticked(line))
            continue;
        // The whole decision is set anew for the item; the branches below change just the fields
        // that differ from these values.
        item->Sdilena = asShared;
        item->Nova = false;
        item->Prepsat = false;
        item->ZmenaMista = false;
        item->ExistID = 0;
        item->ExistDataDir.clear();
        item->ExistLocalDir.clear();
        // The unit the archive was made of, found by what identifies it. An archive of no unit of
        // this data goes over the unit of its designation, never over one of two that share it.
        TBoFirma *existing = firmy.FindByIdentity(item->FirmaID, item->Adresar);
        // When ArchivedUnit holds, the designation is not tried: existing stays null and the item
        // becomes a new unit, under a changed designation if its own is taken.
        if (!existing && !ArchivedUnit(*item)) {
            const std::vector<TBoFirma *> same = firmy.FindAllByOznaceniCI(item->Caption);
            if (same.size() > 1) {
                // Each candidate is named with its data folder, since the designation alone cannot
                // tell the units apart.
                QStringList named;
                for (const TBoFirma *firma : same)
                    named << QStringLiteral("%1 ve složce %2")
                                 .arg(firma->Oznaceni, QDir::toNativeSeparators(firma->GetDataDir()));
                refused(line, *item,
                        QStringLiteral("Označení %1 mají %2 %3. Nelze určit, které data ze zálohy patří; "
                                       "změňte označení jedné z nich a obnovu spusťte znovu.")
                            .arg(item->Caption, NazevUJMnozne(1), named.join(QStringLiteral(" a "))));
                continue;
            }
            existing = same.empty() ? nullptr : same.front();
        }
        if (!existing) {
            // There is no existing unit to compare with, so the refusal is tested against an empty
            // one.
            const TBoFirma nova(&SystemApp().DbFirma());
            if (const QString refusal = UnitRestoreRefusal(nova, *item); !refusal.isEmpty()) {
                refused(line, *item, refusal);
                continue;
            }
            if (!restoreAnyway(*item, m_archiv->ChybejiciTabulky(*item), false)) {
                SetTicked(line, false);
                continue;
            }
            item->Nova = true;
            // The unique designation is taken without asking here, unlike in newName, because the
            // user did not choose between overwriting and a new unit.
            item->NoveOznaceni = firmy.MakeUniqueOznaceni(item->Caption);
            continue;
        }
        if (const QString refusal = UnitRestoreRefusal(*existing, *item); !refusal.isEmpty()) {
            refused(line, *item, refusal);
            continue;
        }
        // "Without asking" is for a unit of the archive's designation.
        const bool sameName = existing->Oznaceni.compare(item->Caption, Qt::CaseInsensitive) == 0;
        // The unit may have been renamed since the backup. With the option on, an archive of
        // "Alfa" whose unit is now called "Beta" gives false and the user is asked; "ALFA" gives
        // true, as case does not matter.
        overwriteWithoutAsking = overwriteAll && sameName;
        item->ExistID = existing->ID();
        item->ExistDataDir = existing->GetDataDir();
        item->ExistLocalDir = existing->GetLocalDataDir();
        item->Cil = existing->Adresar;
        const QStringList chybi = m_archiv->ChybejiciTabulky(*item);
        // True when the overwrite question below will be shown. That question carries the note on
        // missing tables itself, so restoreAnyway is skipped to avoid asking about the same thing
        // twice.
        const bool asked = !userListRestored && existing->SitovaData == asShared && !overwriteWithoutAsking;
        if (!asked && !restoreAnyway(*item, chybi, true)) {
            SetTicked(line, false);
            continue;
        }
        if (userListRestored) {
            item->Prepsat = true;
        } else if (existing->SitovaData == asShared) {
            if (overwriteWithoutAsking) {
                item->Prepsat = true;
            } else {
                const QString chybiText =
                    chybi.isEmpty() ? QString()
                                    : ChybejiciTabulkyZprava(*item, chybi, true) + QStringLiteral("\n\n");
                // Yes overwrites, No restores into a new unit, and Storno, or cancelling the new
                // name, leaves the unit out. The note on missing tables stands outside arg(), so a
                // percent sign in it cannot be taken for a placeholder.
                const int answer = MsgQuestion(
                    kObnovaCaption,
                    chybiText +
                        QStringLiteral(
                            "Data %1 %2 ve složce %4 budou přepsána daty %5 ze zálohy.\nChcete přepsat "
                            "stávající data?\n\nAno -  "
                            "data budou přepsána\nNe - data budou obnovena do %3 %1\nStorno - data nebudou "
                            "obnovena")
                            .arg(NazevUJVarianta(2), existing->Oznaceni,
                                 TextPodleVarianty(QStringLiteral("nové"), QStringLiteral("nové"),
                                                   QStringLiteral("nového")),
                                 QDir::toNativeSeparators(existing->GetDataDir()), item->Caption),
                    mb::YESNOCANCEL);
                if (answer == IDYES)
                    item->Prepsat = true;
                else if (answer != IDNO || !newName(*item)) {
                    SetTicked(line, false);
                    continue;
                }
            }
        } else if (overwriteWithoutAsking) {
            item->Prepsat = true;
            item->ZmenaMista = true;
        } else {
            // The unit's data lie elsewhere than the option asks for, so the place is the user's
            // choice too and replaces asShared.
            const int answer = AskObnova(item->Caption, existing->SitovaData);
            if (answer == 4) {
                SetTicked(line, false);
                continue;
            }
            item->Sdilena = answer == 1 || answer == 3;
            // For a unit with local data, answer 1 gives Sdilena true, ZmenaMista true and Prepsat
            // true: overwritten and moved to shared. Answer 2 gives Sdilena false, no change of
            // place, and a new name is asked for.
            item->ZmenaMista = item->Sdilena != existing->SitovaData;
            if (answer <= 1)
                item->Prepsat = true;
            else if (!newName(*item)) {
                SetTicked(line, false);
                continue;
            }
        }
        // From this test to the end of the unit's restore no table opens in its folders.
        if (item->Prepsat) {
            // Overwriting needs the existing folders to itself; a new unit has none yet. A
            // non-empty result names the folder in use and the unit is left out. What is held in
            // Drzeni is released at the end of RunRestore.
            const QString busy = TZalohaArchiv::HoldUnitFolders(*item);
            if (!busy.isEmpty()) {
                MsgError(kObnovaCaption,
                         QStringLiteral("Data %1 jsou používána.").arg(QDir::toNativeSeparators(busy)) +
                             u'\n' + QStringLiteral("Obnova %1 nebude provedena.").arg(item->Caption));
                SetTicked(line, false);
            }
        }
    }
}

void TfmZalObnova::RestoreUnits(TBoFirmy &firmy) {
    for (int line = 0; line < LineCount(); ++line) {
        auto *item = dynamic_cast<TObnovaItem *>(Item(line));
        if (!item || !item->IsFirma() || !Ticked(line))
            continue;
        // Checked before a unit is begun, so a stop requested between two units leaves the next
        // one untouched.
        if (m_stop)
            throw EUserCancelled();
        // m_counter goes on from the program items: after two of them, the first unit is row 2 of
        // lbPrubeh.
        MarkStep(m_counter, 0);
        try {
            if (item->Nova) {
                m_archiv->RestoreNewUnit(firmy, *item, *this);
            } else {
                // The item keeps the ID and no pointer, so the unit is looked up in firmy at the
                // moment it is needed. If it is gone, this unit counts as failed and the loop goes
                // on.
                auto *existing = static_cast<TBoFirma *>(firmy.FindByID(item->ExistID));
                if (!existing)
                    throw Exception(QStringLiteral("%1 %2 již neexistuje.")
                                        .arg(FirstUpper(NazevUJVarianta(1)), item->Caption));
                m_archiv->RestoreUnit(*existing, *item, *this);
            }
            MarkStep(m_counter, 1);
            m_obnovene << item->Caption;
        } catch (const EUserCancelled &) {
            // A stop is handled apart from other failures: it is passed on to RunRestore and ends
            // the whole run, whereas a failed unit is reported and the next one follows.
            MarkStep(m_counter, 2);
            throw;
        } catch (const std::exception &e) {
            MarkStep(m_counter, 2);
            const QString reason = dynamic_cast<const Exception *>(&e)
                                       ? static_cast<const Exception &>(e).Message()
                                       : QString::fromUtf8(e.what());
            MsgInfo(kObnovaCaption,
                    QStringLiteral("Obnova dat %1 nebyla dokončena.\n%2").arg(item->Caption, reason));
        }
        // Advanced after success and failure alike, so that row and unit stay paired.
        ++m_counter;
        QCoreApplication::processEvents();
    }
}

QStringList TfmZalObnova::TickedCaptions() const {
    QStringList captions;
    for (int line = 0; line < LineCount(); ++line)
        if (Ticked(line))
            captions << Item(line)->Caption;
    return captions;
}

// Compares what was ticked at OK with what was restored, by caption. With A, B and C chosen and A
// and C restored, it reports "Obnoveno: A, C" and "Neobnoveno: B".
QString TfmZalObnova::ZaverecnaZprava(const QStringList &vybrane, const QStringList &obnovene) {
    // An item refused, declined on the way (Storno at an overwrite) or failed is named.
    QStringList vynechane;
    for (const QString &caption : vybrane)
        if (!obnovene.contains(caption))
            vynechane << caption;
    if (obnovene.isEmpty())
        return QStringLiteral("Nic nebylo obnoveno.");
    QString text =
        QStringLiteral("Obnova dat ze zálohy byla dokončena.\n\nObnoveno: %1").arg(obnovene.join(u", "));
    if (!vynechane.isEmpty())
        text += QStringLiteral("\nNeobnoveno: %1").arg(vynechane.join(u", "));
    return text;
}

// Returns true when the run went through to its end, even if single units were declined or failed;
// those are seen from m_obnovene. A stop or an exception outside a single unit gives false.
// m_loggedOn tells separately whether a user is still logged on.
bool TfmZalObnova::RunRestore() {
    m_running = true;
    m_stop = false;
    m_counter = 0;
    m_obnovene.clear();
    const WaitCursor wait;
    m_ui->paUnzip->show();
    m_ui->lbPrubeh->clear();
    m_stepCaptions.clear();
    QList<int> codes;
    for (int line = 0; line < LineCount(); ++line)
        if (Ticked(line) && Item(line)->IsProgram()) {
            codes << Item(line)->Code;
            AddStep(Item(line)->Caption);
        }
    // Rows below this number belong to program items. The unit rows behind them are provisional
    // and are rebuilt once DecideUnits has run.
    const int programSteps = m_ui->lbPrubeh->count();
    for (int line = 0; line < LineCount(); ++line)
        if (Ticked(line) && Item(line)->IsFirma())
            AddStep(Item(line)->Caption);
    bool result = false;
    TSystemApp &app = SystemApp();
    try {
        bool userList = false;
        bool inUse = false;
        if (!codes.isEmpty()) {
            MarkStep(0, 0);
            userList = codes.contains(zcSystemoveTabulky);
            // The logon is dropped before the user tables are replaced, since it belongs to the
            // list that is about to disappear.
            if (userList)
                app.BoUser().SetPrihlasen(false);
            if (!m_archiv->RestoreProgramItems(codes, *this, inUse))
                userList = false;
            else
                for (int line = 0; line < LineCount(); ++line)
                    if (Ticked(line) && Item(line)->IsProgram())
                        m_obnovene << Item(line)->Caption;
        }
        if (userList) {
            // A fresh user object is made over the restored tables, and the user logs on against
            // the restored list. If that fails, no unit is restored and m_loggedOn makes ZalObnova
            // close the main window.
            app.SetBoUser(std::make_unique<TBoUser>(&app.DbUser()));
            if (!PrihlaseniUzivatele(false, QStringLiteral("Správce"))) {
                m_running = false;
                m_loggedOn = false;
                return !AnyUnitTicked();
            }
        }
        if (inUse) {
            // Nothing more is restored; the run counts as done only with somebody logged on.
            if (!app.BoUser().Prihlasen())
                PrihlaseniUzivatele(false);
            m_loggedOn = app.BoUser().Prihlasen();
            m_running = false;
            return m_loggedOn;
        }
        if (AnyUnitTicked()) {
            // Loaded after the program items, so that the units are matched against the list as it
            // is after their restore.
            TBoFirmy firmy(&app.DbFirma(), &app.DbFirmy());
            firmy.SetDefaultFilter();
            firmy.LoadAll();
            DecideUnits(firmy, m_ui->ckObnovitJakoSdilene->isChecked(), userList,
                        m_ui->ckNoAskToOverwrite->isChecked());
            // takeItem hands the row over to the caller, hence the delete. The rows are made again
            // because units may have been unticked and the captions now show the new name or
            // place.
            while (m_ui->lbPrubeh->count() > programSteps)
                delete m_ui->lbPrubeh->takeItem(programSteps);
            m_stepCaptions = m_stepCaptions.mid(0, programSteps);
            for (int line = 0; line < LineCount(); ++line)
                if (Ticked(line) && Item(line)->IsFirma())
                    AddStep(StepCaption(static_cast<const TObnovaItem &>(*Item(line))));
            RestoreUnits(firmy);
        }
        result = true;
    } catch (const EUserCancelled &) {
        result = false;
    } catch (const Exception &e) {
        MsgError(kObnovaCaption, e.Message() + u'\n' + QStringLiteral("Obnovu nelze provést."));
        result = false;
    }
    // Also reached after a stop or an error. The logon was dropped before the tables were
    // restored, so the actual state has to be read again.
    if (!codes.isEmpty() && codes.contains(zcSystemoveTabulky))
        m_loggedOn = app.BoUser().Prihlasen();
    // Units left after a stop give their folders back.
    for (int line = 0; line < LineCount(); ++line)
        if (auto *item = dynamic_cast<TObnovaItem *>(Item(line)))
            item->Drzeni.reset();
    m_running = false;
    return result;
}

void TfmZalObnova::UntickRefusedProgramItems() {
    for (int line = 0; line < LineCount(); ++line) {
        if (!Ticked(line) || !Item(line)->IsProgram())
            continue;
        // Each code is tested on its own, so that one refused item does not take the others with
        // it.
        if (const QString refusal = m_archiv->ProgramItemsRestoreRefusal({Item(line)->Code});
            !refusal.isEmpty()) {
            MsgError(kObnovaCaption,
                     refusal + u'\n' +
                         QStringLiteral("Obnova položky %1 nebude provedena.").arg(Item(line)->Caption));
            SetTicked(line, false);
        }
    }
}

bool TfmZalObnova::btOKClick() {
    if (!bibDalsi()->isEnabled())
        return false;
    // Taken before anything is unticked, so that items refused later still appear in the final
    // report as not restored.
    const QStringList vybrane = TickedCaptions();
    UntickRefusedProgramItems();
    // The refusals may have left nothing to do; the wizard then stays open for another choice.
    if (!AnyTicked())
        return false;
    if (ProgramTicked(zcSystemoveTabulky)) {
        if (MsgQuestion(
                kObnovaCaption,
                QStringLiteral("Chystáte se obnovit seznam uživatelů.\nPokud měl obnovovaný seznam uživatelů "
                               "zapnuto přihlašování,\nbudete v průběhu obnovy vyzváni k přihlášení do "
                               "programu s původním heslem.\n\nChcete pokračovat v obnově dat?"),
                mb::YESNO) != IDYES)
            return false;
        if (!AllUnitsTicked() &&
            MsgQuestion(kObnovaCaption,
                        QStringLiteral(
                            "Chystáte se obnovit seznam %1, ale %2 k obnově.\nPokud obnovíte pouze "
                            "některé, bude seznam obsahovat neplatné %3 bez dat.\nDoporučujeme obnovit "
                            "společně všechny %3 i jejich seznam.\n\nChcete přesto pokračovat v obnově dat?")
                            .arg(NazevUJMnozne(2),
                                 TextPodleVarianty(QStringLiteral("některé firmy nebyly vybrány"),
                                                   QStringLiteral("některé domácnosti nebyly vybrány"),
                                                   QStringLiteral("někteří poplatníci nebyli vybráni")),
                                 NazevUJMnozne(4)),
                        mb::YESNO) != IDYES)
            return false;
    }
    m_ui->lbPrubeh->clear();
    Label(QStringLiteral("Probíhá příprava seznamu souborů."), QString());
    m_ui->pcMain->setCurrentIndex(1);
    m_ui->paTop->setEnabled(false);
    bibDalsi()->setEnabled(false);
    QCoreApplication::processEvents();
    // Only the ID is kept, because the unit object is closed below. A unit must not be open while
    // its data may be overwritten.
    const qint32 openId = CurrentFirma() ? CurrentFirma()->ID() : -1;
    if (openId > 0)
        CloseFirma();
    QCoreApplication::processEvents();
    const bool ok = RunRestore();
    m_ui->laProbiha->clear();
    bibStorno()->setEnabled(false);
    // With nobody logged on, neither the unit is opened again nor a report shown; the wizard just
    // closes and its caller ends the program.
    if (!m_loggedOn) {
        CloseWizard(mrCancel);
        return false;
    }
    if (ok && openId > 0)
        SwitchFirmaByIdMsg(openId, false);
    if (ok) {
        // Rebuilt in the order of the user's selection.
        QStringList obnovene;
        for (const QString &caption : vybrane)
            if (m_obnovene.contains(caption))
                obnovene << caption;
        MsgInfo(kObnovaCaption, ZaverecnaZprava(vybrane, obnovene));
    } else
        MsgWarning(kObnovaCaption, QStringLiteral("Obnova dat ze zálohy nebyla dokončena."));
    CloseWizard(ok ? mrOk : mrCancel);
    return ok;
}

bool ZalObnova() {
    TfmZalObnova *wizard = CreateForm<TfmZalObnova>();
    wizard->Initialise();
    const bool ok = wizard->ShowModal() == mrOk;
    // Both results are read before the wizard is released. The main window is closed after that,
    // so the wizard is no longer in use when the program ends.
    const bool loggedOn = wizard->LoggedOnAfterRun();
    ReleaseOneCallDialog(wizard);
    if (!loggedOn)
        if (QWidget *main = FormsHost().Workspace() ? FormsHost().Workspace()->window() : nullptr)
            main->close();
    return ok;
}
