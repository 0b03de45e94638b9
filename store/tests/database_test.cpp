/*
 * Tests how the data module TDataProt connects to the database file named in settings.DataFile.
 * They cover which files it refuses, and what state the connection and its queries are left in
 * after success or failure. They also cover how the first connection prepares the schema (version
 * row 100, the label table) and how later ones write 101. Further cases check that a label table
 * with 32-bit keys is widened once, even when many connections start together, and that a stored
 * sort column is checked before it reaches SQL. Judging by the counts the tests expect, sample's
 * first number is the prot rows and its second the label rows.
 */
#include "storefixture.h"

#include "db/error.h"
#include "store/numbering.h"

#include <QDir>

#include <QFile>
#include <sqlite3.h>

#include <cstdio>

namespace {

using ConnectTest = StoreFixture;

// Three paths are tried: an empty one, one that names no file, and one that names a directory. For
// each, construction must not throw and must leave the connection and all three queries closed.
// The check on missing.mdb after every round shows that the attempt never creates the file.
TEST_F(ConnectTest, NoDatabaseFileLeavesEverythingClosed)
{
    // A directory carrying an .mdb name covers a path that exists but is not a file.
    QDir().mkpath(path(QStringLiteral("folder.mdb")));
    for (const QString &file : {QString(), path(QStringLiteral("missing.mdb")), path(QStringLiteral("folder.mdb"))}) {
        settings.DataFile = toAnsi(file);
        TDataProt data(settings);
        EXPECT_FALSE(data.ADOConnection.Connected()) << qPrintable(file);
        EXPECT_FALSE(data.ControlQuery.Active());
        EXPECT_FALSE(data.ProtQuery.Active());
        EXPECT_FALSE(data.ObjQuery.Active());
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("missing.mdb"))));
    }
}

TEST_F(ConnectTest, FirstConnectionWritesVersion100AndCreatesTheLabelTable)
{
    // With no second count, sample gives seven prot rows and no label rows, which is why the label
    // query below is open but empty.
    settings.DataFile = toAnsi(sample(7));
    settings.GridSortCol = "id";
    TDataProt data(settings);
    ASSERT_TRUE(data.ADOConnection.Connected());
    EXPECT_EQ(data.ADOConnection.ConnectionString(),
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + fromAnsi(settings.DataFile)
            + QStringLiteral(";Mode=ReadWrite;Jet OLEDB:Database Password=vb5861; Persist Security Info=True"));
    EXPECT_TRUE(data.ControlQuery.Active());
    EXPECT_TRUE(data.ControlQuery.IsEmpty());
    // The stored sort column "id" becomes ORDER BY id DESC after a WHERE id>0 filter. The trailing
    // space is part of the expected text, because the comparison is exact.
    EXPECT_EQ(data.ControlQuery.SQL().Text(), QStringLiteral("SELECT * FROM plombinki WHERE id>0 ORDER BY id DESC "));
    EXPECT_TRUE(data.ProtQuery.Active());
    EXPECT_EQ(data.ProtQuery.RecordCount(), 7);
    EXPECT_TRUE(data.ObjQuery.Active());
    // Open to check the tables, without loading every customer-object pairing.
    EXPECT_EQ(data.ObjQuery.RecordCount(), 0);
    // The cross join count proves that customers and objects hold rows. So ObjQuery's zero records
    // come from opening it without fetching pairings, not from empty tables.
    EXPECT_GT(
        column(data.ADOConnection, QStringLiteral("SELECT COUNT(*) FROM customers c, objects o")).value(0).toInt(), 0);
    EXPECT_FALSE(data.ControlPrintQuery.Active());
    EXPECT_TRUE(data.LastNumber.isEmpty());
    // column() returns the first column of every row, so this demands exactly one version row
    // holding 100.
    EXPECT_EQ(
        column(data.ADOConnection, QStringLiteral("SELECT param_int FROM settings WHERE param_name='plombinki_ver'")),
        QVariantList {QVariant(qint64(100))});
    // The label table has the columns of the label record, in order.
    ASSERT_EQ(data.ControlQuery.FieldCount(), TDataProt::LabelColumns().size());
    for (int i = 0; i < data.ControlQuery.FieldCount(); ++i)
        EXPECT_EQ(data.ControlQuery.Fields(i).FieldName(), TDataProt::LabelColumns().at(i));
}

