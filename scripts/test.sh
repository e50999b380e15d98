#!/usr/bin/env bash
# Sets up the machine, builds every tree and runs every test: native, native under the sanitizers,
# and the win64 build under wine on a virtual display. A tree that fails to build is reported and the
# others still run; the script exits non-zero if anything failed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${QF_JOBS:-$(nproc)}
cd "$root"

start=$SECONDS
"$root/scripts/setup.sh"
echo "== setup: $((SECONDS - start)) s"

# Only the sanitizer tree reads these.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# No test may hang the run.
ctest_args=(--output-on-failure --timeout 600 -j "$jobs")
failed=()

step() {
  local name=$1 start=$SECONDS
  shift
  if "$@"; then
    echo "== $name: passed in $((SECONDS - start)) s"
  else
    echo "== $name: FAILED in $((SECONDS - start)) s"
    failed+=("$name")
    return 1
  fi
}

# ctest's output is kept per tree so the closing line can add up the tests of every tree.
logs=()
tee_log() {
  local log=$1
  shift
  logs+=("$log")
  "$@" 2>&1 | tee "$log"
}

for tree in native asan win64; do
  step "build $tree" "$root/scripts/build.sh" "$tree" || continue
  case $tree in
    native) step "test native" tee_log build/native/ctest.log ctest --test-dir build/native "${ctest_args[@]}" || true ;;
    asan)
      step "test asan" tee_log build/asan/ctest.log ctest --test-dir build/asan "${ctest_args[@]}" || true ;;
    win64) step "test win64" tee_log build/win64/ctest.log "$root/scripts/wine-ctest.sh" build/win64 "${ctest_args[@]}" || true ;;
  esac
done

# The two builds must render the same pictures: the edge filter's photograph cases and the pattern's options,
# native against win64.
if [ -x build/native/tests/qf_protocol_tests ] && [ -f build/win64/tests/qf_protocol_tests.exe ]; then
  step "compare builds" env WINEPREFIX="$root/build/win64/wineprefix" \
    tests/protocol/compare_builds.sh build/native build/win64 || true
fi

echo "== total: $((SECONDS - start)) s"
# ctest closes with "N% tests passed, F tests failed out of T".
passed=0 failures=0
for log in "${logs[@]}"; do
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
  [ -n "$summary" ] || continue
  f=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$summary")
  t=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$summary")
  passed=$((passed + t - f))
  failures=$((failures + f))
done
[ ${#failed[@]} -eq 0 ] || echo "test: failed: ${failed[*]}"
echo "tests: $passed passed, $failures failed"
[ ${#failed[@]} -eq 0 ]
