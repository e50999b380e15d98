# shellcheck shell=bash
# Sourced by the scripts that run win64 binaries: a quiet, headless wine. The prefix is WINEPREFIX when
# set (the scripts set one inside the build tree), else ~/.wine.
# /usr/bin/wine runs 64-bit executables through /usr/lib/wine/wine64 (no 32-bit wine is needed);
# WINEDEBUG=-all also silences its hint about the missing 32-bit half.
: "${HOME:=$(getent passwd "$(id -u)" | cut -d: -f6)}"
export HOME
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine}"
export WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko: their installers would prompt on first start.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"

# Runs the calling script ("$@": its path and arguments) again on a virtual screen when there is no display;
# returns at once when there is one. The plug-ins' windows and dialogs need an X display.
qf_need_display() {
  [ -z "${DISPLAY:-}" ] || return 0
  command -v xvfb-run >/dev/null || { echo "$(basename "$1"): xvfb-run is missing (scripts/setup.sh installs it)" >&2; exit 1; }
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
}

# One wine server for a run of many programs, its services started here with their output closed: a
# service started by a test would hold the test's output open and ctest would wait for it. The server
# ends by itself 30 s after its last client if the caller dies before qf_wine_stop.
qf_wine_start() {
  wineserver -p30 </dev/null >/dev/null 2>&1
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}
qf_wine_stop() {
  wineserver -k >/dev/null 2>&1 || true
}

# For a script that runs a tree's win64 programs ("$@": its path and arguments, to run it again on a virtual
# screen when there is no display): the prefix set up, and one wine server until the script exits.
qf_wine_session() {
  "$(dirname "${BASH_SOURCE[0]}")/wine-setup.sh"
  qf_need_display "$@"
  qf_wine_start
  trap qf_wine_stop EXIT
}
