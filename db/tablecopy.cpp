#include "db/tablecopy.h"

#include "db/collation.h"
#include "db/connection.h"
#include "db/error.h"
#include "db/sqlite.h"
#include "db/sqltext.h"
#include "db/values.h"

#include <sqlite3.h>

#include <limits>

using namespace Qt::StringLiterals;
using db::detail::Statement;
using db::detail::Transaction;

namespace {

QString declaredType(db::CopyType type)
{
    switch (type) {
    case db::CopyType::Integer:
        return u"INTEGER"_s;
    case db::CopyType::Float:
        return u"DOUBLE"_s;
    case db::CopyType::DayCount:
    case db::CopyType::DateTime:
        return u"DATETIME"_s;
    case db::CopyType::Text:
        return u"TEXT COLLATE "_s + QLatin1String(db::polish::collationName);
    }
    return {};
}

class BoundRow : public db::CopyRow
{
public:
    BoundRow(Statement &statement, const std::vector<db::CopyColumn> &columns)
        : m_statement(statement), m_columns(columns)
    {
    }
    void setNull(int column) override { m_statement.bindNull(column + 1); }
    void setInteger(int column, qint64 value) override
    {
        if (type(column) == db::CopyType::Integer)
            m_statement.bind(column + 1, value);
        else
            setFloat(column, double(value));
    }
    void setFloat(int column, double value) override
    {
        if (type(column) == db::CopyType::DateTime)
            m_statement.bind(column + 1, db::values::isoText(value));
        else
            m_statement.bind(column + 1, value);
    }
    void setText(int column, std::u16string_view text) override
    {
        // Read where it lies when the row is stored (the fill's texts outlive that):
        // no copy of every text before SQLite turns it into UTF-8. An empty text
        // stays a text. SQLite takes a text's length in bytes as an int.
        if (text.size() > std::size_t(std::numeric_limits<int>::max()) / sizeof(char16_t)
            || sqlite3_bind_text16(m_statement.get(), column + 1, text.empty() ? u"" : text.data(),
                int(text.size() * sizeof(char16_t)), SQLITE_STATIC)
            != SQLITE_OK)
            throw EDatabaseError(u"Za długi tekst w kopiowanym wierszu."_s);
    }

private:
    db::CopyType type(int column) const { return m_columns.at(std::size_t(column)).type; }

    Statement &m_statement;
    const std::vector<db::CopyColumn> &m_columns;
};

} // namespace

namespace db {

struct TableCopy::State
{
    explicit State(sqlite3 *connection) : handle(connection) {}
    // A copy can always be made again from its source: its commit does not wait for
    // the disk (the log stays whole; a power cut may only lose the newest copy).
    struct NormalSync
    {
        explicit NormalSync(sqlite3 *connection) : handle(connection)
        {
            db::detail::exec(handle, "PRAGMA synchronous = NORMAL");
        }
        ~NormalSync()
        {
            try {
                db::detail::exec(handle, "PRAGMA synchronous = FULL");
            } catch (const std::exception &) {
            }
        }
        sqlite3 *handle;
    };
    sqlite3 *handle;
    NormalSync sync{handle};
    Transaction transaction{handle};
    std::vector<CopyColumn> columns;
    Statement insert;
    std::unique_ptr<BoundRow> row;
};

TableCopy::TableCopy(TADOConnection &connection)
{
    sqlite3 *handle = connection.Handle();
    if (!handle)
        throw EDatabaseError(u"Brak połączenia z bazą danych."_s);
    m_connection = &connection;
}

TableCopy::State &TableCopy::state()
{
    // The transaction (and with it the write lock) begins with the first change: a
    // copy that finds nothing to change keeps others waiting only for its commit.
    if (!m_state)
        m_state = std::make_unique<State>(m_connection->Handle());
    return *m_state;
}

TableCopy::~TableCopy() = default;

void TableCopy::drop(const QString &table)
{
    db::detail::exec(state().handle, (u"DROP TABLE IF EXISTS "_s + sqltext::quoteIdentifier(table)).toUtf8().constData());
}

void TableCopy::begin(const QString &table, const std::vector<CopyColumn> &columns, bool replace)
{
    State &state = this->state();
    state.row.reset();
    state.insert = Statement();
    state.columns = columns;
    QStringList names;
    QStringList definitions;
    QStringList parameters;
    for (const CopyColumn &column : columns) {
        names << sqltext::quoteIdentifier(column.name);
        definitions << sqltext::quoteIdentifier(column.name) + u' ' + declaredType(column.type);
        parameters << u"?"_s;
    }
    if (replace)
        db::detail::exec(state.handle,
            (u"CREATE TABLE "_s + sqltext::quoteIdentifier(table) + u" ("_s + definitions.join(u", "_s) + u')')
                .toUtf8()
                .constData());
    if (columns.empty())
        return;
    state.insert = Statement(state.handle,
        (u"INSERT INTO "_s + sqltext::quoteIdentifier(table) + u" ("_s + names.join(u", "_s) + u") VALUES ("_s
            + parameters.join(u", "_s) + u')')
            .toUtf8());
    state.row = std::make_unique<BoundRow>(state.insert, state.columns);
}

CopyRow &TableCopy::row()
{
    if (!m_state || !m_state->row)
        throw EDatabaseError(u"Kopiowana tabela nie ma kolumn."_s);
    return *m_state->row;
}

void TableCopy::store()
{
    // Resetting the statement clears its values: a column the next row leaves unset
    // is null.
    m_state->insert.step();
    m_state->insert.reset();
}

void TableCopy::commit(const QStringList &after)
{
    State &state = this->state();
    state.row.reset();
    state.insert = Statement();
    for (const QString &statement : after)
        m_connection->Execute(statement);
    state.transaction.commit();
}

void UseAsScratch(TADOConnection &connection)
{
    sqlite3 *handle = connection.Handle();
    if (!handle)
        throw EDatabaseError(u"Brak połączenia z bazą danych."_s);
    // The connection is defensive, which refuses to turn the log off altogether; a log
    // in memory costs nothing here, since the pages of a new file are written once and
    // never logged.
    db::detail::exec(handle, "PRAGMA journal_mode = MEMORY");
}

bool TableExists(TADOConnection &connection, const QString &name)
{
    sqlite3 *handle = connection.Handle();
    if (!handle)
        return false;
    Statement query(handle, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?)");
    query.bind(1, name.toUtf8());
    return query.step();
}

} // namespace db
