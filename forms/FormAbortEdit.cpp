/*
 * Runs a one-second countdown in a dialog whose buttons, Esc and expiry all end through done()
 * with a modal result. The timer starts in the constructor, so time runs from creation, not from
 * showing.
 */
#include "forms/FormAbortEdit.h"

#include "lib/AskValue.h"

#include "ui_FormAbortEdit.h"

#include <QtWidgets/QApplication>

TfmAbortEdit::TfmAbortEdit(QWidget *dataWindow, const QString &caption, int tiToEd, int tiToAb)
    : QDialog(dataWindow), m_ui(std::make_unique<Ui::fmAbortEdit>()), m_tiToAb(tiToAb) {
    m_ui->setupUi(this);
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // The label's design text must contain "%d", or the passive time is not shown.
    m_ui->laInfo->setText(m_ui->laInfo->text().replace(QStringLiteral("%d"), QString::number(tiToEd)));
    m_ui->laSec->setText(QStringLiteral("%1 sec").arg(tiToAb));
    connect(m_ui->btDaleEditovat, &QPushButton::clicked, this, [this] { done(mrIgnore); });
    connect(m_ui->btUlozit, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(m_ui->btZrusit, &QPushButton::clicked, this, [this] { done(mrCancel); });
    m_ui->btDaleEditovat->setDefault(true);
    m_ui->btDaleEditovat->setFocus();
    if (dataWindow)
        move(dataWindow->mapToGlobal(QPoint(0, 0)));
    QApplication::beep();
    // A QTimer always starts: there is no "out of resources" case to report.
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &TfmAbortEdit::Tick);
    m_timer.start();
}

TfmAbortEdit::~TfmAbortEdit() = default;

QString TfmAbortEdit::SecondsText() const {
    return m_ui->laSec->text();
}

void TfmAbortEdit::Tick() {
    ++m_elapsed;
    // The test keeps the label from going negative: with 30 seconds, tick 1 shows 29 and tick 30
    // shows 0 and ends the dialog.
    if (m_elapsed <= m_tiToAb)
        m_ui->laSec->setText(QStringLiteral("%1 sec").arg(m_tiToAb - m_elapsed));
    if (m_elapsed >= m_tiToAb) {
        m_timer.stop();
        // Set before done(), so that whoever reacts to the result can already tell expiry from the
        // cancel button.
        m_timedOut = true;
        done(mrCancel);
    }
}

void TfmAbortEdit::reject() {
    done(mrIgnore);
}
