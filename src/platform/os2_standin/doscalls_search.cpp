// DosFindFirst, DosFindNext and DosFindClose over host directories, at level
// FIL_STANDARD. Each search handle holds the sorted names of its matches.
#include <sys/stat.h>

#include <cstddef>
#include <cstring>

#include "platform/os2_standin/doscalls.h"
#include "platform/os2_standin/standin_errors.h"
#include "platform/standin_host/host_search.h"
#include "platform/standin_host/host_system.h"

namespace {

constexpr ULONG kSearchSlots = 16;
// OS/2 leaves an entry out when it has one of these that the search does not ask for.
constexpr uint8_t kSelectingAttributes = kAttrHidden | kAttrSystem | kAttrVolume | kAttrDirectory | kAttrArchive;

struct SearchSlot {
  bool inUse = false;
  HostSearch search;
};

SearchSlot slots[kSearchSlots];

SearchSlot* slotOf(HDIR handle) {
  if (handle < 1 || handle > kSearchSlots || !slots[handle - 1].inUse) return nullptr;
  return &slots[handle - 1];
}

/// Takes the handle the caller asks for: a new one, or the system handle 1.
bool takeHandle(PHDIR phdir) {
  if (*phdir == HDIR_SYSTEM) {
    slots[0].inUse = true;
    return true;
  }
  for (ULONG i = 1; i < kSearchSlots; ++i) {
    if (slots[i].inUse) continue;
    slots[i].inUse = true;
    *phdir = i + 1;
    return true;
  }
  return false;
}

// FDATE and FTIME are the FAT words in bit fields.
void setFileStamp(int64_t seconds, FDATE* date, FTIME* time) {
  FatStamp stamp = hostFatStamp(seconds);
  date->year = static_cast<USHORT>(stamp.date >> 9);
  date->month = static_cast<USHORT>(stamp.date >> 5 & 0x0F);
  date->day = static_cast<USHORT>(stamp.date & 0x1F);
  time->hours = static_cast<USHORT>(stamp.time >> 11);
  time->minutes = static_cast<USHORT>(stamp.time >> 5 & 0x3F);
  time->twosecs = static_cast<USHORT>(stamp.time & 0x1F);
}

ULONG entrySize(const HostEntry& e) {
  ULONG size = offsetof(FILEFINDBUF3, achName) + static_cast<ULONG>(e.shownName.size()) + 1;
  return (size + 3) & ~3u;
}

void fillEntry(const HostEntry& e, FILEFINDBUF3* buf) {
  std::memset(buf, 0, offsetof(FILEFINDBUF3, achName));
  setFileStamp(e.modified, &buf->fdateLastWrite, &buf->ftimeLastWrite);
  buf->fdateCreation = buf->fdateLastAccess = buf->fdateLastWrite;
  buf->ftimeCreation = buf->ftimeLastAccess = buf->ftimeLastWrite;
  buf->cbFile = e.size;
  buf->cbFileAlloc = (e.size + 511) & ~511u;
  buf->attrFile = e.attributes;
  size_t n = e.shownName.size() > 255 ? 255 : e.shownName.size();
  buf->cchName = static_cast<UCHAR>(n);
  std::memcpy(buf->achName, e.shownName.data(), n);
  buf->achName[n] = '\0';
}

/// Fills the buffer with as many of the wanted matches as fit, chained by their
/// oNextEntryOffset fields.
APIRET deliver(SearchSlot* slot, PVOID pfindbuf, ULONG cbBuf, PULONG pcFileNames) {
  ULONG wanted = *pcFileNames == 0 ? 1 : *pcFileNames;
  ULONG count = 0;
  ULONG used = 0;
  FILEFINDBUF3* previous = nullptr;
  ULONG previousAt = 0;
  HostSearch& search = slot->search;
  HostEntry e;
  bool more = false;
  while (count < wanted && (more = peekHostMatch(&search, &e))) {
    if (used + entrySize(e) > cbBuf) break;
    auto* buf = reinterpret_cast<FILEFINDBUF3*>(static_cast<char*>(pfindbuf) + used);
    fillEntry(e, buf);
    if (previous != nullptr) previous->oNextEntryOffset = used - previousAt;
    previous = buf;
    previousAt = used;
    used += entrySize(e);
    nextHostMatch(&search, &e);
    ++count;
  }
  *pcFileNames = count;
  if (count > 0) return NO_ERROR;
  return more ? ERROR_BUFFER_OVERFLOW : ERROR_NO_MORE_FILES;
}

}  // namespace

APIRET DosFindFirst(PCSZ pszFileSpec, PHDIR phdir, ULONG flAttribute, PVOID pfindbuf, ULONG cbBuf, PULONG pcFileNames,
                    ULONG ulInfoLevel) {
  if (ulInfoLevel != FIL_STANDARD) return ERROR_INVALID_LEVEL;
  if (*phdir != HDIR_CREATE && *phdir != HDIR_SYSTEM) return ERROR_INVALID_HANDLE;
  if (!takeHandle(phdir)) return ERROR_NO_MORE_SEARCH_HANDLES;
  SearchSlot* slot = slotOf(*phdir);
  auto allowed = static_cast<uint8_t>(flAttribute & 0x37);
  HostError error = startHostSearch(pszFileSpec, NameStyle::Long, allowed, kSelectingAttributes, &slot->search);
  APIRET rc = error == HostError::None ? deliver(slot, pfindbuf, cbBuf, pcFileNames) : os2ErrorOf(error);
  if (rc != NO_ERROR) {
    *pcFileNames = 0;
    slot->inUse = false;
  }
  return rc;
}

APIRET DosFindNext(HDIR hDir, PVOID pfindbuf, ULONG cbfindbuf, PULONG pcFilenames) {
  SearchSlot* slot = slotOf(hDir);
  if (slot == nullptr) return ERROR_INVALID_HANDLE;
  return deliver(slot, pfindbuf, cbfindbuf, pcFilenames);
}

APIRET DosFindClose(HDIR hDir) {
  SearchSlot* slot = slotOf(hDir);
  if (slot == nullptr) return ERROR_INVALID_HANDLE;
  slot->inUse = false;
  slot->search = HostSearch{};
  return NO_ERROR;
}
