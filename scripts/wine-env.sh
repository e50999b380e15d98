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
