#include "console/program_end.h"

#include "platform/platform.h"
#include "platform/target.h"

void endProgram(int code) {
  if (kTarget == Target::Dos && inOs2DosSession()) restoreWindowTitle();
  exitProcess(code);
}
