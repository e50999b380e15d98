#!/usr/bin/env bash
# Runs the win64 tree's apply_bench under wine: the whole qfhost apply of the .8bf modules at 1 and every
# thread, as the native apply_bench runs the .so modules; the arguments go to apply_bench (--rounds N,
# --threads 1,8, --plugins A,B:KEY=VALUE, --size WxH, PHOTO). The tree's own wine prefix, on a virtual display
# when there is none.
# Usage: scripts/wine-bench.sh [BUILD_DIR] [apply_bench arguments...]    (BUILD_DIR: build/win64)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build="$here/../build/win64"
if [ $# -ge 1 ] && [ -d "$1" ]; then
  build=$1
  shift
fi
build=$(cd "$build" && pwd)
bench="$build/bench/apply_bench.exe"
[ -f "$bench" ] || { echo "wine-bench: $bench is missing (scripts/build.sh win64 builds it)" >&2; exit 1; }

export WINEPREFIX="${WINEPREFIX:-$build/wineprefix}"
# shellcheck source=scripts/wine-env.sh
. "$here/wine-env.sh"
qf_wine_session "$0" "$build" "$@"
wine "$bench" "$@"
