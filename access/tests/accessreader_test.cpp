/*
 * Tests readAccessFile and AccessTables::parse from several sides. Real Access files from a test
 * data folder are read and compared cell by cell with what mdb-export prints. A file from the jet
 * test writer, patched in place, checks dates out of range. Damaged files, faulty or slow readers
 * and hand-made streams check that the failures end in EAccessRead naming the file. Tests needing
 * the data folder skip when accessData returns an empty path. Reader faults and a fake reader are
 * chosen through environment variables, which RAII helpers set and then restore or unset.
 */
#include "access/accessreader.h"

#include "core/datetime.h"
#include "testsupport/jetwriter.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The real Access files of the test data, or an empty text (with the reason printed)
// when the folder is not there.
QString accessData(const QString &fileName)
{
    QString folder = qEnvironmentVariable("PLOMBINKI_ACCESS_DATA");
    if (folder.isEmpty())
        folder = QStringLiteral(PLOMBINKI_ACCESS_DATA_DIR);
    const QString path = QDir(folder).filePath(fileName);
    // An empty folder counts as missing even if fileName alone exists relative to the working
    // directory, where QDir("") would resolve it.
    if (folder.isEmpty() || !QFile::exists(path)) {
        std::printf("The Access test data folder is not there (PLOMBINKI_ACCESS_DATA=%s): %s is skipped.\n",
            qPrintable(folder), qPrintable(fileName));
        return {};
    }
    return path;
}

QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Each tool gets a minute. A timeout or a non-zero exit fails the test, but whatever was
    // printed is still returned, so the caller's own assertions report next.
    EXPECT_TRUE(process.waitForFinished(60'000)) << qPrintable(program);
    EXPECT_EQ(process.exitCode(), 0) << qPrintable(program) << " " << process.readAllStandardError().constData();
    return process.readAllStandardOutput();
}

// mdb-export's CSV: fields separated by commas, texts in double quotes with quotes
// doubled, line breaks kept inside quotes.
QList<QStringList> parseCsv(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes, two quotes in a row are one literal quote and the index skips the
            // second; a lone quote ends the quoting.
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row.append(field);
            field.clear();
        } else if (c == u'\n') {
            row.append(field);
            field.clear();
            rows.append(row);
            row.clear();
        } else {
            field += c;
        }
    }
    // A last line without its newline is still kept, while a text ending in a newline adds no
    // empty row: after "a,b\n", field and row are both empty here.
    if (!field.isEmpty() || !row.isEmpty()) {
        row.append(field);
        rows.append(row);
    }
    return rows;
}

