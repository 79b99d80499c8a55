// The DOS stand-in of the test build that runs as in a DOS window of OS/2: the
// version query answers 20.30, and every window title call shows on standard error.
#include "platform/dos_standin/int21_groups.h"

DosMachine dosMachine() { return DosMachine{0x1E14, true}; }
