#!/usr/bin/env bash
# Sets up the machine, builds every tree and runs every test: native, native under the sanitizers,
# and the win64 build under wine on a virtual display. Exits non-zero if any tree fails.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${QF_JOBS:-$(nproc)}
cd "$root"

start=$SECONDS
"$root/scripts/setup.sh"
echo "== setup: $((SECONDS - start)) s"
"$root/scripts/build.sh" native win64 asan

# No test may hang the run.
ctest_args=(--output-on-failure --timeout 600 -j "$jobs")
failed=()

run() {
  local name=$1 start=$SECONDS
  shift
  echo "== test $name"
  if "$@"; then
    echo "== test $name: passed in $((SECONDS - start)) s"
  else
    echo "== test $name: FAILED in $((SECONDS - start)) s"
    failed+=("$name")
  fi
}

run native ctest --test-dir build/native "${ctest_args[@]}"
run asan env ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}" \
  UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
  ctest --test-dir build/asan "${ctest_args[@]}"
run win64 "$root/scripts/wine-ctest.sh" build/win64 "${ctest_args[@]}"

if [ ${#failed[@]} -ne 0 ]; then
  echo "test: failed in ${failed[*]}"
  exit 1
fi
echo "test: every tree passed"
