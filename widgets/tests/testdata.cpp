#include "testdata.h"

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
    source->SetDataSet(dataSet.get());
}

int TestTable::CurrentId() const { return dataSet->FieldByName(QStringLiteral("id")).AsInteger(); }

ReportedErrors::ReportedErrors()
{
    widgets::setErrorHandler([this](const std::exception_ptr &error) { messages << innermostMessage(error); });
}

ReportedErrors::~ReportedErrors() { widgets::setErrorHandler({}); }

void MemoryTable::InternalOpen(std::vector<FieldDef> &fields, std::vector<Row> &rows)
{
    fields.push_back({QStringLiteral("id"), TFieldType::ftInteger, 0});
    fields.push_back({QStringLiteral("string1"), TFieldType::ftString, 255});
    for (const Record &record : store) {
        Row row;
        row.values = {QVariant(static_cast<qint64>(record.id)), QVariant(record.text)};
        rows.push_back(std::move(row));
    }
}

void MemoryTable::InternalPost(Row &row, const Row *original, bool inserted)
{
    const int id = static_cast<int>(row.values.at(0).toLongLong());
    const QString text = row.values.at(1).toString();
    if (inserted) {
        store.push_back({id, text});
        return;
    }
    const int oldId = static_cast<int>(original->values.at(0).toLongLong());
    for (Record &record : store)
        if (record.id == oldId)
            record = {id, text};
}

void MemoryTable::InternalDelete(const Row &row)
{
    const int id = static_cast<int>(row.values.at(0).toLongLong());
    std::erase_if(store, [id](const Record &r) { return r.id == id; });
}
