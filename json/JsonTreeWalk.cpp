/*
 * Turns a value tree into JSON text, compact or indented, and deep-copies trees, all without
 * recursion; the text goes either into a UTF-16 TStringBuilder or straight into UTF-8 bytes.
 * TWriter::Run keeps a vector of frames for the open arrays and objects. PutValue writes a scalar
 * at once, or opens a container and pushes its frame; Run then writes one member or element per
 * turn and closes a frame once its Next reaches Count. Both sinks offer the same Room, Advance,
 * PutString and PutOther calls, so one template body serves both encodings, and the SSE2 block
 * copier speeds up the plain runs inside strings. Clone walks the same way, creating each
 * container empty and filling it as its frame is visited.
 */
#include "JsonTreeWalk.h"

#include "JsonError.h"
#include "JsonEscape.h"
#include "JsonText.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace VuzEroz::JsonDetail {

namespace {

// ---------------------------------------------------------------------------------
// Runs of characters that stand for themselves, eight code units at a time.

#if defined(__SSE2__)
// The mask of the units of Block that need escaping (two bits per unit); with Ascii
// also of the units from 128 on.
template <bool Ascii> inline int SpecialUnits(__m128i Block) {
  // This is an unsigned compare done with signed instructions. Flipping the top bit maps 0..0xFFFF
  // onto the signed range, so units below 32 (control characters) compare less than -0x8000 + 32.
  // Quotes and backslashes are matched exactly.
  __m128i Special = _mm_or_si128(
      _mm_cmplt_epi16(_mm_xor_si128(Block, _mm_set1_epi16(-0x8000)), _mm_set1_epi16(-0x8000 + 32)),
      _mm_or_si128(_mm_cmpeq_epi16(Block, _mm_set1_epi16('"')),
                   _mm_cmpeq_epi16(Block, _mm_set1_epi16('\\'))));
  // For UTF-8 output, any unit with a bit of 0xFF80 set (any unit from 128 on) also stops the run,
  // since it needs more than one byte. The compare-with-zero result is inverted to mark those
  // units.
  if constexpr (Ascii)
    Special = _mm_or_si128(
        Special, _mm_xor_si128(_mm_cmpeq_epi16(
                                   _mm_and_si128(Block, _mm_set1_epi16(static_cast<short>(0xFF80))),
                                   _mm_setzero_si128()),
                               _mm_set1_epi16(-1)));
  // Each 16-bit lane gives two equal mask bits, so zero means all eight units can be copied
  // unchanged.
  return _mm_movemask_epi8(Special);
}
#endif

// Copies the leading units of [In, End) that stand for themselves (in UTF-8: and are
// ASCII) in blocks of eight, as far as whole blocks go.
template <class TUnit>
inline void CopyPlainBlocks(const char16_t *&In, const char16_t *End, TUnit *&Out) {
#if defined(__SSE2__)
  constexpr bool Utf8 = std::is_same_v<TUnit, char>;
  // Only whole blocks of eight are tested. A shorter tail, and a block holding a special unit, are
  // left to the caller's per-unit loop, with In still at that block's first unit.
  while (End - In >= 8) {
    const __m128i Block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(In));
    if (SpecialUnits<Utf8>(Block) != 0)
      return;
    // Every unit here is below 128, so the saturating pack gives its exact byte, and the low eight
    // bytes are stored.
    if constexpr (Utf8)
      _mm_storel_epi64(reinterpret_cast<__m128i *>(Out), _mm_packus_epi16(Block, Block));
    else
      _mm_storeu_si128(reinterpret_cast<__m128i *>(Out), Block);
    In += 8;
    Out += 8;
  }
#else
  (void)In;
  (void)End;
  (void)Out;
#endif
}

// ---------------------------------------------------------------------------------
// Where the text goes: the caller's UTF-16 buffer, or UTF-8 bytes. Both hand out room
// for a known number of units and take back how much of it was used.

class TUtf16Sink {
public:
  using TUnit = char16_t;

  // Reserve(0) gives the cursor at the builder's current end; the limit is all of its spare
  // capacity.
  explicit TUtf16Sink(TStringBuilder &Builder) : FBuilder(Builder) { Acquire(0); }
  TUtf16Sink(const TUtf16Sink &) = delete;
  TUtf16Sink &operator=(const TUtf16Sink &) = delete;

