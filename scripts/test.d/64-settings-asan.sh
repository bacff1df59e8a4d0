#!/usr/bin/env bash
# The settings page, tutorial, consent dialog and draft overlay under AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/), on a private display: pages destroyed while an update
# check is running or a preference message is on its way must leave nothing those can reach.
# sanitizer_build: build-asan address;undefined test_editor_settings
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../sanitizer-build.sh"

sanitizer_build_declared build-asan

source "${ARVO_ROOT}/scripts/xvfb.sh"
start_display_until_exit

# Leaks of the system's X and font libraries are theirs, not the pages'.
suppressions="${ARVO_ROOT}/build-asan/lsan-settings-suppressions.txt"
printf '%s\n' 'leak:libX11' 'leak:libfontconfig' 'leak:libfreetype' 'leak:libxcb' > "${suppressions}"

LSAN_OPTIONS="suppressions=${suppressions} ${LSAN_OPTIONS:-}" \
  timeout 600 "${ARVO_ROOT}/build-asan/tests/editor_settings/test_editor_settings"
