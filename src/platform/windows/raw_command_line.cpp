#include "platform/windows/raw_command_line.h"

#include <windows.h>

const char* rawCommandLine() { return GetCommandLineA(); }
