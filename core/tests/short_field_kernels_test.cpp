// Every kernel of the decoder's path for runs of short fields: against the
// portable kernel block by block, and in the decoder against the
// byte-at-a-time oracle, wherever a run stops relative to the blocks (odd
// bytes, a comma in a block's last byte, a blank without its comma, a fourth
// digit, an empty field) and whatever ends the field before.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <string_view>

#include "block_masks.h"
#include "glyphmill/decode_codes.h"
#include "glyphmill/testing/decode_pieces.h"
#include "kernels.h"
#include "simd_level.h"

namespace glyphmill {
namespace detail {
// Names the level in test names.
void PrintTo(SimdLevel level, std::ostream* os) { *os << SimdLevelName(level); }
}  // namespace detail
namespace {

using detail::kBlockSize;
using detail::SimdLevel;
using testing::DecodeBytewise;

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

// Two blocks, as Block is one.
struct TwoBlocks {
  std::array<unsigned char, 3 + 2 * kBlockSize + 16> bytes{};
  const unsigned char* Start() const { return bytes.data() + 3; }
};

// `blocks` blocks at `start` read by the kernels of `level` and by the
// portable ones, the counting ones counting the limited fields alike.
void ExpectSameAsPortable(SimdLevel level, const unsigned char* start, std::size_t blocks) {
  ASSERT_EQ(detail::KernelsFor(level).level, level);
  // Exactly one more byte than the blocks before `end`.
  const unsigned char* const end = start + blocks * kBlockSize + 1;
  for (const bool counting : {false, true}) {
    SCOPED_TRACE(counting ? "counting" : "reading");
    detail::RunState expected_state;
    expected_state.next = start;
    expected_state.run_end = start;
    detail::RunState state = expected_state;
    std::array<char, 2 * kBlockSize> expected{};
    std::array<char, 2 * kBlockSize> actual{};
    const detail::Kernels& portable = detail::KernelsFor(SimdLevel::kPortable);
    const detail::Kernels& kernels = detail::KernelsFor(level);
    const char* const expected_end =
        (counting ? portable.count_short_field_run : portable.read_short_field_run)(
            expected_state, end, expected.data(), expected.data() + expected.size());
    const char* const actual_end =
        (counting ? kernels.count_short_field_run : kernels.read_short_field_run)(
            state, end, actual.data(), actual.data() + actual.size());
    ASSERT_EQ(state.run_end, expected_state.run_end);
    ASSERT_EQ(state.stopped, expected_state.stopped);
    ASSERT_EQ(state.next, expected_state.next);
    ASSERT_EQ(state.limited, expected_state.limited);
    ASSERT_EQ(std::string_view(actual.data(), static_cast<std::size_t>(actual_end - actual.data())),
              std::string_view(expected.data(),
                               static_cast<std::size_t>(expected_end - expected.data())));
  }
}

void ExpectSameAsPortable(SimdLevel level, const Block& block) {
  ExpectSameAsPortable(level, block.Start(), 1);
}

class ShortFieldKernelTest : public ::testing::TestWithParam<SimdLevel> {
 protected:
  void SetUp() override {
    if (GetParam() > detail::SupportedSimdLevel()) GTEST_SKIP() << "not on this processor";
    saved_ = detail::UseSimdLevel(GetParam());
  }
  void TearDown() override { detail::UseSimdLevel(saved_); }

