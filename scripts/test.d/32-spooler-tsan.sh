#!/usr/bin/env bash
# ThreadSanitizer run of the job spooler: jobs posted from producer threads (with a token and
# without) reach its worker through full spools, the learning thread's failing jobs, and the
# watchdog's counters. Builds only test_zuvo_async in build-tsan/; the cross-thread tests repeat.
# sanitizer_build: build-tsan thread test_zuvo_async
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../sanitizer-build.sh"

build="${ARVO_ROOT}/build-tsan"
sanitizer_build_declared build-tsan

without_aslr timeout 900 "${build}/tests/zuvo_async/test_zuvo_async" \
  --gtest_filter='RealtimeSafeAsyncJobSpooler.*:LearningThread.*:ProcessorWatchdog.*' --gtest_repeat=20
