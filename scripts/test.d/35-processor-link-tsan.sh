#!/usr/bin/env bash
# The editor link's queues under ThreadSanitizer: reports from other threads, links destroyed while
# another thread reports or with a report still waiting, several producers against the message
# thread; the product editor opened and closed while the host prepares on another thread; the
# message thread moved to a host's thread and back, and a new thread given the id of an ended
# message thread. Builds only the processor link and processing suites in build-tsan/ and runs
# only their tests that cross threads.
# sanitizer_build: build-tsan thread test_movra_processor_link test_processing
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../sanitizer-build.sh"

build="${ARVO_ROOT}/build-tsan"
sanitizer_build_declared build-tsan
without_aslr timeout 600 "${build}/tests/movra_processor_link/test_movra_processor_link" \
  --gtest_filter='*AnotherThread*:*ManyProducers*:*WhileAnotherThread*:*HostThread*:*Thousands*:*QueueFull*:*LinkLeaves*:*EndedMessageThread*:*LastKnownAsTheMessageThread*' --gtest_repeat=3
without_aslr timeout 600 "${build}/tests/processing/test_processing" --gtest_filter='EditorTest.*:MovedMessageThread.*'
