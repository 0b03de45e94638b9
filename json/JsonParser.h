#pragma once

#include "JsonText.h"
#include "JsonValue.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace VuzEroz {

// Reads JSON text into a tree of values, by recursive descent with one code unit of
// look-ahead. A syntax fault raises EJsonError "Error at <row>, <column>: <text>";
// rows and columns count UTF-16 code units (tab stops every 8 columns, CR LF one
// line break). Nothing is returned then, and everything built so far is released.
// A number beyond the range of a double raises EOverflow instead. Arrays and objects
// nested deeper than JsonMaxDepth levels raise EJsonError (the call stack is never
// run out). The parser can be used for any number of texts, one after another.
class TJsonParser {
public:
  TJsonParser();
  TJsonParser(const TJsonParser &) = delete;
  TJsonParser &operator=(const TJsonParser &) = delete;
  ~TJsonParser();

  // Every result belongs to the caller; it may be one of the shared literals, whose
  // release does nothing.
  TJsonPtr Parse(std::u16string_view Text);
  // A leading byte-order mark is dropped; ill-formed UTF-8 becomes U+FFFD.
  TJsonPtr ParseUtf8(std::string_view Utf8);
  // Text in the system code page, which is the current locale's 8-bit encoding (UTF-8
  // on this platform, decoded leniently like ParseUtf8 but with no byte-order mark
  // recognised; another encoding is converted with a byte that does not convert
  // becoming U+FFFD).
  TJsonPtr ParseAnsi(std::string_view Ansi);
  TJsonPtr ParseUtf8File(const std::filesystem::path &FileName);
  TJsonPtr ParseAnsiFile(const std::filesystem::path &FileName);

  struct TNameTable;

private:
  TJsonPtr ReadUtf8(std::string_view Utf8);

  TStringBuilder FStringBuilder;
  std::vector<TJson *> FElements; // values of the arrays being read, innermost last
  std::vector<std::pair<JsonDetail::TJsonName *, TJson *>> FMembers; // likewise for objects
  std::unique_ptr<TNameTable> FNames; // names met in the current text, shared by its members
};

// Row and column (from 1) of the code unit at a 0-based position; a position beyond
// the end is taken as the last code unit.
void PositionToRowColumn(std::u16string_view Text, std::size_t Position, std::int64_t &Row,
                         std::int64_t &Column);

} // namespace VuzEroz
