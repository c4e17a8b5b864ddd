#include "options.h"

#include <getopt.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string_view>

namespace glyphmill::cli {
namespace {

constexpr const char* kProgram = "glyphmill-cli";

struct CommandSpec {
  const char* name;
  Command command;
  const char* summary;
};

constexpr CommandSpec kCommands[] = {
    {"encode", Command::kEncode, "turns text into code notation: \"abc\" gives CHR$(97, 98, 99)"},
    {"decode", Command::kDecode, "turns code notation back into text"},
    {"scan", Command::kScan,
     "prints text built from codes found in source files\n"
     "and what it says: FILE:LINE:COLUMN: NOTATION: \"text\";\n"
     "in Office documents, the VBA modules inside them"},
    {"macros", Command::kMacros,
     "prints the VBA modules of Office documents (.docm\n"
     ".xlsm .doc .xls vbaProject.bin ...), or writes them\n"
     "into the folder -o DIR as NAME.bas, .cls and .frm"},
};

using CommandSet = unsigned;
constexpr CommandSet Only(Command command) { return 1U << static_cast<unsigned>(command); }
constexpr CommandSet kEncodeAndDecode = Only(Command::kEncode) | Only(Command::kDecode);
constexpr CommandSet kEveryConversion = kEncodeAndDecode | Only(Command::kScan);
constexpr CommandSet kEveryCommand = ~0U;

struct OptionSpec {
  const char* long_name;
  char short_name;         // '\0' when there is none
  const char* value_name;  // as --help shows it ("FILE"); nullptr for an option without one
  const char* value_what;  // for the message when the value is missing ("a file name")
  CommandSet commands;     // where the option may be given
  // Records the option in `options`; returns false with `error` set for a
  // value it refuses. `value` is null for an option without one.
  bool (*apply)(Options& options, const char* value, std::string& error);
  const char* help;  // lines after the first are indented under it
};

constexpr OptionSpec kOptions[] = {
    {"output", 'o', "FILE", "a file name", kEveryConversion | Only(Command::kMacros),
     [](Options& options, const char* value, std::string& error) {
       if (*value == '\0') {
         error = "empty output file name";
         return false;
       }
       // "-" is standard output, as it is standard input among the FILEs.
       if (std::string_view(value) == "-") {
         options.output.reset();
       } else {
         options.output = value;
       }
       return true;
     },
     "write to FILE (\"-\": standard output); a regular\n"
     "file is replaced only once the whole result is\n"
     "written and synced to the disk; macros: the folder\n"
     "FILE to write one file per module into"},
    {"codepage", '\0', "NAME", "a code page name", kEncodeAndDecode,
     [](Options& options, const char* value, std::string&) {
       options.code_page = value;
       return true;
     },
     "the text side (encode input, decode output) is UTF-8\n"
     "text, turned into bytes of code page NAME before\n"
     "encoding and from them after decoding (Windows-1252,\n"
     "ISO-8859-15, ... as iconv names them); without it\n"
     "bytes pass as they are. Encode refuses text whose\n"
     "bytes hold one below 9, which no notation brings\n"
     "back: U+0000 to U+0008, and most text in UTF-16 or\n"
     "UTF-32 (their bytes hold 0 for every ASCII letter)"},
    {"notation", 'n', "NAME", "a notation name", kEncodeAndDecode,
     [](Options& options, const char* value, std::string&) {
       options.notation = value;
       return true;
     },
     "the notation to write or read (default chr$); decode\n"
     "also takes auto, which says on standard error which\n"
     "notation it found. See Notations below"},
    {"unit", '\0', "UNIT", "a unit (bytes, utf16, codepoints)", Only(Command::kEncode),
     [](Options& options, const char* value, std::string&) {
       options.unit = value;
       return true;
     },
     "what one code counts, where a notation has a choice:\n"
     "vb and csharp bytes or utf16, python bytes or\n"
     "codepoints; the first is the default"},
    {"literals", '\0', nullptr, nullptr, Only(Command::kEncode),
     [](Options& options, const char*, std::string&) {
       options.literals = true;
       return true;
     },
     "write runs of printable characters as the language's\n"
     "string literal, only the rest as codes"},
    {"width", '\0', "N", "a line width", Only(Command::kEncode),
     [](Options& options, const char* value, std::string& error) {
       char* end = nullptr;
       const unsigned long width = std::strtoul(value, &end, 10);
       if (*value < '1' || *value > '9' || *end != '\0' || width > 100000) {
         error = "--width takes a number from 1 to 100000, not '" + std::string(value) + "'";
         return false;
       }
       options.width = width;
       return true;
     },
     "break the output into source lines of about N\n"
     "characters that the language accepts"},
    {"quiet", 'q', nullptr, nullptr, Only(Command::kDecode),
     [](Options& options, const char*, std::string&) {
       options.quiet = true;
       return true;
     },
     "decode: say nothing on standard error about text\n"
     "that the lenient reading passed over or changed,\n"
     "nor which notation --notation auto found"},
    {"json", '\0', nullptr, nullptr, Only(Command::kScan),
     [](Options& options, const char*, std::string&) {
       options.json = true;
       return true;
     },
     "scan: one JSON object per expression: file, line,\n"
     "column, end, offset, end_offset, notation, text,\n"
     "hex, codes, cut; in a document also container,\n"
     "stream and module, and no offsets"},
    {"all", '\0', nullptr, nullptr, Only(Command::kScan),
     [](Options& options, const char*, std::string&) {
       options.all = true;
       return true;
     },
     "scan: also one code alone (&#39; Chr(34))"},
    {"min-length", '\0', "N", "a number of characters", Only(Command::kScan),
     [](Options& options, const char* value, std::string& error) {
       char* end = nullptr;
       const unsigned long length = std::strtoul(value, &end, 10);
       if (*value < '0' || *value > '9' || *end != '\0' || length > 1000000000) {
         error =
             "--min-length takes a number from 0 to 1000000000, not '" + std::string(value) + "'";
         return false;
       }
       options.min_length = length;
       return true;
     },
     "scan: only text of N characters or more"},
    {"recursive", 'r', nullptr, nullptr, Only(Command::kScan),
     [](Options& options, const char*, std::string&) {
       options.recursive = true;
       return true;
     },
     "scan: walk each FILE that is a folder (none: the\n"
     "current folder), its files in byte order of their\n"
     "names; binary files (a zero byte in the first 32 KiB,\n"
     "no UTF-16 mark) are passed over"},
    {"include", '\0', "GLOB", "a file name pattern", Only(Command::kScan),
     [](Options& options, const char* value, std::string&) {
       options.includes.emplace_back(value);
       return true;
     },
     "scan -r: only files whose name matches GLOB (* ? [a-z]);\n"
     "may be given more than once"},
    {"exclude", '\0', "GLOB", "a file name pattern", Only(Command::kScan),
     [](Options& options, const char* value, std::string&) {
       options.excludes.emplace_back(value);
       return true;
     },
     "scan -r: no file or folder whose name matches GLOB"},
    {"follow", '\0', nullptr, nullptr, Only(Command::kScan),
     [](Options& options, const char*, std::string&) {
       options.follow = true;
       return true;
     },
     "scan -r: walk symbolic links to folders too (a link\n"
     "back into its own path is named and passed over)"},
    {"jobs", 'j', "N", "a number of files", Only(Command::kScan),
     [](Options& options, const char* value, std::string& error) {
       char* end = nullptr;
       const unsigned long jobs = std::strtoul(value, &end, 10);
       if (*value < '1' || *value > '9' || *end != '\0' || jobs > 1024) {
         error = "--jobs takes a number from 1 to 1024, not '" + std::string(value) + "'";
         return false;
       }
       options.jobs = jobs;
       return true;
     },
     "scan: scan N files at once (default with -r: one per\n"
     "processor but the one that walks, else 1); the output\n"
     "keeps the files' order"},
    {"help", 'h', nullptr, nullptr, kEveryCommand,
     [](Options& options, const char*, std::string&) {
       options.action = Action::kHelp;
       return true;
     },
     "show this help and exit"},
    {"version", '\0', nullptr, nullptr, kEveryCommand,
     [](Options& options, const char*, std::string&) {
       options.action = Action::kVersion;
       return true;
     },
     "show the version and exit"},
};

constexpr std::size_t kOptionCount = std::size(kOptions);
// getopt_long reports a long option by this plus its row, a short one by its letter.
constexpr int kLongOptionBase = 256;

std::string ShortOptionString() {
  std::string letters = ":";  // a missing value is reported as ':', not '?'
  for (const OptionSpec& option : kOptions) {
    if (option.short_name == '\0') continue;
    letters += option.short_name;
    if (option.value_name) letters += ':';
  }
  return letters;
}

std::vector<option> LongOptionTable() {
  std::vector<option> table;
  for (std::size_t i = 0; i < kOptionCount; ++i) {
    const OptionSpec& spec = kOptions[i];
    table.push_back({spec.long_name, spec.value_name ? required_argument : no_argument, nullptr,
                     kLongOptionBase + static_cast<int>(i)});
  }
  table.push_back({nullptr, 0, nullptr, 0});
  return table;
}

// The row getopt_long's `code` stands for, or nullptr.
const OptionSpec* OptionOf(int code) {
  if (code >= kLongOptionBase && code < kLongOptionBase + static_cast<int>(kOptionCount))
    return &kOptions[code - kLongOptionBase];
  for (const OptionSpec& option : kOptions) {
    if (option.short_name != '\0' && option.short_name == code) return &option;
  }
  return nullptr;
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

std::string LongForm(const OptionSpec& option) { return std::string("--") + option.long_name; }

// An unknown or ambiguous "--word" or "--word=value".
std::string LongOptionError(std::string_view arg) {
  const std::string_view word = arg.substr(2, arg.find('=') - 2);
  std::string matches;
  int count = 0;
  for (const OptionSpec& option : kOptions) {
    if (std::string_view(option.long_name).substr(0, word.size()) != word) continue;
    matches += (count++ ? ", " : "") + LongForm(option);
  }
  if (count > 1) return "option " + Quoted(arg) + " is ambiguous (" + matches + ")";
  return "unknown option " + Quoted(arg);
}

std::string KnownCommands() {
  std::string names;
  for (std::size_t i = 0; i < std::size(kCommands); ++i) {
    if (i > 0) names += i + 1 == std::size(kCommands) ? " or " : ", ";
    names += kCommands[i].name;
  }
  return names;
}

const CommandSpec* CommandNamed(std::string_view name) {
  for (const CommandSpec& command : kCommands) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

ParseResult Failure(std::string message) { return {std::nullopt, std::move(message)}; }

// The first line of a help text without its parenthesised asides, up to its
// first "; ", without trailing punctuation:
//   "write to FILE (\"-\": standard output); a regular" -> "write to FILE"
//   "what one code counts, where a notation has a choice:" -> "... has a choice"
std::string Summary(std::string_view help) {
  const std::string_view line = help.substr(0, help.find('\n'));
  std::string summary;
  int depth = 0;
  for (const char c : line) {
    if (c == '(') {
      ++depth;
      if (depth == 1 && !summary.empty() && summary.back() == ' ') summary.pop_back();
    } else if (c == ')' && depth > 0) {
      --depth;
    } else if (depth == 0) {
      summary += c;
    }
  }
  summary = summary.substr(0, summary.find("; "));
  while (!summary.empty() &&
         std::string_view(",;:. ").find(summary.back()) != std::string_view::npos) {
    summary.pop_back();
  }
  return summary;
}

ValueKind ValueKindOf(const OptionSpec& option) {
  if (!option.value_name) return ValueKind::kNone;
  const std::string_view name = option.long_name;
  const std::string_view value = option.value_name;
  if (value == "FILE" || value == "DIR") return ValueKind::kFile;
  if (name == "notation") return ValueKind::kNotation;
  if (name == "unit") return ValueKind::kUnit;
  if (name == "codepage") return ValueKind::kCodePage;
  return ValueKind::kText;
}

}  // namespace

ParseResult ParseArguments(const std::vector<std::string>& args) {
  // getopt_long reorders the pointers (not the strings) so that the words
  // that are not options end up last, in their order.
  std::vector<std::string> words{kProgram};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  const std::string short_options = ShortOptionString();
  const std::vector<option> long_options = LongOptionTable();
  Options options;
  std::vector<const OptionSpec*> given;
  optind = 0;  // a full restart, including glibc's reordering state
  opterr = 0;  // the messages are ours
  for (;;) {
    const int code =
        getopt_long(argc, argv.data(), short_options.c_str(), long_options.data(), nullptr);
    if (code == -1) break;
    if (code == ':') {
      // optopt is the letter of a short option, or the code of a long one.
      const OptionSpec* option = OptionOf(optopt);
      const std::string name = optopt < kLongOptionBase
                                   ? std::string("-") + static_cast<char>(optopt)
                                   : LongForm(*option);
      return Failure("option " + Quoted(name) + " needs " + option->value_what);
    }
    if (code == '?') {
      if (const OptionSpec* option = OptionOf(optopt)) {
        return Failure("option " + Quoted(LongForm(*option)) + " takes no value");
      }
      if (optopt != 0) {
        return Failure("unknown option " + Quoted(std::string("-") + static_cast<char>(optopt)));
      }
      // An unknown or ambiguous long option: the word just read.
      return Failure(LongOptionError(argv[static_cast<std::size_t>(optind) - 1]));
    }
    const OptionSpec* option = OptionOf(code);
    std::string error;
    if (!option->apply(options, optarg, error)) return Failure(error);
    if (options.action != Action::kRun) return {options, {}};
    given.push_back(option);
  }

  if (optind >= argc) return Failure("missing command (" + KnownCommands() + ")");
  const auto first = static_cast<std::size_t>(optind);  // of the words that are no option
  const CommandSpec* command = CommandNamed(argv[first]);
  if (!command) {
    return Failure("unknown command " + Quoted(argv[first]) + " (expected " + KnownCommands() +
                   ")");
  }
  options.command = command->command;
  for (const OptionSpec* option : given) {
    if ((option->commands & Only(command->command)) == 0) {
      return Failure("option " + Quoted(LongForm(*option)) + " does not apply to " + command->name);
    }
  }
  // Walk rules without a walk would be ignored without a word.
  if (!options.recursive &&
      (!options.includes.empty() || !options.excludes.empty() || options.follow)) {
    return Failure("--include, --exclude and --follow choose what -r walks: give -r too");
  }
  options.inputs.assign(argv.begin() + static_cast<std::ptrdiff_t>(first) + 1, argv.end() - 1);
  return {options, {}};
}

std::string Usage() {
  std::string usage;
  for (const CommandSpec& command : kCommands) {
    usage += usage.empty() ? "Usage: " : "       ";
    usage += std::string(kProgram) + " " + command.name + " [OPTION...] [FILE...]\n";
  }
  usage += "\n";
  // Each summary starts two columns after the longest command name; its
  // later lines start there too.
  std::size_t summary_column = 0;
  for (const CommandSpec& command : kCommands) {
    summary_column = std::max(summary_column, std::string_view(command.name).size() + 2);
  }
  for (const CommandSpec& command : kCommands) {
    usage += command.name;
    usage += std::string(summary_column - std::string_view(command.name).size(), ' ');
    for (const char* c = command.summary; *c != '\0'; ++c) {
      usage += *c;
      if (*c == '\n') usage += std::string(summary_column, ' ');
    }
    usage += "\n";
  }
  usage +=
      "\n"
      "Reads the FILEs one after another as one byte string, or standard input\n"
      "when there is none or a FILE is \"-\", and writes the result as raw bytes.\n"
      "Options may stand anywhere; \"--\" makes every later word a FILE.\n"
      "\n";
  constexpr std::size_t kHelpColumn = 21;
  for (const OptionSpec& option : kOptions) {
    std::string left = option.short_name != '\0' ? std::string("  -") + option.short_name + ", "
                                                 : std::string("      ");
    left += LongForm(option);
    if (option.value_name) left += std::string(" ") + option.value_name;
    usage += left;
    if (left.size() + 2 > kHelpColumn) {
      usage += "\n" + std::string(kHelpColumn, ' ');
    } else {
      usage += std::string(kHelpColumn - left.size(), ' ');
    }
    for (const char* c = option.help; *c != '\0'; ++c) {
      usage += *c;
      if (*c == '\n') usage += std::string(kHelpColumn, ' ');
    }
    usage += "\n";
  }
  usage +=
      "\n"
      "Notations (--notation NAME), each with what \"ab\" CR LF becomes:\n"
      "  chr$        CHR$(97, 98, 13, 10)                   the default, bytes\n"
      "  basic       CHR$(97) + CHR$(98) + CHR$(13) + CHR$(10)\n"
      "  vb          Chr(97) & Chr(98) & Chr(13) & Chr(10)  --unit utf16: ChrW(97)\n"
      "  js          String.fromCharCode(97, 98, 13, 10)    UTF-16 units\n"
      "  python      bytes([97, 98, 13, 10])                --unit codepoints: chr(97)\n"
      "  c           {97, 98, 13, 10}                       --literals: \"ab\\r\\n\"\n"
      "  csharp      new byte[] { 97, 98, 13, 10 }          --unit utf16: (char)97\n"
      "  powershell  \"\" + [char]97 + [char]98 + [char]13 + [char]10\n"
      "  sql         CHAR(97) + CHAR(98) + CHAR(13) + CHAR(10)\n"
      "  sql-pipes   CHR(97) || CHR(98) || CHR(13) || CHR(10)\n"
      "  html        &#97;&#98;&#13;&#10;                   code points\n"
      "  decimal     97, 98, 13, 10\n"
      "  hex         61 62 0d 0a\n"
      "\n"
      "A character notation reads and writes UTF-8 text (or --codepage NAME's).\n"
      "Readers take the variants people write (any case, &H68, 0x68, blanks and\n"
      "line continuations, constant arithmetic such as Chr(100 + 4)); they refuse\n"
      "what is not constant or not a code, and name the byte where it starts.\n"
      "\n"
      "A trailing newline is a byte like any other: `echo abc` encodes as\n"
      "CHR$(97, 98, 99, 10). Use `printf %s abc` or `echo -n abc` to leave it out.\n"
      "\n"
      "Exit status: 0 on success, 1 when reading or writing failed, 2 for bad usage.\n";
  return usage;
}

std::vector<CommandName> CommandNames() {
  std::vector<CommandName> names;
  for (const CommandSpec& command : kCommands) {
    const std::string_view summary = command.summary;
    names.push_back({command.name, std::string(summary.substr(0, summary.find('\n')))});
  }
  return names;
}

std::vector<OptionName> OptionNames() {
  std::vector<OptionName> names;
  for (const OptionSpec& option : kOptions) {
    OptionName name{
        option.long_name, option.short_name, ValueKindOf(option), {}, Summary(option.help)};
    for (const CommandSpec& command : kCommands) {
      if ((option.commands & Only(command.command)) != 0) name.commands.emplace_back(command.name);
    }
    names.push_back(std::move(name));
  }
  return names;
}

}  // namespace glyphmill::cli
