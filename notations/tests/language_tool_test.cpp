// Each writer's output as the language's own tool reads it: Python's
// interpreter, node and gcc evaluate every form of random texts, and the
// bytes they give must be the text's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "glyphmill/notations/encode.h"
#include "random_text.h"
#include "run_command.h"

namespace glyphmill::notations {
namespace {

constexpr int kTextsPerForm = 12;

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    out += kDigits[static_cast<unsigned char>(c) >> 4];
    out += kDigits[static_cast<unsigned char>(c) & 0xF];
  }
  return out;
}

using testing::RunCommand;

struct Case {
  EncodeOptions options;
  std::string text;
  std::string written;
};

std::vector<Case> Cases(NotationId id, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<Case> cases;
  for (const Unit unit : NotationUnits(id)) {
    for (const bool literals : {false, true}) {
      for (const std::size_t width : {std::size_t{0}, std::size_t{30}}) {
        EncodeOptions options;
        options.notation = id;
        options.unit = unit;
        options.literals = literals;
        options.width = width;
        if (!CheckEncodeOptions(options).empty()) continue;
        for (int i = 0; i < kTextsPerForm; ++i) {
          std::string text = testing::RandomText(random, unit, 40);
          std::string written = Encode(text, options);
          cases.push_back({options, std::move(text), std::move(written)});
        }
      }
    }
  }
  return cases;
}

std::filesystem::path Scratch(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() /
             ("glyphmill-notation-tools-" + name + "-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

// One hex line per case, as the tool printed it.
void ExpectLines(const std::vector<Case>& cases, const std::string& output) {
  std::size_t start = 0;
  for (const Case& c : cases) {
    const std::size_t end = output.find('\n', start);
    ASSERT_NE(end, std::string::npos) << "the tool stopped before: " << c.written;
    EXPECT_EQ(output.substr(start, end - start), Hex(c.text)) << c.written;
    start = end + 1;
  }
}

TEST(LanguageTool, PythonEvaluatesThePythonForms) {
  if (std::string(GLYPHMILL_PYTHON3).find("NOTFOUND") != std::string::npos) GTEST_SKIP();
  const std::vector<Case> cases = Cases(NotationId::kPython, 1);
  const auto dir = Scratch("python");
  std::ofstream script(dir / "forms.py", std::ios::binary);
  for (const Case& c : cases) {
    const bool text = *c.options.unit == Unit::kCodePoints;
    script << "print((" << c.written << ")" << (text ? ".encode('utf-8')" : "") << ".hex())\n";
  }
  script.close();
  ExpectLines(cases,
              RunCommand(std::string(GLYPHMILL_PYTHON3) + " " + (dir / "forms.py").string()));
  std::filesystem::remove_all(dir);
}

TEST(LanguageTool, NodeEvaluatesTheJavaScriptForms) {
  if (std::string(GLYPHMILL_NODE).find("NOTFOUND") != std::string::npos) GTEST_SKIP();
  const std::vector<Case> cases = Cases(NotationId::kJs, 2);
  const auto dir = Scratch("node");
  std::ofstream script(dir / "forms.js", std::ios::binary);
  for (const Case& c : cases) {
    script << "console.log(Buffer.from((" << c.written << "), 'utf8').toString('hex'));\n";
  }
  script.close();
  ExpectLines(cases, RunCommand(std::string(GLYPHMILL_NODE) + " " + (dir / "forms.js").string()));
  std::filesystem::remove_all(dir);
}

TEST(LanguageTool, GccCompilesAndRunsTheCForms) {
  if (std::string(GLYPHMILL_GCC).find("NOTFOUND") != std::string::npos) GTEST_SKIP();
  const std::vector<Case> cases = Cases(NotationId::kC, 3);
  const auto dir = Scratch("gcc");
  std::ofstream program(dir / "forms.c", std::ios::binary);
  program << "#include <stdio.h>\n"
             "static void show(const unsigned char* p, size_t n) {\n"
             "  for (size_t i = 0; i < n; ++i) printf(\"%02x\", p[i]);\n"
             "  printf(\"\\n\");\n}\n";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    if (cases[i].options.literals) {
      program << "static const char c" << i << "[] = " << cases[i].written << ";\n";
    } else {
      program << "static const unsigned char c" << i << "[] = " << cases[i].written << ";\n";
    }
  }
  program << "int main(void) {\n";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const char* less = cases[i].options.literals ? " - 1" : "";
    program << "  show((const unsigned char*)c" << i << ", sizeof c" << i << less << ");\n";
  }
  program << "  return 0;\n}\n";
  program.close();
  // -std=c11 reads trigraphs, which the writer must keep from forming.
  const std::string build = std::string(GLYPHMILL_GCC) + " -std=c11 -Wall -Werror -o " +
                            (dir / "forms").string() + " " + (dir / "forms.c").string() + " 2>&1";
  const std::string errors = RunCommand(build);
  ASSERT_TRUE(errors.empty()) << errors;
  ExpectLines(cases, RunCommand((dir / "forms").string()));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace glyphmill::notations
