#pragma once

#include "db/dataset.h"
#include "db/strings.h"

class TADOConnection;

// A query on a connection with a static cursor. Its statement is the lines of SQL();
// changing them closes the query. Open runs a statement with rows (after BeforeOpen,
// which may still set the text); ExecSQL one without rows.
//
// Rows of a single-table SELECT can be edited, appended and deleted: each write goes
// to that table by its key, in one transaction (a post's BeforeWrite included).
//
// The statements may use the Jet forms the program's SQL is written in: COUNTER
// PRIMARY KEY, TEXT(n), DATETIME, "double-quoted" literals, WHERE 1.
class TADOQuery : public TDataSet
{
public:
    explicit TADOQuery(TADOConnection *connection = nullptr);
    ~TADOQuery() override;

    TADOConnection *Connection() const;
    void SetConnection(TADOConnection *connection);

    TStrings &SQL();
    const TStrings &SQL() const;

    // Returns the number of rows changed.
    int ExecSQL();

    // The most rows an opening reads (0: every row); the statement stops there. Takes
    // effect at the next opening.
    int MaxRecords() const;
    void SetMaxRecords(int maxRecords);

protected:
    void InternalOpen(std::vector<FieldDef> &fields, RowWriter &rows) override;
    void InternalClose() override;
    void InternalPost(Row &row, const Row *original, bool inserted) override;
    void InternalWrite(const std::function<void()> &store) override;
    void InternalDelete(const Row &row) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
