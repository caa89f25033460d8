#pragma once

#include <string>

namespace tw::test {

// The folder of test files written by others; tests read them in place.
inline std::string TestDataDir() { return TW_TESTDATA_DIR; }
inline std::string MidiTestFile(const std::string& name) {
  return TestDataDir() + "/jazz-soft-test-midi-files/midi/" + name;
}

}  // namespace tw::test
