#pragma once

#include "db/clientdataset.h"
#include "db/connection.h"
#include "db/datasource.h"
#include "db/query.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <exception>
#include <initializer_list>
#include <memory>
#include <vector>

// A small label table in memory: id (integer), string1 (text 255), print_date, copy
// (integer); rows numbered from 1 with the number as text "N<id>".
struct TestTable
{
    explicit TestTable(int rows);

    std::unique_ptr<TClientDataSet> dataSet;
    std::unique_ptr<TDataSource> source;

    // The id of the data set's current row.
    int CurrentId() const;
};

// Collects what the widgets report instead of showing message boxes.
class ReportedErrors
{
public:
    ReportedErrors();
    ~ReportedErrors();
    ReportedErrors(const ReportedErrors &) = delete;
    ReportedErrors &operator=(const ReportedErrors &) = delete;

    QStringList messages;
};

// A query over a table t(id, string1) in a temporary database: closing and opening it
// reads the rows anew, so rows added or removed behind its back show after a reopen.
struct QueryTable
{
    explicit QueryTable(std::initializer_list<int> ids);

    // Changes the stored rows without the query.
    void Insert(int id);
    void DeleteFromStore(const QString &where);

    QTemporaryDir dir;
    TADOConnection connection;
    TADOQuery query;
    TDataSource source;
};
