// The generated Access files are read back with mdbtools' own programs (mdb-ver,
// mdb-tables, mdb-schema, mdb-export, mdb-count): what they show must be exactly
// what was written, and libmdb must print no warning (a wrong page usage map, for
// instance, makes it warn and fall back to reading every page).

#include "testsupport/jetwriter.h"
#include "testsupport/protocoldb.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#ifdef PLOMBINKI_HAVE_LIBMDB
#include <mdbtools.h>
#endif

namespace {

using jet::Column;
using jet::ColumnType;
using jet::Table;
using jet::Value;

struct Output
{
    QByteArray out;
    QByteArray err;
};

// A field of mdb-export's CSV: whether it was quoted tells an empty text from a
// number field; mdb-export writes null and empty texts alike, as nothing.
struct Field
{
    QString text;
    bool quoted = false;
};
using CsvRow = std::vector<Field>;

// Splits mdb-export's output into rows of fields in one pass. Inside quotes, commas and newlines
// are kept as text and a doubled quote is one quote. Outside quotes, a comma ends a field and a
// newline ends the row. `any` records whether the current line has begun, so a last line without a
// newline still becomes a row, while a final newline adds no empty one. Example: 1,"a""b" followed
// by a newline gives one row: 1 unquoted, then a"b quoted.
std::vector<CsvRow> parseCsv(const QString &csv)
{
    std::vector<CsvRow> rows;
    CsvRow row;
    Field field;
    bool inQuotes = false;
    bool any = false;
    for (qsizetype i = 0; i < csv.size(); ++i) {
        const QChar c = csv[i];
        if (inQuotes) {
            // A quote followed by another quote inside a quoted field is one literal quote; the
            // index skips the second.
            if (c == QLatin1Char('"') && i + 1 < csv.size() && csv[i + 1] == QLatin1Char('"')) {
                field.text += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else {
                field.text += c;
            }
        } else if (c == QLatin1Char('"')) {
            // Only an opening quote sets `quoted`, so an empty quoted field ("") is still marked
            // quoted.
            inQuotes = field.quoted = any = true;
        } else if (c == QLatin1Char(',')) {
            // std::exchange moves the finished field into the row and leaves a fresh, unquoted one
            // for the next.
            row.push_back(std::exchange(field, {}));
            any = true;
        } else if (c == QLatin1Char('\n')) {
            row.push_back(std::exchange(field, {}));
            rows.push_back(std::exchange(row, {}));
            any = false;
        } else {
            field.text += c;
            any = true;
        }
    }
    // Text after the last newline is kept; after a trailing newline `any` is false and nothing
    // more is added.
    if (any) {
        row.push_back(field);
        rows.push_back(row);
    }
    return rows;
}

// The date and time mdb-export shows for a day count (with -T below).
QString dateText(double days)
{
    // Splits the count into whole days from 1899-12-30 and the fraction as seconds. Rounding to
    // the nearest second means a fraction a hair below a whole second still gives that second.
    // Example: 2.5 gives day 2, which is 1900-01-01, and 43 200 seconds, which is 12:00:00.
    const double whole = std::floor(days);
    const auto seconds = static_cast<qint64>(std::llround((days - whole) * 86400.0));
    const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(whole));
    return date.toString(QStringLiteral("yyyy-MM-dd "))
        + QStringLiteral("%1:%2:%3")
              .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
              .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
              .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// What mdb-export shows for a value of a column.
Field expectedField(const Column &column, const Value &value)
{
    // Booleans have no empty form in the export: null is expected as 0, like false, and the number
    // is never quoted.
    if (column.type == ColumnType::Boolean)
        return {jet::isNull(value) ? QStringLiteral("0") : QString::number(std::get<std::int64_t>(value)), false};
    // Every other null is expected as an empty, unquoted field.
    if (jet::isNull(value))
        return {};
    switch (column.type) {
    case ColumnType::Byte:
    case ColumnType::Integer:
    case ColumnType::LongInteger:
        return {QString::number(std::get<std::int64_t>(value)), false};
    case ColumnType::Double: {
        char text[64];
        // Sixteen significant digits, with %g trimming trailing zeros: 1.0 / 3 is expected as
        // 0.3333333333333333 and 2.44 as 2.44.
        std::snprintf(text, sizeof text, "%.16g", std::get<double>(value));
        return {QString::fromLatin1(text), false};
    }
    case ColumnType::DateTime:
        // Dates come quoted, in the form that expectExported asks mdb-export for through -T.
        return {dateText(std::get<double>(value)), true};
    case ColumnType::Text:
    case ColumnType::Memo: {
        const QString &text = std::get<QString>(value);
        // Only a nonempty text is quoted; an empty one is expected as nothing, exactly like null.
        return {text, !text.isEmpty()};
    }
    case ColumnType::Binary: {
        const QByteArray &bytes = std::get<QByteArray>(value);
        // With -b hex, binary is shown as upper-case hex: the bytes 7f 01 fe ff are expected as
        // 7F01FEFF, quoted, and no bytes as an empty, unquoted field.
        return {QString::fromLatin1(bytes.toHex().toUpper()), !bytes.isEmpty()};
    }
    default:
        // Any other column type is expected to show nothing.
        return {};
    }
}

// The rows in the order of their pages, as libmdb reads them: a moved row stands
// after the others.
std::vector<const jet::Row *> pageOrder(const Table &table)
{
    // Flags each index in movedRows, then lists the unflagged rows in table order, followed by the
    // moved ones in movedRows' own order. Example: five rows with movedRows {1, 3} give the order
    // 0, 2, 4, 1, 3.
    std::vector<bool> moved(table.rows.size(), false);
    for (std::size_t r : table.movedRows)
        moved[r] = true;
    std::vector<const jet::Row *> order;
    for (std::size_t r = 0; r < table.rows.size(); ++r)
        if (!moved[r])
            order.push_back(&table.rows[r]);
    for (std::size_t r : table.movedRows)
        order.push_back(&table.rows[r]);
    return order;
}

#ifdef PLOMBINKI_HAVE_LIBMDB
// What libmdb finds in each field of a stored row: whether it is null (which
// mdb-export does not show: it writes null and an empty text alike) and the stored
// double of a date or double column (which mdb-export shows only as text, and
// wrongly outside 1900 to 2700).
struct StoredField
{
    // Starts as null until libmdb says otherwise; `number` stays 0 unless the field is 8 bytes
    // long.
    bool null = true;
    double number = 0;
};

struct StoredRow
{
    int columns = 0; // the columns the row was stored with
    std::vector<StoredField> fields;
};

// Opens the file with libmdb, reads the table's columns and fetches its rows one by one. Each
// fetched row is cracked again from the page buffer to learn its stored column count and raw field
// values. If the file cannot be opened or the table is missing, it records a failure and returns
// no rows, so the caller's size check fails as well.
std::vector<StoredRow> storedRows(const QString &file, const QString &tableName)
{
    std::vector<StoredRow> rows;
    MdbHandle *mdb = mdb_open(QFile::encodeName(file).constData(), MDB_NOFLAGS);
    if (!mdb) {
        ADD_FAILURE() << "libmdb cannot open " << file.toStdString();
        return rows;
    }
    QByteArray name = tableName.toUtf8();
    MdbTableDef *table = mdb_read_table_by_name(mdb, name.data(), MDB_TABLE);
    if (!table) {
        ADD_FAILURE() << "libmdb finds no table " << name.toStdString();
        mdb_close(mdb);
        return rows;
    }
    mdb_read_columns(table);
    mdb_rewind_table(table);
    // One field buffer serves all rows, sized to the table's columns; mdb_crack_row refills it for
    // each row.
    std::vector<MdbField> fields(table->num_cols);
    while (mdb_fetch_row(table)) {
        // The row just fetched is on the page in the handle's buffer.
        int start = 0;
        size_t size = 0;
        // cur_row already points past the fetched row, so minus one finds that row's offset and
        // length on the page.
        mdb_find_row(mdb, static_cast<int>(table->cur_row) - 1, &start, &size);
        // The offset keeps its flags (a moved row's is 0x8000).
        StoredRow row;
        // The mask keeps the offset's low 13 bits and drops the flags. The return value is the
        // number of columns stored in the row, which the test compares with olderColumns for older
        // rows.
        row.columns = mdb_crack_row(table, start & 0x1FFF, size, fields.data());
        row.fields.resize(table->num_cols);
        for (std::size_t c = 0; c < row.fields.size(); ++c) {
            row.fields[c].null = fields[c].is_null;
            // Any 8-byte field is copied as a double, an 8-byte binary included; the caller
            // compares the number only where the written value is a double.
            if (!fields[c].is_null && fields[c].siz == 8)
                std::memcpy(&row.fields[c].number, fields[c].value, sizeof(double));
        }
        rows.push_back(std::move(row));
    }
    // The table definition is freed first, then the handle it was read from.
    mdb_free_tabledef(table);
    mdb_close(mdb);
    return rows;
}
#endif

class JetWriterTest : public ::testing::Test
{
protected:
    // Without mdb-export no file can be read back, so every test of this fixture is skipped rather
    // than failed.
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("mdb-export")).isEmpty())
            GTEST_SKIP() << "mdbtools is not installed (scripts/install-deps installs it): the generated files "
                            "cannot be checked";
        ASSERT_TRUE(dir.isValid());
    }

    QString path(const char *name) const { return dir.path() + QLatin1Char('/') + QLatin1String(name); }

    // Runs an mdbtools program; it must succeed and print no warning.
    static QByteArray run(const QString &program, const QStringList &arguments)
    {
        // Runs the program to completion, waiting at most 120 seconds, and returns its standard
        // output. A timeout, an abnormal end, a nonzero exit code or anything on standard error
        // adds a failure, but the output read so far is still returned so the calling test can go
        // on.
        QProcess process;
        // Numbers and dates in mdb-export's own form, whatever the machine's locale.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The C locale fixes the decimal point, and UTF-8 keeps Polish table names and texts
        // intact.
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(120000)) << program.toStdString();
        const QByteArray err = process.readAllStandardError();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << program.toStdString();
        EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << err.toStdString();
        // mdb-schema says so of every file whose relationship table is empty, as in
        // a database of Access 2000 without relationships.
        const QByteArray noRelationships("No MSysRelationships\n");
        // The only standard error output tolerated is that one line, and only from mdb-schema.
        EXPECT_TRUE(err.isEmpty() || (program.endsWith(QLatin1String("mdb-schema")) && err == noRelationships))
            << program.toStdString() << " " << arguments.join(QLatin1Char(' ')).toStdString() << ": "
            << err.toStdString();
        return process.readAllStandardOutput();
    }

    static QStringList tableNames(const QString &file, bool system = false)
    {
        // -1 prints one name per line; -S also lists the system tables.
        QStringList arguments {QStringLiteral("-1")};
        if (system)
            arguments << QStringLiteral("-S");
        // The file is appended as the last argument; empty lines, such as the one after the final
        // newline, are dropped.
        return QString::fromUtf8(run(QStringLiteral("mdb-tables"), arguments << file))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Every row of the table as mdb-export shows it must be the row written, value
    // for value, in the order written.
    static void expectExported(const QString &file, const Table &table)
    {
        SCOPED_TRACE(table.name.toStdString());
        // -b hex prints binary as hex, and -T gives dates the same yyyy-MM-dd HH:mm:ss form that
        // dateText builds.
        const QString csv = QString::fromUtf8(run(QStringLiteral("mdb-export"),
            {QStringLiteral("-b"), QStringLiteral("hex"), QStringLiteral("-T"), QStringLiteral("%Y-%m-%d %H:%M:%S"),
                file, table.name}));
        const std::vector<CsvRow> rows = parseCsv(csv);
        // One header line plus one line per live row, so deleted rows must not appear. An ASSERT
        // here ends only this helper, not the calling test.
        ASSERT_EQ(rows.size(), table.rows.size() + 1);
        ASSERT_EQ(rows[0].size(), table.columns.size());
        for (std::size_t c = 0; c < table.columns.size(); ++c)
            EXPECT_EQ(rows[0][c].text, table.columns[c].name);
        int mismatches = 0;
        const std::vector<const jet::Row *> order = pageOrder(table);
        // The check stops at the first row that brings the count of differing fields to ten or
        // more, which keeps the report short.
        for (std::size_t r = 0; r < order.size() && mismatches < 10; ++r) {
            const CsvRow &got = rows[r + 1];
            ASSERT_EQ(got.size(), table.columns.size()) << "row " << r + 1;
            for (std::size_t c = 0; c < table.columns.size(); ++c) {
                const Field want = expectedField(table.columns[c], (*order[r])[c]);
                // Quoting must match too: a date or nonempty text shows quoted, a number or null
                // does not.
                if (got[c].text != want.text || got[c].quoted != want.quoted) {
                    ++mismatches;
                    // Only the first 80 characters of each side are printed, together with both
                    // lengths, since memos reach 30 000 characters.
                    ADD_FAILURE() << "row " << r + 1 << ", column " << table.columns[c].name.toStdString() << ": got "
                                  << got[c].text.left(80).toStdString() << (got[c].quoted ? " (quoted)" : "")
                                  << ", wrote " << want.text.left(80).toStdString() << " (" << got[c].text.size()
                                  << " and " << want.text.size() << " characters)";
                }
            }
        }
    }

    static int count(const QString &file, const QString &table)
    {
        // mdb-count prints the number and a newline; output that is not a number gives 0.
        return run(QStringLiteral("mdb-count"), {file, table}).trimmed().toInt();
    }

    QTemporaryDir dir;
};

