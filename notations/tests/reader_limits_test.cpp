// Hostile shapes the readers refuse with a message and a place instead of
// running out of stack or memory: deep nesting, and one step longer than
// 1 MiB, refused alike whole, in pieces and by the automatic decoder.
#include <gtest/gtest.h>

#include <string>

#include "glyphmill/notations/decode.h"
#include "glyphmill/notations/detect.h"

namespace glyphmill::notations {
namespace {

struct NestRow {
  const char* name;
  NotationId id;
  std::string open;  // repeated, then "97", then `close` repeated
  std::string close;
  std::string call;  // with the opening bracket
  std::string closer;
};

TEST(ReaderLimits, DeepNestingIsRefusedWithThePlace) {
  const NestRow rows[] = {
      {"vb parentheses", NotationId::kVb, "(", ")", "Chr(", ")"},
      {"vb unary minus", NotationId::kVb, "-", "", "Chr(-", ")"},
      {"js parentheses", NotationId::kJs, "(", ")", "String.fromCharCode(", ")"},
      {"js complement", NotationId::kJs, "~~", "", "String.fromCharCode(", ")"},
      {"python power chain", NotationId::kPython, "1 ** ", "", "chr(", ")"},
      {"c parentheses", NotationId::kC, "(", ")", "{", "}"},
      {"csharp cast operand", NotationId::kCsharp, "(", ")", "\"\" + (char)", ""},
      {"powershell cast operand", NotationId::kPowershell, "(", ")", "\"\" + [char]", ""},
      {"sql parentheses", NotationId::kSql, "(", ")", "CHAR(", ")"},
      {"decimal parentheses", NotationId::kDecimal, "(", ")", "", ""},
  };
  for (const NestRow& row : rows) {
    for (const std::size_t depth : {std::size_t{100000}, std::size_t{1000000}}) {
      SCOPED_TRACE(std::string(row.name) + " x" + std::to_string(depth));
      std::string input = row.call;
      for (std::size_t i = 0; i < depth; ++i) input += row.open;
      input += "97";
      for (std::size_t i = 0; i < depth; ++i) input += row.close;
      input += row.closer;
      try {
        Decode(input, row.id);
        ADD_FAILURE() << "read";
      } catch (const DecodeError& error) {
        const std::string message = error.what();
        // Deep, or past the 1 MiB a step may span: a place near the start.
        EXPECT_TRUE(message.find("nested more than 200 levels") != std::string::npos ||
                    message.find("longer than 1 MiB") != std::string::npos)
            << message;
        EXPECT_LT(error.Offset(), row.call.size() + 200 * row.open.size() + 2) << message;
      }
      EXPECT_EQ(DetectNotation(input), std::nullopt);
    }
  }
}

TEST(ReaderLimits, NestingWithinTheLimitIsRead) {
  const std::string input = "Chr(" + std::string(150, '(') + "97" + std::string(150, ')') + ")";
  EXPECT_EQ(Decode(input, NotationId::kVb), "a");
}

// A call of 2 MB is refused the same way whole, in pieces and by auto, and
// auto names no reader that then fails.
TEST(ReaderLimits, OneStepLongerThanOneMibIsRefusedAlikeEverywhere) {
  std::string input = "Chr(1";
  while (input.size() < 2'000'000) input += "+1";
  input += ")";
  std::string whole_message;
  try {
    Decode(input, NotationId::kVb);
    ADD_FAILURE() << "read whole";
  } catch (const DecodeError& error) {
    EXPECT_EQ(error.Offset(), 0U);
    whole_message = error.what();
    EXPECT_NE(whole_message.find("longer than 1 MiB"), std::string::npos) << whole_message;
  }
  Decoder decoder(NotationId::kVb);
  std::string out;
  try {
    for (std::size_t at = 0; at < input.size(); at += 32768) {
      decoder.Feed(std::string_view(input).substr(at, 32768), out);
    }
    decoder.Finish(out);
    ADD_FAILURE() << "read in pieces";
  } catch (const DecodeError& error) {
    EXPECT_EQ(error.what(), whole_message);
  }
  EXPECT_EQ(DetectNotation(input), std::nullopt);
  AutoDecoder automatic;
  EXPECT_THROW(
      {
        automatic.Feed(input, out);
        automatic.Finish(out);
      },
      DecodeError);
  EXPECT_EQ(automatic.Notation(), std::nullopt);
}

// A call just under the limit reads, whole and by auto.
TEST(ReaderLimits, OneStepUnderOneMibIsRead) {
  std::string input = "Chr(1";
  while (input.size() < 400'000) input += "+0";
  input += ")";
  EXPECT_EQ(Decode(input, NotationId::kVb), "\x01");
  EXPECT_EQ(DetectNotation(input), NotationId::kBasic);
}

}  // namespace
}  // namespace glyphmill::notations
