#pragma once
#include "packet/file_run.h"
#include "packet/run_settings.h"

/// Fills the packet header but its date, headStrings, the opening kludge lines
/// and the SEEN-BY text from the settings; false when memory is short. They
/// are made once for settings that stay the same, as a run's do.
bool prepareHeaders(FileRun& run, const RunSettings& s);
/// Dates the packet header with the local date and time, once per file: when
/// the file starts its first new packet, so that the packets it rolls over to
/// carry the same date.
void dateHeader(FileRun& run);
/// Builds the next message's text in the MessageBuffer from the open input text.
void composeMessage(FileRun& run, const RunSettings& s);
/// Appends bytes to the message text, counting them in bufferFill and messageLength.
void appendToMessage(FileRun& run, const char* bytes, uint32_t count);
