#!/usr/bin/env bash
# Initialises the wine prefix once (WINEPREFIX, default ~/.wine), headless and quietly.
# Safe to re-run: an initialised prefix is left as it is.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=scripts/wine-env.sh
. "$here/wine-env.sh"

command -v wine >/dev/null || { echo "wine-setup: wine is missing (scripts/setup.sh installs it)" >&2; exit 1; }

if [ -f "$WINEPREFIX/system.reg" ] && [ -d "$WINEPREFIX/drive_c/windows/system32" ]; then
  exit 0
fi

echo "wine-setup: initialising $WINEPREFIX"
mkdir -p "$WINEPREFIX"
# wineboot needs no display; DISPLAY is cleared so it never waits on an X server.
DISPLAY='' wineboot -i >/dev/null 2>&1 || true
# wineboot returns before the prefix is written out: wait for the server to finish.
wineserver -w || true

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "wine-setup: could not initialise $WINEPREFIX" >&2
  exit 1
fi
echo "wine-setup: ready"
