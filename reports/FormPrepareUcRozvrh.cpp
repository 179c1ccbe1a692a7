/*
 * Runs the dialog that settles a period and has PripravPracovniRozvrh build the chart table for
 * it. PrepareUcRozvrh creates the form, sets mode, filter and dates, calls Prepare and shows it;
 * OK or, in automatic mode, the first show event queues StartBuild. The build runs on the
 * interface thread, and its progress callback carries a cancel request back from CloseQuery.
 * m_computing locks the controls and the closing meanwhile, while m_synchronising keeps the edits
 * and the period buttons from answering each other halfway through a change.
 */
#include "reports/FormPrepareUcRozvrh.h"

#include "lib/AskValue.h"
#include "lib/DateUtils.h"
#include "lib/FTable.h"
#include "lib/IniFiles.h"
#include "lib/MessageBoxes.h"
#include "platform/core/Formatting.h"
#include "platform/db/TField.h"
#include "registers/DmL.h"
#include "system/Firmy.h"
#include "system/SystemApp.h"
#include "system/SystemProviders.h"

#include "ui_FormPrepareUcRozvrh.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>

namespace {

// These are the settings keys that LoadPeriod reads and SaveToIni writes; a changed text would
// leave the values already stored unread.
const QString kDatumOd = QStringLiteral("feDatumOd");
const QString kDatumDo = QStringLiteral("feDatumDo");
const QString kUseCurrent = QStringLiteral("ckUseCurrentUcRozvrh");

// The number comes from the button's dynamic property: the month 1 to 12 or the quarter 1 to 4
// that the click handlers compute with. A button without the property would give 0.
int Tag(const QObject *button) {
    return button->property("Tag").toInt();
}

// Without an open unit the answer is false, so the default period falls back to the previous
// month.
bool CtvrtletniPlatce() {
    TBoFirma *firma = SystemApp().Providers().UnitData().CurrentFirma();
    return firma && firma->CtvrtletniPlatceDPH;
}

} // namespace

void VychoziObdobiUcRozvrhu(TDateTime dnes, bool ctvrtletni, TDateTime &od, TDateTime &doDne) {
    const QDate d = dnes.toDate();
    if (ctvrtletni) {
        int rok = d.year();
        int ctvrtleti = QuarterOfDate(dnes) - 1;
        // Quarter 0 means that today lies in the first quarter: 15 February 2024 gives 1 - 1 = 0,
        // hence quarter 4 of 2023, 1 October to 31 December.
        if (ctvrtleti == 0) {
            ctvrtleti = 4;
            --rok;
        }
        od = StartOfQuarter(rok, ctvrtleti);
        doDne = EndOfQuarter(rok, ctvrtleti);
        return;
    }
    // Going back a month first lets the year change by itself: 10 January 2024 becomes a day in
    // December 2023, whose first and last days are the bounds.
    const TDateTime minuly = AddMonths(-1, dnes);
    od = StartOfMonth(minuly);
    doDne = EndOfMonth(minuly);
}

TfmPrepareUcRozvrh::TfmPrepareUcRozvrh(QWidget *parent)
    : TfmAbs(parent), m_ui(std::make_unique<Ui::fmPrepareUcRozvrh>()) {
    setWindowFlags(windowFlags() | Qt::Dialog);
    setObjectName(QStringLiteral("fmPrepareUcRozvrh"));
}

TfmPrepareUcRozvrh::~TfmPrepareUcRozvrh() = default;

