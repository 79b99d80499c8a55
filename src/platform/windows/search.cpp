#include <windows.h>

#include "platform/platform.h"
#include "platform/shared/c_path.h"

// The search's attribute set: read-only, system, volume label and archive.
static constexpr DWORD kSearchAttributes = 0x2D;
// The attributes the set can exclude: hidden, system, volume label, directory, archive.
static constexpr DWORD kSelectingAttributes = 0x3E;

static HANDLE search = INVALID_HANDLE_VALUE;

/// True when an entry has an attribute that the search's set leaves out:
/// hidden or directory.
static bool excluded(const WIN32_FIND_DATAA& entry) {
  return (entry.dwFileAttributes & kSelectingAttributes & ~kSearchAttributes) != 0;
}

/// Ends the running search, if any.
static void endSearch() {
  if (search == INVALID_HANDLE_VALUE) return;
  FindClose(search);
  search = INVALID_HANDLE_VALUE;
}

/// Walks on from entry (already read) to the first one that matches; fills
/// *name and gives true, or ends the search and gives false.
static bool deliverFrom(WIN32_FIND_DATAA* entry, ShortText* name) {
  while (excluded(*entry)) {
    if (!FindNextFileA(search, entry)) {
      endSearch();
      return false;
    }
  }
  *name = makeText(entry->cFileName);
  return true;
}

bool findFirst(const ShortText& mask, ShortText* name) {
  endSearch();
  WIN32_FIND_DATAA entry;
  search = FindFirstFileA(toCPath(mask).chars, &entry);
  if (search == INVALID_HANDLE_VALUE) return false;
  return deliverFrom(&entry, name);
}

bool findNext(ShortText* name) {
  if (search == INVALID_HANDLE_VALUE) return false;
  WIN32_FIND_DATAA entry;
  if (!FindNextFileA(search, &entry)) {
    endSearch();
    return false;
  }
  return deliverFrom(&entry, name);
}
