/*
 * Builds the dialog at run time from the caller's button set, runs it and hands the typed number
 * back. The constructor does the layout in one pass: edit and label first, then the buttons
 * leftwards from the edit's right edge, and at the end a shift to the right when the row ran past
 * the left side. AskValue then places the dialog, runs it and reads the edit while the dialog
 * still exists. Enter and Esc, typed in the edit or elsewhere in the dialog, meet in DialogKey,
 * which clicks a button, so a key closes the dialog with the same result as the mouse.
 */
#include "lib/AskValue.h"

#include "lib/StdControls.h"
#include "platform/ui/DialogService.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>

namespace {

struct ButtonKind {
    const char16_t *caption;
    int modalResult;
};

// By kind: caption and modal result (0: the button does not close the dialog).
const ButtonKind ButtonKinds[] = {
    {u"&Ano", mrYes},           {u"&Ne", mrNo},          {u"&OK", mrOk},
    {u"&Storno", mrCancel},     {u"&Přerušit", mrAbort}, {u"O&pakovat", mrRetry},
    {u"&Ignorovat", mrIgnore},  {u"&Vše", mrAll},        {u"N&e všem", mrNoToAll},
    {u"Ano v&šem", mrYesToAll}, {u"N&ápověda", mrNone},
};

// Created from right to left, so that the row reads in the table's order.
const TMsgDlgBtn CreationOrder[] = {mbHelp,   mbYesToAll, mbNoToAll, mbAll, mbAbort, mbRetry,
                                    mbCancel, mbIgnore,   mbOK,      mbNo,  mbYes};

constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
constexpr int EditWidth = 121;

// Tries the first visible main window, then the active window, then the free area of the primary
// screen; with no screen either, the rectangle is empty and Place centres around its origin.
QRect MainWindowGeometry() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(w) && w->isVisible())
            return w->frameGeometry();
    if (QWidget *active = QApplication::activeWindow())
        return active->frameGeometry();
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

TfmAskValue::TfmAskValue(const QString &caption, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                         TMsgDlgBtn cancelButton, const QString &prompt, int value)
    : m_cancelButton(cancelButton) {
    setWindowTitle(caption);

    m_edit = new TFEdit(this);
    m_edit->setObjectName(NextName("ed"));
    m_edit->SetEditValueType(evtText);
    m_edit->setText(QString::number(value));
    m_edit->setGeometry(0, 15, EditWidth, m_edit->sizeHint().height());

    auto *label = new QLabel(prompt, this);
    label->setObjectName(NextName("la"));
    label->setBuddy(m_edit);
    label->adjustSize();
    label->move(0, m_edit->y() + (m_edit->height() - label->height()) / 2);

    // One column: labels end at W + 9, edits begin at W + 17.
    const int w = label->width();
    // With a label 60 pixels wide it covers 9 to 69 and the edit begins at 77.
    label->move(w - label->width() + 9, label->y());
    m_edit->move(w + 17, m_edit->y());

    // QRect::right() is the last pixel inside, hence the + 1: for that 60 pixel label the edge is
    // 77 + 121 = 198.
    int right = m_edit->geometry().right() + 1;
    const int top = m_edit->geometry().bottom() + 1 + 15;
    QWidget *previous = nullptr;
    std::vector<QPushButton *> row;
    for (TMsgDlgBtn kind : CreationOrder) {
        if (!(buttons & MsgDlgButton(kind)))
            continue;
        // Indexed by the value of the kind, so the rows of ButtonKinds must keep the order of
        // TMsgDlgBtn.
        const ButtonKind &buttonKind = ButtonKinds[kind];
        auto *button = new QPushButton(QString::fromUtf16(buttonKind.caption), this);
        button->setObjectName(NextName("bt"));
        const int width = std::max(ButtonWidth, button->sizeHint().width());
        button->setGeometry(right - width, top, width, ButtonHeight);
        // Three buttons of 75 pixels from the edge 198 begin at 123, 40 and -43; the negative
        // position is put right after the loop.
        right = button->x() - 8;
        // An auto-default button would become the default one on getting the focus, and Enter
        // would then press it instead of the caller's choice.
        button->setAutoDefault(false);
        button->setDefault(kind == defaultButton);
        const int result = buttonKind.modalResult;
        connect(button, &QPushButton::clicked, this, [this, result] {
            if (result != mrNone)
                done(result);
        });
        m_buttons[kind] = button;
        row.insert(row.begin(), button);
    }
    // Tab order: the buttons from left to right, then the edit.
    for (QPushButton *button : row) {
        if (previous)
            setTabOrder(previous, button);
        previous = button;
    }
    if (previous)
        setTabOrder(previous, m_edit);

    int maxRight = 0, maxBottom = 0, minLeft = 0;
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        maxRight = std::max(maxRight, child->geometry().right() + 1);
        maxBottom = std::max(maxBottom, child->geometry().bottom() + 1);
    }
    // minLeft starts at 0, so the shift is at least 9. With the leftmost button at -43 it is 52:
    // that button lands at 9, the edit grows from 121 to 173 and ends at 250, and the window is
    // 198 + 9 + 52 = 259 wide.
    for (QPushButton *button : row)
        minLeft = std::min(minLeft, button->x());
    // The buttons move right and the edit stretches so that 9 pixels stay on both sides.
    const int grow = 9 - minLeft;
    for (QPushButton *button : row)
        button->move(button->x() + grow, button->y());
    m_edit->resize(m_edit->width() + grow, m_edit->height());
    setFixedSize(maxRight + 9 + grow, maxBottom + 8);

    m_edit->installEventFilter(this);
    m_edit->setFocus(Qt::OtherFocusReason);
}

