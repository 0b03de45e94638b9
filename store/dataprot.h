#pragma once

#include "core/codepage.h"
#include "db/connection.h"
#include "db/datasource.h"
#include "db/query.h"

#include <QString>
#include <QStringList>

#include <vector>

class TSettings;

// Something the store has to tell the user after an operation that went on: labels
// that came over, or a copy that failed (problem) while the earlier one was kept.
struct TStoreNotice
{
    QString text;
    bool problem = false;
};

// What the label register lists: the labels whose number, customer or object contains
// the search text (every label for empty text), sorted by a column.
struct RegisterFilter
{
    QString searchText;
    // A column of the label table; the label number ("string1") sorts by the sort key.
    QString sortField = QStringLiteral("id");
    bool descending = true;
};

// The data module: the one connection to the label database and every query on it.
// Windows reach the labels only through ControlQuery (the register) and
// ControlPrintQuery (the editor's preview), the protocols through ProtQuery.
//
// ControlQuery's text is joined from SelectClause, WhereClause and OrderClause at
// every opening; its insert handlers number a new label and give it the default
// title and description, its post handler recomputes the sort key control_no, and
// its write handler makes sure, under the database's write lock, that no other
// program took the number given meanwhile.
class TDataProt
{
public:
    // When the constructor connects: at once (an error of the connection leaves the
    // constructor), or later, through ConnectDatabase, so that the caller can go on
    // without a connection when it fails.
    enum class Connect { AtOnce, Later };

    // Builds the clauses from settings.GridSortCol and connects (ConnectDatabase) as
    // `connect` says. The settings object must outlive the data module: DataFile is
    // read at every connection.
    explicit TDataProt(TSettings &settings, Connect connect = Connect::AtOnce);
    ~TDataProt();
    TDataProt(const TDataProt &) = delete;
    TDataProt &operator=(const TDataProt &) = delete;

    // Components, in the order they are built.
    TADOConnection ADOConnection;
    TADOQuery ProtQuery; // the protocol program's protocols (protocol picker)
    TDataSource ProtSrc; // on ProtQuery
    TADOQuery ObjQuery; // customers and objects; opened at every connection
    TDataSource ObjSrc; // on ProtQuery, as the object picker's grid expects
    TADOQuery SQL; // scratch: schema preparation, newest number
    TADOQuery ControlQuery; // the label register
    TDataSource ControlSrc; // on ControlQuery
    TADOQuery ControlPrintQuery; // the one label of the editor's preview
    TDataSource ControlPrintSrc; // on ControlQuery

    AnsiString SelectClause;
    AnsiString WhereClause;
    AnsiString OrderClause;
    AnsiString LastNumber;

    // Closes the connection, sets the connection string from DataFile and, when that
    // file exists, connects, prepares the schema and opens ControlQuery, ProtQuery and
    // ObjQuery, in this order. Returns whether the connection is open. An error
    // leaves at the failing step with the earlier queries open.
    bool ConnectDatabase();
    // When DataFile is the protocol program's Access file, the connection is to its
    // register (accessregister.h), made at the first connection; the five protocol
    // tables are copied from the Access file at every connection. A failed copy keeps
    // the earlier one (a notice says so); a register that cannot be had, or an Access
    // file without prot, customers or objects, is an error at the step the register,
    // ProtQuery or ObjQuery would open.

    // The Access file of the connection (DataFile) and its register; empty texts when
    // DataFile is a label database of the program's own kind or no connection was made.
    const QString &AccessFile() const { return m_accessFile; }
    const QString &RegisterFile() const { return m_registerFile; }
    // What the last operations had to tell the user (labels that came over, a copy
    // that failed and was kept), in order; taking them empties the list.
    std::vector<TStoreNotice> TakeNotices();
    // Copies the protocol tables again when the Access file changed since the last
    // copy, and reloads ProtQuery and ObjQuery; a failure keeps the earlier copy and
    // adds a notice. Nothing for a database of the program's own kind.
    void RefreshProtocols();

    // Writes the schema version row "plombinki_ver" (100 when new, else 101),
    // creates the label table when it is missing and widens an old table's sort key
    // column to 64 bits (WidenSortKeyColumn), all in one transaction.
    void UpgradeSchema();

