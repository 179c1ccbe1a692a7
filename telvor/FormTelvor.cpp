/*
 * Drives the conversion from one window: the controls' signals lead to handlers, which check the
 * state of the chosen unit and pass the work on the rows to TTelData. The state lives in the
 * checkboxes cbNacist, cbPrevest and cbZapsat, and ResetUnit clears them together with the rows. A
 * load must come before a conversion or a write by the step buttons, which test these marks.
 * TTelData reports back through Begin, Step and End; Step also lets events through, which is how
 * Esc reaches m_stop while a load runs.
 */
#include "telvor/FormTelvor.h"

#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TTable.h"
#include "platform/report/ReportDataSets.h"
#include "platform/report/ReportModel.h"
#include "platform/report/view/ReportView.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/MessageService.h"
#include "telvor/TelGrid.h"
#include "telvor/TelvorReport.h"
#include "ui_FormTelvor.h"

#include <QtCore/QDir>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QFileDialog>

namespace telvor {

namespace {

// The grid's columns with their titles (none: the field's name).
constexpr std::pair<const char16_t *, const char16_t *> kGridColumns[] = {
    {u"Firma", nullptr},
    {u"UTO", nullptr},
    {u"Telefon", nullptr},
    {u"TelefonNovy", u"Telefon nový"},
    {u"ChybaTelefon", u"Chyba (telefon)"},
    {u"Fax", nullptr},
    {u"FaxNovy", u"Fax nový"},
    {u"ChybaFax", u"Chyba (fax)"},
    {u"Mobil", nullptr},
    {u"MobilNovy", u"Mobil nový"},
    {u"ChybaMobil", u"Chyba (mobil)"},
    {u"Nazev", u"Název firmy"},
    {u"Prijmeni", u"Příjmení"},
};

const QString kNoUnitChosen = QStringLiteral("Není žádná vybraná firma. Klepněte na požadovanou firmu.");

// A modifier pressed alone must not reach FormKeyPress: it would count as a key other than Esc and
// take back a stop that Step has not yet read.
bool IsModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr;
}

// Keeps the filter of the faulty rows on taTel while the report is made, whatever happens.
class FaultyRowsFilter {
public:
    // The table is held by reference and must outlive this object, since the destructor still
    // changes it.
    explicit FaultyRowsFilter(TTable &table) : m_table(table) {
        m_table.SetFilter(QStringLiteral("(ChybaTelefon<>'')or(ChybaFax<>'')or(ChybaMobil<>'')"));
        m_table.SetFiltered(true);
    }
    ~FaultyRowsFilter() {
        m_table.SetFiltered(false);
        m_table.SetFilter(QString());
    }
    FaultyRowsFilter(const FaultyRowsFilter &) = delete;
    FaultyRowsFilter &operator=(const FaultyRowsFilter &) = delete;

private:
    TTable &m_table;
};

} // namespace

