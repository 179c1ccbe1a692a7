/*
 * Converts between Qt dates and times and a day count with the time as its fraction. Dates enter
 * through daysOf, which bounds them, and are read back through days and msecOfDay, which round the
 * whole value to milliseconds in the same way, so that day and time agree near midnight. The
 * current time comes from the application's clock.
 */
#include "platform/core/TDateTime.h"

#include "platform/core/Application.h"
#include "platform/core/Exceptions.h"

#include <cmath>
#include <cstdlib>

namespace {

// Days of a date since day 0; an invalid date or one outside the years 1..9999 (which no
// stored value or typed date can be) raises EConvertError instead of overflowing.
qint64 daysOf(const QDate &date) {
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        throw EConvertError(
            date.isValid()
                ? QStringLiteral("Datum %1 je mimo rozsah let 1 až 9999.").arg(date.toString(Qt::ISODate))
                : QStringLiteral("Neplatné datum."));
    return date.toJulianDay() - TDateTime::JulianDayOfZero;
}

} // namespace

TDateTime TDateTime::fromDate(const QDate &date) {
    return TDateTime(double(daysOf(date)));
}

TDateTime TDateTime::fromTime(const QTime &time) {
    return TDateTime(double(time.msecsSinceStartOfDay()) / double(MSecsPerDay));
}

TDateTime TDateTime::fromDateTime(const QDate &date, const QTime &time) {
    const double d = double(daysOf(date));
    // An invalid time counts as midnight, while an invalid date has already thrown.
    const double t = time.isValid() ? double(time.msecsSinceStartOfDay()) / double(MSecsPerDay) : 0.0;
    // Before day 0 the fraction is subtracted: day -1 at 06:00 is -1 - 0.25 = -1.25.
    return TDateTime(d >= 0 ? d + t : d - t);
}

TDateTime TDateTime::fromQDateTime(const QDateTime &dt) {
    return fromDateTime(dt.date(), dt.time());
}

TDateTime TDateTime::encodeDate(int year, int month, int day) {
    const QDate d(year, month, day);
    // Checked before fromDate so that the message shows the numbers given, which an invalid QDate
    // no longer holds.
    if (!d.isValid() || year < 1 || year > 9999)
        throw EConvertError(QStringLiteral("Neplatné datum %1.%2.%3.").arg(day).arg(month).arg(year));
    return fromDate(d);
}

TDateTime TDateTime::encodeTime(int hour, int min, int sec, int msec) {
    const QTime t(hour, min, sec, msec);
    if (!t.isValid())
        throw EConvertError(QStringLiteral("Neplatný čas %1:%2:%3.").arg(hour).arg(min).arg(sec));
    return fromTime(t);
}

TDateTime TDateTime::now() {
    QDate date;
    QTime time;
    ApplicationLocalNow(date, time);
    return fromDateTime(date, time);
}

TDateTime TDateTime::today() {
    QDate date;
    QTime time;
    ApplicationLocalNow(date, time);
    return fromDate(date);
}

qint64 TDateTime::days() const {
    // Rounded before the division: 1.9999999999 becomes 172800000 ms and so day 2, not the end of
    // day 1.
    const qint64 ms = std::llround(m_value * double(MSecsPerDay));
    return ms / MSecsPerDay; // truncates towards zero, as the platform does
}

int TDateTime::msecOfDay() const {
    const qint64 ms = std::llround(m_value * double(MSecsPerDay));
    // The sign is dropped: -1.25 gives 108000000 ms, whose remainder 21600000 is 06:00.
    return int(std::llabs(ms) % MSecsPerDay);
}

QDate TDateTime::toDate() const {
    return QDate::fromJulianDay(days() + JulianDayOfZero);
}

QTime TDateTime::toTime() const {
    return QTime::fromMSecsSinceStartOfDay(msecOfDay());
}

QDateTime TDateTime::toQDateTime() const {
    return QDateTime(toDate(), toTime(), Qt::UTC);
}

TDateTime TDateTime::datePart() const {
    return TDateTime(double(days()));
}

TDateTime TDateTime::timePart() const {
    // Not negative, even for a value before day 0.
    return TDateTime(double(msecOfDay()) / double(MSecsPerDay));
}
