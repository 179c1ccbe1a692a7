#include "system/KalendarRok.h"

#include "lib/DataSetUtils.h"
#include "lib/DateUtils.h"
#include "lib/FTable.h"
#include "lib/SqlTexts.h"
#include "lib/WaitCursor.h"
#include "platform/db/TField.h"
#include "platform/db/TStringField.h"
#include "platform/db/TTable.h"
#include "system/AgendaHelpers.h"

#include <QtCore/QDate>

namespace {

const QString kDatum = QStringLiteral("Datum");

bool JeVikend(const QDate &date) {
    return date.dayOfWeek() >= Qt::Saturday;
}

// The name-day row of the date's month and day; false when the table has none.
bool NajdiJmeniny(TTable *svatky, const QDate &date) {
    return svatky->FindKey({date.month(), date.day()});
}

// The tax text of the name-day row of the date; empty without a row.
QString DanDne(TTable *svatky, const QDate &date) {
    return NajdiJmeniny(svatky, date) ? svatky->FieldByName(QStringLiteral("Dan"))->AsString().trimmed()
                                      : QString();
}

// Whether the calendar has a row of the date, and whether that day is one without work (a
// weekend or a day its row marks as a holiday).
bool UlozenyDen(TTable *kalendar, const QDate &date, bool &bezPrace) {
    // The key field is never Null, so a row always answers with a list.
    const QVariant row =
        LookupEx(kalendar, kDatum, date, QStringLiteral("Datum;Svatek"), QVariant(), true, true);
    if (row.userType() != QMetaType::QVariantList)
        return false;
    bezPrace = JeVikend(date) || row.toList().value(1).toBool();
    return true;
}

// Takes whole texts from the front of `texts` while they fit `size` characters joined by ";".
// A single text longer than the field is cut, so the queue always moves on.
QString VezmiTexty(QStringList &texts, int size) {
    QString joined;
    while (!texts.isEmpty()) {
        const QString next = joined.isEmpty() ? texts.first() : joined + u';' + texts.first();
        if (size > 0 && next.size() > size) {
            if (joined.isEmpty()) {
                joined = texts.takeFirst().left(size);
                continue;
            }
            break;
        }
        joined = next;
        texts.removeFirst();
    }
    return joined;
}

} // namespace

TDateTime PrvniDenDoplneni(TTable *kalendar) {
    const TDateTime last = SQLMaxDate(kDatum, kalendar);
    if (last.value() == 0)
        return TDateTime::encodeDate(CurrentYear(), 1, 1);
    return TDateTime::fromDate(last.toDate().addDays(1));
}

QStringList CekajiciDane(TTable *kalendar, TTable *svatky, TDateTime date) {
    QStringList texts;
    QDate day = date.toDate().addDays(-1);
    // A gap in the calendar ends the walk: nothing was postponed across it.
    for (bool bezPrace = false; UlozenyDen(kalendar, day, bezPrace) && bezPrace; day = day.addDays(-1))
        if (const QString dan = DanDne(svatky, day); !dan.isEmpty())
            texts.prepend(dan);
    return texts;
}

int DoplnRok(TFTable *kalendar, TTable *svatky) {
    WaitCursor wait;
    if (!svatky->Active())
        svatky->Open();
    kalendar->DisableControls();
    const quint16 confirmations = SuspendConfirmations(kalendar);
    const TBookmark bookmark = kalendar->GetBookmark();
    int added = 0;
    auto restore = [&] {
        RestoreConfirmations(kalendar, confirmations);
        if (!bookmark.isEmpty() && kalendar->BookmarkValid(bookmark))
            kalendar->GotoBookmark(bookmark);
        kalendar->EnableControls();
    };
    try {
        const TDateTime first = PrvniDenDoplneni(kalendar);
        const int year = first.toDate().year();
        // The two public holidays that move with Easter.
        const QDate easterMonday = EasterMonday(year).toDate();
        const QDate goodFriday = GoodFriday(year).toDate();
        QStringList pending = CekajiciDane(kalendar, svatky, first);
        const int danSize =
            static_cast<TStringField *>(kalendar->FieldByName(QStringLiteral("Dan")))->MaxLength();
        for (QDate day = first.toDate(); day.year() == year; day = day.addDays(1)) {
            bool bezPrace = false;
            if (UlozenyDen(kalendar, day, bezPrace)) {
                // An existing row stays as it is; a text of a day without work still waits.
                if (const QString dan = DanDne(svatky, day); bezPrace && !dan.isEmpty())
                    pending << dan;
                continue;
            }
            kalendar->Append();
            kalendar->FieldByName(kDatum)->SetAsDateTime(TDateTime::fromDate(day));
            if (NajdiJmeniny(svatky, day)) {
                kalendar->FieldByName(QStringLiteral("Jmeno"))
                    ->SetAsString(svatky->FieldByName(QStringLiteral("Jmeno"))->AsString());
                const bool svatek =
                    svatky->FieldByName(QStringLiteral("Svatek"))->AsBoolean() || day == easterMonday ||
                                     day == goodFriday;
                kalendar->FieldByName(QStringLiteral("Svatek"))->SetAsBoolean(svatek);
                const QString dan = svatky->FieldByName(QStringLiteral("Dan"))->AsString().trimmed();
                if (!dan.isEmpty())
                    pending << dan;
                if (!svatek && !JeVikend(day))
                    kalendar->FieldByName(QStringLiteral("Dan"))->SetAsString(VezmiTexty(pending, danSize));
            }
            kalendar->Post();
            ++added;
        }
    } catch (...) {
        if (kalendar->State() == dsInsert)
            kalendar->Cancel();
        restore();
        throw;
    }
    restore();
    return added;
}
