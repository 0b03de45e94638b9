#include "db/connection.h"

#include "db/collation.h"
#include "db/connectionstring.h"
#include "db/error.h"
#include "db/jetsql.h"
#include "db/query.h"
#include "db/sqlite.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <vector>

#include <cerrno>
#include <unistd.h>

using namespace Qt::StringLiterals;
using db::detail::Statement;
using db::detail::Transaction;

namespace {

// Marks a database file of this layer: SQLite's application id "PLMB" and the
// layer's format version.
constexpr quint32 kApplicationId = 0x504C4D42;
constexpr int kFormatVersion = 1;
// Another instance writing holds the file for a moment; wait for it this long.
constexpr int kBusyTimeoutMs = 8000;

QString nativeName(const QString &fileName) { return QDir::toNativeSeparators(fileName); }

EDatabaseError notOurKind(const QString &fileName)
{
    return EDatabaseError(u"Plik „%1” nie jest bazą danych programu."_s.arg(nativeName(fileName)), SQLITE_NOTADB);
}

EDatabaseError damaged(const QString &fileName, int code = SQLITE_CORRUPT)
{
    return EDatabaseError(u"Plik bazy danych „%1” jest uszkodzony."_s.arg(nativeName(fileName)), code);
}

QByteArray passwordHash(const QByteArray &salt, const QString &password)
{
    // The salt keeps equal passwords from giving equal files; the hash is iterated
    // so that the stored value is not cheap to try passwords against.
    QByteArray digest = salt + password.toUtf8();
    for (int i = 0; i < 1000; ++i)
        digest = QCryptographicHash::hash(salt + digest, QCryptographicHash::Sha256);
    return digest.toHex();
}

EDatabaseError readOnly(const QString &fileName)
{
    return EDatabaseError(
        u"Plik bazy danych „%1” jest tylko do odczytu; program nie może w nim zapisywać plombinek. "
        u"Zezwól na zapis do pliku (i do jego folderu) albo wybierz inny plik."_s.arg(nativeName(fileName)),
        SQLITE_READONLY);
}

// SQLite keeps its log and shared-memory files beside the database, so writing needs
// a folder in which files can be made.
EDatabaseError folderReadOnly(const QString &fileName, const QString &folder)
{
    return EDatabaseError(
        u"Nie można zapisywać plombinek w pliku bazy danych „%1”: jego folder „%2” jest tylko do "
        u"odczytu. Folder pliku bazy danych musi pozwalać na zapis, bo program zapisuje obok "
        u"pliku dziennik zmian. Zezwól na zapis do folderu albo przenieś plik do innego folderu."_s.arg(
            nativeName(fileName), nativeName(folder)),
        SQLITE_READONLY);
}

quint32 bigEndian32(const QByteArray &b, int offset)
{
    const auto *u = reinterpret_cast<const unsigned char *>(b.constData()) + offset;
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

// What the raw header says, before SQLite touches the file.
void checkHeader(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        throw EDatabaseError(u"Plik bazy danych „%1” nie istnieje."_s.arg(nativeName(fileName)), SQLITE_CANTOPEN);
    if (!info.isFile())
        throw EDatabaseError(u"„%1” nie jest plikiem bazy danych."_s.arg(nativeName(fileName)), SQLITE_CANTOPEN);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EDatabaseError(
            u"Nie można odczytać pliku bazy danych „%1”: %2."_s.arg(nativeName(fileName), file.errorString()),
            SQLITE_CANTOPEN);
    const QByteArray header = file.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArrayView("SQLite format 3\0", 16)))
        throw notOurKind(fileName);
    if (bigEndian32(header, 68) != kApplicationId)
        throw notOurKind(fileName);
    const auto *u = reinterpret_cast<const unsigned char *>(header.constData());
    qint64 pageSize = (qint64(u[16]) << 8) | u[17];
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        throw damaged(fileName);
    const qint64 size = info.size();
    const qint64 pages = bigEndian32(header, 28);
    const bool pagesValid = bigEndian32(header, 24) == bigEndian32(header, 92);
    // While a log lies beside the file, the file may be half way through taking the
    // log's pages back (a crash while folding them in): its first page then counts
    // pages that are still only in the log. The contents check decides then.
    const bool logPending = QFileInfo(fileName + u"-wal"_s).size() > 0;
    if (size % pageSize != 0 || (pagesValid && !logPending && pages * pageSize > size))
        throw damaged(fileName);
}

