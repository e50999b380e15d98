#!/usr/bin/env bash
# Initialises the wine prefix once (WINEPREFIX, default ~/.wine), headless and quietly, and turns off
# the crash dialog. Safe to re-run: a prepared prefix is left as it is.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=scripts/wine-env.sh
. "$here/wine-env.sh"

command -v wine >/dev/null || { echo "wine-setup: wine is missing (scripts/setup.sh installs it)" >&2; exit 1; }

marker="$WINEPREFIX/.quillfen-ready-3"
[ -f "$marker" ] && exit 0

echo "wine-setup: preparing $WINEPREFIX"
mkdir -p "$WINEPREFIX"
# No display while booting, so nothing waits on an X server.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  DISPLAY='' wineboot -i >/dev/null 2>&1 || true
fi
# A crashing test must fail at once: on a display the crash dialog would wait for a click until the
# test times out. Without it winedbg prints a backtrace and the process ends.
DISPLAY='' wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
  </dev/null >/dev/null 2>&1 || true
# The dialogs draw their labels in Arial, which Debian does not ship: its metric twin stands in, as the
# face itself would on Windows (without it wine falls back to a fixed-pitch face).
DISPLAY='' wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /t REG_SZ /d 'Liberation Sans' /f \
  </dev/null >/dev/null 2>&1 || true
# A page the plug-ins open with the shell would start the machine's browser: an unattended run opens none.
DISPLAY='' wine reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /t REG_SZ /d 'true' /f \
  </dev/null >/dev/null 2>&1 || true
# wineboot and reg return before the prefix is written out: wait for the server to finish.
wineserver -w || true

if [ ! -f "$WINEPREFIX/system.reg" ] || ! grep -q '"ShowCrashDialog"=dword:00000000' "$WINEPREFIX/user.reg" ||
   ! grep -q '"Arial"="Liberation Sans"' "$WINEPREFIX/user.reg" || ! grep -q '"Browsers"="true"' "$WINEPREFIX/user.reg"; then
  echo "wine-setup: could not prepare $WINEPREFIX" >&2
  exit 1
fi
touch "$marker"
echo "wine-setup: ready"
