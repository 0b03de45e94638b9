/*
 * Turns the reader's line stream into checked tables. AccessStream parses each line as its own
 * JSON document and moves through four states: format line, table headers, row lines, end. It
 * checks every value against its column's type before anything reaches the sink. Rows are not
 * copied: each AccessRows batch shares ownership of its line's parsed JSON tree and of the table's
 * column list, and converts a cell to an AccessValue only when asked. AccessTablesSink keeps each
 * batch as a chunk with running row totals, takeLines splits raw bytes at newlines, and
 * AccessTables::parse drives a whole stream through them.
 */
#include "access/accessstream.h"

#include "access/accessdays.h"

#include "JsonValue.h"

#include <QDir>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <typeinfo>

using namespace VuzEroz;
using namespace Qt::StringLiterals;

QString quotedFileName(const QString &fileName) { return u"„"_s + QDir::toNativeSeparators(fileName) + u"”"_s; }

QString damagedStreamMessage(const QString &accessFile)
{
    return u"Dane odczytane z pliku bazy danych %1 są niepełne albo uszkodzone; plik może być uszkodzony."_s.arg(
        quotedFileName(accessFile));
}

namespace {

// Folds only ASCII A to Z to lower case, one UTF-16 unit at a time, so "ID" matches "id" but "Ą"
// and "ą" differ; names of different length never match.
bool sameName(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a.at(i).unicode();
        char16_t y = b.at(i).unicode();
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y - u'A' + u'a');
        if (x != y)
            return false;
    }
    return true;
}

// The most columns an Access table has.
constexpr std::int32_t kMostColumns = 255;

// Copies the text into a narrow buffer because std::from_chars parses only char. Any non-ASCII
// unit, an empty text or one of 64 or more units fails. The whole text must be the number and
// from_chars takes no leading plus or space, so "-2.5e3" gives -2500 while "1.5x" and "+1" fail.
bool readDouble(std::u16string_view text, double &value)
{
    char buffer[64];
    if (text.empty() || text.size() >= sizeof buffer)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] > 0x7f)
            return false;
        buffer[i] = char(text[i]);
    }
    const auto result = std::from_chars(buffer, buffer + text.size(), value);
    return result.ec == std::errc() && result.ptr == buffer + text.size();
}

// A stream of millions of values is looked at twice each, and a full cast for each
// would cost more than the rest of the look: the classes found to be a T (the class
// itself, and the library's own class for values of a large parsed text) are
// remembered and told by their type alone.
template<class T> const T *as(const TJson *value)
{
    if (!value)
        return nullptr;
    // Slot 0 is T itself; slot 1 is filled once, per thread and per T, with the first other class
    // that dynamic_cast showed to be a T.
    thread_local const std::type_info *known[2] = {&typeid(T), nullptr};
    const std::type_info &type = typeid(*value);
    // The same class has the same type_info in one program: its address tells it
    // before a comparison of names does.
    if (&type == known[0] || &type == known[1] || type == *known[0] || (known[1] && type == *known[1]))
        return static_cast<const T *>(value);
    // Only the first such other class is remembered; any later one goes through the full cast
    // every time.
    const T *cast = dynamic_cast<const T *>(value);
    if (cast && !known[1])
        known[1] = &type;
    return cast;
}
const TJsonArray *asArray(const TJson *value) { return as<TJsonArray>(value); }
const TJsonObject *asObject(const TJson *value) { return as<TJsonObject>(value); }
const TJsonString *asString(const TJson *value) { return as<TJsonString>(value); }
const TJsonNumber *asNumber(const TJson *value) { return as<TJsonNumber>(value); }

// The literals are shared: a null is the one null.
bool isNull(const TJson *value) { return value == JsonNull; }

// Matches the reader's type names exactly, with letter case mattering; any other name gives
// nullopt, which beginTable treats as a damaged stream.
std::optional<AccessColumnType> columnType(std::u16string_view name)
{
    if (name == u"integer")
        return AccessColumnType::Integer;
    if (name == u"double")
        return AccessColumnType::Double;
    if (name == u"date")
        return AccessColumnType::Date;
    if (name == u"decimal")
        return AccessColumnType::Decimal;
    if (name == u"text")
        return AccessColumnType::Text;
    if (name == u"memo")
        return AccessColumnType::Memo;
    if (name == u"binary")
        return AccessColumnType::Binary;
    return std::nullopt;
}

