/*
 * Tests the text side of the library: the growing string builder, character escaping, the
 * fifteen-digit number formatter, compact and indented output, UTF-16/UTF-8 conversion, and
 * writing to files and streams. Each test builds values through the public API or the parser,
 * renders them, and compares the result with literal expected text. The number tests also run many
 * pseudo-random values against std::to_string or snprintf. The locale test changes the
 * process-wide locale and LOCPATH, and sets them back only when it reaches its last lines.
 */
#include "Json.h"
#include "JsonTestUtil.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

using namespace VuzEroz;

namespace {

// Widens each byte to one UTF-16 unit, so it is correct only for ASCII text; it turns expected
// ASCII strings into char16_t strings for comparison.
std::u16string U16(const std::string &Ascii) { return std::u16string(Ascii.begin(), Ascii.end()); }

// The buffer is sized from file_size before the read, so the whole file comes back as raw bytes;
// binary mode keeps line ends untouched.
std::string ReadAll(const std::filesystem::path &File) {
  std::ifstream Stream(File, std::ios::binary);
  std::string Bytes(static_cast<std::size_t>(std::filesystem::file_size(File)), '\0');
  Stream.read(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
  return Bytes;
}

// Gives each test its own directory under /tmp; the destructor removes the directory and
// everything in it, so files never leak between tests.
class TTempDir {
public:
  TTempDir() {
    // mkdtemp rewrites the trailing XXXXXX in place, so the template has to be a writable array,
    // not a string literal.
    char Template[] = "/tmp/json-test-XXXXXX";
    FPath = ::mkdtemp(Template);
  }
  ~TTempDir() { std::filesystem::remove_all(FPath); }
  // Joins a file name onto the directory, so tests can write Dir / "name".
  std::filesystem::path operator/(const char *Name) const { return FPath / Name; }
  const std::filesystem::path &Path() const { return FPath; }

private:
  std::filesystem::path FPath;
};

} // namespace

// The asserted capacities fit doubling the capacity, then doubling the needed length if that is
// still too small: 0 needs 1, giving 2; 4 doubles to 8, short of 14, giving 28; 10 doubles to 20,
// which holds 11.
TEST(JsonStringBuilder, GrowsByItsRule) {
  TStringBuilder Empty(0);
  EXPECT_EQ(Empty.GetText(), u"");
  Empty.Append(u'x');
  EXPECT_EQ(Empty.GetCapacity(), 2);

  TStringBuilder Four(4);
  Four.Append(u"abcd");
  EXPECT_EQ(Four.GetCapacity(), 4);
  Four.Append(u"0123456789");
  EXPECT_EQ(Four.GetCapacity(), 28);
  EXPECT_EQ(Four.GetText(), u"abcd0123456789");

  TStringBuilder Ten(10);
  Ten.Append(u"123456789");
  Ten.Append(u"ab");
  EXPECT_EQ(Ten.GetCapacity(), 20);
  // An empty append needs no room, so the capacity stays at 20.
  Ten.Append(u"");
  EXPECT_EQ(Ten.GetCapacity(), 20);

  TStringBuilder Cut(8);
  Cut.Append(u"12345");
  // Clear drops the text but keeps the capacity for reuse.
  Cut.Clear();
  EXPECT_EQ(Cut.GetText(), u"");
  EXPECT_EQ(Cut.GetCapacity(), 8);
  Cut.Append(u"12345");
  // A capacity below the length cuts the text, so "12345" becomes "123".
  Cut.SetCapacity(3);
  EXPECT_EQ(Cut.GetText(), u"123");
  // A negative capacity throws and leaves the text as it was.
  EXPECT_THROW(Cut.SetCapacity(-1), EJsonError);
  EXPECT_EQ(Cut.GetText(), u"123");
}

TEST(JsonEscaping, EscapesQuotesBackslashesAndControlCharacters) {
  EXPECT_EQ(EscapeJsonChar(u'"'), u"\\\"");
  EXPECT_EQ(EscapeJsonChar(u'\\'), u"\\\\");
  EXPECT_EQ(EscapeJsonChar(u'\b'), u"\\b");
  EXPECT_EQ(EscapeJsonChar(u'\f'), u"\\f");
  EXPECT_EQ(EscapeJsonChar(u'\n'), u"\\n");
  EXPECT_EQ(EscapeJsonChar(u'\r'), u"\\r");
  EXPECT_EQ(EscapeJsonChar(u'\t'), u"\\t");
  EXPECT_EQ(EscapeJsonChar(31), u"\\u001F");
  EXPECT_EQ(EscapeJsonChar(0), u"\\u0000");
  EXPECT_EQ(EscapeJsonChar(u'/'), u"/");
  EXPECT_EQ(EscapeJsonChar(127), std::u16string(1, 127));
  EXPECT_EQ(EscapeJsonChar(u'ł'), u"ł");
  // In a whole string the slash stays as it is, while tab, quote, backslash and unit 1 are escaped
  // inside the surrounding quotes.
  auto Value = TJsonString::Create(std::u16string(u"\t\"\\/") + char16_t{1});
  EXPECT_EQ(Value->ToString(), u"\"\\t\\\"\\\\/\\u0001\"");
  TStringBuilder Builder(0);
  // Zero and negative counts append nothing.
  AppendRepeatedChar(Builder, u'x', 0);
  AppendRepeatedChar(Builder, u'x', -3);
  EXPECT_EQ(Builder.GetText(), u"");
  AppendRepeatedChar(Builder, u'x', 3);
  EXPECT_EQ(Builder.GetText(), u"xxx");
}

// The table shows plain notation for decimal exponents -4 to 14 and E notation outside them:
// 0.0001 against 1E-5, and 100000000000000 against 1E15. The exponent has no plus sign or leading
// zeros, trailing zeros are dropped, and -0 prints as 0. 999999999999999.9 rounds up to a
// sixteenth digit and so becomes 1E15.
TEST(JsonFloatToStr, FollowsTheGeneralFormatAtFifteenDigits) {
  const std::pair<double, const char *> Cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {-2.5, "-2.5"},
      {100, "100"},
      {0.1, "0.1"},
      {0.0001, "0.0001"},
      {0.00001, "1E-5"},
      {1.0 / 3, "0.333333333333333"},
      {-2.0 / 3, "-0.666666666666667"},
      {123456789012345, "123456789012345"},
      {1e15, "1E15"},
      {1234567890123456, "1.23456789012346E15"},
      {2.5e-10, "2.5E-10"},
      {0.30000000000000004, "0.3"},
      {1e100, "1E100"},
      {-1.5e-300, "-1.5E-300"},
      {5e-324, "4.94065645841247E-324"},
      {std::numeric_limits<double>::max(), "1.79769313486232E308"},
      {999999999999999.9, "1E15"},
      // Exact ties at the sixteenth digit round half up.
      {100000000000000.5, "100000000000001"},
      {-8348464801623265.0, "-8.34846480162327E15"},
      {0.5, "0.5"},
      {12345678901234.25, "12345678901234.3"},
      {-12345678901234.25, "-12345678901234.3"},
      {999999999999999.5, "1E15"},
      {65.613616999999977, "65.613617"},
      {-7, "-7"},
      {1e14, "100000000000000"},
      {999999999999999, "999999999999999"},
      {-999999999999999, "-999999999999999"},
      {4503599627370496.0, "4.5035996273705E15"},
      {1e-3, "0.001"},
      {123.456, "123.456"},
      {std::nan(""), "NAN"},
      {HUGE_VAL, "INF"},
      {-HUGE_VAL, "-INF"},
  };
  // The expected text is streamed into the failure message to name the failing case.
  for (const auto &[Value, Text] : Cases)
    EXPECT_EQ(JsonFloatToStr(Value), U16(Text)) << Text;
}