  // Room for Count more units from the cursor on.
  char16_t *Room(std::size_t Count) {
    // The units written so far are committed before more room is asked for, so the builder knows
    // its true length when it grows and copies.
    if (static_cast<std::size_t>(FLimit - FCursor) < Count) {
      FBuilder.Commit(FCursor);
      Acquire(Count);
    }
    return FCursor;
  }
  void Advance(char16_t *End) noexcept { FCursor = End; }
  void Finish() noexcept { FBuilder.Commit(FCursor); }

  // The quoted, escaped text, and after it the ASCII Suffix (":" after a member name).
  void PutString(std::u16string_view Text, std::string_view Suffix = {}) {
    // Six units per input unit are reserved up front, plus two quotes and the suffix, so the loop
    // below writes without further room checks.
    char16_t *Out = Room(Text.size() * 6 + 2 + Suffix.size());
    *Out++ = u'"';
    const char16_t *In = Text.data();
    const char16_t *const End = In + Text.size();
    while (In != End) {
      CopyPlainBlocks(In, End, Out);
      if (In == End)
        break;
      const char16_t Unit = *In++;
      if (NeedsEscape(Unit))
        Out += EscapeInto(Unit, Out);
      else
        *Out++ = Unit;
    }
    *Out++ = u'"';
    for (const char Byte : Suffix)
      *Out++ = static_cast<char16_t>(Byte);
    FCursor = Out;
  }

  // A value of a class the library does not know, through its own Write.
  void PutOther(const TJson &Value, bool Pretty, char16_t IndentChar, std::int32_t IndentStep,
                std::int32_t Indentation) {
    // Committing first lets the foreign Write append after the text so far. That Write may grow
    // and move the buffer, so the cursor and limit are fetched again afterwards.
    FBuilder.Commit(FCursor);
    if (Pretty)
      Value.Write(FBuilder, IndentChar, IndentStep, Indentation);
    else
      Value.Write(FBuilder);
    Acquire(0);
  }

private:
  void Acquire(std::size_t Count) {
    FCursor = FBuilder.Reserve(Count);
    FLimit = FCursor + (FBuilder.GetCapacity() - FBuilder.Length());
  }

  TStringBuilder &FBuilder;
  char16_t *FCursor = nullptr;
  char16_t *FLimit = nullptr;
};

// Writes UTF-8 into its own realloc-grown buffer, which the destructor frees; Finish copies the
// bytes out into a string.
class TUtf8Sink {
public:
  using TUnit = char;

  TUtf8Sink() = default;
  TUtf8Sink(const TUtf8Sink &) = delete;
  TUtf8Sink &operator=(const TUtf8Sink &) = delete;
  ~TUtf8Sink() { std::free(FBegin); }

  char *Room(std::size_t Count) {
    if (static_cast<std::size_t>(FLimit - FCursor) < Count)
      Grow(Count);
    return FCursor;
  }
  void Advance(char *End) noexcept { FCursor = End; }

  void PutString(std::u16string_view Text, std::string_view Suffix = {}) {
    // Six bytes per unit, as in the UTF-16 sink, cover a three-byte sequence for one unit and a
    // four-byte sequence for a pair.
    char *Out = Room(Text.size() * 6 + 2 + Suffix.size());
    char *const Start = Out;
    *Out++ = '"';
    const char16_t *In = Text.data();
    const char16_t *const End = In + Text.size();
    // Units counts the UTF-16 code units of the quoted text, starting with the two quotes, so that
    // the byte surplus can be derived at the end.
    std::size_t Units = 2;
    while (In != End) {
      const char16_t *const Plain = In;
      CopyPlainBlocks(In, End, Out);
      Units += static_cast<std::size_t>(In - Plain);
      if (In == End)
        break;
      std::uint32_t Code = *In++;
      // An ASCII unit is one byte and one unit. An escape adds Length to both counts, since its
      // bytes and units are counted alike.
      if (Code < 0x80) {
        if (NeedsEscape(static_cast<char16_t>(Code))) {
          const std::size_t Length = EscapeInto(static_cast<char16_t>(Code), Out);
          Out += Length;
          Units += Length;
        } else {
          *Out++ = static_cast<char>(Code);
          ++Units;
        }
        continue;
      }
      // From here on one unit is consumed. Below 0x800 it gives two bytes, and a non-surrogate
      // above that gives three; for example U+00E9 gives 0xC3 0xA9 and adds one to the surplus.
      ++Units;
      if (Code < 0x800) {
        *Out++ = static_cast<char>(0xC0 | (Code >> 6));
        *Out++ = static_cast<char>(0x80 | (Code & 0x3F));
        continue;
      }
      if (Code >= 0xD800 && Code <= 0xDFFF) {
        // A high surrogate followed by a low one is combined. For example D83D DE00 gives 0x10000
        // + (0x3D << 10) + 0x200 = 0x1F600, written as four bytes for two units.
        if (Code <= 0xDBFF && In != End && *In >= 0xDC00 && *In <= 0xDFFF) {
          Code = 0x10000 + ((Code - 0xD800) << 10) + (*In++ - 0xDC00u);
          ++Units;
          *Out++ = static_cast<char>(0xF0 | (Code >> 18));
          *Out++ = static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
          *Out++ = static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
          *Out++ = static_cast<char>(0x80 | (Code & 0x3F));
          continue;
        }
        Code = 0xFFFD; // a code unit that is not part of a valid pair
      }
      *Out++ = static_cast<char>(0xE0 | (Code >> 12));
      *Out++ = static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
      *Out++ = static_cast<char>(0x80 | (Code & 0x3F));
    }
    *Out++ = '"';
    // Only this string's surplus is counted here. The suffix is ASCII and adds nothing. Example:
    // "é" gives 4 bytes for 3 units, so FExtra grows by 1.
    FExtra += static_cast<std::size_t>(Out - Start) - Units;
    for (const char Byte : Suffix)
      *Out++ = Byte;
    FCursor = Out;
  }

