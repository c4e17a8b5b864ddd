// What a writer refuses, and where: text that is not UTF-8 for a notation
// that counts characters, placed by line and column however it is fed.
#include <gtest/gtest.h>

#include <string>

#include "expect_refusal.h"
#include "glyphmill/notations/encode.h"

namespace glyphmill::notations {
namespace {

TEST(EncodeRefusal, NotUtf8IsPlacedByLineAndColumnInAnyPieces) {
  const struct {
    const char* name;
    std::string text;
    TextPlace place;
    std::string_view says;
  } rows[] = {
      {"stray byte on line 2", "ab\r\n\xE2\x82\xAC\xFFz", {2, 2}, "cannot start a character"},
      {"sequence ends early", "x\n\n\xE2\x82z", {3, 2}, "end early"},
      {"overlong form", "\xE0\x80\xAF", {1, 2}, "no character"},
      {"byte that starts nothing", "\xC0\xAF", {1, 1}, "cannot start"},
      {"text ends inside a character", "a\nb\xF0\x9F", {2, 3}, "ends inside a character"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (std::size_t cut = 0; cut <= row.text.size(); ++cut) {
      EncodeOptions options;
      options.notation = NotationId::kJs;
      Encoder encoder(options);
      std::string out;
      EXPECT_TRUE(testing::Refuses(
          [&] {
            encoder.Feed(std::string_view(row.text).substr(0, cut), out);
            encoder.Feed(std::string_view(row.text).substr(cut), out);
            encoder.Finish(out);
          },
          row.place, row.says))
          << "cut at " << cut;
    }
  }
}

}  // namespace
}  // namespace glyphmill::notations
