// The Access file reader: a small program of its own, so that a damaged or hostile
// file can at most end this process, never the register. The program starts it on a
// snapshot of the file, with limits of time and memory, and reads what it writes.
//
//   plombinki-access-reader <access file> <output file> [--known=<table>=<hash>:<rows>]... <table>...
//
// The output is UTF-8 JSON, one document per line, written as the rows are read so
// that the program can use them while the reader goes on:
//   {"format":"jet3|jet4|ace"}
//   for each table asked for:
//     {"name":"users","found":false}
//   or
//     {"name":"prot","found":true,"columns":[["id","integer"],["number","text"],...]}
//     [[1,"A/1","45000.5",null],...]           rows, any number of such lines
//     {"hash":"...","rowCount":100000}
//   {"end":true}
// The hash is of a table's columns and rows. Given --known=<table>=<hash>:<rows>
// (what the program holds), a table with that hash and count gets "unchanged":true in
// its first line and no rows, and one whose first <rows> rows have that hash gets
// "from":<rows> and the rows after them only.
// Column types: "integer" (a JSON number), "double" and "date" (a string holding the
// shortest decimal text that reads back as the stored double; a date is the stored
// day count since 30 December 1899), "decimal" (currency and numeric columns as exact
// decimal text), "text" and "memo" (strings, whole), "binary" (always null: pictures
// and other objects are not read). Null stays null; an empty text is "".
//
// Exit status: 0 read; 2 not an Access file libmdb can open; 3 any other failure.

#include "access/accessdays.h"

#include "JsonStream.h"
#include "JsonText.h"
#include "JsonWriter.h"

#include <mdbtools.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdlib>
#include <exception>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

using VuzEroz::TJsonWriter;

namespace {

constexpr int kOffsetMask = 0x1fff;

// Test hook: PLOMBINKI_TEST_READER_FAULT=crash|hang|memory makes the reader fail in
// that way before it reads anything, and =crash-after-rows|hang-after-rows once it
// has written its first rows, so that the program's handling of each can be tested without a file
// that happens to trigger it.
bool g_crashAfterRows = false;
bool g_hangAfterRows = false;

void testFault()
{
    const char *fault = std::getenv("PLOMBINKI_TEST_READER_FAULT");
    if (!fault)
        return;
    const std::string_view kind(fault);
    g_crashAfterRows = kind == "crash-after-rows";
    g_hangAfterRows = kind == "hang-after-rows";
    if (kind == "crash")
        std::raise(SIGSEGV);
    if (kind == "hang")
        for (;;)
            pause();
    if (kind == "memory") {
        std::vector<char *> blocks;
        for (;;) {
            char *block = static_cast<char *>(std::malloc(16 << 20));
            if (!block)
                std::abort();
            std::memset(block, 1, 16 << 20);
            blocks.push_back(block);
        }
    }
}

// The output file, written in large blocks: the writer hands over every token on its
// own, and a system call for each would cost more than reading the file.
class BufferedFile final : public VuzEroz::TStream
{
public:
    explicit BufferedFile(const char *name) : m_file(std::fopen(name, "wb"))
    {
        if (!m_file)
            throw std::runtime_error(std::string("cannot create ") + name);
        std::setvbuf(m_file, nullptr, _IOFBF, 1 << 20);
    }
    ~BufferedFile() override
    {
        if (m_file)
            std::fclose(m_file);
    }
    BufferedFile(const BufferedFile &) = delete;
    BufferedFile &operator=(const BufferedFile &) = delete;

