#pragma once
// Shell completion scripts for glyphmill-cli, written from the option table
// (CommandNames, OptionNames) and the notation library's names, so that they
// offer exactly what the parser takes. Each script completes the commands,
// the options that the command on the line accepts (every option before a
// command), the notation names (auto too, except after encode), the units,
// the code pages that `iconv -l` lists when the completion runs, and file
// names for FILE values and inputs. Examples, in bash:
//   glyphmill-cli en<TAB>             encode
//   glyphmill-cli decode --nota<TAB>  --notation
//   glyphmill-cli --notation p<TAB>   powershell python

#include <string>

namespace glyphmill::cli {

// For share/bash-completion/completions/glyphmill-cli; uses bash-completion's
// _init_completion and _filedir.
std::string BashCompletion();

// For share/zsh/vendor-completions/_glyphmill-cli (#compdef, _arguments).
std::string ZshCompletion();

// For share/fish/vendor_completions.d/glyphmill-cli.fish.
std::string FishCompletion();

}  // namespace glyphmill::cli
