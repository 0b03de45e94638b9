/*
 * Writes a Jet 4 database file in memory from a Database description, for tests.
 * FileBuilder::build validates every table, then lays out the header page, a global map page and
 * one definition page per table, with the system tables first and the catalog at page 2. It
 * reserves usage map rows for each table and each long-value column, and fills the catalog with
 * one row per container and table. Then it writes every table's rows, adding row and long-value
 * pages as they fill. Definitions and usage maps come last because they need the row counts, auto
 * numbers and page lists gathered while writing rows.
 */
#include "testsupport/jetwriter.h"

#include <QDate>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

namespace jet {

namespace {

// Page n starts at byte n * 4096, so a new page's number is the file size divided by this before
// the page is appended.
constexpr std::uint32_t kPageSize = 4096;
// Page type, a constant 1, free space, owner (table definition page or "LVAL"), four
// unknown bytes, row count; the row offsets follow.
constexpr std::uint32_t kRowPageHeader = 14;
// 4096 - 14 - 2 = 4080: a row that fills an empty page next to its own 2-byte offset.
constexpr std::uint32_t kMaxRowSize = kPageSize - kRowPageHeader - 2;
// Written by Access 2000 and later into every table definition and column entry.
constexpr std::uint32_t kDefinitionTag = 0x659;
// Sort order "General" of text columns.
constexpr std::uint16_t kGeneralSortOrder = 0x409;

// A page usage map row: its kind, then either the first page and a bitmap of 512
// pages (kind 0) or 17 numbers of map pages (kind 1), each mapping 32 736 pages.
constexpr std::uint32_t kMapRowSize = 69;
// (69 - 5) * 8 = 512: the bits left after the kind byte and the 4-byte first page.
constexpr std::uint32_t kInlineMapPages = (kMapRowSize - 5) * 8;
// (4096 - 4) * 8 = 32736 pages per map page; its first 4 bytes are outside the bitmap.
constexpr std::uint32_t kMapPagePages = (kPageSize - 4) * 8;
// (69 - 1) / 4 = 17 four-byte page numbers after the kind byte.
constexpr std::uint32_t kMapPageSlots = (kMapRowSize - 1) / 4;

// Memo texts up to this many bytes stay in the row, longer ones go to long-value
// pages: one row of a long-value page while they fit, a chain of pages beyond.
constexpr int kInlineMemoBytes = 200;
// 4096 - 14 - 2 - 4 = 4076: a chain piece and its 4-byte pointer to the next piece together fill
// one row of a page.
constexpr int kLongValueChunk = kPageSize - kRowPageHeader - 2 - 4;
// 0xFFFFFF keeps a length within 24 bits, below the flag bits longValue sets in the top byte.
constexpr int kMaxMemoBytes = 0xFFFFFF;
// Access compresses no memo text longer than this.
constexpr int kMaxCompressedMemoChars = 1024;

// Written into byte 0 of each page by newPage.
enum PageType : std::uint8_t { kDatabasePage = 0, kRowPage = 1, kDefinitionPage = 2, kUsageMapPage = 5 };

// Type codes that code() writes as the first byte of a column entry.
enum ColumnCode : std::uint8_t {
    kBool = 0x01,
    kByte = 0x02,
    kInt = 0x03,
    kLong = 0x04,
    kDouble = 0x07,
    kDateTime = 0x08,
    kBinary = 0x09,
    kText = 0x0A,
    kOle = 0x0B,
    kMemo = 0x0C,
};

// Combined into the flag byte of a column entry; writeDefinition sets kNullable on every column.
enum ColumnFlag : std::uint8_t { kFixed = 0x01, kNullable = 0x02, kAutoLong = 0x04 };

// Catalog ids of the containers and object types.
constexpr std::int64_t kTablesContainer = 0x0F000001;
constexpr std::int64_t kDatabasesContainer = 0x0F000002;
constexpr std::int64_t kRelationshipsContainer = 0x0F000003;
constexpr std::int64_t kRootContainer = 0x0F000000;
// As a 64-bit value this is -2147483648. It passes the LongInteger range check, and put32 stores
// it as 0x80000000.
constexpr std::int64_t kSystemObject = std::numeric_limits<std::int32_t>::min(); // flag 0x80000000
constexpr std::int64_t kTableObject = 1;
constexpr std::int64_t kDatabaseObject = 2;
constexpr std::int64_t kContainerObject = 3;

// Little-endian: put16(p, 0x1234) stores 34 12, and bits above 16 are dropped.
void put16(std::uint8_t *p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
// Low half first, so 0x11223344 is stored as 44 33 22 11.
void put32(std::uint8_t *p, std::uint32_t v)
{
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}
// Copies the IEEE bits through memcpy and stores them little-endian, low word first.
void putDouble(std::uint8_t *p, double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    put32(p, static_cast<std::uint32_t>(bits));
    put32(p + 4, static_cast<std::uint32_t>(bits >> 32));
}

using Bytes = std::vector<std::uint8_t>;

// Appends the low two bytes of v, low byte first.
void append16(Bytes &out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void append32(Bytes &out, std::uint32_t v)
{
    append16(out, v & 0xFFFF);
    append16(out, v >> 16);
}

// Two little-endian bytes per UTF-16 unit, so "Id" gives 49 00 64 00 and a surrogate pair takes
// four bytes.
Bytes utf16(const QString &text)
{
    Bytes out;
    out.reserve(static_cast<std::size_t>(text.size()) * 2);
    for (QChar c : text)
        append16(out, c.unicode());
    return out;
}

// Access's compressed form: FF FE, then one byte per character below U+0100 and two
// per other character, a zero byte switching between the two. A text holding a
// character whose low byte is zero cannot be written so (the zero would switch).
bool compress(const QString &text, Bytes &out)
{
    // U+0000 or U+0100, for example, would put a zero byte in the output that a reader takes as a
    // switch. Such text is refused and stays plain UTF-16.
    for (QChar c : text)
        if ((c.unicode() & 0xFF) == 0)
            return false;
    out.clear();
    out.push_back(0xFF);
    out.push_back(0xFE);
    // The form starts narrow, so a text whose first character is wide opens with a switch byte.
    bool narrow = true;
    for (QChar c : text) {
        const bool isNarrow = c.unicode() < 0x100;
        if (isNarrow != narrow) {
            out.push_back(0);
            narrow = isNarrow;
        }
        if (narrow)
            out.push_back(static_cast<std::uint8_t>(c.unicode()));
        else
            append16(out, c.unicode());
    }
    // Used only when shorter: "abc" packs to FF FE 61 62 63, 5 bytes against 6, but "a" packs to 3
    // bytes against 2 and is rejected.
    return out.size() < static_cast<std::size_t>(text.size()) * 2;
}

// Plain UTF-16 is used whenever compression is off, the text is empty, or compress refuses it.
Bytes encodeText(const QString &text, bool compressed)
{
    if (compressed && !text.isEmpty()) {
        Bytes packed;
        if (compress(text, packed))
            return packed;
    }
    return utf16(text);
}

// Location text for error messages, such as "table T, row 3, column C".
QString where(const Table &table, const QString &row, const Column &column)
{
    return QStringLiteral("table %1, %2, column %3").arg(table.name, row, column.name);
}

// The message reaches Error as UTF-8 through toStdString.
[[noreturn]] void fail(const QString &message) { throw Error(message.toStdString()); }

// Fixed types get a slot in the row's fixed part. Boolean counts as fixed even though fixedSize
// gives it 0 bytes.
bool isFixed(ColumnType type)
{
    switch (type) {
    case ColumnType::Text:
    case ColumnType::Memo:
    case ColumnType::Binary:
    case ColumnType::Ole:
        return false;
    default:
        return true;
    }
}

// These column types get their own pair of usage map rows for the pages that hold their values.
bool isLongValue(ColumnType type) { return type == ColumnType::Memo || type == ColumnType::Ole; }

std::uint8_t code(ColumnType type)
{
    switch (type) {
    case ColumnType::Boolean:
        return kBool;
    case ColumnType::Byte:
        return kByte;
    case ColumnType::Integer:
        return kInt;
    case ColumnType::LongInteger:
        return kLong;
    case ColumnType::Double:
        return kDouble;
    case ColumnType::DateTime:
        return kDateTime;
    case ColumnType::Text:
        return kText;
    case ColumnType::Memo:
        return kMemo;
    case ColumnType::Binary:
        return kBinary;
    case ColumnType::Ole:
        return kOle;
    }
    // Reached only for a value outside the enum's cases.
    return kLong;
}

// Bytes a column takes in the row's fixed part (a boolean lives in the null mask).
std::uint16_t fixedSize(ColumnType type)
{
    switch (type) {
    case ColumnType::Byte:
        return 1;
    case ColumnType::Integer:
        return 2;
    case ColumnType::LongInteger:
        return 4;
    case ColumnType::Double:
    case ColumnType::DateTime:
        return 8;
    default:
        return 0;
    }
}

// The column's length in the table definition.
std::uint16_t definedLength(const Column &column)
{
    switch (column.type) {
    case ColumnType::Boolean:
        return 1;
    case ColumnType::Text:
        // Text lengths are in characters, stored as bytes of UTF-16: a length of 50 gives 100.
        return static_cast<std::uint16_t>(column.length * 2);
    case ColumnType::Binary:
        return static_cast<std::uint16_t>(column.length);
    case ColumnType::Memo:
    case ColumnType::Ole:
        return 0;
    default:
        return fixedSize(column.type);
    }
}

// A table as written: its columns' places in the row, its pages and counts.
struct TableLayout
{
    // Points into m_systemTables or the database's tables, which must stay in place while the
    // layout is in use.
    const Table *table = nullptr;
    // Chooses the system marker in the definition and the system flag in the catalog.
    bool system = false;
    // Also the table's id in the catalog, and the owner written into each of its data pages.
    std::uint32_t definitionPage = 0;
    std::vector<std::uint16_t> fixedOffset; // per column
    std::vector<int> varIndex; // per column, -1 for fixed ones
    int varCount = 0;
    // The sum of fixedSize over the fixed columns: the size of every row's fixed part.
    std::uint16_t fixedLength = 0;
    // In the order written; only the last one is listed as having free space.
    std::vector<std::uint32_t> dataPages;
    std::map<int, std::vector<std::uint32_t>> longValuePages; // per long-value column
    std::map<int, std::uint32_t> openLongValuePage; // per long-value column: the one taking values
    // Row pointers (page << 8 | row) of the usage maps: the table's pages, its pages
    // with free space, then the same two for each long-value column.
    std::uint32_t usedMap = 0;
    std::uint32_t freeMap = 0;
    std::map<int, std::pair<std::uint32_t, std::uint32_t>> longValueMaps;
    // One more than the largest value seen in an auto-number column; 0 until one is seen.
    std::int64_t nextAutoNumber = 0;
};

// Builds the whole file in m_bytes. build fills it once and moves it out, so toBytes and write
// each make a new builder.
class FileBuilder
{
public:
    explicit FileBuilder(const Database &database) : m_database(database) { }

    // The file's bytes.
    Bytes build(WriteSummary &summary);

private:
    // Appends a zeroed page of the given type. The limit keeps page numbers within the 24 bits
    // that a row pointer (page << 8 | row) leaves for them. Growing m_bytes can move its storage,
    // so pointers taken with page() before a call are stale after it.
    std::uint32_t newPage(std::uint8_t type)
    {
        const auto number = static_cast<std::uint32_t>(m_bytes.size() / kPageSize);
        if (number >= 0x00FFFFFF)
            fail(QStringLiteral("The file would be larger than a Jet file can be."));
        m_bytes.resize(m_bytes.size() + kPageSize, 0);
        std::uint8_t *p = page(number);
        p[0] = type;
        p[1] = 1;
        return number;
    }
    // Valid only until the next newPage.
    std::uint8_t *page(std::uint32_t number) { return m_bytes.data() + std::size_t(number) * kPageSize; }

    void writeDatabasePage();
    void validate(const Table &table, bool system) const;
    TableLayout layout(const Table &table, bool system) const;
    std::uint32_t newRowPage(std::uint32_t owner);
    // Adds a row to a row page when it fits; returns its row number or -1.
    int addRow(std::uint32_t pageNumber, const Bytes &row);
    // A row as stored with its first `columns` columns (the later ones were added
    // after it was written).
    Bytes encodeRow(TableLayout &table, const Row &values, const QString &rowName, std::size_t columns);
    Bytes longValue(TableLayout &table, int column, const Bytes &data);
    void writeRows(TableLayout &table);
    void writeDefinition(const TableLayout &table);
    void writeUsageMap(std::uint32_t pointer, std::vector<std::uint32_t> pages);
    void writeUsageMaps(const TableLayout &table);
    // A new row for a usage map, on the pages kept for them.
    std::uint32_t newMapRow();
    void fillCatalog();
    // Map rows are all 69 bytes and are stacked from the page end downward, so row r starts at
    // 4096 - (r + 1) * 69; row 1 starts at 3958.
    std::uint8_t *mapRow(std::uint32_t pointer)
    {
        return page(pointer >> 8) + kPageSize - std::size_t(pointer & 0xFF) * kMapRowSize - kMapRowSize;
    }

    // Held by reference: the database must outlive the builder.
    const Database &m_database;
    Bytes m_bytes;
    std::vector<Table> m_systemTables;
    std::vector<TableLayout> m_layouts;
    // 0 means none yet; page 0 is the header, so it never holds map rows.
    std::uint32_t m_mapPage = 0; // the page that takes new usage map rows
    WriteSummary m_summary;
};

void FileBuilder::writeDatabasePage()
{
    // As the first page it gets number 0, which page(0) below relies on.
    newPage(kDatabasePage);
    std::uint8_t *p = page(0);
    static const char kTag[] = "Standard Jet DB";
    p[0] = 0;
    p[1] = 1;
    // sizeof includes the terminating zero, so 16 bytes are copied to offset 4.
    std::memcpy(p + 4, kTag, sizeof kTag);
    // 2 for Format::Access2007, 1 otherwise.
    p[0x14] = m_database.format == Format::Access2007 ? 2 : 1;

    // The 128 bytes from 0x18 are kept scrambled with RC4 under a fixed key.
    std::array<std::uint8_t, 128> header {};
    // Maps an offset in the page to an index in header: 0x3C becomes 0x24.
    auto at = [&](std::size_t offset) { return header.data() + (offset - 0x18); };
    put16(at(0x3C), 1252); // code page (of Jet 3 texts)
    put32(at(0x3E), 0); // database key: pages are not encrypted
    // The password (20 UTF-16 characters) masked with the creation date's day number.
    const auto mask = static_cast<std::uint32_t>(static_cast<std::int32_t>(m_database.created));
    const Bytes password = utf16(m_database.password.left(20));
    // 40 bytes hold 20 UTF-16 units. A shorter password is padded with zeros, and the padding is
    // masked too.
    for (std::size_t i = 0; i < 40; ++i) {
        const std::uint8_t plain = i < password.size() ? password[i] : 0;
        *at(0x42 + i) = plain ^ static_cast<std::uint8_t>(mask >> (8 * (i % 4)));
    }
    put16(at(0x6E), 0x409); // collating order: General
    putDouble(at(0x72), m_database.created);

    // RC4 key scheduling with the 4-byte key, followed by its keystream XORed over the 128 header
    // bytes.
    std::array<std::uint8_t, 256> state;
    for (int i = 0; i < 256; ++i)
        state[std::size_t(i)] = static_cast<std::uint8_t>(i);
    const std::array<std::uint8_t, 4> key {0xC7, 0xDA, 0x39, 0x6B};
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + state[std::size_t(i)] + key[std::size_t(i) % 4]) & 0xFF;
        std::swap(state[std::size_t(i)], state[std::size_t(j)]);
    }
    for (int n = 0, i = 0, j = 0; n < 128; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + state[std::size_t(i)]) & 0xFF;
        std::swap(state[std::size_t(i)], state[std::size_t(j)]);
        header[std::size_t(n)] ^= state[(state[std::size_t(i)] + state[std::size_t(j)]) & 0xFF];
    }
    // The header starts zeroed apart from the fields set above, so its unused bytes are also
    // stored scrambled.
    std::memcpy(p + 0x18, header.data(), header.size());
    static const char kVersion[] = "4.0";
    // "4.0" with its terminating zero: 4 bytes at 0x9C.
    std::memcpy(p + 0x9C, kVersion, sizeof kVersion);
}

void FileBuilder::validate(const Table &table, bool system) const
{
    // Lengths are counted in UTF-16 units.
    if (table.name.isEmpty() || table.name.size() > 64)
        fail(QStringLiteral("A table name must have 1 to 64 characters: \"%1\".").arg(table.name));
    // Names starting with MSys, in any case, are kept for the system tables this builder writes
    // itself.
    if (!system && table.name.startsWith(QLatin1String("MSys"), Qt::CaseInsensitive))
        fail(QStringLiteral("The table name %1 is one of the system's.").arg(table.name));
    if (table.columns.empty() || table.columns.size() > 255)
        fail(QStringLiteral("Table %1 must have 1 to 255 columns.").arg(table.name));
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const Column &column = table.columns[i];
        if (column.name.isEmpty() || column.name.size() > 64)
            fail(QStringLiteral("Table %1: a column name must have 1 to 64 characters.").arg(table.name));
        // Column names must differ when case is ignored; each one is compared with all before it.
        for (std::size_t k = 0; k < i; ++k)
            if (table.columns[k].name.compare(column.name, Qt::CaseInsensitive) == 0)
                fail(QStringLiteral("Table %1 has two columns %2.").arg(table.name, column.name));
        if ((column.type == ColumnType::Text || column.type == ColumnType::Binary)
            && (column.length < 1 || column.length > 255))
            fail(QStringLiteral("Table %1, column %2: the length must be 1 to 255.").arg(table.name, column.name));
        if (column.autoNumber && column.type != ColumnType::LongInteger)
            fail(QStringLiteral("Table %1, column %2: only a long integer numbers itself.")
                     .arg(table.name, column.name));
    }
    // Deleted rows must be sorted by before, each no greater than the row count (equal means after
    // the last row). Each needs one value per column, since deleted rows are stored with every
    // column.
    for (std::size_t d = 0; d < table.deletedRows.size(); ++d)
        if (table.deletedRows[d].values.size() != table.columns.size()
            || table.deletedRows[d].before > table.rows.size()
            || (d > 0 && table.deletedRows[d].before < table.deletedRows[d - 1].before))
            fail(QStringLiteral("Table %1: deleted row %2 has the wrong number of values or is out of order.")
                     .arg(table.name)
                     .arg(d + 1));
    // Rows before olderRows are stored with only their first olderColumns columns. Every later
    // column must therefore be variable and null in those rows.
    if (table.olderRows > 0) {
        if (table.olderRows > table.rows.size() || table.olderColumns < 1 || table.olderColumns > table.columns.size())
            fail(QStringLiteral("Table %1: the older rows or their columns are out of range.").arg(table.name));
        for (std::size_t c = table.olderColumns; c < table.columns.size(); ++c) {
            if (isFixed(table.columns[c].type))
                fail(QStringLiteral("Table %1: only variable columns can have been added later.").arg(table.name));
            for (std::size_t r = 0; r < table.olderRows; ++r)
                if (r < table.rows.size() && c < table.rows[r].size() && !isNull(table.rows[r][c]))
                    fail(QStringLiteral("Table %1, row %2 is older than column %3 and cannot hold a value there.")
                             .arg(table.name)
                             .arg(r + 1)
                             .arg(table.columns[c].name));
        }
    }
    // Runs after the other checks, which is why the loop above guards each row's length.
    for (std::size_t r = 0; r < table.rows.size(); ++r)
        if (table.rows[r].size() != table.columns.size())
            fail(QStringLiteral("Table %1, row %2 has %3 values for %4 columns.")
                     .arg(table.name)
                     .arg(r + 1)
                     .arg(table.rows[r].size())
                     .arg(table.columns.size()));
}

