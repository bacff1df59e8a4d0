#!/usr/bin/env bash
# The preset controller under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/): the
# preset folder is the user's, and a scan of names that are not UTF-8, links and deep trees
# must read and write inside its buffers.
# sanitizer_build: build-asan address;undefined test_presets
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../sanitizer-build.sh"

sanitizer_build_declared build-asan

timeout 600 "${ARVO_ROOT}/build-asan/tests/presets/test_presets"
