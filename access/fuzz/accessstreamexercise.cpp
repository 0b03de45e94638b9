/*
 * Runs one byte string through the Access reader twice and aborts at the first broken rule. The
 * first read is AccessTables::parse on the whole input. The second is an AccessStream fed in
 * blocks, with a CheckingSink watching the order of the callbacks. Both reads must end alike. If
 * the input is accepted, the parsed tables are checked on their own, then field by field against
 * what the sink saw, and finally the input without its last line must be refused. g_inputName only
 * labels the abort message.
 */
#include "access/fuzz/accessstreamexercise.h"

#include "access/accessstream.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// Stays empty until setAccessStreamInputName is called, so a direct fuzz run prints an empty input
// name.
const char *g_inputName = "";

// Cuts the detail to 300 characters so a huge value cannot flood the report, then aborts so the
// fuzzer keeps the input as a crash.
[[noreturn]] void broken(const char *rule, const QString &detail = {})
{
    std::fprintf(stderr, "access stream: %s%s%s (input %s)\n", rule, detail.isEmpty() ? "" : ": ",
        detail.left(300).toUtf8().constData(), g_inputName);
    std::abort();
}

// The detail is built by the caller even when the rule holds, so callers pass only cheap
// conversions.
void require(bool holds, const char *rule, const QString &detail = {})
{
    if (!holds)
        broken(rule, detail);
}

// A name with a Polish letter and a space, so that a message that garbles or drops it
// shows.
const QString accessFile = u"/dane/Protokoły 2024.mdb"_s;

// The day counts of the dates an Access file holds: 1 January 100 to 31 December 9999.
const double firstDay = double(QDate(1899, 12, 30).daysTo(QDate(100, 1, 1)));
// This bound is exclusive and is the day count of 1 January 10000, so every time of day on 31
// December 9999 passes. The lower bound is tested on the truncated value, and truncation goes
// toward zero. Since firstDay is negative, firstDay - 0.5 truncates to firstDay and passes.
const double endDay = double(QDate(1899, 12, 30).daysTo(QDate(10000, 1, 1)));

// Being volatile, the final store cannot be dropped, so every character of every text is actually
// read.
volatile char16_t g_textSum; // texts are read to their end where a sanitizer sees it

void checkValue(const AccessValue &value, AccessColumnType type)
{
    using Kind = AccessValue::Kind;
    // A null passes for every column type, binary included.
    if (value.isNull())
        return;
    switch (type) {
    // For example, 3.5 fails as not whole, and 2147483648 fails as one past the 32-bit maximum.
    case AccessColumnType::Integer:
        require(value.kind == Kind::Number && value.number == std::trunc(value.number)
                && value.number >= double(std::numeric_limits<qint32>::min())
                && value.number <= double(std::numeric_limits<qint32>::max()),
            "an integer column's value is not a 32-bit whole number", QString::number(value.number, 'g', 17));
        return;
    case AccessColumnType::Double:
        require(value.kind == Kind::Number, "a double column's value is not a number");
        return;
    case AccessColumnType::Date:
        require(value.kind == Kind::Number && std::trunc(value.number) >= firstDay && value.number < endDay,
            "a date column's value is not a day count of a date from year 100 to 9999",
            QString::number(value.number, 'g', 17));
        return;
    // Decimal values arrive as exact decimal text, so they are held to the same rule as texts.
    case AccessColumnType::Decimal:
    case AccessColumnType::Text:
    case AccessColumnType::Memo: {
        require(value.kind == Kind::Text, "a text column's value is not a text");
        // The sum wraps modulo 65536 through the char16_t cast; only the reading matters, not the
        // value.
        char16_t sum = 0;
        for (const char16_t c : value.text)
            sum = char16_t(sum + c);
        g_textSum = sum;
        return;
    }
    case AccessColumnType::Binary:
        broken("a binary column's value is not null");
    }
}

// Every value of rows read through `value(row, column)`, and the values just outside.
template<class Rows> void checkRows(const Rows &rows, int count, const std::vector<AccessColumn> &columns)
{
    const int columnCount = int(columns.size());
    // A negative count would silently skip the loops below, so it is caught here.
    require(count >= 0, "a negative row count");
    for (int r = 0; r < count; ++r)
        for (int c = 0; c < columnCount; ++c)
            checkValue(rows.value(r, c), columns[std::size_t(c)].type);
    // These probe one step outside each edge and at the integer extremes. With zero rows, {count,
    // 0} is {0, 0}, which must then be null too.
    for (const auto &[r, c] : {std::pair {-1, 0}, {count, 0}, {0, -1}, {0, columnCount},
             {std::numeric_limits<int>::min(), 0}, {0, std::numeric_limits<int>::max()}})
        require(rows.value(r, c).isNull(), "a value outside the rows and columns is not null");
}

