#pragma once

// The parser's allocation of values: bump allocation in aligned chunks, one count of
// live values per chunk; a chunk is returned when its last value is released. Values
// of one parse share chunks, values of two parses never do, and a tree is used by one
// thread at a time, so the counts need no atomics. (Internal to the library.)

#include "JsonValue.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

namespace VuzEroz::JsonDetail {

inline constexpr std::size_t ArenaChunkSize = 32 * 1024;
// Anything larger is allocated on its own.
inline constexpr std::size_t ArenaLargest = 1024;

struct TArenaChunk {
  std::size_t Live; // values in the chunk, plus one while the parser still fills it
};

inline void ArenaRelease(void *Block) noexcept {
  auto *Chunk = reinterpret_cast<TArenaChunk *>(reinterpret_cast<std::uintptr_t>(Block) &
                                                ~(ArenaChunkSize - 1));
  if (--Chunk->Live == 0)
    std::free(Chunk);
}

class TArena {
public:
  TArena() = default;
  TArena(const TArena &) = delete;
  TArena &operator=(const TArena &) = delete;
  ~TArena() { Unpin(); }

  // Room for Size bytes (at most ArenaLargest), aligned to 8; counted as a live value.
  void *Allocate(std::size_t Size) {
    Size = (Size + 7) & ~std::size_t{7};
    if (static_cast<std::size_t>(FEnd - FNext) < Size)
      NewChunk();
    void *Block = FNext;
    FNext += Size;
    ++FChunk->Live;
    return Block;
  }

private:
  void NewChunk() {
    Unpin();
    void *Memory = std::aligned_alloc(ArenaChunkSize, ArenaChunkSize);
    if (Memory == nullptr)
      throw std::bad_alloc();
    FChunk = static_cast<TArenaChunk *>(Memory);
    FChunk->Live = 1;
    FNext = static_cast<char *>(Memory) + sizeof(TArenaChunk);
    FEnd = static_cast<char *>(Memory) + ArenaChunkSize;
  }
  void Unpin() noexcept {
    if (FChunk != nullptr)
      ArenaRelease(FChunk + 1);
    FChunk = nullptr;
    FNext = FEnd = nullptr;
  }

  TArenaChunk *FChunk = nullptr;
  char *FNext = nullptr;
  char *FEnd = nullptr;
};

// A value of class TBase made in an arena chunk; releasing it returns it to its chunk.
template <class TBase> class TArenaValue final : public TBase {
public:
  template <class... TArguments>
  explicit TArenaValue(TArguments &&...Arguments) noexcept
      : TBase(std::forward<TArguments>(Arguments)...) {}
  ~TArenaValue() override = default;

  static void *operator new(std::size_t, void *Where) noexcept { return Where; }
  static void operator delete(void *Block) noexcept { ArenaRelease(Block); }
  // Only reached if a constructor threw; none of them does.
  static void operator delete(void *Block, void *) noexcept { ArenaRelease(Block); }
};

} // namespace VuzEroz::JsonDetail
