/*
 * Implements the value types: release of whole trees, the three shared literals, numbers, strings,
 * arrays and objects. Release deletes values recursively through the container destructors, but
 * past a fixed depth it hands them to a per-thread queue drained by the outermost call, so a deep
 * tree does not exhaust the stack. An untouched parsed tree is instead returned to its arena at
 * once. The array and object methods that change a container call Touch first, which clears the
 * arena's Intact flag and so turns that shortcut off. Empty slots hold nullptr and read back as
 * JsonNull, and writing and cloning containers go through TTreeWalk.
 */
#include "JsonValue.h"

#include "JsonArena.h"
#include "JsonDateTime.h"
#include "JsonError.h"
#include "JsonStream.h"
#include "JsonText.h"
#include "JsonTreeWalk.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace VuzEroz {

// ---------------------------------------------------------------------------------
// Release

namespace {

// Releasing a deep tree must not run the call stack out: below a small depth the
// values are released right away, deeper ones are queued and released by the
// outermost call, one after another.
constexpr int ReleaseDirectDepth = 32;
// Per thread: how many Release calls are nested on this thread, and the queue of the outermost
// one, which is null while none is running.
thread_local int ReleaseDepth = 0;
thread_local std::vector<TJson *> *ReleaseQueue = nullptr;

// Raises ReleaseDepth for the length of one Release call.
class TReleaseLevel {
public:
  TReleaseLevel() noexcept { ++ReleaseDepth; }
  TReleaseLevel(const TReleaseLevel &) = delete;
  TReleaseLevel &operator=(const TReleaseLevel &) = delete;
  ~TReleaseLevel() { --ReleaseDepth; }
};

// Widens ASCII text into Builder with a single reserve and commit.
void AppendAscii(TStringBuilder &Builder, std::string_view Text) {
  char16_t *Out = Builder.Reserve(Text.size());
  for (char Byte : Text)
    *Out++ = static_cast<char16_t>(Byte);
  Builder.Commit(Out);
}

} // namespace

void TJson::Release(TJson *Value) noexcept {
  // The three literals are the only values whose release does nothing.
  if (Value == nullptr || Value == JsonNull || Value == JsonFalse || Value == JsonTrue)
    return;
  // The untouched tree of a parse goes back all at once.
  if (JsonDetail::TArenaState *State = Value->ArenaState();
      State != nullptr && State->Root == Value && State->Intact) {
    JsonDetail::ArenaReleaseAll(State);
    return;
  }
  // Past 32 nested releases the value waits in the outermost call's queue instead. So a chain of a
  // thousand nested arrays never runs more than about 32 destructors deep.
  if (ReleaseQueue != nullptr && ReleaseDepth >= ReleaseDirectDepth) {
    try {
      ReleaseQueue->push_back(Value);
      return;
    } catch (...) {
      // Out of memory for the queue: release it here after all.
    }
  }
  const TReleaseLevel Level;
  // A nested call deletes directly; the destructor's own Release calls for the children run one
  // level deeper.
  if (ReleaseQueue != nullptr) {
    delete Value;
    return;
  }
  // The outermost call owns the queue on its own stack, deletes the value, then drains the queue
  // last in, first out. Each queued deletion runs at depth one, so its children may nest up to the
  // limit again before being queued.
  std::vector<TJson *> Queue;
  ReleaseQueue = &Queue;
  delete Value;
  while (!Queue.empty()) {
    TJson *Next = Queue.back();
    Queue.pop_back();
    delete Next;
  }
  // Reset so that the next top-level release on this thread sets up a queue of its own.
  ReleaseQueue = nullptr;
}

// The deleter of the owning pointers, so dropping one follows the same rules as Release, literals
// included.
void TJsonDeleter::operator()(TJson *Value) const noexcept { TJson::Release(Value); }

// ---------------------------------------------------------------------------------
// TJson

void TJson::Write(TStringBuilder &Builder, char16_t, std::int32_t, std::int32_t) const {
  // A class without a pretty form of its own writes its compact text even when indentation is
  // asked for.
  Write(Builder);
}

