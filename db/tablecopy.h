#pragma once

#include <QString>
#include <QStringList>

#include <functional>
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

struct CopyTable
{
    QString name;
    std::vector<CopyColumn> columns;
    int rowCount = 0;
    // Fills row `row` (0 to rowCount - 1).
    std::function<void(int row, CopyRow &values)> fill;
    // true: the table is dropped and made anew with these columns (texts in the
    // layer's Polish order, no limits, no key); false: rows are added to the table
    // as it stands.
    bool replace = true;
};

// In one transaction: drops the tables named in `drop` that exist, copies the
// tables, then runs `after` (statements of the layer's Jet form). All of it or
// nothing: on any failure the database is as it was and the error leaves.
void CopyTables(TADOConnection &connection, const QStringList &drop, const std::vector<CopyTable> &tables,
    const QStringList &after = {});

// For a database file being built under a passing name, which takes its own only
// when complete (and is thrown away otherwise): writes go straight into the file,
// without a log and without waiting for the disk. Only while no transaction is open.
void UseAsScratch(TADOConnection &connection);

// Whether the database holds a table of this name (ASCII letter case ignored).
bool TableExists(TADOConnection &connection, const QString &name);

} // namespace db
