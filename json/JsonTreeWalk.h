#pragma once

// Writing and copying whole trees without recursion, so that any tree the API can build,
// however deep, can be written and cloned. (Internal to the library.)

#include "JsonValue.h"

#include <cstdint>
#include <string>

namespace VuzEroz {

class TStringBuilder;

namespace JsonDetail {

class TTreeWalk {
public:
  // The compact form (Pretty false) or the indented form of Value, appended to Builder.
  static void Write(const TJson &Value, TStringBuilder &Builder, bool Pretty, char16_t IndentChar,
                    std::int32_t IndentStep, std::int32_t Indentation);
  // The same text as UTF-8, written directly (as ToString converted as a whole).
  static std::string WriteUtf8(const TJson &Value, bool Pretty, char16_t IndentChar,
                               std::int32_t IndentStep);
  static TJsonPtr Clone(const TJson &Value);

private:
  class TWriter;
  static TJsonKind KindOf(const TJson &Value) noexcept { return Value.Kind(); }
};

} // namespace JsonDetail
} // namespace VuzEroz
