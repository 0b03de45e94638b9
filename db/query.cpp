/*
 * Runs a query's SQL, after db::jet::translate, against the connection's SQLite handle and streams
 * the result into the dataset's RowWriter. InternalOpen calls prepare, describeColumns,
 * nameJoinedColumns, chooseWritableTable, readRows and typeFields in that order. Private keeps the
 * state they share: table, keyColumn, columnNames and kinds. The posting and deleting methods
 * later use that state to write a row back by its key. A result can be written only when its
 * columns come from one table of the main database that has a single INTEGER primary key column.
 */
#include "db/query.h"

#include "db/connection.h"
#include "db/error.h"
#include "db/jetsql.h"
#include "db/sqlite.h"
#include "db/values.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;
using db::detail::Statement;
using db::detail::Transaction;
using db::jet::ColumnKind;

namespace {

// Doubles every embedded double quote and wraps the whole name in double quotes, so a"b becomes
// "a""b" and names exactly itself in the statement.
QByteArray quoteName(const QByteArray &name)
{
    QByteArray quoted = name;
    quoted.replace('"', "\"\"");
    return '"' + quoted + '"';
}

// What a result's columns say beyond their field definitions.
struct ResultColumns
{
    QByteArray table; // the table the columns come from (empty: none)
    // Starts true. It turns false when a second table or a database other than main appears among
    // the table columns. Expression columns never change it.
    bool singleTable = true; // all from that one table of the main database
    std::vector<bool> autoInc; // the table's automatic key
    std::vector<bool> wide; // a 64-bit integer column
    // Filled by readRows for Other columns. SQLITE_NULL means no value that is not null was read.
    std::vector<int> firstType; // SQLite's type of the first value that is not null
};

} // namespace

struct TADOQuery::Private
{
    // The statement text's change callback closes the query, so editing the SQL of an open query
    // closes it first.
    explicit Private(TADOQuery *query) : sql([query] { query->Close(); }) { }

    TADOConnection *connection = nullptr;
    TStrings sql;
    int maxRecords = 0;
    // Where posted rows go: the one table of the result and its key column;
    // table empty when the result cannot be written back.
    QByteArray table;
    // -1 means no key. -2 means more than one INTEGER primary key column was seen.
    // chooseWritableTable turns both into -1 unless it picks a table.
    int keyColumn = -1;
    std::vector<QByteArray> columnNames; // in the table; empty: not from it
    std::vector<ColumnKind> kinds;

    // Every step that touches SQLite calls this, so a missing connection or a null handle fails
    // with EDatabaseError instead of passing null into SQLite.
    sqlite3 *db() const
    {
        if (!connection || !connection->Handle())
            throw EDatabaseError(u"Brak połączenia z bazą danych."_s);
        return connection->Handle();
    }
    void bindCell(Statement &stmt, int index, const QVariant &cell, ColumnKind kind) const;

    // The steps of opening (InternalOpen).
    Statement prepare();
    ResultColumns describeColumns(sqlite3_stmt *s, std::vector<FieldDef> &fields);
    static void nameJoinedColumns(sqlite3_stmt *s, std::vector<FieldDef> &fields);
    void chooseWritableTable(const ResultColumns &result);
    void readRows(Statement &stmt, RowWriter &rows, ResultColumns &result) const;
    void typeFields(std::vector<FieldDef> &fields, const ResultColumns &result);

    [[noreturn]] void readOnly() const
    {
        throw EDatabaseError(
            u"Wyników tego zapytania nie można zmieniać: nie pochodzą z jednej tabeli wraz z jej kluczem."_s);
    }
};

// An invalid QVariant becomes NULL. LongLong and Double values are bound as numbers, except in
// DateTime columns, where they are first turned into ISO text by db::values::isoText. Any other
// type is bound as the UTF-8 text of toString.
void TADOQuery::Private::bindCell(Statement &stmt, int index, const QVariant &cell, ColumnKind kind) const
{
    if (!cell.isValid()) {
        stmt.bindNull(index);
        return;
    }
    switch (cell.typeId()) {
    case QMetaType::LongLong:
        if (kind == ColumnKind::DateTime)
            stmt.bind(index, db::values::isoText(TDateTime(cell.toLongLong())));
        else
            stmt.bind(index, cell.toLongLong());
        return;
    case QMetaType::Double:
        if (kind == ColumnKind::DateTime)
            stmt.bind(index, db::values::isoText(cell.toDouble()));
        else
            stmt.bind(index, cell.toDouble());
        return;
    default:
        stmt.bind(index, cell.toString().toUtf8());
    }
}