TEST_F(ConnectTest, LaterConnectionsWrite101AndKeepTheLabels)
{
    // Three prot rows and four labels.
    settings.DataFile = toAnsi(sample(3, 4));
    {
        TDataProt first(settings);
        EXPECT_EQ(first.ControlQuery.RecordCount(), 4);
        // Connecting again on an open module returns true and leaves the four labels neither
        // duplicated nor cleared.
        EXPECT_TRUE(first.ConnectDatabase());
        EXPECT_EQ(first.ControlQuery.RecordCount(), 4);
    }
    // The inner scope has destroyed first, so this is a separate, later connection to the same
    // file.
    TDataProt next(settings);
    EXPECT_EQ(next.ControlQuery.RecordCount(), 4);
    EXPECT_EQ(
        column(next.ADOConnection, QStringLiteral("SELECT param_int FROM settings WHERE param_name='plombinki_ver'")),
        QVariantList {QVariant(qint64(101))});
}

// A label table made while the sort key was held in 32 bits, its keys cut down to the
// limit where they did not fit: every label is read as it was, the keys that were
// cut are whole again, the automatic key goes on after the last one ever given, and
// a new label follows the newest number instead of repeating one.
TEST_F(ConnectTest, LabelTableOfThirtyTwoBitKeysIsReadWholeAndTakesWholeKeys)
{
    // This sample has no label table, so the statements below build the old one with control_no as
    // INTEGER.
    const QString file = sample(3);
    // Rows 4 and 5 both hold 2147483647, the 32-bit maximum. Row 9 is inserted and then deleted,
    // so the counter has already handed out 9.
    exec(file,
        {QStringLiteral("CREATE TABLE plombinki ( id COUNTER PRIMARY KEY, control_no INTEGER, print_date DATETIME, "
                        "next_date DATETIME, string1 TEXT(255), string2 TEXT(255), string3 TEXT(255), string4 "
                        "TEXT(255), string5 TEXT(255),  string6 TEXT(255),  string7 TEXT(255),  string8 TEXT(255),  "
                        "string9 TEXT(255),  string10 TEXT(255))"),
            QStringLiteral("INSERT INTO plombinki (id, control_no, print_date, string1, string4, string10) VALUES "
                           "(3, 2023000007, '2023-05-10T00:00:00', 'A-007/2023', 'Łódź', 'zapas')"),
            QStringLiteral("INSERT INTO plombinki (id, control_no, print_date, string1) VALUES "
                           "(4, 2147483647, '2023-05-10T00:00:00', '124483648')"),
            QStringLiteral("INSERT INTO plombinki (id, control_no, print_date, string1) VALUES "
                           "(5, 2147483647, '2023-05-10T00:00:00', '124483649')"),
            QStringLiteral("INSERT INTO plombinki (id, control_no, string1) VALUES (9, 5, 'usunięta')"),
            QStringLiteral("DELETE FROM plombinki WHERE id = 9")});
    // Read straight from the file before connecting, so the check inside compares the non-ASCII
    // text as stored.
    const QVariantList before = column(file, QStringLiteral("SELECT string4 FROM plombinki WHERE id = 3"));

    settings.DataFile = toAnsi(file);
    settings.GridSortCol = "id";
    {
        TDataProt data(settings);
        ASSERT_TRUE(data.ControlQuery.Active());
        EXPECT_EQ(data.ControlQuery.RecordCount(), 3);
        // The two capped keys come back as 2147483648 and 2147483649, in id order, while
        // 2023000007 is unchanged.
        EXPECT_EQ(column(data.ADOConnection, QStringLiteral("SELECT control_no FROM plombinki ORDER BY id")),
            (QVariantList {qint64(2023000007), Q_INT64_C(2147483648), Q_INT64_C(2147483649)}));
        EXPECT_EQ(column(data.ADOConnection, QStringLiteral("SELECT string4 FROM plombinki WHERE id = 3")), before);
        EXPECT_EQ(column(data.ADOConnection, QStringLiteral("SELECT string10 FROM plombinki WHERE id = 3")),
            QVariantList {QStringLiteral("zapas")});
        // After widening, the field reports a 64-bit type.
        EXPECT_EQ(data.ControlQuery.FieldByName(QStringLiteral("control_no")).DataType(), TFieldType::ftLargeint);

        // Append pre-fills string1 with the number after 124483649, the newest one stored.
        data.ControlQuery.Append();
        EXPECT_EQ(data.ControlQuery.FieldByName(QStringLiteral("string1")).AsString(), QStringLiteral("124483650"));
        data.ControlQuery.FieldByName(QStringLiteral("print_date")).SetAsString(QStringLiteral("10.05.2023"));
        data.ControlQuery.Post();
        // The id is 10, not 6, because the counter goes on after the deleted 9.
        EXPECT_EQ(data.ControlQuery.FieldByName(QStringLiteral("id")).AsInteger(), 10);
        // The text columns still refuse text beyond 255 characters.
        EXPECT_THROW(data.ADOConnection.Execute(
                         QStringLiteral("UPDATE plombinki SET string4 = '%1'").arg(QString(256, QLatin1Char('x')))),
            EDatabaseError);
    }
    // Done once: the next connection finds the table as it was left.
    TDataProt again(settings);
    // Four labels are the three read plus the appended one. A maximum of 2147483650 shows that the
    // new key left the 32-bit range and that reconnecting did not shift the keys again.
    EXPECT_EQ(again.ControlQuery.RecordCount(), 4);
    EXPECT_EQ(column(again.ADOConnection, QStringLiteral("SELECT max(control_no) FROM plombinki")),
        QVariantList {Q_INT64_C(2147483650)});
}

