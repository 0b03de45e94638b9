#include "store/dataprot.h"

#include "access/accessfile.h"
#include "db/collation.h"
#include "db/error.h"
#include "db/sqltext.h"
#include "db/tablecopy.h"
#include "store/accessregister.h"
#include "store/labelcolumns.h"
#include "store/numbering.h"
#include "store/settings.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

const QString newestNumberStatement = QStringLiteral("SELECT string1 FROM plombinki WHERE 1 ORDER BY control_no DESC");

// Gives a data set its handlers back and enables its controls again, however a copy
// ends. BeforeWrite stays attached: a new label that the copy's append posts still
// gets a number no label has.
class CopyGuard
{
public:
    CopyGuard(TDataSet &dataSet, bool disableControls)
        : m_dataSet(dataSet), m_quiet(disableControls ? &dataSet : nullptr)
    {
        m_beforeInsert = std::exchange(m_dataSet.BeforeInsert, nullptr);
        m_afterInsert = std::exchange(m_dataSet.AfterInsert, nullptr);
        m_beforePost = std::exchange(m_dataSet.BeforePost, nullptr);
    }
    ~CopyGuard()
    {
        m_dataSet.BeforeInsert = std::move(m_beforeInsert);
        m_dataSet.AfterInsert = std::move(m_afterInsert);
        m_dataSet.BeforePost = std::move(m_beforePost);
    }
    CopyGuard(const CopyGuard &) = delete;
    CopyGuard &operator=(const CopyGuard &) = delete;

private:
    TDataSet &m_dataSet;
    ControlsDisabledScope m_quiet;
    TDataSetNotifyEvent m_beforeInsert;
    TDataSetNotifyEvent m_afterInsert;
    TDataSetNotifyEvent m_beforePost;
};

} // namespace

TDataProt::TDataProt(TSettings &settings, Connect connect)
    : ADOConnection(), ProtQuery(&ADOConnection), ProtSrc(), ObjQuery(&ADOConnection), ObjSrc(), SQL(&ADOConnection),
      ControlQuery(&ADOConnection), ControlSrc(), ControlPrintQuery(&ADOConnection), ControlPrintSrc(),
      m_settings(settings)
{
    ProtQuery.SQL().Add(QStringLiteral("Select * FROM prot WHERE 1 ORDER BY id;"));
    ProtSrc.SetDataSet(&ProtQuery);
    // Nothing reads the rows of this query: it is opened so that a database without
    // the protocol program's customers and objects is refused. The pairing of every
    // customer with every object would load millions of rows at every connection of a
    // real protocol database, so no row is asked for.
    ObjQuery.SQL().Add(QStringLiteral("Select * FROM customers c, objects o WHERE 0 ORDER BY c.id;"));
    ObjSrc.SetDataSet(&ProtQuery);
    SQL.SQL().Add(QStringLiteral("Select 1;"));
    ControlQuery.SQL().Add(QStringLiteral("Select * FROM plombinki WHERE 1 ORDER BY id;"));
    ControlQuery.BeforeOpen = [this](TDataSet &dataSet) { ControlQueryBeforeOpen(&dataSet); };
    ControlQuery.BeforeInsert = [this](TDataSet &dataSet) { ControlQueryBeforeInsert(&dataSet); };
    ControlQuery.AfterInsert = [this](TDataSet &dataSet) { ControlQueryAfterInsert(&dataSet); };
    ControlQuery.BeforePost = [this](TDataSet &dataSet) { ControlQueryBeforePost(&dataSet); };
    ControlQuery.BeforeWrite = [this](TDataSet &dataSet) { ControlQueryBeforeWrite(&dataSet); };
    ControlSrc.SetDataSet(&ControlQuery);
    ControlPrintQuery.SQL().Add(QStringLiteral("Select * FROM plombinki WHERE 1 ORDER BY id;"));
    ControlPrintSrc.SetDataSet(&ControlQuery);
    // Messages about a label's field name it as the editor shows it.
    for (const QString &column : LabelColumns()) {
        const QString caption = labelcolumn::caption(column);
        ControlQuery.SetDisplayLabel(column, caption);
        ControlPrintQuery.SetDisplayLabel(column, caption);
    }

    SelectClause = "SELECT * FROM plombinki ";
    WhereClause = "WHERE id>0 ";
    OrderClause = OrderClauseFor(fromAnsi(m_settings.GridSortCol), true, true);
    m_registerFilter.sortField = fromAnsi(m_settings.GridSortCol);
    if (connect == Connect::AtOnce)
        ConnectDatabase();
    LastNumber = AnsiString();
}

