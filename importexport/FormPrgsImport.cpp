/*
 * Converts one DOS company in a modal window. SpustPrgsImport creates the window, passes the
 * parameters through Nastav and shows it; the first show posts Spust, which calls PrevedModulDos
 * for the modules chosen. Progress returns through two callbacks that update the bars and pump the
 * event queue, which is how a click on Storno gets handled while Spust is still on the stack. The
 * click only sets m_zruseno; the wrappers around the callbacks turn it into an EAbort that unwinds
 * the module. Nastav must come before the show, since Spust reads what it stored.
 */
#include "importexport/FormPrgsImport.h"

#include "forms/OneCallDialog.h"

#include "lib/AskValue.h"
#include "lib/DataSetUtils.h"
#include "lib/MessageBoxes.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"

#include "ui_FormPrgsImport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QFont>

namespace {

const QString kBezi = QStringLiteral(" ...");

constexpr const char16_t *kModuly[] = {u"Data programu", u"Seznamy", u"Účetnictví", u"Mzdy",
                                       u"Sklady",        u"Majetek", u"Kancelář"};

} // namespace

QString NazevModuluImportu(int index) {
    // The bound is the length of kModuly and must change with it: 6 gives the last caption, while
    // 7 or -1 gives a null string.
    return index >= 0 && index < 7 ? QString::fromUtf16(kModuly[index]) : QString();
}

TfmPrgsImport::TfmPrgsImport(QWidget *parent) : TfmAbs(parent), m_ui(std::make_unique<Ui::fmPrgsImport>()) {
    setObjectName(QStringLiteral("fmPrgsImport"));
    setWindowTitle(QStringLiteral("Import "));
    SetBaseCaption(QStringLiteral("Import "));
}

TfmPrgsImport::~TfmPrgsImport() = default;

