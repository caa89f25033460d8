#include "platform/files/FileErrors.h"

#include <sys/stat.h>

#include <cerrno>

#include "common/Error.h"
#include "common/TextDecoder.h"

namespace tw {

namespace {

// A missing file and a missing folder on its way both come back as ENOENT;
// users are told which of the two it is, as the desktop's own tools do.
bool FolderOfExists(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    return true;  // the current folder
  }
  const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
  struct stat info {};
  return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

void RaiseSystemFileError(int error, const std::string& path) {
  switch (error) {
    case ENOENT:
      RaiseFileError(FolderOfExists(path) ? kErrFileNotFound : kErrPathNotFound, path);
    case ENOTDIR:
    case ELOOP:
      RaiseFileError(kErrPathNotFound, path);
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      RaiseFileError(kErrPermissionDenied, path);
    case EISDIR:
    case ENXIO:
    case ENODEV:
      RaiseFileError(kErrPathFileAccess, path);
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      RaiseFileError(kErrDiskFull, path);
    case ENAMETOOLONG:
      RaiseFileError(kErrBadFileNameOrNumber, path);
    case EMFILE:
    case ENFILE:
      throw Error(kErrTooManyFiles,
                  "Troppi file aperti: impossibile aprire il file " + DecodeFileName(path) + ".");
    case ENOMEM:
      RaiseFileError(kErrOutOfMemory, path);
    default:
      RaiseFileError(kErrDeviceIo, path);
  }
}

void CheckFileName(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) {
    RaiseFileError(kErrBadFileNameOrNumber, path);
  }
}

}  // namespace tw
