#!/usr/bin/env bash
# The whole targets suite under ThreadSanitizer: among others, state restores on a host thread
# while the message thread reads the current target and the track slots, target parameters
# automated from another thread, and reference tracks decoding on their threads while the loader
# (and the whole processor) is closed. The cross-thread tests run a few more times. Builds only
# the targets suite in build-tsan/.
# sanitizer_build: build-tsan thread test_targets zuvo_audio_decoder
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../sanitizer-build.sh"

build="${ARVO_ROOT}/build-tsan"
sanitizer_build_declared build-tsan
without_aslr timeout 600 "${build}/tests/targets/test_targets" --gtest_filter='*OtherThreads*:*HostThread*' --gtest_repeat=3
without_aslr timeout 900 "${build}/tests/targets/test_targets"
