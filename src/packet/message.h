#pragma once
#include "packet/file_run.h"
#include "packet/run_settings.h"

/// Fills the packet header, headStrings, the opening kludge lines and the
/// SEEN-BY text from the settings; false when memory is short.
bool prepareHeaders(FileRun& run, const RunSettings& s);
/// Builds the next message's text in the MessageBuffer from the open input text.
void composeMessage(FileRun& run, const RunSettings& s);
/// Appends bytes to the message text, counting them in bufferFill and messageLength.
void appendToMessage(FileRun& run, const char* bytes, uint32_t count);
