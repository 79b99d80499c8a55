#include "console/console.h"
#include "console/program_end.h"
#include "platform/platform.h"
#include "run/exit.h"
#include "run/switch_table.h"
#include "text/path_parts.h"

void fatalError(const ShortText& message) {
  consolePut("[\xFB] Error: ");
  consoleLine(message);
  consolePut("Usage: ");
  consolePut(fileNamePart(paramStr(0)));
  consoleLine(" Text.Txt [Packet.Pkt] [<Switches>]");
  consoleLine("Switches:");
  for (const SwitchRow& row : kSwitchTable) consoleLine(row.usage);
  consoleFlush();
  endProgram(1);
}
