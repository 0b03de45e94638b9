#include "store/accessregister.h"

#include "db/connection.h"
#include "db/query.h"
#include "db/sqltext.h"
#include "db/tablecopy.h"
#include "store/dataprot.h"
#include "store/labelcolumns.h"
#include "store/numbering.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

const QString sourceTable = u"plombinki_source"_s;

QString quoted(const QString &fileName) { return u"„"_s + QDir::toNativeSeparators(fileName) + u"”"_s; }

db::CopyType copyType(AccessColumnType type)
{
    switch (type) {
    case AccessColumnType::Integer:
        return db::CopyType::Integer;
    case AccessColumnType::Double:
    case AccessColumnType::Decimal:
        return db::CopyType::Float;
    case AccessColumnType::Date:
        return db::CopyType::DayCount;
    case AccessColumnType::Text:
    case AccessColumnType::Memo:
    case AccessColumnType::Binary:
        return db::CopyType::Text;
    }
    return db::CopyType::Text;
}

// The copy of one table of the Access file, every column and row as read.
db::CopyTable copyOf(const AccessTable &table, const QString &name)
{
    db::CopyTable copy;
    copy.name = name;
    for (const AccessColumn &column : table.columns)
        copy.columns.push_back({column.name, copyType(column.type)});
    // Rows after the ones the copy already holds are added to it.
    copy.replace = table.firstRow == 0;
    copy.rowCount = table.rowCount();
    copy.fill = [&table](int row, db::CopyRow &values) {
        for (int c = 0; c < int(table.columns.size()); ++c) {
            const AccessValue value = table.value(row, c);
            switch (value.kind) {
            case AccessValue::Kind::Null:
                break;
            case AccessValue::Kind::Number:
                if (table.columns[std::size_t(c)].type == AccessColumnType::Integer)
                    values.setInteger(c, qint64(value.number));
                else
                    values.setFloat(c, value.number);
                break;
            case AccessValue::Kind::Text:
                if (table.columns[std::size_t(c)].type == AccessColumnType::Decimal)
                    values.setFloat(c, QStringView(value.text).toDouble());
                else
                    values.setText(c, value.text);
                break;
            }
        }
    };
    return copy;
}

// The tables whose copies are made again: those that changed. An unchanged table's
// copy is left as it is, since a new one would be the same.
std::vector<db::CopyTable> protocolCopies(const AccessTables &tables)
{
    std::vector<db::CopyTable> copies;
    for (const QString &name : accessregister::protocolTables())
        if (const AccessTable *table = tables.table(name); table && !table->unchanged)
            copies.push_back(copyOf(*table, name));
    return copies;
}

// The copies dropped before copying: those of changed tables (but for rows added at
// their end) and of tables the file no longer has.
QStringList droppedCopies(const AccessTables &tables)
{
    QStringList dropped;
    for (const QString &name : accessregister::protocolTables()) {
        const AccessTable *table = tables.table(name);
        if (!table || (!table->unchanged && table->firstRow == 0))
            dropped << name;
    }
    return dropped;
}

// The labels kept in the Access file until now, into the register's label table:
// ids and every column as they are, dates in the form the windows write, the sort
// key as the store computes it. Nothing when the file's table lacks a label column.
std::optional<db::CopyTable> labelCopy(const AccessTable &table)
{
    std::vector<int> source;
    int printDate = -1;
    int number = -1;
    db::CopyTable copy;
    copy.name = u"plombinki"_s;
    copy.replace = false;
    for (const QString &column : TDataProt::LabelColumns()) {
        const int index = table.columnIndex(column);
        if (index < 0)
            return std::nullopt;
        if (column == labelcolumn::printDate)
            printDate = int(source.size());
        else if (column == labelcolumn::number)
            number = int(source.size());
        source.push_back(index);
        const bool date = column == labelcolumn::printDate || column == labelcolumn::nextDate;
        const bool integer = column == labelcolumn::id || column == labelcolumn::sortKey;
        copy.columns.push_back(
            {column, date ? db::CopyType::DateTime : integer ? db::CopyType::Integer : db::CopyType::Text});
    }
    copy.rowCount = table.rowCount();
    // The id comes first and the sort key second; each value is read once.
    copy.fill = [&table, source, printDate, number](int row, db::CopyRow &values) {
        AccessValue date;
        AccessValue text;
        for (int c = 0; c < int(source.size()); ++c) {
            const AccessValue value = table.value(row, source[std::size_t(c)]);
            if (c == 0 && !value.isNull())
                values.setInteger(c, qint64(value.number));
            else if (value.kind == AccessValue::Kind::Number)
                values.setFloat(c, value.number);
            else if (value.kind == AccessValue::Kind::Text)
                values.setText(c, value.text);
            if (c == printDate)
                date = value;
            else if (c == number)
                text = value;
        }
        const qint64 key = LabelSortKey(date.isNull() ? 0.0 : date.number,
            text.kind == AccessValue::Kind::Text ? toAnsi(QStringView(text.text).toString()) : AnsiString());
        values.setInteger(1, key);
    };
    return copy;
}

