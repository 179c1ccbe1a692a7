/*
 * Drives a modal dialog in which the two date edits hold the chosen period and the radio buttons
 * are derived from them. A clicked button writes both dates through NastavDatumy, typing raises
 * textChanged, and both ways end in NastavTlacitka, which works out the button that fits the
 * dates. Storing reads the edits again, freezes three register tables, runs
 * TdmC::NastavSledovaneObdobi with a progress object on the bar, and closes the dialog with mrOk
 * only on success. ShowSledovaneObdobi creates the window, loads the stored period, shows it and
 * closes it.
 */
#include "agendas/FormCSledovaneObdobi.h"

#include "accounting/DmC.h"
#include "lib/DateCompletion.h"
#include "lib/MessageBoxes.h"
#include "lib/WaitCursor.h"
#include "platform/core/Application.h"
#include "platform/core/Exceptions.h"
#include "registers/DmL.h"
#include "registers/FormLDruhy.h"
#include "system/UdrzbaItem.h"

#include "ui_FormCSledovaneObdobi.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtCore/QSignalBlocker>
#include <QtCore/QTimer>

#include <algorithm>

namespace {

const QString kFormatData = QStringLiteral("dd.MM.yyyy");

// The length comes from the month itself, so leap years are right: any day of February 2024 gives
// 29.02.2024.
QDate KonecMesice(const QDate &den) {
    return QDate(den.year(), den.month(), den.daysInMonth());
}

// The rebuild's progress on the dialog's bar: one step per journal row.
class TPrubehPrepoctu : public TUdrzbaItem {
public:
    // The bar is not owned and must outlive this object, which btNastavitClick keeps on its stack
    // for one rebuild.
    explicit TPrubehPrepoctu(QProgressBar *bar) : m_bar(bar) {}
    // The caller gets pointers to lists owned by this object, so they are valid only as long as it
    // lives.
    void BeginDataCheck(const QString &, QStringList *&w, QStringList *&e, QStringList *&k) override {
        w = &m_seznamy[0];
        e = &m_seznamy[1];
        k = &m_seznamy[2];
    }
    bool SetProgressTotal(const QString &, const QString &, int count) override {
        // At least 1, because a QProgressBar with the range 0 to 0 turns into an endless busy
        // indicator.
        m_bar->setRange(0, std::max(count, 1));
        m_bar->setValue(0);
        // The bar moves about a hundred times however long the journal is: 5000 rows give a step
        // of 50, and fewer than 200 rows a step of 1.
        m_krok = std::max(1, count / 100);
        // Lets the bar repaint while the rebuild holds the event loop, but leaves clicks and keys
        // waiting, so the store button cannot start a second rebuild inside the first.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return false;
    }
    bool StepProgress(const QString &, const QString &) override {
        if (++m_pozice % m_krok == 0) {
            // Limited to the maximum, since QProgressBar ignores a value outside its range.
            m_bar->setValue(std::min(m_pozice, m_bar->maximum()));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        return false;
    }
    // Fills the remainder that StepProgress left out: with 1055 rows and a step of 10 the last
    // move was to 1050.
    void EndDataCheck() override { m_bar->setValue(m_bar->maximum()); }

private:
    QProgressBar *m_bar;
    QStringList m_seznamy[3];
    int m_pozice = 0;
    int m_krok = 1;
};

} // namespace

TfmCSledovaneObdobi::TfmCSledovaneObdobi(QWidget *parent)
    : TfmAbs(parent), m_ui(std::make_unique<Ui::fmCSledovaneObdobi>()) {
    setObjectName(QStringLiteral("fmCSledovaneObdobi"));
    // A fixed frame with the system menu only.
    setWindowFlags((windowFlags() | Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) &
                   ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
}

// Defined here because the unique_ptr needs the complete Ui class to delete it, and the header
// only declares that class.
TfmCSledovaneObdobi::~TfmCSledovaneObdobi() = default;

void TfmCSledovaneObdobi::SetupDesign() {
    m_ui->setupUi(this);
    SetBaseCaption(windowTitle());
    // The signal is clicked, not toggled: setChecked does not emit clicked, so NastavTlacitka can
    // set the buttons without writing the dates again.
    for (int m = 1; m <= 12; ++m)
        connect(rbMesic(m), &QRadioButton::clicked, this, [this, m] { rb1MesicClick(m); });
    for (int q = 1; q <= 4; ++q)
        connect(rbQ(q), &QRadioButton::clicked, this, [this, q] { rbCtvrtletiClick(q); });
    connect(m_ui->rbRok, &QRadioButton::clicked, this, &TfmCSledovaneObdobi::rbRokClick);
    connect(m_ui->rbNeomezene, &QRadioButton::clicked, this, &TfmCSledovaneObdobi::rbNeomezeneClick);
    for (QLineEdit *e : {m_ui->feSledovaneObdobiOd, m_ui->feSledovaneObdobiDo})
        connect(e, &QLineEdit::textChanged, this, &TfmCSledovaneObdobi::feSledovaneObdobiChange);
    connect(m_ui->feSledovaneObdobiDo, &QLineEdit::returnPressed, this,
            &TfmCSledovaneObdobi::feSledovaneObdobiDoKeyEnterPress);
    connect(m_ui->btNastavit, &QPushButton::clicked, this, [this] {
        // Exceptions must not pass out of a slot into Qt's event loop. EAbort ends the action
        // silently and has to be caught before the general handler, which shows the message.
        try {
            btNastavitClick();
        } catch (const EAbort &) {
        } catch (const std::exception &e) {
            MsgError(BaseCaption(), MessageOf(e));
        }
    });
    connect(m_ui->btStorno, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    m_ui->laProgresBar->hide();
}

// Found by object name, rb1 to rb12, and likewise rbQ1 to rbQ4 below. NastavTlacitka uses the
// result without a null check, so renaming a button in the form design would crash it.
QRadioButton *TfmCSledovaneObdobi::rbMesic(int mesic) const {
    return findChild<QRadioButton *>(QStringLiteral("rb%1").arg(mesic));
}
QRadioButton *TfmCSledovaneObdobi::rbQ(int ctvrtleti) const {
    return findChild<QRadioButton *>(QStringLiteral("rbQ%1").arg(ctvrtleti));
}
QRadioButton *TfmCSledovaneObdobi::rbRok() const {
    return m_ui->rbRok;
}
QRadioButton *TfmCSledovaneObdobi::rbNeomezene() const {
    return m_ui->rbNeomezene;
}
QLineEdit *TfmCSledovaneObdobi::feSledovaneObdobiOd() const {
    return m_ui->feSledovaneObdobiOd;
}
QLineEdit *TfmCSledovaneObdobi::feSledovaneObdobiDo() const {
    return m_ui->feSledovaneObdobiDo;
}
QPushButton *TfmCSledovaneObdobi::btNastavit() const {
    return m_ui->btNastavit;
}
QPushButton *TfmCSledovaneObdobi::btStorno() const {
    return m_ui->btStorno;
}
QLabel *TfmCSledovaneObdobi::laProgresBar() const {
    return m_ui->laProgresBar;
}
QProgressBar *TfmCSledovaneObdobi::pbPrepocet() const {
    return m_ui->pbPrepocet;
}

void TfmCSledovaneObdobi::showEvent(QShowEvent *event) {
    TfmAbs::showEvent(event);
    FormShow();
}

void TfmCSledovaneObdobi::FormShow() {
    m_ui->feSledovaneObdobiOd->setFocus();
}

// ---- the dates and the buttons ---------------------------------------------------------------

QVariant TfmCSledovaneObdobi::Datum(const QLineEdit *edit) const {
    const QString text = edit->text().trimmed();
    if (text.isEmpty())
        return {};
    try {
        return StrToDateVar(text, TDateTime::fromDate(ApplicationNow().date()));
    } catch (const std::exception &) {
        // Whatever the parser throws becomes an Exception carrying the typed text; the handlers in
        // NastavTlacitka and rbCtvrtletiClick catch just that type.
        throw Exception(QStringLiteral("Chybně zadané datum \"%1\".").arg(text));
    }
}

// A null field, an empty table or no open table leaves the date invalid. NastavDatumy turns that
// into an empty edit, and two empty edits mean no limit.
void TfmCSledovaneObdobi::NactiObdobi() {
    QDate od, doDatum;
    if (TdmL *l = dmL(); l && l->taFirma->Active() && !l->taFirma->IsEmpty()) {
        for (const auto &[pole, datum] :
             {std::pair{"SledovaneObdobiOd", &od}, std::pair{"SledovaneObdobiDo", &doDatum}}) {
            const TField *f = l->taFirma->FieldByName(QLatin1String(pole));
            if (!f->IsNull())
                *datum = f->AsDateTime().toDate();
        }
    }
    NastavDatumy(od, doDatum);
}

void TfmCSledovaneObdobi::NastavDatumy(const QDate &od, const QDate &doDatum) {
    {
        // Without the blockers the first setText would already run NastavTlacitka on the new start
        // and the old end. Blocked, both edits are written first and the buttons are worked out
        // once.
        const QSignalBlocker blokOd(m_ui->feSledovaneObdobiOd), blokDo(m_ui->feSledovaneObdobiDo);
        m_ui->feSledovaneObdobiOd->setText(od.isValid() ? od.toString(kFormatData) : QString());
        m_ui->feSledovaneObdobiDo->setText(doDatum.isValid() ? doDatum.toString(kFormatData) : QString());
    }
    NastavTlacitka();
}

void TfmCSledovaneObdobi::NastavTlacitka() {
    QDate od, doDatum;
    try {
        od = Datum(m_ui->feSledovaneObdobiOd).toDate();
        doDatum = Datum(m_ui->feSledovaneObdobiDo).toDate();
    } catch (const Exception &) {
        // A date being typed selects nothing yet.
        od = doDatum = QDate();
    }
    // Months, quarters and the year all lie within one calendar year, so dates from different
    // years can match none of them.
    const bool oba = od.isValid() && doDatum.isValid() && od.year() == doDatum.year();
    const auto presne = [&](const QDate &zacatek, const QDate &konec) {
        return oba && od == zacatek && doDatum == konec;
    };
    for (int m = 1; m <= 12; ++m) {
        // Year 1 merely keeps the date valid when there is no start; oba is false then, and presne
        // refuses the match anyway.
        const QDate prvni(od.isValid() ? od.year() : 1, m, 1);
        rbMesic(m)->setChecked(presne(prvni, KonecMesice(prvni)));
    }
    for (int q = 1; q <= 4; ++q) {
        // The first month is 3q - 2. For 01.04.2024 to 30.06.2024, q = 2 gives April, two months
        // later is June, and its last day is the 30th, so rbQ(2) matches while no month does.
        const QDate prvni(od.isValid() ? od.year() : 1, 3 * q - 2, 1);
        rbQ(q)->setChecked(presne(prvni, KonecMesice(prvni.addMonths(2))));
    }
    m_ui->rbRok->setChecked(oba && presne(QDate(od.year(), 1, 1), QDate(od.year(), 12, 31)));
    // Judged by the texts and not by the dates, because a half-typed date also ends as an invalid
    // one and must not pass for no limit.
    m_ui->rbNeomezene->setChecked(m_ui->feSledovaneObdobiOd->text().trimmed().isEmpty() &&
                                  m_ui->feSledovaneObdobiDo->text().trimmed().isEmpty());
}

void TfmCSledovaneObdobi::rb1MesicClick(int mesic) {
    const QDate od(ApplicationNow().date().year(), mesic, 1);
    NastavDatumy(od, KonecMesice(od));
}

// The quarter stays in the year of the start date already entered, and takes the current year if
// there is none. With 15.03.2022 in the edit, quarter 3 gives 01.07.2022 to 30.09.2022.
void TfmCSledovaneObdobi::rbCtvrtletiClick(int ctvrtleti) {
    int rok = ApplicationNow().date().year();
    try {
        if (const QVariant od = Datum(m_ui->feSledovaneObdobiOd); !od.isNull())
            rok = od.toDate().year();
    } catch (const Exception &) {
        // Not a date: the current year, as for an empty edit.
    }
    const QDate od(rok, 3 * ctvrtleti - 2, 1);
    NastavDatumy(od, KonecMesice(od.addMonths(2)));
}

void TfmCSledovaneObdobi::rbRokClick() {
    const int rok = ApplicationNow().date().year();
    NastavDatumy(QDate(rok, 1, 1), QDate(rok, 12, 31));
}

void TfmCSledovaneObdobi::rbNeomezeneClick() {
    NastavDatumy(QDate(), QDate());
}

void TfmCSledovaneObdobi::feSledovaneObdobiChange() {
    NastavTlacitka();
}

// Enter in the second date only moves the focus to the button; nothing is stored until the button
// itself is pressed.
void TfmCSledovaneObdobi::feSledovaneObdobiDoKeyEnterPress() {
    m_ui->btNastavit->setFocus();
}

// ---- storing ---------------------------------------------------------------------------------

void TfmCSledovaneObdobi::btNastavitClick() {
    // Both dates are read before anything is frozen, so a wrong one throws to the click handler
    // with no state to put back. An empty edit is passed on as a null value.
    const QVariant od = Datum(m_ui->feSledovaneObdobiOd);
    const QVariant doDatum = Datum(m_ui->feSledovaneObdobiDo);
    TdmC *c = dmC();
    TdmL *l = dmL();
    if (!c || !l || !TdmL::JeFirmaOtevrena())
        return;
    m_ui->laProgresBar->setText(QString(255, u' '));
    m_ui->laProgresBar->show();
    // repaint draws at once, while an ordinary update would wait for the event loop, which the
    // work below holds up.
    m_ui->laProgresBar->repaint();
    m_ui->laProgresBar->setText(QStringLiteral("Aktualizace součtových údajů ..."));
    m_ui->laProgresBar->repaint();

    // The registers' grids stand still and come back to their rows.
    struct TPozice {
        TDataSet *tabulka;
        const char *pole;
        QVariant hodnota;
    };
    std::vector<TPozice> pozice{
        {l->taSloupce, "Sloupec", {}}, {l->taRozvrh, "Ucet", {}}, {l->taDruhy, "Druh", {}}};
    // Controls are disabled for all three tables, even a closed one, to pair with obnov. A closed
    // or empty table keeps an invalid hodnota, so no row is sought in it later.
    for (TPozice &p : pozice) {
        p.tabulka->DisableControls();
        if (p.tabulka->Active() && !p.tabulka->IsEmpty())
            p.hodnota = p.tabulka->FieldByName(QLatin1String(p.pole))->AsVariant();
    }
    // Undoes the freezing and the wait cursor, and must run exactly once on each way out. The row
    // is found before the controls are enabled, so the grids do not show the table at a wrong row
    // in between.
    const auto obnov = [&pozice] {
        for (TPozice &p : pozice) {
            if (p.tabulka->Active() && p.hodnota.isValid())
                p.tabulka->Locate(QLatin1String(p.pole), p.hodnota);
            p.tabulka->EnableControls();
        }
        EndWaitCursor();
    };
    BeginWaitCursor();
    TPrubehPrepoctu prubeh(m_ui->pbPrepocet);
    bool nastaveno = false;
    try {
        nastaveno = c->NastavSledovaneObdobi(od, doDatum, &prubeh);
    } catch (...) {
        // The tables are released before the exception goes on to the click handler, whose message
        // box would otherwise stand over frozen grids.
        obnov();
        m_ui->laProgresBar->hide();
        throw;
    }
    obnov();
    if (!nastaveno) {
        // Another station holds a table: the old period stays and the dialog stays open.
        m_ui->laProgresBar->hide();
        MsgError(BaseCaption(),
                 QStringLiteral("Nelze připravit tabulky pro údržbu aditivních vazeb, příčinou může být "
                                "zablokování záznamu jiným uživatelem nebo jinou úlohou. Zkuste ukončit "
                                "program a spustit znovu."));
        return;
    }
    // fmLDruhy gives null when there is no such window, and then there is nothing to recalculate.
    if (TfmLDruhy *druhy = fmLDruhy())
        druhy->PrepocetObratu();
    m_ui->laProgresBar->setText(QStringLiteral("Sledované období bylo nastaveno"));
    MsgInfo(QString(), QStringLiteral("Sledované období bylo nastaveno"));
    // Ends ShowModal with mrOk, the one result for which ShowSledovaneObdobi returns true.
    SetModalResult(mrOk);
}

bool ShowSledovaneObdobi() {
    auto *dialog = CreateForm<TfmCSledovaneObdobi>();
    int vysledek = mrCancel;
    try {
        dialog->NactiObdobi();
        vysledek = dialog->ShowModal();
    } catch (...) {
        // The window is closed on the failing way as well, or a dialog whose period could not be
        // loaded would stay behind.
        dialog->CloseForm();
        throw;
    }
    dialog->CloseForm();
    return vysledek == mrOk;
}