TableLayout FileBuilder::layout(const Table &table, bool system) const
{
    TableLayout t;
    t.table = &table;
    t.system = system;
    // Fixed columns get consecutive offsets in column order, and variable ones get consecutive
    // indexes. For LongInteger, Text, Double, Boolean the offsets are 0, -, 4, 12; fixedLength
    // ends at 12 and the variable indexes are -1, 0, -1, -1.
    for (const Column &column : table.columns) {
        if (isFixed(column.type)) {
            t.fixedOffset.push_back(t.fixedLength);
            t.varIndex.push_back(-1);
            t.fixedLength = static_cast<std::uint16_t>(t.fixedLength + fixedSize(column.type));
        } else {
            t.fixedOffset.push_back(0);
            t.varIndex.push_back(t.varCount++);
        }
    }
    return t;
}

std::uint32_t FileBuilder::newRowPage(std::uint32_t owner)
{
    const std::uint32_t number = newPage(kRowPage);
    std::uint8_t *p = page(number);
    // The free space of an empty page: 4096 - 14 = 4082.
    put16(p + 2, kPageSize - kRowPageHeader);
    // The owner is the table's definition page for data pages. Long-value pages pass 0 and then
    // overwrite it with "LVAL"; map pages keep 0, and the global map page gets 1.
    put32(p + 4, owner);
    return number;
}

