#!/usr/bin/env bash
# The plots' software path under ThreadSanitizer: a frame thread rebuilding a data plot's paths
# and a bar plot's rectangles while the message thread paints and resizes them. Builds only
# test_zuvo_plot in build-tsan/.
# sanitizer_build: build-tsan thread test_zuvo_plot
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../sanitizer-build.sh"

build="${ARVO_ROOT}/build-tsan"
sanitizer_build_declared build-tsan

without_aslr timeout 600 \
  "${build}/tests/zuvo_plot/test_zuvo_plot" --gtest_filter='PlotConcurrent.*' --gtest_repeat=5
