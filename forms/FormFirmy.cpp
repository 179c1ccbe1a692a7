/*
 * Shows the list of accounting units and carries out the commands on it: open, create, delete and
 * search. Fill rebuilds the lines from SortedOpenableFirmy, keeps each unit's ID with its line and
 * flags the open unit through kOpenRole, which the delegate paints as a check mark. The commands
 * read the ID back through SelectedId, let the unit services do the work and then refill the list,
 * so the lines follow the stored data. The window registers itself in a slot of the application
 * state, through which ZalozFirmu finds it, and that function also works with no manager window
 * open.
 */
#include "forms/FormFirmy.h"

#include "forms/FirmyProvider.h"
#include "forms/FormFirmaPruvA.h"
#include "forms/FormMain.h"
#include "forms/FormsHost.h"
#include "forms/OneCallDialog.h"
#include "forms/StartUpForms.h"
#include "lib/AskValue.h"
#include "lib/Glyphs.h"
#include "lib/MessageBoxes.h"
#include "lib/WaitCursor.h"
#include "platform/core/Application.h"
#include "system/AccessRights.h"
#include "system/Firmy.h"
#include "system/PrgParam.h"
#include "system/ProgramVariant.h"
#include "system/RightsCatalogue.h"
#include "system/SystemApp.h"
#include "system/Users.h"

#include "ui_FormFirmy.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>

#include <algorithm>

namespace {

// The data role that marks the open unit's line for the delegate.
constexpr int kOpenRole = Qt::UserRole + 1;
// The check mark's width and its place in the line.
constexpr int kMarkWidth = 13;
constexpr int kMarkLeft = 2;

// QPointer turns null by itself when the form is deleted, so a stale slot reads as "no manager".
struct ManagerSlot {
    QPointer<TfmFirmy> form;
};

// Returns a reference, so SetupDesign and FormDestroy set and clear the slot by assigning to the
// call.
QPointer<TfmFirmy> &instance() {
    return CurrentApplication().State<ManagerSlot>().form;
}

// Zero means that no unit is open; callers test for it before comparing IDs.
qint32 OpenUnitId() {
    return FormsHost().CurrentFirmaId();
}

TBoUser &CurrentUser() {
    return SystemApp().BoUser();
}

} // namespace

TfmFirmy *fmFirmy() {
    return instance().data();
}

// Keeps to one manager: an existing window is shown again. A new one is not entered in the slot
// here but in its own SetupDesign.
TfmFirmy *OpenFirmy() {
    if (TfmFirmy *open = fmFirmy()) {
        open->ShowExisting();
        return open;
    }
    return CreateForm<TfmFirmy>();
}

// ---- the delegate ------------------------------------------------------------------------------

void TFirmyDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                           const QModelIndex &index) const {
    // The base paint is not called, so the background, the mark and the text all have to be drawn
    // here. The copy is needed because initStyleOption fills in the text and font of this line.
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const bool selected = opt.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(opt.rect, selected ? opt.palette.highlight() : opt.palette.base());
    const QColor pen = opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    if (index.data(kOpenRole).toBool()) {
        const QRect cell(opt.rect.left() + kMarkLeft, opt.rect.top() + 1, kMarkWidth, opt.rect.height() - 2);
        DrawCheckGlyph(*painter, cell, true, pen, Qt::AlignHCenter);
    }
    painter->setPen(pen);
    painter->setFont(opt.font);
    // The text starts 2 + 13 + 4 = 19 pixels from the left whether or not the line has a mark, so
    // the names stay aligned. sizeHint uses the same sum; change both together.
    painter->drawText(opt.rect.adjusted(kMarkLeft + kMarkWidth + 4, 0, 0, 0),
                      Qt::AlignLeft | Qt::AlignVCenter, opt.text);
    painter->restore();
}

// The height comes from a fixed sample with a tall letter and a descender, not from the name.
// Lines in one font are thus equally high, as setUniformItemSizes requires.
QSize TFirmyDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QFontMetrics metrics(opt.font);
    return {kMarkLeft + kMarkWidth + 4 + metrics.horizontalAdvance(opt.text),
            metrics.boundingRect(QStringLiteral("Wg")).height() + 2};
}

