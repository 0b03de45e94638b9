#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace VuzEroz {

// A byte sink with a size, the least the writer and the stream helpers need.
// WriteBuffer writes all the bytes given or raises EWriteError.
class TStream {
public:
  TStream() = default;
  TStream(const TStream &) = delete;
  TStream &operator=(const TStream &) = delete;
  virtual ~TStream() = default;

  virtual void WriteBuffer(const void *Buffer, std::size_t Count) = 0;
  virtual std::int64_t GetSize() const = 0;
};

// Bytes kept in memory.
class TMemoryStream final : public TStream {
public:
  void WriteBuffer(const void *Buffer, std::size_t Count) override;
  std::int64_t GetSize() const override { return static_cast<std::int64_t>(FBytes.size()); }
  const std::string &Bytes() const noexcept { return FBytes; }

private:
  std::string FBytes;
};

// A file created (or replaced) for reading and writing; closed when destroyed.
// Every write goes to the file at once: nothing is buffered, so what was written
// before a failure stays in the file.
class TFileStream final : public TStream {
public:
  // Raises EFCreateError naming the full file name and the system's reason.
  explicit TFileStream(const std::filesystem::path &FileName);
  ~TFileStream() override;

  void WriteBuffer(const void *Buffer, std::size_t Count) override;
  std::int64_t GetSize() const override;

private:
  int FHandle = -1;
};

// The whole file as bytes. Files of 2 GiB or more are refused with EReadError:
// every length and position of the library is a 32-bit count.
std::string ReadFileBytes(const std::filesystem::path &FileName);

// Creates the file (an existing one is replaced and starts empty) and writes the
// bytes as they are.
void WriteFileBytes(const std::filesystem::path &FileName, std::string_view Bytes);

} // namespace VuzEroz