void configure(sqlite3 *db)
{
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Double-quoted texts are literals only where the Jet translation makes them so.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    const int rc = db::polish::registerFunctions(db);
    if (rc != SQLITE_OK)
        db::detail::throwSqlite(db, rc);
}

struct DbHandle
{
    sqlite3 *db = nullptr;
    ~DbHandle()
    {
        if (db)
            sqlite3_close_v2(db);
    }
    sqlite3 *release()
    {
        sqlite3 *h = db;
        db = nullptr;
        return h;
    }
};

// Opens the file with the flags and sets the connection up as every one of ours is.
void openConfigured(DbHandle &handle, const QByteArray &path, int flags, const QString &fileName)
{
    const int rc = sqlite3_open_v2(path.constData(), &handle.db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK)
        throw EDatabaseError(u"Nie można otworzyć pliku bazy danych „%1”."_s.arg(nativeName(fileName)), rc);
    configure(handle.db);
}

// Checks the contents through a connection; throws for a damaged file or a wrong
// password. Reads only.
void checkContents(sqlite3 *db, const QString &fileName, const QString &password)
{
    try {
        {
            Statement check(db, "PRAGMA quick_check(1)");
            if (!check.step()
                || QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(check.get(), 0))) != "ok")
                throw damaged(fileName);
        }
        QByteArray salt, hash;
        Statement meta(db, "SELECT name, value FROM _jet_meta");
        while (meta.step()) {
            const QByteArray name(reinterpret_cast<const char *>(sqlite3_column_text(meta.get(), 0)));
            const QByteArray value(reinterpret_cast<const char *>(sqlite3_column_text(meta.get(), 1)));
            if (name == "salt")
                salt = value;
            else if (name == "password")
                hash = value;
        }
        if (hash.isEmpty())
            throw damaged(fileName);
        if (passwordHash(salt, password) != hash)
            throw EDatabaseError(u"Nieprawidłowe hasło bazy danych „%1”."_s.arg(nativeName(fileName)), SQLITE_AUTH);
    } catch (const EDatabaseError &e) {
        const int primary = e.sqliteCode() & 0xff;
        if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_ERROR)
            throw damaged(fileName, e.sqliteCode());
        throw;
    }
}

} // namespace

struct TADOConnection::Private
{
    QString connectionString;
    sqlite3 *db = nullptr;
    std::vector<TADOQuery *> queries;
};

TADOConnection::TADOConnection() : d(std::make_unique<Private>()) { }

TADOConnection::~TADOConnection()
{
    Close();
    for (TADOQuery *q : std::vector<TADOQuery *>(d->queries))
        q->SetConnection(nullptr);
}

const QString &TADOConnection::ConnectionString() const { return d->connectionString; }

void TADOConnection::SetConnectionString(const QString &connectionString)
{
    if (Connected())
        throw EDatabaseError(u"Nie można zmienić parametrów otwartego połączenia z bazą danych."_s);
    d->connectionString = connectionString;
}

bool TADOConnection::Connected() const { return d->db != nullptr; }

void TADOConnection::SetConnected(bool connected)
{
    if (connected)
        Open();
    else
        Close();
}

QString TADOConnection::DataSource() const { return db::parseConnectionString(d->connectionString).dataSource; }

