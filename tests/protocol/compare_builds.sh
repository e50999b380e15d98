#!/bin/bash
# Renders the cases whose pictures the two builds must share (the edge filter's photograph cases, the pattern's
# options in every format) with the native build and with the win64 build under wine, then compares the two
# sets of pictures (EdgeBuildsAgree, PatternBuildsAgree).
# Usage: tests/protocol/compare_builds.sh NATIVE_BUILD_DIR WIN64_BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
native=$(cd "$1" && pwd)
win64=$(cd "$2" && pwd)
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
for build in native win64; do
  mkdir -p "$results/$build/edge" "$results/$build/pattern"
done
renders=SarnwickRun.EveryStyleRendersThePhotograph:QuentrelRun.EverySymmetryAndSwitchInEveryFormat

QF_EDGE_RESULTS_DIR="$results/native/edge" QF_PATTERN_RESULTS_DIR="$results/native/pattern" \
    "$native/tests/qf_protocol_tests" --gtest_filter="$renders"

# shellcheck source=/dev/null
source "$here/scripts/wine-env.sh"
# The win64 test sees the results folder through wine's drive Z:, which maps the Unix root.
windows="Z:${results//\//\\}\\win64"
(cd "$win64" && QF_EDGE_RESULTS_DIR="$windows\\edge" QF_PATTERN_RESULTS_DIR="$windows\\pattern" \
    wine tests/qf_protocol_tests.exe --gtest_filter="$renders")

QF_EDGE_RESULTS_NATIVE="$results/native/edge" QF_EDGE_RESULTS_WIN64="$results/win64/edge" \
QF_PATTERN_RESULTS_NATIVE="$results/native/pattern" QF_PATTERN_RESULTS_WIN64="$results/win64/pattern" \
    "$native/tests/qf_protocol_tests" --gtest_filter='EdgeBuildsAgree.*:PatternBuildsAgree.*'
