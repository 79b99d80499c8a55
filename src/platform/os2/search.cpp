#include "platform/os2_standin/doscalls.h"
#include "platform/platform.h"
#include "platform/shared/c_path.h"

// Read-only, system and archive files; no hidden files, volume labels or directories.
static constexpr ULONG kSearchAttributes = FILE_READONLY | FILE_SYSTEM | FILE_ARCHIVED;
static constexpr HDIR kNoSearch = 0;

static HDIR search = kNoSearch;

/// Ends the running search, if any.
static void endSearch() {
  if (search == kNoSearch) return;
  DosFindClose(search);
  search = kNoSearch;
}

static ShortText nameOf(const FILEFINDBUF3& entry) { return makeText(entry.achName, entry.cchName); }

bool findFirst(const ShortText& mask, ShortText* name) {
  endSearch();
  FILEFINDBUF3 entry;
  ULONG count = 1;
  HDIR handle = HDIR_CREATE;
  if (DosFindFirst(toCPath(mask).chars, &handle, kSearchAttributes, &entry, sizeof entry, &count, FIL_STANDARD) !=
      NO_ERROR) {
    return false;
  }
  search = handle;
  *name = nameOf(entry);
  return true;
}

bool findNext(ShortText* name) {
  if (search == kNoSearch) return false;
  FILEFINDBUF3 entry;
  ULONG count = 1;
  if (DosFindNext(search, &entry, sizeof entry, &count) != NO_ERROR || count == 0) {
    endSearch();
    return false;
  }
  *name = nameOf(entry);
  return true;
}