// Two version rows, holding 5 and 7, are both overwritten with 101 rather than one being picked.
TEST_F(ConnectTest, TwoVersionRowsAreBothSetTo101)
{
    const QString file = sample(2);
    exec(file,
        {QStringLiteral("INSERT INTO settings (param_name, param_int) VALUES ('plombinki_ver', 5)"),
            QStringLiteral("INSERT INTO settings (param_name, param_int) VALUES ('plombinki_ver', 7)")});
    settings.DataFile = toAnsi(file);
    TDataProt data(settings);
    EXPECT_EQ(
        column(data.ADOConnection, QStringLiteral("SELECT param_int FROM settings WHERE param_name='plombinki_ver'")),
        (QVariantList {QVariant(qint64(101)), QVariant(qint64(101))}));
}

// First connections of several programs at once: the version row is written once and
// the label table created or widened once, as by a single first connection. Each
// change of the schema counts up SQLite's schema version, so the count after the
// simultaneous connections must equal the count after one.
TEST_F(ConnectTest, SimultaneousFirstConnectionsPrepareTheSchemaOnce)
{
    // Each case gives a name, used both as the trace label and in the file name, and the
    // statements that shape the starting file.
    const struct
    {
        const char *name;
        QStringList statements;
    } cases[] = {
        {"no label table", {}},
        {"label table of 32-bit keys",
            {QStringLiteral("CREATE TABLE plombinki ( id COUNTER PRIMARY KEY, control_no INTEGER, print_date "
                            "DATETIME, next_date DATETIME, string1 TEXT(255), string2 TEXT(255), string3 "
                            "TEXT(255), string4 TEXT(255), string5 TEXT(255),  string6 TEXT(255),  string7 "
                            "TEXT(255),  string8 TEXT(255),  string9 TEXT(255),  string10 TEXT(255))"),
                QStringLiteral("INSERT INTO plombinki (id, control_no, print_date, string1) VALUES "
                               "(3, 2147483647, '2023-05-10T00:00:00', '124483648')")}},
    };
    const int programs = 8;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Two prot rows and no labels; each case gets its own starting file.
        const QString original = sample(2, 0, QString::fromLatin1(c.name) + QStringLiteral(".mdb"));
        {
            // A bare TADOConnection runs the case's statements, so TDataProt's schema preparation
            // has not yet touched the original.
            TADOConnection connection;
            connection.SetConnectionString(TDataProt::ConnectionStringFor(original));
            connection.Open();
            for (const QString &statement : c.statements)
                connection.Execute(statement);
        }
        // Both copies start from the same file, so their schema_version increases can be compared
        // directly.
        const QString single = original + QStringLiteral(".1.mdb");
        const QString simultaneous = original + QStringLiteral(".n.mdb");
        ASSERT_TRUE(QFile::copy(original, single));
        ASSERT_TRUE(QFile::copy(original, simultaneous));
        const auto schemaVersion = [](const QString &file) {
            return column(file, QStringLiteral("PRAGMA schema_version")).value(0).toLongLong();
        };
        const qint64 start = schemaVersion(original);

        settings.DataFile = toAnsi(single);
        // One temporary module connects. Its connection is closed at once so the file is released
        // before schema_version is read.
        TDataProt(settings).ADOConnection.Close();
        const qint64 changesOfOne = schemaVersion(single) - start;
        // Each case must change the schema at least once; otherwise the equality checked later
        // would prove nothing.
        ASSERT_GT(changesOfOne, 0);

        settings.DataFile = toAnsi(simultaneous);
        // Each runner waits at startTogether so all eight constructions begin at once. It returns
        // 0 when the label query opened, 1 when it did not, and 2 on an exception, whose text goes
        // to stderr.
        runTogether(programs, [&](int, const std::function<void()> &startTogether) {
            startTogether();
            try {
                TDataProt data(settings);
                return data.ControlQuery.Active() ? 0 : 1;
            } catch (const std::exception &e) {
                fprintf(stderr, "%s\n", e.what());
                return 2;
            }
        });

        // An equal increase means no runner repeated a schema change.
        EXPECT_EQ(schemaVersion(simultaneous) - start, changesOfOne);
        EXPECT_EQ(column(simultaneous, QStringLiteral("SELECT count(*) FROM settings WHERE param_name='plombinki_ver'"))
                      .value(0)
                      .toLongLong(),
            1);
        // The same ids and keys as after a single connection show that the capped 2147483647 was
        // widened only once.
        EXPECT_EQ(column(simultaneous, QStringLiteral("SELECT id, control_no FROM plombinki")),
            column(single, QStringLiteral("SELECT id, control_no FROM plombinki")));
    }
}

