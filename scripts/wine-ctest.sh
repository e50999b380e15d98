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
# Dialog tests need an X display: the whole run gets one virtual screen when there is none.
qf_wine_session "$0" "$build" "$@"

ctest --test-dir "$build" "$@"
