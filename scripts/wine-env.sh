# Sourced by the scripts that run win64 binaries: a quiet, headless wine with one prefix per user.
# /usr/bin/wine runs 64-bit executables through /usr/lib/wine/wine64 (no 32-bit wine is needed);
# WINEDEBUG=-all also silences its hint about the missing 32-bit half.
: "${HOME:=$(getent passwd "$(id -u)" | cut -d: -f6)}"
export HOME
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine}"
export WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko: their installers would prompt on first start.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