// drop is the statement that removes one table. controlOpen and protOpen say which queries should
// still be open after the failure.
struct BrokenCase
{
    const char *name;
    const char *drop;
    bool controlOpen, protOpen;
};

class BrokenDatabaseTest : public StoreFixture, public ::testing::WithParamInterface<BrokenCase>
{
};

// The error leaves at the failing step: the connection stays open, the queries opened
// before it stay open, the later ones closed.
TEST_P(BrokenDatabaseTest, ConnectingStopsAtTheFailingQuery)
{
    const BrokenCase &c = GetParam();
    const QString file = sample(3);
    exec(file, {QString::fromLatin1(c.drop)});
    // The module is first built against a file that does not exist, so construction succeeds with
    // everything closed. Only then does DataFile point at the broken file, so the throw must come
    // from ConnectDatabase.
    settings.DataFile = toAnsi(path(QStringLiteral("none.mdb")));
    TDataProt data(settings);
    settings.DataFile = toAnsi(file);
    EXPECT_THROW(data.ConnectDatabase(), EDatabaseError);
    EXPECT_TRUE(data.ADOConnection.Connected());
    // The cases imply an order of steps. Without settings both queries stay closed, without prot
    // only ControlQuery opens, and without customers or objects both open. So the label query
    // opens after settings, then prot, then the object query.
    EXPECT_EQ(data.ControlQuery.Active(), c.controlOpen);
    EXPECT_EQ(data.ProtQuery.Active(), c.protOpen);
    EXPECT_FALSE(data.ObjQuery.Active());
    // At start-up the same error ends the data module's construction.
    EXPECT_THROW(TDataProt {settings}, EDatabaseError);
}

