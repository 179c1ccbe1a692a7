/*
 * Backs up accounting units and program data into zip archives. Initialise fills the list; later
 * changes of ticks or options go through RefreshName, which proposes the archive's name, and
 * UpdateControls, which decides whether the run may start. btOKClick closes the open unit, and
 * RunBackup checks the ticked data and has BuildOne write one archive or several, as
 * SeparateInEffect says. The form also receives the progress of the run: Step and StopRequested
 * let events through, and m_stop carries the user's cancel back to the work. m_updating marks
 * changes made by code, m_proposal a name that may still be replaced.
 */
#include "maintenance/FormZalArchivace.h"

#include "forms/CurrentFirma.h"
#include "forms/FormsHost.h"
#include "forms/OneCallDialog.h"
#include "lib/AskValue.h"
#include "lib/FilePaths.h"
#include "lib/FileUtils.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "lib/NumberUtils.h"
#include "lib/WaitCursor.h"
#include "maintenance/Logging.h"
#include "system/Firmy.h"
#include "system/FolderLayout.h"
#include "system/ProgramVariant.h"
#include "system/SystemApp.h"

#include "ui_FormZalArchivace.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtCore/QSignalBlocker>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTreeWidget>

namespace {

const QString kArchivaceCaption = QStringLiteral("Zálohování");

QString Stamp(TDateTime value) {
    return double(value) == 0 ? QString() : value.toQDateTime().toString(QStringLiteral("dd.MM.yy  hh:mm"));
}

// Month and day come first, so on 5 March the name starts with 0305, followed by the escaped
// label. The label is put in last: a percent sign with a digit in it is then not taken for a place
// marker.
QString Escaped(const QString &label) {
    const QDate today = TDateTime::today().toDate();
    return QStringLiteral("%1%2%3.zip")
        .arg(today.month(), 2, 10, QLatin1Char('0'))
        .arg(today.day(), 2, 10, QLatin1Char('0'))
        .arg(EscapeFileNameChars(label));
}

QString BackupFolder() {
    QString folder = FormsHost().Settings().DirZaloh();
    if (folder.isEmpty())
        folder = DefaultDirZaloh();
    return folder;
}

} // namespace

TfmZalArchivace::TfmZalArchivace(QWidget *parent)
    : TfmAbsZalohy(parent), m_ui(std::make_unique<Ui::fmZalArchivace>()) {
    setObjectName(QStringLiteral("fmZalArchivace"));
    setWindowTitle(kArchivaceCaption);
    SetBaseCaption(kArchivaceCaption);
}

TfmZalArchivace::~TfmZalArchivace() = default;

