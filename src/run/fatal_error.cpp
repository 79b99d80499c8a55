#include "run/fatal_error.h"

#include "console/console.h"
#include "console/error_report.h"
#include "console/program_end.h"
#include "platform/platform.h"
#include "platform/target.h"
#include "run/command_line.h"
#include "run/switch_table.h"
#include "text/path_parts.h"

void putUsageScreen() {
  consolePut("Usage: ");
  // The program's own path may be longer than a parameter text holds.
  PathText name = fileNamePart(paramPath(0));
  consolePut(makeText(name.chars, name.length));
  // Linux takes several inputs and "-" for standard input, in any order.
  consoleLine(kBehaviours.severalInputs ? " Text.Txt [Text.Txt ...] [-] [Packet.Pkt] [<Switches>]"
                                        : " Text.Txt [Packet.Pkt] [<Switches>]");
  consoleLine("Switches:");
  for (const SwitchRow& row : kSwitchTable) consoleLine(row.usage);
}

void fatalError(const ShortText& message) {
  // The message without the ": " some end with, for the line on standard error.
  ShortText reason = message;
  while (reason.length > 0 && (byteAt(reason, reason.length) == ' ' || byteAt(reason, reason.length) == ':')) {
    --reason.length;
  }
  fatalError(message, ShortText{}, reason);
}

void fatalError(const ShortText& message, const ShortText& name, const ShortText& cause) {
  fatalError(message, name.chars, name.length, cause);
}

void fatalError(const ShortText& message, const char* name, uint32_t nameLength, const ShortText& cause) {
  consoleStatus(kMarkDone);
  consolePut("Error: ");
  consoleLine(message);
  putUsageScreen();
  consoleFlush();
  reportFailure(name, nameLength, cause);
  endProgram(1);
}
