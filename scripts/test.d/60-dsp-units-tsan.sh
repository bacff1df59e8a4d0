#!/usr/bin/env bash
# The signal analysis library's cross-thread units under ThreadSanitizer: impulse responses
# handed to the convolution engine while it runs, and loudness histograms cleared from another
# thread while values are added. Builds only test_zuvo_dsp in build-tsan/.
# sanitizer_build: build-tsan thread test_zuvo_dsp
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../sanitizer-build.sh"

build="${ARVO_ROOT}/build-tsan"
sanitizer_build_declared build-tsan
without_aslr timeout 600 "${build}/tests/zuvo_dsp/test_zuvo_dsp" --gtest_filter='*Concurrent*' --gtest_repeat=5