QString dateText(double days)
{
    // mdb-export's form, which it gets right from 1900 to 9999.
    const QDateTime moment = QDateTime(dates::epoch(), QTime(0, 0), QTimeZone::utc())
                                 .addMSecs(qint64(std::llround(days * 86'400'000.0)));
    // Day counts become milliseconds, rounded once: 45000.5 days adds 3,888,043,200,000 ms, whose
    // time of day is 12:00:00.
    return moment.toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

QString exported(const AccessTable &table, int row, int column)
{
    const AccessValue value = table.value(row, column);
    if (value.isNull())
        return {};
    // Integers print as a 64-bit whole and dates through dateText; any other type is compared by
    // its text.
    switch (table.columns[std::size_t(column)].type) {
    case AccessColumnType::Integer:
        return QString::number(qint64(value.number));
    case AccessColumnType::Double: {
        // mdb-export writes 16 significant digits for doubles, 8 for singles: both
        // come out the same from the exact value when printed the same way.
        const QString sixteen = QString::asprintf("%.16g", value.number);
        const QString eight = QString::asprintf("%.8g", value.number);
        // A value that a float holds exactly is printed as a single. 0.5 comes out as 0.5 either
        // way, while 1.0/3 is no float and gets 16 digits, 0.3333333333333333.
        return double(float(value.number)) == value.number ? eight : sixteen;
    }
    case AccessColumnType::Date:
        return dateText(value.number);
    default:
        return QStringView(value.text).toString();
    }
}

class AccessReaderRealFiles : public testing::TestWithParam<const char *>
{
};

TEST_P(AccessReaderRealFiles, EveryTableEqualsMdbExport)
{
    const QString file = accessData(QString::fromLatin1(GetParam()));
    if (file.isEmpty())
        GTEST_SKIP() << "no Access test data";
    // The names come from mdb-tables, one per line, so the read asks for exactly the tables the
    // tool lists.
    const QStringList tables = QString::fromUtf8(run(u"mdb-tables"_s, {u"-1"_s, file})).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(tables.isEmpty());
    const AccessRead read = readAccessFile(file, tables, AccessReaderLimits::forFile(QFileInfo(file).size()));
    // Set before any mdb-export run so that Jet 3 texts are decoded as CP1250. It stays set for
    // the rest of the process.
    qputenv("MDB_JET3_CHARSET", "CP1250");
    for (const QString &name : tables) {
        SCOPED_TRACE(qPrintable(name));
        const AccessTable *table = read.tables.table(name);
        ASSERT_NE(table, nullptr);
        const QList<QStringList> csv = parseCsv(QString::fromUtf8(
            run(u"mdb-export"_s, {u"-b"_s, u"strip"_s, u"-T"_s, u"%Y-%m-%d %H:%M:%S"_s, file, name})));
        // mdb-export prints a line of column names first, hence one line more than the rows.
        ASSERT_EQ(csv.size(), table->rowCount() + 1);
        ASSERT_EQ(csv.first().size(), qsizetype(table->columns.size()));
        for (int r = 0; r < table->rowCount(); ++r) {
            const QStringList &expected = csv.at(r + 1);
            ASSERT_EQ(expected.size(), qsizetype(table->columns.size())) << "row " << r;
            for (int c = 0; c < int(table->columns.size()); ++c) {
                const AccessColumn &column = table->columns[std::size_t(c)];
                // Binary columns are skipped; the export is asked to strip them (-b strip).
                if (column.type == AccessColumnType::Binary)
                    continue;
                if (column.type == AccessColumnType::Date) {
                    const AccessValue value = table->value(r, c);
                    // libmdb's own text of a date is wrong before 1900 and after about 2700.
                    if (!value.isNull() && (value.number < 0 || value.number > 1e6))
                        continue;
                }
                EXPECT_EQ(exported(*table, r, c), expected.at(c))
                    << "row " << r << " column " << qPrintable(column.name);
            }
        }
    }
}

// Each file name runs EveryTableEqualsMdbExport once; a file that is not there skips rather than
// fails.
INSTANTIATE_TEST_SUITE_P(TestData, AccessReaderRealFiles, testing::Values("nwind.mdb", "DateTestDatabase.mdb"));

TEST(AccessReader, DatesAreTheStoredDayCountsAtEveryYear)
{
    const QString file = accessData(u"DateTestDatabase.mdb"_s);
    if (file.isEmpty())
        GTEST_SKIP() << "no Access test data";
    const AccessRead read = readAccessFile(file, {u"DateTest"_s}, AccessReaderLimits::forFile(0));
    // Asked for as "DateTest" and looked up as "datetest": table() ignores letter case.
    const AccessTable *table = read.tables.table(u"datetest");
    ASSERT_NE(table, nullptr);
    // Six rows: the dates of the first four are checked, and rows 4 and 5 only for their texts.
    ASSERT_EQ(table->rowCount(), 6);
    const int dateTime = table->columnIndex(u"DateTimeCol");
    const int date = table->columnIndex(u"DateCol");
    const int time = table->columnIndex(u"TimeCol");
    struct Expected
    {
        QDate dateTime, date, time;
    };
    // Row by row: 2 December 2021; the year 9999; before 1900; before 1000 (the file's
    // dates are the first of January of successive years, in the proleptic Gregorian
    // calendar that both Access and QDate count in).
    const Expected rows[] = {
        {QDate(2021, 12, 2), QDate(2021, 12, 2), QDate(2021, 12, 2)},
        {QDate(9999, 1, 1), QDate(9999, 1, 1), QDate(9999, 1, 1)},
        {QDate(1898, 1, 1), QDate(1899, 1, 1), QDate(1900, 1, 1)},
        {QDate(632, 1, 1), QDate(633, 1, 1), QDate(634, 1, 1)},
    };
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        // Each value must equal the exact day count from dates::epoch() to its date, compared as
        // doubles with no tolerance.
        EXPECT_EQ(table->value(r, dateTime).number, double(dates::epoch().daysTo(rows[r].dateTime)));
        EXPECT_EQ(table->value(r, date).number, double(dates::epoch().daysTo(rows[r].date)));
        EXPECT_EQ(table->value(r, time).number, double(dates::epoch().daysTo(rows[r].time)));
    }
    const auto text = [&](int row, int column) {
        const AccessValue v = table->value(row, column);
        return QStringView(v.text).toString();
    };
    // Row 5 holds a real carriage return and line feed, kept as stored. Row 4 holds backslash
    // sequences that must come back as literal characters, not as a line break.
    EXPECT_EQ(text(5, table->columnIndex(u"LongTextCol")), u"New line\r\nin field"_s) << "a line break is kept";
    EXPECT_EQ(text(4, table->columnIndex(u"ShortTextCol")), u"Escaped new line \\r\\n in field"_s);
}

