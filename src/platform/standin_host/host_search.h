#pragma once
// Directory searches of the OS/2 and DOS stand-ins. A search reads the
// directory's names once when it starts, sorted by name without regard to
// case, and keeps those its wildcard rule lets through, names only; each entry
// is looked at when it is handed out, and left out there when its attributes
// are not asked for (or it is gone by then).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/standin_host/host_paths.h"

/// A running directory search.
struct HostSearch {
  std::string hostDir;
  /// The matching names in order, each as its host name and the name the
  /// target sees, every one ended by a NUL.
  std::string names;
  size_t next = 0;  ///< where the next name to look at starts in names
  uint8_t allowed = 0;
  uint8_t selecting = 0;
  bool hasAhead = false;  ///< the next match has been looked at already
  HostEntry ahead;
};

/// True when name matches pattern by OS/2 rules: "*" any run, "?" one character,
/// without regard to case; a final ".*" also matches a name without extension and
/// a final "." only such names.
bool longNameMatches(const std::string& pattern, const std::string& name);
/// True when an 8.3 name matches pattern by DOS rules: both as 11-character
/// name fields, "*" filling its field with "?", "?" matching any character or blank.
bool shortNameMatches(const std::string& pattern, const std::string& name);

/// Starts a search over targetMask (wildcards in its last component). An entry is
/// left out when it has an attribute of `selecting` that `allowed` lacks.
/// NoMoreFiles when nothing matches, PathNotFound for a missing directory.
HostError startHostSearch(const std::string& targetMask, NameStyle style, uint8_t allowed, uint8_t selecting,
                          HostSearch* search);
/// The next match of the search, left to be handed out again; false when none is left.
bool peekHostMatch(HostSearch* search, HostEntry* entry);
/// The next match of the search; false when none is left.
bool nextHostMatch(HostSearch* search, HostEntry* entry);
