/*
 * Imports an accounting batch in three phases behind a small progress window. Both entry points,
 * after the start and from the menu, lead to ImportujDavku(), which settles interrupted batches,
 * runs the new one and reports the lines to the log and the user. The window gets its phases in
 * Spust(), starts them from the event loop once shown, and receives their progress as the
 * TDavkaPosluchac of TIeDavkaDBThread. It can be closed only when the run has ended.
 */
#include "importexport/FormPrgsImpDavky.h"

#include "forms/OlderModules.h"
#include "forms/OneCallDialog.h"
#include "lib/AskValue.h"
#include "lib/DataSetUtils.h"
#include "lib/MessageBoxes.h"
#include "lib/WaitCursor.h"
#include "platform/core/Application.h"
#include "platform/ui/MessageService.h"
#include "system/DataModules.h"
#include "system/FolderLayout.h"
#include "system/SystemApp.h"

#include "ui_FormPrgsImpDavky.h"

#include <QtCore/QTimer>
#include <QtGui/QFontMetrics>

namespace {

// Phases are numbered 0 to 2 here and in Znacka(); any other number falls to the last label.
QLabel *Popisek(Ui::fmPrgsImpDavky &ui, int faze) {
    return faze == 0 ? ui.laDR : faze == 1 ? ui.laPZ : ui.laUD;
}

QLabel *Znacka(Ui::fmPrgsImpDavky &ui, int faze) {
    return faze == 0 ? ui.imDR : faze == 1 ? ui.imPZ : ui.imUD;
}

// Returns without a message when no source is determined. Otherwise recovery comes before the test
// for a batch, and its lines are shown even if no new batch follows.
void ImportujDavku(bool sKatalogem) {
    IOlderModuleLink &link = OlderModuleLink();
    TZdrojDavky zdroj;
    if (!UrciZdrojDavky(link.DosProgramFolder().trimmed(), DosPodslozkaJednotky(), sKatalogem, zdroj))
        return;
    // The batch's lines go into the import log of the work folder unless a log is open already.
    const bool vlastniProtokol = GetLogFile().isEmpty();
    if (vlastniProtokol)
        SetLogFile(QStringLiteral("LogImport.txt"));
    // What an earlier run left halfway is finished or put back first.
    const QDateTime kdy = ApplicationNow();
    QStringList radky = DokonciPreruseneDavky(zdroj.SlozkaDavky, kdy);
    const bool davka = JeDavka(zdroj.SlozkaDavky);
    if (davka) {
        TVysledekDavky vysledek;
        // Returns after the window has closed, so the result is complete when RadkyDavky() reads
        // it.
        SpustImportDavky(zdroj, kdy, vysledek);
        radky << RadkyDavky(zdroj.SlozkaDavky, vysledek);
    }
    // A log that cannot be written (a full disk) costs its lines there, never the box.
    try {
        for (const QString &radek : std::as_const(radky))
            WriteLog(radek);
    } catch (const std::exception &e) {
        radky << QStringLiteral("Protokol importu nelze zapsat: %1").arg(MessageOf(e));
    }
    // Only a log opened here is closed again; one opened by the caller stays in use.
    if (vlastniProtokol)
        ClearLogFile();
    if (!radky.isEmpty())
        MsgInfo(QString(), radky.join(u'\n'));
    // The unit named as the user knows it here.
    if (!davka)
        MsgInfo(QString(), ZpravaBezDavky(link.UnitName()));
}

} // namespace

TfmPrgsImpDavky::TfmPrgsImpDavky(QWidget *parent)
    : TfmAbs(parent), m_ui(std::make_unique<Ui::fmPrgsImpDavky>()) {
    setObjectName(QStringLiteral("fmPrgsImpDavky"));
    setWindowTitle(QStringLiteral("Import "));
    SetBaseCaption(QStringLiteral("Import "));
}

TfmPrgsImpDavky::~TfmPrgsImpDavky() = default;

