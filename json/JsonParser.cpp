#include "JsonParser.h"

#include "JsonArena.h"
#include "JsonChars.h"
#include "JsonError.h"
#include "JsonStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace VuzEroz {

namespace {

// Raised by the UTF-8 reading at the first fault; ParseUtf8 then reads the decoded
// text again to report the fault with its UTF-16 row and column.
struct TUtf8Fault {};

// ---------------------------------------------------------------------------------
// Number arithmetic. Every step is computed in extended precision (64-bit
// significand) and rounded to a double when it is stored, which is what makes 0.3
// read as 0.30000000000000004. Overflow raises EOverflow.

using TExtended = long double;
static_assert(sizeof(TExtended) >= 10, "the number reader needs an extended-precision long double");

inline double Stored(TExtended Value) {
  const double Result = static_cast<double>(Value);
  if (std::isinf(Result))
    throw EOverflow();
  return Result;
}

// 10 to the Magnitude by repeated squaring, lowest bit first.
TExtended FormPowerOfTen(std::uint32_t Magnitude) {
  TExtended Result = 1;
  TExtended Base = 10;
  for (;;) {
    if (Magnitude & 1u) {
      Result *= Base;
      if (std::isinf(Result))
        throw EOverflow();
    }
    Magnitude >>= 1;
    if (Magnitude == 0)
      return Result;
    Base *= Base;
    if (std::isinf(Base))
      throw EOverflow();
  }
}

constexpr std::uint32_t PowerTableSize = 400;
constexpr std::size_t ScaleTableSize = 400;

struct TNumberTables {
  TExtended Positive[PowerTableSize];
  TExtended Negative[PowerTableSize];
  double Scale[ScaleTableSize]; // the weight of the k-th fraction digit
  TNumberTables() {
    for (std::uint32_t Index = 0; Index < PowerTableSize; ++Index) {
      Positive[Index] = FormPowerOfTen(Index);
      Negative[Index] = 1 / Positive[Index];
    }
    double Weight = 0.1;
    for (std::size_t Index = 0; Index < ScaleTableSize; ++Index) {
      Scale[Index] = Weight;
      Weight = static_cast<double>(Weight * static_cast<TExtended>(0.1L));
    }
  }
};

const TNumberTables &NumberTables() {
  static const TNumberTables Tables;
  return Tables;
}

constexpr std::uint64_t ExactIntegerLimit = std::uint64_t{1} << 53;

// One digit of the fraction: d x s + v, the product and the sum in extended precision,
// the sum then rounded to a double. The product of a digit (4 bits) and a double (53
// bits) is exact in the 64-bit significand, so the result is the exact sum rounded
// twice: to 64 bits, then to 53.
inline double AddFractionDigit(double Value, unsigned Digit, double Scale) {
  return static_cast<double>(static_cast<TExtended>(Digit) * static_cast<TExtended>(Scale) +
                             static_cast<TExtended>(Value));
}

// The fraction digits from Cursor on added to Value, one after another as above; the
// cursor ends at the first code unit that is not a digit.
template <class TChar>
double ReadFraction(double Value, const TChar *&Cursor, const TChar *End, const double *Scale,
                    std::size_t Place = 0) {
  // Past the table the weight has reached zero and stays there, and a digit adds
  // nothing; a zero digit adds exactly nothing either.
  for (; Cursor != End; ++Cursor, ++Place) {
    const unsigned Digit = static_cast<unsigned>(*Cursor) - u'0';
    if (Digit > 9)
      break;
    if (Digit != 0 && Place < ScaleTableSize)
      Value = AddFractionDigit(Value, Digit, Scale[Place]);
  }
  return Value;
}

#if defined(__x86_64__) && defined(__GNUC__)
// Out of the loop below, so that the value stays in a register there.
[[gnu::noinline, gnu::cold]] double AddFractionDigitApart(double Value, unsigned Digit,
                                                          double Scale) {
  return AddFractionDigit(Value, Digit, Scale);
}

// The same with one fused multiply-add per digit, which rounds the exact sum once,
// straight to 53 bits. Rounding twice gives another double only when the first rounding
// lands exactly on the midpoint between two doubles, which needs the exact sum within
// 2^-12 ulp of that midpoint: such a digit (and anything unusual: tiny weights, a power
// of two) takes the extended step instead. The distance from the midpoint is the
// remainder of the sum, computed by a second fused multiply-add from the difference of
// value and result. That difference is exact: either the value is 0, or it is at least
// the weight of its first non-zero digit, which is more than 9 times the weight of any
// later digit, so the result is at most twice the value (Sterbenz).
constexpr double DigitFactors[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
// The weights of these places lie far above the subnormal range, and so do the
// remainders below.
constexpr std::size_t FusedPlaces = 280;
static_assert(FusedPlaces < ScaleTableSize);

template <class TChar>
__attribute__((target("fma"))) double ReadFractionFused(double Value, const TChar *&Cursor,
                                                        const TChar *End, const double *Scale) {
  constexpr std::uint64_t ExponentMask = 0x7FF0000000000000ULL;
  constexpr std::uint64_t FractionMask = 0x000FFFFFFFFFFFFFULL;
  const TChar *In = Cursor;
  const TChar *const FusedEnd =
      End - In > static_cast<std::ptrdiff_t>(FusedPlaces) ? In + FusedPlaces : End;
  const double *Weight = Scale;
  // Zeros before the first digit that counts add nothing; from there on no result is 0.
  if (Value == 0)
    for (; In != FusedEnd && *In == u'0'; ++In)
      ++Weight;
  for (; In != FusedEnd; ++In, ++Weight) {
    const unsigned Digit = static_cast<unsigned>(*In) - u'0';
    if (Digit > 9)
      break;
    const double Factor = DigitFactors[Digit];
    const double Result = __builtin_fma(Factor, *Weight, Value);
    const double Remainder = __builtin_fma(Factor, *Weight, Value - Result);
    std::uint64_t Bits;
    std::memcpy(&Bits, &Result, sizeof Bits);
    std::uint64_t RemainderBits;
    std::memcpy(&RemainderBits, &Remainder, sizeof RemainderBits);
    // The bits of |Remainder| minus those of half an ulp of Result (the value is not
    // negative): within 2^-10 of that half, in either direction, the difference is
    // below 2^43 in magnitude. A result that is a power of two has a finer grid below
    // it: the extended step too.
    const std::uint64_t FromHalf = (RemainderBits & ~(std::uint64_t{1} << 63)) -
                                   (Bits & ExponentMask) + (std::uint64_t{53} << 52) +
                                   (std::uint64_t{1} << 43);
    if (__builtin_expect(FromHalf < (std::uint64_t{1} << 44) || (Bits & FractionMask) == 0, 0))
      Value = AddFractionDigitApart(Value, Digit, *Weight);
    else
      Value = Result;
  }
  Cursor = In;
  return ReadFraction(Value, Cursor, End, Scale, static_cast<std::size_t>(Weight - Scale));
}

inline bool HasFusedMultiplyAdd() noexcept {
  static const bool Has = __builtin_cpu_supports("fma");
  return Has;
}
#endif

template <class TChar>
double ReadFractionDigits(double Value, const TChar *&Cursor, const TChar *End, const double *Scale,
                          bool Fused) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (Fused)
    return ReadFractionFused(Value, Cursor, End, Scale);
#else
  (void)Fused;
#endif
  return ReadFraction(Value, Cursor, End, Scale);
}

inline bool CanFuse() noexcept {
#if defined(__x86_64__) && defined(__GNUC__)
  return HasFusedMultiplyAdd();
#else
  return false;
#endif
}

// Exponent digits beyond this many are counted no further: any exponent above 4932
// already lies beyond the extended range and fails the same way.
constexpr std::uint32_t ExponentCap = 100000000;

// ---------------------------------------------------------------------------------
// The reader, for UTF-16 code units or for UTF-8 bytes.

template <class TChar> constexpr bool IsUtf8 = sizeof(TChar) == 1;

inline int HexValue(unsigned Value) {
  if (Value >= '0' && Value <= '9')
    return static_cast<int>(Value - '0');
  if (Value >= 'A' && Value <= 'F')
    return static_cast<int>(Value - 'A' + 10);
  if (Value >= 'a' && Value <= 'f')
    return static_cast<int>(Value - 'a' + 10);
  return -1;
}

} // namespace

