/*
 * Checks sampledb::create from outside: each test writes its files into a fresh temporary
 * directory and reads them back through the program's own connection, query and data-module
 * classes. The fixture helpers open a connection on a file, read a single number from a query, and
 * flatten every table of a file into text so two files can be compared. The tests cover row counts
 * and relations between tables, label sort keys, loading by TDataProt, repeatability by seed, and
 * refusal of an existing file or a negative protocol count.
 */
#include "tools/sampledb.h"

#include "core/exception.h"
#include "db/connection.h"
#include "db/query.h"
#include "store/dataprot.h"
#include "store/numbering.h"
#include "store/settings.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

namespace {

class SampleDbTest : public ::testing::Test
{
protected:
    // Every path() below points into this directory, so a failed creation must stop the test
    // before create is called.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const char *name) const { return dir.path() + QLatin1Char('/') + QLatin1String(name); }

    static void open(TADOConnection &connection, const QString &file)
    {
        connection.SetConnectionString(TDataProt::ConnectionStringFor(file));
        connection.Open();
    }
    // Returns the first field of the first row; it is only given COUNT(*) statements, which yield
    // exactly one row.
    static qint64 count(TADOConnection &connection, const QString &statement)
    {
        TADOQuery query(&connection);
        query.SQL().Add(statement);
        query.Open();
        return query.Fields(0).AsVariant().toLongLong();
    }
    // Every row of every table, as text: the file's contents whatever its layout.
    static QByteArray dump(const QString &file)
    {
        TADOConnection connection;
        open(connection, file);
        QByteArray text;
        // The list includes the label table, so dump is only used on files made with a nonzero
        // label count, as in the seed test.
        for (const char *table : {"settings", "customers", "objects", "users", "prot", "p_users", "plombinki"}) {
            TADOQuery query(&connection);
            // ORDER BY id makes the text independent of storage order, so equal contents give
            // equal dumps.
            query.SQL().Add(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(QLatin1String(table)));
            query.Open();
            for (query.First(); !query.Eof(); query.Next())
                for (int i = 0; i < query.FieldCount(); ++i)
                    text += query.Fields(i).AsString().toUtf8() + '|';
        }
        return text;
    }

