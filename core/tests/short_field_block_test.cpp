// The decoder reads runs of short fields (one to three digits and ", ") 64
// bytes at a time. That path needs a short field read just before and 64
// bytes in one piece, so a decoder fed one byte at a time never takes it:
// both must agree bit for bit wherever a field stands in a block.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "block_masks.h"
#include "code_range.h"
#include "glyphmill/decode_codes.h"
#include "glyphmill/read_number.h"
#include "glyphmill/testing/decode_pieces.h"
#include "simd_level.h"

namespace glyphmill {
namespace {

using testing::DecodeBytewise;
using testing::DecodeInTwoPieces;

// Short fields of one, two and three digits, `bytes` long in all (at least 3).
std::string ShortFieldsOfLength(std::size_t bytes) {
  static constexpr std::string_view kCycle[] = {"5, ", "42, ", "255, "};
  std::string out;
  for (std::size_t i = 0; bytes - out.size() > 8; ++i) out += kCycle[i % 3];
  if (bytes - out.size() > 5) out += kCycle[0];
  out += kCycle[bytes - out.size() - 3];
  return out;
}

// `field` after a short field and `lead` more bytes of short fields, then
// enough short fields for blocks to run past it.
std::string InRun(std::string_view field, std::size_t lead) {
  std::string text = "CHR$(7, ";
  if (lead > 0) text += ShortFieldsOfLength(lead + 2);
  text += field;
  text += ", ";
  text += ShortFieldsOfLength(150);
  return text + "9)";
}

TEST(ShortFieldBlockTest, RunFillerHasTheAskedLength) {
  for (std::size_t bytes = 3; bytes < 80; ++bytes)
    EXPECT_EQ(ShortFieldsOfLength(bytes).size(), bytes);
}

TEST(ShortFieldBlockTest, EveryShortFieldAtEveryOffsetMatchesTheGeneralReader) {
  // All fields of 0 to 3 bytes over the bytes that the block's masks tell
  // apart (digits with a leading zero and past 255, comma, blank, a removed
  // character, anything else), and four-digit fields.
  const std::string alphabet = "019, Cx";
  std::vector<std::string> fields = {""};
  for (std::size_t begin = 0, length = 1; length <= 3; ++length) {
    const std::size_t end = fields.size();
    for (std::size_t i = begin; i < end; ++i) {
      for (const char c : alphabet) fields.push_back(fields[i] + c);
    }
    begin = end;
  }
  for (const char* four : {"1234", "0000", "9999", "0255", "12,3", "1 23"}) fields.push_back(four);

  for (const std::string& field : fields) {
    for (std::size_t lead = 0; lead < 70; ++lead) {
      const std::string text = InRun(field, lead);
      ASSERT_EQ(DecodeCodes(text), DecodeBytewise(text)) << '"' << field << "\" after " << lead;
    }
  }
}

TEST(ShortFieldBlockTest, EveryNumberOfOneToThreeDigitsGivesTheGeneralReadersCode) {
  std::vector<std::string> fields;
  for (unsigned value = 0; value < 1000; ++value) {
    const std::string digits = std::to_string(value);
    fields.push_back(digits);
    if (value < 100) fields.push_back("0" + digits);
    if (value < 10) fields.push_back("00" + digits);
  }
  for (std::size_t lead = 0; lead < 64; lead += 7) {
    std::string text = "CHR$(7, " + (lead > 0 ? ShortFieldsOfLength(lead + 2) : std::string());
    const std::size_t first = DecodeCodes(text).size() - 1;  // without the field cut off at the end
    for (const std::string& f : fields) text += f + ", ";
    text += "7)";
    const std::string decoded = DecodeCodes(text);
    ASSERT_EQ(decoded.size(), first + fields.size() + 1);
    for (std::size_t i = 0; i < fields.size(); ++i) {
      ASSERT_EQ(static_cast<unsigned char>(decoded[first + i]), CodeOfValue(ReadNumber(fields[i])))
          << fields[i] << " after " << lead;
    }
  }
}

TEST(ShortFieldBlockTest, EverySplitOfALongRunGivesTheWholeResult) {
  // Odd fields inside the run make blocks stop and start again; a block that
  // read past the end of its piece would decode bytes of the next one twice.
  const std::string text = "CHR$(" + ShortFieldsOfLength(100) + "97.5, " + ShortFieldsOfLength(90) +
                           "1234, , " + ShortFieldsOfLength(70) + "9C7, " +
                           ShortFieldsOfLength(80) + "65)";
  const std::string whole = DecodeBytewise(text);
  ASSERT_EQ(DecodeCodes(text), whole);
  for (std::size_t split = 0; split <= text.size(); ++split) {
    ASSERT_EQ(DecodeInTwoPieces(text, split), whole) << "split at " << split;
  }
}

// The masks of a block by their definition, a byte at a time.
detail::BlockMasks ClassifyBytewise(const unsigned char* p) {
  detail::BlockMasks masks;
  for (std::size_t i = 0; i < detail::kBlockSize; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (p[i] >= '0' && p[i] <= '9') masks.digits |= bit;
    if (p[i] == ',') masks.commas |= bit;
    if (p[i] == ' ') masks.blanks |= bit;
  }
  return masks;
}

TEST(BlockMasksTest, EveryByteAtEveryPositionIsClassifiedAlike) {
  std::mt19937 rng(5);
  unsigned char block[detail::kBlockSize];
  for (unsigned char& b : block) b = static_cast<unsigned char>(rng());
  for (std::size_t at = 0; at < detail::kBlockSize; ++at) {
    const unsigned char saved = block[at];
    for (unsigned value = 0; value < 256; ++value) {
      block[at] = static_cast<unsigned char>(value);
      const detail::BlockMasks masks = detail::ClassifyBlockPortable(block);
      const detail::BlockMasks expected = ClassifyBytewise(block);
      ASSERT_EQ(masks.digits, expected.digits) << at << " " << value;
      ASSERT_EQ(masks.commas, expected.commas) << at << " " << value;
      ASSERT_EQ(masks.blanks, expected.blanks) << at << " " << value;
#if GLYPHMILL_WASM_SIMD128
      const detail::BlockMasks vector = detail::ClassifyBlockSimd128(block);
      ASSERT_EQ(vector.digits, expected.digits) << at << " " << value;
      ASSERT_EQ(vector.commas, expected.commas) << at << " " << value;
      ASSERT_EQ(vector.blanks, expected.blanks) << at << " " << value;
#endif
    }
    block[at] = saved;
  }
}

TEST(BlockMasksTest, PortableMasksFollowTheBytes) {
  std::string block(detail::kBlockSize, 'x');
  block.replace(0, 8, "1, 23,  ");
  block[63] = '9';
  const auto masks =
      detail::ClassifyBlockPortable(reinterpret_cast<const unsigned char*>(block.data()));
  EXPECT_EQ(masks.digits, (std::uint64_t{1} << 63) | 0b11001);
  EXPECT_EQ(masks.commas, std::uint64_t{0b100010});
  EXPECT_EQ(masks.blanks, std::uint64_t{0b11000100});
}

}  // namespace
}  // namespace glyphmill
