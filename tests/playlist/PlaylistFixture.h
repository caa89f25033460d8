#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <string>

#include "playlist/Fakes.h"
#include "playlist/MdlCodice.h"

namespace tw::test {

// A fresh play list, a folder of its own for the test's files, and a window
// that logs what it is asked to do.
class PlaylistFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MdlCodice::ResetForTests();
    ASSERT_TRUE(dir_.isValid());
    folder_ = dir_.path().toStdString() + "/";
  }
  void TearDown() override { MdlCodice::ResetForTests(); }

  // Writes the bytes to a file of the folder and returns its path.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = folder_ + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  QTemporaryDir dir_;
  std::string folder_;  // ends with "/"
  CallLog log_;
  FakePlaylistWindow window_{log_};
};

}  // namespace tw::test
