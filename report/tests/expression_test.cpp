/*
 * Tests the report expression helpers: parsing a data set and field reference, turning field
 * values into text, evaluating references against a bound data set, and expanding bracketed
 * expressions with optional style tags. The evaluator tests bind a ReportDataSet to an in-memory
 * cursor with a single row and field aliases. Moving past that row, leaving the data set unbound
 * or passing no data set yields empty text. The expansion test supplies its own resolver, so it
 * checks only bracket matching and tag handling.
 */
#include "report/expression.h"
#include "report/reportdataset.h"
#include "report/styledtext.h"

#include "memorycursor.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// One parse expectation: the input, whether it parses, and the parts expected. The parts are
// checked only when ok is true.
struct ReferenceCase
{
    const char16_t *expression;
    bool ok;
    const char16_t *dataSet;
    const char16_t *field;
};

TEST(FieldReference, ParsesTheFormsTemplatesUse)
{
    // Quotes around the field are optional, and angle brackets and spaces around the dot are
    // accepted. Trailing text after the closing quote, an unclosed quote, a missing dot or a
    // missing set name all fail.
    const ReferenceCase cases[] = {
        {u"plombinki.\"Numer\"", true, u"plombinki", u"Numer"},
        {u"<plombinki.\"ObiektLokalizacja\">", true, u"plombinki", u"ObiektLokalizacja"},
        {u"  plombinki . \"Data pomiarów\"  ", true, u"plombinki", u"Data pomiarów"},
        {u"plombinki.Numer", true, u"plombinki", u"Numer"},
        {u"plombinki.\"Numer", false, u"", u""},
        {u"plombinki", false, u"", u""},
        {u".\"Numer\"", false, u"", u""},
        {u"plombinki.\"Numer\" + 1", false, u"", u""},
        {u"Date", false, u"", u""},
        {u"", false, u"", u""},
    };
    for (const ReferenceCase &c : cases) {
        QString set;
        QString field;
        const QString expression = QString::fromUtf16(c.expression);
        // The input is streamed with the failure so a broken case names its expression.
        EXPECT_EQ(parseFieldReference(expression, &set, &field), c.ok) << expression.toStdString();
        if (c.ok) {
            EXPECT_EQ(set, QString::fromUtf16(c.dataSet));
            EXPECT_EQ(field, QString::fromUtf16(c.field));
        }
    }
}

TEST(FieldValueText, DatesAreShortPolishDatesAndNullIsEmpty)
{
    // The time of day is dropped, and day and month are zero-padded, as 05.01 shows.
    EXPECT_EQ(formatFieldValue(QDateTime(QDate(2024, 2, 29), QTime(13, 45))), QStringLiteral("29.02.2024"));
    EXPECT_EQ(formatFieldValue(QDateTime(QDate(2029, 1, 5), QTime(0, 0))), QStringLiteral("05.01.2029"));
    EXPECT_EQ(formatFieldValue(QVariant()), QString());
    EXPECT_EQ(formatFieldValue(QDateTime()), QString());
    EXPECT_EQ(formatFieldValue(qint64(1234567)), QStringLiteral("1234567"));
    // The decimal separator is a comma.
    EXPECT_EQ(formatFieldValue(2.5), QStringLiteral("2,5"));
    EXPECT_EQ(formatFieldValue(QStringLiteral("Łódź")), QStringLiteral("Łódź"));
}

