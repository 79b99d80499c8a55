#include "platform/standin_host/host_search.h"

#include <gtest/gtest.h>

namespace {

struct MatchCase {
  const char* pattern;
  const char* name;
  bool matches;
};

TEST(HostSearch, LongNameWildcards) {
  const MatchCase cases[] = {
      {"*.txt", "a.TXT", true},
      {"*.txt", "a.txt.bak", false},
      {"*.txt", "Long Name.txt", true},
      {"*", "anything.at.all", true},
      {"*.*", "noext", true},
      {"a*.t?t", "abc.tXt", true},
      {"a?", "a", false},
      {"?", "ab", false},
      {"file.*", "file", true},
      {"*.", "noext", true},
      {"*.", "a.txt", false},
      {"README", "readme", true},
      {"readme", "readme.txt", false},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(longNameMatches(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
  }
}

TEST(HostSearch, ShortNameWildcardsFillTheirField) {
  const MatchCase cases[] = {
      {"*.TXT", "A.TXT", true},     {"*.txt", "LONGNA~1.TXT", true}, {"*.TXT", "A.TX", false},
      {"*", "NOEXT", true},         {"*", "A.TXT", false},  // "*" leaves the extension blank
      {"*.*", "NOEXT", true},       {"*.*", "A.TXT", true},          {"A?.TXT", "A.TXT", true},
      {"A?.TXT", "AB.TXT", true},   {"A?.TXT", "ABC.TXT", false},    {"AB*XY.T", "ABCDEF.T", true},
      {"README.*", "README", true}, {"README", "README.TXT", false}, {"????????.???", "ABCDEFGH.ABC", true},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(shortNameMatches(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
  }
}

}  // namespace
