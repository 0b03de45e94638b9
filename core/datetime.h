#pragma once

#include <QDate>
#include <QDateTime>

// A date as the program computes with it: days since 30 December 1899, the time of
// day as the fraction.
using TDateTime = double;

namespace dates {

// 30 December 1899, day 0.
QDate epoch();

TDateTime fromQDate(const QDate &date);
TDateTime fromQDateTime(const QDateTime &dateTime);
QDate toQDate(TDateTime value);
// Local time, to the millisecond.
QDateTime toQDateTime(TDateTime value);

// Today at midnight.
TDateTime today();

// Year of the date (1899 for day 0).
int yearOf(TDateTime value);

// Adds months keeping the day where the target month has it, else taking the target
// month's last day; the time of day is kept.
TDateTime incMonth(TDateTime value, int months);
// Twelve months per year: 29 February + 5 years is 28 February.
TDateTime incYear(TDateTime value, int years);

} // namespace dates
