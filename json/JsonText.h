#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace VuzEroz {

class TStream;

// A growable UTF-16 text buffer. Capacity counts code units; growth at least
// doubles the buffer, so appending is linear overall.
class TStringBuilder {
public:
  explicit TStringBuilder(std::int32_t Capacity = 0);
  TStringBuilder(const TStringBuilder &) = delete;
  TStringBuilder &operator=(const TStringBuilder &) = delete;

  void Clear() noexcept { FLength = 0; }
  void Append(char16_t Value) {
    if (FLength == FCapacity)
      EnsureCapacity(FLength + 1);
    FText.get()[FLength++] = Value;
  }
  void Append(std::u16string_view Value);

  std::int32_t GetCapacity() const noexcept { return FCapacity; }
  // A negative capacity raises EJsonError "Value can't be negative" and changes nothing.
  void SetCapacity(std::int32_t Value);
  void EnsureCapacity(std::int32_t Needed);
  std::u16string GetText() const {
    return std::u16string(FText.get(), static_cast<std::size_t>(FLength));
  }

  std::int32_t Length() const noexcept { return FLength; }
  std::u16string_view View() const noexcept {
    return {FText.get(), static_cast<std::size_t>(FLength)};
  }

  // Room for Count more code units, filled by the caller and then committed.
  char16_t *Reserve(std::size_t Count);
  void Commit(char16_t *End) noexcept { FLength = static_cast<std::int32_t>(End - FText.get()); }

private:
  struct TFree {
    void operator()(char16_t *Text) const noexcept;
  };
  // Grown in place where the allocator can (a large buffer is remapped, not copied).
  std::unique_ptr<char16_t, TFree> FText;
  std::int32_t FCapacity = 0;
  std::int32_t FLength = 0;
};

// Escaping and strings.
std::u16string EscapeJsonChar(char16_t Value);
void AppendJsonString(TStringBuilder &Builder, std::u16string_view Text);
void AppendRepeatedChar(TStringBuilder &Builder, char16_t Value, std::int32_t Count);

// The number text: 15 significant digits, "." as decimal separator, no thousands
// separator; never depends on the C locale.
std::u16string JsonFloatToStr(double Value);
// The same text into a buffer of at least 32 characters; gives the length.
std::size_t JsonFloatToChars(double Value, char *Buffer) noexcept;

// UTF-16 to UTF-8 as a whole: a surrogate pair gives one four-byte sequence, a code
// unit that is not part of a valid pair gives U+FFFD.
std::string Utf16ToUtf8(std::u16string_view Text);
// Lenient UTF-8 to UTF-16: each maximal ill-formed subpart becomes one U+FFFD,
// a zero byte becomes U+0000.
std::u16string Utf8ToUtf16(std::string_view Bytes);
// Whether the current locale's 8-bit encoding (the system code page) is UTF-8; the plain
// C locale, whose encoding is ASCII, counts as UTF-8 too.
bool IsAnsiUtf8() noexcept;
// Text in the current locale's 8-bit encoding to UTF-16; a byte that does not convert
// becomes U+FFFD.
std::u16string AnsiToUtf16(std::string_view Bytes);
// Decodes the sequence that starts at the non-ASCII byte In points to (the library's
// own step, shared with the parser); gives the end of the code units written.
char16_t *DecodeUtf8Sequence(const unsigned char *&In, const unsigned char *End,
                             char16_t *Out) noexcept;

// Stream helpers: UTF-8, or UTF-16 code units low byte first; never a byte-order mark.
void WriteStreamText(TStream &Stream, std::u16string_view Text, bool Utf8);
void WriteStreamChar(TStream &Stream, char16_t Value, bool Utf8);
void WriteJsonString(TStream &Stream, std::u16string_view Text, bool Utf8);
void WriteRepeatedChar(TStream &Stream, char16_t Value, std::int32_t Count, bool Utf8);

} // namespace VuzEroz