// Any integer below 10^15 is exact in a double and fits in fifteen significant digits, so the
// output must match std::to_string with no rounding.
TEST(JsonFloatToStr, WritesWholeNumbersAsTheyAre) {
  std::uint64_t Seed = 3;
  for (int Round = 0; Round < 100000; ++Round) {
    // A 64-bit linear congruential step with a fixed seed, so every run checks the same values.
    Seed = Seed * 6364136223846793005ULL + 1442695040888963407ULL;
    // Modulo 10^15 keeps at most fifteen digits. The shift by 0 to 49 bits spreads sizes down to
    // tiny values, and 10^15 is below 2^50, so round 49 yields only 0 or 1. Odd rounds are
    // negated.
    const std::int64_t Whole =
        static_cast<std::int64_t>(Seed % 1000000000000000ULL >> (Round % 50)) *
        (Round % 2 == 0 ? 1 : -1);
    const std::string Text = std::to_string(Whole);
    EXPECT_EQ(JsonFloatToStr(static_cast<double>(Whole)), U16(Text));
  }
}

TEST(JsonFloatToStr, IgnoresADecimalCommaOfTheLocale) {
  // A Polish locale built for this test alone: its decimal separator is a comma.
  TTempDir Dir;
  // localedef compiles the locale into the temporary directory with its output silenced. A nonzero
  // status stops the test through the ASSERT.
  const std::string Command =
      "localedef -i pl_PL -f UTF-8 " + (Dir / "pl_PL.UTF-8").string() + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(Command.c_str()), 0) << "localedef is needed for this test";
  ::setenv("LOCPATH", Dir.Path().c_str(), 1);
  // setlocale finds the compiled locale through LOCPATH, which was set just above.
  ASSERT_NE(std::setlocale(LC_ALL, "pl_PL.UTF-8"), nullptr);
  // These checks prove the comma is active for the C library, so a formatter that leaned on printf
  // or the locale would fail below.
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  char Probe[16];
  std::snprintf(Probe, sizeof Probe, "%.1f", 2.5);
  ASSERT_STREQ(Probe, "2,5");

  // Number values, the parser and the stream writer must all still write a point.
  EXPECT_EQ(TJsonNumber::Create(2.5)->ToString(), u"2.5");
  TJsonParser Parser;
  EXPECT_EQ(Parser.Parse(u"[2.5,1e-7]")->ToString(), u"[2.5,1E-7]");
  TMemoryStream Stream;
  TJsonWriter Writer(Stream, false, false, 0, true);
  Writer.Write(0.25);
  EXPECT_EQ(Stream.Bytes(), "0.25");
  // Writing must not have changed the global locale.
  EXPECT_STREQ(std::localeconv()->decimal_point, ",");

  // Sets the C locale back, so later tests in the same process see a point.
  std::setlocale(LC_ALL, "C");
  ::unsetenv("LOCPATH");
}

