/*
 * Converts TDateTime day counts to and from calendar parts and text: the stored ISO form, the
 * dd.MM.yyyy display form, and typed numbers. Every date parser fills a Parts record, which
 * fromParts checks and turns into a day count, and both formatters read their fields through
 * toParts. parseDateTime hands text that looks like ISO to the same parseIsoChars that parseIso
 * uses; it is a template so it reads UTF-8 bytes and UTF-16 units alike.
 */
#include "db/values.h"

#include <QLocale>

#include <cmath>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace db::values {

namespace {

// Calendar fields as read or printed, unchecked until fromParts sees them.
struct Parts
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
};

// Days from 30 December 1899 to a date of the proleptic Gregorian calendar.
qint64 daysFromEpoch(int year, int month, int day)
{
    // Counting years from March puts the leap day last.
    const qint64 y = year - (month <= 2);
    // Floors the division for negative years so each era covers 400 whole years of 146097 days.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yearOfEra = y - era * 400;
    // Day of the March-based year: March is 0, January and February come last. Worked: 1900-01-01
    // gives y 1899, era 4, yearOfEra 299, dayOfYear 306, dayOfEra 109513, and 584388 + 109513 -
    // 693899 = 2.
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 693899; // 1899-12-30 is day 693899 from 0000-03-01
}

bool validDate(int year, int month, int day)
{
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Years are limited to 1..9999, and the last allowed day depends on month and leap year, so
    // 2024-02-29 passes and 2023-02-29 fails.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= lengths[month - 1] + (month == 2 && leap);
}

std::optional<TDateTime> fromParts(const Parts &p)
{
    // Only upper bounds are checked for the time because the parsers read unsigned digits, so no
    // field can be negative.
    if (!validDate(p.year, p.month, p.day) || p.hour > 23 || p.minute > 59 || p.second > 59 || p.msec > 999)
        return std::nullopt;
    const double day = double(daysFromEpoch(p.year, p.month, p.day));
    // Fraction of a day built from milliseconds: 12:00 adds 0.5, so 1900-01-01 12:00 becomes 2.5.
    const double time = (p.hour * 3600000.0 + p.minute * 60000.0 + p.second * 1000.0 + p.msec) / 86400000.0;
    // Days before the epoch count down while the time of day still counts up,
    // as TDateTime has it: -1.25 is 29 December 1899, 6:00.
    return day < 0 ? day - time : day + time;
}

Parts toParts(TDateTime value)
{
    Parts p;
    double whole = std::trunc(value);
    // The integral part is the day and the absolute fractional part is the time of day, mirroring
    // how fromParts builds values before the epoch.
    double fraction = std::fabs(value - whole);
    qint64 ms = qint64(std::llround(fraction * 86400000.0));
    // Rounding to the millisecond can reach a whole day: 0.9999999999 rounds to 86400000 ms, which
    // becomes 0:00 of the next day away from zero.
    if (ms >= 86400000) {
        ms -= 86400000;
        whole += value < 0 ? -1 : 1;
    }
    const QDate date = dates::epoch().addDays(qint64(whole));
    p.year = date.year();
    p.month = date.month();
    p.day = date.day();
    p.hour = int(ms / 3600000);
    p.minute = int(ms / 60000 % 60);
    p.second = int(ms / 1000 % 60);
    p.msec = int(ms % 1000);
    return p;
}

// Reads `count` digits at s[i]; false when they are not all digits.
template<typename Char> bool digits(const Char *s, int length, int &i, int count, int &out)
{
    // The bounds test comes first so the loop never reads past length; fewer than count digits
    // fails.
    if (i + count > length)
        return false;
    int v = 0;
    for (int k = 0; k < count; ++k) {
        const auto c = s[i + k];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + int(c - '0');
    }
    out = v;
    i += count;
    return true;
}