void TfmPrgsImpDavky::SetupDesign() {
    TfmAbs::SetupDesign();
    m_ui->setupUi(this);
    for (int faze = 0; faze < 3; ++faze)
        Znacka(*m_ui, faze)->setVisible(false);
    connect(m_ui->btStorno, &QPushButton::clicked, this, [this] { btStornoClick(); });
    connect(m_ui->btOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
}

// Normally called before the window is shown, so showEvent() starts the run; an already visible
// window schedules it here. The wait cursor begun here is ended in KonecVlakna().
void TfmPrgsImpDavky::Spust(std::array<TFazeDavky, 3> faze) {
    for (int i = 0; i < 3; ++i)
        Popisek(*m_ui, i)->setEnabled(true);
    m_ui->btOK->setEnabled(false);
    m_ui->btStorno->setEnabled(true);
    BeginWaitCursor();
    m_vlakno = std::make_unique<TIeDavkaDBThread>(std::move(faze), static_cast<TDavkaPosluchac &>(*this));
    if (isVisible())
        NaplanujBeh();
}

void TfmPrgsImpDavky::showEvent(QShowEvent *event) {
    TfmAbs::showEvent(event);
    NaplanujBeh();
}

// Reached from Spust() and from every showEvent(). Without phases it does nothing, and
// m_naplanovano lets just one start through.
void TfmPrgsImpDavky::NaplanujBeh() {
    // Posted, so that the window is painted and its modal loop runs before the first record.
    if (!m_vlakno || m_naplanovano)
        return;
    m_naplanovano = true;
    QTimer::singleShot(0, this, [this] { Beh(); });
}

void TfmPrgsImpDavky::Beh() {
    // Once: the run's own reports let events through, and nothing there starts it again.
    if (!m_vlakno || m_vlakno->Spusteno())
        return;
    m_vlakno->Execute();
    KonecVlakna();
}

// The dots are added to the present text, so this must come once per phase.
void TfmPrgsImpDavky::ZacatekFaze(int faze) {
    QLabel *popisek = Popisek(*m_ui, faze);
    popisek->setText(popisek->text() + QStringLiteral(" ..."));
    QFont tucne = popisek->font();
    tucne.setBold(true);
    popisek->setFont(tucne);
}

void TfmPrgsImpDavky::KonecFaze(int faze) {
    Znacka(*m_ui, faze)->setVisible(true);
}

// Record 0 announces a new file, later ones move the bar. Prubeh(0, 250, f) sets the maximum to
// 250, reserves the width of "250/250" so the counter does not shift, and shows "0/250";
// Prubeh(12, 250, f) then shows the file and "12/250". A count of 0 still gives a maximum of 1.
void TfmPrgsImpDavky::Prubeh(int zaznam, int pocet, const QString &soubor) {
    if (zaznam != 0) {
        m_ui->laTable->setText(soubor);
        m_ui->pbRecNo->setValue(qMin(zaznam, m_ui->pbRecNo->maximum()));
    } else {
        m_ui->pbRecNo->setMaximum(qMax(1, pocet));
        m_ui->pbRecNo->setValue(0);
        m_ui->laRecNo->setMinimumWidth(
            m_ui->laRecNo->fontMetrics().horizontalAdvance(QStringLiteral("%1/%1").arg(pocet)));
    }
    m_ui->laRecNo->setText(QStringLiteral("%1/%2").arg(zaznam).arg(pocet));
}

// An error takes precedence over a stop: if both happened, the text tells of the error.
void TfmPrgsImpDavky::KonecVlakna() {
    EndWaitCursor();
    m_ui->btOK->setEnabled(true);
    m_ui->btOK->setFocus();
    m_ui->btStorno->setEnabled(false);
    if (m_vlakno->Chyba())
        m_ui->laTable->setText(QStringLiteral("Import skončil s chybou."));
    else if (m_zastaveno)
        m_ui->laTable->setText(QStringLiteral("Import byl přerušen."));
    else
        m_ui->laTable->setText(QStringLiteral("Dávka byla přenesena"));
}

// Merely asks the run to stop. The window stays open until KonecVlakna() enables OK.
void TfmPrgsImpDavky::btStornoClick() {
    m_zastaveno = true;
    if (m_vlakno)
        m_vlakno->Ukonci();
    m_ui->laTable->setText(QStringLiteral("Import byl přerušen."));
    m_ui->btStorno->setEnabled(false);
}

// Closing earlier could release m_vlakno while its Execute() is still running.
bool TfmPrgsImpDavky::CloseQuery() {
    // The window stays until its run has ended.
    return !m_vlakno || m_vlakno->Skonceno();
}

// The phases are built with vysledek before ShowModal() and run inside it, so the caller's object
// must live until this returns.
void SpustImportDavky(const TZdrojDavky &zdroj, const QDateTime &kdy, TVysledekDavky &vysledek) {
    TfmPrgsImpDavky *okno = CreateForm<TfmPrgsImpDavky>();
    okno->Spust(TIeDavkaDBThread::FazeModulu(zdroj, kdy, vysledek));
    okno->ShowModal();
    ReleaseOneCallDialog(okno);
}

void ImportDavkyPoSpusteni() {
    ImportujDavku(true);
}

void ImportDavkyZMenu() {
    if (MsgQuestion(QStringLiteral("Import dat"), QStringLiteral("Chcete naimportovat dávku zaúčtování"),
                    mb::YESNO) != IDYES)
        return;
    ImportujDavku(false);
}
