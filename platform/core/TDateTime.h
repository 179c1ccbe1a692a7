#pragma once
// TDateTime: a point in time as the number of days since 30 December 1899, the time of day
// as the fraction. Before that day the integer part counts backwards and the fraction is
// still the time of day (-1.25 is 29 Dec 1899 06:00): stored dates before that day read so.
//
// Values carry no time zone: they are the wall-clock dates and times the user typed.

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QTime>

class TDateTime {
public:
    static constexpr qint64 MSecsPerDay = 86400000;
    // Julian day number of 30 Dec 1899 (day 0).
    static constexpr qint64 JulianDayOfZero = 2415019;

    constexpr TDateTime() = default;
    constexpr explicit TDateTime(double value) : m_value(value) {}

    constexpr double value() const { return m_value; }
    constexpr operator double() const { return m_value; }

    // From a date (and time); an invalid date or one outside the years 1..9999 raises
    // EConvertError.
    static TDateTime fromDate(const QDate &date);
    static TDateTime fromTime(const QTime &time);
    static TDateTime fromDateTime(const QDate &date, const QTime &time);
    static TDateTime fromQDateTime(const QDateTime &dt);
    // Encodes a date or throws EConvertError for an impossible one.
    static TDateTime encodeDate(int year, int month, int day);
    static TDateTime encodeTime(int hour, int min, int sec, int msec);
    // The application's clock (ApplicationNow, platform/core/Application.h): what a test fixed,
    // else the system's local time.
    static TDateTime now();
    static TDateTime today();

    // Whole days and milliseconds of the day, rounded to the millisecond as the platform does.
    qint64 days() const;
    int msecOfDay() const;

    QDate toDate() const;
    QTime toTime() const;
    // A QDateTime in UTC used as a neutral carrier: the same wall-clock fields, no shifts.
    QDateTime toQDateTime() const;

    // The date part only (midnight) and the time part only.
    TDateTime datePart() const;
    TDateTime timePart() const;

private:
    double m_value = 0.0;
};