// Null fits every column. Integers come as JSON numbers, while doubles and dates come as strings
// that readDouble must parse whole. A date must also pass isAccessDay, so "-700000" fails in a
// date column yet fits a double one. Binary columns take only null.
bool valueFits(const TJson *value, AccessColumnType type)
{
    if (isNull(value))
        return true;
    switch (type) {
    case AccessColumnType::Integer: {
        // The reader's integers are 32-bit ones (yes/no, byte, integer, long integer).
        const TJsonNumber *number = asNumber(value);
        // Whole and within [-2^31, 2^31): 2147483647 fits, while 2147483648 and 1.5 do not.
        return number && number->Value() == std::trunc(number->Value()) && number->Value() >= -0x1p31
            && number->Value() < 0x1p31;
    }
    case AccessColumnType::Double:
    case AccessColumnType::Date: {
        const TJsonString *text = asString(value);
        double number = 0;
        return text && readDouble(text->Value(), number) && (type == AccessColumnType::Double || isAccessDay(number));
    }
    case AccessColumnType::Decimal:
    case AccessColumnType::Text:
    case AccessColumnType::Memo:
        return asString(value) != nullptr;
    case AccessColumnType::Binary:
        return false;
    }
    return false;
}

} // namespace

// Tables the file lacks stay in the list but are never returned; of two found tables whose names
// differ only in case, the first wins.
const AccessTable *AccessTables::table(QStringView name) const
{
    for (const AccessTable &t : tables)
        if (t.found && sameName(t.name, name))
            return &t;
    return nullptr;
}

// Replays the live call order: the format, then for each table its begin, each kept chunk and its
// end. A missing table gets begin and end with no rows.
void AccessTables::handTo(AccessSink &sink) const
{
    sink.fileFormat(format);
    for (const AccessTable &table : tables) {
        sink.beginTable(table);
        for (const AccessRows &rows : table.m_chunks)
            sink.addRows(table, rows);
        sink.endTable(table);
    }
}

int AccessTable::columnIndex(QStringView columnName) const
{
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (sameName(columns[i].name, columnName))
            return int(i);
    return -1;
}

// Counts only the rows that came, so after firstRow > 0 or unchanged it is less than allRows.
int AccessTable::rowCount() const { return m_chunkEnds.empty() ? 0 : m_chunkEnds.back(); }

AccessValue AccessTable::value(int row, int column) const
{
    if (row < 0 || row >= rowCount())
        return {};
    // upper_bound finds the first chunk whose end exceeds the row. With ends {100, 250}, row 100
    // is index 0 of chunk 1 and row 99 is index 99 of chunk 0.
    const auto chunk = std::size_t(std::upper_bound(m_chunkEnds.begin(), m_chunkEnds.end(), row) - m_chunkEnds.begin());
    return m_chunks[chunk].value(row - (chunk == 0 ? 0 : m_chunkEnds[chunk - 1]), column);
}

int AccessRows::count() const { return m_rows ? m_rows->GetElementCount() : 0; }

AccessValue AccessRows::value(int row, int column) const
{
    AccessValue result;
    // An index out of range, or a default-made AccessRows with no rows or columns, gives null.
    if (!m_rows || !m_columns || row < 0 || row >= count() || column < 0 || std::size_t(column) >= m_columns->size())
        return result;
    // The rows were checked when they were parsed: every row is an array of one value
    // per column, each of its column's kind or null.
    const auto *cells = static_cast<const TJsonArray *>(m_rows->GetElement(row));
    const TJson *cell = cells->GetElement(column);
    // A cell of the wrong kind leaves the result null. Double and Date strings are parsed again
    // here, and Binary always reads null because only null passed the check.
    switch ((*m_columns)[std::size_t(column)].type) {
    case AccessColumnType::Integer:
        if (const TJsonNumber *number = asNumber(cell)) {
            result.kind = AccessValue::Kind::Number;
            result.number = number->Value();
        }
        break;
    case AccessColumnType::Double:
    case AccessColumnType::Date:
        if (const TJsonString *text = asString(cell); text && readDouble(text->Value(), result.number))
            result.kind = AccessValue::Kind::Number;
        break;
    case AccessColumnType::Decimal:
    case AccessColumnType::Text:
    case AccessColumnType::Memo:
        if (const TJsonString *text = asString(cell)) {
            result.kind = AccessValue::Kind::Text;
            result.text = text->Value();
        }
        break;
    case AccessColumnType::Binary:
        break;
    }
    return result;
}

