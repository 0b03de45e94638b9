/*
 * Text support for the JSON code: a growable UTF-16 buffer, JSON string escaping, number
 * formatting, UTF-8 and code-page conversion, and helpers that write text to a TStream.
 * TStringBuilder grows by doubling through realloc. The escape and repeat helpers reserve the
 * worst case up front, write straight into the buffer and then commit the end pointer.
 * JsonFloatToChars formats a double to at most 15 significant digits, by exact 128-bit integer
 * rounding of its binary form when possible and otherwise through to_chars text.
 */
#include "JsonText.h"

#include "JsonError.h"
#include "JsonEscape.h"
#include "JsonStream.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include <iconv.h>
#include <langinfo.h>

namespace VuzEroz {

// ---------------------------------------------------------------------------------
// TStringBuilder

TStringBuilder::TStringBuilder(std::int32_t Capacity) { SetCapacity(Capacity); }

// The buffer comes from realloc in SetCapacity, so it is released with free.
void TStringBuilder::TFree::operator()(char16_t *Text) const noexcept { std::free(Text); }

// Setting the current capacity does nothing, and zero frees the buffer. A smaller capacity also
// cuts the length, so the length never exceeds the capacity.
void TStringBuilder::SetCapacity(std::int32_t Value) {
  if (Value < 0)
    throw EJsonError(u"Value can't be negative");
  if (Value == FCapacity)
    return;
  if (Value == 0) {
    FText.reset();
  } else {
    // If realloc fails, the old block is untouched and still owned by FText, so bad_alloc leaves
    // the builder as it was. On success the old pointer, already moved or freed by realloc, is
    // released without freeing, and the new one is taken.
    void *Text = std::realloc(FText.get(), static_cast<std::size_t>(Value) * sizeof(char16_t));
    if (Text == nullptr)
      throw std::bad_alloc();
    (void)FText.release();
    FText.reset(static_cast<char16_t *>(Text));
  }
  FCapacity = Value;
  if (FLength > Value)
    FLength = Value;
}

void TStringBuilder::EnsureCapacity(std::int32_t Needed) {
  if (Needed <= FCapacity)
    return;
  constexpr std::int64_t Largest = std::numeric_limits<std::int32_t>::max();
  // Growth at least doubles: with capacity 10, Needed 15 gives 20 and Needed 25 gives 50. The
  // 64-bit arithmetic lets the doubled value pass the int32 limit, and the result is then clamped
  // to it.
  const std::int64_t Wanted = Needed > 2 * static_cast<std::int64_t>(FCapacity)
                                  ? 2 * static_cast<std::int64_t>(Needed)
                                  : 2 * static_cast<std::int64_t>(FCapacity);
  SetCapacity(static_cast<std::int32_t>(Wanted < Largest ? Wanted : Largest));
}

void TStringBuilder::Append(std::u16string_view Value) {
  if (Value.empty())
    return;
  // Reserve grows the buffer but not the length; the length is raised only after the copy.
  char16_t *Out = Reserve(Value.size());
  std::memcpy(Out, Value.data(), Value.size() * sizeof(char16_t));
  FLength += static_cast<std::int32_t>(Value.size());
}

// Returns the position just past the current text. Callers fill at most Count units and then
// Commit the new end; the pointer holds only until the next call that may reallocate.
char16_t *TStringBuilder::Reserve(std::size_t Count) {
  const std::size_t Needed = static_cast<std::size_t>(FLength) + Count;
  // The sum is checked in size_t before narrowing, so a huge Count raises EJsonError instead of
  // wrapping.
  if (Needed > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw EJsonError(u"Text too long");
  EnsureCapacity(static_cast<std::int32_t>(Needed));
  return FText.get() + FLength;
}

// ---------------------------------------------------------------------------------
// Escaping

using JsonDetail::EscapeInto;
using JsonDetail::NeedsEscape;

std::u16string EscapeJsonChar(char16_t Value) {
  if (!NeedsEscape(Value))
    return std::u16string(1, Value);
  char16_t Text[6];
  return std::u16string(Text, EscapeInto(Value, Text));
}

void AppendJsonString(TStringBuilder &Builder, std::u16string_view Text) {
  // Worst case six code units per character, plus the two quotation marks.
  char16_t *Out = Builder.Reserve(Text.size() * 6 + 2);
  *Out++ = u'"';
  const char16_t *In = Text.data();
  const char16_t *const End = In + Text.size();
  while (In != End) {
    // A run of units that need no escape is copied with one memcpy. The inner loop stops at the
    // next unit to escape or at the end.
    const char16_t *Run = In;
    while (In != End && !NeedsEscape(*In))
      ++In;
    if (In != Run) {
      std::memcpy(Out, Run, static_cast<std::size_t>(In - Run) * sizeof(char16_t));
      Out += In - Run;
    }
    if (In != End)
      Out += EscapeInto(*In++, Out);
  }
  *Out++ = u'"';
  // Commit takes the pointer just past the closing quotation mark. The unused part of the
  // worst-case reservation stays beyond the length.
  Builder.Commit(Out);
}

void AppendRepeatedChar(TStringBuilder &Builder, char16_t Value, std::int32_t Count) {
  if (Count <= 0)
    return;
  char16_t *Out = Builder.Reserve(static_cast<std::size_t>(Count));
  std::char_traits<char16_t>::assign(Out, static_cast<std::size_t>(Count), Value);
  Builder.Commit(Out + Count);
}

// ---------------------------------------------------------------------------------
// Number text

namespace {

// Digits has no terminator and holds Count characters. For example, 12.5 is digits 125 with
// Exponent 1, that is 0.125 * 10^2.
struct TDecimal {
  char Digits[24];
  int Count = 0;    // significant digits
  int Exponent = 0; // of the first digit: value = 0.d1d2... * 10^(Exponent + 1)
};

// Reads the digits and the exponent of to_chars' scientific form.
void ReadScientific(const char *Begin, const char *End, TDecimal &Decimal) {
  // Input looks like -1.2345e+02. The sign is skipped, digits are gathered without the point up to
  // 'e', then the exponent sign is read and the rest is parsed. This gives digits 12345, Count 5
  // and Exponent 2.
  Decimal.Count = 0;
  const char *Cursor = Begin;
  if (*Cursor == '-')
    ++Cursor;
  for (; Cursor != End && *Cursor != 'e'; ++Cursor)
    if (*Cursor != '.')
      Decimal.Digits[Decimal.Count++] = *Cursor;
  ++Cursor; // 'e'
  const bool Negative = *Cursor == '-';
  ++Cursor; // sign
  int Exponent = 0;
  for (; Cursor != End; ++Cursor)
    Exponent = Exponent * 10 + (*Cursor - '0');
  Decimal.Exponent = Negative ? -Exponent : Exponent;
}

__extension__ typedef unsigned __int128 TUInt128;

// Whether the decimal of 16 digits (the shortest form of Value) is Value's exact value.
bool IsExactSixteen(const TDecimal &Decimal, double Magnitude) {
  // The 16 digits become one integer that Scale positions. For 1.234567890123456 the Exponent is
  // 0, so Scale is -15.
  std::uint64_t Mantissa = 0;
  for (int Index = 0; Index < 16; ++Index)
    Mantissa = Mantissa * 10 + static_cast<std::uint64_t>(Decimal.Digits[Index] - '0');
  const int Scale = Decimal.Exponent - 15; // value = Mantissa * 10^Scale
  if (Scale >= 0) {
    // An odd mantissa times 10^Scale has exactly Scale factors of 2 and at least
    // Scale + 1 factors of 5; a double has at most 22 factors of 5.
    if (Scale > 21 || Magnitude >= 0x1p127)
      return false;
    // Whole-number case: the product stays below 10^37, so it fits 128 bits. Converting Magnitude
    // to an integer drops any fraction, so a non-integral double never compares equal.
    TUInt128 Exact = Mantissa;
    for (int Index = 0; Index < Scale; ++Index)
      Exact *= 10;
    return Exact == static_cast<TUInt128>(Magnitude);
  }
  const int Negative = -Scale;
  if (Negative > 22)
    return false;
  // For Scale -n the value is (Mantissa / 5^n) / 2^n. A double holds it exactly only when 5^n
  // divides Mantissa and the quotient fits 53 bits; ldexp then divides by 2^n exactly.
  std::uint64_t Five = 1;
  for (int Index = 0; Index < Negative; ++Index)
    Five *= 5;
  if (Mantissa % Five != 0)
    return false;
  const std::uint64_t Binary = Mantissa / Five;
  if (Binary >= (std::uint64_t{1} << 53))
    return false;
  return std::ldexp(static_cast<double>(Binary), Scale) == Magnitude;
}

constexpr std::uint64_t PowersOfTen[20] = {1ULL,
                                           10ULL,
                                           100ULL,
                                           1000ULL,
                                           10000ULL,
                                           100000ULL,
                                           1000000ULL,
                                           10000000ULL,
                                           100000000ULL,
                                           1000000000ULL,
                                           10000000000ULL,
                                           100000000000ULL,
                                           1000000000000ULL,
                                           10000000000000ULL,
                                           100000000000000ULL,
                                           1000000000000000ULL,
                                           10000000000000000ULL,
                                           100000000000000000ULL,
                                           1000000000000000000ULL,
                                           10000000000000000000ULL};

// Number of significant bits, 0 for zero: 1 gives 1, and 2^64 gives 65.
int BitLength(TUInt128 Value) {
  const std::uint64_t High = static_cast<std::uint64_t>(Value >> 64);
  if (High != 0)
    return 128 - __builtin_clzll(High);
  const std::uint64_t Low = static_cast<std::uint64_t>(Value);
  return Low == 0 ? 0 : 64 - __builtin_clzll(Low);
}

// Mantissa * 2^Exponent * 10^Scale rounded half up, in exact integer arithmetic;
// false when the numbers do not fit 128 bits.
bool RoundScaled(std::uint64_t Mantissa, int Exponent, int Scale, std::uint64_t &Result) {
  if (Scale > 19 || Scale < -19)
    return false;
  // Example: Mantissa 3, Exponent -1, Scale 0 is 1.5. The quotient is 1, and the shifted-out
  // remainder 1 reaches the half, so the result is 2.
  TUInt128 Numerator = Mantissa;
  if (Scale >= 0)
    Numerator *= PowersOfTen[Scale];
  if (Exponent > 0) {
    // The shifted value must stay below 2^127. Otherwise false leaves the case to the text path.
    if (BitLength(Numerator) + Exponent > 127)
      return false;
    Numerator <<= Exponent;
  }
  TUInt128 Quotient;
  if (Scale >= 0) {
    if (Exponent >= 0) {
      Quotient = Numerator;
    } else {
      const int Shift = -Exponent;
      if (Shift > 126)
        return false;
      Quotient = Numerator >> Shift;
      const TUInt128 Remainder = Numerator & ((TUInt128{1} << Shift) - 1);
      if (Remainder >= (TUInt128{1} << (Shift - 1)))
        ++Quotient;
    }
  } else {
    // A negative Scale divides by 10^-Scale. A negative binary exponent joins the divisor as a
    // left shift, so one division rounds both at once, half up by comparing twice the remainder.
    TUInt128 Denominator = PowersOfTen[-Scale];
    if (Exponent < 0) {
      if (BitLength(Denominator) - Exponent > 127)
        return false;
      Denominator <<= -Exponent;
    }
    Quotient = Numerator / Denominator;
    const TUInt128 Remainder = Numerator % Denominator;
    if (2 * Remainder >= Denominator)
      ++Quotient;
  }
  // Results up to 10^16 are accepted so that a carry into a new digit is still reported to the
  // caller, which adjusts Before.
  if (Quotient > PowersOfTen[16])
    return false;
  Result = static_cast<std::uint64_t>(Quotient);
  return true;
}

constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Value (below 10^15) as exactly 15 digits with leading zeros.
void WriteFifteenDigits(std::uint64_t Value, char *Out) {
  // Pairs of digits are written from the lowest pair up, into positions 13 and 14, then 11 and 12,
  // and so on down to 1 and 2. The last single digit goes to position 0, so 123 becomes
  // 000000000000123.
  for (int Index = 13; Index >= 1; Index -= 2) {
    const std::uint64_t Pair = Value % 100;
    Value /= 100;
    Out[Index] = DigitPairs[2 * Pair];
    Out[Index + 1] = DigitPairs[2 * Pair + 1];
  }
  Out[0] = static_cast<char>('0' + Value);
}

// The common case without any text conversion: the 15 digits as an integer from the
// binary form. False when it does not apply (the caller then takes the long way).
bool RoundToFifteenExactly(double Magnitude, TDecimal &Decimal) {
  std::uint64_t Bits;
  // The caller passes a non-negative magnitude, so the bits above the 52-bit fraction are exactly
  // the biased exponent. The fraction gets its implicit leading 1.
  std::memcpy(&Bits, &Magnitude, sizeof Bits);
  const int BiasedExponent = static_cast<int>(Bits >> 52);
  if (BiasedExponent == 0)
    return false; // subnormal
  const std::uint64_t Mantissa = (Bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int Exponent = BiasedExponent - 1075; // Magnitude = Mantissa * 2^Exponent
  // Digits before the point: a first guess from the binary exponent, then corrected.
  int Before = ((BiasedExponent - 1023) * 78913 >> 18) + 1;
  // Up to three tries adjust Before until the rounded integer lies from 10^14 to 10^15 - 1. For
  // 0.5 the guess is 0, and Scale 15 gives 5 * 10^14, accepted with Exponent -1.
  for (int Attempt = 0; Attempt < 3; ++Attempt) {
    std::uint64_t Digits;
    if (!RoundScaled(Mantissa, Exponent, 15 - Before, Digits))
      return false;
    // A carry to 10^15 needs one more digit before the point. For example, 999999999999999.75 is
    // then retried with Before 16 and gives 10^14.
    if (Digits >= PowersOfTen[15]) {
      ++Before;
      continue;
    }
    if (Digits < PowersOfTen[14]) {
      --Before;
      continue;
    }
    WriteFifteenDigits(Digits, Decimal.Digits);
    Decimal.Count = 15;
    Decimal.Exponent = Before - 1;
    return true;
  }
  // Three unsettled tries send the value to the text path.
  return false;
}

void RoundToFifteenByText(double Value, TDecimal &Decimal);

// Value rounded half up to at most 15 significant digits, trailing zeros dropped.
void RoundToFifteen(double Value, TDecimal &Decimal) {
  // The fast path gets the magnitude; the caller writes the sign. A subnormal, or a case that does
  // not fit, goes to the text path with the signed value.
  if (RoundToFifteenExactly(std::fabs(Value), Decimal)) {
    // Trailing zeros go but one digit stays: 0.5 gives 500000000000000, trimmed to 5.
    while (Decimal.Count > 1 && Decimal.Digits[Decimal.Count - 1] == '0')
      --Decimal.Count;
    return;
  }
  RoundToFifteenByText(Value, Decimal);
}

// The same by way of text: the shortest form, or 15 digits correctly rounded when the
// shortest form is longer, with exact ties rounded half up.
void RoundToFifteenByText(double Value, TDecimal &Decimal) {
  char Text[64];
  auto Result = std::to_chars(Text, Text + sizeof Text, Value, std::chars_format::scientific);
  ReadScientific(Text, Result.ptr, Decimal);
  // For a normal double the shortest form, when it has at most 15 digits, is the
  // nearest decimal of 15 digits: the grid of 15 digits is coarser than 4 ulps.
  // A subnormal has fewer bits, so it always takes the long way.
  if (std::fabs(Value) < std::numeric_limits<double>::min()) {
    // Precision 14 after the point gives 15 significant digits, rounded by to_chars from the
    // binary value.
    Result = std::to_chars(Text, Text + sizeof Text, Value, std::chars_format::scientific, 14);
    ReadScientific(Text, Result.ptr, Decimal);
  } else if (Decimal.Count > 15) {
    // A 16-digit shortest form ending in 5 may be an exact halfway point between two 15-digit
    // decimals. It is tested, and an exact tie is rounded half up here by hand.
    if (Decimal.Count == 16 && Decimal.Digits[15] == '5' &&
        IsExactSixteen(Decimal, std::fabs(Value))) {
      // An exact tie: round half up.
      Decimal.Count = 15;
      int Index = 14;
      // Trailing nines turn to zeros. If all fifteen were nines, the result is 1 and the exponent
      // rises: 999999999999999.5 becomes 1 with Exponent 15.
      while (Index >= 0 && Decimal.Digits[Index] == '9') {
        Decimal.Digits[Index] = '0';
        --Index;
      }
      if (Index >= 0) {
        ++Decimal.Digits[Index];
      } else {
        Decimal.Digits[0] = '1';
        ++Decimal.Exponent;
      }
    } else {
      Result = std::to_chars(Text, Text + sizeof Text, Value, std::chars_format::scientific, 14);
      ReadScientific(Text, Result.ptr, Decimal);
    }
  }
  while (Decimal.Count > 1 && Decimal.Digits[Decimal.Count - 1] == '0')
    --Decimal.Count;
}

} // namespace

// NaN and the infinities are written as the bare words NAN, INF and -INF. Zero, negative zero
// included, is written as 0.
std::size_t JsonFloatToChars(double Value, char *Buffer) noexcept {
  char *Out = Buffer;
  if (std::isnan(Value)) {
    std::memcpy(Out, "NAN", 3);
    return 3;
  }
  if (std::isinf(Value)) {
    if (Value > 0) {
      std::memcpy(Out, "INF", 3);
      return 3;
    }
    std::memcpy(Out, "-INF", 4);
    return 4;
  }
  if (Value == 0) {
    *Out = '0';
    return 1;
  }
  // Whole numbers of up to 15 digits are written as they are.
  if (Value > -1e15 && Value < 1e15 &&
      Value == static_cast<double>(static_cast<std::int64_t>(Value))) {
    // Plain decimal digits, whatever the locale.
    return static_cast<std::size_t>(
        std::to_chars(Out, Out + 20, static_cast<std::int64_t>(Value)).ptr - Buffer);
  }
  // Positional notation is used when Before is from -3 to 15, otherwise E notation with no plus
  // sign. For example, 0.000123 is written as 0.000123, 0.0000123 as 1.23E-5, 1e15 as 1E15, and
  // 1.5e20 as 1.5E20.
  TDecimal Decimal;
  RoundToFifteen(Value, Decimal);
  if (Value < 0)
    *Out++ = '-';
  const int Before = Decimal.Exponent + 1; // digits before the decimal point
  if (Before >= -3 && Before <= 15) {
    if (Before <= 0) {
      *Out++ = '0';
      *Out++ = '.';
      for (int Index = 0; Index < -Before; ++Index)
        *Out++ = '0';
      std::memcpy(Out, Decimal.Digits, static_cast<std::size_t>(Decimal.Count));
      Out += Decimal.Count;
    } else {
      // Digits beyond Count are written as zeros. For example, 100000000000000.03 rounds to the
      // single digit 1 and is written as 100000000000000.
      for (int Index = 0; Index < Before; ++Index)
        *Out++ = Index < Decimal.Count ? Decimal.Digits[Index] : '0';
      if (Decimal.Count > Before) {
        *Out++ = '.';
        std::memcpy(Out, Decimal.Digits + Before, static_cast<std::size_t>(Decimal.Count - Before));
        Out += Decimal.Count - Before;
      }
    }
  } else {
    *Out++ = Decimal.Digits[0];
    if (Decimal.Count > 1) {
      *Out++ = '.';
      std::memcpy(Out, Decimal.Digits + 1, static_cast<std::size_t>(Decimal.Count - 1));
      Out += Decimal.Count - 1;
    }
    *Out++ = 'E';
    int Exponent = Before - 1;
    if (Exponent < 0) {
      *Out++ = '-';
      Exponent = -Exponent;
    }
    Out = std::to_chars(Out, Out + 8, Exponent).ptr;
  }
  return static_cast<std::size_t>(Out - Buffer);
}

// Every character produced is ASCII, so widening byte by byte gives the UTF-16 text.
std::u16string JsonFloatToStr(double Value) {
  char Text[40];
  const std::size_t Length = JsonFloatToChars(Value, Text);
  return std::u16string(Text, Text + Length);
}

// ---------------------------------------------------------------------------------
// UTF-8

namespace {

// Each 64-bit word covers four UTF-16 units. The mask keeps bits 7 to 15 of every unit, so the
// test is true only when all eight units are below 0x80.
inline bool AllAscii8(const char16_t *Units) {
  std::uint64_t First;
  std::uint64_t Second;
  std::memcpy(&First, Units, 8);
  std::memcpy(&Second, Units + 4, 8);
  return ((First | Second) & 0xFF80FF80FF80FF80ULL) == 0;
}

} // namespace

std::string Utf16ToUtf8(std::u16string_view Text) {
  std::string Bytes;
  // Three bytes per unit always suffice: a single unit needs at most three, and a surrogate pair
  // needs four bytes for two units. The string is cut to size at the end.
  Bytes.resize(Text.size() * 3);
  char *Out = Bytes.data();
  const char16_t *In = Text.data();
  const char16_t *const End = In + Text.size();
  while (In != End) {
    while (End - In >= 8 && AllAscii8(In)) {
      for (int Index = 0; Index < 8; ++Index)
        Out[Index] = static_cast<char>(In[Index]);
      In += 8;
      Out += 8;
    }
    if (In == End)
      break;
    std::uint32_t Code = *In++;
    if (Code < 0x80) {
      *Out++ = static_cast<char>(Code);
      continue;
    }
    if (Code < 0x800) {
      *Out++ = static_cast<char>(0xC0 | (Code >> 6));
      *Out++ = static_cast<char>(0x80 | (Code & 0x3F));
      continue;
    }
    // A high surrogate followed by a low one gives four bytes; D83D DE00 is U+1F600, bytes F0 9F
    // 98 80. A lone or reversed surrogate is written as U+FFFD.
    if (Code >= 0xD800 && Code <= 0xDFFF) {
      if (Code <= 0xDBFF && In != End && *In >= 0xDC00 && *In <= 0xDFFF) {
        Code = 0x10000 + ((Code - 0xD800) << 10) + (*In++ - 0xDC00u);
        *Out++ = static_cast<char>(0xF0 | (Code >> 18));
        *Out++ = static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
        *Out++ = static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        *Out++ = static_cast<char>(0x80 | (Code & 0x3F));
        continue;
      }
      Code = 0xFFFD;
    }
    *Out++ = static_cast<char>(0xE0 | (Code >> 12));
    *Out++ = static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
    *Out++ = static_cast<char>(0x80 | (Code & 0x3F));
  }
  Bytes.resize(static_cast<std::size_t>(Out - Bytes.data()));
  return Bytes;
}

std::u16string Utf8ToUtf16(std::string_view Bytes) {
  std::u16string Text;
  // Each byte yields at most one unit, and a four-byte sequence yields two, so the byte count is
  // enough room.
  Text.resize(Bytes.size());
  char16_t *Out = Text.data();
  const unsigned char *In = reinterpret_cast<const unsigned char *>(Bytes.data());
  const unsigned char *const End = In + Bytes.size();
  while (In != End) {
    while (End - In >= 8) {
      std::uint64_t Chunk;
      std::memcpy(&Chunk, In, 8);
      // The block copy stops at the first 8-byte block with a high bit set; that block is then
      // taken byte by byte.
      if (Chunk & 0x8080808080808080ULL)
        break;
      for (int Index = 0; Index < 8; ++Index)
        Out[Index] = In[Index];
      In += 8;
      Out += 8;
    }
    if (In == End)
      break;
    const unsigned Lead = *In;
    if (Lead < 0x80) {
      *Out++ = static_cast<char16_t>(Lead);
      ++In;
      continue;
    }
    // The decoder moves In past the sequence, or past only the ill-formed part.
    Out = DecodeUtf8Sequence(In, End, Out);
  }
  Text.resize(static_cast<std::size_t>(Out - Text.data()));
  return Text;
}

// Decodes the sequence that starts at the non-ASCII byte In points to; a maximal
// ill-formed subpart gives one U+FFFD. An ASCII byte is never taken into a sequence.
char16_t *DecodeUtf8Sequence(const unsigned char *&In, const unsigned char *End,
                             char16_t *Out) noexcept {
  // Bytes C0, C1, F5 to FF and stray continuation bytes 80 to BF start no sequence. Each gives one
  // U+FFFD and consumes only itself.
  const unsigned Lead = *In++;
  unsigned Needed;
  unsigned Lower = 0x80;
  unsigned Upper = 0xBF;
  std::uint32_t Code;
  if (Lead >= 0xC2 && Lead <= 0xDF) {
    Needed = 1;
    Code = Lead & 0x1F;
  } else if (Lead >= 0xE0 && Lead <= 0xEF) {
    Needed = 2;
    Code = Lead & 0x0F;
    // The narrower second-byte ranges refuse overlong forms after E0 and F0, surrogates after ED,
    // and code points above U+10FFFF after F4. From the third byte on, the range is back to 80 to
    // BF.
    if (Lead == 0xE0)
      Lower = 0xA0;
    else if (Lead == 0xED)
      Upper = 0x9F;
  } else if (Lead >= 0xF0 && Lead <= 0xF4) {
    Needed = 3;
    Code = Lead & 0x07;
    if (Lead == 0xF0)
      Lower = 0x90;
    else if (Lead == 0xF4)
      Upper = 0x8F;
  } else {
    *Out++ = 0xFFFD;
    return Out;
  }
  for (unsigned Index = 0; Index < Needed; ++Index) {
    // A bad or missing continuation turns the bytes read so far into one U+FFFD, and In stays on
    // the offending byte so it is decoded afresh. E2 82 41 gives U+FFFD and then A.
    if (In == End || *In < Lower || *In > Upper) {
      *Out++ = 0xFFFD;
      return Out;
    }
    Code = (Code << 6) | (*In++ & 0x3Fu);
    Lower = 0x80;
    Upper = 0xBF;
  }
  // Example: F0 9F 98 80 decodes to U+1F600, split into the pair D83D DE00.
  if (Code >= 0x10000) {
    Code -= 0x10000;
    *Out++ = static_cast<char16_t>(0xD800 + (Code >> 10));
    *Out++ = static_cast<char16_t>(0xDC00 + (Code & 0x3FF));
  } else {
    *Out++ = static_cast<char16_t>(Code);
  }
  return Out;
}

// ---------------------------------------------------------------------------------
// The system code page: the locale's 8-bit encoding

bool IsAnsiUtf8() noexcept {
  // A null codeset or either named codeset is decoded as UTF-8.
  const char *Codeset = ::nl_langinfo(CODESET);
  return Codeset == nullptr || std::strcmp(Codeset, "UTF-8") == 0 ||
         std::strcmp(Codeset, "ANSI_X3.4-1968") == 0;
}

std::u16string AnsiToUtf16(std::string_view Bytes) {
  if (IsAnsiUtf8())
    return Utf8ToUtf16(Bytes);
  // If iconv has no converter for the locale's codeset, the bytes go to the UTF-8 decoder instead.
  const iconv_t Converter = ::iconv_open("UTF-16LE", ::nl_langinfo(CODESET));
  if (Converter == reinterpret_cast<iconv_t>(-1))
    return Utf8ToUtf16(Bytes);
  // No 8-bit or multi-byte code page gives more than two code units per byte.
  std::string Output(Bytes.size() * 4 + 8, '\0');
  char *In = const_cast<char *>(Bytes.data());
  std::size_t InLeft = Bytes.size();
  char *Out = Output.data();
  std::size_t OutLeft = Output.size();
  while (InLeft > 0) {
    // A successful return means all input converted. On any other failure, U+FFFD is written low
    // byte first, the byte iconv stopped at is skipped, and conversion resumes. E2BIG, or no room
    // for the replacement, ends the loop and keeps what was converted.
    if (::iconv(Converter, &In, &InLeft, &Out, &OutLeft) != static_cast<std::size_t>(-1))
      break;
    if (errno == E2BIG || OutLeft < 2)
      break;
    // A byte that does not convert (or an incomplete sequence at the end).
    Out[0] = static_cast<char>(0xFD);
    Out[1] = static_cast<char>(0xFF);
    Out += 2;
    OutLeft -= 2;
    ++In;
    --InLeft;
  }
  ::iconv_close(Converter);
  // The output holds little-endian byte pairs, joined here into units whatever the host byte
  // order.
  const std::size_t Units = static_cast<std::size_t>(Out - Output.data()) / 2;
  std::u16string Text(Units, u'\0');
  for (std::size_t Index = 0; Index < Units; ++Index)
    Text[Index] = static_cast<char16_t>(static_cast<unsigned char>(Output[2 * Index]) |
                                        static_cast<unsigned char>(Output[2 * Index + 1]) << 8);
  return Text;
}

// ---------------------------------------------------------------------------------
// Stream helpers

void WriteStreamText(TStream &Stream, std::u16string_view Text, bool Utf8) {
  if (Text.empty())
    return;
  if (Utf8) {
    const std::string Bytes = Utf16ToUtf8(Text);
    Stream.WriteBuffer(Bytes.data(), Bytes.size());
    return;
  }
  // Without Utf8 the text goes out as UTF-16, low byte first, with no byte-order mark.
  std::string Bytes(Text.size() * 2, '\0');
  for (std::size_t Index = 0; Index < Text.size(); ++Index) {
    Bytes[2 * Index] = static_cast<char>(Text[Index] & 0xFF);
    Bytes[2 * Index + 1] = static_cast<char>(Text[Index] >> 8);
  }
  Stream.WriteBuffer(Bytes.data(), Bytes.size());
}

void WriteStreamChar(TStream &Stream, char16_t Value, bool Utf8) {
  if (!Utf8) {
    const unsigned char Bytes[2] = {static_cast<unsigned char>(Value & 0xFF),
                                    static_cast<unsigned char>(Value >> 8)};
    Stream.WriteBuffer(Bytes, 2);
    return;
  }
  if (Value < 128) {
    const char Byte = static_cast<char>(Value);
    Stream.WriteBuffer(&Byte, 1);
    return;
  }
  // A non-ASCII unit goes through Utf16ToUtf8 alone, so a surrogate passed here has no partner and
  // becomes U+FFFD.
  WriteStreamText(Stream, std::u16string_view(&Value, 1), true);
}

void WriteJsonString(TStream &Stream, std::u16string_view Text, bool Utf8) {
  // The whole escaped string is built in memory first, so the stream gets a single write.
  TStringBuilder Builder(0);
  AppendJsonString(Builder, Text);
  WriteStreamText(Stream, Builder.View(), Utf8);
}

void WriteRepeatedChar(TStream &Stream, char16_t Value, std::int32_t Count, bool Utf8) {
  // Each character is one stream write; a zero or negative Count writes nothing.
  for (std::int32_t Index = 0; Index < Count; ++Index)
    WriteStreamChar(Stream, Value, Utf8);
}

} // namespace VuzEroz
