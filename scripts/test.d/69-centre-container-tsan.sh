#!/usr/bin/env bash
# The editor's centre container under ThreadSanitizer: a drawing thread pushing frames into its
# plots, meter and verdicts while the message thread shifts the level range, paints the container
# and runs the posted visibility changes. Builds only test_editor_centre in build-tsan/.
# sanitizer_build: build-tsan thread test_editor_centre
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../sanitizer-build.sh"

build="${ARVO_ROOT}/build-tsan"
sanitizer_build_declared build-tsan

source "${ARVO_ROOT}/scripts/xvfb.sh"
start_display_until_exit
without_aslr timeout 600 \
  "${build}/tests/editor_centre/test_editor_centre" --gtest_filter='Centre.FramesFromTheDrawingThread*' --gtest_repeat=5
