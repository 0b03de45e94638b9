#pragma once

// Text comparison as users of the label register expect it: case-insensitive for
// every letter, Polish ones included, and in Polish alphabetical order
// (a ą b c ć d e ę ... l ł ... z ź ż). Letters with other diacritics sort with their
// base letter and after it when all else is equal.

#include <QString>

#include <cstdint>

struct sqlite3;

namespace db::polish {

// Negative, zero or positive; the strings are UTF-8.
int compareUtf8(const char *a, int lengthA, const char *b, int lengthB);
int compare(const QString &a, const QString &b);

// SQL LIKE: % any run, _ one character, case-insensitive for every letter;
// escape is a code point or 0 for none.
bool likeUtf8(const char *pattern, int patternLength, const char *text, int textLength, char32_t escape);

// Registers the collation "PL" and the LIKE override on a connection.
// Returns an SQLite result code.
int registerFunctions(sqlite3 *db);

// Name of the collation given to text columns.
inline constexpr const char *collationName = "PL";

} // namespace db::polish
