// INT 21h drive, directory, clock, version, memory, exit and window title functions.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dos_standin/int21_groups.h"
#include "platform/standin_host/host_system.h"

namespace {

// What DOS has free for a program below 640 KB, in 16-byte paragraphs.
constexpr uint32_t kConventionalFreeParagraphs = 0x8E00;
constexpr size_t kCurrentDirectorySize = 64;

void getDate(Registers& r) {
  HostLocalTime now = hostLocalTime();
  r.cx = static_cast<uint16_t>(now.year);
  r.dx = makeWord(static_cast<uint8_t>(now.month), static_cast<uint8_t>(now.day));
  r.ax = makeWord(highByte(r.ax), static_cast<uint8_t>(now.weekday));
}

void getTime(Registers& r) {
  HostLocalTime now = hostLocalTime();
  r.cx = makeWord(static_cast<uint8_t>(now.hour), static_cast<uint8_t>(now.minute));
  r.dx = makeWord(static_cast<uint8_t>(now.second), static_cast<uint8_t>(now.hundredths));
}

void getVersion(Registers& r) {
  r.ax = dosMachine().version;  // major in AL, minor in AH
  r.bx = 0xFF00;                // OEM number: MS-DOS
  r.cx = 0;
}

/// DL = drive (0 the current one, 1 A:); fills DS:SI (64 bytes) with the
/// directory, without drive and leading backslash.
void getCurrentDirectory(Registers& r) {
  if (lowByte(r.dx) > 26) return failCall(r, kDosInvalidDrive);
  std::string dir = targetFormOf(hostCurrentDirectory(), NameStyle::Short83).substr(3);
  // A real DOS path never outgrows the 64-byte buffer; a deep host directory can.
  if (dir.size() >= kCurrentDirectorySize) return failCall(r, kDosPathNotFound);
  std::memcpy(r.dsSi, dir.c_str(), dir.size() + 1);
  r.ax = 0x0100;
}

/// BX paragraphs; the stand-in lends no DOS memory, it only answers how much is
/// free: the call fails with BX = the largest block, as DOS does for BX = FFFFh.
void allocateMemory(Registers& r) {
  uint64_t paragraphs = hostAvailableMemory() / 16;
  r.bx = static_cast<uint16_t>(paragraphs < kConventionalFreeParagraphs ? paragraphs : kConventionalFreeParagraphs);
  failCall(r, kDosInsufficientMemory);
}

/// The window title call of a DOS window of OS/2: plain DOS ignores it.
void setTitle(Registers& r) {
  if (!dosMachine().showsTitleCalls || r.bx != 0 || r.cx != 0x636C || r.dx != 1) return;
  std::fprintf(stderr, "title: %s\n", static_cast<const char*>(r.esDi));
  std::fflush(stderr);
}

}  // namespace

bool systemFunction(Registers& r) {
  switch (highByte(r.ax)) {
    case 0x19:
      r.ax = makeWord(0x19, 2);
      return true;  // C:
    case 0x2A:
      getDate(r);
      return true;
    case 0x2C:
      getTime(r);
      return true;
    case 0x30:
      getVersion(r);
      return true;
    case 0x47:
      getCurrentDirectory(r);
      return true;
    case 0x48:
      allocateMemory(r);
      return true;
    case 0x4C:
      hostExit(lowByte(r.ax));
    case 0x64:
      setTitle(r);
      return true;
    default:
      return false;
  }
}