// Builds a column with the given name and type; the length defaults to 255 and texts default to
// the compressed form.
Column column(const char *name, ColumnType type, int length = 255, bool compressed = true)
{
    Column c;
    c.name = QString::fromUtf8(name);
    c.type = type;
    c.length = length;
    c.compressed = compressed;
    return c;
}

QString repeated(const QString &piece, int characters)
{
    // Appends the piece until the text is at least as long as asked, then cuts it: ("ab", 5) gives
    // ababa.
    QString text;
    while (text.size() < characters)
        text += piece;
    return text.left(characters);
}

// Every kind of column, with the values where a writer goes wrong.
Table everyKind()
{
    // autoNumber makes this column a counter, which mdb-schema shows as Long Integer and its
    // postgres schema as SERIAL.
    Column id = column("Numer", ColumnType::LongInteger);
    id.autoNumber = true;
    // Text and memo columns each come in a compressed and a UTF-16 (compressed = false) form, so
    // both stored forms are checked.
    Table t {QStringLiteral("Wartości"),
        {id, column("Tekst", ColumnType::Text, 255), column("TekstUtf16", ColumnType::Text, 60, false),
            column("Notatka", ColumnType::Memo), column("NotatkaUtf16", ColumnType::Memo, 255, false),
            column("Data", ColumnType::DateTime), column("Liczba", ColumnType::Double),
            column("Krótka", ColumnType::Integer), column("Bajt", ColumnType::Byte), column("Tak", ColumnType::Boolean),
            column("Bajty", ColumnType::Binary, 8)},
        {}};
    const QString polish = QStringLiteral("Zażółć gęślą jaźń – ZAŻÓŁĆ GĘŚLĄ JAŹŃ");
    // Characters whose low byte is zero (Ā, Ѐ, Ȁ) cannot take the compressed form.
    const QString lowZero = QStringLiteral("Ā-Ѐ-Ȁ ąę");
    const QString quotes = QStringLiteral("\"cudzysłów\", przecinek; „polski” i 'apostrof'");
    const QString lines = QStringLiteral("pierwsza linia\r\ndruga linia\nтретья строка\r\n");
    // Memo lengths run from 1 character to 30 000, so that both single long-value pages and chains
    // of them are written.
    std::vector<QString> memos {QStringLiteral("x"), polish, repeated(polish + QStringLiteral("\r\n"), 150),
        repeated(quotes + lines, 1000), repeated(lowZero + lines, 1500), repeated(polish + lines, 2100),
        repeated(QStringLiteral("ABC łódź "), 30000)};
    using I = std::int64_t;
    // Each row's id is three times its position (3, 6, ... 27), so counter values need not run 1,
    // 2, 3; the same memo goes into both memo columns.
    auto add = [&](const Value &text, const Value &utf16, const Value &memo, const Value &date, const Value &number,
                   const Value &shortNumber, const Value &byte, const Value &flag, const Value &bytes) {
        t.rows.push_back(
            {I(t.rows.size() + 1) * 3, text, utf16, memo, memo, date, number, shortNumber, byte, flag, bytes});
    };
    // Edge values: a leap day's last second, a double with no short decimal form, the smallest
    // Integer (-32768), Byte 0 and bytes with the high bit set.
    add(polish, polish.left(60), memos[0], jet::dayCount(2024, 2, 29, 23, 59, 59), 1.0 / 3, I(-32768), I(0), I(1),
        QByteArray("\x7f\x01\xfe\xff", 4));
    // Empty texts beside nulls everywhere else; the next row has null texts beside values, with
    // empty bytes.
    add(QString(), QString(), QString(), Value(), Value(), Value(), Value(), Value(), Value());
    add(Value(), Value(), Value(), jet::dayCount(1900, 1, 1), -0.5, I(32767), I(255), I(0), QByteArray());
    // A text at the column's full 255 characters, low-zero characters in the UTF-16 column, and a
    // date at the end of 2600.
    add(repeated(polish, 255), lowZero, memos[1], jet::dayCount(2600, 12, 31, 23, 59, 59), 1e20, I(0), I(7), Value(),
        QByteArray(8, '\x55'));
    add(quotes, QStringLiteral("tab\there"), memos[2], jet::dayCount(1970, 1, 1, 0, 0, 1), 123456.789, I(-1), I(1),
        I(1), Value());
    add(lines, lines, memos[3], jet::dayCount(2000, 2, 29, 6), -1234567890.125, I(2), I(2), I(0), Value());
    add(lowZero, polish.left(10), memos[4], jet::dayCount(1999, 12, 31, 23, 59, 59), 0.0, I(3), I(3), I(1), Value());
    add(QStringLiteral(" "), QStringLiteral(" "), memos[5], jet::dayCount(1900, 3, 1), 2.44, I(4), I(4), I(0), Value());
    add(QStringLiteral("ostatni"), QStringLiteral("ostatni"), memos[6], jet::dayCount(2026, 12, 12, 21, 30), 1e-7, I(5),
        I(5), I(1), Value());
    return t;
}

