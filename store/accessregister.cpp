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

bool isProtocolTable(const QString &name)
{
    return accessregister::protocolTables().contains(name, Qt::CaseInsensitive);
}

// The register's copy of the protocol tables (and, when a register is made, of the
// labels kept in the Access file), made as the rows come from the reader, in the
// transaction of `copy`.
class RegisterCopy final : public AccessSink
{
public:
    RegisterCopy(db::TableCopy &copy, bool takeLabels) : m_copy(copy), m_takeLabels(takeLabels) {}

    // "<hash>:<rows>" of each protocol table the file has, as read.
    QMap<QString, QString> known;
    // Labels that came over: -1 when the file has no label table of the program's
    // layout (labelTableFound tells whether it has one of another).
    int labels = -1;
    bool labelTableFound = false;

    void beginTable(const AccessTable &table) override
    {
        m_target = Target::None;
        const QString name = table.name.toLower();
        if (isProtocolTable(name)) {
            // A table the file no longer has, or whose rows changed other than by rows
            // added at its end, is copied anew; an unchanged one is left as it is.
            if (!table.found || (!table.unchanged && table.firstRow == 0))
                m_copy.drop(name);
            if (!table.found || table.unchanged)
                return;
            std::vector<db::CopyColumn> columns;
            for (const AccessColumn &column : table.columns)
                columns.push_back({column.name, copyType(column.type)});
            m_copy.begin(name, columns, table.firstRow == 0);
            m_target = Target::Protocols;
        } else if (m_takeLabels && table.found && name == u"plombinki") {
            labelTableFound = true;
            if (beginLabels(table))
                m_target = Target::Labels;
        }
    }

    void addRows(const AccessTable &table, const AccessRows &rows) override
    {
        if (m_target == Target::Protocols)
            copyProtocols(table, rows);
        else if (m_target == Target::Labels)
            copyLabels(rows);
    }

    void endTable(const AccessTable &table) override
    {
        if (table.found && isProtocolTable(table.name))
            known.insert(table.name.toLower(), table.knownText());
    }

private:
    enum class Target { None, Protocols, Labels };

    void copyProtocols(const AccessTable &table, const AccessRows &rows)
    {
        const int columns = int(table.columns.size());
        for (int r = 0; r < rows.count(); ++r) {
            db::CopyRow &values = m_copy.row();
            for (int c = 0; c < columns; ++c) {
                const AccessValue value = rows.value(r, c);
                const AccessColumnType type = table.columns[std::size_t(c)].type;
                switch (value.kind) {
                case AccessValue::Kind::Null:
                    break;
                case AccessValue::Kind::Number:
                    if (type == AccessColumnType::Integer)
                        values.setInteger(c, qint64(value.number));
                    else
                        values.setFloat(c, value.number);
                    break;
                case AccessValue::Kind::Text:
                    if (type == AccessColumnType::Decimal)
                        values.setFloat(c, QStringView(value.text).toDouble());
                    else
                        values.setText(c, value.text);
                    break;
                }
            }
            m_copy.store();
        }
    }

    // The labels kept in the Access file until now go into the register's label
    // table: ids and every column as they are, dates in the form the windows write,
    // the sort key as the store computes it. Nothing when the file's table lacks a
    // label column or has one of another kind (the sort key is computed anew, so its
    // kind does not matter).
    bool beginLabels(const AccessTable &table)
    {
        m_labelSource.clear();
        std::vector<db::CopyColumn> columns;
        for (const QString &column : TDataProt::LabelColumns()) {
            const int index = table.columnIndex(column);
            if (index < 0 || !labelColumnKindFits(column, table.columns[std::size_t(index)].type))
                return false;
            if (column == labelcolumn::printDate)
                m_printDate = int(m_labelSource.size());
            else if (column == labelcolumn::number)
                m_number = int(m_labelSource.size());
            m_labelSource.push_back(index);
            const bool date = column == labelcolumn::printDate || column == labelcolumn::nextDate;
            const bool integer = column == labelcolumn::id || column == labelcolumn::sortKey;
            columns.push_back(
                {column, date ? db::CopyType::DateTime : integer ? db::CopyType::Integer : db::CopyType::Text});
        }
        m_copy.begin(u"plombinki"_s, columns, false);
        labels = 0;
        return true;
    }

