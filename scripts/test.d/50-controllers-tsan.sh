#!/usr/bin/env bash
# ThreadSanitizer run of the processing controllers: the audio thread analysing and publishing to
# subscribed streams, a host thread automating parameters and saving and restoring the state, the
# activity timer, the stream delivery and the message thread answering requests, all at once;
# and the latest-value buffers' writers on several threads against their reader. Builds only
# test_processing in build-tsan/ and runs only its concurrency tests.
# sanitizer_build: build-tsan thread test_processing
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../sanitizer-build.sh"

build="${ARVO_ROOT}/build-tsan"
sanitizer_build_declared build-tsan
TSAN_OPTIONS="${TSAN_OPTIONS} history_size=7" without_aslr timeout 900 \
  "${build}/tests/processing/test_processing" --gtest_filter='ProcessingConcurrency.*:LatestValueBuffer.*' --gtest_repeat=3
