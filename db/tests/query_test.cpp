/*
 * Runs statements through TADOConnection and TADOQuery against a fresh database file and checks
 * what they leave behind. The tests cover schema setup, read-only joins, text length and integer
 * range limits, BIGINT columns, transactions, the connection's change mark, row limits, and
 * quoting of literals with sqltext. Each test gets its own folder, file and connection from
 * DbFixture, so every test starts with an empty label table.
 */
#include "dbtestutil.h"

#include "db/error.h"
#include "db/sqltext.h"

#include <functional>

using namespace dbtest;
using namespace Qt::StringLiterals;

// Adds nothing to DbFixture; it only groups these tests under one name.
class JetStatements : public DbFixture
{
};

TEST_F(JetStatements, SchemaPreparationAsTheStoreRunsIt)
{
    // The label table exists already: its creation fails, character for character.
    EXPECT_THROW(connection.Execute(labelTable), EDatabaseError);
    // The settings table is not made by the fixture, so the first SELECT below finds no row.
    connection.Execute(QStringLiteral("CREATE TABLE settings (id COUNTER PRIMARY KEY, param_name TEXT(50), "
                                      "param_int INTEGER, param_str TEXT(255))"));
    TADOQuery sql(&connection);
    sql.SQL().Add(QStringLiteral("SELECT param_str"));
    sql.SQL().Add(QStringLiteral("FROM settings WHERE settings.param_name=\"plombinki_ver\""));
    sql.Open();
    EXPECT_TRUE(sql.IsEmpty());
    sql.SQL().Clear();
    EXPECT_FALSE(sql.Active()); // changing the text closes the query
    sql.SQL().Add(QStringLiteral("INSERT INTO settings (param_name, param_int)"));
    // The value "100" is quoted, yet it goes into an INTEGER column and is read back as a number
    // later.
    sql.SQL().Add(QStringLiteral("VALUES (\"plombinki_ver\",\"100\")"));
    // ExecSQL returns the number of rows the statement changed.
    EXPECT_EQ(sql.ExecSQL(), 1);
    sql.SQL().Clear();
    sql.SQL().Add(QStringLiteral("UPDATE settings SET param_int=\"101\" WHERE param_name=\"plombinki_ver\""));
    EXPECT_EQ(sql.ExecSQL(), 1);
    sql.SQL().Clear();
    sql.SQL().Add(QStringLiteral("SELECT param_int, param_name FROM settings WHERE 1"));
    sql.Open();
    ASSERT_EQ(sql.RecordCount(), 1);
    EXPECT_EQ(sql.FieldByName(QStringLiteral("PARAM_INT")).AsInteger(), 101);
    // The integer comes back as a qint64 variant, and field names are found regardless of case.
    EXPECT_EQ(sql.FieldByName(QStringLiteral("param_int")).AsVariant(), QVariant(qint64(101)));
    EXPECT_EQ(sql.FieldByName(QStringLiteral("param_name")).AsString(), QStringLiteral("plombinki_ver"));

    sql.SQL().Clear();
    // A trailing semicolon is accepted.
    sql.SQL().Add(QStringLiteral("Select 1;"));
    sql.Open();
    EXPECT_EQ(sql.Fields(0).AsInteger(), 1);
}

TEST_F(JetStatements, JoinOfTwoTablesOpensReadOnly)
{
    connection.Execute(QStringLiteral("CREATE TABLE customers (id COUNTER PRIMARY KEY, name TEXT(100))"));
    connection.Execute(QStringLiteral("CREATE TABLE objects (id COUNTER PRIMARY KEY, name TEXT(100))"));
    connection.Execute(QStringLiteral("INSERT INTO customers (name) VALUES (\"Zakład Łódź\")"));
    connection.Execute(QStringLiteral("INSERT INTO objects (name) VALUES (\"Rozdzielnia\")"));
    connection.Execute(QStringLiteral("INSERT INTO objects (name) VALUES (\"Szafa\")"));
    TADOQuery q(&connection);
    // One customer joined with two objects gives 1 × 2 = 2 rows of 4 columns. "name" resolves to
    // the first matching column, the customer's.
    q.SQL().Add(QStringLiteral("Select * FROM customers c, objects o WHERE 1 ORDER BY c.id;"));
    q.Open();
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldCount(), 4);
    EXPECT_EQ(q.FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("Zakład Łódź"));
    q.Edit();
    q.FieldByName(QStringLiteral("name")).SetAsString(QStringLiteral("x"));
    // Rows of a two-table join cannot be written back. The failed Post leaves the query in edit
    // mode, so Cancel is still needed.
    EXPECT_THROW(q.Post(), EDatabaseError);
    EXPECT_EQ(q.State(), TDataSetState::dsEdit);
    q.Cancel();
}