TADOQuery::TADOQuery(TADOConnection *connection) : d(std::make_unique<Private>(this)) { SetConnection(connection); }

// Unregisters so the connection keeps no pointer to a destroyed query.
TADOQuery::~TADOQuery()
{
    if (d->connection)
        d->connection->UnregisterQuery(this);
}

TADOConnection *TADOQuery::Connection() const { return d->connection; }

// Setting the same connection does nothing. Otherwise the query closes before it leaves the old
// connection, because its rows belong to that connection. A null connection is allowed and leaves
// the query unregistered.
void TADOQuery::SetConnection(TADOConnection *connection)
{
    if (connection == d->connection)
        return;
    Close();
    if (d->connection)
        d->connection->UnregisterQuery(this);
    d->connection = connection;
    if (d->connection)
        d->connection->RegisterQuery(this);
}

TStrings &TADOQuery::SQL() { return d->sql; }

const TStrings &TADOQuery::SQL() const { return d->sql; }

int TADOQuery::MaxRecords() const { return d->maxRecords; }

// Negative limits clamp to 0, which means every row.
void TADOQuery::SetMaxRecords(int maxRecords) { d->maxRecords = std::max(0, maxRecords); }

// Opens the connection on demand, then hands the joined lines to the connection's Execute and
// returns its result.
int TADOQuery::ExecSQL()
{
    if (!d->connection)
        throw EDatabaseError(u"Brak połączenia z bazą danych."_s);
    if (!d->connection->Connected())
        d->connection->Open();
    return d->connection->Execute(d->sql.Text());
}

// Opening reads the result in steps: prepare the statement, describe its columns
// (where each comes from), find the one table a posted row can go back to, read the
// rows, and give each field its type.
void TADOQuery::InternalOpen(std::vector<FieldDef> &fields, RowWriter &rows)
{
    Statement stmt = d->prepare();
    ResultColumns result = d->describeColumns(stmt.get(), fields);
    // Must follow describeColumns, which set the names it compares.
    Private::nameJoinedColumns(stmt.get(), fields);
    // Needs the table and keyColumn found by describeColumns.
    d->chooseWritableTable(result);
    // Reads kinds before typeFields changes Other columns, and fills firstType, which typeFields
    // needs; so typeFields must come last.
    d->readRows(stmt, rows, result);
    d->typeFields(fields, result);
}

// Opens the connection if needed and prepares the translated text. Statements without result
// columns, such as an UPDATE, are refused here because they belong in ExecSQL.
Statement TADOQuery::Private::prepare()
{
    if (!connection)
        throw EDatabaseError(u"Brak połączenia z bazą danych."_s);
    if (!connection->Connected())
        connection->Open();
    Statement stmt(db(), db::jet::translate(sql.Text()).toUtf8());
    if (sqlite3_column_count(stmt.get()) == 0)
        throw EDatabaseError(u"Polecenie SQL nie zwraca wierszy; nie można go otworzyć jako zapytania."_s);
    return stmt;
}