TEST_F(JetWriterTest, EveryKindOfValueReadsBackAsWritten)
{
    jet::Database database;
    database.tables.push_back(everyKind());
    database.tables.push_back(Table {QStringLiteral("pusta"), {column("a", ColumnType::LongInteger)}, {}});
    const QString file = path("every.mdb");
    const jet::WriteSummary summary = jet::write(file, database);
    EXPECT_GT(summary.longValuePages, 5u); // one-page memos and chains

    EXPECT_EQ(run(QStringLiteral("mdb-ver"), {file}).trimmed(), QByteArray("JET4"));
    EXPECT_EQ(tableNames(file), (QStringList {QStringLiteral("Wartości"), QStringLiteral("pusta")}));
    // With -S the system tables come first, in this order, followed by the user tables in the
    // order written.
    EXPECT_EQ(tableNames(file, true),
        (QStringList {QStringLiteral("MSysObjects"), QStringLiteral("MSysACEs"), QStringLiteral("MSysQueries"),
            QStringLiteral("MSysRelationships"), QStringLiteral("Wartości"), QStringLiteral("pusta")}));

    const QString schema = QString::fromUtf8(run(QStringLiteral("mdb-schema"), {file}));
    // Each column's type and length as mdb-schema prints them; the boolean shows NOT NULL.
    for (const char *line : {"[Numer]\t\t\tLong Integer", "[Tekst]\t\t\tText (255)", "[TekstUtf16]\t\t\tText (60)",
             "[Notatka]\t\t\tMemo/Hyperlink (255)", "[Data]\t\t\tDateTime", "[Liczba]\t\t\tDouble",
             "[Krótka]\t\t\tInteger", "[Bajt]\t\t\tByte", "[Tak]\t\t\tBoolean NOT NULL", "[Bajty]\t\t\tBinary"})
        EXPECT_TRUE(schema.contains(QString::fromUtf8(line))) << line << "\n" << schema.toStdString();
    // The counter shows as one where the schema's language has it.
    EXPECT_TRUE(QString::fromUtf8(run(QStringLiteral("mdb-schema"), {file, QStringLiteral("postgres")}))
                    .contains(QStringLiteral("\"numer\"\t\t\tSERIAL")));

    expectExported(file, database.tables[0]);
    expectExported(file, database.tables[1]);
    EXPECT_EQ(count(file, QStringLiteral("pusta")), 0);

    // The same tables under the version of Access 2007.
    database.format = jet::Format::Access2007;
    const QString ace = path("every.accdb");
    // Only the format changes; the rows must read back the same from the Access 2007 file.
    jet::write(ace, database);
    EXPECT_EQ(run(QStringLiteral("mdb-ver"), {ace}).trimmed(), QByteArray("ACE12"));
    expectExported(ace, database.tables[0]);
}

