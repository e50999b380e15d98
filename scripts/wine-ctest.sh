#!/usr/bin/env bash
# Runs ctest in a win64 build tree: the tests run under wine (the toolchain's emulator) on a virtual
# display, with a wine prefix of the tree's own (BUILD_DIR/wineprefix unless WINEPREFIX is set).
# Usage: scripts/wine-ctest.sh BUILD_DIR [ctest arguments...]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR [ctest arguments...]" >&2; exit 2; }
build=$(cd "$1" && pwd)
shift

export WINEPREFIX="${WINEPREFIX:-$build/wineprefix}"
# shellcheck source=scripts/wine-env.sh
. "$here/wine-env.sh"
"$here/wine-setup.sh"

# Dialog tests need an X display: give the whole run one virtual screen.
qf_need_display "$0" "$build" "$@"

qf_wine_start
trap qf_wine_stop EXIT

ctest --test-dir "$build" "$@"
