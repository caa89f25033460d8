#pragma once

#include <cstdlib>

namespace tw::fuzz {

// A property the fuzzer checks on what a parser returned. Aborting makes
// libFuzzer keep the input that broke it.
inline void Check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

}  // namespace tw::fuzz