// Rows over many pages: the table's page usage map no longer fits in its row and
// lists map pages instead; another table's pages lie among them.
TEST_F(JetWriterTest, ManyPagesAreFoundThroughTheUsageMaps)
{
    Table big {QStringLiteral("duża"),
        {column("id", ColumnType::LongInteger), column("opis", ColumnType::Text), column("uwagi", ColumnType::Memo),
            column("kiedy", ColumnType::DateTime)},
        {}};
    // 50 000 rows. Every 50th carries a memo of 700 to 3 699 characters, and the dates move
    // through 9 000 days with a fraction of a day.
    const int rows = 50000;
    for (int i = 0; i < rows; ++i) {
        const Value memo
            = i % 50 == 0 ? Value(repeated(QStringLiteral("Długa uwaga %1; ").arg(i), 700 + i % 3000)) : Value();
        big.rows.push_back({std::int64_t(i), QStringLiteral("Wiersz %1 – żółw").arg(i), memo,
            jet::dayCount(2000, 1, 1) + i % 9000 + (i % 86400) / 86400.0});
    }
    jet::Database database;
    database.tables.push_back(std::move(big));
    const QString file = path("big.mdb");
    const jet::WriteSummary summary = jet::write(file, database);
    // More than 600 data pages, and at least one separate usage map page, because the map in the
    // table's row no longer covers them.
    EXPECT_GT(summary.dataPages, 600u);
    EXPECT_GT(summary.usageMapPages, 0u);

    EXPECT_EQ(count(file, QStringLiteral("duża")), rows);
    expectExported(file, database.tables[0]);
}

