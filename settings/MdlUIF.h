#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tw {

// UIF: our own small key/value file format. A UIF file is a flat run of
// records, the first of them the version record "UIF - Versione = 1.0".
//
// Record layouts as written, byte by byte:
//   plain    key " = " value 00           (the value holds no byte 0 or 1)
//   counted  key " = " 01 length 00 value  (length in decimal digits; the value
//                                           holds a byte 0 or 1, any bytes)
//   section  "[" name "]" 00
//
// The operations work on files of the file layer (platform/files/Files.h). A
// handle of 0 means the file in use: the one last opened or named by a call.
// Used from the window's thread only.

inline constexpr const char* kUIFVersionKey = "UIF - Versione";
inline constexpr const char* kUIFVersionValue = "1.0";

// A count in a length field above this ends the record with an empty key and value.
inline constexpr std::int64_t kUIFMaxCount = 429496729;

// The file in use; 0 until the first OpenUIF.
std::int32_t UIFFileNumber();

// Opens path under the lowest free handle for reading and writing, creating a
// missing file. With deleteFirst an existing file is deleted first. A file found
// empty receives the version record, and the position stands after it;
// otherwise the position is the first byte, or past the last one with append.
// Opening never shortens a file. Returns the handle, or 0 on any failure.
std::int32_t OpenUIF(const std::string& path, bool deleteFirst, bool append);

// Writes the version record.
void WriteUIFHeader(std::int32_t handle);

// Writes one record at the position. A non-empty pass word transforms the value
// first; the layout is chosen on the transformed bytes. Integers and reals are
// written in their text forms (reals in the locale's form, see SettingText.h).
void WriteUIFKey(std::string_view key, std::string_view value, std::int32_t handle,
                 std::string_view passWord);
void WriteUIFKey(std::string_view key, std::int32_t value, std::int32_t handle, std::string_view passWord);
void WriteUIFKey(std::string_view key, float value, std::int32_t handle, std::string_view passWord);

// Writes one section record.
void WriteUIFSection(std::string_view name, std::int32_t handle);

// Reads the record at the position. The key is always set (empty when nothing
// could be read). The value is left as it was when no byte is left and when a
// plain record holds no "="; otherwise it is set. Keys and plain values come
// back trimmed of spaces; counted values come back as stored.
void ReadUIFKey(std::string& key, std::string& value, std::int32_t handle, std::string_view passWord);

// The pass-word transform of a value and its inverse, in place. The pass word
// must not be empty (the invalid-argument error otherwise).
void ScrambleUIF(std::string& text, std::string_view passWord);
void UnscrambleUIF(std::string& text, std::string_view passWord);

}  // namespace tw
