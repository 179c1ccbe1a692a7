/*
 * Builds an integer edit with a pair of arrow buttons. A click on an arrow, or its auto-repeat,
 * runs OnClick under RunGuarded; the pair forwards it to OnUpClick or OnDownClick, and in
 * TFSpinEdit these call StepUp or StepDown, which write a clamped number back. The text is the
 * only store of the number, so typed input may be out of range or no number at all until a step,
 * SetValue or the loss of focus rewrites it. A mouse press on an arrow hands the focus to the
 * pair's focus control, which is the edit itself here.
 */
#include "lib/FSpin.h"

#include "lib/FocusNavigation.h"
#include "lib/Glyphs.h"
#include "platform/core/FormatSettings.h"
#include "platform/ui/ControlEvents.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleOptionFocusRect>
#include <QtWidgets/QStylePainter>

// --- TFTimerSpeedButton ---------------------------------------------------------------------

TFTimerSpeedButton::TFTimerSpeedButton(QWidget *parent) : QToolButton(parent) {
    setAutoRaise(false);
    setFocusPolicy(Qt::NoFocus);
    setAutoRepeat(true);
    setAutoRepeatDelay(RepeatDelay);
    setAutoRepeatInterval(RepeatInterval);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!OnClick)
            return;
        if (!RunGuarded(OnClick)) {
            // An error ends the repeating of the held button.
            const bool repeat = autoRepeat();
            // Turning the repeat off stops its timer. The button must be up before the setting
            // comes back, because a button still down would start repeating again.
            setAutoRepeat(false);
            setDown(false);
            setAutoRepeat(repeat);
        }
    });
}

void TFTimerSpeedButton::SetDrawFocus(bool on) {
    m_drawFocus = on;
    update();
}

void TFTimerSpeedButton::paintEvent(QPaintEvent *event) {
    QToolButton::paintEvent(event);
    if (!m_drawFocus)
        return;
    QStylePainter painter(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = rect().adjusted(3, 3, -3, -3).translated(isDown() ? QPoint(1, 1) : QPoint());
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
}

// --- TFSpinButton ---------------------------------------------------------------------------

TFSpinButton::TFSpinButton(QWidget *parent)
    : QWidget(parent), m_up(new TFTimerSpeedButton(this)), m_down(new TFTimerSpeedButton(this)),
      m_focused(m_up) {
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    SetUpGlyph({});
    SetDownGlyph({});
    // OnUpClick is looked up at each click, so it may be set or replaced after construction.
    m_up->OnClick = [this] {
        if (OnUpClick)
            OnUpClick();
    };
    m_down->OnClick = [this] {
        if (OnDownClick)
            OnDownClick();
    };
    for (TFTimerSpeedButton *b : {m_up, m_down})
        b->installEventFilter(this);
    resize(20, 17);
}

void TFSpinButton::SetUpGlyph(const QPixmap &glyph) {
    m_up->setIcon(glyph.isNull() ? LoadGlyph(QStringLiteral("fspinup")) : glyph);
}

void TFSpinButton::SetDownGlyph(const QPixmap &glyph) {
    m_down->setIcon(glyph.isNull() ? LoadGlyph(QStringLiteral("fspindown")) : glyph);
}

void TFSpinButton::resizeEvent(QResizeEvent *) {
    const int w = std::max(15, width());
    const int h = height();
    // With a height of 17 both buttons are 8 high, at 0 and 9, and the odd row between them stays
    // free.
    m_up->setGeometry(0, 0, w, h / 2);
    m_down->setGeometry(0, h / 2 + h % 2, w, h / 2);
    for (TFTimerSpeedButton *b : {m_up, m_down})
        b->setIconSize(QSize(std::min(w - 4, 7), std::min(h / 2 - 2, 4)));
}

void TFSpinButton::SetFocusedButton(TFTimerSpeedButton *button) {
    // The old button must lose its frame before m_focused changes, as later focus events reach
    // only the current one.
    m_focused->SetDrawFocus(false);
    m_focused = button;
    m_focused->SetDrawFocus(hasFocus());
}

void TFSpinButton::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Space:
        m_focused->click();
        return;
    case Qt::Key_Up:
        SetFocusedButton(m_up);
        m_up->click();
        return;
    case Qt::Key_Down:
        SetFocusedButton(m_down);
        m_down->click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TFSpinButton::focusInEvent(QFocusEvent *event) {
    QWidget::focusInEvent(event);
    m_focused->SetDrawFocus(true);
}

void TFSpinButton::focusOutEvent(QFocusEvent *event) {
    QWidget::focusOutEvent(event);
    m_focused->SetDrawFocus(false);
}

bool TFSpinButton::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonPress) {
        // The constructor puts this filter on the two buttons alone, so a watched object other
        // than m_up is m_down.
        SetFocusedButton(watched == m_up ? m_up : m_down);
        if (m_focusControl && m_focusControl->focusPolicy() != Qt::NoFocus && m_focusControl->isEnabled() &&
            !m_focusControl->hasFocus())
            m_focusControl->setFocus(Qt::MouseFocusReason);
        else if (focusPolicy() != Qt::NoFocus && !hasFocus())
            setFocus(Qt::MouseFocusReason);
    }
    return QWidget::eventFilter(watched, event);
}