class EvaluatorTest : public ::testing::Test
{
protected:
    // One row with three fields: a text, a date and a null value, each given an alias through
    // FieldAliases.
    EvaluatorTest()
        : cursor({{{QStringLiteral("string1"), QStringLiteral("12/2024")},
            {QStringLiteral("print_date"), QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
            {QStringLiteral("string7"), QVariant()}}})
    {
        dataSet.UserName = QStringLiteral("plombinki");
        dataSet.FieldAliases = {{QStringLiteral("string1"), QStringLiteral("Numer")},
            {QStringLiteral("print_date"), QStringLiteral("DataPomiarow")},
            {QStringLiteral("string7"), QStringLiteral("ObiektLokalizacja")}};
        dataSet.DataSet = &cursor;
        // The evaluation tests read this first row, and the test for past-the-end input later
        // steps beyond it with Next.
        dataSet.First();
    }

    MemoryCursor cursor;
    ReportDataSet dataSet;
};

TEST_F(EvaluatorTest, AliasesFieldsAndUnknownNames)
{
    const ExpressionEvaluator evaluator(&dataSet);
    EXPECT_EQ(evaluator.evaluate(QStringLiteral("plombinki.\"Numer\"")), QStringLiteral("12/2024"));
    // Set and field names match regardless of case.
    EXPECT_EQ(evaluator.evaluate(QStringLiteral("PLOMBINKI.\"numer\"")), QStringLiteral("12/2024"));
    EXPECT_EQ(evaluator.evaluate(QStringLiteral("plombinki.\"DataPomiarow\"")), QStringLiteral("01.03.2024"));
    // A field under its own name is found as well.
    EXPECT_EQ(evaluator.evaluate(QStringLiteral("plombinki.\"string1\"")), QStringLiteral("12/2024"));
    // A null field gives empty text, the same as an unknown field, an unknown set or a
    // non-reference such as Date.
    EXPECT_EQ(evaluator.evaluate(QStringLiteral("plombinki.\"ObiektLokalizacja\"")), QString());
    EXPECT_EQ(evaluator.evaluate(QStringLiteral("plombinki.\"Brak\"")), QString());
    EXPECT_EQ(evaluator.evaluate(QStringLiteral("inne.\"Numer\"")), QString());
    EXPECT_EQ(evaluator.evaluate(QStringLiteral("Date")), QString());
    EXPECT_EQ(evaluator.fieldText(QStringLiteral("plombinki"), QStringLiteral("Numer")), QStringLiteral("12/2024"));
}

TEST_F(EvaluatorTest, NothingBoundOrPastTheEndGivesEmptyText)
{
    ReportDataSet unbound;
    unbound.UserName = QStringLiteral("plombinki");
    EXPECT_EQ(ExpressionEvaluator(&unbound).evaluate(QStringLiteral("plombinki.\"Numer\"")), QString());
    EXPECT_EQ(ExpressionEvaluator(nullptr).evaluate(QStringLiteral("plombinki.\"Numer\"")), QString());
    // With a single row, Next leaves no current record, so the lookup below is expected to be
    // empty.
    dataSet.Next();
    EXPECT_EQ(ExpressionEvaluator(&dataSet).evaluate(QStringLiteral("plombinki.\"Numer\"")), QString());
}

struct HtmlCase
{
    const char16_t *source;
    bool html;
    const char16_t *text;
    // Expected spans as start and length, then the bold, italic, underline and strike flags; empty
    // when html is false.
    QList<StyledRun> runs;
};

TEST(ExpandText, ExpressionsAndStyleTags)
{
    // Only two expressions resolve; any other gives empty text, so an unmatched bracket expression
    // vanishes.
    const auto resolve = [](const QString &expression) {
        if (expression == u"plombinki.\"Numer\"")
            return QStringLiteral("7");
        if (expression == u"plombinki.\"Zly\"")
            return QStringLiteral("<B>x</B>");
        return QString();
    };
    // With html false, tags stay literal, as in the third case. With html true, they are removed
    // in either case of letters and recorded as runs. In the nested example, <b><i> gives "b" a
    // run with both bold and italic set.
    const HtmlCase cases[] = {
        {u"Plombinka nr: [plombinki.\"Numer\"]", false, u"Plombinka nr: 7", {}},
        {u"Data:    <B>[plombinki.\"Numer\"]</B>", true, u"Data:    7", {{9, 1, true, false, false, false}}},
        {u"Data: <B>[plombinki.\"Numer\"]</B>", false, u"Data: <B>7</B>", {}},
        {u"<b>a<i>b</i></B>c", true, u"abc", {{0, 1, true, false, false, false}, {1, 1, true, true, false, false}}},
        {u"<u>u</u><s>s</s>", true, u"us", {{0, 1, false, false, true, false}, {1, 1, false, false, false, true}}},
        // A value is printed as it stands, tags and all.
        {u"<B>[plombinki.\"Zly\"]</B>", true, u"<B>x</B>", {{0, 8, true, false, false, false}}},
        // Unknown tags, stray closing tags and an unclosed bracket stay text.
        {u"a <br> b </B>c [x", true, u"a <br> b c [x", {}},
        {u"[\"]\"]", false, u"", {}},
        // Brackets left open before and after a closed one, quotes in between: each
        // "[" is still matched as on its own.
        {u"['[plombinki.\"Numer\"] [a [b", false, u"['7 [a [b", {}},
        {u"[a\" [plombinki.\"Numer\"]", false, u"[a\" 7", {}},
        {u"x<B", true, u"x<B", {}},
        {u"", true, u"", {}},
    };
    for (const HtmlCase &c : cases) {
        const StyledText out = expandText(QString::fromUtf16(c.source), c.html, resolve);
        EXPECT_EQ(out.text, QString::fromUtf16(c.text)) << QString::fromUtf16(c.source).toStdString();
        EXPECT_EQ(out.runs, c.runs) << QString::fromUtf16(c.source).toStdString();
    }
}

} // namespace
