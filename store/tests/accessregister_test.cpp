// The label store on the protocol program's Access file: the register beside it,
// copies of the protocol tables, labels that come over once, and every way a read or
// the register can fail. The Access files are written by the test Jet 4 writer.

#include "storefixture.h"

#include "access/accessfile.h"
#include "db/error.h"
#include "store/accessregister.h"
#include "store/labelcolumns.h"
#include "store/numbering.h"
#include "store/protocolpersons.h"
#include "testsupport/protocoldb.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QThread>

#include <csignal>
#include <functional>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Every file under a folder with its bytes' hash: what "no file changed" compares.
QMap<QString, QByteArray> folderState(const QString &folder)
{
    QMap<QString, QByteArray> state;
    // Hidden files and subfolders are included, so a lock file or a register made anywhere under
    // the folder counts as a change.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile f(file);
        // The open's result is not checked, so a file that cannot be read is recorded with the
        // hash of no bytes.
        f.open(QIODevice::ReadOnly);
        state.insert(file, QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1));
    }
    return state;
}

// Sets an environment variable for the lifetime of the object. The destructor restores the earlier
// value, or unsets the variable when it had none.
class ScopedEnv
{
public:
    // m_had is read separately because qgetenv gives an empty array both for an unset variable and
    // for one set to empty text.
    ScopedEnv(const char *name, const QByteArray &value) : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
    QByteArray m_old;
    bool m_had;
};

class AccessStoreTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        ASSERT_TRUE(dataHome.isValid());
        // XDG_DATA_HOME points into the test's temporary folder, so a register made in the data
        // folder lands there and not in the user's real data folder.
        m_dataHome = std::make_unique<ScopedEnv>("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    }

    // Keeps the generated tables in database, so the tests can compare the store's rows with what
    // was actually written.
    QString access(const protocoldb::Options &options, const QString &name = u"TARVEX.mdb"_s)
    {
        database = protocoldb::write(path(name), options);
        return path(name);
    }

    // The Access file written and made the store's data file.
    QString useAccess(const protocoldb::Options &options, const QString &name = u"TARVEX.mdb"_s)
    {
        const QString file = access(options, name);
        settings.DataFile = toAnsi(file);
        return file;
    }

    // Throws std::out_of_range for a table the generator did not write, which fails the test at
    // that point.
    const jet::Table &generated(const QString &name) const
    {
        for (const jet::Table &table : database.tables)
            if (table.name == name)
                return table;
        throw std::out_of_range("no such table");
    }

    QTemporaryDir dataHome;
    jet::Database database;

private:
    std::unique_ptr<ScopedEnv> m_dataHome;
};

// A value of any kind other than text reads as empty text.
QString jetText(const jet::Value &value) { return std::holds_alternative<QString>(value) ? std::get<QString>(value) : QString(); }

// Compares a stored field with a generated value by its kind: null, integer, double or text. Dates
// are stored as doubles and must match exactly. An empty text must come back as empty, not as
// null.
void expectSameValue(TField &field, const jet::Value &value, const char *what)
{
    SCOPED_TRACE(what);
    SCOPED_TRACE(qPrintable(field.FieldName()));
    if (jet::isNull(value)) {
        EXPECT_TRUE(field.IsNull());
    } else if (const auto *number = std::get_if<std::int64_t>(&value)) {
        EXPECT_EQ(field.AsVariant().toLongLong(), *number);
    } else if (const auto *real = std::get_if<double>(&value)) {
        EXPECT_EQ(field.AsDateTime(), *real) << "the stored number, exactly";
    } else {
        EXPECT_FALSE(field.IsNull()) << "an empty text is not null";
        EXPECT_EQ(field.AsString(), jetText(value));
    }
}

