#pragma once

#include <QString>

#include <string_view>

// The reader's stream under fuzzing: `bytes` is taken as a whole stream, once by
// AccessTables::parse and once line by line as the stream's thread takes it (in
// blocks whose sizes follow from the bytes, lines split across them). What must hold,
// whatever the bytes:
//   - a read either throws EAccessRead, whose message names the Access file, or gives
//     tables; nothing else is thrown, and both ways end alike;
//   - a table the file lacks has no columns and no rows; a found one has
//     firstRow + its rows == allRows, none when unchanged;
//   - every value is null or of its column's kind: an integer column a whole number
//     in the 32-bit range, a date a day count of a date Access holds (years 100 to
//     9999), texts readable to their end, a binary column null; outside the rows and
//     columns a value is null;
//   - the sink is told in order: the format, then each table's begin, its rows and its
//     end (a table the file lacks at once);
//   - a stream accepted is no longer accepted without its last line (cut short).
// A broken rule prints what broke and aborts, which the fuzzer and the replay report.
// Gives the message of the EAccessRead, or an empty text when the stream was accepted.
QString exerciseAccessStream(std::string_view bytes);

// The name printed with a broken rule (the corpus file being replayed).
void setAccessStreamInputName(const char *name);
