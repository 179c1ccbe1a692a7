/*
 * Runs two one-call modal dialogs, one for a number and one for ticking items. AskInteger and
 * VyberMzN each create the dialog, fill it, show it, read the answer from its controls and only
 * then release it. Both write the answer to the caller's variable after Cancel as well, so the
 * result has to be checked before the value is used. The controls exist once SetupDesign has run,
 * and the buttons end the dialog by setting a modal result.
 */
#include "forms/SmallDialogs.h"

#include "forms/OneCallDialog.h"
#include "lib/AskValue.h"
#include "lib/FSpin.h"

#include "ui_AskInteger.h"
#include "ui_VyberMzN.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include <algorithm>

// ---- TfmAskInteger ----------------------------------------------------------------------------

TfmAskInteger::TfmAskInteger(QWidget *parent) : TfmAbs(parent), m_ui(std::make_unique<Ui::fmAskInteger>()) {
    setWindowFlags(windowFlags() | Qt::Dialog);
    setObjectName(QStringLiteral("fmAskInteger"));
}

TfmAskInteger::~TfmAskInteger() = default;

void TfmAskInteger::SetupDesign() {
    m_ui->setupUi(this);
    connect(m_ui->btOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(m_ui->btStorno, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

TFSpinEdit *TfmAskInteger::seNumber() const {
    return m_ui->seNumber;
}
QLabel *TfmAskInteger::laAsk() const {
    return m_ui->laAsk;
}

// -1 keeps the current coordinate: with top 200 and left -1 only the top moves. Both numbers are
// stored too, so the default position answers with the same place.
void TfmAskInteger::SetPosition(int top, int left) {
    m_top = top;
    m_left = left;
    QRect rect = PlacementRect();
    if (top != -1)
        rect.moveTop(top);
    if (left != -1)
        rect.moveLeft(left);
    SetPlacementRect(rect);
}

int TfmAskInteger::GetDefaultTop() const {
    return m_top != -1 ? m_top : TfmAbs::GetDefaultTop();
}

int TfmAskInteger::GetDefaultLeft() const {
    return m_left != -1 ? m_left : TfmAbs::GetDefaultLeft();
}

bool AskInteger(int &value, int minimum, int maximum, int top, int left, const QString &prompt,
                const QString &caption) {
    TfmAskInteger *dialog = CreateForm<TfmAskInteger>();
    dialog->setWindowTitle(caption);
    dialog->SetBaseCaption(caption);
    dialog->laAsk()->setText(prompt);
    dialog->seNumber()->SetMinValue(minimum);
    dialog->seNumber()->SetMaxValue(maximum);
    dialog->seNumber()->SetValue(value);
    dialog->SetPosition(top, left);
    dialog->seNumber()->setFocus();
    const bool confirmed = dialog->ShowModal() == mrOk;
    // Clamp brings a number outside the bounds back into the range before the caller gets it.
    value = dialog->seNumber()->Clamp(dialog->seNumber()->Value());
    ReleaseOneCallDialog(dialog);
    return confirmed;
}

// ---- TfmVyberMzN ------------------------------------------------------------------------------

TfmVyberMzN::TfmVyberMzN(QWidget *parent) : TfmAbs(parent), m_ui(std::make_unique<Ui::fmVyberMzN>()) {
    setWindowFlags(windowFlags() | Qt::Dialog);
    setObjectName(QStringLiteral("fmVyberMzN"));
}

TfmVyberMzN::~TfmVyberMzN() = default;

void TfmVyberMzN::SetupDesign() {
    m_ui->setupUi(this);
    connect(m_ui->btOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(m_ui->btStorno, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(m_ui->cklbItems, &QListWidget::itemChanged, this, [this] { UpdateOk(); });
}

QListWidget *TfmVyberMzN::cklbItems() const {
    return m_ui->cklbItems;
}
QLabel *TfmVyberMzN::laVyberte() const {
    return m_ui->laVyberte;
}
QPushButton *TfmVyberMzN::btOK() const {
    return m_ui->btOK;
}

// Half of the free height goes above the window: in the 768 high fallback area a window of 300
// starts at 234, while one of 900 would give -66, which becomes 0.
int TfmVyberMzN::GetDefaultTop() const {
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    return std::max(0, area.top() + (area.height() - PlacementRect().height()) / 2);
}

int TfmVyberMzN::GetDefaultLeft() const {
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    return std::max(0, area.left() + (area.width() - PlacementRect().width()) / 2);
}

bool TfmVyberMzN::IsChecked(int index) const {
    // The list gives null for an index out of range, which counts as not ticked.
    const QListWidgetItem *item = m_ui->cklbItems->item(index);
    return item && item->checkState() == Qt::Checked;
}

// OK is enabled while at least one item is ticked, so an empty list leaves it disabled.
void TfmVyberMzN::UpdateOk() {
    bool any = false;
    for (int i = 0; i < m_ui->cklbItems->count() && !any; ++i)
        any = IsChecked(i);
    m_ui->btOK->setEnabled(any);
}

void TfmVyberMzN::Prepare(const QString &caption, const QString &prompt, const std::vector<TVyberItem> &items,
                          bool checkAll, bool marks) {
    const QRect before = PlacementRect();
    // Compared before the size changes, because the default position depends on the size. A window
    // standing elsewhere is not centred again.
    const bool centred = before.top() == GetDefaultTop() && before.left() == GetDefaultLeft();
    setWindowTitle(caption);
    SetBaseCaption(caption);
    // The prompt takes the width it needs; the window and the top panel grow around it.
    QLabel *label = m_ui->laVyberte;
    label->setText(prompt);
    label->adjustSize();
    // A label at x 10 that is 300 wide asks for 340; a window already wider keeps its width.
    const int minWidth = label->width() + 4 * label->x();
    if (width() < minWidth)
        resize(minWidth, height());
    m_ui->paTop->setFixedHeight(label->height() + 2 * label->y());
    if (centred) {
        QRect rect = PlacementRect();
        rect.moveTopLeft(QPoint(GetDefaultLeft(), GetDefaultTop()));
        SetPlacementRect(rect);
    }
    // Filling the list would otherwise fire itemChanged and run UpdateOk again and again; it runs
    // once at the end instead.
    const QSignalBlocker block(m_ui->cklbItems);
    m_ui->cklbItems->clear();
    for (const TVyberItem &entry : items) {
        auto *item = new QListWidgetItem(entry.Text, m_ui->cklbItems);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // With marks, the values 0 and 3 give an empty and a ticked box; without, the values are
        // ignored and checkAll decides.
        const bool checked = marks ? entry.Value != 0 : checkAll;
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    UpdateOk();
}

bool VyberMzN(const QString &caption, const QString &prompt, std::vector<TVyberItem> &items, bool checkAll,
              bool marks) {
    TfmVyberMzN *dialog = CreateForm<TfmVyberMzN>();
    dialog->Prepare(caption, prompt, items, checkAll, marks);
    const bool confirmed = dialog->ShowModal() == mrOk;
    // Row i belongs to items[i] because Prepare adds them in order. The old values are
    // overwritten: a 3 that stays ticked comes back as 1.
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i].Value = dialog->IsChecked(int(i)) ? 1 : 0;
    ReleaseOneCallDialog(dialog);
    return confirmed;
}