// Each case's name becomes the test name's suffix, so the names are kept to letters and
// underscores.
INSTANTIATE_TEST_SUITE_P(Tables, BrokenDatabaseTest,
    ::testing::Values(BrokenCase {"no_customers", "DROP TABLE customers", true, true},
        BrokenCase {"no_objects", "DROP TABLE objects", true, true},
        BrokenCase {"no_prot", "DROP TABLE prot", true, false},
        BrokenCase {"no_settings", "DROP TABLE settings", false, false}),
    [](const ::testing::TestParamInfo<BrokenCase> &p) { return std::string(p.param.name); });

// Without settings the constructor throws. After settings is re-created by hand, the same file
// connects and its label table is present and empty.
TEST_F(ConnectTest, WithoutSettingsTheLabelTableIsNotCreated)
{
    const QString file = sample(1);
    exec(file, {QStringLiteral("DROP TABLE settings")});
    settings.DataFile = toAnsi(file);
    EXPECT_THROW(TDataProt {settings}, EDatabaseError);
    exec(file, {QStringLiteral("CREATE TABLE settings (param_name TEXT(50), param_int INTEGER, param_str TEXT(255))")});
    TDataProt data(settings);
    EXPECT_TRUE(data.ControlQuery.IsEmpty());
}

TEST_F(ConnectTest, FilesThatAreNoDatabaseOfThisKindAreRefusedAndLeftAlone)
{
    struct File
    {
        const char *name;
        QByteArray content;
    };
    // The contents are an empty file, plain text, a Jet header followed by filler, and an SQLite
    // header followed by filler.
    const File files[] = {
        {"empty.mdb", QByteArray()},
        {"text.mdb", QByteArray("To nie jest baza danych.\n")},
        {"jet.mdb", QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(2000, '\x5a')},
        {"damaged.mdb", QByteArray("SQLite format 3\x00", 16) + QByteArray(4080, '\xff')},
    };
    // Built with an empty path, the module starts unconnected and is reused for every file.
    settings.DataFile = "";
    TDataProt data(settings);
    for (const File &f : files) {
        const QString file = path(QString::fromLatin1(f.name));
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(f.content);
        }
        settings.DataFile = toAnsi(file);
        // A Jet header sends the file to the Access reader, which refuses it in its
        // own words; the others are refused by the database layer.
        try {
            data.ConnectDatabase();
            ADD_FAILURE() << f.name << " was connected";
        } catch (const EDatabaseError &) {
            EXPECT_STRNE(f.name, "jet.mdb");
        } catch (const Exception &error) {
            EXPECT_STREQ(f.name, "jet.mdb");
            EXPECT_TRUE(error.message().contains(file)) << qPrintable(error.message());
        }
        // &f - files is the zero-based index, so after the k-th file exactly k+1 files exist, with
        // no journal or copy left beside them. For damaged.mdb, at index 3, that is four.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), qsizetype(&f - files + 1)) << "nothing made beside";
        EXPECT_FALSE(data.ADOConnection.Connected());
        EXPECT_FALSE(data.ControlQuery.Active());
        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        // The file's bytes are unchanged after the refused attempt.
        EXPECT_EQ(in.readAll(), f.content) << f.name;
    }
}

TEST_F(ConnectTest, ForeignSqliteDatabaseIsRefusedAndLeftAlone)
{
    // A valid SQLite file with tables of the same names, made through the raw sqlite3 API, must
    // still be refused.
    const QString file = path(QStringLiteral("inny_program.db"));
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                  "CREATE TABLE settings (param_name TEXT, param_int INTEGER, param_str TEXT);"
                  "CREATE TABLE prot (id INTEGER PRIMARY KEY); CREATE TABLE customers (id INTEGER);"
                  "CREATE TABLE objects (id INTEGER);",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // The bytes are read after sqlite3_close, so the comparison sees the finished file.
    const QByteArray before = in.readAll();
    in.close();

    settings.DataFile = toAnsi(file);
    EXPECT_THROW(TDataProt {settings}, EDatabaseError);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), before);
}

