#!/usr/bin/env bash
# The widget suite under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), on a
# private display: menus, dropdowns and hover listeners destroyed while open or listening must
# leave nothing behind that later mouse events could reach.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../sanitizer-build.sh"

sanitizer_build "${ARVO_ROOT}/build-asan" "address;undefined" test_zuvo_widgets

source "${ARVO_ROOT}/scripts/xvfb.sh"
trap stop_display EXIT
start_display

# Leaks of the system's X and font libraries are theirs, not the widgets'.
suppressions="${ARVO_ROOT}/build-asan/lsan-widgets-suppressions.txt"
printf '%s\n' 'leak:libX11' 'leak:libfontconfig' 'leak:libfreetype' 'leak:libxcb' > "${suppressions}"

# JUCE draws X11's dragging-hand cursor from an embedded GIF whose decoder indexes before the start
# of its code table (juce_GIFLoader.cpp); that read is JUCE's, not the widgets'.
ubsan_suppressions="${ARVO_ROOT}/build-asan/ubsan-widgets-suppressions.txt"
printf '%s\n' 'bounds:juce_GIFLoader.cpp' > "${ubsan_suppressions}"

UBSAN_OPTIONS="suppressions=${ubsan_suppressions} ${UBSAN_OPTIONS:-}" \
LSAN_OPTIONS="suppressions=${suppressions} ${LSAN_OPTIONS:-}" \
  timeout 600 "${ARVO_ROOT}/build-asan/tests/zuvo_widgets/test_zuvo_widgets"
