#!/usr/bin/env bash
# The widget suite under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), on a
# private display: menus, dropdowns and hover listeners destroyed while open or listening must
# leave nothing behind that later mouse events could reach.
# sanitizer_build: build-asan address;undefined test_zuvo_widgets
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../sanitizer-build.sh"

sanitizer_build_declared build-asan

source "${ARVO_ROOT}/scripts/xvfb.sh"
start_display_until_exit

# Leaks of the system's X and font libraries are theirs, not the widgets'.
suppressions="${ARVO_ROOT}/build-asan/lsan-widgets-suppressions.txt"
printf '%s\n' 'leak:libX11' 'leak:libfontconfig' 'leak:libfreetype' 'leak:libxcb' > "${suppressions}"

# The meter's drag handle is left out: it shows X11's dragging-hand cursor, which JUCE decodes from
# an embedded GIF with a decoder that indexes before the start of its code table
# (juce_GIFLoader.cpp). That read is JUCE's; the handle runs in the plain build's suite.
LSAN_OPTIONS="suppressions=${suppressions} ${LSAN_OPTIONS:-}" \
  timeout 600 "${ARVO_ROOT}/build-asan/tests/zuvo_widgets/test_zuvo_widgets" \
  --gtest_filter='-MeterLevelDragImage.*'
