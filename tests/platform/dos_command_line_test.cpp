#include <sys/stat.h>

#include "platform/dos_standin/dos_services.h"
#include "platform/platform.h"
#include "platform/standin_host/host_names.h"
#include "temp_dir.h"

namespace {

std::string textOf(const ShortText& t) { return std::string(t.chars, t.length); }

std::vector<std::string> paramsAfterStart(const std::vector<std::string>& words) {
  HostArgs args(words);
  startPlatform(args.argc(), args.argv());
  std::vector<std::string> params;
  for (int i = 1; i <= paramCount(); ++i) params.push_back(textOf(paramStr(i)));
  return params;
}

TEST(DosCommandLine, SplitsTheTailAtBlanksAndControlCodes) {
  struct Case {
    std::vector<std::string> words;
    std::vector<std::string> params;
  };
  const Case cases[] = {
      {{}, {}},
      {{"a.txt", "x.pkt"}, {"a.txt", "x.pkt"}},
      // Double quotes are ordinary characters on DOS.
      {{"-S\"Hello", "world\""}, {"-S\"Hello", "world\""}},
      {{"-S\"\""}, {"-S\"\""}},
      {{"\"\"", "a"}, {"\"\"", "a"}},
      {{"a", "", "b"}, {"a", "b"}},
      {{"x\ty\x01z"}, {"x", "y", "z"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(paramsAfterStart(c.words), c.params) << ::testing::PrintToString(c.words);
    EXPECT_EQ(paramStr(paramCount() + 1).length, 0);
  }
}

TEST(DosCommandLine, TheTailHoldsAtMost127Characters) {
  std::vector<std::string> params = paramsAfterStart({std::string(100, 'a'), std::string(100, 'b'), "c"});
  EXPECT_EQ(params, (std::vector<std::string>{std::string(100, 'a'), std::string(26, 'b')}));
  EXPECT_EQ(programSegmentPrefix()[0x80], 127);

  paramsAfterStart({"ab", "c"});
  const uint8_t* prefix = programSegmentPrefix();
  EXPECT_EQ(prefix[0x80], 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(prefix) + 0x81, 5), "ab c\r");
}

TEST(DosCommandLine, ParameterZeroIsAShortNamePathBackToTheProgram) {
  paramsAfterStart({});
  std::string path = textOf(paramStr(0));
  ASSERT_EQ(path.substr(0, 3), "C:\\");
  size_t start = 3;
  while (start < path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    EXPECT_TRUE(isShortName(part) && part == upperName(part)) << part;
    start = end + 1;
  }
  // DOS opens what it showed: the same host file as the running program.
  Registers r;
  r.ax = 0x3D00;
  r.dsDx = path.data();
  int21(r);
  ASSERT_FALSE(r.carry) << path;
  uint16_t handle = r.ax;
  struct stat opened {};
  struct stat running {};
  fstat(handle, &opened);
  stat("/proc/self/exe", &running);
  EXPECT_EQ(opened.st_ino, running.st_ino);
  EXPECT_EQ(opened.st_dev, running.st_dev);
  r = Registers{};
  r.ax = 0x3E00;
  r.bx = handle;
  int21(r);
  EXPECT_FALSE(r.carry);
}

}  // namespace
