#pragma once

#include "core/exception.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <string_view>
#include <vector>

namespace VuzEroz {
class TJson;
class TJsonArray;
}

// Reading the protocol program's Access file. The file itself is never opened by this
// process beyond copying its bytes: a snapshot of them is read by the reader program
// (access/reader) in a process of its own, limited in time and memory, which writes
// the tables as lines of JSON; this layer takes each line as it comes, checks it and
// hands its rows on. Nothing is ever written into the Access file.

enum class AccessColumnType { Integer, Double, Date, Decimal, Text, Memo, Binary };

struct AccessColumn
{
    QString name;
    AccessColumnType type = AccessColumnType::Text;
};

// One value as read: a number (integers, doubles and dates, a date being the stored
// day count since 30 December 1899), a text (texts, memos, and currency and numeric
// values as exact decimal text), or null. An empty text is a text.
struct AccessValue
{
    enum class Kind { Null, Number, Text };
    Kind kind = Kind::Null;
    double number = 0;
    std::u16string_view text;

    bool isNull() const { return kind == Kind::Null; }
};

// Rows of a table as they came, in the order of its columns. A value that does not
// match its column's type (only a damaged stream gives one) reads as null. A copy
// shares the rows.
class AccessRows
{
public:
    int count() const;
    AccessValue value(int row, int column) const;

private:
    friend class AccessStream;
    std::shared_ptr<const std::vector<AccessColumn>> m_columns;
    std::shared_ptr<const VuzEroz::TJson> m_tree; // what m_rows lies in
    const VuzEroz::TJsonArray *m_rows = nullptr;
};

class AccessTable
{
public:
    QString name;
    bool found = false;
    std::vector<AccessColumn> columns;
    // `unchanged`: the table's hash and count are the ones the read was given as
    // known, and no rows come. `firstRow` > 0: the first rows were the known ones and
    // are left out; the rows that come are those after them.
    bool unchanged = false;
    int firstRow = 0;
    // A hash of the columns and rows as read, and the number of rows: known once the
    // table's rows have all come.
    QString hash;
    qint64 allRows = 0;
    // What a later read is given as known for this table ("<hash>:<rows>").
    QString knownText() const { return hash + u':' + QString::number(allRows); }

    // The index of a column (ASCII letter case ignored), -1 when there is none.
    int columnIndex(QStringView columnName) const;

    // The rows kept by a read that keeps them (readAccessFile returning AccessRead).
    int rowCount() const;
    AccessValue value(int row, int column) const;

private:
    friend class AccessTablesSink;
    friend class AccessTables;
    std::vector<AccessRows> m_chunks;
    std::vector<int> m_chunkEnds; // rows up to the end of each chunk
};

// What is done with a table's rows as the reader hands them over, while it is still
// reading: the stream is checked line by line, and nothing comes that is not of the
// expected form. A read that fails later (a damaged file, a reader that crashes) throws
// after some rows came: whatever was done with them must then be undone.
class AccessSink
{
public:
    virtual ~AccessSink() = default;
    // "jet3", "jet4" or "ace", before any table.
    virtual void fileFormat(const QString &) {}
    // The table's name, whether the file has it and, when it does, its columns and
    // what of it is known already. A table the file lacks ends at once.
    virtual void beginTable(const AccessTable &table) = 0;
    // The next rows of the table begun last.
    virtual void addRows(const AccessTable &table, const AccessRows &rows) = 0;
    // The table's hash and count are set.
    virtual void endTable(const AccessTable &table) = 0;
};

// The tables of one read with all their rows.
class AccessTables
{
public:
    // Parses the reader's whole stream; throws EAccessRead naming accessFile when it
    // is not a complete stream of the expected form.
    static AccessTables parse(std::string_view utf8, const QString &accessFile);

    QString format; // "jet3", "jet4" or "ace"
    std::vector<AccessTable> tables;
    // A table that the file holds (ASCII letter case ignored); nullptr otherwise.
    const AccessTable *table(QStringView name) const;
    // Hands every table and its rows to the sink, as the read did.
    void handTo(AccessSink &sink) const;
};

// What tells one state of a file from another: its size and time of last change.
struct AccessFileStamp
{
    qint64 size = -1; // -1: the file is not there
    qint64 modifiedNs = 0;
    friend bool operator==(const AccessFileStamp &, const AccessFileStamp &) = default;
    QString text() const; // "size:modifiedNs", as stored with a copy
    static AccessFileStamp fromText(const QString &text);
};
AccessFileStamp accessFileStamp(const QString &fileName);

struct AccessReaderLimits
{
    int timeoutMs = 120'000;
    qint64 memoryBytes = qint64(2) << 30; // address space of the reader process
    // The limits for a file of this size: generous for the largest real protocol
    // files; PLOMBINKI_TEST_READER_TIMEOUT_MS overrides the time (tests of a reader
    // that hangs).
    static AccessReaderLimits forFile(qint64 fileSize);
};

// A read that failed: the message is Polish, names the file and says what happened.
class EAccessRead : public Exception
{
public:
    using Exception::Exception;
};

struct AccessRead
{
    AccessTables tables;
    AccessFileStamp stamp; // the state of the file whose bytes were read
};

// Copies the file's bytes (again when the file changed while they were copied), reads
// the named tables from the copy in the reader process and hands them to the sink as
// the reader writes them. What the caller holds of a table is given in knownHashes
// (table name -> knownText() of an earlier read): a table that still matches comes
// without rows, marked unchanged; one whose first rows match comes with the rows
// after them (firstRow). Gives the state of the file whose bytes were read. Throws
// EAccessRead naming accessFile, or what the sink threw.
AccessFileStamp readAccessFile(const QString &accessFile, const QStringList &tableNames,
    const AccessReaderLimits &limits, const QMap<QString, QString> &knownHashes, AccessSink &sink);
// The same read, keeping every row.
AccessRead readAccessFile(const QString &accessFile, const QStringList &tableNames, const AccessReaderLimits &limits,
    const QMap<QString, QString> &knownHashes = {});

// The reader program: PLOMBINKI_ACCESS_READER when set, else the one beside the
// program, else the one the build made.
QString accessReaderProgram();
