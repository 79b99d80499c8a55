#pragma once
#include <cstdint>

#include "base/long_text.h"
#include "base/short_text.h"

// Status marks, as the OEM code page (437) shows their bytes. The console
// writes them in the target's form: the byte itself, or on a Linux console
// that shows UTF-8 the character that code page 437 shows for it.
inline constexpr uint8_t kMarkDone = 0xFB;    ///< "√"
inline constexpr uint8_t kMarkFailed = '-';   ///< a file that was not posted, a report
inline constexpr uint8_t kMarkDot = 0xFA;     ///< "·", a spinner step
inline constexpr uint8_t kMarkSquare = 0xFE;  ///< "■", a spinner step
inline constexpr uint8_t kMarkBlock = 0xDB;   ///< "█", a spinner step
inline constexpr uint8_t kMarkShade = 0xB1;   ///< "▒", a spinner step
inline constexpr uint8_t kMarkHash = '#';     ///< a spinner step

/// Adds text to the console output held back for the next consoleFlush.
void consolePut(const ShortText& text);
void consolePut(const char* text);
/// Adds one mark in the target's form.
void consolePutMark(uint8_t mark);
/// Starts a status line: "[", the mark, "] ".
void consoleStatus(uint8_t mark);
/// Ends the line (CR LF; LF on Linux); it goes out with the next consoleFlush,
/// or earlier when the held-back output fills its buffer.
void consoleEndLine();
/// Adds a name (of a file, a folder, a packet): on Linux its control bytes and
/// backslashes escaped as ls shows them (\n, \033, \\), so that no name can
/// move the cursor or forge a line; elsewhere as it is.
void consolePutName(const ShortText& name);
void consolePutName(const LongText& name);
/// Hands bytes to put in pieces, with every control byte and backslash
/// replaced by its escape as consolePutName shows it.
void consoleEscaped(const char* bytes, uint32_t count, void (*put)(const char* bytes, uint32_t count));
/// Leaves the line put since the last line end open (the progress line), for
/// consoleFinishLine to finish. How it waits is chosen once per run: with a CR
/// behind it on the three OEM targets; on a Linux terminal as it stands; in a
/// Linux pipe or file held back whole, so that a log gets it once, finished.
void consoleLeaveOpen();
/// Ends the open line as it stands (its own mark kept) and leaves a report, its
/// mark, text and a name, open in its place: the file's result mark lands on it.
void consoleReport(uint8_t mark, const char* text, const ShortText& name);
void consoleReport(uint8_t mark, const char* text, const LongText& name);
/// Ends the file's result line: "[" and the mark over the open line's bracket
/// and mark (the Writing line, or a report in its place), or alone on a line
/// when none is open.
void consoleFinishLine(uint8_t mark);
/// The bytes that end a line on this target.
const char* consoleLineEnd();
/// Writes everything held back, at once; a failure ends the run.
void consoleFlush();
/// Writes everything held back, at once; returns the result code, so that the
/// caller can put things back in order before the run ends with it.
int consoleTryFlush();
/// Writes everything held back in one attempt and ignores a failure: for the
/// exit after a failed operation, when the console itself may be what failed.
/// On Linux an open line is ended first, so that the report stands on its own.
void consoleFlushUnchecked();
/// consolePut then consoleEndLine.
void consoleLine(const ShortText& text);
void consoleLine(const char* text);
