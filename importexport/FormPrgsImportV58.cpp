/*
 * Runs the payroll import command around a modal window. ImportMezdV58 asks twice, has the data
 * windows closed, finds the source and starts a fresh log, then SpustImportV58 shows the window.
 * The first show posts Prenos, which calls the empty transfer step and writes the result line.
 * Afterwards the command reads the log back, calls the unit's maintenance with the window's last
 * position and shows the protocol.
 */
#include "importexport/FormPrgsImportV58.h"

#include "forms/FormMain.h"
#include "forms/FormShowRTF.h"
#include "forms/FormsHost.h"
#include "forms/OlderModules.h"
#include "forms/OneCallDialog.h"
#include "lib/AskValue.h"
#include "lib/DataSetUtils.h"
#include "lib/MessageBoxes.h"
#include "lib/WaitCursor.h"
#include "platform/core/Cp1250.h"
#include "platform/ui/MessageService.h"
#include "system/DataModules.h"
#include "system/Firmy.h"
#include "system/FolderLayout.h"
#include "system/PrgParam.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"

#include "ui_FormPrgsImportV58.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTimer>

namespace {

const QString kImportDat = QStringLiteral("Import dat");
constexpr int kNapovedaV58 = 1020702030;

} // namespace

TfmPrgsImportV58::TfmPrgsImportV58(QWidget *parent)
    : TfmAbs(parent), m_ui(std::make_unique<Ui::fmPrgsImportV58>()) {
    setObjectName(QStringLiteral("fmPrgsImportV58"));
    setWindowTitle(QStringLiteral("Import "));
    SetBaseCaption(QStringLiteral("Import "));
}

TfmPrgsImportV58::~TfmPrgsImportV58() = default;

void TfmPrgsImportV58::SetupDesign() {
    TfmAbs::SetupDesign();
    m_ui->setupUi(this);
    m_ui->imMz->setVisible(false);
    connect(m_ui->btStorno, &QPushButton::clicked, this, [this] { btStornoClick(); });
    connect(m_ui->btOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
}

void TfmPrgsImportV58::Nastav(const TZdrojDavky &zdroj) {
    m_zdroj = zdroj;
    m_ui->laMz->setEnabled(true);
    m_ui->btOK->setEnabled(false);
    m_ui->btStorno->setEnabled(true);
}

void TfmPrgsImportV58::showEvent(QShowEvent *event) {
    TfmAbs::showEvent(event);
    // A repeated show event must not post a second transfer.
    if (m_zobrazeno)
        return;
    m_zobrazeno = true;
    // The transfer starts once the window is visible.
    QTimer::singleShot(0, this, [this] { Prenos(); });
}

void TfmPrgsImportV58::PrenosMezd() {
    // This program has no payroll tables: there is nothing to transfer.
}

// Errors are reported here and not passed on, so OK is enabled on every outcome; Esc does not
// close this window. In the result line an error outranks a stop.
void TfmPrgsImportV58::Prenos() {
    {
        WaitCursor wait;
        try {
            PrenosMezd();
        } catch (const std::exception &e) {
            m_chyba = true;
            MsgError(QString(), MessageOf(e));
        }
    }
    m_ui->btOK->setEnabled(true);
    m_ui->btOK->setFocus();
    m_ui->btStorno->setEnabled(false);
    m_ui->laTable->setText(m_chyba       ? QStringLiteral("Import skončil s chybou.")
                           : m_zastaveno ? QStringLiteral("Import byl přerušen.")
                                         : QStringLiteral("Data byla naimportována"));
}

void TfmPrgsImportV58::btStornoClick() {
    QCoreApplication::processEvents();
    // Nothing polls this flag during the transfer; Prenos reads it only when choosing the result
    // line.
    m_zastaveno = true;
    m_ui->laTable->setText(QStringLiteral("Import byl přerušen."));
    m_ui->btStorno->setEnabled(false);
}

QPoint SpustImportV58(const TZdrojDavky &zdroj) {
    TfmPrgsImportV58 *okno = CreateForm<TfmPrgsImportV58>();
    okno->Nastav(zdroj);
    okno->ShowModal();
    // Read before the release, after which the window must not be touched.
    const QPoint poloha = okno->pos();
    ReleaseOneCallDialog(okno);
    return poloha;
}

void ImportMezdV58() {
    // Both questions preselect the second button, No, and the second is asked only after a Yes to
    // the first.
    if (MsgQuestion(kImportDat, QStringLiteral("Chcete naimportovat data mezd ze Varnelu 5.8?"),
                    mb::YESNO | mb::DEFBUTTON2) != IDYES ||
        MsgQuestion(kImportDat,
                    QStringLiteral("Import dat přepíše stávající záznamy ve mzdách. Chcete pokračovat?"),
                    mb::YESNO | mb::DEFBUTTON2) != IDYES)
        return;
    if (auto *main = dynamic_cast<TfmMain *>(&FormsHost()); main && !main->ZavriDatoveFormulare()) {
        MsgInfo(QString(), QStringLiteral("Akci nelze provést, nejprve uzavřete všechny formuláře."));
        return;
    }
    QStringList protokol;
    // Stays at -1, -1 when no source is found; the maintenance call below then receives these
    // values.
    QPoint poloha(-1, -1);
    TZdrojDavky zdroj;
    // With the catalog requested, a 5.8 folder takes its data subfolder from Varnel.ini instead of
    // the unit's own setting. On failure the window and the log are skipped, but the maintenance
    // and the protocol still follow.
    if (UrciZdrojDavky(OlderModuleLink().DosProgramFolder().trimmed(), DosPodslozkaJednotky(), true, zdroj)) {
        SetLogFile(QStringLiteral("LogImport.txt"));
        // Removes the log of an earlier run, so that the protocol shows only this one.
        QFile::remove(GetLogFile());
        try {
            poloha = SpustImportV58(zdroj);
        } catch (...) {
            // The log setting is cleared on this path too; otherwise it would outlast the failed
            // import.
            ClearLogFile();
            throw;
        }
        QFile log(GetLogFile());
        if (log.open(QIODevice::ReadOnly)) {
            QString text = cp1250::decode(log.readAll());
            // Line ends are unified before the split, or each line would keep a trailing carriage
            // return.
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            protokol << text.split(u'\n', Qt::SkipEmptyParts);
        }
        ClearLogFile();
    }
    if (TBoFirma *firma = SystemApp().Providers().UnitData().CurrentFirma())
        firma->UdrzbaDat(0, poloha.x(), poloha.y());
    // Prepended in reverse order: the blank line first, then the title above it. Without a log the
    // protocol is just these two.
    protokol.prepend(QString());
    protokol.prepend(QStringLiteral("Protokol o importu dat"));
    ShowRtfText(QStringLiteral("Protokol o importu dat"), protokol.join(u'\n'),
                SystemApp().PrgParam().GetHelpFile(), QString(), kNapovedaV58);
}
