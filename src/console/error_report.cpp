#include "console/error_report.h"

#include <cstring>

#include "console/console.h"
#include "platform/platform.h"
#include "platform/target.h"

namespace {

// A report is gathered here and written in one piece, so that the lines of
// runs that share a log never interleave. Room for a path as long as Linux
// takes, each byte escaped.
char line[4 * 4096 + 1400];
uint32_t lineLength = 0;

void add(const char* bytes, uint32_t count) {
  uint32_t room = static_cast<uint32_t>(sizeof line) - 1 - lineLength;
  if (count > room) count = room;
  std::memcpy(line + lineLength, bytes, count);
  lineLength += count;
}

void add(const char* text) { add(text, static_cast<uint32_t>(std::strlen(text))); }

void writeReport(const char* name, uint32_t nameLength, const ShortText& reason) {
  if (!kBehaviours.loudFailures) return;
  // The console's lines go first: in a log that holds both, the failure
  // follows the file's own lines.
  consoleTryFlush();
  lineLength = 0;
  add("qlume: ");
  if (nameLength > 0) {
    consoleEscaped(name, nameLength, add);
    add(": ");
  }
  add(reason.chars, reason.length);
  add("\n");
  errorWriteBytes(line, lineLength);
}

}  // namespace

ShortText failureText(int code) {
  if (code == kShortRead) return makeText("read cut short");
  if (code == kShortWrite) return makeText("write cut short");
  if (code == kNotEnoughMemory) return makeText("not enough memory");
  ShortText text = systemErrorText(code);
  if (text.length > 0) return text;
  text = makeText("error ");
  appendDecimal(text, code);
  return text;
}

void reportFailure(const ShortText& name, int code) { writeReport(name.chars, name.length, failureText(code)); }

void reportFailure(const ShortText& name, const char* reason) {
  writeReport(name.chars, name.length, makeText(reason));
}

void reportFailure(const ShortText& name, const ShortText& reason) { writeReport(name.chars, name.length, reason); }

void reportFailure(const LongText& name, int code) { writeReport(name.chars, name.length, failureText(code)); }

void reportFailure(const LongText& name, const char* reason) { writeReport(name.chars, name.length, makeText(reason)); }

void reportFailure(const char* name, uint32_t nameLength, const ShortText& reason) {
  writeReport(name, nameLength, reason);
}
