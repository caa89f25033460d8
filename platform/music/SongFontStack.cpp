#include "platform/music/SongFontStack.h"

#include <fluidsynth.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "platform/music/LibraryLog.h"

namespace tw {

namespace {

constexpr const char* kMemoryPrefix = "&tunewheel-bank:";
constexpr const char* kUsualFont = "il brano suona con il SoundFont consueto";

// One open "file": a real one, or bytes in memory.
struct FontFile {
  std::FILE* file = nullptr;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t pos = 0;
};

void* OpenFont(const char* name) {
  const std::size_t prefix = std::strlen(kMemoryPrefix);
  if (std::strncmp(name, kMemoryPrefix, prefix) == 0) {
    std::uintptr_t address = 0;
    std::size_t size = 0;
    if (std::sscanf(name + prefix, "%" SCNxPTR ":%zu", &address, &size) != 2 || address == 0) {
      return nullptr;
    }
    auto* f = new FontFile;
    f->data = reinterpret_cast<const std::uint8_t*>(address);  // NOLINT(performance-no-int-to-ptr)
    f->size = size;
    return f;
  }
  // As FluidSynth opens a SoundFont file: a regular file only.
  std::FILE* file = std::fopen(name, "rb");
  if (file == nullptr) {
    fluid_log(FLUID_ERR, "Cannot open the SoundFont file '%s': %s", name, std::strerror(errno));
    return nullptr;
  }
  struct stat st {};
  if (::fstat(::fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(file);
    fluid_log(FLUID_ERR, "The SoundFont '%s' is not a regular file", name);
    return nullptr;
  }
  auto* f = new FontFile;
  f->file = file;
  return f;
}

int ReadFont(void* buffer, fluid_long_long_t count, void* handle) {
  auto* f = static_cast<FontFile*>(handle);
  if (count < 0) {
    return FLUID_FAILED;
  }
  const auto n = static_cast<std::size_t>(count);
  if (f->file != nullptr) {
    return n == 0 || std::fread(buffer, n, 1, f->file) == 1 ? FLUID_OK : FLUID_FAILED;
  }
  // Never past the end: a bank whose sizes lie fails here.
  if (n > f->size - f->pos) {
    return FLUID_FAILED;
  }
  if (n > 0) {
    std::memcpy(buffer, f->data + f->pos, n);
  }
  f->pos += n;
  return FLUID_OK;
}

int SeekFont(void* handle, fluid_long_long_t offset, int origin) {
  auto* f = static_cast<FontFile*>(handle);
  if (f->file != nullptr) {
    return ::fseeko(f->file, static_cast<off_t>(offset), origin) == 0 ? FLUID_OK : FLUID_FAILED;
  }
  fluid_long_long_t base = 0;
  if (origin == SEEK_CUR) {
    base = static_cast<fluid_long_long_t>(f->pos);
  } else if (origin == SEEK_END) {
    base = static_cast<fluid_long_long_t>(f->size);
  } else if (origin != SEEK_SET) {
    return FLUID_FAILED;
  }
  // A lying offset can neither wrap round nor go past the end.
  if ((offset < 0 && -offset > base) ||
      (offset > 0 && offset > static_cast<fluid_long_long_t>(f->size) - base)) {
    return FLUID_FAILED;
  }
  f->pos = static_cast<std::size_t>(base + offset);
  return FLUID_OK;
}

fluid_long_long_t TellFont(void* handle) {
  auto* f = static_cast<FontFile*>(handle);
  if (f->file != nullptr) {
    return static_cast<fluid_long_long_t>(::ftello(f->file));
  }
  return static_cast<fluid_long_long_t>(f->pos);
}

int CloseFont(void* handle) {
  auto* f = static_cast<FontFile*>(handle);
  if (f->file != nullptr) {
    std::fclose(f->file);
  }
  delete f;
  return FLUID_OK;
}

// A DLS bank goes to whichever of FluidSynth's loaders reads DLS (built with
// libinstpatch, which reads by file name): through a file held in memory.
class MemoryFile {
 public:
  explicit MemoryFile(const std::vector<std::uint8_t>& bytes) {
    fd_ = ::memfd_create("tunewheel-bank", MFD_CLOEXEC);
    if (fd_ < 0) {
      return;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
      done += static_cast<std::size_t>(n);
    }
  }
  ~MemoryFile() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  bool Ok() const noexcept { return fd_ >= 0; }
  std::string Name() const { return "/proc/self/fd/" + std::to_string(fd_); }

 private:
  int fd_ = -1;
};

bool SameBank(const SongBank& a, const SongBank& b) {
  return a.Dls == b.Dls && a.BankOffset == b.BankOffset && a.Truncated == b.Truncated && a.Bytes == b.Bytes;
}

}  // namespace

void InstallMemoryFontLoader(fluid_synth_t* synth, fluid_settings_t* settings) {
  fluid_sfloader_t* loader = new_fluid_defsfloader(settings);
  if (loader == nullptr) {
    return;  // the synthesizer's own loader still reads files
  }
  fluid_sfloader_set_callbacks(loader, OpenFont, ReadFont, SeekFont, TellFont, CloseFont);
  // Tried before the synthesizer's own loaders, which it owns from now on.
  fluid_synth_add_sfloader(synth, loader);
}

std::string MemoryFontName(const std::uint8_t* data, std::size_t size) {
  char name[64];
  std::snprintf(name, sizeof name, "%s%" PRIxPTR ":%zu", kMemoryPrefix,
                reinterpret_cast<std::uintptr_t>(data), size);
  return name;
}

SongFontStack::~SongFontStack() { Unstack(); }

void SongFontStack::Unstack() {
  if (fontId_ >= 0) {
    // FluidSynth frees the font once no voice plays from it any more.
    fluid_synth_sfunload(synth_, fontId_, 1);
    fontId_ = -1;
  }
  current_.reset();
}

std::string SongFontStack::Stack(const std::shared_ptr<const SongBank>& bank) {
  if (!bank) {
    Unstack();
    asked_.reset();
    askedWarning_.clear();
    return {};
  }
  if (asked_ && (asked_ == bank || SameBank(*asked_, *bank))) {
    return askedWarning_;
  }
  Unstack();
  asked_ = bank;
  askedWarning_.clear();
  TakeLibraryError();  // a message left from before is not this bank's
  if (bank->Truncated) {
    askedWarning_ = std::string("Il banco di suoni del brano è incompleto: ") + kUsualFont + ".";
    return askedWarning_;
  }
  int id = FLUID_FAILED;
  if (bank->Dls) {
    const MemoryFile file(bank->Bytes);
    if (file.Ok()) {
      id = fluid_synth_sfload(synth_, file.Name().c_str(), 1);
    }
  } else {
    id = fluid_synth_sfload(synth_, MemoryFontName(bank->Bytes.data(), bank->Bytes.size()).c_str(), 1);
  }
  // Every loader FluidSynth holds tries the bank in turn, and the last one's
  // complaint (a name it cannot open) is not the reason: the message says
  // what the user can act on.
  TakeLibraryError();
  if (id == FLUID_FAILED) {
    askedWarning_ = bank->Dls ? std::string("Il banco DLS del brano non si può leggere con FluidSynth ") +
                                    fluid_version_str() + ": " + kUsualFont + "."
                              : std::string("Il banco di suoni del brano è danneggiato: ") + kUsualFont + ".";
    return askedWarning_;
  }
  fontId_ = id;
  fluid_synth_set_bank_offset(synth_, id, bank->BankOffset);
  current_ = bank;
  return {};
}

}  // namespace tw