// Clears the previous opening's write-back state first, so a table from an earlier statement never
// lingers. Each column gets its name, its kind and width from the declared type, and, for a column
// taken straight from a table, its origin table, column and database.
ResultColumns TADOQuery::Private::describeColumns(sqlite3_stmt *s, std::vector<FieldDef> &fields)
{
    const int columns = sqlite3_column_count(s);
    const auto count = std::size_t(columns);
    table.clear();
    keyColumn = -1;
    columnNames.assign(count, QByteArray());
    kinds.assign(count, ColumnKind::Other);
    fields.resize(count);

    ResultColumns result;
    result.autoInc.assign(count, false);
    result.wide.assign(count, false);
    for (int c = 0; c < columns; ++c) {
        FieldDef &def = fields[std::size_t(c)];
        def.name = QString::fromUtf8(sqlite3_column_name(s, c));
        const db::jet::ColumnType type = db::jet::parseDeclaredType(sqlite3_column_decltype(s, c));
        kinds[std::size_t(c)] = type.kind;
        result.wide[std::size_t(c)] = type.wide;
        // Only text columns keep a declared size. Every other field gets 0.
        def.size = type.kind == ColumnKind::Text ? type.size : 0;
        const char *columnTable = sqlite3_column_table_name(s, c);
        const char *origin = sqlite3_column_origin_name(s, c);
        const char *database = sqlite3_column_database_name(s, c);
        // An expression keeps an empty entry in columnNames, which marks it as not storable when a
        // row is posted.
        if (!columnTable || !origin)
            continue; // an expression
        if (result.table.isEmpty())
            result.table = columnTable;
        else if (result.table != columnTable)
            result.singleTable = false;
        if (database && qstrcmp(database, "main") != 0)
            result.singleTable = false;
        int notNull = 0, primaryKey = 0, autoIncrement = 0;
        const char *declared = nullptr;
        const char *collation = nullptr;
        if (sqlite3_table_column_metadata(
                db(), database, columnTable, origin, &declared, &collation, &notNull, &primaryKey, &autoIncrement)
            == SQLITE_OK) {
            result.autoInc[std::size_t(c)] = autoIncrement != 0;
            // Matches INTEGER without regard to case, so BIGINT does not count. The first match
            // sets keyColumn to c; a second sets -2. For example, a join that selects the id
            // column of two tables ends at -2.
            if (primaryKey && declared && qstricmp(declared, "INTEGER") == 0)
                keyColumn = keyColumn == -1 ? c : -2;
        }
        // Records the table's own column name, not the alias, so SELECT id AS k writes back to id.
        columnNames[std::size_t(c)] = origin;
    }
    return result;
}

// Compares each column with the earlier ones, ignoring case, and prefixes a repeat with its table
// name. For example, two id columns from orders and items become id and items.id. A repeated
// expression, which has no table, becomes .name.
void TADOQuery::Private::nameJoinedColumns(sqlite3_stmt *s, std::vector<FieldDef> &fields)
{
    // Two columns of one name (a join): the later ones carry their table's name.
    const int columns = int(fields.size());
    for (int c = 1; c < columns; ++c)
        for (int e = 0; e < c; ++e)
            if (fields[std::size_t(c)].name.compare(fields[std::size_t(e)].name, Qt::CaseInsensitive) == 0) {
                const char *columnTable = sqlite3_column_table_name(s, c);
                fields[std::size_t(c)].name
                    = QString::fromUtf8(columnTable ? columnTable : "") + u'.' + fields[std::size_t(c)].name;
                break;
            }
}

// A table with a composite key that includes one INTEGER column would otherwise pass: with pk(a,
// b) the count is 2, so the result stays read-only.
void TADOQuery::Private::chooseWritableTable(const ResultColumns &result)
{
    if (result.singleTable && !result.table.isEmpty() && keyColumn >= 0) {
        // The key must be the table's only primary key column to be its row key.
        Statement info(db(), "SELECT count(*) FROM pragma_table_info(?) WHERE pk > 0");
        info.bind(1, result.table);
        if (info.step() && sqlite3_column_int(info.get(), 0) == 1)
            table = result.table;
    }
    // Guarantees keyColumn is a valid index exactly when table is set.
    if (table.isEmpty())
        keyColumn = -1;
}