// Pretty output puts CRLF between lines and a space after each colon, and indents each level by
// Step units of spaces or tabs. Empty containers still break a line, as in {\r\n}.
TEST(JsonTextForms, WritesCompactAndIndentedText) {
  TJsonParser Parser;
  const TJsonPtr Value = Parser.Parse(u"{\"a\":[1,{}],\"b\":\"x\"}");
  EXPECT_EQ(Value->ToString(), u"{\"a\":[1,{}],\"b\":\"x\"}");
  EXPECT_EQ(Value->ToString(true, false, 2),
            u"{\r\n  \"a\": [\r\n    1,\r\n    {\r\n    }\r\n  ],\r\n  \"b\": \"x\"\r\n}");
  EXPECT_EQ(Value->ToString(true, true, 1),
            u"{\r\n\t\"a\": [\r\n\t\t1,\r\n\t\t{\r\n\t\t}\r\n\t],\r\n\t\"b\": \"x\"\r\n}");
  EXPECT_EQ(Value->ToString(true, true, 2).substr(0, 7), u"{\r\n\t\t\"a");
  EXPECT_EQ(Value->ToString(true, false, 0),
            u"{\r\n\"a\": [\r\n1,\r\n{\r\n}\r\n],\r\n\"b\": \"x\"\r\n}");
  // A literal has no nesting, so pretty output is the bare word.
  EXPECT_EQ(JsonNull->ToString(true, false, 2), u"null");
  EXPECT_EQ(TJsonArray::Create()->ToString(), u"[]");
  EXPECT_EQ(TJsonArray::Create()->ToString(true, false, 2), u"[\r\n]");
  EXPECT_EQ(TJsonObject::Create()->ToString(true, false, 2), u"{\r\n}");
  // Huge steps never overflow the indentation arithmetic.
  EXPECT_THROW(
      Parser.Parse(u"[[[1]]]")->ToString(true, false, std::numeric_limits<std::int32_t>::max()),
      EJsonError);
  // A negative step writes no indentation, the same as step 0.
  EXPECT_EQ(Parser.Parse(u"[[1]]")->ToString(true, false, std::numeric_limits<std::int32_t>::min()),
            u"[\r\n[\r\n1\r\n]\r\n]");
  // NaN is written as NAN, as JsonFloatToStr does.
  auto Number = TJsonNumber::Create(std::nan(""));
  EXPECT_EQ(Number->ToString(), u"NAN");
}

