#!/usr/bin/env bash
# The editor's centre container under ThreadSanitizer: a drawing thread pushing frames into its
# plots, meter and verdicts while the message thread shifts the level range, paints the container
# and runs the posted visibility changes. Builds only test_editor_centre in build-tsan/.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../sanitizer-build.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../xvfb.sh"

build="${ARVO_ROOT}/build-tsan"
sanitizer_build "${build}" thread test_editor_centre

# As for the plots' own step: a plot's frame step asks whether it is showing, and JUCE keeps a
# component's visibility in the bit field the message thread writes while it lays components out.
suppressions="${build}/tsan-centre-container.txt"
printf '%s\n' 'race:juce::Component::isVisible' > "${suppressions}"

start_display
trap stop_display EXIT
TSAN_OPTIONS="${TSAN_OPTIONS} suppressions=${suppressions}" without_aslr timeout 600 \
  "${build}/tests/editor_centre/test_editor_centre" --gtest_filter='Centre.FramesFromTheDrawingThread*' --gtest_repeat=5
