#include "platform/os2_standin/standin_errors.h"

APIRET os2ErrorOf(HostError error) {
  switch (error) {
    case HostError::None:
      return NO_ERROR;
    case HostError::FileNotFound:
      return ERROR_FILE_NOT_FOUND;
    case HostError::PathNotFound:
      return ERROR_PATH_NOT_FOUND;
    case HostError::AccessDenied:
      return ERROR_ACCESS_DENIED;
    case HostError::TooManyOpen:
      return ERROR_TOO_MANY_OPEN_FILES;
    case HostError::InvalidHandle:
      return ERROR_INVALID_HANDLE;
    case HostError::DiskFull:
      return ERROR_DISK_FULL;
    case HostError::NoMoreFiles:
      return ERROR_NO_MORE_FILES;
    case HostError::BrokenPipe:
      return ERROR_BROKEN_PIPE;
    // What DosOpen says of a name that exists where it may not; DosMove says ERROR_ACCESS_DENIED.
    case HostError::FileExists:
      return ERROR_OPEN_FAILED;
    case HostError::SharingViolation:
      return ERROR_SHARING_VIOLATION;
    default:
      return ERROR_GEN_FAILURE;
  }
}
