#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace VuzEroz {

// The library's own error. The message is UTF-16 like every text of the library;
// what() gives the same message in UTF-8.
class EJsonError : public std::runtime_error {
public:
  explicit EJsonError(std::u16string_view Message);
  const std::u16string &Message() const noexcept { return FMessage; }

private:
  std::u16string FMessage;
};

// A number whose value lies beyond the range of a double: the parse stops with this
// error instead of letting an infinity into the tree. Deliberately not an EJsonError.
class EOverflow : public std::overflow_error {
public:
  EOverflow() : std::overflow_error("Floating point overflow") {}
};

// Errors of the file and stream layer, passed to the caller unchanged.
class EStreamError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
class EFCreateError : public EStreamError {
public:
  using EStreamError::EStreamError;
};
class EFOpenError : public EStreamError {
public:
  using EStreamError::EStreamError;
};
class EReadError : public EStreamError {
public:
  using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
public:
  using EStreamError::EStreamError;
};

} // namespace VuzEroz
