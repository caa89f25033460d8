/*
 * Stores the image button's settings as a list of case-insensitive text entries and converts them
 * to and from numbers. Set, Find and Remove keep at most one entry per key, in the order the keys
 * were first set. The typed Write calls remove an entry whose text equals the default's, so the
 * bag holds only values that differ from their defaults. The typed Read calls return the default
 * for a missing key and raise kErrInvalidArgument for text that does not parse or does not fit the
 * type.
 */
#include "widgets/imgbtn/PropertyBag.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "common/Error.h"
#include "widgets/imgbtn/TrimBlanks.h"

namespace tw {

namespace {

// Only ASCII letters are folded, so keys match case-insensitively for those letters alone.
char LowerAscii(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

[[noreturn]] void RaiseBadValue(std::string_view key, std::string_view text) {
  throw Error(kErrInvalidArgument,
              "Valore non valido per \"" + std::string(key) + "\": \"" + std::string(text) + "\".");
}

// A whole number: an optional sign, then decimal digits, or "&H" / "0x" and
// hexadecimal digits. Nothing else may follow.
std::optional<std::int64_t> ParseWhole(std::string_view text) {
  // Surrounding blanks are trimmed and one sign is allowed: " -&H10 " gives -16, and "+0x1F" gives
  // 31.
  text = TrimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  // Hexadecimal as the design data writes it (&H) or as C does (0x).
  if (text.size() > 2 &&
      ((text[0] == '&' && LowerAscii(text[1]) == 'h') || (text[0] == '0' && LowerAscii(text[1]) == 'x'))) {
    base = 16;
    text.remove_prefix(2);
  }
  // from_chars would accept a second sign; the digits must start right here.
  if (text.empty() || text.front() == '-' || text.front() == '+') {
    return std::nullopt;
  }
  std::uint64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (ec != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  // Wide enough for every 32-bit value, signed or unsigned, with room to spare.
  if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return std::nullopt;
  }
  const auto value = static_cast<std::int64_t>(magnitude);
  return negative ? -value : value;
}

template <typename T>
T ReadRanged(const PropertyBag& bag, std::string_view key, T defaultValue) {
  const std::string* text = bag.Find(key);
  if (text == nullptr) {
    return defaultValue;
  }
  const auto value = ParseWhole(*text);
  if (!value || *value < std::numeric_limits<T>::min() || *value > std::numeric_limits<T>::max()) {
    RaiseBadValue(key, *text);
  }
  return static_cast<T>(*value);
}

}  // namespace

bool SameKey(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) {
      return false;
    }
  }
  return true;
}

std::string IntText(std::int64_t value) { return std::to_string(value); }

// The 32-character buffer holds any float that to_chars writes, so result.ptr always marks the
// text's end.
std::string SingleText(float value) {
  char buffer[32];
  // The shortest text that reads back to the same float: "735", "7.5".
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// A linear search that returns the first match, which is the only match since Set never adds a
// second spelling of a key.
const std::string* PropertyBag::Find(std::string_view key) const {
  for (const Entry& entry : entries_) {
    if (SameKey(entry.Key, key)) {
      return &entry.Value;
    }
  }
  return nullptr;
}

void PropertyBag::Set(std::string_view key, std::string value) {
  for (Entry& entry : entries_) {
    if (SameKey(entry.Key, key)) {
      // An existing entry keeps its first spelling of the key and its place in the list.
      entry.Value = std::move(value);
      return;
    }
  }
  // New keys are appended, so the bag's order follows the order of the first writes.
  entries_.push_back(Entry{std::string(key), std::move(value)});
}

bool PropertyBag::Remove(std::string_view key) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (SameKey(it->Key, key)) {
      entries_.erase(it);
      return true;
    }
  }
  return false;
}

void PropertyBag::Write(std::string_view key, std::string text, std::string_view defaultText) {
  // The comparison is on exact text, so the default must be written the way the value's text would
  // be.
  if (text == defaultText) {
    Remove(key);
  } else {
    Set(key, std::move(text));
  }
}

std::string PropertyBag::Read(std::string_view key, std::string_view defaultText) const {
  const std::string* text = Find(key);
  return text != nullptr ? *text : std::string(defaultText);
}

void PropertyBag::WriteInt(std::string_view key, std::int64_t value, std::int64_t defaultValue) {
  Write(key, IntText(value), IntText(defaultValue));
}

std::int16_t PropertyBag::ReadInt16(std::string_view key, std::int16_t defaultValue) const {
  return ReadRanged<std::int16_t>(*this, key, defaultValue);
}

std::int32_t PropertyBag::ReadInt32(std::string_view key, std::int32_t defaultValue) const {
  return ReadRanged<std::int32_t>(*this, key, defaultValue);
}

void PropertyBag::WriteBool(std::string_view key, std::int16_t value, std::int16_t defaultValue) {
  // Both sides are normalized to -1 or 0 first, so a value of 1 against a kTrue default is
  // omitted.
  WriteInt(key, value != 0 ? -1 : 0, defaultValue != 0 ? -1 : 0);
}

std::int16_t PropertyBag::ReadBool(std::string_view key, std::int16_t defaultValue) const {
  const std::string* text = Find(key);
  if (text == nullptr) {
    return defaultValue != 0 ? -1 : 0;
  }
  const auto value = ParseWhole(*text);
  if (!value) {
    RaiseBadValue(key, *text);
  }
  // Any nonzero whole number reads as -1: "1" and "-1" both give kTrue.
  return *value != 0 ? -1 : 0;
}

void PropertyBag::WriteColor(std::string_view key, std::uint32_t value, std::uint32_t defaultValue) {
  // The uint32 widens to int64 without change, so colours are written in unsigned form, for
  // example 2147483666 for 0x80000012.
  WriteInt(key, value, defaultValue);
}

std::uint32_t PropertyBag::ReadColor(std::string_view key, std::uint32_t defaultValue) const {
  const std::string* text = Find(key);
  if (text == nullptr) {
    return defaultValue;
  }
  // A colour written as a signed 32-bit number (-2147483630 for 0x80000012)
  // names the same colour as its unsigned form.
  const auto value = ParseWhole(*text);
  // The accepted range runs from int32 minimum to uint32 maximum. A negative value wraps by 2^32
  // in the cast, so -2147483630 becomes 2147483666, which is 0x80000012.
  if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
      *value > std::numeric_limits<std::uint32_t>::max()) {
    RaiseBadValue(key, *text);
  }
  return static_cast<std::uint32_t>(*value);
}

// A float is always stored, through Set, since there is no default to compare against.
void PropertyBag::WriteSingle(std::string_view key, float value) { Set(key, SingleText(value)); }

float PropertyBag::ReadSingle(std::string_view key, float defaultValue) const {
  const std::string* text = Find(key);
  if (text == nullptr) {
    return defaultValue;
  }
  const std::string_view digits = TrimBlanks(*text);
  float value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Empty text, trailing characters and infinities or NaN (which from_chars accepts) all raise,
  // and so does a leading plus sign, which from_chars does not take.
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) {
    RaiseBadValue(key, *text);
  }
  return value;
}

}  // namespace tw