int FileBuilder::addRow(std::uint32_t pageNumber, const Bytes &row)
{
    std::uint8_t *p = page(pageNumber);
    // The row count is stored at bytes 12 and 13.
    const std::uint32_t rows = p[12] | (p[13] << 8);
    // Rows are stacked down from the page end in the order added, so the newest row's offset is
    // the lowest start. & 0x1FFF drops the flag bits that writeRows ORs into an offset.
    const std::uint32_t end = rows == 0
        ? kPageSize
        : ((p[kRowPageHeader + 2 * (rows - 1)] | (p[kRowPageHeader + 2 * (rows - 1) + 1] << 8)) & 0x1FFF);
    // The header plus the offset table, including the new row's slot.
    const std::uint32_t headerEnd = kRowPageHeader + 2 * (rows + 1);
    // At most 255 rows, since a row pointer keeps the row number in one byte. On an empty page a
    // 69-byte row starts at 4027 and leaves 4027 - 16 = 4011 bytes free.
    if (rows >= 255 || end < headerEnd + row.size())
        return -1;
    const auto start = static_cast<std::uint32_t>(end - row.size());
    // An empty row takes no bytes; its offset equals the previous start.
    if (!row.empty())
        std::memcpy(p + start, row.data(), row.size());
    put16(p + kRowPageHeader + std::size_t(2) * rows, start);
    put16(p + 12, rows + 1);
    put16(p + 2, start - headerEnd);
    return static_cast<int>(rows);
}

