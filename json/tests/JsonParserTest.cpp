/*
 * Tests the JSON parser by feeding texts through Parse (UTF-16), ParseUtf8, ParseAnsi and the file
 * readers. Each test checks the resulting tree by its compact text, by the exact double that was
 * read, or by the EJsonError message with its row and column. Small helpers turn one parse into
 * its fault message or its number, so a table of cases can be checked in one loop. Numbers are
 * also compared with a reference that applies the digit-by-digit rule in extended precision. Texts
 * of some kilobytes take the arena path, where changed trees must still be released value by
 * value; the sanitizer build catches leaks and double frees there.
 */
#include "Json.h"
#include "JsonTestUtil.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

using namespace VuzEroz;

namespace {

// Returns the EJsonError message, or "(parsed)" when the text is accepted, so a wrongly accepted
// text shows up as a readable mismatch in EXPECT_EQ. Any other exception, such as EOverflow,
// propagates and fails the test.
std::u16string FaultOf(TJsonParser &Parser, std::u16string_view Text) {
  try {
    // The tree is dropped at once; only whether the parse throws matters here.
    Parser.Parse(Text);
  } catch (const EJsonError &Error) {
    return Error.Message();
  }
  return u"(parsed)";
}

// Same as FaultOf, but through the UTF-8 entry point. The next tests show that its positions are
// still counted in UTF-16 units.
std::u16string Utf8FaultOf(TJsonParser &Parser, std::string_view Bytes) {
  try {
    Parser.ParseUtf8(Bytes);
  } catch (const EJsonError &Error) {
    return Error.Message();
  }
  return u"(parsed)";
}

// Parses a text that must be a lone number. If the root is another kind of value, the EXPECT fails
// and NaN is returned, which equals no expected value, so the case also fails visibly at its
// caller.
double NumberOf(TJsonParser &Parser, std::u16string_view Text) {
  const TJsonPtr Value = Parser.Parse(Text);
  const auto *Number = dynamic_cast<const TJsonNumber *>(Value.get());
  EXPECT_NE(Number, nullptr);
  // NaN rather than 0, because 0 would wrongly match expected zeros such as the one for "1e-400".
  return Number != nullptr ? Number->Value() : std::nan("");
}

// One row of the fault table: a text and the exact message its parse must raise.
struct TFaultCase {
  std::u16string Text;
  std::u16string Message;
};

} // namespace

// Rows and columns start at 1, and a fault at the end of input points at the last character read:
// 1,1 for "", 1,3 for "   ". A bare word is reported up to its delimiter, so "nul-l" shows "nul"
// and "[1,]" shows nothing. A leading U+FEFF in UTF-16 text is not skipped and becomes that word.
TEST(JsonParserFaults, ReportEveryMessageWithRowAndColumn) {
  // Tabs advance to columns 1, 9, 17…: in "[1,\tx]" the tab at column 4 moves x to 9. CR, LF and
  // CRLF each count as one line break, so "\n\r\n" gives row 3. A surrogate pair takes two
  // columns, which puts the x after the emoji at 7.
  const TFaultCase Cases[] = {
      {u"", u"Error at 1, 1: No JSON value found"},
      {u"   ", u"Error at 1, 3: No JSON value found"},
      {u"[1,", u"Error at 1, 3: No JSON value found"},
      {u"{\"a\":", u"Error at 1, 5: No JSON value found"},
      {u"[1,]", u"Error at 1, 4: Incorrect value "},
      {u"[1 2]", u"Error at 1, 4: ']' expected"},
      {u"[", u"Error at 1, 1: ']' expected"},
      {u"{", u"Error at 1, 1: '}' expected"},
      {u"{\"a\" 1}", u"Error at 1, 6: ':' expected"},
      {u"{\"a\"", u"Error at 1, 4: ':' expected"},
      {u"1 2", u"Error at 1, 3: Unexpected character"},
      {u"null null", u"Error at 1, 6: Unexpected character"},
      {u"[1,2,3]x", u"Error at 1, 8: Unexpected character"},
      {u"01", u"Error at 1, 2: Unexpected character"},
      {u"-01", u"Error at 1, 3: Unexpected character"},
      {u"-", u"Error at 1, 1: Number expected"},
      {u"--1", u"Error at 1, 2: Number expected"},
      {u"-x", u"Error at 1, 2: Number expected"},
      {u"1.e5", u"Error at 1, 3: Digit expected"},
      {u"1.", u"Error at 1, 2: Digit expected"},
      {u"1e", u"Error at 1, 2: Digit expected"},
      {u"1e+", u"Error at 1, 3: Digit expected"},
      {u"1E-x", u"Error at 1, 4: Digit expected"},
      {u".5", u"Error at 1, 1: Incorrect value .5"},
      {u"+1", u"Error at 1, 1: Incorrect value +1"},
      {u"tru", u"Error at 1, 1: Incorrect value tru"},
      {u"TRUE", u"Error at 1, 1: Incorrect value TRUE"},
      {u"Null", u"Error at 1, 1: Incorrect value Null"},
      {u"truex", u"Error at 1, 1: Incorrect value truex"},
      {u"nul-l", u"Error at 1, 1: Incorrect value nul"},
      {u"[true-1]", u"Error at 1, 6: ']' expected"},
      {u"{a:1}", u"Error at 1, 2: String expected"},
      {u"{\"a\":1,}", u"Error at 1, 8: String expected"},
      {u"{\"a\":1 \"b\":2}", u"Error at 1, 8: '}' expected"},
      {u"\"abc\\", u"Error at 1, 5: Unterminated string"},
      {u"\"abc", u"Error at 1, 4: Unterminated string"},
      {u"[\"a\\xb\"]", u"Error at 1, 4: Incorrect escape sequence"},
      {u"\"\\u12\"", u"Error at 1, 6: Hexadecimal digit expected"},
      {u"\"\\u12", u"Error at 1, 5: Hexadecimal digit expected"},
      {u"\"\\uG000\"", u"Error at 1, 4: Hexadecimal digit expected"},
      {u"\uFEFF[]", u"Error at 1, 1: Incorrect value \uFEFF"},
      {u"[1,\tx]", u"Error at 1, 9: Incorrect value x"},
      {u"[1,\t\tx]", u"Error at 1, 17: Incorrect value x"},
      {u"[1,\n\nx]", u"Error at 3, 1: Incorrect value x"},
      {u"[1,\r\n\r\nx]", u"Error at 3, 1: Incorrect value x"},
      {u"[1,\r\rx]", u"Error at 3, 1: Incorrect value x"},
      {u"[1,\n\r\n x]", u"Error at 3, 2: Incorrect value x"},
      {u"[\"\U0001F600\",x]", u"Error at 1, 7: Incorrect value x"},
      {u"{\"a\":[1,{\"b\":[2,3,}]}]}", u"Error at 1, 19: Incorrect value "},
      {u"]", u"Error at 1, 1: Incorrect value "},
      {u":", u"Error at 1, 1: Incorrect value "},
  };
  // One parser serves all cases, which also checks that no fault leaves state behind.
  TJsonParser Parser;
  // The streamed text narrows each UTF-16 unit to a char; it reads correctly only for ASCII cases.
  for (const auto &Case : Cases)
    EXPECT_EQ(FaultOf(Parser, Case.Text), Case.Message)
        << std::string(Case.Text.begin(), Case.Text.end());
  // The parser stays usable after every fault.
  EXPECT_EQ(Parser.Parse(u"[1,{\"a\":\"b\\n\"}]")->ToString(), u"[1,{\"a\":\"b\\n\"}]");
}

