#!/usr/bin/env bash
# The parameter listener-list stress tests under ThreadSanitizer (build-tsan/) and under
# AddressSanitizer with UndefinedBehaviorSanitizer (build-asan/), which also runs the link's
# registrations of listeners and attachments. Builds only the parameter test suite in each and
# runs only those tests; the stress tests end after a fixed time budget.
# sanitizer_build: build-tsan thread test_movra_parameters
# sanitizer_build: build-asan address;undefined test_movra_parameters test_zuvo_async
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../sanitizer-build.sh"

filter='ListenerListStress.*'

echo "-- ThreadSanitizer: ${filter}"
sanitizer_build_declared build-tsan
without_aslr timeout 600 "${ARVO_ROOT}/build-tsan/tests/movra_parameters/test_movra_parameters" --gtest_filter="${filter}"

asan_filter="${filter}:LinkFixture.*:ParameterLinkAttachments.*"
echo "-- AddressSanitizer and UndefinedBehaviorSanitizer: ${asan_filter}"
sanitizer_build_declared build-asan
timeout 600 "${ARVO_ROOT}/build-asan/tests/movra_parameters/test_movra_parameters" --gtest_filter="${asan_filter}"

# The invoker that carries the attachments' parameter changes to the message thread: a callable
# that removes its own invocation, on every path a delivery can take.
invoker_filter='AsyncInvoker*:AsyncParameterInvoker.*'
echo "-- AddressSanitizer and UndefinedBehaviorSanitizer: ${invoker_filter}"
timeout 600 "${ARVO_ROOT}/build-asan/tests/zuvo_async/test_zuvo_async" --gtest_filter="${invoker_filter}"
