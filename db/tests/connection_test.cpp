#include "dbtestutil.h"

#include "db/connectionstring.h"
#include "db/error.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <chrono>
#include <optional>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

using namespace dbtest;
using namespace Qt::StringLiterals;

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

// The message of opening `file` for writing, as a user who is not root (root may
// write anywhere): as root, the open is tried in a child process that has given up
// root. Empty when the file opened; nullopt when root could not be given up.
std::optional<QString> refusalAsOrdinaryUser(const QString &file)
{
    const auto message = [&]() -> QString {
        try {
            TADOConnection c;
            c.SetConnectionString(connectionString(file));
            c.Open();
            return {};
        } catch (const EDatabaseError &e) {
            return e.message();
        }
    };
    if (geteuid() != 0)
        return message();
    int fds[2];
    if (pipe(fds) != 0)
        return QStringLiteral("pipe");
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(3);
        const QByteArray text = message().toUtf8();
        const bool written = write(fds[1], text.constData(), size_t(text.size())) == text.size();
        _exit(written ? 0 : 2);
    }
    close(fds[1]);
    QByteArray text;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
        return std::nullopt;
    return QString::fromUtf8(text);
}

// A file that may be written, in a folder that may not: SQLite could not make its log
// beside the file. The refusal names the file and says that the folder must be writable.
TEST_F(ConnectionFiles, WritableFileInAReadOnlyFolderIsRefusedNamingFileAndFolder)
{
    const QString folder = path("tylko-odczyt");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("tylko-odczyt")));
    const QString file = folder + QStringLiteral("/baza.mdb");
    TADOConnection::CreateDatabase(file, password);
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::Permissions(0x6666)));
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::Permissions(0x5555)));
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777)));
    const QByteArray before = fileBytes(file);
    const std::optional<QString> message = refusalAsOrdinaryUser(file);
    if (!message)
        GTEST_SKIP() << "cannot give up root here";
    for (const QString &expected : {QDir::toNativeSeparators(file), u"folder"_s, u"musi pozwalać na zapis"_s})
        EXPECT_TRUE(message->contains(expected)) << message->toStdString();
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).join(u' ').toStdString(), "baza.mdb");

    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::Permissions(0x7777)));
    EXPECT_EQ(refusalAsOrdinaryUser(file).value_or(u"?"_s).toStdString(), "");
}

// A link opens as the file it leads to: the folder that must be writable is the one
// of that file, where SQLite makes its log.
TEST_F(ConnectionFiles, ThroughALinkTheFolderOfTheLinkedFileCounts)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("zapis")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("odczyt")));
    const QString writable = path("zapis"), readOnly = path("odczyt");
    const struct
    {
        QString file, link;
        bool opens;
    } cases[] = {
        {readOnly + QStringLiteral("/baza.mdb"), writable + QStringLiteral("/do-odczytu.mdb"), false},
        {writable + QStringLiteral("/baza.mdb"), readOnly + QStringLiteral("/do-zapisu.mdb"), true},
    };
    for (const auto &c : cases) {
        TADOConnection::CreateDatabase(c.file, password);
        ASSERT_TRUE(QFile::setPermissions(c.file, QFileDevice::Permissions(0x6666)));
        ASSERT_TRUE(QFile::link(c.file, c.link));
    }
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::Permissions(0x5555)));
    ASSERT_TRUE(QFile::setPermissions(writable, QFileDevice::Permissions(0x7777)));
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777)));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        const std::optional<QString> message = refusalAsOrdinaryUser(c.link);
        if (!message)
            GTEST_SKIP() << "cannot give up root here";
        if (c.opens) {
            EXPECT_EQ(message->toStdString(), "");
        } else {
            EXPECT_TRUE(message->contains(u"„"_s + QDir::toNativeSeparators(readOnly) + u"”"_s))
                << message->toStdString();
            EXPECT_TRUE(message->contains(u"musi pozwalać na zapis"_s)) << message->toStdString();
        }
    }
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::Permissions(0x7777)));
}

