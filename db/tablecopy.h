#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <string_view>
#include <vector>

class TADOConnection;

// Copying whole tables into a database in one transaction: the copies of another
// program's tables that the label store keeps beside its labels.
namespace db {

enum class CopyType {
    Integer,
    Float,
    // A date kept exactly as the day count it was read as (a DATETIME column that
    // the layer reads back as that same number).
    DayCount,
    // A date in the layer's stored form ("yyyy-MM-ddTHH:mm:ss"), as the windows
    // write it: for rows that the program edits and sorts by date.
    DateTime,
    Text,
};

struct CopyColumn
{
    QString name;
    CopyType type = CopyType::Text;
};

// The values of the row being copied, set column by column (unset columns are null).
// A text is read when the row is stored, after the fill returns: it must stay valid
// until then.
class CopyRow
{
public:
    virtual ~CopyRow() = default;
    virtual void setNull(int column) = 0;
    virtual void setInteger(int column, qint64 value) = 0;
    virtual void setFloat(int column, double value) = 0;
    virtual void setText(int column, std::u16string_view text) = 0;
};

// Copies of whole tables made in one transaction, table after table, each filled row
// by row as its rows arrive: all of it or nothing. Until commit() nothing is seen by
// another connection; destroyed without commit(), the database is as it was. The
// transaction begins with the first change.
class TableCopy
{
public:
    explicit TableCopy(TADOConnection &connection);
    ~TableCopy();
    TableCopy(const TableCopy &) = delete;
    TableCopy &operator=(const TableCopy &) = delete;

    // Drops the table when it exists.
    void drop(const QString &table);
    // Starts copying into `table`. replace: the table is made anew with these columns
    // (texts in the layer's Polish order, no limits, no key; drop() it first when it
    // may exist); otherwise rows are added to the table as it stands.
    void begin(const QString &table, const std::vector<CopyColumn> &columns, bool replace);
    // The row being copied: set its values, then store() it. Unset columns are null.
    CopyRow &row();
    void store();
    // Runs statements of the layer's Jet form, then commits.
    void commit(const QStringList &after = {});

private:
    struct State;
    State &state();
    std::unique_ptr<State> m_state;
    TADOConnection *m_connection = nullptr;
};

// For a database file being built under a passing name, which takes its own only
// when complete (and is thrown away otherwise): writes go straight into the file,
// each page once, with no log file beside it. A commit still waits for the disk, so
// that the file is whole there before it takes its name. Only while no transaction is
// open.
void UseAsScratch(TADOConnection &connection);

// Whether the database holds a table of this name (ASCII letter case ignored).
bool TableExists(TADOConnection &connection, const QString &name);

} // namespace db