// The byte-order mark is dropped before anything is counted, so a mark alone reports 1,1. Columns
// count UTF-16 units of the decoded text: the four-byte emoji adds 2 and ł adds 1, which puts x at
// 8.
TEST(JsonParserFaults, Utf8FaultsAreReportedInUtf16Positions) {
  TJsonParser Parser;
  EXPECT_EQ(Utf8FaultOf(Parser, "\xEF\xBB\xBF"), u"Error at 1, 1: No JSON value found");
  EXPECT_EQ(Utf8FaultOf(Parser, "[\"\xF0\x9F\x98\x80\xC5\x82\",x]"),
            u"Error at 1, 8: Incorrect value x");
  // ł starts a bare word that runs up to ']', so the whole word "łx" is reported.
  EXPECT_EQ(Utf8FaultOf(Parser, "[\xC5\x82x]"), u"Error at 1, 2: Incorrect value \u0142x");
  // 0xFF decodes to a replacement character at column 3, where a ',' or ']' was needed after the
  // 1.
  EXPECT_EQ(Utf8FaultOf(Parser, "[1\xFF]"), u"Error at 1, 3: ']' expected");
  // A backslash before ł is no JSON escape; the position reported is that of the character after
  // the backslash.
  EXPECT_EQ(Utf8FaultOf(Parser, "\"\\\xC5\x82\""), u"Error at 1, 2: Incorrect escape sequence");
  // The lone lead byte becomes one replacement character at column 2, and the text ends before a
  // closing quote.
  EXPECT_EQ(Utf8FaultOf(Parser, "\"\xC5"), u"Error at 1, 2: Unterminated string");
  // The system code page here is UTF-8 without a byte-order mark.
  try {
    // ParseAnsi does not drop the mark; U+FEFF becomes an incorrect bare value, as in the UTF-16
    // case.
    Parser.ParseAnsi("\xEF\xBB\xBF[]");
    FAIL();
  } catch (const EJsonError &Error) {
    EXPECT_EQ(Error.Message(), u"Error at 1, 1: Incorrect value \uFEFF");
  }
}

// The literals come back as the shared singletons, so their pointers compare equal.
TEST(JsonParserValues, ReadsEveryKindOfValue) {
  TJsonParser Parser;
  EXPECT_EQ(Parser.Parse(u"null").get(), JsonNull);
  EXPECT_EQ(Parser.Parse(u"true").get(), JsonTrue);
  EXPECT_EQ(Parser.Parse(u"\t\r\n false \n").get(), JsonFalse);
  EXPECT_EQ(Parser.Parse(u"[]")->ToString(), u"[]");
  EXPECT_EQ(Parser.Parse(u"{ }")->ToString(), u"{}");
  EXPECT_EQ(Parser.Parse(u"[true,false,null,\"\",-1,[[]],{}]")->ToString(),
            u"[true,false,null,\"\",-1,[[]],{}]");
  const TJsonPtr Strings =
      Parser.Parse(u"[\"\\\"\\/\\\\\\b\\f\\n\\r\\t\",\"\\uD83D\\ude00\",\"a\tb\",\"\\u0000\"]");
  auto *Array = dynamic_cast<TJsonArray *>(Strings.get());
  ASSERT_NE(Array, nullptr);
  EXPECT_EQ(As<TJsonString>(Array->GetElement(0)).Value(), u"\"/\\\b\f\n\r\t");
  EXPECT_EQ(As<TJsonString>(Array->GetElement(1)).Value(), u"\U0001F600");
  EXPECT_EQ(As<TJsonString>(Array->GetElement(2)).Value(), u"a\tb");
  EXPECT_EQ(As<TJsonString>(Array->GetElement(3)).Value(), std::u16string(1, 0));
  // Lone surrogates are kept.
  const TJsonPtr Lone = Parser.Parse(u"\"\\uDC00x\"");
  // Written as the surrogate unit itself followed by x; no pairing and no replacement happen.
  EXPECT_EQ(As<TJsonString>(Lone.get()).Value(), std::u16string(1, 0xDC00) + u"x");
  // Arrays of more than 16, 32 values.
  std::u16string Long = u"[0";
  for (int Index = 1; Index < 70; ++Index)
    Long += u"," + std::u16string(1, static_cast<char16_t>(u'0' + Index % 10));
  Long += u"]";
  const TJsonPtr LongArray = Parser.Parse(Long);
  EXPECT_EQ(As<TJsonArray>(LongArray.get()).GetElementCount(), 70);
  EXPECT_EQ(LongArray->ToString(), Long);
}