TDataProt::~TDataProt()
{
    ControlSrc.SetDataSet(nullptr);
    ControlPrintSrc.SetDataSet(nullptr);
    ProtSrc.SetDataSet(nullptr);
    ObjSrc.SetDataSet(nullptr);
}

QString TDataProt::DatabasePassword() { return QStringLiteral("vb5861"); }

QString TDataProt::ConnectionStringFor(const QString &dataFile)
{
    // A name that the connection string would cut or trim (a semicolon, blanks at
    // either end, a leading quote) is quoted, so the file connected is the file named.
    QString source = dataFile;
    if (source.contains(QLatin1Char(';')) || source != source.trimmed() || source.startsWith(QLatin1Char('"'))
        || source.startsWith(QLatin1Char('\''))) {
        source.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        source = QLatin1Char('"') + source + QLatin1Char('"');
    }
    return QStringLiteral("Provider=%1;Data Source=%2;Mode=ReadWrite;Jet OLEDB:Database Password=%3; Persist "
                          "Security Info=True")
        .arg(QStringLiteral("Microsoft.Jet.OLEDB.4.0"), source, DatabasePassword());
}

QString TDataProt::CreateLabelTableStatement()
{
    return QStringLiteral(
        "CREATE TABLE plombinki ( id COUNTER PRIMARY KEY, control_no BIGINT, print_date DATETIME, next_date "
        "DATETIME, string1 TEXT(255), string2 TEXT(255), string3 TEXT(255), string4 TEXT(255), string5 TEXT(255),  "
        "string6 TEXT(255),  string7 TEXT(255),  string8 TEXT(255),  string9 TEXT(255),  string10 TEXT(255))");
}

bool TDataProt::ConnectDatabase()
{
    ADOConnection.SetConnected(false);
    m_accessFile.clear();
    m_registerFile.clear();
    const QString dataFile = fromAnsi(m_settings.DataFile);
    const bool exists = !dataFile.isEmpty() && QFileInfo(dataFile).isFile();
    QString databaseFile = dataFile;
    bool freshCopy = false;
    if (exists && isAccessKind(databaseFileKind(dataFile))) {
        accessregister::Prepared prepared = accessregister::prepare(dataFile, DatabasePassword());
        for (const QString &notice : prepared.notices)
            m_notices.push_back({notice, false});
        freshCopy = prepared.created;
        databaseFile = prepared.registerFile;
        m_accessFile = dataFile;
        m_registerFile = databaseFile;
    }
    ADOConnection.SetConnectionString(ConnectionStringFor(databaseFile));
    if (exists)
        ADOConnection.Open();
    if (ADOConnection.Connected()) {
        if (!m_accessFile.isEmpty() && !freshCopy) {
            const QString failure = accessregister::refresh(ADOConnection, m_accessFile);
            if (!failure.isEmpty())
                m_notices.push_back({failure, true});
        }
        UpgradeSchema();
        ControlQuery.Open();
        RequireProtocolTable(QStringLiteral("prot"));
        ProtQuery.Open();
        RequireProtocolTable(QStringLiteral("customers"));
        RequireProtocolTable(QStringLiteral("objects"));
        ObjQuery.Open();
    }
    return ADOConnection.Connected();
}

void TDataProt::RequireProtocolTable(const QString &table)
{
    // The register of an Access file lacks a protocol table exactly when the Access
    // file does: the failure names the file the user chose, not the register.
    if (m_accessFile.isEmpty() || db::TableExists(ADOConnection, table))
        return;
    throw EDatabaseError(QStringLiteral("Plik bazy danych „%1” nie zawiera tabeli „%2” programu protokołów.")
                             .arg(QDir::toNativeSeparators(m_accessFile), table));
}

std::vector<TStoreNotice> TDataProt::TakeNotices() { return std::exchange(m_notices, {}); }

