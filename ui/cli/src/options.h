#pragma once
// Command-line parsing for glyphmill-cli.

#include <optional>
#include <string>
#include <vector>

namespace glyphmill::cli {

enum class Direction { kEncode, kDecode };
enum class Action { kConvert, kHelp, kVersion };

struct Options {
  Action action = Action::kConvert;
  Direction direction = Direction::kEncode;
  std::vector<std::string> inputs;  // "-" is standard input; none means standard input
  std::optional<std::string> output;
  std::optional<std::string> code_page;  // none: the text side's bytes as they are
};

struct ParseResult {
  std::optional<Options> options;
  std::string error;  // set when options is empty
};

ParseResult ParseArguments(const std::vector<std::string>& args);

extern const char* const kUsage;

}  // namespace glyphmill::cli
