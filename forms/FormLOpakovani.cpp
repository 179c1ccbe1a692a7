/*
 * Turns a recurrence typed in the dialog into a list of dates. Read checks the edits and fills a
 * TOpakovani, OpakovaniData walks the calendar and asks Matches about single days, and btOKClick
 * appends the results as texts to the caller's list. The calculation depends on no widget, so it
 * can be called with a TOpakovani from elsewhere. Prepare has to run before the dialog is shown,
 * because it supplies both the list and the record's date.
 */
#include "forms/FormLOpakovani.h"

#include "lib/AskValue.h"
#include "lib/ControlHelpers.h"
#include "lib/DateCompletion.h"
#include "lib/MessageBoxes.h"
#include "lib/WaitCursor.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Formatting.h"

#include "ui_FormLOpakovani.h"

#include <QtGui/QKeyEvent>

#include <cstdlib>

namespace {

// Upper bound of the count mode, which would otherwise have no end for a rule that matches no day,
// such as day 30 every 12 months from a February.
const QDate kLastDay(9999, 12, 31);

// Counts calendar months and ignores the day: from 30.11.2023 to 1.2.2024 it gives 12 + 2 - 11 =
// 3.
int MonthIndex(const QDate &from, const QDate &day) {
    return (day.year() - from.year()) * 12 + day.month() - from.month();
}

// Whether the day is one of the recurrence's, by its kind (the daily kind counts from start).
bool Matches(const TOpakovani &o, const QDate &start, const QDate &day) {
    switch (o.Druh) {
    case TOpakovani::Denne:
        return start.daysTo(day) % o.Interval == 0;
    case TOpakovani::Tydne: {
        // Weeks are counted from the Monday of the start's week, not from the start itself. With a
        // Wednesday start and an interval of 2, the next Monday is 7 days after that first Monday,
        // so week 1, and is skipped; the Monday after it is week 2 and can match.
        const QDate monday = start.addDays(1 - start.dayOfWeek());
        const qint64 week = monday.daysTo(day) / 7;
        return week % o.Interval == 0 && o.Dny[std::size_t(day.dayOfWeek() - 1)];
    }
    case TOpakovani::Mesicne: {
        // A fixed day is not moved in shorter months: day 31 skips April, while the last-day
        // choice gives 30 there. A negative day counts by its absolute value, so -5 means the 5th.
        const int target = o.PosledniDen ? day.daysInMonth() : std::abs(o.DenVMesici);
        return MonthIndex(start, day) % o.Interval == 0 && day.day() == target;
    }
    case TOpakovani::Rocne:
        // The year of Den plays no part, and 29 February matches in leap years only.
        return day.day() == o.Den.day() && day.month() == o.Den.month();
    }
    return false;
}

bool AnyDay(const std::array<bool, 7> &days) {
    for (bool d : days)
        if (d)
            return true;
    return false;
}

} // namespace

QList<QDate> OpakovaniData(const TOpakovani &o) {
    QList<QDate> dates;
    // An interval below 1 has to be refused before the loops: Matches divides by it, and a daily
    // step of 0 would never advance.
    if (!o.Zacatek.isValid() || o.Interval < 1)
        return dates;
    if (o.Druh == TOpakovani::Mesicne && (o.DenVMesici > 31 || (!o.PosledniDen && o.DenVMesici == 0)))
        return dates;
    if (o.Druh == TOpakovani::Tydne && !AnyDay(o.Dny))
        return dates;
    if (o.Druh == TOpakovani::Rocne && !o.Den.isValid())
        return dates;
    if (o.DoData) {
        if (!o.Konec.isValid())
            return dates;
        // Skipping the start affects a yearly rule whose day equals it: with start and day
        // 1.5.2024 the first date here is 1.5.2025, while the count mode below also returns
        // 1.5.2024.
        QDate day = o.Druh == TOpakovani::Rocne ? o.Zacatek.addDays(1) : o.Zacatek;
        // The daily kind jumps straight from date to date, so Matches is not asked: every 3 days
        // from 1.1. to 10.1. gives 1., 4., 7. and 10. The other kinds test each day.
        const qint64 step = o.Druh == TOpakovani::Denne ? o.Interval : 1;
        for (; day.isValid() && day <= o.Konec; day = day.addDays(step))
            if (o.Druh == TOpakovani::Denne || Matches(o, o.Zacatek, day))
                dates << day;
        return dates;
    }
    if (o.Pocet < 1)
        return dates;
    if (o.Druh == TOpakovani::Denne) {
        for (QDate day = o.Zacatek; day.isValid() && day <= kLastDay && dates.size() < o.Pocet;
             day = day.addDays(o.Interval))
            dates << day;
        return dates;
    }
    // Only matching days count towards Pocet. Day 31 every 2 months from 31.1.2024 with a count of
    // 3 gives 31.1., 31.3. and 31.5.
    for (QDate day = o.Zacatek; day <= kLastDay && dates.size() < o.Pocet; day = day.addDays(1))
        if (Matches(o, o.Zacatek, day))
            dates << day;
    return dates;
}

