#pragma once
// Target paths on the Linux host: a drive letter and colon stand for the host's
// root, "\" and "/" separate, names match without regard to case, and DOS names
// resolve through the 8.3 names the stand-in shows.
#include <sys/stat.h>

#include <string>

#include "platform/standin_host/host_names.h"

/// Why a host operation failed; each stand-in turns it into its own error number.
enum class HostError {
  None,
  FileNotFound,
  PathNotFound,
  AccessDenied,
  TooManyOpen,
  InvalidHandle,
  DiskFull,
  NoMoreFiles,
  BrokenPipe,
  FileExists,        ///< a file that must not exist does
  SharingViolation,  ///< another process holds the file
  Failure
};

/// A target path resolved on the host.
struct ResolvedPath {
  std::string hostDir;   ///< the host directory that holds (or would hold) the entry
  std::string hostPath;  ///< the entry's host path; for a missing entry the path to create
  std::string lastName;  ///< the last component as the target gave it; empty for a directory itself
  bool exists = false;
  HostEntry entry;  ///< the entry, when it exists
  /// Where the walk started, the style and the folders above the last
  /// component as the target spelled them.
  std::string way;
  /// The host directory the walk started in.
  std::string start;
  /// hostDir as the resolution saw it, when it looked at hostDir itself
  /// (st_mode 0 when it did not): a creation or renaming in it takes that.
  struct stat folderLook {};
};

/// Resolves a target path; every directory on the way must exist (else PathNotFound).
/// A path without a leading separator starts at the host's current directory.
/// sameCall: a path resolved before in the same call of the target (the old
/// name of a renaming), whose looks at the current and the containing
/// directory serve this one, a moment later, too.
HostError resolveTargetPath(const std::string& targetPath, NameStyle style, ResolvedPath* out,
                            const ResolvedPath* sameCall = nullptr);
/// Makes the next resolution of the path to entry in folder (a folder that
/// resolveTargetPath gave), spelled as the target was shown it, take entry as
/// it is: a search has just looked at it, and the target opens what it found.
void rememberFoundEntry(const ResolvedPath& folder, NameStyle style, const HostEntry& entry);
/// The host path in the target's form: "C:\" and the names the style shows, joined by "\".
std::string targetFormOf(const std::string& hostPath, NameStyle style);
/// The host's current directory.
std::string hostCurrentDirectory();
