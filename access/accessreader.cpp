#include "access/accessreader.h"

#include "JsonError.h"
#include "JsonParser.h"
#include "JsonValue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <charconv>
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

struct AccessTables::Tree
{
    TJsonPtr root;
};

AccessTables::AccessTables() = default;
AccessTables::~AccessTables() = default;
AccessTables::AccessTables(AccessTables &&) noexcept = default;
AccessTables &AccessTables::operator=(AccessTables &&) noexcept = default;

const AccessTable *AccessTables::table(QStringView name) const
{
    for (const AccessTable &t : tables)
        if (t.found && sameName(t.name, name))
            return &t;
    return nullptr;
}

int AccessTable::rowCount() const { return m_rows ? m_rows->GetElementCount() : 0; }

int AccessTable::columnIndex(QStringView columnName) const
{
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (sameName(columns[i].name, columnName))
            return int(i);
    return -1;
}

AccessValue AccessTable::value(int row, int column) const
{
    AccessValue result;
    if (!m_rows || row < 0 || row >= rowCount() || column < 0 || std::size_t(column) >= columns.size())
        return result;
    // The stream was checked when it was parsed: every row is an array of one value
    // per column, each of its column's kind or null.
    const auto *cells = static_cast<const TJsonArray *>(m_rows->GetElement(row));
    const TJson *cell = cells->GetElement(column);
    switch (columns[std::size_t(column)].type) {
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

AccessTables AccessTables::parse(std::string_view utf8, const QString &accessFile)
{
    const QString damaged
        = u"Dane odczytane z pliku bazy danych %1 są niepełne albo uszkodzone; plik może być uszkodzony."_s.arg(
            quoted(accessFile));
    AccessTables result;
    result.m_tree = std::make_unique<Tree>();
    try {
        TJsonParser parser;
        result.m_tree->root = parser.ParseUtf8(utf8);
    } catch (const std::exception &) {
        throw EAccessRead(damaged);
    }
    const TJsonObject *root = asObject(result.m_tree->root.get());
    const TJsonArray *tables = root ? asArray(root->GetMember(u"tables")) : nullptr;
    const TJsonString *format = root ? asString(root->GetMember(u"format")) : nullptr;
    if (!tables || !format)
        throw EAccessRead(damaged);
    result.format = QStringView(format->Value()).toString();
    for (std::int32_t t = 0; t < tables->GetElementCount(); ++t) {
        const TJsonObject *object = asObject(tables->GetElement(t));
        const TJsonString *name = object ? asString(object->GetMember(u"name")) : nullptr;
        const TJson *found = object ? object->GetMember(u"found") : nullptr;
        if (!name || !found)
            throw EAccessRead(damaged);
        AccessTable table;
        table.name = QStringView(name->Value()).toString();
        table.found = found == JsonTrue;
        if (table.found) {
            const TJsonArray *columns = asArray(object->GetMember(u"columns"));
            const TJsonString *hash = asString(object->GetMember(u"hash"));
            const TJson *unchanged = object->GetMember(u"unchanged");
            table.unchanged = unchanged == JsonTrue;
            const TJsonArray *rows = table.unchanged ? nullptr : asArray(object->GetMember(u"rows"));
            const TJsonNumber *count = asNumber(object->GetMember(u"rowCount"));
            const TJson *fromValue = object->GetMember(u"from");
            const TJsonNumber *from = asNumber(fromValue);
            if (!columns || !hash || !count || (!rows && !table.unchanged) || (fromValue && !from))
                throw EAccessRead(damaged);
            table.hash = QStringView(hash->Value()).toString();
            table.allRows = qint64(count->Value());
            table.firstRow = from ? int(from->Value()) : 0;
            if (table.firstRow < 0 || (rows && table.firstRow + rows->GetElementCount() != table.allRows))
                throw EAccessRead(damaged);
            for (std::int32_t c = 0; c < columns->GetElementCount(); ++c) {
                const TJsonArray *column = asArray(columns->GetElement(c));
                const TJsonString *columnName = column && column->GetElementCount() == 2
                    ? asString(column->GetElement(0))
                    : nullptr;
                const TJsonString *typeName = columnName ? asString(column->GetElement(1)) : nullptr;
                const auto type = typeName ? columnType(typeName->Value()) : std::nullopt;
                if (!type)
                    throw EAccessRead(damaged);
                table.columns.push_back({QStringView(columnName->Value()).toString(), *type});
            }
            const auto columnCount = std::int32_t(table.columns.size());
            for (std::int32_t r = 0; rows && r < rows->GetElementCount(); ++r) {
                const TJsonArray *row = asArray(rows->GetElement(r));
                if (!row || row->GetElementCount() != columnCount)
                    throw EAccessRead(damaged);
                for (std::int32_t c = 0; c < columnCount; ++c)
                    if (!valueFits(row->GetElement(c), table.columns[std::size_t(c)].type))
                        throw EAccessRead(damaged);
            }
            table.m_rows = rows;
        }
        result.tables.push_back(std::move(table));
    }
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

AccessRead readAccessFile(const QString &accessFile, const QStringList &tableNames, const AccessReaderLimits &limits,
    const QMap<QString, QString> &knownHashes)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        throw EAccessRead(u"Nie można odczytać pliku bazy danych %1: brak miejsca na kopię roboczą (%2)."_s.arg(
            quoted(accessFile), folder.errorString()));
    const QString snapshot = folder.filePath(u"snapshot.mdb"_s);
    const QString output = folder.filePath(u"tables.json"_s);
    AccessRead read;
    read.stamp = copySnapshot(accessFile, snapshot);
    if (read.stamp.size == 0)
        throw EAccessRead(u"Plik bazy danych %1 jest pusty (0 bajtów)."_s.arg(quoted(accessFile)));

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
    const rlim_t outputBytes = rlim_t(std::max<qint64>(read.stamp.size, 1) * 16 + (qint64(64) << 20));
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
    if (!reader.waitForFinished(limits.timeoutMs)) {
        reader.kill();
        reader.waitForFinished(5'000);
        throw EAccessRead(u"Odczyt pliku bazy danych %1 trwał dłużej niż %2 s i został przerwany; plik może być "
                          u"uszkodzony."_s.arg(quoted(accessFile))
                              .arg((limits.timeoutMs + 999) / 1000));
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
    QFile stream(output);
    if (!stream.open(QIODevice::ReadOnly))
        throw EAccessRead(u"Odczyt pliku bazy danych %1 nie dał żadnych danych."_s.arg(quoted(accessFile)));
    const QByteArray bytes = stream.readAll();
    stream.close();
    read.tables = AccessTables::parse(std::string_view(bytes.constData(), std::size_t(bytes.size())), accessFile);
    return read;
}
