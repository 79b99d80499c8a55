#include "platform/os2_standin/doscalls.h"
#include "platform/platform.h"

static bool isSeparator(char c) { return c == '\\' || c == '/'; }

/// Appends the components of rest (a path from the root) to full, which holds
/// the drive: "." is dropped, ".." takes the last component back off.
static void appendComponents(const ShortText& rest, ShortText* full) {
  int rootLength = full->length;
  int i = 0;
  while (i < rest.length) {
    while (i < rest.length && isSeparator(rest.chars[i])) ++i;
    int start = i;
    while (i < rest.length && !isSeparator(rest.chars[i])) ++i;
    ShortText part = makeText(rest.chars + start, static_cast<size_t>(i - start));
    if (part.length == 0 || part == ".") continue;
    if (part == "..") {
      while (full->length > rootLength && full->chars[full->length - 1] != '\\') --full->length;
      if (full->length > rootLength) --full->length;
      continue;
    }
    appendChar(*full, '\\');
    appendText(*full, part);
  }
  if (full->length == rootLength || (rest.length > 0 && isSeparator(rest.chars[rest.length - 1]))) {
    appendChar(*full, '\\');
  }
}

/// The current directory of a drive (1 = A:), without drive and leading backslash.
static ShortText currentDirectory(ULONG drive) {
  char buffer[CCHMAXPATH];
  ULONG size = sizeof buffer;
  if (DosQueryCurrentDir(drive, buffer, &size) != NO_ERROR) return ShortText{};
  return makeText(buffer);
}

ShortText expandPath(const ShortText& path) {
  bool hasDrive = path.length >= 2 && path.chars[1] == ':';
  ULONG drive = 0;
  ULONG drives = 0;
  char letter;
  if (hasDrive) {
    letter = path.chars[0];
    drive = static_cast<ULONG>((letter | 0x20) - 'a' + 1);
  } else {
    DosQueryCurrentDisk(&drive, &drives);
    letter = static_cast<char>('A' + drive - 1);
  }
  ShortText rest = hasDrive ? makeText(path.chars + 2, path.length - 2u) : path;
  if (rest.length == 0 || !isSeparator(rest.chars[0])) {
    ShortText current = currentDirectory(drive);
    rest = makeText("\\") + current + (current.length > 0 && rest.length > 0 ? "\\" : "") + rest;
  }
  ShortText full = charText(letter) + ':';
  appendComponents(rest, &full);
  return full;
}
