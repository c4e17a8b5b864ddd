/*
 * Builds the bash, zsh and fish completion scripts as strings, out of fixed shell text and loops
 * over the command and option tables. Small helpers turn the tables and the notation library's
 * names into word lists and quote them for the shell that will read them. An option's value kind
 * picks what the script offers after it. Whatever depends on the command being typed, or on the
 * machine's code pages, is written as shell code and decided when the completion runs, not here.
 */
#include "completions.h"

#include <glyphmill/notations/notation.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "options.h"

namespace glyphmill::cli {
namespace {

constexpr std::string_view kNotationAuto = "auto";

// iconv -l prints one name a line into a pipe and comma-separated lists to a
// terminal, each name ending in "//"; both come out one bare name a line.
constexpr std::string_view kCodePageFilter =
    "iconv -l 2>/dev/null | tr ',' '\\n' | sed -e 's/^[[:space:]]*//' -e 's,//$,,' -e '/^$/d'";

std::vector<std::string> NotationWords() {
  std::vector<std::string> names;
  for (const notations::NotationId id : notations::AllNotations()) {
    names.emplace_back(notations::NotationName(id));
  }
  return names;
}

// Every unit some notation counts in, in the order the notations name them.
std::vector<std::string> UnitWords() {
  std::vector<std::string> names;
  for (const notations::NotationId id : notations::AllNotations()) {
    for (const notations::Unit unit : notations::NotationUnits(id)) {
      const std::string name(notations::UnitName(unit));
      // A unit that several notations share is kept at its first place only; the linear search
      // preserves that order, which a sorted set would lose.
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
  }
  return names;
}

// The words joined by blanks, each `$` written `\$` so that the shell's
// expansion of a word list gives the word back ("chr$").
std::string WordList(const std::vector<std::string>& words) {
  std::string list;
  for (const std::string& word : words) {
    // The blank goes before a word, not after it, so the list has no trailing blank and an empty
    // vector gives an empty string.
    if (!list.empty()) list += ' ';
    for (const char c : word) {
      if (c == '$') list += '\\';
      list += c;
    }
  }
  return list;
}

// `text` inside single quotes in any of the three shells' syntax.
std::string SingleQuoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      // A single-quoted string cannot hold its own quote, so this closes it, adds an escaped quote
      // and opens it again: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// fish's single quotes take \' and \\ as escapes and nothing else.
std::string FishQuoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    // The backslash needs escaping as well, or one standing before a quote would change what that
    // quote means: a\b becomes 'a\\b' and it's becomes 'it\'s'.
    if (c == '\'' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "'";
}

std::string LongForm(const OptionName& option) { return "--" + option.long_name; }

// The explicit string matters: a literal "-" plus a char would be pointer arithmetic, not joining.
std::string ShortForm(const OptionName& option) { return std::string("-") + option.short_name; }

// A zero `short_name` marks an option that has a long form only; callers test this before
// `ShortForm`, which would otherwise put a zero byte into the script.
bool HasShort(const OptionName& option) { return option.short_name != '\0'; }

std::vector<std::string> CommandWords(const std::vector<CommandName>& commands) {
  std::vector<std::string> words;
  words.reserve(commands.size());
  for (const CommandName& command : commands) words.push_back(command.name);
  return words;
}

// The options a command takes, short and long forms ("" for every command).
std::vector<std::string> OptionWords(const std::vector<OptionName>& options,
                                     const std::string& command) {
  std::vector<std::string> words;
  for (const OptionName& option : options) {
    // The empty command switches the filter off, which gives the list offered while no command has
    // been typed yet.
    if (!command.empty() && std::find(option.commands.begin(), option.commands.end(), command) ==
                                option.commands.end()) {
      continue;
    }
    if (HasShort(option)) words.push_back(ShortForm(option));
    words.push_back(LongForm(option));
  }
  return words;
}

// The bash case pattern of an option's forms: "-o|--output".
std::string BashPattern(const OptionName& option) {
  return HasShort(option) ? ShortForm(option) + "|" + LongForm(option) : LongForm(option);
}

}  // namespace

// The script is put together in the order bash runs it: helper functions, a scan of the earlier
// words for the command, a case on the previous word for option values, then options, commands or
// file names for the current word.
std::string BashCompletion() {
  const std::vector<CommandName> commands = CommandNames();
  const std::vector<OptionName> options = OptionNames();
  std::vector<std::string> longs;
  std::vector<std::string> valued;
  for (const OptionName& option : options) {
    longs.push_back(LongForm(option));
    // `longs` takes in flags too, because abbreviations are resolved against all long options;
    // `valued` holds just the forms whose next word is a value.
    if (option.value == ValueKind::kNone) continue;
    if (HasShort(option)) valued.push_back(ShortForm(option));
    valued.push_back(LongForm(option));
  }
  // Both lists go into the script, since only the running completion knows whether the command is
  // encode.
  std::vector<std::string> notations = NotationWords();
  std::vector<std::string> notations_with_auto = notations;
  notations_with_auto.emplace_back(kNotationAuto);

  // In `_glyphmill_cli_long` the exact comparison runs first, so an option whose name begins
  // another's is still found. The second loop prints a word only if a single option starts with
  // it: --nota gives --notation, while a prefix of two options prints nothing. The word scan looks
  // up long options without "=" only, because --name=value carries its value along and must not
  // make the scan skip the next word.
  std::string script =
      "# bash completion for glyphmill-cli                        -*- shell-script -*-\n"
      "# Written by glyphmill_cli_completions from glyphmill-cli's option table.\n"
      "\n"
      "_glyphmill_cli_code_pages()\n"
      "{\n"
      "    " +
      std::string(kCodePageFilter) +
      "\n"
      "}\n"
      "\n"
      "# The long option that $1 names or abbreviates; nothing when it is none or\n"
      "# ambiguous, as getopt_long decides.\n"
      "_glyphmill_cli_long()\n"
      "{\n"
      "    local option match=\n"
      "    for option in " +
      WordList(longs) +
      "; do\n"
      "        if [[ $option == \"$1\" ]]; then echo \"$option\"; return; fi\n"
      "    done\n"
      "    for option in " +
      WordList(longs) +
      "; do\n"
      "        [[ $option == \"$1\"* ]] || continue\n"
      "        [[ -n $match ]] && return\n"
      "        match=$option\n"
      "    done\n"
      "    echo \"$match\"\n"
      "}\n"
      "\n"
      "_glyphmill_cli()\n"
      "{\n"
      "    local cur prev words cword split\n"
      "    _init_completion -s || return\n"
      "\n"
      "    # The command is the first word that is neither an option nor an\n"
      "    # option's value; after -- every word is a file.\n"
      "    local command= word i\n"
      "    for ((i = 1; i < cword; i++)); do\n"
      "        word=${words[i]}\n"
      "        [[ $word == --?* && $word != *=* ]] && word=$(_glyphmill_cli_long \"$word\")\n"
      "        case $word in\n"
      "            --)\n"
      "                _filedir\n"
      "                return\n"
      "                ;;\n";
  // An empty pattern would be a syntax error in the bash case, so the branch is left out when no
  // option takes a value. It has to precede the general -*) branch, as bash takes the first match.
  // With -o|--output, the words "-o encode decode" skip encode as a file name and find decode as
  // the command.
  if (!valued.empty()) {
    std::string pattern;
    for (const std::string& form : valued) pattern += (pattern.empty() ? "" : "|") + form;
    script += "            " + pattern + ") ((i++)) ;;\n";
  }
  // Remaining options are passed over, and the -z test keeps the first plain word as the command,
  // so later file names do not replace it. After the loop the previous word is expanded as well,
  // so an abbreviated option still reaches its own branch below.
  script +=
      "            -*) ;;\n"
      "            *)\n"
      "                [[ -z $command ]] && command=$word\n"
      "                ;;\n"
      "        esac\n"
      "    done\n"
      "\n"
      "    local option=$prev\n"
      "    [[ $option == --?* ]] && option=$(_glyphmill_cli_long \"$option\")\n"
      "    case $option in\n";
  for (const OptionName& option : options) {
    switch (option.value) {
      case ValueKind::kNone:
        // A flag gets no branch, so the word after it is completed as if the flag were not there.
        break;
      case ValueKind::kText:
        // Returning with no candidates is deliberate for free text: falling through would offer
        // commands or file names as the value.
        script += "        " + BashPattern(option) + ") return ;;\n";
        break;
      case ValueKind::kFile:
        script += "        " + BashPattern(option) +
                  ")\n"
                  "            _filedir\n"
                  "            return\n"
                  "            ;;\n";
        break;
      case ValueKind::kNotation:
        // The choice is made in the script, on the command found by the scan. With no command yet,
        // the else branch offers auto too. The list is quoted once for the assignment, and compgen
        // -W expands it again, which turns the \$ from `WordList` back into $.
        script += "        " + BashPattern(option) +
                  ")\n"
                  "            if [[ $command == encode ]]; then\n"
                  "                COMPREPLY=($(compgen -W " +
                  SingleQuoted(WordList(notations)) +
                  " -- \"$cur\"))\n"
                  "            else\n"
                  "                COMPREPLY=($(compgen -W " +
                  SingleQuoted(WordList(notations_with_auto)) +
                  " -- \"$cur\"))\n"
                  "            fi\n"
                  "            return\n"
                  "            ;;\n";
        break;
      case ValueKind::kUnit:
        script += "        " + BashPattern(option) +
                  ")\n"
                  "            COMPREPLY=($(compgen -W " +
                  SingleQuoted(WordList(UnitWords())) +
                  " -- \"$cur\"))\n"
                  "            return\n"
                  "            ;;\n";
        break;
      case ValueKind::kCodePage:
        // Double quotes, unlike the single quotes of the fixed lists, let the function call run,
        // so the code pages come from the machine where the user presses Tab.
        script += "        " + BashPattern(option) +
                  ")\n"
                  "            COMPREPLY=($(compgen -W \"$(_glyphmill_cli_code_pages)\" -- "
                  "\"$cur\"))\n"
                  "            return\n"
                  "            ;;\n";
        break;
    }
  }
  // `split` is set by _init_completion -s when the current word has the form --name=value. Options
  // that take a value have returned by now, so the check stops a value given to anything else from
  // being completed as a command or file.
  script +=
      "    esac\n"
      "    $split && return\n"
      "\n"
      "    if [[ $cur == -* ]]; then\n"
      "        local options\n"
      "        case $command in\n";
  // One branch per command, with the options filtered here so that the script itself needs no
  // option table.
  for (const CommandName& command : commands) {
    script += "            " + command.name +
              ") options=" + SingleQuoted(WordList(OptionWords(options, command.name))) + " ;;\n";
  }
  // The catch-all comes last, or it would hide the branches above; it serves an empty `command`
  // and a word that is no known command. Past the options, a missing command offers the command
  // names, and once there is one only file names remain.
  script += "            *) options=" + SingleQuoted(WordList(OptionWords(options, ""))) +
            " ;;\n"
            "        esac\n"
            "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
            "        return\n"
            "    fi\n"
            "    if [[ -z $command ]]; then\n"
            "        COMPREPLY=($(compgen -W " +
            SingleQuoted(WordList(CommandWords(commands))) +
            " -- \"$cur\"))\n"
            "        return\n"
            "    fi\n"
            "    _filedir\n"
            "} &&\n"
            "    complete -F _glyphmill_cli glyphmill-cli\n"
            "\n"
            "# ex: filetype=sh\n";
  return script;
}

std::string ZshCompletion() {
  const std::vector<CommandName> commands = CommandNames();
  const std::vector<OptionName> options = OptionNames();

  // A description inside _arguments' brackets or after _describe's colon.
  auto described = [](std::string_view text) {
    std::string escaped;
    for (const char c : text) {
      // These characters end or divide a field in the zsh specs, so an unescaped one would cut the
      // description short: "a: b" becomes "a\: b".
      if (c == '[' || c == ']' || c == ':' || c == '\\') escaped += '\\';
      escaped += c;
    }
    return escaped;
  };

  // The (f) flag splits the filter's output at line ends, giving one array element per code page.
  std::string script =
      "#compdef glyphmill-cli\n"
      "# zsh completion for glyphmill-cli, written by glyphmill_cli_completions from\n"
      "# glyphmill-cli's option table.\n"
      "\n"
      "_glyphmill_cli_code_pages() {\n"
      "  local -a pages\n"
      "  pages=(${(f)\"$(" +
      std::string(kCodePageFilter) +
      ")\"})\n"
      "  _wanted code-pages expl 'code page' compadd -a pages\n"
      "}\n"
      "\n"
      "_glyphmill-cli() {\n"
      "  local curcontext=$curcontext state line\n"
      "  local -a commands\n"
      "  commands=(\n";
  for (const CommandName& command : commands) {
    // The first bare colon divides name from description, so only the summary is escaped. Shell
    // quoting comes last, around the finished entry.
    script += "    " + SingleQuoted(command.name + ":" + described(command.summary)) + "\n";
  }
  script +=
      "  )\n"
      "  _arguments -s -S -C \\\n";
  // Each option becomes one line of the `_arguments` call, ending in a backslash so that the call
  // continues; the two positional specs written after the loop close it.
  for (const OptionName& option : options) {
    std::string action;
    switch (option.value) {
      case ValueKind::kNone:
        break;
      case ValueKind::kText:
        // An action of a single blank tells `_arguments` that a value is required but has no
        // candidates to offer.
        action = ":value: ";
        break;
      case ValueKind::kFile:
        action = ":file:_files";
        break;
      case ValueKind::kNotation:
        // The arrow sets `state` instead of completing at once, which hands over to the case at
        // the script's end, where the words typed so far can be checked for encode.
        action = ":notation:->notation";
        break;
      case ValueKind::kUnit:
        action = ":unit:(" + WordList(UnitWords()) + ")";
        break;
      case ValueKind::kCodePage:
        action = ":code page:_glyphmill_cli_code_pages";
        break;
    }
    const bool valued = option.value != ValueKind::kNone;
    const std::string tail = SingleQuoted("[" + described(option.summary) + "]" + action);
    if (HasShort(option)) {
      // The braces stay outside the quotes so that zsh expands them into two specs sharing one
      // tail: '(-o --output)'{-o+,--output=}'[...]:file:_files'. The list in parentheses stops
      // either form from being offered once one is present. The + and = let the value be attached
      // or follow as the next word.
      script += "    " + SingleQuoted("(" + ShortForm(option) + " " + LongForm(option) + ")") +
                "{" + ShortForm(option) + (valued ? "+" : "") + "," + LongForm(option) +
                (valued ? "=" : "") + "}" + tail + " \\\n";
    } else {
      // With a single form there is nothing to exclude or expand, so the name and the tail are
      // simply two adjacent quoted strings.
      script += "    " + SingleQuoted(LongForm(option) + (valued ? "=" : "")) + tail + " \\\n";
    }
  }
  // The (I) subscript gives the index of encode among the words, or 0 when it is absent; only 0
  // lets the || add auto to the list.
  script +=
      "    '1:command:->command' \\\n"
      "    '*:file:_files' && return 0\n"
      "  case $state in\n"
      "    command) _describe -t commands 'glyphmill-cli command' commands ;;\n"
      "    notation)\n"
      "      local -a notations\n"
      "      notations=(" +
      WordList(NotationWords()) +
      ")\n"
      "      # auto only reads.\n"
      "      (( ${words[(I)encode]} )) || notations+=(" +
      std::string(kNotationAuto) +
      ")\n"
      "      _wanted notations expl notation compadd -a notations\n"
      "      ;;\n"
      "  esac\n"
      "}\n"
      "\n"
      "_glyphmill-cli \"$@\"\n";
  return script;
}

// Fish needs no scan of the line: each complete command stands alone, and its -n condition decides
// at completion time whether it applies.
std::string FishCompletion() {
  const std::vector<CommandName> commands = CommandNames();
  const std::vector<OptionName> options = OptionNames();
  const std::string every_command = WordList(CommandWords(commands));
  const std::string program = "complete -c glyphmill-cli";

  // -f turns file names off for the whole program, and the next line turns them back on with -F
  // once a command is present.
  std::string script =
      "# fish completion for glyphmill-cli, written by glyphmill_cli_completions from\n"
      "# glyphmill-cli's option table.\n"
      "\n"
      "function __glyphmill_cli_code_pages\n"
      "    iconv -l 2>/dev/null | string split , | string trim | string replace -r '//$' '' | "
      "string match -rv '^$'\n"
      "end\n"
      "\n"
      "# File names only where a command takes them.\n" +
      program + " -f\n" + program + " -n " +
      FishQuoted("__fish_seen_subcommand_from " + every_command) + " -F\n";
  for (const CommandName& command : commands) {
    // Command names are offered only until one of them is on the line, so a second is never
    // suggested.
    script += program + " -n " + FishQuoted("not __fish_seen_subcommand_from " + every_command) +
              " -a " + FishQuoted(command.name) + " -d " + FishQuoted(command.summary) + "\n";
  }
  for (const OptionName& option : options) {
    std::string line = program;
    // An option that lists as many commands as exist is taken to fit them all and gets no
    // condition. This count relies on `option.commands` holding no duplicates. Other options are
    // shown before a command is typed and after one of their own.
    if (option.commands.size() != commands.size()) {
      line += " -n " + FishQuoted("not __fish_seen_subcommand_from " + every_command +
                                  "; or __fish_seen_subcommand_from " + WordList(option.commands));
    }
    if (HasShort(option)) line += std::string(" -s ") + option.short_name;
    line += " -l " + option.long_name;
    switch (option.value) {
      case ValueKind::kNone:
        break;
      case ValueKind::kText:
        // -x requires a value and rules out file names; -r -F below requires one and allows them
        // despite the program-wide -f.
        line += " -x";
        break;
      case ValueKind::kFile:
        line += " -r -F";
        break;
      case ValueKind::kNotation:
        line += " -x -a " + FishQuoted(WordList(NotationWords()));
        break;
      case ValueKind::kUnit:
        line += " -x -a " + FishQuoted(WordList(UnitWords()));
        break;
      case ValueKind::kCodePage:
        // The parentheses are a command substitution that fish evaluates from the -a string when
        // completing, so the list is not fixed at load time.
        line += " -x -a '(__glyphmill_cli_code_pages)'";
        break;
    }
    script += line + " -d " + FishQuoted(option.summary) + "\n";
    // Fish merges the candidates of several entries for one option, so this second entry adds auto
    // to the names above wherever encode has not been typed.
    if (option.value == ValueKind::kNotation) {
      // auto only reads.
      script += program + " -n " + FishQuoted("not __fish_seen_subcommand_from encode") + " -l " +
                option.long_name +
                (HasShort(option) ? std::string(" -s ") + option.short_name : "") + " -x -a " +
                FishQuoted(std::string(kNotationAuto)) + " -d " +
                FishQuoted("the notation found in the input") + "\n";
    }
  }
  return script;
}

}  // namespace glyphmill::cli
