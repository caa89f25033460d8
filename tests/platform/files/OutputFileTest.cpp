// A file written as it is made goes to a new file beside its name and takes
// the name's place only when whole: until then a file of that name stays as
// it was, and no partial file is left whatever ends the writing.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/Error.h"
#include "platform/files/OutputFile.h"
#include "support/OrdinaryUser.h"

namespace tw {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class Output : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    folder_ = dir_.path().toStdString();
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = folder_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  QTemporaryDir dir_;
  std::string folder_;
};

// Whatever ends the writing before Commit (an error while making the
// content, a failed write), the old file is whole and the new one gone.
TEST_F(Output, AnUnfinishedFileLeavesTheOldOneAsItWas) {
  const std::string old = Write("out.wav", "keep\n");
  {
    OutputFile file(old);
    file.Append(std::string(100000, 'x'));
    file.WriteAt(0, "RIFF");
    EXPECT_EQ(ReadAll(old), "keep\n");
    EXPECT_EQ(Names(folder_).size(), 2u);  // the old file and the new one beside it
  }
  EXPECT_EQ(ReadAll(old), "keep\n");
  EXPECT_EQ(Names(folder_), std::vector<std::string>{"out.wav"});
}

// A finished file takes the name's place with the old file's permissions; a
// new one gets the usual ones; through a link the file linked to is replaced.
TEST_F(Output, AFinishedFileTakesThePlaceOfTheOldOne) {
  const std::string old = Write("out.wav", "keep\n");
  ASSERT_EQ(::chmod(old.c_str(), 0640), 0);
  const std::string linked = Write("real.wav", "keep\n");
  std::filesystem::create_symlink("real.wav", folder_ + "/link.wav");
  // The longest name a folder takes still leaves room for the new file's name.
  const std::string longest = folder_ + "/" + std::string(251, 'n') + ".wav";
  for (const std::string& path : {old, folder_ + "/link.wav", longest}) {
    SCOPED_TRACE(path.substr(folder_.size()));
    OutputFile file(path);
    file.Append("RIFF....");
    file.WriteAt(4, "size");
    file.Commit();
  }
  EXPECT_EQ(ReadAll(old), "RIFFsize");
  struct stat info {};
  ASSERT_EQ(::stat(old.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadAll(linked), "RIFFsize");
  EXPECT_TRUE(std::filesystem::is_symlink(folder_ + "/link.wav"));
  EXPECT_EQ(ReadAll(longest), "RIFFsize");
  EXPECT_EQ(Names(folder_),
            (std::vector<std::string>{"link.wav", std::string(251, 'n') + ".wav", "out.wav", "real.wav"}));
}

// What may not be written is refused before anything is made, with the
// reason writing it would give; a device is written directly.
TEST_F(Output, WhatMayNotBeWrittenIsRefusedAndADeviceIsWrittenDirectly) {
  const std::string readOnly = Write("ro.wav", "keep\n");
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  std::filesystem::create_directory(folder_ + "/sub");
  struct Case {
    std::string path;
    int number;
  };
  const Case cases[] = {
      {readOnly, kErrPermissionDenied},
      {folder_ + "/sub", kErrPathFileAccess},
      {folder_ + "/none/out.wav", kErrPathNotFound},
      {std::string(), kErrBadFileNameOrNumber},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    int number = 0;
    try {
      OutputFile file(c.path);
    } catch (const Error& e) {
      number = e.Number();
    }
    EXPECT_EQ(number, c.number);
  }
  EXPECT_EQ(ReadAll(readOnly), "keep\n");
  EXPECT_EQ(Names(folder_), (std::vector<std::string>{"ro.wav", "sub"}));

  OutputFile device("/dev/null");
  EXPECT_EQ(device.TemporaryPath(), "");
  device.Append("bytes");
  device.Commit();
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

// A folder that takes no new file is refused even when the file there may be
// written: writing it in place would cut it should the writing fail.
TEST_F(Output, AFolderThatTakesNoNewFileIsRefusedAndTheFileKept) {
  const std::string shared = folder_ + "/shared";
  std::filesystem::create_directory(shared);
  const std::string old = shared + "/out.wav";
  std::ofstream(old, std::ios::binary) << "keep\n";
  ASSERT_EQ(::chmod(old.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 0555), 0);
  ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
  int number = -1;
  {
    const test::OrdinaryUser user;
    if (user.Ready()) {
      number = 0;
      try {
        OutputFile file(old);
      } catch (const Error& e) {
        number = e.Number();
      }
    }
  }
  ::chmod(shared.c_str(), 0755);
  if (number == -1) {
    GTEST_SKIP() << "the superuser could not act as an ordinary user";
  }
  EXPECT_EQ(number, kErrPermissionDenied);
  EXPECT_EQ(ReadAll(old), "keep\n");
  EXPECT_EQ(Names(shared), std::vector<std::string>{"out.wav"});
}

}  // namespace
}  // namespace tw
