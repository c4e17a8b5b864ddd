#include "glyphmill/encode_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <ostream>
#include <random>
#include <string>

#include "glyphmill/testing/escaped.h"

namespace glyphmill {
namespace {

struct EncodeCase {
  const char* name;
  std::string input;
  std::string expected;
};

void PrintTo(const EncodeCase& c, std::ostream* os) { *os << testing::Quoted(c.input); }

class EncodeTextTable : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTextTable, GivesTheNotation) {
  const EncodeCase& c = GetParam();
  EXPECT_EQ(EncodeText(c.input), c.expected);
  EXPECT_EQ(EncodedLength(c.input), c.expected.size());
}

INSTANTIATE_TEST_SUITE_P(
    Examples, EncodeTextTable,
    ::testing::Values(EncodeCase{"abc", "abc", "CHR$(97, 98, 99)"},
                      EncodeCase{"single_letter", "A", "CHR$(65)"},
                      EncodeCase{"line_break", "a\r\nb", "CHR$(97, 13, 10, 98)"},
                      EncodeCase{"hi", "Hi", "CHR$(72, 105)"}, EncodeCase{"tab", "\t", "CHR$(9)"},
                      EncodeCase{"e_acute_1252", "\xE9", "CHR$(233)"},
                      EncodeCase{"hiragana_a_932", "\x82\xA0", "CHR$(130, 160)"},
                      EncodeCase{"empty", "", ""},
                      EncodeCase{"one_two_three_digits", "\x09\x41\xFF", "CHR$(9, 65, 255)"},
                      EncodeCase{"byte_255_is_positive", "\xFF", "CHR$(255)"},
                      EncodeCase{"zero_byte", std::string(1, '\0'), "CHR$(0)"},
                      EncodeCase{"blanks_not_trimmed", " a ", "CHR$(32, 97, 32)"},
                      EncodeCase{"looks_like_notation", "CHR$(", "CHR$(67, 72, 82, 36, 40)"},
                      EncodeCase{"hundred", "d", "CHR$(100)"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(EncodeTextTest, EveryByteGivesItsDecimalCode) {
  for (unsigned code = 0; code < 256; ++code) {
    const std::string input(1, static_cast<char>(code));
    EXPECT_EQ(EncodeText(input), "CHR$(" + std::to_string(code) + ")");
  }
}

// Builds the notation the slow, obvious way, to check the table-driven writer.
std::string ReferenceEncode(const std::string& text) {
  if (text.empty()) return "";
  std::string out = "CHR$(";
  for (const char c : text) out += std::to_string(static_cast<unsigned char>(c)) + ", ";
  out.resize(out.size() - 2);
  return out + ")";
}

TEST(EncodeTextTest, RandomTextsMatchTheReferenceAndTheLengthRule) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 2000; ++round) {
    std::string text(rng() % 64, '\0');
    for (char& c : text) c = static_cast<char>(rng());
    const std::string notation = EncodeText(text);
    ASSERT_EQ(notation, ReferenceEncode(text));
    if (!text.empty()) {
      EXPECT_GE(notation.size(), 3 * text.size() + 4);
      EXPECT_LE(notation.size(), 5 * text.size() + 4);
    }
  }
}

TEST(TextEncoderTest, PiecesGiveTheWholeNotationAtEverySplit) {
  const std::string text = "A\xFF\t\x80 z0";
  for (std::size_t a = 0; a <= text.size(); ++a) {
    for (std::size_t b = a; b <= text.size(); ++b) {
      TextEncoder encoder;
      std::string out;
      encoder.Feed(std::string_view(text).substr(0, a), out);
      encoder.Feed(std::string_view(text).substr(a, b - a), out);
      encoder.Feed(std::string_view(text).substr(b), out);
      encoder.Finish(out);
      EXPECT_EQ(out, EncodeText(text)) << "split at " << a << ", " << b;
    }
  }
}

// Feeds `text` in pieces of random sizes into memory of exactly the promised
// room per piece (so the address sanitizer sees any write past it), filled
// with a marker that must survive past the end each call returns.
std::string EncodeIntoBuffers(const std::string& text, std::mt19937& rng, std::size_t max_piece) {
  constexpr char kMarker = '~';  // never in the notation
  TextEncoder encoder;
  std::string out;
  std::size_t at = 0;
  do {
    const std::size_t size = std::min<std::size_t>(rng() % (max_piece + 1), text.size() - at);
    const std::size_t room = TextEncoder::MaxOutput(size);
    const auto buffer = std::make_unique<char[]>(room);
    std::fill_n(buffer.get(), room, kMarker);
    char* end = encoder.Feed(std::string_view(text).substr(at, size), buffer.get());
    at += size;
    if (at == text.size()) end = encoder.Finish(end);
    const auto written = static_cast<std::size_t>(end - buffer.get());
    EXPECT_LE(written, room);
    EXPECT_EQ(std::count(buffer.get() + written, buffer.get() + room, kMarker), room - written)
        << "wrote past the end it returned";
    out.append(buffer.get(), written);
  } while (at < text.size());
  return out;
}

TEST(TextEncoderTest, FeedIntoMemoryGivesTheNotationAndStopsAtItsEnd) {
  std::mt19937 rng(99);
  // Every length over the first blocks of 16, with codes all of one digit
  // count (the vector writer's shortest and longest pairs) or mixed.
  for (const std::string& pattern : {std::string(1, '\0'), std::string("\xFF"),
                                     std::string("\x09\x64"), std::string("\x0A\xC8\x05")}) {
    for (std::size_t size = 1; size <= 70; ++size) {
      std::string text;
      while (text.size() < size) text += pattern;
      text.resize(size);
      ASSERT_EQ(EncodeIntoBuffers(text, rng, size), ReferenceEncode(text)) << testing::Quoted(text);
    }
  }
  for (int round = 0; round < 3000; ++round) {
    // Lengths around the writer's blocks; bytes mostly of one code length at
    // a time, so that runs of short and of long codes meet block ends too.
    std::string text(rng() % 300, '\0');
    const unsigned low =
        std::array<unsigned, 4>{0, 10, 100, 0}[static_cast<std::size_t>(round % 4)];
    const unsigned span =
        std::array<unsigned, 4>{10, 90, 156, 256}[static_cast<std::size_t>(round % 4)];
    for (char& c : text) c = static_cast<char>(low + rng() % span);
    const std::size_t max_piece = round % 3 == 0 ? text.size() : 1 + rng() % 70;
    ASSERT_EQ(EncodeIntoBuffers(text, rng, max_piece), ReferenceEncode(text))
        << testing::Quoted(text) << " in pieces of up to " << max_piece;
  }
}

TEST(TextEncoderTest, StringAndMemoryCallsMixOnOneEncoder) {
  const std::string text = "\x01\x63\xFFxyz";
  TextEncoder encoder;
  std::string out;
  encoder.Feed(std::string_view(text).substr(0, 2), out);
  char buffer[TextEncoder::MaxOutput(4)];
  char* end = encoder.Feed(std::string_view(text).substr(2), buffer);
  out.append(buffer, end);
  encoder.Finish(out);
  EXPECT_EQ(out, EncodeText(text));
  // Finished, the encoder starts a new text; nothing fed gives nothing.
  EXPECT_EQ(encoder.Finish(buffer), buffer);
  EXPECT_EQ(encoder.Feed("", buffer), buffer);
}

TEST(TextEncoderTest, NothingFedGivesNothing) {
  TextEncoder encoder;
  std::string out;
  encoder.Feed("", out);
  encoder.Finish(out);
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace glyphmill
