/*
 * Manages a ticked list of backup or restore items together with the archive name and its history.
 * Row i of the tree and m_items[i] describe the same line: the tree holds the tick, the item tells
 * a unit from a program entry, and AddLine and ClearLines change both together. A derived window
 * calls BindControls first and then fills the list. The queries read the ticks straight from the
 * tree and the commands go through SetTicked, so a click and a command reach TickChanged by the
 * same signal.
 */
#include "maintenance/FormAbsZalohy.h"

#include "lib/FilePaths.h"
#include "maintenance/Zaloha.h"
#include "platform/ui/DialogService.h"

#include <QtCore/QFileInfo>
#include <QtWidgets/QFileDialog>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

TfmAbsZalohy::TfmAbsZalohy(QWidget *parent) : TfmAbsPruv(parent) {}

// Defined here, where TZalohaItem is a complete type; the header only declares it, and m_items
// must be able to delete its items.
TfmAbsZalohy::~TfmAbsZalohy() = default;

void TfmAbsZalohy::BindControls(QTreeWidget *list, QCheckBox *vsechny, QComboBox *zipName) {
    m_list = list;
    m_vsechny = vsechny;
    m_zipName = zipName;
    bibZpet()->hide();
    bibDalsi()->setText(QStringLiteral("&OK"));
    // itemChanged also reports new text or colour in column 0, not just a tick, so TickChanged may
    // be called with the tick as it was. While m_updating is set nothing is passed on.
    connect(m_list, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        if (m_updating || column != 0)
            return;
        TickChanged(m_list->indexOfTopLevelItem(item));
    });
    connect(m_list, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *now, QTreeWidgetItem *before) {
                if (before)
                    PaintLine(m_list->indexOfTopLevelItem(before));
                if (now)
                    PaintLine(m_list->indexOfTopLevelItem(now));
            });
    // setChecked does not emit clicked, so SyncVsechnyFirmy cannot set off a restore of old ticks.
    connect(m_vsechny, &QCheckBox::clicked, this, [this] { fckVsechnyFirmyClick(); });
}

int TfmAbsZalohy::LineCount() const {
    return int(m_items.size());
}

TZalohaItem *TfmAbsZalohy::Item(int line) const {
    return line >= 0 && line < LineCount() ? m_items[size_t(line)].get() : nullptr;
}

bool TfmAbsZalohy::Ticked(int line) const {
    const QTreeWidgetItem *item = m_list->topLevelItem(line);
    return item && item->checkState(0) == Qt::Checked;
}

