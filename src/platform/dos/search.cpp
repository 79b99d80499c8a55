#include "platform/dos_standin/dos_services.h"
#include "platform/platform.h"
#include "platform/shared/c_path.h"

// Read-only, system, volume label and archive; DOS then leaves out hidden files and directories.
static constexpr uint16_t kSearchAttributes = 0x2D;

static FindData transferArea;

/// Points DOS at our transfer area; another part of the program may have moved it.
static void setTransferArea() {
  Registers r;
  r.ax = 0x1A00;
  r.dsDx = &transferArea;
  int21(r);
}

static ShortText nameOf(const FindData& entry) { return makeText(entry.name); }

bool findFirst(const ShortText& mask, ShortText* name) {
  CPath path = toCPath(mask);
  setTransferArea();
  Registers r;
  r.ax = 0x4E00;
  r.cx = kSearchAttributes;
  r.dsDx = path.chars;
  int21(r);
  if (r.carry) return false;
  *name = nameOf(transferArea);
  return true;
}

bool findNext(ShortText* name) {
  setTransferArea();
  Registers r;
  r.ax = 0x4F00;
  int21(r);
  if (r.carry) return false;
  *name = nameOf(transferArea);
  return true;
}
