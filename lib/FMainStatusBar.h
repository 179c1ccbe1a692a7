#pragma once
// TFMainStatusBar: the status bar of the main window. Its first panel follows the application's
// hint (the status tip of the control or menu item under the mouse), three narrow panels show
// "CAPS", "SCRL" and "NUM" while the lock keys are on. It listens to the application's hint and
// to the key presses of its form without taking them from anyone: whoever handled them before
// still does.
//
// The lock-key states come from the X keyboard indicators; where the platform does not give
// them (no X display), the three panels are hidden.

#include <QtWidgets/QStatusBar>

#include <optional>
#include <vector>

class QLabel;

class TFMainStatusBar : public QStatusBar {
    Q_OBJECT
    Q_PROPERTY(bool showAppHint READ ShowAppHint WRITE SetShowAppHint)
    Q_PROPERTY(bool showKeyStatus READ ShowKeyStatus WRITE SetShowKeyStatus)
public:
    // The owner is the form whose keys refresh the lock panels.
    explicit TFMainStatusBar(QWidget *owner = nullptr);
    ~TFMainStatusBar() override;

    bool ShowAppHint() const { return m_showAppHint; }
    void SetShowAppHint(bool on);
    bool ShowKeyStatus() const { return m_showKeyStatus; }
    void SetShowKeyStatus(bool on);

    int PanelCount() const { return int(m_panels.size()); }
    QLabel *Panel(int index) const;
    QString PanelText(int index) const;
    // Replaces the panels by ones of the given widths (the last stretches when its width is 0);
    // the status bar then writes only to the panels that exist.
    void SetPanels(const std::vector<int> &widths);

    // Refreshes the three lock panels from the keyboard (when ShowKeyStatus is on).
    virtual void UpdateKeyStatus();

    // The lock-key states, Caps, Scroll and Num; none where the platform does not tell them.
    struct LockKeys {
        bool caps = false, scroll = false, num = false;
    };
    static std::optional<LockKeys> ReadLockKeys();
    // Writes the lock panels from the given states.
    void ShowLockKeys(const LockKeys &keys);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetPanelText(int index, const QString &text);

    std::vector<QLabel *> m_panels;
    bool m_showAppHint = true;
    bool m_hooked = false;
    bool m_showKeyStatus = false;
};