void TDataProt::RefreshProtocols()
{
    if (m_accessFile.isEmpty() || !ADOConnection.Connected()
        || !accessregister::changedSinceCopy(ADOConnection, m_accessFile))
        return;
    const QString failure = accessregister::refresh(ADOConnection, m_accessFile);
    if (!failure.isEmpty()) {
        m_notices.push_back({failure, true});
        return;
    }
    // The copy is new: the queries on it read it again (a query whose table the file
    // no longer has fails here, as at a connection).
    RequeryKeepPosition(ProtQuery);
    if (ObjQuery.Active()) {
        ObjQuery.Close();
        ObjQuery.Open();
    }
}

void TDataProt::UpgradeSchema()
{
    // Several programs may connect to a new or old file at the same moment: each
    // check and the change it decides on run in one transaction, so the version row
    // is written once and the label table created or widened once.
    ADOConnection.BeginTrans();
    try {
        PrepareSchema();
        ADOConnection.CommitTrans();
    } catch (...) {
        SQL.Close();
        ADOConnection.RollbackTrans();
        throw;
    }
}

void TDataProt::PrepareSchema()
{
    SQL.SQL().Clear();
    SQL.SQL().Add(QStringLiteral("SELECT param_str"));
    SQL.SQL().Add(QStringLiteral("FROM settings WHERE settings.param_name=\"plombinki_ver\""));
    SQL.Open();
    const bool versionRowExists = !SQL.IsEmpty();

    SQL.SQL().Clear();
    if (versionRowExists) {
        SQL.SQL().Add(QStringLiteral("UPDATE settings SET param_int=\"101\" WHERE param_name=\"plombinki_ver\""));
    } else {
        SQL.SQL().Add(QStringLiteral("INSERT INTO settings (param_name, param_int)"));
        SQL.SQL().Add(QStringLiteral("VALUES (\"plombinki_ver\",\"100\")"));
    }
    SQL.ExecSQL();

    SQL.SQL().Clear();
    SQL.SQL().Add(CreateLabelTableStatement());
    try {
        SQL.ExecSQL();
    } catch (const std::exception &) {
        // Refused whenever the table exists already: it is created exactly once.
    }
    WidenSortKeyColumn();
}

void TDataProt::WidenSortKeyColumn()
{
    // Label tables made before the sort key took 64 bits hold control_no in a
    // column that refuses anything beyond 32 bits. Such a table is copied, once,
    // into one of the current kind under its own name, keys and the automatic key's
    // counter included, so no label changes and ids are never given twice. Keys
    // that the old column had to cut down to its limit are computed again.
    // The column's declared type says which kind the table is, without reading a row.
    SQL.Close();
    SQL.SQL().Clear();
    SQL.SQL().Add(QStringLiteral("SELECT control_no FROM plombinki WHERE 0"));
    SQL.Open();
    const bool narrow = SQL.Fields(0).DataType() == TFieldType::ftInteger;
    SQL.Close();
    if (!narrow)
        return;
    SQL.SQL().Clear();
    SQL.SQL().Add(QStringLiteral("SELECT id, print_date, string1 FROM plombinki WHERE control_no >= 2147483647"));
    SQL.Open();
    QStringList statements;
    QString create = CreateLabelTableStatement();
    create.replace(QStringLiteral("CREATE TABLE plombinki "), QStringLiteral("CREATE TABLE plombinki_64 "));
    const QString columns = LabelColumns().join(QStringLiteral(", "));
    statements << create << QStringLiteral("INSERT INTO plombinki_64 (%1) SELECT %1 FROM plombinki").arg(columns)
               << QStringLiteral("DELETE FROM sqlite_sequence WHERE name = 'plombinki_64'")
               << QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT 'plombinki_64', seq FROM "
                                 "sqlite_sequence WHERE name = 'plombinki'");
    for (SQL.First(); !SQL.Eof(); SQL.Next()) {
        const qint64 key = LabelSortKey(SQL.Fields(1).AsDateTime(), SQL.Fields(2).AsAnsiString());
        statements << QStringLiteral("UPDATE plombinki_64 SET control_no = %1 WHERE id = %2")
                          .arg(key)
                          .arg(SQL.Fields(0).AsLargeInt());
    }
    SQL.Close();
    statements << QStringLiteral("DROP TABLE plombinki")
               << QStringLiteral("ALTER TABLE plombinki_64 RENAME TO plombinki");
    ADOConnection.ExecuteAll(statements);
}

