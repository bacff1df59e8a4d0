#!/usr/bin/env bash
# ThreadSanitizer run of the analytics destinations: events logged on the message thread while the
# destination's thread fetches settings and posts to a relay the tests start on 127.0.0.1, the
# back-off period read from another thread, consent withdrawn and destinations destroyed while a
# transfer hangs. Builds only test_zuvo_analytics in build-tsan/.
# sanitizer_build: build-tsan thread test_zuvo_analytics
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../sanitizer-build.sh"

build="${ARVO_ROOT}/build-tsan"
sanitizer_build_declared build-tsan
without_aslr timeout 900 "${build}/tests/zuvo_analytics/test_zuvo_analytics" \
  --gtest_filter='Destinations.*:Controller.*:-Destinations.NothingIsSentWhenTheSettingsOrConsentForbidIt'
