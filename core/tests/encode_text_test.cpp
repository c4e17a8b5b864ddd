#include "glyphmill/encode_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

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

// Feeds `text` in pieces of the given sizes (the last one cut to what is
// left) into memory of exactly the promised room per piece (so the address
// sanitizer sees any write past it), filled with a marker that must survive
// past the end each call returns.
std::string EncodeIntoBuffers(const std::string& text, const std::vector<std::size_t>& pieces) {
  constexpr char kMarker = '~';  // never in the notation
  TextEncoder encoder;
  std::string out;
  std::size_t at = 0;
  for (const std::size_t piece : pieces) {
    const std::size_t size = std::min(piece, text.size() - at);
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
    if (at == text.size()) break;
  }
  return out;
}

// The same in pieces of random sizes up to `max_piece`.
std::string EncodeIntoBuffers(const std::string& text, std::mt19937& rng, std::size_t max_piece) {
  std::vector<std::size_t> pieces;
  std::size_t total = 0;
  do {
    pieces.push_back(rng() % (max_piece + 1));
    total += pieces.back();
  } while (total < text.size());
  return EncodeIntoBuffers(text, pieces);
}

TEST(TextEncoderTest, FeedIntoMemoryGivesTheNotationAndStopsAtItsEnd) {
  std::mt19937 rng(99);
  // Every length over the first blocks of 16 and of 32, with codes all of one
  // digit count (the vector writers' shortest and longest groups) or mixed.
  for (const std::string& pattern : {std::string(1, '\0'), std::string("\xFF"),
                                     std::string("\x09\x64"), std::string("\x0A\xC8\x05")}) {
    for (std::size_t size = 1; size <= 140; ++size) {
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

// Texts of `blocks` blocks of 32 and a tail of 0 to 40 bytes, so that every
// tail the vector writers leave to the table writer is met.
std::vector<std::string> BlocksAndTails(const std::string& fill, std::size_t blocks) {
  std::vector<std::string> texts;
  for (std::size_t tail = 0; tail <= 40; ++tail) {
    std::string text;
    while (text.size() < 32 * blocks + tail) text += fill;
    text.resize(32 * blocks + tail);
    texts.push_back(text);
  }
  return texts;
}

TEST(EncodeTextTest, EveryByteAtEveryPlaceOfABlockBeforeEveryTail) {
  // Backgrounds of short, long and mixed codes, so that the byte under test
  // shares its group of four with codes of every length; the tail after the
  // blocks changes with the byte and its place.
  for (const std::string& fill :
       {std::string(1, '\0'), std::string("\xFF"), std::string("\x07\x2A\xD3\x63\x64\x09")}) {
    for (const std::size_t blocks : {std::size_t{1}, std::size_t{2}}) {
      const std::vector<std::string> backgrounds = BlocksAndTails(fill, blocks);
      for (std::size_t at = 0; at < 32; ++at) {
        for (unsigned code = 0; code < 256; ++code) {
          std::string text = backgrounds[(code + at) % backgrounds.size()];
          text[32 * (blocks - 1) + at] = static_cast<char>(code);
          ASSERT_EQ(EncodeText(text), ReferenceEncode(text))
              << "code " << code << " at " << at << " of " << testing::Quoted(text);
        }
      }
    }
  }
}

TEST(EncodeTextTest, EveryMixOfDigitCountsInAGroupOfFour) {
  // Each of the 81 mixes of one, two and three digits in four codes, in each
  // group of four of a block of 32, among random codes.
  std::mt19937 rng(7);
  constexpr std::array<unsigned char, 3> kByDigits = {5, 55, 205};
  for (unsigned mix = 0; mix < 81; ++mix) {
    for (std::size_t group = 0; group < 8; ++group) {
      std::string text(32 + 7 + rng() % 20, '\0');
      for (char& c : text) c = static_cast<char>(rng());
      for (unsigned code = 0, weight = 27; code < 4; ++code, weight /= 3) {
        text[4 * group + code] = static_cast<char>(kByDigits[mix / weight % 3]);
      }
      ASSERT_EQ(EncodeText(text), ReferenceEncode(text)) << testing::Quoted(text);
    }
  }
}

TEST(TextEncoderTest, FeedIntoMemoryCutAnywhereInTheBlocks) {
  // Two pieces, cut at every place of texts that span blocks of 32 and a
  // tail, each into exactly its room.
  std::mt19937 rng(5);
  for (const std::string& fill :
       {std::string(1, '\0'), std::string("\xFF"), std::string("\x0A\xC8\x05\x63")}) {
    for (const std::string& text : BlocksAndTails(fill, 3)) {
      for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        ASSERT_EQ(EncodeIntoBuffers(text, {cut, text.size() - cut}), ReferenceEncode(text))
            << testing::Quoted(text) << " cut at " << cut;
      }
    }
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
