#include "dbtestutil.h"

#include "db/connectionstring.h"
#include "db/error.h"

#include <QDir>
#include <QFile>

#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

using namespace dbtest;

TEST(ConnectionString, PartsByKeyWithoutRegardToCaseAndBlanks)
{
    const auto info = db::parseConnectionString(connectionString(QStringLiteral("/tmp/a b/plombinki.mdb")));
    EXPECT_EQ(info.provider, QStringLiteral("Microsoft.Jet.OLEDB.4.0"));
    EXPECT_EQ(info.dataSource, QStringLiteral("/tmp/a b/plombinki.mdb"));
    EXPECT_EQ(info.mode, QStringLiteral("ReadWrite"));
    EXPECT_EQ(info.password, QStringLiteral("vb5861"));
    EXPECT_FALSE(info.readOnly());

    const auto other = db::parseConnectionString(
        QStringLiteral(" data SOURCE = \"/x;y.mdb\" ; JET OLEDB:DATABASE PASSWORD= p;w ;mode=Read;;junk"));
    EXPECT_EQ(other.dataSource, QStringLiteral("/x;y.mdb"));
    EXPECT_EQ(other.password, QStringLiteral("p"));
    EXPECT_TRUE(other.readOnly());
    EXPECT_THROW(db::parseConnectionString(QStringLiteral("Provider=SQLOLEDB;Data Source=x")), EDatabaseError);
}

class ConnectionFiles : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Opening fails with a Polish message containing `expected`, the file keeps
    // every byte and nothing is left beside it (a log or shared-memory file left by a
    // failed open would keep the file unusable later).
    void expectRefused(const QString &file, const QString &pw, const QString &expected)
    {
        const std::string filesBefore = QDir(dir.path()).entryList(QDir::Files, QDir::Name).join(u' ').toStdString();
        const QByteArray before = fileBytes(file);
        TADOConnection c;
        c.SetConnectionString(connectionString(file, pw));
        try {
            c.Open();
            ADD_FAILURE() << "opened " << file.toStdString();
        } catch (const EDatabaseError &e) {
            EXPECT_TRUE(e.message().contains(expected)) << e.message().toStdString();
        }
        EXPECT_FALSE(c.Connected());
        EXPECT_EQ(fileBytes(file), before);
        EXPECT_TRUE(QFile::exists(file));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name).join(u' ').toStdString(), filesBefore);
    }

    QString path(const char *name) { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
};

TEST_F(ConnectionFiles, CreateThenOpenWithThePasswordOnly)
{
    const QString file = path("baza.mdb");
    TADOConnection::CreateDatabase(file, password);
    EXPECT_THROW(TADOConnection::CreateDatabase(file, password), EDatabaseError); // never overwrites
    {
        TADOConnection c;
        c.SetConnectionString(connectionString(file));
        c.Open();
        EXPECT_TRUE(c.Connected());
        EXPECT_EQ(c.DataSource(), file);
        EXPECT_THROW(c.SetConnectionString(QString()), EDatabaseError);
        c.SetConnected(false);
        EXPECT_FALSE(c.Connected());
    }
    expectRefused(file, QStringLiteral("zlehaslo"), QStringLiteral("Nieprawidłowe hasło"));
    expectRefused(file, QString(), QStringLiteral("Nieprawidłowe hasło"));
}