AccessStream::AccessStream(AccessSink &sink, const QString &accessFile)
    : m_sink(sink),
      m_damaged(damagedStreamMessage(accessFile))
{
}

// Any parser exception becomes the damaged-stream error. A line that is no object leaves object
// null, which every branch except row lines rejects.
void AccessStream::line(std::string_view utf8)
{
    TJsonPtr tree;
    try {
        tree = m_parser.ParseUtf8(utf8);
    } catch (const std::exception &) {
        damaged();
    }
    const TJsonObject *object = asObject(tree.get());
    // Format takes one line. Tables takes a header or the end line. Rows takes arrays until a
    // non-array line, which must be the closing hash line. Any line after the end line is damage.
    switch (m_state) {
    case State::Format: {
        const TJsonString *name = object ? asString(object->GetMember(u"format")) : nullptr;
        if (!name)
            damaged();
        m_sink.fileFormat(QStringView(name->Value()).toString());
        m_state = State::Tables;
        return;
    }
    case State::Tables:
        // Only the shared true literal ends the stream; "end":false or no such member is read as a
        // table header and fails there unless it is one.
        if (object && object->GetMember(u"end") == JsonTrue) {
            m_state = State::Ended;
            return;
        }
        beginTable(object);
        return;
    case State::Rows:
        if (const TJsonArray *rows = asArray(tree.get())) {
            // The tree moves into the rows, so the parsed line lives as long as the sink holds the
            // AccessRows.
            addRows(rows, std::move(tree));
            return;
        }
        endTable(object);
        return;
    case State::Ended:
        damaged();
    }
}

// A stream cut off anywhere before the end line, mid-table included, is damage.
void AccessStream::finish()
{
    if (m_state != State::Ended)
        damaged();
}

void AccessStream::damaged() const { throw EAccessRead(m_damaged); }

void AccessStream::beginTable(const TJsonObject *object)
{
    const TJsonString *name = object ? asString(object->GetMember(u"name")) : nullptr;
    const TJson *found = object ? object->GetMember(u"found") : nullptr;
    if (!name || !found)
        damaged();
    // Reset so that no hash, count, columns or from of the previous table carry over.
    m_table = AccessTable();
    m_table.name = QStringView(name->Value()).toString();
    m_table.found = found == JsonTrue;
    m_rowsCome = 0;
    // A missing table has no columns and no rows; it is begun and ended at once and the state
    // stays Tables.
    if (!m_table.found) {
        m_sink.beginTable(m_table);
        m_sink.endTable(m_table);
        return;
    }
    const TJsonArray *columns = asArray(object->GetMember(u"columns"));
    const TJson *unchanged = object->GetMember(u"unchanged");
    const TJson *fromValue = object->GetMember(u"from");
    const TJsonNumber *from = asNumber(fromValue);
    // "unchanged", when present, must be true, and "from", when present, must be a number.
    if (!columns || (unchanged && unchanged != JsonTrue) || (fromValue && !from))
        damaged();
    m_table.unchanged = unchanged == JsonTrue;
    const double first = from ? from->Value() : 0;
    // "from" must be a whole number from 0 to INT_MAX, and 0 when unchanged: 3 is taken, while
    // 2.5, -1, or 3 with unchanged are damage.
    if (!(first >= 0 && first <= double(std::numeric_limits<int>::max())) || first != std::floor(first)
        || (m_table.unchanged && first > 0))
        damaged();
    m_table.firstRow = int(first);
    // No Access table has no column, more than 255, or two of one name; only a
    // damaged file reads so, and the register's copy could not even be made of a
    // table without columns or with a name twice.
    if (columns->GetElementCount() == 0 || columns->GetElementCount() > kMostColumns)
        damaged();
    // Each column is a two-element [name, type] array. A name equal to an earlier one, ignoring
    // ASCII case, is damage, so "Id" after "ID" fails.
    for (std::int32_t c = 0; c < columns->GetElementCount(); ++c) {
        const TJsonArray *column = asArray(columns->GetElement(c));
        const TJsonString *columnName
            = column && column->GetElementCount() == 2 ? asString(column->GetElement(0)) : nullptr;
        const TJsonString *typeName = columnName ? asString(column->GetElement(1)) : nullptr;
        const auto type = typeName ? columnType(typeName->Value()) : std::nullopt;
        if (!type)
            damaged();
        QString columnText = QStringView(columnName->Value()).toString();
        for (const AccessColumn &before : m_table.columns)
            if (sameName(before.name, columnText))
                damaged();
        m_table.columns.push_back({std::move(columnText), *type});
    }
    // One shared copy of the columns serves every row batch of this table, so batches stay
    // readable after the next header resets m_table.
    m_columns = std::make_shared<const std::vector<AccessColumn>>(m_table.columns);
    m_sink.beginTable(m_table);
    m_state = State::Rows;
}