void TfmPrgsImport::SetupDesign() {
    TfmAbs::SetupDesign();
    m_ui->setupUi(this);
    connect(m_ui->btStorno, &QPushButton::clicked, this, [this] { btStornoClick(); });
    connect(m_ui->btOK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
}

void TfmPrgsImport::Nastav(const TPrevodDosFirmy &prevod, int moduly, int volbaByte, bool zavritPoDokonceni,
                           QChar rezim) {
    m_prevod = prevod;
    // The mode alone decides this: whatever Zorv the caller's structure held is overwritten.
    m_prevod.Zorv = rezim == u'U';
    m_moduly = moduly;
    m_volbaByte = volbaByte;
    m_zavrit = zavritPoDokonceni;
    m_ui->btOK->setEnabled(false);
    m_ui->btStorno->setEnabled(true);
}

void TfmPrgsImport::showEvent(QShowEvent *event) {
    TfmAbs::showEvent(event);
    // Qt sends a show event again when the window is hidden and reshown; without the flag that
    // would start a second conversion.
    if (m_zobrazeno)
        return;
    m_zobrazeno = true;
    // The run starts once the window has been painted.
    QTimer::singleShot(0, this, [this] { Spust(); });
}

void TfmPrgsImport::Spust() {
    {
        WaitCursor wait;
        // Pairs each module bit with its index in kModuly. Captions 3 to 5 have no pair, so bits
        // for them in m_moduly have no effect here.
        const std::pair<int, int> moduly[] = {
            {ModulDataProgramu, 0}, {ModulSeznamy, 1}, {ModulUcetnictvi, 2}, {ModulKancelar, 6}};
        for (const auto &[bit, index] : moduly) {
            if (!(m_moduly & bit) || m_zruseno)
                continue;
            QCoreApplication::processEvents();
            if (m_zruseno)
                break;
            auto *item = new QListWidgetItem(NazevModuluImportu(index) + kBezi, m_ui->clbModuly);
            QFont tucne = item->font();
            tucne.setBold(true);
            item->setFont(tucne);
            item->setData(Qt::UserRole, index);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
            try {
                // A stop raises a silent abort from the module's next progress report.
                const auto konec = [this] {
                    if (m_zruseno)
                        throw EAbort();
                };
                PrevedModulDos(
                    bit, m_prevod, m_volbaByte,
                    [this, konec](int c, int n, const QString &p) {
                        // Checked on both sides: the first catches a stop set since the last
                        // report, the second a click handled by the event pumping inside the
                        // progress method, whose return value is dropped here.
                        konec();
                        ZaznamProgress(c, n, p);
                        konec();
                    },
                    [this, konec](int c, int n, const QString &p) {
                        konec();
                        TabulkaProgress(c, n, p);
                        konec();
                    });
            } catch (const EAbort &) {
                // An EAbort raised by the module itself also counts as a stop.
                m_zruseno = true;
                break;
            } catch (const std::exception &e) {
                // An error ends the whole run: later modules are not tried, and this one stays
                // bold and unchecked.
                m_chyba = true;
                MsgError(QString(), MessageOf(e));
                break;
            }
            if (!m_zruseno) {
                item->setCheckState(Qt::Checked);
                item->setFont(m_ui->clbModuly->font());
                item->setText(NazevModuluImportu(index));
                // TabulkaProgress leaves the bar one short of the last table, so a finished module
                // fills it here.
                m_ui->pbTabNo->setValue(m_ui->pbTabNo->maximum());
            }
        }
    }
    m_ui->btOK->setEnabled(true);
    m_ui->btOK->setFocus();
    m_ui->btStorno->setEnabled(false);
    if (m_chyba)
        m_ui->laTable->setText(QStringLiteral("Import skončil s chybou."));
    else if (m_zruseno)
        m_ui->laTable->setText(QStringLiteral("Import byl přerušen."));
    else {
        m_ui->laTable->setText(QStringLiteral("Import byl úspěšně proveden."));
        // Spust is public and can run without the window showing; only a visible window is closed.
        if (m_zavrit && isVisible())
            SetModalResult(mrOk);
    }
}

void TfmPrgsImport::btStornoClick() {
    m_zruseno = true;
    m_ui->laTable->setText(QStringLiteral("Import byl přerušen."));
    m_ui->btStorno->setEnabled(false);
    QCoreApplication::processEvents();
}

bool TfmPrgsImport::ZaznamProgress(int cislo, int celkem, const QString &popis) {
    if (m_zruseno)
        return false;
    if (cislo == 0) {
        // Number 0 announces the total. At least 1 is set because a range of 0 to 0 turns a
        // QProgressBar into a busy indicator.
        m_ui->pbRecNo->setMaximum(qMax(1, celkem));
    } else {
        m_ui->laTable->setText(popis);
        m_ui->pbRecNo->setValue(qMin(cislo, m_ui->pbRecNo->maximum()));
    }
    m_ui->laRecNo->setText(QStringLiteral("%1/%2").arg(cislo).arg(celkem));
    QCoreApplication::processEvents();
    return !m_zruseno;
}

bool TfmPrgsImport::TabulkaProgress(int cislo, int celkem, const QString &popis) {
    if (m_zruseno)
        return false;
    if (cislo == 0) {
        m_ui->pbTabNo->setMaximum(qMax(1, celkem));
    } else {
        m_ui->laTable->setText(popis);
        m_ui->laTabNo->setText(QStringLiteral("%1/%2").arg(cislo).arg(celkem));
        // The table reported is only starting, so the bar counts those before it: 3 of 12 shows
        // "3/12" with the bar at 2.
        m_ui->pbTabNo->setValue(qMin(cislo - 1, m_ui->pbTabNo->maximum()));
    }
    QCoreApplication::processEvents();
    return !m_zruseno;
}

QPoint SpustPrgsImport(const TPrevodDosFirmy &prevod, int moduly, int volbaByte, bool zavritPoDokonceni) {
    TfmPrgsImport *okno = CreateForm<TfmPrgsImport>();
    okno->Nastav(prevod, moduly, volbaByte, zavritPoDokonceni);
    okno->ShowModal();
    const QPoint poloha = okno->pos();
    ReleaseOneCallDialog(okno);
    return poloha;
}