// All three members are kept. Find and GetMember resolve the duplicate name to its last occurrence
// (index 2, value 3). A three-member object reports a capacity of 16.
TEST(JsonParserValues, KeepsDuplicateNamesInTextOrder) {
  TJsonParser Parser;
  const TJsonPtr Value = Parser.Parse(u"{\"a\":1,\"b\":2,\"a\":3}");
  auto *Object = dynamic_cast<TJsonObject *>(Value.get());
  ASSERT_NE(Object, nullptr);
  EXPECT_EQ(Object->MemberCount(), 3);
  EXPECT_EQ(Object->GetMemberCapacity(), 16);
  EXPECT_EQ(Object->Find(u"a"), 2);
  EXPECT_EQ(As<TJsonNumber>(Object->GetMember(u"a")).Value(), 3);
  EXPECT_EQ(Value->ToString(), u"{\"a\":1,\"b\":2,\"a\":3}");
}

// Negative zero keeps its sign bit. "0.3" reads as 0.30000000000000004, not as the double nearest
// to 0.3: 3 × double(0.1) lies exactly midway between two doubles, and the tie goes to the even
// one, the larger. 2^53+1 rounds to 2^53, and 1e-400 underflows to 0 without a fault.
TEST(JsonParserNumbers, ComputeInExtendedPrecisionStepByStep) {
  TJsonParser Parser;
  const double Zero = NumberOf(Parser, u"-0");
  EXPECT_EQ(Zero, 0);
  EXPECT_TRUE(std::signbit(Zero));
  const std::pair<const char16_t *, double> Cases[] = {
      {u"1E+2", 100},
      {u"0.5e-1", 0.05},
      {u"0.3", 0.30000000000000004},
      {u"0.7", 0.7000000000000001},
      {u"0.1", 0.1},
      {u"1.5", 1.5},
      {u"123.456", 123.456},
      {u"9007199254740992", 9007199254740992.0},
      {u"9007199254740993", 9007199254740992.0},
      {u"1e0", 1},
      {u"1e-0", 1},
      {u"2.5E-10", 2.5e-10},
      {u"1e308", 1e308},
      {u"1e-400", 0},
      {u"0e4000", 0},
  };
  for (const auto &[Text, Expected] : Cases)
    EXPECT_EQ(NumberOf(Parser, Text), Expected)
        << std::string(Text, Text + std::char_traits<char16_t>::length(Text));
  // Every whole number up to 2^53 is exact.
  for (double Value : {1.0, 42.0, 4294967296.0, 9007199254740991.0}) {
    // The whole number goes through long long, so its text has no fraction or exponent.
    const std::string Text = std::to_string(static_cast<long long>(Value));
    EXPECT_EQ(NumberOf(Parser, std::u16string(Text.begin(), Text.end())), Value);
  }
}

// Values outside the double range raise EOverflow and never yield infinity. 0e4933 overflows while
// 0e4000 reads as 0, so the power of ten fails on its own even though the digits are zero. Large
// negative powers such as 1e-4933 overflow as well, while 1e-400 only underflows.
TEST(JsonParserNumbers, BeyondTheDoubleRangeFailWithOverflowAndNoInfinity) {
  TJsonParser Parser;
  const char16_t *Overflowing[] = {u"1e309",
                                   u"-1e309",
                                   u"[1,1e400]",
                                   u"1e4933",
                                   u"0e4933",
                                   u"1e-4933",
                                   u"1e99999999999999999999",
                                   u"{\"a\":[2e2147483648]}"};
  for (const char16_t *Text : Overflowing) {
    EXPECT_THROW(Parser.Parse(Text), EOverflow);
    // The second parse checks the type: the fault must not be catchable as EJsonError, so a caller
    // that handles only syntax faults does not swallow an overflow.
    try {
      Parser.Parse(Text);
    } catch (const EJsonError &) {
      ADD_FAILURE() << "an EJsonError";
    } catch (const EOverflow &) {
    }
  }
  // 400 nines are about 10^400 without any exponent part, so the integer digits alone must
  // overflow.
  std::u16string Digits(400, u'9');
  EXPECT_THROW(Parser.Parse(Digits), EOverflow);
  EXPECT_THROW(Parser.Parse(u"1e-99999999999999999999999"), EOverflow);
}