// ToUtf8 writes the bytes directly; they must be those of ToString converted as a whole.
TEST(JsonUtf8, TreeBytesAreTheConvertedText) {
  // Lone high and low surrogates are put into names and values, so the direct UTF-8 path must
  // treat them as converting the whole text does.
  const std::u16string Lone(1, 0xD800);
  const std::u16string Low(1, 0xDC00);
  auto Root = TJsonObject::Create();
  Root->SetString(u"ł" + Lone, u"a\"\\/\b\f\n\r\t\x01\x1F\x7F" + Low + Lone + u"\U0001F600z");
  TJsonArray *Array = Root->SetArray(u"\U0001F600" + Low, 3);
  Array->SetNumber(0, -1.5e-7);
  Array->SetString(1, Lone + Lone + u"ó" + Low);
  Array->SetObject(2)->SetArray(u"", 0);
  Root->SetFalse(u"");
  // All four layout choices are checked with a step of 3.
  for (const bool Pretty : {false, true})
    for (const bool Tabs : {false, true})
      EXPECT_EQ(Root->ToUtf8(Pretty, Tabs, 3), Utf16ToUtf8(Root->ToString(Pretty, Tabs, 3)));
  // Every kind of character at every place of runs longer than one block of eight.
  const std::u16string Specials[] = {u"\"",   u"\\", u"\x1F", u"\x7F",
                                     u"\x80", u"ł",  Lone,    u"\U0001F600"};
  // Each special unit is put at every place 0 to 20 of a run of twenty letters, so it lands at the
  // start, middle and end of a block and after the last full block.
  for (const std::u16string &Special : Specials)
    for (std::size_t Place = 0; Place <= 20; ++Place) {
      std::u16string Text(20, u'a');
      Text.insert(Place, Special);
      // The reference is built one unit at a time with EscapeJsonChar, so it does not rely on any
      // block-wise path.
      std::u16string Expected = u"\"";
      for (const char16_t Unit : Text)
        Expected += EscapeJsonChar(Unit);
      Expected += u"\"";
      const auto Value = TJsonString::Create(Text);
      EXPECT_EQ(Value->ToString(), Expected);
      EXPECT_EQ(Value->ToUtf8(), Utf16ToUtf8(Expected));
    }
  // Huge steps fail as the UTF-16 text does, before anything huge is written.
  TJsonParser Parser;
  // A step of int32 max throws here too, rather than writing a huge indentation.
  EXPECT_THROW(
      Parser.Parse(u"[[[1]]]")->ToUtf8(true, false, std::numeric_limits<std::int32_t>::max()),
      EJsonError);
}