// The data module is made before the body runs, because the titles, the data source and the
// AfterPost handler all need its table. The folder is searched last, when the grid and the signals
// are in place.
TfmMain::TfmMain(const QString &toolFolder, QWidget *parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TfmTelvor>()), m_data(std::make_unique<TTelData>()) {
    ui->setupUi(this);
    TTable &taTel = m_data->taTel();
    for (const auto &[field, title] : kGridColumns)
        if (title)
            taTel.FieldByName(QString::fromUtf16(field))->SetDisplayLabel(QString::fromUtf16(title));
    dsTel = new TDataSource(this);
    dsTel->setObjectName(QStringLiteral("dsTel"));
    dsTel->SetDataSet(&taTel);
    QStringList columns;
    for (const auto &[field, title] : kGridColumns)
        columns << QString::fromUtf16(field);
    ui->dxDBGrid1->SetDataSource(dsTel);
    ui->dxDBGrid1->GridModel()->SetColumns(columns);
    // The address a row is written back to.
    ui->dxDBGrid1->GridModel()->SetReadOnlyColumns({QStringLiteral("Firma")});
    // The handler keeps a pointer to this window, so the destructor has to take it off the table
    // again.
    taTel.AfterPost = [this](TDataSet *) { taTelAfterPost(); };

    connect(ui->btNacist, &QPushButton::clicked, this, &TfmMain::btNacistClick);
    connect(ui->btPrevest, &QPushButton::clicked, this, &TfmMain::btPrevestClick);
    connect(ui->btZapsat, &QPushButton::clicked, this, &TfmMain::btZapsatClick);
    connect(ui->btPrevestVse, &QPushButton::clicked, this, &TfmMain::btPrevestVseClick);
    connect(ui->lbFirmy, &QListWidget::currentRowChanged, this, &TfmMain::lbFirmyClick);
    connect(ui->clbFirmy, &QListWidget::currentRowChanged, this, &TfmMain::clbFirmyClick);
    connect(ui->lbFirmy, &QListWidget::itemDoubleClicked, this, &TfmMain::clbFirmyDblClick);
    connect(ui->clbFirmy, &QListWidget::itemDoubleClicked, this, &TfmMain::clbFirmyDblClick);
    connect(ui->rbA, &QRadioButton::clicked, this, &TfmMain::ApplyMode);
    connect(ui->rbB, &QRadioButton::clicked, this, &TfmMain::ApplyMode);
    connect(ui->cbFormatovat, &QCheckBox::clicked, this, &TfmMain::cbFormatovatClick);
    connect(ui->dxDBGrid1, &TTelGrid::Edited, this, &TfmMain::dxDBGrid1Edited);
    connect(ui->miExport, &QAction::triggered, this, &TfmMain::miExportClick);
    connect(ui->miTisk, &QAction::triggered, this, &TfmMain::miTiskClick);
    connect(ui->miTiskChybne, &QAction::triggered, this, &TfmMain::miTiskChybneClick);
    connect(ui->miOpenPath, &QAction::triggered, this, &TfmMain::miOpenPathClick);
    connect(ui->miKonec, &QAction::triggered, this, &TfmMain::miKonecClick);
    // The window sees every key pressed in it first (the stop key, Enter in the unit lists).
    qApp->installEventFilter(this);

    ui->laPrubeh->hide();
    ui->laZaznamu->hide();
    ui->laJizPrevednaFirma->hide();
    m_stop = false;
    // A failure is only shown and the answer is not used here; the window still opens and the
    // installation is still searched.
    LoadKordanTable(toolFolder);
    FindInstallation(InstallationRootOf(toolFolder));
    ApplyMode();
}

// Members are destroyed in reverse order, so m_data and its table go before the child widgets,
// which QMainWindow deletes last. The table's handler and the grid's link are therefore cut here,
// while both ends still live, and the event filter goes first because it reads ui.
TfmMain::~TfmMain() {
    qApp->removeEventFilter(this);
    m_data->taTel().AfterPost = nullptr;
    ui->dxDBGrid1->SetDataSource(nullptr);
}

TTelGrid *TfmMain::Grid() const {
    return ui->dxDBGrid1;
}

// The answer comes from lbFirmy in both modes, as the two lists keep their current rows in step.
// Qt gives -1 for no current row, and the upper bound guards every use of the result as an index
// into m_units.
int TfmMain::ChosenUnit() const {
    const int row = ui->lbFirmy->currentRow();
    return row >= 0 && row < int(m_units.size()) ? row : -1;
}

// A change of row emits currentRowChanged, so lbFirmyClick runs and resets the unit. Choosing the
// row that is already current emits nothing and keeps the loaded rows.
void TfmMain::ChooseUnit(int index) {
    ui->lbFirmy->setCurrentRow(index);
}

bool TfmMain::LoadedMark() const {
    return ui->cbNacist->isChecked();
}

bool TfmMain::ConvertedMark() const {
    return ui->cbPrevest->isChecked();
}

bool TfmMain::WrittenMark() const {
    return ui->cbZapsat->isChecked();
}

int TfmMain::ToolMessage(const QString &text, unsigned flags) {
    const int answer = MessageService::show(text, windowTitle(), flags);
    raise();
    activateWindow();
    return answer;
}

// LoadKordanFile assigns the table only after the whole text was parsed, so a failed load leaves
// the rows held before as they were.
bool TfmMain::LoadKordanTable(const QString &folder) {
    try {
        LoadKordanFile(folder, m_data->Kordan());
        return true;
    } catch (const Exception &e) {
        MessageService::show(QStringLiteral("Chyba při inicializaci seznamu UTO: ") + e.Message() +
                                 QStringLiteral(" Odstraňte nejprve příčinu chyby a spusťte program znovu."),
                             QString(), mb::OK | mb::ICONERROR);
        return false;
    }
}