// Emits one call per cell in column order, then EndRow. With maxRecords 10 at most 10 rows are
// stepped.
void TADOQuery::Private::readRows(Statement &stmt, RowWriter &rows, ResultColumns &result) const
{
    sqlite3_stmt *s = stmt.get();
    const int columns = int(kinds.size());
    // Expressions have no declared type: the first value that is not null types them.
    result.firstType.assign(std::size_t(columns), SQLITE_NULL);
    // Asked for the first rows only, the statement is stepped no further: a sorted
    // result costs its sort, not the reading of every row.
    for (int read = 0; (maxRecords == 0 || read < maxRecords) && stmt.step(); ++read) {
        for (int c = 0; c < columns; ++c) {
            const int storage = sqlite3_column_type(s, c);
            const ColumnKind kind = kinds[std::size_t(c)];
            // SQLITE_NULL is also recorded but leaves the slot still open, so the slot ends up
            // with the first storage class that is not null.
            if (kind == ColumnKind::Other && result.firstType[std::size_t(c)] == SQLITE_NULL)
                result.firstType[std::size_t(c)] = storage;
            switch (storage) {
            case SQLITE_NULL:
                rows.Null();
                break;
            case SQLITE_INTEGER:
                // Integers in DateTime or Float columns are delivered as doubles, so each such
                // column has one numeric form; for example, 3 in a DOUBLE column arrives as 3.0.
                if (kind == ColumnKind::DateTime || kind == ColumnKind::Float)
                    rows.Float(double(sqlite3_column_int64(s, c)));
                else
                    rows.Integer(sqlite3_column_int64(s, c));
                break;
            case SQLITE_FLOAT:
                rows.Float(sqlite3_column_double(s, c));
                break;
            // Covers text and blobs. The length is asked for after the text, as SQLite requires,
            // so it gives the byte count of that text.
            default: {
                const char *text = reinterpret_cast<const char *>(sqlite3_column_text(s, c));
                const int bytes = sqlite3_column_bytes(s, c);
                // DateTime text that parses as ISO becomes a date number. Text that does not parse
                // is passed on unchanged.
                if (kind == ColumnKind::DateTime) {
                    if (const auto date = db::values::parseIso(text, bytes)) {
                        rows.Float(*date);
                        break;
                    }
                }
                rows.Text(text, bytes);
            }
            }
        }
        rows.EndRow();
    }
}

// For Integer columns, automatic key wins over 64-bit width. Other columns take their type from
// the first value read: SELECT count(*) yields an INTEGER value and becomes ftInteger. All-null,
// text or blob columns become ftString. kinds is updated to match.
void TADOQuery::Private::typeFields(std::vector<FieldDef> &fields, const ResultColumns &result)
{
    for (std::size_t c = 0; c < fields.size(); ++c) {
        FieldDef &def = fields[c];
        switch (kinds[c]) {
        case ColumnKind::Integer:
            def.type = result.autoInc[c] ? TFieldType::ftAutoInc
                : result.wide[c]         ? TFieldType::ftLargeint
                                         : TFieldType::ftInteger;
            break;
        case ColumnKind::Float:
            def.type = TFieldType::ftFloat;
            break;
        case ColumnKind::DateTime:
            def.type = TFieldType::ftDateTime;
            break;
        case ColumnKind::Text:
            def.type = TFieldType::ftString;
            break;
        case ColumnKind::Other:
            if (result.firstType[c] == SQLITE_INTEGER) {
                def.type = TFieldType::ftInteger;
                kinds[c] = ColumnKind::Integer;
            } else if (result.firstType[c] == SQLITE_FLOAT) {
                def.type = TFieldType::ftFloat;
                kinds[c] = ColumnKind::Float;
            } else {
                def.type = TFieldType::ftString;
            }
        }
    }
}

// Nothing to release: the result statement is local to InternalOpen and is finalized when that
// returns.
void TADOQuery::InternalClose() { }

// The store callback runs inside one transaction that is committed only if it returns. If it
// throws, the Transaction destructor rolls back.
void TADOQuery::InternalWrite(const std::function<void()> &store)
{
    // A result that cannot be written back is refused before the write lock is taken.
    if (d->table.isEmpty())
        d->readOnly();
    Transaction transaction(d->db());
    store();
    transaction.commit();
}

