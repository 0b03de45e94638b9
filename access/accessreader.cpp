#include "access/accessreader.h"

#include "JsonError.h"
#include "JsonParser.h"
#include "JsonValue.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <typeinfo>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <cerrno>
#include <unistd.h>

using namespace VuzEroz;
using namespace Qt::StringLiterals;

namespace {

QString quoted(const QString &fileName) { return u"„"_s + QDir::toNativeSeparators(fileName) + u"”"_s; }

bool sameName(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a.at(i).unicode();
        char16_t y = b.at(i).unicode();
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y - u'A' + u'a');
        if (x != y)
            return false;
    }
    return true;
}

bool readDouble(std::u16string_view text, double &value)
{
    char buffer[64];
    if (text.empty() || text.size() >= sizeof buffer)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] > 0x7f)
            return false;
        buffer[i] = char(text[i]);
    }
    const auto result = std::from_chars(buffer, buffer + text.size(), value);
    return result.ec == std::errc() && result.ptr == buffer + text.size();
}

// A stream of millions of values is looked at twice each, and a full cast for each
// would cost more than the rest of the look: the classes found to be a T (the class
// itself, and the library's own class for values of a large parsed text) are
// remembered and told by their type alone.
template<class T> const T *as(const TJson *value)
{
    if (!value)
        return nullptr;
    thread_local const std::type_info *known[2] = {&typeid(T), nullptr};
    const std::type_info &type = typeid(*value);
    // The same class has the same type_info in one program: its address tells it
    // before a comparison of names does.
    if (&type == known[0] || &type == known[1] || type == *known[0] || (known[1] && type == *known[1]))
        return static_cast<const T *>(value);
    const T *cast = dynamic_cast<const T *>(value);
    if (cast && !known[1])
        known[1] = &type;
    return cast;
}
const TJsonArray *asArray(const TJson *value) { return as<TJsonArray>(value); }
const TJsonObject *asObject(const TJson *value) { return as<TJsonObject>(value); }
const TJsonString *asString(const TJson *value) { return as<TJsonString>(value); }
const TJsonNumber *asNumber(const TJson *value) { return as<TJsonNumber>(value); }

// The literals are shared: a null is the one null.
bool isNull(const TJson *value) { return value == JsonNull; }

std::optional<AccessColumnType> columnType(std::u16string_view name)
{
    if (name == u"integer")
        return AccessColumnType::Integer;
    if (name == u"double")
        return AccessColumnType::Double;
    if (name == u"date")
        return AccessColumnType::Date;
    if (name == u"decimal")
        return AccessColumnType::Decimal;
    if (name == u"text")
        return AccessColumnType::Text;
    if (name == u"memo")
        return AccessColumnType::Memo;
    if (name == u"binary")
        return AccessColumnType::Binary;
    return std::nullopt;
}

bool valueFits(const TJson *value, AccessColumnType type)
{
    if (isNull(value))
        return true;
    switch (type) {
    case AccessColumnType::Integer:
        return asNumber(value) != nullptr;
    case AccessColumnType::Double:
    case AccessColumnType::Date: {
        const TJsonString *text = asString(value);
        double number = 0;
        return text && readDouble(text->Value(), number);
    }
    case AccessColumnType::Decimal:
    case AccessColumnType::Text:
    case AccessColumnType::Memo:
        return asString(value) != nullptr;
    case AccessColumnType::Binary:
        return false;
    }
    return false;
}

} // namespace

const AccessTable *AccessTables::table(QStringView name) const
{
    for (const AccessTable &t : tables)
        if (t.found && sameName(t.name, name))
            return &t;
    return nullptr;
}

int AccessTable::columnIndex(QStringView columnName) const
{
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (sameName(columns[i].name, columnName))
            return int(i);
    return -1;
}

int AccessTable::rowCount() const { return m_chunkEnds.empty() ? 0 : m_chunkEnds.back(); }

AccessValue AccessTable::value(int row, int column) const
{
    if (row < 0 || row >= rowCount())
        return {};
    const auto chunk = std::size_t(std::upper_bound(m_chunkEnds.begin(), m_chunkEnds.end(), row) - m_chunkEnds.begin());
    AccessRows rows = m_chunks[chunk];
    rows.m_columns = &columns;
    return rows.value(row - (chunk == 0 ? 0 : m_chunkEnds[chunk - 1]), column);
}

int AccessRows::count() const { return m_rows ? m_rows->GetElementCount() : 0; }

