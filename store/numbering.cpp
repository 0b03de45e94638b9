/*
 * Reads and rewrites the first run of digits in a label number, and builds the register's 64-bit
 * sort key from that run and the year of the measurement date.
 */
#include "store/numbering.h"

#include <limits>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

AnsiString IncrementNumberText(const AnsiString &text, qint32 delta, qint32 *value)
{
    // An empty number is read as "0", so with delta 1 it becomes "1".
    const AnsiString source = text.isEmpty() ? AnsiString("0") : text;
    qsizetype begin = 0;
    while (begin < source.size() && !isDigit(source.at(begin)))
        ++begin;
    if (begin == source.size())
        return source;
    qsizetype end = begin;
    qint64 run = 0;
    bool fits = true;
    while (end < source.size() && isDigit(source.at(end))) {
        if (fits) {
            run = run * 10 + (source.at(end) - '0');
            // The run is summed in 64 bits so that one step past the 32-bit maximum is caught.
            // After that, the remaining digits are still skipped without being summed, so end
            // lands after the whole run and the text after it is kept.
            if (run > std::numeric_limits<qint32>::max())
                fits = false;
        }
        ++end;
    }
    qint32 number = -1;
    if (fits) {
        const qint64 sum = run + delta;
        if (sum >= std::numeric_limits<qint32>::min() && sum <= std::numeric_limits<qint32>::max())
            number = static_cast<qint32>(sum);
    }
    if (value)
        *value = number;
    // For example, "A12/2023" with delta 1 gives begin 1, end 3 and run 12, so the result is
    // "A13/2023". "007" with delta 1 becomes "8".
    return source.left(begin) + AnsiString::number(number) + source.mid(end);
}

qint64 LabelSortKey(TDateTime printDate, const AnsiString &number)
{
    qint32 n = 0;
    IncrementNumberText(number, 0, &n);
    // n stays 0 when the number has no digits, because IncrementNumberText returns before writing
    // it. A date in 2023 with "15/2023" gives 2023 * 1000000 + 15 = 2023000015.
    return static_cast<qint64>(dates::yearOf(printDate)) * 1000000 + n;
}