void TADOConnection::Open()
{
    if (d->db)
        return;
    const db::ConnectionInfo info = db::parseConnectionString(d->connectionString);
    if (info.dataSource.isEmpty())
        throw EDatabaseError(u"Nie podano pliku bazy danych."_s, SQLITE_CANTOPEN);
    const QString fileName = info.dataSource;
    checkHeader(fileName);
    const QByteArray path = QFile::encodeName(fileName);
    if (!info.readOnly()) {
        if (::access(path.constData(), W_OK) != 0)
            throw readOnly(fileName);
        // SQLite makes its files beside the file a link leads to.
        const QString target = QFileInfo(fileName).canonicalFilePath();
        const QString folder = QFileInfo(target.isEmpty() ? fileName : target).absolutePath();
        if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
            throw folderReadOnly(fileName, folder);
    }

    // The program writes nothing to the file until it has proved to be an undamaged
    // database of this kind opened with its password. The log and shared-memory files
    // beside it belong to SQLite, which may share them with other connections at this
    // very moment: a failed open only closes its connections, and SQLite removes them
    // on closing only when it has proved, under an exclusive lock, that no other
    // connection uses them.
    DbHandle handle;
    openConfigured(handle, path, info.readOnly() ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, fileName);
    if (info.readOnly()) {
        checkContents(handle.db, fileName, info.password);
    } else {
        // SQLite checks a file about twice as fast through a read-only connection (a
        // whole second at a million labels). The kept connection reads the file first,
        // so that it shares the log files with any other connection and the read-only
        // one is never the last to close them; it makes the log files where none are
        // and removes them again on closing when it alone used them.
        try {
            db::detail::exec(handle.db, "PRAGMA schema_version");
        } catch (const EDatabaseError &e) {
            const int primary = e.sqliteCode() & 0xff;
            if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
                throw damaged(fileName, e.sqliteCode());
            throw;
        }
        DbHandle probe;
        openConfigured(probe, path, SQLITE_OPEN_READONLY, fileName);
        checkContents(probe.db, fileName, info.password);
    }
    if (!info.readOnly()) {
        // Write-ahead log: readers and the writer do not block each other (a second
        // instance reading keeps no one from saving), and a commit costs one sync of
        // the log instead of the journal's create, sync and delete. The log is folded
        // back into the file when the last connection closes.
        try {
            db::detail::exec(handle.db, "PRAGMA journal_mode = WAL");
            db::detail::exec(handle.db, "PRAGMA synchronous = FULL");
        } catch (const EDatabaseError &e) {
            if ((e.sqliteCode() & 0xff) == SQLITE_READONLY || (e.sqliteCode() & 0xff) == SQLITE_CANTOPEN)
                throw readOnly(fileName);
            throw;
        }
    }
    d->db = handle.release();
}

void TADOConnection::Close()
{
    for (TADOQuery *q : std::vector<TADOQuery *>(d->queries))
        q->Close();
    if (d->db) {
        sqlite3_close_v2(d->db);
        d->db = nullptr;
    }
}

