/*
 * Turns clicks, keys and list events into calls of virtual operations that a derived window
 * overrides, so this base decides when an operation may run and never what it does. Control starts
 * in SetupDesign, which wires the widgets, goes on to FormCreate, which has the derived window
 * fill the list, and then follows the user's events. The list's current entry is the one state
 * that the buttons, the keys and the double click share. A derived window that rebuilds its list
 * can call RememberSelection before and RestoreSelection after, since rebuilding loses the current
 * row.
 */
#include "forms/FormAbsSpravce.h"

#include "forms/FormsHost.h"

#include "ui_FormAbsSpravce.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>

TfmAbsSpravce::TfmAbsSpravce(QWidget *parent)
    : TfmAbsMdi(parent), m_ui(std::make_unique<Ui::fmAbsSpravce>()) {}

// Defined here, where the generated Ui class is complete; the unique_ptr could not delete the type
// that the header merely declares.
TfmAbsSpravce::~TfmAbsSpravce() = default;

QListWidget *TfmAbsSpravce::lbSeznam() const {
    return m_ui->lbSeznam;
}
QPushButton *TfmAbsSpravce::btNovy() const {
    return m_ui->btNovy;
}
QPushButton *TfmAbsSpravce::btZkopirovat() const {
    return m_ui->btZkopirovat;
}
QPushButton *TfmAbsSpravce::btSmazat() const {
    return m_ui->btSmazat;
}
QPushButton *TfmAbsSpravce::btVlastnosti() const {
    return m_ui->btVlastnosti;
}
QPushButton *TfmAbsSpravce::btPouzit() const {
    return m_ui->btPouzit;
}
QPushButton *TfmAbsSpravce::btKonec() const {
    return m_ui->btKonec;
}
QStatusBar *TfmAbsSpravce::StatusBar1() const {
    return m_ui->StatusBar1;
}

void TfmAbsSpravce::SetupDesign() {
    m_ui->setupUi(this);
    // The window is no dialog: Enter goes to the window's key handling, not to a button.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
    connect(m_ui->btNovy, &QPushButton::clicked, this, [this] { NewItem(); });
    // Calling through a pointer to a virtual member still dispatches virtually, so CopyItem here
    // runs the derived window's override.
    connect(m_ui->btZkopirovat, &QPushButton::clicked, this,
            [this] { IfSelected(&TfmAbsSpravce::CopyItem); });
    connect(m_ui->btSmazat, &QPushButton::clicked, this, [this] { IfSelected(&TfmAbsSpravce::DeleteItem); });
    connect(m_ui->btVlastnosti, &QPushButton::clicked, this,
            [this] { IfSelected(&TfmAbsSpravce::ItemProperties); });
    connect(m_ui->btPouzit, &QPushButton::clicked, this, [this] { IfSelected(&TfmAbsSpravce::UseItem); });
    connect(m_ui->btKonec, &QPushButton::clicked, this, [this] { CloseManager(); });
    // Both signals are needed: a click on the row that is already current changes no row, and
    // moving by keyboard produces no click.
    connect(m_ui->lbSeznam, &QListWidget::itemClicked, this, [this] { UpdateButtons(); });
    connect(m_ui->lbSeznam, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    // A disabled button emits no click, but a double click bypasses the button, so its enabled
    // state is tested here.
    connect(m_ui->lbSeznam, &QListWidget::itemDoubleClicked, this, [this] {
        if (m_ui->btPouzit->isEnabled() && !GetSelectedName().isEmpty())
            UseItem();
    });
    // The list has the focus most of the time and gets keys before the window does; the filter
    // lets FormKey see them first.
    m_ui->lbSeznam->installEventFilter(this);
}

void TfmAbsSpravce::FormCreate() {
    TfmAbsMdi::FormCreate();
    if (SubWindow() && SubWindow()->mdiArea())
        connect(SubWindow()->mdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *w) {
            // m_active makes FormDeactivate run once per activation: going from this window to a
            // second and then a third one calls it for the second only. A null window, sent when
            // the area loses its last active one, counts as leaving too.
            if (m_active && w != SubWindow() && !IsCreatingOrDestroying()) {
                m_active = false;
                FormDeactivate();
            }
        });
    FillList();
}

