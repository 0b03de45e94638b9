#pragma once

// Text forms of values: dates as stored (ISO-8601) and as shown and typed
// (the Polish "dd.MM.yyyy" and "dd.MM.yyyy HH:mm:ss"), numbers as typed.

#include "core/datetime.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace db::values {

// "yyyy-MM-ddTHH:mm:ss", the form stored in the database.
QByteArray isoText(TDateTime value);
// Reads the stored form ("yyyy-MM-dd", optionally "THH:mm[:ss[.zzz]]" or with a blank
// instead of T) from UTF-8; nothing when it is not one.
std::optional<TDateTime> parseIso(const char *text, int length);

// "dd.MM.yyyy" when the time of day is 0, else "dd.MM.yyyy HH:mm:ss".
QString displayText(TDateTime value);
// Reads a date as typed: the display forms (day and month with one or two digits,
// a two-digit year taken as 1950-2049, time with or without seconds) or ISO-8601.
std::optional<TDateTime> parseDateTime(const QString &text);

// Decimal integer, blanks around allowed.
std::optional<qint64> parseInteger(const QString &text);
// A number with "," or "." as the decimal separator.
std::optional<double> parseFloat(const QString &text);

} // namespace db::values