// Runs inside InternalWrite, which refused a result without a table to write to.
void TADOQuery::InternalPost(Row &row, const Row *original, bool inserted)
{
    // Builds the list of table columns to write. On insert these are the columns that hold a
    // value. On update these are the columns whose value or type differs from the original; with
    // the type check, an integer replaced by an equal double is still written.
    sqlite3 *db = d->db();
    const int columns = int(d->columnNames.size());
    std::vector<int> written;
    for (int c = 0; c < columns; ++c) {
        if (d->columnNames[std::size_t(c)].isEmpty())
            continue;
        const QVariant &value = row.values[std::size_t(c)];
        if (inserted ? value.isValid()
                     : !(value.typeId() == original->values[std::size_t(c)].typeId()
                         && value == original->values[std::size_t(c)]))
            written.push_back(c);
    }
    // Expression columns cannot be stored; a change to one is refused rather
    // than silently dropped.
    for (int c = 0; c < columns; ++c)
        if (d->columnNames[std::size_t(c)].isEmpty()) {
            const QVariant &value = row.values[std::size_t(c)];
            // On insert, any value in an expression column is refused. On update, any changed
            // value is refused.
            if (inserted ? value.isValid() : !(value == original->values[std::size_t(c)]))
                d->readOnly();
        }

    QByteArray sql;
    if (inserted) {
        // Nothing to insert, for example a row whose only column is the key left empty, still adds
        // a row with the table's defaults.
        if (written.empty()) {
            sql = "INSERT INTO " + quoteName(d->table) + " DEFAULT VALUES";
        } else {
            QByteArray names, marks;
            // Names and marks follow the order of written, which is also the order in which values
            // are bound below.
            for (int c : written) {
                if (!names.isEmpty()) {
                    names += ", ";
                    marks += ", ";
                }
                names += quoteName(d->columnNames[std::size_t(c)]);
                marks += '?';
            }
            sql = "INSERT INTO " + quoteName(d->table) + " (" + names + ") VALUES (" + marks + ")";
        }
    } else {
        // An update that changes nothing issues no statement.
        if (written.empty())
            return;
        // Without the original key, the row cannot be addressed.
        if (!original->values[std::size_t(d->keyColumn)].isValid())
            d->readOnly();
        QByteArray sets;
        for (int c : written) {
            if (!sets.isEmpty())
                sets += ", ";
            sets += quoteName(d->columnNames[std::size_t(c)]) + " = ?";
        }
        // Example: written name and price on table items with key id gives UPDATE "items" SET
        // "name" = ?, "price" = ? WHERE "id" = ?.
        sql = "UPDATE " + quoteName(d->table) + " SET " + sets + " WHERE "
            + quoteName(d->columnNames[std::size_t(d->keyColumn)]) + " = ?";
    }

    Statement stmt(db, sql);
    // Parameters are numbered from 1. The key of an update takes the index after the last written
    // column.
    int index = 1;
    for (int c : written)
        d->bindCell(stmt, index++, row.values[std::size_t(c)], d->kinds[std::size_t(c)]);
    if (!inserted)
        d->bindCell(stmt, index, original->values[std::size_t(d->keyColumn)], ColumnKind::Integer);
    stmt.step();
    // Exactly one row must change. For an update, 0 means no row has that key any more.
    if (sqlite3_changes(db) != 1)
        throw EDatabaseError(u"Wiersza nie ma już w bazie danych: usunął go inny użytkownik lub program."_s);
    // The key is an INTEGER primary key, which SQLite uses as the rowid, so the last inserted
    // rowid is the new row's key and is stored back into the row.
    const qint64 key = inserted ? sqlite3_last_insert_rowid(db) : 0;
    if (inserted)
        row.values[std::size_t(d->keyColumn)] = QVariant(key);
}

// Runs in its own transaction. It is refused when the result has no writable table or the row has
// no key.
void TADOQuery::InternalDelete(const Row &row)
{
    if (d->table.isEmpty())
        d->readOnly();
    const QVariant &key = row.values[std::size_t(d->keyColumn)];
    if (!key.isValid())
        d->readOnly();
    sqlite3 *db = d->db();
    Transaction transaction(db);
    Statement stmt(db,
        "DELETE FROM " + quoteName(d->table) + " WHERE " + quoteName(d->columnNames[std::size_t(d->keyColumn)])
            + " = ?");
    d->bindCell(stmt, 1, key, ColumnKind::Integer);
    stmt.step();
    // Finalizes the DELETE before the commit, so no statement of this write is still open when the
    // transaction ends.
    stmt = Statement();
    transaction.commit();
}
