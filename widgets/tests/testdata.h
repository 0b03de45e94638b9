#pragma once

#include "db/clientdataset.h"
#include "db/datasource.h"

#include <QString>
#include <QStringList>

#include <exception>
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

// A data set whose rows live in `store` and are read anew at every opening, so that
// closing and opening it behaves as a query does (rows added behind its back appear).
class MemoryTable : public TDataSet
{
public:
    struct Record
    {
        int id;
        QString text;
    };
    std::vector<Record> store;

protected:
    void InternalOpen(std::vector<FieldDef> &fields, std::vector<Row> &rows) override;
    void InternalPost(Row &row, const Row *original, bool inserted) override;
    void InternalDelete(const Row &row) override;
};