void TDataProt::ControlQueryBeforeOpen(TDataSet *)
{
    ControlQuery.SQL().Clear();
    ControlQuery.SQL().Add(fromAnsi(SelectClause + WhereClause + OrderClause));
}

void TDataProt::ControlQueryBeforeInsert(TDataSet *)
{
    SQL.SQL().Clear();
    SQL.Close();
    SQL.SQL().Add(newestNumberStatement);
    // Only the first row is the newest: the rest of the sorted table is not read.
    SQL.SetMaxRecords(1);
    try {
        SQL.Open();
    } catch (...) {
        SQL.SetMaxRecords(0);
        throw;
    }
    SQL.SetMaxRecords(0);
    SQL.First();
    LastNumber = SQL.IsEmpty() ? AnsiString() : SQL.FieldByName(labelcolumn::number).AsAnsiString();
}

AnsiString TDataProt::NextFreeNumber() { return FirstFreeNumber(IncrementNumberText(LastNumber, 1)); }

AnsiString TDataProt::FirstFreeNumber(AnsiString candidate)
{
    // A number without digits has no successor to step on to.
    constexpr qint32 noDigits = std::numeric_limits<qint32>::min();
    qint32 value = noDigits;
    IncrementNumberText(candidate, 0, &value);
    if (value == noDigits)
        return candidate;
    // Usually the first number is free: one pass over the table says so. Taken, the
    // numbers after it are asked for in growing groups, one pass each.
    qsizetype group = 1;
    for (;;) {
        QStringList candidates;
        for (qsizetype i = 0; i < group; ++i) {
            candidates << fromAnsi(candidate);
            candidate = IncrementNumberText(candidate, 1);
        }
        const QStringList taken = NumbersTaken(candidates);
        for (const QString &number : candidates) {
            // Equal as the register compares texts (its collation: letter case aside).
            const bool used = std::any_of(taken.begin(), taken.end(),
                [&](const QString &stored) { return db::polish::compare(stored, number) == 0; });
            if (!used)
                return toAnsi(number);
        }
        group = std::min<qsizetype>(group * 8, 4096);
    }
}

QStringList TDataProt::NumbersTaken(const QStringList &numbers)
{
    QStringList literals;
    for (const QString &number : numbers)
        literals << sqltext::quoteLiteral(number);
    TADOQuery query(&ADOConnection);
    query.SQL().Add(
        QStringLiteral("SELECT string1 FROM plombinki WHERE string1 IN (%1)").arg(literals.join(QStringLiteral(", "))));
    query.Open();
    QStringList taken;
    for (query.First(); !query.Eof(); query.Next())
        taken << query.Fields(0).AsString();
    return taken;
}

void TDataProt::ControlQueryAfterInsert(TDataSet *)
{
    const TADOConnection::ChangeMark before = ADOConnection.CurrentChangeMark();
    ControlQuery.FieldByName(labelcolumn::number).SetAsString(fromAnsi(NextFreeNumber()));
    NoteNumberGiven(before);
    ControlQuery.FieldByName(labelcolumn::title).SetAsString(fromAnsi(m_settings.LabelDefaultTitle));
    ControlQuery.FieldByName(labelcolumn::description).SetAsString(fromAnsi(m_settings.LabelDefaultDescription));
}

void TDataProt::NoteNumberGiven(const TADOConnection::ChangeMark &before)
{
    m_numberedRow = ControlQuery.GetBookmark();
    m_numberGiven = ControlQuery.FieldByName(labelcolumn::number).AsString();
    m_numberFreeSince = before;
}

void TDataProt::ControlQueryBeforePost(TDataSet *) { UpdateSortKey(); }

void TDataProt::UpdateSortKey()
{
    const TDateTime printDate = ControlQuery.FieldByName(labelcolumn::printDate).AsDateTime();
    const AnsiString number = ControlQuery.FieldByName(labelcolumn::number).AsAnsiString();
    ControlQuery.FieldByName(labelcolumn::sortKey).SetAsString(QString::number(LabelSortKey(printDate, number)));
}

