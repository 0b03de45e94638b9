#pragma once

namespace VuzEroz {

// Character classes of JSON text, one UTF-16 code unit at a time.
constexpr bool IsJsonWhiteSpace(char16_t Value) noexcept {
  return Value == u' ' || Value == u'\t' || Value == u'\n' || Value == u'\r';
}

constexpr bool IsJsonStructural(char16_t Value) noexcept {
  return Value == u'[' || Value == u'{' || Value == u']' || Value == u'}' || Value == u':' ||
         Value == u',';
}

constexpr bool IsJsonDigit(char16_t Value) noexcept { return Value >= u'0' && Value <= u'9'; }

constexpr int DigitValue(char16_t Value) noexcept { return static_cast<int>(Value) - u'0'; }

} // namespace VuzEroz