void AccessStream::addRows(const TJsonArray *rows, TJsonPtr tree)
{
    // An unchanged table gets no rows, so a row line for one is damage.
    if (m_table.unchanged)
        damaged();
    const auto columnCount = std::int32_t(m_table.columns.size());
    // The whole batch is checked before the sink sees any of it, so one bad row withholds its
    // entire batch.
    for (std::int32_t r = 0; r < rows->GetElementCount(); ++r) {
        const TJsonArray *row = asArray(rows->GetElement(r));
        if (!row || row->GetElementCount() != columnCount)
            damaged();
        for (std::int32_t c = 0; c < columnCount; ++c)
            if (!valueFits(row->GetElement(c), m_table.columns[std::size_t(c)].type))
                damaged();
    }
    m_rowsCome += rows->GetElementCount();
    AccessRows view;
    view.m_columns = m_columns;
    view.m_rows = rows;
    view.m_tree = std::shared_ptr<const TJson>(std::move(tree));
    m_sink.addRows(m_table, view);
}

void AccessStream::endTable(const TJsonObject *object)
{
    const TJsonString *hash = object ? asString(object->GetMember(u"hash")) : nullptr;
    const TJsonNumber *count = object ? asNumber(object->GetMember(u"rowCount")) : nullptr;
    // rowCount must lie between 0 and 2^53, where a double still holds every integer; the
    // comparison after conversion rejects a fraction such as 4.5.
    if (!hash || !count || !(count->Value() >= 0 && count->Value() <= 0x1p53))
        damaged();
    m_table.hash = QStringView(hash->Value()).toString();
    m_table.allRows = qint64(count->Value());
    // An unchanged table's count stands alone. Otherwise it must equal the skipped rows plus those
    // that came: from 100 with 20 rows come needs rowCount 120.
    const qint64 expected = m_table.unchanged ? m_table.allRows : m_table.firstRow + m_rowsCome;
    if (double(m_table.allRows) != count->Value() || m_table.allRows != expected)
        damaged();
    m_sink.endTable(m_table);
    m_state = State::Tables;
}

void AccessTablesSink::fileFormat(const QString &format) { m_tables.format = format; }

// The header is copied. Later batches and the end go to the last table, which relies on the stream
// calling in order.
void AccessTablesSink::beginTable(const AccessTable &table) { m_tables.tables.push_back(table); }

void AccessTablesSink::addRows(const AccessTable &, const AccessRows &rows)
{
    AccessTable &table = m_tables.tables.back();
    const int before = table.rowCount();
    table.m_chunks.push_back(rows);
    // Running totals: chunks of 100 and then 150 rows store ends 100 and 250.
    table.m_chunkEnds.push_back(before + rows.count());
}

// Only hash and count are taken, since the kept copy already holds its columns and chunks.
void AccessTablesSink::endTable(const AccessTable &table)
{
    AccessTable &kept = m_tables.tables.back();
    kept.hash = table.hash;
    kept.allRows = table.allRows;
}

// Each line is handed on without its newline. The result is the offset just past the last newline,
// so "a\nb" gives 2 and the caller keeps "b" until more bytes come.
std::size_t takeLines(AccessStream &stream, std::string_view bytes)
{
    std::size_t used = 0;
    for (;;) {
        const std::size_t end = bytes.find('\n', used);
        if (end == std::string_view::npos)
            return used;
        stream.line(bytes.substr(used, end - used));
        used = end + 1;
    }
}

// A last line without a newline is still taken, so a whole stream need not end in one; finish then
// throws unless the end line came.
AccessTables AccessTables::parse(std::string_view utf8, const QString &accessFile)
{
    AccessTables result;
    AccessTablesSink sink(result);
    AccessStream stream(sink, accessFile);
    const std::size_t used = takeLines(stream, utf8);
    if (used != utf8.size())
        stream.line(utf8.substr(used));
    stream.finish();
    return result;
}
