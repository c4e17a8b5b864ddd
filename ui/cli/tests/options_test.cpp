// The argument parser on its own: what each way of writing a command line
// gives, and the message for each mistake.
#include "options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace glyphmill::cli {
namespace {

// What a parse gave, on one line: "encode in=[a,b] out=FILE cp=NAME"; help
// and version are "help" and "version".
std::string Summary(const Options& options) {
  // Help and version return before the command and the files are read, so the row `--he translate`
  // gives plain "help" whatever else the parse left in the options.
  if (options.action == Action::kHelp) return "help";
  if (options.action == Action::kVersion) return "version";
  // Two words are told apart here: a command other than kEncode reads as "decode". The rows of
  // Parses keep to these two commands; a row for scan would first need its own word here.
  std::string text = options.command == Command::kEncode ? "encode" : "decode";
  text += " in=[";
  for (std::size_t i = 0; i < options.inputs.size(); ++i) {
    // The comma goes before each input but the first: {"a", "-", "b"} gives "a,-,b", and an empty
    // list leaves "in=[]".
    text += (i > 0 ? "," : "") + options.inputs[i];
  }
  text += "]";
  // An unset optional adds nothing, which is how the row `-o a -o -` shows that the later "-" took
  // the file name away: its text ends at "in=[]".
  if (options.output) text += " out=" + *options.output;
  if (options.code_page) text += " cp=" + *options.code_page;
  return text;
}

// `args` goes to ParseArguments as it stands, without a program name in front. `name` ends up in
// the test's name, where GoogleTest takes only letters, digits and underscores, and no name twice
// in one suite.
struct ParseCase {
  const char* name;
  std::vector<std::string> args;
  const char* expected;  // Summary of the options
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ParseCase. Without it a failing row would be shown as the raw bytes of the struct.
void PrintTo(const ParseCase& row, std::ostream* out) { *out << row.name; }

class Parses : public ::testing::TestWithParam<ParseCase> {};

TEST_P(Parses, AsGnuToolsDo) {
  const ParseCase& row = GetParam();
  const ParseResult result = ParseArguments(row.args);
  // Ends the test when the parse was refused, since reading through an empty optional on the next
  // line is undefined; the parser's own message goes into the report.
  ASSERT_TRUE(result.options) << result.error;
  EXPECT_EQ(Summary(*result.options), row.expected);
}

// Several rows fix how a word with a dash is read. In `-o -x` it is the option's value; in `-- -o
// --help` both words are inputs, because the double dash ended the options; in `-- decode -h` the
// command is still taken from the words after the double dash, and `-h` becomes a file.
INSTANTIATE_TEST_SUITE_P(
    Options, Parses,
    ::testing::Values(
        ParseCase{"bare_encode", {"encode"}, "encode in=[]"},
        ParseCase{"decode_with_files", {"decode", "a", "-", "b"}, "decode in=[a,-,b]"},
        ParseCase{"short_separate", {"encode", "-o", "out"}, "encode in=[] out=out"},
        ParseCase{"short_attached", {"encode", "-oout"}, "encode in=[] out=out"},
        ParseCase{"long_separate", {"encode", "--output", "out"}, "encode in=[] out=out"},
        ParseCase{"long_equals", {"encode", "--output=out"}, "encode in=[] out=out"},
        ParseCase{"long_abbreviated",
                  {"decode", "--out=o", "--code", "CP1252"},
                  "decode in=[] out=o cp=CP1252"},
        ParseCase{"value_may_start_with_dash", {"encode", "-o", "-x"}, "encode in=[] out=-x"},
        ParseCase{
            "dash_output_is_standard_output", {"encode", "-o", "a", "-o", "-"}, "encode in=[]"},
        ParseCase{"last_output_wins", {"encode", "-o", "a", "--output=b"}, "encode in=[] out=b"},
        ParseCase{
            "options_before_command", {"-o", "out", "decode", "in"}, "decode in=[in] out=out"},
        ParseCase{"options_after_files",
                  {"encode", "in", "--codepage", "UTF-8", "in2"},
                  "encode in=[in,in2] cp=UTF-8"},
        ParseCase{
            "double_dash_ends_options", {"encode", "--", "-o", "--help"}, "encode in=[-o,--help]"},
        ParseCase{"double_dash_before_command", {"--", "decode", "-h"}, "decode in=[-h]"},
        ParseCase{"help_alone", {"--help"}, "help"},
        ParseCase{"help_short_with_command", {"decode", "-h"}, "help"},
        ParseCase{"help_before_bad_command", {"--he", "translate"}, "help"},
        ParseCase{"version_abbreviated", {"--ver"}, "version"}),
    [](const auto& row) { return std::string(row.param.name); });

struct RefusalCase {
  const char* name;
  std::vector<std::string> args;
  const char* message;  // the whole message
};

void PrintTo(const RefusalCase& row, std::ostream* out) { *out << row.name; }

class Refuses : public ::testing::TestWithParam<RefusalCase> {};

// Neither check reads through the optional, so both can be EXPECT: when a mistake is accepted, the
// report still shows how the error text differs.
TEST_P(Refuses, WithAMessageNamingTheMistake) {
  const RefusalCase& row = GetParam();
  const ParseResult result = ParseArguments(row.args);
  EXPECT_FALSE(result.options);
  EXPECT_EQ(result.error, row.message);
}

// An unknown option is quoted as typed, value included (`--frobnicate=1`), while a known one is
// given its full name: `--out` without a value is reported as `--output`. In `-xh` the first bad
// letter decides, so the `h` after it does not turn the result into help. A new command or long
// option changes the lists in these messages, and their order counts because the whole text is
// compared.
INSTANTIATE_TEST_SUITE_P(
    Options, Refuses,
    ::testing::Values(
        RefusalCase{"nothing", {}, "missing command (encode, decode, scan or macros)"},
        RefusalCase{
            "only_options", {"-o", "out"}, "missing command (encode, decode, scan or macros)"},
        RefusalCase{"unknown_command",
                    {"translate"},
                    "unknown command 'translate' (expected encode, decode, scan or macros)"},
        RefusalCase{"command_abbreviated",
                    {"enc"},
                    "unknown command 'enc' (expected encode, decode, scan or macros)"},
        RefusalCase{
            "unknown_long", {"encode", "--frobnicate=1"}, "unknown option '--frobnicate=1'"},
        // An empty name begins every long name.
        RefusalCase{
            "ambiguous_long",
            {"encode", "--=x"},
            "option '--=x' is ambiguous (--output, --codepage, --notation, --unit, --literals, "
            "--width, --quiet, --json, --all, --min-length, --recursive, --include, --exclude, "
            "--follow, --jobs, --help, --version)"},
        RefusalCase{"unknown_short", {"encode", "-x"}, "unknown option '-x'"},
        RefusalCase{"scan_option_elsewhere",
                    {"encode", "--all"},
                    "option '--all' does not apply to encode"},
        RefusalCase{"min_length_not_a_number",
                    {"scan", "--min-length", "-1"},
                    "--min-length takes a number from 0 to 1000000000, not '-1'"},
        RefusalCase{"unknown_short_in_a_cluster", {"encode", "-xh"}, "unknown option '-x'"},
        RefusalCase{"short_without_value", {"encode", "-o"}, "option '-o' needs a file name"},
        RefusalCase{"long_without_value",
                    {"decode", "--codepage"},
                    "option '--codepage' needs a code page name"},
        RefusalCase{"abbreviation_without_value",
                    {"decode", "--out"},
                    "option '--output' needs a file name"},
        RefusalCase{"value_for_a_flag", {"encode", "--help=yes"}, "option '--help' takes no value"},
        RefusalCase{"empty_output", {"encode", "--output="}, "empty output file name"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ParseArguments, StartsAfreshOnEveryCall) {
  // getopt_long keeps its place in globals; a second parse must not go on
  // from where the first stopped.
  ASSERT_TRUE(ParseArguments({"encode", "-o", "a", "b"}).options);
  // This call has no `-o` and another file, so leftovers would show: "a" as the output, "b" among
  // the inputs, or encode as the command.
  const ParseResult second = ParseArguments({"decode", "c"});
  ASSERT_TRUE(second.options) << second.error;
  EXPECT_EQ(second.options->command, Command::kDecode);
  EXPECT_EQ(second.options->inputs, std::vector<std::string>{"c"});
  EXPECT_EQ(second.options->output, std::nullopt);
}

TEST(Usage, ListsEveryCommandAndOption) {
  const std::string usage = Usage();
  // The newlines tie the parts to line boundaries: a leading one puts the option at the start of
  // its line, and the one after `--codepage NAME` requires its help to begin on the next line.
  for (const char* part : {"Usage: glyphmill-cli encode [OPTION...] [FILE...]\n",
                           "       glyphmill-cli decode [OPTION...] [FILE...]\n",
                           "\n  -o, --output FILE  write to FILE", "\n      --codepage NAME\n",
                           "\n  -h, --help         show", "\n      --version      show"}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  }
  // Every line fits a terminal of 80 columns.
  std::size_t start = 0;
  // `end` is set in the condition to the index of the newline, so `end - start` is the line's
  // length without it, and an empty line gives 0.
  for (std::size_t end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 80U) << usage.substr(start, end - start);
  }
}

// The column where the text after `label` starts on the line that begins with
// `label` (npos when there is no such line).
std::size_t ColumnAfter(const std::string& usage, const std::string& label) {
  // The newline in front keeps the label from matching in the middle of a line. `line` is the
  // index of that newline, so the line itself starts at `line + 1`. For "\nscan  text" and "scan",
  // the search below starts at 5, finds the text at 7 and returns column 6.
  const std::size_t line = usage.find("\n" + label);
  if (line == std::string::npos) return std::string::npos;
  const std::size_t text = usage.find_first_not_of(' ', line + 1 + label.size());
  return text - (line + 1);
}

TEST(Usage, LinesUpTheColumns) {
  const std::string usage = Usage();
  // The command summaries, and the second line of scan's.
  const std::size_t summary = ColumnAfter(usage, "encode");
  EXPECT_EQ(ColumnAfter(usage, "decode"), summary);
  EXPECT_EQ(ColumnAfter(usage, "scan"), summary);
  // The second line is found by its indent, exactly `summary` spaces. If the encode line were
  // gone, `summary` would be npos and this string's constructor would throw std::length_error, so
  // the test fails even though the comparisons above could match npos with npos.
  EXPECT_NE(usage.find("\n" + std::string(summary, ' ') + "and what it says"), std::string::npos);
  // The notes beside the notation examples.
  for (const char* example :
       {"  chr$        CHR$(97, 98, 13, 10)", "  vb          Chr(97) & Chr(98) & Chr(13) & Chr(10)",
        "  js          String.fromCharCode(97, 98, 13, 10)",
        "  html        &#97;&#98;&#13;&#10;"}) {
    // The label is the whole example, so the column measured is that of the note after it. An
    // example whose text changes is not found and gives npos, which differs from the column of the
    // python line.
    EXPECT_EQ(ColumnAfter(usage, example),
              ColumnAfter(usage, "  python      bytes([97, 98, 13, 10])"))
        << example;
  }
}

// What the completion scripts are written from: each option's value kind
// from its value name or its own name, the commands that take it from its
// set, and a summary cut from its help at the first aside or "; ".
struct CompletionRow {
  // Written without the leading dashes; a `short_name` of '\0' stands for an option that has only
  // a long form.
  const char* long_name;
  char short_name;
  ValueKind value;
  std::vector<std::string> commands;
  const char* summary;
};

// The rows are a selection, looked up by long name, so options may be added or moved in the table
// without touching them. The order inside `commands` does count, because the vectors are compared
// whole.
TEST(CompletionNames, ComeFromTheOptionTable) {
  const CompletionRow rows[] = {
      {"output", 'o', ValueKind::kFile, {"encode", "decode", "scan", "macros"}, "write to FILE"},
      {"codepage", '\0', ValueKind::kCodePage, {"encode", "decode"}, "the text side is UTF-8"},
      {"notation",
       'n',
       ValueKind::kNotation,
       {"encode", "decode"},
       "the notation to write or read"},
      {"unit",
       '\0',
       ValueKind::kUnit,
       {"encode"},
       "what one code counts, where a notation has a choice"},
      {"width",
       '\0',
       ValueKind::kText,
       {"encode"},
       "break the output into source lines of about N"},
      {"quiet",
       'q',
       ValueKind::kNone,
       {"decode"},
       "decode: say nothing on standard error about text"},
      {"all", '\0', ValueKind::kNone, {"scan"}, "scan: also one code alone"},
  };
  const std::vector<OptionName> names = OptionNames();
  for (const CompletionRow& row : rows) {
    SCOPED_TRACE(row.long_name);
    const auto found = std::find_if(names.begin(), names.end(), [&](const OptionName& name) {
      return name.long_name == row.long_name;
    });
    // Must stay an ASSERT: the checks below read through `found`, which is not allowed at the end
    // of the vector. It ends the whole test, so later rows are not tried.
    ASSERT_NE(found, names.end());
    EXPECT_EQ(found->short_name, row.short_name);
    EXPECT_EQ(found->value, row.value);
    EXPECT_EQ(found->commands, row.commands);
    EXPECT_EQ(found->summary, row.summary);
  }
  const std::vector<CommandName> commands = CommandNames();
  // Guards the fixed indexes below, the highest being 2. Unlike the options, commands are checked
  // by position, so putting one before scan breaks these lines.
  ASSERT_GE(commands.size(), 3U);
  EXPECT_EQ(commands[0].name, "encode");
  EXPECT_EQ(commands[0].summary, "turns text into code notation: \"abc\" gives CHR$(97, 98, 99)");
  EXPECT_EQ(commands[2].name, "scan");
  EXPECT_EQ(commands[2].summary, "prints text built from codes found in source files");
}

}  // namespace
}  // namespace glyphmill::cli