// --- TFSpinEdit -----------------------------------------------------------------------------

TFSpinEdit::TFSpinEdit(QWidget *parent) : QLineEdit(parent), m_button(new TFSpinButton(this)) {
    m_button->SetFocusControl(this);
    m_button->OnUpClick = [this] { StepUp(); };
    m_button->OnDownClick = [this] { StepDown(); };
    m_button->setCursor(Qt::ArrowCursor);
    setText(QStringLiteral("0"));
}

int TFSpinEdit::Value() const {
    bool ok = false;
    // The number is not clamped here: with limits 1 to 100 a typed 500 comes back as 500, and a
    // step up from there computes 501 and stores 100. Empty text fails the conversion and gives
    // MinValue.
    const int value = text().trimmed().toInt(&ok);
    return ok ? value : m_min;
}

void TFSpinEdit::SetValue(int value) {
    // Both limits start at 0, so until one is changed every number set here becomes 0. Changing a
    // limit does not touch the text already shown.
    setText(QString::number(Clamp(value)));
}

void TFSpinEdit::StepUp() {
    if (isReadOnly())
        QApplication::beep();
    else
        SetValue(Value() + m_increment);
}

void TFSpinEdit::StepDown() {
    if (isReadOnly())
        QApplication::beep();
    else
        SetValue(Value() - m_increment);
}

bool TFSpinEdit::IsValidChar(QChar key) const {
    const bool valid = key == QLatin1Char('+') || key == QLatin1Char('-') || key.isDigit() ||
                       key == QChar(FormatSettings::DecimalSeparator) || key.unicode() < 32;
    // With the editor off, digits, signs and Backspace (8) are refused, while the other control
    // characters still pass.
    if (valid && !m_editorEnabled && (key.unicode() == 8 || key.unicode() >= 32))
        return false;
    return valid;
}

void TFSpinEdit::keyPressEvent(QKeyEvent *event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Up || key == Qt::Key_Down) {
        const int direction = key == Qt::Key_Up ? fdAbove : key == Qt::Key_Down ? fdBelow : fdNext;
        FindNextControl(this, direction)->setFocus(Qt::TabFocusReason);
        return;
    }
    // This comes before the character test because that test skips Ctrl combinations, and paste or
    // cut would then change the text with the editor off. Pasted text is not checked by character;
    // focusOutEvent brings it back to a number in range.
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)) {
        if (m_editorEnabled && !isReadOnly())
            QLineEdit::keyPressEvent(event);
        return;
    }
    QChar typed = event->text().isEmpty() ? QChar() : event->text().at(0);
    // The code is set by hand so that IsValidChar sees 8 whatever text the key event carries.
    if (key == Qt::Key_Backspace)
        typed = QChar(8);
    if (!typed.isNull() && !(event->modifiers() & Qt::ControlModifier) && !IsValidChar(typed)) {
        QApplication::beep();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TFSpinEdit::focusInEvent(QFocusEvent *event) {
    QLineEdit::focusInEvent(event);
    // With the left button down the focus came from a click, and selecting everything would
    // override the caret position it chose.
    if (!(QApplication::mouseButtons() & Qt::LeftButton))
        selectAll();
}

void TFSpinEdit::focusOutEvent(QFocusEvent *event) {
    QLineEdit::focusOutEvent(event);
    // The second test catches text that is in range but not in plain form. With limits 1 to 100,
    // "007" becomes "7", empty text becomes "1" and "500" becomes "100"; text already in order is
    // left alone.
    if (Clamp(Value()) != Value() || text() != QString::number(Value()))
        SetValue(Value());
}

void TFSpinEdit::resizeEvent(QResizeEvent *event) {
    QLineEdit::resizeEvent(event);
    const int w = 15;
    // An edit 100 wide and 24 high puts the pair at x 83, 15 wide and 20 high. The right text
    // margin of 17 covers that width and the 2 pixel gap, so the text does not run under the
    // buttons.
    m_button->setGeometry(width() - w - 2, 2, w, height() - 4);
    setTextMargins(0, 0, w + 2, 0);
}
