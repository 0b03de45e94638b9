#pragma once

#include <QString>
#include <QVariant>

class ReportDataSet;

// Evaluates the expressions of a template against the report's data set. The kit
// knows one kind of expression: a field reference, dataset."Field", written bare or
// in angle brackets (<dataset."Field">). A reference to another data set, to a
// field the data set does not have, or anything else yields empty text: a template
// with a mistake still prints, and the gap shows where.
class ExpressionEvaluator
{
public:
    explicit ExpressionEvaluator(const ReportDataSet *dataSet) : m_dataSet(dataSet) { }

    QString evaluate(const QString &expression) const;
    // Value of a field bound directly (DataSetName and DataField of an object).
    QString fieldText(const QString &dataSetName, const QString &field) const;

private:
    const ReportDataSet *m_dataSet;
};

// Text of a field value: dates as dd.MM.yyyy (time of day not shown), numbers
// without thousands separators and with the Polish decimal comma, empty for null.
QString formatFieldValue(const QVariant &value);

// Splits `dataset."Field"` (angle brackets and blanks allowed around it); false when
// the text is no field reference.
bool parseFieldReference(const QString &expression, QString *dataSet, QString *field);