 private:
  SimdLevel saved_ = SimdLevel::kPortable;
};

TEST_P(ShortFieldKernelTest, BlocksGiveThePortableKernelsCodes) {
  std::mt19937 rng(12);
  for (int round = 0; round < 20000; ++round) {
    const std::string before = round % 3 == 0 ? " , " : round % 3 == 1 ? "9, " : "1, ";
    const std::string run = RandomRun(rng);
    std::string trace = before;
    trace += "|";
    trace += run;
    SCOPED_TRACE(trace);
    ExpectSameAsPortable(GetParam(), MakeBlock(before, run));
  }
}

TEST_P(ShortFieldKernelTest, EveryByteAtEveryPositionOfARunReadsAlike) {
  const std::string run = "7, 42, 255, 0, 19, 3, 100, 64, 88, 1, 12, 200, 5, 77, 9, 31, 6, ";
  for (std::size_t at = 0; at < kBlockSize; ++at) {
    for (unsigned value = 0; value < 256; ++value) {
      std::string changed = run;
      changed[at] = static_cast<char>(value);
      SCOPED_TRACE(changed);
      ExpectSameAsPortable(GetParam(), MakeBlock("1, ", changed));
    }
  }
}

TEST_P(ShortFieldKernelTest, RunsOfOneFieldLengthReadAlikeAtEveryPhase) {
  // From a comma every other byte (empty fields) to one every five, so that
  // 8 bytes hold from one comma to four, after every shorter lead.
  for (const std::string_view field : {"", "7", "0", "42", "09", "255", "256", "100", "999"}) {
    for (const std::string_view lead : {"", "1, ", "12, ", "123, ", ", ", "1, 12, "}) {
      std::string run(lead);
      while (run.size() < kBlockSize) (run += field) += ", ";
      SCOPED_TRACE(run);
      for (const std::string_view before : {"1, ", " , "}) {
        ExpectSameAsPortable(GetParam(), MakeBlock(before, run));
      }
    }
  }
}

TEST_P(ShortFieldKernelTest, FieldsAcrossTheBlockBoundaryReadAlike) {
  // A field that starts in the first block and ends in the second: its
  // length shows only with the first block's bytes.
  for (const std::string_view field : {"1234", "12345", "0000", "", "7", "255"}) {
    for (std::size_t lead = 50; lead < 2 * kBlockSize - 8; ++lead) {
      std::string run;
      while ((lead - run.size()) % 4 != 0) run += "1, ";
      while (run.size() < lead) run += "12, ";
      (run += field) += ", ";
      while (run.size() < 2 * kBlockSize) run += "17, ";
      SCOPED_TRACE(run);
      TwoBlocks blocks;
      std::memcpy(blocks.bytes.data(), "1, ", 3);
      std::memcpy(blocks.bytes.data() + 3, run.data(), 2 * kBlockSize);
      ExpectSameAsPortable(GetParam(), blocks.Start(), 2);
    }
  }
}

TEST_P(ShortFieldKernelTest, RunsStoppingAnywhereInTheFirstBlocksDecodeAsTheOracle) {
  // The run starts after "CHR$(7, "; the stop lands on every byte of the
  // first three blocks, and the run goes on after it.
  for (const std::string_view stop :
       {"255, ", "999, ", "000, ", ", ", "1234, ", "7,", "7 , ", "7,  ", "x"}) {
    for (std::size_t lead = 0; lead < 3 * kBlockSize; ++lead) {
      std::string text = "CHR$(7, ";
      while (lead - (text.size() - 8) >= 3) text += "8, ";
      const std::size_t short_by = lead - (text.size() - 8);  // 0, 1 or 2
      if (short_by > 0) text += std::string(short_by, '1') + ", ";
      text += stop;
      for (int i = 0; i < 60; ++i) text += "42, ";
      text += "9)";
      ASSERT_EQ(DecodeCodes(text), DecodeBytewise(text)) << text;
    }
  }
}

TEST_P(ShortFieldKernelTest, RandomRunsInRandomPiecesDecodeAsTheOracle) {
  std::mt19937 rng(13);
  for (int round = 0; round < 300; ++round) {
    std::string text = "CHR$(";
    for (int i = 0; i < 6; ++i) text += RandomRun(rng);
    const std::string expected = DecodeBytewise(text);
    ASSERT_EQ(DecodeCodes(text), expected) << text;
    const std::size_t split = rng() % (text.size() + 1);
    CodeDecoder decoder;
    std::string out;
    decoder.Feed(std::string_view(text).substr(0, split), out);
    decoder.Feed(std::string_view(text).substr(split), out);
    decoder.Finish(out);
    ASSERT_EQ(out, expected) << text << " split at " << split;
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, ShortFieldKernelTest, ::testing::ValuesIn(kVectorLevels),
                         [](const ::testing::TestParamInfo<SimdLevel>& level) {
                           return std::string(detail::SimdLevelName(level.param));
                         });

// Run once at each level that GLYPHMILL_SIMD asks for: the tests beside it
// then test that level's kernels, not the best ones under its name.
TEST(SimdLevelTest, TheLevelAskedForIsInForce) {
  const SimdLevel active = detail::ActiveSimdLevel();  // reads GLYPHMILL_SIMD, once
  const char* const asked = std::getenv("GLYPHMILL_SIMD");
  if (asked == nullptr) GTEST_SKIP() << "no level asked for";
  const SimdLevel levels[] = {SimdLevel::kPortable, SimdLevel::kSse2, SimdLevel::kSsse3,
                              SimdLevel::kAvx2};
  const auto named = std::find_if(std::begin(levels), std::end(levels), [&](SimdLevel level) {
    return std::string_view(asked) == detail::SimdLevelName(level);
  });
  ASSERT_NE(named, std::end(levels)) << asked;
  if (*named > detail::SupportedSimdLevel()) GTEST_SKIP() << asked << " is not on this processor";
  EXPECT_EQ(active, *named);
  EXPECT_EQ(detail::ActiveKernels().level, *named);
}

TEST(SimdLevelTest, ALevelAboveTheProcessorsFallsBackToTheBestBelow) {
  const SimdLevel before = detail::ActiveSimdLevel();
  EXPECT_EQ(detail::UseSimdLevel(SimdLevel::kPortable), SimdLevel::kPortable);
  EXPECT_EQ(detail::ActiveSimdLevel(), SimdLevel::kPortable);
  EXPECT_EQ(detail::UseSimdLevel(SimdLevel::kAvx2), detail::SupportedSimdLevel());
  detail::UseSimdLevel(before);
}

}  // namespace
}  // namespace glyphmill
