/*
 * Wraps the SQLite C API for the layer. Statement owns one prepared statement, steps it and binds
 * values. Transaction begins a write at construction and rolls it back in its destructor unless
 * commit ran. Every failure is thrown as EDatabaseError with a Polish message from sqliteMessage.
 * sqliteMessage chooses the message by the primary result code and, for constraint and SQL errors,
 * by matching SQLite's own message text.
 */
#include "db/sqlite.h"

#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace db::detail {

namespace {

// Texts that SQLite's own constraint failures carry, turned into the user's words.
// The layer names its constraints "jet_len:<column>:<n>", "jet_int:<column>" and
// "jet_int64:<column>".
QString constraintMessage(const QString &sqliteText)
{
    // The rules are tried in order. "jet_len:Name:50" yields column Name and limit 50. intRule
    // needs a colon right after jet_int, so "jet_int64:x" falls through to int64Rule.
    static const QRegularExpression lengthRule(u"jet_len:([^:]+):(\\d+)"_s);
    static const QRegularExpression intRule(u"jet_int:([^:\\s]+)"_s);
    static const QRegularExpression int64Rule(u"jet_int64:([^:\\s]+)"_s);
    if (const auto m = lengthRule.match(sqliteText); m.hasMatch())
        return u"Tekst w polu „%1” jest za długi: pole mieści najwyżej %2 znaków."_s.arg(m.captured(1), m.captured(2));
    if (const auto m = intRule.match(sqliteText); m.hasMatch())
        return u"Wartość pola „%1” nie jest liczbą całkowitą z zakresu od -2147483648 do 2147483647."_s.arg(
            m.captured(1));
    if (const auto m = int64Rule.match(sqliteText); m.hasMatch())
        return u"Wartość pola „%1” nie jest liczbą całkowitą."_s.arg(m.captured(1));
    // section(": ", 1) keeps what follows the first ": ", so "UNIQUE constraint failed: t.id"
    // reports t.id.
    if (sqliteText.startsWith(u"UNIQUE constraint failed: "_s) || sqliteText.startsWith(u"PRIMARY KEY"_s))
        return u"Wartość klucza powtarza się (%1)."_s.arg(sqliteText.section(u": "_s, 1));
    if (sqliteText.startsWith(u"NOT NULL constraint failed: "_s))
        return u"Pole „%1” musi mieć wartość."_s.arg(sqliteText.section(u": "_s, 1));
    return u"Naruszenie ograniczenia bazy danych: %1."_s.arg(sqliteText);
}

// The patterns are anchored to SQLite's whole message. Anything unmatched keeps its original text
// inside a general message.
QString sqlErrorMessage(const QString &text)
{
    static const QRegularExpression noTable(u"^no such table: (.+)$"_s);
    static const QRegularExpression noColumn(u"^no such column: (.+)$"_s);
    static const QRegularExpression exists(u"^table (.+) already exists$"_s);
    static const QRegularExpression nearToken(u"^near \"(.*)\": syntax error$"_s);
    if (const auto m = noTable.match(text); m.hasMatch())
        return u"Brak tabeli „%1” w bazie danych."_s.arg(m.captured(1));
    if (const auto m = noColumn.match(text); m.hasMatch())
        return u"Brak kolumny „%1” w bazie danych."_s.arg(m.captured(1));
    if (const auto m = exists.match(text); m.hasMatch())
        return u"Tabela „%1” już istnieje w bazie danych."_s.arg(m.captured(1));
    if (const auto m = nearToken.match(text); m.hasMatch())
        return u"Błąd składni polecenia SQL w pobliżu „%1”."_s.arg(m.captured(1));
    if (text == u"incomplete input"_s)
        return u"Niekompletne polecenie SQL."_s;
    return u"Błąd polecenia SQL: %1."_s.arg(text);
}

} // namespace

QString sqliteMessage(sqlite3 *db, int rc)
{
    // With a handle, this is the connection's last error message; without one, the generic text
    // for the code.
    const QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    // Masking reduces extended codes to their primary code, for example SQLITE_IOERR_READ (266) to
    // SQLITE_IOERR (10).
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return u"Baza danych jest zajęta przez inny program. Spróbuj ponownie za chwilę."_s;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return u"Plik bazy danych jest uszkodzony."_s;
    case SQLITE_READONLY:
        return u"Baza danych jest otwarta tylko do odczytu; nie można w niej nic zmienić."_s;
    case SQLITE_FULL:
        return u"Brak miejsca na dysku na zapis bazy danych."_s;
    case SQLITE_IOERR:
        return u"Błąd odczytu lub zapisu pliku bazy danych."_s;
    case SQLITE_CANTOPEN:
        return u"Nie można otworzyć pliku bazy danych."_s;
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return u"Brak uprawnień do pliku bazy danych."_s;
    case SQLITE_NOMEM:
        return u"Brak pamięci na wykonanie operacji na bazie danych."_s;
    case SQLITE_CONSTRAINT:
        return constraintMessage(text);
    case SQLITE_MISMATCH:
        return u"Niezgodny typ danych: %1."_s.arg(text);
    case SQLITE_TOOBIG:
        return u"Wartość jest za duża dla bazy danych."_s;
    default:
        return sqlErrorMessage(text);
    }
}

