// Writer then reader gives the text back, for every notation, unit and form,
// whole and in pieces split anywhere.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "glyphmill/notations/decode.h"
#include "glyphmill/notations/encode.h"
#include "random_text.h"

namespace glyphmill::notations {
namespace {

std::vector<EncodeOptions> EveryForm() {
  std::vector<EncodeOptions> forms;
  for (const NotationId id : AllNotations()) {
    for (const Unit unit : NotationUnits(id)) {
      for (const bool literals : {false, true}) {
        for (const std::size_t width :
             {std::size_t{0}, std::size_t{1}, std::size_t{23}, std::size_t{80}}) {
          EncodeOptions options;
          options.notation = id;
          options.unit = unit;
          options.literals = literals;
          options.width = width;
          if (CheckEncodeOptions(options).empty()) forms.push_back(options);
        }
      }
    }
  }
  return forms;
}

std::string Name(const EncodeOptions& o) {
  return std::string(NotationName(o.notation)) + " " + std::string(UnitName(*o.unit)) +
         (o.literals ? " --literals" : "") + " --width " + std::to_string(o.width);
}

// chr$ maps every code below 9 to TAB, so its texts start at byte 9.
unsigned MinByte(NotationId id) { return id == NotationId::kChrDollar ? 9 : 0; }

TEST(RoundTrip, EveryFormGivesTheTextBack) {
  std::mt19937 random(20261222);
  const std::vector<EncodeOptions> forms = EveryForm();
  ASSERT_GT(forms.size(), 40u);
  for (const EncodeOptions& options : forms) {
    SCOPED_TRACE(Name(options));
    for (int i = 0; i < 150; ++i) {
      const std::string text =
          testing::RandomText(random, *options.unit, 60, MinByte(options.notation));
      const std::string written = Encode(text, options);
      std::string read;
      ASSERT_NO_THROW(read = Decode(written, options.notation)) << written;
      ASSERT_EQ(read, text) << written;
    }
  }
}

// Pieces split at random places, down to single bytes, give what the whole does.
TEST(RoundTrip, PiecesGiveWhatTheWholeGives) {
  std::mt19937 random(7);
  for (const EncodeOptions& options : EveryForm()) {
    SCOPED_TRACE(Name(options));
    for (int i = 0; i < 20; ++i) {
      const std::string text =
          testing::RandomText(random, *options.unit, 200, MinByte(options.notation));
      const std::string whole = Encode(text, options);
      std::uniform_int_distribution<std::size_t> cut(0, 7);

      Encoder encoder(options);
      std::string written;
      for (std::size_t at = 0; at < text.size();) {
        const std::size_t n = std::min(cut(random), text.size() - at);
        encoder.Feed(std::string_view(text).substr(at, n), written);
        at += n;
      }
      encoder.Finish(written);
      ASSERT_EQ(written, whole);

      Decoder decoder(options.notation);
      std::string read;
      for (std::size_t at = 0; at < whole.size();) {
        const std::size_t n = std::min(cut(random), whole.size() - at);
        decoder.Feed(std::string_view(whole).substr(at, n), read);
        at += n;
      }
      decoder.Finish(read);
      ASSERT_EQ(read, Decode(whole, options.notation)) << whole;
    }
  }
}

// Every line of a broken form stays within the width, but where one code or
// escape alone is wider.
TEST(RoundTrip, LinesKeepTheWidth) {
  std::mt19937 random(11);
  for (const EncodeOptions& options : EveryForm()) {
    if (options.width != 80) continue;
    SCOPED_TRACE(Name(options));
    const std::string written = Encode(
        testing::RandomText(random, *options.unit, 2000, MinByte(options.notation)), options);
    std::size_t start = 0;
    while (start < written.size()) {
      std::size_t end = written.find('\n', start);
      if (end == std::string::npos) end = written.size();
      EXPECT_LE(end - start, 80u) << written.substr(start, end - start);
      start = end + 1;
    }
  }
}

}  // namespace
}  // namespace glyphmill::notations
