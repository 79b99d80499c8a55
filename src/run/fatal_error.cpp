#include "console/console.h"
#include "platform/platform.h"
#include "platform/target.h"
#include "run/exit.h"
#include "text/path_parts.h"

static constexpr const char* kSwitchLines[] = {
    "Switches:",
    " -A[<areatag or 'netmail'>][,<packet directory>]",
    " -F[<'From' name>],<'From' MsgId>[,<'From' address>]",
    " -T[<'To' name>],<'To' address>[,<Packet destinaton>]",
    " -S[<Message subject>]",
    " -O[<Message origin>]",
    " -M[<Message size (kB)>][,<Packet size (kB)>]",
};

void fatalError(const ShortText& message) {
  consolePut("[\xFB] Error: ");
  consoleLine(message);
  consolePut("Usage: ");
  consolePut(fileNamePart(paramStr(0)));
  consoleLine(" Text.Txt [Packet.Pkt] [<Switches>]");
  for (const char* line : kSwitchLines) consoleLine(line);
  consoleFlush();
  if (kTarget == Target::Dos && inOs2DosSession()) restoreWindowTitle();
  exitProcess(1);
}
