#pragma once

// The parser's allocation of a tree read from a large text: small blocks (values, names,
// slots, member records) by bump allocation in aligned chunks with one count of live
// blocks per chunk, larger blocks on their own. Everything of one parse is listed in its
// arena state, so that releasing the untouched tree as a whole gives it all back in one
// step, without visiting a value. Once anything of the tree is changed or released on
// its own, the tree is released value by value as any other, each chunk going back with
// its last block. Values of two parses never share an arena, and a tree is used by one
// thread at a time, so the counts need no atomics. (Internal to the library.)

#include "JsonValue.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace VuzEroz::JsonDetail {

inline constexpr std::size_t ArenaChunkSize = 64 * 1024;
// Anything larger is allocated on its own.
inline constexpr std::size_t ArenaLargest = 1024;

struct TArenaChunk;
struct TLargeBlock;

struct TArenaState {
  std::size_t Holds = 0;            // chunks and large blocks not yet given back
  TArenaChunk *Chunks = nullptr;    // every chunk, the newest first
  std::vector<TLargeBlock *> Large; // every large block
  const TJson *Root = nullptr;      // the tree's root, once the parse has succeeded
  bool Intact = true;               // nothing of the tree changed or released on its own
};

struct TArenaChunk {
  std::size_t Live; // blocks in the chunk, plus one while the parser still fills it
  TArenaState *State;
  TArenaChunk *Next;
};

struct alignas(16) TLargeBlock {
  TArenaState *State;
};

inline void ReleaseHold(TArenaState *State) noexcept {
  if (--State->Holds == 0)
    delete State;
}

inline TArenaChunk *ChunkOf(const void *Block) noexcept {
  return reinterpret_cast<TArenaChunk *>(reinterpret_cast<std::uintptr_t>(Block) &
                                         ~(ArenaChunkSize - 1));
}

inline TLargeBlock *LargeOf(const void *Block) noexcept {
  return const_cast<TLargeBlock *>(static_cast<const TLargeBlock *>(Block) - 1);
}

// Gives back one block of a chunk.
inline void ArenaRelease(void *Block) noexcept {
  TArenaChunk *Chunk = ChunkOf(Block);
  if (--Chunk->Live == 0) {
    TArenaState *State = Chunk->State;
    State->Intact = false;
    std::free(Chunk);
    ReleaseHold(State);
  }
}

// Gives back a block allocated on its own.
inline void ArenaReleaseLarge(void *Block) noexcept {
  TLargeBlock *Large = LargeOf(Block);
  TArenaState *State = Large->State;
  State->Intact = false;
  std::free(Large);
  ReleaseHold(State);
}

// Gives back everything of an untouched tree at once.
inline void ArenaReleaseAll(TArenaState *State) noexcept {
  for (TArenaChunk *Chunk = State->Chunks; Chunk != nullptr;) {
    TArenaChunk *Next = Chunk->Next;
    std::free(Chunk);
    Chunk = Next;
  }
  for (TLargeBlock *Large : State->Large)
    std::free(Large);
  delete State;
}

// Where a block lies: on the heap on its own, in a chunk, or in a large arena block.
enum class TStorage : std::uint8_t { Heap, Chunk, Large };

inline void ReleaseStorage(void *Block, TStorage Storage) noexcept {
  switch (Storage) {
  case TStorage::Heap:
    ::operator delete(Block);
    return;
  case TStorage::Chunk:
    ArenaRelease(Block);
    return;
  case TStorage::Large:
    ArenaReleaseLarge(Block);
    return;
  }
}

class TArena {
public:
  TArena() = default;
  TArena(const TArena &) = delete;
  TArena &operator=(const TArena &) = delete;
  ~TArena() { Unpin(); }

  // Room for Size bytes (at most ArenaLargest), aligned to 8; counted as a live block.
  void *Allocate(std::size_t Size) {
    Size = (Size + 7) & ~std::size_t{7};
    if (static_cast<std::size_t>(FEnd - FNext) < Size)
      NewChunk();
    void *Block = FNext;
    FNext += Size;
    ++FChunk->Live;
    return Block;
  }

  // Room for Size bytes of any size, aligned to 16, on its own.
  void *AllocateLarge(std::size_t Size) {
    TArenaState *State = Current();
    if (State->Large.size() == State->Large.capacity())
      State->Large.reserve(State->Large.empty() ? 8 : 2 * State->Large.size());
    void *Memory = std::malloc(sizeof(TLargeBlock) + Size);
    if (Memory == nullptr)
      throw std::bad_alloc();
    auto *Large = static_cast<TLargeBlock *>(Memory);
    Large->State = State;
    State->Large.push_back(Large);
    ++State->Holds;
    return Large + 1;
  }

  // Room for Size bytes, in a chunk when it is small; says where.
  void *AllocateAny(std::size_t Size, TStorage &Storage) {
    Storage = Size <= ArenaLargest ? TStorage::Chunk : TStorage::Large;
    return Storage == TStorage::Chunk ? Allocate(Size) : AllocateLarge(Size);
  }

  // The parse has succeeded with this root: the tree may now be released as a whole.
  void SetRoot(const TJson *Root) noexcept {
    if (FState != nullptr)
      FState->Root = Root;
  }

private:
  TArenaState *Current() {
    if (FState == nullptr)
      FState = new TArenaState();
    return FState;
  }

  void NewChunk() {
    TArenaState *State = Current();
    void *Memory = std::aligned_alloc(ArenaChunkSize, ArenaChunkSize);
    if (Memory == nullptr) {
      if (State->Holds == 0) {
        delete State;
        FState = nullptr;
      }
      throw std::bad_alloc();
    }
    Unpin();
    FChunk = static_cast<TArenaChunk *>(Memory);
    FChunk->Live = 1;
    FChunk->State = State;
    FChunk->Next = State->Chunks;
    State->Chunks = FChunk;
    ++State->Holds;
    FNext = static_cast<char *>(Memory) + sizeof(TArenaChunk);
    FEnd = static_cast<char *>(Memory) + ArenaChunkSize;
  }

  void Unpin() noexcept {
    if (FChunk != nullptr)
      ArenaRelease(FChunk + 1);
    FChunk = nullptr;
    FNext = FEnd = nullptr;
  }

  TArenaState *FState = nullptr; // lives on with its tree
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

private:
  TArenaState *ArenaState() const noexcept override { return ChunkOf(this)->State; }
};

// A value of class TBase made in a large block of an arena (a long string).
template <class TBase> class TLargeArenaValue final : public TBase {
public:
  template <class... TArguments>
  explicit TLargeArenaValue(TArguments &&...Arguments) noexcept
      : TBase(std::forward<TArguments>(Arguments)...) {}
  ~TLargeArenaValue() override = default;

  static void *operator new(std::size_t, void *Where) noexcept { return Where; }
  static void operator delete(void *Block) noexcept { ArenaReleaseLarge(Block); }
  static void operator delete(void *Block, void *) noexcept { ArenaReleaseLarge(Block); }

private:
  TArenaState *ArenaState() const noexcept override { return LargeOf(this)->State; }
};

} // namespace VuzEroz::JsonDetail