void TfmZalArchivace::SetupDesign() {
    TfmAbsZalohy::SetupDesign();
    auto *page = new QWidget(paMain());
    m_ui->setupUi(page);
    paMain()->layout()->addWidget(page);
    BindControls(m_ui->cklbZaloha, m_ui->fckVsechnyFirmy, m_ui->cbZipName);
    m_ui->cklbZaloha->header()->resizeSection(0, 190);
    m_ui->cklbZaloha->header()->resizeSection(1, 95);
    m_ui->laArchiveFile->hide();
    m_ui->pbZipping->hide();
    Ui::fmZalArchivace &ui = *m_ui;
    // clicked comes only from the user, unlike toggled. Code that sets this box, such as
    // AskRecommendation, must see to RefreshName and UpdateControls itself or through its caller.
    connect(ui.ckSamostatneSoubory, &QCheckBox::clicked, this, [this] {
        RefreshName(true);
        UpdateControls();
    });
    connect(ui.btOznacitVse, &QPushButton::clicked, this, [this] {
        TickAll(!AllTicked());
        RefreshName(false);
        UpdateControls();
    });
    connect(ui.fckVsechnyFirmy, &QCheckBox::clicked, this, [this] {
        RefreshName(false);
        UpdateControls();
    });
    connect(ui.cbZipName, &QComboBox::editTextChanged, this, [this](const QString &text) {
        if (m_updating)
            return;
        // Typing the proposed name again, in any letter case, makes it a proposal once more, which
        // later ticks may replace; any other name is the user's own and is kept as long as a
        // single archive is made.
        m_proposal =
            QFileInfo(text).fileName().compare(QFileInfo(ProposeName()).fileName(), Qt::CaseInsensitive) == 0;
        UpdateControls();
    });
    connect(ui.btProchazet, &QPushButton::clicked, this, [this] {
        const QString chosen = BrowseZipName(true);
        if (chosen.isEmpty())
            return;
        SetZipName(chosen);
        // With separate files only the folder of the chosen path counts: RefreshName keeps it and
        // puts the name pattern in place of the file name.
        if (SeparateInEffect())
            RefreshName(true);
        else
            AddToHistory(chosen);
        UpdateControls();
    });
    connect(ui.meUserComment, &QPlainTextEdit::textChanged, this, [this] { UpdateControls(); });
    // Block sizes are whole kB, at least 1: letters and a leading 0 are refused as typed.
    for (QLineEdit *edit : {ui.edFirstBlock, ui.edNextBlock}) {
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[1-9][0-9]{0,6}")), edit));
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
    }
    connect(ui.ckBlocks, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    connect(ui.ckWriteCheck, &QCheckBox::toggled, this, [this](bool on) {
        ApplyWriteCheck(on);
        UpdateControls();
    });
    connect(ui.tbPackLevel, &QSlider::valueChanged, this, [this] { UpdateControls(); });
}

// ---- the list --------------------------------------------------------------------------------

void TfmZalArchivace::Initialise() {
    const QString noun4 = NazevUJVarianta(4);
    const QString kazdou =
        TextPodleVarianty(QStringLiteral("každou"), QStringLiteral("každou"), QStringLiteral("každého"));
    m_ui->ckSamostatneSoubory->setText(
        QStringLiteral("&vytvořit samostatný soubor pro %1").arg(kazdou + u' ' + noun4));
    m_ui->ckSamostatneSoubory->setToolTip(
        QStringLiteral("Vytvoří soubor zálohy pro %1 \r\na jeden soubor pro zálohovaná data programu.")
            .arg(kazdou + u' ' +
                 TextPodleVarianty(QStringLiteral("zálohovanou"), QStringLiteral("zálohovanou"),
                                   QStringLiteral("zálohovaného")) +
                 u' ' + noun4));
    m_ui->cklbZaloha->setToolTip(QStringLiteral("Zaškrtněte data, která chcete zálohovat"));
    m_ui->ckNaJednotliveDiskety->setToolTip(
        QStringLiteral("Při zálohování na disketu a volbou rozdělení na samostatné soubory umístí zálohy\nna "
                       "jednotlivé diskety. (1 disketa = 1 %1).")
            .arg(NazevUJVarianta(1)));
    m_ui->fckVsechnyFirmy->setText(QStringLiteral("vš&echny %1").arg(NazevUJMnozne(4)));
    m_ui->fckVsechnyFirmy->setToolTip(
        QStringLiteral("Označí/zruší označení všech %1.").arg(NazevUJMnozne(2)));

    m_updating = true;
    // The old lines go before m_firmy is replaced, since their items were made from its units.
    ClearLines();
    m_firmy = std::make_unique<TBoFirmy>(&SystemApp().DbFirma(), &SystemApp().DbFirmy());
    m_firmy->LoadOpenableSorted();
    const auto addItem = [this](std::unique_ptr<TArchivaceItem> item) {
        const bool need = NeedsBackup(*item);
        const QString pouziti = item->IsFirma() ? Stamp(item->KdyPouziti) : QString();
        const QString zaloha =
            double(item->KdyZaloha) == 0 ? QStringLiteral("nezálohováno") : Stamp(item->KdyZaloha);
        QTreeWidgetItem *line = AddLine(std::move(item), need);
        line->setText(1, pouziti);
        line->setText(2, zaloha);
        if (need)
            line->setForeground(2, QColor(Qt::red));
    };
    for (int i = 0; i < m_firmy->Count(); ++i)
        addItem(std::make_unique<TArchivaceItem>(m_firmy->GetFirma(i)));
    for (int code : kZalohaProgramCodes)
        addItem(std::make_unique<TArchivaceItem>(code));
    RememberTicks();
    m_updating = false;
    // The captions' column keeps its designed width unless a caption needs more.
    m_ui->cklbZaloha->resizeColumnToContents(0);
    // A caption that needs 200 pixels gives 208; one that needs 150 gives 158 and so falls back to
    // 190.
    m_ui->cklbZaloha->setColumnWidth(0, std::max(m_ui->cklbZaloha->columnWidth(0) + 8, 190));
    m_ui->cklbZaloha->resizeColumnToContents(1);
    m_ui->cklbZaloha->setColumnWidth(1, std::max(m_ui->cklbZaloha->columnWidth(1) + 8, 95));

    // The history comes first and the forced proposal after it, so the name shown at the start is
    // the proposal and not an entry of the history.
    History().Load();
    FillHistoryCombo();
    RefreshName(true);
    AddToHistory(ZipName());
    m_ui->meUserComment->setPlainText(kZalohaPoznamkaPlaceholder);
    m_ui->meUserComment->selectAll();
    UpdateControls();
    // The saved box can act only now that there are lines. setChecked does not raise clicked, so
    // the handler and the refresh are called by hand.
    if (m_savedVsechny) {
        m_ui->fckVsechnyFirmy->setChecked(true);
        fckVsechnyFirmyClick();
        RefreshName(false);
        UpdateControls();
    }
}

// Separate files matter only when at least two archives would come out, all program data sharing
// one. Two units, or one unit with any program data, are enough; one unit alone, or program data
// alone, still goes into a single file under the name in the box.
bool TfmZalArchivace::SeparateInEffect() const {
    return m_ui->ckSamostatneSoubory->isChecked() &&
           (TickedUnitCount() >= 2 || (TickedUnitCount() >= 1 && TickedProgramCount() >= 1));
}

// One ticked set gives its own caption, all of them "dp vše", several but not all "dp výběr".
// Callers use it only with a program set ticked.
QString TfmZalArchivace::ProgramLabel() const {
    if (TickedProgramCount() == 1)
        for (int i = 0; i < LineCount(); ++i)
            if (Ticked(i) && Item(i)->IsProgram())
                return QStringLiteral("dp ") + Item(i)->Caption;
    bool all = true;
    for (int i = 0; i < LineCount(); ++i)
        all = all && (!Item(i)->IsProgram() || Ticked(i));
    return QStringLiteral("dp ") + (all ? QStringLiteral("vše") : QStringLiteral("výběr"));
}

QString TfmZalArchivace::Label() const {
    if (OnlyUnitsTicked()) {
        // The single unit is tested before all units, so where only one unit is listed the archive
        // bears its caption and not the text for all.
        if (TickedUnitCount() == 1)
            for (int i = 0; i < LineCount(); ++i)
                if (Ticked(i) && Item(i)->IsFirma())
                    return Item(i)->Caption;
        if (AllUnitsTicked())
            return TextPodleVarianty(QStringLiteral("všechny firmy"), QStringLiteral("všechny domácnosti"),
                                     QStringLiteral("všichni poplatníci"));
        return QStringLiteral("výběr %1").arg(NazevUJMnozne(2));
    }
    if (OnlyProgramTicked())
        return ProgramLabel();
    if (AllTicked())
        return QStringLiteral("vše");
    return AnyTicked() ? QStringLiteral("výběr") : QString();
}

QString TfmZalArchivace::ProposeName() const {
    QString name;
    if (SeparateInEffect()) {
        const QDate today = TDateTime::today().toDate();
        // Only a pattern for the user to read: angle brackets cannot stand in a Windows file name,
        // so UpdateControls does not test it and RunBackup takes nothing but the folder from it.
        // On 5 March it starts with 0305<.
        name = QStringLiteral("%1%2<%3>.zip")
                   .arg(today.month(), 2, 10, QLatin1Char('0'))
                   .arg(today.day(), 2, 10, QLatin1Char('0'))
                   .arg(NazevUJVarianta(1));
    } else {
        name = Escaped(Label());
    }
    return QDir(BackupFolder()).filePath(name);
}

// Replaces the file name and keeps the folder the user chose. Unforced, it leaves a name of the
// user's own alone, except when separate files are in effect, where the pattern must show. The new
// name counts as a proposal, so ticking back down to one archive brings a usable name again.
void TfmZalArchivace::RefreshName(bool force) {
    if (!force && !m_proposal && !SeparateInEffect())
        return;
    const QString current = ZipName();
    const QString folder = current.isEmpty() ? BackupFolder() : QFileInfo(current).absolutePath();
    m_updating = true;
    SetZipName(QDir(folder).filePath(QFileInfo(ProposeName()).fileName()));
    m_updating = false;
    m_proposal = true;
}

bool TfmZalArchivace::AskRecommendation() {
    // Set before the question, so that a refusal counts as asked too.
    m_recommendationAsked = true;
    if (MsgQuestion(kArchivaceCaption,
                    QStringLiteral("Doporučujeme zálohovat společně všechny %1 a jejich seznam do jednoho "
                                   "souboru.\n\nChcete, aby program nastavil doporučené podmínky zálohování?")
                        .arg(NazevUJMnozne(4)),
                    mb::YESNO) != IDYES)
        return false;
    m_ui->ckSamostatneSoubory->setChecked(false);
    TickAllUnits(true);
    return true;
}

// Ticking the system tables asks once, and only when the settings differ from the recommended
// ones: every unit, one file. Unticking them clears the mark, so the next tick may ask again.
void TfmZalArchivace::TickChanged(int line) {
    if (Item(line) && Item(line)->IsProgramCode(zcSystemoveTabulky)) {
        if (!Ticked(line))
            m_recommendationAsked = false;
        else if (!m_recommendationAsked && (!AllUnitsTicked() || SeparateInEffect()))
            AskRecommendation();
    }
    RefreshName(false);
    UpdateControls();
}

void TfmZalArchivace::UpdateControls() {
    if (!m_ui->cklbZaloha)
        return;
    SyncVsechnyFirmy();
    const bool valid = SeparateInEffect() || IsValidFileName(QFileInfo(ZipName()).fileName());
    const bool bloky = m_ui->ckBlocks->isChecked();
    // An empty size is not acceptable input, but it blocks the run only while blocks are on.
    const bool velikosti =
        !bloky || (m_ui->edFirstBlock->hasAcceptableInput() && m_ui->edNextBlock->hasAcceptableInput());
    bibDalsi()->setEnabled(!m_running && AnyTicked() && valid && velikosti);
    for (QWidget *w : {static_cast<QWidget *>(m_ui->edFirstBlock), static_cast<QWidget *>(m_ui->edNextBlock),
                       static_cast<QWidget *>(m_ui->laFirstBlock), static_cast<QWidget *>(m_ui->laNextBlock)})
        w->setEnabled(bloky);
    m_ui->ckNaJednotliveDiskety->setEnabled(m_ui->ckSamostatneSoubory->isChecked());
    TZalohaList ticked;
    for (int i = 0; i < LineCount(); ++i)
        if (Ticked(i))
            ticked.push_back(Item(i));
    m_ui->meZipComment->setPlainText(ArchiveComment(ticked, m_ui->meUserComment->toPlainText()));
    m_ui->btOznacitVse->setText(AllTicked() && LineCount() > 0 ? QStringLiteral("Zrušit v&še")
                                                               : QStringLiteral("Označit v&še"));
    m_ui->imPackLevel->setText(QStringLiteral("stupeň %1").arg(m_ui->tbPackLevel->value()));
}

// ---- settings --------------------------------------------------------------------------------

void TfmZalArchivace::LoadFromIni(TExIniFile &ini) {
    TfmAbsZalohy::LoadFromIni(ini);
    const QString section = GetIniSection();
    // A stored level outside 1 to 9 is pulled in: 0 becomes 1, 12 becomes 9.
    m_ui->tbPackLevel->setValue(std::clamp(ini.ReadInteger(section, QStringLiteral("Level"), 9), 1, 9));
    m_ui->ckSamostatneSoubory->setChecked(
        ini.ReadBool(section, QStringLiteral("ckSamostatneSoubory"), false));
    m_ui->ckVcetneIndexu->setChecked(ini.ReadBool(section, QStringLiteral("ckVcetneIndexu"), false));
    m_ui->edFirstBlock->setText(ini.ReadString(section, QStringLiteral("First"), QStringLiteral("1423")));
    m_ui->edNextBlock->setText(ini.ReadString(section, QStringLiteral("Block"), QStringLiteral("1423")));
    m_ui->ckWriteCheck->setEnabled(true);
    {
        // Blocked, because the toggled handler would run ApplyWriteCheck and set the blocks box in
        // the middle of loading. The result is applied below: with the write check on, blocks are
        // forced and the stored Multi is not read.
        const QSignalBlocker block(m_ui->ckWriteCheck);
        m_ui->ckWriteCheck->setChecked(ini.ReadBool(section, QStringLiteral("ckWriteCheck"), false));
    }
    if (m_ui->ckWriteCheck->isChecked())
        ApplyWriteCheck(true);
    else
        m_ui->ckBlocks->setChecked(ini.ReadBool(section, QStringLiteral("Multi"), false));
    m_ui->ckNaJednotliveDiskety->setChecked(
        ini.ReadBool(section, QStringLiteral("ckNaJednotliveDiskety"), true));
    m_savedVsechny = ini.ReadBool(section, QStringLiteral("fckVsechnyFirmy"), false);
}

void TfmZalArchivace::SaveToIni(TExIniFile &ini) {
    TfmAbsZalohy::SaveToIni(ini);
    const QString section = GetIniSection();
    ini.WriteInteger(section, QStringLiteral("Level"), m_ui->tbPackLevel->value());
    ini.WriteBool(section, QStringLiteral("ckSamostatneSoubory"), m_ui->ckSamostatneSoubory->isChecked());
    ini.WriteBool(section, QStringLiteral("ckVcetneIndexu"), m_ui->ckVcetneIndexu->isChecked());
    ini.WriteBool(section, QStringLiteral("Multi"), m_ui->ckBlocks->isChecked());
    ini.WriteString(section, QStringLiteral("First"), m_ui->edFirstBlock->text());
    ini.WriteString(section, QStringLiteral("Block"), m_ui->edNextBlock->text());
    ini.WriteBool(section, QStringLiteral("ckWriteCheck"), m_ui->ckWriteCheck->isChecked());
    ini.WriteBool(section, QStringLiteral("ckNaJednotliveDiskety"), m_ui->ckNaJednotliveDiskety->isChecked());
    ini.WriteBool(section, QStringLiteral("fckVsechnyFirmy"), m_ui->fckVsechnyFirmy->isChecked());
    for (int code : kZalohaProgramCodes)
        ini.WriteBool(section, QString::number(code), ProgramTicked(code));
    History().Save();
}

// ---- the run ---------------------------------------------------------------------------------

void TfmZalArchivace::Label(const QString &text, const QString &hint) {
    m_ui->laArchiveFile->setText(text);
    m_ui->laArchiveFile->setToolTip(hint);
}

void TfmZalArchivace::SetProgress(int position, int maximum) {
    // A range of 0 to 0 would turn the bar into a busy indicator, so the maximum is at least 1.
    m_ui->pbZipping->setRange(0, std::max(maximum, 1));
    m_ui->pbZipping->setValue(position);
}

// Handling events here is what lets a click on cancel reach CancelWizard during the run; the
// answer true asks the work to stop. The bar stays at its maximum when more steps come than were
// announced.
bool TfmZalArchivace::Step() {
    m_ui->pbZipping->setValue(std::min(m_ui->pbZipping->value() + 1, m_ui->pbZipping->maximum()));
    QCoreApplication::processEvents();
    return m_stop;
}

bool TfmZalArchivace::StopRequested() {
    QCoreApplication::processEvents();
    return m_stop;
}

// A cancel during the run only raises m_stop; the window has to stay until the work has seen it at
// its next Step or StopRequested and ended.
void TfmZalArchivace::CancelWizard() {
    if (m_running) {
        m_stop = true;
        return;
    }
    TfmAbsZalohy::CancelWizard();
}

bool TfmZalArchivace::CloseQuery() {
    if (m_running) {
        m_stop = true;
        return false;
    }
    return true;
}

// Switching the write check off frees the blocks box and leaves it unticked, whatever it was
// before.
void TfmZalArchivace::ApplyWriteCheck(bool on) {
    // The write check copies parts: blocks are forced while it is on.
    m_ui->ckBlocks->setChecked(on);
    m_ui->ckBlocks->setEnabled(!on);
}

void TfmZalArchivace::SetRunMode(bool on) {
    m_running = on;
    bibDalsi()->setVisible(!on);
    // The run lets events through, so the controls that change the ticks or options are disabled;
    // the cancel button is not among them.
    for (QWidget *w :
         {static_cast<QWidget *>(m_ui->paTop), static_cast<QWidget *>(m_ui->cklbZaloha),
          static_cast<QWidget *>(m_ui->fckVsechnyFirmy), static_cast<QWidget *>(m_ui->tsNastaveni),
          static_cast<QWidget *>(m_ui->meUserComment)})
        w->setEnabled(!on);
    m_ui->laArchiveFile->setVisible(on);
    m_ui->pbZipping->setVisible(on);
    if (on)
        Label(QStringLiteral("Probíhá kontrola dat k zálohování"), QString());
}

TZalohaOptions TfmZalArchivace::Options() const {
    TZalohaOptions options;
    options.VcetneIndexu = m_ui->ckVcetneIndexu->isChecked();
    options.Komprese = m_ui->tbPackLevel->value();
    options.Poznamka = m_ui->meUserComment->toPlainText();
    options.SamostatneSoubory = m_ui->ckSamostatneSoubory->isChecked();
    options.SamostatneSouboryCaption = m_ui->ckSamostatneSoubory->text();
    options.VcetneIndexuCaption = m_ui->ckVcetneIndexu->text();
    options.NastaveniCaption = m_ui->pcZaloha->tabText(m_ui->pcZaloha->indexOf(m_ui->tsNastaveni));
    options.Bloky = m_ui->ckBlocks->isChecked();
    // With blocks off the sizes are not tested, so an empty field is possible; it converts to 0
    // and is raised to 1.
    options.PrvniBlok = std::max(1, m_ui->edFirstBlock->text().toInt());
    options.DalsiBlok = std::max(1, m_ui->edNextBlock->text().toInt());
    options.KontrolaZapisu = m_ui->ckWriteCheck->isChecked();
    options.PrvniDisketa = !m_ui->ckNaJednotliveDiskety->isChecked();
    return options;
}

bool TfmZalArchivace::BuildOne(const QString &archive, const TZalohaList &items) {
    m_stop = false;
    const bool built = BuildArchive(archive, items, Options(), *this, kArchivaceCaption);
    if (built) {
        History().AddToHistory(archive);
        // What is archived loses its tick and its red date, so after a partly failed run the ticks
        // show what is left and the next run takes only that.
        for (TZalohaItem *item : items)
            for (int i = 0; i < LineCount(); ++i)
                if (Item(i) == item) {
                    m_updating = true;
                    SetTicked(i, false);
                    m_updating = false;
                    if (auto *zaloha = dynamic_cast<TArchivaceItem *>(item))
                        cklbZaloha()->topLevelItem(i)->setText(2, Stamp(zaloha->KdyZaloha));
                    cklbZaloha()->topLevelItem(i)->setForeground(2, cklbZaloha()->palette().text());
                }
    }
    return built;
}

// Counts in planned each archive it sets out to make and in made each one written; the result is
// true only when they agree. An archive that fails by returning false does not stop the others. If
// the check of the data throws, both stay 0 and btOKClick adds no count to the message.
bool TfmZalArchivace::RunBackup(int &planned, int &made) {
    planned = 0;
    made = 0;
    const WaitCursor wait;
    // Has to be declared before the release guard below: locals go in reverse order, so the
    // folders are given back before this object ends.
    TZalohaTabulky tabulky;
    TZalohaList ticked;
    for (int i = 0; i < LineCount(); ++i)
        if (Ticked(i))
            ticked.push_back(Item(i));
    // The units held by the check and not backed up give their folders back, before the tables
    // open again.
    const auto release = qScopeGuard([&ticked] {
        for (TZalohaItem *item : ticked)
            if (auto *unit = dynamic_cast<TArchivaceItem *>(item))
                unit->Drzeni.reset();
    });
    try {
        m_stop = false;
        CheckBackupData(ticked, *this);
        // Settings still in memory must be saved before they are archived.
        if (ProgramTicked(zcUzivatelskaNastaveni))
            FormsHost().SaveUserSettings();
        if (SeparateInEffect()) {
            const QString folder = QFileInfo(ZipName()).absolutePath();
            TZalohaList program;
            for (TZalohaItem *item : ticked)
                if (item->IsProgram())
                    program.push_back(item);
            // On a removable drive each archive may get a medium of its own.
            const bool disketa = IsRemovableDrive(folder) && m_ui->ckNaJednotliveDiskety->isChecked();
            if (!program.empty()) {
                ++planned;
                if (disketa)
                    MsgInfo(kArchivaceCaption,
                            QStringLiteral("Vložte prosím disketu pro zálohu dat programu."));
                // The label is made from the ticks, and this happens before BuildOne clears them.
                made += BuildOne(QDir(folder).filePath(Escaped(ProgramLabel())), program);
            }
            // ticked was collected at the start, so unticking lines in BuildOne does not shorten
            // this loop.
            for (TZalohaItem *item : ticked)
                if (item->IsFirma()) {
                    ++planned;
                    if (disketa)
                        MsgInfo(kArchivaceCaption, QStringLiteral("Vložte prosím disketu pro zálohu %1 %2.")
                                                       .arg(NazevUJVarianta(2), item->Caption));
                    made += BuildOne(QDir(folder).filePath(Escaped(item->Caption)), TZalohaList{item});
                }
        } else {
            planned = 1;
            made = BuildOne(ZipName(), ticked);
        }
    } catch (const EUserCancelled &) {
        // A stop by the user gets an information, not an error. Exceptions of neither kind caught
        // here pass on to btOKClick's own handler.
        MsgInfo(kArchivaceCaption, QStringLiteral("Uživatel přerušil zálohování.") + u'\n' +
                                       QStringLiteral("Záloha nebyla vytvořena."));
        return false;
    } catch (const Exception &e) {
        MsgError(kArchivaceCaption, e.Message() + u'\n' + QStringLiteral("Záloha nebyla vytvořena."));
        return false;
    }
    return made == planned;
}

bool TfmZalArchivace::btOKClick() {
    if (!bibDalsi()->isEnabled())
        return false;
    // Last chance for the recommendation, asked here whether or not it was asked before. When
    // accepted, the run does not start: the user sees the new settings and presses the button
    // again. When refused, it goes on.
    if (ProgramTicked(zcSystemoveTabulky) && !(AllUnitsTicked() && !SeparateInEffect()) &&
        AskRecommendation()) {
        RefreshName(false);
        UpdateControls();
        return false;
    }
    SetRunMode(true);
    const qint32 openId = CurrentFirma() ? CurrentFirma()->ID() : -1;
    // The open unit is closed for the run and opened again on each way out, the rethrow included.
    if (openId > 0)
        CloseFirma();
    QCoreApplication::processEvents();
    AddToHistory(ZipName());
    int planned = 0;
    int made = 0;
    bool done = false;
    try {
        done = RunBackup(planned, made);
    } catch (...) {
        if (openId > 0)
            SwitchFirmaByIdMsg(openId, false);
        SetRunMode(false);
        throw;
    }
    // The work is over, so there is nothing left to cancel while the unit opens again.
    bibStorno()->setEnabled(false);
    if (openId > 0)
        SwitchFirmaByIdMsg(openId, false);
    if (done) {
        MsgInfo(kArchivaceCaption, QStringLiteral("Záloha byla vytvořena."));
        // Must come before CloseWizard, because CloseQuery refuses while m_running is set.
        SetRunMode(false);
        CloseWizard(mrOk);
        return true;
    }
    // With 3 planned and 2 made both numbers take "soubory". planned is 0 when the run ended
    // before the first archive, and then the earlier message is enough.
    if (planned > 0 && planned != made) {
        const auto files = [](int n) {
            return QString::number(n) + u' ' +
                   CzechPluralForm(n, QStringLiteral("soubor"), QStringLiteral("soubory"),
                                   QStringLiteral("souborů"));
        };
        MsgWarning(kArchivaceCaption,
                   QStringLiteral("Záloha nebyla dokončena.\n\nMělo být vytvořeno: %1 zálohy.\nBylo "
                                  "vytvořeno: %2 zálohy.")
                       .arg(files(planned), files(made)));
    }
    SetRunMode(false);
    UpdateControls();
    bibStorno()->setEnabled(true);
    return false;
}

void ZalArchivace() {
    TfmZalArchivace *wizard = CreateForm<TfmZalArchivace>();
    wizard->Initialise();
    wizard->ShowModal();
    ReleaseOneCallDialog(wizard);
}