    static bool labelColumnKindFits(const QString &column, AccessColumnType type)
    {
        if (column == labelcolumn::id)
            return type == AccessColumnType::Integer;
        if (column == labelcolumn::printDate || column == labelcolumn::nextDate)
            return type == AccessColumnType::Date;
        if (column == labelcolumn::sortKey)
            return true;
        return type == AccessColumnType::Text || type == AccessColumnType::Memo;
    }

    void copyLabels(const AccessRows &rows)
    {
        // The id comes first and the sort key second; each value is read once.
        for (int r = 0; r < rows.count(); ++r) {
            db::CopyRow &values = m_copy.row();
            AccessValue date;
            AccessValue text;
            for (int c = 0; c < int(m_labelSource.size()); ++c) {
                const AccessValue value = rows.value(r, m_labelSource[std::size_t(c)]);
                if (c == 0 && !value.isNull())
                    values.setInteger(c, qint64(value.number));
                else if (value.kind == AccessValue::Kind::Number)
                    values.setFloat(c, value.number);
                else if (value.kind == AccessValue::Kind::Text)
                    values.setText(c, value.text);
                if (c == m_printDate)
                    date = value;
                else if (c == m_number)
                    text = value;
            }
            const qint64 key = LabelSortKey(date.isNull() ? 0.0 : date.number,
                text.kind == AccessValue::Kind::Text ? toAnsi(QStringView(text.text).toString()) : AnsiString());
            values.setInteger(1, key);
            m_copy.store();
            ++labels;
        }
    }

    db::TableCopy &m_copy;
    const bool m_takeLabels;
    Target m_target = Target::None;
    std::vector<int> m_labelSource;
    int m_printDate = -1;
    int m_number = -1;
};

