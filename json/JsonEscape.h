#pragma once

// How each character is written inside a JSON string. (Internal to the library.)

#include <cstddef>

namespace VuzEroz::JsonDetail {

inline constexpr char HexDigits[] = "0123456789ABCDEF";

// 0: the character stands for itself; otherwise the letter after the backslash
// ('u' for the four-digit form).
constexpr unsigned char EscapeLetter(char16_t Value) {
  switch (Value) {
  case u'"':
    return '"';
  case u'\\':
    return '\\';
  case 8:
    return 'b';
  case 9:
    return 't';
  case 10:
    return 'n';
  case 12:
    return 'f';
  case 13:
    return 'r';
  default:
    return Value < 32 ? 'u' : 0;
  }
}

struct TEscapeTable {
  unsigned char Letter[128];
  constexpr TEscapeTable() : Letter() {
    for (unsigned Code = 0; Code < 128; ++Code)
      Letter[Code] = EscapeLetter(static_cast<char16_t>(Code));
  }
};
inline constexpr TEscapeTable EscapeTable;

inline bool NeedsEscape(char16_t Value) { return Value < 128 && EscapeTable.Letter[Value] != 0; }

// Writes the escaped form of a character that needs escaping (as UTF-16 code units or as
// bytes); gives its length.
template <class TUnit> inline std::size_t EscapeInto(char16_t Value, TUnit *Out) {
  const unsigned char Letter = EscapeTable.Letter[Value];
  Out[0] = static_cast<TUnit>('\\');
  Out[1] = static_cast<TUnit>(Letter);
  if (Letter != 'u')
    return 2;
  Out[2] = static_cast<TUnit>('0');
  Out[3] = static_cast<TUnit>('0');
  Out[4] = static_cast<TUnit>(HexDigits[(Value >> 4) & 15]);
  Out[5] = static_cast<TUnit>(HexDigits[Value & 15]);
  return 6;
}

} // namespace VuzEroz::JsonDetail
