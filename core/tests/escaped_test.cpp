// Test names are built from table rows through Escaped; a byte it let through
// would break the reports that carry the names.
#include "glyphmill/testing/escaped.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace glyphmill::testing {
namespace {

TEST(EscapedTest, LeavesOnlyPrintableAscii) {
  const std::pair<std::string, std::string> rows[] = {
      {"a\tb", "a\\tb"},
      {"\r\n", "\\r\\n"},
      {"caf\xE9", "caf\\xE9"},
      {std::string(1, '\0'), "\\x00"},
      {"a\\b", "a\\\\b"},
      {"\x1F \x7E\x7F", "\\x1F ~\\x7F"},
      {"\x0B\x0C\xA0", "\\x0B\\x0C\\xA0"},
  };
  for (const auto& [bytes, expected] : rows) {
    SCOPED_TRACE(expected);
    EXPECT_EQ(Escaped(bytes), expected);
  }
  EXPECT_EQ(Quoted("\t65"), "\"\\t65\"");
}

}  // namespace
}  // namespace glyphmill::testing
