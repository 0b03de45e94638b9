/*
 * Opens raw SQLite connections that mirror a layer connection, and runs and times statements on
 * them. open derives its flags from the layer connection and copies its DQS, defensive and speed
 * settings. When asked, it registers the Polish functions, then requireSameSettings compares both
 * connections and exits on any difference. stepAll, stepOnce and exec end the process on any
 * SQLite error, so callers never see a failure. interleaved times runs in rotating order into
 * Samples, and spread formats their median and range.
 */
#include "rawpeer.h"

#include "db/collation.h"

#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace rawpeer {

namespace {

// Prints the connection's last error and ends the process with status 1; a null db prints "no
// connection" instead.
[[noreturn]] void fail(sqlite3 *db, const char *what)
{
    std::fprintf(stderr, "raw peer: %s: %s\n", what, db ? sqlite3_errmsg(db) : "no connection");
    std::exit(1);
}

// The settings that change how fast SQLite reads, sorts and writes.
const char *const speedSettings[] = {
    "journal_mode", "synchronous", "threads", "cache_size", "mmap_size", "temp_store", "busy_timeout"};

QByteArray setting(sqlite3 *db, const char *name)
{
    const QByteArray sql = QByteArray("PRAGMA ") + name;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        fail(db, sql.constData());
    QByteArray value;
    if (sqlite3_step(stmt) == SQLITE_ROW)
        value = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    return value;
}

// Passing -1 as the new value leaves the option unchanged, and SQLite writes the current value
// into value.
int dbConfig(sqlite3 *db, int option)
{
    int value = -1;
    sqlite3_db_config(db, option, -1, &value);
    return value;
}

} // namespace

sqlite3 *open(const QString &file, sqlite3 *layer, bool polish)
{
    // The layer's traits decide the peer's flags: a null mutex means it was opened without one,
    // and a read-only main database makes the peer read-only too.
    const bool noMutex = sqlite3_db_mutex(layer) == nullptr;
    const bool readOnly = sqlite3_db_readonly(layer, "main") == 1;
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE)
        | (noMutex ? SQLITE_OPEN_NOMUTEX : SQLITE_OPEN_FULLMUTEX);
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, flags, nullptr) != SQLITE_OK)
        fail(db, "open");
    sqlite3_extended_result_codes(db, 1);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, dbConfig(layer, SQLITE_DBCONFIG_DQS_DML), nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, dbConfig(layer, SQLITE_DBCONFIG_DQS_DDL), nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, dbConfig(layer, SQLITE_DBCONFIG_DEFENSIVE), nullptr);
    if (polish && db::polish::registerFunctions(db) != SQLITE_OK)
        fail(db, "Polish collation");
    for (const char *name : speedSettings)
        exec(db, QByteArray("PRAGMA ") + name + " = " + setting(layer, name));
    // Compares what the peer actually holds afterwards, so a value it did not take stops the run.
    requireSameSettings(layer, db, polish ? "raw peer" : "plain SQL peer");
    return db;
}

void close(sqlite3 *db) { sqlite3_close_v2(db); }

void requireSameSettings(sqlite3 *layer, sqlite3 *peer, const char *peerName)
{
    std::string line;
    // Mutex modes match when both connections have one or neither does. The printed line lists the
    // peer's values and adds the layer's value in parentheses for each mismatch.
    bool same = (sqlite3_db_mutex(layer) == nullptr) == (sqlite3_db_mutex(peer) == nullptr);
    line += sqlite3_db_mutex(peer) ? "mutex" : "no mutex";
    for (const char *name : speedSettings) {
        const QByteArray mine = setting(peer, name);
        const QByteArray theirs = setting(layer, name);
        line += std::string(", ") + name + " " + mine.constData();
        if (mine != theirs) {
            same = false;
            line += std::string(" (layer: ") + theirs.constData() + ")";
        }
    }
    std::printf("%s connection as the layer's: %s\n", peerName, line.c_str());
    if (!same) {
        std::fprintf(stderr, "%s: not opened as the layer's connection\n", peerName);
        std::exit(1);
    }
}

