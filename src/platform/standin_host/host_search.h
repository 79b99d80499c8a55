#pragma once
// Directory searches of the OS/2 and DOS stand-ins. A search lists the directory
// once when it starts, sorted by name without regard to case, and then hands out
// the entries that its attribute set and its wildcard rule let through.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/standin_host/host_paths.h"

/// A running directory search: the matches found at its start, the next to give.
struct HostSearch {
  std::vector<HostEntry> matches;
  size_t next = 0;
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
/// The next match of the search; false when none is left.
bool nextHostMatch(HostSearch* search, HostEntry* entry);