// ---- the window --------------------------------------------------------------------------------

TfmFirmy::TfmFirmy(QWidget *parent) : TfmAbsSpravce(parent), m_search(std::make_unique<Ui::fmFirmySearch>()) {
    setObjectName(QStringLiteral("fmFirmy"));
}

// Defaulted here, where Ui::fmFirmySearch is a complete type, which the unique_ptr needs in order
// to delete it.
TfmFirmy::~TfmFirmy() = default;

// The base builds the list and the buttons, so it has to run before anything below touches them.
void TfmFirmy::SetupDesign() {
    TfmAbsSpravce::SetupDesign();
    instance() = this;
    // The search row below the list.
    auto *row = new QWidget(this);
    m_search->setupUi(row);
    if (auto *column = findChild<QVBoxLayout *>(QStringLiteral("laSeznam")))
        column->addWidget(row);
    // Adding the action to the window lets its shortcut work wherever the focus is inside the
    // window, not just in the search row.
    addAction(m_search->xSearchNext1);
    connect(m_search->xSearchNext1, &QAction::triggered, this, [this] { SearchNext(); });
    connect(m_search->edVyhledat, &QLineEdit::textChanged, this, [this] { Search(); });
    m_search->edVyhledat->installEventFilter(this);
    // The view does not take ownership of a delegate; the list as its parent deletes it.
    lbSeznam()->setItemDelegate(new TFirmyDelegate(lbSeznam()));
    lbSeznam()->setUniformItemSizes(true);
    btZkopirovat()->hide();
    btVlastnosti()->hide();
    btSmazat()->setText(QStringLiteral("S&mazat"));
    btKonec()->setText(QStringLiteral("&Zavřít"));
    UpdateVariantTexts();
}

// The slot is cleared only when it still holds this window, so a manager registered later is not
// lost.
void TfmFirmy::FormDestroy() {
    TfmAbsSpravce::FormDestroy();
    if (instance() == this)
        instance() = nullptr;
}

void TfmFirmy::UpdateVariantTexts() {
    const auto text = [](const char16_t *firma, const char16_t *domacnost, const char16_t *poplatnik) {
        return TextPodleVarianty(QString::fromUtf16(firma), QString::fromUtf16(domacnost),
                                 QString::fromUtf16(poplatnik));
    };
    // The ampersand marks a shortcut letter on buttons and menus but would show up in a title, so
    // "&Firmy" becomes "Firmy".
    const QString caption = text(u"&Firmy", u"&Domácnosti", u"&Poplatníci").remove(u'&');
    setWindowTitle(caption);
    SetBaseCaption(caption);
    setToolTip(text(u"Správce firem", u"Správce domácností", u"Správce poplatníků"));
    lbSeznam()->setToolTip(text(u"Seznam evidovaných firem. Aktuální firma je označena zatržením.",
                                u"Seznam evidovaných domácností. Aktuální domácnost je označena zatržením.",
                                u"Seznam evidovaných poplatníků. Aktuální poplatník je označen zatržením."));
    btNovy()->setText(text(u"&Nová", u"&Nová", u"&Nový"));
    btNovy()->setToolTip(
        text(u"Vytvořit novou firmu", u"Vytvořit novou domácnost", u"Vytvořit nového poplatníka"));
    btSmazat()->setToolTip(
        text(u"Smazat označenou firmu", u"Smazat označenou domácnost", u"Smazat označeného poplatníka"));
    btVlastnosti()->setToolTip(text(u"Zobrazit dialog pro změnu umístění dat firmy",
                                    u"Zobrazit dialog pro změnu umístění dat domácnosti",
                                    u"Zobrazit dialog pro změnu umístění dat poplatníka"));
    btPouzit()->setToolTip(text(u"Nastavit jako aktuální označenou firmu",
                                u"Nastavit jako aktuální označenou domácnost",
                                u"Nastavit jako aktuálního označeného poplatníka"));
    btKonec()->setToolTip(
        text(u"Zavřít správce firem", u"Zavřít správce domácností", u"Zavřít správce poplatníků"));
}

