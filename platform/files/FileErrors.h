#pragma once

#include <string>

namespace tw {

// The one mapping of the system's file failures to our errors (tw::Error with
// the numbers of common/Error.h and Italian texts that name the file). Every
// folder that touches files goes through the file layer, so the same failure
// gives the same number and text everywhere:
//
//   missing file, its folder present   53  kErrFileNotFound
//   missing folder on the way          76  kErrPathNotFound
//   no permission, read-only disk      70  kErrPermissionDenied
//   a folder, a device or a pipe       75  kErrPathFileAccess
//   larger than kMaxReadFileBytes       7  kErrOutOfMemory
//   disk full, file-size limit         61  kErrDiskFull
//   empty name or one holding byte 0   52  kErrBadFileNameOrNumber
//   too many open files                67  kErrTooManyFiles
//   anything else                      57  kErrDeviceIo

// Raises the error for the system's error number after an operation on path.
[[noreturn]] void RaiseSystemFileError(int error, const std::string& path);

// A name the system cannot be given: empty, or holding a byte 0, which would
// cut it short there and name another file.
void CheckFileName(const std::string& path);

}  // namespace tw
