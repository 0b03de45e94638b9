// The raw SQLite peers of the database benchmarks, and what keeps a comparison fair:
// a peer connection opened exactly as the layer opens its own (same flags and mutex
// mode, same settings, same Polish collation and LIKE), checked against the layer's
// connection at run time; store and peer runs interleaved; medians with their spread;
// the machine's load printed beside the figures.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <string>
#include <vector>

struct sqlite3;

namespace rawpeer {

// Opens `file` as the layer opened its connection `layer` to the same file: the same
// mutex mode (the layer opens with SQLITE_OPEN_NOMUTEX), extended result codes, busy
// timeout, double-quoted strings off, defensive mode, the Polish collation and LIKE
// (polish false: SQLite's own, for the "plain SQL" columns), and the values the layer's
// connection holds of every setting that changes the speed of reading, sorting or
// writing (journal mode, synchronous, the sorter's worker threads, cache and memory
// map sizes, temporary store), then checks them (requireSameSettings). Exits the
// benchmark on failure.
sqlite3 *open(const QString &file, sqlite3 *layer, bool polish = true);
void close(sqlite3 *db);

// Prints the settings that open() copies, and exits the benchmark when the peer's
// connection differs from the layer's in any of them or in its mutex mode.
void requireSameSettings(sqlite3 *layer, sqlite3 *peer, const char *peerName);

// Prepares the statement (SQLite SQL), steps through every row reading every column as
// a data set must, finalizes; returns the row count.
int stepAll(sqlite3 *db, const QByteArray &sql);
// Prepares, steps once and reads the first column's text, finalizes: the first row
// alone. Returns the text (empty without a row).
QByteArray stepOnce(sqlite3 *db, const QByteArray &sql);
// Runs statements without rows; exits on failure.
void exec(sqlite3 *db, const QByteArray &sql);

// Times of single runs in milliseconds.
struct Samples
{
    std::vector<double> ms;
    double median() const;
    double min() const;
    double max() const;
};

// Runs each of the functions `repetitions` times, one of each in turn (the first
// function of a round changes from round to round), so that a change of the machine's
// load falls on all alike. Returns one Samples per function.
std::vector<Samples> interleaved(int repetitions, const std::vector<std::function<void()>> &runs);

// "median (min–max)" of a Samples, in milliseconds with the given decimals.
std::string spread(const Samples &s, int decimals = 1);

// The load average line of `uptime`, to print beside the figures.
std::string load();

} // namespace rawpeer