void checkTableHead(const AccessTable &table)
{
    if (!table.found) {
        require(table.columns.empty() && !table.unchanged && table.firstRow == 0,
            "a table the file lacks has columns or rows", table.name);
        return;
    }
    require(table.firstRow >= 0, "a negative first row", table.name);
    // An unchanged table sends no rows, so it cannot start after row zero.
    require(!table.unchanged || table.firstRow == 0, "an unchanged table starts after its first row", table.name);
}

void checkTableEnd(const AccessTable &table, qint64 rowsCome)
{
    require(table.allRows >= 0, "a negative count of all rows", table.name);
    if (!table.found)
        require(rowsCome == 0 && table.allRows == 0, "a table the file lacks has rows", table.name);
    else if (table.unchanged)
        require(rowsCome == 0, "an unchanged table has rows", table.name);
    else
        require(table.firstRow + rowsCome == table.allRows, "the rows do not add up to the count", table.name);
}

// Checks the order in which the stream tells its sink what it holds, and the rows
// as the sink sees them; keeps the tables' heads and counts to compare with a parse.
class CheckingSink final : public AccessSink
{
public:
    // What the sink knows of one table: the head copied at beginTable, the rows summed over
    // addRows, and whether endTable has come.
    struct Seen
    {
        AccessTable table;
        qint64 rows = 0;
        bool ended = false;
    };

    void fileFormat(const QString &format) override
    {
        // The format must come before any table and only once; a second call finds m_format
        // already set.
        require(!m_format && m_tables.empty(), "the format is not told first and once");
        m_format = format;
    }
    void beginTable(const AccessTable &table) override
    {
        // Tables must not overlap, and none may begin before the format.
        require(m_format && (m_tables.empty() || m_tables.back().ended), "a table begins before the one before ends",
            table.name);
        checkTableHead(table);
        m_tables.push_back({table, 0, false});
    }
    void addRows(const AccessTable &table, const AccessRows &rows) override
    {
        require(!m_tables.empty() && !m_tables.back().ended, "rows come outside a table");
        Seen &seen = m_tables.back();
        // Tables the file lacks and unchanged tables must get no addRows at all.
        require(seen.table.found && !seen.table.unchanged, "rows come for a table without rows", table.name);
        require(table.name == seen.table.name, "rows come for another table than the one begun", table.name);
        checkRows(rows, rows.count(), seen.table.columns);
        seen.rows += rows.count();
    }
    void endTable(const AccessTable &table) override
    {
        require(!m_tables.empty() && !m_tables.back().ended, "a table ends that did not begin", table.name);
        Seen &seen = m_tables.back();
        require(table.name == seen.table.name && table.found == seen.table.found
                && table.unchanged == seen.table.unchanged && table.firstRow == seen.table.firstRow,
            "a table ends other than it began", table.name);
        checkTableEnd(table, seen.rows);
        // The hash and the total row count are known only at the end, so they are copied here for
        // compare to match against the parse.
        seen.table.hash = table.hash;
        seen.table.allRows = table.allRows;
        seen.ended = true;
    }

    std::optional<QString> m_format;
    std::vector<Seen> m_tables;
};

// How a read ended: the tables, or the message of its EAccessRead.
template<class Result> struct Outcome
{
    std::optional<Result> result;
    QString message;
};

// On EAccessRead the result stays empty and the message is kept for comparison. Any other throw
// aborts.
template<class Result, class Read> Outcome<Result> attempt(Read read)
{
    Outcome<Result> outcome;
    try {
        outcome.result.emplace(read());
    } catch (const EAccessRead &error) {
        outcome.message = error.message();
        require(error.message().contains(accessFile), "a message does not name the Access file", error.message());
    } catch (const std::exception &error) {
        broken("something other than EAccessRead is thrown", QString::fromUtf8(error.what()));
    } catch (...) {
        broken("something other than an exception is thrown");
    }
    return outcome;
}

// Block sizes of the stream's thread, drawn from the bytes themselves: mostly small,
// so that lines are split often, now and then large.
class BlockSizes
{
public:
    // The seed depends only on the bytes, so a replay of the same input splits it into the same
    // blocks.
    explicit BlockSizes(std::string_view bytes)
    {
        for (const char c : bytes)
            m_state = (m_state ^ std::uint8_t(c)) * 0x100000001b3u;
    }
    std::size_t next()
    {
        m_state = m_state * 6364136223846793005u + 1442695040888963407u;
        const std::uint64_t draw = m_state >> 33;
        static constexpr std::size_t limits[] = {1, 3, 17, 64, 4096};
        // Bits 20 and up pick one of the five limits, and the size is 1 to that limit. With limit
        // 1 the block is one byte; with 4096 it is 1 to 4096 bytes. Four of the five limits are 64
        // or less, so most blocks are small.
        return 1 + std::size_t(draw % limits[(draw >> 20) % std::size(limits)]);
    }

private:
    std::uint64_t m_state = 0xcbf29ce484222325u;
};