// Writers post labels, each through connections it opens and closes again (so that
// the log and shared-memory files come and go), while other processes keep failing
// to open the same file. A failed open must leave the files the writers use alone:
// every label a writer saw stored is there afterwards, in an undamaged file.
TEST_F(ConnectionFiles, FailedOpensBesideWritersLoseNoLabel)
{
    const QString file = path("wspolna.mdb");
    {
        TADOConnection c;
        testdb::createAndConnect(c, file, {labelTable});
    }
    const QString damagedHeader = path("zly-naglowek.mdb");
    {
        QByteArray bytes = fileBytes(file);
        bytes[16] = 3; // a page size that is no power of two
        QFile f(damagedHeader);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString readOnlyView = connectionString(file, QStringLiteral("zlehaslo"));
    readOnlyView.replace(QStringLiteral("Mode=ReadWrite"), QStringLiteral("Mode=Read"));
    const struct
    {
        const char *name;
        QString connection;
    } openers[] = {
        {"wrong password", connectionString(file, QStringLiteral("zlehaslo"))},
        {"read-only view, wrong password", readOnlyView},
        {"damaged header", connectionString(damagedHeader)},
    };
    const int writers = 3;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    const auto running = [&] { return std::chrono::steady_clock::now() < deadline; };

    // Each child reports into a file of its own: "+<label number>" for a label stored,
    // "!<what>" for anything unexpected.
    const auto report = [&](int child) { return path("raport-%1.txt").arg(child); };
    std::vector<pid_t> children;
    for (int child = 0; child < writers + int(std::size(openers)); ++child) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid > 0) {
            children.push_back(pid);
            continue;
        }
        QFile out(report(child));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            _exit(2);
        const auto say = [&](const QString &line) { out.write((line + u'\n').toUtf8()); };
        if (child < writers) {
            for (int n = 0; running(); ++n) {
                const QString number = QStringLiteral("%1/%2").arg(child).arg(n);
                try {
                    TADOConnection c;
                    c.SetConnectionString(connectionString(file));
                    TADOQuery q(&c);
                    q.SQL().Add(QStringLiteral("SELECT * FROM plombinki WHERE 0"));
                    q.Open();
                    q.Append();
                    q.FieldByName(QStringLiteral("string1")).SetAsString(number);
                    q.Post();
                    say(u'+' + number);
                } catch (const EDatabaseError &e) {
                    say(u'!' + number + u' ' + e.message());
                }
            }
        } else {
            const auto &opener = openers[child - writers];
            while (running()) {
                try {
                    TADOConnection c;
                    c.SetConnectionString(opener.connection);
                    c.Open();
                    say(u"!opened: "_s + QString::fromLatin1(opener.name));
                } catch (const EDatabaseError &) { }
            }
        }
        _exit(0);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    QStringList stored;
    TADOConnection c;
    c.SetConnectionString(connectionString(file));
    c.Open();
    {
        TADOQuery q(&c);
        q.SQL().Add(QStringLiteral("SELECT string1 FROM plombinki WHERE 1"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            stored.append(q.Fields(0).AsString());
        TADOQuery check(&c);
        check.SQL().Add(QStringLiteral("PRAGMA integrity_check"));
        check.Open();
        EXPECT_EQ(check.Fields(0).AsString(), u"ok"_s);
    }
    const QSet<QString> inFile(stored.begin(), stored.end());
    int acknowledged = 0;
    QStringList lost;
    for (int child = 0; child < writers + int(std::size(openers)); ++child)
        for (const QByteArray &line : fileBytes(report(child)).split('\n')) {
            const QString text = QString::fromUtf8(line);
            if (text.startsWith(u'+')) {
                ++acknowledged;
                if (!inFile.contains(text.mid(1)))
                    lost.append(text.mid(1));
            } else if (!text.isEmpty()) {
                ADD_FAILURE() << text.toStdString();
            }
        }
    EXPECT_GT(acknowledged, 0);
    EXPECT_TRUE(lost.isEmpty()) << lost.size() << " of " << acknowledged << " labels lost, e.g. "
                                << lost.first().toStdString();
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