  void PutOther(const TJson &Value, bool Pretty, char16_t IndentChar, std::int32_t IndentStep,
                std::int32_t Indentation) {
    // The foreign Write only produces UTF-16, so its text is built in a separate builder and
    // converted, and FExtra gains the byte surplus of that conversion.
    TStringBuilder Builder(0);
    if (Pretty)
      Value.Write(Builder, IndentChar, IndentStep, Indentation);
    else
      Value.Write(Builder);
    const std::string Bytes = Utf16ToUtf8(Builder.View());
    char *Out = Room(Bytes.size());
    if (!Bytes.empty())
      std::memcpy(Out, Bytes.data(), Bytes.size());
    FCursor = Out + Bytes.size();
    FExtra += Bytes.size() - static_cast<std::size_t>(Builder.Length());
  }

  std::string Finish() const {
    const std::size_t Length = static_cast<std::size_t>(FCursor - FBegin);
    // The same limit as the UTF-16 text this is the encoding of.
    if (Length - FExtra > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
      throw EJsonError(u"Text too long");
    return std::string(FBegin, Length);
  }

private:
  void Grow(std::size_t Count) {
    const std::size_t Used = static_cast<std::size_t>(FCursor - FBegin);
    // Room is asked for in code units at most (a unit takes up to 6 bytes only when
    // it also reserves 6 units), so this fails where the UTF-16 buffer fails.
    if (Count >
        static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) - (Used - FExtra))
      throw EJsonError(u"Text too long");
    const std::size_t Capacity = static_cast<std::size_t>(FLimit - FBegin);
    // The first buffer holds 64 KiB, and later ones double. If doubling is not enough, twice the
    // needed size is taken: with 65536 bytes used and 200000 asked for, the result is 531072.
    std::size_t Wanted = Capacity == 0 ? 65536 : 2 * Capacity;
    if (Wanted < Used + Count)
      Wanted = 2 * (Used + Count);
    // realloc keeps the bytes written so far. On failure the old block stays in FBegin and is
    // freed by the destructor.
    void *Memory = std::realloc(FBegin, Wanted);
    if (Memory == nullptr)
      throw std::bad_alloc();
    FBegin = static_cast<char *>(Memory);
    FCursor = FBegin + Used;
    FLimit = FBegin + Wanted;
  }

  char *FBegin = nullptr;
  char *FCursor = nullptr;
  char *FLimit = nullptr;
  std::size_t FExtra = 0; // bytes beyond the UTF-16 code units they encode
};

// Callers pass ASCII only, so widening byte by byte gives the exact text in either unit type.
template <class TSink> void PutAscii(TSink &Sink, const char *Text, std::size_t Length) {
  auto *Out = Sink.Room(Length);
  for (std::size_t Index = 0; Index < Length; ++Index)
    Out[Index] = static_cast<typename TSink::TUnit>(Text[Index]);
  Sink.Advance(Out + Length);
}

