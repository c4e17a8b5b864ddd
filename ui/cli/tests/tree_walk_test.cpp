// The walk's pure parts: GlobMatch and LooksBinary, by their headers' examples and
// the cases around them.
#include "tree_walk.h"

#include <gtest/gtest.h>

#include <string>

namespace glyphmill::cli {
namespace {

TEST(GlobMatch, Rows) {
  struct Row {
    const char* glob;
    const char* name;
    bool match;
  };
  // In "[]a]" a bracket right after the opening one is a member of the set, and "[ab", which has
  // no closing bracket, matches only as plain text. The last row makes the star try each position
  // without success.
  const Row rows[] = {
      {"*.js", "a.min.js", true},
      {"*.js", "a.json", false},
      {"[!.]*", ".git", false},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"*", "", true},
      {"", "", true},
      {"", "a", false},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
      {"[a-c]x", "bx", true},
      {"[a-c]x", "dx", false},
      {"[^a-c]x", "dx", true},
      {"[]a]", "]", true},
      {"[ab", "[ab", true},
      {"\\*", "*", true},
      {"\\*", "a", false},
      {"*.[ch]", "x.h", true},
      {"**", "anything", true},
      {"*a", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.glob) + " / " + row.name);
    EXPECT_EQ(GlobMatch(row.glob, row.name), row.match);
  }
}

TEST(LooksBinary, Rows) {
  // The length is given because a string built from the bare literal would end at the zero byte
  // and hold just "ab".
  EXPECT_TRUE(LooksBinary(std::string("ab\0c", 4)));
  // The literal is split so that the "a" is not read as another hex digit of \xFE.
  EXPECT_FALSE(
      LooksBinary(std::string("\xFF\xFE"
                              "a\0",
                              4)));
  EXPECT_FALSE(LooksBinary(std::string("\xFE\xFF\0a", 4)));
  EXPECT_FALSE(LooksBinary("caf\xC3\xA9"));
  EXPECT_FALSE(LooksBinary(""));
  // Only the first kBinaryLook bytes count.
  std::string late(kBinaryLook, 'a');
  // Lands at index kBinaryLook, the first byte outside the part examined.
  late += '\0';
  EXPECT_FALSE(LooksBinary(late));
}

}  // namespace
}  // namespace glyphmill::cli
