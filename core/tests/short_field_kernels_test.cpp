// Every vector reader of a block of short fields against the portable one,
// block by block: the same codes and the same length read, wherever the run
// ends in the block (odd bytes, a comma in the last byte, a blank without its
// comma, a fourth digit, an empty field) and whatever ends the field before.
#include "short_field_kernels.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include "block_masks.h"
#include "simd_level.h"

namespace glyphmill {
namespace {

using detail::kBlockSize;
using detail::SimdLevel;

constexpr SimdLevel kVectorLevels[] = {SimdLevel::kSse2, SimdLevel::kSsse3, SimdLevel::kAvx2};

// Three bytes that end a field and its delimiter, then a block of `body`
// (padded with short fields), then slack so that reading past is harmless.
struct Block {
  std::array<unsigned char, 3 + kBlockSize + 16> bytes{};
  const unsigned char* Start() const { return bytes.data() + 3; }
};

Block MakeBlock(std::string_view before, std::string_view body) {
  Block block;
  std::memcpy(block.bytes.data(), before.data(), 3);
  std::string filled(body.substr(0, kBlockSize));
  while (filled.size() < kBlockSize) filled += "17, ";
  std::memcpy(block.bytes.data() + 3, filled.data(), kBlockSize);
  return block;
}

// Fields of 0 to 4 digits and sometimes another byte, joined mostly by ", ".
std::string RandomRun(std::mt19937& rng) {
  static constexpr std::string_view kOdd = "x,  ,.\x80";
  std::string run;
  while (run.size() < kBlockSize) {
    const unsigned digits = rng() % 16 == 0 ? 4 : rng() % 4;
    for (unsigned i = 0; i < digits; ++i) run += static_cast<char>('0' + rng() % 10);
    if (rng() % 24 == 0) run += kOdd[rng() % kOdd.size()];
    run += ", ";
  }
  return run;
}

void ExpectSameAsPortable(SimdLevel level, const Block& block, const std::string& trace) {
  std::array<char, kBlockSize> expected{};
  std::array<char, kBlockSize> actual{};
  char* expected_end = expected.data();
  char* actual_end = actual.data();
  const std::size_t expected_used =
      detail::ReadShortFieldBlockPortable(block.Start(), expected_end);
  const std::size_t used = detail::ShortFieldBlockReaderFor(level)(block.Start(), actual_end);
  ASSERT_EQ(used, expected_used) << trace;
  ASSERT_EQ(std::string(actual.data(), actual_end), std::string(expected.data(), expected_end))
      << trace;
}

class ShortFieldKernelTest : public ::testing::TestWithParam<SimdLevel> {
 protected:
  void SetUp() override {
    if (GetParam() > detail::SupportedSimdLevel()) GTEST_SKIP() << "not on this processor";
  }
};

TEST_P(ShortFieldKernelTest, RandomRunsReadAsThePortableReaderReadsThem) {
  std::mt19937 rng(12);
  for (int round = 0; round < 20000; ++round) {
    const std::string before = round % 3 == 0 ? " , " : round % 3 == 1 ? "9, " : "1, ";
    const std::string run = RandomRun(rng);
    ExpectSameAsPortable(GetParam(), MakeBlock(before, run), before + "|" + run);
  }
}

TEST_P(ShortFieldKernelTest, RunsEndingAtTheBlocksEdgeReadAlike) {
  // The same fields shifted so that their commas, blanks and digits land on
  // every byte near both ends of the block and of its 16- and 32-byte parts.
  for (const std::string_view tail :
       {"255, ", "999, ", "000, ", ", ", "1234, ", "7,", "7 , ", "7"}) {
    for (std::size_t lead = 0; lead < kBlockSize; ++lead) {
      std::string body;
      while (body.size() + 3 <= lead) body += "8, ";
      body.append(lead - body.size(), '1');  // a field of up to two digits
      if (lead % 3 != 0) body += ", ";
      body += tail;
      const std::string trace = body;
      ExpectSameAsPortable(GetParam(), MakeBlock("5, ", body), trace);
      ExpectSameAsPortable(GetParam(), MakeBlock(" , ", ", " + body), ", " + trace);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, ShortFieldKernelTest, ::testing::ValuesIn(kVectorLevels),
                         [](const ::testing::TestParamInfo<SimdLevel>& level) {
                           return std::string(detail::SimdLevelName(level.param));
                         });

TEST(SimdLevelTest, ALevelAboveTheProcessorsFallsBackToTheBestBelow) {
  const SimdLevel before = detail::ActiveSimdLevel();
  EXPECT_EQ(detail::UseSimdLevel(SimdLevel::kPortable), SimdLevel::kPortable);
  EXPECT_EQ(detail::ActiveSimdLevel(), SimdLevel::kPortable);
  EXPECT_EQ(detail::UseSimdLevel(SimdLevel::kAvx2), detail::SupportedSimdLevel());
  detail::UseSimdLevel(before);
}

}  // namespace
}  // namespace glyphmill