void TfmAbsZalohy::SetTicked(int line, bool on) {
    QTreeWidgetItem *item = m_list->topLevelItem(line);
    if (!item || Ticked(line) == on)
        return;
    item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

bool TfmAbsZalohy::AnyTicked() const {
    for (int i = 0; i < LineCount(); ++i)
        if (Ticked(i))
            return true;
    return false;
}

// True for an empty list, unlike AnyTicked; AllUnitsTicked is likewise true when there are no
// units.
bool TfmAbsZalohy::AllTicked() const {
    for (int i = 0; i < LineCount(); ++i)
        if (!Ticked(i))
            return false;
    return true;
}

bool TfmAbsZalohy::AllUnitsTicked() const {
    for (int i = 0; i < LineCount(); ++i)
        if (Item(i)->IsFirma() && !Ticked(i))
            return false;
    return true;
}

bool TfmAbsZalohy::OnlyUnitsTicked() const {
    return AnyTicked() && TickedProgramCount() == 0;
}

bool TfmAbsZalohy::OnlyProgramTicked() const {
    return AnyTicked() && TickedUnitCount() == 0;
}

int TfmAbsZalohy::TickedUnitCount() const {
    int count = 0;
    for (int i = 0; i < LineCount(); ++i)
        count += Ticked(i) && Item(i)->IsFirma();
    return count;
}

int TfmAbsZalohy::TickedProgramCount() const {
    int count = 0;
    for (int i = 0; i < LineCount(); ++i)
        count += Ticked(i) && Item(i)->IsProgram();
    return count;
}

bool TfmAbsZalohy::ProgramTicked(int code) const {
    for (int i = 0; i < LineCount(); ++i)
        if (Ticked(i) && Item(i)->IsProgramCode(code))
            return true;
    return false;
}

void TfmAbsZalohy::TickAll(bool on) {
    for (int i = 0; i < LineCount(); ++i)
        SetTicked(i, on);
}

void TfmAbsZalohy::TickAllUnits(bool on) {
    for (int i = 0; i < LineCount(); ++i)
        if (Item(i)->IsFirma())
            SetTicked(i, on);
}

void TfmAbsZalohy::TickProgram(int code, bool on) {
    for (int i = 0; i < LineCount(); ++i)
        if (Item(i)->IsProgramCode(code))
            SetTicked(i, on);
}

// Returns the line even when it was ticked before; -1 means that no unit has the id and no tick
// was changed.
int TfmAbsZalohy::TickUnitById(qint32 id) {
    for (int i = 0; i < LineCount(); ++i)
        if (Item(i)->IsFirmaID(id)) {
            SetTicked(i, true);
            return i;
        }
    return -1;
}

int TfmAbsZalohy::TickUnitByCaption(const QString &caption) {
    for (int i = 0; i < LineCount(); ++i)
        if (Item(i)->IsFirma() && Item(i)->Caption == caption) {
            SetTicked(i, true);
            return i;
        }
    return -1;
}

QString TfmAbsZalohy::ZipName() const {
    return m_zipName->currentText().trimmed();
}

void TfmAbsZalohy::SetZipName(const QString &name) {
    m_zipName->setEditText(name);
}

void TfmAbsZalohy::AddToHistory(const QString &name) {
    if (name.isEmpty())
        return;
    m_history.AddToHistory(name);
    // The fill puts the old text back into the box, so the new name is set after it.
    FillHistoryCombo();
    m_zipName->setEditText(name);
}

QString TfmAbsZalohy::BrowseZipName(bool forSaving) {
    const QFileInfo current(ZipName());
    QFileDialog odZipName(this, windowTitle(), current.absolutePath());
    odZipName.setObjectName(QStringLiteral("odZipName"));
    odZipName.setOption(QFileDialog::DontUseNativeDialog);
    odZipName.setAcceptMode(forSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    odZipName.setFileMode(forSaving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // An existing archive is returned without a question, so a caller that saves gets no warning
    // from here.
    odZipName.setOption(QFileDialog::DontConfirmOverwrite);
    odZipName.setNameFilters({QStringLiteral("Zip soubory (*.zip)"),
                              QStringLiteral("Dělené zip soubory (*.0?\?)"),
                              QStringLiteral("Všechny soubory (*)")});
    odZipName.setDefaultSuffix(QStringLiteral("zip"));
    odZipName.selectFile(RemoveBadFileChars(current.fileName()));
    if (DialogService::exec(odZipName) != QDialog::Accepted || odZipName.selectedFiles().isEmpty())
        return {};
    return odZipName.selectedFiles().constFirst();
}

void TfmAbsZalohy::FillHistoryCombo() {
    // Refilling changes the edit text, so it is saved first and put back last, with the combo's
    // signals held back meanwhile.
    const QString text = m_zipName->currentText();
    const QSignalBlocker block(m_zipName);
    m_zipName->clear();
    m_zipName->addItems(m_history.History());
    m_zipName->setEditText(text);
}

void TfmAbsZalohy::ClearLines() {
    const QSignalBlocker block(m_list);
    m_list->clear();
    m_items.clear();
    // The snapshot goes by line number, so it must not outlive the lines it was taken from.
    m_remembered.clear();
}

QTreeWidgetItem *TfmAbsZalohy::AddLine(std::unique_ptr<TZalohaItem> item, bool ticked) {
    auto *line = new QTreeWidgetItem(m_list);
    line->setText(0, item->Caption);
    line->setFlags(line->flags() | Qt::ItemIsUserCheckable);
    {
        // The starting tick is not a change, so it is set without a signal.
        const QSignalBlocker block(m_list);
        line->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    }
    // PaintLine needs both the row and its item, so it comes after the push; the caption was read
    // above because the move empties the pointer.
    m_items.push_back(std::move(item));
    PaintLine(LineCount() - 1);
    return line;
}

void TfmAbsZalohy::PaintLine(int line) {
    QTreeWidgetItem *item = m_list->topLevelItem(line);
    if (!item || !Item(line))
        return;
    const bool selected = m_list->currentItem() == item;
    if (Item(line)->IsProgram() && !selected)
        item->setForeground(0, QColor(Qt::darkBlue));
    else
        item->setForeground(0, m_list->palette().text());
}

void TfmAbsZalohy::RememberTicks() {
    m_remembered.assign(size_t(LineCount()), false);
    for (int i = 0; i < LineCount(); ++i)
        m_remembered[size_t(i)] = Ticked(i);
}

void TfmAbsZalohy::fckVsechnyFirmyClick() {
    if (m_vsechny->isChecked()) {
        RememberTicks();
        TickAllUnits(true);
    } else {
        // Units ticked {yes, no} became {yes, yes} and go back to {yes, no} here. Lines beyond the
        // snapshot keep their ticks, which is the whole list if none was taken.
        for (int i = 0; i < LineCount() && size_t(i) < m_remembered.size(); ++i)
            if (Item(i)->IsFirma())
                SetTicked(i, m_remembered[size_t(i)]);
    }
}

void TfmAbsZalohy::SyncVsechnyFirmy() {
    bool any = false;
    for (int i = 0; i < LineCount(); ++i)
        any = any || Item(i)->IsFirma();
    const QSignalBlocker block(m_vsechny);
    // AllUnitsTicked alone would tick the box for a list without units, hence the test for any.
    m_vsechny->setChecked(any && AllUnitsTicked());
}