int stepAll(sqlite3 *db, const QByteArray &sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        fail(db, sql.constData());
    int rows = 0;
    std::size_t sum = 0;
    const int columns = sqlite3_column_count(stmt);
    int rc;
    // Every column is read by its type into sum so no value goes unfetched. Integers add their low
    // bit, floats add 1 when positive, and text adds its first byte plus its byte length; an empty
    // text adds just 0.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                sum += std::size_t(sqlite3_column_int64(stmt, c) & 1);
                break;
            case SQLITE_FLOAT:
                sum += std::size_t(sqlite3_column_double(stmt, c) > 0);
                break;
            case SQLITE_TEXT:
                sum += std::size_t(sqlite3_column_text(stmt, c)[0]);
                sum += std::size_t(sqlite3_column_bytes(stmt, c));
                break;
            default:
                break;
            }
        }
        ++rows;
    }
    if (rc != SQLITE_DONE)
        fail(db, sql.constData());
    sqlite3_finalize(stmt);
    // Rows with a zero sum mean nothing was read; this is only a warning, and the count is still
    // returned.
    if (rows > 0 && sum == 0)
        std::fprintf(stderr, "raw peer: nothing read\n");
    return rows;
}

QByteArray stepOnce(sqlite3 *db, const QByteArray &sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        fail(db, sql.constData());
    QByteArray first;
    // Only one step is made, so later rows are never fetched; a null first column gives an empty
    // array.
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        first = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)), sqlite3_column_bytes(stmt, 0));
    else if (rc != SQLITE_DONE)
        fail(db, sql.constData());
    sqlite3_finalize(stmt);
    return first;
}

void exec(sqlite3 *db, const QByteArray &sql)
{
    char *message = nullptr;
    // sqlite3_exec runs each statement in sql in turn; any failure prints its message and exits
    // with 1.
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "raw peer: %s: %s\n", sql.constData(), message ? message : "");
        std::exit(1);
    }
}

double Samples::median() const
{
    std::vector<double> v = ms;
    std::sort(v.begin(), v.end());
    // Takes the element at size/2 of a sorted copy: the middle for an odd count and the upper
    // middle for an even one. For example {3,1,4,2} sorts to {1,2,3,4} and gives 3; empty gives 0.
    return v.empty() ? 0 : v[v.size() / 2];
}

double Samples::min() const { return ms.empty() ? 0 : *std::min_element(ms.begin(), ms.end()); }

double Samples::max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }

std::vector<Samples> interleaved(int repetitions, const std::vector<std::function<void()>> &runs)
{
    std::vector<Samples> samples(runs.size());
    for (int round = 0; round < repetitions; ++round)
        for (std::size_t k = 0; k < runs.size(); ++k) {
            // The starting run rotates by round: with three runs, round 0 runs 0,1,2, round 1 runs
            // 1,2,0 and round 2 runs 2,0,1.
            const std::size_t which = (k + std::size_t(round)) % runs.size();
            const auto start = std::chrono::steady_clock::now();
            runs[which]();
            samples[which].ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    return samples;
}

std::string spread(const Samples &s, int decimals)
{
    char text[96];
    // For example median 12.34, min 11.0 and max 15.678 with decimals 1 give "12.3 (11.0-15.7)".
    std::snprintf(text, sizeof text, "%.*f (%.*f-%.*f)", decimals, s.median(), decimals, s.min(), decimals, s.max());
    return text;
}

std::string load()
{
    // /proc/loadavg begins with the 1, 5 and 15 minute averages; if it cannot be read, the three
    // fields stay empty.
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return "load average: " + one + ", " + five + ", " + fifteen + " (8 cores)";
}

} // namespace rawpeer