    void WriteBuffer(const void *buffer, std::size_t count) override
    {
        if (std::fwrite(buffer, 1, count, m_file) != count)
            throw std::runtime_error("cannot write the output file");
        m_size += std::int64_t(count);
    }
    std::int64_t GetSize() const override { return m_size; }
    // Ends a line: what was written so far reaches the file, where the program reads
    // it while this program goes on.
    void endLine()
    {
        WriteBuffer("\n", 1);
        if (std::fflush(m_file) != 0)
            throw std::runtime_error("cannot write the output file");
    }
    void close()
    {
        const bool failed = std::fclose(m_file) != 0;
        m_file = nullptr;
        if (failed)
            throw std::runtime_error("cannot write the output file");
    }

private:
    std::FILE *m_file;
    std::int64_t m_size = 0;
};

std::u16string utf16(std::string_view text) { return VuzEroz::Utf8ToUtf16(text); }

const char16_t *typeName(int columnType)
{
    switch (columnType) {
    case MDB_BOOL:
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
        return u"integer";
    case MDB_FLOAT:
    case MDB_DOUBLE:
        return u"double";
    case MDB_DATETIME:
        return u"date";
    case MDB_MONEY:
    case MDB_NUMERIC:
        return u"decimal";
    case MDB_TEXT:
    case MDB_REPID:
        return u"text";
    case MDB_MEMO:
        return u"memo";
    default:
        return u"binary";
    }
}

// The rows' JSON text, written straight into memory. Texts come from libmdb as UTF-8
// and nearly all of them go in as they are; the writer's round trip through UTF-16
// (two conversions and allocations for every value) is kept for the few that need
// escaping or are not well-formed UTF-8, so the text is the same as the writer's.
class RowText
{
public:
    explicit RowText(std::string &bytes) : m_bytes(bytes) {}

    // The next value starts a new text: no separator before it.
    void restart() { m_first = true; }

    void beginArray()
    {
        separator();
        m_bytes += '[';
        m_first = true;
    }
    void endArray()
    {
        m_bytes += ']';
        m_first = false;
    }
    void null()
    {
        separator();
        m_bytes += "null";
    }
    void number(double value)
    {
        separator();
        char text[40];
        m_bytes.append(text, VuzEroz::JsonFloatToChars(value, text));
    }
    // A text of ASCII digits, signs and letters (the stored double's shortest form).
    void plain(std::string_view text)
    {
        separator();
        m_bytes += '"';
        m_bytes += text;
        m_bytes += '"';
    }
    void text(std::string_view utf8)
    {
        separator();
        if (fitsAsItIs(utf8)) {
            m_bytes += '"';
            m_bytes += utf8;
            m_bytes += '"';
            return;
        }
        VuzEroz::TStringBuilder builder(0);
        VuzEroz::AppendJsonString(builder, VuzEroz::Utf8ToUtf16(utf8));
        m_bytes += VuzEroz::Utf16ToUtf8(builder.View());
    }

private:
    void separator()
    {
        if (!m_first)
            m_bytes += ',';
        m_first = false;
    }

    // Well-formed UTF-8 with nothing that JSON escapes (controls, quotation mark,
    // backslash): the writer would give these very bytes.
    static bool fitsAsItIs(std::string_view text)
    {
        const auto *in = reinterpret_cast<const unsigned char *>(text.data());
        const unsigned char *const end = in + text.size();
        while (in != end) {
            const unsigned char byte = *in;
            if (byte < 0x80) {
                if (byte < 0x20 || byte == '"' || byte == '\\')
                    return false;
                ++in;
                continue;
            }
            int length = 0;
            unsigned char low = 0x80, high = 0xbf;
            if (byte >= 0xc2 && byte <= 0xdf)
                length = 2;
            else if (byte >= 0xe0 && byte <= 0xef) {
                length = 3;
                if (byte == 0xe0)
                    low = 0xa0;
                else if (byte == 0xed)
                    high = 0x9f; // no surrogates
            } else if (byte >= 0xf0 && byte <= 0xf4) {
                length = 4;
                if (byte == 0xf0)
                    low = 0x90;
                else if (byte == 0xf4)
                    high = 0x8f;
            } else
                return false;
            if (end - in < length || in[1] < low || in[1] > high)
                return false;
            for (int i = 2; i < length; ++i)
                if (in[i] < 0x80 || in[i] > 0xbf)
                    return false;
            in += length;
        }
        return true;
    }

