// Constant arithmetic inside code calls as the languages themselves compute
// it: random expressions are evaluated by python3 and node, and whatever the
// reader reads must be the code the language gives. The reader may refuse
// what it cannot read exactly (a float, a huge value); it may never read a
// different code.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "glyphmill/notations/decode.h"
#include "run_command.h"

namespace glyphmill::notations {
namespace {

using testing::RunCommand;

// The code point of a UTF-8 text of one character, or -1.
long OneCodePoint(const std::string& text) {
  if (text.empty()) return -1;
  const auto b = static_cast<unsigned char>(text[0]);
  const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  if (text.size() != length) return -1;
  long cp = length == 1 ? b : length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
  for (std::size_t i = 1; i < length; ++i) cp = (cp << 6) | (text[i] & 0x3F);
  return cp;
}

struct Grammar {
  std::vector<std::string> binary;
  std::vector<std::string> unary;
  std::string power;  // the power operator, whose base is always parenthesised
};

std::string RandomExpression(std::mt19937& random, const Grammar& grammar, int depth) {
  if (depth == 0 || random() % 4 == 0) {
    const unsigned kinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 150, 255, 300, 1000};
    return std::to_string(kinds[random() % std::size(kinds)] +
                          (random() % 3 == 0 ? random() % 99 : 0U));
  }
  switch (random() % 5) {
    case 0:
      return "(" + grammar.unary[random() % grammar.unary.size()] +
             RandomExpression(random, grammar, depth - 1) + ")";
    case 1:
      return "(" + RandomExpression(random, grammar, depth - 1) + ")";
    case 2: {
      // Powers of small bases, -1 and 0 among them.
      const int bases[] = {-2, -1, 0, 1, 2, 3};
      const int exponents[] = {0, 1, 2, 3, 5, 7};
      return "((" + std::to_string(bases[random() % 6]) + ")" + grammar.power +
             std::to_string(exponents[random() % 6]) + ")";
    }
    default:
      return RandomExpression(random, grammar, depth - 1) + " " +
             grammar.binary[random() % grammar.binary.size()] + " " +
             RandomExpression(random, grammar, depth - 1);
  }
}

struct Oracle {
  const char* tool;
  NotationId id;
  Grammar grammar;
  std::string call;  // around the expression
  // A program that reads one expression a line and prints the code the
  // language makes of it, or E.
  std::string program;
};

void CompareWithTheLanguage(const Oracle& oracle, unsigned seed) {
  if (std::string(oracle.tool).find("NOTFOUND") != std::string::npos) GTEST_SKIP();
  std::mt19937 random(seed);
  std::vector<std::string> expressions;
  expressions.reserve(1500);
  for (int i = 0; i < 1500; ++i) expressions.push_back(RandomExpression(random, oracle.grammar, 3));
  const auto dir = std::filesystem::temp_directory_path() /
                   ("glyphmill-arithmetic-" + std::to_string(seed) + "-" +
                    std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::create_directories(dir);
  {
    std::ofstream(dir / "program") << oracle.program;
    std::ofstream lines(dir / "lines");
    for (const std::string& e : expressions) lines << e << "\n";
  }
  const std::string output =
      RunCommand(std::string(oracle.tool) + " " + (dir / "program").string() + " < " +
                 (dir / "lines").string());
  std::filesystem::remove_all(dir);
  std::size_t start = 0;
  std::size_t read = 0;
  for (const std::string& e : expressions) {
    const std::size_t end = output.find('\n', start);
    ASSERT_NE(end, std::string::npos) << "the language stopped before " << e;
    const std::string language = output.substr(start, end - start);
    start = end + 1;
    std::string ours;
    try {
      ours = Decode(oracle.call + e + ")", oracle.id);
    } catch (const DecodeError&) {
      continue;  // a refusal is no wrong code
    }
    ++read;
    EXPECT_EQ(std::to_string(OneCodePoint(ours)), language) << e;
  }
  // Most expressions are plain integer arithmetic and must be read.
  EXPECT_GT(read, expressions.size() / 3);
}

TEST(ArithmeticOracle, PythonComputesWhatThePythonReaderReads) {
  CompareWithTheLanguage(
      {GLYPHMILL_PYTHON3,
       NotationId::kPython,
       {{"+", "-", "*", "//", "%", "&", "|", "^", "<<", ">>"}, {"-", "+", "~"}, "**"},
       "chr(",
       "import sys\n"
       "for line in sys.stdin:\n"
       "    try:\n"
       "        print(ord(chr(eval(line))))\n"
       "    except Exception:\n"
       "        print('E')\n"},
      1);
}

TEST(ArithmeticOracle, NodeComputesWhatTheJavaScriptReaderReads) {
  CompareWithTheLanguage(
      {GLYPHMILL_NODE,
       NotationId::kJs,
       {{"+", "-", "*", "%", "&", "|", "^", "<<", ">>", ">>>"}, {"-", "+", "~"}, "**"},
       "String.fromCharCode(",
       "const lines = require('fs').readFileSync(0, 'utf8').split('\\n');\n"
       "lines.pop();\n"
       "for (const line of lines) {\n"
       "  try { console.log(String.fromCharCode(eval(line)).charCodeAt(0)); }\n"
       "  catch (e) { console.log('E'); }\n"
       "}\n"},
      2);
}

// Rows worked out by hand: the powers that a shortcut once got wrong.
TEST(ArithmeticOracle, PowersOfMinusOneZeroAndOne) {
  const struct {
    NotationId id;
    std::string_view input;
    std::string_view expected;
  } rows[] = {
      {NotationId::kVb, "Chr(98 + (-1) ^ 3)", "a"},
      {NotationId::kVb, "Chr(98 + (-1) ^ 4)", "c"},
      {NotationId::kVb, "Chr(97 + 1 ^ -3)", "b"},
      {NotationId::kVb, "Chr(97 + 0 ^ 0)", "b"},
      {NotationId::kJs, "String.fromCharCode(98 + (-1) ** 3)", "a"},
      {NotationId::kPython, "chr(98 + (-1) ** 5)", "a"},
      {NotationId::kPython, "chr(97 + 0 ** 3)", "a"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(Decode(row.input, row.id), row.expected) << row.input;
  }
  // Python's ** with a negative exponent is a float, whatever the base.
  EXPECT_THROW(Decode("chr(97 + 1 ** -1)", NotationId::kPython), DecodeError);
}

}  // namespace
}  // namespace glyphmill::notations
