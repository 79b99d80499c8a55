#include <sys/stat.h>

#include "platform/platform.h"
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

TEST(Os2CommandLine, SplitsTheJoinedHostWords) {
  struct Case {
    std::vector<std::string> words;
    std::vector<std::string> params;
  };
  const Case cases[] = {
      {{}, {}},
      {{"a.txt", "x.pkt"}, {"a.txt", "x.pkt"}},
      // A quote group keeps its blanks; the quotes go.
      {{"-S\"Hello", "world\""}, {"-SHello world"}},
      {{"-S\"Hello", "big", "world\"", "-Aecho"}, {"-SHello big world", "-Aecho"}},
      {{"a\"b", "c\"d"}, {"ab cd"}},
      // A group that never closes runs to the end of the line.
      {{"-S\"open", "end"}, {"-Sopen end"}},
      // A pair of quotes in front of a parameter is skipped.
      {{"\"\"", "a"}, {"a"}},
      {{"\"\"a"}, {"a"}},
      {{"-S\"\""}, {"-S"}},
      // Runs of codes 1 to 32 separate; empty host words add nothing.
      {{"a", "", "b"}, {"a", "b"}},
      {{"x\ty\x01z"}, {"x", "y", "z"}},
      {{"a", "\""}, {"a"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(paramsAfterStart(c.words), c.params) << ::testing::PrintToString(c.words);
    EXPECT_EQ(paramStr(paramCount() + 1).length, 0);
  }
}

TEST(Os2CommandLine, ParametersHoldAtMost255Characters) {
  std::vector<std::string> params = paramsAfterStart({std::string(300, 'a'), "b"});
  ASSERT_EQ(params.size(), 2u);
  EXPECT_EQ(params[0], std::string(255, 'a'));
  EXPECT_EQ(params[1], "b");
}

TEST(Os2CommandLine, ParametersPast255AreIgnored) {
  std::vector<std::string> words(300, "w");
  words[254] = "last";
  std::vector<std::string> params = paramsAfterStart(words);
  ASSERT_EQ(params.size(), 255u);
  EXPECT_EQ(params.back(), "last");
}

TEST(Os2CommandLine, ParameterZeroIsTheProgramInOs2Form) {
  paramsAfterStart({"x"});
  char host[4096];
  ssize_t n = readlink("/proc/self/exe", host, sizeof host - 1);
  ASSERT_GT(n, 0);
  std::string expected = "C:" + std::string(host, static_cast<size_t>(n));
  for (char& c : expected) c = c == '/' ? '\\' : c;
  EXPECT_EQ(textOf(paramStr(0)), expected);
}

}  // namespace
