#pragma once

// RAII over the SQLite C API for the layer's own use: move-only statements, a
// transaction that rolls back unless committed, and the translation of SQLite's
// failures into EDatabaseError with a Polish message.

#include "db/error.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

namespace db::detail {

// Throws the failure `rc` of `db` as EDatabaseError with a Polish message.
[[noreturn]] void throwSqlite(sqlite3 *db, int rc);
// The Polish message for a failure of `db` (its last error) with code rc.
QString sqliteMessage(sqlite3 *db, int rc);

class Statement
{
public:
    Statement() = default;
    // Prepares exactly one statement; trailing text other than blanks, comments and
    // semicolons is refused.
    Statement(sqlite3 *db, const QByteArray &sql);
    ~Statement();
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    sqlite3_stmt *get() const { return m_stmt; }
    explicit operator bool() const { return m_stmt != nullptr; }

    // true: a row is ready; false: done. Throws on failure (the statement is reset).
    bool step();
    void reset();

    void bindNull(int index);
    void bind(int index, qint64 value);
    void bind(int index, double value);
    void bind(int index, const QByteArray &utf8);

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

// One write: BEGIN IMMEDIATE (or a savepoint inside an open transaction) at
// construction, rollback in the destructor unless commit() ran.
class Transaction
{
public:
    explicit Transaction(sqlite3 *db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    sqlite3 *m_db;
    bool m_savepoint = false;
    bool m_done = false;
};

// Runs SQL of the layer's own (no rows expected); throws on failure.
void exec(sqlite3 *db, const char *sql);

} // namespace db::detail
