#include "datetime.h"

#include <cmath>

namespace dates {

namespace {
constexpr double kMsPerDay = 86400000.0;

// Whole days and the time of day of a value; negative values (before 1899) keep the
// time as a positive fraction after the integral part, as the date format counts them.
void split(TDateTime value, qint64 &days, double &fraction)
{
    const double whole = std::trunc(value);
    days = static_cast<qint64>(whole);
    fraction = std::fabs(value - whole);
}
} // namespace

QDate epoch() { return QDate(1899, 12, 30); }

TDateTime fromQDate(const QDate &date) { return date.isValid() ? static_cast<double>(epoch().daysTo(date)) : 0.0; }

TDateTime fromQDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return 0.0;
    const double days = fromQDate(dateTime.date());
    const double fraction = dateTime.time().msecsSinceStartOfDay() / kMsPerDay;
    return days >= 0 ? days + fraction : days - fraction;
}

QDate toQDate(TDateTime value)
{
    qint64 days;
    double fraction;
    split(value, days, fraction);
    return epoch().addDays(days);
}

QDateTime toQDateTime(TDateTime value)
{
    qint64 days;
    double fraction;
    split(value, days, fraction);
    // The fraction is the time on the clock, not the time elapsed since midnight: the
    // two differ by an hour on the days the clocks change.
    const qint64 ms = std::llround(fraction * kMsPerDay);
    if (ms >= static_cast<qint64>(kMsPerDay))
        return QDateTime(epoch().addDays(days + 1), QTime(0, 0));
    return QDateTime(epoch().addDays(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

TDateTime today() { return fromQDate(QDate::currentDate()); }

int yearOf(TDateTime value) { return toQDate(value).year(); }

TDateTime incMonth(TDateTime value, int months)
{
    qint64 days;
    double fraction;
    split(value, days, fraction);
    // QDate::addMonths already clamps to the target month's last day.
    const QDate moved = epoch().addDays(days).addMonths(months);
    const double whole = fromQDate(moved);
    return whole >= 0 ? whole + fraction : whole - fraction;
}

TDateTime incYear(TDateTime value, int years) { return incMonth(value, years * 12); }

} // namespace dates
