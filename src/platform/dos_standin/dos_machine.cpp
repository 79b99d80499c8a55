// The machine the shipped DOS stand-in plays: plain DOS 7.10, which ignores the
// window title call. Its own library, so that a test build can link another.
#include "platform/dos_standin/int21_groups.h"

DosMachine dosMachine() { return DosMachine{0x0A07, false}; }
