#pragma once

#include "db/dataset.h"

// An in-memory table: fields defined before CreateDataSet, rows appended, posted,
// browsed and deleted in memory only.
class TClientDataSet : public TDataSet
{
public:
    TClientDataSet();
    ~TClientDataSet() override;

    // Required fields refuse a post while empty. size: maximum characters of text.
    void AddFieldDef(const QString &name, TFieldType type, int size = 0, bool required = false);
    // Opens the table empty with the defined fields.
    void CreateDataSet();

protected:
    void InternalOpen(std::vector<FieldDef> &fields, RowWriter &rows) override;
    void InternalPost(Row &row, const Row *original, bool inserted) override;
    void InternalDelete(const Row &row) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