// The 12-byte field of a long value in the row: its length and where it is.
Bytes FileBuilder::longValue(TableLayout &table, int column, const Bytes &data)
{
    Bytes field;
    const auto length = static_cast<std::uint32_t>(data.size());
    // Up to 200 bytes: the length with flag 0x80000000, a zero pointer, and the data itself after
    // the 12 bytes.
    if (data.size() <= static_cast<std::size_t>(kInlineMemoBytes)) {
        append32(field, length | 0x80000000u);
        append32(field, 0);
        append32(field, 0);
        field.insert(field.end(), data.begin(), data.end());
        return field;
    }
    std::vector<std::uint32_t> &pages = table.longValuePages[column];
    // Up to 4080 bytes: the length with flag 0x40000000 and a pointer to one row on a long-value
    // page.
    if (data.size() <= kMaxRowSize) {
        // One row of a long-value page, shared with other values of the column.
        auto open = table.openLongValuePage.find(column);
        // The column's open page is tried first. When it has no room, a new page becomes the open
        // one and takes the row.
        int row = open == table.openLongValuePage.end() ? -1 : addRow(open->second, data);
        if (row < 0) {
            const std::uint32_t number = newRowPage(0);
            // Overwrites the owner field that newRowPage(0) set.
            std::memcpy(page(number) + 4, "LVAL", 4);
            pages.push_back(number);
            ++m_summary.longValuePages;
            table.openLongValuePage[column] = number;
            row = addRow(number, data);
        }
        append32(field, length | 0x40000000u);
        // Either way, openLongValuePage[column] is now the page that holds the row.
        append32(field, (table.openLongValuePage[column] << 8) | static_cast<std::uint32_t>(row));
        append32(field, 0);
        return field;
    }
    // A chain: each page one piece, led by the pointer to the next piece's row.
    const std::size_t pieces = (data.size() + kLongValueChunk - 1) / kLongValueChunk;
    // The number the first piece's page is about to get. Each piece is row 0 of a page allocated
    // in turn, so the next piece is always on number + 1, row 0.
    const auto first = static_cast<std::uint32_t>(m_bytes.size() / kPageSize);
    for (std::size_t i = 0; i < pieces; ++i) {
        const std::uint32_t number = newRowPage(0);
        std::memcpy(page(number) + 4, "LVAL", 4);
        pages.push_back(number);
        ++m_summary.longValuePages;
        Bytes piece;
        // The row pointer of the next piece, or 0 on the last piece.
        append32(piece, i + 1 < pieces ? (number + 1) << 8 : 0);
        const std::size_t from = i * kLongValueChunk;
        const std::size_t to = std::min(data.size(), from + kLongValueChunk);
        piece.insert(piece.end(), data.begin() + std::ptrdiff_t(from), data.begin() + std::ptrdiff_t(to));
        addRow(number, piece);
    }
    // No flag bits marks a chain; the pointer is the first piece's row 0.
    append32(field, length);
    append32(field, first << 8);
    append32(field, 0);
    return field;
}

