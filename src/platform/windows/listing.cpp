#include <windows.h>

#include "platform/platform.h"
#include "platform/shared/c_path.h"

// Hidden files and directories: the search's attribute set leaves them out.
static constexpr DWORD kLeftOut = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY;

static HANDLE listing = INVALID_HANDLE_VALUE;

static void endListing() {
  if (listing == INVALID_HANDLE_VALUE) return;
  FindClose(listing);
  listing = INVALID_HANDLE_VALUE;
}

/// Walks on from entry (already read) to the first file that counts.
static bool deliverFrom(WIN32_FIND_DATAA* entry, ShortText* name) {
  while ((entry->dwFileAttributes & kLeftOut) != 0) {
    if (!FindNextFileA(listing, entry)) {
      endListing();
      return false;
    }
  }
  *name = makeText(entry->cFileName);
  return true;
}

bool listFirst(const ShortText& folder, ShortText* name) {
  endListing();
  WIN32_FIND_DATAA entry;
  listing = FindFirstFileA(toCPath(folder + "*").chars, &entry);
  if (listing == INVALID_HANDLE_VALUE) return false;
  return deliverFrom(&entry, name);
}

bool listNext(ShortText* name) {
  if (listing == INVALID_HANDLE_VALUE) return false;
  WIN32_FIND_DATAA entry;
  if (!FindNextFileA(listing, &entry)) {
    endListing();
    return false;
  }
  return deliverFrom(&entry, name);
}