QStringList sourceStatements(const QString &accessFile, const AccessFileStamp &stamp, const QMap<QString, QString> &known)
{
    const QString now = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    QStringList hashes{u"DELETE FROM %1 WHERE param_name LIKE 'hash:%'"_s.arg(sourceTable)};
    for (auto it = known.cbegin(); it != known.cend(); ++it)
        hashes << u"INSERT INTO %1 (param_name, param_str) VALUES (%2, %3)"_s.arg(sourceTable,
            sqltext::quoteLiteral(u"hash:"_s + it.key()), sqltext::quoteLiteral(it.value()));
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

AccessFileStamp readForRegister(
    const QString &accessFile, const QStringList &tables, const QMap<QString, QString> &known, AccessSink &sink)
{
    return readAccessFile(accessFile, tables, AccessReaderLimits::forFile(QFileInfo(accessFile).size()), known, sink);
}

void removeDatabaseFiles(const QString &file)
{
    for (const QString &suffix : {u""_s, u"-wal"_s, u"-shm"_s, u"-journal"_s})
        QFile::remove(file + suffix);
}

// A register being made at `target`: built under a passing name, it takes its own
// only when complete, and is thrown away otherwise.
class RegisterBuild
{
public:
    // Makes the empty register; throws Exception when it cannot be made there.
    RegisterBuild(const QString &target, const QString &password) : m_target(target), m_building(target + u".tworzony"_s)
    {
        if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            throw Exception(u"Nie można utworzyć folderu %1."_s.arg(quoted(QFileInfo(target).absolutePath())));
        if (QFileInfo::exists(target))
            throw Exception(u"Pod nazwą %1 jest już coś innego."_s.arg(quoted(target)));
        removeDatabaseFiles(m_building);
        try {
            TADOConnection::CreateDatabase(m_building, password);
            m_connection.SetConnectionString(TDataProt::ConnectionStringFor(m_building));
            m_connection.Open();
            db::UseAsScratch(m_connection);
            m_connection.ExecuteAll({u"CREATE TABLE settings (id COUNTER PRIMARY KEY, param_name TEXT(50), "
                                      u"param_int INTEGER, param_str TEXT(255))"_s,
                TDataProt::CreateLabelTableStatement(),
                u"CREATE TABLE %1 (param_name TEXT(50), param_str MEMO)"_s.arg(sourceTable)});
        } catch (...) {
            m_connection.Close();
            removeDatabaseFiles(m_building);
            throw;
        }
    }
    ~RegisterBuild()
    {
        if (m_done)
            return;
        m_connection.Close();
        removeDatabaseFiles(m_building);
    }
    RegisterBuild(const RegisterBuild &) = delete;
    RegisterBuild &operator=(const RegisterBuild &) = delete;

    // Reads the Access file into the register: the five tables and, when the file
    // keeps them, its labels. Throws EAccessRead when the file cannot be read.
    void fill(const QString &accessFile)
    {
        db::TableCopy copy(m_connection);
        RegisterCopy sink(copy, true);
        const AccessFileStamp stamp
            = readForRegister(accessFile, accessregister::protocolTables() + QStringList{u"plombinki"_s}, {}, sink);
        QStringList after = sourceStatements(accessFile, stamp, sink.known);
        after << u"INSERT INTO %1 (param_name, param_str) VALUES ('labels_imported', '%2')"_s.arg(sourceTable)
                     .arg(sink.labels);
        copy.commit(after);
        labels = sink.labels;
        labelTableFound = sink.labelTableFound;
    }

    void finish()
    {
        m_connection.Close();
        if (!QFile::rename(m_building, m_target)) {
            removeDatabaseFiles(m_building);
            m_done = true;
            throw Exception(u"Nie można nadać rejestrowi nazwy %1."_s.arg(quoted(m_target)));
        }
        m_done = true;
    }

    // Labels that came over (-1: the file keeps none of the program's layout).
    int labels = -1;
    bool labelTableFound = false;

private:
    const QString m_target;
    const QString m_building;
    TADOConnection m_connection;
    bool m_done = false;
};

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
    QStringList failures;
    for (const QString &target : {besideFile(accessFile), dataFolderFile(accessFile)}) {
        try {
            RegisterBuild build(target, password);
            // The file is read straight into the register; a file that cannot be read
            // is not a matter of where the register lies.
            build.fill(accessFile);
            build.finish();
            prepared.registerFile = target;
            prepared.created = true;
            if (build.labels >= 0)
                prepared.notices << u"Plombinki zapisane dotąd w pliku bazy danych %1 przeniesiono do rejestru "
                                    u"plombinek %2. Liczba przeniesionych plombinek: %3."_s.arg(
                                        quoted(accessFile), quoted(target))
                                        .arg(build.labels);
            else if (build.labelTableFound)
                prepared.notices << u"Tabela plombinki w pliku bazy danych %1 nie ma kolumn tabeli plombinek tego "
                                    u"programu; nie przeniesiono z niej żadnej plombinki do rejestru %2."_s.arg(
                                        quoted(accessFile), quoted(target));
            return prepared;
        } catch (const EAccessRead &) {
            throw;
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
        // Read whole before the copy begins: others may be writing labels into this
        // register, and the copy's write lock must not wait on the reader (which may
        // take up to its time limit on a damaged file). What changed comes whole;
        // an unchanged table comes without its rows.
        const AccessRead read = readAccessFile(
            accessFile, protocolTables(), AccessReaderLimits::forFile(QFileInfo(accessFile).size()), known);
        db::TableCopy copy(connection);
        RegisterCopy sink(copy, false);
        read.tables.handTo(sink);
        copy.commit(sourceStatements(accessFile, read.stamp, sink.known));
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