// Conversions put U+FFFD in place of what cannot be converted and go on with the rest.
TEST(JsonUtf8, ConvertsWholeTextsWithPairsAndReplacements) {
  auto Value = TJsonString::Create(u"ł\U0001F600");
  EXPECT_EQ(Value->ToUtf8(), "\"\xC5\x82\xF0\x9F\x98\x80\"");
  // A high surrogate not followed by a low one becomes one replacement, and the following 'a' is
  // kept.
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, 0xD800) + u"a"), "\xEF\xBF\xBD"
                                                           "a");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, 0xDC00)), "\xEF\xBF\xBD");
  // Two high surrogates in a row give two replacements, one each.
  EXPECT_EQ(Utf16ToUtf8(std::u16string(2, 0xD83D)), "\xEF\xBF\xBD\xEF\xBF\xBD");
  // A non-ASCII unit after sixteen ASCII units still converts.
  EXPECT_EQ(Utf16ToUtf8(u"0123456789abcdefł"), "0123456789abcdef\xC5\x82");

  EXPECT_EQ(Utf8ToUtf16("\xC5\x82\xF0\x9F\x98\x80"), u"ł\U0001F600");
  // Decoding never fails: each malformed input gives replacements, the bytes after them are kept,
  // and a zero byte passes through as a zero unit.
  const std::pair<std::string, std::u16string> Lenient[] = {
      {"\xC5", u"\uFFFD"},
      {"\xC5x", u"\uFFFDx"},
      {"\xE2\x82", u"\uFFFD"},
      {"\xC0\xAF", u"\uFFFD\uFFFD"},
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xFF\"", u"\uFFFD\""},
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const auto &[Bytes, Text] : Lenient)
    EXPECT_EQ(Utf8ToUtf16(Bytes), Text);
}

TEST(JsonFiles, Utf8FileReplacesTheOldFileWithoutByteOrderMark) {
  TTempDir Dir;
  const auto File = Dir / "out.json";
  // A longer file is written first, so leftover bytes would show if the new file did not replace
  // it.
  WriteFileBytes(File, std::string(100, 'x'));
  TJsonParser Parser;
  Parser.Parse(u"{\"ł\":[true]}")->ToUtf8File(File);
  EXPECT_EQ(ReadAll(File), "{\"\xC5\x82\":[true]}");
  // Empty bytes leave a file of zero length.
  WriteFileBytes(File, "");
  EXPECT_EQ(std::filesystem::file_size(File), 0u);
  try {
    // The parent directory does not exist, so creating the file fails with EFCreateError. Its
    // message carries the path and the system error text.
    JsonNull->ToUtf8File(Dir / "missing" / "x.json");
    FAIL() << "no error";
  } catch (const EFCreateError &Error) {
    EXPECT_NE(std::string(Error.what()).find((Dir / "missing" / "x.json").string()),
              std::string::npos);
    EXPECT_NE(std::string(Error.what()).find("No such file"), std::string::npos);
  }
}

// The flag chooses UTF-8 when true and low-byte-first UTF-16 when false: "A" becomes 'A' then 0,
// and the unit 0x0142 becomes 0x42 then 0x01.
TEST(JsonStreams, WriteUtf8OrLowByteFirstUtf16) {
  TMemoryStream Stream;
  // Empty text writes nothing in either form.
  WriteStreamText(Stream, u"", true);
  WriteStreamText(Stream, u"", false);
  EXPECT_EQ(Stream.GetSize(), 0);
  WriteStreamText(Stream, u"A", false);
  EXPECT_EQ(Stream.Bytes(), std::string("A\0", 2));
  TMemoryStream Colon;
  WriteStreamChar(Colon, u':', true);
  WriteStreamChar(Colon, u'ł', true);
  WriteStreamChar(Colon, u'ł', false);
  EXPECT_EQ(Colon.Bytes(), "\x3A\xC5\x82\x42\x01");
  TMemoryStream Json;
  // The outer quotes are added, the inner quote is escaped, and the surrogate pair goes out as one
  // four-byte sequence.
  WriteJsonString(Json, u"\"\U0001F600", true);
  EXPECT_EQ(Json.Bytes(), "\"\\\"\xF0\x9F\x98\x80\"");
  TMemoryStream Repeated;
  // A negative count writes nothing.
  WriteRepeatedChar(Repeated, u' ', -1, true);
  WriteRepeatedChar(Repeated, u' ', 2, false);
  EXPECT_EQ(Repeated.Bytes(), std::string(" \0 \0", 4));
}