TfmLOpakovani::TfmLOpakovani(QWidget *parent) : TfmAbs(parent), m_ui(std::make_unique<Ui::fmLOpakovani>()) {
    setWindowFlags(windowFlags() | Qt::Dialog);
    setObjectName(QStringLiteral("fmLOpakovani"));
}

TfmLOpakovani::~TfmLOpakovani() = default;

void TfmLOpakovani::SetupDesign() {
    m_ui->setupUi(this);
    // The clicked signal comes from the user's action and not from setChecked, so code that checks
    // a kind itself must call DruhClick afterwards, as showEvent does.
    for (QRadioButton *rb : {m_ui->rbDen, m_ui->rbTyden, m_ui->rbMesic, m_ui->rbRok})
        connect(rb, &QRadioButton::clicked, this, [this] { DruhClick(); });
    connect(m_ui->rbKonecDne, &QRadioButton::clicked, this, [this] { ZaostriPrvek(m_ui->ebKonecDne); });
    connect(m_ui->rbKonecXtyVyskyt, &QRadioButton::clicked, this,
            [this] { ZaostriPrvek(m_ui->ebKonecXtyVyskyt); });
    connect(m_ui->rbKteryDen, &QRadioButton::clicked, this, [this] { ZaostriPrvek(m_ui->ebDenXtyVMesici); });
    // Typing into an edit of a choice makes that choice.
    connect(m_ui->ebKonecDne, &QLineEdit::textEdited, this, [this] { m_ui->rbKonecDne->setChecked(true); });
    // textEdited is not emitted by setText, so the texts filled in by Prepare leave the radio
    // buttons as they are.
    connect(m_ui->ebKonecXtyVyskyt, &QLineEdit::textEdited, this,
            [this] { m_ui->rbKonecXtyVyskyt->setChecked(true); });
    connect(m_ui->ebDenXtyVMesici, &QLineEdit::textEdited, this,
            [this] { m_ui->rbKteryDen->setChecked(true); });
    connect(m_ui->btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(m_ui->btStorno, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    // Edits and check boxes get the filter so that Escape typed in them reaches eventFilter. It
    // has to come after setupUi, which creates them.
    for (QWidget *w : findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QCheckBox *>(w))
            w->installEventFilter(this);
    DruhClick();
}

// The list is not owned and must live until the dialog ends. The defaults come from the record's
// date: for Wednesday 31.1.2024 the day of the month is 31, Wednesday is ticked and the start is
// 1.2.2024.
void TfmLOpakovani::Prepare(QStringList *list, TDateTime date) {
    m_list = list;
    m_date = date;
    const QDate d = date.toDate();
    const QString format = FormatSettings::ShortDateFormat.toString();
    m_ui->ebDen->setText(FormatDateTime(format, date));
    m_ui->ebDenXtyVMesici->setText(QString::number(d.day()));
    m_ui->rbKonecXtyVyskyt->setChecked(true);
    const std::array<QCheckBox *, 7> days{m_ui->cbPondeli, m_ui->cbUtery,  m_ui->cbStreda, m_ui->cbCtvrtek,
                                          m_ui->cbPatek,   m_ui->cbSobota, m_ui->cbNedele};
    // An invalid date has weekday 0, which would index before the first check box.
    if (d.isValid())
        days[std::size_t(d.dayOfWeek() - 1)]->setChecked(true);
    m_ui->ebZacatek->setText(FormatDateTime(format, TDateTime::fromDate(d.addDays(1))));
}

// Each showing starts with the monthly kind, whatever was chosen before.
void TfmLOpakovani::showEvent(QShowEvent *event) {
    TfmAbs::showEvent(event);
    m_ui->rbMesic->setChecked(true);
    DruhClick();
}

void TfmLOpakovani::DruhClick() {
    const std::array<std::pair<QRadioButton *, QWidget *>, 4> kinds{{{m_ui->rbDen, m_ui->paDen},
                                                                     {m_ui->rbTyden, m_ui->paTyden},
                                                                     {m_ui->rbMesic, m_ui->paMesic},
                                                                     {m_ui->rbRok, m_ui->paRok}}};
    // The panels are switched before the focus is set, because an edit in a hidden panel cannot
    // take it.
    for (const auto &[rb, panel] : kinds)
        panel->setVisible(rb->isChecked());
    if (m_ui->rbDen->isChecked())
        ZaostriPrvek(m_ui->ebDenXty);
    else if (m_ui->rbTyden->isChecked())
        ZaostriPrvek(m_ui->ebTydenXty);
    else if (m_ui->rbMesic->isChecked())
        ZaostriPrvek(m_ui->ebMesicXty);
    else
        ZaostriPrvek(m_ui->ebDen);
}

// Plain Escape cancels the dialog and is consumed; with a modifier key it takes the inherited
// path.
bool TfmLOpakovani::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
        SetModalResult(mrCancel);
        return true;
    }
    return TfmAbs::eventFilter(watched, event);
}