AccessValue AccessRows::value(int row, int column) const
{
    AccessValue result;
    if (!m_rows || !m_columns || row < 0 || row >= count() || column < 0 || std::size_t(column) >= m_columns->size())
        return result;
    // The rows were checked when they were parsed: every row is an array of one value
    // per column, each of its column's kind or null.
    const auto *cells = static_cast<const TJsonArray *>(m_rows->GetElement(row));
    const TJson *cell = cells->GetElement(column);
    switch ((*m_columns)[std::size_t(column)].type) {
    case AccessColumnType::Integer:
        if (const TJsonNumber *number = asNumber(cell)) {
            result.kind = AccessValue::Kind::Number;
            result.number = number->Value();
        }
        break;
    case AccessColumnType::Double:
    case AccessColumnType::Date:
        if (const TJsonString *text = asString(cell); text && readDouble(text->Value(), result.number))
            result.kind = AccessValue::Kind::Number;
        break;
    case AccessColumnType::Decimal:
    case AccessColumnType::Text:
    case AccessColumnType::Memo:
        if (const TJsonString *text = asString(cell)) {
            result.kind = AccessValue::Kind::Text;
            result.text = text->Value();
        }
        break;
    case AccessColumnType::Binary:
        break;
    }
    return result;
}

// The reader's stream, one line at a time: each line is a JSON document of its own,
// so that rows are handed on while the reader is still reading. Lines, in order:
//   {"format":"jet4"}
//   for each table asked for, {"name":"x","found":false}, or
//     {"name":"x","found":true,"columns":[...]} (with "unchanged":true or "from":n),
//     then any number of row lines [[...],[...]], then {"hash":"...","rowCount":n}
//   {"end":true}
class AccessStream
{
public:
    AccessStream(AccessSink &sink, const QString &accessFile)
        : m_sink(sink),
          m_damaged(u"Dane odczytane z pliku bazy danych %1 są niepełne albo uszkodzone; plik może być uszkodzony."_s
                  .arg(quoted(accessFile)))
    {
    }

    void line(std::string_view utf8)
    {
        TJsonPtr tree;
        try {
            tree = m_parser.ParseUtf8(utf8);
        } catch (const std::exception &) {
            damaged();
        }
        const TJsonObject *object = asObject(tree.get());
        switch (m_state) {
        case State::Format: {
            const TJsonString *name = object ? asString(object->GetMember(u"format")) : nullptr;
            if (!name)
                damaged();
            m_sink.fileFormat(QStringView(name->Value()).toString());
            m_state = State::Tables;
            return;
        }
        case State::Tables:
            if (object && object->GetMember(u"end") == JsonTrue) {
                m_state = State::Ended;
                return;
            }
            beginTable(object);
            return;
        case State::Rows:
            if (const TJsonArray *rows = asArray(tree.get())) {
                addRows(rows, std::move(tree));
                return;
            }
            endTable(object);
            return;
        case State::Ended:
            damaged();
        }
    }

    // The stream has ended: it must have ended where a complete stream does.
    void finish()
    {
        if (m_state != State::Ended)
            damaged();
    }

private:
    enum class State { Format, Tables, Rows, Ended };

    [[noreturn]] void damaged() const { throw EAccessRead(m_damaged); }

    void beginTable(const TJsonObject *object)
    {
        const TJsonString *name = object ? asString(object->GetMember(u"name")) : nullptr;
        const TJson *found = object ? object->GetMember(u"found") : nullptr;
        if (!name || !found)
            damaged();
        m_table = AccessTable();
        m_table.name = QStringView(name->Value()).toString();
        m_table.found = found == JsonTrue;
        m_rowsCome = 0;
        if (!m_table.found) {
            m_sink.beginTable(m_table);
            m_sink.endTable(m_table);
            return;
        }
        const TJsonArray *columns = asArray(object->GetMember(u"columns"));
        const TJson *unchanged = object->GetMember(u"unchanged");
        const TJson *fromValue = object->GetMember(u"from");
        const TJsonNumber *from = asNumber(fromValue);
        if (!columns || (unchanged && unchanged != JsonTrue) || (fromValue && !from))
            damaged();
        m_table.unchanged = unchanged == JsonTrue;
        const double first = from ? from->Value() : 0;
        if (!(first >= 0 && first <= double(std::numeric_limits<int>::max())) || first != std::floor(first)
            || (m_table.unchanged && first > 0))
            damaged();
        m_table.firstRow = int(first);
        for (std::int32_t c = 0; c < columns->GetElementCount(); ++c) {
            const TJsonArray *column = asArray(columns->GetElement(c));
            const TJsonString *columnName
                = column && column->GetElementCount() == 2 ? asString(column->GetElement(0)) : nullptr;
            const TJsonString *typeName = columnName ? asString(column->GetElement(1)) : nullptr;
            const auto type = typeName ? columnType(typeName->Value()) : std::nullopt;
            if (!type)
                damaged();
            m_table.columns.push_back({QStringView(columnName->Value()).toString(), *type});
        }
        m_sink.beginTable(m_table);
        m_state = State::Rows;
    }

