#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace VuzEroz {

class TStringBuilder;
class TJson;

namespace JsonDetail {
template <class TBase> class TArenaValue;
template <class TBase> class TLargeArenaValue;
struct TArenaState;
enum class TStorage : std::uint8_t;
// The class of a value, for the library's walks over a tree (Other: a class of the
// library's user, reached through its virtual operations only).
enum class TJsonKind : unsigned char { Other, Null, False, True, Number, String, Array, Object };
class TTreeWalk;
} // namespace JsonDetail

// How deep arrays and objects may nest in a text the parser reads. Deeper texts raise
// EJsonError instead of running the call stack out. Trees built through the API may be
// deeper: writing, copying and releasing a tree walk it without recursion.
inline constexpr int JsonMaxDepth = 1000;

// Releases a value: a shared literal is left intact, anything else is destroyed
// together with what it holds.
struct TJsonDeleter {
  void operator()(TJson *Value) const noexcept;
};

// An owned value. Every function that hands a value over to its caller gives one of
// these; every plain pointer the library gives is borrowed from a container (or is a
// shared literal) and must not outlive it.
template <class T> using TJsonOwned = std::unique_ptr<T, TJsonDeleter>;
using TJsonPtr = TJsonOwned<TJson>;

// The base of every value; the kind of a value is its class.
class TJson {
public:
  TJson(const TJson &) = delete;
  TJson &operator=(const TJson &) = delete;

  virtual TJsonPtr Clone() const = 0;
  // The compact form.
  virtual void Write(TStringBuilder &Builder) const = 0;
  // The indented form: IndentChar repeated IndentStep times per level, starting from
  // Indentation characters.
  virtual void Write(TStringBuilder &Builder, char16_t IndentChar, std::int32_t IndentStep,
                     std::int32_t Indentation) const;
  virtual bool IsLiteral() const noexcept { return false; }

  std::u16string ToString(bool PrettyPrint = false, bool UseTabChar = false,
                          std::int32_t TabSize = 2) const;
  std::string ToUtf8(bool PrettyPrint = false, bool UseTabChar = false,
                     std::int32_t TabSize = 2) const;
  void ToUtf8File(const std::filesystem::path &FileName, bool PrettyPrint = false,
                  bool UseTabChar = false, std::int32_t TabSize = 2) const;

protected:
  constexpr TJson() noexcept = default;
  // Values are released only through TJsonDeleter (TJsonPtr) or by their container.
  virtual ~TJson() = default;

private:
  friend struct TJsonDeleter;
  friend class TJsonArray;
  friend class TJsonObject;
  friend class JsonDetail::TTreeWalk;
  static void Release(TJson *Value) noexcept;
  virtual JsonDetail::TJsonKind Kind() const noexcept { return JsonDetail::TJsonKind::Other; }
  // The arena of the parse that made this value, if any.
  virtual JsonDetail::TArenaState *ArenaState() const noexcept { return nullptr; }
};

// null, false and true: one shared instance each, owned by the library for the whole
// run of the program. Releasing one does nothing, so a literal may sit in any number
// of places at once. Nobody else can make one.
class TJsonLiteral : public TJson {
public:
  bool IsLiteral() const noexcept final { return true; }

protected:
  constexpr TJsonLiteral() noexcept = default;
};

class TJsonNull final : public TJsonLiteral {
public:
  using TJson::Write;
  TJsonPtr Clone() const override;
  void Write(TStringBuilder &Builder) const override;

private:
  constexpr TJsonNull() noexcept = default;
  template <class T> friend union TLiteralStorage;
  JsonDetail::TJsonKind Kind() const noexcept override { return JsonDetail::TJsonKind::Null; }
};

class TJsonFalse final : public TJsonLiteral {
public:
  using TJson::Write;
  TJsonPtr Clone() const override;
  void Write(TStringBuilder &Builder) const override;

private:
  constexpr TJsonFalse() noexcept = default;
  template <class T> friend union TLiteralStorage;
  JsonDetail::TJsonKind Kind() const noexcept override { return JsonDetail::TJsonKind::False; }
};

