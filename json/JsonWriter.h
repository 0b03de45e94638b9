#pragma once

#include "JsonStream.h"

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

namespace VuzEroz {

// Writes one JSON document straight into a stream, piece by piece, without a tree.
// Named items go into objects, unnamed ones into arrays or make the one root value;
// a misplaced item raises EJsonError before anything is written.
class TJsonWriter {
public:
  // Writes into the caller's stream from its current position; the caller keeps the
  // stream alive while the writer exists. Utf8 false writes UTF-16, low byte first.
  TJsonWriter(TStream &Stream, bool PrettyPrint, bool UseTabChar, std::int32_t TabSize, bool Utf8);
  // Creates (or replaces) the file and writes UTF-8 into it; the file is closed when
  // the writer is destroyed, whatever was written.
  TJsonWriter(const std::filesystem::path &FileName, bool PrettyPrint, bool UseTabChar,
              std::int32_t TabSize);
  TJsonWriter(const TJsonWriter &) = delete;
  TJsonWriter &operator=(const TJsonWriter &) = delete;
  ~TJsonWriter();

  void BeginArray();
  void BeginArray(std::u16string_view Name);
  void BeginObject();
  void BeginObject(std::u16string_view Name);
  void EndArray();
  void EndObject();

  void WriteNull();
  void WriteNull(std::u16string_view Name);
  // Booleans only by their own type, so that a pointer or a number never turns into one.
  template <std::same_as<bool> TBool> void Write(TBool Value) { WriteUnnamedBoolean(Value); }
  template <std::same_as<bool> TBool> void Write(std::u16string_view Name, TBool Value) {
    WriteNamedBoolean(Name, Value);
  }
  void Write(double Value);
  void Write(std::u16string_view Name, double Value);
  void Write(std::u16string_view Value);
  void Write(const char16_t *Value) { Write(std::u16string_view(Value)); }
  void Write(std::u16string_view Name, std::u16string_view Value);
  void Write(std::u16string_view Name, const char16_t *Value) {
    Write(Name, std::u16string_view(Value));
  }
  // A date-time with its offset in minutes, in the date-time string form.
  void Write(double Value, std::int32_t Offset);
  void Write(std::u16string_view Name, double Value, std::int32_t Offset);

  // Raises EJsonError unless the document is complete.
  void Check() const;

private:
  void WriteUnnamedBoolean(bool Value);
  void WriteNamedBoolean(std::u16string_view Name, bool Value);
  bool IsEmpty() const { return FStream->GetSize() == 0; }
  void WriteIndentation();
  void WriteSeparator();
  void WriteNamePart(std::u16string_view Name);
  void CheckNestedLevel() const;
  void RequireObject() const;
  void RequireArray() const;
  void BeforeUnnamedValue();
  void BeforeUnnamedContainer();
  void Open(char16_t Bracket, bool IsArray);
  void Close(char16_t Bracket);
  void WriteAscii(std::string_view Text);
  void WriteNumberText(double Value);

  std::unique_ptr<TStream> FOwnStream;
  bool FEmpty = true;
  bool FFirstItem = true;
  std::int32_t FNestedLevel = 0;
  bool FPrettyPrint;
  TStream *FStream;
  std::int32_t FTabSize;
  bool FUseTabChar;
  bool FUtf8;
  bool FInArray = false;
  bool FInObject = false;
};

} // namespace VuzEroz
