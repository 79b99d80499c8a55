#include "console/console.h"
#include "console/program_end.h"
#include "platform/platform.h"
#include "run/exit.h"
#include "run/switch_table.h"
#include "text/path_parts.h"

void putUsageScreen() {
  consolePut("Usage: ");
  consolePut(fileNamePart(paramStr(0)));
  consoleLine(" Text.Txt [Packet.Pkt] [<Switches>]");
  consoleLine("Switches:");
  for (const SwitchRow& row : kSwitchTable) consoleLine(row.usage);
}

void fatalError(const ShortText& message) {
  consoleStatus(kMarkDone);
  consolePut("Error: ");
  consoleLine(message);
  putUsageScreen();
  consoleFlush();
  endProgram(1);
}
