#pragma once
#include <cstdint>

#include "base/short_text.h"
#include "packet/run_settings.h"

/// Counts the packets the run began writing; its low three bits pick the
/// progress mark of the next Writing line.
extern uint8_t spinnerCounter;

/// Where an input text comes from: the file at its path, or (Linux) standard
/// input, which inputPath then names for the reports.
enum class InputSource { File, StandardInput };

/// Posts one input text into packetDir + packetName and the packets it rolls
/// over to. Returns the bytes written over all its packets, 0 when nothing was
/// posted (and then no packet differs from before the call).
int32_t processFile(const PathText& inputPath, const PathText& packetName, const RunSettings& settings,
                    InputSource source = InputSource::File);