TEST(AccessReader, ADateOutsideTheDaysAccessHoldsReadsAsNoDate)
{
    // A damaged file may hold any double in a date column; the file is still read,
    // and such a value is no date.
    struct Case
    {
        double stored;
        bool isDate;
    };
    const Case cases[] = {
        {-657434.0, true}, // 1 January 100
        {2958465.999, true}, // 31 December 9999, late in the evening
        {45000.5, true},
        {-657436.0, false},
        {2958466.5, false},
        {1e300, false},
        {-1e300, false},
        {std::numeric_limits<double>::quiet_NaN(), false},
        {std::numeric_limits<double>::infinity(), false},
    };
    // The writer takes finite values only: the others are written as a stand-in and
    // their bytes put in its place in the file.
    auto standIn = [](std::size_t i) { return 1'000'000.125 + double(i); };
    auto bytesOf = [](double value) { return QByteArray(reinterpret_cast<const char *>(&value), sizeof value); };
    jet::Table table{u"daty"_s, {{u"n"_s, jet::ColumnType::LongInteger}, {u"d"_s, jet::ColumnType::DateTime}}, {}};
    for (std::size_t i = 0; i < std::size(cases); ++i)
        table.rows.push_back({std::int64_t(i), std::isfinite(cases[i].stored) ? cases[i].stored : standIn(i)});
    jet::Database database;
    database.tables.push_back(table);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"daty.mdb"_s);
    jet::write(file, database);
    QFile patch(file);
    ASSERT_TRUE(patch.open(QIODevice::ReadWrite));
    QByteArray bytes = patch.readAll();
    for (std::size_t i = 0; i < std::size(cases); ++i)
        if (!std::isfinite(cases[i].stored)) {
            // Exactly one match is required, so the replace touches only that date cell and no
            // other run of the same eight bytes.
            ASSERT_EQ(bytes.count(bytesOf(standIn(i))), 1);
            bytes.replace(bytesOf(standIn(i)), bytesOf(cases[i].stored));
        }
    // The bytes are written back at the same length, so the file's size and pages stay as the
    // writer laid them out.
    patch.seek(0);
    patch.write(bytes);
    patch.close();
    const AccessRead read = readAccessFile(file, {u"daty"_s}, AccessReaderLimits::forFile(0));
    const AccessTable *daty = read.tables.table(u"daty");
    ASSERT_NE(daty, nullptr);
    ASSERT_EQ(daty->rowCount(), int(std::size(cases)));
    for (int r = 0; r < daty->rowCount(); ++r) {
        // Column n holds the case's index, so each row is matched to its case whatever order the
        // rows come in.
        const Case &c = cases[std::size_t(daty->value(r, 0).number)];
        SCOPED_TRACE(c.stored);
        const AccessValue value = daty->value(r, 1);
        // A value outside the range reads as null, but its row is still there.
        EXPECT_EQ(!value.isNull(), c.isDate);
        if (c.isDate) {
            // Dates in range come back bit for bit, 2958465.999 included.
            EXPECT_EQ(value.number, c.stored);
        }
    }
}