void TDataProt::ControlQueryBeforeWrite(TDataSet *)
{
    // The number was free when it was given, but the check and this write are apart:
    // another program on the same file may have stored a label with it since. Here
    // the write lock is held, so what is free now stays free until the label is in.
    if (ControlQuery.State() != TDataSetState::dsInsert || ControlQuery.GetBookmark() != m_numberedRow)
        return;
    TField &number = ControlQuery.FieldByName(labelcolumn::number);
    if (number.AsString() != m_numberGiven)
        return;
    // Nothing written to the file since the number was found free (nearly always
    // so): it is free still, and the table need not be read again.
    const TADOConnection::ChangeMark now = ADOConnection.CurrentChangeMark();
    if (now == m_numberFreeSince)
        return;
    const AnsiString given = number.AsAnsiString();
    const AnsiString freeNumber = FirstFreeNumber(given);
    if (freeNumber != given) {
        number.SetAsString(fromAnsi(freeNumber));
        UpdateSortKey();
    }
    NoteNumberGiven(now);
}

void TDataProt::CopyCurrentRecord(TDataSet &query, bool disableControls)
{
    const CopyGuard guard(query, disableControls);
    QStringList texts;
    texts.reserve(query.FieldCount());
    for (int i = 0; i < query.FieldCount(); ++i)
        texts.append(query.Fields(i).AsWideString());
    query.Append();
    try {
        for (int i = 0; i < query.FieldCount() && i < texts.size(); ++i) {
            TField &field = query.Fields(i);
            if (field.FieldName() != labelcolumn::id)
                field.SetAsWideString(texts.at(i));
        }
        const TADOConnection::ChangeMark before = ADOConnection.CurrentChangeMark();
        query.FieldByName(labelcolumn::number).SetAsString(fromAnsi(NextFreeNumber()));
        if (&query == &ControlQuery)
            NoteNumberGiven(before);
    } catch (...) {
        // A copy that cannot be made whole is not left inserting: the next append or
        // post would store it with the source's number.
        query.Cancel();
        throw;
    }
}

void TDataProt::RequeryKeepPosition(TDataSet &query)
{
    if (!query.Active())
        return;
    reopenOnSameRow(
        query, labelcolumn::id, TLocateOptions(TLocateOption::loCaseInsensitive) | TLocateOption::loPartialKey);
}

void TDataProt::SetSearchText(const QString &text)
{
    const QString typed = fromAnsi(toAnsi(text));
    if (typed.isEmpty()) {
        WhereClause = "WHERE id>0 ";
        return;
    }
    const QString pattern = sqltext::quoteLiteral(QLatin1Char('%') + typed + QLatin1Char('%'));
    WhereClause = toAnsi(QStringLiteral("WHERE %2 LIKE %1 OR %3 LIKE %1 OR %4 LIKE %1 ")
                             .arg(pattern, labelcolumn::number, labelcolumn::customerName, labelcolumn::objectName));
}

void TDataProt::SetRegisterFilter(const RegisterFilter &filter)
{
    SetSearchText(filter.searchText);
    SetSortColumn(filter.sortField, filter.descending);
    m_registerFilter = filter;
    // Opened whatever its state: a register that could not open before (no
    // connection, a clause the database refused) is tried again with the new clauses.
    ControlQuery.Close();
    ControlQuery.Open();
}

void TDataProt::SetSortColumn(const QString &fieldName, bool descending)
{
    const QString sortField = fieldName == labelcolumn::number ? QString(labelcolumn::sortKey) : fieldName;
    OrderClause = OrderClauseFor(sortField, descending, false);
}

const QStringList &TDataProt::LabelColumns()
{
    using namespace labelcolumn;
    static const QStringList columns = {id, sortKey, printDate, nextDate, number, title, description, customerName,
        customerAddress, objectName, objectLocation, person1, person2, spare};
    return columns;
}

QString TDataProt::LabelColumn(const QString &name)
{
    for (const QString &column : LabelColumns()) {
        if (column.size() != name.size())
            continue;
        bool same = true;
        for (qsizetype i = 0; i < name.size() && same; ++i) {
            char16_t c = name.at(i).unicode();
            if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c - u'A' + u'a');
            same = c == column.at(i).unicode();
        }
        if (same)
            return column;
    }
    return {};
}

AnsiString TDataProt::OrderClauseFor(const QString &sortField, bool descending, bool trailingBlank)
{
    QString column = LabelColumn(sortField);
    if (column.isEmpty())
        column = labelcolumn::id;
    QString clause
        = QStringLiteral("ORDER BY ") + column + (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    if (trailingBlank)
        clause += QLatin1Char(' ');
    return toAnsi(clause);
}
