#pragma once
#include <cstdint>

#include "base/short_text.h"
#include "platform/platform.h"

/// An input text open for reading by lines, with its read buffer.
struct TextFile {
  FileHandle file;
  char* buffer = nullptr;
  uint32_t capacity = 0;
  uint32_t start = 0;  ///< next unread byte in buffer
  uint32_t end = 0;    ///< bytes of the text held in buffer (up to a Ctrl-Z)
  bool ended = false;  ///< nothing more to read: the file's end or a Ctrl-Z came
  bool piped = false;  ///< standard input: a short read is not its end
  /// Linux only: what the lines read since the caller last cleared it held.
  bool highBytes = false;  ///< a byte above 0x7F
  bool notUtf8 = false;    ///< bytes that are not well-formed UTF-8
  /// Linux: the text is declared in a single-byte charset, so a long line
  /// breaks at 255 bytes even where the bytes would read as UTF-8.
  bool byteBreaks = false;
};

/// The longest line a text gives; a longer one is broken into pieces.
inline constexpr uint32_t kMaxTextLine = 255;
/// What readTextLines may write beyond room: the last line and its CR, and up
/// to 63 bytes more, as it copies 64 bytes at a time.
inline constexpr uint32_t kTextLinesSlack = kMaxTextLine + 1 + 64;

/// Opens path for reading with the read buffer (allocated for the first text); a result code.
int openText(TextFile& text, const PathText& path);
/// Opens standard input as openText opens a file; a result code.
int openStandardText(TextFile& text);
/// True at the physical end of the file and when the next byte is Ctrl-Z.
bool textAtEnd(TextFile& text);
/// Copies lines, each followed by a CR, to dest for as long as fewer than room
/// bytes are copied and the text has not ended; returns the bytes copied. A line
/// is at most 255 bytes: CR, LF and CR LF each end a line, and a longer line
/// comes in pieces, each ending after the last blank among its first 255 bytes,
/// or after 255 bytes where there is none (on Linux, in UTF-8 text, before a
/// character that would be split there). A NUL reads as a blank; a Ctrl-Z ends
/// the text and is never passed. On Linux it notes highBytes and notUtf8. dest
/// must hold room + kTextLinesSlack bytes; what lies behind the bytes copied
/// there is left undefined.
uint32_t readTextLines(TextFile& text, char* dest, uint32_t room);
/// Closes the file; its read buffer is kept for the next text.
void closeText(TextFile& text);