std::u16string TJson::ToString(bool PrettyPrint, bool UseTabChar, std::int32_t TabSize) const {
  // Starts with room for 65536 units. TabSize is the indentation step, added once per nesting
  // level.
  TStringBuilder Builder(65536);
  JsonDetail::TTreeWalk::Write(*this, Builder, PrettyPrint, UseTabChar ? u'\t' : u' ', TabSize, 0);
  return Builder.GetText();
}

// The bytes of ToString converted as a whole, written directly.
std::string TJson::ToUtf8(bool PrettyPrint, bool UseTabChar, std::int32_t TabSize) const {
  return JsonDetail::TTreeWalk::WriteUtf8(*this, PrettyPrint, UseTabChar ? u'\t' : u' ', TabSize);
}

void TJson::ToUtf8File(const std::filesystem::path &FileName, bool PrettyPrint, bool UseTabChar,
                       std::int32_t TabSize) const {
  // The whole text is built in memory before it is handed to WriteFileBytes.
  WriteFileBytes(FileName, ToUtf8(PrettyPrint, UseTabChar, TabSize));
}

// ---------------------------------------------------------------------------------
// Literals

// Storage that is made at compile time and never destroyed, so the literals outlive
// every tree that holds them, static ones included.
template <class T> union TLiteralStorage {
  // As a union member with an empty destructor, Value is never destroyed, not even at exit.
  T Value;
  constexpr TLiteralStorage() : Value() {}
  ~TLiteralStorage() {}
};

namespace {
// constinit requires constant initialization, so the literals exist before any dynamic initializer
// runs.
constinit TLiteralStorage<TJsonNull> NullStorage;
constinit TLiteralStorage<TJsonFalse> FalseStorage;
constinit TLiteralStorage<TJsonTrue> TrueStorage;
} // namespace

TJsonNull *const JsonNull = &NullStorage.Value;
TJsonFalse *const JsonFalse = &FalseStorage.Value;
TJsonTrue *const JsonTrue = &TrueStorage.Value;

// Cloning a literal gives the same shared pointer, and releasing that pointer does nothing.
TJsonPtr TJsonNull::Clone() const { return TJsonPtr(JsonNull); }
TJsonPtr TJsonFalse::Clone() const { return TJsonPtr(JsonFalse); }
TJsonPtr TJsonTrue::Clone() const { return TJsonPtr(JsonTrue); }
void TJsonNull::Write(TStringBuilder &Builder) const { AppendAscii(Builder, "null"); }
void TJsonFalse::Write(TStringBuilder &Builder) const { AppendAscii(Builder, "false"); }
void TJsonTrue::Write(TStringBuilder &Builder) const { AppendAscii(Builder, "true"); }

// ---------------------------------------------------------------------------------
// Numbers and strings

TJsonOwned<TJsonNumber> TJsonNumber::Create(double Value) {
  return TJsonOwned<TJsonNumber>(new TJsonNumber(Value));
}

TJsonPtr TJsonNumber::Clone() const { return Create(FValue); }

void TJsonNumber::Write(TStringBuilder &Builder) const {
  // 40 characters cover the at least 32 that JsonFloatToChars needs.
  char Text[40];
  AppendAscii(Builder, std::string_view(Text, JsonFloatToChars(FValue, Text)));
}

