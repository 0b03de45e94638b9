/*
 * Moves bytes between memory, files and the POSIX descriptor calls. TMemoryStream collects bytes
 * in a string. TFileStream and WriteFileBytes create or truncate a file through CreateFile and
 * push bytes through WriteAll, which loops until every byte is written. ReadFileBytes checks a
 * file's size with fstat and then reads the whole file into a string. Open and create failures
 * raise errors naming the absolute path and the strerror text; failed reads, writes and size
 * queries raise EReadError or EWriteError with a fixed message.
 */
#include "JsonStream.h"

#include "JsonError.h"

#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VuzEroz {

namespace {

// The absolute path is used only in messages. When absolute fails it yields an empty path, and the
// name as given is used instead.
std::string FullName(const std::filesystem::path &FileName) {
  std::error_code Ignored;
  const std::filesystem::path Full = std::filesystem::absolute(FileName, Ignored);
  return (Full.empty() ? FileName : Full).string();
}

std::string SystemReason(int Error) { return std::strerror(Error); }

void WriteAll(int Handle, const void *Buffer, std::size_t Count) {
  const char *Bytes = static_cast<const char *>(Buffer);
  while (Count > 0) {
    // write may take fewer bytes than asked, so the loop advances by the count it reports. An
    // interrupted call (EINTR) is retried without advancing.
    const ssize_t Written = ::write(Handle, Bytes, Count);
    if (Written < 0) {
      if (errno == EINTR)
        continue;
      throw EWriteError("Stream write error");
    }
    Bytes += Written;
    Count -= static_cast<std::size_t>(Written);
  }
}

// Owns a descriptor for the length of one function.
class TDescriptor {
public:
  explicit TDescriptor(int Handle) : FHandle(Handle) {}
  TDescriptor(const TDescriptor &) = delete;
  TDescriptor &operator=(const TDescriptor &) = delete;
  ~TDescriptor() {
    if (FHandle >= 0)
      ::close(FHandle);
  }
  int Get() const { return FHandle; }

private:
  int FHandle;
};

int CreateFile(const std::filesystem::path &FileName) {
  const int Handle = ::open(FileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (Handle < 0) {
    // errno is saved first because building the message calls functions that may change it.
    const int Error = errno;
    throw EFCreateError("Cannot create file \"" + FullName(FileName) + "\". " +
                        SystemReason(Error));
  }
  return Handle;
}

} // namespace

void TMemoryStream::WriteBuffer(const void *Buffer, std::size_t Count) {
  FBytes.append(static_cast<const char *>(Buffer), Count);
}

TFileStream::TFileStream(const std::filesystem::path &FileName) : FHandle(CreateFile(FileName)) {}

TFileStream::~TFileStream() { ::close(FHandle); }

void TFileStream::WriteBuffer(const void *Buffer, std::size_t Count) {
  WriteAll(FHandle, Buffer, Count);
}

std::int64_t TFileStream::GetSize() const {
  struct stat Info {};
  if (::fstat(FHandle, &Info) != 0)
    throw EReadError("Stream read error");
  return static_cast<std::int64_t>(Info.st_size);
}

std::string ReadFileBytes(const std::filesystem::path &FileName) {
  // TDescriptor holds the result even when open fails and returns -1, and its destructor skips
  // negative handles. Every later throw therefore closes an opened file.
  const TDescriptor File(::open(FileName.c_str(), O_RDONLY | O_CLOEXEC));
  if (File.Get() < 0) {
    const int Error = errno;
    throw EFOpenError("Cannot open file \"" + FullName(FileName) + "\". " + SystemReason(Error));
  }
  struct stat Info {};
  if (::fstat(File.Get(), &Info) != 0)
    throw EReadError("Stream read error");
  // The limit is 2^31 bytes: a file of 2147483647 bytes is read, and one byte more is refused.
  if (Info.st_size >= static_cast<off_t>(std::numeric_limits<std::int32_t>::max()) + 1)
    throw EReadError("File too large: \"" + FullName(FileName) + "\" has 2 GiB or more");
  std::string Bytes;
  // A size of zero returns an empty string without calling read.
  if (Info.st_size <= 0)
    return Bytes;
  Bytes.resize(static_cast<std::size_t>(Info.st_size));
  std::size_t Done = 0;
  while (Done < Bytes.size()) {
    const ssize_t Read = ::read(File.Get(), Bytes.data() + Done, Bytes.size() - Done);
    if (Read < 0 && errno == EINTR)
      continue;
    // Reading zero bytes before the size fstat gave means the file shrank meanwhile. It raises
    // EReadError rather than returning a short string.
    if (Read <= 0)
      throw EReadError("Stream read error");
    Done += static_cast<std::size_t>(Read);
  }
  return Bytes;
}

void WriteFileBytes(const std::filesystem::path &FileName, std::string_view Bytes) {
  const TDescriptor File(CreateFile(FileName));
  WriteAll(File.Get(), Bytes.data(), Bytes.size());
}

} // namespace VuzEroz
