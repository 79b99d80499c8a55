#include "platform/platform.h"

// The window title belongs to a DOS window of OS/2; a Linux program never runs there.

bool inOs2DosSession() { return false; }

void setWindowTitle() {}

void restoreWindowTitle() {}
