#pragma once
// Target paths on the Linux host: a drive letter and colon stand for the host's
// root, "\" and "/" separate, names match without regard to case, and DOS names
// resolve through the 8.3 names the stand-in shows.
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
};

/// Resolves a target path; every directory on the way must exist (else PathNotFound).
/// A path without a leading separator starts at the host's current directory.
HostError resolveTargetPath(const std::string& targetPath, NameStyle style, ResolvedPath* out);
/// The host path in the target's form: "C:\" and the names the style shows, joined by "\".
std::string targetFormOf(const std::string& hostPath, NameStyle style);
/// The host's current directory.
std::string hostCurrentDirectory();