QLineEdit *TfmFirmy::edVyhledat() const {
    return m_search->edVyhledat;
}

QAction *TfmFirmy::xSearchNext1() const {
    return m_search->xSearchNext1;
}

// Gives 0 when no line is current, which Fill and DeleteItem take as "nothing selected".
qint32 TfmFirmy::SelectedId() const {
    const int row = lbSeznam()->currentRow();
    return row >= 0 ? ObjectAt(row).toInt() : 0;
}

bool TfmFirmy::IsMarked(int row) const {
    const QListWidgetItem *item = lbSeznam()->item(row);
    return item && item->data(kOpenRole).toBool();
}

// ---- the list ----------------------------------------------------------------------------------

void TfmFirmy::Fill() {
    // The selection is remembered by ID, not by row, because units added or removed shift the
    // rows. It must be read before the list is cleared.
    const qint32 remembered = SelectedId();
    // While the list is rebuilt it emits no selection signals, so FillList and RefreshData call
    // UpdateButtons themselves.
    const QSignalBlocker block(lbSeznam());
    lbSeznam()->clear();
    // During application shutdown the list just stays empty and the unit services are not asked.
    if (QCoreApplication::closingDown())
        return;
    const WaitCursor wait;
    lbSeznam()->setUpdatesEnabled(false);
    QStringList names;
    QList<qint32> ids;
    SortedOpenableFirmy(true, true, false, names, ids);
    const qint32 open = OpenUnitId();
    for (qsizetype i = 0; i < names.size(); ++i) {
        AddEntry(names[i], ids[i]);
        lbSeznam()->item(lbSeznam()->count() - 1)->setData(kOpenRole, open != 0 && ids[i] == open);
    }
    lbSeznam()->setUpdatesEnabled(true);
    // The remembered unit is selected again if it is still listed, otherwise the first line. If
    // unit 7 was selected and has gone, row 0 becomes current; an empty list keeps no current row.
    const int index = remembered != 0 ? IndexOfObject(remembered) : -1;
    if (index >= 0)
        lbSeznam()->setCurrentRow(index);
    else if (lbSeznam()->count() > 0)
        lbSeznam()->setCurrentRow(0);
    StatusBar1()->showMessage(SystemApp().PrgParam().GetUmisteniDatText());
}

// Unlike RefreshData, which keeps the user's line, this ends on the open unit.
void TfmFirmy::FillList() {
    Fill();
    UpdateButtons();
    SelectCurrent();
}

// With no unit open, the selection made by Fill stays. An open unit that is not listed gives the
// first line, or -1 for an empty list.
void TfmFirmy::SelectCurrent() {
    const qint32 open = OpenUnitId();
    if (open != 0) {
        const int index = IndexOfObject(open);
        lbSeznam()->setCurrentRow(index >= 0 ? index : (lbSeznam()->count() > 0 ? 0 : -1));
    }
    if (lbSeznam()->currentRow() >= 0)
        lbSeznam()->setFocus();
}

void TfmFirmy::RefreshData() {
    Fill();
    UpdateButtons();
    // A unit that left this station's list (deleted at another station) is closed.
    const qint32 open = OpenUnitId();
    // The test searches the lines just loaded, so Fill has to run first.
    if (open != 0 && IndexOfObject(open) < 0) {
        FirmyProvider().CloseFirma();
        Fill();
    }
}

void TfmFirmy::UpdateButtons() {
    if (!btNovy())
        return; // before the design is loaded
    // A missing right hides the button for creating or deleting, while a missing selection only
    // disables the delete button.
    TBoUser &user = CurrentUser();
    const bool selected = lbSeznam()->currentRow() >= 0;
    const bool create = user.HasRight(EntitaSpravceFirem, RightZalozit);
    btNovy()->setVisible(create);
    btNovy()->setEnabled(create);
    const bool remove = user.HasRight(EntitaSpravceFirem, RightSmazat);
    btSmazat()->setVisible(remove);
    btSmazat()->setEnabled(remove && selected);
    btVlastnosti()->setEnabled(selected);
    // Without a selection there is no ID to check, so the button for using a unit stays visible
    // but disabled. It is hidden only when the selected unit is closed to this user.
    const bool use = !selected || user.HasAccessToFirma(SelectedId());
    btPouzit()->setVisible(use);
    btPouzit()->setEnabled(use && selected);
    if (lbSeznam()->count() == 0 && isVisible() && btNovy()->isEnabled())
        btNovy()->setFocus();
}

