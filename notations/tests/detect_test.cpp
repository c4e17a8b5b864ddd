// The examples of DetectNotation's contract.
#include "glyphmill/notations/detect.h"

#include <gtest/gtest.h>

namespace glyphmill::notations {
namespace {

struct DetectRow {
  std::string_view input;
  std::optional<NotationId> expected;
};

TEST(Detect, NamesTheNotationThatReadsTheInput) {
  const DetectRow rows[] = {
      {"CHR$(72, 105)", NotationId::kChrDollar},
      {"CHR$(72,105)", NotationId::kBasic},
      {"CHR$(65) + CHR$(66)", NotationId::kBasic},
      {"CHR$(&H41)", NotationId::kBasic},
      {"chr$(72, 105)\n", NotationId::kBasic},
      {"Chr(72) & Chr(105)", NotationId::kVb},
      {"String.fromCharCode(72, 105)", NotationId::kJs},
      {"bytes([72, 105])", NotationId::kPython},
      {"{72, 105}", NotationId::kC},
      {"\"\" + [char]72 + [char]105", NotationId::kPowershell},
      {"CHR(72) || CHR(105)", NotationId::kSql},
      {"&#72;&#105;", NotationId::kHtml},
      {"72, 105", NotationId::kDecimal},
      {"48 69", NotationId::kHex},
      {"/etc/passwd", std::nullopt},
      {"plain words", std::nullopt},
      // What the default reads to the same codes passing over nothing: the
      // list without its ")", and the empty text (the encoding of no text).
      {"CHR$(72, 105", NotationId::kChrDollar},
      {"", NotationId::kChrDollar},
      {"CHR$(72, 105\n", std::nullopt},
      {"CHR$(", std::nullopt},
      {" ", std::nullopt},
  };
  for (const DetectRow& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(DetectNotation(row.input), row.expected);
  }
}

}  // namespace
}  // namespace glyphmill::notations
