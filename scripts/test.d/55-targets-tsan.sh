#!/usr/bin/env bash
# The target controller across threads under ThreadSanitizer: state restores on a host thread
# while the message thread reads the current target and the track slots, target parameters
# automated from another thread, and the reference-track loader (and the whole processor) closed
# while tracks decode on their threads. Builds only the targets suite in build-tsan/.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../sanitizer-build.sh"

build="${ARVO_ROOT}/build-tsan"
sanitizer_build "${build}" thread test_targets
without_aslr timeout 600 "${build}/tests/targets/test_targets" --gtest_filter='*OtherThreads*:*HostThread*' --gtest_repeat=3
without_aslr timeout 600 "${build}/tests/targets/test_targets" \
  --gtest_filter='ReferenceFileLoaderModel.DestroyedWhileLoading:ReferenceTrackLoading.ClosingWhileLoading'
