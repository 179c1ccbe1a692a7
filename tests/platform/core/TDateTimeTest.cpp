#include "platform/core/TDateTime.h"
#include "platform/core/Application.h"
#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>

#include <ctime>
#include <limits>

TEST(TDateTime, KnownSerials) {
    struct Case {
        QDate date;
        double serial;
    } cases[] = {
        {QDate(1899, 12, 30), 0},       {QDate(1900, 1, 1), 2},    {QDate(2000, 1, 1), 36526},
        {QDate(2024, 1, 31), 45322},    {QDate(1899, 12, 29), -1}, {QDate(1, 1, 1), -693593},
        {QDate(9999, 12, 31), 2958465},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TDateTime::fromDate(c.date).value(), c.serial) << c.date.toString().toStdString();
        EXPECT_EQ(TDateTime(c.serial).toDate(), c.date);
    }
}

TEST(TDateTime, TimeOfDayAndNegativeValues) {
    const TDateTime t = TDateTime::fromDateTime(QDate(2024, 1, 31), QTime(13, 30, 15, 250));
    EXPECT_EQ(t.toDate(), QDate(2024, 1, 31));
    EXPECT_EQ(t.toTime(), QTime(13, 30, 15, 250));
    EXPECT_EQ(t.toQDateTime(), QDateTime(QDate(2024, 1, 31), QTime(13, 30, 15, 250), Qt::UTC));

    // Before day 0 the fraction is still the time of day.
    const TDateTime neg(-1.25);
    EXPECT_EQ(neg.toDate(), QDate(1899, 12, 29));
    EXPECT_EQ(neg.toTime(), QTime(6, 0));
    EXPECT_EQ(TDateTime::fromDateTime(QDate(1899, 12, 29), QTime(6, 0)).value(), -1.25);

    // Binary noise just under midnight rounds to the next day, not to 23:59:59.999.
    const TDateTime almost(45322.0 + 1.0 - 1e-12);
    EXPECT_EQ(almost.toDate(), QDate(2024, 2, 1));
    EXPECT_EQ(almost.toTime(), QTime(0, 0));
    EXPECT_EQ(t.datePart().value(), 45322.0);
    EXPECT_NEAR(t.timePart().value(), t.value() - 45322.0, 1e-9);
}

TEST(TDateTime, EncodeRejectsImpossibleValues) {
    EXPECT_THROW(TDateTime::encodeDate(2023, 2, 29), EConvertError);
    EXPECT_THROW(TDateTime::encodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_EQ(TDateTime::encodeDate(2024, 2, 29).toDate(), QDate(2024, 2, 29));
}

TEST(TDateTime, DatesOutsideTheYearsOneToNineThousandAreRefused) {
    for (const QDate &d : {QDate(), QDate(0, 12, 31), QDate(-4713, 1, 2), QDate(10000, 1, 1),
                           QDate::fromJulianDay(std::numeric_limits<qint64>::max() / 2)}) {
        EXPECT_THROW(TDateTime::fromDate(d), EConvertError) << d.toJulianDay();
        EXPECT_THROW(TDateTime::fromDateTime(d, QTime(12, 0)), EConvertError) << d.toJulianDay();
        EXPECT_THROW(TDateTime::fromQDateTime(QDateTime(d, QTime(12, 0), Qt::UTC)), EConvertError);
    }
    EXPECT_EQ(TDateTime::fromDateTime(QDate(9999, 12, 31), QTime(23, 59)).toDate(), QDate(9999, 12, 31));
}

TEST(TDateTime, NowAndTodayReadTheClockOfTheApplicationObject) {
    TApplication app;
    const TApplicationScope scope(&app);
    SetApplicationClock(QDateTime(QDate(2026, 3, 15), QTime(17, 59, 30)));
    EXPECT_EQ(TDateTime::today(), TDateTime::encodeDate(2026, 3, 15));
    EXPECT_EQ(TDateTime::now(), TDateTime::fromDateTime(QDate(2026, 3, 15), QTime(17, 59, 30)));
    {
        // Another application object keeps its own clock, running with the system's time.
        TApplication other;
        const TApplicationScope inner(&other);
        EXPECT_EQ(TDateTime::today(), TDateTime::fromDate(QDate::currentDate()));
    }
    SetApplicationClock(QDateTime());
    EXPECT_EQ(TDateTime::today(), TDateTime::fromDate(QDate::currentDate()));
}

// The running clock keeps the system's offset for a minute at a time: in zones east and west of
// UTC, with half- and quarter-hour offsets and across the date line, it reads what Qt's own local
// time reads around it.
TEST(TDateTime, RunningClockReadsTheSystemsLocalTimeInEveryZone) {
    const QByteArray zonePred = qgetenv("TZ");
    const bool meloZonu = qEnvironmentVariableIsSet("TZ");
    for (const char *zona : {"UTC", "Europe/Prague", "America/St_Johns", "Asia/Kathmandu",
                             "Pacific/Kiritimati", "Pacific/Pago_Pago"}) {
        qputenv("TZ", zona);
        tzset();
        // A fresh application object: the offset read in the previous zone stays with the old one.
        TApplication app;
        const TApplicationScope scope(&app);
        for (int i = 0; i < 2; ++i) { // the second reading comes from the kept offset
            const QDateTime pred = QDateTime::currentDateTime();
            const TDateTime ted = TDateTime::now();
            const QDate dnes = SystemToday();
            const QDateTime po = QDateTime::currentDateTime();
            EXPECT_GE(ted.value(), TDateTime::fromQDateTime(pred).value()) << zona;
            EXPECT_LE(ted.value(), TDateTime::fromQDateTime(po).value()) << zona;
            EXPECT_TRUE(dnes == pred.date() || dnes == po.date()) << zona;
            EXPECT_TRUE(TDateTime::today() == TDateTime::fromDate(pred.date()) ||
                        TDateTime::today() == TDateTime::fromDate(po.date()))
                << zona;
        }
    }
    if (meloZonu)
        qputenv("TZ", zonePred);
    else
        qunsetenv("TZ");
    tzset();
}