TEST(JsonParserNesting, DeepInputFailsClearlyInsteadOfRunningTheStackOut) {
  TJsonParser Parser;
  // The 1001st bracket, at column 1001, exceeds the limit; the rest of the 100000 brackets is
  // never read.
  const std::u16string Deep(100000, u'[');
  EXPECT_EQ(FaultOf(Parser, Deep), u"Error at 1, 1001: Nesting deeper than 1000 levels");
  std::u16string Objects;
  for (int Index = 0; Index < 2000; ++Index)
    Objects += u"{\"a\":";
  // Each "{\"a\":" takes 5 columns, so the 1001st object opens at column 5001.
  EXPECT_EQ(FaultOf(Parser, Objects), u"Error at 1, 5001: Nesting deeper than 1000 levels");
  // Exactly 1000 levels are accepted. The pretty text of a clone, indented by one space, must read
  // back to the same compact text.
  const std::u16string Limit = std::u16string(1000, u'[') + std::u16string(1000, u']');
  const TJsonPtr Value = Parser.Parse(Limit);
  EXPECT_EQ(Value->ToString(), Limit);
  EXPECT_EQ(Parser.Parse(Value->Clone()->ToString(true, false, 1))->ToString(), Limit);
}

// Each invalid sequence becomes one U+FFFD: the lone 0xFF, the lead 0xC5 before a quote, and E2 82
// cut short by the quote. An escape after a valid emoji still decodes.
TEST(JsonParserUtf8, DropsTheByteOrderMarkAndDecodesLeniently) {
  TJsonParser Parser;
  EXPECT_EQ(Parser.ParseUtf8("\xEF\xBB\xBF{\"\xC5\x82\":1}")->ToString(), u"{\"ł\":1}");
  EXPECT_EQ(Parser.ParseUtf8("{\"\xC5\x82\":1}")->ToString(), u"{\"ł\":1}");
  const TJsonPtr Broken = Parser.ParseUtf8("[\"a\xFF\xC5\", \"\xF0\x9F\x98\x80\\n\xE2\x82\"]");
  EXPECT_EQ(Broken->ToString(), u"[\"a\uFFFD\uFFFD\",\"\U0001F600\\n\uFFFD\"]");
  EXPECT_EQ(Parser.ParseAnsi("[\"\xC5\x82\"]")->ToString(), u"[\"ł\"]");
  EXPECT_EQ(Parser.ParseUtf8(std::string("\"a\0b\"", 5))->ToString(), u"\"a\\u0000b\"");
}