using JsonDetail::TArena;
using JsonDetail::TArenaValue;
using JsonDetail::TJsonName;

static_assert(sizeof(TArenaValue<TJsonString>) == sizeof(TJsonString),
              "the text follows the value");

// Texts shorter than this are read into values of their own: an arena chunk would be
// mostly empty.
constexpr std::size_t ArenaThreshold = 4096;

// Member names met in one text, so that the members of many objects share one copy of
// each name. Entries point into the text being read; a new parse invalidates them all
// at once by its generation number.
struct TJsonParser::TNameTable {
  struct TEntry {
    std::uint32_t Generation = 0;
    std::uint32_t Length = 0;
    const void *Source = nullptr;
    TJsonName *Name = nullptr;
  };
  static constexpr std::size_t Size = 1024;      // a power of two
  static constexpr std::size_t Limit = Size / 2; // names kept per text
  static constexpr std::size_t LongestName = 48; // code units
  TEntry Entries[Size];
  std::uint32_t Generation = 1;
  std::size_t Used = 0;

  void Reset() noexcept {
    Used = 0;
    if (++Generation == 0) {
      for (TEntry &Entry : Entries)
        Entry = TEntry();
      Generation = 1;
    }
  }

  static bool SameBytes(const void *Left, const void *Right, std::size_t Count) noexcept {
    const auto *First = static_cast<const unsigned char *>(Left);
    const auto *Second = static_cast<const unsigned char *>(Right);
    std::size_t Done = 0;
    for (; Done + 8 <= Count; Done += 8) {
      std::uint64_t A;
      std::uint64_t B;
      std::memcpy(&A, First + Done, 8);
      std::memcpy(&B, Second + Done, 8);
      if (A != B)
        return false;
    }
    for (; Done < Count; ++Done)
      if (First[Done] != Second[Done])
        return false;
    return true;
  }