    std::string &m_bytes;
    bool m_first = true;
};

// Takes a text that libmdb allocated.
void writeText(RowText &writer, char *text)
{
    writer.text(text ? std::string_view(text) : std::string_view());
    g_free(text);
}

void writeDouble(RowText &writer, double value)
{
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    writer.plain(std::string_view(buffer, std::size_t(result.ptr - buffer)));
}

void writeValue(RowText &writer, MdbHandle *mdb, const MdbColumn *column, const MdbField &field)
{
    const unsigned char *page = mdb->pg_buf;
    if (column->col_type == MDB_BOOL) {
        // A yes/no value lives in the row's null mask: a set bit is yes.
        writer.number(field.is_null ? 0.0 : 1.0);
        return;
    }
    if (field.is_null) {
        writer.null();
        return;
    }
    const int start = field.start;
    const int size = field.siz;
    auto fits = [&](int bytes) { return start >= 0 && size >= bytes && start + bytes <= int(sizeof mdb->pg_buf); };
    switch (column->col_type) {
    case MDB_BYTE:
        if (!fits(1))
            break;
        writer.number(double(page[start]));
        return;
    case MDB_INT:
        if (!fits(2))
            break;
        writer.number(double(std::int16_t(std::uint16_t(page[start] | page[start + 1] << 8))));
        return;
    case MDB_LONGINT:
        if (!fits(4))
            break;
        writer.number(double(std::int32_t(std::uint32_t(page[start]) | std::uint32_t(page[start + 1]) << 8
            | std::uint32_t(page[start + 2]) << 16 | std::uint32_t(page[start + 3]) << 24)));
        return;
    case MDB_FLOAT:
        if (!fits(4))
            break;
        writeDouble(writer, double(mdb_get_single(mdb->pg_buf, start)));
        return;
    case MDB_DOUBLE:
        if (!fits(8))
            break;
        writeDouble(writer, mdb_get_double(mdb->pg_buf, start));
        return;
    case MDB_DATETIME: {
        if (!fits(8))
            break;
        // A date outside the days Access holds is a damaged value: no date.
        const double day = mdb_get_double(mdb->pg_buf, start);
        if (!isAccessDay(day))
            break;
        writeDouble(writer, day);
        return;
    }
    case MDB_MONEY:
        if (!fits(8))
            break;
        writeText(writer, mdb_money_to_string(mdb, start));
        return;
    case MDB_NUMERIC:
        if (!fits(17))
            break;
        writeText(writer, mdb_numeric_to_string(mdb, start, column->col_scale, column->col_prec));
        return;
    case MDB_TEXT:
    case MDB_MEMO:
    case MDB_REPID:
        if (size == 0) {
            writer.text({});
            return;
        }
        if (column->col_type == MDB_MEMO && fits(4)) {
            // libmdb puts a text into a buffer of its bind size: room for the whole
            // memo, each stored byte becoming at most three bytes of UTF-8.
            const std::size_t stored = std::size_t(mdb_get_int32(mdb->pg_buf, start)) & 0x3fffffffu;
            mdb_set_bind_size(mdb, std::max<std::size_t>(MDB_BIND_SIZE, stored * 3 + 16));
            writeText(writer, mdb_col_to_string(mdb, mdb->pg_buf, start, column->col_type, size));
            mdb_set_bind_size(mdb, MDB_BIND_SIZE);
            return;
        }
        writeText(writer, mdb_col_to_string(mdb, mdb->pg_buf, start, column->col_type, size));
        return;
    default:
        break;
    }
    writer.null();
}

// The hash of a table's rows, taken row by row: the hash of the first n rows is the
// one the hash of all of them passes through, so rows added at a table's end can be
// told from a change.
class RowsHash
{
public:
    void add(std::string_view row)
    {
        m_value = (std::rotl(m_value, 5) ^ std::hash<std::string_view>()(row)) * 0x9e3779b97f4a7c15u;
    }
    std::uint64_t value() const { return m_value; }

private:
    std::uint64_t m_value = 0;
};

std::string hashText(std::string_view schema, std::uint64_t rows)
{
    char hash[40];
    std::snprintf(hash, sizeof hash, "%016zx%016llx", std::hash<std::string_view>()(schema),
        static_cast<unsigned long long>(rows));
    return hash;
}

// Rows go out in lines of about this size: large enough that a line costs little,
// small enough that the program starts on them at once.
constexpr std::size_t kLineBytes = std::size_t(1) << 20;

// The rows as one line each kLineBytes: "[row,row,...]".
class RowLines
{
public:
    explicit RowLines(BufferedFile &output) : m_output(output) {}
    void add(std::string_view row)
    {
        m_line += m_line.empty() ? '[' : ',';
        m_line += row;
        if (m_line.size() >= kLineBytes)
            flush();
    }
    void flush()
    {
        if (m_line.empty())
            return;
        m_line += ']';
        m_output.WriteBuffer(m_line.data(), m_line.size());
        m_output.endLine();
        m_line.clear();
        if (g_crashAfterRows)
            std::raise(SIGSEGV);
        while (g_hangAfterRows)
            pause();
    }

private:
    BufferedFile &m_output;
    std::string m_line;
};

// Calls onRow with the JSON text of each row of the table, in the file's order.
template<class OnRow>
void readRows(MdbHandle *mdb, MdbTableDef *table, const std::vector<const MdbColumn *> &columns, OnRow onRow)
{
    // Rows are walked page by page as libmdb's own row fetch does, but each row is
    // split into its fields once, here, so that a null is told apart from an empty
    // text and a date is read as the stored number.
    std::string row;
    RowText writer(row);
    std::vector<MdbField> fields(table->num_cols ? table->num_cols : 1);
    std::vector<const MdbField *> byColumn(table->num_cols, nullptr);
    mdb_rewind_table(table);
    while (table->num_cols && mdb_read_next_dpg(table)) {
        const int rows = mdb_get_int16(mdb->pg_buf, mdb->fmt->row_count_offset);
        for (int r = 0; r < rows; ++r) {
            int rowStart = 0;
            size_t rowSize = 0;
            if (mdb_find_row(mdb, r, &rowStart, &rowSize) == -1 || rowSize == 0)
                continue;
            if (rowStart & 0x4000) // deleted
                continue;
            rowStart &= kOffsetMask;
            const int count = mdb_crack_row(table, rowStart, rowSize, fields.data());
            if (count < 0)
                continue;
            row.clear();
            writer.restart();
            writer.beginArray();
            // The fields come in the row's order; the columns are written in the
            // table's order.
            std::fill(byColumn.begin(), byColumn.end(), nullptr);
            for (unsigned i = 0; i < unsigned(count) && i < table->num_cols; ++i) {
                const int colnum = fields[i].colnum;
                if (colnum >= 0 && unsigned(colnum) < table->num_cols)
                    byColumn[unsigned(colnum)] = &fields[i];
            }
            for (unsigned c = 0; c < table->num_cols; ++c) {
                if (byColumn[c])
                    writeValue(writer, mdb, columns[c], *byColumn[c]);
                else
                    writer.null();
            }
            writer.endArray();
            onRow(std::string_view(row));
        }
    }
}

// The text of one line. The writer writes a document of its own only into a stream
// that holds nothing yet.
class LineText final : public VuzEroz::TStream
{
public:
    void WriteBuffer(const void *buffer, std::size_t count) override
    {
        bytes.append(static_cast<const char *>(buffer), count);
    }
    std::int64_t GetSize() const override { return std::int64_t(bytes.size()); }
    std::string bytes;
};

// One line of its own: a JSON object written by `fill`.
template<class Fill> void writeLine(BufferedFile &output, Fill fill)
{
    LineText line;
    {
        TJsonWriter writer(line, false, false, 0, true);
        writer.BeginObject();
        fill(writer);
        writer.EndObject();
    }
    output.WriteBuffer(line.bytes.data(), line.bytes.size());
    output.endLine();
}

// A table: its name, whether the file has it, its columns, its rows, and the hash of
// its columns and rows with the number of rows. What the program already holds
// (`known`: "<hash>:<rows>") is not sent again: a table whose hash is the known one
// comes as "unchanged"; one whose first rows are the known ones comes with the rows
// after them only ("from": the number of rows left out), as when the protocol
// program has added protocols. Without anything known, rows go out as they are read.
void writeTable(BufferedFile &output, MdbHandle *mdb, const std::string &name, const std::string &known)
{
    std::vector<char> nameBuffer(name.begin(), name.end());
    nameBuffer.push_back('\0');
    MdbTableDef *table = mdb_read_table_by_name(mdb, nameBuffer.data(), MDB_TABLE);
    if (!table) {
        writeLine(output, [&](TJsonWriter &writer) {
            writer.Write(u"name", utf16(name));
            writer.Write(u"found", false);
        });
        return;
    }
    struct Free
    {
        MdbTableDef *table;
        ~Free() { mdb_free_tabledef(table); }
    } freeTable{table};
    mdb_read_columns(table);
    std::vector<const MdbColumn *> columns;
    std::string schema;
    for (unsigned i = 0; i < table->num_cols; ++i) {
        const auto *column = static_cast<const MdbColumn *>(g_ptr_array_index(table->columns, i));
        columns.push_back(column);
        schema += column->name;
        schema += '\0';
        schema += VuzEroz::Utf16ToUtf8(typeName(column->col_type));
        schema += '\0';
    }
    auto header = [&](TJsonWriter &writer, bool unchanged, std::size_t from) {
        writer.Write(u"name", utf16(name));
        writer.Write(u"found", true);
        writer.BeginArray(u"columns");
        for (const MdbColumn *column : columns) {
            writer.BeginArray();
            writer.Write(utf16(column->name));
            writer.Write(typeName(column->col_type));
            writer.EndArray();
        }
        writer.EndArray();
        if (unchanged)
            writer.Write(u"unchanged", true);
        else if (from > 0)
            writer.Write(u"from", double(from));
    };
    auto trailer = [&](const std::string &hash, std::size_t rows) {
        writeLine(output, [&](TJsonWriter &writer) {
            writer.Write(u"hash", utf16(hash));
            writer.Write(u"rowCount", double(rows));
        });
    };

    RowsHash hash;
    std::size_t count = 0;
    const std::size_t colon = known.rfind(':');
    if (colon == std::string::npos) {
        writeLine(output, [&](TJsonWriter &writer) { header(writer, false, 0); });
        RowLines lines(output);
        readRows(mdb, table, columns, [&](std::string_view row) {
            hash.add(row);
            lines.add(row);
            ++count;
        });
        lines.flush();
        trailer(hashText(schema, hash.value()), count);
        return;
    }
    // What is sent depends on the hash of all the rows: they are kept until it is known.
    const std::string knownHash = known.substr(0, colon);
    const std::size_t knownRows = std::size_t(std::strtoull(known.c_str() + colon + 1, nullptr, 10));
    std::string text;
    std::vector<std::size_t> ends;
    bool prefixMatches = false;
    readRows(mdb, table, columns, [&](std::string_view row) {
        hash.add(row);
        text += row;
        ends.push_back(text.size());
        if (++count == knownRows)
            prefixMatches = hashText(schema, hash.value()) == knownHash;
    });
    const std::string all = hashText(schema, hash.value());
    if (all == knownHash && knownRows == count) {
        writeLine(output, [&](TJsonWriter &writer) { header(writer, true, 0); });
        trailer(all, count);
        return;
    }
    const std::size_t from = prefixMatches && knownRows < count ? knownRows : 0;
    writeLine(output, [&](TJsonWriter &writer) { header(writer, false, from); });
    RowLines lines(output);
    for (std::size_t r = from; r < count; ++r) {
        const std::size_t begin = r == 0 ? 0 : ends[r - 1];
        lines.add(std::string_view(text).substr(begin, ends[r] - begin));
    }
    lines.flush();
    trailer(all, count);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s ACCESS-FILE OUTPUT-FILE TABLE...\n", argv[0]);
        return 3;
    }
    testFault();
    // Texts of Jet 3 files are in the Windows code page of the machine that wrote
    // them: Windows-1250 for Polish files. Jet 4 texts are Unicode.
    setenv("MDB_JET3_CHARSET", "CP1250", 1);
    setenv("MDBICONV", "UTF-8", 1);
    MdbHandle *mdb = mdb_open(argv[1], MDB_NOFLAGS);
    if (!mdb) {
        std::fprintf(stderr, "not an Access file: %s\n", argv[1]);
        return 2;
    }
    try {
        if (!mdb_read_catalog(mdb, MDB_TABLE)) {
            std::fprintf(stderr, "no catalog: %s\n", argv[1]);
            mdb_close(mdb);
            return 2;
        }
        BufferedFile output(argv[2]);
        const int version = mdb->f->jet_version;
        writeLine(output, [&](TJsonWriter &writer) {
            writer.Write(u"format", version == MDB_VER_JET3 ? u"jet3" : version == MDB_VER_JET4 ? u"jet4" : u"ace");
        });
        std::map<std::string, std::string> known;
        for (int i = 3; i < argc; ++i) {
            const std::string_view argument(argv[i]);
            if (argument.starts_with("--known=")) {
                const std::string_view pair = argument.substr(8);
                const std::size_t equals = pair.rfind('=');
                if (equals != std::string_view::npos)
                    known[std::string(pair.substr(0, equals))] = std::string(pair.substr(equals + 1));
                continue;
            }
            const auto found = known.find(std::string(argument));
            writeTable(output, mdb, argv[i], found == known.end() ? std::string() : found->second);
        }
        writeLine(output, [](TJsonWriter &writer) { writer.Write(u"end", true); });
        output.close();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        mdb_close(mdb);
        return 3;
    }
    mdb_close(mdb);
    return 0;
}
