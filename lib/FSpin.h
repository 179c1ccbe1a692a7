#pragma once
// Spin controls: TFTimerSpeedButton (a flat button that repeats its click while held: after
// 400 ms, then every 100 ms), TFSpinButton (the up/down pair) and TFSpinEdit (an integer edit
// with the pair at its right edge). The number is always kept within MinValue .. MaxValue; the
// arrow keys and Enter in the edit move the focus between the controls of the form, like the
// other data-form controls, instead of changing the number.

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include <QtCore/QPointer>

#include <functional>

class TFTimerSpeedButton : public QToolButton {
    Q_OBJECT
public:
    static constexpr int RepeatDelay = 400;
    static constexpr int RepeatInterval = 100;

    explicit TFTimerSpeedButton(QWidget *parent = nullptr);
    bool DrawFocus() const { return m_drawFocus; }
    void SetDrawFocus(bool on);
    // Whether holding the button repeats its click.
    void SetAllowTimer(bool on) { setAutoRepeat(on); }

    // The click; an error stops the repeating and is shown.
    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_drawFocus = false;
};

class TFSpinButton : public QWidget {
    Q_OBJECT
public:
    explicit TFSpinButton(QWidget *parent = nullptr);

    TFTimerSpeedButton *UpButton() const { return m_up; }
    TFTimerSpeedButton *DownButton() const { return m_down; }
    // A null pixmap puts the built-in arrow back.
    void SetUpGlyph(const QPixmap &glyph);
    void SetDownGlyph(const QPixmap &glyph);
    QWidget *FocusControl() const { return m_focusControl; }
    void SetFocusControl(QWidget *control) { m_focusControl = control; }

    std::function<void()> OnUpClick;
    std::function<void()> OnDownClick;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetFocusedButton(TFTimerSpeedButton *button);

    TFTimerSpeedButton *m_up;
    TFTimerSpeedButton *m_down;
    TFTimerSpeedButton *m_focused;
    QPointer<QWidget> m_focusControl;
};

class TFSpinEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(int value READ Value WRITE SetValue)
    Q_PROPERTY(int minValue READ MinValue WRITE SetMinValue)
    Q_PROPERTY(int maxValue READ MaxValue WRITE SetMaxValue)
    Q_PROPERTY(int increment READ Increment WRITE SetIncrement)
    Q_PROPERTY(bool editorEnabled READ EditorEnabled WRITE SetEditorEnabled)
public:
    explicit TFSpinEdit(QWidget *parent = nullptr);

    // The number in the text; MinValue when the text is not a number.
    int Value() const;
    void SetValue(int value);
    int MinValue() const { return m_min; }
    void SetMinValue(int value) { m_min = value; }
    int MaxValue() const { return m_max; }
    void SetMaxValue(int value) { m_max = value; }
    int Increment() const { return m_increment; }
    void SetIncrement(int value) { m_increment = value; }
    bool EditorEnabled() const { return m_editorEnabled; }
    void SetEditorEnabled(bool on) { m_editorEnabled = on; }
    TFSpinButton *Button() const { return m_button; }

    int Clamp(int value) const { return value < m_min ? m_min : value > m_max ? m_max : value; }
    virtual bool IsValidChar(QChar key) const;
    virtual void StepUp();
    virtual void StepDown();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    TFSpinButton *m_button;
    int m_min = 0;
    int m_max = 0;
    int m_increment = 1;
    bool m_editorEnabled = true;
};