// Reads the start, then the fields of the checked kind, then the end of the range, and stops at
// the first edit refused, so one message appears per attempt.
bool TfmLOpakovani::Read(TOpakovani &o) {
    // Always returns false, so the readers can return its result directly.
    auto refuse = [this](QLineEdit *edit, const QString &text) {
        MsgWarning(windowTitle(), text);
        ZaostriPrvek(edit);
        edit->selectAll();
        return false;
    };
    // An unreadable date shows up either as EConvertError or as an invalid or default value; both
    // end in the same message.
    auto readDate = [&](QLineEdit *edit, const QString &what, QDate &date) {
        try {
            const TDateTime d = CompleteDate(edit->text(), m_date);
            if (d.toDate().isValid() && d != TDateTime())
                date = d.toDate();
            else
                return refuse(edit, QStringLiteral("%1: \"%2\" není platné datum.").arg(what, edit->text()));
        } catch (const EConvertError &) {
            return refuse(edit, QStringLiteral("%1: \"%2\" není platné datum.").arg(what, edit->text()));
        }
        return true;
    };
    auto readNumber = [&](QLineEdit *edit, const QString &what, int &value, bool zeroAllowed,
                          bool negativeAllowed) {
        bool ok = false;
        // toInt also fails on an empty text and on a number too large for int, so these are
        // refused as not being whole numbers.
        value = edit->text().trimmed().toInt(&ok);
        if (!ok)
            return refuse(edit, QStringLiteral("%1: \"%2\" není celé číslo.").arg(what, edit->text()));
        if ((value == 0 && !zeroAllowed) || (value < 0 && !negativeAllowed))
            return refuse(edit, QStringLiteral("%1 musí být alespoň 1.").arg(what));
        return true;
    };
    // Starting from the defaults keeps Interval at 1 for the yearly kind, which has no interval
    // edit, and so passes the check in OpakovaniData.
    o = TOpakovani();
    if (!readDate(m_ui->ebZacatek, QStringLiteral("Začátek"), o.Zacatek))
        return false;
    if (m_ui->rbDen->isChecked()) {
        o.Druh = TOpakovani::Denne;
        if (!readNumber(m_ui->ebDenXty, QStringLiteral("Interval opakování"), o.Interval, false, false))
            return false;
    } else if (m_ui->rbTyden->isChecked()) {
        o.Druh = TOpakovani::Tydne;
        if (!readNumber(m_ui->ebTydenXty, QStringLiteral("Interval opakování"), o.Interval, false, false))
            return false;
        const std::array<QCheckBox *, 7> days{m_ui->cbPondeli, m_ui->cbUtery, m_ui->cbStreda,
                                              m_ui->cbCtvrtek, m_ui->cbPatek, m_ui->cbSobota,
                                              m_ui->cbNedele};
        for (std::size_t i = 0; i < days.size(); ++i)
            o.Dny[i] = days[i]->isChecked();
    } else if (m_ui->rbMesic->isChecked()) {
        o.Druh = TOpakovani::Mesicne;
        if (!readNumber(m_ui->ebMesicXty, QStringLiteral("Interval opakování"), o.Interval, false, false))
            return false;
        o.PosledniDen = m_ui->rbPosledniDen->isChecked();
        // The day edit is read only when its choice is active, so a bad text there does not block
        // the last-day choice. Negative numbers pass here, zero does not.
        if (!o.PosledniDen &&
            !readNumber(m_ui->ebDenXtyVMesici, QStringLiteral("Den v měsíci"), o.DenVMesici, false, true))
            return false;
    } else {
        o.Druh = TOpakovani::Rocne;
        if (!readDate(m_ui->ebDen, QStringLiteral("Den"), o.Den))
            return false;
    }
    o.DoData = m_ui->rbKonecDne->isChecked();
    if (o.DoData)
        return readDate(m_ui->ebKonecDne, QStringLiteral("Konec"), o.Konec);
    return readNumber(m_ui->ebKonecXtyVyskyt, QStringLiteral("Počet výskytů"), o.Pocet, false, false);
}

void TfmLOpakovani::btOKClick() {
    TOpakovani o;
    if (!Read(o))
        return;
    {
        // The block ends the wait cursor before the dialog closes. The search may take a while, as
        // a rule that rarely or never matches is walked day by day up to the year 9999.
        const WaitCursor wait;
        const QString format = FormatSettings::ShortDateFormat.toString();
        // Dates are appended; entries already in the list stay.
        if (m_list)
            for (const QDate &day : OpakovaniData(o))
                *m_list << FormatDateTime(format, TDateTime::fromDate(day));
    }
    SetModalResult(mrOk);
}

bool AskOpakovani(QStringList &list, TDateTime date) {
    auto *dialog = CreateForm<TfmLOpakovani>();
    dialog->Prepare(&list, date);
    // The result is taken before CloseForm, after which the dialog is not used again.
    const bool ok = dialog->ShowModal() == mrOk;
    dialog->CloseForm();
    return ok;
}
