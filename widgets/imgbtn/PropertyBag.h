#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

// The stored settings of one control instance, as its container keeps them.
//
// Keys are matched regardless of letter case ("PictureUp" finds "pictureup");
// an entry keeps the spelling it was first written with and its place, so a bag
// lists its entries in the order they were written. A typed write whose value
// equals the given default leaves no entry (and removes an older one); a read
// of a key without an entry yields the default given to the read.
//
// Values are kept as text, the same text the design data holds:
// - whole numbers and colours: decimal ("-1", "16777215", "2147483666");
//   reads also accept "&H" or "0x" followed by hexadecimal digits
//   ("&H808080", "0x80000012");
// - booleans: -1 (true) and 0 (false); a read takes any non-zero number as true;
// - lengths in twips: decimal, with a fraction only when there is one ("735", "7.5");
// - strings: the bytes themselves (UTF-8);
// - pictures: see Picture.h; fonts: see FontText.h.
// A read of text that is not a number of the asked kind, or a number beyond
// the asked width, raises the invalid-argument error naming the key.
class PropertyBag {
 public:
  struct Entry {
    std::string Key;
    std::string Value;
  };

  // The text stored under key, or nullptr when there is no entry.
  const std::string* Find(std::string_view key) const;
  bool Has(std::string_view key) const { return Find(key) != nullptr; }
  // Stores text under key: replaces the value of an existing entry in place,
  // or appends a new entry.
  void Set(std::string_view key, std::string value);
  // Removes the entry of key; true when there was one.
  bool Remove(std::string_view key);
  const std::vector<Entry>& Entries() const noexcept { return entries_; }
  bool Empty() const noexcept { return entries_.empty(); }

  // Stores text unless it equals defaultText, in which case any entry goes.
  void Write(std::string_view key, std::string text, std::string_view defaultText);
  // The stored text, or defaultText when there is no entry.
  std::string Read(std::string_view key, std::string_view defaultText) const;

  void WriteString(std::string_view key, const std::string& value, std::string_view defaultValue) {
    Write(key, value, defaultValue);
  }
  std::string ReadString(std::string_view key, std::string_view defaultValue) const {
    return Read(key, defaultValue);
  }

  void WriteInt(std::string_view key, std::int64_t value, std::int64_t defaultValue);
  std::int16_t ReadInt16(std::string_view key, std::int16_t defaultValue) const;
  std::int32_t ReadInt32(std::string_view key, std::int32_t defaultValue) const;

  // Booleans as -1 and 0.
  void WriteBool(std::string_view key, std::int16_t value, std::int16_t defaultValue);
  std::int16_t ReadBool(std::string_view key, std::int16_t defaultValue) const;

  // Colours: 32-bit values, the top bit naming a system colour (see OleColor.h).
  void WriteColor(std::string_view key, std::uint32_t value, std::uint32_t defaultValue);
  std::uint32_t ReadColor(std::string_view key, std::uint32_t defaultValue) const;

  // Lengths in twips (single precision), always stored.
  void WriteSingle(std::string_view key, float value);
  float ReadSingle(std::string_view key, float defaultValue) const;

 private:
  std::vector<Entry> entries_;
};

// The canonical texts of numbers, as the bag stores them.
std::string IntText(std::int64_t value);
std::string SingleText(float value);

// Keys compared regardless of ASCII letter case.
bool SameKey(std::string_view a, std::string_view b) noexcept;

}  // namespace tw
