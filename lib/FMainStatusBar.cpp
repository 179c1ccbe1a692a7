/*
 * Shows the current status tip and the lock-key states in a row of labels. SetPanels rebuilds the
 * labels, and text then reaches them by index through SetPanelText, which ignores an index without
 * a panel. One event filter on the application feeds both features: status tips go to panel 0,
 * while lock-key presses lead through UpdateKeyStatus and ReadLockKeys to ShowLockKeys. As the
 * filter is shared, m_hooked and m_showKeyStatus each record a need for it, and switching one
 * feature off leaves the filter in place while the other flag is set.
 */
#include "lib/FMainStatusBar.h"

#include "lib/TextUtils.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QStatusTipEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <dlfcn.h>

namespace {

// The X keyboard extension is asked through the X library the platform plugin has loaded, so
// the program does not depend on it where there is no X display.
using XkbGetIndicatorStateFn = int (*)(void *display, unsigned int device, unsigned int *state);
constexpr unsigned int XkbUseCoreKbd = 0x0100;
// The usual indicator bits of an X server: Caps Lock, Num Lock, Scroll Lock.
constexpr unsigned int CapsBit = 1u << 0, NumBit = 1u << 1, ScrollBit = 1u << 2;

void *X11Display() {
    if (auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        return x11->display();
    return nullptr;
}

} // namespace

TFMainStatusBar::TFMainStatusBar(QWidget *owner) : QStatusBar(owner) {
    const int ownerWidth = owner ? owner->width() : 600;
    // An owner 1000 wide gives a first panel of 800, one 200 wide gets the floor of 40.
    // m_showKeyStatus is still false here, so the update at the end of SetPanels does nothing;
    // SetShowKeyStatus then does the first read.
    SetPanels({std::max(40, ownerWidth - 200), 35, 35, 35, 95});
    SetShowKeyStatus(true);
}

TFMainStatusBar::~TFMainStatusBar() {
    SetShowAppHint(false);
    if (m_showKeyStatus)
        qApp->removeEventFilter(this);
}

void TFMainStatusBar::SetPanels(const std::vector<int> &widths) {
    // The labels are deleted, so a pointer taken from Panel() earlier must not be used after this.
    for (QLabel *panel : m_panels) {
        removeWidget(panel);
        delete panel;
    }
    m_panels.clear();
    for (std::size_t i = 0; i < widths.size(); ++i) {
        auto *panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i));
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        const bool lockPanel = widths.size() >= 4 && i >= 1 && i <= 3;
        panel->setAlignment(lockPanel ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        if (widths[i] > 0)
            panel->setMinimumWidth(widths[i]);
        if (i == 0)
            addWidget(panel, 1);
        else
            addPermanentWidget(panel);
        m_panels.push_back(panel);
    }
    UpdateKeyStatus();
}

QLabel *TFMainStatusBar::Panel(int index) const {
    return index >= 0 && index < PanelCount() ? m_panels[std::size_t(index)] : nullptr;
}

QString TFMainStatusBar::PanelText(int index) const {
    QLabel *panel = Panel(index);
    return panel ? panel->text() : QString();
}

void TFMainStatusBar::SetPanelText(int index, const QString &text) {
    if (QLabel *panel = Panel(index))
        panel->setText(text);
}

void TFMainStatusBar::SetShowAppHint(bool on) {
    // The hint reaches the bar through an application-wide filter that lets every tip go on.
    if (on && !m_hooked)
        qApp->installEventFilter(this);
    else if (!on && m_hooked && !m_showKeyStatus)
        qApp->removeEventFilter(this);
    m_hooked = on;
    m_showAppHint = on;
}

void TFMainStatusBar::SetShowKeyStatus(bool on) {
    if (on == m_showKeyStatus)
        return;
    m_showKeyStatus = on;
    if (on) {
        qApp->installEventFilter(this);
        UpdateKeyStatus();
    } else {
        if (!m_hooked)
            qApp->removeEventFilter(this);
        for (int i = 1; i <= 3; ++i)
            SetPanelText(i, QString());
    }
}

std::optional<TFMainStatusBar::LockKeys> TFMainStatusBar::ReadLockKeys() {
    void *display = X11Display();
    if (!display)
        return std::nullopt;
    // RTLD_NOLOAD gives a handle only when the library is already in the process. The handle still
    // counts as a reference, which dlclose gives back whether or not the query worked.
    void *xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib)
        return std::nullopt;
    auto getState = reinterpret_cast<XkbGetIndicatorStateFn>(dlsym(xlib, "XkbGetIndicatorState"));
    unsigned int state = 0;
    const bool ok = getState && getState(display, XkbUseCoreKbd, &state) == 0;
    dlclose(xlib);
    if (!ok)
        return std::nullopt;
    // The fields of LockKeys run caps, scroll, num, but the bits run caps, num, scroll. A state of
    // 3 therefore means caps and num on, scroll off.
    return LockKeys{(state & CapsBit) != 0, (state & ScrollBit) != 0, (state & NumBit) != 0};
}

void TFMainStatusBar::ShowLockKeys(const LockKeys &keys) {
    SetPanelText(1, keys.caps ? QStringLiteral("CAPS") : QString());
    SetPanelText(2, keys.scroll ? QStringLiteral("SCRL") : QString());
    SetPanelText(3, keys.num ? QStringLiteral("NUM") : QString());
}

void TFMainStatusBar::UpdateKeyStatus() {
    if (!m_showKeyStatus || PanelCount() < 2)
        return;
    const std::optional<LockKeys> keys = ReadLockKeys();
    // With two or three panels this loop does not run, yet ShowLockKeys still fills those that
    // exist.
    for (int i = 1; i <= 3 && PanelCount() >= 4; ++i)
        Panel(i)->setVisible(keys.has_value());
    if (keys)
        ShowLockKeys(*keys);
}

bool TFMainStatusBar::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::StatusTip && m_showAppHint) {
        SetPanelText(0, CrLfToBlank(static_cast<QStatusTipEvent *>(event)->tip()));
    } else if (event->type() == QEvent::KeyPress && m_showKeyStatus) {
        // An application filter sees events for objects of every window, so only a press sent to a
        // widget in the bar's own window counts.
        auto *widget = qobject_cast<QWidget *>(watched);
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (widget && widget->window() == window() &&
            (key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == Qt::Key_ScrollLock))
            UpdateKeyStatus();
    }
    return false;
}
