/*
 * Tests the value tree: the shared null, false and true literals, arrays and objects with their
 * setters, index guards, copying and capacity rules, very deep trees, a value class defined
 * outside the library, and the date-time text form. Trees are built through Create and the
 * setters. They are checked by rendering with ToString, or by reading counts, capacities, pointers
 * and found indices. ErrorOf turns an EJsonError into its message, so the exact wording can be
 * compared. Date-time numbers are days from 30 December 1899 with the time of day as the fraction,
 * and offsets are in minutes.
 */
#include "Json.h"
#include "JsonTestUtil.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

using namespace VuzEroz;

namespace {

// Returns the message of the EJsonError that Action throws, or "(no error)", so a missing throw
// fails a comparison with readable text. Exceptions of other types are not caught.
std::u16string ErrorOf(const std::function<void()> &Action) {
  try {
    Action();
  } catch (const EJsonError &Error) {
    return Error.Message();
  }
  return u"(no error)";
}

// Gets a day number by formatting the date at UTC midnight and parsing it back; Days(2021, 3, 4)
// is 44259.
double Days(int Year, int Month, int Day) {
  // 30 December 1899 is day 0.
  TJsonParser Parser;
  char Text[40];
  // %.4d pads the year to four digits, as the date form requires.
  std::snprintf(Text, sizeof Text, "%.4d-%.2d-%.2dT00:00:00Z", Year, Month, Day);
  double Value;
  std::int32_t Offset;
  const std::string Ascii(Text);
  EXPECT_TRUE(TryParseJsonDateTime(std::u16string(Ascii.begin(), Ascii.end()), Value, Offset));
  return Value;
}

} // namespace

// Clone of a literal returns the very same object. Releasing containers and clones that hold
// literals leaves them usable, and the parser hands out the shared objects.
TEST(JsonLiterals, AreSharedAndSurviveEveryRelease) {
  EXPECT_TRUE(JsonNull->IsLiteral());
  EXPECT_TRUE(JsonFalse->IsLiteral());
  EXPECT_TRUE(JsonTrue->IsLiteral());
  EXPECT_FALSE(TJsonNumber::Create(1)->IsLiteral());
  EXPECT_EQ(JsonNull->Clone().get(), JsonNull);
  EXPECT_EQ(JsonTrue->Clone().get(), JsonTrue);
  {
    auto Array = TJsonArray::Create(3);
    for (int Index = 0; Index < 3; ++Index)
      Array->SetTrue(Index);
    TJsonPtr Copy = JsonNull->Clone();
  } // releases the array (three times JsonTrue) and the clone of JsonNull
  EXPECT_EQ(JsonTrue->ToString(), u"true");
  EXPECT_EQ(JsonNull->ToString(), u"null");
  TJsonParser Parser;
  // The parser skips the surrounding spaces and returns the shared JsonFalse pointer itself.
  EXPECT_EQ(Parser.Parse(u" false ").get(), JsonFalse);
}

// New slots read as JsonNull. SetElementCount both shrinks and grows, and slots added by growing
// print as null.
TEST(JsonArray, CountsSlotsAndReadsEmptySlotsAsNull) {
  auto Array = TJsonArray::Create(3);
  for (int Index = 0; Index < 3; ++Index)
    EXPECT_EQ(Array->GetElement(Index), JsonNull);
  Array->SetElementCount(1);
  EXPECT_EQ(Array->GetElementCount(), 1);
  Array->SetElementCount(5);
  EXPECT_EQ(Array->GetElementCount(), 5);
  EXPECT_EQ(Array->ToString(), u"[null,null,null,null,null]");
}

// Every access outside 0 to count-1 throws the same message. The final check shows that no guarded
// call changed the array.
TEST(JsonArray, GuardsEveryIndexAndNegativeCounts) {
  auto Array = TJsonArray::Create(2);
  Array->SetNumber(0, 7);
  const std::vector<std::function<void()>> Guarded = {
      [&] { Array->GetElement(-1); },
      [&] { Array->GetElement(2); },
      [&] { Array->SetString(2, u"x"); },
      [&] { Array->SetNull(-1); },
      [&] { Array->SetFalse(2); },
      [&] { Array->SetTrue(2); },
      [&] { Array->SetNumber(2, 1); },
      [&] { Array->SetDateTime(2, 1, 0); },
      [&] { Array->SetArray(2, 0); },
      [&] { Array->SetObject(2); },
      [&] { Array->SetJson(2, JsonNull); },
      [&] { Array->SetRawElement(2, TJsonNumber::Create(1)); },
      [&] { Array->CheckIndex(2); },
  };
  for (const auto &Action : Guarded)
    EXPECT_EQ(ErrorOf(Action), u"Incorrect index");
  EXPECT_EQ(ErrorOf([&] { Array->SetElementCount(-1); }), u"Value can't be negative");
  EXPECT_EQ(ErrorOf([&] { TJsonArray::Create(-1); }), u"Value can't be negative");
  EXPECT_EQ(ErrorOf([&] { Array->SetArray(1, -1); }), u"Value can't be negative");
  EXPECT_EQ(Array->ToString(), u"[7,null]"); // nothing changed
}