void TADOConnection::CreateDatabase(const QString &fileName, const QString &password)
{
    if (fileName.isEmpty())
        throw EDatabaseError(u"Nie podano pliku bazy danych."_s, SQLITE_CANTOPEN);
    if (QFileInfo::exists(fileName))
        throw EDatabaseError(
            u"Plik „%1” już istnieje; nowej bazy danych nie utworzono."_s.arg(nativeName(fileName)), SQLITE_CANTOPEN);
    // Built under a temporary name and put in place only when complete: a failure
    // leaves no half-made database behind.
    const QString temporary = fileName + u".%1.tmp"_s.arg(QRandomGenerator::global()->generate64(), 0, 16);
    const QByteArray tempPath = QFile::encodeName(temporary);
    const auto cantCreate = [&] {
        return EDatabaseError(
            u"Nie można utworzyć pliku bazy danych „%1”."_s.arg(nativeName(fileName)), SQLITE_CANTOPEN);
    };
    {
        DbHandle handle;
        if (sqlite3_open_v2(tempPath.constData(), &handle.db,
                SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr)
            != SQLITE_OK) {
            QFile::remove(temporary);
            throw cantCreate();
        }
        try {
            configure(handle.db);
            QByteArray salt(16, '\0');
            QRandomGenerator::system()->generate(
                reinterpret_cast<quint32 *>(salt.data()), reinterpret_cast<quint32 *>(salt.data() + salt.size()));
            salt = salt.toHex();
            const QByteArray setup = "PRAGMA application_id = " + QByteArray::number(kApplicationId)
                + "; PRAGMA user_version = " + QByteArray::number(kFormatVersion) + "; PRAGMA journal_mode = WAL;";
            db::detail::exec(handle.db, setup.constData());
            Transaction transaction(handle.db);
            db::detail::exec(handle.db, "CREATE TABLE _jet_meta (name TEXT PRIMARY KEY, value TEXT)");
            Statement insert(handle.db, "INSERT INTO _jet_meta (name, value) VALUES (?, ?)");
            insert.bind(1, QByteArray("salt"));
            insert.bind(2, salt);
            insert.step();
            insert.reset();
            insert.bind(1, QByteArray("password"));
            insert.bind(2, passwordHash(salt, password));
            insert.step();
            transaction.commit();
        } catch (...) {
            sqlite3_close_v2(handle.release());
            QFile::remove(temporary);
            throw;
        }
    }
    // link() refuses an existing target, so a file that appeared meanwhile is kept.
    if (::link(tempPath.constData(), QFile::encodeName(fileName).constData()) == 0) {
        QFile::remove(temporary);
        return;
    }
    const int error = errno;
    if (error != EEXIST && QFile::rename(temporary, fileName))
        return;
    QFile::remove(temporary);
    if (error == EEXIST)
        throw EDatabaseError(
            u"Plik „%1” już istnieje; nowej bazy danych nie utworzono."_s.arg(nativeName(fileName)), SQLITE_CANTOPEN);
    throw cantCreate();
}

int TADOConnection::Execute(const QString &statement)
{
    if (!d->db)
        throw EDatabaseError(u"Brak połączenia z bazą danych."_s);
    Statement stmt(d->db, db::jet::translate(statement).toUtf8());
    const sqlite3_int64 before = sqlite3_total_changes64(d->db);
    Transaction transaction(d->db);
    while (stmt.step()) { }
    stmt = Statement();
    transaction.commit();
    return int(sqlite3_total_changes64(d->db) - before);
}

void TADOConnection::ExecuteAll(const QStringList &statements)
{
    if (!d->db)
        throw EDatabaseError(u"Brak połączenia z bazą danych."_s);
    Transaction transaction(d->db);
    for (const QString &statement : statements)
        Execute(statement);
    transaction.commit();
}

void TADOConnection::BeginTrans()
{
    if (!d->db)
        throw EDatabaseError(u"Brak połączenia z bazą danych."_s);
    if (InTransaction())
        throw EDatabaseError(u"Transakcja bazy danych jest już rozpoczęta."_s);
    db::detail::exec(d->db, "BEGIN IMMEDIATE");
}

void TADOConnection::CommitTrans()
{
    if (!InTransaction())
        throw EDatabaseError(u"Brak rozpoczętej transakcji bazy danych."_s);
    db::detail::exec(d->db, "COMMIT");
}

void TADOConnection::RollbackTrans()
{
    if (InTransaction())
        sqlite3_exec(d->db, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool TADOConnection::InTransaction() const { return d->db && sqlite3_get_autocommit(d->db) == 0; }

TADOConnection::ChangeMark TADOConnection::CurrentChangeMark() const
{
    if (!d->db)
        throw EDatabaseError(u"Brak połączenia z bazą danych."_s);
    // data_version counts the commits of every other connection that this one has
    // seen; read outside a transaction it starts a read of its own, so it is up to date.
    Statement version(d->db, "PRAGMA data_version");
    version.step();
    return {sqlite3_column_int64(version.get(), 0), sqlite3_total_changes64(d->db)};
}

sqlite3 *TADOConnection::Handle() const { return d->db; }

void TADOConnection::RegisterQuery(TADOQuery *query)
{
    if (std::find(d->queries.begin(), d->queries.end(), query) == d->queries.end())
        d->queries.push_back(query);
}

void TADOConnection::UnregisterQuery(TADOQuery *query)
{
    d->queries.erase(std::remove(d->queries.begin(), d->queries.end(), query), d->queries.end());
}
