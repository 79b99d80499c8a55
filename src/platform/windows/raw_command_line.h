#pragma once
// The command line the program was started with, as the system keeps it: its
// own file, so that a test build can link its own line instead.

/// The raw command line, the program's own word first.
const char* rawCommandLine();