class TJsonTrue final : public TJsonLiteral {
public:
  using TJson::Write;
  TJsonPtr Clone() const override;
  void Write(TStringBuilder &Builder) const override;

private:
  constexpr TJsonTrue() noexcept = default;
  template <class T> friend union TLiteralStorage;
  JsonDetail::TJsonKind Kind() const noexcept override { return JsonDetail::TJsonKind::True; }
};

extern TJsonNull *const JsonNull;
extern TJsonFalse *const JsonFalse;
extern TJsonTrue *const JsonTrue;

class TJsonNumber : public TJson {
public:
  using TJson::Write;
  static TJsonOwned<TJsonNumber> Create(double Value);
  double Value() const noexcept { return FValue; }
  TJsonPtr Clone() const override;
  void Write(TStringBuilder &Builder) const override;

private:
  template <class TBase> friend class JsonDetail::TArenaValue;
  explicit TJsonNumber(double Value) noexcept : FValue(Value) {}
  ~TJsonNumber() override = default;
  JsonDetail::TJsonKind Kind() const noexcept override { return JsonDetail::TJsonKind::Number; }
  double FValue;
};

class TJsonString : public TJson {
public:
  using TJson::Write;
  static TJsonOwned<TJsonString> Create(std::u16string_view Value);
  // The text, borrowed from this value.
  std::u16string_view Value() const noexcept { return {Text(), FLength}; }
  // Views of the date-time string form, read anew on every call.
  bool IsDateTime() const noexcept;
  double DateTime() const noexcept;
  std::int32_t DateTimeOffset() const noexcept;
  TJsonPtr Clone() const override;
  void Write(TStringBuilder &Builder) const override;

  // The text lives in the same allocation, right after the value.
  static void operator delete(void *Block) noexcept { ::operator delete(Block); }

private:
  template <class TChar> friend class TJsonParserCore;
  template <class TBase> friend class JsonDetail::TArenaValue;
  template <class TBase> friend class JsonDetail::TLargeArenaValue;
  explicit TJsonString(std::size_t Length) noexcept : FLength(Length) {}
  ~TJsonString() override = default;
  JsonDetail::TJsonKind Kind() const noexcept override { return JsonDetail::TJsonKind::String; }
  // A string of Length code units whose text the caller fills in.
  static TJsonOwned<TJsonString> Allocate(std::size_t Length);
  const char16_t *Text() const noexcept { return reinterpret_cast<const char16_t *>(this + 1); }
  char16_t *Text() noexcept { return reinterpret_cast<char16_t *>(this + 1); }

  std::size_t FLength;
};

namespace JsonDetail {

// A member name: immutable text with a count of the members that share it. Names are
// shared only inside the tree of one parse, which one thread uses at a time; every
// other way of making a member makes its own name.
struct TJsonName {
  std::uint32_t Refs;
  std::uint32_t Length;
  TStorage Storage; // names read by the parser from a large text lie in its arena
  const char16_t *Text() const noexcept { return reinterpret_cast<const char16_t *>(this + 1); }
  char16_t *Text() noexcept { return reinterpret_cast<char16_t *>(this + 1); }

  // Refs 1, on the heap; the text is filled in by the caller.
  static TJsonName *Allocate(std::size_t Length);
  static TJsonName *Make(std::u16string_view Text);
  static void Release(TJsonName *Name) noexcept {
    if (Name != nullptr && --Name->Refs == 0)
      Free(Name);
  }

private:
  static void Free(TJsonName *Name) noexcept;
};

inline std::u16string_view NameText(const TJsonName *Name) noexcept {
  return Name == nullptr ? std::u16string_view() : std::u16string_view(Name->Text(), Name->Length);
}

} // namespace JsonDetail

class TJsonObject;

