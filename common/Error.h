#pragma once

#include <stdexcept>
#include <string>

namespace tw {

// Error numbers that callers test for. The texts users see are the descriptions.
inline constexpr int kErrInvalidArgument = 5;
inline constexpr int kErrOverflow = 6;
inline constexpr int kErrOutOfMemory = 7;
inline constexpr int kErrDivisionByZero = 11;
inline constexpr int kErrFileNotFound = 53;
inline constexpr int kErrFileAlreadyOpen = 55;
inline constexpr int kErrDeviceIo = 57;
inline constexpr int kErrDiskFull = 61;
inline constexpr int kErrInputPastEnd = 62;
inline constexpr int kErrBadFileNameOrNumber = 52;
inline constexpr int kErrTooManyFiles = 67;
inline constexpr int kErrPermissionDenied = 70;
inline constexpr int kErrPathFileAccess = 75;
inline constexpr int kErrPathNotFound = 76;
inline constexpr int kErrObjectNotSet = 91;
inline constexpr int kErrPlatform = 1000;  // a failure reported by the music platform
// The music platform has no sound to play with (no SoundFont loads): what
// plays must stop.
inline constexpr int kErrNoSound = 1001;
// A warning the song plays on through (its own sound bank refused): the
// engine says it in a box of its own and goes on.
inline constexpr int kErrSongBankRefused = 1002;

// The one error every user command traps. Its description is shown to the user
// as it stands, so it is written in Italian and names the file where one is
// involved. Strings are bytes (UTF-8 here); they are decoded for display only.
class Error : public std::runtime_error {
 public:
  Error(int number, std::string description)
      : std::runtime_error(description), number_(number), description_(std::move(description)) {}

  int Number() const noexcept { return number_; }
  const std::string& Description() const noexcept { return description_; }

 private:
  int number_;
  std::string description_;
};

// The standard descriptions of the common errors.
[[noreturn]] void RaiseInvalidArgument();
[[noreturn]] void RaiseOverflow();
[[noreturn]] void RaiseDivisionByZero();
// The file error of that number; its text names the file by its decoded name.
[[noreturn]] void RaiseFileError(int number, const std::string& path);

}  // namespace tw