TEST_F(JetWriterTest, CompressedTextsTakeLessRoomAndReadTheSame)
{
    jet::Database compressed = protocoldb::make({});
    protocoldb::Options plain;
    plain.compressedTexts = false;
    jet::Database uncompressed = protocoldb::make(plain);
    jet::WriteSummary small;
    jet::WriteSummary large;
    const QString a = path("compressed.mdb");
    const QString b = path("plain.mdb");
    small = jet::write(a, compressed);
    large = jet::write(b, uncompressed);
    // Compression must save pages. The rows of `compressed` are the expectation for both files, as
    // the option changes only how texts are stored.
    EXPECT_LT(small.dataPages, large.dataPages);
    for (const QString &file : {a, b})
        for (const Table &table : compressed.tables)
            expectExported(file, table);
}

TEST_F(JetWriterTest, TheProtocolProgramsFileHoldsItsTablesAndLabels)
{
    protocoldb::Options options;
    options.protocols = 300;
    options.labels = 80;
    options.longRemarksEvery = 7;
    options.deletedEvery = 10;
    options.movedEvery = 8;
    options.olderProtocols = 40;
    const QString file = path("protocols.mdb");
    const jet::Database database = protocoldb::write(file, options);

    EXPECT_EQ(tableNames(file),
        (QStringList {QStringLiteral("settings"), QStringLiteral("customers"), QStringLiteral("objects"),
            QStringLiteral("users"), QStringLiteral("prot"), QStringLiteral("p_users"), QStringLiteral("plombinki")}));
    // Deleted protocols and their persons are on the pages and never shown; moved
    // protocols and labels are shown once, after the others.
    EXPECT_EQ(database.tables[4].movedRows.size(), 34u);
    // 80 labels with every eighth moved give 10.
    EXPECT_EQ(database.tables[6].movedRows.size(), 10u);
    // 300 protocols with every tenth deleted give 30 deleted rows. Among the first 40, the 10th,
    // 20th, 30th and 40th are deleted, which leaves the 36 older live rows checked next.
    EXPECT_EQ(database.tables[4].deletedRows.size(), 30u);
    // Protocols older than the columns kind and remarks read null there.
    EXPECT_EQ(database.tables[4].olderRows, 36u);
    // The persons of deleted protocols are deleted with them, so p_users has deleted rows too.
    EXPECT_GT(database.tables[5].deletedRows.size(), 10u);
    for (const Table &table : database.tables)
        expectExported(file, table);

    // The label table has the columns and types the label program creates.
    const QString schema = QString::fromUtf8(
        run(QStringLiteral("mdb-schema"), {file, QStringLiteral("-T"), QStringLiteral("plombinki")}));
    EXPECT_TRUE(schema.contains(QStringLiteral("[control_no]\t\t\tLong Integer")));
    EXPECT_TRUE(schema.contains(QStringLiteral("[string10]\t\t\tText (255)")));

    // 0 to 3 persons per protocol, each of them at most once, and every count seen.
    const Table &prot = database.tables[4];
    const Table &persons = database.tables[5];
    ASSERT_EQ(prot.name, QStringLiteral("prot"));
    ASSERT_EQ(persons.name, QStringLiteral("p_users"));
    std::map<std::int64_t, std::set<std::int64_t>> personsOf;
    // Every live protocol gets an entry, even one with no persons, so that a count of 0 can be
    // seen.
    for (const jet::Row &row : prot.rows)
        personsOf[std::get<std::int64_t>(row[0])];
    for (const jet::Row &row : persons.rows) {
        const auto p = std::get<std::int64_t>(row[1]);
        // Each person row must name a live protocol.
        ASSERT_TRUE(personsOf.count(p)) << "a person of protocol " << p;
        // insert fails when the same user is linked twice to one protocol.
        EXPECT_TRUE(personsOf[p].insert(std::get<std::int64_t>(row[2])).second);
    }
    std::set<std::size_t> counts;
    for (const auto &[p, who] : personsOf) {
        EXPECT_LE(who.size(), 3u);
        counts.insert(who.size());
    }
    EXPECT_EQ(counts, (std::set<std::size_t> {0, 1, 2, 3}));

    // Empty dates, empty remarks and remarks longer than a page are among them.
    int noDate = 0;
    int longRemarks = 0;
    int emptyRemarks = 0;
    int overBindSize = 0;
    for (std::size_t r = 0; r < prot.rows.size(); ++r) {
        // isNull's bool adds to the count as 0 or 1.
        noDate += jet::isNull(prot.value(r, QStringLiteral("print_date")));
        const Value &remarks = prot.value(r, QStringLiteral("remarks"));
        // Null remarks, as in older rows, hold no QString and are skipped.
        if (const auto *text = std::get_if<QString>(&remarks)) {
            longRemarks += text->size() > 2048;
            // Longer than libmdb's default buffer for a value.
            overBindSize += text->toUtf8().size() > 16384;
            emptyRemarks += text->isEmpty();
        }
    }
    EXPECT_GT(noDate, 0);
    EXPECT_GT(longRemarks, 10);
    EXPECT_GT(overBindSize, 0);
    EXPECT_GT(emptyRemarks, 0);
}

