#pragma once
#include "base/short_text.h"
#include "console/io_failure.h"

/// The error line, the usage screen and exit code 1; never returns.
[[noreturn]] void fatalError(const ShortText& message);