// ---- search ------------------------------------------------------------------------------------

void TfmFirmy::Search() {
    // The search begins at the current line itself, so typing further letters stays there while it
    // still matches, then wraps to the top. With five lines and row 3 current it tries 3, 4 and
    // then 0 onwards. Both sides are upper-cased, and if nothing matches the selection does not
    // move.
    const QString text = edVyhledat()->text().toUpper();
    const int count = lbSeznam()->count();
    const int start = std::max(lbSeznam()->currentRow(), 0);
    const auto matches = [&](int row) { return lbSeznam()->item(row)->text().toUpper().contains(text); };
    for (int row = start; row < count; ++row)
        if (matches(row)) {
            lbSeznam()->setCurrentRow(row);
            return;
        }
    for (int row = 0; row < count; ++row)
        if (matches(row)) {
            lbSeznam()->setCurrentRow(row);
            return;
        }
}

void TfmFirmy::SearchNext() {
    const int count = lbSeznam()->count();
    if (count == 0)
        return;
    // Steps one line on first, since Search would otherwise find the current line again. With five
    // lines, row 4 wraps to 0; no current row (-1) also gives 0.
    const int row = lbSeznam()->currentRow();
    lbSeznam()->setCurrentRow(row + 1 < count ? row + 1 : 0);
    Search();
}

// ---- keys --------------------------------------------------------------------------------------

bool TfmFirmy::FormKey(QKeyEvent *event) {
    // Keys with Ctrl, Shift or Alt are left to others. The keypad flag is let through because the
    // keypad's Enter carries it.
    if (event->modifiers() & ~Qt::KeypadModifier)
        return false;
    const bool selected = !GetSelectedName().isEmpty();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true; // no properties on Enter
    case Qt::Key_Insert:
        if (btNovy()->isEnabled() && selected)
            NewItem();
        return true;
    case Qt::Key_Delete:
        // In the search edit Delete has to erase text, so the key is passed on and no unit is
        // touched.
        if (edVyhledat()->hasFocus())
            return false;
        // The key bypasses the button, so its enabled state is checked here; it carries the user's
        // right to delete.
        if (btSmazat()->isEnabled() && selected)
            DeleteItem();
        return true;
    case Qt::Key_F3:
        edVyhledat()->setFocus();
        return true;
    case Qt::Key_F5:
        RefreshData();
        return true;
    default:
        return false;
    }
}

void TfmFirmy::keyPressEvent(QKeyEvent *event) {
    if (FormKey(event)) {
        event->accept();
        return;
    }
    // Other keys go straight to TfmAbsMdi, so any handling in the direct base TfmAbsSpravce is
    // passed over.
    TfmAbsMdi::keyPressEvent(event);
}

bool TfmFirmy::eventFilter(QObject *watched, QEvent *event) {
    if (watched == edVyhledat()) {
        // While the search edit has the focus, Enter does not use the unit.
        if (event->type() == QEvent::FocusIn)
            btPouzit()->setDefault(false);
        else if (event->type() == QEvent::FocusOut)
            btPouzit()->setDefault(true);
    }
    // Keys pressed in the list are offered to FormKey before the list sees them; returning true
    // keeps a handled key from the list's own processing. The event type is tested first, which
    // makes the cast valid.
    if (watched == lbSeznam() && event->type() == QEvent::KeyPress &&
        FormKey(static_cast<QKeyEvent *>(event)))
        return true;
    return TfmAbsSpravce::eventFilter(watched, event);
}

// ---- commands ----------------------------------------------------------------------------------

