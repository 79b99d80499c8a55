#include "platform/dos_standin/dos_services.h"
#include "platform/platform.h"
#include "platform/shared/c_path.h"
#include "platform/target.h"

// The empty title gives the window its usual title back.
static const char emptyTitleText[1] = "";

/// Sets the title of a DOS window of OS/2 to text.
static void setTitleTo(const char* text) {
  Registers r;
  r.ax = 0x6400;
  r.bx = 0x0000;
  r.cx = 0x636C;
  r.dx = 0x0001;
  r.esDi = const_cast<char*>(text);
  int21(r);
}

bool inOs2DosSession() {
  // Decided once: the version does not change during a run.
  static const bool answer = [] {
    Registers r;
    r.ax = 0x3000;
    int21(r);
    return r.ax == 0x0014 || r.ax == 0x1E14;
  }();
  return answer;
}

void setWindowTitle() { setTitleTo(toCPath(makeText(kProgramName) + " " + kVersion + "b").chars); }

void restoreWindowTitle() { setTitleTo(emptyTitleText); }
