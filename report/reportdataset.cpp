/*
 * Wraps an optional record cursor. Navigation does nothing and Eof is true when no cursor is
 * bound. value maps an alias to its field and reads the current record, or returns an invalid
 * value when that is not possible.
 */
#include "report/reportdataset.h"

void ReportDataSet::First()
{
    if (DataSet)
        DataSet->First();
}

bool ReportDataSet::Eof() const { return !DataSet || DataSet->Eof(); }

void ReportDataSet::Next()
{
    if (DataSet)
        DataSet->Next();
}

QString ReportDataSet::fieldFor(const QString &aliasOrField) const
{
    // The first alias that matches wins.
    for (const FieldAlias &alias : FieldAliases)
        if (alias.Alias.compare(aliasOrField, Qt::CaseInsensitive) == 0)
            return alias.Field;
    return aliasOrField;
}

QVariant ReportDataSet::value(const QString &aliasOrField) const
{
    if (!DataSet || DataSet->Eof())
        return {};
    const QString field = fieldFor(aliasOrField);
    if (!DataSet->HasField(field))
        return {};
    return DataSet->FieldValue(field);
}