QStringList sourceStatements(const QString &accessFile, const AccessRead &read)
{
    const QString now = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    const AccessFileStamp &stamp = read.stamp;
    QStringList hashes{u"DELETE FROM %1 WHERE param_name LIKE 'hash:%'"_s.arg(sourceTable)};
    for (const QString &name : accessregister::protocolTables())
        if (const AccessTable *table = read.tables.table(name))
            hashes << u"INSERT INTO %1 (param_name, param_str) VALUES (%2, %3)"_s.arg(sourceTable,
                sqltext::quoteLiteral(u"hash:"_s + name), sqltext::quoteLiteral(table->knownText()));
    return hashes + QStringList{u"DELETE FROM %1 WHERE param_name IN ('source', 'stamp', 'copied_at')"_s.arg(sourceTable),
        u"INSERT INTO %1 (param_name, param_str) VALUES ('source', %2)"_s.arg(
            sourceTable, sqltext::quoteLiteral(QFileInfo(accessFile).absoluteFilePath())),
        u"INSERT INTO %1 (param_name, param_str) VALUES ('stamp', %2)"_s.arg(
            sourceTable, sqltext::quoteLiteral(stamp.text())),
        u"INSERT INTO %1 (param_name, param_str) VALUES ('copied_at', %2)"_s.arg(
            sourceTable, sqltext::quoteLiteral(now))};
}

QString sourceValue(TADOConnection &connection, const QString &name)
{
    if (!db::TableExists(connection, sourceTable))
        return {};
    TADOQuery query(&connection);
    query.SQL().Add(u"SELECT param_str FROM %1 WHERE param_name = %2"_s.arg(sourceTable, sqltext::quoteLiteral(name)));
    query.Open();
    return query.IsEmpty() ? QString() : query.Fields(0).AsString();
}

AccessRead readForRegister(const QString &accessFile, const QStringList &tables, const QMap<QString, QString> &known = {})
{
    return readAccessFile(accessFile, tables, AccessReaderLimits::forFile(QFileInfo(accessFile).size()), known);
}

void removeDatabaseFiles(const QString &file)
{
    for (const QString &suffix : {u""_s, u"-wal"_s, u"-shm"_s, u"-journal"_s})
        QFile::remove(file + suffix);
}

// Makes the register at `target` from what was read; gives the number of labels that
// came over (-1: the file keeps no labels). The register is built under a passing
// name and takes its own only when complete.
int build(const QString &target, const QString &accessFile, const AccessRead &read, const QString &password)
{
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        throw Exception(u"Nie można utworzyć folderu %1."_s.arg(quoted(QFileInfo(target).absolutePath())));
    if (QFileInfo::exists(target))
        throw Exception(u"Pod nazwą %1 jest już coś innego."_s.arg(quoted(target)));
    const QString building = target + u".tworzony"_s;
    removeDatabaseFiles(building);
    int labels = -1;
    try {
        TADOConnection::CreateDatabase(building, password);
        TADOConnection connection;
        connection.SetConnectionString(TDataProt::ConnectionStringFor(building));
        connection.Open();
        db::UseAsScratch(connection);
        connection.ExecuteAll({u"CREATE TABLE settings (id COUNTER PRIMARY KEY, param_name TEXT(50), param_int "
                                u"INTEGER, param_str TEXT(255))"_s,
            TDataProt::CreateLabelTableStatement(),
            u"CREATE TABLE %1 (param_name TEXT(50), param_str MEMO)"_s.arg(sourceTable)});
        std::vector<db::CopyTable> copies = protocolCopies(read.tables);
        if (const AccessTable *table = read.tables.table(u"plombinki"))
            if (std::optional<db::CopyTable> copy = labelCopy(*table)) {
                labels = copy->rowCount;
                copies.push_back(std::move(*copy));
            }
        QStringList after = sourceStatements(accessFile, read);
        after << u"INSERT INTO %1 (param_name, param_str) VALUES ('labels_imported', '%2')"_s.arg(sourceTable)
                     .arg(labels);
        db::CopyTables(connection, {}, copies, after);
        connection.Close();
        if (!QFile::rename(building, target))
            throw Exception(u"Nie można nadać rejestrowi nazwy %1."_s.arg(quoted(target)));
    } catch (...) {
        removeDatabaseFiles(building);
        throw;
    }
    return labels;
}

} // namespace

