// The same failure to open a file gives the same error number and text
// whoever opens it: the song loader, the play list and the settings file.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/Error.h"
#include "platform/files/FileIo.h"
#include "platform/files/Files.h"
#include "platform/midifile/SongFile.h"
#include "playlist/Fakes.h"
#include "playlist/MdlCodice.h"
#include "playlist/PlaylistFile.h"
#include "settings/MdlUIF.h"
#include "support/OrdinaryUser.h"

namespace tw::test {
namespace {

struct Failure {
  int number = 0;  // 0: no error
  std::string description;
};

Failure FailureOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const Error& e) {
    return {e.Number(), e.Description()};
  }
  return {};
}

// The three ways the program opens a file of the user's.
struct Use {
  const char* name;
  std::function<void(const std::string&)> open;
};

class FileFailures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    folder_ = dir_.path().toStdString();
    // An ordinary user must be able to reach the files of the folder.
    ::chmod(folder_.c_str(), 0755);
    MdlCodice::ResetForTests();
  }
  void TearDown() override {
    MdlCodice::ResetForTests();
    for (int handle = 1; handle <= kMaxFileHandle; ++handle) {
      CloseFile(handle);
    }
  }

  std::string Make(const std::string& name, const std::string& bytes, mode_t mode = 0644) {
    std::string path = folder_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    ::chmod(path.c_str(), mode);
    return path;
  }

  std::vector<Use> Uses() {
    return {
        {"song", [](const std::string& path) { LoadSongFile(path); }},
        {"play list", [this](const std::string& path) { MdlCodice::LoadPlaylistFile(window_, path); }},
        // The settings file is opened under a handle, for reading and writing.
        {"settings", [](const std::string& path) { OpenFile(FreeFile(), path, FileMode::kBinary); }},
    };
  }

  QTemporaryDir dir_;
  std::string folder_;
  RowsOnlyWindow window_;
};

TEST_F(FileFailures, TheSameFailureGivesTheSameNumberAndTextEverywhere) {
  const std::string folderAsFile = folder_ + "/sub";
  std::filesystem::create_directory(folderAsFile);
  const std::string large = Make("large.mid", "");
  std::filesystem::resize_file(large, static_cast<std::uintmax_t>(kMaxReadFileBytes) + 1);  // sparse
  const std::string pipe = folder_ + "/pipe.mid";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  const std::string plain = Make("plain.txt", "x");

  struct Case {
    const char* what;
    std::string path;
    int number;
    const char* text;  // a part of the description besides the path
  };
  const std::vector<Case> cases = {
      {"missing folder", folder_ + "/none/x.mid", kErrPathNotFound, "Impossibile trovare il percorso"},
      {"a file on the way", plain + "/x.mid", kErrPathNotFound, "Impossibile trovare il percorso"},
      {"a folder", folderAsFile, kErrPathFileAccess, "non indica un file"},
      {"a pipe, which must not hold the open", pipe, kErrPathFileAccess, "non indica un file"},
      {"too large", large, kErrOutOfMemory, "troppo grande"},
  };
  for (const Case& c : cases) {
    for (const Use& use : Uses()) {
      const Failure failure = FailureOf([&] { use.open(c.path); });
      EXPECT_EQ(failure.number, c.number) << c.what << ", " << use.name << ": " << failure.description;
      EXPECT_NE(failure.description.find(c.text), std::string::npos) << c.what << ", " << use.name;
      EXPECT_NE(failure.description.find(c.path), std::string::npos)
          << c.what << ", " << use.name << ": " << failure.description;
    }
    // The settings see every such failure as a file that cannot be opened.
    EXPECT_EQ(OpenUIF(c.path, false, false), 0) << c.what;
  }
  EXPECT_EQ(FreeFile(), 1) << "a failed open left a file open";
  EXPECT_EQ(MdlCodice::EntryCount, 0);
}

TEST_F(FileFailures, AFileThatMayNotBeReadIsPermissionDeniedEverywhere) {
  const std::string path = Make("secret.mid", "MThd", 0000);
  OrdinaryUser user;
  if (!user.Ready()) {
    GTEST_SKIP() << "the superuser cannot act as an ordinary user here, and permission bits do not bind it";
  }
  std::vector<Failure> failures;
  for (const Use& use : Uses()) {
    failures.push_back(FailureOf([&] { use.open(path); }));
    EXPECT_EQ(failures.back().number, kErrPermissionDenied)
        << use.name << ": " << failures.back().description;
  }
  EXPECT_EQ(failures[0].description, "Accesso negato al file " + path + ".");
  EXPECT_EQ(failures[1].description, failures[0].description);
  EXPECT_EQ(failures[2].description, failures[0].description);
}

// A missing file is the one case that differs: a song and a play list are
// not there, and nothing is created in their place; the settings file, which
// the player owns, is created empty.
TEST_F(FileFailures, AMissingFileIsNotFoundForASongAndAListAndCreatedForTheSettings) {
  for (const Use& use : Uses()) {
    const std::string path = folder_ + "/gone " + use.name;
    const Failure failure = FailureOf([&] { use.open(path); });
    const bool created = std::string(use.name) == "settings";
    if (created) {
      EXPECT_EQ(failure.number, 0) << use.name << ": " << failure.description;
    } else {
      EXPECT_EQ(failure.number, kErrFileNotFound) << use.name;
      EXPECT_EQ(failure.description, "Impossibile trovare il file " + path + ".") << use.name;
    }
    EXPECT_EQ(std::filesystem::is_regular_file(path), created) << use.name;
  }
}

}  // namespace
}  // namespace tw::test
