#pragma once
// Directory searches of the OS/2 and DOS stand-ins. Matches come sorted by name
// without regard to case (nameBefore), a batch at a time: each batch is the
// smallest names after the last one taken, read from the folder anew, so memory
// stays the same at any number of files. A name removed before its batch is
// read is not found; one added after the last name taken is. Each entry is
// looked at when it is handed out, and left out there when its attributes are
// not asked for (or it is gone by then).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/standin_host/host_paths.h"

/// Names a search reads into one batch.
extern size_t hostSearchBatchNames;

/// One match of a batch: its host name and the name the target sees.
struct HostMatch {
  std::string hostName;
  std::string shownName;
};

/// A running directory search.
struct HostSearch {
  ResolvedPath folder;  ///< the folder searched, as the mask named it
  std::string pattern;
  NameStyle style = NameStyle::Long;
  std::string last;      ///< the last name a batch took; none before the first
  bool started = false;  ///< a batch was taken
  bool more = false;     ///< the folder held names past the batch
  /// The batch, as many places as a batch holds, made when the search starts
  /// so that it takes the same memory at any number of files.
  std::vector<HostMatch> batch;
  size_t count = 0;  ///< the matches of the batch
  size_t next = 0;   ///< the next match of the batch to look at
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
