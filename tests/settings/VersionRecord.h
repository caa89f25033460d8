#pragma once

#include <string>

namespace tw::test {

// The record every settings file begins with, spelled out byte for byte (not
// built from the code's own key) so that a changed key or version shows.
inline const std::string kVersionRecord("UIF - Versione = 1.0\0", 21);

}  // namespace tw::test
