#pragma once

#include <QString>

#include <vector>

namespace code39 {

// What Code 39 can carry of a value: letters in upper case, Polish letters without
// their marks (Ą->A, Ć->C, Ę->E, Ł->L, Ń->N, Ó->O, Ś->S, Ź->Z, Ż->Z; other
// accented Latin letters likewise), digits, blank and "-.$/+%"; every other
// character is left out. The bar code and its human-readable line both show this
// text, so what is printed under the bars is what the bars say.
QString encodableText(const QString &value);

// Bars and gaps of the symbol for already encodable text, start and stop
// characters included, from zint: alternately bar and gap widths in narrow modules
// (1 narrow, 2 wide), beginning and ending with a bar. Empty when the text is
// empty or cannot be encoded (zint refuses it, e.g. too long): then no bars are
// drawn at all rather than wrong ones.
std::vector<int> moduleRuns(const QString &encodable, bool checkSum);

// How many of those bars and gaps are narrow and how many wide.
struct Elements
{
    int narrow = 0;
    int wide = 0;
};
Elements elements(const std::vector<int> &runs);

// Free room a reader needs on either side of the bars, in narrow bars.
inline constexpr int kQuietZoneModules = 10;

} // namespace code39
