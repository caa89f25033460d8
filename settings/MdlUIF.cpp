#include "settings/MdlUIF.h"

#include <cstdlib>
#include <exception>

#include "common/Error.h"
#include "platform/files/Files.h"
#include "settings/SettingText.h"

namespace tw {

namespace {

constexpr std::uint8_t kRecordEnd = 0;
constexpr std::uint8_t kCountedMarker = 1;
constexpr std::uint8_t kCarriageReturn = 13;
constexpr char kSeparator[] = " = ";

std::int32_t& FileNumberStore() {
  static std::int32_t fileNumber = 0;
  return fileNumber;
}

// A positive handle becomes the file in use; 0 (or less) keeps the file in use.
std::int32_t UseHandle(std::int32_t handle) {
  if (handle > 0) {
    FileNumberStore() = handle;
  }
  return FileNumberStore();
}

std::string Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    return {};
  }
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// The pass-word byte for 1-based text position i.
std::uint8_t PassByte(std::string_view passWord, std::size_t i) {
  return static_cast<std::uint8_t>(passWord[i % passWord.size()]);
}

void RequirePassWord(std::string_view passWord) {
  if (passWord.empty()) {
    RaiseInvalidArgument();
  }
}

}  // namespace

std::int32_t UIFFileNumber() { return FileNumberStore(); }

std::int32_t OpenUIF(const std::string& path, bool deleteFirst, bool append) {
  int handle = 0;
  try {
    if (deleteFirst && FileExists(path)) {
      // A file that cannot be opened for reading and writing is not ours to
      // replace (its owner made it read-only to keep it as it is), although
      // the folder would let us delete it: the open fails here, before the delete.
      CheckWritable(path);
      DeleteFile(path);
    }
    handle = FreeFile();
    FileNumberStore() = handle;
    OpenFile(handle, path, FileMode::kBinary);
    if (FileLength(handle) == 0) {
      WriteUIFHeader(0);
    } else if (append) {
      SeekFile(handle, FileLength(handle));
    }
    return handle;
  } catch (const std::exception&) {
    // The caller only learns 0, so a file opened before the failure would stay
    // open for the rest of the run: close it here.
    CloseFile(handle);
    return 0;
  }
}

void WriteUIFHeader(std::int32_t handle) {
  WriteUIFKey(kUIFVersionKey, std::string_view(kUIFVersionValue), handle, {});
}

void WriteUIFKey(std::string_view key, std::string_view value, std::int32_t handle,
                 std::string_view passWord) {
  std::string text(value);
  if (!passWord.empty()) {
    ScrambleUIF(text, passWord);
  }
  std::string record(key);
  record += kSeparator;
  if (text.find_first_of(std::string_view("\0\1", 2)) != std::string::npos) {
    record += static_cast<char>(kCountedMarker);
    record += std::to_string(text.size());
    record += static_cast<char>(kRecordEnd);
    record += text;
  } else {
    record += text;
    record += static_cast<char>(kRecordEnd);
  }
  WriteBytes(UseHandle(handle), record);
}

void WriteUIFKey(std::string_view key, std::int32_t value, std::int32_t handle, std::string_view passWord) {
  WriteUIFKey(key, std::string_view(std::to_string(value)), handle, passWord);
}

void WriteUIFKey(std::string_view key, float value, std::int32_t handle, std::string_view passWord) {
  WriteUIFKey(key, std::string_view(FormatReal(value, LocaleDecimalSeparator())), handle, passWord);
}

void WriteUIFSection(std::string_view name, std::int32_t handle) {
  std::string record = "[";
  record += name;
  record += ']';
  record += static_cast<char>(kRecordEnd);
  WriteBytes(UseHandle(handle), record);
}

void ReadUIFKey(std::string& key, std::string& value, std::int32_t handle, std::string_view passWord) {
  const int file = UseHandle(handle);
  key.clear();
  if (AtEndOfFile(file)) {
    return;
  }
  // A CR in front of a record is dropped (files edited as text with CR LF ends);
  // any other first byte, a 0 included, starts the record text.
  std::uint8_t byte = ReadByte(file);
  std::string text;
  if (byte != kCarriageReturn) {
    text += static_cast<char>(byte);
  }
  while (!AtEndOfFile(file)) {
    byte = ReadByte(file);
    if (byte != kRecordEnd) {
      text += static_cast<char>(byte);
    }
    if (byte == kRecordEnd || byte == kCountedMarker) {
      break;
    }
  }

  if (byte == kCountedMarker) {
    // Held in 64 bits so that no byte can overflow it before the bound is tested.
    std::int64_t count = 0;
    bool digitsOnly = true;
    while (!AtEndOfFile(file)) {
      byte = ReadByte(file);
      if (byte == kRecordEnd) {
        break;
      }
      if (byte < '0' || byte > '9') {
        digitsOnly = false;
      }
      count = count * 10 + (static_cast<std::int64_t>(byte) - '0');
      if (std::llabs(count) > kUIFMaxCount) {
        value.clear();
        return;
      }
    }
    // The text before the marker; the marker itself is no part of the key.
    const std::string_view head = std::string_view(text).substr(0, text.size() - 1);
    const std::size_t equals = head.find('=');
    // A counted record without "=" is never written; its whole text is the key,
    // as for a plain record without "=".
    key = Trim(equals == std::string_view::npos ? head : head.substr(0, equals));
    // A length field with other bytes than digits is never written either. Its
    // count still says how many bytes belong to the record, so they are passed
    // over; the value they make is no value that was written, so it is empty.
    std::string counted = ReadBytes(file, count > 0 ? count : 0);
    if (!digitsOnly) {
      value.clear();
      return;
    }
    if (!passWord.empty()) {
      UnscrambleUIF(counted, passWord);
    }
    value = std::move(counted);
    return;
  }

  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) {
    key = Trim(text);
    return;
  }
  key = Trim(std::string_view(text).substr(0, equals));
  value = Trim(std::string_view(text).substr(equals + 1));
  if (!passWord.empty()) {
    UnscrambleUIF(value, passWord);
  }
}

void ScrambleUIF(std::string& text, std::string_view passWord) {
  RequirePassWord(passWord);
  if (text.empty()) {
    return;
  }
  auto previous = static_cast<std::uint8_t>(static_cast<std::uint8_t>(text[0]) ^ PassByte(passWord, 1));
  text[0] = static_cast<char>(previous);
  for (std::size_t i = 2; i <= text.size(); ++i) {
    previous =
        static_cast<std::uint8_t>(previous ^ static_cast<std::uint8_t>(text[i - 1]) ^ PassByte(passWord, i));
    text[i - 1] = static_cast<char>(previous);
  }
}

void UnscrambleUIF(std::string& text, std::string_view passWord) {
  RequirePassWord(passWord);
  if (text.empty()) {
    return;
  }
  for (std::size_t i = text.size(); i >= 2; --i) {
    text[i - 1] = static_cast<char>(static_cast<std::uint8_t>(text[i - 2]) ^
                                    static_cast<std::uint8_t>(text[i - 1]) ^ PassByte(passWord, i));
  }
  text[0] = static_cast<char>(static_cast<std::uint8_t>(text[0]) ^ PassByte(passWord, 1));
}

}  // namespace tw