TEST(JsonParserFiles, ReadWholeFilesInEitherEncoding) {
  // mkdtemp replaces the X's, giving each run its own folder, which is removed at the end.
  char Template[] = "/tmp/json-parser-XXXXXX";
  const std::filesystem::path Dir = ::mkdtemp(Template);
  const auto File = Dir / "in.json";
  WriteFileBytes(File, "\xEF\xBB\xBF[\"\xC5\x82\"]");
  TJsonParser Parser;
  // ParseUtf8File drops the byte-order mark; ParseAnsiFile keeps it, as in the text tests.
  EXPECT_EQ(Parser.ParseUtf8File(File)->ToString(), u"[\"ł\"]");
  try {
    Parser.ParseAnsiFile(File);
    ADD_FAILURE() << "parsed";
  } catch (const EJsonError &Error) {
    EXPECT_EQ(Error.Message(), u"Error at 1, 1: Incorrect value \uFEFF");
  }
  WriteFileBytes(File, "");
  EXPECT_EQ(FaultOf(Parser, u""), u"Error at 1, 1: No JSON value found");
  // An empty file fails with EJsonError, just as an empty text does (checked the line before); a
  // missing file raises EFOpenError instead.
  EXPECT_THROW(Parser.ParseUtf8File(File), EJsonError);
  EXPECT_THROW(Parser.ParseUtf8File(Dir / "missing.json"), EFOpenError);
  // A file of 2 GiB is refused before it is read (the file is sparse).
  const auto Large = Dir / "large.json";
  const int Handle = ::open(Large.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(Handle, 0);
  // ftruncate sets a size of 2^31 bytes without writing any data, so the size check is reached
  // without using disk space.
  ASSERT_EQ(::ftruncate(Handle, off_t{1} << 31), 0);
  ::close(Handle);
  EXPECT_THROW(Parser.ParseUtf8File(Large), EReadError);
  std::filesystem::remove_all(Dir);
}

// The text uses the writer's own forms, such as 1E15 and -2.5E-10, so the compact output must
// equal it byte for byte. The pretty texts, with tabs or with three spaces and in UTF-8, must read
// back to it too.
TEST(JsonParserRoundTrip, WrittenTextReadsBackToTheSameText) {
  TJsonParser Parser;
  const std::u16string Text =
      u"{\"name\":\"Plombinka \\\"A\\\"\",\"n\":[0.1,-2.5E-10,1E15,123456789012345,null,true],"
      u"\"nested\":{\"x\":{},\"y\":[],\"z\":\"\\u0001\\t\"},\"ł\":\"żółć\"}";
  const TJsonPtr Value = Parser.Parse(Text);
  EXPECT_EQ(Value->ToString(), Text);
  EXPECT_EQ(Parser.Parse(Value->ToString(true, true, 1))->ToString(), Text);
  EXPECT_EQ(Parser.ParseUtf8(Value->ToUtf8(true, false, 3))->ToString(), Text);
}

namespace {

// The number rule written out plainly, one digit at a time, without the reader's
// shortcuts (exact integers, tables of powers and weights).
double ReferenceNumber(const std::string &Text) {
  using TExtended = long double;
  // Expects well-formed text such as the test below generates: an optional minus, digits, an
  // optional fraction and an optional exponent.
  std::size_t At = 0;
  const bool Negative = Text[At] == '-';
  if (Negative)
    ++At;
  double Value = 0;
  // Each integer digit is multiplied in and added in long double and then rounded to double, so
  // the rounding happens once per digit.
  while (At < Text.size() && std::isdigit(static_cast<unsigned char>(Text[At])))
    Value = static_cast<double>(static_cast<TExtended>(Text[At++] - '0') +
                                10 * static_cast<TExtended>(Value));
  if (At < Text.size() && Text[At] == '.') {
    ++At;
    // Scale starts at double 0.1 and is multiplied by 0.1L and rounded again for each digit. Each
    // fraction digit is added in extended precision and rounded to double, which is the double
    // rounding the tie cases rely on.
    double Scale = 0.1;
    while (At < Text.size() && std::isdigit(static_cast<unsigned char>(Text[At]))) {
      Value = static_cast<double>(static_cast<TExtended>(Text[At++] - '0') * Scale +
                                  static_cast<TExtended>(Value));
      Scale = static_cast<double>(Scale * 0.1L);
    }
  }
  if (At < Text.size() && (Text[At] == 'e' || Text[At] == 'E')) {
    ++At;
    const bool NegativeExponent = Text[At] == '-';
    if (Text[At] == '-' || Text[At] == '+')
      ++At;
    // stoi reads the exponent digits; the generator below keeps them under 700, so they fit.
    unsigned Exponent = static_cast<unsigned>(std::stoi(Text.substr(At)));
    TExtended Power = 1;
    TExtended Base = 10;
    // Square-and-multiply in long double: for 10^5, Power takes 10 from bit 1, skips bit 2 while
    // Base becomes 10^4, then takes 10^4 from bit 4, giving 10^5.
    while (Exponent != 0) {
      if (Exponent & 1)
        Power *= Base;
      Base *= Base;
      Exponent >>= 1;
    }
    // A negative exponent takes the reciprocal of the whole power, so only one product is rounded
    // to double.
    if (NegativeExponent)
      Power = 1 / Power;
    Value = static_cast<double>(Power * static_cast<TExtended>(Value));
  }
  return Negative ? -Value : Value;
}

} // namespace

TEST(JsonParserNumbers, ShortcutsAgreeWithTheDigitByDigitRule) {
  // A fixed-seed linear congruential generator whose high bits are used, so every run draws the
  // same 20000 texts.
  std::uint64_t Seed = 12345;
  const auto Random = [&Seed](unsigned Limit) {
    Seed = Seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<unsigned>((Seed >> 33) % Limit);
  };
  TJsonParser Parser;
  for (int Round = 0; Round < 20000; ++Round) {
    std::string Text;
    if (Random(2))
      Text += '-';
    // Every third round allows up to 25 integer digits, past 2^53. The first digit is never 0, so
    // no text has a leading zero.
    const unsigned IntegerDigits = 1 + Random(Round % 3 == 0 ? 25 : 8);
    Text += static_cast<char>('1' + Random(9));
    for (unsigned Index = 1; Index < IntegerDigits; ++Index)
      Text += static_cast<char>('0' + Random(10));
    if (Random(4) != 0) {
      Text += '.';
      // Every fifth round allows up to 40 fraction digits, far more than a double holds.
      const unsigned FractionDigits = 1 + Random(Round % 5 == 0 ? 40 : 17);
      for (unsigned Index = 0; Index < FractionDigits; ++Index)
        Text += static_cast<char>('0' + Random(10));
    }
    if (Random(3) == 0) {
      Text += Random(2) ? 'e' : 'E';
      const unsigned Sign = Random(3);
      if (Sign == 1)
        Text += '-';
      else if (Sign == 2)
        Text += '+';
      // Every seventh round allows exponents up to 699, so some texts overflow.
      Text += std::to_string(Random(Round % 7 == 0 ? 700 : 30));
    }
    const double Expected = ReferenceNumber(Text);
    // An infinite reference marks a value beyond the double range, where the parser must raise
    // EOverflow instead.
    if (std::isinf(Expected)) {
      EXPECT_THROW(Parser.Parse(std::u16string(Text.begin(), Text.end())), EOverflow) << Text;
      continue;
    }
    const double Actual = NumberOf(Parser, std::u16string(Text.begin(), Text.end()));
    // Bits are compared, so a wrong sign on zero or a result one unit off fails. The UTF-8 entry
    // point must also give the same value.
    EXPECT_EQ(std::memcmp(&Actual, &Expected, sizeof Actual), 0)
        << Text << " " << Actual << " " << Expected;
    EXPECT_EQ(As<TJsonNumber>(Parser.ParseUtf8(Text).get()).Value(), Actual) << Text;
  }
}

// Fraction digits whose exact sum rounds to 64 bits right onto the midpoint between two
// doubles: rounded once more, the tie goes to the even neighbour, away from the double
// nearest to the exact sum. A shortcut that rounds only once gets these wrong.
TEST(JsonParserNumbers, FractionStepsRoundTwiceLikeTheRule) {
  // Each case is checked three times: against the reference, through ParseUtf8 and through Parse.
  const struct {
    const char *Text;
    double Expected;
  } Cases[] = {
      {"4267.50689718", 4267.5068971800001},
      {"-6950.4378965622", -6950.4378965622},
      {"-6627.7741949", -6627.7741949000001},
      {"-5973.1219931794520", -5973.121993179454},
      {"-5757404621909868.595804039989", -5757404621909868},
  };
  TJsonParser Parser;
  for (const auto &Case : Cases) {
    const std::string Text = Case.Text;
    EXPECT_EQ(ReferenceNumber(Text), Case.Expected) << Text;
    EXPECT_EQ(As<TJsonNumber>(Parser.ParseUtf8(Text).get()).Value(), Case.Expected) << Text;
    EXPECT_EQ(NumberOf(Parser, std::u16string(Text.begin(), Text.end())), Case.Expected) << Text;
  }
}

TEST(JsonParserValues, MembersOfManyObjectsKeepTheirOwnNames) {
  TJsonParser Parser;
  std::u16string Text = u"[";
  for (int Index = 0; Index < 1500; ++Index) {
    const std::string Name =
        "k" + std::to_string(Index % 700) + (Index % 3 == 0 ? std::string(60, 'x') : "");
    Text += u"{\"name\":" + std::u16string(1, u'0' + Index % 10) + u",\"" +
            std::u16string(Name.begin(), Name.end()) + u"\":null,\"n\\u0061me2\":true},";
  }
  Text += u"{}]";
  TJsonPtr Tree = Parser.Parse(Text);
  const std::u16string Written = Tree->ToString();
  // Writing the tree as UTF-8 and reading it back must give the same text as its UTF-16 form.
  EXPECT_EQ(Written, Parser.ParseUtf8(Tree->ToUtf8())->ToString());
  auto &Array = As<TJsonArray>(Tree.get());
  auto &First = As<TJsonObject>(Array.GetElement(0));
  First.SetMemberName(0, u"renamed");
  First.Delete(u"name2");
  EXPECT_EQ(As<TJsonObject>(Array.GetElement(1)).GetMemberName(0), u"name");
  EXPECT_EQ(As<TJsonObject>(Array.GetElement(1)).GetMemberName(2), u"name2");
  TJsonPtr Copy = Tree->Clone();
  Tree.reset();
  EXPECT_EQ(As<TJsonObject>(As<TJsonArray>(Copy.get()).GetElement(2)).GetMemberName(0), u"name");
  EXPECT_EQ(As<TJsonObject>(As<TJsonArray>(Copy.get()).GetElement(0)).GetMemberName(0), u"renamed");
}

// Tries every lead byte from 0x80 to 0xFF with every second byte and several third and fourth
// bytes, 6 × 32768 strings in all. Decoding inside a string must match Utf8ToUtf16 of the same
// bytes, replacement characters included.
TEST(JsonParserUtf8, StringsDecodeLikeTheWholeTextConversion) {
  TJsonParser Parser;
  const auto Check = [&Parser](const std::string &Bytes) {
    const std::u16string Expected = Utf8ToUtf16(Bytes);
    // Results that contain a quote or a backslash are skipped, because those would end the string
    // or start an escape.
    if (Expected.find_first_of(u"\"\\") != std::u16string::npos)
      return;
    const TJsonPtr Value = Parser.ParseUtf8("\"" + Bytes + "\"");
    // ASSERT inside the lambda only returns from the lambda; the failure is still recorded.
    ASSERT_EQ(As<TJsonString>(Value.get()).Value(), Expected);
  };
  for (int Lead = 0x80; Lead < 0x100; ++Lead)
    for (int Next = 0; Next < 0x100; ++Next) {
      const std::string Pair{static_cast<char>(Lead), static_cast<char>(Next)};
      Check(Pair);
      for (char Third : {'\x80', '\xBF', 'A', '\xC0'})
        Check(Pair + Third);
      Check(Pair + "\x80\x80");
    }
}

TEST(JsonParserLargeTexts, ValuesOfLargeTextsCanBeChangedAndReleasedInAnyOrder) {
  // Texts of some kilobytes are read into shared chunks; every value must still be
  // replaceable and releasable on its own (the sanitizer build checks for leaks).
  std::string Text = "{\"items\":[";
  // 400 items make a text of over 20000 bytes, and every seventh item has a 700-character string.
  for (int Index = 0; Index < 400; ++Index)
    Text += "{\"id\":" + std::to_string(Index) + ",\"name\":\"item " + std::to_string(Index) +
            "\",\"tags\":[\"a\",\"\\u0142\",1.5,null,true],\"long\":\"" +
            std::string(Index % 7 == 0 ? 700 : 3, 'x') + "\"},";
  Text += "{}],\"tail\":\"end\"}";
  ASSERT_GT(Text.size(), 20000u);
  TJsonParser Parser;
  for (int Variant = 0; Variant < 2; ++Variant) {
    TJsonPtr Tree = Variant == 0 ? Parser.ParseUtf8(Text) : Parser.Parse(Utf8ToUtf16(Text));
    auto &Root = As<TJsonObject>(Tree.get());
    auto &Items = As<TJsonArray>(Root.GetMember(u"items"));
    ASSERT_EQ(Items.GetElementCount(), 401);
    // Keep a part, drop the rest, change what is kept.
    TJsonPtr Kept = Items.GetElement(5)->Clone();
    auto &Fifth = As<TJsonObject>(Items.GetElement(5));
    Fifth.Delete(u"tags");
    Fifth.SetString(u"name", u"renamed");
    // Drops 391 items. Growing tags to 7 fills the new slots with null, as the expected text
    // shows.
    Items.SetElementCount(10);
    auto &Tags = As<TJsonArray>(As<TJsonObject>(Items.GetElement(3)).GetMember(u"tags"));
    Tags.SetElementCount(7);
    Tags.SetTrue(6);
    EXPECT_EQ(Tags.ToString(), u"[\"a\",\"\u0142\",1.5,null,true,null,true]");
    Tags.SetElementCount(2);
    Items.SetJson(0, Items.GetElement(7));
    Items.SetNumber(1, 2);
    Root.SetJson(u"tail", Kept.get());
    EXPECT_EQ(Items.GetElement(5)->ToString(), u"{\"id\":5,\"name\":\"renamed\",\"long\":\"xxx\"}");
    EXPECT_EQ(As<TJsonString>(As<TJsonObject>(Root.GetMember(u"tail")).GetMember(u"name")).Value(),
              u"item 5");
    TJsonPtr Copy = Tree->Clone();
    Tree.reset();
    EXPECT_EQ(As<TJsonArray>(As<TJsonObject>(Copy.get()).GetMember(u"items")).GetElementCount(),
              10);
  }
  // A fault at the very end releases everything read so far.
  EXPECT_THROW(Parser.ParseUtf8(Text + "x"), EJsonError);
  EXPECT_THROW(Parser.ParseUtf8(Text.substr(0, Text.size() - 1)), EJsonError);
  // The overflowing value sits at the very end, after the whole tree has been read.
  EXPECT_THROW(Parser.ParseUtf8(Text.substr(0, Text.size() - 1) + ",\"big\":[1e999]}"), EOverflow);
  // The UTF-8 reading falls back to the UTF-16 one for the fault's position.
  try {
    // Only the prefix is checked, since the row and column depend on where byte 5000 falls in the
    // text.
    Parser.ParseUtf8(Text.substr(0, 5000) + "\xC5\x82");
    FAIL();
  } catch (const EJsonError &Error) {
    EXPECT_EQ(Error.Message().substr(0, 9), u"Error at ");
  }
}

// A tree read from a large text that nobody changed goes back in one step; any change
// must make it go back value by value, so that nothing the change put in is lost and
// nothing is freed twice (the sanitizer build checks both).
TEST(JsonParserLargeTexts, EveryKindOfChangeIsReleasedWithTheTree) {
  // Long strings and names, an array of many slots and an object of many members lie in
  // blocks of their own, the rest in shared chunks.
  const std::string Long(1500, 'y');
  // 300 numbers and the long string make 301 elements; 100 members, each holding a one-element
  // array, are followed by a member whose name and value are both long.
  std::string Text = "{\"many\":[";
  for (int Index = 0; Index < 300; ++Index)
    Text += std::to_string(Index) + ",";
  Text += "\"" + Long + "\"],\"wide\":{";
  for (int Index = 0; Index < 100; ++Index)
    Text += "\"m" + std::to_string(Index) + "\":[" + std::to_string(Index) + "],";
  Text += "\"" + Long + "\":\"\\u0142" + Long + "\"},\"small\":[{\"k\":\"v\"}]}";
  using TChange = void (*)(TJsonObject & Root);
  const struct {
    const char *Name;
    TChange Change;
    const char16_t *Expected; // the compact text of "small" afterwards
  } Cases[] = {
      {"nothing", [](TJsonObject &) {}, u"[{\"k\":\"v\"}]"},
      {"array slot",
       [](TJsonObject &Root) { As<TJsonArray>(Root.GetMember(u"small")).SetNumber(0, 7); }, u"[7]"},
      {"array grows",
       [](TJsonObject &Root) {
         auto &Small = As<TJsonArray>(Root.GetMember(u"small"));
         Small.SetElementCount(2);
         Small.SetString(1, u"s");
       },
       u"[{\"k\":\"v\"},\"s\"]"},
      {"array shrinks",
       [](TJsonObject &Root) { As<TJsonArray>(Root.GetMember(u"many")).SetElementCount(1); },
       u"[{\"k\":\"v\"}]"},
      {"raw element",
       [](TJsonObject &Root) {
         // The element is replaced by a new array of one slot, which writes as null.
         As<TJsonArray>(Root.GetMember(u"small")).SetRawElement(0, TJsonArray::Create(1));
       },
       u"[[null]]"},
      {"new member",
       [](TJsonObject &Root) {
         As<TJsonObject>(As<TJsonArray>(Root.GetMember(u"small")).GetElement(0)).SetTrue(u"t");
       },
       u"[{\"k\":\"v\",\"t\":true}]"},
      {"member replaced",
       [](TJsonObject &Root) {
         As<TJsonObject>(As<TJsonArray>(Root.GetMember(u"small")).GetElement(0)).SetNumber(u"k", 1);
       },
       u"[{\"k\":1}]"},
      {"member renamed",
       [](TJsonObject &Root) {
         As<TJsonObject>(As<TJsonArray>(Root.GetMember(u"small")).GetElement(0))
             .SetMemberName(0, u"n");
         // Also renames a member of "wide" to check the release of a long object, although "small"
         // alone is compared.
         As<TJsonObject>(Root.GetMember(u"wide")).SetMemberName(3, u"r");
       },
       u"[{\"n\":\"v\"}]"},
      {"member value copied",
       [](TJsonObject &Root) {
         auto &Wide = As<TJsonObject>(Root.GetMember(u"wide"));
         As<TJsonObject>(As<TJsonArray>(Root.GetMember(u"small")).GetElement(0))
             .SetMemberValue(0, Wide.GetMemberValue(2));
       },
       u"[{\"k\":[2]}]"},
      {"members deleted",
       [](TJsonObject &Root) {
         auto &Wide = As<TJsonObject>(Root.GetMember(u"wide"));
         Wide.Delete(0);
         Wide.Delete(u"m50");
         // Together with the two deletions before, 82 of the 101 members go.
         for (int Index = 0; Index < 80; ++Index)
           Wide.Delete(0);
       },
       u"[{\"k\":\"v\"}]"},
      {"all members deleted",
       [](TJsonObject &Root) { As<TJsonObject>(Root.GetMember(u"wide")).DeleteAll(); },
       u"[{\"k\":\"v\"}]"},
      {"member cleared",
       [](TJsonObject &Root) {
         // The member stays, with an empty name and a null value.
         As<TJsonObject>(As<TJsonArray>(Root.GetMember(u"small")).GetElement(0)).ClearMember(0);
       },
       u"[{\"\":null}]"},
      {"raw member",
       [](TJsonObject &Root) {
         auto &Object = As<TJsonObject>(As<TJsonArray>(Root.GetMember(u"small")).GetElement(0));
         // Index -1 appends "a" at the end; index 0 replaces "k":"v" with "b":"c".
         Object.SetRawMember(-1, u"a", TJsonNumber::Create(1));
         Object.SetRawMember(0, u"b", TJsonString::Create(u"c"));
       },
       u"[{\"b\":\"c\",\"a\":1}]"},
  };
  TJsonParser Parser;
  for (const auto &Case : Cases) {
    for (int Variant = 0; Variant < 2; ++Variant) {
      // Each change runs on a tree from the UTF-8 path and on one from the UTF-16 path. The clone
      // must show the change after the original has been released.
      TJsonPtr Tree = Variant == 0 ? Parser.ParseUtf8(Text) : Parser.Parse(Utf8ToUtf16(Text));
      auto &Root = As<TJsonObject>(Tree.get());
      Case.Change(Root);
      EXPECT_EQ(Root.GetMember(u"small")->ToString(), Case.Expected) << Case.Name;
      TJsonPtr Copy = Tree->Clone();
      Tree.reset();
      EXPECT_EQ(As<TJsonObject>(Copy.get()).GetMember(u"small")->ToString(), Case.Expected);
    }
  }
  // The root of an untouched tree kept by another container goes back with it.
  auto Holder = TJsonArray::Create(2);
  // Two untouched roots are owned by the holder. Shrinking the holder releases the second one, and
  // reset releases the first.
  Holder->SetRawElement(0, Parser.ParseUtf8(Text));
  Holder->SetRawElement(1, Parser.ParseUtf8(Text));
  EXPECT_EQ(
      As<TJsonArray>(As<TJsonObject>(Holder->GetElement(1)).GetMember(u"many")).GetElementCount(),
      301);
  Holder->SetElementCount(1);
  Holder.reset();
  // Moved into another untouched tree: each arena still goes back exactly once, whether
  // the moved tree is then changed, replaced, or released with its new holder.
  for (int Ending = 0; Ending < 3; ++Ending) {
    TJsonPtr Outer = Parser.ParseUtf8(Text);
    auto &Small = As<TJsonArray>(As<TJsonObject>(Outer.get()).GetMember(u"small"));
    Small.SetRawElement(0, Parser.Parse(Utf8ToUtf16(Text)));
    As<TJsonObject>(Outer.get()).SetRawMember(-1, u"moved", Parser.ParseUtf8(Text));
    auto &Moved = As<TJsonObject>(As<TJsonObject>(Outer.get()).GetMember(u"moved"));
    if (Ending == 0) {
      Moved.Delete(u"wide");
      As<TJsonArray>(Moved.GetMember(u"many")).SetElementCount(2);
      EXPECT_EQ(Moved.GetMember(u"many")->ToString(), u"[0,1]");
    } else if (Ending == 1) {
      Small.SetNull(0);
      As<TJsonObject>(Outer.get()).SetNull(u"moved");
    }
    const TJsonPtr Copy = Outer->Clone();
    Outer.reset();
    // The four members are many, wide, small and moved.
    EXPECT_EQ(As<TJsonObject>(Copy.get()).MemberCount(), 4);
  }
}

TEST(JsonParserAnsi, FollowsTheEncodingOfTheLocale) {
  char Template[] = "/tmp/json-locale-XXXXXX";
  const std::filesystem::path Dir = ::mkdtemp(Template);
  // Builds an ISO 8859-2 locale into the temporary folder, and LOCPATH makes setlocale look there.
  const std::string Command = "localedef -i pl_PL -f ISO-8859-2 " +
                              (Dir / "pl_PL.ISO-8859-2").string() + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(Command.c_str()), 0) << "localedef is needed for this test";
  ::setenv("LOCPATH", Dir.c_str(), 1);
  ASSERT_NE(std::setlocale(LC_CTYPE, "pl_PL.ISO-8859-2"), nullptr);
  TJsonParser Parser;
  // 0xB3 is the letter l with stroke in ISO 8859-2; 0xA0 converts too, nothing fails.
  EXPECT_EQ(Parser
                .ParseAnsi("[\"\xB3\xF3"
                           "d\xBC\"]")
                ->ToString(),
            u"[\"łódź\"]");
  try {
    Parser.ParseAnsi("[\xB3]");
    ADD_FAILURE() << "parsed";
  } catch (const EJsonError &Error) {
    // The fault message shows the letter after conversion, not the raw byte.
    EXPECT_EQ(Error.Message(), u"Error at 1, 2: Incorrect value ł");
  }
  // UTF-8 stays UTF-8 whatever the locale.
  EXPECT_EQ(Parser.ParseUtf8("[\"\xC5\x82\"]")->ToString(), u"[\"ł\"]");
  // Back in the C locale, ParseAnsi reads these bytes as UTF-8, as the expected text shows.
  std::setlocale(LC_CTYPE, "C");
  ::unsetenv("LOCPATH");
  EXPECT_EQ(Parser.ParseAnsi("[\"\xC5\x82\"]")->ToString(), u"[\"ł\"]");
  std::filesystem::remove_all(Dir);
}