// The stream as its thread takes it: the bytes come in blocks, and the complete lines
// of what has come are handed on whenever a block brings a line's end.
Outcome<CheckingSink> readInBlocks(std::string_view bytes)
{
    return attempt<CheckingSink>([&] {
        CheckingSink sink;
        AccessStream stream(sink, accessFile);
        BlockSizes sizes(bytes);
        std::string pending;
        for (std::size_t at = 0; at < bytes.size();) {
            const std::string_view block = bytes.substr(at, sizes.next());
            at += block.size();
            // The bytes stay in pending until a line break arrives. Only then does takeLines run,
            // and the count it returns is erased from the front of pending.
            pending.append(block);
            if (block.find('\n') != std::string_view::npos)
                pending.erase(0, takeLines(stream, pending));
        }
        // A last line with no break after it is handed over whole before finish.
        if (!pending.empty())
            stream.line(pending);
        stream.finish();
        return sink;
    });
}

void checkTables(const AccessTables &tables)
{
    for (const AccessTable &table : tables.tables) {
        checkTableHead(table);
        checkTableEnd(table, table.rowCount());
        checkRows(table, table.rowCount(), table.columns);
        // A search for each of thousands of columns would take the time of their square.
        for (std::size_t c = 0; c < std::min<std::size_t>(table.columns.size(), 64); ++c) {
            const int index = table.columnIndex(table.columns[c].name);
            // An index below c is accepted because a duplicate name finds its first column.
            require(index >= 0 && std::size_t(index) <= c, "a column is not found by its name", table.columns[c].name);
        }
        // Only found tables must be reachable by name.
        if (table.found)
            require(tables.table(table.name) != nullptr, "a found table is not found by its name", table.name);
    }
}

void compare(const AccessTables &tables, const CheckingSink &sink)
{
    // Both reads must agree on the format, on the table count, and for each table on its head,
    // columns, hash, total rows and rows delivered.
    require(sink.m_format == tables.format, "the format differs read in blocks");
    require(sink.m_tables.size() == tables.tables.size(), "the number of tables differs read in blocks");
    for (std::size_t t = 0; t < tables.tables.size(); ++t) {
        const AccessTable &a = tables.tables[t];
        const CheckingSink::Seen &b = sink.m_tables[t];
        bool sameColumns = a.columns.size() == b.table.columns.size();
        for (std::size_t c = 0; sameColumns && c < a.columns.size(); ++c)
            sameColumns = a.columns[c].name == b.table.columns[c].name && a.columns[c].type == b.table.columns[c].type;
        require(b.ended && a.name == b.table.name && a.found == b.table.found && sameColumns
                && a.unchanged == b.table.unchanged && a.firstRow == b.table.firstRow && a.hash == b.table.hash
                && a.allRows == b.table.allRows && a.rowCount() == b.rows,
            "a table differs read in blocks", a.name);
    }
}

// The bytes without their last line (a line break at the very end ends that line).
std::string_view withoutLastLine(std::string_view bytes)
{
    std::string_view lines = bytes;
    if (lines.ends_with('\n'))
        lines.remove_suffix(1);
    const std::size_t lastBreak = lines.rfind('\n');
    // For "a\nb\n" the final break is dropped, the last break is at index 1, and "a\n" is
    // returned. For "a\n" there is no earlier break, so the result is empty.
    return bytes.substr(0, lastBreak == std::string_view::npos ? 0 : lastBreak + 1);
}

} // namespace

void setAccessStreamInputName(const char *name) { g_inputName = name; }

QString exerciseAccessStream(std::string_view bytes)
{
    const auto whole = attempt<AccessTables>([&] { return AccessTables::parse(bytes, accessFile); });
    const auto inBlocks = readInBlocks(bytes);
    // Both reads must succeed with empty messages, or both must fail with the same message. The
    // detail shows the message of the failing read.
    require(whole.result.has_value() == inBlocks.result.has_value() && whole.message == inBlocks.message,
        "the stream ends otherwise read in blocks", whole.result ? inBlocks.message : whole.message);
    // A refused input gets no further checks; its message goes back to the caller.
    if (!whole.result)
        return whole.message;
    checkTables(*whole.result);
    compare(*whole.result, *inBlocks.result);
    // Runs only on accepted input, so a stream truncated before its last line must then be
    // refused.
    const auto cut = attempt<AccessTables>([&] { return AccessTables::parse(withoutLastLine(bytes), accessFile); });
    require(!cut.result, "a stream cut short before its last line is accepted");
    return {};
}
