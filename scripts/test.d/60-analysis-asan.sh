#!/usr/bin/env bash
# The spectral analysis across threads under AddressSanitizer with UndefinedBehaviorSanitizer
# (build-asan/): target changes on one thread, state restores on another and the audio thread
# analysing, all at once. ThreadSanitizer cannot see an index stepping past a buffer's end; this
# run can. Builds only the processing suite and runs only its cross-thread analysis tests.
# sanitizer_build: build-asan address;undefined test_processing test_targets
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../sanitizer-build.sh"
build="${ARVO_ROOT}/build-asan"
sanitizer_build_declared build-asan
timeout 900 "${build}/tests/processing/test_processing" \
  --gtest_filter='SpectralAnalysisModel.*OtherThreads*' --gtest_repeat=5
# Forged and truncated reference-track files through the loader: no read past a buffer either.
timeout 900 "${build}/tests/targets/test_targets" --gtest_filter='ReferenceFileLoaderModel.ForgedHeaders*'