// The benchmark's files come from the tool.
TEST_F(JetWriterTest, TheToolLeavesTablesOutAndCountsPersonLinks)
{
    // The macro holds the path of the tool that makes the benchmark files.
    const QString tool = QStringLiteral(PLOMBINKI_MAKE_PROTOCOL_MDB);
    const QString file = path("without.mdb");
    // 500 protocols with 1 000 links and nothing deleted, so mdb-count sees all of them; the users
    // and objects tables are left out.
    run(tool,
        {file, QStringLiteral("--protocols"), QStringLiteral("500"), QStringLiteral("--links"), QStringLiteral("1000"),
            QStringLiteral("--omit"), QStringLiteral("users"), QStringLiteral("--omit"), QStringLiteral("objects"),
            QStringLiteral("--deleted-every"), QStringLiteral("0")});
    EXPECT_EQ(tableNames(file),
        (QStringList {QStringLiteral("settings"), QStringLiteral("customers"), QStringLiteral("prot"),
            QStringLiteral("p_users")}));
    EXPECT_EQ(count(file, QStringLiteral("p_users")), 1000);
    EXPECT_EQ(count(file, QStringLiteral("prot")), 500);
    // No label table, no version row of the label program.
    EXPECT_FALSE(run(QStringLiteral("mdb-export"), {file, QStringLiteral("settings")}).contains("plombinki_ver"));

    const QString labels = path("labels.mdb");
    run(tool,
        {labels, QStringLiteral("--protocols"), QStringLiteral("40"), QStringLiteral("--labels"), QStringLiteral("12"),
            QStringLiteral("--deleted-every"), QStringLiteral("4")});
    // 40 protocols with every fourth deleted leave 30 live ones.
    EXPECT_EQ(count(labels, QStringLiteral("prot")), 30);
    EXPECT_EQ(count(labels, QStringLiteral("plombinki")), 12);
    EXPECT_TRUE(run(QStringLiteral("mdb-export"), {labels, QStringLiteral("settings")}).contains("plombinki_ver"));

    // A count it cannot make is refused without writing anything.
    for (const QStringList &wrong : {QStringList {QStringLiteral("--users"), QStringLiteral("2")},
             QStringList {QStringLiteral("--protocols")}, QStringList {QStringLiteral("--links"), QStringLiteral("x")},
             QStringList {QStringLiteral("--protocols"), QStringLiteral("5"), QStringLiteral("--links"),
                 QStringLiteral("16")}}) {
        // Each set of options is refused: fewer than three users, a missing count, a count that is
        // not a number, and 16 links for 5 protocols that take at most 3 each, that is 15.
        QProcess process;
        process.start(tool, QStringList {path("wrong.mdb")} + wrong);
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_NE(process.exitCode(), 0) << wrong.join(QLatin1Char(' ')).toStdString();
        // A refused run leaves no file behind.
        EXPECT_FALSE(QFile::exists(path("wrong.mdb")));
    }
}

