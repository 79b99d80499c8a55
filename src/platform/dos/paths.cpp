#include "platform/dos_standin/dos_services.h"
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

/// The current drive, 0 for A:.
static uint8_t currentDrive() {
  Registers r;
  r.ax = 0x1900;
  int21(r);
  return lowByte(r.ax);
}

/// The current directory of a drive (1 = A:), without drive and leading backslash.
static ShortText currentDirectory(uint8_t drive) {
  char buffer[64];
  Registers r;
  r.ax = 0x4700;
  r.dx = drive;
  r.dsSi = buffer;
  int21(r);
  if (r.carry) return ShortText{};
  return makeText(buffer);
}

static ShortText upperCaseLetters(ShortText text) {
  for (int i = 0; i < text.length; ++i) {
    if (text.chars[i] >= 'a' && text.chars[i] <= 'z') text.chars[i] = static_cast<char>(text.chars[i] - 0x20);
  }
  return text;
}

ShortText expandPath(const ShortText& path) {
  bool hasDrive = path.length >= 2 && path.chars[1] == ':';
  char letter = hasDrive ? path.chars[0] : static_cast<char>('A' + currentDrive());
  auto drive = static_cast<uint8_t>((letter | 0x20) - 'a' + 1);
  ShortText rest = hasDrive ? makeText(path.chars + 2, path.length - 2u) : path;
  if (rest.length == 0 || !isSeparator(rest.chars[0])) {
    ShortText current = currentDirectory(drive);
    rest = makeText("\\") + current + (current.length > 0 && rest.length > 0 ? "\\" : "") + rest;
  }
  ShortText full = charText(letter) + ':';
  appendComponents(rest, &full);
  return upperCaseLetters(full);
}
