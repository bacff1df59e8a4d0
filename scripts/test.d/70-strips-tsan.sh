#!/usr/bin/env bash
# The editor's top and bottom strips under ThreadSanitizer: a drawing thread handing frames to
# the readouts, level numbers and stereo indicators while the message thread moves the level
# window, switches the check mode, resizes and paints them. Builds only test_editor_containers in
# build-tsan/.
# sanitizer_build: build-tsan thread test_editor_containers
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../sanitizer-build.sh"

build="${ARVO_ROOT}/build-tsan"
sanitizer_build_declared build-tsan

source "${ARVO_ROOT}/scripts/xvfb.sh"
start_display_until_exit
without_aslr timeout 600 \
  "${build}/tests/editor_containers/test_editor_containers" --gtest_filter='Strips.FramesFromTheDrawingThread*' --gtest_repeat=5