  // A name of Length code units with one reference, in the arena when there is one.
  static TJsonName *Allocate(std::size_t Length, TArena *Arena) {
    if (Arena == nullptr)
      return TJsonName::Allocate(Length);
    if (Length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
      throw EJsonError(u"Text too long");
    JsonDetail::TStorage Storage;
    auto *Name = static_cast<TJsonName *>(
        Arena->AllocateAny(sizeof(TJsonName) + Length * sizeof(char16_t), Storage));
    Name->Refs = 1;
    Name->Length = static_cast<std::uint32_t>(Length);
    Name->Storage = Storage;
    return Name;
  }

  static TJsonName *Make(std::u16string_view Text, TArena *Arena) {
    if (Text.empty())
      return nullptr;
    TJsonName *Name = Allocate(Text.size(), Arena);
    std::memcpy(Name->Text(), Text.data(), Text.size() * sizeof(char16_t));
    return Name;
  }

  template <class TChar>
  static TJsonName *Make(const TChar *Source, std::size_t Length, TArena *Arena) {
    TJsonName *Name = Allocate(Length, Arena);
    char16_t *Out = Name->Text();
    for (std::size_t Index = 0; Index < Length; ++Index)
      Out[Index] = static_cast<char16_t>(Source[Index]);
    return Name;
  }

  // A name for a run of the text without escapes (and, in UTF-8, without any byte
  // above 127), with one more reference for the caller.
  template <class TChar> TJsonName *Intern(const TChar *Source, std::size_t Length, TArena *Arena) {
    if (Length == 0)
      return nullptr;
    if (Length > LongestName)
      return Make(Source, Length, Arena);
    const std::size_t Bytes = Length * sizeof(TChar);
    const auto *Data = reinterpret_cast<const unsigned char *>(Source);
    // Eight bytes at a time: names are short and the hash is on every member's way.
    std::uint64_t Hash = Bytes * 0x9E3779B97F4A7C15ULL;
    std::size_t Done = 0;
    for (; Done + 8 <= Bytes; Done += 8) {
      std::uint64_t Word;
      std::memcpy(&Word, Data + Done, 8);
      Hash = (Hash ^ Word) * 0xFF51AFD7ED558CCDULL;
      Hash ^= Hash >> 32;
    }
    if (Done < Bytes) {
      std::uint64_t Word = 0;
      std::memcpy(&Word, Data + Done, Bytes - Done);
      Hash = (Hash ^ Word) * 0xFF51AFD7ED558CCDULL;
      Hash ^= Hash >> 32;
    }
    std::size_t Slot = static_cast<std::size_t>(Hash ^ (Hash >> 29)) & (Size - 1);
    for (;;) {
      TEntry &Entry = Entries[Slot];
      if (Entry.Generation != Generation) {
        TJsonName *Name = Make(Source, Length, Arena);
        if (Used < Limit) {
          ++Used;
          Entry.Generation = Generation;
          Entry.Length = static_cast<std::uint32_t>(Length);
          Entry.Source = Source;
          Entry.Name = Name;
        }
        return Name;
      }
      if (Entry.Length == Length && SameBytes(Entry.Source, Source, Bytes)) {
        ++Entry.Name->Refs;
        return Entry.Name;
      }
      Slot = (Slot + 1) & (Size - 1);
    }
  }
};

template <class TChar> class TJsonParserCore {
public:
  TJsonParserCore(const TChar *Begin, const TChar *End, TStringBuilder &Builder,
                  std::vector<TJson *> &Elements,
                  std::vector<std::pair<TJsonName *, TJson *>> &Members,
                  TJsonParser::TNameTable &Names, TArena *Arena)
      : FBegin(Begin), FEnd(End), FCursor(Begin), FBuilder(Builder), FElements(Elements),
        FMembers(Members), FNames(Names), FArena(Arena), FTables(NumberTables()),
        FFused(CanFuse()) {
    FNames.Reset();
  }

  TJsonPtr ParseRoot() {
    TJsonPtr Root = ParseValue(0);
    SkipWhiteSpace();
    if (FCursor != FEnd)
      Error(FCursor, u"Unexpected character");
    return Root;
  }

private:
  const TChar *const FBegin;
  const TChar *const FEnd;
  const TChar *FCursor;
  TStringBuilder &FBuilder;
  std::vector<TJson *> &FElements;
  std::vector<std::pair<TJsonName *, TJson *>> &FMembers;
  TJsonParser::TNameTable &FNames;
  TArena *const FArena; // nullptr: every value on its own
  const TNumberTables &FTables;
  const bool FFused; // the processor has fused multiply-add

  TJsonPtr NewNumber(double Value) {
    if (FArena == nullptr)
      return TJsonNumber::Create(Value);
    void *Where = FArena->Allocate(sizeof(TArenaValue<TJsonNumber>));
    return TJsonPtr(new (Where) TArenaValue<TJsonNumber>(Value));
  }

  TJsonOwned<TJsonString> NewString(std::size_t Length) {
    if (FArena == nullptr)
      return TJsonString::Allocate(Length);
    if (Length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
      throw EJsonError(u"Text too long");
    const std::size_t Size = sizeof(TArenaValue<TJsonString>) + Length * sizeof(char16_t);
    if (Size > JsonDetail::ArenaLargest) {
      void *Where = FArena->AllocateLarge(Size);
      return TJsonOwned<TJsonString>(new (Where) JsonDetail::TLargeArenaValue<TJsonString>(Length));
    }
    void *Where = FArena->Allocate(Size);
    return TJsonOwned<TJsonString>(new (Where) TArenaValue<TJsonString>(Length));
  }

  TJsonOwned<TJsonArray> NewArray() {
    if (FArena == nullptr)
      return TJsonOwned<TJsonArray>(new TJsonArray());
    void *Where = FArena->Allocate(sizeof(TArenaValue<TJsonArray>));
    return TJsonOwned<TJsonArray>(new (Where) TArenaValue<TJsonArray>());
  }

  TJsonOwned<TJsonObject> NewObject() {
    if (FArena == nullptr)
      return TJsonOwned<TJsonObject>(new TJsonObject());
    void *Where = FArena->Allocate(sizeof(TArenaValue<TJsonObject>));
    return TJsonOwned<TJsonObject>(new (Where) TArenaValue<TJsonObject>());
  }

  [[noreturn]] void Error(const TChar *At, std::u16string_view Message) const {
    if constexpr (IsUtf8<TChar>) {
      (void)At;
      (void)Message;
      throw TUtf8Fault();
    } else {
      std::int64_t Row;
      std::int64_t Column;
      PositionToRowColumn(std::u16string_view(FBegin, static_cast<std::size_t>(FEnd - FBegin)),
                          static_cast<std::size_t>(At - FBegin), Row, Column);
      const std::string Place =
          "Error at " + std::to_string(Row) + ", " + std::to_string(Column) + ": ";
      std::u16string Text(Place.begin(), Place.end());
      Text.append(Message);
      throw EJsonError(Text);
    }
  }

  void SkipWhiteSpace() noexcept {
    const TChar *Cursor = FCursor;
    if (Cursor == FEnd || !IsJsonWhiteSpace(*Cursor))
      return;
    ++Cursor;
    // Indentation comes in runs of spaces: eight bytes (four code units) at a time.
    constexpr std::uint64_t Spaces = IsUtf8<TChar> ? 0x2020202020202020ULL : 0x0020002000200020ULL;
    while (FEnd - Cursor >= static_cast<std::ptrdiff_t>(8 / sizeof(TChar))) {
      std::uint64_t Word;
      std::memcpy(&Word, Cursor, 8);
      if (Word != Spaces)
        break;
      Cursor += 8 / sizeof(TChar);
    }
    while (Cursor != FEnd && IsJsonWhiteSpace(*Cursor))
      ++Cursor;
    FCursor = Cursor;
  }

  void Read(char16_t Expected) {
    if (FCursor == FEnd || *FCursor != Expected) {
      const char16_t Text[] = {u'\'', Expected, u'\'', u' ', u'e', u'x',
                               u'p',  u'e',     u'c',  u't', u'e', u'd'};
      Error(FCursor, std::u16string_view(Text, 12));
    }
    ++FCursor;
  }

  TJsonPtr ParseValue(int Depth) {
    SkipWhiteSpace();
    if (FCursor == FEnd)
      Error(FCursor, u"No JSON value found");
    switch (*FCursor) {
    case u'"':
      return ParseStringValue();
    case u'-':
    case u'0':
    case u'1':
    case u'2':
    case u'3':
    case u'4':
    case u'5':
    case u'6':
    case u'7':
    case u'8':
    case u'9':
      return NewNumber(ParseNumber());
    case u'[':
      return ParseArray(Depth + 1);
    case u'{':
      return ParseObject(Depth + 1);
    default:
      return ParseLiteral();
    }
  }

  TJsonPtr ParseLiteral() {
    const TChar *const Start = FCursor;
    while (FCursor != FEnd) {
      const char16_t Unit = *FCursor;
      if (IsJsonWhiteSpace(Unit) || IsJsonStructural(Unit) || Unit == u'-' || Unit == u'"')
        break;
      ++FCursor;
    }
    const std::size_t Length = static_cast<std::size_t>(FCursor - Start);
    const auto Is = [Start, Length](const char *Word, std::size_t WordLength) {
      if (Length != WordLength)
        return false;
      for (std::size_t Index = 0; Index < Length; ++Index)
        if (Start[Index] != static_cast<unsigned char>(Word[Index]))
          return false;
      return true;
    };
    if (Is("null", 4))
      return TJsonPtr(JsonNull);
    if (Is("false", 5))
      return TJsonPtr(JsonFalse);
    if (Is("true", 4))
      return TJsonPtr(JsonTrue);
    std::u16string Message = u"Incorrect value ";
    Message.append(Start, FCursor);
    Error(Start, Message);
  }

  static bool IsPlain(TChar Unit) noexcept {
    if constexpr (IsUtf8<TChar>)
      return Unit != '"' && Unit != '\\' && Unit < 0x80;
    else
      return Unit != u'"' && Unit != u'\\';
  }

  void AppendRun(const TChar *From, const TChar *To) {
    char16_t *Out = FBuilder.Reserve(static_cast<std::size_t>(To - From));
    while (From != To)
      *Out++ = static_cast<char16_t>(*From++);
    FBuilder.Commit(Out);
  }

  // Moves the cursor to the first quotation mark, backslash (or, in UTF-8, byte above
  // 127) from here on, or to the end.
  void SkipPlain() noexcept {
    if constexpr (IsUtf8<TChar>) {
      while (FEnd - FCursor >= 8) {
        std::uint64_t Word;
        std::memcpy(&Word, FCursor, 8);
        const std::uint64_t Quote = Word ^ 0x2222222222222222ULL;
        const std::uint64_t Backslash = Word ^ 0x5C5C5C5C5C5C5C5CULL;
        const std::uint64_t Found = (Word | ((Quote - 0x0101010101010101ULL) & ~Quote) |
                                     ((Backslash - 0x0101010101010101ULL) & ~Backslash)) &
                                    0x8080808080808080ULL;
        if (Found != 0) {
          FCursor += __builtin_ctzll(Found) / 8;
          return;
        }
        FCursor += 8;
      }
    } else {
      while (FEnd - FCursor >= 4) {
        std::uint64_t Word;
        std::memcpy(&Word, FCursor, 8);
        const std::uint64_t Quote = Word ^ 0x0022002200220022ULL;
        const std::uint64_t Backslash = Word ^ 0x005C005C005C005CULL;
        const std::uint64_t Found = (((Quote - 0x0001000100010001ULL) & ~Quote) |
                                     ((Backslash - 0x0001000100010001ULL) & ~Backslash)) &
                                    0x8000800080008000ULL;
        if (Found != 0) {
          FCursor += __builtin_ctzll(Found) / 16;
          return;
        }
        FCursor += 4;
      }
    }
    while (FCursor != FEnd && IsPlain(*FCursor))
      ++FCursor;
  }

  // A string value; the cursor is on its opening quotation mark.
  TJsonPtr ParseStringValue() {
    ++FCursor;
    const TChar *const Run = FCursor;
    SkipPlain();
    if (FCursor != FEnd && *FCursor == u'"') {
      const std::size_t Length = static_cast<std::size_t>(FCursor - Run);
      TJsonOwned<TJsonString> Value = NewString(Length);
      char16_t *Out = Value->Text();
      for (std::size_t Index = 0; Index < Length; ++Index)
        Out[Index] = static_cast<char16_t>(Run[Index]);
      ++FCursor;
      return Value;
    }
    ParseEscaped(Run);
    const std::u16string_view Text = FBuilder.View();
    TJsonOwned<TJsonString> Value = NewString(Text.size());
    if (!Text.empty())
      std::memcpy(Value->Text(), Text.data(), Text.size() * sizeof(char16_t));
    return Value;
  }

  // A member name, with one reference for the caller.
  TJsonName *ParseName() {
    if (FCursor == FEnd || *FCursor != u'"')
      Error(FCursor, u"String expected");
    ++FCursor;
    const TChar *const Run = FCursor;
    SkipPlain();
    if (FCursor != FEnd && *FCursor == u'"') {
      TJsonName *Name = FNames.Intern(Run, static_cast<std::size_t>(FCursor - Run), FArena);
      ++FCursor;
      return Name;
    }
    ParseEscaped(Run);
    return TJsonParser::TNameTable::Make(FBuilder.View(), FArena);
  }

  // The rest of a string that holds escapes (or, in UTF-8, bytes above 127), from the
  // start of its text, into the builder; the cursor ends after the closing quotation mark.
  void ParseEscaped(const TChar *Run) {
    FBuilder.Clear();
    AppendRun(Run, FCursor);
    while (FCursor != FEnd) {
      const char16_t Unit = *FCursor;
      if (Unit == u'"')
        break;
      if (Unit == u'\\') {
        const TChar *const Backslash = FCursor;
        ++FCursor;
        if (FCursor == FEnd)
          break;
        switch (*FCursor) {
        case u'"':
        case u'/':
        case u'\\':
          FBuilder.Append(static_cast<char16_t>(*FCursor));
          break;
        case u'b':
          FBuilder.Append(u'\b');
          break;
        case u'f':
          FBuilder.Append(u'\f');
          break;
        case u'n':
          FBuilder.Append(u'\n');
          break;
        case u'r':
          FBuilder.Append(u'\r');
          break;
        case u't':
          FBuilder.Append(u'\t');
          break;
        case u'u': {
          ++FCursor;
          unsigned Code = 0;
          for (int Digit = 0; Digit < 4; ++Digit) {
            const int Value = FCursor == FEnd ? -1 : HexValue(*FCursor);
            if (Value < 0)
              Error(FCursor, u"Hexadecimal digit expected");
            Code = Code * 16 + static_cast<unsigned>(Value);
            ++FCursor;
          }
          FBuilder.Append(static_cast<char16_t>(Code));
          continue;
        }
        default:
          Error(Backslash, u"Incorrect escape sequence");
        }
        ++FCursor;
        continue;
      }
      if constexpr (IsUtf8<TChar>) {
        if (Unit >= 0x80) {
          // Well-formed two- and three-byte sequences here; everything else (four
          // bytes, ill-formed input) through the general step.
          const std::ptrdiff_t Left = FEnd - FCursor;
          if (Unit >= 0xC2 && Unit <= 0xDF && Left >= 2 && (FCursor[1] & 0xC0) == 0x80) {
            FBuilder.Append(static_cast<char16_t>(((Unit & 0x1Fu) << 6) | (FCursor[1] & 0x3Fu)));
            FCursor += 2;
            continue;
          }
          if (Unit >= 0xE1 && Unit <= 0xEF && Unit != 0xED && Left >= 3 &&
              (FCursor[1] & 0xC0) == 0x80 && (FCursor[2] & 0xC0) == 0x80) {
            FBuilder.Append(static_cast<char16_t>(
                ((Unit & 0x0Fu) << 12) | ((FCursor[1] & 0x3Fu) << 6) | (FCursor[2] & 0x3Fu)));
            FCursor += 3;
            continue;
          }
          char16_t *Out = FBuilder.Reserve(2);
          FBuilder.Commit(DecodeUtf8Sequence(FCursor, FEnd, Out));
          continue;
        }
      }
      const TChar *const Plain = FCursor;
      SkipPlain();
      AppendRun(Plain, FCursor);
    }
    if (FCursor == FEnd)
      Error(FCursor, u"Unterminated string");
    ++FCursor;
  }

  bool AtDigit() const noexcept { return FCursor != FEnd && IsJsonDigit(*FCursor); }

  unsigned NextDigit() noexcept { return static_cast<unsigned>(*FCursor++ - u'0'); }

  double ParseNumber() {
    bool Negative = false;
    if (*FCursor == u'-') {
      Negative = true;
      ++FCursor;
      if (FCursor == FEnd)
        Error(FCursor, u"Number expected");
    }
    double Value;
    if (*FCursor == u'0') {
      ++FCursor;
      Value = 0;
    } else if (IsJsonDigit(*FCursor)) {
      // While the value stays below 2^53 every step is exact, in an integer as well.
      std::uint64_t Exact = NextDigit();
      while (AtDigit()) {
        const std::uint64_t Longer = Exact * 10 + static_cast<std::uint64_t>(*FCursor - u'0');
        if (Longer >= ExactIntegerLimit)
          break;
        Exact = Longer;
        ++FCursor;
      }
      Value = static_cast<double>(Exact);
      while (AtDigit()) {
        const unsigned Digit = NextDigit();
        Value = Stored(static_cast<TExtended>(Digit) + 10 * static_cast<TExtended>(Value));
      }
    } else {
      Error(FCursor, u"Number expected");
    }
    if (FCursor != FEnd && *FCursor == u'.') {
      ++FCursor;
      if (!AtDigit())
        Error(FCursor, u"Digit expected");
      Value = ReadFractionDigits(Value, FCursor, FEnd, FTables.Scale, FFused);
    }
    if (FCursor != FEnd && (*FCursor == u'e' || *FCursor == u'E')) {
      ++FCursor;
      bool NegativeExponent = false;
      if (FCursor != FEnd && (*FCursor == u'+' || *FCursor == u'-')) {
        NegativeExponent = *FCursor == u'-';
        ++FCursor;
      }
      if (!AtDigit())
        Error(FCursor, u"Digit expected");
      std::uint32_t Magnitude = 0;
      do {
        const unsigned Digit = NextDigit();
        if (Magnitude < ExponentCap)
          Magnitude = Magnitude * 10 + Digit;
      } while (AtDigit());
      TExtended Power;
      if (Magnitude < PowerTableSize) {
        const TNumberTables &Tables = FTables;
        Power = NegativeExponent ? Tables.Negative[Magnitude] : Tables.Positive[Magnitude];
      } else {
        Power = FormPowerOfTen(Magnitude);
        if (NegativeExponent)
          Power = 1 / Power;
      }
      Value = Stored(Power * static_cast<TExtended>(Value));
    }
    return Negative ? -Value : Value;
  }

  TJsonPtr ParseArray(int Depth) {
    if (Depth > JsonMaxDepth)
      Error(FCursor, u"Nesting deeper than 1000 levels");
    ++FCursor;
    SkipWhiteSpace();
    // The values wait on the shared list until the array is closed, then move into
    // an array of exactly their number; a fault releases them.
    const std::size_t Base = FElements.size();
    struct TPending {
      std::vector<TJson *> &Elements;
      std::size_t Base;
      ~TPending() {
        while (Elements.size() > Base) {
          TJsonDeleter()(Elements.back());
          Elements.pop_back();
        }
      }
    } Pending{FElements, Base};
    if (FCursor != FEnd && *FCursor != u']') {
      for (;;) {
        FElements.push_back(nullptr);
        FElements.back() = ParseValue(Depth).release();
        SkipWhiteSpace();
        if (FCursor == FEnd || *FCursor != u',')
          break;
        ++FCursor;
        SkipWhiteSpace();
      }
    }
    Read(u']');
    TJsonOwned<TJsonArray> Array = NewArray();
    const std::size_t Count = FElements.size() - Base;
    if (Count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
      throw std::length_error("Too many elements");
    if (FArena != nullptr && Count > 0) {
      JsonDetail::TStorage Storage;
      auto **Items = static_cast<TJson **>(FArena->AllocateAny(Count * sizeof(TJson *), Storage));
      std::copy(FElements.data() + Base, FElements.data() + FElements.size(), Items);
      Array->FElements.adopt(Items, Count, Storage == JsonDetail::TStorage::Large);
    } else {
      Array->FElements.assign(FElements.data() + Base, FElements.data() + FElements.size());
    }
    FElements.resize(Base);
    return Array;
  }

  // The storage an object gets by appending Count members one by one.
  static std::int32_t GrownCapacity(std::size_t Count) noexcept {
    if (Count == 0)
      return 0;
    std::size_t Capacity = 16;
    while (Capacity < Count)
      Capacity *= 2;
    return static_cast<std::int32_t>(Capacity);
  }

  TJsonPtr ParseObject(int Depth) {
    if (Depth > JsonMaxDepth)
      Error(FCursor, u"Nesting deeper than 1000 levels");
    ++FCursor;
    SkipWhiteSpace();
    // Like the values of arrays, the members wait on a shared list until the object is
    // closed; the object then gets the storage that appending them would have given it.
    const std::size_t Base = FMembers.size();
    struct TPending {
      std::vector<std::pair<TJsonName *, TJson *>> &Members;
      std::size_t Base;
      ~TPending() {
        while (Members.size() > Base) {
          TJsonName::Release(Members.back().first);
          TJsonDeleter()(Members.back().second);
          Members.pop_back();
        }
      }
    } Pending{FMembers, Base};
    if (FCursor != FEnd && *FCursor != u'}') {
      for (;;) {
        FMembers.emplace_back(nullptr, nullptr);
        const std::size_t Slot = FMembers.size() - 1;
        FMembers[Slot].first = ParseName();
        SkipWhiteSpace();
        Read(u':');
        SkipWhiteSpace();
        TJson *Value = ParseValue(Depth).release();
        FMembers[Slot].second = Value;
        SkipWhiteSpace();
        if (FCursor == FEnd || *FCursor != u',')
          break;
        ++FCursor;
        SkipWhiteSpace();
      }
    }
    Read(u'}');
    const std::size_t Count = FMembers.size() - Base;
    if (Count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 2))
      throw std::length_error("Too many members");
    TJsonOwned<TJsonObject> Object = NewObject();
    if (Count > 0) {
      const std::size_t Bytes = Count * sizeof(TJsonObject::TJsonMember);
      if (FArena != nullptr) {
        Object->FMembers =
            static_cast<TJsonObject::TJsonMember *>(FArena->AllocateAny(Bytes, Object->FStorage));
      } else {
        Object->FMembers = static_cast<TJsonObject::TJsonMember *>(::operator new(Bytes));
        Object->FStorage = JsonDetail::TStorage::Heap;
      }
      Object->FAllocated = static_cast<std::int32_t>(Count);
      Object->FCapacity = GrownCapacity(Count);
      for (std::size_t Index = 0; Index < Count; ++Index)
        new (Object->FMembers + Index)
            TJsonObject::TJsonMember{FMembers[Base + Index].first, FMembers[Base + Index].second};
      Object->FMemberCount = static_cast<std::int32_t>(Count);
      FMembers.resize(Base);
    }
    return Object;
  }
};

void PositionToRowColumn(std::u16string_view Text, std::size_t Position, std::int64_t &Row,
                         std::int64_t &Column) {
  Row = 1;
  Column = 1;
  if (Text.empty())
    return;
  if (Position >= Text.size())
    Position = Text.size() - 1;
  for (std::size_t Index = 0; Index < Position; ++Index) {
    switch (Text[Index]) {
    case u'\t':
      Column += 8 - (Column - 1) % 8;
      break;
    case u'\r':
      ++Row;
      Column = 1;
      break;
    case u'\n':
      if (Index == 0 || Text[Index - 1] != u'\r') {
        ++Row;
        Column = 1;
      }
      break;
    default:
      ++Column;
    }
  }
}

TJsonParser::TJsonParser() : FStringBuilder(256), FNames(std::make_unique<TNameTable>()) {}

TJsonParser::~TJsonParser() = default;

TJsonPtr TJsonParser::Parse(std::u16string_view Text) {
  FElements.clear();
  FMembers.clear();
  TArena Arena;
  TJsonParserCore<char16_t> Core(Text.data(), Text.data() + Text.size(), FStringBuilder, FElements,
                                 FMembers, *FNames,
                                 Text.size() >= ArenaThreshold ? &Arena : nullptr);
  TJsonPtr Root = Core.ParseRoot();
  Arena.SetRoot(Root.get());
  return Root;
}

TJsonPtr TJsonParser::ParseAnsi(std::string_view Ansi) {
  if (!IsAnsiUtf8())
    return Parse(AnsiToUtf16(Ansi));
  return ReadUtf8(Ansi);
}

TJsonPtr TJsonParser::ReadUtf8(std::string_view Ansi) {
  // Read the bytes directly; only a fault needs the decoded text, for its position.
  FElements.clear();
  FMembers.clear();
  const auto *Begin = reinterpret_cast<const unsigned char *>(Ansi.data());
  try {
    TArena Arena;
    TJsonParserCore<unsigned char> Core(Begin, Begin + Ansi.size(), FStringBuilder, FElements,
                                        FMembers, *FNames,
                                        Ansi.size() >= ArenaThreshold ? &Arena : nullptr);
    TJsonPtr Root = Core.ParseRoot();
    Arena.SetRoot(Root.get());
    return Root;
  } catch (const TUtf8Fault &) {
  }
  const std::u16string Text = Utf8ToUtf16(Ansi);
  if (!Ansi.empty() && Text.empty())
    throw EJsonError(u"Incorrect UTF-8 encoding");
  return Parse(Text);
}

TJsonPtr TJsonParser::ParseUtf8(std::string_view Utf8) {
  if (Utf8.size() >= 3 && Utf8.compare(0, 3, "\xEF\xBB\xBF") == 0)
    Utf8.remove_prefix(3);
  return ReadUtf8(Utf8);
}

TJsonPtr TJsonParser::ParseUtf8File(const std::filesystem::path &FileName) {
  return ParseUtf8(ReadFileBytes(FileName));
}

TJsonPtr TJsonParser::ParseAnsiFile(const std::filesystem::path &FileName) {
  return ParseAnsi(ReadFileBytes(FileName));
}

} // namespace VuzEroz