// SetJson stores a clone, so the source may be released right after. Passing nullptr stores an
// empty slot, returns nullptr and reads back as JsonNull.
TEST(JsonArray, CopyingSettersStoreClonesAndAcceptTheirOwnValues) {
  auto Array = TJsonArray::Create(2);
  {
    auto Value = TJsonString::Create(u"v");
    TJson *Stored = Array->SetJson(0, Value.get());
    EXPECT_NE(Stored, Value.get());
  }
  EXPECT_EQ(Array->ToString(), u"[\"v\",null]");
  EXPECT_EQ(Array->SetJson(0, nullptr), nullptr);
  EXPECT_EQ(Array->GetElement(0), JsonNull);

  TJsonArray *Inner = Array->SetArray(1, 2);
  EXPECT_EQ(Inner->GetElementCount(), 2);
  Inner->SetNumber(0, 1);
  // Replace a slot by a copy of itself, and of a value inside it.
  Array->SetJson(1, Array->GetElement(1));
  EXPECT_EQ(Array->ToString(), u"[null,[1,null]]");
  // Here the value passed lives inside the array being replaced, which is the same hazard one
  // level down.
  Array->SetJson(1, As<TJsonArray>(Array->GetElement(1)).GetElement(0));
  EXPECT_EQ(Array->ToString(), u"[null,1]");
  Array->SetElement(0, Array->GetElement(1));
  EXPECT_EQ(Array->ToString(), u"[1,1]");
}

// A clone turns empty slots into the JsonNull pointer and copies nested objects deeply, so their
// pointers differ.
TEST(JsonArray, CloneTurnsEmptySlotsIntoNull) {
  auto Array = TJsonArray::Create(2);
  Array->SetObject(1)->SetNumber(u"a", 1);
  TJsonPtr Copy = Array->Clone();
  auto *CopyArray = dynamic_cast<TJsonArray *>(Copy.get());
  ASSERT_NE(CopyArray, nullptr);
  EXPECT_EQ(CopyArray->GetElement(0), JsonNull);
  EXPECT_EQ(Copy->ToString(), Array->ToString());
  EXPECT_NE(CopyArray->GetElement(1), Array->GetElement(1));
}

// Setting an existing name replaces its value in place. Find is case-sensitive and gives -1 when
// absent. GetMember gives nullptr for an absent name but JsonNull for a member set with nullptr,
// and output keeps insertion order.
TEST(JsonObject, PlacesByNameAndFindsCaseSensitively) {
  auto Object = TJsonObject::Create();
  Object->SetNumber(u"a", 1);
  Object->SetNumber(u"a", 2);
  EXPECT_EQ(Object->MemberCount(), 1);
  EXPECT_EQ(Object->Find(u"a"), 0);
  EXPECT_EQ(Object->Find(u"A"), -1);
  EXPECT_EQ(Object->GetMember(u"missing"), nullptr);
  Object->SetJson(u"empty", nullptr);
  EXPECT_EQ(Object->GetMember(u"empty"), JsonNull);
  EXPECT_EQ(Object->ToString(), u"{\"a\":2,\"empty\":null}");
  Object->SetNull(u"n");
  Object->SetFalse(u"f");
  Object->SetTrue(u"t");
  Object->SetString(u"s", u"ł");
  Object->SetArray(u"arr", 1)->SetTrue(0);
  Object->SetObject(u"o");
  EXPECT_EQ(Object->ToString(), u"{\"a\":2,\"empty\":null,\"n\":null,\"f\":false,\"t\":true,\"s\":"
                                u"\"ł\",\"arr\":[true],\"o\":{}}");
  // A setter that throws adds no member.
  EXPECT_EQ(ErrorOf([&] { Object->SetArray(u"bad", -1); }), u"Value can't be negative");
  EXPECT_EQ(Object->Find(u"bad"), -1);
}

