#include "options.h"

namespace glyphmill::cli {

const char* const kUsage =
    "Usage: glyphmill-cli encode [-o FILE] [--codepage NAME] [FILE...]\n"
    "       glyphmill-cli decode [-o FILE] [--codepage NAME] [FILE...]\n"
    "\n"
    "encode  turns text into code notation: \"abc\" gives CHR$(97, 98, 99)\n"
    "decode  turns code notation back into text\n"
    "\n"
    "Reads the FILEs one after another as one byte string, or standard input\n"
    "when there is none or a FILE is \"-\", and writes the result as raw bytes.\n"
    "\n"
    "  -o, --output FILE  write to FILE instead of standard output; a regular\n"
    "                     file is replaced only once the whole result is written\n"
    "      --codepage NAME\n"
    "                     the text side (encode input, decode output) is UTF-8\n"
    "                     text, turned into bytes of code page NAME before\n"
    "                     encoding and from them after decoding (Windows-1252,\n"
    "                     ISO-8859-15, ... as iconv names them); without it\n"
    "                     bytes pass as they are\n"
    "  -h, --help         show this help and exit\n"
    "      --version      show the version and exit\n"
    "\n"
    "A trailing newline is a byte like any other: `echo abc` encodes as\n"
    "CHR$(97, 98, 99, 10). Use `printf %s abc` or `echo -n abc` to leave it out.\n"
    "\n"
    "Exit status: 0 on success, 1 when reading or writing failed, 2 for bad usage.\n";

ParseResult ParseArguments(const std::vector<std::string>& args) {
  Options options;
  bool have_direction = false;
  bool only_files = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!only_files && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--") {
        only_files = true;
      } else if (arg == "-h" || arg == "--help") {
        options.action = Action::kHelp;
        return {options, {}};
      } else if (arg == "--version") {
        options.action = Action::kVersion;
        return {options, {}};
      } else if (arg == "-o" || arg == "--output") {
        if (i + 1 >= args.size()) return {std::nullopt, "option '" + arg + "' needs a file name"};
        options.output = args[++i];
      } else if (arg.rfind("--output=", 0) == 0) {
        options.output = arg.substr(9);
      } else if (arg == "--codepage") {
        if (i + 1 >= args.size())
          return {std::nullopt, "option '--codepage' needs a code page name"};
        options.code_page = args[++i];
      } else if (arg.rfind("--codepage=", 0) == 0) {
        options.code_page = arg.substr(11);
      } else {
        return {std::nullopt, "unknown option '" + arg + "'"};
      }
      continue;
    }
    if (!have_direction) {
      if (arg == "encode") {
        options.direction = Direction::kEncode;
      } else if (arg == "decode") {
        options.direction = Direction::kDecode;
      } else {
        return {std::nullopt, "unknown command '" + arg + "' (expected encode or decode)"};
      }
      have_direction = true;
      continue;
    }
    options.inputs.push_back(arg);
  }
  if (!have_direction) return {std::nullopt, "missing command (encode or decode)"};
  if (options.output && options.output->empty()) return {std::nullopt, "empty output file name"};
  return {options, {}};
}

}  // namespace glyphmill::cli
