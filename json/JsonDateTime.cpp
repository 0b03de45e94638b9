/*
 * Converts between the day-count date-time and the JSON text form with a time-zone offset.
 * DaysFromCivil and CivilFromDays map proleptic Gregorian dates to and from days since 1 January
 * 1970 through a March-based, 400-year-era count, and the public functions shift by UnixDayOfZero
 * to reach the 1899-12-30 day count. The offset travels in minutes beside the value and is never
 * applied to it, so the text keeps the clock time as written.
 */
#include "JsonDateTime.h"

#include "JsonChars.h"
#include "JsonError.h"

#include <cmath>
#include <cstdio>

namespace VuzEroz {

namespace {

constexpr std::int64_t MSecsPerDay = 86400000;
// 30 December 1899 counted from 1 January 1970.
constexpr std::int64_t UnixDayOfZero = -25569;
constexpr std::int64_t FirstDay = -693593; // 1 January 0001
constexpr std::int64_t LastDay = 2958465;  // 31 December 9999

// Days since 1 January 1970 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t Year, unsigned Month, unsigned Day) noexcept {
  // Treating January and February as the end of the previous year puts any leap day last. Worked:
  // 1970-01-01 gives Year 1969, Era 4, YearOfEra 369, DayOfYear 306, DayOfEra 135080, and 584388 +
  // 135080 - 719468 = 0.
  Year -= Month <= 2;
  const std::int64_t Era = (Year >= 0 ? Year : Year - 399) / 400;
  const unsigned YearOfEra = static_cast<unsigned>(Year - Era * 400);
  const unsigned DayOfYear = (153 * (Month > 2 ? Month - 3 : Month + 9) + 2) / 5 + Day - 1;
  const unsigned DayOfEra = YearOfEra * 365 + YearOfEra / 4 - YearOfEra / 100 + DayOfYear;
  return Era * 146097 + static_cast<std::int64_t>(DayOfEra) - 719468;
}

void CivilFromDays(std::int64_t Days, std::int64_t &Year, unsigned &Month, unsigned &Day) noexcept {
  // Shifts the count to start on 1 March of year 0, inverting DaysFromCivil; the era division
  // floors for negative counts.
  Days += 719468;
  const std::int64_t Era = (Days >= 0 ? Days : Days - 146096) / 146097;
  const unsigned DayOfEra = static_cast<unsigned>(Days - Era * 146097);
  const unsigned YearOfEra =
      (DayOfEra - DayOfEra / 1460 + DayOfEra / 36524 - DayOfEra / 146096) / 365;
  const unsigned DayOfYear = DayOfEra - (365 * YearOfEra + YearOfEra / 4 - YearOfEra / 100);
  const unsigned MonthPart = (5 * DayOfYear + 2) / 153;
  Day = DayOfYear - (153 * MonthPart + 2) / 5 + 1;
  Month = MonthPart < 10 ? MonthPart + 3 : MonthPart - 9;
  // January and February belong to the next calendar year of the March-based count.
  Year = static_cast<std::int64_t>(YearOfEra) + Era * 400 + (Month <= 2);
}

bool IsLeapYear(int Year) noexcept { return (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0; }

int DaysInMonth(int Year, int Month) noexcept {
  static constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return Month == 2 && IsLeapYear(Year) ? 29 : Days[Month - 1];
}

} // namespace

std::u16string FormatJsonDateTime(double Value, std::int32_t Offset) {
  // Bounds the value before the cast to int64 so the conversion cannot overflow; the exact year
  // range is checked on the day number below.
  if (!std::isfinite(Value) || std::fabs(Value) > 1e7)
    throw EJsonError(u"Incorrect date-time value");
  const double Whole = std::trunc(Value);
  std::int64_t Day = static_cast<std::int64_t>(Whole);
  // The time of day comes from the absolute fraction, matching the rule that negative values
  // subtract the time.
  std::int64_t Milliseconds =
      std::llround(std::fabs(Value - Whole) * static_cast<double>(MSecsPerDay));
  // Rounding to the millisecond can reach a whole day: 0.9999999999 becomes midnight of day 1.
  if (Milliseconds >= MSecsPerDay) {
    Milliseconds -= MSecsPerDay;
    ++Day;
  }
  if (Day < FirstDay || Day > LastDay)
    throw EJsonError(u"Incorrect date-time value");
  std::int64_t Year;
  unsigned Month;
  unsigned DayOfMonth;
  CivilFromDays(Day + UnixDayOfZero, Year, Month, DayOfMonth);

  const int Hour = static_cast<int>(Milliseconds / 3600000);
  const int Minute = static_cast<int>(Milliseconds / 60000 % 60);
  const int Second = static_cast<int>(Milliseconds / 1000 % 60);
  const int Millisecond = static_cast<int>(Milliseconds % 1000);

  // Sign and magnitude of the minute offset are printed apart, so 0 prints as +00:00 and -90 as
  // -01:30.
  const std::int64_t Absolute = Offset < 0 ? -static_cast<std::int64_t>(Offset) : Offset;
  const int OffsetHours = static_cast<int>(Absolute / 60 % 24);
  const int OffsetMinutes = static_cast<int>(Absolute % 60);

  char Fraction[8] = "";
  // The fraction appears only for a nonzero millisecond, padded to three digits: 5 gives ".005".
  if (Millisecond > 0)
    std::snprintf(Fraction, sizeof Fraction, ".%.3d", Millisecond);
  char Text[64];
  const int Length = std::snprintf(Text, sizeof Text, "%.4d-%.2d-%.2dT%.2d:%.2d:%.2d%s%s%.2d:%.2d",
                                   static_cast<int>(Year), Month, DayOfMonth, Hour, Minute, Second,
                                   Fraction, Offset < 0 ? "-" : "+", OffsetHours, OffsetMinutes);
  // The text is ASCII, so widening each char gives the UTF-16 form.
  return std::u16string(Text, Text + Length);
}

bool TryParseJsonDateTime(std::u16string_view Text, double &DateTime,
                          std::int32_t &Offset) noexcept {
  // Both outputs are zeroed first and set again only on success, so every false return leaves them
  // 0.
  DateTime = 0;
  Offset = 0;
  // Twenty characters is the shortest accepted form, yyyy-MM-ddTHH:mm:ssZ, so every fixed index up
  // to 19 below is in range.
  if (Text.size() < 20)
    return false;
  // Two or four digits at a 0-based position.
  const auto Number = [&Text](std::size_t At, std::size_t Count, int &Result) {
    Result = 0;
    for (std::size_t Index = At; Index < At + Count; ++Index) {
      if (!IsJsonDigit(Text[Index]))
        return false;
      Result = Result * 10 + DigitValue(Text[Index]);
    }
    return true;
  };
  int Year, Month, Day, Hour, Minute, Second;
  // Fields sit at fixed positions; the separator at index 10 may be T, t or a blank.
  if (!Number(0, 4, Year) || Text[4] != u'-' || !Number(5, 2, Month) || Text[7] != u'-' ||
      !Number(8, 2, Day) || (Text[10] != u'T' && Text[10] != u't' && Text[10] != u' ') ||
      !Number(11, 2, Hour) || Text[13] != u':' || !Number(14, 2, Minute) || Text[16] != u':' ||
      !Number(17, 2, Second))
    return false;
  std::size_t Position = 19;
  int Millisecond = 0;
  // A fraction needs at least one digit; digits past the third are consumed but add nothing once
  // Weight reaches 0, so ".5" gives 500 and ".1234" gives 123.
  if (Text[Position] == u'.') {
    ++Position;
    if (Position >= Text.size() || !IsJsonDigit(Text[Position]))
      return false;
    int Weight = 100;
    while (Position < Text.size() && IsJsonDigit(Text[Position])) {
      Millisecond += Weight * DigitValue(Text[Position]);
      Weight /= 10;
      ++Position;
    }
  }
  // Range checks follow the reading so one test covers all fields; the day limit depends on the
  // leap year.
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 ||
      Day > DaysInMonth(Year, Month) || Hour > 23 || Minute > 59 || Second > 59)
    return false;
  const std::u16string_view Zone = Text.substr(Position);
  std::int32_t ZoneOffset = 0;
  // The rest must be exactly Z or z, or a six-character ±HH:MM; text without a zone fails.
  if (Zone.size() == 1 && (Zone[0] == u'Z' || Zone[0] == u'z')) {
    ZoneOffset = 0;
  } else if (Zone.size() == 6 && (Zone[0] == u'+' || Zone[0] == u'-') && Zone[3] == u':') {
    int Hours = 0;
    int Minutes = 0;
    for (std::size_t Index : {1u, 2u, 4u, 5u})
      if (!IsJsonDigit(Zone[Index]))
        return false;
    Hours = DigitValue(Zone[1]) * 10 + DigitValue(Zone[2]);
    Minutes = DigitValue(Zone[4]) * 10 + DigitValue(Zone[5]);
    if (Hours > 23 || Minutes > 59)
      return false;
    ZoneOffset = Hours * 60 + Minutes;
    if (Zone[0] == u'-')
      ZoneOffset = -ZoneOffset;
  } else {
    return false;
  }
  const double Days = static_cast<double>(
      DaysFromCivil(Year, static_cast<unsigned>(Month), static_cast<unsigned>(Day)) -
      UnixDayOfZero);
  // The millisecond count stays within int, at most 86399999.
  const double Time =
      static_cast<double>(((Hour * 60 + Minute) * 60 + Second) * 1000 + Millisecond) /
      static_cast<double>(MSecsPerDay);
  // Before the epoch the time is subtracted from the day number, matching FormatJsonDateTime.
  DateTime = Days < 0 ? Days - Time : Days + Time;
  Offset = ZoneOffset;
  return true;
}

} // namespace VuzEroz