    void addRows(const TJsonArray *rows, TJsonPtr tree)
    {
        if (m_table.unchanged)
            damaged();
        const auto columnCount = std::int32_t(m_table.columns.size());
        for (std::int32_t r = 0; r < rows->GetElementCount(); ++r) {
            const TJsonArray *row = asArray(rows->GetElement(r));
            if (!row || row->GetElementCount() != columnCount)
                damaged();
            for (std::int32_t c = 0; c < columnCount; ++c)
                if (!valueFits(row->GetElement(c), m_table.columns[std::size_t(c)].type))
                    damaged();
        }
        m_rowsCome += rows->GetElementCount();
        AccessRows view;
        view.m_columns = &m_table.columns;
        view.m_rows = rows;
        view.m_tree = std::shared_ptr<const TJson>(std::move(tree));
        m_sink.addRows(m_table, view);
    }

    void endTable(const TJsonObject *object)
    {
        const TJsonString *hash = object ? asString(object->GetMember(u"hash")) : nullptr;
        const TJsonNumber *count = object ? asNumber(object->GetMember(u"rowCount")) : nullptr;
        if (!hash || !count)
            damaged();
        m_table.hash = QStringView(hash->Value()).toString();
        m_table.allRows = qint64(count->Value());
        const qint64 expected = m_table.unchanged ? m_table.allRows : m_table.firstRow + m_rowsCome;
        if (double(m_table.allRows) != count->Value() || m_table.allRows != expected)
            damaged();
        m_sink.endTable(m_table);
        m_state = State::Tables;
    }

    AccessSink &m_sink;
    const QString m_damaged;
    TJsonParser m_parser;
    State m_state = State::Format;
    AccessTable m_table;
    qint64 m_rowsCome = 0;
};

// Keeps every table and row of a read.
class AccessTablesSink final : public AccessSink
{
public:
    explicit AccessTablesSink(AccessTables &tables) : m_tables(tables) {}
    void fileFormat(const QString &format) override { m_tables.format = format; }
    void beginTable(const AccessTable &table) override { m_tables.tables.push_back(table); }
    void addRows(const AccessTable &, const AccessRows &rows) override
    {
        AccessTable &table = m_tables.tables.back();
        table.m_chunks.push_back(rows);
        table.m_chunks.back().m_columns = nullptr;
        table.m_chunkEnds.push_back(table.rowCount() + rows.count());
    }
    void endTable(const AccessTable &table) override
    {
        AccessTable &kept = m_tables.tables.back();
        kept.hash = table.hash;
        kept.allRows = table.allRows;
    }

private:
    AccessTables &m_tables;
};

namespace {

// Hands each complete line of `bytes` to the stream; gives how many bytes were used
// (a line still being written is left for later).
std::size_t takeLines(AccessStream &stream, std::string_view bytes)
{
    std::size_t used = 0;
    for (;;) {
        const std::size_t end = bytes.find('\n', used);
        if (end == std::string_view::npos)
            return used;
        stream.line(bytes.substr(used, end - used));
        used = end + 1;
    }
}

} // namespace

AccessTables AccessTables::parse(std::string_view utf8, const QString &accessFile)
{
    AccessTables result;
    AccessTablesSink sink(result);
    AccessStream stream(sink, accessFile);
    const std::size_t used = takeLines(stream, utf8);
    if (used != utf8.size())
        stream.line(utf8.substr(used));
    stream.finish();
    return result;
}

QString AccessFileStamp::text() const { return u"%1:%2"_s.arg(size).arg(modifiedNs); }

AccessFileStamp AccessFileStamp::fromText(const QString &text)
{
    AccessFileStamp stamp;
    const QStringList parts = text.split(u':');
    if (parts.size() == 2) {
        stamp.size = parts.at(0).toLongLong();
        stamp.modifiedNs = parts.at(1).toLongLong();
    }
    return stamp;
}

