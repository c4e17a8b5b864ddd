# Sourced, not run: the one Wine set-up for glyphmill.exe, shared by the
# script a user runs and the scripts that test and measure it.
#
#   source scripts/wine-env.sh
#   wine_env_use_prefix DIR      the prefix and Wine's variables
#   wine_env_pin_code_page       ANSI code page 1252 whatever the caller's locale
#   wine_env_start_display       a private Xvfb display (DISPLAY is set)
#   wine_env_prepare_prefix      create the prefix once; fonts every time
#   trap wine_env_cleanup EXIT   ends this prefix's server and the display
#
# The prefix holds Wine's own desktop window (1024x768), which manages the
# windows in place of an X window manager: captions, the close box, the
# system menu and Alt+F4 work the same on a bare Xvfb and on a real display.

wine_env_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
wine_env_xvfb_pid=""

wine_env_use_prefix() {
  export WINEPREFIX=$1
  export WINEARCH=win32
  export WINEDEBUG="${WINEDEBUG:--all}"
  export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"  # no Mono or Gecko prompt
}

# The C locale gives Wine's en-US defaults: ANSI code page 1252.
wine_env_pin_code_page() {
  export LC_ALL=C
  unset LANG LANGUAGE
}

# Xvfb picks a free display number itself and writes it to the descriptor
# named by -displayfd once it accepts clients.
wine_env_start_display() {
  local display_file
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
  wine_env_xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
  done
  if [ ! -s "$display_file" ]; then
    rm -f "$display_file"
    echo "Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$(head -n1 "$display_file")"
  rm -f "$display_file"
}

# A prefix without the ready mark was never finished; one inside the build
# tree is made again from nothing, any other (a user's own) is left as it is
# apart from the fonts.
wine_env_prepare_prefix() {
  timeout 30 wineserver -k >/dev/null 2>&1 || true  # a server left by an interrupted run
  if [ ! -f "$WINEPREFIX/.glyphmill-ready" ]; then
    case "$WINEPREFIX" in
      "$wine_env_root"/build/*)
        echo "creating the Wine prefix $WINEPREFIX (first run only)" >&2
        rm -rf "$WINEPREFIX"
        timeout 600 wineboot --init
        timeout 60 wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null
        timeout 60 wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 \
          /f >/dev/null
        timeout 60 wineserver -w
        touch "$WINEPREFIX/.glyphmill-ready"
        ;;
      *)
        [ -d "$WINEPREFIX/drive_c/windows/Fonts" ] || timeout 600 wineboot --init
        ;;
    esac
  fi
  # Debian's fonts-wine (MS Sans Serif, Marlett for the caption buttons) is
  # found by Wine only inside the prefix.
  cp -u /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
}

wine_env_cleanup() {
  timeout 30 wineserver -k >/dev/null 2>&1 || true
  if [ -n "$wine_env_xvfb_pid" ]; then
    kill "$wine_env_xvfb_pid" 2>/dev/null || true
    wait "$wine_env_xvfb_pid" 2>/dev/null || true
    wine_env_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
wine_env_xvfb_pid=""
  fi
}
