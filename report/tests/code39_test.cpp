#include "report/code39.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Bars and gaps as modules, 1 for a bar module.
std::string modules(const std::vector<int> &runs)
{
    std::string out;
    bool bar = true;
    for (int run : runs) {
        out += std::string(static_cast<std::size_t>(run), bar ? '1' : '0');
        bar = !bar;
    }
    return out;
}

TEST(Code39, ShortValueMatchesTheCode39Table)
{
    // Code 39 at a wide-to-narrow ratio of 2: * A 1 *, each character nine elements
    // (three wide), narrow gaps between characters.
    const std::string star = "100101101101";
    const std::string a = "110101001011";
    const std::string one = "110100101011";
    EXPECT_EQ(modules(code39::moduleRuns(QStringLiteral("A1"), false)), star + "0" + a + "0" + one + "0" + star);
}

TEST(Code39, EveryRunIsNarrowOrWide)
{
    const std::vector<int> runs = code39::moduleRuns(QStringLiteral("BUD. A-12 $/+%"), false);
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.size() % 2, 1u); // starts and ends with a bar
    for (int run : runs)
        EXPECT_TRUE(run == 1 || run == 2);
    // 16 characters with start and stop, 13 modules each with the gap, no gap after the last.
    EXPECT_EQ(modules(runs).size(), 16u * 13 - 1);
}

TEST(Code39, CheckSumAddsOneCharacter)
{
    const auto plain = modules(code39::moduleRuns(QStringLiteral("A1"), false));
    const auto checked = modules(code39::moduleRuns(QStringLiteral("A1"), true));
    EXPECT_EQ(checked.size(), plain.size() + 13);
}

TEST(Code39, NothingToEncodeDrawsNoBars)
{
    EXPECT_TRUE(code39::moduleRuns(QString(), false).empty());
    // Longer than zint takes: no bars rather than a cut-off symbol.
    EXPECT_TRUE(code39::moduleRuns(QString(200, u'A'), false).empty());
}

struct Transliteration
{
    const char16_t *value;
    const char16_t *encodable;
};

TEST(Code39, TextIsUpperCaseWithoutPolishMarksAndForeignCharacters)
{
    const Transliteration cases[] = {
        {u"ąćęłńóśźż", u"ACELNOSZZ"},
        {u"ĄĆĘŁŃÓŚŹŻ", u"ACELNOSZZ"},
        {u"ul. Łąkowa 7, klatka B", u"UL. LAKOWA 7 KLATKA B"},
        {u"Pom. 0.12 (piwnica)*", u"POM. 0.12 PIWNICA"},
        {u"a-b $/+% _#", u"A-B $/+% "},
        {u"Café Zürich", u"CAFE ZURICH"},
        {u"żółć", u"ZOLC"},
        {u"", u""},
        {u"ẞ€", u""},
    };
    for (const Transliteration &c : cases)
        EXPECT_EQ(code39::encodableText(QString::fromUtf16(c.value)), QString::fromUtf16(c.encodable))
            << QString::fromUtf16(c.value).toStdString();
}

} // namespace
