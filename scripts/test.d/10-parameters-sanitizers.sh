#!/usr/bin/env bash
# The parameter listener-list stress tests under ThreadSanitizer (build-tsan/) and under
# AddressSanitizer with UndefinedBehaviorSanitizer (build-asan/). Builds only the parameter test
# suite in each and runs only its stress tests, which end after a fixed time budget.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../sanitizer-build.sh"

filter='ListenerListStress.*'

echo "-- ThreadSanitizer: ${filter}"
sanitizer_build "${ARVO_ROOT}/build-tsan" thread test_movra_parameters
without_aslr timeout 600 "${ARVO_ROOT}/build-tsan/tests/movra_parameters/test_movra_parameters" --gtest_filter="${filter}"

echo "-- AddressSanitizer and UndefinedBehaviorSanitizer: ${filter}"
sanitizer_build "${ARVO_ROOT}/build-asan" "address;undefined" test_movra_parameters
timeout 600 "${ARVO_ROOT}/build-asan/tests/movra_parameters/test_movra_parameters" --gtest_filter="${filter}"