TEST_F(AccessStoreTest, FirstConnectionMakesTheRegisterBesideWithLabelsAndProtocols)
{
    protocoldb::Options options;
    options.protocols = 60;
    options.labels = 9;
    const QString file = useAccess(options);
    // The file's bytes are taken before connecting, so the last check can prove that the
    // connection wrote nothing into the Access file.
    QFile original(file);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();

    TDataProt data(settings);
    ASSERT_TRUE(data.ADOConnection.Connected());
    EXPECT_EQ(data.AccessFile(), file);
    // The register is made beside the Access file: for TARVEX.mdb it is TARVEX.plombinki.mdb.
    EXPECT_EQ(data.RegisterFile(), path(u"TARVEX.plombinki.mdb"_s));
    const std::vector<TStoreNotice> notices = data.TakeNotices();
    // One notice that is not a problem: it reports the nine labels copied and names the Access
    // file.
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.front().text.contains(u"Liczba przeniesionych plombinek: 9."_s)) << qPrintable(notices.front().text);
    EXPECT_TRUE(notices.front().text.contains(u"TARVEX.mdb"_s));
    EXPECT_FALSE(notices.front().problem);

    // Every label, with its id, every column, dates exactly and the sort key as the
    // store computes it.
    const jet::Table &labels = generated(u"plombinki"_s);
    ASSERT_EQ(data.ControlQuery.RecordCount(), int(labels.rows.size()));
    for (std::size_t r = 0; r < labels.rows.size(); ++r) {
        const auto id = std::get<std::int64_t>(labels.value(r, u"id"_s));
        // Labels are found by id because the register lists them in its sort order, not in the
        // file's order.
        ASSERT_TRUE(data.ControlQuery.Locate(u"id"_s, QVariant(qint64(id)), {}));
        // The sort key is not in the Access file. It is checked separately against LabelSortKey,
        // with a null date counting as 0.0.
        for (const QString &column : TDataProt::LabelColumns())
            if (column != labelcolumn::sortKey)
                expectSameValue(data.ControlQuery.FieldByName(column), labels.value(r, column), "label");
        const jet::Value &date = labels.value(r, QString(labelcolumn::printDate));
        EXPECT_EQ(data.ControlQuery.FieldByName(labelcolumn::sortKey).AsVariant().toLongLong(),
            LabelSortKey(jet::isNull(date) ? 0.0 : std::get<double>(date), toAnsi(jetText(labels.value(r, u"string1"_s)))));
    }

    // The protocols as the picker lists them: every row and column as written.
    const jet::Table &prot = generated(u"prot"_s);
    ASSERT_EQ(data.ProtQuery.RecordCount(), int(prot.rows.size()));
    data.ProtQuery.First();
    // The picker lists protocols in the file's row order, so rows and columns are compared
    // position by position.
    for (std::size_t r = 0; r < prot.rows.size(); ++r, data.ProtQuery.Next())
        for (std::size_t c = 0; c < prot.columns.size(); ++c)
            expectSameValue(data.ProtQuery.FieldByName(prot.columns[c].name), prot.rows[r][c], "protocol");

    // The persons of a protocol through the copies of users and p_users.
    const jet::Table &links = generated(u"p_users"_s);
    const jet::Table &users = generated(u"users"_s);
    const auto firstLink = links.rows.front();
    const qint64 protocolId = std::get<std::int64_t>(firstLink[std::size_t(links.columnIndex(u"p_id"_s))]);
    const qint64 userId = std::get<std::int64_t>(firstLink[std::size_t(links.columnIndex(u"user_id"_s))]);
    // users.value(userId - 1) treats the generated user ids as 1-based row positions.
    EXPECT_TRUE(ProtocolPersonLastNames(data.ADOConnection, protocolId)
                    .contains(jetText(users.value(std::size_t(userId - 1), u"lastname"_s))));

    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), bytes) << "the Access file is never written";
}