TEST_F(JetStatements, TextLongerThanDeclaredIsRefusedAndNothingWritten)
{
    // 256 characters: one more than string4 allows.
    const QString longText(256, QChar(u'ż'));
    try {
        connection.Execute(QStringLiteral("INSERT INTO plombinki (string4) VALUES ('%1')").arg(longText));
        FAIL();
    } catch (const EDatabaseError &e) {
        // The error names both the column and its limit.
        EXPECT_TRUE(e.message().contains(QStringLiteral("string4"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("255"))) << e.message().toStdString();
    }
    // The refused insert wrote nothing.
    EXPECT_EQ(count(), 0);
    // Exactly 255 characters are accepted.
    connection.Execute(QStringLiteral("INSERT INTO plombinki (string4) VALUES ('%1')").arg(QString(255, QChar(u'ż'))));
    EXPECT_EQ(count(), 1);

    auto q = labels();
    q->Append();
    // The same limit applies when the value is set through a query field, before Post. The row
    // stays usable afterwards.
    EXPECT_THROW(q->FieldByName(QStringLiteral("string1")).SetAsString(longText), EDatabaseError);
    q->FieldByName(QStringLiteral("string1")).SetAsString(QStringLiteral("1"));
    q->Post();
    EXPECT_EQ(count(), 2);
}

TEST_F(JetStatements, IntegerColumnsHoldThirtyTwoBits)
{
    // 2147483648 is one past the largest 32-bit signed value, and "abc" is not a number. Neither
    // insert writes a row.
    EXPECT_THROW(
        connection.Execute(QStringLiteral("INSERT INTO plombinki (control_no) VALUES (2147483648)")), EDatabaseError);
    EXPECT_THROW(
        connection.Execute(QStringLiteral("INSERT INTO plombinki (control_no) VALUES (\"abc\")")), EDatabaseError);
    EXPECT_EQ(count(), 0);
    connection.Execute(QStringLiteral("INSERT INTO plombinki (control_no) VALUES (2147483647)"));
    // The lowest 32-bit value is accepted even as quoted text.
    connection.Execute(QStringLiteral("INSERT INTO plombinki (control_no) VALUES (\"-2147483648\")"));
    EXPECT_EQ(count(QStringLiteral("control_no IN (2147483647, -2147483648)")), 2);

    auto q = labels();
    q->Edit();
    EXPECT_THROW(
        q->FieldByName(QStringLiteral("control_no")).SetAsString(QStringLiteral("2148000001")), EDatabaseError);
    EXPECT_THROW(q->FieldByName(QStringLiteral("control_no")).SetAsVariant(QVariant(qint64(1) << 40)), EDatabaseError);
    q->Cancel();
}

TEST_F(JetStatements, BigintColumnsHoldSixtyFourBits)
{
    connection.Execute(QStringLiteral("CREATE TABLE wide (id COUNTER PRIMARY KEY, k BIGINT)"));
    EXPECT_THROW(connection.Execute(QStringLiteral("INSERT INTO wide (k) VALUES (\"abc\")")), EDatabaseError);
    connection.Execute(QStringLiteral("INSERT INTO wide (k) VALUES (9999000007)"));

    TADOQuery q(&connection);
    q.SQL().Add(QStringLiteral("SELECT * FROM wide"));
    q.Open();
    TField &k = q.FieldByName(QStringLiteral("k"));
    // A BIGINT column is typed ftLargeint.
    EXPECT_EQ(k.DataType(), TFieldType::ftLargeint);
    EXPECT_EQ(k.AsLargeInt(), Q_INT64_C(9999000007));
    // 9999000007 does not fit in 32 bits, so AsInteger throws rather than truncating.
    EXPECT_THROW(k.AsInteger(), EDatabaseError);
    q.Edit();
    // The existing row is overwritten, so the table ends with two rows.
    k.SetAsString(QStringLiteral("2147483648"));
    q.Post();
    q.Append();
    q.FieldByName(QStringLiteral("k")).SetAsVariant(QVariant(qint64(1) << 40));
    q.Post();
    TADOQuery check(&connection);
    check.SQL().Add(QStringLiteral("SELECT k FROM wide ORDER BY k"));
    check.Open();
    // Sorted ascending: 2147483648 comes before 2^40.
    EXPECT_EQ(check.Fields(0).AsLargeInt(), Q_INT64_C(2147483648));
    check.Next();
    EXPECT_EQ(check.Fields(0).AsLargeInt(), qint64(1) << 40);
}

// A transaction holds the statements and the failed statements inside it: rolled back
// they are all gone, committed they all stay; a failed statement leaves the rest.
TEST_F(JetStatements, TransactionKeepsOrDropsEverythingInside)
{
    // Rollback runs first, then commit. before is read again on each pass.
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        const int before = count();
        connection.BeginTrans();
        EXPECT_TRUE(connection.InTransaction());
        // Transactions do not nest: a second BeginTrans throws.
        EXPECT_THROW(connection.BeginTrans(), EDatabaseError);
        connection.Execute(QStringLiteral("INSERT INTO plombinki (string1) VALUES (\"1\")"));
        // A failing statement does not end the transaction: the query's Post below still belongs
        // to it.
        EXPECT_THROW(connection.Execute(labelTable), EDatabaseError); // exists already
        auto q = labels();
        q->Append();
        q->FieldByName(QStringLiteral("string1")).SetAsString(QStringLiteral("2"));
        q->Post();
        if (commit)
            connection.CommitTrans();
        else
            connection.RollbackTrans();
        EXPECT_FALSE(connection.InTransaction());
        // Both the direct insert and the query's posted row follow the transaction: 0 rows kept on
        // rollback, 2 on commit.
        EXPECT_EQ(count(), before + (commit ? 2 : 0));
    }
    // With no transaction open, committing throws while rolling back does not.
    EXPECT_THROW(connection.CommitTrans(), EDatabaseError);
    EXPECT_NO_THROW(connection.RollbackTrans());
}

