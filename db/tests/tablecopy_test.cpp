#include "db/tablecopy.h"

#include "dbtestutil.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

using dbtest::DbFixture;

class TableCopyTest : public DbFixture
{
protected:
    QStringList copied(const QString &table)
    {
        QStringList rows;
        TADOQuery q(&connection);
        q.SQL().Add(u"SELECT * FROM "_s + table + u" ORDER BY n"_s);
        q.Open();
        for (; !q.Eof(); q.Next())
            rows << q.Fields(0).AsString() + u'|' + q.Fields(1).AsString();
        return rows;
    }

    void copyRows(db::TableCopy &copy, const QString &table, const std::vector<std::pair<int, QString>> &rows, bool replace)
    {
        copy.begin(table, {{u"n"_s, db::CopyType::Integer}, {u"t"_s, db::CopyType::Text}}, replace);
        for (const auto &[n, text] : rows) {
            db::CopyRow &row = copy.row();
            row.setInteger(0, n);
            const std::u16string utf16 = text.toStdU16String();
            if (!text.isNull())
                row.setText(1, utf16);
            copy.store();
        }
    }
};

TEST_F(TableCopyTest, ACopyIsAllOrNothing)
{
    {
        db::TableCopy copy(connection);
        copyRows(copy, u"kopia"_s, {{1, u"a"_s}, {2, u""_s}, {3, QString()}}, true);
        copy.commit();
    }
    EXPECT_EQ(copied(u"kopia"_s), (QStringList{u"1|a"_s, u"2|"_s, u"3|"_s}));

    // Dropped, made anew and filled, then given up: the earlier copy stays.
    {
        db::TableCopy copy(connection);
        copy.drop(u"kopia"_s);
        copyRows(copy, u"kopia"_s, {{7, u"z"_s}}, true);
    }
    EXPECT_EQ(copied(u"kopia"_s), (QStringList{u"1|a"_s, u"2|"_s, u"3|"_s}));

    // Rows added to the table as it stands.
    {
        db::TableCopy copy(connection);
        copyRows(copy, u"kopia"_s, {{4, u"żółw"_s}}, false);
        copy.commit();
    }
    EXPECT_EQ(copied(u"kopia"_s).last(), u"4|żółw"_s);
}

TEST_F(TableCopyTest, OthersMayWriteUntilTheCopyChangesSomething)
{
    TADOConnection other;
    other.SetConnectionString(dbtest::connectionString(file));
    other.Open();
    db::TableCopy copy(connection);
    // No change yet: the write lock is not taken.
    EXPECT_NO_THROW(other.Execute(u"INSERT INTO plombinki (string1) VALUES ('1/2026')"_s));
    copyRows(copy, u"kopia"_s, {{1, u"a"_s}}, true);
    copy.commit();
    EXPECT_EQ(count(), 1);
}

TEST(TableCopyScratch, ADatabaseBeingBuiltIsWrittenWithoutALogFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"budowana.mdb"_s);
    TADOConnection connection;
    testdb::createAndConnect(connection, file, {});
    db::UseAsScratch(connection);
    db::TableCopy copy(connection);
    copy.begin(u"kopia"_s, {{u"t"_s, db::CopyType::Text}}, true);
    const std::u16string text(2000, u'x');
    for (int i = 0; i < 2000; ++i) {
        copy.row().setText(0, text);
        copy.store();
    }
    // Written once, into the file itself: a write-ahead log would hold every page
    // until the commit and then copy each one again.
    EXPECT_FALSE(QFileInfo::exists(file + u"-wal"_s));
    EXPECT_FALSE(QFileInfo::exists(file + u"-journal"_s));
    copy.commit();
    connection.Close();

    // The finished file opens as any other, with its rows.
    connection.SetConnectionString(testdb::connectionString(file));
    connection.Open();
    TADOQuery q(&connection);
    q.SQL().Add(u"SELECT count(*) FROM kopia"_s);
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 2000);
}

} // namespace
