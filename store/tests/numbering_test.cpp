/*
 * Tests two numbering helpers against tables of cases. IncrementNumberText replaces the first run
 * of ASCII digits in a label by that run's value plus a step, and can report the new value through
 * an optional pointer. LabelSortKey joins a date's year with the same run into a 64-bit key: the
 * year times one million, plus the number. Both read a digit run too large for 32 bits as -1 and
 * do not carry on with it.
 */
#include "store/numbering.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// One row of the table: the input text, the step, the expected text, whether the value pointer
// should be written, and the value it should then hold.
struct NumberCase
{
    const char *text;
    qint32 delta;
    const char *result;
    bool written;
    qint32 value;
};

class IncrementNumberTextTest : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P(IncrementNumberTextTest, Table)
{
    const NumberCase &c = GetParam();
    // No case expects 123456, so an unchanged value shows that nothing was written, as for "ABC".
    qint32 value = 123456;
    EXPECT_EQ(IncrementNumberText(AnsiString(c.text), c.delta, &value), AnsiString(c.result));
    EXPECT_EQ(value, c.written ? c.value : 123456);
    // Without a place the text is the same.
    EXPECT_EQ(IncrementNumberText(AnsiString(c.text), c.delta), AnsiString(c.result));
}

// Traced cases. "0099" plus 1 parses as 99 and prints as "100", which drops the leading zeros.
// "-5" gives "-6" because the dash stays outside the digit run. "99999999999" reads as -1 and the
// step is not added to it. "x2147483647y" plus 1 overflows in the sum and also becomes -1. Only
// the first run changes, so "2023/15" becomes "2024/15".
INSTANTIATE_TEST_SUITE_P(Numbers, IncrementNumberTextTest,
    ::testing::Values(NumberCase {"", 1, "1", true, 1}, NumberCase {"", 0, "0", true, 0},
        NumberCase {"7", 1, "8", true, 8}, NumberCase {"A-007/2023", 1, "A-8/2023", true, 8},
        NumberCase {"A-007/2023", 0, "A-7/2023", true, 7}, NumberCase {"0099", 1, "100", true, 100},
        NumberCase {"K12-34", 1, "K13-34", true, 13}, NumberCase {"2023/15", 1, "2024/15", true, 2024},
        NumberCase {"-5", 1, "-6", true, 6}, NumberCase {"ABC", 1, "ABC", false, 0},
        NumberCase {"99999999999", 1, "-1", true, -1}, NumberCase {"A99999999999/2", 1, "A-1/2", true, -1},
        // Limits of the 32-bit run.
        NumberCase {"2147483647", 0, "2147483647", true, 2147483647}, NumberCase {"2147483648", 0, "-1", true, -1},
        NumberCase {"000000000000002147483646", 1, "2147483647", true, 2147483647},
        NumberCase {"x2147483647y", 1, "x-1y", true, -1}, NumberCase {"0", -1, "-1", true, -1},
        // Only the ten ASCII digits count: UTF-8 of "²" and "٣" are no digits.
        NumberCase {"N\xc2\xb2-\xd9\xa3"
                    "5",
            1,
            "N\xc2\xb2-\xd9\xa3"
            "6",
            true, 6},
        NumberCase {"\xc5\x81\xc3\xb3"
                    "d\xc5\xba 9",
            1,
            "\xc5\x81\xc3\xb3"
            "d\xc5\xba 10",
            true, 10}));

TEST(LabelSortKey, Examples)
{
    const TDateTime may10 = dates::fromQDate(QDate(2023, 5, 10));
    // 2023 * 1000000 + 7.
    EXPECT_EQ(LabelSortKey(may10, "A-007/2023"), 2023000007);
    EXPECT_EQ(LabelSortKey(may10, ""), 2023000000);
    // Day 0.0 falls in December 1899, so the year part is 1899.
    EXPECT_EQ(LabelSortKey(0.0, "15"), 1899000015);
    // Only the first run counts: 2023 from "2023/15", giving 2023000000 + 2023.
    EXPECT_EQ(LabelSortKey(may10, "2023/15"), 2023002023);
    // A number without digits counts as 0.
    EXPECT_EQ(LabelSortKey(may10, "ABC"), 2023000000);
    // A run too long for 32 bits counts as -1.
    EXPECT_EQ(LabelSortKey(may10, "99999999999"), 2022999999);
}

TEST(LabelSortKey, BeyondThirtyTwoBitsKeepsTheOrderInsteadOfTying)
{
    const TDateTime may10 = dates::fromQDate(QDate(2023, 5, 10));
    // 2023000000 + 124483647 is exactly the 32-bit maximum. The next two keys pass it and still
    // sort in order, which needs the 64-bit result.
    EXPECT_EQ(LabelSortKey(may10, "124483647"), 2147483647);
    EXPECT_EQ(LabelSortKey(may10, "124483648"), Q_INT64_C(2147483648));
    EXPECT_EQ(LabelSortKey(may10, "124483649"), Q_INT64_C(2147483649));
    EXPECT_EQ(LabelSortKey(may10, "2147483647"), Q_INT64_C(4170483647));
    // Year 2147 with number 1 still fits 32 bits, year 2148 does not, and year 9999 gives
    // 9999000007.
    EXPECT_EQ(LabelSortKey(dates::fromQDate(QDate(2147, 12, 31)), "1"), 2147000001);
    EXPECT_EQ(LabelSortKey(dates::fromQDate(QDate(2148, 1, 1)), "1"), Q_INT64_C(2148000001));
    EXPECT_EQ(LabelSortKey(dates::fromQDate(QDate(9999, 12, 31)), "A-7"), Q_INT64_C(9999000007));
}

} // namespace
