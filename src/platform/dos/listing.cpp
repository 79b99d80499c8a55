#include "platform/dos_standin/dos_services.h"
#include "platform/platform.h"
#include "platform/shared/c_path.h"

// The search's attributes: read-only, system, volume label and archive.
static constexpr uint16_t kListAttributes = 0x2D;

// A transfer area of its own: DOS keeps a search's state there, so a listing
// and a search go on side by side.
static FindData listingArea;

/// Points DOS at the listing's transfer area, then makes the call.
static bool listCall(Registers& r, ShortText* name) {
  Registers setArea;
  setArea.ax = 0x1A00;
  setArea.dsDx = &listingArea;
  int21(setArea);
  int21(r);
  if (r.carry) return false;
  *name = makeText(listingArea.name);
  return true;
}

bool listFirst(const ShortText& folder, ShortText* name) {
  // "*.*": DOS's "*" alone would ask for names without an extension.
  CPath mask = toCPath(folder + "*.*");
  Registers r;
  r.ax = 0x4E00;
  r.cx = kListAttributes;
  r.dsDx = mask.chars;
  return listCall(r, name);
}

bool listNext(ShortText* name) {
  Registers r;
  r.ax = 0x4F00;
  return listCall(r, name);
}
