// INT 21h functions 1Ah (set the disk transfer area), 4Eh and 4Fh (find first
// and next). DOS keeps a search's state in the DTA; the stand-in keeps the
// listing itself in a slot and puts the slot's number and stamp in the DTA.
#include <cstring>

#include "platform/dos_standin/int21_groups.h"
#include "platform/standin_host/host_search.h"
#include "platform/standin_host/host_system.h"

namespace {

constexpr int kSlots = 8;
// DOS leaves an entry out when it has one of these that the search does not ask for.
constexpr uint8_t kSelectingAttributes = kAttrHidden | kAttrSystem | kAttrDirectory;

struct SearchSlot {
  uint32_t stamp = 0;  ///< 0 while free
  HostSearch search;
};

SearchSlot slots[kSlots];
uint32_t lastStamp = 0;
// DOS starts a program with its DTA inside the prefix; the stand-in wants one set by 1Ah first.
FindData* transferArea = nullptr;

/// The slot the DTA's reserved bytes name, or nullptr when it is gone.
SearchSlot* slotOf(const FindData& dta) {
  uint8_t index = dta.reserved[0];
  uint32_t stamp = 0;
  std::memcpy(&stamp, dta.reserved + 1, sizeof stamp);
  if (index >= kSlots || stamp == 0 || slots[index].stamp != stamp) return nullptr;
  return &slots[index];
}

/// Takes the slot whose search started longest ago.
uint8_t takeSlot() {
  uint8_t oldest = 0;
  for (uint8_t i = 1; i < kSlots; ++i) {
    if (slots[i].stamp < slots[oldest].stamp) oldest = i;
  }
  slots[oldest].stamp = ++lastStamp;
  return oldest;
}

/// Puts the next match into the DTA; false when none is left.
bool deliverNext(SearchSlot* slot, FindData* dta) {
  HostEntry e;
  if (!nextHostMatch(&slot->search, &e)) return false;
  dta->attribute = e.attributes;
  FatStamp stamp = hostFatStamp(e.modified);
  dta->date = stamp.date;
  dta->time = stamp.time;
  dta->size = e.size;
  std::memset(dta->name, 0, sizeof dta->name);
  std::memcpy(dta->name, e.shownName.data(), e.shownName.size() < 12 ? e.shownName.size() : 12);
  return true;
}

void searchFirst(Registers& r) {
  if (transferArea == nullptr) return failCall(r, kDosInvalidFunction);
  uint8_t index = takeSlot();
  SearchSlot* slot = &slots[index];
  auto allowed = static_cast<uint8_t>(r.cx & 0x37);
  HostError error = startHostSearch(static_cast<const char*>(r.dsDx), NameStyle::Short83, allowed, kSelectingAttributes,
                                    &slot->search);
  if (error != HostError::None) {
    slot->stamp = 0;
    finishCall(r, error);
    return;
  }
  std::memset(transferArea->reserved, 0, sizeof transferArea->reserved);
  transferArea->reserved[0] = index;
  std::memcpy(transferArea->reserved + 1, &slot->stamp, sizeof slot->stamp);
  deliverNext(slot, transferArea);
  r.ax = 0;
}

void searchNext(Registers& r) {
  if (transferArea == nullptr) return failCall(r, kDosInvalidFunction);
  SearchSlot* slot = slotOf(*transferArea);
  if (slot == nullptr || !deliverNext(slot, transferArea)) return failCall(r, kDosNoMoreFiles);
  r.ax = 0;
}

}  // namespace

bool searchFunction(Registers& r) {
  switch (highByte(r.ax)) {
    case 0x1A:
      transferArea = static_cast<FindData*>(r.dsDx);
      return true;
    case 0x4E:
      searchFirst(r);
      return true;
    case 0x4F:
      searchNext(r);
      return true;
    default:
      return false;
  }
}