template <class TSink> void PutChar(TSink &Sink, char Value) {
  auto *Out = Sink.Room(1);
  *Out = static_cast<typename TSink::TUnit>(Value);
  Sink.Advance(Out + 1);
}

template <class TSink> void PutNumber(TSink &Sink, double Value) {
  // UTF-8 writes straight into the sink, whose 40 bytes of room exceed the 32 the formatter needs.
  // UTF-16 goes through a stack buffer and is widened.
  if constexpr (sizeof(typename TSink::TUnit) == 1) {
    char *Out = Sink.Room(40);
    Sink.Advance(Out + JsonFloatToChars(Value, Out));
  } else {
    char Text[40];
    PutAscii(Sink, Text, JsonFloatToChars(Value, Text));
  }
}

// A line break, then Count copies of the indentation character.
template <class TSink> void PutLineBreak(TSink &Sink, char16_t IndentChar, std::int32_t Count) {
  // A negative count writes no indentation, but the line break is still written.
  const std::size_t Repeat = Count > 0 ? static_cast<std::size_t>(Count) : 0;
  auto *Out = Sink.Room(Repeat + 2);
  Out[0] = static_cast<typename TSink::TUnit>('\r');
  Out[1] = static_cast<typename TSink::TUnit>('\n');
  std::fill_n(Out + 2, Repeat, static_cast<typename TSink::TUnit>(IndentChar));
  Sink.Advance(Out + 2 + Repeat);
}

template <class TSink> void PutRepeated(TSink &Sink, char16_t IndentChar, std::int32_t Count) {
  if (Count <= 0)
    return;
  auto *Out = Sink.Room(static_cast<std::size_t>(Count));
  std::fill_n(Out, Count, static_cast<typename TSink::TUnit>(IndentChar));
  Sink.Advance(Out + Count);
}

// The indentation one level further in, kept within 32 bits whatever the step.
std::int32_t InnerIndentation(std::int32_t Indentation, std::int32_t IndentStep) {
  // The sum is taken in 64 bits and clamped, so an indentation of 2147483647 with step 4 stays
  // 2147483647 instead of wrapping negative. A negative step can give negative values, which are
  // written as no indentation.
  const std::int64_t Inner = static_cast<std::int64_t>(Indentation) + IndentStep;
  if (Inner > std::numeric_limits<std::int32_t>::max())
    return std::numeric_limits<std::int32_t>::max();
  if (Inner < std::numeric_limits<std::int32_t>::min())
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(Inner);
}

} // namespace

// ---------------------------------------------------------------------------------
// Writing: an explicit stack of the open containers instead of recursion.

class TTreeWalk::TWriter {
public:
  // Writes Root, then serves the top frame again and again: one element or member per turn, or its
  // closing bracket once all are written, until no container is left open.
  template <class TSink, bool Pretty>
  static void Run(const TJson &Root, TSink &Sink, char16_t IndentChar, std::int32_t IndentStep,
                  std::int32_t Indentation) {
    std::vector<TFrame> Stack;
    // Piece holds 32 copies of the indentation character, so indentation of up to 32 units is
    // written with one fixed-size copy.
    typename TSink::TUnit Piece[IndentPiece];
    std::fill_n(Piece, IndentPiece, static_cast<typename TSink::TUnit>(IndentChar));
    PutValue<TSink, Pretty>(Root, Sink, Stack, IndentChar, IndentStep, Indentation);
    while (!Stack.empty()) {
      TFrame &Frame = Stack.back();
      if (Frame.Next == Frame.Count) {
        // A pretty closing is a line break with the container's own indentation, then the bracket.
        // So [1,2] at indentation 0 with step 2 is written as [\r\n  1,\r\n  2\r\n].
        const char Closing = Frame.Object ? '}' : ']';
        if constexpr (Pretty)
          PutLineBreak(Sink, IndentChar, Frame.Indentation);
        PutChar(Sink, Closing);
        Stack.pop_back();
        continue;
      }
      const std::int32_t Index = Frame.Next++;
      // Children sit one step further in than their container; compact output ignores indentation.
      const std::int32_t Inner = Pretty ? InnerIndentation(Frame.Indentation, IndentStep) : 0;
      if constexpr (Pretty) {
        // "[\r\n" opens a container; every element but the first starts with ",\r\n",
        // the closing bracket with "\r\n". Short indentation is copied in one piece
        // (the room asked for leaves space for the whole piece).
        const std::size_t Repeat = Inner > 0 ? static_cast<std::size_t>(Inner) : 0;
        auto *Out = Sink.Room(Repeat + 3 + IndentPiece);
        if (Index > 0) {
          *Out++ = static_cast<typename TSink::TUnit>(',');
          *Out++ = static_cast<typename TSink::TUnit>('\r');
          *Out++ = static_cast<typename TSink::TUnit>('\n');
        }
        // The whole 32-unit piece is copied even when fewer units are wanted. Advance then moves
        // on by Repeat units only, and what follows overwrites the surplus.
        if (Repeat <= IndentPiece)
          std::memcpy(Out, Piece, sizeof Piece);
        else
          std::fill_n(Out, Repeat, static_cast<typename TSink::TUnit>(IndentChar));
        Sink.Advance(Out + Repeat);
      } else if (Index > 0) {
        PutChar(Sink, ',');
      }
      // A member is written as its quoted name with the ": " or ":" suffix, then its value; an
      // empty slot is written as null.
      const TJson *Value;
      if (Frame.Object) {
        const auto &Member = static_cast<const TJsonObject *>(Frame.Container)
                                 ->FMembers[static_cast<std::size_t>(Index)];
        Sink.PutString(NameText(Member.FName), Pretty ? ": " : ":");
        Value = Member.FValue;
      } else {
        Value = static_cast<const TJsonArray *>(Frame.Container)
                    ->FElements[static_cast<std::size_t>(Index)];
      }
      // Frame may move when the stack grows: nothing of it is used from here on.
      PutValue<TSink, Pretty>(Value != nullptr ? *Value : *JsonNull, Sink, Stack, IndentChar,
                              IndentStep, Inner);
    }
  }

private:
  static constexpr std::size_t IndentPiece = 32;