    // ControlQuery's handlers. The data set argument is ignored (the copy action calls
    // ControlQueryBeforeInsert directly, without one).
    void ControlQueryBeforeOpen(TDataSet *DataSet = nullptr);
    void ControlQueryBeforeInsert(TDataSet *DataSet = nullptr);
    void ControlQueryAfterInsert(TDataSet *DataSet = nullptr);
    void ControlQueryBeforePost(TDataSet *DataSet = nullptr);
    // Inside the write of a new label: when it still carries the number that
    // ControlQueryAfterInsert or CopyCurrentRecord gave it and a label has that number
    // now (another program on the file stored one since), the number steps on to the
    // first free one after it, with its sort key; the row shows what is stored. A
    // number the user typed is stored as typed.
    void ControlQueryBeforeWrite(TDataSet *DataSet = nullptr);

    // The number of a new label: the successor of LastNumber, or, when a label of the
    // register has that number already (compared as the register compares texts),
    // the first number after it that no label has. A number without digits is kept.
    AnsiString NextFreeNumber();

    // Appends to the query a copy of its current label (every column but id) carrying
    // NextFreeNumber, and leaves it inserting, unposted. The insert and post handlers
    // are detached meanwhile. When the copy cannot be made (a number too
    // long to store) the insert is cancelled: the register is as the append left it.
    void CopyCurrentRecord(TDataSet &query, bool disableControls);
    // Reopens the query and makes the label that was current current again (or the
    // first row when it is gone). Nothing when the query is closed.
    void RequeryKeepPosition(TDataSet &query);

    // The register's search and sort in one step: builds WhereClause (SetSearchText)
    // and OrderClause (SetSortColumn) from the filter, then closes ControlQuery and
    // opens it again, also when it was closed; the current row is the first of the
    // new result. When the opening fails the query stays closed with the new
    // clauses in force, and the error leaves.
    void SetRegisterFilter(const RegisterFilter &filter);
    // The filter last set (at construction: no search, the stored sort column
    // descending).
    const RegisterFilter &RegisterFilterInForce() const { return m_registerFilter; }

    // The register's search: WhereClause for labels whose number, customer or object
    // contains the text ("WHERE id>0 " for empty text). The text is searched
    // literally, only % and _ keep their wildcard meaning. The caller reopens
    // ControlQuery.
    void SetSearchText(const QString &text);
    // The register's sort by a column title: OrderClause "ORDER BY <column> DESC" or
    // "... ASC"; the label number column (exactly "string1") sorts by control_no. A
    // name that is no column of the label table sorts by id. The caller stores the
    // field name in GridSortCol and reopens ControlQuery.
    void SetSortColumn(const QString &fieldName, bool descending);

    // The order clause of a sort field (used as given: no string1 replacement). A
    // field that is no column of the label table gives "id". trailingBlank: the form
    // the constructor builds ("ORDER BY id DESC ").
    static AnsiString OrderClauseFor(const QString &sortField, bool descending, bool trailingBlank = false);
    // The columns of the label table, in the table's order.
    static const QStringList &LabelColumns();
    // The column's canonical name when the text names one (ASCII letter case
    // ignored), else empty text.
    static QString LabelColumn(const QString &name);

    // "vb5861": the password every label database carries.
    static QString DatabasePassword();
    // The connection string of a database file.
    static QString ConnectionStringFor(const QString &dataFile);
    // The statement that creates the label table.
    static QString CreateLabelTableStatement();

    TSettings &Settings() const { return m_settings; }

private:
    // UpgradeSchema's steps, inside its transaction.
    void PrepareSchema();
    void WidenSortKeyColumn();

    void RequireProtocolTable(const QString &table);
    // The candidate, or, when a label has it, the first number after it that no label
    // has. A number without digits is kept.
    AnsiString FirstFreeNumber(AnsiString candidate);
    // Those of the numbers that labels carry, as stored.
    QStringList NumbersTaken(const QStringList &numbers);
    void UpdateSortKey();
    // Remembers the number the program gave the label being added to ControlQuery,
    // and the mark of the file taken before it was found free.
    void NoteNumberGiven(const TADOConnection::ChangeMark &before);

    TSettings &m_settings;
    RegisterFilter m_registerFilter;
    QString m_accessFile;
    QString m_registerFile;
    std::vector<TStoreNotice> m_notices;
    // The row of ControlQuery that was given a number, that number, and the file's
    // mark from before it was last found free.
    TBookmark m_numberedRow = 0;
    QString m_numberGiven;
    TADOConnection::ChangeMark m_numberFreeSince;
};
