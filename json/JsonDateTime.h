#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace VuzEroz {

// A date-time is a count of days since 30 December 1899 with the time of day as
// fraction; before that day the time of day is subtracted from the day number.

// "2021-03-04T05:06:07.005-01:30": the fraction only when the millisecond is above 0,
// always a numeric offset. Values outside the years 1 to 9999 (and NaN or infinities)
// raise EJsonError "Incorrect date-time value": the four-digit year field that the
// reader expects cannot hold them.
std::u16string FormatJsonDateTime(double Value, std::int32_t Offset);

// Reads the date-time string form; false (and DateTime and Offset 0) when the text is
// not in the form.
bool TryParseJsonDateTime(std::u16string_view Text, double &DateTime,
                          std::int32_t &Offset) noexcept;

} // namespace VuzEroz