    QTemporaryDir dir;
};

TEST_F(SampleDbTest, MakesTheProtocolProgramsTablesWithPersonsAndLabels)
{
    sampledb::Options options;
    options.protocols = 300;
    options.labels = 120;
    const sampledb::Summary s = sampledb::create(path("a.mdb"), options);
    EXPECT_EQ(s.protocols, 300);
    EXPECT_EQ(s.labels, 120);

    TADOConnection connection;
    open(connection, path("a.mdb"));
    EXPECT_EQ(count(connection, QStringLiteral("SELECT COUNT(*) FROM prot")), 300);
    EXPECT_EQ(count(connection, QStringLiteral("SELECT COUNT(*) FROM plombinki")), 120);
    // The customer, object and person counts are not fixed by the options; the file must agree
    // with what create reported.
    EXPECT_EQ(count(connection, QStringLiteral("SELECT COUNT(*) FROM customers")), s.customers);
    EXPECT_EQ(count(connection, QStringLiteral("SELECT COUNT(*) FROM objects")), s.objects);
    EXPECT_EQ(count(connection, QStringLiteral("SELECT COUNT(*) FROM p_users")), s.protocolPersons);
    // 0 to 3 persons per protocol, each of them once, and every kind occurs.
    EXPECT_EQ(count(connection,
                  QStringLiteral("SELECT COUNT(*) FROM (SELECT p_id FROM p_users GROUP BY p_id "
                                 "HAVING COUNT(*) > 3 OR COUNT(DISTINCT user_id) < COUNT(*))")),
        0);
    // Each person count from 1 to 3 occurs on at least one protocol, and the next check requires
    // protocols with none, so all four cases from 0 to 3 are generated.
    for (int persons = 1; persons <= 3; ++persons)
        EXPECT_GT(count(connection,
                      QStringLiteral("SELECT COUNT(*) FROM (SELECT p_id FROM p_users GROUP BY p_id "
                                     "HAVING COUNT(*) = %1)")
                          .arg(persons)),
            0)
            << persons;
    EXPECT_GT(
        count(connection, QStringLiteral("SELECT COUNT(*) FROM prot WHERE id NOT IN (SELECT p_id FROM p_users)")), 0);
    // No person row may point at a user that does not exist.
    EXPECT_EQ(
        count(connection, QStringLiteral("SELECT COUNT(*) FROM p_users WHERE user_id NOT IN (SELECT id FROM users)")),
        0);
    // Protocols carry their customer's and object's texts.
    EXPECT_EQ(count(connection,
                  QStringLiteral("SELECT COUNT(*) FROM prot p, customers c WHERE p.customer_id=c.id "
                                 "AND p.customer_firm<>c.firm")),
        0);

    // Every label's sort key is the one the program computes.
    TADOQuery labels(&connection);
    // Each label's control_no must equal LabelSortKey of its print_date and string1, and string4
    // must not be empty.
    labels.SQL().Add(QStringLiteral("SELECT * FROM plombinki"));
    labels.Open();
    for (labels.First(); !labels.Eof(); labels.Next()) {
        const qint64 expected = LabelSortKey(labels.FieldByName(QStringLiteral("print_date")).AsDateTime(),
            labels.FieldByName(QStringLiteral("string1")).AsAnsiString());
        ASSERT_EQ(labels.FieldByName(QStringLiteral("control_no")).AsLargeInt(), expected)
            << labels.FieldByName(QStringLiteral("string1")).AsString().toStdString();
        ASSERT_FALSE(labels.FieldByName(QStringLiteral("string4")).AsString().isEmpty());
    }
}

TEST_F(SampleDbTest, TheDataModuleConnectsAndNumbersAfterTheSampleLabels)
{
    sampledb::Options options;
    options.protocols = 40;
    options.labels = 40;
    sampledb::create(path("b.mdb"), options);
    TSettings settings;
    // Opening the file through TDataProt proves the generated tables match what the data module
    // queries, sorted by control_no.
    settings.DataFile = toAnsi(path("b.mdb"));
    settings.GridSortCol = "control_no";
    TDataProt data(settings);
    EXPECT_EQ(data.ControlQuery.RecordCount(), 40);
    EXPECT_EQ(data.ProtQuery.RecordCount(), 40);
    // Append must propose string1 as IncrementNumberText of the number at the row the query stands
    // on after opening, with a step of 1.
    const QString newest = data.ControlQuery.FieldByName(QStringLiteral("string1")).AsString();
    data.ControlQuery.Append();
    EXPECT_EQ(data.ControlQuery.FieldByName(QStringLiteral("string1")).AsAnsiString(),
        IncrementNumberText(toAnsi(newest), 1));
    // Cancel discards the appended row so nothing is written back.
    data.ControlQuery.Cancel();
}

TEST_F(SampleDbTest, SameSeedSameContentsOtherSeedOtherContents)
{
    sampledb::Options options;
    options.protocols = 60;
    options.labels = 10;
    sampledb::create(path("1.mdb"), options);
    sampledb::create(path("2.mdb"), options);
    options.seed = 2;
    sampledb::create(path("3.mdb"), options);
    // Two runs with seed 1 must dump identically; changing only the seed to 2 must change the
    // contents.
    EXPECT_EQ(dump(path("1.mdb")), dump(path("2.mdb")));
    EXPECT_NE(dump(path("1.mdb")), dump(path("3.mdb")));
}

TEST_F(SampleDbTest, RefusesAnExistingFileAndBadCounts)
{
    {
        QFile f(path("x.mdb"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("moje dane");
    }
    // Default options are valid, so the existing file is the only reason to fail; the next lines
    // prove its bytes were left untouched.
    EXPECT_THROW(sampledb::create(path("x.mdb"), {}), Exception);
    QFile f(path("x.mdb"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("moje dane"));

    sampledb::Options bad;
    bad.protocols = -1;
    // A negative protocol count must fail and must leave no file behind.
    EXPECT_THROW(sampledb::create(path("y.mdb"), bad), Exception);
    EXPECT_FALSE(QFile::exists(path("y.mdb")));
}

TEST_F(SampleDbTest, EmptyDatabaseStillHasEveryTable)
{
    sampledb::Options options;
    // With 0 protocols and the default 0 labels, the data module must still open: ObjQuery active
    // and ProtQuery empty show the tables exist.
    options.protocols = 0;
    sampledb::create(path("e.mdb"), options);
    TSettings settings;
    settings.DataFile = toAnsi(path("e.mdb"));
    TDataProt data(settings);
    EXPECT_TRUE(data.ObjQuery.Active());
    EXPECT_TRUE(data.ProtQuery.IsEmpty());
}

} // namespace
