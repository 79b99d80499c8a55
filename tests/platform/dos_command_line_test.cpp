// What only the DOS stand-in shows of the command line: the tail in the
// program segment prefix.
#include "platform/dos_standin/dos_services.h"
#include "platform/platform.h"
#include "temp_dir.h"

namespace {

TEST(DosCommandLine, TheTailStandsInTheProgramSegmentPrefix) {
  HostArgs longLine({std::string(100, 'a'), std::string(100, 'b'), "c"});
  startPlatform(longLine.argc(), longLine.argv());
  EXPECT_EQ(programSegmentPrefix()[0x80], 127);

  HostArgs shortLine({"ab", "c"});
  startPlatform(shortLine.argc(), shortLine.argv());
  const uint8_t* prefix = programSegmentPrefix();
  EXPECT_EQ(prefix[0x80], 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(prefix) + 0x81, 5), "ab c\r");
}

}  // namespace
