#pragma once
// Reads the packets of one per-file run back and checks them against the
// packet layout, the run settings and the splitting rules.
#include <cstdint>
#include <map>
#include <string>

/// Where a reader that walks the messages of a packet finds its end: the first
/// message type 0 behind the header; the last two bytes when the walk fails.
uint32_t packetEndOf(const std::string& bytes);
/// True for bytes the packet writer takes as a packet to append to: a header of
/// packet type 2, a walk over messages that meets a terminator, and behind it
/// only zero bytes or what a stopped append of this program leaves.
bool takenAsPacket(const std::string& bytes);

/// Checks every packet a successful run wrote: the messages carry the text's
/// lines in order, split at the message limit, and the packets roll over at
/// the packet size; total is what the run returned. before: the files before.
void checkPostedPackets(const std::map<std::string, std::string>& before, const std::string& text, int32_t total);
/// Checks that a run that posted nothing left every file as it was; a packet
/// may only have lost what stood behind its end.
void checkNothingPosted(const std::map<std::string, std::string>& before);