// A row holds a 2-byte column count and the fixed part, then the variable data. When the table has
// variable columns, the end of the data, the offsets in reverse column order and their count
// follow. The null mask comes last; a set bit means the column holds a value.
Bytes FileBuilder::encodeRow(TableLayout &t, const Row &values, const QString &rowName, std::size_t columns)
{
    const Table &table = *t.table;
    // The fixed part has the full fixedLength even for an older row, whose later columns are all
    // variable.
    Bytes row(2 + t.fixedLength, 0);
    put16(row.data(), static_cast<std::uint32_t>(columns));
    // One bit per stored column: 17 columns take 3 bytes.
    std::vector<std::uint8_t> nullMask((columns + 7) / 8, 0);
    int varCount = 0; // of the row's own columns
    for (std::size_t c = 0; c < columns; ++c)
        varCount += t.varIndex[c] >= 0;
    std::vector<std::uint16_t> varOffsets(static_cast<std::size_t>(varCount), 0);

    // Requires the int64 alternative and a value within [low, high]: 300 in a Byte column fails.
    auto integer = [&](const Column &column, const Value &value, std::int64_t low, std::int64_t high) {
        const auto *v = std::get_if<std::int64_t>(&value);
        if (!v)
            fail(QStringLiteral("%1: an integer is expected.").arg(where(table, rowName, column)));
        if (*v < low || *v > high)
            fail(QStringLiteral("%1: %2 is out of range.").arg(where(table, rowName, column)).arg(*v));
        return *v;
    };
    // Returns a reference into the caller's value, which outlives the call.
    auto text = [&](const Column &column, const Value &value) -> const QString & {
        const auto *v = std::get_if<QString>(&value);
        if (!v)
            fail(QStringLiteral("%1: a text is expected.").arg(where(table, rowName, column)));
        return *v;
    };

    // Fixed columns first.
    for (std::size_t c = 0; c < columns; ++c) {
        const Column &column = table.columns[c];
        const Value &value = values[c];
        if (!isFixed(column.type))
            continue;
        std::uint8_t *at = row.data() + 2 + t.fixedOffset[c];
        bool present = !isNull(value);
        switch (column.type) {
        case ColumnType::Boolean:
            // A boolean has no bytes. True sets its mask bit, while false and null both leave it
            // clear. A null never reaches the type check, since present is tested first.
            present = present && integer(column, value, 0, 1) == 1;
            break;
        case ColumnType::Byte:
            if (present)
                *at = static_cast<std::uint8_t>(integer(column, value, 0, 255));
            break;
        case ColumnType::Integer:
            if (present)
                put16(at, static_cast<std::uint16_t>(integer(column, value, -32768, 32767)));
            break;
        case ColumnType::LongInteger:
            if (present) {
                const std::int64_t v = integer(
                    column, value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
                put32(at, static_cast<std::uint32_t>(v));
                // Ids 3 and 7 leave nextAutoNumber at 8.
                if (column.autoNumber)
                    t.nextAutoNumber = std::max(t.nextAutoNumber, v + 1);
            }
            break;
        case ColumnType::Double:
        case ColumnType::DateTime:
            if (present) {
                const auto *v = std::get_if<double>(&value);
                // Doubles and dates must be finite; NaN or an infinity fails.
                if (!v || !std::isfinite(*v))
                    fail(QStringLiteral("%1: a finite double is expected.").arg(where(table, rowName, column)));
                putDouble(at, *v);
            }
            break;
        default:
            break;
        }
        if (present)
            nullMask[c / 8] = static_cast<std::uint8_t>(nullMask[c / 8] | (1 << (c % 8)));
    }

    // Then the variable ones, in column order.
    for (std::size_t c = 0; c < columns; ++c) {
        const Column &column = table.columns[c];
        const Value &value = values[c];
        if (isFixed(column.type))
            continue;
        // Recorded even for a null, so a null variable column has the same offset as the next one
        // and takes no bytes.
        varOffsets[std::size_t(t.varIndex[c])] = static_cast<std::uint16_t>(row.size());
        if (isNull(value))
            continue;
        nullMask[c / 8] = static_cast<std::uint8_t>(nullMask[c / 8] | (1 << (c % 8)));
        Bytes data;
        switch (column.type) {
        case ColumnType::Text: {
            const QString &s = text(column, value);
            // The length is counted in UTF-16 units.
            if (s.size() > column.length)
                fail(QStringLiteral("%1: the text has %2 characters, more than %3.")
                         .arg(where(table, rowName, column))
                         .arg(s.size())
                         .arg(column.length));
            data = encodeText(s, column.compressed);
            break;
        }
        case ColumnType::Memo: {
            const QString &s = text(column, value);
            // Memos longer than 1024 characters are stored uncompressed; the size limit applies to
            // the encoded bytes.
            const Bytes memo = encodeText(s, column.compressed && s.size() <= kMaxCompressedMemoChars);
            if (memo.size() > std::size_t(kMaxMemoBytes))
                fail(QStringLiteral("%1: the memo is too long.").arg(where(table, rowName, column)));
            data = longValue(t, int(c), memo);
            break;
        }
        case ColumnType::Binary: {
            const auto *v = std::get_if<QByteArray>(&value);
            if (!v)
                fail(QStringLiteral("%1: bytes are expected.").arg(where(table, rowName, column)));
            if (v->size() > column.length)
                fail(QStringLiteral("%1: more than %2 bytes.").arg(where(table, rowName, column)).arg(column.length));
            data.assign(v->begin(), v->end());
            break;
        }
        default:
            // Reached for Ole: only a null passes, through the isNull check above.
            fail(QStringLiteral("%1: only null can be written into an OLE column.").arg(where(table, rowName, column)));
        }
        row.insert(row.end(), data.begin(), data.end());
    }

    if (t.varCount > 0) {
        // Offsets are counted from the row start. The table's variable count decides whether this
        // trailer is written; the row's own count sets its size.
        append16(row, static_cast<std::uint32_t>(row.size())); // end of the variable data
        for (int v = varCount - 1; v >= 0; --v)
            append16(row, varOffsets[std::size_t(v)]);
        append16(row, static_cast<std::uint32_t>(varCount));
    }
    row.insert(row.end(), nullMask.begin(), nullMask.end());
    // A larger row could not be placed even on an empty page.
    if (row.size() > kMaxRowSize)
        fail(QStringLiteral("Table %1, %2 takes %3 bytes, more than a page holds.")
                 .arg(table.name, rowName)
                 .arg(row.size()));
    return row;
}

void FileBuilder::writeRows(TableLayout &t)
{
    const Table &table = *t.table;
    // 0 means no page yet; page 0 is the header, never a data page.
    std::uint32_t current = 0;
    // Adds a row to the table's last page or a new one; returns its page and row.
    auto put = [&](const Bytes &row) {
        // A row goes onto the current page while it fits, otherwise onto a new data page owned by
        // the table's definition page.
        int number = current == 0 ? -1 : addRow(current, row);
        if (number < 0) {
            current = newRowPage(t.definitionPage);
            t.dataPages.push_back(current);
            ++m_summary.dataPages;
            number = addRow(current, row);
        }
        return std::pair {current, static_cast<std::uint32_t>(number)};
    };
    auto offsetOf = [&](std::pair<std::uint32_t, std::uint32_t> at) {
        return page(at.first) + kRowPageHeader + std::size_t(2) * at.second;
    };
    // ORs flags into the high byte of a row's offset: 0xC0 marks a deleted row, 0x40 the pointer
    // left for a moved row, 0x80 the moved row itself.
    auto mark = [&](std::pair<std::uint32_t, std::uint32_t> at, std::uint8_t flags) {
        std::uint8_t *offset = offsetOf(at);
        offset[1] = static_cast<std::uint8_t>(offset[1] | flags);
    };

    auto storedColumns = [&](std::size_t r) { return r < table.olderRows ? table.olderColumns : table.columns.size(); };

    // Listing a row twice has the same effect as listing it once.
    std::vector<bool> moved(table.rows.size(), false);
    for (std::size_t r : table.movedRows) {
        if (r >= moved.size())
            fail(QStringLiteral("Table %1: there is no row %2 to move.").arg(table.name).arg(r + 1));
        moved[r] = true;
    }
    std::vector<std::pair<std::size_t, std::pair<std::uint32_t, std::uint32_t>>> pointers; // row, where
    auto deleted = table.deletedRows.begin();
    // Runs one step past the last row, so deleted rows whose before equals the row count are
    // written at the end.
    for (std::size_t r = 0; r <= table.rows.size(); ++r) {
        // Access leaves a deleted row where it was, its offset marked.
        for (; deleted != table.deletedRows.end() && deleted->before <= r; ++deleted) {
            // Deleted rows are stored with every column, marked in place ahead of row r.
            mark(put(encodeRow(t, deleted->values,
                     QStringLiteral("deleted row %1").arg(deleted - table.deletedRows.begin() + 1),
                     table.columns.size())),
                0xC0);
            ++m_summary.deletedRows;
        }
        if (r == table.rows.size())
            break;
        if (moved[r]) {
            // An edited row that outgrew its page: a pointer here, the row after the others.
            const auto at = put(Bytes(4, 0));
            mark(at, 0x40);
            pointers.emplace_back(r, at);
        } else {
            put(encodeRow(t, table.rows[r], QStringLiteral("row %1").arg(r + 1), storedColumns(r)));
        }
    }
    // Moved rows are written after all others, in the order they were listed.
    for (const auto &[r, pointer] : pointers) {
        const auto target = put(encodeRow(t, table.rows[r], QStringLiteral("row %1").arg(r + 1), storedColumns(r)));
        mark(target, 0x80);
        const std::uint8_t *offset = offsetOf(pointer);
        // Finds the placeholder through its offset, masking off the 0x40 flag set on it.
        std::uint8_t *at = page(pointer.first) + ((offset[0] | (offset[1] << 8)) & 0x1FFF);
        // The pointer is the row number byte, then the page number in three little-endian bytes:
        // row 3 on page 0x12 gives 03 12 00 00.
        at[0] = static_cast<std::uint8_t>(target.second);
        at[1] = static_cast<std::uint8_t>(target.first);
        at[2] = static_cast<std::uint8_t>(target.first >> 8);
        at[3] = static_cast<std::uint8_t>(target.first >> 16);
        ++m_summary.movedRows;
    }
}

void FileBuilder::writeDefinition(const TableLayout &t)
{
    const Table &table = *t.table;
    // The fixed 63-byte header, followed by 25 bytes per column, the names, the long-value map
    // entries and an end marker.
    Bytes d(63, 0);
    d[0] = kDefinitionPage;
    d[1] = 1;
    put32(&d[12], kDefinitionTag);
    // Counts live rows only; deleted rows are not included.
    put32(&d[16], static_cast<std::uint32_t>(table.rows.size()));
    bool autoNumber = false;
    for (const Column &column : table.columns)
        autoNumber = autoNumber || column.autoNumber;
    // At least 1 when any column numbers itself, 0 when none does.
    put32(&d[20], autoNumber ? static_cast<std::uint32_t>(std::max<std::int64_t>(t.nextAutoNumber, 1)) : 0);
    d[24] = 1;
    // The marker byte is 0x53 for system tables and 0x4E for others.
    d[40] = t.system ? 0x53 : 0x4E;
    const auto columns = static_cast<std::uint32_t>(table.columns.size());
    // The column count is written twice, at 41 and 45, with the variable count between them.
    put16(&d[41], columns);
    put16(&d[43], static_cast<std::uint32_t>(t.varCount));
    put16(&d[45], columns);
    // Row pointers that build reserved and writeUsageMaps fills.
    put32(&d[55], t.usedMap);
    put32(&d[59], t.freeMap);
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        const Column &column = table.columns[c];
        std::array<std::uint8_t, 25> e {};
        e[0] = code(column.type);
        put32(&e[1], kDefinitionTag);
        // The column's number goes at 5 and again at 9. The variable index at 7 is 0 for fixed
        // columns.
        put16(&e[5], static_cast<std::uint32_t>(c));
        put16(&e[7], t.varIndex[c] < 0 ? 0 : static_cast<std::uint32_t>(t.varIndex[c]));
        put16(&e[9], static_cast<std::uint32_t>(c));
        put16(&e[11], kGeneralSortOrder);
        e[15] = static_cast<std::uint8_t>(
            kNullable | (isFixed(column.type) ? kFixed : 0) | (column.autoNumber ? kAutoLong : 0));
        // Set only for compressed Text and Memo columns.
        e[16] = (column.type == ColumnType::Text || column.type == ColumnType::Memo) && column.compressed ? 1 : 0;
        put16(&e[21], t.fixedOffset[c]);
        put16(&e[23], definedLength(column));
        d.insert(d.end(), e.begin(), e.end());
    }
    for (const Column &column : table.columns) {
        // Each name is its length in bytes, in 2 bytes, followed by its UTF-16.
        const Bytes name = utf16(column.name);
        append16(d, static_cast<std::uint32_t>(name.size()));
        d.insert(d.end(), name.begin(), name.end());
    }
    // One entry per long-value column: its number and its two map pointers.
    for (const auto &[column, maps] : t.longValueMaps) {
        append16(d, static_cast<std::uint32_t>(column));
        append32(d, maps.first);
        append32(d, maps.second);
    }
    append16(d, 0xFFFF);
    // One column "Id" without long values takes 63 + 25 + 2 + 4 + 2 = 96 bytes, which leaves 4096
    // - 96 - 8 = 3992 free.
    if (d.size() > kPageSize - 8)
        fail(QStringLiteral("The definition of table %1 does not fit in a page.").arg(table.name));
    put16(&d[2], static_cast<std::uint32_t>(kPageSize - d.size() - 8));
    put32(&d[8], static_cast<std::uint32_t>(d.size()));
    // Copied over the page newPage made, so the bytes past d keep their zeros.
    std::memcpy(page(t.definitionPage), d.data(), d.size());
}