void TfmPrepareUcRozvrh::SetupDesign() {
    m_ui->setupUi(this);
    m_mesice = {m_ui->rbLeden,  m_ui->rbUnor,   m_ui->rbBrezen,   m_ui->rbDuben,
                m_ui->rbKveten, m_ui->rbCerven, m_ui->rbCervenec, m_ui->rbSrpen,
                m_ui->rbZari,   m_ui->rbRijen,  m_ui->rbListopad, m_ui->rbProsinec};
    m_ctvrtleti = {m_ui->rbCtvrtleti1, m_ui->rbCtvrtleti2, m_ui->rbCtvrtleti3, m_ui->rbCtvrtleti4};
    // The clicked signal comes from a click and not from setChecked, so SyncButtons can set the
    // buttons without starting these handlers.
    for (QRadioButton *rb : m_mesice)
        connect(rb, &QRadioButton::clicked, this, [this, rb] { MesicClick(rb); });
    for (QRadioButton *rb : m_ctvrtleti)
        connect(rb, &QRadioButton::clicked, this, [this, rb] { CtvrtletiClick(rb); });
    // The textChanged signal also fires when code changes the text, so SetPeriod reaches
    // FeDatumChange just as typing does.
    for (TFEdit *edit : {m_ui->feDatumOd, m_ui->feDatumDo})
        connect(edit, &QLineEdit::textChanged, this, [this] { FeDatumChange(); });
    m_ui->feDatumOd->OnDefaultValue = [this](QObject *) {
        TDateTime od, doDne;
        VychoziObdobiUcRozvrhu(TDateTime::today(), CtvrtletniPlatce(), od, doDne);
        m_ui->feDatumOd->SetAsDateTime(od);
    };
    m_ui->feDatumDo->OnDefaultValue = [this](QObject *) {
        TDateTime od, doDne;
        VychoziObdobiUcRozvrhu(TDateTime::today(), CtvrtletniPlatce(), od, doDne);
        m_ui->feDatumDo->SetAsDateTime(doDne);
    };
    connect(m_ui->ckUseCurrentUcRozvrh, &QCheckBox::clicked, this, [this] { ckUseCurrentUcRozvrhClick(); });
    connect(m_ui->btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(m_ui->btStorno, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

bool TfmPrepareUcRozvrh::TrackedPeriod(TDateTime &od, TDateTime &doDne) {
    return SledovaneObdobi(od, doDne);
}

void TfmPrepareUcRozvrh::LoadFromIni(TExIniFile &ini) {
    TfmAbs::LoadFromIni(ini);
    LoadPeriod(&ini);
}

void TfmPrepareUcRozvrh::LoadPeriod(TExIniFile *ini) {
    m_periodLoaded = true;
    m_middleHeight = m_ui->paMiddle->minimumHeight();
    TDateTime od, doDne;
    // The stored dates win over the tracked period, and that over the current year; each bound
    // falls back separately when its key is missing.
    if (!TrackedPeriod(od, doDne)) {
        od = StartOfThisYear();
        doDne = EndOfThisYear();
    }
    const QString section = GetIniSection();
    if (ini) {
        od = ini->ReadDate(section, kDatumOd, od);
        doDne = ini->ReadDate(section, kDatumDo, doDne);
    }
    SetPeriod(od, doDne);
    m_ui->ckUseCurrentUcRozvrh->setChecked(ini && ini->ReadBool(section, kUseCurrent, false));
}

void TfmPrepareUcRozvrh::SaveToIni(TExIniFile &ini) {
    TfmAbs::SaveToIni(ini);
    const QString section = GetIniSection();
    // Automatic mode returns before the dates and the tick are written, so the user's interactive
    // choices survive a report run. The height adds back what Prepare took off: a 400 high dialog
    // with a middle of 150 is shown at 250 and stored as 400.
    if (m_automatic) {
        // The interactive dialog opens at its full height next time.
        ini.WriteInteger(section, QStringLiteral("H"), height() + m_middleHeight);
        return;
    }
    ini.WriteDate(section, kDatumOd, DatumOd());
    ini.WriteDate(section, kDatumDo, DatumDo());
    ini.WriteBool(section, kUseCurrent, m_ui->ckUseCurrentUcRozvrh->isChecked());
}

void TfmPrepareUcRozvrh::FormCreate() {
    TfmAbs::FormCreate();
    // No settings file: the defaults.
    if (!m_periodLoaded)
        LoadPeriod(nullptr);
    TDateTime od, doDne;
    if (TrackedPeriod(od, doDne)) {
        const QString format = FormatSettings::ShortDateFormat.toString();
        m_ui->laSledovaneObdobi->setText(
            QStringLiteral("Účtový rozvrh nyní obsahuje data \nza období %1 - %2")
                .arg(FormatDateTime(format, od), FormatDateTime(format, doDne)));
    } else {
        m_ui->laSledovaneObdobi->hide();
    }
    RefreshControls();
}

void TfmPrepareUcRozvrh::SetDates(TDateTime od, TDateTime doDne) {
    // With either bound zero the dates already loaded into the edits stay, so a half-given period
    // is never mixed with them.
    if (od.value() != 0 && doDne.value() != 0)
        SetPeriod(od, doDne);
}

void TfmPrepareUcRozvrh::SetPeriod(TDateTime od, TDateTime doDne) {
    m_ui->feDatumOd->SetAsDateTime(od);
    m_ui->feDatumDo->SetAsDateTime(doDne);
}

// Call this after the mode, filter and dates are set, since RefreshControls decides from all
// three, and after LoadPeriod, which measures m_middleHeight.
void TfmPrepareUcRozvrh::Prepare() {
    if (m_automatic) {
        m_ui->paMiddle->hide();
        resize(width(), height() - m_middleHeight);
        m_ui->ckUseCurrentUcRozvrh->setChecked(false);
    }
    RefreshControls();
}

TDateTime TfmPrepareUcRozvrh::DatumOd() const {
    return m_ui->feDatumOd->AsDate();
}

TDateTime TfmPrepareUcRozvrh::DatumDo() const {
    return m_ui->feDatumDo->AsDate();
}

void TfmPrepareUcRozvrh::RefreshControls() {
    Ui::fmPrepareUcRozvrh &u = *m_ui;
    if (m_automatic) {
        u.laZadejte->hide();
        u.laProbiha->show();
        u.feDatumOd->setEnabled(false);
        u.feDatumDo->setEnabled(false);
        u.btOK->hide();
        // The chart holds the figures of its tracked period already.
        TDateTime od, doDne;
        // TrackedPeriod has to stand before the comparisons, as it fills od and doDne. A journal
        // filter ends the test at once and forces a recalculation. RunBuild later reads the
        // decision from this check box.
        u.ckUseCurrentUcRozvrh->setChecked(m_journalFilter.isEmpty() && TrackedPeriod(od, doDne) &&
                                           DatumOd() == od && DatumDo() == doDne);
        return;
    }
    u.laZadejte->setVisible(!m_computing);
    u.laProbiha->setVisible(m_computing);
    const bool ulozene = u.ckUseCurrentUcRozvrh->isChecked();
    const bool obdobi = !ulozene && !m_computing;
    u.feDatumOd->setEnabled(obdobi);
    u.feDatumDo->setEnabled(obdobi);
    for (QRadioButton *rb : m_mesice)
        rb->setEnabled(obdobi);
    for (QRadioButton *rb : m_ctvrtleti)
        rb->setEnabled(obdobi);
    u.ckUseCurrentUcRozvrh->setEnabled(!m_computing);
    // The order of the dates matters only when figures are to be calculated: 1 May to 30 April
    // disables OK, unless the stored figures are ticked.
    u.btOK->setEnabled(!m_computing && (ulozene || DatumDo().value() >= DatumOd().value()));
}

void TfmPrepareUcRozvrh::ckUseCurrentUcRozvrhClick() {
    RefreshControls();
}

void TfmPrepareUcRozvrh::MesicClick(QRadioButton *button) {
    if (m_synchronising)
        return;
    // SetPeriod changes the edits one after the other, so for a moment a new start stands beside
    // the old end. The flag keeps SyncButtons from judging that mixture; the FeDatumChange below
    // does it once for the finished period. With a start in 2024, tag 2 gives 1 to 29 February.
    m_synchronising = true;
    const int rok = YearOfDate(DatumOd());
    const TDateTime od = TDateTime::encodeDate(rok, Tag(button), 1);
    SetPeriod(od, EndOfMonth(od));
    m_synchronising = false;
    FeDatumChange();
}

void TfmPrepareUcRozvrh::CtvrtletiClick(QRadioButton *button) {
    // The year is read before SetPeriod overwrites the start date. With a start in 2024, tag 2
    // gives 1 April to 30 June.
    const int rok = YearOfDate(DatumOd());
    SetPeriod(StartOfQuarter(rok, Tag(button)), EndOfQuarter(rok, Tag(button)));
}

void TfmPrepareUcRozvrh::FeDatumChange() {
    SyncButtons();
    RefreshControls();
}

void TfmPrepareUcRozvrh::SyncButtons() {
    if (m_synchronising)
        return;
    m_synchronising = true;
    const TDateTime od = DatumOd(), doDne = DatumDo();
    for (QRadioButton *rb : m_mesice)
        rb->setChecked(IsWholeMonth(Tag(rb), od, doDne));
    for (QRadioButton *rb : m_ctvrtleti)
        rb->setChecked(IsWholeQuarter(Tag(rb), od, doDne));
    m_synchronising = false;
}

void TfmPrepareUcRozvrh::btOKClick() {
    // The zero timer lets the click handler return first; the long build then starts from the
    // event loop, and is dropped if the dialog is destroyed before that.
    QTimer::singleShot(0, this, [this] { StartBuild(); });
}

void TfmPrepareUcRozvrh::showEvent(QShowEvent *event) {
    TfmAbs::showEvent(event);
    // Automatic mode builds as soon as the dialog is there.
    if (m_automatic && !m_started) {
        m_started = true;
        QTimer::singleShot(0, this, [this] { StartBuild(); });
    }
}

void TfmPrepareUcRozvrh::StartBuild() {
    // RunBuild processes events, so a second queued start can arrive during the first build; it is
    // ignored here.
    if (m_computing)
        return;
    RunBuild();
    SetModalResult(m_interrupted || !m_table ? mrCancel : mrOk);
}

void TfmPrepareUcRozvrh::RunBuild() {
    m_computing = true;
    // The destructor clears m_computing and unlocks the controls on every way out, the early
    // return and an exception included. It has run before StartBuild sets the modal result, which
    // matters because CloseQuery refuses while the flag is up.
    struct Konec {
        TfmPrepareUcRozvrh &f;
        ~Konec() {
            f.m_computing = false;
            f.RefreshControls();
        }
    } konec{*this};
    RefreshControls();
    // Paints the locked controls before the work starts. The user may already interrupt here, in
    // which case m_table stays null and StartBuild reports a cancel.
    QCoreApplication::processEvents();
    if (m_interrupted)
        return;
    m_table = PripravPracovniRozvrh(
        m_ui->ckUseCurrentUcRozvrh->isChecked(), m_journalFilter, DatumOd(), DatumDo(),
        [this](int position, int total, bool &cancel) { Progress(position, total, cancel); });
}

void TfmPrepareUcRozvrh::Progress(int position, int total, bool &cancel) {
    // A negative position opens a run and sets the bar's range to total; later calls only move the
    // bar. Each call also passes on the interrupt request, so a cancel takes effect no sooner than
    // the next report of progress.
    if (position < 0) {
        m_ui->ProgressBar1->setRange(0, total);
        m_ui->ProgressBar1->setValue(0);
    } else {
        m_ui->ProgressBar1->setValue(position);
    }
    cancel = m_interrupted;
}

// Agreeing to interrupt only sets m_interrupted, and the answer remains false while the build is
// on the stack. StartBuild closes the dialog once the build has returned.
bool TfmPrepareUcRozvrh::CloseQuery() {
    if (m_computing) {
        if (m_interrupted)
            MsgWarning(windowTitle(), QStringLiteral("Prosím vyčkejte"));
        else if (MsgQuestion(
                     windowTitle(),
                     QStringLiteral("Probíhá přepočet stavu účtů účetního rozvrhu.\nOpravdu chcete výpočet "
                                    "přerušit?"),
                     mb::YESNO | mb::ICONQUESTION | mb::DEFBUTTON2) == IDYES)
            m_interrupted = true;
        QCoreApplication::processEvents();
    }
    return !m_computing;
}

void TfmPrepareUcRozvrh::closeEvent(QCloseEvent *event) {
    // Closing the shown dialog is its cancel, which asks first while the build runs.
    if (IsShownModal()) {
        // The event is refused so that the window does not close by itself; the modal result
        // decides instead.
        event->ignore();
        SetModalResult(mrCancel);
        return;
    }
    TfmAbs::closeEvent(event);
}

std::unique_ptr<TPracovniRozvrh> PrepareUcRozvrh(TDateTime &od, TDateTime &doDne, bool automatic,
                                                 const QString &journalFilter) {
    auto *dialog = CreateForm<TfmPrepareUcRozvrh>();
    std::unique_ptr<TPracovniRozvrh> table;
    try {
        dialog->SetAutomatic(automatic);
        dialog->SetJournalFilter(journalFilter);
        dialog->SetDates(od, doDne);
        dialog->Prepare();
        if (dialog->ShowModal() == mrOk)
            table = dialog->TakeTable();
        if (table) {
            // The dates are read back before CloseForm, while the edits can still be used, and
            // only with a table, so a cancelled dialog leaves the caller's period unchanged.
            od = dialog->DatumOd();
            doDne = dialog->DatumDo();
        }
    } catch (...) {
        dialog->CloseForm();
        throw;
    }
    dialog->CloseForm();
    return table;
}