AccessFileStamp accessFileStamp(const QString &fileName)
{
    AccessFileStamp stamp;
    struct stat info {};
    if (::stat(QFile::encodeName(fileName).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return stamp;
    stamp.size = qint64(info.st_size);
    stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1'000'000'000 + qint64(info.st_mtim.tv_nsec);
    return stamp;
}

AccessReaderLimits AccessReaderLimits::forFile(qint64 fileSize)
{
    AccessReaderLimits limits;
    // libmdb reads page by page and the stream is written as it goes: the reader's
    // memory hardly grows with the file. Time does: a minute for every 100 MB on top.
    limits.timeoutMs = int(std::min<qint64>(60'000 + fileSize / 100'000'000 * 60'000 + 60'000, 30 * 60'000));
    bool ok = false;
    const int testTimeout = qEnvironmentVariableIntValue("PLOMBINKI_TEST_READER_TIMEOUT_MS", &ok);
    if (ok && testTimeout > 0)
        limits.timeoutMs = testTimeout;
    return limits;
}

QString accessReaderProgram()
{
    const QString configured = qEnvironmentVariable("PLOMBINKI_ACCESS_READER");
    if (!configured.isEmpty())
        return configured;
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + u"/plombinki-access-reader"_s;
        if (QFileInfo(beside).isExecutable())
            return beside;
    }
    return QStringLiteral(PLOMBINKI_ACCESS_READER_PATH);
}

namespace {

// The bytes of the file as they were at one moment: copied again when the file
// changed while it was being copied (the protocol program may be writing it).
AccessFileStamp copySnapshot(const QString &accessFile, const QString &snapshot)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        const AccessFileStamp before = accessFileStamp(accessFile);
        if (before.size < 0)
            throw EAccessRead(u"Nie można odczytać pliku bazy danych %1: pliku nie ma."_s.arg(quoted(accessFile)));
        QFile::remove(snapshot);
        QFile source(accessFile);
        QFile copy(snapshot);
        if (!source.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly))
            throw EAccessRead(u"Nie można odczytać pliku bazy danych %1: %2"_s.arg(
                quoted(accessFile), source.isOpen() ? copy.errorString() : source.errorString()));
        // The kernel copies the bytes itself where the file systems let it; whatever it
        // leaves (none on some file systems) is copied through a buffer.
        qint64 copied = 0;
        for (;;) {
            loff_t from = copied;
            loff_t to = copied;
            const ssize_t n = ::copy_file_range(source.handle(), &from, copy.handle(), &to, std::size_t(1) << 30, 0);
            if (n > 0)
                copied += n;
            else if (n < 0 && errno == EINTR)
                continue;
            else
                break;
        }
        if (!source.seek(copied) || !copy.seek(copied))
            throw EAccessRead(u"Nie można skopiować pliku bazy danych %1 do odczytu: %2"_s.arg(
                quoted(accessFile), copy.errorString()));
        QByteArray buffer(1 << 20, Qt::Uninitialized);
        for (;;) {
            const qint64 n = source.read(buffer.data(), buffer.size());
            if (n < 0)
                throw EAccessRead(
                    u"Nie można odczytać pliku bazy danych %1: %2"_s.arg(quoted(accessFile), source.errorString()));
            if (n == 0)
                break;
            if (copy.write(buffer.constData(), n) != n)
                throw EAccessRead(u"Nie można skopiować pliku bazy danych %1 do odczytu: %2"_s.arg(
                    quoted(accessFile), copy.errorString()));
            copied += n;
        }
        copy.close();
        const AccessFileStamp after = accessFileStamp(accessFile);
        if (after == before && copied == before.size)
            return before;
    }
    throw EAccessRead(u"Plik bazy danych %1 zmieniał się przez cały czas odczytu; spróbuj ponownie, gdy program "
                      u"protokołów skończy zapis."_s.arg(quoted(accessFile)));
}

} // namespace

