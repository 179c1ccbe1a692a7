#pragma once
// TMemoEdit: the small borderless, resizable window in which a memo (long text) is edited
// next to its grid cell. There is no cancel key: Esc and a right click both close it with
// OK, so the edited text is always offered back, and the caller writes it only when the text
// was modified. Ctrl+U puts the starting text back.

#include <QtWidgets/QDialog>

#include <memory>

namespace Ui {
class TMemoEdit;
}
class QPlainTextEdit;

class TMemoEdit : public QDialog {
    Q_OBJECT
public:
    explicit TMemoEdit(QWidget *owner = nullptr);
    ~TMemoEdit() override;

    QPlainTextEdit *RichEdit1() const;
    // Clears the area and shows the typed text when given (it replaces the text and counts as
    // a modification), else the text; the caret at the start or at the end, or the whole text
    // selected.
    void SetupText(const QString &text, const QString &typedText, bool selectAll, bool caretAtStart);
    QString GetEditedText() const;
    bool IsModified() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    std::unique_ptr<Ui::TMemoEdit> m_ui;
    QString m_startText;
};
