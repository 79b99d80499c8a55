#include "platform/os2_standin/doscalls.h"
#include "platform/platform.h"
#include "platform/shared/c_path.h"

// The search's attribute set: read-only, system and archive files.
static constexpr ULONG kListAttributes = FILE_READONLY | FILE_SYSTEM | FILE_ARCHIVED;
static constexpr HDIR kNoListing = 0;

static HDIR listing = kNoListing;

static void endListing() {
  if (listing == kNoListing) return;
  DosFindClose(listing);
  listing = kNoListing;
}

bool listFirst(const ShortText& folder, ShortText* name) {
  endListing();
  FILEFINDBUF3 entry;
  ULONG count = 1;
  HDIR handle = HDIR_CREATE;
  if (DosFindFirst(toCPath(folder + "*").chars, &handle, kListAttributes, &entry, sizeof entry, &count, FIL_STANDARD) !=
      NO_ERROR) {
    return false;
  }
  listing = handle;
  *name = makeText(entry.achName, entry.cchName);
  return true;
}

bool listNext(ShortText* name) {
  if (listing == kNoListing) return false;
  FILEFINDBUF3 entry;
  ULONG count = 1;
  if (DosFindNext(listing, &entry, sizeof entry, &count) != NO_ERROR || count == 0) {
    endListing();
    return false;
  }
  *name = makeText(entry.achName, entry.cchName);
  return true;
}