// Takes the pages by value so that it sorts its own copy.
void FileBuilder::writeUsageMap(std::uint32_t pointer, std::vector<std::uint32_t> pages)
{
    std::uint8_t *row = mapRow(pointer);
    // Cleared first; an empty list leaves an all-zero row.
    std::memset(row, 0, kMapRowSize);
    if (pages.empty())
        return;
    std::sort(pages.begin(), pages.end());
    // The start is rounded down to a multiple of 8. Pages 13, 14 and 20 give first 8, bits 5 and 6
    // of row[5], and bit 4 of row[6].
    const std::uint32_t first = pages.front() & ~7u;
    // Inline when the span from first is under 512 pages.
    if (pages.back() - first < kInlineMapPages) {
        row[0] = 0;
        put32(row + 1, first);
        for (std::uint32_t p : pages)
            row[5 + (p - first) / 8] = static_cast<std::uint8_t>(row[5 + (p - first) / 8] | (1 << ((p - first) % 8)));
        return;
    }
    // Too many for the row: the row lists map pages, each a bitmap of its own range.
    std::map<std::uint32_t, std::vector<std::uint32_t>> bySlot;
    // Grouped by ranges of 32736 pages: page p goes into slot p / 32736, at bit p % 32736.
    for (std::uint32_t p : pages)
        bySlot[p / kMapPagePages].push_back(p % kMapPagePages);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> mapPages; // slot, map page
    for (const auto &[slot, bits] : bySlot) {
        // Only 17 slots fit in the row.
        if (slot >= kMapPageSlots)
            fail(QStringLiteral("The file is too large for the page usage maps."));
        const std::uint32_t number = newPage(kUsageMapPage);
        ++m_summary.usageMapPages;
        std::uint8_t *map = page(number);
        // The bitmap starts after the map page's 4-byte header.
        for (std::uint32_t b : bits)
            map[4 + b / 8] = static_cast<std::uint8_t>(map[4 + b / 8] | (1 << (b % 8)));
        mapPages.emplace_back(slot, number);
    }
    row = mapRow(pointer); // the file has grown
    row[0] = 1;
    for (const auto &[slot, number] : mapPages)
        put32(row + 1 + std::size_t(4) * slot, number);
}

