#!/usr/bin/env bash
# The stream FIFOs under ThreadSanitizer: a producer thread, the delivery timer thread and the
# message thread changing subscriptions, all at once (and the track name changed from a host
# thread), a set racing a new listener's registration, and the log queue filled from several
# threads while its writer drains it. Builds only the processor-memory suite in build-tsan/ and
# runs only its concurrency tests.
# sanitizer_build: build-tsan thread test_movra_processor_memory
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../sanitizer-build.sh"

build="${ARVO_ROOT}/build-tsan"
sanitizer_build_declared build-tsan
without_aslr timeout 600 "${build}/tests/movra_processor_memory/test_movra_processor_memory" \
  --gtest_filter='StreamConcurrency.*:*FromAnotherThread*:ResourcesRace.*:ResourcesReentry.*:LogToJuceLogger.*' --gtest_repeat=3
