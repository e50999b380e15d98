#!/bin/bash
# Renders the photograph cases of the edge filter with the native build and with the win64 build under wine,
# then compares the two sets of pictures (EdgeBuildsAgree).
# Usage: tests/protocol/compare_edge_builds.sh NATIVE_BUILD_DIR WIN64_BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
native=$(cd "$1" && pwd)
win64=$(cd "$2" && pwd)
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
mkdir -p "$results/native" "$results/win64"

QF_EDGE_RESULTS_DIR="$results/native" "$native/tests/qf_protocol_tests" \
    --gtest_filter=SarnwickRun.EveryStyleRendersThePhotograph

# shellcheck source=/dev/null
source "$here/scripts/wine-env.sh"
# The win64 test sees the results folder through wine's drive Z:, which maps the Unix root.
(cd "$win64" && QF_EDGE_RESULTS_DIR="Z:${results//\//\\}\\win64" wine tests/qf_protocol_tests.exe \
    --gtest_filter=SarnwickRun.EveryStyleRendersThePhotograph)

QF_EDGE_RESULTS_NATIVE="$results/native" QF_EDGE_RESULTS_WIN64="$results/win64" \
    "$native/tests/qf_protocol_tests" --gtest_filter=EdgeBuildsAgree.*