TEST_F(AccessStoreTest, LabelsComeOverOnceAndTheVersionRowLivesInTheRegister)
{
    protocoldb::Options options;
    options.labels = 4;
    useAccess(options);
    {
        TDataProt data(settings);
        ASSERT_EQ(data.ControlQuery.RecordCount(), 4);
        // A label deleted in the register must not be copied again by the next connection.
        data.ADOConnection.Execute(u"DELETE FROM plombinki WHERE id = 2"_s);
        // The first connection writes schema version 100. The second connection, at 662, finds the
        // row and writes 101.
        EXPECT_EQ(column(data.ADOConnection, u"SELECT param_int FROM settings WHERE param_name = 'plombinki_ver'"_s),
            QVariantList{100});
    }
    TDataProt again(settings);
    EXPECT_EQ(again.ControlQuery.RecordCount(), 3) << "a deleted label never comes back";
    // The second connection copies no labels, so it has nothing to report.
    EXPECT_TRUE(again.TakeNotices().empty());
    EXPECT_EQ(column(again.ADOConnection, u"SELECT param_int FROM settings WHERE param_name = 'plombinki_ver'"_s),
        QVariantList{101});
}

TEST_F(AccessStoreTest, ALabelTableOfAnotherLayoutIsNamedAndLeftBehind)
{
    // A column of the label table that is not there, or of another kind: the id and
    // the dates are numbers the register's arithmetic takes as they are, and a number
    // of another kind (a double column holding 1e300) is none it can take.
    struct Case
    {
        const char *what;
        std::function<void(jet::Table &)> change;
    };
    // Returns a change that gives one column a new type and puts the same value into every row of
    // it.
    auto retype = [](const QString &name, jet::ColumnType type, jet::Value value) {
        return [=](jet::Table &table) {
            for (std::size_t c = 0; c < table.columns.size(); ++c)
                if (table.columns[c].name == name) {
                    table.columns[c] = {name, type};
                    for (jet::Row &row : table.rows)
                        row[c] = value;
                }
        };
    };
    const Case cases[] = {
        {"without its last column",
            [](jet::Table &table) {
                table.columns.pop_back();
                for (jet::Row &row : table.rows)
                    row.pop_back();
            }},
        {"a date column of doubles", retype(QString(labelcolumn::printDate), jet::ColumnType::Double, 1e300)},
        {"an id column of doubles", retype(QString(labelcolumn::id), jet::ColumnType::Double, 1e300)},
        {"a date column of texts", retype(QString(labelcolumn::nextDate), jet::ColumnType::Text, u"jutro"_s)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        protocoldb::Options options;
        options.labels = 2;
        jet::Database made = protocoldb::make(options);
        for (jet::Table &table : made.tables)
            if (table.name == u"plombinki"_s)
                c.change(table);
        const QString file = path(u"TARVEX.mdb"_s);
        // Each case reuses the file name, so the previous case's file is removed before writing.
        QFile::remove(file);
        jet::write(file, made);
        settings.DataFile = toAnsi(file);
        TDataProt data(settings);
        // A label table of another layout is not copied, but the connection still opens with one
        // notice that names the file.
        EXPECT_EQ(data.ControlQuery.RecordCount(), 0);
        const std::vector<TStoreNotice> notices = data.TakeNotices();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_TRUE(notices.front().text.contains(u"nie przeniesiono"_s)) << qPrintable(notices.front().text);
        EXPECT_TRUE(notices.front().text.contains(file)) << qPrintable(notices.front().text);
        const QString registerFile = data.RegisterFile();
        // The connection is closed and its register removed, so the next case starts with no
        // register and tries the copy again.
        data.ADOConnection.Close();
        QFile::remove(registerFile);
    }
}

TEST_F(AccessStoreTest, ProtocolsAreCopiedAgainOnlyWhenTheFileChanged)
{
    protocoldb::Options options;
    options.protocols = 20;
    const QString file = useAccess(options);
    TDataProt data(settings);
    ASSERT_EQ(data.ProtQuery.RecordCount(), 20);
    EXPECT_TRUE(data.TakeNotices().empty()) << "a file without labels: nothing came over, nothing to say";

    // Unchanged: the copies are left as they are (a row taken out of one stays out,
    // which shows that nothing was copied).
    data.ADOConnection.Execute(u"DELETE FROM customers WHERE id = 1"_s);
    data.RefreshProtocols();
    // The expected count is the generated customers minus the deleted row.
    const QVariantList tamperedCustomers{qint64(generated(u"customers"_s).rows.size() - 1)};
    EXPECT_EQ(column(data.ADOConnection, u"SELECT count(*) FROM customers"_s), tamperedCustomers);

    // The protocol program adds a protocol: the picker's refresh shows it. Only the
    // tables that changed are copied again, a protocol added at the end by adding
    // it to the copy; the copy of customers, which did not change, stays as it was.
    options.protocols = 21;
    // Rewrites the Access file with 21 protocols. This also replaces database, which generated()
    // reads afterwards.
    access(options);
    data.RefreshProtocols();
    EXPECT_TRUE(data.TakeNotices().empty());
    EXPECT_EQ(data.ProtQuery.RecordCount(), 21);
    // customers still lacks the deleted row, which proves only the changed prot table was copied
    // again.
    EXPECT_EQ(column(data.ADOConnection, u"SELECT count(*) FROM customers"_s), tamperedCustomers);
    const jet::Table &prot = generated(u"prot"_s);
    data.ProtQuery.First();
    for (std::size_t r = 0; r < prot.rows.size(); ++r, data.ProtQuery.Next())
        for (std::size_t c = 0; c < prot.columns.size(); ++c)
            expectSameValue(data.ProtQuery.FieldByName(prot.columns[c].name), prot.rows[r][c], "protocol");

    // A protocol deleted in the middle: the copy is made anew.
    options.omitTables.clear();
    jet::Database fewer = protocoldb::make(options);
    for (jet::Table &table : fewer.tables)
        if (table.name == u"prot"_s)
            table.rows.erase(table.rows.begin() + 5);
    jet::write(file, fewer);
    data.RefreshProtocols();
    EXPECT_EQ(data.ProtQuery.RecordCount(), 20);
    EXPECT_EQ(column(data.ADOConnection, u"SELECT count(*) FROM prot WHERE id = 6"_s), QVariantList{0});
    data.ProtQuery.Last();
    // generated() still holds the 21-row table, so its index 20 is the last protocol and must also
    // be the picker's last row.
    EXPECT_EQ(data.ProtQuery.FieldByName(u"number"_s).AsString(), jetText(generated(u"prot"_s).value(20, u"number"_s)));
}

TEST_F(AccessStoreTest, AFailedCopyKeepsTheEarlierOneAndSaysSo)
{
    protocoldb::Options options;
    options.protocols = 12;
    const QString file = useAccess(options);
    TDataProt data(settings);
    ASSERT_EQ(data.ProtQuery.RecordCount(), 12);

    struct Case
    {
        const char *what;
        std::function<void()> damage;
        const char *says;
    };
    // The cases run in order on one store and their damage accumulates. The earlier copy of 12
    // protocols must survive every one of them.
    const Case cases[] = {
        {"the reader crashes",
            [&] {
                options.protocols += 1;
                access(options);
                qputenv("PLOMBINKI_TEST_READER_FAULT", "crash");
            },
            "awarią"},
        {"the reader crashes after some rows came",
            [&] {
                options.protocols += 1;
                access(options);
                qputenv("PLOMBINKI_TEST_READER_FAULT", "crash-after-rows");
            },
            "awarią"},
        {"the reader hangs",
            [&] {
                qputenv("PLOMBINKI_TEST_READER_FAULT", "hang");
                // A 700 ms limit ends the hang quickly.
                qputenv("PLOMBINKI_TEST_READER_TIMEOUT_MS", "700");
            },
            "trwał dłużej"},
        {"the file is cut short",
            [&] {
                QFile cut(file);
                // Cuts the file to three 4096-byte pages.
                ASSERT_TRUE(cut.resize(4096 * 3));
            },
            "TARVEX.mdb"},
        {"the file vanished", [&] { ASSERT_TRUE(QFile::remove(file)); }, "pliku nie ma"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.damage();
        // The snapshot is taken after the damage, so it checks that the failed refresh itself
        // changed nothing in the folder, the register included.
        const auto before = folderState(dir.path());
        data.RefreshProtocols();
        // The faults were set with qputenv and not ScopedEnv, so they are cleared here before the
        // next case.
        qunsetenv("PLOMBINKI_TEST_READER_FAULT");
        qunsetenv("PLOMBINKI_TEST_READER_TIMEOUT_MS");
        const std::vector<TStoreNotice> notices = data.TakeNotices();
        ASSERT_EQ(notices.size(), 1);
        EXPECT_TRUE(notices.front().text.contains(QString::fromUtf8(c.says))) << qPrintable(notices.front().text);
        EXPECT_TRUE(notices.front().text.contains(u"TARVEX.mdb"_s)) << qPrintable(notices.front().text);
        EXPECT_TRUE(notices.front().text.contains(u"wcześniejszej kopii"_s)) << qPrintable(notices.front().text);
        EXPECT_TRUE(notices.front().problem);
        EXPECT_EQ(data.ProtQuery.RecordCount(), 12) << "the earlier copy stays";
        EXPECT_EQ(column(data.ADOConnection, u"SELECT count(*) FROM prot"_s), QVariantList{12});
        EXPECT_EQ(folderState(dir.path()), before) << "no file changed";
    }
}

// The reader processes this process started (the program's children).
std::vector<pid_t> readerChildren()
{
    std::vector<pid_t> readers;
    QFile children(u"/proc/%1/task/%1/children"_s.arg(::getpid()));
    // With no readable /proc the list is empty.
    if (!children.open(QIODevice::ReadOnly))
        return readers;
    for (const QByteArray &pid : children.readAll().split(' ')) {
        QFile name(u"/proc/%1/comm"_s.arg(QString::fromLatin1(pid.trimmed())));
        if (!pid.trimmed().isEmpty() && name.open(QIODevice::ReadOnly) && name.readAll().startsWith("plombinki-acces"))
            readers.push_back(pid_t(pid.trimmed().toInt()));
    }
    return readers;
}

TEST_F(AccessStoreTest, AnotherProgramStoresLabelsInTheRegisterWhileTheFileIsRead)
{
    protocoldb::Options options;
    options.protocols = 12;
    useAccess(options);
    TDataProt data(settings);
    ASSERT_EQ(data.ProtQuery.RecordCount(), 12);
    // The protocol program adds a protocol; reading the file, the reader hands over the
    // new row and then stalls, as on a damaged file, until it is stopped.
    options.protocols += 1;
    access(options);
    // With a 60-second limit the refresh ends only when the other thread kills the reader.
    const ScopedEnv fault("PLOMBINKI_TEST_READER_FAULT", "hang-after-rows");
    const ScopedEnv limit("PLOMBINKI_TEST_READER_TIMEOUT_MS", "60000");
    const QString registerFile = data.RegisterFile();
    QString stored = u"nie zapisano"_s;
    // The other thread waits up to about ten seconds (1000 × 10 ms) for a reader to appear.
    std::thread other([&] {
        for (int wait = 0; wait < 1000 && readerChildren().empty(); ++wait)
            QThread::msleep(10);
        QThread::msleep(500); // the reader's first rows have reached the register's side
        try {
            TADOConnection connection;
            connection.SetConnectionString(TDataProt::ConnectionStringFor(registerFile));
            connection.Open();
            // Another connection writes a label while the copy is in progress, and the write must
            // succeed.
            connection.Execute(u"INSERT INTO plombinki (string1) VALUES ('99/2026')"_s);
            stored.clear();
        } catch (const Exception &error) {
            stored = error.message();
        }
        // Killing the readers makes the refresh fail, so it returns without waiting for the
        // 60-second limit.
        for (const pid_t reader : readerChildren())
            ::kill(reader, SIGKILL);
    });
    data.RefreshProtocols();
    other.join();
    EXPECT_TRUE(stored.isEmpty()) << qPrintable(stored);
    const std::vector<TStoreNotice> notices = data.TakeNotices();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.front().text.contains(u"wcześniejszej kopii"_s)) << qPrintable(notices.front().text);
    // The partial copy is gone and prot still holds 12 rows, while the label written meanwhile
    // stays.
    EXPECT_EQ(column(data.ADOConnection, u"SELECT count(*) FROM prot"_s), QVariantList{12});
    EXPECT_EQ(column(data.ADOConnection, u"SELECT count(*) FROM plombinki WHERE string1 = '99/2026'"_s),
        QVariantList{1});
}

TEST_F(AccessStoreTest, MissingProtocolTablesFailAtTheirStep)
{
    struct Case
    {
        const char *omit;
        bool connects; // users and p_users are needed only by the picker's copy
        bool protocolsOpen;
    };
    // prot, customers and objects are needed to open the queries. users and p_users are read only
    // by ProtocolPersonLastNames.
    const Case cases[] = {
        {"prot", false, false},
        {"customers", false, true},
        {"objects", false, true},
        {"users", true, true},
        {"p_users", true, true},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.omit);
        protocoldb::Options options;
        options.omitTables = QStringList{QString::fromLatin1(c.omit)};
        // Each case gets its own file name, so no register from an earlier case is found.
        const QString file = useAccess(options, u"baza%1.mdb"_s.arg(++n));
        if (c.connects) {
            TDataProt data(settings);
            EXPECT_TRUE(data.ProtQuery.Active());
            // Without users or p_users the store connects, but the persons query fails with a
            // database error.
            EXPECT_THROW(ProtocolPersonLastNames(data.ADOConnection, 1), EDatabaseError);
            continue;
        }
        try {
            TDataProt data(settings);
            ADD_FAILURE() << "connected without " << c.omit;
        } catch (const EDatabaseError &error) {
            // The message names the missing table in Polish quotation marks and gives the full
            // path of the file.
            EXPECT_TRUE(error.message().contains(u"„%1”"_s.arg(QString::fromLatin1(c.omit)))) << qPrintable(error.message());
            EXPECT_TRUE(error.message().contains(file)) << qPrintable(error.message());
        }
        // The steps before the failing one have run: the register is there and the
        // label register opened on it.
        EXPECT_TRUE(QFile::exists(accessregister::besideFile(file)));
    }
}