// An array owns the values in its slots. A slot may be empty; every read gives the
// shared null for it. Index arguments outside 0..ElementCount-1 raise EJsonError
// "Incorrect index" and change nothing.
class TJsonArray : public TJson {
public:
  using TJson::Write;
  static TJsonOwned<TJsonArray> Create(std::int32_t ElementCount = 0);

  std::int32_t GetElementCount() const noexcept {
    return static_cast<std::int32_t>(FElements.size());
  }
  void SetElementCount(std::int32_t Value);

  // Borrowed: the value stays owned by this array (or is a shared literal).
  const TJson *GetElement(std::int32_t Index) const;
  TJson *GetElement(std::int32_t Index);
  const TJson *operator[](std::int32_t Index) const { return GetElement(Index); }
  TJson *operator[](std::int32_t Index) { return GetElement(Index); }

  // Copying setters: the array stores a Clone; the caller keeps its own value. No
  // value (nullptr) empties the slot.
  void SetElement(std::int32_t Index, const TJson *Element) { SetJson(Index, Element); }
  TJson *SetJson(std::int32_t Index, const TJson *Value);

  void SetNull(std::int32_t Index);
  void SetFalse(std::int32_t Index);
  void SetTrue(std::int32_t Index);
  void SetNumber(std::int32_t Index, double Value);
  void SetString(std::int32_t Index, std::u16string_view Value);
  void SetDateTime(std::int32_t Index, double Value, std::int32_t Offset);
  // The new container, still owned by this array.
  TJsonArray *SetArray(std::int32_t Index, std::int32_t ElementCount);
  TJsonObject *SetObject(std::int32_t Index);

  void CheckIndex(std::int32_t Index) const;
  // Stores the value itself, taking it over (the slot's old value is released).
  void SetRawElement(std::int32_t Index, TJsonPtr Value);

  TJsonPtr Clone() const override;
  void Write(TStringBuilder &Builder) const override;
  void Write(TStringBuilder &Builder, char16_t IndentChar, std::int32_t IndentStep,
             std::int32_t Indentation) const override;

private:
  friend class TJson;
  template <class TChar> friend class TJsonParserCore;
  template <class TBase> friend class JsonDetail::TArenaValue;
  friend class JsonDetail::TTreeWalk;
  TJsonArray() noexcept = default;
  ~TJsonArray() override;
  JsonDetail::TJsonKind Kind() const noexcept override { return JsonDetail::TJsonKind::Array; }
  void Store(std::int32_t Index, TJson *Value) noexcept;
  // Marks a tree read by the parser as changed: it is then released value by value.
  void Touch() const noexcept;

  // The slots: exactly as many as elements when read by the parser; growth by
  // SetElementCount keeps spare room so that appending one by one stays linear.
  class TSlots {
  public:
    TSlots() = default;
    TSlots(const TSlots &) = delete;
    TSlots &operator=(const TSlots &) = delete;
    ~TSlots() { Free(); }
    std::size_t size() const noexcept { return static_cast<std::size_t>(FCount); }
    TJson *&operator[](std::size_t Index) noexcept { return FItems[Index]; }
    TJson *operator[](std::size_t Index) const noexcept { return FItems[Index]; }
    void resize(std::size_t Count, TJson *Fill);
    void assign(TJson *const *First, TJson *const *Last);
    // Takes storage made in the parser's arena (for Count slots, filled).
    void adopt(TJson **Items, std::size_t Count, bool Large) noexcept {
      if (FItems != nullptr)
        Free();
      FItems = Items;
      FCount = static_cast<std::int32_t>(Count);
      FCapacity = Large ? -2 : -1;
    }

  private:
    void Free() noexcept;
    TJson **FItems = nullptr;
    std::int32_t FCount = 0;
    std::int32_t FCapacity = 0; // -1: the storage lies in an arena chunk, -2: in a large block
  };
  TSlots FElements; // owned; nullptr is an empty slot
};