namespace {

// Nothing is unsaved anywhere; otherwise the refusal "text" is shown and false returned.
bool NoUnsavedRecordAnywhere(const QString &text) {
    // With the main window as host, its UlozRozpracovane decides. Under another host, a form still
    // in editing leads to the refusal.
    if (auto *main = dynamic_cast<TfmMain *>(&FormsHost()))
        return main->UlozRozpracovane(text);
    if (!FindEditingDataForm())
        return true;
    MsgInfo(QString(), text + QStringLiteral("\nUložte nejprve všechny rozpracované záznamy."));
    return false;
}

} // namespace

bool TfmFirmy::NoUnsavedRecord(const QString &text) {
    return NoUnsavedRecordAnywhere(text);
}

// False means only that unsaved records prevented the start. Once the wizard has been shown the
// result is true, even if the user cancelled it.
bool ZalozFirmu() {
    if (!NoUnsavedRecordAnywhere(QStringLiteral("Nelze založit %1.").arg(NazevUJVarianta(4))))
        return false;
    TfmFirmaPruvA *wizard = CreateForm<TfmFirmaPruvA>();
    // The wizard is released on both ways out, so an exception from its preparation or its modal
    // run does not leave it behind.
    try {
        wizard->Initialise();
        wizard->ShowModal();
    } catch (...) {
        ReleaseOneCallDialog(wizard);
        throw;
    }
    ReleaseOneCallDialog(wizard);
    // The manager is looked up after the modal run, since it may never have been open.
    if (TfmFirmy *manager = fmFirmy())
        manager->RefreshData();
    return true;
}

// The wizard opens the unit it made, so selecting the open unit's line lands on the new one.
void TfmFirmy::NewItem() {
    if (ZalozFirmu())
        SelectCurrent();
}

void TfmFirmy::UseItem() {
    if (!NoUnsavedRecord(QStringLiteral("Nelze nastavit %1.").arg(NazevUJVarianta(4))))
        return;
    const qint32 id = SelectedId();
    const qint32 open = OpenUnitId();
    // Choosing the unit that is already open changes nothing, so it is not closed and reopened.
    if (open != 0 && open == id)
        return;
    {
        const WaitCursor wait;
        FirmyProvider().SwitchFirmaByIdMsg(id, true);
    }
    // Success is judged by whether a unit is open now, not by a result of the switch.
    if (OpenUnitId() != 0)
        btKonec()->setFocus();
    RefreshData();
}

void TfmFirmy::DeleteItem() {
    // ID and name are read once, so the question and the deletion concern the same unit even if
    // the selection changes while a box is open.
    const qint32 id = SelectedId();
    const QString name = GetSelectedName();
    if (id == 0)
        return;
    // Refused before anything is asked or the open unit closed.
    if (const QString refusal =
            TBoFirmy(&SystemApp().DbFirma(), &SystemApp().DbFirmy()).CreateFirma(id)->DeleteRefusal();
        !refusal.isEmpty()) {
        MsgError(windowTitle(), refusal);
        return;
    }
    const QString question = QStringLiteral("Opravdu chcete smazat %1?").arg(name);
    // Only the open unit can have records in editing here, so only this branch checks for them and
    // adds the warning that the unit is active.
    if (id == OpenUnitId()) {
        if (!NoUnsavedRecord(QStringLiteral("Nelze smazat %1.").arg(NazevUJVarianta(4))))
            return;
        const QString active = TextPodleVarianty(QStringLiteral("Tato firma je nyní aktivní."),
                                                 QStringLiteral("Tato domácnost je nyní aktivní."),
                                                 QStringLiteral("Tento poplatník je nyní aktivní."));
        if (MsgWarning(windowTitle(), active + u'\n' + question, mb::YESNO) == IDYES) {
            // The unit is closed before its data are deleted, so that it is not deleted while in
            // use.
            FirmyProvider().CloseFirma();
            TBoFirmy(&SystemApp().DbFirma(), &SystemApp().DbFirmy()).DeleteFirmaById(id);
        }
    } else if (MsgQuestion(windowTitle(), question, mb::YESNO) == IDYES) {
        TBoFirmy(&SystemApp().DbFirma(), &SystemApp().DbFirmy()).DeleteFirmaById(id);
    }
    // Also reached when the user answers No; the refusals above return without a refresh.
    RefreshData();
}