// SetMemberName can create a duplicate name. After that, Find, GetMember, the setters and Delete
// act on the later member, index 1 here.
TEST(JsonObject, DuplicateNamesActOnTheLaterMember) {
  auto Object = TJsonObject::Create();
  Object->SetNumber(u"x", 1);
  Object->SetNumber(u"y", 2);
  Object->SetMemberName(1, u"x");
  EXPECT_EQ(Object->Find(u"x"), 1);
  EXPECT_EQ(As<TJsonNumber>(Object->GetMember(u"x")).Value(), 2);
  Object->SetNumber(u"x", 3);
  EXPECT_EQ(Object->ToString(), u"{\"x\":1,\"x\":3}");
  Object->Delete(u"x");
  EXPECT_EQ(Object->ToString(), u"{\"x\":1}");
  Object->Delete(u"nothing");
  EXPECT_EQ(Object->MemberCount(), 1);
}

// Deleting index 0 of a, b, c moves c into the hole, so order is not kept after a delete.
TEST(JsonObject, DeleteMovesTheLastMemberIntoTheHole) {
  auto Object = TJsonObject::Create();
  Object->SetNumber(u"a", 1);
  Object->SetNumber(u"b", 2);
  Object->SetNumber(u"c", 3);
  Object->Delete(0);
  EXPECT_EQ(Object->ToString(), u"{\"c\":3,\"b\":2}");
  Object->Delete(1);
  EXPECT_EQ(Object->ToString(), u"{\"c\":3}");
}

// The first member sets capacity 16, and the seventeenth doubles it to 32. With 8 members in 16
// slots, one delete leaves 7, less than half, so the capacity is cut to 7. The next append doubles
// 7 to 14.
TEST(JsonObject, CapacityDoublesFromSixteenAndIsCutWhenLessThanHalfUsed) {
  auto Object = TJsonObject::Create();
  EXPECT_EQ(Object->GetMemberCapacity(), 0);
  // Gives distinct names mA, mB and so on for the indices used here.
  const auto Name = [](int Index) {
    return u"m" + std::u16string(1, static_cast<char16_t>(u'A' + Index));
  };
  Object->SetNull(Name(0));
  EXPECT_EQ(Object->GetMemberCapacity(), 16);
  for (int Index = 1; Index < 16; ++Index)
    Object->SetNull(Name(Index));
  EXPECT_EQ(Object->GetMemberCapacity(), 16);
  Object->SetNull(Name(16));
  EXPECT_EQ(Object->GetMemberCapacity(), 32);

  auto Small = TJsonObject::Create();
  for (int Index = 0; Index < 8; ++Index)
    Small->SetNumber(Name(Index), Index);
  Small->Delete(0);
  EXPECT_EQ(Small->MemberCount(), 7);
  EXPECT_EQ(Small->GetMemberCapacity(), 7);
  Small->SetNull(u"new");
  EXPECT_EQ(Small->GetMemberCapacity(), 14);
  while (Small->MemberCount() > 0)
    Small->Delete(0);
  EXPECT_EQ(Small->GetMemberCapacity(), 0);
  Small->SetNull(u"again");
  EXPECT_EQ(Small->GetMemberCapacity(), 16);
  Small->DeleteAll();
  EXPECT_EQ(Small->MemberCount(), 0);
  EXPECT_EQ(Small->GetMemberCapacity(), 0);
}

// Index 1 is past the only member and -1 is negative, so each call must throw and leave the object
// unchanged.
TEST(JsonObject, GuardsEveryIndex) {
  auto Object = TJsonObject::Create();
  Object->SetNumber(u"a", 1);
  const std::vector<std::function<void()>> Guarded = {
      [&] { Object->GetMemberName(1); },
      [&] { Object->SetMemberName(-1, u"x"); },
      [&] { Object->GetMemberValue(1); },
      [&] { Object->SetMemberValue(1, JsonNull); },
      [&] { Object->Delete(1); },
      [&] { Object->CheckIndex(-1); },
      [&] { Object->ClearMember(1); },
      [&] { Object->SetRawMember(1, u"x", TJsonNumber::Create(1)); },
  };
  for (const auto &Action : Guarded)
    EXPECT_EQ(ErrorOf(Action), u"Incorrect index");
  EXPECT_EQ(Object->ToString(), u"{\"a\":1}");
}

