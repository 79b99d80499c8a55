// The command line of platform.h on each layer: the host's words joined into
// the target's raw command line, split by the target's rule, and
// parameter 0, the running program.
#include "contract.h"

namespace {

using Params = std::vector<std::string>;

Params paramsAfterStart(const std::vector<std::string>& words) {
  startPlatformWith(words);
  Params params;
  for (int i = 1; i <= paramCount(); ++i) params.push_back(str(paramStr(i)));
  return params;
}

struct SplitCase {
  std::vector<std::string> words;  ///< the host's words, joined with one blank
  PerLayer<Params> params;
};

void checkSplitting(const SplitCase& c) {
  EXPECT_EQ(paramsAfterStart(c.words), thisLayer(c.params)) << ::testing::PrintToString(c.words);
  EXPECT_EQ(paramStr(paramCount() + 1).length, 0);
}

TEST(CommandLine, SplitsTheRawLineByTheTargetsRule) {
  // OS/2 and Windows remove the quotes and keep a quoted group's blanks; to DOS
  // a quote is an ordinary character.
  const SplitCase cases[] = {
      {{}, {{}, {}, {}, {}}},
      {{"a.txt", "x.pkt"}, {{"a.txt", "x.pkt"}, {"a.txt", "x.pkt"}, {"a.txt", "x.pkt"}, {"a.txt", "x.pkt"}}},
      {{"-S\"Hello", "world\""},
       {{"-SHello world"}, {"-S\"Hello", "world\""}, {"-SHello world"}, {"-S\"Hello", "world\""}}},
      {{"-S\"Hello", "big", "world\"", "-Aecho"},
       {{"-SHello big world", "-Aecho"},
        {"-S\"Hello", "big", "world\"", "-Aecho"},
        {"-SHello big world", "-Aecho"},
        {"-S\"Hello", "big", "world\"", "-Aecho"}}},
      {{"a\"b", "c\"d"}, {{"ab cd"}, {"a\"b", "c\"d"}, {"ab cd"}, {"a\"b", "c\"d"}}},
      // A group that never closes runs to the end of the line.
      {{"-S\"open", "end"}, {{"-Sopen end"}, {"-S\"open", "end"}, {"-Sopen end"}, {"-S\"open", "end"}}},
      // OS/2 and Windows skip a pair of quotes in front of a parameter.
      {{"\"\"", "a"}, {{"a"}, {"\"\"", "a"}, {"a"}, {"\"\"", "a"}}},
      {{"\"\"a"}, {{"a"}, {"\"\"a"}, {"a"}, {"\"\"a"}}},
      {{"-S\"\""}, {{"-S"}, {"-S\"\""}, {"-S"}, {"-S\"\""}}},
      {{"a", "\""}, {{"a"}, {"a", "\""}, {"a"}, {"a", "\""}}},
      // Runs of codes 1 to 32 separate; empty host words add nothing. POSIX
      // takes each word as the shell handed it over, an empty one and blanks included.
      {{"a", "", "b"}, {{"a", "b"}, {"a", "b"}, {"a", "b"}, {"a", "", "b"}}},
      {{"x\ty\x01z"}, {{"x", "y", "z"}, {"x", "y", "z"}, {"x", "y", "z"}, {"x\ty\x01z"}}},
      {{"Weekly report", "-S Two words"},
       {{"Weekly", "report", "-S", "Two", "words"},
        {"Weekly", "report", "-S", "Two", "words"},
        {"Weekly", "report", "-S", "Two", "words"},
        {"Weekly report", "-S Two words"}}},
  };
  for (const SplitCase& c : cases) checkSplitting(c);
}

TEST(CommandLine, LengthLimits) {
  // OS/2, Windows and POSIX keep 255 parameters of up to 255 characters; the DOS
  // command tail holds 127 characters in all.
  std::vector<std::string> manyWords(300, "w");
  manyWords[254] = "last";
  Params first255(manyWords.begin(), manyWords.begin() + 255);
  const SplitCase cases[] = {
      {{std::string(100, 'a'), std::string(100, 'b'), "c"},
       {{std::string(100, 'a'), std::string(100, 'b'), "c"},
        {std::string(100, 'a'), std::string(26, 'b')},
        {std::string(100, 'a'), std::string(100, 'b'), "c"},
        {std::string(100, 'a'), std::string(100, 'b'), "c"}}},
      {{std::string(300, 'a'), "b"},
       {{std::string(255, 'a'), "b"},
        {std::string(127, 'a')},
        {std::string(255, 'a'), "b"},
        {std::string(255, 'a'), "b"}}},
      {manyWords, {first255, Params(64, "w"), first255, first255}},
  };
  for (const SplitCase& c : cases) checkSplitting(c);
}

TEST(CommandLine, ParameterZeroIsTheRunningProgramInTheTargetsForm) {
  paramsAfterStart({"x"});
  std::string path = str(paramStr(0));
  std::string host = runningProgramPath();
  ASSERT_FALSE(host.empty());
  expectTargetForm(path, host);
  // The layer opens what it showed: the same host file as the running program.
  FileHandle file;
  ASSERT_EQ(openTextFile(makeText(path.c_str()), &file), 0) << path;
  EXPECT_TRUE(opensRunningProgram(file)) << path;
  EXPECT_EQ(closeFile(file), 0);
}

}  // namespace
