#include "forms/Progress.h"

#include "lib/AskValue.h"

#include "ui_Progress.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QScopeGuard>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QHideEvent>

#include <algorithm>

TfmProgress::TfmProgress(QWidget *parent) : TfmAbs(parent), m_ui(std::make_unique<Ui::fmProgress>()) {
    setWindowFlags((windowFlags() | Qt::Dialog | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint);
    setObjectName(QStringLiteral("fmProgress"));
}

TfmProgress::~TfmProgress() = default;

void TfmProgress::SetupDesign() {
    m_ui->setupUi(this);
    connect(m_ui->btStorno, &QPushButton::clicked, this, [this] { m_cancel = true; });
}

QLabel *TfmProgress::laPopisAkce() const {
    return m_ui->laPopisAkce;
}
QProgressBar *TfmProgress::ProgressBar1() const {
    return m_ui->ProgressBar1;
}
QPushButton *TfmProgress::btStorno() const {
    return m_ui->btStorno;
}

void TfmProgress::Start(const QString &caption, const QString &action, int parts, TCallback callback,
                        int count) {
    setWindowTitle(caption);
    SetBaseCaption(caption);
    m_ui->laPopisAkce->setText(action);
    m_callback = std::move(callback);
    m_step = 0;
    m_cancel = false;
    SetCount(count);
    m_refreshStep = std::max(parts > 0 ? count / parts : count, 1);
}

void TfmProgress::SetCount(int count) {
    m_count = count;
    m_ui->ProgressBar1->setRange(0, std::max(count, 0));
    m_ui->ProgressBar1->setValue(0);
}

void TfmProgress::showEvent(QShowEvent *event) {
    TfmAbs::showEvent(event);
    if (Running())
        QTimer::singleShot(0, this, [this] { RunLoop(); });
}

void TfmProgress::hideEvent(QHideEvent *event) {
    TfmAbs::hideEvent(event);
    // The modal session ends with this hide: the loop it posted must not run afterwards.
    if (!event->spontaneous() && !m_looping)
        m_callback = nullptr;
}

void TfmProgress::closeEvent(QCloseEvent *event) {
    if (Running()) {
        event->ignore();
        return;
    }
    TfmAbs::closeEvent(event);
}

void TfmProgress::RunLoop() {
    // A step that lets events through may meet the loop posted by showing the window: the loop
    // that runs already goes on, a second one would run the steps again inside a step.
    if (!m_callback || m_looping)
        return;
    m_looping = true;
    const auto done = qScopeGuard([this] { m_looping = false; });
    // The routine's own copy: a routine that ends the dialog cannot free what runs.
    const TCallback callback = m_callback;
    while (m_step < m_count && !m_cancel && callback(m_step, m_count, *this)) {
        ++m_step;
        if (m_step % m_refreshStep == 0) {
            if (m_ui->ProgressBar1->maximum() != m_count)
                m_ui->ProgressBar1->setMaximum(m_count);
            m_ui->ProgressBar1->setValue(std::min(m_step, m_count));
        }
        QCoreApplication::processEvents();
    }
    const bool complete = m_step >= m_count && !m_cancel;
    m_callback = nullptr;
    SetModalResult(complete ? mrOk : mrCancel);
}