// The system tables Access keeps beside the catalog (MSysObjects, first); only the
// catalog gets rows.
std::vector<Table> systemTables()
{
    // All system columns are uncompressed.
    auto column = [](const char *name, ColumnType type) {
        Column c;
        c.name = QLatin1String(name);
        c.type = type;
        c.compressed = false;
        return c;
    };
    using T = ColumnType;
    return {
        {QStringLiteral("MSysObjects"),
            {column("Id", T::LongInteger), column("ParentId", T::LongInteger), column("Name", T::Text),
                column("Type", T::Integer), column("DateCreate", T::DateTime), column("DateUpdate", T::DateTime),
                column("Owner", T::Binary), column("Flags", T::LongInteger), column("Database", T::Memo),
                column("Connect", T::Memo), column("ForeignName", T::Text), column("RmtInfoShort", T::Binary),
                column("RmtInfoLong", T::Ole), column("Lv", T::Ole), column("LvProp", T::Ole),
                column("LvModule", T::Ole), column("LvExtra", T::Ole)},
            {}},
        {QStringLiteral("MSysACEs"),
            {column("ObjectId", T::LongInteger), column("SID", T::Binary), column("ACM", T::LongInteger),
                column("FInheritable", T::Boolean)},
            {}},
        {QStringLiteral("MSysQueries"),
            {column("ObjectId", T::LongInteger), column("Attribute", T::Byte), column("Order", T::Binary),
                column("Name1", T::Text), column("Name2", T::Text), column("Expression", T::Memo),
                column("Flag", T::Integer), column("LvExtra", T::LongInteger)},
            {}},
        {QStringLiteral("MSysRelationships"),
            {column("szRelationship", T::Text), column("grbit", T::LongInteger), column("ccolumn", T::LongInteger),
                column("icolumn", T::LongInteger), column("szObject", T::Text), column("szColumn", T::Text),
                column("szReferencedObject", T::Text), column("szReferencedColumn", T::Text)},
            {}},
    };
}

std::uint32_t FileBuilder::newMapRow()
{
    // Adds a 69-byte zero row on the current map page; mapRow needs every row on these pages to
    // have this size. A page holds 57 of them: each takes 71 bytes with its offset, and 57 * 71 =
    // 4047 fits in 4082 while 58 rows would not.
    int row = m_mapPage == 0 ? -1 : addRow(m_mapPage, Bytes(kMapRowSize, 0));
    if (row < 0) {
        m_mapPage = newRowPage(0);
        row = addRow(m_mapPage, Bytes(kMapRowSize, 0));
    }
    // page << 8 | row, the form mapRow reads.
    return (m_mapPage << 8) | static_cast<std::uint32_t>(row);
}

