#include "console/console.h"
#include "platform/platform.h"
#include "platform/target.h"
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
  if (kTarget == Target::Dos && inOs2DosSession()) restoreWindowTitle();
  exitProcess(1);
}
