// Fuzz entry: the input is parsed as UTF-8; what parses is written compactly, parsed
// again and written again, and the two texts must be equal. Pretty text of the first
// tree must parse to the same compact text too, and so must the input padded to the
// size from which the parser reads into an arena.
#include "Json.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

using namespace VuzEroz;

namespace {

[[noreturn]] void Fail(const char *What) {
  std::fprintf(stderr, "json fuzz: %s\n", What);
  std::abort();
}

// A NaN or an infinity is never produced by the parser, and the text of a number
// with 15 digits reads back to the same text, so the second round must agree.
void RoundTrip(const TJson &Tree) {
  TJsonParser Parser;
  const std::u16string First = Tree.ToString();
  const TJsonPtr Again = Parser.Parse(First);
  if (Again->ToString() != First)
    Fail("compact text differs after a round trip");
  const std::u16string Pretty = Tree.ToString(true, false, 2);
  if (Parser.Parse(Pretty)->ToString() != First)
    Fail("pretty text reads back differently");
  if (Tree.Clone()->ToString() != First)
    Fail("a clone writes differently");
}

// Streams a tree through the writer, as its caller would.
void Stream(TJsonWriter &Writer, const TJson *Value, const std::u16string *Name) {
  if (const auto *Array = dynamic_cast<const TJsonArray *>(Value)) {
    Name ? Writer.BeginArray(*Name) : Writer.BeginArray();
    for (std::int32_t Index = 0; Index < Array->GetElementCount(); ++Index)
      Stream(Writer, Array->GetElement(Index), nullptr);
    Writer.EndArray();
  } else if (const auto *Object = dynamic_cast<const TJsonObject *>(Value)) {
    Name ? Writer.BeginObject(*Name) : Writer.BeginObject();
    for (std::int32_t Index = 0; Index < Object->MemberCount(); ++Index) {
      const std::u16string Member = Object->GetMemberName(Index);
      Stream(Writer, Object->GetMemberValue(Index), &Member);
    }
    Writer.EndObject();
  } else if (const auto *Number = dynamic_cast<const TJsonNumber *>(Value)) {
    Name ? Writer.Write(*Name, Number->Value()) : Writer.Write(Number->Value());
  } else if (const auto *Text = dynamic_cast<const TJsonString *>(Value)) {
    Name ? Writer.Write(*Name, Text->Value()) : Writer.Write(Text->Value());
  } else if (Value == JsonNull) {
    Name ? Writer.WriteNull(*Name) : Writer.WriteNull();
  } else {
    Name ? Writer.Write(*Name, Value == JsonTrue) : Writer.Write(Value == JsonTrue);
  }
}

// The writer's text must be the tree's own text, in UTF-8 and in UTF-16.
void CompareWriter(const TJson &Tree) {
  TMemoryStream Compact;
  {
    TJsonWriter Writer(Compact, false, false, 2, true);
    Stream(Writer, &Tree, nullptr);
    Writer.Check();
  }
  if (Compact.Bytes() != Tree.ToUtf8())
    Fail("the writer's compact text differs");
  TMemoryStream Pretty;
  {
    TJsonWriter Writer(Pretty, true, true, 1, false);
    Stream(Writer, &Tree, nullptr);
    Writer.Check();
  }
  const std::u16string Expected = Tree.ToString(true, true, 1);
  if (Pretty.Bytes().size() != Expected.size() * 2 ||
      std::memcmp(Pretty.Bytes().data(), Expected.data(), Pretty.Bytes().size()) != 0)
    Fail("the writer's pretty UTF-16 text differs");
}

// Texts of 4 KiB or more are read into an arena: the same text padded to that size must
// give the same tree, and a changed tree must be released as cleanly as an untouched one.
void CompareArena(TJsonParser &Parser, std::string_view Bytes, const TJson &Tree) {
  std::string Padded(Bytes);
  Padded.append(4096, ' ');
  const std::u16string Expected = Tree.ToString();
  TJsonPtr Large = Parser.ParseUtf8(Padded);
  if (Large->ToString() != Expected)
    Fail("a padded text reads differently");
  TJsonPtr Untouched = Parser.ParseUtf8(Padded);
  if (auto *Array = dynamic_cast<TJsonArray *>(Large.get()); Array && Array->GetElementCount() > 0)
    Array->SetNumber(0, 1);
  else if (auto *Object = dynamic_cast<TJsonObject *>(Large.get());
           Object && Object->MemberCount() > 0)
    Object->SetMemberName(0, u"renamed");
  const TJsonPtr Copy = Large->Clone();
  Large.reset();
  if (Copy->ToUtf8() != Utf16ToUtf8(Copy->ToString()))
    Fail("UTF-8 text differs from the converted UTF-16 text");
  Untouched.reset();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size) {
  const std::string_view Bytes(reinterpret_cast<const char *>(Data), Size);
  TJsonParser Parser;
  TJsonPtr Tree;
  try {
    Tree = Parser.ParseUtf8(Bytes);
  } catch (const EJsonError &Error) {
    if (Error.Message().empty())
      Fail("empty message");
  } catch (const EOverflow &) {
  }
  // The UTF-16 path must agree with the UTF-8 one.
  try {
    std::string_view Text = Bytes;
    if (Text.size() >= 3 && std::memcmp(Text.data(), "\xEF\xBB\xBF", 3) == 0)
      Text.remove_prefix(3);
    const TJsonPtr Other = Parser.Parse(Utf8ToUtf16(Text));
    if (!Tree || Other->ToString() != Tree->ToString())
      Fail("UTF-16 and UTF-8 reading differ");
  } catch (const EJsonError &) {
    if (Tree)
      Fail("UTF-16 reading fails where UTF-8 reading succeeds");
  } catch (const EOverflow &) {
    if (Tree)
      Fail("UTF-16 reading overflows where UTF-8 reading succeeds");
  }
  if (Tree) {
    try {
      RoundTrip(*Tree);
      CompareWriter(*Tree);
      if (Bytes.size() < 4096)
        CompareArena(Parser, Bytes, *Tree);
    } catch (const EJsonError &) {
      Fail("the written text does not parse");
    }
  }
  return 0;
}
