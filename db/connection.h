#pragma once

#include <QString>
#include <QStringList>

#include <memory>

struct sqlite3;
class TADOQuery;

// The one connection to a label database file. The connection string names the
// file and the database password:
//   "Provider=...;Data Source=<file>;Mode=ReadWrite;Jet OLEDB:Database Password=<pw>; ..."
// A file that is no database of this kind, a damaged file or a wrong password makes
// Open fail with a clear message and leaves the file untouched; the log files beside
// it, which other connections may be using, are left to SQLite (db/README.md).
class TADOConnection
{
public:
    TADOConnection();
    ~TADOConnection();
    TADOConnection(const TADOConnection &) = delete;
    TADOConnection &operator=(const TADOConnection &) = delete;

    const QString &ConnectionString() const;
    // Only while closed; throws otherwise.
    void SetConnectionString(const QString &connectionString);

    bool Connected() const;
    // false closes the connection with every query on it.
    void SetConnected(bool connected);
    void Open();
    void Close();

    // The file named by the connection string ("Data Source").
    QString DataSource() const;

    // Makes a new, empty database file of this kind carrying the password. Refuses to
    // overwrite an existing file.
    static void CreateDatabase(const QString &fileName, const QString &password);

    // Runs one statement without rows (in one transaction); returns the rows changed.
    int Execute(const QString &statement);
    // Runs statements without rows in one transaction: all of them or none.
    void ExecuteAll(const QStringList &statements);

    // One transaction around several statements and queries: BeginTrans takes the
    // write lock at once, so that what is read inside cannot change before the writes
    // that depend on it; statements run meanwhile are part of it. CommitTrans keeps
    // them, RollbackTrans (which never throws) drops them. One level only.
    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const;

    // A mark of the file's contents: two marks taken on one open connection are equal
    // only when no other connection, of this program or another, committed a change
    // to the file between them and this one wrote no row. A caller that checked
    // something after taking a mark need not check it again while the mark holds.
    struct ChangeMark
    {
        qint64 others = -1; // SQLite's data_version
        qint64 own = -1; // the rows this connection wrote
        bool operator==(const ChangeMark &) const = default;
    };
    ChangeMark CurrentChangeMark() const;

    // For the layer's own queries.
    sqlite3 *Handle() const;
    void RegisterQuery(TADOQuery *query);
    void UnregisterQuery(TADOQuery *query);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
