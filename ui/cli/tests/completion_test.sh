#!/usr/bin/env bash
# glyphmill-cli's completion scripts in the real shells: bash through
# bash-completion as an interactive bash loads it, fish through its own
# `complete -C`, zsh by typing Tab into an interactive zsh on a pty.
#   completion_test.sh DIR    DIR holds glyphmill-cli, _glyphmill-cli, glyphmill-cli.fish
set -euo pipefail
dir=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
touch alpha.txt beta.bas

failures=0

# The candidates bash offers with the cursor at the end of the line, sorted,
# one a line. The words are split as readline splits them, '=' a word of its own.
bash_candidates() {
  bash --norc --noprofile -c '
    source /usr/share/bash-completion/bash_completion
    source "$1"
    line=$2
    read -ra COMP_WORDS <<<"${line//=/ = }"
    [[ $line == *[\ =] ]] && COMP_WORDS+=("")
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _glyphmill_cli glyphmill-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}" | sort' bash "$dir/glyphmill-cli" "$1"
}

fish_candidates() {
  fish --no-config -c 'source $argv[1]; complete -C $argv[2]' "$dir/glyphmill-cli.fish" "$1" |
    cut -f1 | sort
}

# expect SHELL LINE EXPECTED: EXPECTED is the candidates joined by blanks.
expect() {
  local got
  got=$("$1"_candidates "$2" | paste -sd ' ')
  if [ "$got" != "$3" ]; then
    echo "$1: '$2': got '$got', expected '$3'" >&2
    failures=$((failures + 1))
  fi
}

expect bash 'glyphmill-cli en' 'encode'
expect bash 'glyphmill-cli ' 'decode encode macros scan'
expect bash 'glyphmill-cli ma' 'macros'
expect bash 'glyphmill-cli --nota' '--notation'
expect bash 'glyphmill-cli --notation p' 'powershell python'
expect bash 'glyphmill-cli --notation c' 'c chr$ csharp'
expect bash 'glyphmill-cli decode --notation a' 'auto'
expect bash 'glyphmill-cli encode --notation a' ''
expect bash 'glyphmill-cli encode --nota=p' 'powershell python'
expect bash 'glyphmill-cli -n s' 'sql sql-pipes'
expect bash 'glyphmill-cli encode --unit u' 'utf16'
# Options that the command on the line does not take are not offered.
expect bash 'glyphmill-cli scan --j' '--jobs --json'
expect bash 'glyphmill-cli scan --inc' '--include'
expect bash 'glyphmill-cli encode --j' ''
expect bash 'glyphmill-cli --j' '--jobs --json'
# An option's value is not taken for the command; files after one.
expect bash 'glyphmill-cli -o out en' 'encode'
expect bash 'glyphmill-cli --out out decode ' 'alpha.txt beta.bas'
expect bash 'glyphmill-cli encode --output=a' 'alpha.txt'
expect bash 'glyphmill-cli encode -- b' 'beta.bas'
expect bash 'glyphmill-cli encode --width ' ''

# Code pages come from iconv's own list.
got=$(bash_candidates 'glyphmill-cli --codepage WINDOWS-125')
if ! grep -qx 'WINDOWS-1252' <<<"$got" || grep -qv '^WINDOWS-125' <<<"$got"; then
  echo "bash: --codepage WINDOWS-125: got '$(paste -sd ' ' <<<"$got")'" >&2
  failures=$((failures + 1))
fi

# bash-completion loads the script by the command's name, as in a new shell.
mkdir -p "$work/user/completions"
cp "$dir/glyphmill-cli" "$work/user/completions/"
registered=$(bash --norc --noprofile -c '
  source /usr/share/bash-completion/bash_completion
  BASH_COMPLETION_USER_DIR=$1 __load_completion glyphmill-cli && complete -p glyphmill-cli' \
  bash "$work/user" 2>&1 || true)
if [ "$registered" != 'complete -F _glyphmill_cli glyphmill-cli' ]; then
  echo "bash-completion did not load the script: '$registered'" >&2
  failures=$((failures + 1))
fi

expect fish 'glyphmill-cli en' 'encode'
expect fish 'glyphmill-cli --nota' '--notation'
expect fish 'glyphmill-cli --notation p' 'powershell python'
expect fish 'glyphmill-cli decode --notation a' 'auto'
expect fish 'glyphmill-cli encode --j' ''
expect fish 'glyphmill-cli encode b' 'beta.bas'

if ! zsh -n "$dir/_glyphmill-cli"; then
  echo "zsh: _glyphmill-cli does not parse" >&2
  failures=$((failures + 1))
fi

# One interactive zsh with compinit on a pty takes each LINE and a Tab, then
# kills the line (Ctrl-U) and prints a marker: what it shows between the line
# and the marker is the completion, the line as completed and any list
# below it. Printed as "=== LINE" and that, without the terminal's escapes.
# Each line is typed only once the line editor shows its prompt: typed
# while a command still runs, the terminal itself would echo the Tab.
cat >"$work/zsh-tab" <<'ZSH'
zmodload zsh/zpty
zpty z zsh -f -i
zpty -w z "PROMPT='zle%# '; fpath=($1 \$fpath); autoload -U compinit; compinit -u -D; cd ${(q)2}"
zpty -w z "print ready-\$((6 * 7))"
local n=0 line out
zpty -r z out '*ready-42*zle# *'
shift 2
for line in "$@"; do
  n=$((n + 1))
  zpty -n -w z "glyphmill-cli $line"$'\t'
  zpty -n -w z $'\025'"print shown-$n-\$((6 * 7))"$'\n'
  zpty -r z out "*shown-$n-42*zle# *"
  out=${out#*glyphmill-cli $line}
  print -r -- "=== $line"
  print -r -- "${out%%print shown-$n-*}"
done
zpty -d z
ZSH
zsh_lines=('en' '--nota' '--notation p' 'decode --notation a' 'encode --notation a' 'encode al')
zsh_output=$(timeout 60 zsh -f "$work/zsh-tab" "$dir" "$work" "${zsh_lines[@]}" |
  sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' | tr -d '\r\a\b' || true)
zsh_shows() {
  awk -v head="=== $1" '$0 == head { on = 1; next } /^=== / { on = 0 } on' <<<"$zsh_output"
}
expect_zsh() {  # LINE WORD...: each WORD is shown after LINE and a Tab
  local line=$1 shown word
  shown=$(zsh_shows "$line")
  shift
  for word in "$@"; do
    if ! grep -qF -- "$word" <<<"$shown"; then
      echo "zsh: 'glyphmill-cli $line': '$word' not in '$shown'" >&2
      failures=$((failures + 1))
    fi
  done
}
expect_zsh 'en' 'code '
expect_zsh '--nota' 'tion='
expect_zsh '--notation p' 'powershell' 'python'
expect_zsh 'decode --notation a' 'uto '
expect_zsh 'encode al' 'pha.txt'
if grep -q auto <<<"$(zsh_shows 'encode --notation a')"; then
  echo "zsh: encode --notation offers auto" >&2
  failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures completion checks failed" >&2
  exit 1
fi
echo "completion: bash, fish and zsh scripts complete as expected"