// Lists, units and caption are emptied before the search, so that an error thrown by it leaves no
// units of the previous folder on show. Row i of either list must stand for m_units[i], which is
// why both lists are filled in the same loop.
void TfmMain::FindInstallation(const QString &folder) {
    {
        // Clearing a list changes its current row; unblocked, the click handlers would reset the
        // unit while the lists and m_units disagree.
        const QSignalBlocker blockList(ui->lbFirmy);
        const QSignalBlocker blockChecks(ui->clbFirmy);
        ui->lbFirmy->clear();
        ui->clbFirmy->clear();
    }
    m_units.clear();
    setWindowTitle(TelvorCaption());
    const TTelvorInstallation found = FindInstallationUnits(folder);
    setWindowTitle(found.Caption);
    m_units = found.Units;
    {
        const QSignalBlocker blockList(ui->lbFirmy);
        const QSignalBlocker blockChecks(ui->clbFirmy);
        for (const TTelvorUnit &unit : m_units) {
            ui->lbFirmy->addItem(unit.Oznaceni);
            auto *item = new QListWidgetItem(unit.Oznaceni, ui->clbFirmy);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
        if (!m_units.empty()) {
            // The signals are still blocked, so this choice resets nothing by itself; the single
            // ResetUnit below does it after both lists are set.
            ui->lbFirmy->setCurrentRow(0);
            ui->clbFirmy->setCurrentRow(0);
        }
    }
    // The rows of a unit loaded before belong to no unit of this installation.
    ResetUnit();
    if (!found.Warning.isEmpty())
        ToolMessage(found.Warning, mb::OK | mb::ICONWARNING);
}

void TfmMain::UpdateVybrana(const QString &name) {
    ui->laVybrana->setText(name.isEmpty() ? QStringLiteral("Vybraná firma:")
                                          : QStringLiteral("Vybraná firma: ") + name);
}

// Returns the window to the state before step 1. The chosen row is left alone, and the label is
// written again from it, or without a name when no unit is chosen.
void TfmMain::ResetUnit() {
    ui->cbNacist->setChecked(false);
    ui->cbPrevest->setChecked(false);
    ui->cbZapsat->setChecked(false);
    ui->laZaznamu->hide();
    ui->laJizPrevednaFirma->hide();
    m_data->Clear();
    ui->dxDBGrid1->ClearSortMark();
    ui->ProgressBar1->setValue(0);
    const int unit = ChosenUnit();
    UpdateVybrana(unit >= 0 ? m_units[std::size_t(unit)].Oznaceni : QString());
}

// With rbA checked the window works on one unit: lbFirmy and the three step buttons are usable.
// Otherwise clbFirmy with its ticks takes the list's place and only btPrevestVse can start the
// work. The loaded rows and the marks are not touched.
void TfmMain::ApplyMode() {
    const bool a = ui->rbA->isChecked();
    ui->rbA->setEnabled(true);
    ui->laVybrana->setEnabled(a);
    ui->btNacist->setEnabled(a);
    ui->btPrevest->setEnabled(a);
    ui->btZapsat->setEnabled(a);
    ui->lbFirmy->setVisible(a);
    ui->btPrevestVse->setEnabled(!a);
    ui->clbFirmy->setVisible(!a);
    if (!a)
        ui->laJizPrevednaFirma->hide();
}

void TfmMain::lbFirmyClick() {
    {
        // Without the block the other list's handler would run too and the unit would be reset
        // twice.
        const QSignalBlocker block(ui->clbFirmy);
        ui->clbFirmy->setCurrentRow(ui->lbFirmy->currentRow());
    }
    ResetUnit();
}

void TfmMain::clbFirmyClick() {
    {
        const QSignalBlocker block(ui->lbFirmy);
        ui->lbFirmy->setCurrentRow(ui->clbFirmy->currentRow());
    }
    ResetUnit();
}

// The reset comes first, so Enter on a unit that is already loaded reads it afresh instead of
// keeping the corrected rows.
void TfmMain::clbFirmyKeyPress(int key) {
    ResetUnit();
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        btNacistClick();
}

void TfmMain::clbFirmyDblClick() {
    btNacistClick();
}

void TfmMain::btNacistClick() {
    // Esc sets the flag at any time, even with no load running; an old press must not stop the
    // load about to start.
    m_stop = false;
    const int unit = ChosenUnit();
    if (unit < 0) {
        ToolMessage(kNoUnitChosen, mb::OK | mb::ICONWARNING);
        return;
    }
    const TTelvorUnit &chosen = m_units[std::size_t(unit)];
    // Tested before LoadAndConvert, so a unit without an address book leaves the marks and the
    // rows as they are.
    if (!TTelData::HasAddressBook(chosen.DataFolder)) {
        ToolMessage(QStringLiteral("Firma ") + chosen.Oznaceni + QStringLiteral(" neobsahuje data."),
                    mb::OK | mb::ICONWARNING);
        return;
    }
    LoadAndConvert(chosen.DataFolder);
}

// Reads the unit's rows and converts them in one go, with this window as the progress receiver.
// After a stop the loaded mark stays off while the converted mark is set: btZapsatClick then
// refuses with the message that nothing was loaded, and ConvertAll returns at once.
void TfmMain::LoadAndConvert(const QString &dataFolder) {
    const WaitCursor wait;
    const TTelvorLoad load = m_data->LoadAndConvert(dataFolder, ui->cbFormatovat->isChecked(), *this);
    ui->dxDBGrid1->ClearSortMark();
    if (load.Stopped)
        ToolMessage(QStringLiteral("Načítání dat bylo přerušeno"), mb::OK | mb::ICONWARNING);
    ui->cbNacist->setChecked(!load.Stopped);
    // The flag has served this load and must not carry over to the next one.
    m_stop = false;
    ui->cbPrevest->setChecked(true);
    ui->laZaznamu->setText(QStringLiteral("Záznamů: ") + QString::number(m_data->taTel().RecordCount()));
    ui->laZaznamu->show();
    ui->laJizPrevednaFirma->setVisible(load.AlreadyConverted);
}

void TfmMain::btPrevestClick() {
    ConvertAll();
}

// Does nothing without the loaded mark, so rows left by a stopped load are not converted again.
void TfmMain::ConvertAll() {
    if (!LoadedMark())
        return;
    const WaitCursor wait;
    m_data->ConvertAll(ui->cbFormatovat->isChecked(), *this);
    // Step lets events through during the conversion, so another unit may have been chosen and the
    // loaded mark cleared; the mark is therefore read again instead of being taken as set.
    ui->cbPrevest->setChecked(LoadedMark());
}

// After the question the conditions are tested in the order of the steps, so the user hears of the
// first one that is missing. Both marks must be on: a correction in the grid or a click on
// cbFormatovat takes the converted mark off and blocks writing until btPrevest is used.
void TfmMain::btZapsatClick() {
    if (ToolMessage(QStringLiteral("Provést zpětný zápis telefonních do adresáře firmy?"),
                    mb::YESNO | mb::ICONQUESTION) != IDYES)
        return;
    const int unit = ChosenUnit();
    if (unit < 0)
        ToolMessage(kNoUnitChosen, mb::OK | mb::ICONWARNING);
    else if (!LoadedMark())
        ToolMessage(QStringLiteral("Nebyla načtena a převedena data. Proveďte nejprve načtení dat."),
                    mb::OK | mb::ICONWARNING);
    else if (!ConvertedMark())
        ToolMessage(QStringLiteral("Data byla změněna a nebyla převedena. Proveďte nejprve převod dat."),
                    mb::OK | mb::ICONWARNING);
    else {
        WriteBack(m_units[std::size_t(unit)].DataFolder);
        ToolMessage(QStringLiteral("Převedená data byla uložena zpět do adresáře."),
                    mb::OK | mb::ICONINFORMATION);
    }
}

void TfmMain::WriteBack(const QString &dataFolder) {
    const WaitCursor wait;
    m_data->WriteBack(dataFolder, *this);
    // Reached only when the write returned without an exception, so a failed write does not set
    // the mark.
    ui->cbZapsat->setChecked(true);
}

void TfmMain::btPrevestVseClick() {
    if (ToolMessage(QStringLiteral("Provést převod a zpětný zápis dat zaškrtnutých firem?"),
                    mb::YESNO | mb::ICONQUESTION) != IDYES)
        return;
    // The ticks are gathered before the first load, because events handled during the run could
    // change them.
    std::vector<std::size_t> ticked;
    for (int i = 0; i < ui->clbFirmy->count() && i < int(m_units.size()); ++i)
        if (ui->clbFirmy->item(i)->checkState() == Qt::Checked)
            ticked.push_back(std::size_t(i));
    if (ticked.empty()) {
        ToolMessage(QStringLiteral("Není zaškrtnuta žádná firma pro převod."), mb::OK | mb::ICONWARNING);
        return;
    }
    for (std::size_t i : ticked) {
        // The loop does not move the current row of the lists, so the label is set directly for
        // each unit.
        UpdateVybrana(m_units[i].Oznaceni);
        LoadAndConvert(m_units[i].DataFolder);
        WriteBack(m_units[i].DataFolder);
    }
    ToolMessage(QStringLiteral("Data zaškrtnutých firem byla převedena a uložena zpět."),
                mb::OK | mb::ICONINFORMATION);
}

// The rows were converted with the other setting, so they count as unconverted until ConvertAll
// runs with the new one.
void TfmMain::cbFormatovatClick() {
    ui->cbPrevest->setChecked(false);
}

// Converts the current row while its edit is still open; in any other state of the table the
// signal is ignored.
void TfmMain::dxDBGrid1Edited() {
    TTable &taTel = m_data->taTel();
    if (taTel.State() == dsEdit || taTel.State() == dsInsert)
        m_data->ConvertRow(ui->cbFormatovat->isChecked());
}

// A post can come from code as well as from the user, and the focus tells them apart: only with
// the focus on the grid or on a widget inside it, such as a cell's editor, does the row count as
// corrected by hand. ConvertAll sets the mark after its work, so posts made during it do not
// matter.
void TfmMain::taTelAfterPost() {
    QWidget *focus = QApplication::focusWidget();
    if (focus && (focus == ui->dxDBGrid1 || ui->dxDBGrid1->isAncestorOf(focus)))
        ui->cbPrevest->setChecked(false);
}

void TfmMain::miExportClick() {
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Added only to a name typed without a suffix: "Telefony" becomes "Telefony.csv", while
    // "Telefony.txt" stays.
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.setNameFilters({QStringLiteral("Textový soubor (oddělovaný čárkou) (*.csv)"),
                           QStringLiteral("Všechny soubory (*)")});
    dialog.selectFile(QStringLiteral("Telvor.csv"));
    if (DialogService::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString file = dialog.selectedFiles().first();
    m_data->ExportCsv(file);
    ToolMessage(QStringLiteral("Export do souboru ") + QDir::toNativeSeparators(file) +
                    QStringLiteral(" byl proveden."),
                mb::OK | mb::ICONINFORMATION);
}

// The report is given taTel itself, not a copy, so a filter that is active on the table decides
// which rows are printed. With no unit chosen the heading gets an empty name.
void TfmMain::ShowReport(const QString &typ) {
    const int unit = ChosenUnit();
    TReportDataSets dataSets;
    dataSets.Add(&m_data->taTel(), TelvorReportDataSet);
    TReportGenerator generator(dataSets);
    generator.SetTemplate(
        BuildTelvorReport(unit >= 0 ? m_units[std::size_t(unit)].Oznaceni : QString(), typ));
    PreviewReport(generator, this);
}

void TfmMain::miTiskClick() {
    ShowReport(QString());
}

void TfmMain::miTiskChybneClick() {
    // Has to stay a named local: it keeps the filter on until ShowReport has returned.
    const FaultyRowsFilter faulty(m_data->taTel());
    ShowReport(QStringLiteral("(seznam záznamů s chybným číslem)"));
}

void TfmMain::miOpenPathClick() {
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("ChooseFolder"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setDirectory(QDir::rootPath());
    if (DialogService::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The folder is taken just as chosen, without the removal of "UTILS/" that the constructor
    // does, and the area-code table is not loaded again.
    FindInstallation(dialog.selectedFiles().first());
}

void TfmMain::miKonecClick() {
    close();
}

// Any other key takes a pending stop back: Esc followed by a letter before the next Step leaves
// m_stop false.
void TfmMain::FormKeyPress(int key) {
    m_stop = key == Qt::Key_Escape;
}

// Installed on the application, so it is offered the events of every object. The test of window()
// leaves out keys pressed in dialogs and message boxes, and the cast leaves out objects that are
// no widgets.
bool TfmMain::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        auto *widget = qobject_cast<QWidget *>(watched);
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (widget && widget->window() == this && !IsModifierKey(key)) {
            FormKeyPress(key);
            if ((watched == ui->lbFirmy || watched == ui->clbFirmy) &&
                (key == Qt::Key_Return || key == Qt::Key_Enter)) {
                clbFirmyKeyPress(key);
                // Enter is used up here and does not reach the list itself.
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfmMain::Begin(const QString &text, int total) {
    ui->laPrubeh->setText(text);
    ui->laPrubeh->show();
    // A range of 0 to 0 would turn the bar into Qt's endless busy display, so a total of 0 becomes
    // a range of 0 to 1.
    ui->ProgressBar1->setRange(0, std::max(total, 1));
    ui->ProgressBar1->setValue(0);
}

bool TfmMain::Step() {
    ui->ProgressBar1->setValue(ui->ProgressBar1->value() + 1);
    // Delivers the waiting key presses to eventFilter, and with them Esc to m_stop. Without this
    // call the window would not repaint and the value returned below could not change during the
    // work.
    QCoreApplication::processEvents();
    return m_stop;
}

// Only the text goes; the bar keeps its last value until the next Begin or ResetUnit.
void TfmMain::End() {
    ui->laPrubeh->hide();
}

} // namespace telvor
