#!/usr/bin/env bash
# The plot controller under ThreadSanitizer: stream deliveries, the drawing thread's frame step
# and the message thread's state save racing the controller's destruction, twenty times over.
# Builds only the editor suite in build-tsan/.
# sanitizer_build: build-tsan thread test_editor
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../sanitizer-build.sh"

build="${ARVO_ROOT}/build-tsan"
sanitizer_build_declared build-tsan
without_aslr timeout 600 "${build}/tests/editor/test_editor" \
  --gtest_filter='PlotControllerTest.DeliveriesRacing*' --gtest_repeat=20