  // One open container. Next is the index of the next child to write, Count is the child count
  // taken when the container opened, and Indentation is that of the container's own line.
  struct TFrame {
    const TJson *Container;
    std::int32_t Next;
    std::int32_t Count;
    std::int32_t Indentation;
    bool Object;
  };

  template <class TSink, bool Pretty>
  static void PutValue(const TJson &Value, TSink &Sink, std::vector<TFrame> &Stack,
                       char16_t IndentChar, std::int32_t IndentStep, std::int32_t Indentation) {
    switch (KindOf(Value)) {
    case TJsonKind::Null:
      PutAscii(Sink, "null", 4);
      return;
    case TJsonKind::False:
      PutAscii(Sink, "false", 5);
      return;
    case TJsonKind::True:
      PutAscii(Sink, "true", 4);
      return;
    case TJsonKind::Number:
      PutNumber(Sink, static_cast<const TJsonNumber &>(Value).Value());
      return;
    case TJsonKind::String:
      Sink.PutString(static_cast<const TJsonString &>(Value).Value());
      return;
    // A non-empty container writes only its opening here and leaves its children to Run through
    // the pushed frame. An empty one closes at once; in pretty form that is "[", a line break, its
    // indentation and "]".
    case TJsonKind::Array:
    case TJsonKind::Object: {
      const bool Object = KindOf(Value) == TJsonKind::Object;
      const std::int32_t Count = Object ? static_cast<const TJsonObject &>(Value).MemberCount()
                                        : static_cast<const TJsonArray &>(Value).GetElementCount();
      if constexpr (Pretty) {
        PutChar(Sink, Object ? '{' : '[');
        PutLineBreak(Sink, IndentChar, 0);
        if (Count == 0) {
          PutRepeated(Sink, IndentChar, Indentation);
          PutChar(Sink, Object ? '}' : ']');
          return;
        }
      } else {
        PutChar(Sink, Object ? '{' : '[');
        if (Count == 0) {
          PutChar(Sink, Object ? '}' : ']');
          return;
        }
      }
      Stack.push_back(TFrame{&Value, 0, Count, Indentation, Object});
      return;
    }
    // Classes outside the known kinds go through their virtual Write, pretty or compact as asked.
    case TJsonKind::Other:
      Sink.PutOther(Value, Pretty, IndentChar, IndentStep, Indentation);
      return;
    }
  }
};

// Writes through a sink over Builder, then commits what the cursor covers. Choosing the template
// by Pretty leaves the indentation code out of compact output.
void TTreeWalk::Write(const TJson &Value, TStringBuilder &Builder, bool Pretty, char16_t IndentChar,
                      std::int32_t IndentStep, std::int32_t Indentation) {
  TUtf16Sink Sink(Builder);
  if (Pretty)
    TWriter::Run<TUtf16Sink, true>(Value, Sink, IndentChar, IndentStep, Indentation);
  else
    TWriter::Run<TUtf16Sink, false>(Value, Sink, IndentChar, IndentStep, Indentation);
  Sink.Finish();
}

