#!/usr/bin/env bash
# The Debian package and the Windows zip as users get them. scripts/package
# builds both: a Release build of what the package holds, with Debian's
# hardening flags (which the ci build has not), and stage 40's Windows
# program. lintian, desktop-file-validate and appstreamcli find nothing;
# apt-get installs the package, whose programs, manual pages, desktop entry
# and completion then work from /usr; apt-get purge removes it and leaves
# none of its paths behind. Runs as root (apt-get), on a machine where
# glyphmill is not installed otherwise. First, every relative link and image
# in the Markdown files must point at a file.
set -euo pipefail
cd "$(dirname "$0")/../.."
export GLYPHMILL_JOBS=${GLYPHMILL_JOBS:-2}

python3 scripts/check-markdown-links

bash scripts/package
debs=(build/package/glyphmill_*.deb)
zips=(build/package/glyphmill-*-win32.zip)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] && [ "${#zips[@]}" -eq 1 ] && [ -f "${zips[0]}" ]
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
upstream=${version%-*}

# lintian fails on any error, warning or information tag that the package's
# own overrides (packaging/lintian-overrides, each justified) do not cover.
# spelling-error-in-binary is left out: in optimised x86-64 code it reads
# instruction bytes as letters (GCC stores "; it cou" as one 8-byte
# immediate, and the next instruction's REX prefix 0x4C makes "couL"), and
# which binaries show such pieces changes with every edit of the code around
# them. The strings' spelling is checked where they are written, in source.
lintian --fail-on error,warning,info --display-info --tag-display-limit 0 \
  --suppress-tags spelling-error-in-binary "$deb"

work=$(mktemp -d)
cleanup() {
  rm -rf "$work"
  if dpkg-query -W -f='${Status}' glyphmill 2>/dev/null | grep -q installed; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -q glyphmill >/dev/null || true
  fi
}
trap cleanup EXIT

dpkg-deb -x "$deb" "$work/tree"
desktop-file-validate "$work"/tree/usr/share/applications/*.desktop
appstreamcli validate --no-net "$work"/tree/usr/share/metainfo/*.metainfo.xml

# The zip: the program and its text, nothing else.
python3 - "${zips[0]}" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    names = sorted(z.namelist())
    assert names == ["README.txt", "glyphmill.exe"], names
    assert z.read("glyphmill.exe")[:2] == b"MZ"
    assert b"glyphmill.exe" in z.read("README.txt")
PY

# What the package will put there, and which of its folders exist already.
mapfile -t paths < <(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's,^\./,/,; s,/$,,' | grep -v '^$')
existing=()
for path in "${paths[@]}"; do
  if [ -e "$path" ]; then existing+=("$path"); fi
done

DEBIAN_FRONTEND=noninteractive apt-get install -y -q "./$deb" >/dev/null
[ "$(dpkg-query -W -f='${Status}' glyphmill)" = "install ok installed" ]

[ "$(/usr/bin/glyphmill-cli --version)" = "glyphmill-cli $upstream" ]
man -w glyphmill-cli glyphmill
[ "$(printf 'abc' | /usr/bin/glyphmill-cli encode)" = 'CHR$(97, 98, 99)' ]
[ "$(printf 'CHR$(72, 105)' | /usr/bin/glyphmill-cli decode)" = 'Hi' ]
[ "$(printf 'ab' | /usr/bin/glyphmill-cli encode --notation vb | /usr/bin/glyphmill-cli decode -q --notation auto)" = 'ab' ]
QT_QPA_PLATFORM=offscreen /usr/bin/glyphmill --help | grep -q -- --codepage
# The desktop entry's command starts the dialog, which is still running when
# timeout ends it (status 124) three seconds later.
command=$(sed -n 's/^Exec=//p' /usr/share/applications/glyphmill.desktop | sed 's/ %[fFuU]//g')
status=0
(cd / && xvfb-run -a timeout 3 $command) 2>/dev/null || status=$?
if [ "$status" -ne 124 ]; then
  echo "package: the desktop entry's '$command' did not start the dialog (status $status)" >&2
  exit 1
fi
# A Python module in the package imports in Debian's python3, from
# outside the tree: each package (a folder with __init__.py) and each module
# file at the top of dist-packages.
mapfile -t modules < <(printf '%s\n' "${paths[@]}" | sed -n \
  -e 's#^/usr/lib/python3/dist-packages/\([A-Za-z_][A-Za-z0-9_]*\)/__init__\.py$#\1#p' \
  -e 's#^/usr/lib/python3/dist-packages/\([A-Za-z_][A-Za-z0-9_]*\)\(\.[^/]*\)\{0,1\}\.\(so\|py\)$#\1#p' |
  sort -u)
if [ "${#modules[@]}" -gt 0 ]; then
  (cd / && /usr/bin/python3 -c 'import importlib, sys; [importlib.import_module(m) for m in sys.argv[1:]]' \
    "${modules[@]}")
fi
# A new bash finds the completion where bash-completion looks for it.
[ "$(bash --norc --noprofile -c 'source /usr/share/bash-completion/bash_completion
  __load_completion glyphmill-cli && complete -p glyphmill-cli')" = 'complete -F _glyphmill_cli glyphmill-cli' ]

DEBIAN_FRONTEND=noninteractive apt-get purge -y -q glyphmill >/dev/null
if dpkg-query -W -f='${Status}' glyphmill 2>/dev/null | grep -q -v 'not-installed'; then
  echo "package: glyphmill is still known to dpkg after the purge" >&2
  exit 1
fi
left=()
for path in "${paths[@]}"; do
  [ -e "$path" ] || continue
  printf '%s\n' "${existing[@]}" | grep -qxF "$path" || left+=("$path")
done
if [ "${#left[@]}" -ne 0 ]; then
  echo "package: left after apt-get purge:" >&2
  printf '  %s\n' "${left[@]}" >&2
  exit 1
fi
echo "package: $(basename "$deb") ($(stat -c %s "$deb") bytes) and $(basename "${zips[0]}") pass lintian, validate, install, work and purge cleanly"
