#!/usr/bin/env bash
# The house-style suite under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), on a
# private display: table cell components handed between the list and the table, dropdown pop-ups
# answered after the dropdown changed, and layout frames removed from inside their own mouse
# events must leave nothing dangling.
# sanitizer_build: build-asan address;undefined test_zuvo_housestyle
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../sanitizer-build.sh"

sanitizer_build_declared build-asan

source "${ARVO_ROOT}/scripts/xvfb.sh"
start_display_until_exit

# Leaks of the system's X and font libraries are theirs, not the widgets'.
suppressions="${ARVO_ROOT}/build-asan/lsan-housestyle-suppressions.txt"
printf '%s\n' 'leak:libX11' 'leak:libfontconfig' 'leak:libfreetype' 'leak:libxcb' > "${suppressions}"

LSAN_OPTIONS="suppressions=${suppressions} ${LSAN_OPTIONS:-}" \
  timeout 600 "${ARVO_ROOT}/build-asan/tests/zuvo_housestyle/test_zuvo_housestyle"
