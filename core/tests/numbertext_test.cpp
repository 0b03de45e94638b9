/*
 * Checks Polish number text: decimal comma, no grouping, and exponent form once 15 significant
 * digits are not enough.
 */
#include "core/numbertext.h"

#include <gtest/gtest.h>

TEST(PolishNumberText, DecimalCommaNoGroupingFifteenDigits)
{
    const struct
    {
        double value;
        const char *text;
    } cases[] = {
        {1234567.5, "1234567,5"},
        {0.1, "0,1"},
        {-2.25, "-2,25"},
        {0.1 + 0.2, "0,3"},
        {1e20, "1E+20"},
        {123456789012345678.0, "1,23456789012346E+17"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(polishNumberText(c.value), QString::fromLatin1(c.text)) << c.text;
}