// The mark of the file's contents moves with every write to it, by this connection
// or another, also when it is read inside a write transaction begun after the
// other's commit; reading leaves it.
TEST_F(JetStatements, ChangeMarkMovesWhenTheFileIsWritten)
{
    TADOConnection other;
    // A second connection to the same file, used to write from outside.
    other.SetConnectionString(connectionString(file));
    other.Open();
    const QString insert = QStringLiteral("INSERT INTO plombinki (string1) VALUES (\"1\")");
    const struct
    {
        const char *what;
        std::function<void()> meanwhile;
        bool moves;
    } cases[] = {
        {"a read", [&] { labels(); }, false},
        {"a write of this connection", [&] { connection.Execute(insert); }, true},
        {"a commit of another", [&] { other.Execute(insert); }, true},
        {"a write another dropped",
            [&] {
                other.BeginTrans();
                other.Execute(insert);
                other.RollbackTrans();
            },
            false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A mark is taken before the action and compared after it. moves says whether they must
        // differ.
        const TADOConnection::ChangeMark before = connection.CurrentChangeMark();
        c.meanwhile();
        EXPECT_EQ(connection.CurrentChangeMark() == before, !c.moves);
        // The second round reads the mark inside a transaction begun after the action.
        const TADOConnection::ChangeMark again = connection.CurrentChangeMark();
        c.meanwhile();
        connection.BeginTrans();
        EXPECT_EQ(connection.CurrentChangeMark() == again, !c.moves);
        connection.RollbackTrans();
    }
}

// Only the first rows of a sorted result are read, in the statement's order; the
// limit holds for the openings after it is set, and 0 reads every row again.
TEST_F(JetStatements, MaxRecordsReadsTheFirstRowsOfTheResult)
{
    // control_no values 3 1 4 1 5 9 2 6 give "n9 n6 n5 n4 n3 n2 n1 n1" in descending order.
    for (const char *number : {"3", "1", "4", "1", "5", "9", "2", "6"})
        connection.Execute(QStringLiteral("INSERT INTO plombinki (control_no, string1) VALUES (%1, \"n%1\")")
                               .arg(QLatin1String(number)));
    TADOQuery q(&connection);
    q.SQL().Add(QStringLiteral("SELECT string1 FROM plombinki WHERE 1 ORDER BY control_no DESC"));
    const struct
    {
        int maxRecords;
        QStringList rows;
    } cases[] = {
        {1, {u"n9"_s}},
        {3, {u"n9"_s, u"n6"_s, u"n5"_s}},
        {0, {u"n9"_s, u"n6"_s, u"n5"_s, u"n4"_s, u"n3"_s, u"n2"_s, u"n1"_s, u"n1"_s}},
        {100, {u"n9"_s, u"n6"_s, u"n5"_s, u"n4"_s, u"n3"_s, u"n2"_s, u"n1"_s, u"n1"_s}},
    };
    for (const auto &c : cases) {
        // The limit applies to openings made after it is set, hence the Close and Open.
        q.SetMaxRecords(c.maxRecords);
        q.Close();
        q.Open();
        QStringList rows;
        for (q.First(); !q.Eof(); q.Next())
            rows << q.Fields(0).AsString();
        // Rows are joined with spaces so a failure shows the whole sequence.
        EXPECT_EQ(rows.join(u' '), c.rows.join(u' ')) << c.maxRecords;
    }
    // The statement stopped at the limit is not left running: the table can be dropped.
    q.SetMaxRecords(1);
    q.Close();
    q.Open();
    EXPECT_NO_THROW(connection.Execute(QStringLiteral("DROP TABLE plombinki")));
}

TEST(SqlText, QuotedLiteralNeverEndsEarly)
{
    // The literal is wrapped in single quotes, and each inner single quote is doubled.
    EXPECT_EQ(sqltext::quoteLiteral(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
    // %, _ and " pass through unchanged, so LIKE wildcards inside the text stay active.
    EXPECT_EQ(sqltext::quoteLiteral(QStringLiteral("%12_\"")), QStringLiteral("'%12_\"'"));
    // Per these cases, a letter or underscore may lead and digits may follow. A leading digit,
    // spaces, semicolons, Polish letters and the empty string are refused.
    EXPECT_TRUE(sqltext::isPlainIdentifier(QStringLiteral("string1")));
    EXPECT_TRUE(sqltext::isPlainIdentifier(QStringLiteral("_a9")));
    EXPECT_FALSE(sqltext::isPlainIdentifier(QStringLiteral("9a")));
    EXPECT_FALSE(sqltext::isPlainIdentifier(QStringLiteral("id; DROP TABLE x")));
    EXPECT_FALSE(sqltext::isPlainIdentifier(QStringLiteral("zażółć")));
    EXPECT_FALSE(sqltext::isPlainIdentifier(QString()));
}

TEST_F(JetStatements, QuotedLiteralsRoundTripThroughTheDatabase)
{
    // Each text contains a quote, a backslash, SQL text or non-ASCII letters.
    const QStringList texts = {QStringLiteral("O'Brien"), QStringLiteral("a\"b"),
        QStringLiteral("'); DROP TABLE plombinki; --"), QStringLiteral("\\'"), QStringLiteral("zażółć gęślą jaźń")};
    for (const QString &t : texts)
        connection.Execute(QStringLiteral("INSERT INTO plombinki (string1) VALUES (%1)").arg(sqltext::quoteLiteral(t)));
    for (const QString &t : texts)
        EXPECT_EQ(count(QStringLiteral("string1 = %1").arg(sqltext::quoteLiteral(t))), 1) << t.toStdString();
    // Five rows exist, so the DROP text was stored as data and never ran.
    EXPECT_EQ(count(), texts.size());
}