// The catalog: the containers, the database object and every table.
void FileBuilder::fillCatalog()
{
    // Rows are pushed into the catalog table itself, not into m_systemTables, so the layouts'
    // pointers stay valid.
    Table &catalog = m_systemTables.front();
    const double created = m_database.created;
    auto add = [&](std::int64_t id, std::int64_t parent, const QString &name, std::int64_t type, std::int64_t flags) {
        // Values for Id, ParentId, Name, Type, DateCreate, DateUpdate, a null Owner and Flags;
        // resize pads the remaining columns with nulls.
        Row row {id, parent, name, type, created, created, Value(), flags};
        row.resize(catalog.columns.size());
        catalog.rows.push_back(std::move(row));
    };
    add(kTablesContainer, kRootContainer, QStringLiteral("Tables"), kContainerObject, kSystemObject);
    add(kDatabasesContainer, kRootContainer, QStringLiteral("Databases"), kContainerObject, kSystemObject);
    add(kRelationshipsContainer, kRootContainer, QStringLiteral("Relationships"), kContainerObject, kSystemObject);
    add(0x10000000, kDatabasesContainer, QStringLiteral("MSysDb"), kDatabaseObject, kSystemObject);
    // Each table's id is its definition page; user tables get flags 0.
    for (const TableLayout &t : m_layouts)
        add(t.definitionPage, kTablesContainer, t.table->name, kTableObject, t.system ? kSystemObject : 0);
}

// A table's maps: all its pages, and those with room for inserts (the last one);
// the same for each long-value column.
void FileBuilder::writeUsageMaps(const TableLayout &t)
{
    auto last = [](const std::vector<std::uint32_t> &pages) {
        return pages.empty() ? std::vector<std::uint32_t> {} : std::vector {pages.back()};
    };
    writeUsageMap(t.usedMap, t.dataPages);
    writeUsageMap(t.freeMap, last(t.dataPages));
    for (const auto &[column, maps] : t.longValueMaps) {
        // A long-value column that got no page gets empty maps.
        const auto found = t.longValuePages.find(column);
        const std::vector<std::uint32_t> pages
            = found == t.longValuePages.end() ? std::vector<std::uint32_t> {} : found->second;
        writeUsageMap(maps.first, pages);
        writeUsageMap(maps.second, last(pages));
    }
}

Bytes FileBuilder::build(WriteSummary &summary)
{
    // The system tables are validated as such, so their MSys names pass.
    m_systemTables = systemTables();
    for (const Table &table : m_systemTables)
        validate(table, true);
    for (const Table &table : m_database.tables) {
        validate(table, false);
        // Table names are compared with case ignored; each pair is checked from both sides.
        for (const Table &other : m_database.tables)
            if (&other != &table && other.name.compare(table.name, Qt::CaseInsensitive) == 0)
                fail(QStringLiteral("There are two tables %1.").arg(table.name));
    }

    writeDatabasePage();
    // Page 1, owner field 1, holding two zeroed 69-byte map rows.
    const std::uint32_t globalMap = newRowPage(1);
    for (int i = 0; i < 2; ++i)
        addRow(globalMap, Bytes(kMapRowSize, 0));

    for (const Table &table : m_systemTables)
        m_layouts.push_back(layout(table, true));
    for (const Table &table : m_database.tables)
        m_layouts.push_back(layout(table, false));
    // Definition pages are allocated together in layout order, so the catalog, the first system
    // table, gets page 2 ahead of any row page.
    for (TableLayout &t : m_layouts)
        t.definitionPage = newPage(kDefinitionPage); // the catalog's own at page 2
    // Map rows are reserved before any rows are written, since the definitions must point to them.
    // They come from pages after the definition pages.
    for (TableLayout &t : m_layouts) {
        t.usedMap = newMapRow();
        t.freeMap = newMapRow();
        for (std::size_t c = 0; c < t.table->columns.size(); ++c)
            if (isLongValue(t.table->columns[c].type)) {
                const std::uint32_t used = newMapRow();
                t.longValueMaps[int(c)] = {used, newMapRow()};
            }
    }
    // Needs the definition page numbers as ids, and must run before writeRows so that the
    // catalog's rows are written with the rest.
    fillCatalog();

    // Every row is written before any definition, because writing rows sets nextAutoNumber and the
    // page lists that definitions and maps record.
    for (TableLayout &t : m_layouts)
        writeRows(t);
    for (const TableLayout &t : m_layouts) {
        writeDefinition(t);
        writeUsageMaps(t);
    }

    m_summary.pages = static_cast<std::uint32_t>(m_bytes.size() / kPageSize);
    summary = m_summary;
    return std::move(m_bytes);
}

} // namespace

// Compares with case ignored and returns the first match, or -1.
int Table::columnIndex(const QString &columnName) const
{
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(columnName, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

// Throws std::out_of_range for an unknown column or a row past the end; row is zero-based.
const Value &Table::value(std::size_t row, const QString &columnName) const
{
    const int column = columnIndex(columnName);
    if (column < 0 || row >= rows.size())
        throw std::out_of_range(
            QStringLiteral("%1: no row %2 or column %3").arg(name).arg(row).arg(columnName).toStdString());
    return rows[row][std::size_t(column)];
}

// summary is optional; a null pointer skips it.
QByteArray toBytes(const Database &database, WriteSummary *summary)
{
    WriteSummary written;
    const Bytes bytes = FileBuilder(database).build(written);
    if (summary)
        *summary = written;
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// The bytes are built in full before the file is opened. QSaveFile writes to a temporary file and
// only commit replaces fileName, so a failure throws and leaves any existing file as it was.
WriteSummary write(const QString &fileName, const Database &database)
{
    WriteSummary summary;
    const Bytes bytes = FileBuilder(database).build(summary);
    const auto size = static_cast<qint64>(bytes.size());
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(reinterpret_cast<const char *>(bytes.data()), size) != size
        || !file.commit())
        fail(QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()));
    return summary;
}

// The day number counted from 1899-12-30, with the time of day as the fraction; only years 100 to
// 9999 are accepted.
double dayCount(int year, int month, int day, int hour, int minute, int second)
{
    const QDate date(year, month, day);
    if (!date.isValid() || year < 100 || year > 9999)
        fail(QStringLiteral("No such date: %1-%2-%3").arg(year).arg(month).arg(day));
    // 2024-01-01 gives 45292.
    const auto days = static_cast<double>(QDate(1899, 12, 30).daysTo(date));
    const double fraction = (hour * 3600 + minute * 60 + second) / 86400.0;
    // Before the epoch the fraction still counts forward from midnight.
    return days < 0 ? days - fraction : days + fraction;
}

} // namespace jet
