#pragma once

// A writer of Microsoft Access database files of the Jet 4 kind (Access 2000 to
// 2003), for tests and benchmarks only: it makes the files that the program has to
// read, with exactly known contents. It writes a new file in one go; it never
// changes a file.
//
// What it writes: the database page, the system catalog (MSysObjects) with the
// empty system tables Access keeps beside it, and the given tables with their rows:
// data pages found through the tables' page usage maps (maps of either kind, so
// that files of any size read), texts in UTF-16 or in the compressed form Access
// uses by default, memo texts inside the row, on one long-value page or in a chain
// of long-value pages; deleted rows and rows moved by an edit, flagged as Access
// flags them. Not written: indexes (also none for the primary key),
// relationships, queries, properties; OLE values other than null.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <stdexcept>
#include <variant>
#include <vector>

namespace jet {

enum class ColumnType {
    Boolean, // stored in the row's null mask: never null (null reads as false)
    Byte, // 0 to 255
    Integer, // 16-bit signed
    LongInteger, // 32-bit signed; COUNTER when `autoNumber`
    Double,
    DateTime, // a double: days since 30 December 1899, the time of day as the fraction
    Text, // up to `length` characters (1 to 255)
    Memo, // long text, up to 16 MB
    Binary, // up to `length` bytes (1 to 255)
    Ole, // long binary: only null is written
};

struct Column
{
    QString name;
    ColumnType type = ColumnType::LongInteger;
    int length = 255; // characters of Text, bytes of Binary
    bool autoNumber = false; // LongInteger only
    // Text and Memo: store texts in the compressed form where it is shorter (the
    // "Unicode compression" of Access, on by default there).
    bool compressed = true;
};

// One value of a row: null, an integer (Boolean, Byte, Integer, LongInteger), a
// double (Double, DateTime), a text (Text, Memo; an empty text is not null) or
// bytes (Binary).
using Value = std::variant<std::monostate, std::int64_t, double, QString, QByteArray>;
using Row = std::vector<Value>;

inline bool isNull(const Value &value) { return std::holds_alternative<std::monostate>(value); }

// A row that was deleted and is still on its page, marked deleted, as Access leaves
// it until the file is compacted: no reader may show it.
struct DeletedRow
{
    std::size_t before = 0; // written just before this row of `rows` (rows.size(): after the last)
    Row values;
};

struct Table
{
    QString name;
    std::vector<Column> columns;
    std::vector<Row> rows; // each row has one value per column
    std::vector<DeletedRow> deletedRows {}; // in the order of `before`
    // Rows (indices into `rows`) edited after they were written until they no longer
    // fitted their page, as Access leaves them: a pointer in their place (its offset
    // flagged 0x4000) to the row itself, written after the table's other rows and
    // flagged 0x8000. A reader that walks the pages meets them after the others; one
    // that follows the pointers, in their place.
    std::vector<std::size_t> movedRows {};
    // The first `olderRows` rows were written when the table had only its first
    // `olderColumns` columns; the later ones (variable ones: text, memo, binary) were
    // added since, and Access leaves such rows as they were: shorter, reading null
    // there. Their values in the later columns must be null.
    std::size_t olderRows = 0;
    std::size_t olderColumns = 0;

    int columnIndex(const QString &columnName) const; // -1 when there is none
    const Value &value(std::size_t row, const QString &columnName) const; // throws std::out_of_range
};

// The version on the database page. An Access 2007 file without the column kinds
// of that version keeps the Jet 4 layout; only the version differs.
enum class Format { Jet4, Access2007 };

struct Database
{
    std::vector<Table> tables; // user tables, in the catalog's order
    Format format = Format::Jet4;
    // The database password kept (masked) on the database page; empty for none.
    QString password;
    // When the file was made, as a day count; also the tables' creation date.
    double created = 45000.5; // 15 March 2023, noon
};

// Bad input (a value of the wrong kind, a text too long, a row too wide for a page,
// a duplicate or empty name) and file errors.
class Error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// What was written, for tests that look at the file's layout.
struct WriteSummary
{
    std::uint32_t pages = 0;
    std::uint32_t dataPages = 0; // pages of table rows, all tables
    std::uint32_t longValuePages = 0;
    std::uint32_t deletedRows = 0;
    std::uint32_t movedRows = 0;
    std::uint32_t usageMapPages = 0; // pages of the maps that list more pages than fit in a row
};

// Writes `database` into a new file `fileName` (an existing file is replaced).
// Throws Error.
WriteSummary write(const QString &fileName, const Database &database);
// The same file as bytes.
QByteArray toBytes(const Database &database, WriteSummary *summary = nullptr);

// Day counts since 30 December 1899 (the value of a DateTime column), for dates
// between the years 100 and 9999.
double dayCount(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

} // namespace jet