// Null apart from empty, dates and doubles to the last bit, also where mdb-export's
// text of a date is wrong (before 1900, after 2700), and rows older than their
// table's last columns stored without them.
TEST_F(JetWriterTest, NullsStoredDoublesAndShortRowsAreExactForLibmdb)
{
#ifndef PLOMBINKI_HAVE_LIBMDB
    GTEST_SKIP() << "libmdb (mdbtools-dev) was not found when this test was built";
#else
    jet::Database database;
    database.tables.push_back(everyKind());
    Table dates {
        QStringLiteral("daty"), {column("kiedy", ColumnType::DateTime), column("tekst", ColumnType::Text)}, {}};
    // Dates far outside 1900 to 2700, one on either side of day 0, the last second of 9999, and
    // -0.0, which only a bit comparison tells from 0.0.
    for (double day : {jet::dayCount(100, 1, 1), jet::dayCount(1000, 6, 15, 12), jet::dayCount(1899, 12, 29, 6),
             jet::dayCount(1899, 12, 30, 18), jet::dayCount(9999, 12, 31, 23, 59, 59), -0.0})
        dates.rows.push_back({day, QString()});
    // A row of nulls beside the dated rows, whose texts are empty.
    dates.rows.push_back({Value(), Value()});
    database.tables.push_back(dates);
    protocoldb::Options options;
    options.protocols = 200;
    options.labels = 50;
    options.longRemarksEvery = 9;
    options.deletedEvery = 6;
    options.movedEvery = 5;
    options.olderProtocols = 30;
    // The protocol program's tables go into the same file; their names differ from those of the
    // two tables above.
    for (Table &table : protocoldb::make(options).tables)
        database.tables.push_back(std::move(table));
    const QString file = path("nulls.mdb");
    jet::write(file, database);

    for (const Table &table : database.tables) {
        SCOPED_TRACE(table.name.toStdString());
        const std::vector<StoredRow> stored = storedRows(file, table.name);
        // libmdb fetches live rows only, and moved ones once, so the counts must match.
        ASSERT_EQ(stored.size(), table.rows.size());
        const std::vector<const jet::Row *> order = pageOrder(table);
        for (std::size_t r = 0; r < stored.size(); ++r) {
            // A row older than the table's last columns is stored without them.
            const auto index = static_cast<std::size_t>(order[r] - table.rows.data());
            // The row's position in table.rows, found from the pointer, decides whether it is an
            // older row.
            EXPECT_EQ(
                std::size_t(stored[r].columns), index < table.olderRows ? table.olderColumns : table.columns.size())
                << "row " << index + 1;
            for (std::size_t c = 0; c < table.columns.size(); ++c) {
                const Column &column = table.columns[c];
                const Value &value = (*order[r])[c];
                // A boolean's value is its bit in the null mask.
                const bool null = column.type == ColumnType::Boolean
                    ? jet::isNull(value) || std::get<std::int64_t>(value) == 0
                    : jet::isNull(value);
                const StoredField &field = stored[r].fields[c];
                // A false or null boolean leaves its bit clear, which libmdb reports as null.
                EXPECT_EQ(field.null, null) << "row " << r + 1 << ", " << column.name.toStdString();
                // Only double values, dates and doubles alike, are compared as numbers.
                if (const auto *number = std::get_if<double>(&value)) {
                    // To the bit: -0.0 stays -0.0.
                    EXPECT_EQ(std::bit_cast<std::uint64_t>(field.number), std::bit_cast<std::uint64_t>(*number))
                        << "row " << r + 1 << ", " << column.name.toStdString() << ": " << field.number << " for "
                        << *number;
                }
            }
        }
    }
#endif
}

} // namespace

// Without mdbtools: what the writer promises about its input and its output.