TEST(AccessReader, ATableWhoseHashIsKnownComesWithoutItsRows)
{
    const QString file = accessData(u"nwind.mdb"_s);
    if (file.isEmpty())
        GTEST_SKIP() << "no Access test data";
    const QStringList tables{u"Shippers"_s, u"Categories"_s};
    const AccessRead first = readAccessFile(file, tables, AccessReaderLimits::forFile(0));
    const AccessTable *shippers = first.tables.table(u"Shippers");
    ASSERT_NE(shippers, nullptr);
    ASSERT_FALSE(shippers->hash.isEmpty());
    EXPECT_NE(shippers->hash, first.tables.table(u"Categories")->hash);

    // The second read passes known texts: Shippers' own from the first read, and for Categories a
    // text that matches no hash of it.
    const AccessRead again = readAccessFile(file, tables, AccessReaderLimits::forFile(0),
        {{u"Shippers"_s, shippers->knownText()}, {u"Categories"_s, u"0123:2"_s}});
    const AccessTable *known = again.tables.table(u"Shippers");
    ASSERT_NE(known, nullptr);
    EXPECT_TRUE(known->unchanged);
    // A table reported unchanged keeps its hash and columns but brings no rows.
    EXPECT_EQ(known->rowCount(), 0);
    EXPECT_EQ(known->hash, shippers->hash);
    EXPECT_EQ(known->columns.size(), shippers->columns.size());
    const AccessTable *other = again.tables.table(u"Categories");
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->unchanged) << "a hash that differs sends the rows";
    EXPECT_EQ(other->rowCount(), first.tables.table(u"Categories")->rowCount());
}

TEST(AccessReader, TablesTheFileLacksAreReportedMissing)
{
    const QString file = accessData(u"nwind.mdb"_s);
    if (file.isEmpty())
        GTEST_SKIP() << "no Access test data";
    const AccessRead read = readAccessFile(file, {u"prot"_s, u"Shippers"_s}, AccessReaderLimits::forFile(0));
    // prot is not in the file, yet it still takes an entry in tables.tables; table() gives null
    // for it, while Shippers is found by a lower-case name.
    ASSERT_EQ(read.tables.tables.size(), 2u);
    EXPECT_EQ(read.tables.table(u"prot"), nullptr);
    ASSERT_NE(read.tables.table(u"shippers"), nullptr);
    EXPECT_EQ(read.tables.table(u"shippers")->rowCount(), 3);
    EXPECT_EQ(read.tables.format, u"jet3"_s);
    EXPECT_EQ(read.stamp, accessFileStamp(file));
}

} // namespace