// An object owns the values of its members. Names need not be unique; lookups by
// name find the last member of that name. Index arguments outside
// 0..MemberCount-1 raise EJsonError "Incorrect index" and change nothing.
class TJsonObject : public TJson {
public:
  using TJson::Write;
  static TJsonOwned<TJsonObject> Create();

  std::int32_t MemberCount() const noexcept { return FMemberCount; }
  std::int32_t GetMemberCapacity() const noexcept { return FCapacity; }
  std::int32_t Find(std::u16string_view Name) const noexcept;

  // Borrowed; nullptr when there is no member of that name.
  const TJson *GetMember(std::u16string_view Name) const;
  TJson *GetMember(std::u16string_view Name);
  void SetMember(std::u16string_view Name, const TJson *Value) { SetJson(Name, Value); }

  std::u16string GetMemberName(std::int32_t Index) const;
  void SetMemberName(std::int32_t Index, std::u16string_view Value);
  const TJson *GetMemberValue(std::int32_t Index) const;
  TJson *GetMemberValue(std::int32_t Index);
  void SetMemberValue(std::int32_t Index, const TJson *Value);

  // Each setter below replaces the value of the member that Find gives (its
  // position unchanged) or appends a member.
  void SetNull(std::u16string_view Name);
  void SetFalse(std::u16string_view Name);
  void SetTrue(std::u16string_view Name);
  void SetNumber(std::u16string_view Name, double Value);
  void SetString(std::u16string_view Name, std::u16string_view Value);
  void SetDateTime(std::u16string_view Name, double Value, std::int32_t Offset);
  TJsonArray *SetArray(std::u16string_view Name, std::int32_t ElementCount);
  TJsonObject *SetObject(std::u16string_view Name);
  TJson *SetJson(std::u16string_view Name, const TJson *Value);

  // Removing moves the last member into the hole: members do not keep their order.
  void Delete(std::int32_t Index);
  void Delete(std::u16string_view Name);
  void Delete(const char16_t *Name) { Delete(std::u16string_view(Name)); }
  void DeleteAll() noexcept;

  void CheckIndex(std::int32_t Index) const;
  void ClearMember(std::int32_t Index);
  // Index -1 appends without looking for the name; the value is taken over.
  void SetRawMember(std::int32_t Index, std::u16string_view Name, TJsonPtr Value);

  TJsonPtr Clone() const override;
  void Write(TStringBuilder &Builder) const override;
  void Write(TStringBuilder &Builder, char16_t IndentChar, std::int32_t IndentStep,
             std::int32_t Indentation) const override;

private:
  friend class TJson;
  template <class TChar> friend class TJsonParserCore;
  template <class TBase> friend class JsonDetail::TArenaValue;
  struct TJsonMember {
    JsonDetail::TJsonName *FName = nullptr; // one reference; nullptr is the empty name
    TJson *FValue = nullptr;                // owned; nullptr is an empty value
  };

  friend class JsonDetail::TTreeWalk;
  TJsonObject() noexcept = default;
  ~TJsonObject() override;
  JsonDetail::TJsonKind Kind() const noexcept override { return JsonDetail::TJsonKind::Object; }
  void Touch() const noexcept;
  void FreeMembers() noexcept;
  void Place(std::u16string_view Name, TJsonPtr Value);
  void Append(JsonDetail::TJsonName *Name, TJson *Value);
  void AppendNamed(std::u16string_view Name, TJsonPtr Value);
  void Resize(std::int32_t Capacity);
  void Reallocate(std::int32_t Allocated);

  TJsonMember *FMembers = nullptr; // owned, in FStorage
  std::int32_t FCapacity = 0;      // as the growth rule gives it
  std::int32_t FAllocated = 0;     // records actually allocated, from FMemberCount to FCapacity
  std::int32_t FMemberCount = 0;
  JsonDetail::TStorage FStorage{};
};

} // namespace VuzEroz