// One counter serves the three prefixes, so the names depend on the order of creation: ed0, la1,
// then the buttons from bt2, the rightmost first.
QString TfmAskValue::NextName(const char *prefix) {
    return QString::fromLatin1(prefix) + QString::number(m_number++);
}

// Null for a kind that the caller did not ask for.
QPushButton *TfmAskValue::Button(TMsgDlgBtn kind) const {
    return m_buttons[kind];
}

// Needs the final size, which the constructor has fixed. A dialog 260 wide over a main window 1000
// wide at 100 goes to 100 + 370 = 470.
void TfmAskValue::Place(int x, int y) {
    const QRect main = MainWindowGeometry();
    const int left = x == -1 ? main.left() + (main.width() - width()) / 2 : x;
    const int top = y == -1 ? main.top() + (main.height() - height()) / 2 : y;
    move(left, top);
}

// Enter and Esc count as handled even when no button answers them, which keeps QDialog's own
// treatment of these keys out.
bool TfmAskValue::DialogKey(int key) {
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!enter && key != Qt::Key_Escape)
        return false;
    QPushButton *target = nullptr;
    if (enter) {
        for (QPushButton *button : m_buttons)
            if (button && button->isDefault())
                target = button;
    } else {
        target = m_buttons[m_cancelButton];
    }
    if (target)
        target->click();
    return true;
}

bool TfmAskValue::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_edit && event->type() == QEvent::KeyPress &&
        DialogKey(static_cast<QKeyEvent *>(event)->key()))
        return true;
    return TfmAbsDialog::eventFilter(watched, event);
}

void TfmAskValue::keyPressEvent(QKeyEvent *event) {
    if (!DialogKey(event->key()))
        TfmAbsDialog::keyPressEvent(event);
}

// QDialog's own reject would end with 0, which is mrNone here; closing the window comes through
// this method too.
void TfmAskValue::reject() {
    done(mrCancel);
}

int AskValue(const QString &caption, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
             TMsgDlgBtn cancelButton, const QString &prompt, int &value, int x, int y) {
    TfmAskValue dialog(caption, buttons, defaultButton, cancelButton, prompt, value);
    dialog.Place(x, y);
    const int result = DialogService::exec(dialog);
    if (dialog.Edit()->IsValidInteger())
        value = dialog.Edit()->AsInteger();
    return result;
}