TEST(JetWriterRulesTest, TheSameOptionsGiveTheSameFileAndOneMoreProtocolAddsARow)
{
    protocoldb::Options options;
    options.protocols = 120;
    options.labels = 10;
    // toBytes makes the whole file in memory; making it twice from the same options must give
    // identical bytes.
    const QByteArray first = jet::toBytes(protocoldb::make(options));
    EXPECT_EQ(jet::toBytes(protocoldb::make(options)), first);

    const jet::Database before = protocoldb::make(options);
    ++options.protocols;
    const jet::Database after = protocoldb::make(options);
    const Table &oldProt = before.tables[4];
    const Table &newProt = after.tables[4];
    // One more protocol means one more prot row: the earlier rows are unchanged and the new one
    // has id 121.
    ASSERT_EQ(newProt.rows.size(), oldProt.rows.size() + 1);
    for (std::size_t r = 0; r < oldProt.rows.size(); ++r)
        EXPECT_EQ(newProt.rows[r], oldProt.rows[r]) << "protocol " << r + 1;
    EXPECT_EQ(std::get<std::int64_t>(newProt.rows.back()[0]), 121);
    // The persons of the earlier protocols stay.
    const Table &oldPersons = before.tables[5];
    const Table &newPersons = after.tables[5];
    // The new protocol may add 0 to 3 person rows at the end, so the old rows must be a prefix of
    // the new ones.
    ASSERT_GE(newPersons.rows.size(), oldPersons.rows.size());
    for (std::size_t r = 0; r < oldPersons.rows.size(); ++r)
        EXPECT_EQ(newPersons.rows[r], oldPersons.rows[r]);
}

TEST(JetWriterRulesTest, RefusesWhatAccessCouldNotHold)
{
    // Builds a database of one table t with one column and one row holding the value.
    auto database = [](Column c, Value v) {
        jet::Database d;
        d.tables.push_back(Table {QStringLiteral("t"), {std::move(c)}, {{std::move(v)}}});
        return d;
    };
    const struct
    {
        const char *what;
        jet::Database database;
    } cases[] = {
        {"text into a number", database(column("a", ColumnType::LongInteger), QStringLiteral("1"))},
        {"number out of range", database(column("a", ColumnType::LongInteger), std::int64_t(1) << 31)},
        {"byte out of range", database(column("a", ColumnType::Byte), std::int64_t(256))},
        {"text too long", database(column("a", ColumnType::Text, 5), QStringLiteral("sześć!"))},
        {"a row wider than a page",
            [] {
                jet::Database d;
                Table t {QStringLiteral("t"), {}, {{}}};
                // Nine uncompressed columns of 255 characters hold 9 × 255 × 2 = 4 590 bytes, more
                // than a Jet 4 page of 4 096 bytes.
                for (const char *name : {"a", "b", "c", "d", "e", "f", "g", "h", "i"}) {
                    t.columns.push_back(column(name, ColumnType::Text, 255, false));
                    t.rows[0].push_back(repeated(QStringLiteral("ą"), 255));
                }
                d.tables.push_back(std::move(t));
                return d;
            }()},
        {"an OLE value", database(column("a", ColumnType::Ole), QByteArray("x"))},
        {"a memo over 16 MB", database(column("a", ColumnType::Memo), QString(8'400'000, QChar(0x105)))},
        {"an infinite date", database(column("a", ColumnType::DateTime), HUGE_VAL)},
        {"a system table's name",
            [] {
                jet::Database d;
                // Names of the system tables, which the writer makes itself, are refused.
                d.tables.push_back(Table {QStringLiteral("MSysObjects"), {column("a", ColumnType::Byte)}, {}});
                return d;
            }()},
        {"two tables of one name",
            [] {
                jet::Database d;
                d.tables.push_back(Table {QStringLiteral("t"), {column("a", ColumnType::Byte)}, {}});
                // Table names clash regardless of case.
                d.tables.push_back(Table {QStringLiteral("T"), {column("a", ColumnType::Byte)}, {}});
                return d;
            }()},
    };
    // Each case must throw jet::Error when the bytes are made. 2^31 is one above the largest
    // LongInteger, 256 is one above the largest Byte, sześć! has six characters for TEXT(5), and
    // the memo's 8 400 000 characters are 16 800 000 bytes in UTF-16.
    for (const auto &c : cases)
        EXPECT_THROW(jet::toBytes(c.database), jet::Error) << c.what;
    // The widest text fits when it compresses.
    EXPECT_NO_THROW(jet::toBytes(database(column("a", ColumnType::Text), repeated(QStringLiteral("a"), 255))));
}

TEST(JetWriterRulesTest, DayCountsFollowTheAccessCalendar)
{
    // Day 0 is 30 December 1899, so noon on 1 January 1900 is two and a half days later.
    EXPECT_EQ(jet::dayCount(1899, 12, 30), 0.0);
    EXPECT_EQ(jet::dayCount(1900, 1, 1, 12), 2.5);
    EXPECT_EQ(jet::dayCount(2024, 2, 29), 45351.0);
    // Before day 0 the time still counts forward from midnight: 29 December 1899 6:00.
    EXPECT_EQ(jet::dayCount(1899, 12, 29, 6), -1.25);
    // 2023 is no leap year, so its 29 February is refused.
    EXPECT_THROW(jet::dayCount(2023, 2, 29), jet::Error);
}