void throwSqlite(sqlite3 *db, int rc) { throw EDatabaseError(sqliteMessage(db, rc), rc); }

// SQLITE_OK with a null statement means the text held only blanks or comments.
Statement::Statement(sqlite3 *db, const QByteArray &sql) : m_db(db)
{
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &m_stmt, &tail);
    if (rc != SQLITE_OK)
        throwSqlite(db, rc);
    if (!m_stmt)
        throw EDatabaseError(u"Polecenie SQL jest puste."_s);
    // Anything left must be blanks, comments or empty statements: a second
    // statement would otherwise be dropped without a word.
    const char *end = sql.constData() + sql.size();
    // Prepares the rest of the text in turn. A statement found there is refused, and so is a
    // prepare error. A tail that does not move ends the loop. For "SELECT 1; -- x" the rest
    // prepares to nothing and the loop stops.
    while (tail && tail < end) {
        sqlite3_stmt *next = nullptr;
        const char *nextTail = nullptr;
        const int rc2 = sqlite3_prepare_v2(db, tail, int(end - tail), &next, &nextTail);
        if (next) {
            sqlite3_finalize(next);
            // Finalized here because the destructor does not run when the constructor throws.
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            throw EDatabaseError(u"Polecenie SQL zawiera więcej niż jedną instrukcję."_s);
        }
        if (rc2 != SQLITE_OK) {
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            throwSqlite(db, rc2);
        }
        if (nextTail == tail)
            break;
        tail = nextTail;
    }
}

Statement::~Statement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

// The source is left empty, so its destructor finalizes nothing.
Statement::Statement(Statement &&other) noexcept : m_db(other.m_db), m_stmt(other.m_stmt) { other.m_stmt = nullptr; }

// Finalizes its own statement first, so assigning Statement() releases a statement early.
Statement &Statement::operator=(Statement &&other) noexcept
{
    if (this != &other) {
        if (m_stmt)
            sqlite3_finalize(m_stmt);
        m_db = other.m_db;
        m_stmt = other.m_stmt;
        other.m_stmt = nullptr;
    }
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // sqlite3_reset returns the same code; keep the message of the failure.
    const QString message = sqliteMessage(m_db, rc);
    sqlite3_reset(m_stmt);
    throw EDatabaseError(message, rc);
}

// Also clears the bindings, so any parameter left unset on the next run is NULL.
void Statement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

void Statement::bindNull(int index) { sqlite3_bind_null(m_stmt, index); }

void Statement::bind(int index, qint64 value) { sqlite3_bind_int64(m_stmt, index, value); }

void Statement::bind(int index, double value) { sqlite3_bind_double(m_stmt, index, value); }

void Statement::bind(int index, const QByteArray &utf8)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the QByteArray may be a temporary.
    sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// SQLite's error text is freed at once. throwSqlite builds the message from the connection
// instead.
void exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    sqlite3_free(error);
    if (rc != SQLITE_OK)
        throwSqlite(db, rc);
}

// Autocommit off means a transaction is already open, so this write nests as a savepoint.
// Otherwise BEGIN IMMEDIATE takes the write lock at once.
Transaction::Transaction(sqlite3 *db) : m_db(db)
{
    m_savepoint = sqlite3_get_autocommit(db) == 0;
    exec(db, m_savepoint ? "SAVEPOINT jet_write" : "BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    // Never throws: a failed rollback leaves SQLite to roll back when the
    // connection closes.
    if (m_savepoint) {
        // Rolling back to the savepoint and releasing it undoes this write but leaves the outer
        // transaction open.
        sqlite3_exec(m_db, "ROLLBACK TO jet_write; RELEASE jet_write", nullptr, nullptr, nullptr);
    } else if (sqlite3_get_autocommit(m_db) == 0) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

// If the commit throws, m_done stays false and the destructor rolls back.
void Transaction::commit()
{
    exec(m_db, m_savepoint ? "RELEASE jet_write" : "COMMIT");
    m_done = true;
}

} // namespace db::detail