// SetRawMember at -1 appends and takes the pointer as given, and nullptr reads back as JsonNull.
// The clone keeps order and starts at the minimum capacity of 16. With an index, SetRawMember
// replaces both name and value.
TEST(JsonObject, MemberValueSettersCopyAndCloneKeepsOrder) {
  auto Object = TJsonObject::Create();
  Object->SetRawMember(-1, u"b", TJsonNumber::Create(2));
  Object->SetRawMember(-1, u"a", nullptr);
  // Copying a member onto itself must clone it before the old value goes.
  Object->SetMemberValue(0, Object->GetMemberValue(0));
  EXPECT_EQ(Object->GetMemberValue(1), JsonNull);
  TJsonPtr Copy = Object->Clone();
  EXPECT_EQ(Copy->ToString(), u"{\"b\":2,\"a\":null}");
  auto *CopyObject = dynamic_cast<TJsonObject *>(Copy.get());
  EXPECT_EQ(CopyObject->GetMemberValue(1), JsonNull);
  EXPECT_EQ(CopyObject->GetMemberCapacity(), 16);
  Object->SetRawMember(0, u"z", TJsonString::Create(u"s"));
  EXPECT_EQ(Object->ToString(), u"{\"z\":\"s\",\"a\":null}");
  Object->SetMemberValue(0, nullptr);
  EXPECT_EQ(Object->ToString(), u"{\"z\":null,\"a\":null}");
}

// Only the parser limits nesting; any tree the API builds can be written, copied and
// released, however deep.
TEST(JsonTree, DeepTreesBuiltByHandAreWrittenClonedAndReleasedWithoutRecursion) {
  constexpr int Pairs = 100000; // an array holding an object, 200 000 levels in all
  auto Root = TJsonArray::Create(1);
  // Level walks down the chain: each pass puts an object in slot 0 and hangs a one-slot array
  // under "k", and the last object gets a number instead.
  TJsonArray *Level = Root.get();
  for (int Depth = 0; Depth < Pairs; ++Depth) {
    TJsonObject *Object = Level->SetObject(0);
    if (Depth + 1 < Pairs)
      Level = Object->SetArray(u"k", 1);
    else
      Object->SetNumber(u"k", 1);
  }
  std::u16string Compact;
  std::u16string Pretty;
  // Step 0 gives no indentation, so each pretty level adds only CRLFs and ": ".
  for (int Depth = 0; Depth < Pairs; ++Depth) {
    Compact += u"[{\"k\":";
    Pretty += u"[\r\n{\r\n\"k\": ";
  }
  Compact += u"1";
  Pretty += u"1";
  for (int Depth = 0; Depth < Pairs; ++Depth) {
    Compact += u"}]";
    Pretty += u"\r\n}\r\n]";
  }
  EXPECT_EQ(Root->ToString(), Compact);
  EXPECT_EQ(Root->ToString(true, false, 0), Pretty);
  // The text is all ASCII, so a byte-wise copy equals its UTF-8.
  EXPECT_EQ(Root->ToUtf8(), std::string(Compact.begin(), Compact.end()));
  // The copy is taken before the original is released, so it must stand on its own.
  TJsonPtr Copy = Root->Clone();
  Root.reset(); // must not overflow the stack
  EXPECT_EQ(Copy->ToString(), Compact);
  Copy.reset();
}

namespace {

// A value class of the library's user: written and cloned through its own operations.
class TCustomValue final : public TJson {
public:
  using TJson::Write;
  // Holds no state, so a fresh instance is a full copy.
  TJsonPtr Clone() const override { return TJsonPtr(new TCustomValue()); }
  // Appends its own quoted text, which the containers must use for compact, pretty and UTF-8
  // output.
  void Write(TStringBuilder &Builder) const override { Builder.Append(u"\"c\u0142\""); }
};

} // namespace

TEST(JsonTree, ValuesOfOtherClassesAreWrittenAndClonedThroughTheirOwnOperations) {
  auto Root = TJsonArray::Create(1);
  Root->SetObject(0)->SetRawMember(-1, u"v", TJsonPtr(new TCustomValue()));
  EXPECT_EQ(Root->ToString(), u"[{\"v\":\"c\u0142\"}]");
  // Step 1 without tabs indents by one space per level.
  EXPECT_EQ(Root->ToString(true, false, 1), u"[\r\n {\r\n  \"v\": \"c\u0142\"\r\n }\r\n]");
  EXPECT_EQ(Root->ToUtf8(), "[{\"v\":\"c\xC5\x82\"}]");
  const TJsonPtr Copy = Root->Clone();
  EXPECT_EQ(Copy->ToString(), Root->ToString());
}