void TfmAbsSpravce::FormActivate() {
    TfmAbsMdi::FormActivate();
    m_active = true;
    if (m_ui->lbSeznam->currentRow() < 0 && m_ui->lbSeznam->count() > 0)
        m_ui->lbSeznam->setCurrentRow(0);
}

void TfmAbsSpravce::FormDeactivate() {
    FormsHost().RefreshMenus();
}

void TfmAbsSpravce::AccessChanged() {
    TfmAbsMdi::AccessChanged();
    UpdateButtons();
}

// An entry with an empty text is treated like no selection, because callers test just for an empty
// name.
QString TfmAbsSpravce::GetSelectedName() const {
    const QListWidgetItem *item = m_ui->lbSeznam->currentItem();
    if (!item || m_ui->lbSeznam->currentRow() < 0)
        return {};
    return item->text();
}

void TfmAbsSpravce::IfSelected(void (TfmAbsSpravce::*operation)()) {
    if (!GetSelectedName().isEmpty())
        (this->*operation)();
}

bool TfmAbsSpravce::FormKey(int key, Qt::KeyboardModifiers modifiers) {
    // The keypad flag is let through because Enter and Del on the numeric pad carry it. With any
    // other modifier, such as Ctrl+F5 or Shift+Del, the key is left to the default handling.
    if (modifiers & ~Qt::KeypadModifier)
        return false;
    const bool selected = !GetSelectedName().isEmpty();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_ui->btVlastnosti->isEnabled() && selected)
            ItemProperties();
        // The key is consumed even when nothing ran, so a refused Enter does not go on to the list
        // or the base window.
        return true;
    case Qt::Key_Insert:
        if (m_ui->btNovy->isEnabled() && selected)
            NewItem();
        return true;
    case Qt::Key_Delete:
        if (m_ui->btSmazat->isEnabled() && selected)
            DeleteItem();
        return true;
    case Qt::Key_F5:
        RefreshData();
        return true;
    default:
        return false;
    }
}

void TfmAbsSpravce::keyPressEvent(QKeyEvent *event) {
    if (FormKey(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    TfmAbsMdi::keyPressEvent(event);
}

bool TfmAbsSpravce::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_ui->lbSeznam) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            // Returning true keeps the key from the list and from the window, so one press cannot
            // run an operation twice.
            if (FormKey(key->key(), key->modifiers()))
                return true;
            break;
        }
        case QEvent::KeyRelease:
        case QEvent::FocusIn:
            UpdateButtons();
            break;
        default:
            break;
        }
    }
    return TfmAbsMdi::eventFilter(watched, event);
}

// ---- selection -------------------------------------------------------------------------------

void TfmAbsSpravce::RememberSelection() {
    const int row = m_ui->lbSeznam->currentRow();
    m_remembered = row >= 0 ? ObjectAt(row) : QVariant();
}

// With objects 7, 9 and 12 and 9 remembered, row 1 is selected; if 9 has gone, row 0 is. The
// validity test matters because an entry without an object would equal an empty QVariant. An empty
// list is left alone.
void TfmAbsSpravce::RestoreSelection() {
    const int index = m_remembered.isValid() ? IndexOfObject(m_remembered) : -1;
    if (index >= 0)
        m_ui->lbSeznam->setCurrentRow(index);
    else if (m_ui->lbSeznam->count() > 0)
        m_ui->lbSeznam->setCurrentRow(0);
}

int TfmAbsSpravce::IndexOfObject(const QVariant &object) const {
    for (int i = 0; i < m_ui->lbSeznam->count(); ++i)
        if (ObjectAt(i) == object)
            return i;
    return -1;
}

QVariant TfmAbsSpravce::ObjectAt(int index) const {
    const QListWidgetItem *item = m_ui->lbSeznam->item(index);
    // The list returns null for an index out of range, so such an index gives an invalid QVariant.
    return item ? item->data(Qt::UserRole) : QVariant();
}

void TfmAbsSpravce::AddEntry(const QString &text, const QVariant &object) {
    // Passing the list as the parent appends the item and makes the list its owner.
    auto *item = new QListWidgetItem(text, m_ui->lbSeznam);
    item->setData(Qt::UserRole, object);
}
