#!/usr/bin/env bash
# Configures and builds the trees under build/:
#   native  build/native  g++, tests and benchmarks
#   win64   build/win64   mingw-w64 cross build, the product (.8bf); libjpeg-turbo is cross-built once
#                         into build/win64/libjpeg-cache unless QF_JPEG_CACHE names another cache
#   asan    build/asan    native tests under AddressSanitizer and UndefinedBehaviorSanitizer
# Usage: scripts/build.sh [native] [win64] [asan]    (no argument: all three)
# QF_JOBS sets the parallel jobs (default: every core).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${QF_JOBS:-$(nproc)}
trees=("$@")
[ ${#trees[@]} -gt 0 ] || trees=(native win64 asan)

phase() {
  local name=$1 start=$SECONDS
  shift
  echo "== $name"
  "$@"
  echo "== $name: $((SECONDS - start)) s"
}

for tree in "${trees[@]}"; do
  dir="$root/build/$tree"
  case $tree in
    native) args=() ;;
    win64)
      args=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake")
      [ -z "${QF_JPEG_CACHE:-}" ] || args+=(-DQF_JPEG_CACHE="$QF_JPEG_CACHE")
      ;;
    asan) args=(-DQF_SANITIZE=ON -DQF_BUILD_BENCH=OFF) ;;
    *) echo "build: unknown tree '$tree' (native, win64, asan)" >&2; exit 2 ;;
  esac
  phase "configure $tree" cmake -S "$root" -B "$dir" -G Ninja "${args[@]}"
  phase "build $tree" cmake --build "$dir" -j "$jobs"
done
