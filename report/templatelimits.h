#pragma once

#include <QtGlobal>

// Limits that keep the program alive on any template file: templates come from
// other computers and shared folders, so a file may be damaged or made to harm.
// No real label template comes near them (the built-in one: 11 objects, one
// picture of 80 x 207 pixels, a file of about 12 KB, eight labels a sheet). The
// reasons for each figure are in report/README.md.
namespace templatelimits {

// Size of a template file.
constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
// Attributes of one element (the richest element of the format has 17).
constexpr int kMaxAttributes = 32;
// Characters of one text: an object's content, an attribute's value, and a text
// once its fields are filled in.
constexpr qsizetype kMaxTextLength = 20000;
// Pages, bands and objects of one template together.
constexpr int kMaxComponents = 10000;
// Points: the largest font size (Qt measures larger fonts wrong, see README.md).
constexpr double kMaxFontSize = 100;
// Pixels of all pictures of a template together (an A4 page at 300 dpi has 8.7 M).
constexpr qint64 kMaxPicturePixels = 16 * 1024 * 1024;

// A prepared report. A print grows with its records, so each limit of a whole
// print is a base (what a template may print without any record: the bands it
// repeats RowCount times) plus so much for each record. Pages are made as they are
// painted, so the memory holds one page at a time whatever the size of the print.
constexpr int kMaxPreparedPages = 10000;
constexpr int kMaxPagesPerRecord = 10;
// Objects laid out (each band printed counts as one more).
constexpr qint64 kMaxPreparedObjects = 100000;
constexpr qint64 kMaxObjectsPerRecord = 100;
// Characters of the texts: of the whole print (the time to paint it), and on one
// page (the time to paint that page and the memory it takes).
constexpr qint64 kMaxPreparedCharacters = 4 * 1000 * 1000;
constexpr qint64 kMaxCharactersPerRecord = 5000;
constexpr qint64 kMaxPageCharacters = 200 * 1000;
// Objects on one page (the time to paint it).
constexpr qint64 kMaxPageObjects = 20000;

} // namespace templatelimits
