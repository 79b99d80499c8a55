#pragma once
// How the posting fuzz target reads its input: a control block, the body of a
// packet that stood under the packet name before the run, the texts of the
// settings, and the input text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// What stood under the packet name before the run.
enum class OldPacket { kNone = 0, kTerminated = 1, kAsGiven = 2, kBodyAlone = 3 };

/// One decoded fuzz input.
struct PostingInput {
  std::vector<uint8_t> control;  ///< the control block, missing bytes as 0
  std::string oldBody;           ///< bytes behind the old packet's header
  std::vector<std::string> fields;
  std::string text;

  /// Bit n of the mode flags.
  bool flag(int bit) const;
  uint16_t word(size_t at) const;
  OldPacket oldPacket() const;
};

/// Splits the fuzz input into its parts.
PostingInput decodePostingInput(const uint8_t* data, size_t size);
/// Fills the run settings as the command line parser leaves them, and the run's
/// clock and generator values, from the input.
void applyPostingSettings(const PostingInput& in);
/// Sets up the fuzz platform: the text, the old packet, disk, memory, reads.
void preparePostingPlatform(const PostingInput& in);
/// Where the input text lies; no packet name can name it.
extern const char* const kPostingInputPath;
