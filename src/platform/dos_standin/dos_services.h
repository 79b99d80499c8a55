#pragma once
// The DOS services the DOS build needs — INT 21h, INT 2Fh, the BIOS data area,
// the program segment prefix and the environment block — provided by a
// stand-in over the Linux host. The DOS platform code calls these and nothing
// else of the system.
#include <cstdint>

/// The registers of a software interrupt call. The far pointers DS:DX, DS:SI
/// and ES:DI are host pointers in the stand-in.
struct Registers {
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;
  uint16_t si = 0;
  uint16_t di = 0;
  void* dsDx = nullptr;
  void* dsSi = nullptr;
  void* esDi = nullptr;
  bool carry = false;  ///< CF after the call: set on failure, with the error in AX
};

/// The high byte of a register (AH, BH, ...).
inline uint8_t highByte(uint16_t word) { return static_cast<uint8_t>(word >> 8); }
/// The low byte of a register (AL, BL, ...).
inline uint8_t lowByte(uint16_t word) { return static_cast<uint8_t>(word & 0xFF); }
/// A register from its high and low byte.
inline uint16_t makeWord(uint8_t high, uint8_t low) { return static_cast<uint16_t>(high << 8 | low); }

// DOS error numbers.
inline constexpr uint16_t kDosInvalidFunction = 0x01;
inline constexpr uint16_t kDosFileNotFound = 0x02;
inline constexpr uint16_t kDosPathNotFound = 0x03;
inline constexpr uint16_t kDosTooManyOpenFiles = 0x04;
inline constexpr uint16_t kDosAccessDenied = 0x05;
inline constexpr uint16_t kDosInvalidHandle = 0x06;
inline constexpr uint16_t kDosInsufficientMemory = 0x08;
inline constexpr uint16_t kDosInvalidAccess = 0x0C;
inline constexpr uint16_t kDosInvalidDrive = 0x0F;
inline constexpr uint16_t kDosNoMoreFiles = 0x12;
inline constexpr uint16_t kDosWriteFault = 0x1D;
inline constexpr uint16_t kDosGeneralFailure = 0x1F;
inline constexpr uint16_t kDosSharingViolation = 0x20;
inline constexpr uint16_t kDosLockViolation = 0x21;
inline constexpr uint16_t kDosFileExists = 0x50;

/// The disk transfer area as functions 4Eh and 4Fh fill it.
#pragma pack(push, 1)
struct FindData {
  uint8_t reserved[21];  ///< the search's own state
  uint8_t attribute;
  uint16_t time;
  uint16_t date;
  uint32_t size;
  char name[13];  ///< 8.3 name, NUL-terminated
};
#pragma pack(pop)
static_assert(sizeof(FindData) == 43, "the DTA of a search is 43 bytes");

/// INT 21h: the DOS function in AH.
void int21(Registers& r);
/// INT 2Fh: the multiplex function in AX (1680h releases the time slice).
void int2f(Registers& r);
/// INT 15h: the BIOS system services; AH = 86h waits CX:DX microseconds.
void int15(Registers& r);
/// The BIOS data area, and the words in it that hold the timer ticks since midnight.
inline constexpr uint16_t kBiosDataSegment = 0x0040;
inline constexpr uint16_t kTimerLow = 0x006C;
inline constexpr uint16_t kTimerHigh = 0x006E;
/// The word at segment:offset of the BIOS data area.
uint16_t peekWord(uint16_t segment, uint16_t offset);
/// The program segment prefix (256 bytes); the command tail's length is at 80h,
/// its characters from 81h.
const uint8_t* programSegmentPrefix();
/// The environment block: NUL-terminated strings, an empty one, then (DOS 3.0
/// and later) a word count and the program's path.
const char* environmentBlock();

/// Stand-in only: builds the prefix and the environment block from the host's
/// arguments, as DOS does when it loads a program; a write to a closed pipe
/// then fails (write fault) rather than ending the process.
void dosStandinStart(int argc, char** argv);
