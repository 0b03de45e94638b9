/*
 * Turns a field-reference expression into the formatted text of one field of the evaluator's data
 * set. parseFieldReference strips optional angle brackets and reads a name, a dot and a bare or
 * double-quoted field name, with no trailing text allowed. evaluate hands the two parts to
 * fieldText, which checks the data-set name and formats the value with formatFieldValue.
 */
#include "report/expression.h"

#include "core/numbertext.h"
#include "report/reportdataset.h"

#include <QDateTime>

namespace {

bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

} // namespace

bool parseFieldReference(const QString &expression, QString *dataSet, QString *field)
{
    QString text = expression.trimmed();
    if (text.startsWith(u'<') && text.endsWith(u'>'))
        text = text.mid(1, text.size() - 2).trimmed();
    qsizetype i = 0;
    while (i < text.size() && isNameChar(text.at(i)))
        ++i;
    if (i == 0)
        return false;
    const QString set = text.left(i);
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    // Blanks may surround the dot, so `set . Field` parses like `set.Field`; text with no dot
    // after the name is no reference.
    if (i >= text.size() || text.at(i) != u'.')
        return false;
    ++i;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    QString name;
    // A quoted name may hold any character but a double quote, and no escape is read: in `a."x"y`
    // the name is x and the trailing y makes the parse fail.
    if (i < text.size() && text.at(i) == u'"') {
        const qsizetype close = text.indexOf(u'"', i + 1);
        if (close < 0)
            return false;
        name = text.mid(i + 1, close - i - 1);
        i = close + 1;
    } else {
        const qsizetype start = i;
        while (i < text.size() && isNameChar(text.at(i)))
            ++i;
        name = text.mid(start, i - start);
    }
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    // An empty quoted name such as `a.""` is rejected here, and so is any text left after the
    // name.
    if (i != text.size() || name.isEmpty())
        return false;
    *dataSet = set;
    *field = name;
    return true;
}

QString formatFieldValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // Only the date part is printed, so 1 March 2024 12:00 gives 01.03.2024; an invalid
        // date-time gives empty text.
        return dt.isValid() ? dt.date().toString(QStringLiteral("dd.MM.yyyy")) : QString();
    }
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return polishNumberText(value.toDouble());
    default:
        return value.toString();
    }
}

QString ExpressionEvaluator::fieldText(const QString &dataSetName, const QString &field) const
{
    // With no data set, or with a name that differs in more than letter case, the result is empty
    // text rather than an error.
    if (!m_dataSet || dataSetName.compare(m_dataSet->UserName, Qt::CaseInsensitive) != 0)
        return {};
    return formatFieldValue(m_dataSet->value(field));
}

QString ExpressionEvaluator::evaluate(const QString &expression) const
{
    QString set;
    QString field;
    if (!parseFieldReference(expression, &set, &field))
        return {};
    return fieldText(set, field);
}