namespace {

QByteArray fileBytes(const QString &name)
{
    QFile file(name);
    // A missing or unreadable file gives empty bytes, which expectHandled compares like any other
    // content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A short write fails the test and returns from this helper only; the caller goes on.
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Reads the file and expects a clear failure naming it, or (where damage may happen
// to spare what is read) a complete read; either way the file is unchanged.
enum class Outcome { Fails, FailsOrReads };

void expectHandled(const QString &file, Outcome outcome, const AccessReaderLimits &limits, const char *what)
{
    SCOPED_TRACE(what);
    // Taken before the read, so the comparison below sees any write the reader made.
    const QByteArray before = fileBytes(file);
    try {
        const AccessRead read = readAccessFile(file, {u"DateTest"_s, u"Employees"_s}, limits);
        // Reached only when nothing was thrown: fine for FailsOrReads, a failure for Fails.
        EXPECT_EQ(outcome, Outcome::FailsOrReads) << "read without a failure";
    } catch (const EAccessRead &error) {
        // The message must name the file in native separators, between „ and ” quotes.
        EXPECT_TRUE(error.message().contains(u"„"_s + QDir::toNativeSeparators(file) + u"”"_s))
            << qPrintable(error.message());
    }
    // Checked after either outcome: the file's bytes must be exactly as before.
    EXPECT_EQ(fileBytes(file), before) << "the file changed";
}

TEST(AccessReaderBadInput, DamagedFilesEndInAClearMessage)
{
    const QString jet4 = accessData(u"DateTestDatabase.mdb"_s);
    const QString jet3 = accessData(u"nwind.mdb"_s);
    if (jet4.isEmpty() || jet3.isEmpty())
        GTEST_SKIP() << "no Access test data";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(u"damaged file.mdb"_s);
    // The limits are given outright rather than by forFile: 10'000 and 512 MiB (512 shifted left
    // by 20).
    const AccessReaderLimits limits{10'000, qint64(512) << 20};
    struct Source
    {
        QString path;
        int pageSize;
    };
    // Each file is damaged along its own page size, 4096 for the Jet 4 file and 2048 for the Jet 3
    // one.
    for (const Source &source : {Source{jet4, 4096}, Source{jet3, 2048}}) {
        const QByteArray good = fileBytes(source.path);
        // The swaps below reach page 6, so at least seven pages are needed; the check asks for
        // more than eight.
        ASSERT_GT(good.size(), 8 * source.pageSize);

        writeBytes(file, QByteArray());
        // An empty file and half a header page must fail outright. A cut to a third, swapped pages
        // or flipped bits may still leave the asked tables readable.
        expectHandled(file, Outcome::Fails, limits, "zero-length");
        writeBytes(file, good.left(source.pageSize / 2));
        expectHandled(file, Outcome::Fails, limits, "cut inside the header page");
        writeBytes(file, good.left(good.size() / 3));
        expectHandled(file, Outcome::FailsOrReads, limits, "cut to a third");
        QByteArray swapped = good;
        // Pages 1 to 3 trade places with pages 4 to 6, each copy taken from the untouched
        // original. With 4096-byte pages, bytes 4096 to 8191 go to 16384 to 20479 and back.
        for (int page : {1, 2, 3}) {
            swapped.replace(page * source.pageSize, source.pageSize, good.mid((page + 3) * source.pageSize, source.pageSize));
            swapped.replace((page + 3) * source.pageSize, source.pageSize, good.mid(page * source.pageSize, source.pageSize));
        }
        writeBytes(file, swapped);
        expectHandled(file, Outcome::FailsOrReads, limits, "pages swapped");
        // Bits flipped all over the file, the same ones at every run.
        std::uint32_t seed = 18;
        for (int variant = 0; variant < 12; ++variant) {
            QByteArray flipped = good;
            for (int i = 0; i < 64; ++i) {
                // A linear congruential step makes the flips the same on every run. The seed
                // modulo the size picks the byte, and its top three bits, seed >> 29, pick one of
                // its eight bits.
                seed = seed * 1664525u + 1013904223u;
                flipped[qsizetype(seed % std::uint32_t(flipped.size()))] ^= char(1 << (seed >> 29));
            }
            writeBytes(file, flipped);
            expectHandled(file, Outcome::FailsOrReads, limits, "bits flipped");
        }
    }
}

class ReaderFault
{
public:
    // Sets the fault variable for as long as the object lives; the destructor unsets it.
    explicit ReaderFault(const char *kind) { qputenv("PLOMBINKI_TEST_READER_FAULT", kind); }
    ~ReaderFault() { qunsetenv("PLOMBINKI_TEST_READER_FAULT"); }
    ReaderFault(const ReaderFault &) = delete;
    ReaderFault &operator=(const ReaderFault &) = delete;
};

TEST(AccessReaderBadInput, AReaderThatCrashesHangsOrRunsOutOfMemoryIsStopped)
{
    const QString source = accessData(u"DateTestDatabase.mdb"_s);
    if (source.isEmpty())
        GTEST_SKIP() << "no Access test data";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(u"protokoły.mdb"_s);
    ASSERT_TRUE(QFile::copy(source, file));
    struct Case
    {
        const char *fault;
        const char *says;
    };
    // Each fault must show its own word in the message. For the hang, the 1'000 limit appears as
    // "1 s".
    const Case cases[] = {{"crash", "awarią"}, {"hang", "trwał dłużej niż 1 s"}, {"memory", "uszkodzony"}};
    for (const Case &c : cases) {
        // Made inside the loop, so the variable is gone again before the next case and before the
        // last read.
        const ReaderFault fault(c.fault);
        QElapsedTimer clock;
        clock.start();
        try {
            readAccessFile(file, {u"DateTest"_s}, AccessReaderLimits{1'000, qint64(256) << 20});
            ADD_FAILURE() << c.fault << ": read without a failure";
        } catch (const EAccessRead &error) {
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.says))) << qPrintable(error.message());
            EXPECT_TRUE(error.message().contains(u"protokoły.mdb"_s)) << qPrintable(error.message());
        }
        // Each fault must end within 8 s, whether the reader crashes, hangs past the limit or runs
        // out of memory.
        EXPECT_LT(clock.elapsed(), 8'000) << c.fault;
    }
    // With no fault set and a first limit ten times larger, the same file must read, so no earlier
    // fault leaves state behind.
    EXPECT_NO_THROW(readAccessFile(file, {u"DateTest"_s}, AccessReaderLimits{10'000, qint64(256) << 20}))
        << "the next read, without the fault, works";
}

// A reader of the test's own in place of the real one: a shell script that writes
// `stream` into its output file and then does what `then` says.
class FakeReader
{
public:
    FakeReader(const QTemporaryDir &folder, const QByteArray &stream, const QByteArray &then)
        : m_old(qgetenv("PLOMBINKI_ACCESS_READER"))
    {
        const QString streamFile = folder.filePath(u"stream.txt"_s);
        writeBytes(streamFile, stream);
        const QString script = folder.filePath(u"reader.sh"_s);
        // The script copies the stream into its second argument, the output file it is given, and
        // then runs `then`.
        writeBytes(script, "#!/bin/sh\ncat '" + QFile::encodeName(streamFile) + "' > \"$2\"\n" + then + "\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // readAccessFile reaches the script through this variable; the old value is kept for the
        // destructor.
        qputenv("PLOMBINKI_ACCESS_READER", QFile::encodeName(script));
    }
    ~FakeReader()
    {
        // An old value that was empty cannot be told apart from one that was unset, so both end
        // unset.
        if (m_old.isEmpty())
            qunsetenv("PLOMBINKI_ACCESS_READER");
        else
            qputenv("PLOMBINKI_ACCESS_READER", m_old);
    }
    FakeReader(const FakeReader &) = delete;
    FakeReader &operator=(const FakeReader &) = delete;

private:
    QByteArray m_old;
};

// A copy slower than the reader: a register on a slow disk.
class SlowSink final : public AccessSink
{
public:
    void beginTable(const AccessTable &) override {}
    void addRows(const AccessTable &, const AccessRows &rows) override
    {
        // Two milliseconds for each call to addRows, however many rows it brings; taken counts the
        // rows.
        QThread::msleep(2);
        taken += rows.count();
    }
    void endTable(const AccessTable &) override {}
    int taken = 0;
};

TEST(AccessReaderBadInput, TheReadersTimeRunsOutEvenWhileTheCopyIsStillBehindIt)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(u"protokoły.mdb"_s);
    // The fake script never reads this file; it is only the file named to the read.
    writeBytes(file, QByteArray(4096, '\0'));
    // Many lines of rows at once: the copy, two milliseconds a line, takes twice the
    // reader's time to catch up with them.
    const int lines = 2000;
    QByteArray rows;
    for (int i = 0; i < lines; ++i)
        rows += "[[1]]\n";
    const QByteArray begin
        = "{\"format\":\"jet4\"}\n{\"name\":\"prot\",\"found\":true,\"columns\":[[\"id\",\"integer\"]]}\n";
    // The count line's rowCount equals lines, and the end line follows it, so a stream that
    // reaches it is complete.
    const QByteArray end = "{\"hash\":\"1\",\"rowCount\":" + QByteArray::number(lines) + "}\n{\"end\":true}\n";
    struct Case
    {
        const char *what;
        QByteArray stream;
        const char *then;
        bool reads;
    };
    // exec makes sleep the script's own process, so the reader itself hangs after writing all its
    // rows.
    const Case cases[] = {
        {"the reader hangs after its rows: stopped at its time", begin + rows, "exec sleep 600", false},
        {"the reader ended in time: the copy takes what it wrote", begin + rows + end, "exit 0", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const FakeReader reader(folder, c.stream, c.then);
        SlowSink sink;
        try {
            // The first limit, 2'000, is what appears as "2 s" in the expected message. At 2 ms a
            // line, the 2000 lines take about 4 s to copy.
            readAccessFile(file, {u"prot"_s}, AccessReaderLimits{2'000, qint64(256) << 20}, {}, sink);
            EXPECT_TRUE(c.reads) << "read without a failure";
            // All 2000 rows must reach the sink, even though copying them outlasts the reader's
            // time.
            EXPECT_EQ(sink.taken, lines);
        } catch (const EAccessRead &error) {
            EXPECT_FALSE(c.reads) << qPrintable(error.message());
            EXPECT_TRUE(error.message().contains(u"trwał dłużej niż 2 s"_s)) << qPrintable(error.message());
            EXPECT_TRUE(error.message().contains(u"protokoły.mdb"_s)) << qPrintable(error.message());
            // Fewer rows than written shows the read stopped at the reader's limit, not after the
            // sink drained the queue.
            EXPECT_LT(sink.taken, lines) << "stopped at the reader's time, not once the copy had caught up";
        }
    }
}

TEST(AccessReaderBadInput, AMissingFileIsNamed)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(u"gone.mdb"_s);
    try {
        // Default limits; the missing file must be named in the failure.
        readAccessFile(file, {u"prot"_s}, AccessReaderLimits{});
        ADD_FAILURE() << "read a missing file";
    } catch (const EAccessRead &error) {
        EXPECT_TRUE(error.message().contains(u"gone.mdb"_s)) << qPrintable(error.message());
    }
}

TEST(AccessReaderBadInput, AStreamOfTheWrongFormIsRefused)
{
// The macros build streams line by line: the format line, a found table prot with one integer
// column, and the end line.
#define FORMAT "{\"format\":\"jet4\"}\n"
#define PROT "{\"name\":\"prot\",\"found\":true,\"columns\":[[\"id\",\"integer\"]]}\n"
#define END "{\"end\":true}\n"
    const char *streams[] = {
        "",
        "[1,2,3]\n" END,
        // Cut off: in the middle of the rows, after a table, before the end.
        FORMAT PROT "[[1]",
        FORMAT PROT "[[1]]\n",
        FORMAT PROT "[[1]]\n{\"hash\":\"1\",\"rowCount\":1}\n",
        // Values that do not fit their columns.
        FORMAT PROT "[[1,2]]\n{\"hash\":\"1\",\"rowCount\":1}\n" END,
        FORMAT PROT "[[\"1\"]]\n{\"hash\":\"1\",\"rowCount\":1}\n" END,
        FORMAT "{\"name\":\"prot\",\"found\":true,\"columns\":[[\"d\",\"date\"]]}\n[[\"x\"]]\n"
               "{\"hash\":\"1\",\"rowCount\":1}\n" END,
        FORMAT "{\"name\":\"prot\",\"found\":true,\"columns\":[[\"d\",\"kind\"]]}\n{\"hash\":\"1\",\"rowCount\":0}\n" END,
        // Rows that do not add up to the count the reader gave.
        FORMAT "{\"name\":\"prot\",\"found\":true,\"from\":1,\"columns\":[[\"id\",\"integer\"]]}\n[[1]]\n"
               "{\"hash\":\"1\",\"rowCount\":3}\n" END,
        FORMAT PROT "[[1]]\n[[2]]\n{\"hash\":\"1\",\"rowCount\":1}\n" END,
        // A found table without its hash.
        FORMAT PROT "{\"rowCount\":0}\n" END,
        // Unchanged is only what the reader says with true, and comes without rows.
        FORMAT "{\"name\":\"prot\",\"found\":true,\"columns\":[[\"id\",\"integer\"]],\"unchanged\":1}\n"
               "{\"hash\":\"1\",\"rowCount\":1}\n" END,
        FORMAT "{\"name\":\"prot\",\"found\":true,\"columns\":[[\"id\",\"integer\"]],\"unchanged\":true}\n[[1]]\n"
               "{\"hash\":\"1\",\"rowCount\":1}\n" END,
        // Anything after the end.
        FORMAT END "{\"name\":\"users\",\"found\":false}\n",
        // Columns no Access table has: none, or two of one name (letter case aside).
        FORMAT "{\"name\":\"prot\",\"found\":true,\"columns\":[]}\n{\"hash\":\"1\",\"rowCount\":0}\n" END,
        FORMAT "{\"name\":\"prot\",\"found\":true,\"columns\":[[\"id\",\"integer\"],[\"ID\",\"text\"]]}\n"
               "{\"hash\":\"1\",\"rowCount\":0}\n" END,
    };
    // Each stream on its own must be refused with EAccessRead.
    for (const char *stream : streams)
        EXPECT_THROW(AccessTables::parse(stream, u"a.mdb"_s), EAccessRead) << stream;
    // More columns than an Access table holds (255).
    std::string wide = FORMAT "{\"name\":\"prot\",\"found\":true,\"columns\":[";
    // Columns c0 to c255 make 256, each valid on its own.
    for (int c = 0; c < 256; ++c)
        wide += (c ? ",[\"c" : "[\"c") + std::to_string(c) + "\",\"integer\"]";
    wide += "]}\n{\"hash\":\"1\",\"rowCount\":0}\n" END;
    EXPECT_THROW(AccessTables::parse(wide, u"a.mdb"_s), EAccessRead) << "256 columns";
    // Rows of one table may come in several lines.
    const AccessTables good = AccessTables::parse(
        FORMAT "{\"name\":\"prot\",\"found\":true,\"columns\":[[\"d\",\"date\"],[\"t\",\"text\"]]}\n"
               "[[\"-1.25\",\"\"]]\n[[null,null],[\"2\",\"b\"]]\n{\"hash\":\"1\",\"rowCount\":3}\n"
               "{\"name\":\"users\",\"found\":false}\n" END,
        u"a.mdb"_s);
#undef FORMAT
#undef PROT
#undef END
    EXPECT_EQ(good.format, u"jet4"_s);
    const AccessTable *prot = good.table(u"PROT");
    ASSERT_NE(prot, nullptr);
    // Three rows come from two row lines, one in the first and two in the second, matching
    // rowCount 3.
    EXPECT_EQ(prot->rowCount(), 3);
    EXPECT_EQ(prot->allRows, 3);
    // The date came as the text "-1.25" and is kept as the day count -1.25.
    EXPECT_EQ(prot->value(0, 0).number, -1.25);
    EXPECT_EQ(prot->value(0, 1).kind, AccessValue::Kind::Text) << "empty text is not null";
    EXPECT_TRUE(prot->value(1, 0).isNull());
    EXPECT_TRUE(prot->value(1, 1).isNull());
    EXPECT_EQ(prot->value(2, 0).number, 2.0);
    EXPECT_EQ(QStringView(prot->value(2, 1).text).toString(), u"b"_s);
    // A table sent with found false is not given back by table().
    EXPECT_EQ(good.table(u"users"), nullptr);
}

} // namespace
