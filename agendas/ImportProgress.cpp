/*
 * Lends a window's status line to a running import. The constructor puts a hidden bar at the
 * front; Zacni shows it instead of panels 0 and 1 and writes into panel 2, Krok advances it, and
 * the destructor puts the line back. Without a status bar or panel 2 no bar is made and the calls
 * do nothing.
 */
#include "agendas/ImportProgress.h"

#include "forms/FormAbsDb.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QStatusBar>

namespace {
constexpr int kSirkaPrubehu = 236;
} // namespace

TPrubehVeStavovemRadku::TPrubehVeStavovemRadku(TfmAbsDb &okno) : m_panel(okno.StatusPanel(2)) {
    QStatusBar *radek = okno.StatusBar1();
    if (!radek || !m_panel)
        return;
    m_bar = new QProgressBar(radek);
    m_bar->setObjectName(QStringLiteral("pbImport"));
    m_bar->setFixedWidth(kSirkaPrubehu);
    m_bar->setTextVisible(false);
    m_bar->hide();
    radek->insertWidget(0, m_bar);
    for (int i : {0, 1})
        m_skryte << okno.StatusPanel(i);
}

TPrubehVeStavovemRadku::~TPrubehVeStavovemRadku() {
    Ukonci();
    // The status bar is the bar's parent: if the window went first, the QPointer is already null
    // and the delete does nothing.
    delete m_bar.data();
}

void TPrubehVeStavovemRadku::Zacni(const QString &text, int maximum) {
    if (!m_bar || !m_panel)
        return;
    // Only the first Zacni saves the panel's text; a repeated one would save the import's own text
    // and Ukonci would put that back.
    if (!m_bezi) {
        m_predtim = m_panel->text();
        for (const QPointer<QLabel> &panel : std::as_const(m_skryte))
            if (panel)
                panel->hide();
        m_bar->show();
        m_bezi = true;
    }
    m_bar->setRange(0, std::max(0, maximum));
    m_bar->setValue(0);
    m_panel->setText(text);
    m_panel->repaint();
    m_bar->repaint();
}

void TPrubehVeStavovemRadku::Krok() {
    if (!m_bar || !m_bezi || m_bar->value() >= m_bar->maximum())
        return;
    m_bar->setValue(m_bar->value() + 1);
    // The loop runs in a save transaction: the bar is painted, no other event is handled.
    m_bar->repaint();
}

void TPrubehVeStavovemRadku::Ukonci() {
    if (!m_bezi)
        return;
    m_bezi = false;
    if (m_bar)
        m_bar->hide();
    for (const QPointer<QLabel> &panel : std::as_const(m_skryte))
        if (panel)
            panel->show();
    if (m_panel)
        m_panel->setText(m_predtim);
}