// Starts at indentation 0. Finish checks the text against the 32-bit UTF-16 limit before copying
// the bytes out.
std::string TTreeWalk::WriteUtf8(const TJson &Value, bool Pretty, char16_t IndentChar,
                                 std::int32_t IndentStep) {
  TUtf8Sink Sink;
  if (Pretty)
    TWriter::Run<TUtf8Sink, true>(Value, Sink, IndentChar, IndentStep, 0);
  else
    TWriter::Run<TUtf8Sink, false>(Value, Sink, IndentChar, IndentStep, 0);
  return Sink.Finish();
}

// ---------------------------------------------------------------------------------
// Copying: containers are made empty and filled as the walk reaches them.

TJsonPtr TTreeWalk::Clone(const TJson &Value) {
  // Called for containers only, so anything that is not an array becomes an empty object. Arrays
  // are made with their final element count, so their children are stored by index.
  const auto EmptyCopy = [](const TJson &Source) -> TJsonPtr {
    if (KindOf(Source) == TJsonKind::Array)
      return TJsonArray::Create(static_cast<const TJsonArray &>(Source).GetElementCount());
    return TJsonObject::Create();
  };
  const auto IsContainer = [](const TJson &Source) {
    const TJsonKind Kind = KindOf(Source);
    return Kind == TJsonKind::Array || Kind == TJsonKind::Object;
  };
  // Scalars, literals and classes of other kinds copy themselves directly.
  if (!IsContainer(Value))
    return Value.Clone();
  struct TFrame {
    const TJson *Source;
    TJson *Copy;
    std::int32_t Next;
  };
  TJsonPtr Root = EmptyCopy(Value);
  std::vector<TFrame> Stack;
  // Each frame pairs a source container with its copy; the first one pairs Value with the new
  // empty root.
  Stack.push_back(TFrame{&Value, Root.get(), 0});
  while (!Stack.empty()) {
    TFrame &Frame = Stack.back();
    const bool Object = KindOf(*Frame.Source) == TJsonKind::Object;
    const std::int32_t Count =
        Object ? static_cast<const TJsonObject *>(Frame.Source)->MemberCount()
               : static_cast<const TJsonArray *>(Frame.Source)->GetElementCount();
    // Count is read again from the source on each turn; the walk never changes the source.
    if (Frame.Next == Count) {
      Stack.pop_back();
      continue;
    }
    const std::int32_t Index = Frame.Next++;
    TJson *const Target = Frame.Copy;
    // An empty slot or value becomes the shared null in the copy.
    const TJson *Element;
    if (Object)
      Element = static_cast<const TJsonObject *>(Frame.Source)
                    ->FMembers[static_cast<std::size_t>(Index)]
                    .FValue;
    else
      Element =
          static_cast<const TJsonArray *>(Frame.Source)->FElements[static_cast<std::size_t>(Index)];
    const TJson &Source = Element != nullptr ? *Element : *JsonNull;
    const bool Nested = IsContainer(Source);
    // A nested container is copied empty and filled later through its own frame, so the tree is
    // copied depth-first, in document order, without recursion.
    TJsonPtr Copy = Nested ? EmptyCopy(Source) : Source.Clone();
    // Made stays valid after Copy is handed over, because the target then owns the value.
    TJson *const Made = Copy.get();
    if (Object) {
      const auto &Member =
          static_cast<const TJsonObject *>(Frame.Source)->FMembers[static_cast<std::size_t>(Index)];
      // Object copies append their members in the source order, with the names copied as text.
      static_cast<TJsonObject *>(Target)->AppendNamed(NameText(Member.FName), std::move(Copy));
    } else {
      // The array's slots were created empty, and each one takes ownership of its copy.
      static_cast<TJsonArray *>(Target)->FElements[static_cast<std::size_t>(Index)] =
          Copy.release();
    }
    // Frame may move when the stack grows: nothing of it is used from here on.
    if (Nested)
      Stack.push_back(TFrame{&Source, Made, 0});
  }
  // If an append throws, Root still owns everything copied so far and releases it.
  return Root;
}

} // namespace VuzEroz::JsonDetail