TJsonOwned<TJsonString> TJsonString::Allocate(std::size_t Length) {
  if (Length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw EJsonError(u"Text too long");
  // The text lives in the same block right after the object, so one allocation holds both. The
  // length limit matches the 32-bit text limits used elsewhere.
  void *Block = ::operator new(sizeof(TJsonString) + Length * sizeof(char16_t));
  return TJsonOwned<TJsonString>(new (Block) TJsonString(Length));
}

TJsonOwned<TJsonString> TJsonString::Create(std::u16string_view Value) {
  TJsonOwned<TJsonString> Result = Allocate(Value.size());
  if (!Value.empty())
    std::memcpy(Result->Text(), Value.data(), Value.size() * sizeof(char16_t));
  return Result;
}

TJsonPtr TJsonString::Clone() const { return Create(Value()); }

void TJsonString::Write(TStringBuilder &Builder) const { AppendJsonString(Builder, Value()); }

// Each of these three methods parses the text again; IsDateTime reports whether the parse
// succeeds.
bool TJsonString::IsDateTime() const noexcept {
  double DateTime;
  std::int32_t Offset;
  return TryParseJsonDateTime(Value(), DateTime, Offset);
}

double TJsonString::DateTime() const noexcept {
  double DateTime;
  std::int32_t Offset;
  TryParseJsonDateTime(Value(), DateTime, Offset);
  return DateTime;
}

std::int32_t TJsonString::DateTimeOffset() const noexcept {
  double DateTime;
  std::int32_t Offset;
  TryParseJsonDateTime(Value(), DateTime, Offset);
  return Offset;
}

// ---------------------------------------------------------------------------------
// TJsonArray

void TJsonArray::TSlots::Free() noexcept {
  // A capacity of -1 or -2 marks slots in arena memory, small or large, which go back to the
  // arena; any other capacity means a heap array.
  if (FCapacity == -1)
    JsonDetail::ArenaRelease(FItems);
  else if (FCapacity == -2)
    JsonDetail::ArenaReleaseLarge(FItems);
  else
    delete[] FItems;
  FItems = nullptr;
}

void TJsonArray::TSlots::resize(std::size_t Count, TJson *Fill) {
  // Arena-backed slots have no spare room, so their usable size is the count. Growing moves the
  // slots to a heap array of twice the count, or of the new count if that is larger: 3 slots grown
  // to 4 get capacity 6.
  if (Count > static_cast<std::size_t>(FCapacity < 0 ? FCount : FCapacity)) {
    std::size_t Capacity = 2 * static_cast<std::size_t>(FCount);
    if (Capacity < Count)
      Capacity = Count;
    if (Capacity > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
      Capacity = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    TJson **Items = new TJson *[Capacity];
    std::copy(FItems, FItems + FCount, Items);
    Free();
    FItems = Items;
    FCapacity = static_cast<std::int32_t>(Capacity);
  }
  // Only the new slots get Fill. Shrinking just lowers the count; the caller has already released
  // the dropped values.
  for (std::size_t Index = static_cast<std::size_t>(FCount); Index < Count; ++Index)
    FItems[Index] = Fill;
  FCount = static_cast<std::int32_t>(Count);
}

void TJsonArray::TSlots::assign(TJson *const *First, TJson *const *Last) {
  const std::size_t Count = static_cast<std::size_t>(Last - First);
  // Makes an exact-size heap copy, or null for zero elements.
  TJson **Items = Count == 0 ? nullptr : new TJson *[Count];
  std::copy(First, Last, Items);
  Free();
  FItems = Items;
  FCount = FCapacity = static_cast<std::int32_t>(Count);
}

TJsonOwned<TJsonArray> TJsonArray::Create(std::int32_t ElementCount) {
  if (ElementCount < 0)
    throw EJsonError(u"Value can't be negative");
  TJsonOwned<TJsonArray> Array(new TJsonArray());
  // The new slots are nullptr, which reads back as null.
  Array->SetElementCount(ElementCount);
  return Array;
}

TJsonArray::~TJsonArray() {
  // Slots are released last to first, and each slot is cleared before its value goes.
  for (std::size_t Index = FElements.size(); Index-- > 0;) {
    TJson *Value = FElements[Index];
    FElements[Index] = nullptr;
    Release(Value);
  }
}

// Once changed, the tree can no longer be released as a whole by its arena.
void TJsonArray::Touch() const noexcept {
  if (JsonDetail::TArenaState *State = ArenaState())
    State->Intact = false;
}

void TJsonArray::SetElementCount(std::int32_t Value) {
  if (Value < 0)
    throw EJsonError(u"Value can't be negative");
  Touch();
  const std::size_t Count = static_cast<std::size_t>(Value);
  // Shrinking releases the dropped values, starting from the end.
  if (Count < FElements.size()) {
    for (std::size_t Index = FElements.size(); Index-- > Count;) {
      TJson *Old = FElements[Index];
      FElements[Index] = nullptr;
      Release(Old);
    }
  }
  FElements.resize(Count, nullptr);
}

void TJsonArray::CheckIndex(std::int32_t Index) const {
  if (Index < 0 || Index >= GetElementCount())
    throw EJsonError(u"Incorrect index");
}

const TJson *TJsonArray::GetElement(std::int32_t Index) const {
  CheckIndex(Index);
  const TJson *Value = FElements[static_cast<std::size_t>(Index)];
  // An empty slot reads as the shared null.
  return Value != nullptr ? Value : JsonNull;
}

TJson *TJsonArray::GetElement(std::int32_t Index) {
  CheckIndex(Index);
  TJson *Value = FElements[static_cast<std::size_t>(Index)];
  return Value != nullptr ? Value : JsonNull;
}

// Has no bounds check; its callers here check the index first. The new value goes in before the
// old one is released.
void TJsonArray::Store(std::int32_t Index, TJson *Value) noexcept {
  Touch();
  TJson *Old = FElements[static_cast<std::size_t>(Index)];
  FElements[static_cast<std::size_t>(Index)] = Value;
  Release(Old);
}

TJson *TJsonArray::SetJson(std::int32_t Index, const TJson *Value) {
  CheckIndex(Index);
  // The array owns a clone, never Value itself. A null Value leaves an empty slot, which reads as
  // null, and the call returns nullptr.
  TJson *Copy = Value != nullptr ? Value->Clone().release() : nullptr;
  Store(Index, Copy);
  return Copy;
}

void TJsonArray::SetNull(std::int32_t Index) {
  CheckIndex(Index);
  Store(Index, JsonNull);
}

void TJsonArray::SetFalse(std::int32_t Index) {
  CheckIndex(Index);
  Store(Index, JsonFalse);
}

void TJsonArray::SetTrue(std::int32_t Index) {
  CheckIndex(Index);
  Store(Index, JsonTrue);
}

void TJsonArray::SetNumber(std::int32_t Index, double Value) {
  CheckIndex(Index);
  Store(Index, TJsonNumber::Create(Value).release());
}

void TJsonArray::SetString(std::int32_t Index, std::u16string_view Value) {
  CheckIndex(Index);
  Store(Index, TJsonString::Create(Value).release());
}

void TJsonArray::SetDateTime(std::int32_t Index, double Value, std::int32_t Offset) {
  CheckIndex(Index);
  Store(Index, TJsonString::Create(FormatJsonDateTime(Value, Offset)).release());
}

// The new array stays owned by this one, so the returned pointer is valid only as long as the slot
// holds it.
TJsonArray *TJsonArray::SetArray(std::int32_t Index, std::int32_t ElementCount) {
  CheckIndex(Index);
  TJsonArray *Array = Create(ElementCount).release();
  Store(Index, Array);
  return Array;
}

TJsonObject *TJsonArray::SetObject(std::int32_t Index) {
  CheckIndex(Index);
  TJsonObject *Object = TJsonObject::Create().release();
  Store(Index, Object);
  return Object;
}

void TJsonArray::SetRawElement(std::int32_t Index, TJsonPtr Value) {
  CheckIndex(Index);
  Store(Index, Value.release());
}

// Copying goes through TTreeWalk, so it does not recurse however deep the tree is.
TJsonPtr TJsonArray::Clone() const { return JsonDetail::TTreeWalk::Clone(*this); }

void TJsonArray::Write(TStringBuilder &Builder) const {
  JsonDetail::TTreeWalk::Write(*this, Builder, false, u' ', 0, 0);
}

void TJsonArray::Write(TStringBuilder &Builder, char16_t IndentChar, std::int32_t IndentStep,
                       std::int32_t Indentation) const {
  JsonDetail::TTreeWalk::Write(*this, Builder, true, IndentChar, IndentStep, Indentation);
}

// ---------------------------------------------------------------------------------
// TJsonObject

namespace JsonDetail {

TJsonName *TJsonName::Allocate(std::size_t Length) {
  if (Length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw EJsonError(u"Text too long");
  auto *Name =
      static_cast<TJsonName *>(::operator new(sizeof(TJsonName) + Length * sizeof(char16_t)));
  // A heap name starts with one reference, and its text follows the header in the same block.
  Name->Refs = 1;
  Name->Length = static_cast<std::uint32_t>(Length);
  Name->Storage = TStorage::Heap;
  return Name;
}

void TJsonName::Free(TJsonName *Name) noexcept { ReleaseStorage(Name, Name->Storage); }

TJsonName *TJsonName::Make(std::u16string_view Text) {
  // An empty name is stored as nullptr rather than as an allocation.
  if (Text.empty())
    return nullptr;
  TJsonName *Name = Allocate(Text.size());
  std::memcpy(Name->Text(), Text.data(), Text.size() * sizeof(char16_t));
  return Name;
}

} // namespace JsonDetail

using JsonDetail::NameText;
using JsonDetail::TJsonName;

TJsonOwned<TJsonObject> TJsonObject::Create() { return TJsonOwned<TJsonObject>(new TJsonObject()); }

TJsonObject::~TJsonObject() { DeleteAll(); }

void TJsonObject::Touch() const noexcept {
  if (JsonDetail::TArenaState *State = ArenaState())
    State->Intact = false;
}

// Returns the records to whatever storage FStorage names, then marks the storage as heap for the
// next allocation.
void TJsonObject::FreeMembers() noexcept {
  if (FMembers != nullptr)
    JsonDetail::ReleaseStorage(FMembers, FStorage);
  FMembers = nullptr;
  FStorage = JsonDetail::TStorage::Heap;
}

void TJsonObject::CheckIndex(std::int32_t Index) const {
  if (Index < 0 || Index >= FMemberCount)
    throw EJsonError(u"Incorrect index");
}

// Searches from the last member back, so with duplicate names the last one is found. The search is
// linear in the member count.
std::int32_t TJsonObject::Find(std::u16string_view Name) const noexcept {
  for (std::int32_t Index = FMemberCount; Index-- > 0;)
    if (NameText(FMembers[static_cast<std::size_t>(Index)].FName) == Name)
      return Index;
  return -1;
}

const TJson *TJsonObject::GetMember(std::u16string_view Name) const {
  const std::int32_t Index = Find(Name);
  // A missing name gives nullptr, unlike a member that is present but empty, which reads as
  // JsonNull.
  if (Index < 0)
    return nullptr;
  const TJson *Value = FMembers[static_cast<std::size_t>(Index)].FValue;
  return Value != nullptr ? Value : JsonNull;
}

TJson *TJsonObject::GetMember(std::u16string_view Name) {
  const std::int32_t Index = Find(Name);
  if (Index < 0)
    return nullptr;
  TJson *Value = FMembers[static_cast<std::size_t>(Index)].FValue;
  return Value != nullptr ? Value : JsonNull;
}

std::u16string TJsonObject::GetMemberName(std::int32_t Index) const {
  CheckIndex(Index);
  return std::u16string(NameText(FMembers[static_cast<std::size_t>(Index)].FName));
}

void TJsonObject::SetMemberName(std::int32_t Index, std::u16string_view Value) {
  CheckIndex(Index);
  // The name is made before anything changes, so a failed allocation leaves the member as it was.
  TJsonName *Name = TJsonName::Make(Value);
  Touch();
  TJsonMember &Member = FMembers[static_cast<std::size_t>(Index)];
  TJsonName::Release(Member.FName);
  Member.FName = Name;
}

const TJson *TJsonObject::GetMemberValue(std::int32_t Index) const {
  CheckIndex(Index);
  const TJson *Value = FMembers[static_cast<std::size_t>(Index)].FValue;
  return Value != nullptr ? Value : JsonNull;
}

TJson *TJsonObject::GetMemberValue(std::int32_t Index) {
  CheckIndex(Index);
  TJson *Value = FMembers[static_cast<std::size_t>(Index)].FValue;
  return Value != nullptr ? Value : JsonNull;
}

void TJsonObject::SetMemberValue(std::int32_t Index, const TJson *Value) {
  CheckIndex(Index);
  // The value is cloned before Touch and before the old value goes, so a failed clone leaves the
  // member as it was.
  TJson *Copy = Value != nullptr ? Value->Clone().release() : nullptr;
  Touch();
  TJsonMember &Member = FMembers[static_cast<std::size_t>(Index)];
  TJson *Old = Member.FValue;
  Member.FValue = Copy;
  Release(Old);
}

// The storage is the capacity of the rule as far as anyone can tell; underneath, records
// are allocated as members arrive, up to that capacity.
void TJsonObject::Reallocate(std::int32_t Allocated) {
  // Copies the first FMemberCount records by value into fresh storage and default-builds the rest,
  // then frees the old records. Names and values move across as pointers.
  TJsonMember *Members = nullptr;
  if (Allocated > 0) {
    Members = static_cast<TJsonMember *>(
        ::operator new(static_cast<std::size_t>(Allocated) * sizeof(TJsonMember)));
    for (std::int32_t Index = 0; Index < Allocated; ++Index)
      new (Members + Index) TJsonMember(Index < FMemberCount ? FMembers[Index] : TJsonMember());
  }
  FreeMembers();
  FMembers = Members;
  FAllocated = Allocated;
}

void TJsonObject::Resize(std::int32_t Capacity) {
  // Only ever shrinks the allocation. If that allocation fails the larger one stays, and FCapacity
  // is lowered anyway.
  if (FAllocated > Capacity) {
    try {
      Reallocate(Capacity);
    } catch (const std::bad_alloc &) {
      // The larger storage serves as well.
    }
  }
  FCapacity = Capacity;
}

void TJsonObject::Append(TJsonName *Name, TJson *Value) {
  // Takes both over only when it succeeds; the caller releases them when this fails.
  Touch();
  // FCapacity is the visible capacity and grows 16, 32, 64 and so on. FAllocated lags behind it:
  // 4, 8, then doubling, never beyond the capacity. The first append sets capacity 16 with 4
  // records, the fifth grows the records to 8, and the ninth to 16.
  std::int32_t Capacity = FCapacity;
  if (FMemberCount == Capacity) {
    if (Capacity > std::numeric_limits<std::int32_t>::max() / 2)
      throw std::length_error("Too many members");
    Capacity = Capacity == 0 ? 16 : 2 * Capacity;
  }
  if (FMemberCount == FAllocated) {
    const std::int32_t Wanted =
        FAllocated < 2 ? 4 : (FAllocated > Capacity / 2 ? Capacity : 2 * FAllocated);
    Reallocate(Wanted < Capacity ? Wanted : Capacity);
  }
  FCapacity = Capacity;
  // Nothing after the allocation can throw, so the member is stored only when the append succeeds.
  TJsonMember &Member = FMembers[static_cast<std::size_t>(FMemberCount)];
  Member.FName = Name;
  Member.FValue = Value;
  ++FMemberCount;
}

void TJsonObject::Place(std::u16string_view Name, TJsonPtr Value) {
  const std::int32_t Index = Find(Name);
  // An existing name keeps its position and its name record; only the value is replaced.
  if (Index >= 0) {
    Touch();
    TJsonMember &Member = FMembers[static_cast<std::size_t>(Index)];
    TJson *Old = Member.FValue;
    Member.FValue = Value.release();
    Release(Old);
    return;
  }
  AppendNamed(Name, std::move(Value));
}

// On failure the name is released, and Value still owns the value. On success the object owns
// both.
void TJsonObject::AppendNamed(std::u16string_view Name, TJsonPtr Value) {
  TJsonName *Made = TJsonName::Make(Name);
  try {
    Append(Made, Value.get());
  } catch (...) {
    TJsonName::Release(Made);
    throw;
  }
  (void)Value.release();
}

// Wrapping a literal in an owning pointer is harmless, because releasing a literal does nothing.
void TJsonObject::SetNull(std::u16string_view Name) { Place(Name, TJsonPtr(JsonNull)); }
void TJsonObject::SetFalse(std::u16string_view Name) { Place(Name, TJsonPtr(JsonFalse)); }
void TJsonObject::SetTrue(std::u16string_view Name) { Place(Name, TJsonPtr(JsonTrue)); }

void TJsonObject::SetNumber(std::u16string_view Name, double Value) {
  Place(Name, TJsonNumber::Create(Value));
}

void TJsonObject::SetString(std::u16string_view Name, std::u16string_view Value) {
  Place(Name, TJsonString::Create(Value));
}

void TJsonObject::SetDateTime(std::u16string_view Name, double Value, std::int32_t Offset) {
  Place(Name, TJsonString::Create(FormatJsonDateTime(Value, Offset)));
}

TJsonArray *TJsonObject::SetArray(std::u16string_view Name, std::int32_t ElementCount) {
  TJsonOwned<TJsonArray> Array = TJsonArray::Create(ElementCount);
  TJsonArray *Result = Array.get();
  Place(Name, std::move(Array));
  return Result;
}

TJsonObject *TJsonObject::SetObject(std::u16string_view Name) {
  TJsonOwned<TJsonObject> Object = Create();
  TJsonObject *Result = Object.get();
  Place(Name, std::move(Object));
  return Result;
}

TJson *TJsonObject::SetJson(std::u16string_view Name, const TJson *Value) {
  // A null Value stores an empty member, which reads back as null, and the call returns nullptr.
  TJsonPtr Copy = Value != nullptr ? Value->Clone() : nullptr;
  TJson *Result = Copy.get();
  Place(Name, std::move(Copy));
  return Result;
}

// Empties the record but keeps it counted.
void TJsonObject::ClearMember(std::int32_t Index) {
  CheckIndex(Index);
  Touch();
  TJsonMember &Member = FMembers[static_cast<std::size_t>(Index)];
  TJson *Old = Member.FValue;
  Member.FValue = nullptr;
  TJsonName::Release(Member.FName);
  Member.FName = nullptr;
  Release(Old);
}

void TJsonObject::SetRawMember(std::int32_t Index, std::u16string_view Name, TJsonPtr Value) {
  // An index of -1 appends a new member.
  if (Index == -1) {
    AppendNamed(Name, std::move(Value));
    return;
  }
  CheckIndex(Index);
  // The name is made before the old member is cleared, so a failed allocation changes nothing.
  TJsonName *Made = TJsonName::Make(Name);
  ClearMember(Index);
  TJsonMember &Member = FMembers[static_cast<std::size_t>(Index)];
  Member.FName = Made;
  Member.FValue = Value.release();
}

void TJsonObject::Delete(std::int32_t Index) {
  CheckIndex(Index);
  ClearMember(Index);
  --FMemberCount;
  // The last member moves into the hole, so member order is not kept: deleting a from a, b, c
  // gives c, b.
  if (Index < FMemberCount) {
    TJsonMember &Last = FMembers[static_cast<std::size_t>(FMemberCount)];
    FMembers[static_cast<std::size_t>(Index)] = Last;
    Last = TJsonMember();
  }
  // When less than half the capacity is in use, the capacity drops to the count. For example, 7
  // members left of 16 gives capacity 7, which doubles to 14 on the next append that finds it
  // full.
  if (2 * FMemberCount < FCapacity)
    Resize(FMemberCount);
}

void TJsonObject::Delete(std::u16string_view Name) {
  const std::int32_t Index = Find(Name);
  if (Index >= 0)
    Delete(Index);
}

// Used by the destructor. Members are released last to first, then the storage is freed and all
// three counts are reset.
void TJsonObject::DeleteAll() noexcept {
  Touch();
  // Records beyond MemberCount are always empty.
  for (std::int32_t Index = FMemberCount; Index-- > 0;) {
    TJsonMember &Member = FMembers[static_cast<std::size_t>(Index)];
    TJson *Old = Member.FValue;
    Member.FValue = nullptr;
    TJsonName::Release(Member.FName);
    Member.FName = nullptr;
    Release(Old);
  }
  FreeMembers();
  FCapacity = 0;
  FAllocated = 0;
  FMemberCount = 0;
}

TJsonPtr TJsonObject::Clone() const { return JsonDetail::TTreeWalk::Clone(*this); }

void TJsonObject::Write(TStringBuilder &Builder) const {
  JsonDetail::TTreeWalk::Write(*this, Builder, false, u' ', 0, 0);
}

void TJsonObject::Write(TStringBuilder &Builder, char16_t IndentChar, std::int32_t IndentStep,
                        std::int32_t Indentation) const {
  JsonDetail::TTreeWalk::Write(*this, Builder, true, IndentChar, IndentStep, Indentation);
}

} // namespace VuzEroz
