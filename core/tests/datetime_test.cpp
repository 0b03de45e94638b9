#include "core/datetime.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <ctime>

TEST(Dates, DayZeroIsThirtiethDecember1899)
{
    EXPECT_EQ(dates::toQDate(0), QDate(1899, 12, 30));
    EXPECT_EQ(dates::yearOf(0), 1899);
    EXPECT_DOUBLE_EQ(dates::fromQDate(QDate(1900, 1, 1)), 2.0);
    EXPECT_DOUBLE_EQ(dates::fromQDate(QDate(2023, 5, 10)), 45056.0);
}

TEST(Dates, TimeOfDayIsTheFraction)
{
    const QDateTime noon(QDate(2023, 5, 10), QTime(12, 0));
    EXPECT_DOUBLE_EQ(dates::fromQDateTime(noon), 45056.5);
    EXPECT_EQ(dates::toQDateTime(45056.5), noon);
    // Before day 0 the fraction still counts forward from the start of the day.
    EXPECT_EQ(dates::toQDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_DOUBLE_EQ(dates::fromQDateTime(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
}

// The time of day is the wall-clock time: on the days the clocks change it is not
// the time elapsed since midnight.
TEST(Dates, TimeOfDayOnTheDaysTheClocksChange)
{
    const QByteArray savedZone = qgetenv("TZ");
    qputenv("TZ", "Europe/Warsaw");
    tzset();
    // Without time-zone data the zone falls back to UTC and nothing below would be
    // tested: the clocks must really change on those days.
    EXPECT_EQ(QDateTime(QDate(2023, 3, 25), QTime(12, 0)).offsetFromUtc(), 3600);
    EXPECT_EQ(QDateTime(QDate(2023, 3, 27), QTime(12, 0)).offsetFromUtc(), 7200);
    EXPECT_EQ(QDateTime(QDate(2023, 10, 30), QTime(12, 0)).offsetFromUtc(), 3600);
    for (const QDate day : {QDate(2023, 3, 26), QDate(2023, 10, 29)}) {
        const TDateTime tenOClock = dates::fromQDate(day) + 10.0 / 24.0;
        EXPECT_EQ(dates::toQDateTime(tenOClock), QDateTime(day, QTime(10, 0))) << day.toString().toStdString();
        EXPECT_DOUBLE_EQ(dates::fromQDateTime(dates::toQDateTime(tenOClock)), tenOClock);
    }
    // Rounded up to the next midnight.
    EXPECT_EQ(dates::toQDateTime(45056.9999999999), QDateTime(QDate(2023, 5, 11), QTime(0, 0)));
    if (savedZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", savedZone);
    tzset();
}

TEST(Dates, AddingMonthsAndYears)
{
    struct Case
    {
        QDate from;
        int months;
        QDate expected;
    };
    const Case cases[] = {
        {QDate(2023, 1, 31), 1, QDate(2023, 2, 28)},
        {QDate(2024, 1, 31), 1, QDate(2024, 2, 29)},
        {QDate(2023, 8, 31), 6, QDate(2024, 2, 29)},
        {QDate(2023, 3, 31), -1, QDate(2023, 2, 28)},
        {QDate(2023, 5, 10), 60, QDate(2028, 5, 10)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dates::toQDate(dates::incMonth(dates::fromQDate(c.from), c.months)), c.expected)
            << c.from.toString(Qt::ISODate).toStdString() << " + " << c.months;

    EXPECT_EQ(dates::toQDate(dates::incYear(dates::fromQDate(QDate(2024, 2, 29)), 5)), QDate(2029, 2, 28));
    EXPECT_EQ(dates::toQDate(dates::incYear(dates::fromQDate(QDate(2024, 2, 29)), 4)), QDate(2028, 2, 29));
    // The time of day survives.
    EXPECT_DOUBLE_EQ(dates::incYear(45056.75, 1) - std::floor(dates::incYear(45056.75, 1)), 0.75);
}
