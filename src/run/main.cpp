#include "platform/platform.h"
#include "run/driver.h"

int main(int argc, char** argv) {
  startPlatform(argc, argv);
  runProgram();
}