template<typename Char> std::optional<TDateTime> parseIsoChars(const Char *s, int n)
{
    Parts p;
    int i = 0;
    // The date must be exactly four, two and two digits joined by hyphens, so a one-digit month is
    // rejected here, unlike the display form.
    if (!digits(s, n, i, 4, p.year) || i >= n || s[i++] != '-' || !digits(s, n, i, 2, p.month) || i >= n
        || s[i++] != '-' || !digits(s, n, i, 2, p.day))
        return std::nullopt;
    // Only a time may follow the date, introduced by T or a blank; seconds and a fraction are each
    // optional, but any other trailing text fails.
    if (i < n) {
        if (s[i] != 'T' && s[i] != ' ')
            return std::nullopt;
        ++i;
        if (!digits(s, n, i, 2, p.hour) || i >= n || s[i++] != ':' || !digits(s, n, i, 2, p.minute))
            return std::nullopt;
        if (i < n) {
            if (s[i++] != ':' || !digits(s, n, i, 2, p.second))
                return std::nullopt;
            if (i < n) {
                if (s[i++] != '.')
                    return std::nullopt;
                int frac = 0;
                int count = 0;
                // Every fraction digit is consumed, but only the first three count and the result
                // is scaled to milliseconds: ".5" gives 500, ".12345" gives 123.
                while (i < n && s[i] >= '0' && s[i] <= '9') {
                    if (count < 3) {
                        frac = frac * 10 + int(s[i] - '0');
                        ++count;
                    }
                    ++i;
                }
                // A dot with no digits, or a non-digit after them, rejects the whole text.
                if (count == 0 || i < n)
                    return std::nullopt;
                while (count++ < 3)
                    frac *= 10;
                p.msec = frac;
            }
        }
    }
    return fromParts(p);
}

// Reads one to `max` digits.
bool number(const QString &s, int &i, int max, int &out)
{
    int v = 0;
    int count = 0;
    // Stops after max digits without failing; the caller then rejects whatever character it did
    // not expect.
    while (i < s.size() && count < max && s.at(i) >= u'0' && s.at(i) <= u'9') {
        v = v * 10 + (s.at(i).unicode() - u'0');
        ++i;
        ++count;
    }
    out = v;
    return count > 0;
}

} // namespace

QByteArray isoText(TDateTime value)
{
    const Parts p = toParts(value);
    // Milliseconds are dropped, not rounded; the buffer easily holds the 19 characters.
    char buffer[40];
    const int n = std::snprintf(
        buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute, p.second);
    return QByteArray(buffer, n);
}

std::optional<TDateTime> parseIso(const char *text, int length) { return parseIsoChars(text, length); }

QString displayText(TDateTime value)
{
    const Parts p = toParts(value);
    char buffer[40];
    int n;
    // Milliseconds are not looked at, so a value only milliseconds past midnight shows as a bare
    // date.
    if (p.hour == 0 && p.minute == 0 && p.second == 0)
        n = std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d", p.day, p.month, p.year);
    else
        n = std::snprintf(
            buffer, sizeof buffer, "%02d.%02d.%04d %02d:%02d:%02d", p.day, p.month, p.year, p.hour, p.minute, p.second);
    return QString::fromLatin1(buffer, n);
}

std::optional<TDateTime> parseDateTime(const QString &input)
{
    const QString s = input.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    // A hyphen at index 4 selects ISO, and the size test keeps at(4) in range; ISO text typed here
    // must then have its exact two-digit fields.
    if (s.size() >= 10 && s.at(4) == u'-')
        return parseIsoChars(s.utf16(), int(s.size()));
    Parts p;
    int i = 0;
    if (!number(s, i, 2, p.day) || i >= s.size() || s.at(i++) != u'.' || !number(s, i, 2, p.month) || i >= s.size()
        || s.at(i++) != u'.')
        return std::nullopt;
    const int yearStart = i;
    if (!number(s, i, 4, p.year))
        return std::nullopt;
    const int yearDigits = i - yearStart;
    // Two-digit years pivot at 50: "49" becomes 2049 and "50" becomes 1950; a one- or three-digit
    // year fails.
    if (yearDigits == 2)
        p.year += p.year < 50 ? 2000 : 1900;
    else if (yearDigits != 4)
        return std::nullopt;
    if (i < s.size()) {
        // Only whitespace may part date from time, and any amount of it is skipped.
        if (!s.at(i).isSpace())
            return std::nullopt;
        while (i < s.size() && s.at(i).isSpace())
            ++i;
        if (!number(s, i, 2, p.hour) || i >= s.size() || s.at(i++) != u':' || !number(s, i, 2, p.minute))
            return std::nullopt;
        if (i < s.size() && s.at(i) == u':') {
            ++i;
            if (!number(s, i, 2, p.second))
                return std::nullopt;
        }
        // Anything left after the minutes or seconds rejects the input.
        if (i != s.size())
            return std::nullopt;
    }
    return fromParts(p);
}

std::optional<qint64> parseInteger(const QString &text)
{
    bool ok = false;
    // Fails on any non-digit and on values beyond qint64, since toLongLong then reports failure.
    const qint64 v = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<double> parseFloat(const QString &text)
{
    QString s = text.trimmed();
    // Every comma becomes a dot, so "1,5" reads as 1.5, while "1,000.5" turns into "1.000.5" and
    // fails.
    s.replace(u',', u'.');
    bool ok = false;
    const double v = s.toDouble(&ok);
    // Infinities and NaN are refused along with text that does not parse.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace db::values