AccessFileStamp readAccessFile(const QString &accessFile, const QStringList &tableNames,
    const AccessReaderLimits &limits, const QMap<QString, QString> &knownHashes, AccessSink &sink)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        throw EAccessRead(u"Nie można odczytać pliku bazy danych %1: brak miejsca na kopię roboczą (%2)."_s.arg(
            quoted(accessFile), folder.errorString()));
    const QString snapshot = folder.filePath(u"snapshot.mdb"_s);
    const QString output = folder.filePath(u"tables.json"_s);
    const AccessFileStamp stamp = copySnapshot(accessFile, snapshot);
    if (stamp.size == 0)
        throw EAccessRead(u"Plik bazy danych %1 jest pusty (0 bajtów)."_s.arg(quoted(accessFile)));
    // The reader writes into this file, and its lines are taken from it while the
    // reader goes on: the rows are used as they come.
    QFile stream(output);
    if (!stream.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered))
        throw EAccessRead(u"Nie można odczytać pliku bazy danych %1: brak miejsca na kopię roboczą (%2)."_s.arg(
            quoted(accessFile), stream.errorString()));

    QProcess reader;
    reader.setProgram(accessReaderProgram());
    QStringList arguments{snapshot, output};
    for (auto it = knownHashes.cbegin(); it != knownHashes.cend(); ++it)
        arguments << u"--known=%1=%2"_s.arg(it.key(), it.value());
    reader.setArguments(arguments + tableNames);
    reader.setStandardInputFile(QProcess::nullDevice());
    reader.setStandardOutputFile(QProcess::nullDevice());
    // libmdb may warn once for every page of a damaged file: its messages go to a
    // file, where they can never fill a pipe and stall the reader.
    reader.setStandardErrorFile(folder.filePath(u"reader.log"_s));
    const rlim_t memory = rlim_t(limits.memoryBytes);
    const rlim_t outputBytes = rlim_t(std::max<qint64>(stamp.size, 1) * 16 + (qint64(64) << 20));
    reader.setChildProcessModifier([memory, outputBytes] {
        const rlimit address{memory, memory};
        setrlimit(RLIMIT_AS, &address);
        const rlimit fileSize{outputBytes, outputBytes};
        setrlimit(RLIMIT_FSIZE, &fileSize);
        const rlimit core{0, 0};
        setrlimit(RLIMIT_CORE, &core);
    });
    reader.start();
    if (!reader.waitForStarted(10'000))
        throw EAccessRead(u"Nie można odczytać pliku bazy danych %1: nie udało się uruchomić programu odczytu "
                          u"(%2)."_s.arg(quoted(accessFile), QDir::toNativeSeparators(reader.program())));
    // Whatever ends the read early (a damaged stream, a failure of the sink) ends
    // the reader too.
    struct Stop
    {
        QProcess &reader;
        ~Stop()
        {
            if (reader.state() != QProcess::NotRunning) {
                reader.kill();
                reader.waitForFinished(5'000);
            }
        }
    } stop{reader};

    AccessStream lines(sink, accessFile);
    QElapsedTimer clock;
    clock.start();
    std::string pending;
    std::vector<char> buffer(std::size_t(4) << 20);
    bool finished = false;
    for (;;) {
        const qint64 n = stream.read(buffer.data(), qint64(buffer.size()));
        if (n < 0)
            throw EAccessRead(
                u"Nie można odczytać danych pliku bazy danych %1: %2"_s.arg(quoted(accessFile), stream.errorString()));
        if (n > 0) {
            pending.append(buffer.data(), std::size_t(n));
            // Only new bytes are searched for a line's end: a line of hundreds of
            // megabytes (a long memo) is not searched again for every block of it.
            if (std::memchr(buffer.data(), '\n', std::size_t(n)))
                pending.erase(0, takeLines(lines, pending));
            continue;
        }
        // Everything written so far has been taken; once the reader has ended, what
        // it wrote last has been too.
        if (finished)
            break;
        if (reader.waitForFinished(2)) {
            finished = true;
            continue;
        }
        if (reader.state() == QProcess::NotRunning) {
            finished = true;
            continue;
        }
        if (clock.elapsed() > limits.timeoutMs) {
            reader.kill();
            reader.waitForFinished(5'000);
            throw EAccessRead(u"Odczyt pliku bazy danych %1 trwał dłużej niż %2 s i został przerwany; plik może "
                              u"być uszkodzony."_s.arg(quoted(accessFile))
                                  .arg((limits.timeoutMs + 999) / 1000));
        }
    }
    if (reader.exitStatus() != QProcess::NormalExit)
        throw EAccessRead(u"Odczyt pliku bazy danych %1 zakończył się awarią programu odczytu; plik jest uszkodzony "
                          u"albo nie jest bazą danych Access."_s.arg(quoted(accessFile)));
    if (reader.exitCode() == 2)
        throw EAccessRead(u"Plik %1 nie jest bazą danych Access, którą program potrafi odczytać, albo jest "
                          u"uszkodzony."_s.arg(quoted(accessFile)));
    if (reader.exitCode() != 0)
        throw EAccessRead(u"Nie udało się odczytać pliku bazy danych %1: plik jest uszkodzony albo za duży do "
                          u"odczytu."_s.arg(quoted(accessFile)));
    if (!pending.empty())
        lines.line(pending);
    lines.finish();
    return stamp;
}

AccessRead readAccessFile(const QString &accessFile, const QStringList &tableNames, const AccessReaderLimits &limits,
    const QMap<QString, QString> &knownHashes)
{
    AccessRead read;
    AccessTablesSink sink(read.tables);
    read.stamp = readAccessFile(accessFile, tableNames, limits, knownHashes, sink);
    return read;
}
