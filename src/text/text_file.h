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
};

/// Opens path for reading and allocates the read buffer; a result code.
int openText(TextFile& text, const ShortText& path);
/// True at the physical end of the file and when the next byte is Ctrl-Z.
bool textAtEnd(TextFile& text);
/// Copies the next line (at most 255 bytes, without its CR) to dest and returns
/// its length; skips the rest of the line up to and including its CR and one LF
/// right behind it. A Ctrl-Z ends the text and is never passed.
uint32_t readTextLine(TextFile& text, char* dest);
/// Copies lines as readTextLine reads them, each followed by a CR, to dest for
/// as long as fewer than room bytes are copied and the text has not ended;
/// returns the bytes copied. dest must hold room + 255 bytes.
uint32_t readTextLines(TextFile& text, char* dest, uint32_t room);
/// Closes the file and releases the buffer.
void closeText(TextFile& text);