// Expected parse result for one text: Millisecond is the fraction in milliseconds and Offset the
// zone in minutes.
struct TDateTimeCase {
  const char16_t *Text;
  bool IsDateTime;
  int Millisecond;
  int Offset;
};

// Date, then T, t or space, then time, an optional fraction of at least one digit read to
// milliseconds (.12345 gives 123), then Z, z or a ±hh:mm zone. Impossible dates and times, a
// missing zone, a bare point, zone hour 24, a zone without colon, trailing text and year 0000 are
// all rejected.
TEST(JsonDateTime, ReadsOnlyTheExactForm) {
  const TDateTimeCase Cases[] = {
      {u"2021-03-04T05:06:07Z", true, 0, 0},
      {u"2021-03-04 05:06:07.1+02:30", true, 100, 150},
      {u"2021-03-04t05:06:07.12345z", true, 123, 0},
      {u"2021-03-04T05:06:07-00:00", true, 0, 0},
      {u"2021-03-04T05:06:07.005-01:30", true, 5, -90},
      {u"2021-02-29T00:00:00Z", false, 0, 0},
      {u"2021-03-04T24:00:00Z", false, 0, 0},
      {u"2021-03-04T05:06:60Z", false, 0, 0},
      {u"2021-03-04T05:06:07", false, 0, 0},
      {u"2021-03-04T05:06:07.Z", false, 0, 0},
      {u"2021-03-04T05:06:07+24:00", false, 0, 0},
      {u"2021-03-04T05:06:07+0200", false, 0, 0},
      {u"2021-03-04T05:06:07Zx", false, 0, 0},
      {u"0000-01-01T00:00:00Z", false, 0, 0},
      {u"2020-02-29T00:00:00Z", true, 0, 0},
  };
  const double March4 = Days(2021, 3, 4);
  // 44259 days separate 30 December 1899 and 4 March 2021.
  EXPECT_EQ(March4, 44259);
  for (const auto &Case : Cases) {
    SCOPED_TRACE(std::string(Case.Text, Case.Text + std::char_traits<char16_t>::length(Case.Text)));
    auto Value = TJsonString::Create(Case.Text);
    EXPECT_EQ(Value->IsDateTime(), Case.IsDateTime);
    // A rejected text reads as 0 with offset 0.
    EXPECT_EQ(Value->DateTimeOffset(), Case.Offset);
    if (!Case.IsDateTime) {
      EXPECT_EQ(Value->DateTime(), 0);
    } else if (Case.Text[3] == u'1') {
      // The fraction holds the clock time as written, not shifted by the zone, so the +02:30 case
      // still gives 05:06:07.1.
      const double Seconds = (Value->DateTime() - March4) * 86400;
      EXPECT_NEAR(Seconds, 5 * 3600 + 6 * 60 + 7 + Case.Millisecond / 1000.0, 1e-4);
    }
  }
}