TEST_F(AccessStoreTest, ARegisterIsMadeInTheDataFolderWhenItCannotBeBeside)
{
    const QString file = useAccess({});
    // Something else under the register's name beside the file.
    ASSERT_TRUE(QDir().mkpath(accessregister::besideFile(file)));
    TDataProt data(settings);
    EXPECT_EQ(data.RegisterFile(), accessregister::dataFolderFile(file));
    // The fallback register is made under XDG_DATA_HOME/plombinki/rejestry, with a name that
    // starts with the Access file's base name.
    EXPECT_TRUE(data.RegisterFile().startsWith(dataHome.path() + u"/plombinki/rejestry/TARVEX-"_s));
    EXPECT_TRUE(data.ProtQuery.Active());
}

TEST_F(AccessStoreTest, AFileThatCannotBeReadOrRegisteredLeavesEverythingAsItWas)
{
    protocoldb::Options options;
    options.labels = 3;
    const QString good = access(options);
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = goodFile.readAll();
    goodFile.close();

    struct Case
    {
        const char *what;
        QByteArray contents;
        bool blockRegister;
        const char *says;
        const char *readerFault = nullptr;
    };
    // Flips bits in one byte every 4133 bytes from offset 4096, that is at 4096, 8229 and so on,
    // leaving the first page intact.
    QByteArray flipped = bytes;
    for (qsizetype i = 4096; i < flipped.size(); i += 4096 + 37)
        flipped[i] = char(flipped[i] ^ 0x5a);
    // Swaps the second and fifth 4096-byte pages.
    QByteArray swapped = bytes;
    swapped.replace(4096, 4096, bytes.mid(4096 * 4, 4096));
    swapped.replace(4096 * 4, 4096, bytes.mid(4096, 4096));
    const Case cases[] = {
        {"truncated", bytes.left(8192), false, "TARVEX.mdb"},
        {"bits flipped", flipped, false, "TARVEX.mdb"},
        {"pages swapped", swapped, false, "TARVEX.mdb"},
        {"no register can be made", bytes, true, "Nie można utworzyć rejestru"},
        // The register was being filled when the reader failed.
        {"the reader crashes after some rows came", bytes, false, "awarią", "crash-after-rows"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QFile write(good);
        ASSERT_TRUE(write.open(QIODevice::WriteOnly | QIODevice::Truncate));
        write.write(c.contents);
        write.close();
        std::unique_ptr<ScopedEnv> blockedData;
        // Blocks both places for a register: a folder where the beside file would go, and a plain
        // file where the data folder's plombinki folder would go.
        if (c.blockRegister) {
            ASSERT_TRUE(QDir().mkpath(accessregister::besideFile(good)));
            QFile plain(dataHome.filePath(u"plombinki"_s));
            ASSERT_TRUE(plain.open(QIODevice::WriteOnly)); // a file where the folder would be
        }
        const auto before = folderState(dir.path());
        const auto dataBefore = folderState(dataHome.path());
        settings.DataFile = toAnsi(good);
        std::unique_ptr<ScopedEnv> fault;
        if (c.readerFault)
            fault = std::make_unique<ScopedEnv>("PLOMBINKI_TEST_READER_FAULT", c.readerFault);
        // Damage that leaves the five tables readable may still connect. In that case the register
        // is removed for the next case and the folder checks are skipped.
        try {
            TDataProt data(settings);
            // Damage that spares the five tables reads: then the register is whole.
            EXPECT_FALSE(c.blockRegister);
            EXPECT_TRUE(data.ProtQuery.Active());
            QFile::remove(data.RegisterFile());
            continue;
        } catch (const Exception &error) {
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.says))) << qPrintable(error.message());
            EXPECT_TRUE(error.message().contains(good)) << qPrintable(error.message());
        }
        // A failed connection leaves no register or other file behind, either beside the Access
        // file or in the data folder.
        EXPECT_EQ(folderState(dir.path()), before) << "no file changed, none made";
        EXPECT_EQ(folderState(dataHome.path()), dataBefore);
        // Undoes the blocking so the later cases can make a register again.
        if (c.blockRegister) {
            QDir(accessregister::besideFile(good)).removeRecursively();
            QFile::remove(dataHome.filePath(u"plombinki"_s));
        }
    }
}

} // namespace

