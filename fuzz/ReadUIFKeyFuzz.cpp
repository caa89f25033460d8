// Reads every record of an arbitrary file with ReadUIFKey, with and without a
// pass word: no crash, no hang, every call moves on. Then writes one record
// made from the input and checks that a record the format can carry comes back.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/files/Files.h"
#include "settings/MdlUIF.h"

namespace {

const std::string& ScratchPath() {
  // In memory where the system offers it: rewriting a file on disk thousands
  // of times a second makes the disk, not the reader, the bottleneck.
  static const std::string path = [] {
    for (const char* folder : {"/dev/shm", "/tmp"}) {
      std::string pattern = std::string(folder) + "/tw-fuzz-uif-XXXXXX";
      const int fd = ::mkstemp(pattern.data());
      if (fd >= 0) {
        ::close(fd);
        return pattern;
      }
    }
    std::abort();
  }();
  static const bool removedAtExit = [] {
    std::atexit([] { ::unlink(ScratchPath().c_str()); });
    return true;
  }();
  static_cast<void>(removedAtExit);
  return path;
}

void ReadAll(const std::string& bytes, std::string_view passWord) {
  {
    std::ofstream out(ScratchPath(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const int handle = tw::OpenUIF(ScratchPath(), false, false);
  if (handle == 0) {
    std::abort();
  }
  const tw::FileCloser closer(handle);
  std::string key;
  std::string value;
  while (!tw::AtEndOfFile(handle)) {
    const std::int64_t before = tw::FilePosition(handle);
    tw::ReadUIFKey(key, value, 0, passWord);
    if (tw::FilePosition(handle) <= before) {
      std::abort();
    }
  }
}

bool Carried(const std::string& key, const std::string& value) {
  const bool keyClean = key.find_first_of(std::string_view("=\0\1", 3)) == std::string::npos &&
                        (key.empty() || (key.front() != ' ' && key.back() != ' ' && key.front() != '\r'));
  const bool counted = value.find_first_of(std::string_view("\0\1", 2)) != std::string::npos;
  const bool valueClean = counted || value.empty() || (value.front() != ' ' && value.back() != ' ');
  return keyClean && valueClean;
}

void RoundTrip(const std::string& key, const std::string& value) {
  ::unlink(ScratchPath().c_str());
  const int handle = tw::OpenUIF(ScratchPath(), false, false);
  if (handle == 0) {
    std::abort();
  }
  const tw::FileCloser closer(handle);
  tw::WriteUIFKey(key, std::string_view(value), 0, {});
  tw::SeekFile(handle, 21);
  std::string keyBack;
  std::string valueBack;
  tw::ReadUIFKey(keyBack, valueBack, 0, {});
  if (keyBack != key || valueBack != value || !tw::AtEndOfFile(handle)) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  ReadAll(bytes, {});
  ReadAll(bytes, "pw");
  if (!bytes.empty()) {
    const std::size_t split = static_cast<std::uint8_t>(bytes[0]) % bytes.size();
    const std::string key = bytes.substr(1, split > 0 ? split - 1 : 0);
    const std::string value = bytes.substr(key.size() + 1);
    if (Carried(key, value)) {
      RoundTrip(key, value);
    }
  }
  return 0;
}