TEST(JsonDateTime, WritesTheFormAndReadsItBack) {
  const double Moment = 44259 + (5 * 3600 + 6 * 60 + 7) / 86400.0;
  auto Array = TJsonArray::Create(1);
  // An offset of 60 minutes is written as +01:00.
  Array->SetDateTime(0, Moment, 60);
  EXPECT_EQ(Array->ToString(), u"[\"2021-03-04T05:06:07+01:00\"]");
  // The written zones fit an offset taken modulo 1440 minutes: 1500 gives 60, -1 gives -00:01, and
  // int32 min gives -128, that is -02:08.
  EXPECT_EQ(FormatJsonDateTime(Moment, 1500), u"2021-03-04T05:06:07+01:00");
  EXPECT_EQ(FormatJsonDateTime(Moment, -1), u"2021-03-04T05:06:07-00:01");
  // Milliseconds are written only when they are not zero.
  EXPECT_EQ(FormatJsonDateTime(Moment + 0.005 / 86400, -90), u"2021-03-04T05:06:07.005-01:30");
  EXPECT_EQ(FormatJsonDateTime(0, 0), u"1899-12-30T00:00:00+00:00");
  // Before 30 December 1899 the time of day is subtracted from the day number.
  EXPECT_EQ(FormatJsonDateTime(-1.25, 0), u"1899-12-29T06:00:00+00:00");
  // A time that rounds to midnight carries into the next day.
  EXPECT_EQ(FormatJsonDateTime(44259 - 1e-10, 0), u"2021-03-04T00:00:00+00:00");
  EXPECT_EQ(FormatJsonDateTime(Moment, std::numeric_limits<std::int32_t>::min()).substr(19),
            u"-02:08");

  // Written text must read back within half a millisecond, since only milliseconds are written,
  // and with the same offset, across both range ends and mixed zones.
  for (double Value : {Moment, -1.25, -600000.0 + 0.123, 2958465.999})
    for (std::int32_t Offset : {0, 59, -61, 23 * 60 + 59}) {
      auto Text = TJsonString::Create(FormatJsonDateTime(Value, Offset));
      ASSERT_TRUE(Text->IsDateTime());
      EXPECT_NEAR(Text->DateTime(), Value, 0.5e-3 / 86400 + 1e-9);
      EXPECT_EQ(Text->DateTimeOffset(), Offset);
    }
  // Day numbers -693594 and 2958466 lie outside the range, and NaN and infinity are rejected too.
  for (double Bad : {-693594.0, 2958466.0, std::nan(""), HUGE_VAL})
    EXPECT_EQ(ErrorOf([&] { FormatJsonDateTime(Bad, 0); }), u"Incorrect date-time value");
  auto Object = TJsonObject::Create();
  // A failed SetDateTime adds no member.
  EXPECT_EQ(ErrorOf([&] { Object->SetDateTime(u"d", 1e9, 0); }), u"Incorrect date-time value");
  EXPECT_EQ(Object->MemberCount(), 0);
  Object->SetDateTime(u"d", Moment, 0);
  EXPECT_EQ(Object->ToString(), u"{\"d\":\"2021-03-04T05:06:07+00:00\"}");
}

TEST(JsonObject, CapacityAndOrderFollowTheRulesThroughAnySequence) {
  // A plain model of the rules: append grows 0 -> 16 -> 32 ...; delete moves the last
  // member into the hole and cuts the capacity to the count when less than half is used.
  auto Object = TJsonObject::Create();
  std::vector<std::u16string> Names;
  std::int32_t Capacity = 0;
  std::uint64_t Seed = 7;
  // In 5000 pseudo-random steps, about three of five append and the rest delete; an empty object
  // always appends.
  for (int Step = 0; Step < 5000; ++Step) {
    Seed = Seed * 6364136223846793005ULL + 1442695040888963407ULL;
    const unsigned Choice = static_cast<unsigned>(Seed >> 40);
    if (Names.empty() || Choice % 5 < 3) {
      // The name comes from Step % 50 and Step / 50 % 26, so names repeat after 1300 steps; a name
      // already present is skipped.
      const std::u16string Name = u"n" +
                                  std::u16string(1, static_cast<char16_t>(u'A' + Step % 50)) +
                                  std::u16string(1, static_cast<char16_t>(u'a' + Step / 50 % 26));
      if (Object->Find(Name) >= 0)
        continue;
      Object->SetNumber(Name, Step);
      // Capacity grows only when the count already equals it before the append.
      if (static_cast<std::int32_t>(Names.size()) == Capacity)
        Capacity = Capacity == 0 ? 16 : 2 * Capacity;
      Names.push_back(Name);
    } else {
      const std::size_t Index = Choice % Names.size();
      Object->Delete(static_cast<std::int32_t>(Index));
      // Mirrors Delete by moving the last name into the hole.
      Names[Index] = Names.back();
      Names.pop_back();
      // The capacity is cut to the count when twice the count is below it.
      if (2 * Names.size() < static_cast<std::size_t>(Capacity))
        Capacity = static_cast<std::int32_t>(Names.size());
    }
    ASSERT_EQ(Object->GetMemberCapacity(), Capacity) << Step;
    ASSERT_EQ(Object->MemberCount(), static_cast<std::int32_t>(Names.size()));
  }
  for (std::size_t Index = 0; Index < Names.size(); ++Index)
    EXPECT_EQ(Object->GetMemberName(static_cast<std::int32_t>(Index)), Names[Index]);
  TJsonParser Parser;
  // Parsing appends member by member, so capacity is the smallest power of two at least the count,
  // never below 16, or 0 when empty; 20 members give 32.
  const TJsonPtr Read = Parser.Parse(Object->ToString());
  EXPECT_EQ(As<TJsonObject>(Read.get()).GetMemberCapacity(),
            Names.empty() ? 0
                          : std::max<std::int32_t>(
                                16, std::bit_ceil(static_cast<std::uint32_t>(Names.size()))));
}
