/*
 * Writes JSON to a stream one token at a time, as UTF-8 or as two-byte code units, with optional
 * line breaks and indentation. Begin and End calls open and close arrays and objects. Named writes
 * are accepted only inside an object, and unnamed ones inside an array or as the first value of
 * the text. FNestedLevel, FInArray, FInObject and FFirstItem carry that state from call to call
 * and decide where commas and line breaks go. Check confirms at the end that the text is complete.
 */
#include "JsonWriter.h"

#include "JsonDateTime.h"
#include "JsonError.h"
#include "JsonText.h"

namespace VuzEroz {

TJsonWriter::TJsonWriter(TStream &Stream, bool PrettyPrint, bool UseTabChar, std::int32_t TabSize,
                         bool Utf8)
    : FPrettyPrint(PrettyPrint), FStream(&Stream), FTabSize(TabSize), FUseTabChar(UseTabChar),
      FUtf8(Utf8) {}

// FStream is set from FOwnStream.get(), so FOwnStream must be declared before FStream for it to be
// built first. A writer opened on a file always writes UTF-8.
TJsonWriter::TJsonWriter(const std::filesystem::path &FileName, bool PrettyPrint, bool UseTabChar,
                         std::int32_t TabSize)
    : FOwnStream(std::make_unique<TFileStream>(FileName)), FPrettyPrint(PrettyPrint),
      FStream(FOwnStream.get()), FTabSize(TabSize), FUseTabChar(UseTabChar), FUtf8(true) {}

TJsonWriter::~TJsonWriter() = default;

void TJsonWriter::WriteAscii(std::string_view Text) {
  if (FUtf8) {
    FStream->WriteBuffer(Text.data(), Text.size());
    return;
  }
  // Each ASCII byte becomes a low byte followed by a zero byte, so "ab" is written as 'a',0,'b',0.
  std::string Bytes(Text.size() * 2, '\0');
  for (std::size_t Index = 0; Index < Text.size(); ++Index)
    Bytes[2 * Index] = Text[Index];
  FStream->WriteBuffer(Bytes.data(), Bytes.size());
}

void TJsonWriter::WriteNumberText(double Value) {
  // JsonFloatToChars returns the count of characters it put into Text.
  char Text[40];
  WriteAscii(std::string_view(Text, JsonFloatToChars(Value, Text)));
}

void TJsonWriter::WriteIndentation() {
  // The first token of the text gets no line break before it.
  if (FEmpty) {
    FEmpty = false;
    return;
  }
  if (!FPrettyPrint)
    return;
  WriteAscii("\r\n");
  if (FUseTabChar) {
    WriteRepeatedChar(*FStream, u'\t', FNestedLevel, FUtf8);
  } else {
    // Computed in 64 bits so that a large level times TabSize cannot overflow; for example, level
    // 3 with TabSize 2 gives 6 spaces.
    const std::int64_t Count = static_cast<std::int64_t>(FNestedLevel) * FTabSize;
    if (Count > 0) {
      if (Count > std::numeric_limits<std::int32_t>::max())
        throw EJsonError(u"Text too long");
      WriteRepeatedChar(*FStream, u' ', static_cast<std::int32_t>(Count), FUtf8);
    }
  }
}

void TJsonWriter::WriteSeparator() {
  if (FFirstItem)
    FFirstItem = false;
  else
    WriteAscii(",");
  WriteIndentation();
}

void TJsonWriter::CheckNestedLevel() const {
  if (FNestedLevel <= 0)
    throw EJsonError(u"Incorrect nested level");
}

void TJsonWriter::RequireObject() const {
  if (!FInObject)
    throw EJsonError(u"Can be used in JSON object only");
}

void TJsonWriter::RequireArray() const {
  if (!FInArray)
    throw EJsonError(u"Can be used in JSON array only");
}

void TJsonWriter::WriteNamePart(std::u16string_view Name) {
  RequireObject();
  CheckNestedLevel();
  WriteSeparator();
  WriteJsonString(*FStream, Name, FUtf8);
  WriteAscii(FPrettyPrint ? ": " : ":");
}

void TJsonWriter::BeforeUnnamedValue() {
  // While nothing has been written, a single scalar may stand as the whole text.
  if (!IsEmpty()) {
    RequireArray();
    CheckNestedLevel();
    WriteSeparator();
  }
}

void TJsonWriter::BeforeUnnamedContainer() {
  // Only a container that starts the text may stand outside an array.
  if (FNestedLevel > 0 || !IsEmpty())
    RequireArray();
  WriteSeparator();
}

void TJsonWriter::Open(char16_t Bracket, bool IsArray) {
  WriteStreamChar(*FStream, Bracket, FUtf8);
  ++FNestedLevel;
  FInArray = IsArray;
  FInObject = !IsArray;
  FFirstItem = true;
}

void TJsonWriter::Close(char16_t Bracket) {
  CheckNestedLevel();
  // The level is lowered before indenting, so the closing bracket lines up with the line that
  // opened it.
  --FNestedLevel;
  WriteIndentation();
  WriteStreamChar(*FStream, Bracket, FUtf8);
  FInArray = FNestedLevel > 0;
  FInObject = FNestedLevel > 0;
  // A value written after this container gets a comma.
  FFirstItem = false;
}

void TJsonWriter::BeginArray() {
  BeforeUnnamedContainer();
  Open(u'[', true);
}

void TJsonWriter::BeginArray(std::u16string_view Name) {
  WriteNamePart(Name);
  Open(u'[', true);
}

void TJsonWriter::BeginObject() {
  BeforeUnnamedContainer();
  Open(u'{', false);
}

void TJsonWriter::BeginObject(std::u16string_view Name) {
  WriteNamePart(Name);
  Open(u'{', false);
}

void TJsonWriter::EndArray() {
  RequireArray();
  Close(u']');
}

void TJsonWriter::EndObject() {
  RequireObject();
  Close(u'}');
}

void TJsonWriter::WriteNull() {
  BeforeUnnamedValue();
  WriteAscii("null");
}

void TJsonWriter::WriteNull(std::u16string_view Name) {
  WriteNamePart(Name);
  WriteAscii("null");
}

void TJsonWriter::WriteUnnamedBoolean(bool Value) {
  BeforeUnnamedValue();
  WriteAscii(Value ? "true" : "false");
}

void TJsonWriter::WriteNamedBoolean(std::u16string_view Name, bool Value) {
  WriteNamePart(Name);
  WriteAscii(Value ? "true" : "false");
}

void TJsonWriter::Write(double Value) {
  BeforeUnnamedValue();
  WriteNumberText(Value);
}

void TJsonWriter::Write(std::u16string_view Name, double Value) {
  WriteNamePart(Name);
  WriteNumberText(Value);
}

void TJsonWriter::Write(std::u16string_view Value) {
  BeforeUnnamedValue();
  WriteJsonString(*FStream, Value, FUtf8);
}

void TJsonWriter::Write(std::u16string_view Name, std::u16string_view Value) {
  WriteNamePart(Name);
  WriteJsonString(*FStream, Value, FUtf8);
}

void TJsonWriter::Write(double Value, std::int32_t Offset) {
  // The date-time text is formatted before anything is written, so if formatting throws, no
  // separator has been written either.
  const std::u16string Text = FormatJsonDateTime(Value, Offset);
  BeforeUnnamedValue();
  WriteJsonString(*FStream, Text, FUtf8);
}

void TJsonWriter::Write(std::u16string_view Name, double Value, std::int32_t Offset) {
  const std::u16string Text = FormatJsonDateTime(Value, Offset);
  WriteNamePart(Name);
  WriteJsonString(*FStream, Text, FUtf8);
}

void TJsonWriter::Check() const {
  // Every opened container must be closed, and at least one value must have been written.
  if (FNestedLevel != 0)
    throw EJsonError(u"Incorrect nested level");
  if (IsEmpty())
    throw EJsonError(u"No JSON data");
}

} // namespace VuzEroz