namespace accessregister {

const QStringList &protocolTables()
{
    static const QStringList tables = {u"prot"_s, u"users"_s, u"p_users"_s, u"customers"_s, u"objects"_s};
    return tables;
}

QString besideFile(const QString &accessFile)
{
    const QFileInfo info(accessFile);
    QString base = info.fileName();
    const qsizetype dot = base.lastIndexOf(u'.');
    if (dot > 0)
        base.truncate(dot);
    return info.absoluteDir().filePath(base + u".plombinki.mdb"_s);
}

QString dataFolderFile(const QString &accessFile)
{
    const QFileInfo info(accessFile);
    const QByteArray key
        = QCryptographicHash::hash(info.absoluteFilePath().toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    QString base = info.completeBaseName();
    if (base.isEmpty())
        base = u"baza"_s;
    const QString folder
        = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/plombinki/rejestry"_s;
    return folder + u'/' + base + u'-' + QString::fromLatin1(key) + u".plombinki.mdb"_s;
}

QString existingFile(const QString &accessFile)
{
    for (const QString &candidate : {besideFile(accessFile), dataFolderFile(accessFile)})
        if (QFileInfo(candidate).isFile())
            return candidate;
    return {};
}

Prepared prepare(const QString &accessFile, const QString &password)
{
    Prepared prepared;
    prepared.registerFile = existingFile(accessFile);
    if (!prepared.registerFile.isEmpty())
        return prepared;
    const AccessRead read = readForRegister(accessFile, protocolTables() + QStringList{u"plombinki"_s});
    QStringList failures;
    for (const QString &target : {besideFile(accessFile), dataFolderFile(accessFile)}) {
        try {
            const int labels = build(target, accessFile, read, password);
            prepared.registerFile = target;
            prepared.created = true;
            if (labels >= 0)
                prepared.notices << u"Plombinki zapisane dotąd w pliku bazy danych %1 przeniesiono do rejestru "
                                    u"plombinek %2. Liczba przeniesionych plombinek: %3."_s.arg(
                                        quoted(accessFile), quoted(target))
                                        .arg(labels);
            else if (read.tables.table(u"plombinki"))
                prepared.notices << u"Tabela plombinki w pliku bazy danych %1 nie ma kolumn tabeli plombinek tego "
                                    u"programu; nie przeniesiono z niej żadnej plombinki do rejestru %2."_s.arg(
                                        quoted(accessFile), quoted(target));
            return prepared;
        } catch (const Exception &error) {
            failures << quoted(target) + u": "_s + error.message();
        }
    }
    throw Exception(u"Nie można utworzyć rejestru plombinek dla pliku bazy danych %1 ani obok niego, ani w folderze "
                    u"danych użytkownika.\n\n%2\n\nPlik bazy danych pozostał bez zmian."_s.arg(
                        quoted(accessFile), failures.join(u"\n"_s)));
}

QString refresh(TADOConnection &connection, const QString &accessFile)
{
    try {
        QMap<QString, QString> known;
        for (const QString &name : protocolTables())
            if (db::TableExists(connection, name))
                if (const QString hash = sourceValue(connection, u"hash:"_s + name); !hash.isEmpty())
                    known.insert(name, hash);
        const AccessRead read = readForRegister(accessFile, protocolTables(), known);
        db::CopyTables(connection, droppedCopies(read.tables), protocolCopies(read.tables),
            sourceStatements(accessFile, read));
        return {};
    } catch (const Exception &error) {
        QString kept = u"Protokoły pochodzą z wcześniejszej kopii tego pliku w rejestrze plombinek"_s;
        QString copiedAt;
        try {
            copiedAt = sourceValue(connection, u"copied_at"_s);
        } catch (const Exception &) {
        }
        if (!copiedAt.isEmpty())
            kept += u" (z "_s + copiedAt + u')';
        return error.message() + u"\n\n"_s + kept + u'.';
    }
}

bool changedSinceCopy(TADOConnection &connection, const QString &accessFile)
{
    QString stored;
    try {
        stored = sourceValue(connection, u"stamp"_s);
    } catch (const Exception &) {
        return true;
    }
    return stored.isEmpty() || AccessFileStamp::fromText(stored) != accessFileStamp(accessFile);
}

} // namespace accessregister
