/*
 * Builds the test data. TestTable fills an in-memory client data set with numbered rows and then
 * attaches a data source. ReportedErrors replaces the widgets' error handler with one that records
 * messages. QueryTable creates a table in a temporary database, fills it and opens an ordered
 * query over it.
 */
#include "testdata.h"

#include "testsupport/testdatabase.h"

#include "core/exception.h"
#include "widgets/errorsink.h"

#include <QDate>

TestTable::TestTable(int rows) : dataSet(std::make_unique<TClientDataSet>()), source(std::make_unique<TDataSource>())
{
    dataSet->AddFieldDef(QStringLiteral("id"), TFieldType::ftInteger, 0, true);
    dataSet->AddFieldDef(QStringLiteral("string1"), TFieldType::ftString, 255);
    dataSet->AddFieldDef(QStringLiteral("print_date"), TFieldType::ftDateTime);
    dataSet->AddFieldDef(QStringLiteral("copy"), TFieldType::ftInteger);
    dataSet->CreateDataSet();
    // Rows are appended with controls disabled, and the set ends on First, so a new table starts
    // on row 1 with id 1.
    dataSet->DisableControls();
    for (int i = 1; i <= rows; ++i) {
        dataSet->Append();
        dataSet->FieldByName(QStringLiteral("id")).SetAsInteger(i);
        dataSet->FieldByName(QStringLiteral("string1")).SetAsString(QStringLiteral("N%1").arg(i));
        dataSet->FieldByName(QStringLiteral("print_date"))
            .SetAsDateTime(dates::fromQDate(QDate(2022, 1, 1).addDays(i)));
        dataSet->FieldByName(QStringLiteral("copy")).SetAsInteger(1);
        dataSet->Post();
    }
    dataSet->First();
    dataSet->EnableControls();
    // The source is given the data set only after it is filled and positioned.
    source->SetDataSet(dataSet.get());
}

int TestTable::CurrentId() const { return dataSet->FieldByName(QStringLiteral("id")).AsInteger(); }

ReportedErrors::ReportedErrors()
{
    // Records only the innermost message of each reported exception; the destructor restores an
    // empty handler.
    widgets::setErrorHandler([this](const std::exception_ptr &error) { messages << innermostMessage(error); });
}

ReportedErrors::~ReportedErrors() { widgets::setErrorHandler({}); }

QueryTable::QueryTable(std::initializer_list<int> ids) : query(&connection)
{
    testdb::createAndConnect(connection, dir.filePath(QStringLiteral("test.mdb")),
        {QStringLiteral("CREATE TABLE t (id COUNTER PRIMARY KEY, string1 TEXT(255))")});
    for (int id : ids)
        Insert(id);
    query.SQL().Add(QStringLiteral("SELECT * FROM t ORDER BY id"));
    source.SetDataSet(&query);
    query.Open();
}

void QueryTable::Insert(int id)
{
    // The id is given explicitly even though the column is a counter, so tests choose where the
    // row sorts.
    connection.Execute(QStringLiteral("INSERT INTO t (id, string1) VALUES (%1, \"L%1\")").arg(id));
}

void QueryTable::DeleteFromStore(const QString &where)
{
    connection.Execute(QStringLiteral("DELETE FROM t WHERE ") + where);
}