TEST(JsonFloatToStr, AgreesWithExactDecimalConversionOnRandomDoubles) {
  // glibc prints the exact decimal value correctly rounded; exact ties at the
  // sixteenth digit, which it rounds to even, are left to the table above.
  std::uint64_t Seed = 99;
  int Checked = 0;
  for (int Round = 0; Round < 200000; ++Round) {
    Seed = Seed * 6364136223846793005ULL + 1442695040888963407ULL;
    std::uint64_t Bits = Seed;
    // Keeps the sign and fraction bits and sets the biased exponent to 1000 to 1059, which is
    // 2^-23 to 2^36, roughly 1e-7 to 1e11.
    if (Round % 2 == 0) // keep half of them in the everyday range
      Bits = (Bits & 0x800FFFFFFFFFFFFFULL) | (static_cast<std::uint64_t>(1000 + Round % 60) << 52);
    double Value;
    std::memcpy(&Value, &Bits, sizeof Value);
    // Infinity, NaN and zero are covered by the table; zero has no leading digit to compare.
    if (!std::isfinite(Value) || Value == 0)
      continue;
    char Long[64];
    // In %.40e form Long[0] is the first digit and Long[16] the sixteenth. A 5 there followed by
    // 25 zeros marks an exact tie.
    std::snprintf(Long, sizeof Long, "%.40e", std::fabs(Value));
    if (Long[16] == '5' &&
        std::string(Long + 17, Long + 42).find_first_not_of('0') == std::string::npos)
      continue; // an exact tie, rounded half up here and to even by glibc
    char Reference[64];
    // %.14e gives fifteen significant digits, one before the point and fourteen after.
    std::snprintf(Reference, sizeof Reference, "%.14e", Value);
    // Reference digits and exponent, trailing zeros dropped.
    std::string Digits;
    // Skips a leading minus sign.
    const char *Cursor = Reference + (Reference[0] == '-');
    for (; *Cursor != 'e'; ++Cursor)
      if (*Cursor != '.')
        Digits += *Cursor;
    // atoi reads the signed exponent after 'e', so "e-05" gives -5.
    const int Exponent = std::atoi(Cursor + 1);
    // Trailing zeros are dropped, as the formatter drops them, but one digit is always kept.
    while (Digits.size() > 1 && Digits.back() == '0')
      Digits.pop_back();
    // Read the digits and exponent back out of our text.
    const std::u16string Own = JsonFloatToStr(Value);
    const std::string Text(Own.begin(), Own.end());
    std::string OwnDigits;
    int OwnExponent = 0;
    // The mantissa is the text without its sign and any E part. For "-2.5E-10", Mark is 4 and the
    // start is 1, so the length is 3 and the mantissa is "2.5".
    const std::size_t Mark = Text.find('E');
    const std::string Mantissa =
        Text.substr(Text[0] == '-' ? 1 : 0,
                    Mark == std::string::npos ? std::string::npos : Mark - (Text[0] == '-'));
    const std::size_t Point = Mantissa.find('.');
    const std::string Whole = Mantissa.substr(0, Point);
    const std::string Fraction = Point == std::string::npos ? "" : Mantissa.substr(Point + 1);
    std::string All = Whole + Fraction;
    const std::size_t First = All.find_first_not_of('0');
    // In plain notation the exponent is the digits before the point, minus 1, minus the leading
    // zeros: "0.001" gives 1-1-3 = -3, and "123.456" gives 3-1-0 = 2.
    OwnExponent = static_cast<int>(Whole.size()) - 1 - static_cast<int>(First);
    OwnDigits = All.substr(First);
    while (OwnDigits.size() > 1 && OwnDigits.back() == '0')
      OwnDigits.pop_back();
    // In E notation the written exponent replaces the one worked out above.
    if (Mark != std::string::npos)
      OwnExponent = std::atoi(Text.c_str() + Mark + 1);
    ASSERT_EQ(OwnDigits, Digits) << Text << " vs " << Reference;
    ASSERT_EQ(OwnExponent, Exponent) << Text << " vs " << Reference;
    ASSERT_EQ(Text[0] == '-', Value < 0) << Text;
    ++Checked;
  }
  // Skipped rounds must stay few, so at least 190000 of the 200000 values are truly compared.
  EXPECT_GT(Checked, 190000);
}