TEST_F(ConnectionFiles, MissingFileIsNotCreated)
{
    const QString file = path("brak.mdb");
    TADOConnection c;
    c.SetConnectionString(connectionString(file));
    try {
        c.Open();
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("nie istnieje"))) << e.message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(ConnectionFiles, ForeignTextEmptyAndDamagedFilesAreRefusedUntouched)
{
    // An SQLite database of another program.
    const QString foreign = path("obca.mdb");
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(foreign.toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_exec(db, "CREATE TABLE t (a); INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    expectRefused(foreign, password, QStringLiteral("nie jest bazą danych programu"));

    const QString text = path("tekst.mdb");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("To jest zwykły plik tekstowy, nie baza danych.\n");
    }
    expectRefused(text, password, QStringLiteral("nie jest bazą danych programu"));

    const QString empty = path("pusta.mdb");
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    expectRefused(empty, password, QStringLiteral("nie jest bazą danych programu"));

    // A database of ours with many rows, then truncated, then with a page overwritten.
    const QString good = path("dobra.mdb");
    TADOConnection::CreateDatabase(good, password);
    {
        TADOConnection c;
        c.SetConnectionString(connectionString(good));
        c.Open();
        c.Execute(QStringLiteral("CREATE TABLE t (id COUNTER PRIMARY KEY, s TEXT(255))"));
        for (int i = 0; i < 300; ++i)
            c.Execute(QStringLiteral("INSERT INTO t (s) VALUES (\"%1\")").arg(QString(200, QLatin1Char('x'))));
    }
    const QByteArray original = fileBytes(good);
    ASSERT_GT(original.size(), 8 * 4096);

    const QString truncated = path("obcieta.mdb");
    {
        QFile f(truncated);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(original.left(original.size() / 2));
    }
    expectRefused(truncated, password, QStringLiteral("uszkodzony"));

    const QString cutOdd = path("niepelna.mdb");
    {
        QFile f(cutOdd);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(original.left(original.size() - 100));
    }
    expectRefused(cutOdd, password, QStringLiteral("uszkodzony"));

    const QString corrupt = path("zepsuta.mdb");
    {
        QByteArray bytes = original;
        // Scramble the page where the schema's and tables' b-tree roots live.
        for (int i = 4096; i < 3 * 4096; ++i)
            bytes[i] = char((i * 7919) & 0xff);
        QFile f(corrupt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    expectRefused(corrupt, password, QStringLiteral("uszkodzony"));
}

// A file the user may not write: refused with its name, nothing made beside it, so
// that once it is made writable it opens at once. Root may write any file, so as
// root the open is tried in a child process that has given up root.
TEST_F(ConnectionFiles, ReadOnlyFileIsRefusedByNameAndOpensOnceWritable)
{
    const QString file = path("tylko-odczyt.mdb");
    TADOConnection::CreateDatabase(file, password);
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777)));
    if (geteuid() != 0) {
        expectRefused(file, password, QStringLiteral("tylko do odczytu"));
        try {
            TADOConnection c;
            c.SetConnectionString(connectionString(file));
            c.Open();
            ADD_FAILURE() << "opened";
        } catch (const EDatabaseError &e) {
            EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(file))) << e.message().toStdString();
        }
    } else {
        const std::string filesBefore = QDir(dir.path()).entryList(QDir::Files, QDir::Name).join(u' ').toStdString();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // 0: refused by name; 1: opened; 2: refused otherwise; 3: could not drop root.
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(3);
            try {
                TADOConnection c;
                c.SetConnectionString(connectionString(file));
                c.Open();
                _exit(1);
            } catch (const EDatabaseError &e) {
                _exit(e.message().contains(QStringLiteral("tylko do odczytu"))
                            && e.message().contains(QDir::toNativeSeparators(file))
                        ? 0
                        : 2);
            }
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 3)
            GTEST_SKIP() << "cannot give up root here";
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name).join(u' ').toStdString(), filesBefore);
    }
    ASSERT_TRUE(QFile::setPermissions(
        file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    TADOConnection c;
    c.SetConnectionString(connectionString(file));
    c.Open();
    EXPECT_TRUE(c.Connected());
    c.Execute(QStringLiteral("CREATE TABLE t (a INTEGER)"));
}

// A crash while the log was being folded into a growing file: the file's first page
// is new and counts pages that are still only in the log. The log holds everything,
// so the database opens whole.
TEST_F(ConnectionFiles, CrashWhileTheLogIsFoldedBackOpensFromTheLog)
{
    const QString file = path("baza.mdb");
    TADOConnection::CreateDatabase(file, password);
    {
        TADOConnection c;
        c.SetConnectionString(connectionString(file));
        c.Open();
        c.Execute(QStringLiteral("CREATE TABLE t (id COUNTER PRIMARY KEY, s TEXT(255))"));
    }
    const QString copy = path("kopia.mdb");
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_exec(db, "PRAGMA wal_autocheckpoint = 0", nullptr, nullptr, nullptr);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(
            sqlite3_exec(db, "INSERT INTO t (s) VALUES (printf('%.200c', 'x'))", nullptr, nullptr, nullptr), SQLITE_OK);
    // The file and its log as a crash leaves them: the log complete, of the file only
    // the first page written back.
    QByteArray main = fileBytes(file);
    const QByteArray log = fileBytes(file + QStringLiteral("-wal"));
    sqlite3_close(db);
    const int pageSize = 4096;
    ASSERT_GT(log.size(), 32 + 10 * (24 + pageSize));
    for (qsizetype frame = 32; frame + 24 + pageSize <= log.size(); frame += 24 + pageSize)
        if (log.mid(frame, 4) == QByteArray("\0\0\0\1", 4))
            main.replace(0, pageSize, log.mid(frame + 24, pageSize));
    for (const auto &[name, bytes] : {std::pair {copy, main}, std::pair {copy + QStringLiteral("-wal"), log}}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    TADOConnection c;
    c.SetConnectionString(connectionString(copy));
    ASSERT_NO_THROW(c.Open());
    TADOQuery q(&c);
    q.SQL().Add(QStringLiteral("SELECT count(*) FROM t"));
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 100);
}

TEST_F(ConnectionFiles, ClosingTheConnectionClosesItsQueries)
{
    const QString file = path("baza.mdb");
    TADOConnection::CreateDatabase(file, password);
    TADOConnection c;
    c.SetConnectionString(connectionString(file));
    TADOQuery q(&c);
    q.SQL().Add(QStringLiteral("Select 1;"));
    q.Open(); // connects on its own
    EXPECT_TRUE(c.Connected());
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
    c.SetConnected(false);
    EXPECT_FALSE(q.Active());
    EXPECT_THROW(c.Execute(QStringLiteral("Select 1;")), EDatabaseError);
}
