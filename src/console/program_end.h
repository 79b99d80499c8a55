#pragma once

/// Gives a DOS window of OS/2 its usual title back and ends the process with
/// the exit code: every way out of a run goes through here.
[[noreturn]] void endProgram(int code);
