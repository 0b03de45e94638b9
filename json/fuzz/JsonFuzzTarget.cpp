// Fuzz entry: the input is parsed as UTF-8; what parses is written compactly, parsed
// again and written again, and the two texts must be equal. Pretty text of the first
// tree must parse to the same compact text too.
#include "Json.h"

#include <cstdint>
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
    } catch (const EJsonError &) {
      Fail("the written text does not parse");
    }
  }
  return 0;
}