namespace {

TEST_F(AccessStoreTest, FilesOfEitherVersionAndWithAPasswordAreRead)
{
    struct Case
    {
        const char *what;
        jet::Format format;
        const char *password;
        DatabaseFileKind kind;
    };
    // Covers a Jet 4 file with the protocol program's password and an unprotected Access 2007
    // file. Both must be detected as their kind and read.
    const Case cases[] = {
        {"Jet 4 with the protocol program's password", jet::Format::Jet4, "vb5861", DatabaseFileKind::Jet4},
        {"Access 2007", jet::Format::Access2007, "", DatabaseFileKind::Ace},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        protocoldb::Options options;
        options.protocols = 9;
        jet::Database file = protocoldb::make(options);
        file.format = c.format;
        file.password = QString::fromLatin1(c.password);
        const QString name = path(u"wersja%1.mdb"_s.arg(++n));
        jet::write(name, file);
        // The kind is detected from the file's contents, not from its name, since both cases end
        // in .mdb.
        EXPECT_EQ(databaseFileKind(name), c.kind);
        settings.DataFile = toAnsi(name);
        TDataProt data(settings);
        EXPECT_EQ(data.AccessFile(), name);
        EXPECT_EQ(data.ProtQuery.RecordCount(), 9);
    }
}

} // namespace