TEST_F(ConnectTest, WrongPasswordIsRefused)
{
    const QString file = path(QStringLiteral("inna.mdb"));
    // The file is made with a password other than the one the module uses.
    TADOConnection::CreateDatabase(file, QStringLiteral("tajne"));
    settings.DataFile = toAnsi(file);
    try {
        TDataProt data(settings);
        FAIL() << "connected";
    } catch (const EDatabaseError &e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    // After the refusal the right database still connects.
    settings.DataFile = toAnsi(sample(1));
    TDataProt data(settings);
    EXPECT_TRUE(data.ADOConnection.Connected());
}

TEST_F(ConnectTest, PathsWithSeparatorsOfTheConnectionStringConnectToThatFile)
{
    // The names hold a semicolon, quotes, a leading space, an equals sign and non-ASCII letters,
    // all of which can split or alter a connection string.
    for (const QString &name : {QStringLiteral("a;b.mdb"), QStringLiteral("Baza \"nowa\"; 2024.mdb"),
             QStringLiteral(" spacja.mdb"), QStringLiteral("Łódź=ż.mdb")}) {
        // A file named like the part before the separator must not be opened instead.
        sample(1, 0, QStringLiteral("a"));
        settings.DataFile = toAnsi(sample(2, 1, name));
        TDataProt data(settings);
        EXPECT_TRUE(data.ADOConnection.Connected()) << qPrintable(name);
        EXPECT_EQ(data.ProtQuery.RecordCount(), 2) << qPrintable(name);
        EXPECT_EQ(data.ControlQuery.RecordCount(), 1) << qPrintable(name);
        // Closing first lets both files be removed, so every name starts clean.
        data.ADOConnection.Close();
        QFile::remove(path(name));
        QFile::remove(path(QStringLiteral("a")));
    }
}

struct SortCase
{
    // The value as stored in GridSortCol.
    const char *stored;
    // The OrderClause expected after construction.
    const char *clause;
};

class StoredSortColumnTest : public StoreFixture, public ::testing::WithParamInterface<SortCase>
{
};

// A damaged or crafted sort column must neither stop every start nor reach the SQL.
TEST_P(StoredSortColumnTest, OrderClauseAtConstruction)
{
    // Two prot rows and three labels; the counts show that the query runs whatever clause results.
    settings.DataFile = toAnsi(sample(2, 3));
    settings.GridSortCol = GetParam().stored;
    TDataProt data(settings);
    EXPECT_EQ(data.OrderClause, AnsiString(GetParam().clause));
    EXPECT_TRUE(data.ControlQuery.Active());
    EXPECT_EQ(data.ControlQuery.RecordCount(), 3);
    EXPECT_EQ(data.ProtQuery.RecordCount(), 2);
}

// Known column names are matched regardless of case and written in lower case. The empty value,
// unknown names, a leading space and the values carrying extra SQL all fall back to ORDER BY id
// DESC.
INSTANTIATE_TEST_SUITE_P(Columns, StoredSortColumnTest,
    ::testing::Values(SortCase {"id", "ORDER BY id DESC "}, SortCase {"control_no", "ORDER BY control_no DESC "},
        SortCase {"string4", "ORDER BY string4 DESC "}, SortCase {"STRING1", "ORDER BY string1 DESC "},
        SortCase {"Print_Date", "ORDER BY print_date DESC "}, SortCase {"", "ORDER BY id DESC "},
        SortCase {"string11", "ORDER BY id DESC "}, SortCase {"nazwa", "ORDER BY id DESC "},
        SortCase {"id; DROP TABLE prot", "ORDER BY id DESC "},
        SortCase {"string4 DESC, (SELECT 1)", "ORDER BY id DESC "}, SortCase {"\xc5\xbftring1", "ORDER BY id DESC "},
        SortCase {" id", "ORDER BY id DESC "}));

} // namespace
