#pragma once
// Command-line parsing for glyphmill-cli: one subcommand word and options in
// the GNU manner (getopt_long), anywhere on the line.
//
// A command or an option is one row of a table in options.cpp, and --help is
// written from those rows. An option's row names the commands that accept it
// and the function that records its value (and may refuse it); a command's
// row needs a case in main's dispatch. Examples:
//   glyphmill-cli encode -oout.txt in.txt      output "out.txt", inputs {"in.txt"}
//   glyphmill-cli --out=out.txt decode         abbreviations of long names
//   glyphmill-cli encode -- -o                 after "--" every word is a file

#include <optional>
#include <string>
#include <vector>

namespace glyphmill::cli {

enum class Command { kEncode, kDecode, kScan, kMacros };
enum class Action { kRun, kHelp, kVersion };

struct Options {
  Action action = Action::kRun;
  Command command = Command::kEncode;
  std::vector<std::string> inputs;       // "-" is standard input; none means standard input
  std::optional<std::string> output;     // macros: the folder the modules are written into
  std::optional<std::string> code_page;  // none: the text side's bytes as they are
  bool quiet = false;                    // decode: no notes on what was passed over, nor
                                         // which notation auto found
  std::optional<std::string> notation;   // none: chr$; "auto" when decoding
  std::optional<std::string> unit;       // encode: what a code counts
  bool literals = false;                 // encode: string literals for printable runs
  std::optional<std::size_t> width;      // encode: line width
  bool json = false;                     // scan: one JSON object per line
  bool all = false;                      // scan: every expression, not only the notable ones
  std::size_t min_length = 0;            // scan: fewer characters of text are not printed
  bool recursive = false;                // scan: FILEs that are folders are walked
  bool follow = false;                   // scan -r: symbolic links to folders are walked too
  std::vector<std::string> includes;     // scan -r: only files whose names match one
  std::vector<std::string> excludes;     // scan -r: no file or folder whose name matches one
  std::optional<std::size_t> jobs;       // scan: files scanned at once; none: all cores with -r
};

struct ParseResult {
  std::optional<Options> options;
  std::string error;  // set when options is empty
};

// `args` are the words after the program name. A --help or --version stops
// the parse there with that action. Not reentrant: getopt_long keeps global
// state, reset on each call.
ParseResult ParseArguments(const std::vector<std::string>& args);

// The text --help prints.
std::string Usage();

// The commands and options as a shell's completion sees them, from the same
// table as --help and the parser, so that a new row is completed too.
struct CommandName {
  std::string name;
  std::string summary;  // the first line of its --help summary
};

// What a shell offers as an option's value.
enum class ValueKind {
  kNone,      // the option takes no value
  kText,      // a value, but nothing to offer (--width N)
  kFile,      // a file name (its value name is FILE or DIR)
  kNotation,  // --notation's names
  kUnit,      // --unit's names
  kCodePage,  // --codepage: the names iconv -l lists
};

struct OptionName {
  std::string long_name;  // "output"
  char short_name;        // 'o'; '\0' when there is none
  ValueKind value;
  std::vector<std::string> commands;  // the commands that take it, in table order
  std::string summary;                // --help's first line, cut at its first "; " or " ("
};

std::vector<CommandName> CommandNames();
std::vector<OptionName> OptionNames();

}  // namespace glyphmill::cli
