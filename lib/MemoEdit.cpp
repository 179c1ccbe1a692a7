#include "lib/MemoEdit.h"

#include "ui_MemoEdit.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QTextCursor>

TMemoEdit::TMemoEdit(QWidget *owner) : QDialog(owner), m_ui(std::make_unique<Ui::TMemoEdit>()) {
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_ui->RichEdit1->installEventFilter(this);
    m_ui->RichEdit1->viewport()->installEventFilter(this);
}

TMemoEdit::~TMemoEdit() = default;

QPlainTextEdit *TMemoEdit::RichEdit1() const {
    return m_ui->RichEdit1;
}

void TMemoEdit::SetupText(const QString &text, const QString &typedText, bool selectAll, bool caretAtStart) {
    QPlainTextEdit *area = m_ui->RichEdit1;
    area->clear();
    m_startText = text;
    area->setPlainText(typedText.isEmpty() ? text : typedText);
    QTextCursor cursor = area->textCursor();
    cursor.movePosition(caretAtStart ? QTextCursor::Start : QTextCursor::End);
    if (selectAll) {
        cursor.movePosition(QTextCursor::Start);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    }
    area->setTextCursor(cursor);
    area->document()->setModified(!typedText.isEmpty());
}

QString TMemoEdit::GetEditedText() const {
    return m_ui->RichEdit1->toPlainText();
}

bool TMemoEdit::IsModified() const {
    return m_ui->RichEdit1->document()->isModified();
}

bool TMemoEdit::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonPress && watched == m_ui->RichEdit1->viewport() &&
        static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        done(QDialog::Accepted);
        return true;
    }
    if (event->type() == QEvent::KeyPress && watched == m_ui->RichEdit1) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            done(QDialog::Accepted);
            return true;
        }
        if (key->key() == Qt::Key_U && (key->modifiers() & Qt::ControlModifier)) {
            // The start text back; the change itself marks the text modified.
            QTextCursor cursor = m_ui->RichEdit1->textCursor();
            cursor.select(QTextCursor::Document);
            cursor.insertText(m_startText);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TMemoEdit::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    m_ui->RichEdit1->viewport()->update();
}
